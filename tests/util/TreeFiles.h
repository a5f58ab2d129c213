#pragma once
// Building and comparing small file trees in tests. Paths are UTF-8, relative names use "/".

#include <cstdint>
#include <string>
#include <vector>

namespace testutil {

bool WriteFile(const std::string& nativePath, const std::string& content);
bool ReadFile(const std::string& nativePath, std::string& content);
bool MakeFolders(const std::string& nativeRoot, const std::string& relativePath);

// Every difference between two trees, one line each ("only in left: /a", "content differs: /b",
// "kind differs: /c"); empty when they are equal byte for byte.
std::vector<std::string> CompareTrees(const std::string& left, const std::string& right);

// A deterministic byte pattern that compresses only a little.
std::string NoisyBytes(size_t count, uint32_t seed);

} // namespace testutil
