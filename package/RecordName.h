#pragma once

#include <string_view>

namespace package {

// True when a record's name, joined to the product folder, stays inside it. A name is empty (the
// product folder itself) or starts with "/"; it holds no zero byte, no ":" (no drive, no stream)
// and no component made only of dots and spaces (Windows treats "..", ". ." and "..." as steps
// up or strips them) or naming a device ("NUL", "com1", "AUX.txt": Windows opens the device
// instead of a file); it does not start with two separators. The name is split at every "/" and
// "\" byte, also a GBK trail byte 0x5C: that can only reject more, never let a step up through.
bool IsSafeRecordName(std::string_view name);

// True when Windows takes a file name for a device whatever folder it is in: CON, PRN, AUX, NUL,
// CONIN$, CONOUT$, COM0 to COM9 and LPT0 to LPT9 in any letter case, alone or before an
// extension, trailing blanks ignored ("nul .txt").
bool IsDeviceName(std::string_view component);

// True for the server's files, which a secondary point leaves out: a bytewise, case-sensitive
// search of the stored name for the server archive or server program marker.
bool IsServerFileName(std::string_view name);

} // namespace package
