/*
 * Writes files through direct system calls, with one implementation for Windows and one for POSIX
 * behind the same class. Create or OpenPart leaves an open handle or descriptor in the object,
 * Write pushes bytes through it in a loop, and Close gives it up. Write does not check that a file
 * is open, so a successful Create or OpenPart must come first. A step that fails returns false and
 * leaves cause, code and text in m_failure, which later successes do not clear. PathKindOf and
 * RemoveFile work on a path alone and keep no error.
 */
#include "OutputFile.h"

#include "FileSystem.h"
#include "TextEncoding.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace files {

namespace {

// The three causes a person can act on, told apart by the platform's codes.
#ifdef _WIN32
FailureCause CauseOf(uint32_t code)
{
    switch (code) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return FailureCause::Held;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return FailureCause::DiskFull;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return FailureCause::AccessDenied;
    default: return FailureCause::Other;
    }
}

// The platform's own wording, in English where the system has it, as UTF-8 on one line.
std::string PlatformText(uint32_t code)
{
    wchar_t wide[512] = {};
    // The inserts are ignored because no arguments are passed: placeholders such as %1 stay in the
    // text as they are. A system without the English message gives length 0, and the caller then
    // ends up with "error (error N)".
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                          MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), wide, 512, nullptr);
    if (length == 0)
        return "error";
    std::string utf8;
    if (!text::Utf16ToUtf8(std::u16string(wide, wide + length), utf8))
        return "error";
    return utf8;
}
#else
FailureCause CauseOf(uint32_t code)
{
    // ETXTBSY is a program file that is being executed, the nearest match here to a file held open
    // on Windows. EDQUOT is a used-up quota: the disk may have room, but not for this account.
    switch (code) {
    case ETXTBSY:
    case EBUSY: return FailureCause::Held;
    case ENOSPC:
    case EDQUOT: return FailureCause::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS: return FailureCause::AccessDenied;
    default: return FailureCause::Other;
    }
}

std::string PlatformText(uint32_t code)
{
    char buffer[256] = {};
    // The GNU form returns the text, which need not be in the buffer.
    return ::strerror_r(static_cast<int>(code), buffer, sizeof buffer);
}
#endif

// Line breaks become spaces first, so that the trailing loop can strip them together with the full
// stop: "Not ready.\r\n" turns into "Not ready.  " and then "Not ready". The result can be
// followed directly by the code in parentheses.
std::string OneLine(std::string text)
{
    for (char& c : text) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

} // namespace

const char* FailureCauseName(FailureCause cause)
{
    switch (cause) {
    case FailureCause::None: return "none";
    case FailureCause::Held: return "held";
    case FailureCause::DiskFull: return "disk full";
    case FailureCause::AccessDenied: return "access denied";
    case FailureCause::Other: return "other";
    }
    // Reached for a value outside the enumerators; the switch has no default, so a compiler can
    // warn when a new cause is not handled.
    return "other";
}

SystemError SystemErrorFromCode(uint32_t code)
{
    SystemError error;
    error.code = code;
    error.cause = CauseOf(code);
    // The three known causes get fixed wording, the same on both platforms; the system's text is
    // fetched for Other alone. ENOSPC, 28 on Linux, gives "the disk is full (error 28)".
    const char* own = nullptr;
    switch (error.cause) {
    case FailureCause::Held: own = "the file is in use by another program"; break;
    case FailureCause::DiskFull: own = "the disk is full"; break;
    case FailureCause::AccessDenied: own = "access is denied"; break;
    default: break;
    }
    error.text = (own ? std::string(own) : OneLine(PlatformText(code))) + " (error " + std::to_string(code) + ")";
    return error;
}

SystemError LastSystemError()
{
#ifdef _WIN32
    return SystemErrorFromCode(::GetLastError());
#else
    return SystemErrorFromCode(static_cast<uint32_t>(errno));
#endif
}

// Always returns false, so that a failing step can end with "return Refuse()". It reads the
// thread's last error, so no other system call may come between the failure and this call.
bool OutputFile::Refuse()
{
    m_failure = LastSystemError();
    return false;
}

#ifdef _WIN32

