#pragma once

#include "tools/pack/SourceTree.h"

#include <cstddef>
#include <string>
#include <vector>

namespace pack {

constexpr size_t kNoTwin = static_cast<size_t>(-1);

// For every entry, the first earlier whole file with the same bytes (by size, then SHA-256), or
// kNoTwin. Products often carry the same file in several folders (a licence per component, one
// library for two modules). Only files sharing their size with another are read; folders, empty
// files and parts of files never have twins. Runs on up to `threads` threads; false with the path
// of a file that cannot be read. The writer compares a twin's bytes with its first copy's again
// when it packs them, so a hash collision could not put wrong bytes into an installer.
bool FindTwinFiles(const std::vector<SourceEntry>& entries, unsigned threads, std::vector<size_t>& twinOf,
                   std::string& unreadable);

// The most copies one record holds (its count is 16 bits); further twins stay files of their own.
constexpr size_t kMaxCopiesPerRecord = 65535;

// Moves every file with a twin (`twinOf`, from FindTwinFiles) into its first copy's copy lists,
// which a copies record writes from that file's data, and drops it from `entries`.
void FoldTwinFiles(std::vector<SourceEntry>& entries, const std::vector<size_t>& twinOf);

} // namespace pack
