#include "CommandLine.h"

#include "package/InfoBlock.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace pack {

const char kUsage[] =
    "usage: mkinstaller [options] --product-name NAME --stub STUB.exe -o SETUP.exe PRODUCT_FOLDER\n"
    "       mkinstaller --list SETUP.exe\n"
    "       mkinstaller --extract SETUP.exe FOLDER\n"
    "\n"
    "Packs PRODUCT_FOLDER into a one-click installer: the stub executable with the\n"
    "compressed product, its texts and its background appended.\n"
    "\n"
    "Texts (UTF-8 here, stored as GBK):\n"
    "  --product-name NAME     product folder, start-menu folder and uninstall entry (required)\n"
    "  --display-name TEXT     window and message-box caption (default: the product name)\n"
    "  --client-name NAME      client program, without .exe (default: the product name)\n"
    "  --server-name NAME      server program, without .exe (default: product name + 服务器)\n"
    "  --publisher TEXT        shortcut description and uninstall entry publisher\n"
    "  --licence-url URL       page the licence link opens\n"
    "  --version TEXT          version text stored in the package\n"
    "\n"
    "Contents:\n"
    "  --stub FILE             installer executable to append to (required)\n"
    "  -o, --output FILE       installer to write (required)\n"
    "  --background FILE.bmp   background picture of the installer window\n"
    "  --flags N               post-install flags: 1 server desktop shortcut, 2 start the\n"
    "                          server, 3 both (default), 0 neither; main cashier point only\n"
    "\n"
    "Compression:\n"
    "  --chunks N              number of chunks, 1 to 254\n"
    "  --chunk-size SIZE       aim for chunks of SIZE record bytes (default 32M)\n"
    "  --level N               LZMA level 0 to 9 (default 9)\n"
    "  --dict SIZE             largest dictionary (default 64M; a smaller chunk uses less)\n"
    "  --lc N --lp N --pb N    LZMA literal and position bits (default 6, 0, 2)\n"
    "  --end-marker            end every chunk's stream with an end marker\n"
    "  --threads N             compressing threads (default: one per core)\n"
    "  -q, --quiet             no progress bar and no summary\n"
    "\n"
    "  --list FILE             print an installer's texts, flags, chunks and records\n"
    "  --extract FILE FOLDER   unpack an installer's product into FOLDER\n"
    "  -h, --help              this text\n"
    "\n"
    "SIZE takes a K, M or G suffix (binary). Exit status: 0 done, 1 failed, 2 bad usage.\n";

