// Test helper: the uninstaller window through its real entry, on an installation of 收银系统 with
// twenty files that is never removed. The stand-in removal reports half of the files, waits until
// the file HOLD exists (at most a minute), reports the rest and answers a clean removal.
//
//   e2e_uninstall_window.exe HOLD
// The exit code is the window's: 0 after the result's box, 9 when cancelled.
#include "installer/InstallerEntry.h"
#include "installer/UninstallerEntry.h"

#include <windows.h>

#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    installer::ApplySecurityDefaults();
    const std::string hold = argv[1];
    UninstallTarget target;
    target.record.product = "\xCA\xD5\xD2\xF8\xCF\xB5\xCD\xB3"; // 收银系统
    target.record.client = target.record.product;
    target.productFolder = "C:\\Program Files (x86)\\" + target.record.product + "\\";
    for (int i = 0; i < 20; ++i) {
        RecordedFile file;
        file.path = "file" + std::to_string(i) + ".dat";
        target.record.files.push_back(file);
    }
    auto removal = [&hold](package::ProgressSink& progress) {
        progress.Advance(10);
        for (int i = 0; i < 600 && ::GetFileAttributesA(hold.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
            ::Sleep(100);
        progress.Advance(10);
        return UninstallResult {}; // removed, with no message of its own
    };
    return installer::RunUninstallerWindowWith(::GetModuleHandleA(nullptr), target, nullptr, removal);
}
