#include "RecordUnpacker.h"

#include "common/FileSystem.h"
#include "common/TextEncoding.h"
#include "package/PackageTexts.h"
#include "package/RecordName.h"

#include <zlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace package {

namespace {

// Room for the joined path: at most 1023 bytes and the terminating zero.
constexpr size_t kPathBufferSize = 1024;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// What the unpacker was doing when a path failed, as the log tells it.
constexpr char kCreatingFolder[] = "creating the folder";
constexpr char kCreatingFile[] = "creating the file";
constexpr char kWritingFile[] = "writing the file";
constexpr char kClosingFile[] = "closing the file";
constexpr char kJoiningName[] = "joining the record's name";
constexpr char kReadingRecords[] = "reading the records";

// One of the unpacker's lines, formatted here and handed to standard output in one write. The C
// runtime's printf asks the console for its mode on every call, and under Wine each ask is a
// request to its server: 372 of them in an install of the reference tree, beside the 10,000 that
// making its files takes.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void PrintLine(const char* format, ...)
{
    char line[kPathBufferSize + 64];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (length > 0)
        std::fwrite(line, 1, std::min(static_cast<size_t>(length), sizeof line - 1), stdout);
}

files::SystemError Reason(const char* text)
{
    files::SystemError error;
    error.cause = files::FailureCause::Other;
    error.text = text;
    return error;
}

} // namespace

void BufferUnpackerLines()
{
    static char lines[1 << 16];
    std::setvbuf(stdout, lines, _IOFBF, sizeof lines);
}

std::string UnpackFailure::Reason() const
{
    if (action.empty())
        return {};
    return error.text.empty() ? action : action + ": " + error.text;
}

// Creates one folder level unless a real folder is already there. Another worker unpacking a
// chunk of the same package may create it at the same moment, so a failed creation is looked at
// again before it counts. A link in the folder's place is never gone through.
bool RecordUnpacker::EnsureDirectory(const char* path)
{
    const files::PathKind kind = files::PathKindOf(path);
    if (kind == files::PathKind::Directory)
        return true;
    if (kind != files::PathKind::Missing) {
        return FailAt(path, kCreatingFolder,
                      Reason(kind == files::PathKind::Link ? "a link stands where the folder goes"
                                                           : "a file of that name is in the way"));
    }
    PrintLine(kLineMkdir, path);
    if (files::CreateDirectoryLevel(path))
        return true;
    const files::SystemError error = files::LastSystemError(); // before the second look overwrites it
    return files::PathKindOf(path) == files::PathKind::Directory || FailAt(path, kCreatingFolder, error);
}

// A folder along the chosen folder's path: whatever the platform calls a directory will do (a
// drive such as "C:" counts as one).
bool RecordUnpacker::EnsureFolderOnTheWay(const char* path)
{
    if (files::IsDirectory(path))
        return true;
    PrintLine(kLineMkdir, path);
    if (files::CreateDirectoryLevel(path))
        return true;
    const files::SystemError error = files::LastSystemError();
    return files::IsDirectory(path) || FailAt(path, kCreatingFolder, error);
}

bool RecordUnpacker::Prepare(const char* basePath)
{
    const size_t baseLength = std::strlen(basePath);
    if (baseLength == 0 || baseLength >= kPathBufferSize)
        return FailAt(basePath, kCreatingFolder, Reason("the path is empty or longer than 1023 bytes"));
    std::memset(m_path, 0, sizeof m_path);
    std::memcpy(m_path, basePath, baseLength);
    // Every missing folder along the base path, one level at a time; each "/" becomes "\". The
    // chosen folder may be reached through links (the user picked it); the product folder, the
    // last level, must be a folder of its own.
    size_t last = 0;
    for (size_t i = 0; m_path[i] != '\0'; i += text::CharLength(m_path + i)) {
        if (IsSeparator(m_path[i]))
            last = i;
    }
    for (size_t i = 0; m_path[i] != '\0'; i += text::CharLength(m_path + i)) {
        if (!IsSeparator(m_path[i]))
            continue;
        m_path[i] = '\0';
        if (!(i == last ? EnsureDirectory(m_path) : EnsureFolderOnTheWay(m_path)))
            return false;
        m_path[i] = '\\';
    }
    // Names start with "/", written over the base path's trailing backslash.
    m_insertAt = baseLength - 1;
    PrintLine(kLineStart);
    return true;
}

bool RecordUnpacker::FailAt(const char* path, const char* action, const files::SystemError& error)
{
    m_failure.path = path;
    m_failure.action = action;
    m_failure.error = error;
    return false;
}

bool RecordUnpacker::Fail(const char* action, const files::SystemError& error) { return FailAt(m_path, action, error); }

bool RecordUnpacker::JoinName(std::string_view name)
{
    const bool fits = m_insertAt + name.size() < kPathBufferSize;
    if (!fits || !IsSafeRecordName(name)) {
        const std::string shown(name);
        return FailAt(shown.c_str(), kJoiningName,
                      Reason(fits ? "the name would lead outside the product folder or names a device"
                                  : "the path would be longer than 1023 bytes"));
    }
    std::memcpy(m_path + m_insertAt, name.data(), name.size());
    m_path[m_insertAt + name.size()] = '\0';
    return true;
}

