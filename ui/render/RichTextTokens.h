#pragma once

#include <cstddef>

namespace SkinUI {

// One token of a rich text, read at a byte position. Tags open with '<' or '{' and close with
// '>' or '}'; both forms mix freely.
enum class RichTokenKind {
    End,      // the text is over
    Newline,  // '\n'
    OpenTag,  // <x ...> or {x ...}: a lowercase letter, then a space or the closing bracket
    CloseTag, // </x...> or {/x...}
    Escape,   // <{> <}> {<} {>}: one character drawn as text
    Space,    // ' '
    Text,     // the start of a text run
    RawEnd,   // </r> or {/r} while raw
};

struct RichToken {
    RichTokenKind kind = RichTokenKind::End;
    char letter = 0;        // of a tag
    char character = 0;     // of an escape
    size_t parameter = 0;   // where a tag's parameter starts (after the letter and any spaces)
    size_t parameterEnd = 0; // the closing bracket, or the end of the text
    size_t next = 0;        // where the following token starts
};

// Reads the token at `position` of the zero-terminated `text`. In raw mode only a newline, the end
// and the raw end are tokens of their own; everything else is text.
RichToken ReadRichToken(const char* text, size_t position, bool raw);

// How far a text run that starts at `position` may go: up to a newline, a bracket or the end; in
// raw mode up to a newline, the raw end or the end. A run always holds at least the character it
// starts with, also when that is a bracket that opens nothing.
size_t RichRunEnd(const char* text, size_t position, bool raw);

} // namespace SkinUI
