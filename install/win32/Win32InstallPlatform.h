#pragma once

#include "install/InstallPlatform.h"

#include <string>

// The real services: tool-help snapshot and process modules, the volume's free space, the
// package in the program's own executable, message boxes, shell folders and shortcuts, the
// local-machine registry (its 32-bit view) and the shell's "open" verb.
class Win32InstallPlatform : public InstallPlatform {
public:
    Win32InstallPlatform() = default;
    // Reads the package from `packagePath` instead of the program's own executable (tools, tests).
    explicit Win32InstallPlatform(std::string packagePath) : m_packagePath(std::move(packagePath)) {}
    virtual ~Win32InstallPlatform();

    std::vector<std::vector<std::string>> ProcessModuleNames() override;
    bool FreeBytes(const char* root, uint64_t& freeBytes) override;
    std::unique_ptr<package::PackageFile> OpenPackage() override;
    std::string PackagePath() override;
    void ShowMessage(const char* text, const char* caption) override;
    void EndProcess(int exitCode) override;
    bool ClaimProduct(const std::string& productName) override;
    void ReleaseProduct() override;
    bool ReadUninstaller(std::string& image) override;

    std::string FolderPath(SpecialFolder which) override;
    void BeginShellObjects() override;
    void EndShellObjects() override;
    bool SaveShortcut(const char* linkPath, const char* target, const char* workingDirectory,
                      const char* description) override;
    void CreateFolder(const char* path) override;
    bool WriteUninstallEntry(const char* key, const std::vector<RegistryValue>& values) override;
    std::string ReadInstallLocation(const char* key) override;
    bool DeleteUninstallEntry(const char* key) override;
    void RemoveUninstallerLater(const char* folder) override;
    std::string Today() override;
    void OpenProgram(const char* path, const char* workingDirectory, ShowState show) override;
    std::string OwnExecutablePath() override;

private:
    std::string m_packagePath;
    bool m_comStarted = false;
    void* m_productClaim = nullptr; // the named mutex that marks the product as being worked on
};

// The uninstaller's last step, run from a copy of the program in the temporary folder: waits for
// the uninstaller process `processId` to end, removes our uninstaller from `folder` and the folder
// when it is empty, and has its own copy removed when the system next starts.
void RemoveUninstallerAfter(unsigned long processId, const std::string& folder);
