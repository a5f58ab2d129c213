#pragma once
// The services of the operating system that the install job and the registration steps use. The
// decisions (what counts as running, how much space is enough, the order of the steps, the paths)
// live in InstallJob and Registration; an implementation of this interface only carries out
// plain requests. Win32InstallPlatform is the real one.

#include "package/PackageFile.h"
#include "package/PackageIntegrity.h"
#include "package/PayloadChunk.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// How a started program's window shows.
enum class ShowState { Normal = 1, Maximised = 3 };

// ProgramFiles is the 32-bit program-files folder, where earlier (32-bit) installers put the product.
enum class SpecialFolder { Desktop, CommonPrograms, ProgramFiles };

// One uninstall-entry value: its name and a text (REG_SZ) or a number (REG_DWORD).
struct RegistryValue {
    enum class Kind { Text, Number };
    const char* name = "";
    Kind kind = Kind::Text;
    std::string text;
    uint32_t number = 0;

    static RegistryValue Text(const char* name, std::string text) { return { name, Kind::Text, std::move(text), 0 }; }
    static RegistryValue Number(const char* name, uint32_t number) { return { name, Kind::Number, {}, number }; }
};

class InstallPlatform {
public:
    // --- install job ---
    // For every process that could be opened, the file names of its first 256 modules (each cut
    // to 259 bytes). A failed snapshot gives none.
    virtual std::vector<std::vector<std::string>> ProcessModuleNames() = 0;
    // Total free bytes of the volume holding `root` (not just the caller's quota). False when the
    // query fails.
    virtual bool FreeBytes(const char* root, uint64_t& freeBytes) = 0;
    // The package, its chunks read when they are needed; null when it is unusable (the program's
    // own executable on the real platform).
    virtual std::unique_ptr<package::PackageFile> OpenPackage() = 0;
    // The file OpenPackage opens, in the ANSI code page; empty when it is not known. Read from
    // the job's thread while another thread checks that file.
    virtual std::string PackagePath() = 0;
    // One line for the install log, when there is one: what the job did that no message box says.
    virtual void Note(const std::string& line) { (void)line; }
    // An information box with one OK button and no owner window; returns when it is closed.
    virtual void ShowMessage(const char* text, const char* caption) = 0;
    // Ends the whole process. A test platform records the code and returns.
    virtual void EndProcess(int exitCode) = 0;
    // Claims the product for this run, so that no other installer or uninstaller of it works at
    // the same time: false when another process holds it. The claim ends with the platform object
    // or at ReleaseProduct.
    virtual bool ClaimProduct(const std::string& productName) = 0;
    virtual void ReleaseProduct() = 0;
    // Our uninstaller's bytes: this program without its package. False when they cannot be read.
    virtual bool ReadUninstaller(std::string& image) = 0;

    // --- registration ---
    // The folder's path, or empty when it cannot be looked up.
    virtual std::string FolderPath(SpecialFolder which) = 0;
    virtual void BeginShellObjects() = 0; // per-thread component object system, single-threaded
    virtual void EndShellObjects() = 0;
    // Saves a shortcut file at `linkPath` pointing at `target`; working directory and description
    // may be null. False when it was not saved.
    virtual bool SaveShortcut(const char* linkPath, const char* target, const char* workingDirectory,
                              const char* description) = 0;
    virtual void CreateFolder(const char* path) = 0; // an existing folder or a failure is ignored
    // Creates or opens the key below the local-machine root, in the registry view the 32-bit
    // installers of earlier versions used, and writes the values in order; when the key cannot be
    // created nothing is written. False then.
    virtual bool WriteUninstallEntry(const char* key, const std::vector<RegistryValue>& values) = 0;
    // The "InstallLocation" text of the key in that same view; empty when there is none.
    virtual std::string ReadInstallLocation(const char* key) = 0;
    // Removes the key in that same view with its values; false when it is still there.
    virtual bool DeleteUninstallEntry(const char* key) = 0;
    // Once this process has ended, removes our uninstaller from `folder` (no trailing backslash)
    // and then the folder if that is empty by then: a running program cannot remove its own file.
    virtual void RemoveUninstallerLater(const char* folder) = 0;
    // Today's local date as YYYYMMDD.
    virtual std::string Today() = 0;
    // Starts a program through the shell's "open" verb with empty parameters.
    virtual void OpenProgram(const char* path, const char* workingDirectory, ShowState show) = 0;
    virtual std::string OwnExecutablePath() = 0;

protected:
    ~InstallPlatform() = default;
};
