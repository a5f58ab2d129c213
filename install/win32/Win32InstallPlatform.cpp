#include "Win32InstallPlatform.h"

#include "common/FileSystem.h"
#include "common/FolderTree.h"
#include "common/OutputFile.h"
#include "common/TextEncoding.h"
#include "install/Messages.h"
#include "install/UninstallerImage.h"
#include "install/win32/ShellCalls.h"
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

// A process's modules from a tool-help snapshot of them: one query for all their paths, where
// asking for each module's name by its handle walks the process's module list again (under Wine
// 1.6 ms a module: 160 ms for the hundred modules of an idle prefix, against 45 ms this way).
// False, with `names` left empty, when the snapshot cannot be taken (some processes refuse it);
// the caller then lists the modules by their handles.
bool ModuleNamesFromSnapshot(DWORD processId, std::vector<std::string>& names)
{
    ScopedHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, processId));
    if (!snapshot.IsValid())
        return false;
    MODULEENTRY32W module {};
    module.dwSize = sizeof module;
    for (BOOL more = ::Module32FirstW(snapshot.get(), &module); more && names.size() < kModulesListed;
         more = ::Module32NextW(snapshot.get(), &module)) {
        const size_t length = ::wcsnlen(module.szExePath, MAX_PATH);
        names.push_back(text::GbkFromWideSubstituting(std::wstring_view(module.szExePath, length)));
    }
    return true;
}

std::vector<std::string> ModuleNames(HANDLE process, DWORD processId)
{
    std::vector<std::string> names;
    if (ModuleNamesFromSnapshot(processId, names))
        return names;
    HMODULE modules[kModulesListed] = {};
    DWORD needed = 0;
    // All modules whatever the process's bitness: the client and its Java server are usually
    // 32-bit programs, whose modules the plain listing does not show a 64-bit caller.
    if (!::EnumProcessModulesEx(process, modules, sizeof modules, &needed, LIST_MODULES_ALL))
        return names;
    const size_t count = std::min<size_t>(needed / sizeof(HMODULE), kModulesListed);
    wchar_t name[260] = {};
    for (size_t i = 0; i < count; ++i) {
        const DWORD length = ::GetModuleFileNameExW(process, modules[i], name, 260);
        // Only compared with our own GBK names: a character GBK lacks can never be part of a match.
        names.push_back(text::GbkFromWideSubstituting(std::wstring_view(name, length)));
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
    PROCESSENTRY32W entry {};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry)) {
        // A process that cannot be opened with these rights is passed over, however its modules
        // are then listed.
        ScopedHandle process(::OpenProcess(kProcessModuleRights, FALSE, entry.th32ProcessID));
        if (process.IsValid())
            processes.push_back(ModuleNames(process.get(), entry.th32ProcessID));
    }
    return processes;
}

bool Win32InstallPlatform::FreeBytes(const char* root, uint64_t& freeBytes)
{
    ULARGE_INTEGER available {}, total {}, totalFree {};
    if (!::GetDiskFreeSpaceExW(text::WideName(root).c_str(), &available, &total, &totalFree))
        return false;
    freeBytes = totalFree.QuadPart;
    return true;
}

std::unique_ptr<package::PackageFile> Win32InstallPlatform::OpenPackage()
{
    const std::string path = PackagePath();
    return path.empty() ? nullptr : package::PackageFile::Open(path.c_str());
}

std::string Win32InstallPlatform::PackagePath()
{
    return m_packagePath.empty() ? files::OwnExecutablePath() : m_packagePath;
}

void Win32InstallPlatform::ShowMessage(const char* text, const char* caption)
{
    ShowMessageBox(nullptr, text, caption, MB_OK | MB_ICONINFORMATION);
}

void Win32InstallPlatform::EndProcess(int exitCode)
{
    std::fflush(stdout); // the unpacker's last lines (BufferUnpackerLines): ExitProcess leaves them
    ::ExitProcess(static_cast<UINT>(exitCode));
}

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
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, text::WideName("Global\\" + name).c_str());
    if (!mutex)
        mutex = ::CreateMutexW(nullptr, FALSE, text::WideName("Local\\" + name).c_str());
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
    wchar_t path[MAX_PATH] = {};
    const BOOL found = ::SHGetPathFromIDListW(location, path);
    ::CoTaskMemFree(location);
    // A folder GBK cannot name is no folder the installer can use: as if there were none.
    std::string folder;
    return (found && text::GbkFromWide(path, folder)) ? folder : std::string();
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
    const std::wstring wideLink = text::WideName(linkPath);
    const std::wstring wideTarget = text::WideName(target);
    if (wideLink.empty() || wideTarget.empty())
        return false;
    ScopedComPointer<IShellLinkW> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.out())))
        return false;
    ScopedComPointer<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.out())))
        return false;
    link->SetPath(wideTarget.c_str());
    if (workingDirectory)
        link->SetWorkingDirectory(text::WideName(workingDirectory).c_str());
    if (description)
        link->SetDescription(text::WideText(description).c_str());
    link->SetShowCmd(SW_SHOWNORMAL);
    return SUCCEEDED(file->Save(wideLink.c_str(), TRUE));
}

