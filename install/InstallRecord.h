#pragma once
// What an installation wrote, kept in the product folder as "install-record.txt" so that an
// upgrade can remove the files the new version no longer has and the uninstaller can remove
// exactly what was installed, and nothing the product made itself.
//
// The file is UTF-8 text, one entry a line, the kind and its fields separated by tabs (no name
// can hold a tab or a line end):
//
//   pos-install-record<TAB>1
//   product<TAB>收银系统              product, client and server names, version, role
//   client<TAB>收银系统
//   server<TAB>收银系统服务器
//   version<TAB>1.10.10
//   role<TAB>main                   or secondary
//   entry<TAB>SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\收银系统
//   startmenu<TAB>C:\ProgramData\Microsoft\Windows\Start Menu\Programs\收银系统
//   shortcut<TAB>C:\Users\till\Desktop\收银系统.lnk
//   folder<TAB>jars                 a folder of the product folder, relative to it
//   file<TAB>1048576<TAB>1a2b3c4d<TAB>jars\a.jar    size, CRC-32 (hex), path relative to it
//   end<TAB>5e6f7a8b                CRC-32 of every byte before this line
//
// Lines of a kind this reader does not know are skipped (a later writer may add some); a record
// without its "end" line, with a wrong sum, or with anything after "end" is damaged. The file is
// written beside its final name and renamed over it, so a crash leaves the old record or the new
// one, never half of one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct RecordedFile {
    std::string path; // relative to the product folder, "\" between components, GBK
    uint64_t size = 0;
    uint32_t crc = 0;
};

struct InstallRecord {
    std::string product; // GBK, as all texts in memory
    std::string client;
    std::string server;
    std::string version;
    bool mainPoint = true;
    std::string entryKey;  // the uninstall entry below the local-machine root
    std::string startMenu; // the start-menu folder made for the product, empty when none
    std::vector<std::string> shortcuts;
    std::vector<std::string> folders; // relative, parents before children
    std::vector<RecordedFile> files;

    // The file's bytes; false when a text cannot be written as UTF-8.
    bool Serialize(std::string& out) const;
    // Reads a record file's bytes; false when it is damaged or not a record. Every path is
    // checked: relative ones must stay inside the product folder, the key must be an uninstall
    // entry, shortcuts must be ".lnk" files.
    static bool Parse(std::string_view bytes, InstallRecord& out);
};

// The record's file name inside the product folder.
inline constexpr char kInstallRecordName[] = "install-record.txt";

// Whether two names are the same for Windows: ASCII letters compared without regard to case,
// double-byte characters as they are.
bool SameFileName(std::string_view a, std::string_view b);
