#pragma once
// Signing the finished installer with the vendor's own tool: a command line in which {} stands for
// the installer's path.

#include <string>

namespace pack {

// The text that stands for the installer's path in a sign command.
constexpr char kSignPathMark[] = "{}";

// The command with every {} replaced by `path`, quoted so that nothing in the path reaches the
// shell as syntax: in single quotes for /bin/sh; in double quotes on Windows, where the command
// is started as a program without cmd.exe (a Windows path holds no double quote). Write {} bare,
// not inside quotes of your own.
std::string CommandWithPath(const std::string& command, const std::string& path);

// Runs the command on the installer at `path` (UTF-8) and waits for it: through /bin/sh -c on
// POSIX systems, as a program on Windows; its output goes to the writer's terminal. False with a
// message naming the exit status, the signal or why it could not start.
bool RunSignCommand(const std::string& command, const std::string& path, std::string& error);

} // namespace pack
