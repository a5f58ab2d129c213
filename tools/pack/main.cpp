// mkinstaller: makes, lists and unpacks one-click installers.

#include "common/FileSystem.h"
#include "package/InfoBlock.h"
#include "package/InstallerCheck.h"
#include "tools/pack/AnsiPathAlias.h"
#include "tools/pack/CommandLine.h"
#include "tools/pack/PackageListing.h"
#include "tools/pack/PackageWriter.h"
#include "tools/pack/ProjectFile.h"
#include "tools/pack/Sha256.h"
#include "tools/pack/TerminalProgress.h"
#include "tools/pack/WingetManifest.h"

#include <cstdio>
#include <string>
#include <vector>

#include <atomic>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#else
#include <csignal>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

std::vector<std::string> Arguments(int argc, char** argv)
{
    std::vector<std::string> args;
#ifdef _WIN32
    // The ANSI arguments would lose what the code page lacks: take the UTF-16 ones.
    (void)argc;
    (void)argv;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    for (int i = 1; wide && i < count; ++i) {
        const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(static_cast<size_t>(length > 0 ? length - 1 : 0), '\0');
        if (length > 1)
            ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), length, nullptr, nullptr);
        args.push_back(arg);
    }
    ::LocalFree(wide);
    ::SetConsoleOutputCP(CP_UTF8);
#else
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
#endif
    return args;
}

// Set by Ctrl+C, a closing console or a termination signal: the writer stops and removes its
// half-written installer. A second Ctrl+C ends the program at once.
std::atomic<bool> g_interrupted { false };
std::atomic<bool> g_cleanedUp { false };

#ifdef _WIN32
BOOL WINAPI OnConsoleEvent(DWORD event)
{
    g_interrupted = true;
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)
        return TRUE;
    // The console is closing, or the user logs off: the process ends when this returns, so wait
    // (a little) for the writer to clean up.
    for (int i = 0; i < 400 && !g_cleanedUp; ++i)
        ::Sleep(10);
    return TRUE;
}

void CatchInterruptions() { ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }
#else
void OnSignal(int) { g_interrupted = true; }

void CatchInterruptions()
{
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESETHAND; // the second signal is not caught
    sigemptyset(&action.sa_mask);
    for (int signal : { SIGINT, SIGTERM, SIGHUP })
        sigaction(signal, &action, nullptr);
}
#endif

int Pack(pack::CommandLine command)
{
    static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
    CatchInterruptions();
    command.writer.cancel = &g_interrupted;
    pack::TerminalProgress terminal("compressing", !command.quiet);
    pack::WriterReport report;
    std::string error;
    const bool ok = pack::WriteInstaller(command.writer, report, error,
                                         [&](const char* phase, uint64_t done, uint64_t total) { terminal.Update(phase, done, total); });
    terminal.Clear();
    g_cleanedUp = true;
    if (!ok) {
        std::fprintf(stderr, "mkinstaller: %s\n", error.c_str());
        return kExitFailed;
    }
    for (const std::string& note : report.notes)
        std::fprintf(stderr, "mkinstaller: note: %s\n", note.c_str());
    if (!command.wingetFolder.empty()) {
        const auto text = [&](package::InfoText which) { return command.writer.texts[static_cast<int>(which)]; };
        pack::WingetFields fields;
        fields.identifier = command.wingetIdentifier;
        fields.version = text(package::InfoText::Version);
        fields.publisher = text(package::InfoText::Publisher);
        fields.productName = text(package::InfoText::ProductName);
        fields.licenceUrl = text(package::InfoText::LicenceUrl);
        fields.installerUrl = command.wingetUrl;
        // The installer as it stands at the end, signed or not: what fleets download.
        fields.sha256 = pack::Sha256OfFile(command.writer.outputPath);
        if (fields.sha256.empty() || !pack::WriteWingetManifests(command.wingetFolder, fields, error)) {
            std::fprintf(stderr, "mkinstaller: %s\n",
                         fields.sha256.empty() ? ("cannot read " + command.writer.outputPath + " back").c_str()
                                               : error.c_str());
            return kExitFailed;
        }
    }
    if (!command.quiet) {
        const std::string copies =
            report.copies ? " (" + std::to_string(report.copies) + " with the bytes of another, packed once)" : std::string();
        std::printf("%s: %llu files%s, %llu folders, %llu bytes in %zu chunks on %u threads; package %llu bytes "
                    "(%.1f%%), installer %llu bytes\n",
                    command.writer.outputPath.c_str(), (unsigned long long)report.files, copies.c_str(),
                    (unsigned long long)report.folders, (unsigned long long)report.totalUnpacked, report.chunks.size(),
                    report.threads, (unsigned long long)report.packageSize,
                    report.totalUnpacked ? 100.0 * double(report.packageSize) / double(report.totalUnpacked) : 0.0,
                    (unsigned long long)report.outputSize);
    }
    if (command.verbose) {
        for (size_t i = 0; i < report.chunks.size(); ++i) {
            const pack::WriterReport::Chunk& chunk = report.chunks[i];
            std::printf("chunk %zu: %llu bytes, stored %llu (%.1f%%), %.2f s\n", i, (unsigned long long)chunk.unpacked,
                        (unsigned long long)chunk.stored,
                        chunk.unpacked ? 100.0 * double(chunk.stored) / double(chunk.unpacked) : 0.0, chunk.seconds);
        }
    }
    return kExitOk;
}

