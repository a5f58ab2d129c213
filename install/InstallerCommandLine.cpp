/*
 * Turns the installer's command line into InstallerOptions, or into the text of the first fault.
 * The UTF-16 line becomes GBK with a marker for characters GBK lacks, ArgumentsOf cuts off the
 * program name, and ParseInstallerCommandLine reads the switches from left to right. The options
 * are filled in even when parsing fails, so the caller can still act on those that were
 * understood.
 */
#include "InstallerCommandLine.h"

#include "common/TextEncoding.h"
#include "install/InstallFolder.h"

#include <cctype>

// Each switch listed here has its branch in ParseInstallerCommandLine; change both together.
const char kInstallerUsage[] =
    "Usage: setup.exe [/S] [/ROLE=main|secondary] [/LOG=file] [/LAUNCH | /NOLAUNCH] [/?] [/D=folder]\n"
    "\n"
    "  /S          install silently: no window, no message box; the exit code tells the result\n"
    "  /ROLE=      main (the default: also installs and starts the server) or secondary\n"
    "  /LOG=file   append a log of the installation (UTF-8), also with the window\n"
    "  /LAUNCH     silent install: start the client afterwards\n"
    "  /NOLAUNCH   silent install: start nothing, not even the server\n"
    "  /?          this text\n"
    "  /D=folder   install below this folder: a full folder on a drive (D:\\Shop, not .\\Shop);\n"
    "              must come last, may contain blanks, no quotes\n"
    "\n"
    "Exit codes: 0 installed, 1 bad command line (also a log that cannot be created), 2 damaged\n"
    "installer, 3 client or server running, 4 not enough free space (also a disk that filled up),\n"
    "5 files or folders could not be written or the folder's drive is missing, 6 a file is held\n"
    "open by another program, 7 another installer or uninstaller of the product is running.\n";

