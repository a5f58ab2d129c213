#pragma once
// ASCII case folding for names: element, attribute and class names are ASCII, and a double-byte
// character's trail byte must never be folded, so only the letters A to Z change.

namespace SkinUI {

constexpr char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Byte-by-byte equality with A to Z folded to lower case.
constexpr bool EqualsIgnoringAsciiCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (LowerAscii(*a) != LowerAscii(*b)) {
            return false;
        }
    }
    return *a == *b;
}

} // namespace SkinUI
