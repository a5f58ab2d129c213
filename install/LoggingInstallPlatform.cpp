/*
 * Forwards the install job's platform calls to the real platform and logs their results. The mode
 * decides what gets through: Windowed forwards messages, the end of the process and program
 * starts, while Silent keeps the last message and the requested exit code in members for the
 * caller to read after the job.
 */
#include "LoggingInstallPlatform.h"

bool LoggingInstallPlatform::FreeBytes(const char* root, uint64_t& freeBytes)
{
    const bool known = m_inner.FreeBytes(root, freeBytes);
    // The shift by 20 rounds down to whole mebibytes: 1,572,864 free bytes are logged as 1 MB.
    if (known)
        m_log.AnsiLine("free space on ", std::string(root) + ": " + std::to_string(freeBytes >> 20) + " MB");
    else
        m_log.AnsiLine("free space unknown on ", root);
    return known;
}

std::unique_ptr<package::PackageFile> LoggingInstallPlatform::OpenPackage()
{
    std::unique_ptr<package::PackageFile> package = m_inner.OpenPackage();
    if (package) {
        const package::PackageLocator& locator = package->Locator();
        m_log.Line("package: " + std::to_string(package->ChunkCount()) + " chunks, " +
                   std::to_string(locator.TotalUnpacked()) + " bytes unpacked, post-install flags " +
                   std::to_string(locator.postInstallFlags));
    } else {
        m_log.Line("package: the chunks cannot be loaded");
    }
    return package;
}

// Notes name folders and files in the ANSI code page.
void LoggingInstallPlatform::Note(const std::string& line) { m_log.AnsiLine("", line); }

void LoggingInstallPlatform::ShowMessage(const char* text, const char* caption)
{
    m_lastMessage = text;
    m_log.AnsiLine("failure: ", text);
    if (m_mode == Mode::Windowed)
        m_inner.ShowMessage(text, caption);
}

// In silent mode this returns, so the job carries on after the call and its caller picks the code
// up from RequestedExit.
void LoggingInstallPlatform::EndProcess(int exitCode)
{
    m_requestedExit = exitCode;
    if (m_mode == Mode::Windowed) {
        // Logged before the inner call, since nothing after that call can be relied on to run.
        m_log.Line("result: installed, exit code " + std::to_string(exitCode));
        m_inner.EndProcess(exitCode);
    }
}

bool LoggingInstallPlatform::SaveShortcut(const char* linkPath, const char* target, const char* workingDirectory,
                                          const char* description)
{
    const bool saved = m_inner.SaveShortcut(linkPath, target, workingDirectory, description);
    m_log.AnsiLine(saved ? "shortcut: " : "shortcut not saved: ", linkPath);
    return saved;
}

bool LoggingInstallPlatform::WriteUninstallEntry(const char* key, const std::vector<RegistryValue>& values)
{
    const bool written = m_inner.WriteUninstallEntry(key, values);
    m_log.AnsiLine(written ? "uninstall entry: HKLM\\" : "uninstall entry not written: HKLM\\", key);
    return written;
}

void LoggingInstallPlatform::OpenProgram(const char* path, const char* workingDirectory, ShowState show)
{
    if (m_mode == Mode::Silent) {
        // Compares the text exactly, case included; a path that differs from the client's falls
        // under the server switch.
        const bool isClient = m_launches.clientProgram == path;
        if (!(isClient ? m_launches.client : m_launches.server)) {
            m_log.AnsiLine("not started (silent install): ", path);
            return;
        }
    }
    m_log.AnsiLine("started: ", path);
    m_inner.OpenProgram(path, workingDirectory, show);
}
