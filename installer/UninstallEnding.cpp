/*
 * Turns a removal's outcome into what is needed to finish: a text to show, an exit code, and
 * whether the confirmation returns. A message already in the result wins over the text built here
 * from the outcome and the install record. The exit code and the refusal depend on the outcome
 * alone.
 */
#include "UninstallEnding.h"

#include "install/Messages.h"
#include "install/UninstallMessages.h"

#include <cstdio>

namespace installer {

namespace {

// Every text of the uninstaller is formatted into a 1024-byte buffer, as the installer's are.
template <typename... Arguments>
std::string Format(const char* format, Arguments... arguments)
{
    char text[1024];
    // Arguments pass through C varargs, so strings must come as `c_str()` pointers; a text over
    // 1023 bytes is cut.
    std::snprintf(text, sizeof text, format, arguments...);
    return text;
}

bool IsRefusal(UninstallOutcome outcome)
{
    // Without a default label a compiler can warn about an outcome left out; the return after the
    // switch catches values not listed.
    switch (outcome) {
    case UninstallOutcome::ServerRunning:
    case UninstallOutcome::ClientRunning:
    case UninstallOutcome::BothRunning:
    case UninstallOutcome::Busy: return true;
    case UninstallOutcome::Removed:
    case UninstallOutcome::RemovedWithLeftovers:
    case UninstallOutcome::NoRecord: return false;
    }
    return false;
}

std::string TextWithoutMessage(const UninstallResult& result, const UninstallTarget& target)
{
    const InstallRecord& record = target.record;
    // A record with no client name uses the product name instead. The pointer reads into `target`,
    // so it stays valid for the formatting below.
    const char* client = record.client.empty() ? record.product.c_str() : record.client.c_str();
    switch (result.outcome) {
    case UninstallOutcome::Removed: return Format(messages::kMsgUninstalled, record.product.c_str());
    case UninstallOutcome::RemovedWithLeftovers:
        return Format(messages::kMsgUninstallLeftFiles, record.product.c_str(), result.leftover.c_str());
    case UninstallOutcome::ServerRunning: return Format(messages::kMsgServerRunning, record.product.c_str());
    case UninstallOutcome::ClientRunning: return Format(messages::kMsgClientRunning, client, client);
    case UninstallOutcome::BothRunning: return Format(messages::kMsgBothRunning, record.product.c_str(), client);
    case UninstallOutcome::Busy: return Format(messages::kMsgAnotherInstaller, record.product.c_str());
    case UninstallOutcome::NoRecord: return Format(messages::kMsgUninstallNoRecord, target.productFolder.c_str());
    }
    return Format(messages::kMsgUninstalled, record.product.c_str());
}

} // namespace

UninstallEnding EndingOf(const UninstallResult& result, const UninstallTarget& target)
{
    UninstallEnding ending;
    ending.text = result.message.empty() ? TextWithoutMessage(result, target) : result.message;
    ending.backToConfirmation = IsRefusal(result.outcome);
    ending.exitCode = UninstallExitCode(result.outcome);
    return ending;
}

} // namespace installer
