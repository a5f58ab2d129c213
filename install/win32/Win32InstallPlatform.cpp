#include "Win32InstallPlatform.h"

#include "common/FileSystem.h"
#include "common/FolderTree.h"
#include "common/OutputFile.h"
#include "install/Messages.h"
#include "install/UninstallerImage.h"
#include "package/PackageIntegrity.h"
#include "package/PackageReader.h"

#include <windows.h>
#include <objbase.h>
#include <psapi.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Snapshot flags: processes, threads, modules and heaps.
constexpr DWORD kSnapshotEverything = 0xF;
// Query-information and read-memory rights: enough to list a process's modules.
constexpr DWORD kProcessModuleRights = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ; // 0x410
// The uninstall key lives in the 32-bit registry view, where the 32-bit installers of earlier
// versions wrote it: a 64-bit program reaching the other view would miss their "InstallLocation"
// and leave a second entry in the Programs list.
constexpr DWORD kUninstallKeyRights = KEY_WRITE | KEY_WOW64_32KEY; // 0x20206
constexpr DWORD kUninstallKeyReadRights = KEY_READ | KEY_WOW64_32KEY;
constexpr size_t kModulesListed = 256;

class ScopedHandle {
public:
    explicit ScopedHandle(HANDLE handle) : m_handle(handle) {}
    ~ScopedHandle()
    {
        if (IsValid())
            ::CloseHandle(m_handle);
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    bool IsValid() const { return m_handle && m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

template <typename T>
class ScopedComPointer {
public:
    ScopedComPointer() = default;
    ~ScopedComPointer()
    {
        if (m_pointer)
            m_pointer->Release();
    }
    ScopedComPointer(const ScopedComPointer&) = delete;
    ScopedComPointer& operator=(const ScopedComPointer&) = delete;
    T* operator->() const { return m_pointer; }
    T* get() const { return m_pointer; }
    void** out() { return reinterpret_cast<void**>(&m_pointer); }

private:
    T* m_pointer = nullptr;
};

std::vector<std::string> ModuleNames(HANDLE process)
{
    std::vector<std::string> names;
    HMODULE modules[kModulesListed] = {};
    DWORD needed = 0;
    // All modules whatever the process's bitness: the client and its Java server are usually
    // 32-bit programs, whose modules the plain listing does not show a 64-bit caller.
    if (!::EnumProcessModulesEx(process, modules, sizeof modules, &needed, LIST_MODULES_ALL))
        return names;
    const size_t count = std::min<size_t>(needed / sizeof(HMODULE), kModulesListed);
    char name[260] = {};
    for (size_t i = 0; i < count; ++i) {
        const DWORD length = ::GetModuleFileNameExA(process, modules[i], name, sizeof name);
        names.emplace_back(name, length);
    }
    return names;
}

} // namespace

std::vector<std::vector<std::string>> Win32InstallPlatform::ProcessModuleNames()
{
    std::vector<std::vector<std::string>> processes;
    ScopedHandle snapshot(::CreateToolhelp32Snapshot(kSnapshotEverything, 0));
    if (!snapshot.IsValid())
        return processes;
    PROCESSENTRY32 entry {};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32First(snapshot.get(), &entry); more; more = ::Process32Next(snapshot.get(), &entry)) {
        ScopedHandle process(::OpenProcess(kProcessModuleRights, FALSE, entry.th32ProcessID));
        if (process.IsValid())
            processes.push_back(ModuleNames(process.get()));
    }
    return processes;
}

bool Win32InstallPlatform::FreeBytes(const char* root, uint64_t& freeBytes)
{
    ULARGE_INTEGER available {}, total {}, totalFree {};
    if (!::GetDiskFreeSpaceExA(root, &available, &total, &totalFree))
        return false;
    freeBytes = totalFree.QuadPart;
    return true;
}

std::unique_ptr<package::PackageFile> Win32InstallPlatform::OpenPackage()
{
    const std::string path = m_packagePath.empty() ? files::OwnExecutablePath() : m_packagePath;
    return path.empty() ? nullptr : package::PackageFile::Open(path.c_str());
}

void Win32InstallPlatform::ShowMessage(const char* text, const char* caption)
{
    ::MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONINFORMATION);
}

void Win32InstallPlatform::EndProcess(int exitCode) { ::ExitProcess(static_cast<UINT>(exitCode)); }

Win32InstallPlatform::~Win32InstallPlatform() { ReleaseProduct(); }

