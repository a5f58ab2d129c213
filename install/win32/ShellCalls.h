#pragma once
// The message boxes, the shell's "open" verb, the folder browser and the command line, for the
// installer's GBK texts: each text goes to the platform as UTF-16 through the wide call and each
// answer comes back as GBK, so that none of them depends on the system's ANSI code page.

#include <windows.h>

#include <string>

// MessageBoxW with the GBK text and caption; returns what the box returns.
int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type);

// The shell's "open" verb on a program or an address, with no parameters; `workingDirectory` may be
// null. Nothing is started when the path is not valid GBK.
void OpenWithShell(const char* path, const char* workingDirectory, int show);

// The folder browser (SHBrowseForFolderW) over `owner`, rooted at the desktop. True with the
// chosen folder in GBK; false when it was cancelled, when the choice is no file-system folder, or
// when GBK cannot name it (then `unnamed` is set and `folder` shows each such character as "?",
// so that the caller can tell the user).
bool BrowseForFolder(HWND owner, const char* title, UINT flags, std::string& folder, bool& unnamed);

// The program's command line (GetCommandLineW) in GBK, each character GBK cannot hold standing
// as kNotInGbk (see InstallerCommandLine.h).
std::string OwnCommandLine();
