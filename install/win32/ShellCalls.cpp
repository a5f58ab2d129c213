/*
 * Wraps a few Windows shell and user-interface calls so that callers deal in GBK only. Text is
 * widened on the way in, and the folder and the command line are converted on the way out; no
 * state is kept between calls.
 */
#include "ShellCalls.h"

#include "common/TextEncoding.h"
#include "install/InstallerCommandLine.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    return ::MessageBoxW(owner, text::WideText(text).c_str(), text::WideText(caption).c_str(), type);
}

void OpenWithShell(const char* path, const char* workingDirectory, int show)
{
    const std::wstring widePath = text::WideName(path);
    if (widePath.empty())
        return;
    // Kept in a variable because the call below borrows its buffer; without a working directory
    // the call gets null, not an empty string.
    const std::wstring folder = workingDirectory ? text::WideName(workingDirectory) : std::wstring();
    ::ShellExecuteW(nullptr, L"open", widePath.c_str(), L"", workingDirectory ? folder.c_str() : nullptr, show);
}

bool BrowseForFolder(HWND owner, const char* title, UINT flags, std::string& folder, bool& unnamed)
{
    unnamed = false;
    const std::wstring wideTitle = text::WideText(title);
    BROWSEINFOW browse {};
    // Owned by the window: it opens over it, and the window waits while it shows.
    browse.hwndOwner = owner;
    browse.pidlRoot = nullptr; // the desktop
    browse.lpszTitle = wideTitle.c_str();
    browse.ulFlags = flags;
    PIDLIST_ABSOLUTE item = ::SHBrowseForFolderW(&browse);
    if (!item)
        return false; // cancelled
    wchar_t path[MAX_PATH] = {};
    const BOOL found = ::SHGetPathFromIDListW(item, path);
    ::CoTaskMemFree(item);
    // Virtual items of the shell have no file-system path and end here, with `unnamed` still false
    // as after a cancel.
    if (!found || path[0] == L'\0')
        return false;
    if (!text::GbkFromWide(path, folder)) {
        folder = text::GbkFromWideSubstituting(path); // for the message, which shows it
        unnamed = true;
        return false;
    }
    return true;
}

std::string OwnCommandLine()
{
    const wchar_t* line = ::GetCommandLineW();
    const std::wstring_view wide = line ? std::wstring_view(line) : std::wstring_view();
    // wchar_t is a 16-bit unit on Windows, so copying unit by unit keeps surrogate pairs intact.
    return CommandLineFromUtf16(std::u16string(wide.begin(), wide.end()));
}
