#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pack {

// What an executable's version resource tells Explorer's Details tab, fleet inventories and
// scanners: the numeric file and product version and the named texts of one language.
struct VersionInfo {
    uint16_t fileVersion[4] = {};
    uint16_t productVersion[4] = {};
    // The language and code page of the texts, as VerQueryValue's "\StringFileInfo\llllcccc" and
    // "\VarFileInfo\Translation" name them.
    uint16_t language = 0;
    uint16_t codePage = 1200; // UTF-16
    // Name and value, such as "ProductName" and "收银系统"; values are never empty.
    std::vector<std::pair<std::u16string, std::u16string>> strings;
};

// The version numbers a version text starts with: "3.2.0" is 3.2.0.0, "v1.10.10-beta" is
// 1.10.10.0; up to four parts, each to 65535; a text that starts with no number gives 0.0.0.0.
void ParseVersionNumbers(const std::string& text, uint16_t out[4]);

// The VS_VERSIONINFO block of an RT_VERSION resource.
std::vector<uint8_t> BuildVersionResource(const VersionInfo& info);

} // namespace pack
