#pragma once

#include <string>

namespace pack {

// A name in the installer's code page for a file or folder that the tool names as the host does
// (UTF-8 on Linux, UTF-16 underneath on Windows). The package code opens files by their ANSI
// paths, as the installer does; a path GBK cannot hold (an emoji in a folder's name, here or in
// the current folder) must still reach the same file. Where the path converts, the alias is that
// conversion. Otherwise, on Linux, the object opens the file or folder and names it through its
// descriptor in /proc/self/fd (plain ASCII, valid while the object lives); on Windows it takes
// the volume's short name, when the volume keeps short names.
class AnsiPathAlias {
public:
    enum class Kind { File, Folder };

    AnsiPathAlias() = default;
    ~AnsiPathAlias();
    AnsiPathAlias(const AnsiPathAlias&) = delete;
    AnsiPathAlias& operator=(const AnsiPathAlias&) = delete;

    // False with a message when the path names nothing that can be opened, or, on Windows, has
    // no name in the code page. A folder's alias ends in a backslash.
    bool Open(const std::string& nativePath, Kind kind, std::string& error);

    const std::string& Ansi() const { return m_ansi; }

    // `ansi` with the alias at its start given back as the native path, for messages.
    std::string Shown(const std::string& ansi) const;

private:
    std::string m_native;
    std::string m_ansi;
    int m_descriptor = -1;
};

} // namespace pack