namespace {

// Testing single bytes is enough in GBK text: the trail byte of a double-byte character is never
// below 0x40, so it cannot look like a blank, a quote or "=".
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// For comparison only: a GBK trail byte can equal a lower-case letter and would be changed, so
// values are taken from the original text.
std::string Upper(const std::string& text)
{
    std::string upper = text;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// Whether `token` starts with `prefix`, letters compared without regard to case.
bool StartsWith(const std::string& token, const char* prefix)
{
    const std::string upperPrefix = Upper(prefix);
    return Upper(token.substr(0, upperPrefix.size())) == upperPrefix;
}

std::string TrimEnd(std::string text)
{
    while (!text.empty() && IsBlank(text.back()))
        text.pop_back();
    return text;
}

// A text of the line as a reason shows it: each character GBK cannot hold as "?".
std::string Shown(std::string text)
{
    for (char& c : text) {
        if (c == kNotInGbk)
            c = '?';
    }
    return text;
}

} // namespace

// Marks such characters instead of failing, so that the parser can refuse the very switch that
// holds one.
std::string CommandLineFromUtf16(std::u16string_view wide) { return text::Utf16ToGbkSubstituting(wide, kNotInGbk); }

// `"C:\My Shop\setup.exe" /S` gives `/S`. A quoted name without its closing quote takes up the
// whole line and leaves no arguments.
std::string ArgumentsOf(const std::string& commandLine)
{
    size_t i = 0;
    while (i < commandLine.size() && IsBlank(commandLine[i]))
        ++i;
    if (i < commandLine.size() && commandLine[i] == '"') {
        const size_t close = commandLine.find('"', i + 1);
        i = close == std::string::npos ? commandLine.size() : close + 1;
    }
    // Text directly after the closing quote still belongs to the program name.
    while (i < commandLine.size() && !IsBlank(commandLine[i]))
        ++i;
    // Drops one blank; the parser skips further ones.
    return i < commandLine.size() ? commandLine.substr(i + 1) : std::string();
}

bool ParseInstallerCommandLine(const std::string& arguments, InstallerOptions& out, std::string& error)
{
    out = InstallerOptions {};
    error.clear();
    // The whole line is read whatever it holds, and the first fault is the one told: /S and /LOG=
    // count even after a bad switch, so that a silent run never waits on a box and its refusal is
    // logged.
    auto refuse = [&](const std::string& reason) {
        if (error.empty())
            error = reason;
    };
    size_t i = 0;
    while (true) {
        while (i < arguments.size() && IsBlank(arguments[i]))
            ++i;
        if (i >= arguments.size())
            break;
        // /D= takes the rest of the line as it stands. A program that starts us with an argument
        // vector quotes the switch when the folder holds blanks ("/D=C:\My Shop"), and some users
        // quote the folder (/D="C:\My Shop"): both quotes are taken off.
        const size_t start = i;
        const bool quotedSwitch = arguments[start] == '"';
        // Tested only where a switch begins, so "/D=" inside another value is not taken for it.
        // With a lone quote at the end of the line, substr starts exactly at the end and gives an
        // empty text.
        if (StartsWith(arguments.substr(start + (quotedSwitch ? 1 : 0), 3), "/D=")) {
            std::string folder = TrimEnd(arguments.substr(start + (quotedSwitch ? 4 : 3)));
            const bool quotedFolder = !quotedSwitch && !folder.empty() && folder.front() == '"';
            if (quotedFolder)
                folder.erase(0, 1);
            // A closing quote is removed only if an opening one was; otherwise it stays part of
            // the folder for NormalFolder to judge.
            if ((quotedSwitch || quotedFolder) && !folder.empty() && folder.back() == '"')
                folder.pop_back();
            out.folder = folder;
            // Sets no error: the flag alone reports this, so a caller has to look at it even when
            // the result is true.
            if (folder.find(kNotInGbk) != std::string::npos) {
                out.folderNotInGbk = true;
                break;
            }
            std::string normal;
            // Only the verdict is used here; out.folder keeps the text as given, not the normal
            // form.
            const FolderProblem problem = NormalFolder(folder, normal);
            if (problem == FolderProblem::Empty)
                refuse("/D= needs a folder");
            else if (problem != FolderProblem::None)
                refuse("/D= folder \"" + folder + "\": " + FolderProblemText(problem));
            break;
        }
        std::string token;
        bool quoted = false;
        // Quotes may open anywhere and are dropped: `/LOG="C:\My Logs\a.txt"` becomes one token
        // with its blank kept. An unclosed quote runs to the end of the line.
        for (; i < arguments.size() && (quoted || !IsBlank(arguments[i])); ++i) {
            if (arguments[i] == '"')
                quoted = !quoted;
            else
                token += arguments[i];
        }
        // Split at the first "=", so a value may hold more of them.
        const std::string name = Upper(token.substr(0, token.find('=')));
        const std::string value = token.find('=') == std::string::npos ? std::string() : token.substr(token.find('=') + 1);
        // Tells "/LOG" from "/LOG=": the first is an unknown switch, the second a missing file.
        // Likewise "/S=" is not accepted as /S.
        const bool hasValue = token.find('=') != std::string::npos;
        if (name == "/S" && !hasValue) {
            out.silent = true;
        } else if (name == "/?" && !hasValue) {
            out.showUsage = true;
        } else if (name == "/LAUNCH" && !hasValue) {
            out.launchClient = true;
        } else if (name == "/NOLAUNCH" && !hasValue) {
            out.launchNothing = true;
        } else if (name == "/ROLE" && hasValue) {
            const std::string role = Upper(value);
            // A refused role leaves mainPoint as it was; of several valid ones the last counts.
            if (role == "MAIN" || role == "SECONDARY")
                out.mainPoint = role == "MAIN";
            else
                refuse("/ROLE= takes main or secondary, not \"" + Shown(value) + "\"");
        } else if (name == "/LOG" && hasValue) {
            if (value.empty())
                refuse("/LOG= needs a file");
            else if (value.find(kNotInGbk) != std::string::npos)
                refuse("/LOG= file \"" + Shown(value) + "\" holds a character the installer cannot use (not in GBK)");
            else
                out.logPath = value;
        } else {
            refuse("unknown switch \"" + Shown(token) + "\"");
        }
    }
    // Tested after the loop, so the order of the two does not matter, and an earlier fault is
    // still the one told.
    if (out.launchClient && out.launchNothing)
        refuse("/LAUNCH and /NOLAUNCH cannot be given together");
    return error.empty();
}