void Win32InstallPlatform::CreateFolder(const char* path) { ::CreateDirectoryW(text::WideName(path).c_str(), nullptr); }

bool Win32InstallPlatform::WriteUninstallEntry(const char* key, const std::vector<RegistryValue>& values)
{
    const std::wstring wideKey = text::WideName(key);
    HKEY entry = nullptr;
    if (wideKey.empty() || ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, wideKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                             kUninstallKeyRights, nullptr, &entry, nullptr) != ERROR_SUCCESS)
        return false;
    for (const RegistryValue& value : values) {
        const std::wstring name = text::WideName(value.name);
        if (value.kind == RegistryValue::Kind::Number) {
            const DWORD number = value.number;
            ::RegSetValueExW(entry, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
            continue;
        }
        // Stored as UTF-16 with its terminating zero, as REG_SZ requires: readers may rely on it.
        // The texts are paths and names from the package, so they convert strictly; one that does
        // not is stored empty rather than as a guess.
        const std::wstring text = text::WideName(value.text);
        ::RegSetValueExW(entry, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    ::RegCloseKey(entry);
    return true;
}

std::string Win32InstallPlatform::ReadInstallLocation(const char* key)
{
    const std::wstring wideKey = text::WideName(key);
    HKEY entry = nullptr;
    if (wideKey.empty() ||
        ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, wideKey.c_str(), 0, kUninstallKeyReadRights, &entry) != ERROR_SUCCESS)
        return {};
    // 512 bytes as GBK were read before: the same number of UTF-16 units holds every such folder.
    wchar_t folder[512] = {};
    DWORD size = sizeof folder - sizeof(wchar_t); // room for a terminator the stored text may lack
    DWORD type = 0;
    const LONG result =
        ::RegQueryValueExW(entry, L"InstallLocation", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size);
    ::RegCloseKey(entry);
    if (result != ERROR_SUCCESS || size == 0 || (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    // A folder written by another tool in a name GBK cannot hold is not offered.
    std::string gbk;
    return text::GbkFromWide(folder, gbk) ? gbk : std::string();
}

bool Win32InstallPlatform::DeleteUninstallEntry(const char* key)
{
    const std::wstring wideKey = text::WideName(key);
    if (wideKey.empty())
        return false;
    const LONG result = ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, wideKey.c_str(), KEY_WOW64_32KEY, 0);
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

void Win32InstallPlatform::RemoveUninstallerLater(const char* folder)
{
    // The temporary folder stays wide all the way: a user's profile may be named in characters
    // GBK lacks, and the copy only has to run, never to be named in the installer's texts.
    wchar_t temporary[MAX_PATH] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH, temporary);
    if (length == 0 || length >= MAX_PATH - 40)
        return;
    const DWORD processId = ::GetCurrentProcessId();
    const std::wstring copy = std::wstring(temporary) + L"pos-uninstall-" + std::to_wstring(processId) + L".exe";
    const std::wstring own = text::WideName(files::OwnExecutablePath());
    const std::wstring wideFolder = text::WideName(folder);
    if (own.empty() || wideFolder.empty() || !::CopyFileW(own.c_str(), copy.c_str(), FALSE))
        return;
    std::wstring commandLine = L"\"" + copy + L"\" /CLEANUP=" + std::to_wstring(processId) + L" /D=" + wideFolder;
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    if (::CreateProcessW(copy.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW | DETACHED_PROCESS,
                         nullptr, temporary, &startup, &process)) {
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    } else {
        ::DeleteFileW(copy.c_str());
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
        if (files::RemoveFile(program.c_str()))
            break;
        ::Sleep(100);
    }
    files::RemoveEmptyFolder(folder.c_str());
    // This copy lies in the temporary folder, whose name need not be GBK: asked for in UTF-16.
    wchar_t own[2048] = {};
    const DWORD ownLength = ::GetModuleFileNameW(nullptr, own, 2000);
    if (ownLength > 0 && ownLength < 2000)
        ::MoveFileExW(own, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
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
    OpenWithShell(path, workingDirectory, static_cast<int>(show));
}

std::string Win32InstallPlatform::OwnExecutablePath()
{
    return files::OwnExecutablePath();
}