namespace {

bool ParseNumber(const std::string& text, long long low, long long high, long long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

// Reads the value after an option, or says that it is missing.
class ArgumentList {
public:
    explicit ArgumentList(const std::vector<std::string>& args) : m_args(args) {}
    bool More() const { return m_next < m_args.size(); }
    const std::string& Next() { return m_args[m_next++]; }
    bool Value(const std::string& option, std::string& value, std::string& error)
    {
        if (!More()) {
            error = option + " needs a value";
            return false;
        }
        value = Next();
        return true;
    }

private:
    const std::vector<std::string>& m_args;
    size_t m_next = 0;
};

} // namespace

bool ParseSize(const std::string& text, uint64_t& size)
{
    if (text.empty())
        return false;
    uint64_t multiplier = 1;
    std::string digits = text;
    switch (digits.back()) {
    case 'k': case 'K': multiplier = 1ull << 10; break;
    case 'm': case 'M': multiplier = 1ull << 20; break;
    case 'g': case 'G': multiplier = 1ull << 30; break;
    default: break;
    }
    if (multiplier != 1)
        digits.pop_back();
    long long value = 0;
    if (!ParseNumber(digits, 1, (1ll << 40), value))
        return false;
    size = uint64_t(value) * multiplier;
    return true;
}

bool IsValidWindowsName(const std::string& name)
{
    if (name.empty() || name.find_first_not_of(". ") == std::string::npos || name.back() == '.' || name.back() == ' ')
        return false;
    for (unsigned char c : name) {
        if (c < 0x20 || std::string("\\/:*?\"<>|").find(char(c)) != std::string::npos)
            return false;
    }
    // Device names stay reserved with any extension.
    std::string stem = name.substr(0, name.find('.'));
    for (char& c : stem)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char* device : { "CON", "PRN", "AUX", "NUL" }) {
        if (stem == device)
            return false;
    }
    const bool numbered = stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0);
    return !(numbered && stem[3] >= '1' && stem[3] <= '9');
}

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error)
{
    out = CommandLine {};
    WriterOptions& w = out.writer;
    std::string display, client, server;
    bool serverGiven = false;
    std::vector<std::string> positional;
    ArgumentList list(args);
    using package::InfoText;
    auto text = [&](InfoText which) -> std::string& { return w.texts[static_cast<int>(which)]; };

    while (list.More()) {
        const std::string arg = list.Next();
        std::string value;
        long long number = 0;
        auto intOption = [&](long long low, long long high, long long& target) {
            if (!list.Value(arg, value, error))
                return false;
            if (!ParseNumber(value, low, high, target)) {
                error = arg + " takes a number from " + std::to_string(low) + " to " + std::to_string(high) + ", not \"" +
                        value + "\"";
                return false;
            }
            return true;
        };
        auto sizeOption = [&](uint64_t& target) {
            if (!list.Value(arg, value, error))
                return false;
            if (!ParseSize(value, target)) {
                error = arg + " takes a size such as 65536, 64K or 32M, not \"" + value + "\"";
                return false;
            }
            return true;
        };
        if (arg == "-h" || arg == "--help") {
            out.command = Command::Help;
            return true;
        } else if (arg == "--list" || arg == "--extract") {
            out.command = arg == "--list" ? Command::List : Command::Extract;
        } else if (arg == "-q" || arg == "--quiet") {
            out.quiet = true;
        } else if (arg == "--product-name") {
            if (!list.Value(arg, text(InfoText::ProductName), error))
                return false;
        } else if (arg == "--display-name") {
            if (!list.Value(arg, display, error))
                return false;
        } else if (arg == "--client-name") {
            if (!list.Value(arg, client, error))
                return false;
        } else if (arg == "--server-name") {
            if (!list.Value(arg, server, error))
                return false;
            serverGiven = true;
        } else if (arg == "--publisher") {
            if (!list.Value(arg, text(InfoText::Publisher), error))
                return false;
        } else if (arg == "--licence-url" || arg == "--license-url") {
            if (!list.Value(arg, text(InfoText::LicenceUrl), error))
                return false;
        } else if (arg == "--version") {
            if (!list.Value(arg, text(InfoText::Version), error))
                return false;
        } else if (arg == "--stub") {
            if (!list.Value(arg, w.stubPath, error))
                return false;
        } else if (arg == "-o" || arg == "--output") {
            if (!list.Value(arg, w.outputPath, error))
                return false;
        } else if (arg == "--background") {
            if (!list.Value(arg, w.backgroundPath, error))
                return false;
        } else if (arg == "--flags") {
            if (!intOption(0, 3, number))
                return false;
            w.postInstallFlags = static_cast<int32_t>(number);
        } else if (arg == "--chunks") {
            if (!intOption(1, package::kMaxChunkCount, number))
                return false;
            w.chunkCount = static_cast<size_t>(number);
        } else if (arg == "--chunk-size") {
            if (!sizeOption(w.chunkBytes))
                return false;
        } else if (arg == "--level") {
            if (!intOption(0, 9, number))
                return false;
            w.lzma.level = static_cast<int>(number);
        } else if (arg == "--dict") {
            uint64_t size = 0;
            if (!sizeOption(size))
                return false;
            if (size < 4096 || size > (1u << 30)) {
                error = "--dict takes 4K to 1G";
                return false;
            }
            w.lzma.dictionarySize = static_cast<uint32_t>(size);
        } else if (arg == "--lc" || arg == "--lp" || arg == "--pb") {
            if (!intOption(0, arg == "--lc" ? 8 : 4, number))
                return false;
            (arg == "--lc" ? w.lzma.lc : arg == "--lp" ? w.lzma.lp : w.lzma.pb) = static_cast<int>(number);
        } else if (arg == "--end-marker") {
            w.lzma.endMarker = true;
        } else if (arg == "--threads") {
            if (!intOption(1, 1024, number))
                return false;
            w.threads = static_cast<unsigned>(number);
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + arg;
            return false;
        } else {
            positional.push_back(arg);
        }
    }

    if (out.command == Command::List || out.command == Command::Extract) {
        const size_t wanted = out.command == Command::List ? 1 : 2;
        if (positional.size() != wanted) {
            error = out.command == Command::List ? "--list takes one installer file"
                                                 : "--extract takes an installer file and a folder";
            return false;
        }
        out.installerPath = positional[0];
        if (wanted == 2)
            out.extractFolder = positional[1];
        return true;
    }

    if (positional.size() != 1) {
        error = positional.empty() ? "no product folder given" : "more than one product folder given";
        return false;
    }
    w.productFolder = positional[0];
    const std::string& product = text(InfoText::ProductName);
    if (product.empty()) {
        error = "--product-name is required";
        return false;
    }
    if (w.stubPath.empty() || w.outputPath.empty()) {
        error = w.stubPath.empty() ? "--stub is required" : "--output is required";
        return false;
    }
    text(InfoText::DisplayName) = display.empty() ? product : display;
    text(InfoText::ClientName) = client.empty() ? product : client;
    // The server program is by convention the product name followed by "服务器" (UTF-8 bytes here).
    text(InfoText::ServerName) = serverGiven ? server : product + "\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8";
    // These three become file and folder names on the till.
    for (InfoText which : { InfoText::ProductName, InfoText::ClientName, InfoText::ServerName }) {
        if (!IsValidWindowsName(text(which))) {
            error = "\"" + text(which) + "\" cannot be a Windows file name";
            return false;
        }
    }
    if (w.chunkCount && w.chunkBytes) {
        error = "give --chunks or --chunk-size, not both";
        return false;
    }
    return true;
}

} // namespace pack
