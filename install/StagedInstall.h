#pragma once
// How a new version replaces the one in the product folder without ever leaving a mix of the two
// or neither. The new version is unpacked into a staging folder beside the product folder (same
// volume, so renames are cheap and atomic), its install record written last. Then two renames
// swap it in: the product folder becomes the previous folder, the staging folder the product
// folder. Files the product made itself are carried over from the previous folder, which is then
// renamed to the discarded folder and removed (while its name says "discarded", no later run
// takes what is left of it for an installation). A run that was killed anywhere is brought back
// to one whole version by the next run (installer or uninstaller) before it does anything else:
//
//   staging  product  previous  state                             what the next run does
//   any      yes      no        staging not swapped in (or none)  removes staging
//   any      no       yes       cut between the two renames       renames previous back, removes staging
//   no       yes      yes       swapped, carrying over cut short  carries over, discards previous
//   and a discarded folder, whatever else is there: removes it
//
// The product folder never exists half-written: a first installation makes it with the last
// rename too.

#include "install/InstallRecord.h"

#include <cstdint>
#include <functional>
#include <string>

using NoteFunction = std::function<void(const std::string&)>;

// The three folders, each without a trailing backslash.
struct ProductFolders {
    std::string product;  // "<chosen folder><product>"
    std::string staging;  // "<chosen folder><product>.~new"
    std::string previous; // "<chosen folder><product>.~old"
    std::string discarded; // "<chosen folder><product>.~del"

    static ProductFolders For(const std::string& chosenFolder, const std::string& productName);
};

// Brings the folders back to one whole version after a run that was cut short (see the table).
// False when that could not be done (a rename or removal the platform refused); the product
// folder is then left as it is and nothing more may be changed.
bool RecoverInterruptedRun(const ProductFolders& folders, const NoteFunction& note);

// Reads the install record in `folder` (no trailing backslash); false when there is none or it is
// damaged.
bool ReadInstallRecord(const std::string& folder, InstallRecord& record);

// Writes the record into `folder` so that a crash leaves no half of it.
bool WriteInstallRecord(const std::string& folder, const InstallRecord& record);

// The first file below `folder` that another program holds open, relative to it; empty when none
// is (or the platform cannot tell).
std::string FirstHeldFile(const std::string& folder);

enum class SwapResult {
    Swapped,
    ProductFolderBusy, // the product folder could not be renamed: nothing was changed
    Failed,            // the staging folder could not take its place: the earlier version is back
};

// Swaps the finished staging folder in. `failedPath` names the folder that could not be renamed.
SwapResult SwapInStaging(const ProductFolders& folders, std::string& failedPath);

// After a swap: moves every file of the previous folder that its record does not list (all of
// them for an installation without a record) and that the new version does not have into the
// product folder, then renames the previous folder to the discarded one. What cannot be moved is
// noted and left in the previous folder, which then stays, so that the next run tries again.
// Returns the bytes of the files it moved.
uint64_t CarryOver(const ProductFolders& folders, const NoteFunction& note);

// Removes the discarded folder, if there is one; what cannot be removed is noted and left for the
// next run.
void RemoveDiscarded(const ProductFolders& folders, const NoteFunction& note);
