/*
 * Turns an InstallRecord into checksummed, tab-separated text and back. Serialize passes the texts
 * through Writer, which converts GBK to UTF-8 and closes with a sum over everything before it.
 * Parse walks the bytes line by line, converts back to GBK and checks paths before storing them;
 * its output counts only when it returns true. A field added to one side needs its counterpart in
 * the other, since Parse skips unknown kinds without a word.
 */
#include "InstallRecord.h"

#include "common/TextEncoding.h"
#include "package/RecordName.h"

#include <zlib.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kSignature[] = "pos-install-record";
// Compared as exact text: Parse accepts no other number, so raising it makes records already on
// disk unreadable.
constexpr char kVersion[] = "1";
constexpr char kEntryPrefix[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// crc32_z takes a size_t length, so the bytes are summed in one call whatever their number; 0 is
// zlib's starting value.
uint32_t Crc(std::string_view bytes)
{
    return static_cast<uint32_t>(::crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

std::string Hex32(uint32_t value)
{
    // Eight digits and the terminating zero. The padding matters: 0x1a2b must become "00001a2b",
    // because ParseHex32 refuses any other length.
    char text[9];
    std::snprintf(text, sizeof text, "%08" PRIx32, value);
    return text;
}

// Accepts the form Hex32 writes: eight lower-case digits, no prefix. After a false return `value`
// may hold part of a number.
bool ParseHex32(std::string_view text, uint32_t& value)
{
    if (text.size() != 8)
        return false;
    value = 0;
    for (char c : text) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return false;
        // Each digit moves the earlier ones up four bits: "0000001f" gives 1, then 1 * 16 + 15 =
        // 31.
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    return true;
}

bool ParseSize(std::string_view text, uint64_t& value)
{
    // Nineteen digits cannot overflow: 9999999999999999999 is below the 64-bit limit of
    // 18446744073709551615. Twenty digits could exceed it.
    if (text.empty() || text.size() > 19)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

// Tab and line feed lie below 0x20, so a text that passes can neither add a field nor split a
// line.
bool HasControlCharacter(std::string_view text)
{
    for (char c : text) {
        // Where char is signed, the bytes of Chinese characters are negative and would count as
        // control characters without the cast.
        if (static_cast<unsigned char>(c) < 0x20)
            return true;
    }
    return false;
}

// A relative path of the record: the record-name rules of the package, which keep it inside the
// product folder, applied to its form as a record name ("/" first).
bool IsSafeRelative(std::string_view path)
{
    return !path.empty() && !HasControlCharacter(path) && package::IsSafeRecordName("/" + std::string(path));
}

bool IsAbsoluteWindowsPath(std::string_view path)
{
    // The shortest match is a drive root such as "C:\"; network paths and drive-relative ones
    // ("C:x") fail. A component that starts with two dots is refused, which catches ".." and also
    // a name like "..old".
    return path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/') &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && !HasControlCharacter(path) &&
           path.find("\\..") == std::string_view::npos && path.find("/..") == std::string_view::npos;
}

bool EndsWithLnk(std::string_view path)
{
    // At least one character must stand before the extension.
    if (path.size() < 5)
        return false;
    const std::string_view tail = path.substr(path.size() - 4);
    return SameFileName(tail, ".lnk");
}

// Collects the record's text. Finish must come last and only once, because it appends the end line
// to the buffer it sums.
class Writer {
public:
    bool Line(const char* kind, std::string_view gbkValue)
    {
        std::string utf8;
        // Checked after conversion, on the bytes that would be written; a refused value leaves
        // m_text as it was.
        if (!text::GbkToUtf8(gbkValue, utf8) || HasControlCharacter(utf8))
            return false;
        m_text.append(kind).append("\t").append(utf8).append("\n");
        return true;
    }
    void Raw(const std::string& line) { m_text.append(line).append("\n"); }
    std::string Finish()
    {
        // Summed before the end line is added, to match Parse, which sums the bytes up to that
        // line's start.
        const uint32_t sum = Crc(m_text);
        m_text.append("end\t").append(Hex32(sum)).append("\n");
        return m_text;
    }

private:
    std::string m_text;
};

// The fields of one line, split at tabs.
std::vector<std::string_view> Fields(std::string_view line)
{
    // An empty line gives one empty field, so Parse can read fields[0] unchecked. The views point
    // into the caller's bytes and copy nothing.
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

bool ToGbk(std::string_view utf8, std::string& gbk) { return text::Utf8ToGbk(utf8, gbk); }

} // namespace

bool SameFileName(std::string_view a, std::string_view b)
{
    // Folding case changes no length, so unequal lengths settle the answer, and positions in `a`
    // are valid in `b` too.
    if (a.size() != b.size())
        return false;
    // Whole characters: only single-byte letters fold, never the trail byte of a double-byte one.
    for (size_t i = 0; i < a.size();) {
        const size_t length = text::CharLength(a, i);
        if (length == 2) {
            if (a.compare(i, 2, b.substr(i, 2)) != 0 || text::CharLength(b, i) != 2)
                return false;
        } else {
            char x = a[i];
            char y = b[i];
            if (x >= 'A' && x <= 'Z')
                x = static_cast<char>(x - 'A' + 'a');
            if (y >= 'A' && y <= 'Z')
                y = static_cast<char>(y - 'A' + 'a');
            if (x != y)
                return false;
        }
        i += length;
    }
    return true;
}

bool InstallRecord::Serialize(std::string& out) const
{
    Writer writer;
    writer.Raw(std::string(kSignature) + "\t" + kVersion);
    // The chain stops at the first text that fails, and `out` is assigned only after all have
    // succeeded, so a false return leaves it untouched.
    bool ok = writer.Line("product", product) && writer.Line("client", client) && writer.Line("server", server) &&
              writer.Line("version", version);
    writer.Raw(std::string("role\t") + (mainPoint ? "main" : "secondary"));
    ok = ok && writer.Line("entry", entryKey);
    // Left out when empty: Parse refuses a startmenu line that holds no absolute path.
    if (!startMenu.empty())
        ok = ok && writer.Line("startmenu", startMenu);
    for (const std::string& shortcut : shortcuts)
        ok = ok && writer.Line("shortcut", shortcut);
    for (const std::string& folder : folders)
        ok = ok && writer.Line("folder", folder);
    // Size and sum travel inside the kind argument, tabs included, so the path Line adds becomes
    // the fourth field Parse expects.
    for (const RecordedFile& file : files)
        ok = ok && writer.Line(("file\t" + std::to_string(file.size) + "\t" + Hex32(file.crc)).c_str(), file.path);
    if (!ok)
        return false;
    out = writer.Finish();
    return true;
}

bool InstallRecord::Parse(std::string_view bytes, InstallRecord& out)
{
    out = InstallRecord {};
    size_t position = 0;
    bool first = true;
    while (position < bytes.size()) {
        const size_t newline = bytes.find('\n', position);
        if (newline == std::string_view::npos)
            return false; // cut short: every line, "end" included, ends in a line feed
        const std::string_view line = bytes.substr(position, newline - position);
        const std::vector<std::string_view> fields = Fields(line);
        const std::string_view kind = fields[0];
        if (first) {
            // The match is exact, so a file whose line ends were turned into CR LF fails here: the
            // field reads "1\r".
            if (fields.size() != 2 || kind != kSignature || fields[1] != kVersion)
                return false;
            first = false;
        } else if (kind == "end") {
            uint32_t sum = 0;
            // `position` is where this line starts, so the same bytes are summed as in Finish.
            // Product and entry are required; a missing role line leaves mainPoint at true.
            return fields.size() == 2 && ParseHex32(fields[1], sum) && sum == Crc(bytes.substr(0, position)) &&
                   newline + 1 == bytes.size() && !out.product.empty() && !out.entryKey.empty();
        } else if (kind == "file") {
            RecordedFile file;
            if (fields.size() != 4 || !ParseSize(fields[1], file.size) || !ParseHex32(fields[2], file.crc) ||
                !ToGbk(fields[3], file.path) || !IsSafeRelative(file.path))
                return false;
            out.files.push_back(std::move(file));
        } else if (kind == "role") {
            if (fields.size() != 2 || (fields[1] != "main" && fields[1] != "secondary"))
                return false;
            out.mainPoint = fields[1] == "main";
        } else if (kind == "product" || kind == "client" || kind == "server" || kind == "version" ||
                   kind == "entry" || kind == "startmenu" || kind == "shortcut" || kind == "folder") {
            std::string value;
            if (fields.size() != 2 || !ToGbk(fields[1], value))
                return false;
            if (kind == "product") {
                // A single folder name, so a backslash is refused on top of the path rules. A
                // repeated product line replaces the earlier one, whereas shortcuts, folders and
                // files add up.
                if (value.empty() || !IsSafeRelative(value) || value.find('\\') != std::string::npos)
                    return false;
                out.product = std::move(value);
            } else if (kind == "client") {
                out.client = std::move(value);
            } else if (kind == "server") {
                out.server = std::move(value);
            } else if (kind == "version") {
                out.version = std::move(value);
            } else if (kind == "entry") {
                // substr throws when its start lies past the end, hence the min: "SOFTWARE" gives
                // an empty name and is refused below. `name` is a view of `value`, so it must not
                // be used after the move.
                const std::string_view name = std::string_view(value).substr(std::min(value.size(), std::strlen(kEntryPrefix)));
                if (value.compare(0, std::strlen(kEntryPrefix), kEntryPrefix) != 0 || name.empty() ||
                    !IsSafeRelative(name) || name.find('\\') != std::string_view::npos)
                    return false;
                out.entryKey = std::move(value);
            } else if (kind == "startmenu") {
                if (!IsAbsoluteWindowsPath(value))
                    return false;
                out.startMenu = std::move(value);
            } else if (kind == "shortcut") {
                if (!IsAbsoluteWindowsPath(value) || !EndsWithLnk(value))
                    return false;
                out.shortcuts.push_back(std::move(value));
            } else {
                if (!IsSafeRelative(value))
                    return false;
                out.folders.push_back(std::move(value));
            }
        }
        // Any other kind is a later writer's addition and is skipped; the sum still covers it.
        position = newline + 1;
    }
    // Reached by empty input, or when the lines run out before an end line.
    return false;
}
