/*
 * Turns skin attribute texts into booleans, numbers, colours and geometry without reporting
 * errors: malformed input yields zeros, false or whatever was read before the bad character. The
 * list parsers share one cursor walk, which hands each position to a number reader and continues
 * from where that reader stopped. Nothing is allocated or kept between calls.
 */
#include "ui/core/ValueFormats.h"

#include "ui/core/AsciiCase.h"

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
        // Must come before the step over the separator, which would otherwise move past the
        // terminator.
        if (*end == '\0') {
            return;
        }
        // The separator is skipped unseen, and a reader that finds no number leaves its end at the
        // cursor, so "1,,2" reads as 1, 0, 2.
        cursor = end + 1;
    }
}

} // namespace

bool ParseBool(const char* value, BoolSpelling spelling)
{
    // Only this parser accepts null; the others read through the pointer at once.
    if (value == nullptr) {
        return false;
    }
    return spelling == BoolSpelling::AnyCase ? EqualsIgnoringAsciiCase(value, "true") : std::strcmp(value, "true") == 0;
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
    // A sign without digits is no number: for "-x" the end goes back to the start, before the
    // sign.
    if (*cursor < '0' || *cursor > '9') {
        if (end != nullptr) {
            *end = value;
        }
        return 0;
    }
    // Accumulated as a magnitude that stops growing past the 32-bit range, so no input overflows.
    int64_t magnitude = 0;
    while (*cursor >= '0' && *cursor <= '9') {
        // Growth stops after the first step past INT32_MAX, at 21474836479 at most, but the
        // remaining digits are still consumed so that the end lands behind the whole number.
        if (magnitude <= INT32_MAX) {
            magnitude = magnitude * 10 + (*cursor - '0');
        }
        ++cursor;
    }
    if (end != nullptr) {
        *end = cursor;
    }
    if (negative) {
        // The negative side reaches one further: a magnitude of 2147483648 is exactly INT32_MIN.
        return magnitude > int64_t(INT32_MAX) + 1 ? INT32_MIN : static_cast<int32_t>(-magnitude);
    }
    return magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude);
}

uint32_t ParseColor(const char* value, ColorLead lead, ColorDigits digits)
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
    const int limit = digits == ColorDigits::FirstEight ? 8 : -1; // -1: no limit
    uint64_t color = 0;
    // The count starts at 0 and rises, so it never meets a limit of -1; leading zeros count
    // towards a limit of 8.
    for (int read = 0; read != limit; ++read, ++cursor) {
        const int digit = HexDigit(static_cast<char>(*cursor));
        if (digit < 0) {
            break;
        }
        // A ninth significant digit takes the value past 32 bits, where it stays until the return
        // turns it into FFFFFFFF.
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
        // Like ParseInt, strtod sets the end to its start when it converts nothing, so the walk
        // advances the same way.
        quad.values[i] = std::strtod(cursor, &end);
        return static_cast<const char*>(end);
    });
    return quad;
}

} // namespace SkinUI
