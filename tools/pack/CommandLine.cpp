/*
 * Turns the arguments into a CommandLine, driven by the table kOptions, whose entries tell how an
 * option is spelled, which commands it fits and how its value is stored. ParseCommandLine splits
 * the arguments and lets the entries write into a ParseState, which refers to the result and keeps
 * what cannot be settled before the whole line is read. It then refuses options that do not fit
 * the command, and either FinishPack settles defaults and combinations or the remaining arguments
 * become the installer's path and folder. OptionsGiven and CheckOptionValue read the same table,
 * so options from elsewhere meet the same rules.
 */
#include "CommandLine.h"

#include "tools/pack/WingetManifest.h"

#include "package/InfoBlock.h"
#include "package/RecordName.h"
#include "tools/pack/SignCommand.h"

#include <cerrno>
#include <cstdlib>

namespace pack {

const char kToolVersion[] = "mkinstaller 1.1.0";

// Written by hand, not built from kOptions: a new option or a changed range, such as 0 to 9 for
// --level, has to be entered here as well.
const char kUsage[] =
    "usage: mkinstaller [options] --product-name NAME --stub STUB.exe -o SETUP.exe PRODUCT_FOLDER\n"
    "       mkinstaller --project SETUP.toml [options] [PRODUCT_FOLDER]\n"
    "       mkinstaller --list SETUP.exe\n"
    "       mkinstaller --extract SETUP.exe FOLDER\n"
    "       mkinstaller --verify SETUP.exe\n"
    "\n"
    "Packs PRODUCT_FOLDER into a one-click installer: the stub executable with the\n"
    "compressed product, its texts, its background and their CRC-32 sums appended.\n"
    "\n"
    "Texts (UTF-8 here, stored as GBK):\n"
    "  --product-name NAME     product folder, start-menu folder and uninstall entry (required)\n"
    "  --display-name TEXT     window and message-box caption (default: the product name)\n"
    "  --client-name NAME      client program, without .exe (default: the product name)\n"
    "  --server-name NAME      server program, without .exe (default: product name + 服务器)\n"
    "  --publisher TEXT        shortcut description and uninstall entry publisher\n"
    "  --licence-url URL       page the licence link opens\n"
    "  --product-version TEXT  version shown in the Programs list (default there: 1.10.10)\n"
    "  --copyright TEXT        copyright line of the installer's version information\n"
    "                          (the texts above also go there: Explorer's Details tab)\n"
    "\n"
    "Project file:\n"
    "  --project FILE.toml     take the options from a TOML file: keys are the long options\n"
    "                          without dashes (product-name = \"收银系统\", chunks = 8,\n"
    "                          follow-links = true), \"product\" is the product folder; paths are\n"
    "                          taken from the file's folder; the command line overrides the file\n"
    "\n"
    "Contents:\n"
    "  --stub FILE             installer executable to append to (required)\n"
    "  -o, --output FILE       installer to write (required)\n"
    "  --background FILE       background of the installer window: a PNG, JPEG or BMP picture\n"
    "                          (600x400), stored as the 24-bit BMP the installer shows\n"
    "  --icon FILE.ico         the installer's icon (default: the stub's own)\n"
    "  --sign-command CMD      sign the finished installer: CMD with {} for its path (bare, it is\n"
    "                          quoted for you) runs in /bin/sh (on Windows: as a program); the\n"
    "                          signed file must pass --verify, else no installer is left\n"
    "  --winget FOLDER         also write the winget manifests of the installer into FOLDER\n"
    "                          (needs --winget-url and --product-version)\n"
    "  --winget-url URL        where fleets download the installer from, for the manifest\n"
    "  --winget-id ID          the manifest's package identifier (default Publisher.Product)\n"
    "  --flags N               post-install flags: 1 server desktop shortcut, 2 start the\n"
    "                          server, 3 both (default), 0 neither; main cashier point only\n"
    "  --no-server-shortcut    clear flag 1\n"
    "  --no-start-server       clear flag 2\n"
    "  --follow-links          pack what symbolic links in the product point at (refused otherwise)\n"
    "\n"
    "Compression:\n"
    "  --chunks N              number of chunks, 1 to 254\n"
    "  --chunk-size SIZE       aim for chunks of SIZE record bytes (default 32M)\n"
    "  --level N               LZMA level 0 to 9 (default 9)\n"
    "  --dict SIZE             largest dictionary (default 2M; a smaller chunk uses less)\n"
    "  --lc N --lp N --pb N    LZMA literal and position bits (default 6, 0, 2)\n"
    "  --end-marker            end every chunk's stream with an end marker\n"
    "  --compress-all          LZMA also for files it barely shrinks (jars, archives, pictures),\n"
    "                          which are otherwise deflated or stored: a smaller installer,\n"
    "                          slower to install\n"
    "  --threads N             compressing threads (default: one per core); the installer's\n"
    "                          bytes are the same whatever the threads\n"
    "  -q, --quiet             no progress bar and no summary\n"
    "  -v, --verbose           after the summary, a line per chunk: its sizes and how long it took\n"
    "\n"
    "  --list FILE             print an installer's texts, flags, chunks and records\n"
    "  --extract FILE FOLDER   unpack an installer's product into FOLDER (-q: no progress)\n"
    "  --verify FILE           check an installer's sums and chunks without installing it\n"
    "  -h, --help              this text\n"
    "  --version               the tool's version\n"
    "\n"
    "Options take their value as the next argument or after '=' (--level=5); '--' ends\n"
    "the options. SIZE takes a K, M or G suffix (binary).\n"
    "Exit status: 0 done (--verify: the installer is sound), 1 failed (--verify: damaged),\n"
    "2 bad usage.\n";

namespace {

// Accepts a decimal number only if it fills the whole text and lies in the range, so "5x" fails at
// the x. Leading blanks and a sign pass, as strtoll takes them. The value may be overwritten even
// when the result is false. Empty text is refused first because strtoll would read it as 0 and
// stop at the terminator.
bool ParseNumber(const std::string& text, long long low, long long high, long long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not reset it on success, so an old error would make
    // a good number fail.
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

// Which commands an option belongs to.
enum CommandMask : unsigned {
    // A command's bit is its position in the Command enum: Pack is 0 and gives 1, List gives 2,
    // Extract 4 and Verify 8. ParseCommandLine computes the bit in the same way to test an option
    // against the command.
    kPack = 1u << static_cast<unsigned>(Command::Pack),
    kList = 1u << static_cast<unsigned>(Command::List),
    kExtract = 1u << static_cast<unsigned>(Command::Extract),
    kVerify = 1u << static_cast<unsigned>(Command::Verify),
    // Also serves as a marker: ParseCommandLine compares with exactly this value to keep the
    // command options out of usedOptions.
    kEvery = 0xFFu,
};

// What the parse collects beside the result before it can settle defaults.
struct ParseState {
    // Keeps a reference to the result, which therefore has to outlive the state.
    explicit ParseState(CommandLine& result) : out(result) {}
    CommandLine& out;
    // Held back from the writer's texts because their defaults derive from the product name, which
    // may come later on the line.
    std::string display, client, server;
    // Tells an empty --server-name from a missing one. The empty one is kept and then refused as a
    // file name, while an empty display or client name falls back to the product name.
    bool serverGiven = false;
    // Needed because the command starts out as Pack: without it the first command option would
    // look like a clash with that default.
    bool commandGiven = false;
    // Gathered apart from --flags and applied in FinishPack, so the order of these options on the
    // line does not matter.
    unsigned clearedFlags = 0;
    std::vector<std::string> usedOptions; // in order, to name the one that does not fit the command
    // Returns the slot itself, so an assignment through it goes straight into the result.
    std::string& Text(package::InfoText which) { return out.writer.texts[static_cast<int>(which)]; }
};

using Apply = bool (*)(ParseState& state, const std::string& name, const std::string& value, std::string& error);

struct OptionSpec {
    const char* shortName; // or null
    const char* longName;
    bool takesValue;
    unsigned commands; // the commands it applies to; kEvery for the command options themselves
    // Stores the value; on false it has to set the error, which ParseCommandLine passes on as it
    // stands. For an option without a value the text handed in is empty.
    Apply apply;
};

// Adds a message that names the option as typed and its range. As ParseNumber may write the target
// on failure, the callers pass a local number and copy it to the result only after success.
bool IntValue(const std::string& name, const std::string& value, long long low, long long high, long long& target,
              std::string& error)
{
    if (ParseNumber(value, low, high, target))
        return true;
    error = name + " takes a number from " + std::to_string(low) + " to " + std::to_string(high) + ", not \"" + value + "\"";
    return false;
}

// The target keeps its former value on failure, since ParseSize writes it last.
bool SizeValue(const std::string& name, const std::string& value, uint64_t& target, std::string& error)
{
    if (ParseSize(value, target))
        return true;
    error = name + " takes a size such as 65536, 64K or 32M, not \"" + value + "\"";
    return false;
}

// Giving the same command twice is accepted; a different second one is refused, so "--list
// --verify" fails at --verify.
bool SetCommand(ParseState& s, Command command, const std::string& name, std::string& error)
{
    if (s.commandGiven && s.out.command != command) {
        error = name + " cannot be combined with another command";
        return false;
    }
    s.out.command = command;
    s.commandGiven = true;
    return true;
}

// The field is an expression in terms of the lambda's own s and v. The comma makes the result true
// whatever was assigned, and with no capture the lambda converts to the plain function pointer
// Apply.
#define POS_TEXT_OPTION(field)                                                                                          \
    [](ParseState& s, const std::string&, const std::string& v, std::string&) { return (field = v), true; }

using package::InfoText;

// The functions run in the order of the arguments, so when a single-valued option is repeated its
// last value stays. In the switches, an assignment in parentheses both sets the field and yields
// the true that reports success.
const OptionSpec kOptions[] = {
    { "-h", "--help", false, kEvery,
      [](ParseState& s, const std::string& n, const std::string&, std::string& e) { return SetCommand(s, Command::Help, n, e); } },
    { nullptr, "--version", false, kEvery,
      [](ParseState& s, const std::string& n, const std::string&, std::string& e) { return SetCommand(s, Command::Version, n, e); } },
    { nullptr, "--list", false, kEvery,
      [](ParseState& s, const std::string& n, const std::string&, std::string& e) { return SetCommand(s, Command::List, n, e); } },
    { nullptr, "--extract", false, kEvery,
      [](ParseState& s, const std::string& n, const std::string&, std::string& e) { return SetCommand(s, Command::Extract, n, e); } },
    { nullptr, "--verify", false, kEvery,
      [](ParseState& s, const std::string& n, const std::string&, std::string& e) { return SetCommand(s, Command::Verify, n, e); } },
    { "-q", "--quiet", false, kPack | kExtract | kVerify,
      [](ParseState& s, const std::string&, const std::string&, std::string&) { return (s.out.quiet = true); } },
    { "-v", "--verbose", false, kPack,
      [](ParseState& s, const std::string&, const std::string&, std::string&) { return (s.out.verbose = true); } },
    { nullptr, "--product-name", true, kPack, POS_TEXT_OPTION(s.Text(InfoText::ProductName)) },
    { nullptr, "--display-name", true, kPack, POS_TEXT_OPTION(s.display) },
    { nullptr, "--client-name", true, kPack, POS_TEXT_OPTION(s.client) },
    { nullptr, "--server-name", true, kPack,
      [](ParseState& s, const std::string&, const std::string& v, std::string&) {
          s.server = v;
          return (s.serverGiven = true);
      } },
    { nullptr, "--publisher", true, kPack, POS_TEXT_OPTION(s.Text(InfoText::Publisher)) },
    { nullptr, "--licence-url", true, kPack, POS_TEXT_OPTION(s.Text(InfoText::LicenceUrl)) },
    { nullptr, "--license-url", true, kPack, POS_TEXT_OPTION(s.Text(InfoText::LicenceUrl)) },
    { nullptr, "--product-version", true, kPack, POS_TEXT_OPTION(s.Text(InfoText::Version)) },
    { nullptr, "--stub", true, kPack, POS_TEXT_OPTION(s.out.writer.stubPath) },
    { "-o", "--output", true, kPack, POS_TEXT_OPTION(s.out.writer.outputPath) },
    { nullptr, "--background", true, kPack, POS_TEXT_OPTION(s.out.writer.backgroundPath) },
    { nullptr, "--icon", true, kPack, POS_TEXT_OPTION(s.out.writer.iconPath) },
    { nullptr, "--copyright", true, kPack, POS_TEXT_OPTION(s.out.writer.copyright) },
    { nullptr, "--winget", true, kPack, POS_TEXT_OPTION(s.out.wingetFolder) },
    { nullptr, "--winget-url", true, kPack, POS_TEXT_OPTION(s.out.wingetUrl) },
    { nullptr, "--winget-id", true, kPack, POS_TEXT_OPTION(s.out.wingetIdentifier) },
    { nullptr, "--sign-command", true, kPack,
      [](ParseState& s, const std::string& n, const std::string& v, std::string& e) {
          // The command learns which file to sign only through this mark, so one without it is
          // refused during parsing, before any packing starts.
          if (v.find(kSignPathMark) == std::string::npos) {
              e = n + " must name the installer as {}, as in 'osslsigncode sign ... -in {} -out {}.signed && mv "
                      "{}.signed {}'";
              return false;
          }
          s.out.writer.signCommand = v;
          return true;
      } },
    { nullptr, "--flags", true, kPack,
      [](ParseState& s, const std::string& n, const std::string& v, std::string& e) {
          long long number = 0;
          // The ", true" matters here: "--flags 0" assigns 0, which by itself would read as
          // failure and end the parse without a message.
          return IntValue(n, v, 0, 3, number, e) && ((s.out.writer.postInstallFlags = int32_t(number)), true);
      } },
    { nullptr, "--compress-all", false, kPack,
      [](ParseState& s, const std::string&, const std::string&, std::string&) { return (s.out.writer.compressAll = true); } },
    { nullptr, "--follow-links", false, kPack,
      [](ParseState& s, const std::string&, const std::string&, std::string&) { return (s.out.writer.followLinks = true); } },
    { nullptr, "--no-server-shortcut", false, kPack,
      [](ParseState& s, const std::string&, const std::string&, std::string&) {
          return (s.clearedFlags |= package::kFlagServerDesktopShortcut), true;
      } },
    { nullptr, "--no-start-server", false, kPack,
      [](ParseState& s, const std::string&, const std::string&, std::string&) {
          return (s.clearedFlags |= package::kFlagStartServer), true;
      } },
    { nullptr, "--chunks", true, kPack,
      [](ParseState& s, const std::string& n, const std::string& v, std::string& e) {
          long long number = 0;
          // The lowest value is 1 because FinishPack reads a chunk count of 0 as not given.
          return IntValue(n, v, 1, package::kMaxChunkCount, number, e) && ((s.out.writer.chunkCount = size_t(number)), true);
      } },
    { nullptr, "--chunk-size", true, kPack,
      [](ParseState& s, const std::string& n, const std::string& v, std::string& e) {
          return SizeValue(n, v, s.out.writer.chunkBytes, e);
      } },
    { nullptr, "--level", true, kPack,
      [](ParseState& s, const std::string& n, const std::string& v, std::string& e) {
          long long number = 0;
          return IntValue(n, v, 0, 9, number, e) && ((s.out.writer.lzma.level = int(number)), true);
      } },
    { nullptr, "--dict", true, kPack,
      [](ParseState& s, const std::string& n, const std::string& v, std::string& e) {
          uint64_t size = 0;
          if (!SizeValue(n, v, size, e))
              return false;
          // Checked on the 64-bit value before the cast below, which loses nothing as 1G is 2^30
          // and fits in 32 bits. "4K" is 4096 and just passes; "4095" does not.
          if (size < 4096 || size > (1u << 30)) {
              e = "--dict takes 4K to 1G";
              return false;
          }
          s.out.writer.lzma.dictionarySize = uint32_t(size);
          return true;
      } },
    { nullptr, "--lc", true, kPack,
      [](ParseState& s, const std::string& n, const std::string& v, std::string& e) {
          long long number = 0;
          return IntValue(n, v, 0, 8, number, e) && ((s.out.writer.lzma.lc = int(number)), true);
      } },
    { nullptr, "--lp", true, kPack,
      [](ParseState& s, const std::string& n, const std::string& v, std::string& e) {
          long long number = 0;
          return IntValue(n, v, 0, 4, number, e) && ((s.out.writer.lzma.lp = int(number)), true);
      } },
    { nullptr, "--pb", true, kPack,
      [](ParseState& s, const std::string& n, const std::string& v, std::string& e) {
          long long number = 0;
          return IntValue(n, v, 0, 4, number, e) && ((s.out.writer.lzma.pb = int(number)), true);
      } },
    { nullptr, "--end-marker", false, kPack,
      [](ParseState& s, const std::string&, const std::string&, std::string&) { return (s.out.writer.lzma.endMarker = true); } },
    { nullptr, "--threads", true, kPack,
      [](ParseState& s, const std::string& n, const std::string& v, std::string& e) {
          long long number = 0;
          return IntValue(n, v, 1, 1024, number, e) && ((s.out.writer.threads = unsigned(number)), true);
      } },
};

#undef POS_TEXT_OPTION

// Finds exact spellings only, so a shortened "--verb" is unknown. Null means no such option. The
// test of shortName comes before the comparison because a std::string must not be compared with a
// null pointer.
const OptionSpec* FindOption(const std::string& name)
{
    for (const OptionSpec& entry : kOptions) {
        if (name == entry.longName || (entry.shortName && name == entry.shortName))
            return &entry;
    }
    return nullptr;
}

// Serves the error messages. The default stands for Pack, since ParseCommandLine returns for Help
// and Version before it asks for a name.
const char* CommandName(Command command)
{
    switch (command) {
    case Command::List: return "--list";
    case Command::Extract: return "--extract";
    case Command::Verify: return "--verify";
    default: return "packing";
    }
}

// Runs once the whole line has been read, when names, flags and winget settings no longer depend
// on the order of the options. The checks stop at the first problem, and the result may be partly
// filled in by then.
bool FinishPack(ParseState& s, const std::vector<std::string>& positional, std::string& error)
{
    WriterOptions& w = s.out.writer;
    if (positional.size() != 1) {
        error = positional.empty() ? "no product folder given" : "more than one product folder given";
        return false;
    }
    w.productFolder = positional[0];
    const std::string& product = s.Text(InfoText::ProductName);
    if (product.empty()) {
        error = "--product-name is required";
        return false;
    }
    if (w.stubPath.empty() || w.outputPath.empty()) {
        error = w.stubPath.empty() ? "--stub is required" : "--output is required";
        return false;
    }
    s.Text(InfoText::DisplayName) = s.display.empty() ? product : s.display;
    s.Text(InfoText::ClientName) = s.client.empty() ? product : s.client;
    // The server program is by convention the product name followed by "服务器" (UTF-8 bytes here).
    s.Text(InfoText::ServerName) = s.serverGiven ? s.server : product + "\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8";
    // These three become file and folder names on the till.
    for (InfoText which : { InfoText::ProductName, InfoText::ClientName, InfoText::ServerName }) {
        // The texts are checked after the defaults are in, so a product name that is no file name
        // is caught here even when the other two were given. The display name is not among them
        // and may hold characters such as a colon.
        if (!IsValidWindowsName(s.Text(which))) {
            error = "\"" + s.Text(which) + "\" cannot be a Windows file name";
            return false;
        }
    }
    // Zero stands for not given in both fields; the parsers accept no zero from the user, so two
    // nonzero values mean both options were used.
    if (w.chunkCount && w.chunkBytes) {
        error = "give --chunks or --chunk-size, not both";
        return false;
    }
    // Takes the cleared bits out of whatever --flags left: with 3 and the server start cleared,
    // which the usage text gives as 2, 1 remains. This holds even if --no-start-server came before
    // --flags.
    w.postInstallFlags &= ~static_cast<int32_t>(s.clearedFlags);
    if (!s.out.wingetFolder.empty()) {
        // The version is optional otherwise, but a manifest needs it, so it is demanded only in
        // this branch. If both are missing, the message names --winget-url first.
        if (s.out.wingetUrl.empty() || s.Text(InfoText::Version).empty()) {
            error = "--winget needs " + std::string(s.out.wingetUrl.empty() ? "--winget-url" : "--product-version");
            return false;
        }
        // The default is filled in before the check below, so an identifier made from the
        // publisher and product name has to pass the same rule as one typed by the user.
        if (s.out.wingetIdentifier.empty())
            s.out.wingetIdentifier = DefaultWingetIdentifier(s.Text(InfoText::Publisher), product);
        if (!IsWingetIdentifier(s.out.wingetIdentifier)) {
            error = "--winget-id \"" + s.out.wingetIdentifier + "\" is not a winget package identifier "
                    "(two to eight parts separated by dots, without blanks or \\ / : * ? \" < > |)";
            return false;
        }
    } else if (!s.out.wingetUrl.empty() || !s.out.wingetIdentifier.empty()) {
        // Without --winget these two would have no effect, so they are refused instead of being
        // dropped without a word.
        error = "--winget-url and --winget-id need --winget";
        return false;
    }
    return true;
}

} // namespace

// Splits off one suffix letter and scales the number before it: "32M" gives 32 times 2^20, which
// is 33554432. The size is written only on success.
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
    // A multiplier of 1 means there was no suffix to remove. A lone "K" leaves an empty text here,
    // which ParseNumber refuses.
    if (multiplier != 1)
        digits.pop_back();
    long long value = 0;
    // The lower bound of 1 refuses "0" and "0K", so a parsed size is not mistaken for the zero
    // that means not given.
    if (!ParseNumber(digits, 1, (1ll << 40), value))
        return false;
    size = uint64_t(value) * multiplier;
    return true;
}

bool IsValidWindowsName(const std::string& name)
{
    if (name.empty() || name.find_first_not_of(". ") == std::string::npos || name.back() == '.' || name.back() == ' ')
        return false;
    // The unsigned type matters: as a signed char, the bytes of UTF-8 text beyond ASCII would be
    // negative, fall below 0x20 and make every Chinese name invalid.
    for (unsigned char c : name) {
        if (c < 0x20 || std::string("\\/:*?\"<>|").find(char(c)) != std::string::npos)
            return false;
    }
    // Device names stay reserved with any extension; the installer's own rule says which.
    return !package::IsDeviceName(name);
}

// Runs the option's own function on a throwaway result, so the check and its message match the
// command line's. Only the single value is judged; combinations, such as --chunks with
// --chunk-size, are left to FinishPack. An unknown name gets the same message as an option without
// a value.
bool CheckOptionValue(const std::string& longName, const std::string& value, std::string& error)
{
    const OptionSpec* entry = FindOption(longName);
    if (!entry || !entry->takesValue) {
        error = longName + " takes no value";
        return false;
    }
    CommandLine scratch;
    ParseState state(scratch);
    return entry->apply(state, longName, value, error);
}

// Walks the arguments by the same splitting rules as ParseCommandLine but applies nothing and
// reports no errors. A change to how one of them splits arguments has to be made in both, or the
// two would disagree on what was given.
GivenOptions OptionsGiven(const std::vector<std::string>& args)
{
    GivenOptions given;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            given.productFolder = true;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        const OptionSpec* entry = FindOption(arg.substr(0, equals));
        if (!entry)
            continue; // ParseCommandLine names it
        // Takes the table's spelling, not the typed one, so the caller need not know the short
        // forms.
        given.longNames.push_back(entry->longName);
        // Skips the separate value, which would otherwise count as a product folder: in "-o
        // setup.exe" the second argument belongs to -o. If the value is missing, the index passes
        // the end and the loop stops.
        if (entry->takesValue && equals == std::string::npos)
            ++i;
    }
    return given;
}