bool Win32InstallPlatform::ClaimProduct(const std::string& productName)
{
    ReleaseProduct();
    // One name per product, the same for every session of the machine (an administrator may run
    // an installer over remote desktop while a fleet tool runs another), spelled in hex so that no
    // code page enters it.
    std::string name = "PosInstaller-";
    static const char kHex[] = "0123456789abcdef";
    for (unsigned char c : productName) {
        name += kHex[c >> 4];
        name += kHex[c & 15];
    }
    HANDLE mutex = ::CreateMutexA(nullptr, FALSE, ("Global\\" + name).c_str());
    if (!mutex)
        mutex = ::CreateMutexA(nullptr, FALSE, ("Local\\" + name).c_str());
    if (!mutex)
        return true; // no claim can be made at all: do not refuse the installation for that
    // The name stays taken while any process holds a handle to it.
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return false;
    }
    m_productClaim = mutex;
    return true;
}

void Win32InstallPlatform::ReleaseProduct()
{
    if (m_productClaim)
        ::CloseHandle(static_cast<HANDLE>(m_productClaim));
    m_productClaim = nullptr;
}

bool Win32InstallPlatform::ReadUninstaller(std::string& image)
{
    // The program's headers first, then its image alone: the package behind it may be hundreds of
    // megabytes that the uninstaller has no use for.
    files::ScopedFile own = files::OpenAnsi(files::OwnExecutablePath().c_str(), "rb");
    std::vector<uint8_t> installer(kUninstallerHeaderBytes);
    if (!own)
        return false;
    installer.resize(std::fread(installer.data(), 1, installer.size(), own.get()));
    const size_t imageSize = UninstallerImageSize(installer);
    if (imageSize == 0)
        return false;
    installer.resize(imageSize);
    if (imageSize > kUninstallerHeaderBytes &&
        std::fread(installer.data() + kUninstallerHeaderBytes, 1, imageSize - kUninstallerHeaderBytes, own.get()) !=
            imageSize - kUninstallerHeaderBytes)
        return false;
    std::vector<uint8_t> uninstaller;
    if (!UninstallerImage(installer, uninstaller))
        return false;
    image.assign(uninstaller.begin(), uninstaller.end());
    return true;
}

std::string Win32InstallPlatform::FolderPath(SpecialFolder which)
{
    int csidl = CSIDL_DESKTOPDIRECTORY;
    if (which == SpecialFolder::CommonPrograms)
        csidl = CSIDL_COMMON_PROGRAMS;
    else if (which == SpecialFolder::ProgramFiles)
        csidl = CSIDL_PROGRAM_FILESX86; // where the 32-bit installers of earlier versions put the product
    LPITEMIDLIST location = nullptr;
    if (FAILED(::SHGetSpecialFolderLocation(nullptr, csidl, &location)) || !location)
        return {};
    char path[MAX_PATH] = {};
    const BOOL found = ::SHGetPathFromIDListA(location, path);
    ::CoTaskMemFree(location);
    return found ? std::string(path) : std::string();
}

void Win32InstallPlatform::BeginShellObjects()
{
    m_comStarted = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

void Win32InstallPlatform::EndShellObjects()
{
    if (m_comStarted)
        ::CoUninitialize();
    m_comStarted = false;
}

bool Win32InstallPlatform::SaveShortcut(const char* linkPath, const char* target, const char* workingDirectory,
                                        const char* description)
{
    ScopedComPointer<IShellLinkA> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.out())))
        return false;
    ScopedComPointer<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.out())))
        return false;
    link->SetPath(target);
    if (workingDirectory)
        link->SetWorkingDirectory(workingDirectory);
    if (description)
        link->SetDescription(description);
    link->SetShowCmd(SW_SHOWNORMAL);
    wchar_t widePath[MAX_PATH] = {};
    if (::MultiByteToWideChar(CP_ACP, 0, linkPath, -1, widePath, MAX_PATH) == 0)
        return false;
    return SUCCEEDED(file->Save(widePath, TRUE));
}

void Win32InstallPlatform::CreateFolder(const char* path) { ::CreateDirectoryA(path, nullptr); }

