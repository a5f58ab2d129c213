#pragma once
// The value formats of skin texts, defined once for every reader of them: booleans, integers,
// colours, rectangles, size pairs and lists of four floating-point numbers. The control attributes,
// the window-level definitions of a skin, image attribute strings and rich-text tags all read their
// values here; where one of them reads a format differently on purpose, the difference is an option
// named below. Plain functions over text; every parser reads only up to the value's terminator.

#include "ui/core/CUIRect.h"
#include "ui/core/CUISize.h"

#include <cstdint>

namespace SkinUI {

// How "true" may be spelt.
enum class BoolSpelling {
    Exact,   // only exactly "true": "True", "TRUE" and "1" are false (controls, image attributes)
    AnyCase, // "true" in any letter case (the window-level definitions of a skin)
};

bool ParseBool(const char* value, BoolSpelling spelling = BoolSpelling::Exact);

// Decimal, after leading white space and one optional sign; stops at the first non-digit; no
// digits give 0. Values beyond the 32-bit range saturate. `end`, when given, receives the first
// character not read (the start of `value` when no digits were found).
int32_t ParseInt(const char* value, const char** end = nullptr);

// What may stand before the "#" of a colour.
enum class ColorLead {
    HashOnly,   // only a "#" in the very first position is skipped (bordercolor and most controls)
    SkipBlanks, // bytes 1 to 32 are skipped first, then an optional "#" (the background colours)
};

// How many hexadecimal digits a colour reads.
enum class ColorDigits {
    Saturating, // all of them; a value too large for 32 bits gives FFFFFFFF
    FirstEight, // at most eight, the rest ignored (the window-level colours of a skin)
};

// Hexadecimal AARRGGBB after an optional "#"; stops at the first non-hex digit; no digits give 0.
// Six digits are not widened: "#FF0000" is 00FF0000.
uint32_t ParseColor(const char* value, ColorLead lead = ColorLead::HashOnly,
                    ColorDigits digits = ColorDigits::Saturating);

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

} // namespace SkinUI
