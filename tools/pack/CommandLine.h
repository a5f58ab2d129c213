#pragma once

#include "tools/pack/PackageWriter.h"

#include <string>
#include <vector>

namespace pack {

enum class Command { Pack, List, Extract, Verify, Help, Version };

struct CommandLine {
    Command command = Command::Pack;
    WriterOptions writer;
    std::string installerPath; // --list, --extract, --verify
    std::string extractFolder; // --extract
    bool quiet = false;
    bool verbose = false; // a line per chunk after packing
    // --winget: the folder that receives the winget manifests of the finished installer (empty:
    // none), the address fleets download it from and the package identifier (default from the
    // publisher and the product name).
    std::string wingetFolder;
    std::string wingetUrl;
    std::string wingetIdentifier;
};

// Parses the arguments after the program name (UTF-8). Options take their value as the next
// argument or after "=" (--level=5); "--" ends the options. False with a message for the user when
// they make no sense, including an option that does not apply to the command given; the caller
// prints it with a hint to --help.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error);

// What a command line gives, for merging a project file under it: the long names of the options
// it names ("--output" for -o and for --output=x) and whether it names a product folder.
struct GivenOptions {
    std::vector<std::string> longNames;
    bool productFolder = false;
};
GivenOptions OptionsGiven(const std::vector<std::string>& args);

// Checks the value one option would take ("--level", "12"), as the command line checks it; false
// with the command line's message. For options that take a value.
bool CheckOptionValue(const std::string& longName, const std::string& value, std::string& error);

// Sizes such as 4096, 64K, 32M, 1G (binary multiples). False for anything else.
bool ParseSize(const std::string& text, uint64_t& size);

// True when the text can name a file or folder on Windows: not empty, none of \ / : * ? " < > |
// or control characters, not only dots and spaces, not ending in a dot or space, and no device
// name such as CON, COM0, LPT9 or CONIN$.
bool IsValidWindowsName(const std::string& name);

extern const char kUsage[];
// The tool's own version, printed by --version.
extern const char kToolVersion[];

} // namespace pack
