#pragma once

#include <string>

namespace testutil {

// A fresh, empty folder below the system's temporary folder, removed with everything in it when
// the object goes away. Paths are UTF-8 (host form) and ANSI (installer form, "Z:\..." on Linux).
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Native() const { return m_native; }
    // The ANSI path, ending in a backslash.
    const std::string& Ansi() const { return m_ansi; }
    std::string NativeChild(const std::string& utf8Name) const;

private:
    std::string m_native;
    std::string m_ansi;
};

// Removes a folder and everything below it; false when something stayed.
bool RemoveTree(const std::string& nativePath);

} // namespace testutil
