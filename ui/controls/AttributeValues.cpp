#include "ui/controls/AttributeValues.h"

#include "common/TextEncoding.h"
#include "ui/core/CUIString.h"

#include <cstdlib>
#include <cstring>

namespace SkinUI {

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
