/*
 * Starts the probe program as a separate process and watches it from outside, because the failure
 * under test ends the whole process. Each test polls the top-level windows until the probe's
 * message box turns up, answers it with OK and then reads the exit code. The window callbacks
 * receive their search state through the LPARAM, and the process id in that state keeps boxes of
 * other programs out.
 */
#include "ui/window/WindowTexts.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

struct BoxSearch {
    std::string texts; // every child's text, one after another
};

// The message box of one process: a dialog window with the failure caption.
struct BoxOfProcess {
    DWORD processId = 0;
    HWND box = nullptr;
};

// EnumWindows goes on while this returns TRUE, so FALSE ends the search at the first match and box
// stays null if there is none.
BOOL CALLBACK FindBox(HWND window, LPARAM context)
{
    auto* search = reinterpret_cast<BoxOfProcess*>(context);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    char className[16] = {};
    // Longer captions are cut to 31 characters, so the expected caption has to fit in that length
    // to be found.
    char caption[32] = {};
    ::GetClassNameA(window, className, sizeof className);
    ::GetWindowTextA(window, caption, sizeof caption);
    if (owner == search->processId && std::string(className) == "#32770"
        && std::string(caption) == SkinUI::windowtexts::kCaptionSkinLoadFailed) {
        search->box = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CollectText(HWND child, LPARAM context)
{
    char text[256] = {};
    ::GetWindowTextA(child, text, sizeof text);
    reinterpret_cast<BoxSearch*>(context)->texts += text;
    // The separator keeps a searched text from matching across the end of one child and the start
    // of the next.
    reinterpret_cast<BoxSearch*>(context)->texts += '|';
    return TRUE;
}

} // namespace

TEST(SkinFailure, a_skin_without_a_root_shows_the_box_and_ends_with_exit_code_1)
{
    // The quotes keep a program path with spaces in one piece. The folder ends in a slash, which
    // tells the probe that no skin file name follows.
    std::string commandLine = std::string("\"") + SKIN_FAILURE_PROBE + "\" " + POS_TEST_DATA "/skin/";
    STARTUPINFOA startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    ASSERT_TRUE(::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                 &process));
    ::CloseHandle(process.hThread);

    // The box has no owner and the fixed caption; wait for it as long as the probe runs.
    BoxOfProcess search { process.dwProcessId, nullptr };
    // Each round without a box waits up to 25 ms on the process, so 1200 rounds give about 30
    // seconds. The same wait notices a probe that has already ended and stops the loop early.
    for (int i = 0; i < 1200 && search.box == nullptr; ++i) {
        ::EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
        if (search.box == nullptr && ::WaitForSingleObject(process.hProcess, 25) == WAIT_OBJECT_0)
            break;
    }
    const HWND box = search.box;
    ASSERT_NE(box, nullptr) << "no message box appeared";
    EXPECT_EQ(::GetWindow(box, GW_OWNER), nullptr);
    BoxSearch texts;
    ::EnumChildWindows(box, CollectText, reinterpret_cast<LPARAM>(&texts));
    EXPECT_NE(texts.texts.find(SkinUI::windowtexts::kMsgSkinLoadFailed), std::string::npos) << texts.texts;

    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    // The process must have ended before its exit code is read; until then Windows reports it as
    // still active.
    ASSERT_EQ(::WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    ::CloseHandle(process.hProcess);
    // The probe's WinMain returns only 0 or 2, so 1 shows that the process was ended before it got
    // back there.
    EXPECT_EQ(exitCode, 1u);
}

TEST(SkinFailure, a_skin_that_builds_too_many_controls_shows_the_box_and_ends_with_exit_code_1)
{
    // The probe splits its arguments at the last space, which gives the folder and flood.xml as
    // the skin file.
    std::string commandLine = std::string("\"") + SKIN_FAILURE_PROBE + "\" " + POS_TEST_DATA "/skin/ flood.xml";
    STARTUPINFOA startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    ASSERT_TRUE(::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                 &process));
    ::CloseHandle(process.hThread);
    BoxOfProcess search { process.dwProcessId, nullptr };
    for (int i = 0; i < 1200 && search.box == nullptr; ++i) {
        ::EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
        if (search.box == nullptr && ::WaitForSingleObject(process.hProcess, 25) == WAIT_OBJECT_0)
            break;
    }
    // The box was matched by process, window class and caption; its message text is not examined
    // here.
    ASSERT_NE(search.box, nullptr) << "no message box appeared";
    ::PostMessageA(search.box, WM_COMMAND, IDOK, 0);
    ASSERT_EQ(::WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    ::CloseHandle(process.hProcess);
    EXPECT_EQ(exitCode, 1u);
}
