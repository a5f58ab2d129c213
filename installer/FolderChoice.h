#pragma once
// The decision behind the path edit, as a plain function of plain values so it is tested without
// a window.

#include <string>

namespace installer {

// What the path edit's text makes of the chosen folder: the text made absolute and normal (see
// NormalFolder: "D:\Apps" and "D:/Apps/." become "D:\Apps\", "D:\x\..\y" becomes "D:\y\"), or the
// old folder when the text is empty or is no full folder on a drive ("D", "D:x", ".\rel", "\rel",
// "\\server\share"). A refused text never replaces the folder. Whole characters count: the trail
// byte of a double-byte character is never taken for "\" or ":".
std::string ChooseTypedFolder(const std::string& typed, const std::string& current);

} // namespace installer
