#pragma once
// The value syntaxes that every control attribute uses: booleans, integers, colours, rectangles,
// size pairs and lists of four floating-point numbers. Plain functions over text, so that a skin's
// values can be checked without a window. Every parser reads only up to the value's terminator.

#include "ui/core/CUIRect.h"
#include "ui/core/CUISize.h"

#include <cstdint>

namespace SkinUI {

// True only for exactly "true": "True", "TRUE" and "1" are false, as skins written for the
// framework have always relied on.
bool ParseBool(const char* value);

// Decimal, after leading white space and one optional sign; stops at the first non-digit; no
// digits give 0. Values beyond the 32-bit range saturate. `end`, when given, receives the first
// character not read (the start of `value` when no digits were found).
int32_t ParseInt(const char* value, const char** end = nullptr);

// What may stand before the "#" of a colour.
enum class ColorLead {
    HashOnly,   // only a "#" in the very first position is skipped (bordercolor and most controls)
    SkipBlanks, // bytes 1 to 32 are skipped first, then an optional "#" (the background colours)
};

// Hexadecimal AARRGGBB after an optional "#"; stops at the first non-hex digit; no digits give 0;
// too large for 32 bits gives FFFFFFFF. Six digits are not widened: "#FF0000" is 00FF0000.
uint32_t ParseColor(const char* value, ColorLead lead = ColorLead::HashOnly);

// Four integers left, top, right, bottom; each starts one character after the previous one ended,
// so any single separator works. Numbers missing at the end of the value are 0.
CUIRect ParseRect(const char* value);

// Two integers read the way ParseRect reads them: width, then height.
CUISize ParseSizePair(const char* value);

// Four decimal floating-point numbers read the way ParseRect reads them; missing ones are 0.
struct UIDoubleQuad {
    double values[4] = { 0, 0, 0, 0 };
};
UIDoubleQuad ParseDoubleList(const char* value);

// Whether the value holds a ",": decides between the one-number and the list forms of
// `bordersize` and `float`.
bool HasComma(const char* value);

// Walks a list of name="value" pairs separated by one space and hands each pair to `apply`, in
// order. The walk ends at the first malformed part (a name without "=", a value not opened by a
// double quote directly after the "=" or never closed) and after a pair not followed by exactly
// one space and more text; the pairs before it are applied. Names and values are collected in
// whole double-byte characters.
using AttributePairProc = void (*)(void* context, const char* name, const char* value);
void ForEachAttributePair(const char* list, AttributePairProc apply, void* context);

} // namespace SkinUI
