#pragma once

#include <cstdio>
#include <string>

namespace pack {

// Prints an installer's texts, flags, background, chunks and records to `out`, texts converted to
// UTF-8. False with a message when the file holds no usable package.
bool ListInstaller(const std::string& installerPath, std::FILE* out, std::string& error);

// Unpacks an installer's whole product (server files included) into `folder` with the installer's
// own package code. False with a message when the package is damaged or a file cannot be written.
bool ExtractInstaller(const std::string& installerPath, const std::string& folder, bool showProgress,
                      std::string& error);

} // namespace pack
