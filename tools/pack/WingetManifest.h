#pragma once
// The winget manifests of a finished installer (manifest schema 1.10.0, multi-file form): the
// version file, the installer file (its address and SHA-256, machine scope, our silent, folder and
// log switches, our exit codes as expected return codes, the uninstall key as product code) and the
// default-locale file. Texts are UTF-8.

#include <string>

namespace pack {

struct WingetFields {
    std::string identifier;   // "Publisher.Product"
    std::string version;      // the package's version text
    std::string publisher;
    std::string productName;  // also the uninstall key's name, winget's product code
    std::string licenceUrl;   // may be empty
    std::string installerUrl; // where the fleet downloads the installer from
    std::string sha256;       // 64 upper-case hexadecimal digits
};

// A package identifier winget accepts, made from the publisher and the product name: characters
// winget refuses (blanks, \ / : * ? " < > | and dots) are left out of each part.
std::string DefaultWingetIdentifier(const std::string& publisher, const std::string& productName);

// True when winget accepts the identifier: two to eight parts of one to 32 characters separated
// by dots, none of the characters above.
bool IsWingetIdentifier(const std::string& identifier);

// The three files' names and contents.
struct WingetFiles {
    std::string versionName, versionText;
    std::string installerName, installerText;
    std::string localeName, localeText;
};
WingetFiles MakeWingetFiles(const WingetFields& fields);

// Writes the three files into `folder` (UTF-8 host path; the folder is made when its parent
// exists); false with a reason.
bool WriteWingetManifests(const std::string& folder, const WingetFields& fields, std::string& error);

} // namespace pack
