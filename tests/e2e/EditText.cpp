// Test helper: reads or replaces the text of the visible child edit window of the top-level window
// with the given caption (the installer's path edit while it is being edited).
//
//   e2e_edit_text.exe CAPTION            prints the edit's text (ANSI code page)
//   e2e_edit_text.exe CAPTION TEXT       replaces it
// Exit code 0 when an edit was found, 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

BOOL CALLBACK FindEdit(HWND child, LPARAM found)
{
    char className[64] = {};
    ::GetClassNameA(child, className, sizeof className);
    const LONG style = ::GetWindowLongA(child, GWL_STYLE);
    // The path edit is a superclass of the platform's edit control, so its class is not "Edit";
    // ES_ and WS_ bits tell it apart from the frame's other (windowless) content.
    if (::IsWindowVisible(child) && (std::strcmp(className, "Edit") == 0 || (style & WS_CHILD))) {
        *reinterpret_cast<HWND*>(found) = child;
        return FALSE;
    }
    return TRUE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    HWND frame = ::FindWindowA(nullptr, argv[1]);
    if (!frame)
        return 1;
    HWND edit = nullptr;
    ::EnumChildWindows(frame, FindEdit, reinterpret_cast<LPARAM>(&edit));
    if (!edit)
        return 1;
    if (argc > 2)
        return ::SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[2])) ? 0 : 1;
    char text[1024] = {};
    ::SendMessageA(edit, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    std::printf("%s\n", text);
    return 0;
}
