#include "Win32InstallPlatform.h"

#include "common/FileSystem.h"
#include "package/PackageReader.h"

#include <windows.h>
#include <objbase.h>
#include <psapi.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <algorithm>

namespace {

// Snapshot flags: processes, threads, modules and heaps.
constexpr DWORD kSnapshotEverything = 0xF;
// Query-information and read-memory rights: enough to list a process's modules.
constexpr DWORD kProcessModuleRights = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ; // 0x410
constexpr DWORD kUninstallKeyRights = KEY_WRITE; // 0x20006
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
    if (!::EnumProcessModules(process, modules, sizeof modules, &needed))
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

std::string Win32InstallPlatform::FolderPath(SpecialFolder which)
{
    int csidl = CSIDL_DESKTOPDIRECTORY;
    if (which == SpecialFolder::CommonPrograms)
        csidl = CSIDL_COMMON_PROGRAMS;
    else if (which == SpecialFolder::ProgramFiles)
        csidl = CSIDL_PROGRAM_FILES;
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
        // The terminating zero is stored too, as REG_SZ requires: readers may rely on it.
        ::RegSetValueExA(entry, value.first, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.second.c_str()),
                         static_cast<DWORD>(value.second.size() + 1));
    }
    ::RegCloseKey(entry);
    return true;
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