void RecordUnpacker::BeginListening(std::string_view name, uint64_t wholeSize, uint64_t offset, uint64_t size)
{
    m_copies.clear();
    if (!m_listener)
        return;
    m_name.assign(name);
    m_wholeSize = wholeSize;
    m_offset = offset;
    m_partSize = size;
    m_crc = static_cast<uint32_t>(::crc32(0L, Z_NULL, 0));
}

void RecordUnpacker::DiscardFile(bool tell)
{
    if (m_writing) {
        m_file.Close();
        files::RemoveFile(m_path);
        if (tell)
            PrintLine(kLineWriteFailed, m_path);
    }
    for (Copy& copy : m_copies) {
        copy.file->Close();
        files::RemoveFile(copy.path.c_str());
        if (tell)
            PrintLine(kLineWriteFailed, copy.path.c_str());
    }
    m_copies.clear();
    m_writing = false;
}

bool RecordUnpacker::Directory(std::string_view name)
{
    if (!JoinName(name) || !EnsureDirectory(m_path))
        return false;
    if (m_listener)
        m_listener->FolderMade(name);
    return true;
}

bool RecordUnpacker::BeginFile(std::string_view name, uint32_t size)
{
    if (!JoinName(name))
        return false;
    m_writing = m_mainPoint || !IsServerFileName(name);
    if (m_writing && !m_file.Create(m_path))
        return Fail(kCreatingFile, m_file.Failure());
    BeginListening(name, size, 0, size);
    return true;
}

bool RecordUnpacker::BeginFilePart(std::string_view name, uint32_t wholeSize, uint32_t offset, uint32_t size)
{
    if (!JoinName(name))
        return false;
    m_writing = m_mainPoint || !IsServerFileName(name);
    if (m_writing && !m_file.OpenPart(m_path, wholeSize, offset))
        return Fail(kCreatingFile, m_file.Failure());
    BeginListening(name, wholeSize, offset, size);
    return true;
}

bool RecordUnpacker::FileCopy(std::string_view name)
{
    // The copy's path is joined where the file's own stands; the file's is put back after it.
    const std::string filePath(m_path);
    if (!JoinName(name))
        return false;
    bool created = true;
    if (m_mainPoint || !IsServerFileName(name)) {
        auto file = std::make_unique<files::OutputFile>();
        created = file->Create(m_path) ? true : Fail(kCreatingFile, file->Failure());
        if (created)
            m_copies.push_back({ m_path, std::string(name), std::move(file) });
    }
    std::memcpy(m_path, filePath.c_str(), filePath.size() + 1);
    return created;
}

bool RecordUnpacker::FileData(const uint8_t* data, size_t count)
{
    if (!m_writing && m_copies.empty())
        return true;
    if (m_writing && !m_file.Write(data, count)) {
        Fail(kWritingFile, m_file.Failure());
        DiscardFile(true);
        return false;
    }
    for (Copy& copy : m_copies) {
        if (!copy.file->Write(data, count)) {
            FailAt(copy.path.c_str(), kWritingFile, copy.file->Failure());
            DiscardFile(true);
            return false;
        }
    }
    if (m_listener)
        m_crc = static_cast<uint32_t>(::crc32_z(m_crc, data, count));
    return true;
}

bool RecordUnpacker::EndFile(uint64_t streamPosition)
{
    if (m_writing && !m_file.Close()) {
        Fail(kClosingFile, m_file.Failure());
        DiscardFile(true);
        return false;
    }
    for (Copy& copy : m_copies) {
        if (!copy.file->Close()) {
            FailAt(copy.path.c_str(), kClosingFile, copy.file->Failure());
            DiscardFile(true);
            return false;
        }
    }
    if (m_listener) {
        if (m_writing)
            m_listener->FileWritten(m_name, m_wholeSize, m_offset, m_partSize, m_crc);
        for (const Copy& copy : m_copies)
            m_listener->FileWritten(copy.name, m_partSize, 0, m_partSize, m_crc);
    }
    m_writing = false;
    m_copies.clear();
    m_progress.Advance(static_cast<int32_t>(streamPosition - m_lastReported));
    m_lastReported = streamPosition;
    return true;
}

int RecordUnpacker::Conclude(WalkState state, int strayType)
{
    // The walk stopped inside a file: what was written of it is not the file.
    if (m_writing || !m_copies.empty())
        DiscardFile(false);
    if (state != WalkState::Ended) {
        // A record that failed has said why; otherwise the stream itself is at fault.
        if (m_failure.action.empty())
            FailAt("", kReadingRecords, Reason("the record stream is damaged or cut short"));
        return kUnpackFailed;
    }
    if (strayType >= 0)
        PrintLine(kLineInvalidType, strayType);
    PrintLine(kLineEnd);
    return kUnpackOk;
}

int UnpackStream(const uint8_t* stream, size_t length, const char* basePath, bool mainPoint, ProgressSink& progress,
                 UnpackFailure* failure, WriteListener* listener)
{
    RecordUnpacker unpacker(progress, mainPoint, listener);
    int result = kUnpackFailed;
    if (unpacker.Prepare(basePath)) {
        RecordWalker walker(length, unpacker);
        walker.Feed(stream, length);
        result = unpacker.Conclude(walker.Finish(), walker.StrayType());
    }
    if (failure)
        *failure = unpacker.Failure();
    return result;
}

} // namespace package
