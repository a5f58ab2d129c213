/*
 * Splits a rich text into tokens, one call at a time. The reader keeps no state: the caller passes
 * the byte position and whether raw text is in force, and goes on from the token's next. A Text
 * token is only announced, with next still at its own start, so the caller has to get the end of
 * the run from RichRunEnd to move on.
 */
#include "RichTextTokens.h"

#include "common/TextEncoding.h"

namespace SkinUI {

namespace {

bool IsOpening(char c) { return c == '<' || c == '{'; }
bool IsClosing(char c) { return c == '>' || c == '}'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsRawEnd(const char* p) { return IsOpening(p[0]) && p[1] == '/' && p[2] == 'r' && IsClosing(p[3]); }

// The closing bracket at or after `position`, or the end of the text.
size_t FindClosing(const char* text, size_t position)
{
    // Steps by whole characters, so that a trail byte equal to a bracket does not end the tag.
    while (text[position] != '\0' && !IsClosing(text[position]))
        position += text::CharLength(text + position);
    return position;
}

} // namespace

RichToken ReadRichToken(const char* text, size_t position, bool raw)
{
    RichToken token;
    const char* p = text + position;
    token.next = position;
    if (*p == '\0')
        return token;
    if (*p == '\n') {
        token.kind = RichTokenKind::Newline;
        token.next = position + 1;
        return token;
    }
    if (raw) {
        if (IsRawEnd(p)) {
            token.kind = RichTokenKind::RawEnd;
            token.next = position + 4;
        } else {
            token.kind = RichTokenKind::Text;
        }
        return token;
    }
    if (IsOpening(p[0])) {
        const bool lower = p[1] >= 'a' && p[1] <= 'z';
        // In "{f 3}" read at 0 the parameter starts at 3 and ends at 4, and the next token is at
        // 5; "{bold}" fails this test and becomes text.
        if (lower && (p[2] == ' ' || IsClosing(p[2]))) {
            token.kind = RichTokenKind::OpenTag;
            token.letter = p[1];
            size_t parameter = position + 2;
            while (text[parameter] == ' ')
                ++parameter;
            token.parameter = parameter;
            token.parameterEnd = FindClosing(text, parameter);
            // An unclosed tag takes the rest of the text, and next stays on the terminator so that
            // the following read gives End.
            token.next = token.parameterEnd + (text[token.parameterEnd] != '\0' ? 1 : 0);
            return token;
        }
        if (p[1] == '/' && IsLetter(p[2])) {
            token.kind = RichTokenKind::CloseTag;
            token.letter = p[2];
            token.parameter = token.parameterEnd = FindClosing(text, position + 2);
            token.next = token.parameterEnd + (text[token.parameterEnd] != '\0' ? 1 : 0);
            return token;
        }
        // <{> <}> {<} {>}
        const bool escape = (p[0] == '<' && (p[1] == '{' || p[1] == '}') && p[2] == '>') ||
                            (p[0] == '{' && (p[1] == '<' || p[1] == '>') && p[2] == '}');
        if (escape) {
            token.kind = RichTokenKind::Escape;
            token.character = p[1];
            token.next = position + 3;
            return token;
        }
    }
    token.kind = *p == ' ' ? RichTokenKind::Space : RichTokenKind::Text;
    if (*p == ' ')
        token.next = position + 1;
    return token;
}

size_t RichRunEnd(const char* text, size_t position, bool raw)
{
    size_t end = position;
    bool first = true;
    while (text[end] != '\0' && text[end] != '\n') {
        // Outside raw mode the first character is exempt, otherwise a bracket that opens nothing
        // would give an empty run and the caller could not advance.
        if (raw ? IsRawEnd(text + end) : (!first && IsOpening(text[end])))
            break;
        end += text::CharLength(text + end);
        first = false;
    }
    return end;
}

} // namespace SkinUI