// On false the result may hold the options applied up to the error, so the caller should use it
// only on true.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error)
{
    // Starts from the defaults, so nothing from an earlier parse stays in the result.
    out = CommandLine {};
    ParseState state(out);
    std::vector<std::string> positional;
    bool optionsEnded = false;

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument and a lone "-" count as positional, as does everything after "--",
        // which lets a folder name begin with a dash.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // "--name=value" carries its value; short options never do.
        const size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        // With no "=" found, equals is npos and substr returns the whole argument. For "--level=5"
        // it is 7 and the name is "--level". A short "-o=x" is not split and ends up as an unknown
        // option.
        const std::string name = arg.substr(0, equals);
        const OptionSpec* entry = FindOption(name);
        if (!entry) {
            error = "unknown option " + name;
            return false;
        }
        std::string value;
        if (equals != std::string::npos) {
            if (!entry->takesValue) {
                error = name + " takes no value";
                return false;
            }
            // Only the first "=" separates, so "--publisher=a=b" gives "a=b", and "--publisher="
            // gives an empty value.
            value = arg.substr(equals + 1);
        } else if (entry->takesValue) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return false;
            }
            // Takes the next argument whatever it looks like: in "--publisher -q" the publisher
            // becomes "-q". The index moves on so that it is not parsed again.
            value = args[++i];
        }
        if (!entry->apply(state, name, value, error))
            return false;
        if (entry->commands != kEvery)
            state.usedOptions.push_back(name);
        // Scripts written before --product-version existed pass the product's version with
        // --version: refuse them instead of printing ours and writing no installer.
        if (out.command == Command::Version && args.size() > 1) {
            error = "--version takes nothing else; the product's version text is --product-version";
            return false;
        }
        // Ends the parse at once, so what follows --help is not looked at, and options before it
        // are not tested against the command.
        if (out.command == Command::Help || out.command == Command::Version)
            return true;
    }

    // Options that mean something only when packing are refused with the other commands rather than
    // silently ignored.
    const unsigned command = 1u << static_cast<unsigned>(out.command);
    // Waits until the loop is over because the command may follow its options. In "-q --list
    // a.exe" the mask of -q is 1 + 4 + 8 = 13 and List is 2; they share no bit, so -q is refused.
    for (const std::string& name : state.usedOptions) {
        // The lookup cannot return null, as these names were found in the same table during the
        // loop.
        if (!(FindOption(name)->commands & command)) {
            error = name + " does not apply to " + CommandName(out.command);
            return false;
        }
    }

    if (out.command == Command::Pack)
        return FinishPack(state, positional, error);
    // The command options take no value of their own; their files arrive as positional arguments.
    // So "--list a.exe" and "a.exe --list" mean the same, while "--list=a.exe" is refused in the
    // loop.
    const size_t wanted = out.command == Command::Extract ? 2 : 1;
    if (positional.size() != wanted) {
        error = out.command == Command::Extract ? "--extract takes an installer file and a folder"
                                                : std::string(CommandName(out.command)) + " takes one installer file";
        return false;
    }
    out.installerPath = positional[0];
    if (wanted == 2)
        out.extractFolder = positional[1];
    return true;
}

} // namespace pack
