#pragma once
// The skin markup reader. Skins are an XML-like markup whose attribute values may hold raw '<' and
// '>' (rich text is written straight into a `text` attribute), so no conforming XML parser can
// read them. The reader keeps one private copy of the text in the ANSI code page, parses it in
// place (terminators and decoded entities are written into the copy) and describes every element
// by byte positions inside it. CSkinNode (CSkinNode.h) is the cursor that walks the result.

#include "ui/skin/CSkinNode.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace SkinUI {

class ZipReader;

// How the bytes handed to LoadFromBuffer and LoadFromFile are encoded.
enum class SkinTextEncoding {
    Utf8 = 0,  // an optional byte-order mark EF BB BF is dropped
    Utf16 = 1, // must start with a byte-order mark, FF FE or FE FF
    Local = 2, // already in the ANSI code page: copied unchanged
};

// One element of the markup; every position is a byte offset into the markup's text.
struct SkinElement {
    uint32_t namePos = 0;     // the element name, NUL-terminated in place
    int32_t firstChild = 0;   // index of the first child element, 0 = none
    int32_t nextSibling = 0;  // index of the next element with the same parent, 0 = none
    uint32_t parent = 0;      // index of the parent element, 0 = the document
    // Just after '>' for an element with content; the position of the '/' of "/>" for an empty one.
    uint32_t contentPos = 0;
};

// Where LoadFromFile reads a skin file from: the process-wide resource places, passed in so that
// the reader itself depends on nothing global (SkinResources holds the program's values).
struct SkinFileSource {
    const char* resourceFolder = ""; // empty, or ending in a backslash
    const char* zipName = "";        // empty: files are read from the resource folder
    // When true, `openZip` serves every read; otherwise the archive file named by the folder and
    // `zipName` is opened for this one read and closed afterwards.
    bool zipCached = true;
    const ZipReader* openZip = nullptr;
};

class CSkinMarkup {
public:
    // The largest skin file or ZIP entry that is read; exactly this size is accepted.
    static constexpr size_t kMaxFileSize = 4 * 1024 * 1024;
    // How deeply elements may nest. Real skins stay far below; the limit keeps damaged or hostile
    // markup from exhausting the stack of the parser and of the builder that walks the tree.
    static constexpr int kMaxDepth = 128;
    static constexpr int kLastErrorSize = 100;   // holds at most 99 bytes
    static constexpr int kLastErrorAtSize = 50;  // holds at most 49 bytes

    CSkinMarkup();
    ~CSkinMarkup();
    CSkinMarkup(const CSkinMarkup&) = delete;
    CSkinMarkup& operator=(const CSkinMarkup&) = delete;

    // Parses a copy of the NUL-terminated `markup`, taken unchanged (it is already ANSI text).
    bool LoadFromString(const char* markup);
    // Decodes `length` bytes into the ANSI code page and parses them; empty again on failure.
    bool LoadFromBuffer(const uint8_t* bytes, size_t length, SkinTextEncoding encoding);
    // Reads the skin file `name` from `source` (the ZIP when one is named, else the folder) and
    // continues as LoadFromBuffer.
    bool LoadFromFile(const char* name, SkinTextEncoding encoding, const SkinFileSource& source);
#ifdef _WIN32
    // The same, reading from the program's resource places (SkinResources::Process()).
    bool LoadFromFile(const char* name, SkinTextEncoding encoding);
#endif
    // Frees the text and the element table; the markup is empty afterwards.
    void Clear();

    // The node of element 1, the root; an invalid node when the document holds no element.
    CSkinNode Root() const;

    // The message of the last load or parse failure, empty when the last load succeeded.
    const char* GetLastError() const { return m_lastError; }
    // A copy of the text where the last parse failed (empty for failures that have no place).
    const char* GetLastErrorAt() const { return m_lastErrorAt; }

private:
    friend class CSkinNode;

    // Parses m_text in place into a fresh element table.
    bool Parse();
    bool ParseChildren(uint32_t parent, char*& cursor, int depth);
    bool ParseAttributes(char*& cursor);
    // Copies characters up to `stop` (or the end) onto themselves, decoding entities, and fills
    // the bytes freed by decoding with spaces. Returns the end of the decoded text.
    char* DecodeText(char*& cursor, char stop);
    int32_t AppendElement();
    bool Fail(const char* message, const char* at);
    void SetLoadError(const char* message);

    const SkinElement& Element(int index) const { return m_elements[index]; }
    const char* TextAt(uint32_t position) const { return m_text.get() + position; }

    std::unique_ptr<char[]> m_text;
    std::unique_ptr<SkinElement[]> m_elements;
    int32_t m_elementCount = 0;
    int32_t m_elementCapacity = 0;
    char m_lastError[kLastErrorSize] = {};
    char m_lastErrorAt[kLastErrorAtSize] = {};
};

} // namespace SkinUI
