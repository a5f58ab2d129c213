#pragma once
// The installer's command line, in the conventions deployment tools know:
//
//   /S               silent: no window and no message box; the result is the exit code
//   /ROLE=main       the role of this till (main, the default, or secondary)
//   /LOG=FILE        append a log (UTF-8, one timestamped line per event); also with the window
//   /LAUNCH          silent only: start the client afterwards, as the window does
//   /NOLAUNCH        silent only: start nothing, not even the server the package asks to start
//   /?               show the usage
//   /D=FOLDER        the folder to install into; last on the line, taken to its end, so it may
//                    hold blanks without quotes (quotes around the switch or the folder are
//                    taken off); a full folder on a drive, never a relative one
//
// Switches are case-insensitive. Double quotes group blanks inside the other switches
// (/LOG="C:\logs\till 3.log").

#include <string>
#include <string_view>

// Stands for a character of the command line that GBK cannot hold: the platform hands the line
// over in UTF-16, and a folder or file named with such a character cannot be used by the
// installer. A control character, so that it never stands for itself in a switch, a folder or a
// file name.
inline constexpr char kNotInGbk = '\x1A';

// A command line in UTF-16, as GetCommandLineW gives it, in GBK for the parser: every character
// GBK cannot hold (and every lone surrogate) becomes kNotInGbk.
std::string CommandLineFromUtf16(std::u16string_view wide);

struct InstallerOptions {
    bool silent = false;
    bool showUsage = false;
    std::string folder;  // as given (see FolderFromCommandLine); empty: the window's default folder
    bool folderNotInGbk = false; // the folder of /D= holds kNotInGbk: refused with exit code 5
    bool mainPoint = true;
    std::string logPath; // empty: no log
    bool launchClient = false;
    bool launchNothing = false;
};

// Parses the text after the program's own name (GBK). False with the first fault's reason when a
// switch is unknown, a value is missing or wrong, /D= names no full folder on a drive or /LOG=
// names a file GBK cannot hold (a folder of /D= that GBK cannot hold is not a fault of the line:
// it sets folderNotInGbk, which the installer refuses as a folder it cannot write). The
// whole line is read either way: `out` holds every good switch wherever the fault stands (/S and
// the log path in particular, so that a silent refusal shows no box and can be logged).
bool ParseInstallerCommandLine(const std::string& arguments, InstallerOptions& out, std::string& error);

// The arguments part of a whole command line: what follows the program name, which is quoted or
// ends at the first blank.
std::string ArgumentsOf(const std::string& commandLine);

// The usage text shown for /? and after a bad command line (ASCII).
extern const char kInstallerUsage[];
