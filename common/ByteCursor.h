#pragma once
// Reads fields of untrusted bytes from the front of a buffer. A read that would pass the end fails
// and leaves the cursor failed for good, so a parser reads a whole record and checks once; no
// caller does bounds arithmetic of its own.

#include "common/ByteOrder.h"

#include <cstddef>
#include <cstdint>

namespace bytes {

class ByteCursor {
public:
    ByteCursor(const uint8_t* data, size_t length) : m_data(data), m_length(data != nullptr ? length : 0) {}

    // The next `count` bytes in `field`.
    bool Take(size_t count, const uint8_t*& field)
    {
        if (m_failed || count > m_length - m_position) {
            m_failed = true;
            return false;
        }
        field = m_data + m_position;
        m_position += count;
        return true;
    }

    bool Skip(size_t count)
    {
        const uint8_t* field = nullptr;
        return Take(count, field);
    }

    bool BE16(uint16_t& value) { return Read(2, value, ReadBE16); }
    bool BE32(uint32_t& value) { return Read(4, value, ReadBE32); }
    bool BE32(int32_t& value)
    {
        uint32_t raw = 0;
        return BE32(raw) && ((value = static_cast<int32_t>(raw)), true);
    }
    bool BE64(int64_t& value)
    {
        const uint8_t* field = nullptr;
        return Take(8, field) && ((value = static_cast<int64_t>(ReadBE64(field))), true);
    }
    bool LE16(uint16_t& value) { return Read(2, value, ReadLE16); }
    bool LE32(uint32_t& value) { return Read(4, value, ReadLE32); }

    bool Failed() const { return m_failed; }
    size_t Position() const { return m_position; }
    // The bytes not yet taken (none once failed).
    size_t Remaining() const { return m_failed ? 0 : m_length - m_position; }
    const uint8_t* Here() const { return m_data + m_position; }

private:
    template <class Value, class Decode>
    bool Read(size_t size, Value& value, Decode decode)
    {
        const uint8_t* field = nullptr;
        if (!Take(size, field)) {
            return false;
        }
        value = decode(field);
        return true;
    }

    const uint8_t* m_data;
    size_t m_length;
    size_t m_position = 0;
    bool m_failed = false;
};

} // namespace bytes
