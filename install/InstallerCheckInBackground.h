#pragma once

#include "package/InstallerCheck.h"

#include <atomic>
#include <string>
#include <thread>

// The installer's integrity check (package::CheckInstaller) on a thread of its own. It reads the
// whole installer and depends on nothing the job does before it needs the verdict, so it runs
// beside the job, the unpacking into the staging folder included; the job takes the verdict before
// it tells or keeps anything that came after the check, so what the user is told, and in which
// order, stays the same.
class InstallerCheckInBackground {
public:
    // Starts checking `ansiPath`; an empty path gives an unsound verdict without a thread. An
    // unsound verdict also sets `unsound`, when given, as soon as it is known (so that work done
    // meanwhile can stop).
    explicit InstallerCheckInBackground(std::string ansiPath, std::atomic<bool>* unsound = nullptr);
    ~InstallerCheckInBackground();
    InstallerCheckInBackground(const InstallerCheckInBackground&) = delete;
    InstallerCheckInBackground& operator=(const InstallerCheckInBackground&) = delete;

    // Waits for the check.
    const package::InstallerVerdict& Verdict();

private:
    void Wait();

    std::string m_path;
    package::InstallerVerdict m_verdict;
    std::thread m_thread;
};
