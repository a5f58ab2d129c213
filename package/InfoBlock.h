#pragma once

#include "package/PackageLayout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace package {

// Order of the seven texts in the info block.
enum class InfoText { DisplayName, ProductName, ServerName, ClientName, Publisher, LicenceUrl, Version };

// How far a reader needs the block: the chunk loader only needs the chunk table.
enum class InfoParseDepth { ChunkTable, Everything };

// The info block: chunk table, the seven ANSI texts and the background's place.
struct InfoBlock {
    int32_t firstChunkOffset = 0;
    std::vector<int32_t> chunkSizes;
    std::string texts[kInfoTextCount];
    int32_t backgroundSize = 0;
    int32_t backgroundOffset = 0;
    int64_t spare1 = 0;
    int64_t spare2 = 0;
    // The bytes after the fields above. Parsing keeps every byte read after them (an extension
    // such as the integrity sums, or the locator's copy in a package without one); serializing
    // writes them after the fields. Readers of the plain format never look at them.
    std::vector<uint8_t> trailing;

    const std::string& Text(InfoText which) const { return texts[static_cast<int>(which)]; }
    std::string& Text(InfoText which) { return texts[static_cast<int>(which)]; }

    // Parses from the bytes actually read. False when the chunk count is negative or any field the
    // depth asks for lies past `length`: such a block belongs to a damaged package. Only the
    // Everything depth fills `trailing`; what it holds never fails the parse.
    static bool Parse(const uint8_t* data, size_t length, InfoParseDepth depth, InfoBlock& out);

    // The offsets as a package of the given form means them (see kFlagLargePackage).
    int64_t FirstChunkOffset(bool large) const { return StoredValue(firstChunkOffset, large); }
    int64_t BackgroundOffset(bool large) const { return StoredValue(backgroundOffset, large); }

    // The block as the writer stores it, `trailing` included. A text longer than 65535 bytes cannot
    // be stored: the caller checks that, and the size of the result against kInfoBlockReadSize.
    std::vector<uint8_t> Serialize() const;
};

} // namespace package
