/*
 * Produces the three YAML files that describe an installer to winget: version, installer and
 * default locale. MakeWingetFiles composes names and texts in memory, with Header and Footer
 * framing each one and Quoted protecting the caller's texts; WriteWingetManifests then puts them
 * into a folder. DefaultWingetIdentifier makes an identifier out of free text, while
 * IsWingetIdentifier judges one given as it is. Both rest on the same refused characters and the
 * same length limit per part.
 */
#include "WingetManifest.h"

#include "common/NativeFiles.h"

#include <cstdio>
#include <vector>

namespace pack {

namespace {

constexpr char kManifestVersion[] = "1.10.0";
constexpr char kLocale[] = "zh-CN";
constexpr size_t kMaxPartCharacters = 32;

// The dot is refused because it separates the parts of an identifier. The parameter is unsigned so
// that UTF-8 bytes from 0x80 up are not taken for control characters.
bool IsRefused(unsigned char c)
{
    return c < 0x20 || c == ' ' || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' ||
           c == '<' || c == '>' || c == '|' || c == '.';
}

// Characters of UTF-8 text: bytes that do not continue a sequence.
size_t Characters(const std::string& text)
{
    // "收" is E6 94 B6: only E6 is counted, as the other two have 10 for their top bits, so three
    // bytes make one character.
    size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

// Refused characters are dropped, not replaced, so "My Shop" becomes "MyShop". A text made up only
// of them comes back empty, which the caller has to handle.
std::string CleanPart(const std::string& text)
{
    std::string part;
    for (unsigned char c : text) {
        if (!IsRefused(c))
            part += static_cast<char>(c);
    }
    // Cut at a whole character.
    while (Characters(part) > kMaxPartCharacters) {
        part.pop_back();
        while (!part.empty() && (static_cast<unsigned char>(part.back()) & 0xC0) == 0x80)
            part.pop_back();
        if (!part.empty() && static_cast<unsigned char>(part.back()) >= 0xC0)
            part.pop_back();
    }
    return part;
}

// A YAML double-quoted scalar: every text is quoted, so that no value is read as a number, a date
// or a boolean, and no character can end it early.
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            // Room for a backslash, x, two digits and the final zero: a line feed becomes \x0A and
            // stays within its line.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Gives the three files the same identifier and version, by which winget takes them for one
// package. `schema` must match the type passed to Footer for the same file.
std::string Header(const char* schema, const WingetFields& fields)
{
    return std::string("# yaml-language-server: $schema=https://aka.ms/winget-manifest.") + schema + "." +
           kManifestVersion + ".schema.json\n\nPackageIdentifier: " + Quoted(fields.identifier) +
           "\nPackageVersion: " + Quoted(fields.version) + "\n";
}

std::string Footer(const char* type) { return std::string("ManifestType: ") + type + "\nManifestVersion: " + kManifestVersion + "\n"; }

// The installer's exit codes (see the README) in winget's terms; 0 is success and not listed.
struct ReturnCode {
    int code;
    const char* response;
};
// Each row becomes one item under ExpectedReturnCodes. The responses are fixed words of winget's
// schema, so a new row has to choose one of those; several codes may share one.
constexpr ReturnCode kReturnCodes[] = {
    { 1, "invalidParameter" },          // bad command line
    { 2, "contactSupport" },            // damaged installer
    { 3, "packageInUseByApplication" }, // the client or the server runs
    { 4, "diskFull" },                  // not enough free space
    { 5, "contactSupport" },            // files or folders could not be written
    { 6, "fileInUse" },                 // a file is held open by another program
    { 7, "installInProgress" },         // another installer of the product runs
};

} // namespace

// An empty part would make the identifier invalid, hence the two stand-by words. "My Shop" and
// "POS 3.0" give "MyShop.POS30": the dot in the name goes, and the only one left is the separator.
std::string DefaultWingetIdentifier(const std::string& publisher, const std::string& productName)
{
    const std::string first = CleanPart(publisher);
    const std::string second = CleanPart(productName);
    return (first.empty() ? std::string("Vendor") : first) + "." + (second.empty() ? std::string("Product") : second);
}

bool IsWingetIdentifier(const std::string& identifier)
{
    // Starts with one empty part, and each dot opens another. A leading, trailing or doubled dot
    // thus leaves an empty part for the loop below to refuse: "a..b" gives "a", "" and "b".
    std::vector<std::string> parts(1);
    for (unsigned char c : identifier) {
        if (c == '.')
            parts.emplace_back();
        else if (IsRefused(c))
            return false;
        else
            parts.back() += static_cast<char>(c);
    }
    if (parts.size() < 2 || parts.size() > 8)
        return false;
    for (const std::string& part : parts) {
        if (part.empty() || Characters(part) > kMaxPartCharacters)
            return false;
    }
    return true;
}

// Expects an identifier that IsWingetIdentifier accepts, since it is not checked here and becomes
// the start of the three file names.
WingetFiles MakeWingetFiles(const WingetFields& fields)
{
    WingetFiles files;
    files.versionName = fields.identifier + ".yaml";
    files.versionText = Header("version", fields) + "DefaultLocale: " + kLocale + "\n" + Footer("version");

    files.installerName = fields.identifier + ".installer.yaml";
    std::string installer = Header("installer", fields);
    // Line breaks and leading blanks are part of the YAML: the two blanks put the switches under
    // InstallerSwitches. winget replaces <INSTALLPATH> and <LOGPATH> itself, so they must stay as
    // written.
    installer += "InstallerType: exe\n"
                 "Scope: machine\n"
                 "InstallModes:\n- interactive\n- silent\n- silentWithProgress\n"
                 "InstallerSwitches:\n"
                 "  Silent: /S\n"
                 "  SilentWithProgress: /S\n"
                 "  InstallLocation: /D=<INSTALLPATH>\n"
                 "  Log: /LOG=<LOGPATH>\n"
                 "ExpectedReturnCodes:\n";
    for (const ReturnCode& code : kReturnCodes) {
        installer += "- InstallerReturnCode: " + std::to_string(code.code) + "\n  ReturnResponse: " + code.response +
                     "\n";
    }
    // winget compares ProductCode with the key of the program's uninstall entry to recognise an
    // installed copy, so the product name given here has to equal that key.
    installer += "UpgradeBehavior: install\n"
                 "ProductCode: " + Quoted(fields.productName) + "\n"
                 "Installers:\n"
                 "- Architecture: x64\n"
                 "  InstallerUrl: " + Quoted(fields.installerUrl) + "\n"
                 "  InstallerSha256: " + fields.sha256 + "\n";
    files.installerText = installer + Footer("installer");

    files.localeName = fields.identifier + ".locale." + kLocale + ".yaml";
    std::string locale = Header("defaultLocale", fields);
    // PackageLocale has to repeat the DefaultLocale of the version file, so both come from
    // kLocale. License is a required field: it gets the licence address if there is one, else a
    // plain word.
    locale += std::string("PackageLocale: ") + kLocale + "\n"
              "Publisher: " + Quoted(fields.publisher) + "\n"
              "PackageName: " + Quoted(fields.productName) + "\n"
              "License: " + Quoted(fields.licenceUrl.empty() ? std::string("Proprietary") : fields.licenceUrl) + "\n";
    // Without an address the field is left out altogether rather than written empty.
    if (!fields.licenceUrl.empty())
        locale += "LicenseUrl: " + Quoted(fields.licenceUrl) + "\n";
    locale += "ShortDescription: " + Quoted(fields.productName) + "\n";
    files.localeText = locale + Footer("defaultLocale");
    return files;
}

bool WriteWingetManifests(const std::string& folder, const WingetFields& fields, std::string& error)
{
    if (!files::IsNativeDirectory(folder) && !files::CreateNativeDirectory(folder)) {
        error = "cannot create the winget folder " + folder;
        return false;
    }
    // All three texts are complete before the first file is opened.
    const WingetFiles made = MakeWingetFiles(fields);
    for (const auto& [name, text] : { std::pair { made.versionName, made.versionText },
                                      std::pair { made.installerName, made.installerText },
                                      std::pair { made.localeName, made.localeText } }) {
        const std::string path = files::JoinNative(folder, name);
        // Binary mode keeps the line feeds as they are on Windows, and an existing file of that
        // name is replaced. A failure stops the loop, and the files written before it stay in the
        // folder.
        files::ScopedFile file = files::OpenNative(path, "wb");
        if (!file || std::fwrite(text.data(), 1, text.size(), file.get()) != text.size()) {
            error = "cannot write " + path;
            return false;
        }
    }
    return true;
}

} // namespace pack
