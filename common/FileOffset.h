#pragma once
// Seeking and telling with 64-bit offsets. The C library's fseek and ftell take a `long`, which
// is 32 bits on Windows: they cannot reach past 2 GiB there, and large installers go beyond it.

#include <cstdint>
#include <cstdio>

namespace files {

// False when the position cannot be set (a negative offset, a seek error).
inline bool SeekTo(std::FILE* file, int64_t offset, int origin = SEEK_SET)
{
    if (origin == SEEK_SET && offset < 0)
        return false;
#ifdef _WIN32
    return ::_fseeki64(file, offset, origin) == 0;
#else
    return ::fseeko(file, static_cast<off_t>(offset), origin) == 0;
#endif
}

// The position, -1 when it cannot be told.
inline int64_t TellOf(std::FILE* file)
{
#ifdef _WIN32
    return ::_ftelli64(file);
#else
    return static_cast<int64_t>(::ftello(file));
#endif
}

// The file's size (the position is left at its end); -1 when it cannot be told.
inline int64_t SizeOf(std::FILE* file) { return SeekTo(file, 0, SEEK_END) ? TellOf(file) : -1; }

} // namespace files
