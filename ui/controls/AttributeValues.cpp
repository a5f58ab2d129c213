#include "ui/controls/AttributeValues.h"

#include "common/TextEncoding.h"
#include "ui/core/CUIString.h"

#include <cstdlib>
#include <cstring>

namespace SkinUI {

namespace {

bool IsSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

int HexDigit(char ch)
{
    if (ch >= '0' && ch <= '9') {
        return ch - '0';
    }
    if (ch >= 'a' && ch <= 'f') {
        return ch - 'a' + 10;
    }
    if (ch >= 'A' && ch <= 'F') {
        return ch - 'A' + 10;
    }
    return -1;
}

// Reads up to `count` numbers with `read`, each starting one character after the end of the one
// before; stops at the end of the value. `read` answers the first character it did not take.
template <class Read>
void ReadList(const char* value, int count, Read read)
{
    const char* cursor = value;
    for (int i = 0; i < count; ++i) {
        if (*cursor == '\0') {
            return;
        }
        const char* end = read(i, cursor);
        if (*end == '\0') {
            return;
        }
        cursor = end + 1;
    }
}

} // namespace

bool ParseBool(const char* value)
{
    return value != nullptr && std::strcmp(value, "true") == 0;
}

int32_t ParseInt(const char* value, const char** end)
{
    const char* cursor = value;
    while (IsSpace(*cursor)) {
        ++cursor;
    }
    bool negative = false;
    if (*cursor == '+' || *cursor == '-') {
        negative = *cursor == '-';
        ++cursor;
    }
    if (*cursor < '0' || *cursor > '9') {
        if (end != nullptr) {
            *end = value;
        }
        return 0;
    }
    // Accumulated as a magnitude that stops growing past the 32-bit range, so no input overflows.
    int64_t magnitude = 0;
    while (*cursor >= '0' && *cursor <= '9') {
        if (magnitude <= INT32_MAX) {
            magnitude = magnitude * 10 + (*cursor - '0');
        }
        ++cursor;
    }
    if (end != nullptr) {
        *end = cursor;
    }
    if (negative) {
        return magnitude > int64_t(INT32_MAX) + 1 ? INT32_MIN : static_cast<int32_t>(-magnitude);
    }
    return magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude);
}

uint32_t ParseColor(const char* value, ColorLead lead)
{
    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(value);
    if (lead == ColorLead::SkipBlanks) {
        while (*cursor >= 1 && *cursor <= 32) {
            ++cursor;
        }
    }
    if (*cursor == '#') {
        ++cursor;
    }
    uint64_t color = 0;
    for (int digit = HexDigit(static_cast<char>(*cursor)); digit >= 0; digit = HexDigit(static_cast<char>(*++cursor))) {
        if (color <= UINT32_MAX) {
            color = color * 16 + static_cast<uint64_t>(digit);
        }
    }
    return color > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(color);
}

CUIRect ParseRect(const char* value)
{
    int32_t numbers[4] = { 0, 0, 0, 0 };
    ReadList(value, 4, [&](int i, const char* cursor) {
        const char* end = nullptr;
        numbers[i] = ParseInt(cursor, &end);
        return end;
    });
    return CUIRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

CUISize ParseSizePair(const char* value)
{
    int32_t numbers[2] = { 0, 0 };
    ReadList(value, 2, [&](int i, const char* cursor) {
        const char* end = nullptr;
        numbers[i] = ParseInt(cursor, &end);
        return end;
    });
    return CUISize(numbers[0], numbers[1]);
}

UIDoubleQuad ParseDoubleList(const char* value)
{
    UIDoubleQuad quad;
    ReadList(value, 4, [&](int i, const char* cursor) {
        char* end = nullptr;
        quad.values[i] = std::strtod(cursor, &end);
        return static_cast<const char*>(end);
    });
    return quad;
}

bool HasComma(const char* value)
{
    return std::strchr(value, ',') != nullptr;
}

namespace {

// Appends the characters from `cursor` up to `stop` (or the end) to `out`, whole double-byte
// characters at a time, and answers where it stopped.
const char* CollectUntil(const char* cursor, char stop, CUIString& out)
{
    const char* start = cursor;
    while (*cursor != '\0' && *cursor != stop) {
        cursor += text::CharLength(cursor);
    }
    out.Assign(start, static_cast<int>(cursor - start));
    return cursor;
}

} // namespace

void ForEachAttributePair(const char* list, AttributePairProc apply, void* context)
{
    const char* cursor = list;
    if (cursor == nullptr || *cursor == '\0') {
        return;
    }
    CUIString name;
    CUIString value;
    for (;;) {
        cursor = CollectUntil(cursor, '=', name);
        if (*cursor == '\0') {
            return;
        }
        ++cursor;
        if (*cursor != '"') {
            return;
        }
        cursor = CollectUntil(cursor + 1, '"', value);
        if (*cursor == '\0') {
            return;
        }
        ++cursor;
        apply(context, name.GetData(), value.GetData());
        if (cursor[0] != ' ' || cursor[1] == '\0') {
            return;
        }
        ++cursor;
    }
}

} // namespace SkinUI
