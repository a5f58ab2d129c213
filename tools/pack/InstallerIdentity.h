#pragma once

#include "tools/pack/IconFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pack {

// What the installer says about itself to Explorer's Details tab, fleet inventories and virus
// scanners: its version resource, from the package's texts (GBK, as they are packed), and
// optionally its icon.
struct InstallerIdentity {
    std::string displayName; // GBK
    std::string productName;
    std::string publisher;
    std::string version;
    // Never packed, so taken as the tool takes its arguments, in UTF-8 (a "©" has no GBK).
    std::string copyright;        // empty: no LegalCopyright
    std::string originalFilename; // the installer's file name
    std::vector<IconImage> icon;  // empty: the stub's own icon stays
};

// The version resource's texts are Chinese (PRC), in UTF-16, the code page Windows lists with them.
constexpr uint16_t kVersionLanguage = 0x0804;
constexpr uint16_t kVersionCodePage = 1200;
// The file description: the display name followed by this ("… Setup").
constexpr char16_t kDescriptionSuffix[] = u"安装程序";

// Gives the stub the installer's identity: its version resource replaced (or added), and with an
// icon, its first icon group and that group's pictures replaced. False with the reason when the
// stub cannot take them. Only the icon is asked for by the user: a stub that cannot carry the
// version resource alone (no Windows program, as the stand-ins of tests, or headers this editor
// cannot lay out anew) is left as it was, with the reason in `note` for a stub that looks like a
// program, and the result is true.
bool ApplyInstallerIdentity(std::vector<uint8_t>& stub, const InstallerIdentity& identity, std::string& error,
                            std::string& note);

} // namespace pack