// Checks an installer without installing it: one line per finding, then the verdict.
int Verify(const pack::CommandLine& command)
{
    pack::AnsiPathAlias alias;
    std::string error;
    if (!alias.Open(command.installerPath, pack::AnsiPathAlias::Kind::File, error)) {
        std::fprintf(stderr, "mkinstaller: %s\n", error.c_str());
        return kExitFailed;
    }
    std::vector<std::string> lines;
    const bool sound = package::VerifyInstallerFile(alias.Ansi().c_str(), lines);
    if (!command.quiet) {
        for (const std::string& line : lines)
            std::printf("%s\n", line.c_str());
    }
    if (!sound) {
        std::fprintf(stderr, "mkinstaller: %s is damaged\n", command.installerPath.c_str());
        return kExitFailed;
    }
    if (!command.quiet)
        std::printf("%s: ok\n", command.installerPath.c_str());
    return kExitOk;
}

// Packing allocates and frees buffers of several MiB a chunk (a chunk's stream and its encoder's
// tables) on whichever thread compresses it. glibc maps a large block only up to a threshold it
// raises to the largest block freed so far; past that it serves the blocks from the threads' own
// heaps and keeps them there when freed, so a product of 1.4 GB peaked at 966 MB while the jobs
// held about 600 MB. A fixed threshold maps every such block and gives it back when it is freed:
// the same product peaks at 485 MB, in the same time. Windows' heap maps large blocks by itself.
void ReturnLargeBlocksWhenFreed()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 8 << 20);
#endif
}

} // namespace

int main(int argc, char** argv)
{
    ReturnLargeBlocksWhenFreed();
    pack::CommandLine command;
    std::string error;
    std::vector<std::string> args = Arguments(argc, argv);
    if (!pack::ExpandProjectFile(args, error) || !pack::ParseCommandLine(args, command, error)) {
        std::fprintf(stderr, "mkinstaller: %s\nTry 'mkinstaller --help'.\n", error.c_str());
        return kExitUsage;
    }
    switch (command.command) {
    case pack::Command::Help:
        std::fputs(pack::kUsage, stdout);
        return kExitOk;
    case pack::Command::Version:
        std::printf("%s\n", pack::kToolVersion);
        return kExitOk;
    case pack::Command::Verify:
        return Verify(command);
    case pack::Command::List:
        if (!pack::ListInstaller(command.installerPath, stdout, error)) {
            std::fprintf(stderr, "mkinstaller: %s\n", error.c_str());
            return kExitFailed;
        }
        return kExitOk;
    case pack::Command::Extract:
        if (!pack::ExtractInstaller(command.installerPath, command.extractFolder, !command.quiet, error)) {
            std::fprintf(stderr, "mkinstaller: %s\n", error.c_str());
            return kExitFailed;
        }
        return kExitOk;
    case pack::Command::Pack:
        break;
    }
    return Pack(command);
}
