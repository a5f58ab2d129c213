#pragma once

#include "package/InstallerCheck.h"

#include <string>
#include <thread>

// The installer's integrity check (package::CheckInstaller) on a thread of its own. It reads the
// whole installer and depends on nothing the job does before it needs the verdict, so it runs
// while the job checks for running programs and mends an interrupted run; the verdict is taken
// where the job always took it, so what the user is told, and in which order, stays the same.
class InstallerCheckInBackground {
public:
    // Starts checking `ansiPath`; an empty path gives an unsound verdict without a thread.
    explicit InstallerCheckInBackground(std::string ansiPath);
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
