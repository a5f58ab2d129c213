/*
 * Answers the installer's requests without touching the registry, the shell or the running
 * processes, so that install code can be checked on what it asked for. Code under test calls it
 * through InstallPlatform; requests are appended as text to events, claims or notes, and queries
 * are answered from public fields that a test sets beforehand. Only OpenPackage does real work: it
 * reads the file named by packagePath, which has to be set first. The vectors grow until a test
 * clears them, so their order is the order of the calls.
 */
#pragma once

#include "install/InstallPlatform.h"
#include "package/PackageInfo.h"
#include "package/PackageIntegrity.h"
#include "package/PackageReader.h"

#include <string>
#include <vector>

namespace testutil {

// A platform that records every request as a line of text, answers the queries from its fields and
// loads its chunks from a real installer file.
class RecordingInstallPlatform : public InstallPlatform {
public:
    virtual ~RecordingInstallPlatform() = default;

    std::vector<std::vector<std::string>> ProcessModuleNames() override { return processes; }
    // bytes is filled in even when freeQueryWorks is false, so a caller has to go by the return
    // value.
    bool FreeBytes(const char* root, uint64_t& bytes) override
    {
        events.push_back(std::string("free ") + root);
        bytes = freeBytes;
        return freeQueryWorks;
    }
    std::unique_ptr<package::PackageFile> OpenPackage() override
    {
        events.push_back("load");
        return package::PackageFile::Open(packagePath.c_str());
    }
    std::string PackagePath() override { return packagePath; }
    void Note(const std::string& line) override { notes.push_back(line); }
    void ShowMessage(const char* text, const char* caption) override
    {
        events.push_back(std::string("message ") + text + " | " + caption);
        // The flag is sampled while the box is being shown, one entry per message; without a
        // watched record installingWhenShown stays empty.
        if (watched)
            installingWhenShown.push_back(watched->installing);
    }
    void EndProcess(int code) override { events.push_back("exit " + std::to_string(code)); }
    // Claims go to a list of their own, so tests that compare events as a whole need not name
    // them.
    bool ClaimProduct(const std::string& name) override
    {
        claims.push_back("claim " + name);
        return !productClaimedElsewhere;
    }
    void ReleaseProduct() override { claims.push_back("release"); }
    bool ReadUninstaller(std::string& image) override
    {
        events.push_back("uninstaller image");
        // The explicit length keeps the zero byte: without it the text would end there and the
        // image would be two bytes long.
        image.assign("MZ\0", 3); // the test's uninstaller is a few bytes of its own
        return true;
    }

    // A test plays a failed lookup by clearing desktop or programs, since both are returned as
    // they stand.
    std::string FolderPath(SpecialFolder which) override
    {
        return which == SpecialFolder::Desktop ? desktop : which == SpecialFolder::CommonPrograms ? programs : "C:\\Program Files";
    }
    void BeginShellObjects() override { events.push_back("com begin"); }
    void EndShellObjects() override { events.push_back("com end"); }
    bool SaveShortcut(const char* link, const char* target, const char* dir, const char* description) override
    {
        events.push_back(std::string("shortcut ") + link + " -> " + target + " in " + (dir ? dir : "(none)") + " [" +
                         (description ? description : "(none)") + "]");
        return true;
    }
    void CreateFolder(const char* path) override { events.push_back(std::string("folder ") + path); }
    bool WriteUninstallEntry(const char* key, const std::vector<RegistryValue>& values) override
    {
        std::string line = std::string("registry ") + key;
        for (const RegistryValue& v : values) {
            // A number is marked with "#", so that EstimatedSize=#5 can be told from a value
            // holding the text "5".
            line += std::string(" ") + v.name + "=" +
                    (v.kind == RegistryValue::Kind::Number ? "#" + std::to_string(v.number) : v.text);
        }
        events.push_back(line);
        return true;
    }
    bool DeleteUninstallEntry(const char* key) override
    {
        events.push_back(std::string("unregister ") + key);
        return true;
    }
    void RemoveUninstallerLater(const char* folder) override
    {
        events.push_back(std::string("remove uninstaller later from ") + folder);
    }
    std::string ReadInstallLocation(const char* key) override
    {
        events.push_back(std::string("read ") + key);
        return installLocation;
    }
    std::string Today() override { return "20261218"; }
    void OpenProgram(const char* path, const char* dir, ShowState show) override
    {
        events.push_back(std::string("open ") + path + " in " + dir + " show " + std::to_string(static_cast<int>(show)));
    }
    std::string OwnExecutablePath() override { return "C:\\Downloads\\setup.exe"; }

    std::vector<std::vector<std::string>> processes;
    uint64_t freeBytes = 10ull << 30;
    bool freeQueryWorks = true;
    std::string packagePath; // ANSI
    std::string desktop = "C:\\Users\\till\\Desktop";
    std::string programs = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
    std::vector<std::string> events;
    std::vector<std::string> notes; // what the job noted for the install log
    std::string installLocation;    // an earlier installation's folder, or empty
    // Not owned: the record has to outlive the last message shown through this platform.
    const PackageInfo* watched = nullptr; // its installing flag is noted whenever a message shows
    std::vector<bool> installingWhenShown;
    bool productClaimedElsewhere = false;
    std::vector<std::string> claims; // claims of the product and their ends, in order
};

} // namespace testutil
