#pragma once

#include "install/InstallLog.h"
#include "install/InstallPlatform.h"

#include <string>

// Which programs a silent install starts.
struct SilentLaunches {
    std::string clientProgram; // the client's full path, which only /LAUNCH starts silently
    bool client = false;
    bool server = true; // the package's flag still decides; false after /NOLAUNCH
};

// Stands between the install job and the real platform to write the install log: every note,
// every message the user would see, the programs started and the end. In the silent mode it also
// keeps the job from showing message boxes, from ending the process and from starting programs
// the command line did not ask for; the window's mode passes everything on unchanged.
class LoggingInstallPlatform : public InstallPlatform {
public:
    enum class Mode { Windowed, Silent };
    using Launches = SilentLaunches;

    LoggingInstallPlatform(InstallPlatform& inner, InstallLog& log, Mode mode, Launches launches = {})
        : m_inner(inner), m_log(log), m_mode(mode), m_launches(std::move(launches))
    {
    }
    virtual ~LoggingInstallPlatform() = default;

    // The last message the job showed (ANSI), or empty.
    const std::string& LastMessage() const { return m_lastMessage; }
    // The exit code the job asked for, or -1.
    int RequestedExit() const { return m_requestedExit; }

    std::vector<std::vector<std::string>> ProcessModuleNames() override { return m_inner.ProcessModuleNames(); }
    bool FreeBytes(const char* root, uint64_t& freeBytes) override;
    std::unique_ptr<package::PackageFile> OpenPackage() override;
    std::string PackagePath() override { return m_inner.PackagePath(); }
    void Note(const std::string& line) override;
    void ShowMessage(const char* text, const char* caption) override;
    void EndProcess(int exitCode) override;
    bool ClaimProduct(const std::string& productName) override { return m_inner.ClaimProduct(productName); }
    void ReleaseProduct() override { m_inner.ReleaseProduct(); }
    bool ReadUninstaller(std::string& image) override { return m_inner.ReadUninstaller(image); }

    std::string FolderPath(SpecialFolder which) override { return m_inner.FolderPath(which); }
    void BeginShellObjects() override { m_inner.BeginShellObjects(); }
    void EndShellObjects() override { m_inner.EndShellObjects(); }
    bool SaveShortcut(const char* linkPath, const char* target, const char* workingDirectory,
                      const char* description) override;
    void CreateFolder(const char* path) override { m_inner.CreateFolder(path); }
    bool WriteUninstallEntry(const char* key, const std::vector<RegistryValue>& values) override;
    std::string ReadInstallLocation(const char* key) override { return m_inner.ReadInstallLocation(key); }
    bool DeleteUninstallEntry(const char* key) override { return m_inner.DeleteUninstallEntry(key); }
    void RemoveUninstallerLater(const char* folder) override { m_inner.RemoveUninstallerLater(folder); }
    std::string Today() override { return m_inner.Today(); }
    void OpenProgram(const char* path, const char* workingDirectory, ShowState show) override;
    std::string OwnExecutablePath() override { return m_inner.OwnExecutablePath(); }

private:
    InstallPlatform& m_inner;
    InstallLog& m_log;
    Mode m_mode;
    Launches m_launches;
    std::string m_lastMessage;
    int m_requestedExit = -1;
};
