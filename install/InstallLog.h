#pragma once

#include "common/FileSystem.h"

#include <functional>
#include <string>

// The install log: appended to, never truncated, so that one file can collect the installs of a
// whole roll-out. Each line is UTF-8 and begins with the local time ("2026-12-18 21:53:07 ").
// Every line is flushed as it is written, so a log stays complete whatever ends the process.
class InstallLog {
public:
    using Clock = std::function<std::string()>;

    // The local time as "YYYY-MM-DD HH:MM:SS".
    static std::string LocalTimestamp();

    // Opens `ansiPath` for appending, creating the folders it lies in when they are missing; false
    // when it cannot be opened, with the reason in OpenFailure.
    bool Open(const std::string& ansiPath, Clock clock = LocalTimestamp);
    bool IsOpen() const { return m_file != nullptr; }
    // Why the last Open failed: the path that could not be made or opened, what was being done and
    // the platform's error ("creating the folder Z:\logs: access is denied (error 5)").
    const std::string& OpenFailure() const { return m_openFailure; }

    // One line of UTF-8 text.
    void Line(const std::string& utf8);
    // One line whose text is in the installer's ANSI code page (GBK), as the package's texts and
    // messages are; converted to UTF-8 (bytes GBK cannot read are kept as they are).
    void AnsiLine(const std::string& prefix, const std::string& ansi);

private:
    files::ScopedFile m_file;
    Clock m_clock;
    std::string m_openFailure;
};
