// The installer program: one file that carries the product and installs it. Without its package,
// copied into the product folder, it is the product's uninstaller.
#include "install/Uninstall.h"
#include "install/UninstallMessages.h"
#include "install/win32/CommandLineModes.h"
#include "install/win32/UninstallerModes.h"
#include "install/win32/Win32InstallPlatform.h"
#include "installer/InstallerEntry.h"

#include <cstdio>

namespace {

class NoProgress final : public package::ProgressSink {
public:
    void Advance(int32_t) override {}
};

// The uninstaller's windowed mode: asks, removes, says how it went.
int RunUninstallerWithBoxes(const UninstallTarget& target, InstallLog*)
{
    const std::string caption = UninstallCaption(target.record);
    char question[1024];
    std::snprintf(question, sizeof question, messages::kMsgUninstallConfirm, target.record.product.c_str());
    if (::MessageBoxA(nullptr, question, caption.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return kUninstallCancelled;
    Win32InstallPlatform platform;
    NoProgress progress;
    UninstallResult result = RunUninstall(target, platform, progress);
    if (result.message.empty()) {
        char done[1024];
        std::snprintf(done, sizeof done, messages::kMsgUninstalled, target.record.product.c_str());
        result.message = done;
    }
    ::MessageBoxA(nullptr, result.message.c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION);
    return UninstallExitCode(result.outcome);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    installer::ApplySecurityDefaults();
    int exitCode = 0;
    if (RunUninstallerModes(exitCode, RunUninstallerWithBoxes))
        return exitCode;
    // /S, /? or a bad command line end here, before any window is made.
    if (RunCommandLineModes(exitCode))
        return exitCode;
    return installer::RunInstallerWindow(instance, CommandLineOptions());
}
