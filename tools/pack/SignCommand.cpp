/*
 * Puts a file's path into a sign command, runs the command and waits for it to end. RunSignCommand
 * gets the finished line from CommandWithPath and starts it directly on Windows, or through
 * /bin/sh elsewhere. Only exit status 0 counts as success; any other outcome gives false and a
 * message.
 */
#include "SignCommand.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <cerrno>
#include <cstring>
extern char** environ;
#endif

#include <vector>

namespace pack {

namespace {

std::string Quoted(const std::string& path)
{
#ifdef _WIN32
    // Within double quotes, backslashes are literal unless they precede a quote: only a trailing
    // run needs doubling, and a file's path has none.
    return "\"" + path + "\"";
#else
    // The shell takes everything between single quotes literally except the quote itself, so
    // it's.exe becomes 'it'\''s.exe'.
    std::string quoted = "'";
    for (char c : path) {
        if (c == '\'')
            quoted += "'\\''"; // close the quotes, an escaped quote, open them again
        else
            quoted += c;
    }
    return quoted + "'";
#endif
}

#ifdef _WIN32
std::wstring Wide(const std::string& utf8)
{
    // The length -1 makes the count include the terminating zero, which the resize below cuts off:
    // "abc" counts 4 and ends as 3. If the conversion fails, the result is empty.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring wide(size_t(length > 0 ? length : 1), L'\0');
    if (length > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), length);
    wide.resize(wide.size() - 1);
    return wide;
}
#endif

} // namespace

std::string CommandWithPath(const std::string& command, const std::string& path)
{
    const std::string quoted = Quoted(path);
    const std::string mark = kSignPathMark;
    std::string out;
    size_t from = 0;
    // Searches the command and not the result, so a mark that occurs inside the path is not
    // replaced again.
    for (size_t at = command.find(mark); at != std::string::npos; at = command.find(mark, from)) {
        out.append(command, from, at - from);
        out += quoted;
        from = at + mark.size();
    }
    out.append(command, from, std::string::npos);
    return out;
}

bool RunSignCommand(const std::string& command, const std::string& path, std::string& error)
{
    const std::string line = CommandWithPath(command, path);
#ifdef _WIN32
    // CreateProcessW may write to the command line, so it needs a buffer of its own.
    std::wstring wide = Wide(line);
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    // Without an application name the program is taken from the line itself. No shell is involved,
    // so pipes and built-in commands do not work here.
    if (!::CreateProcessW(nullptr, wide.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        error = "the sign command could not be started (error " + std::to_string(::GetLastError()) + "): " + line;
        return false;
    }
    ::CloseHandle(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    // Starts as a failure, in case the exit status cannot be read.
    DWORD status = 1;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hProcess);
    if (status != 0) {
        error = "the sign command failed (exit status " + std::to_string(status) + "): " + line;
        return false;
    }
    return true;
#else
    // argv takes pointers to non-const characters, hence the copies; std::end of a literal
    // includes its terminating zero.
    std::vector<char> shell(std::begin("sh"), std::end("sh"));
    std::vector<char> option(std::begin("-c"), std::end("-c"));
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    char* argv[] = { shell.data(), option.data(), text.data(), nullptr };
    pid_t child = 0;
    const int started = ::posix_spawn(&child, "/bin/sh", nullptr, nullptr, argv, environ);
    // posix_spawn returns the error number itself. A program the shell cannot find is not caught
    // here but shows up as exit status 127 below.
    if (started != 0) {
        error = std::string("the sign command could not be started: ") + std::strerror(started);
        return false;
    }
    int status = 0;
    // A signal arriving in this process can interrupt the wait, which is then simply repeated.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            error = std::string("the sign command could not be waited for: ") + std::strerror(errno);
            return false;
        }
    }
    if (WIFSIGNALED(status)) {
        error = "the sign command was ended by signal " + std::to_string(WTERMSIG(status)) + ": " + line;
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "the sign command failed (exit status " + std::to_string(WEXITSTATUS(status)) + "): " + line;
        return false;
    }
    return true;
#endif
}

} // namespace pack
