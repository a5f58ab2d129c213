#include "InstallerCheckInBackground.h"

#include <utility>

InstallerCheckInBackground::InstallerCheckInBackground(std::string ansiPath, std::atomic<bool>* unsound)
    : m_path(std::move(ansiPath))
{
    if (m_path.empty()) {
        if (unsound)
            unsound->store(true);
        return;
    }
    m_thread = std::thread([this, unsound] {
        m_verdict = package::CheckInstaller(m_path.c_str());
        if (unsound && !m_verdict.sound)
            unsound->store(true);
    });
}

// A job that ends before it needs the verdict (a running program, a full disk) still waits: the
// thread reads members of this object.
InstallerCheckInBackground::~InstallerCheckInBackground() { Wait(); }

const package::InstallerVerdict& InstallerCheckInBackground::Verdict()
{
    Wait();
    return m_verdict;
}

void InstallerCheckInBackground::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