bool Win32InstallPlatform::WriteUninstallEntry(const char* key, const std::vector<RegistryValue>& values)
{
    HKEY entry = nullptr;
    if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, REG_OPTION_NON_VOLATILE, kUninstallKeyRights, nullptr,
                          &entry, nullptr) != ERROR_SUCCESS)
        return false;
    for (const RegistryValue& value : values) {
        if (value.kind == RegistryValue::Kind::Number) {
            const DWORD number = value.number;
            ::RegSetValueExA(entry, value.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
            continue;
        }
        // The terminating zero is stored too, as REG_SZ requires: readers may rely on it.
        ::RegSetValueExA(entry, value.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.text.c_str()),
                         static_cast<DWORD>(value.text.size() + 1));
    }
    ::RegCloseKey(entry);
    return true;
}

std::string Win32InstallPlatform::ReadInstallLocation(const char* key)
{
    HKEY entry = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, kUninstallKeyReadRights, &entry) != ERROR_SUCCESS)
        return {};
    char folder[512] = {};
    DWORD size = sizeof folder - 1; // room for a terminator the stored text may lack
    DWORD type = 0;
    const LONG result = ::RegQueryValueExA(entry, "InstallLocation", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size);
    ::RegCloseKey(entry);
    if (result != ERROR_SUCCESS || size == 0 || (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    return std::string(folder);
}

bool Win32InstallPlatform::DeleteUninstallEntry(const char* key)
{
    const LONG result = ::RegDeleteKeyExA(HKEY_LOCAL_MACHINE, key, KEY_WOW64_32KEY, 0);
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

void Win32InstallPlatform::RemoveUninstallerLater(const char* folder)
{
    char temporary[MAX_PATH] = {};
    const DWORD length = ::GetTempPathA(MAX_PATH, temporary);
    if (length == 0 || length >= MAX_PATH - 40)
        return;
    const DWORD processId = ::GetCurrentProcessId();
    const std::string copy = std::string(temporary) + "pos-uninstall-" + std::to_string(processId) + ".exe";
    if (!::CopyFileA(files::OwnExecutablePath().c_str(), copy.c_str(), FALSE))
        return;
    std::string commandLine = "\"" + copy + "\" /CLEANUP=" + std::to_string(processId) + " /D=" + folder;
    STARTUPINFOA startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    if (::CreateProcessA(copy.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW | DETACHED_PROCESS,
                         nullptr, temporary, &startup, &process)) {
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    } else {
        ::DeleteFileA(copy.c_str());
    }
}

void RemoveUninstallerAfter(unsigned long processId, const std::string& folder)
{
    constexpr DWORD kWaitForUninstaller = 60000;
    ScopedHandle uninstaller(::OpenProcess(SYNCHRONIZE, FALSE, processId));
    if (uninstaller.IsValid())
        ::WaitForSingleObject(uninstaller.get(), kWaitForUninstaller);
    const std::string program = folder + "\\" + messages::kUninstallerName;
    // The system may hold the ended program's file for a moment longer.
    for (int attempt = 0; attempt < 50 && files::PathKindOf(program.c_str()) != files::PathKind::Missing; ++attempt) {
        if (::DeleteFileA(program.c_str()))
            break;
        ::Sleep(100);
    }
    ::RemoveDirectoryA(folder.c_str());
    ::MoveFileExA(files::OwnExecutablePath().c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

uint64_t Win32InstallPlatform::TreeBytes(const char* folder)
{
    uint64_t total = 0;
    std::vector<std::string> pending { folder };
    while (!pending.empty()) {
        std::string current = pending.back();
        pending.pop_back();
        if (!current.empty() && current.back() != '\\')
            current += '\\';
        WIN32_FIND_DATAA found {};
        HANDLE search = ::FindFirstFileA((current + "*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            continue;
        do {
            if (std::strcmp(found.cFileName, ".") == 0 || std::strcmp(found.cFileName, "..") == 0)
                continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                pending.push_back(current + found.cFileName);
            else
                total += (uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        } while (::FindNextFileA(search, &found));
        ::FindClose(search);
    }
    return total;
}

std::string Win32InstallPlatform::Today()
{
    SYSTEMTIME now {};
    ::GetLocalTime(&now);
    char date[16];
    std::snprintf(date, sizeof date, "%04u%02u%02u", now.wYear, now.wMonth, now.wDay);
    return date;
}

void Win32InstallPlatform::OpenProgram(const char* path, const char* workingDirectory, ShowState show)
{
    ::ShellExecuteA(nullptr, "open", path, "", workingDirectory, static_cast<int>(show));
}

std::string Win32InstallPlatform::OwnExecutablePath()
{
    char path[1024] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, path, sizeof path);
    return (length == 0 || length >= sizeof path) ? std::string() : std::string(path, length);
}
