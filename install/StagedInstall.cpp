/*
 * Swaps product versions by renaming folders and repairs a swap that was cut short. The only state
 * between runs is which of the four folder names exist, so the order of the renames is what lets a
 * later run tell how far the last one came. SwapInStaging is followed by CarryOver and then
 * RemoveDiscarded; RecoverInterruptedRun reads the names and resumes that same chain, or undoes
 * the first rename.
 */
#include "StagedInstall.h"

#include "common/FileSystem.h"
#include "common/FolderTree.h"
#include "common/OutputFile.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// A later run, perhaps of another version, finds what was left behind by these names alone; with a
// changed suffix it would no longer see the old folders.
constexpr char kStagingSuffix[] = ".~new";
constexpr char kPreviousSuffix[] = ".~old";
constexpr char kDiscardedSuffix[] = ".~del";
// A record far larger than any product's is not one of ours.
constexpr uint64_t kRecordLimit = 64ull << 20;

// True for a file as well as a folder: either one occupies the name.
bool Exists(const std::string& path) { return files::PathKindOf(path.c_str()) != files::PathKind::Missing; }

std::string Child(const std::string& folder, const std::string& relative) { return folder + "\\" + relative; }

// Creates the folders of `relative`'s parent below `root`, one level at a time.
bool EnsureParents(const std::string& root, const std::string& relative)
{
    // For "data\logs\a.txt" this visits "data" and then "data\logs"; the last part is the file's
    // own name and is not created. A path without a backslash needs no folder and succeeds at
    // once.
    for (size_t slash = relative.find('\\'); slash != std::string::npos; slash = relative.find('\\', slash + 1)) {
        const std::string folder = Child(root, relative.substr(0, slash));
        if (files::PathKindOf(folder.c_str()) == files::PathKind::Directory)
            continue;
        if (!files::CreateDirectoryLevel(folder.c_str()))
            return false;
    }
    return true;
}

// Scans the whole record on each call and compares with SameFileName, not byte by byte.
bool Listed(const InstallRecord& record, const std::string& path)
{
    return std::any_of(record.files.begin(), record.files.end(),
                       [&](const RecordedFile& file) { return SameFileName(file.path, path); });
}

// A folder rename, tried again for a moment while the folder is there: a virus scanner or the
// search indexer looking at a freshly written file holds it open briefly, and the rename of the
// folder around it fails meanwhile.
bool RenameSoon(const std::string& from, const std::string& to)
{
    // Ten attempts 200 ms apart, so a folder that stays busy costs about two seconds before the
    // caller hears of it.
    constexpr int kAttempts = 10;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (files::RenamePath(from.c_str(), to.c_str()))
            return true;
        // Waiting cannot help when the source is gone or the target name is taken, so neither case
        // is tried again.
        if (!Exists(from) || Exists(to))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

} // namespace

// `chosenFolder` must end in a backslash, as nothing is put between it and the name: "C:\Apps\"
// and "Shop" give "C:\Apps\Shop" and "C:\Apps\Shop.~new".
ProductFolders ProductFolders::For(const std::string& chosenFolder, const std::string& productName)
{
    ProductFolders folders;
    folders.product = chosenFolder + productName;
    folders.staging = folders.product + kStagingSuffix;
    folders.previous = folders.product + kPreviousSuffix;
    folders.discarded = folders.product + kDiscardedSuffix;
    return folders;
}

bool ReadInstallRecord(const std::string& folder, InstallRecord& record)
{
    std::string bytes;
    return files::ReadSmallFile(Child(folder, kInstallRecordName).c_str(), bytes, kRecordLimit) &&
           InstallRecord::Parse(bytes, record);
}

bool WriteInstallRecord(const std::string& folder, const InstallRecord& record)
{
    std::string bytes;
    // A record that cannot be serialized ends here, before any file is touched.
    return record.Serialize(bytes) && files::ReplaceFileWith(Child(folder, kInstallRecordName).c_str(), bytes);
}

