#pragma once
// A project file: the options of a product's installer kept beside it, in TOML, so that a build
// runs `mkinstaller --project setup.toml` instead of a long command line.
//
//     product-name = "收银系统"
//     product-version = "1.10.10"
//     stub = "build/installer.exe"     # paths are taken from the file's folder
//     output = "dist/setup.exe"
//     background = "art/background.png"
//     product = "product"              # the product folder
//     chunks = 8
//     follow-links = true
//
// Keys are the long options without their dashes; "product" is the product folder. Texts and
// paths are strings, numbers integers, sizes integers or strings ("32M"), switches booleans.

#include <string>
#include <vector>

namespace pack {

// The key that names the product folder, which the command line gives as its one argument.
constexpr char kProductFolderKey[] = "product";

// Replaces a `--project FILE` (or `--project=FILE`) among the arguments by the file's options,
// placed before the other arguments and left out where the command line gives the same option
// (which then overrides the file): the product folder, --chunks and --chunk-size together (they
// exclude each other), every other option by itself. Arguments without --project come back as
// they are. False with a message naming the file and the line for a file that cannot be read or
// parsed, an unknown key or a value of the wrong type; also for --project given twice or without
// a file.
bool ExpandProjectFile(std::vector<std::string>& args, std::string& error);

} // namespace pack
