#include "Uninstall.h"

#include "common/FolderTree.h"
#include "install/UninstallMessages.h"

#include <cstdio>

int UninstallExitCode(UninstallOutcome outcome)
{
    switch (outcome) {
    case UninstallOutcome::Removed: return kUninstallRemoved;
    case UninstallOutcome::RemovedWithLeftovers: return kUninstallLeftovers;
    case UninstallOutcome::ServerRunning:
    case UninstallOutcome::ClientRunning:
    case UninstallOutcome::BothRunning: return kUninstallProgramRunning;
    case UninstallOutcome::Busy: return kUninstallBusy;
    case UninstallOutcome::NoRecord: return kUninstallNoRecord;
    }
    return kUninstallLeftovers;
}

bool FindInstallation(const std::string& productFolder, UninstallTarget& target)
{
    std::string bytes;
    target.productFolder = productFolder;
    return files::ReadSmallFile((productFolder + kInstallRecordName).c_str(), bytes, 64u << 20) &&
           InstallRecord::Parse(bytes, target.record);
}

int32_t ProgressTotal(const UninstallTarget& target) { return static_cast<int32_t>(target.record.files.size()); }

std::string UninstallCaption(const InstallRecord& record)
{
    char caption[1024];
    std::snprintf(caption, sizeof caption, messages::kFmtUninstallCaption, record.product.c_str());
    return caption;
}

UninstallResult RunUninstall(const UninstallTarget& target, InstallPlatform& platform, package::ProgressSink& progress)
{
    (void)target;
    (void)platform;
    (void)progress;
    return {};
}
