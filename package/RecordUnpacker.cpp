#include "RecordUnpacker.h"

#include "common/ByteOrder.h"
#include "common/FileSystem.h"
#include "common/TextEncoding.h"
#include "install/ProgressBar.h"
#include "package/PackageTexts.h"
#include "package/RecordName.h"

#include <cstdio>
#include <cstring>
#include <string_view>

using namespace package;

namespace {

// Room for the joined path: at most 1023 bytes and the terminating zero.
constexpr size_t kPathBufferSize = 1024;

// Reads the stream front to back and never past its end.
class RecordCursor {
public:
    RecordCursor(const uint8_t* data, size_t length) : m_data(data), m_length(length) {}

    size_t Position() const { return m_position; }
    bool Has(size_t count) const { return count <= m_length - m_position; }

    uint8_t Byte() { return m_data[m_position++]; }
    uint16_t BE16() { return Advance(2), bytes::ReadBE16(m_data + m_position - 2); }
    uint32_t BE32() { return Advance(4), bytes::ReadBE32(m_data + m_position - 4); }
    const uint8_t* Take(size_t count) { return Advance(count), m_data + m_position - count; }

private:
    void Advance(size_t count) { m_position += count; }

    const uint8_t* m_data;
    size_t m_length;
    size_t m_position = 0;
};

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Creates every missing folder along the base path, one level at a time; each "/" of the base
// path becomes "\" on the way.
bool PrepareBasePath(char (&path)[kPathBufferSize])
{
    for (size_t i = 0; path[i] != '\0'; i += text::CharLength(path + i)) {
        if (!IsSeparator(path[i]))
            continue;
        path[i] = '\0';
        if (!files::IsDirectory(path)) {
            std::printf(kLineMkdir, path);
            if (!files::CreateDirectoryLevel(path))
                return false;
        }
        path[i] = '\\';
    }
    return true;
}

// Writes all of `size` bytes; false when the file cannot be created or written in full, so a full
// disk is reported instead of leaving a truncated program behind.
bool WriteWholeFile(const char* path, const uint8_t* data, size_t size)
{
    FILE* file = files::OpenAnsi(path, "wb").release();
    if (!file)
        return false;
    size_t written = 0;
    while (written < size) {
        const size_t done = std::fwrite(data + written, 1, size - written, file);
        if (done == 0)
            break;
        written += done;
    }
    const bool closed = std::fclose(file) == 0;
    return written == size && closed;
}

void ReportUnpacked(size_t units)
{
    if (g_progressBar)
        g_progressBar->AdvanceProgress(static_cast<int32_t>(units));
}

} // namespace

int UnpackRecords(const uint8_t* stream, size_t length, const char* basePath, bool mainPoint)
{
    const size_t baseLength = std::strlen(basePath);
    if (baseLength == 0 || baseLength >= kPathBufferSize)
        return kUnpackFailed;
    char path[kPathBufferSize] = {};
    std::memcpy(path, basePath, baseLength);
    if (!PrepareBasePath(path))
        return kUnpackFailed;
    // Names start with "/", written over the base path's trailing backslash.
    const size_t insertAt = baseLength - 1;
    std::printf(kLineStart);

    RecordCursor cursor(stream, length);
    size_t lastReported = 0;
    for (;;) {
        // A stream must close with its end record; running out of bytes first means it is damaged.
        if (!cursor.Has(1))
            return kUnpackFailed;
        const uint8_t type = cursor.Byte();
        if (type == static_cast<uint8_t>(RecordType::End)) {
            std::printf(kLineEnd);
            return kUnpackOk;
        }
        if (type != static_cast<uint8_t>(RecordType::Directory) && type != static_cast<uint8_t>(RecordType::File)) {
            std::printf(kLineInvalidType, type);
            std::printf(kLineEnd);
            return kUnpackOk;
        }

        if (!cursor.Has(2))
            return kUnpackFailed;
        const size_t nameLength = cursor.BE16();
        if (!cursor.Has(nameLength) || insertAt + nameLength >= kPathBufferSize)
            return kUnpackFailed;
        const std::string_view name(reinterpret_cast<const char*>(cursor.Take(nameLength)), nameLength);
        if (!IsSafeRecordName(name))
            return kUnpackFailed;
        std::memcpy(path + insertAt, name.data(), nameLength);
        path[insertAt + nameLength] = '\0';

        if (type == static_cast<uint8_t>(RecordType::Directory)) {
            if (!files::IsDirectory(path)) {
                std::printf(kLineMkdir, path);
                if (!files::CreateDirectoryLevel(path))
                    return kUnpackFailed;
            }
            continue;
        }

        if (!cursor.Has(4))
            return kUnpackFailed;
        const size_t fileSize = cursor.BE32();
        if (!cursor.Has(fileSize))
            return kUnpackFailed;
        const uint8_t* data = cursor.Take(fileSize);
        const bool skipped = !mainPoint && IsServerFileName(name);
        const bool written = skipped || WriteWholeFile(path, data, fileSize);
        ReportUnpacked(cursor.Position() - lastReported);
        lastReported = cursor.Position();
        if (!written)
            return kUnpackFailed;
    }
}