namespace {

// The wide form of a target path; false (with the platform's error for a bad name) when the
// path is not valid GBK.
bool Widen(const char* ansi, std::wstring& wide)
{
    wide = text::WideName(ansi);
    // An empty path also gives an empty name and is refused the same way. The error is set by hand
    // because Refuse reads it right after.
    if (!wide.empty())
        return true;
    ::SetLastError(ERROR_INVALID_NAME);
    return false;
}

HANDLE CreateForWriting(const wchar_t* path, DWORD disposition, DWORD share = 0)
{
    // The reparse point itself is opened, never what it points at.
    return ::CreateFileW(path, GENERIC_WRITE, share, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool IsReparsePoint(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION information {};
    return ::GetFileInformationByHandle(handle, &information) &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

} // namespace

PathKind PathKindOf(const char* ansiPath)
{
    const DWORD attributes = ::GetFileAttributesW(text::WideName(ansiPath).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return PathKind::Missing;
    // Tested before the folder bit, since a junction or folder link carries both attributes and
    // must be reported as a link.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return PathKind::Link;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Directory : PathKind::File;
}

bool OutputFile::Create(const char* ansiPath)
{
    Close();
    std::wstring widePath;
    if (!Widen(ansiPath, widePath))
        return Refuse();
    const wchar_t* wide = widePath.c_str();
    // A fresh installation creates new names only: one create, and a name that is already there
    // (a link among them) can never be gone through. Only a name that exists is looked at: a link
    // or reparse point is removed (not what it points at), a file is replaced.
    HANDLE handle = ::CreateFileW(wide, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // Any error other than a name already taken is final, and nothing in the target has been
        // touched at this point.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return Refuse();
        const DWORD attributes = ::GetFileAttributesW(wide);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            if (!::DeleteFileW(wide))
                return Refuse();
            // CREATE_NEW again: if something has taken the name since the delete, this fails
            // instead of opening it.
            handle = ::CreateFileW(wide, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        } else {
            handle = CreateForWriting(wide, CREATE_ALWAYS);
        }
        if (handle == INVALID_HANDLE_VALUE)
            return Refuse();
    }
    m_handle = handle;
    return true;
}

bool OutputFile::OpenPart(const char* ansiPath, uint64_t wholeSize, uint64_t offset)
{
    Close();
    std::wstring widePath;
    if (!Widen(ansiPath, widePath))
        return Refuse();
    const wchar_t* wide = widePath.c_str();
    // OPEN_ALWAYS keeps the existing content, which may hold parts already written. The share
    // flags let the handles of other parts be open together, whereas Create shares nothing.
    HANDLE handle = CreateForWriting(wide, OPEN_ALWAYS, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    if (handle == INVALID_HANDLE_VALUE)
        return Refuse();
    LARGE_INTEGER size {}, position {};
    size.QuadPart = static_cast<LONGLONG>(wholeSize);
    position.QuadPart = static_cast<LONGLONG>(offset);
    // A link is never written through; the parts of one file are never links.
    if (IsReparsePoint(handle)) {
        ::CloseHandle(handle);
        // Code 0, because no system call failed; the refusal is decided here.
        m_failure = SystemError { FailureCause::Other, 0, "a link stands where the file goes" };
        return false;
    }
    // SetEndOfFile cuts or extends the file at the current position, so the pointer goes to the
    // size first and to the part afterwards. With wholeSize 100 and offset 40 it moves to 100, the
    // end is set there, and it returns to 40. Writers of the same file must pass the same
    // wholeSize, or one would cut off another's bytes.
    if (!::SetFilePointerEx(handle, size, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle) ||
        !::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN)) {
        Refuse(); // before the close can overwrite the error
        ::CloseHandle(handle);
        return false;
    }
    m_handle = handle;
    return true;
}

bool OutputFile::Write(const uint8_t* data, size_t count)
{
    while (count > 0) {
        // WriteFile takes a 32-bit count, so large buffers go in steps of at most 1 GiB: 2.5 GiB
        // takes steps of 1, 1 and 0.5 GiB when each is written whole.
        const DWORD step = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
        DWORD written = 0;
        if (!::WriteFile(m_handle, data, step, &written, nullptr))
            return Refuse();
        if (written == 0) {
            m_failure = SystemErrorFromCode(ERROR_DISK_FULL); // nothing taken: no room left
            return false;
        }
        data += written;
        count -= written;
    }
    return true;
}

bool OutputFile::Close()
{
    if (!m_handle)
        return true;
    const bool closed = ::CloseHandle(m_handle) != FALSE;
    if (!closed)
        Refuse();
    // Cleared even when the close failed, so that the destructor or the next Create does not close
    // the same handle twice.
    m_handle = nullptr;
    return closed;
}

bool RemoveFile(const char* ansiPath) { return ::DeleteFileW(text::WideName(ansiPath).c_str()) != FALSE; }

#else

PathKind PathKindOf(const char* ansiPath)
{
    std::string linuxPath;
    struct stat info {};
    // lstat describes the link itself where stat would follow it. A path that cannot be converted
    // or examined counts as missing, whatever the reason.
    if (!ToLinuxPath(ansiPath, linuxPath) || linuxPath.empty() || ::lstat(linuxPath.c_str(), &info) != 0)
        return PathKind::Missing;
    if (S_ISLNK(info.st_mode))
        return PathKind::Link;
    return S_ISDIR(info.st_mode) ? PathKind::Directory : PathKind::File;
}

bool OutputFile::Create(const char* ansiPath)
{
    Close();
    std::string linuxPath;
    if (!ToLinuxPath(ansiPath, linuxPath) || linuxPath.empty()) {
        m_failure = SystemErrorFromCode(ENOENT); // another drive than Z:, or a name GBK cannot read
        return false;
    }
    // With O_NOFOLLOW, open fails with ELOOP when the last name is a symbolic link, which is how
    // the link is noticed below. O_TRUNC empties an existing file.
    constexpr int kFlags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC;
    m_descriptor = ::open(linuxPath.c_str(), kFlags, 0644);
    if (m_descriptor < 0 && errno == ELOOP) {
        // A symbolic link stands where the file goes: replace the link, not its target.
        if (::unlink(linuxPath.c_str()) != 0)
            return Refuse();
        // O_EXCL makes this fail if the name was taken again after the unlink.
        m_descriptor = ::open(linuxPath.c_str(), kFlags | O_EXCL, 0644);
    }
    return m_descriptor >= 0 || Refuse();
}

bool OutputFile::OpenPart(const char* ansiPath, uint64_t wholeSize, uint64_t offset)
{
    Close();
    std::string linuxPath;
    if (!ToLinuxPath(ansiPath, linuxPath) || linuxPath.empty()) {
        m_failure = SystemErrorFromCode(ENOENT);
        return false;
    }
    // No O_TRUNC, since that would wipe parts already written. A link here is an error and is not
    // replaced as in Create.
    m_descriptor = ::open(linuxPath.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (m_descriptor < 0)
        return Refuse();
    // ftruncate cuts or extends without moving the write position, so one seek is enough.
    if (::ftruncate(m_descriptor, static_cast<off_t>(wholeSize)) != 0 ||
        ::lseek(m_descriptor, static_cast<off_t>(offset), SEEK_SET) < 0) {
        Refuse();
        Close();
        return false;
    }
    return true;
}

bool OutputFile::Write(const uint8_t* data, size_t count)
{
    while (count > 0) {
        const ssize_t written = ::write(m_descriptor, data, count);
        // A signal arrived before any byte was taken; the same bytes are tried again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return Refuse();
        if (written == 0) {
            // A write of 0 bytes sets no errno, so the code is given directly; going on would loop
            // forever.
            m_failure = SystemErrorFromCode(ENOSPC);
            return false;
        }
        data += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

bool OutputFile::Close()
{
    if (m_descriptor < 0)
        return true;
    const bool closed = ::close(m_descriptor) == 0;
    if (!closed)
        Refuse();
    // Linux frees the descriptor even when close reports an error. A second close could hit a file
    // another thread has since opened under the same number.
    m_descriptor = -1;
    return closed;
}

bool RemoveFile(const char* ansiPath)
{
    std::string linuxPath;
    return ToLinuxPath(ansiPath, linuxPath) && !linuxPath.empty() && ::unlink(linuxPath.c_str()) == 0;
}

#endif

} // namespace files