bool RecoverInterruptedRun(const ProductFolders& folders, const NoteFunction& note)
{
    // Goes first because CarryOver ends by renaming the previous folder to this name, which has to
    // be free by then.
    RemoveDiscarded(folders, note);
    // Both are read once, before anything is renamed. After the earlier version has gone back,
    // `product` is still false, so the carrying over at the end is not run for a folder that has
    // just moved.
    const bool product = Exists(folders.product);
    const bool previous = Exists(folders.previous);
    if (previous && !product) {
        note("an upgrade was cut between its two renames: the earlier version goes back to " + folders.product);
        if (!files::RenamePath(folders.previous.c_str(), folders.product.c_str())) {
            note("cannot rename " + folders.previous + " back");
            return false;
        }
    }
    if (Exists(folders.staging)) {
        note("removing the unfinished staging folder " + folders.staging);
        if (!files::RemoveTree(folders.staging.c_str())) {
            note("cannot remove all of " + folders.staging);
            return false;
        }
    }
    // Files that still cannot be moved do not make this function fail: CarryOver notes them and
    // keeps the previous folder.
    if (previous && product) {
        note("an upgrade was cut while it carried files over: finishing it");
        CarryOver(folders, note);
        RemoveDiscarded(folders, note);
    }
    return true;
}

std::string FirstHeldFile(const std::string& folder)
{
    std::vector<files::TreeEntry> entries;
    files::ListTree(folder.c_str(), entries);
    for (const files::TreeEntry& entry : entries) {
        if (!entry.folder && files::IsHeldOpen(Child(folder, entry.path).c_str()))
            return entry.path;
    }
    return {};
}

SwapResult SwapInStaging(const ProductFolders& folders, std::string& failedPath)
{
    // False for a first installation: the first rename is skipped, and there is nothing to put
    // back if the second fails.
    const bool upgrade = Exists(folders.product);
    // A previous folder still in the way makes this fail too, and is reported as a busy product
    // folder.
    if (upgrade && !RenameSoon(folders.product, folders.previous)) {
        failedPath = folders.product;
        return SwapResult::ProductFolderBusy;
    }
    if (RenameSoon(folders.staging, folders.product))
        return SwapResult::Swapped;
    failedPath = folders.staging;
    // The earlier version goes back where it was; should even that fail, the next run does it.
    if (upgrade)
        RenameSoon(folders.previous, folders.product);
    return SwapResult::Failed;
}

uint64_t CarryOver(const ProductFolders& folders, const NoteFunction& note)
{
    if (!Exists(folders.previous))
        return 0; // a first installation: nothing to carry over
    InstallRecord earlier;
    // Without a readable record nothing counts as listed, so each file the new version lacks is
    // taken for the product's own.
    const bool recorded = ReadInstallRecord(folders.previous, earlier);
    std::vector<files::TreeEntry> entries;
    if (!files::ListTree(folders.previous.c_str(), entries))
        note("cannot read all of " + folders.previous);
    size_t kept = 0;
    size_t stuck = 0;
    uint64_t keptBytes = 0;
    for (const files::TreeEntry& entry : entries) {
        // Folders are skipped because EnsureParents makes those a moved file needs; an empty one
        // is not carried over. The old record is left out, since it describes the earlier version.
        if (entry.folder || SameFileName(entry.path, kInstallRecordName) || (recorded && Listed(earlier, entry.path)))
            continue;
        const std::string target = Child(folders.product, entry.path);
        // The new version's own file of that name wins.
        if (Exists(target))
            continue;
        if (!EnsureParents(folders.product, entry.path) ||
            !files::RenamePath(Child(folders.previous, entry.path).c_str(), target.c_str())) {
            note("cannot carry over " + Child(folders.previous, entry.path));
            ++stuck;
            continue;
        }
        ++kept;
        keptBytes += entry.size;
    }
    note("carried over " + std::to_string(kept) + " files the product made itself");
    // Running this again is harmless to the count of work: files already moved are no longer in
    // the previous folder, so a later run returns only the bytes it moves itself.
    if (stuck != 0)
        return keptBytes; // the previous folder keeps them, and its record, for the next run
    // From this rename on the folder no longer counts as an earlier version; deleting it is left
    // to RemoveDiscarded.
    if (!files::RenamePath(folders.previous.c_str(), folders.discarded.c_str()))
        note("cannot rename " + folders.previous + "; the next run tries again");
    return keptBytes;
}

void RemoveDiscarded(const ProductFolders& folders, const NoteFunction& note)
{
    if (Exists(folders.discarded) && !files::RemoveTree(folders.discarded.c_str()))
        note("cannot remove all of " + folders.discarded + "; the next run tries again");
}
