// What the other upgrade design would add to an install: moving every file of an installed tree
// aside into a backup folder, one rename a file (a journal-and-backup upgrade does that for each
// file it replaces), then back. Run under Wine on an installed reference tree:
//
//   rename_tree_bench.exe FOLDER
//
// Prints the files moved and the seconds each way; the tree is as it was afterwards.
#include "common/FileSystem.h"
#include "common/FolderTree.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to, LARGE_INTEGER frequency)
{
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

bool MoveAll(const std::string& from, const std::string& to, const std::vector<files::TreeEntry>& entries)
{
    files::CreateDirectoryLevel(to.c_str());
    for (const files::TreeEntry& entry : entries) {
        const std::string source = from + "\\" + entry.path;
        const std::string target = to + "\\" + entry.path;
        if (entry.folder) {
            files::CreateDirectoryLevel(target.c_str());
            continue;
        }
        if (!files::RenamePath(source.c_str(), target.c_str()))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: rename_tree_bench.exe FOLDER\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    const std::string backup = folder + ".backup";
    std::vector<files::TreeEntry> entries;
    if (!files::ListTree(folder.c_str(), entries))
        return 1;
    size_t fileCount = 0;
    for (const files::TreeEntry& entry : entries)
        fileCount += entry.folder ? 0 : 1;
    LARGE_INTEGER frequency, start, aside, back;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&start);
    if (!MoveAll(folder, backup, entries))
        return 1;
    ::QueryPerformanceCounter(&aside);
    if (!MoveAll(backup, folder, entries))
        return 1;
    ::QueryPerformanceCounter(&back);
    files::RemoveTree(backup.c_str());
    std::printf("%zu files: aside %.3f s, back %.3f s\n", fileCount, Seconds(start, aside, frequency),
                Seconds(aside, back, frequency));
    return 0;
}
