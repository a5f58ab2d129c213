#pragma once

#include <string_view>

namespace package {

// True when a record's name, joined to the product folder, stays inside it. A name is empty (the
// product folder itself) or starts with "/"; it holds no zero byte, no ":" (no drive, no stream)
// and no component made only of dots and spaces (Windows treats "..", ". ." and "..." as steps
// up or strips them); it does not start with two separators. The name is split at every "/" and
// "\" byte, also a GBK trail byte 0x5C: that can only reject more, never let a step up through.
bool IsSafeRecordName(std::string_view name);

// True for the server's files, which a secondary point leaves out: a bytewise, case-sensitive
// search of the stored name for the server archive or server program marker.
bool IsServerFileName(std::string_view name);

} // namespace package
