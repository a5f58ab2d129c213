/*
 * Turns the TOML file named by --project into ordinary arguments, so that the options it holds and
 * those of the command line end up in one list. ExpandProjectFile cuts --project out of the
 * arguments, reads and parses the file and walks its keys: FindKey looks each one up, ArgumentOf
 * turns its value into text, and CheckOptionValue tests that text. Keys that the command line
 * already sets are checked as well, then dropped. The remaining options go in front of the
 * arguments and the product folder goes behind them.
 */
#include "ProjectFile.h"

#include "common/NativeFiles.h"
#include "tools/pack/CommandLine.h"

#include <toml++/toml.h>

#include <algorithm>
#include <string_view>

namespace pack {

namespace {

enum class ValueKind {
    Text,   // a string
    Path,   // a string, taken from the project file's folder
    Number, // an integer
    Size,   // an integer, or a string such as "32M"
    Switch, // a boolean: true gives the option, false leaves it out
};

struct ProjectKey {
    const char* name; // the long option without its dashes
    ValueKind kind;
    // Keys that stand for one setting, so that the command line's overrides the file's: the two
    // spellings of the licence address, and the two ways of choosing the chunks.
    const char* group;
};

// A key that is missing here is refused as unknown. The kind decides which TOML types are accepted
// and whether a relative path is joined to the project file's folder. The order is free, since
// lookups go through the whole table.
const ProjectKey kKeys[] = {
    { "product-name", ValueKind::Text, nullptr },
    { "display-name", ValueKind::Text, nullptr },
    { "client-name", ValueKind::Text, nullptr },
    { "server-name", ValueKind::Text, nullptr },
    { "publisher", ValueKind::Text, nullptr },
    { "licence-url", ValueKind::Text, "licence" },
    { "license-url", ValueKind::Text, "licence" },
    { "product-version", ValueKind::Text, nullptr },
    { "sign-command", ValueKind::Text, nullptr },
    { "winget", ValueKind::Path, nullptr },
    { "winget-url", ValueKind::Text, nullptr },
    { "winget-id", ValueKind::Text, nullptr },
    { "stub", ValueKind::Path, nullptr },
    { "output", ValueKind::Path, nullptr },
    { "background", ValueKind::Path, nullptr },
    { "icon", ValueKind::Path, nullptr },
    { "copyright", ValueKind::Text, nullptr },
    { kProductFolderKey, ValueKind::Path, nullptr },
    { "flags", ValueKind::Number, nullptr },
    { "chunks", ValueKind::Number, "chunking" },
    { "chunk-size", ValueKind::Size, "chunking" },
    { "level", ValueKind::Number, nullptr },
    { "dict", ValueKind::Size, nullptr },
    { "lc", ValueKind::Number, nullptr },
    { "lp", ValueKind::Number, nullptr },
    { "pb", ValueKind::Number, nullptr },
    { "threads", ValueKind::Number, nullptr },
    { "follow-links", ValueKind::Switch, nullptr },
    { "no-server-shortcut", ValueKind::Switch, nullptr },
    { "no-start-server", ValueKind::Switch, nullptr },
    { "end-marker", ValueKind::Switch, nullptr },
    { "compress-all", ValueKind::Switch, nullptr },
    { "quiet", ValueKind::Switch, nullptr },
    { "verbose", ValueKind::Switch, nullptr },
};

// The pointer leads into kKeys itself, which lets givenOnCommandLine recognise a key by its
// address.
const ProjectKey* FindKey(std::string_view name)
{
    for (const ProjectKey& key : kKeys) {
        if (name == key.name)
            return &key;
    }
    return nullptr;
}

// Completes the message "KEY takes ..., not ...", whose last part comes from TypeName.
const char* KindWanted(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Text: return "a text in quotes";
    case ValueKind::Path: return "a path in quotes";
    case ValueKind::Number: return "a whole number";
    case ValueKind::Size: return "a size (a whole number, or a text such as \"32M\")";
    case ValueKind::Switch: return "true or false";
    }
    return "";
}

const char* TypeName(toml::node_type type)
{
    switch (type) {
    case toml::node_type::string: return "a text";
    case toml::node_type::integer: return "a whole number";
    case toml::node_type::floating_point: return "a decimal number";
    case toml::node_type::boolean: return "a boolean";
    case toml::node_type::date: return "a date";
    case toml::node_type::time: return "a time";
    case toml::node_type::date_time: return "a date and time";
    case toml::node_type::table: return "a table";
    case toml::node_type::array: return "an array";
    default: return "nothing";
    }
}

// "conf/setup.toml" gives "conf" and a bare "setup.toml" gives an empty string. "/setup.toml"
// gives "/", because cutting the slash as well would turn the root into no folder at all.
std::string FolderOf(const std::string& path)
{
#ifdef _WIN32
    const size_t slash = path.find_last_of("\\/");
#else
    const size_t slash = path.find_last_of('/');
#endif
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

// On Windows a drive letter is enough, even in "C:x", since no folder can be put in front of it.
bool IsAbsolute(const std::string& path)
{
#ifdef _WIN32
    return (!path.empty() && (path[0] == '\\' || path[0] == '/')) || (path.size() >= 2 && path[1] == ':');
#else
    return !path.empty() && path[0] == '/';
#endif
}

std::string FromFolder(const std::string& folder, const std::string& path)
{
    // An empty folder means the project file was named without one, so its paths already count
    // from the current directory.
    if (folder.empty() || IsAbsolute(path))
        return path;
    // A folder that ends in a separator, such as the "/" FolderOf returns for the root, must not
    // get a second one.
    return folder.back() == '/' || folder.back() == files::kNativeSeparator ? folder + path
                                                                           : files::JoinNative(folder, path);
}

// One value of the file as the argument the command line would carry; false with the reason when
// its type does not fit the key.
bool ArgumentOf(const ProjectKey& key, const toml::node& value, const std::string& folder, std::string& argument,
                bool& given)
{
    // Stays true except for a switch set to false, which is a valid value that adds no argument.
    given = true;
    switch (key.kind) {
    case ValueKind::Text:
    case ValueKind::Path:
        if (!value.is_string())
            return false;
        // value() returns an optional; the type test just above guarantees that it holds
        // something.
        argument = *value.value<std::string>();
        if (key.kind == ValueKind::Path)
            argument = FromFolder(folder, argument);
        return true;
    case ValueKind::Number:
        if (!value.is_integer())
            return false;
        argument = std::to_string(*value.value<int64_t>());
        return true;
    // A text such as "32M" passes through unchanged here; whether it is a valid size is left to
    // CheckOptionValue.
    case ValueKind::Size:
        if (value.is_integer())
            argument = std::to_string(*value.value<int64_t>());
        else if (value.is_string())
            argument = *value.value<std::string>();
        else
            return false;
        return true;
    case ValueKind::Switch:
        if (!value.is_boolean())
            return false;
        given = *value.value<bool>();
        return true;
    }
    return false;
}

// Takes --project and its file out of the arguments; `file` stays empty without one.
bool TakeProjectOption(std::vector<std::string>& args, std::string& file, std::string& error)
{
    const std::string option = "--project";
    bool seen = false;
    // The index moves on only past arguments that stay. After an erase the next argument has slid
    // into position i and still has to be looked at.
    for (size_t i = 0; i < args.size();) {
        // What follows "--" is not an option, so a "--project" there is left alone.
        if (args[i] == "--")
            break;
        const bool bare = args[i] == option;
        // rfind from position 0 can match only at the start, which makes it a prefix test.
        if (!bare && args[i].rfind(option + "=", 0) != 0) {
            ++i;
            continue;
        }
        // Tested through a flag and not through `file`, so that an empty first "--project=" still
        // counts as given.
        if (seen) {
            error = "--project can be given once";
            return false;
        }
        seen = true;
        if (bare && i + 1 >= args.size()) {
            error = "--project needs a value";
            return false;
        }
        // The option has 9 characters, so "--project=setup.toml" is cut from position 10 and
        // leaves "setup.toml".
        file = bare ? args[i + 1] : args[i].substr(option.size() + 1);
        args.erase(args.begin() + std::ptrdiff_t(i), args.begin() + std::ptrdiff_t(i + (bare ? 2 : 1)));
    }
    // Catches "--project=" and an empty argument after "--project". The caller takes an empty
    // `file` to mean that no project was asked for.
    if (seen && file.empty()) {
        error = "--project needs a file";
        return false;
    }
    return true;
}

} // namespace

bool ExpandProjectFile(std::vector<std::string>& args, std::string& error)
{
    std::string file;
    if (!TakeProjectOption(args, file, error))
        return false;
    if (file.empty())
        return true;

    std::vector<uint8_t> bytes;
    {
        files::ScopedFile in = files::OpenNative(file, "rb");
        if (!in || !files::ReadAll(in.get(), bytes)) {
            error = "cannot read the project file " + file;
            return false;
        }
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    toml::parse_result parsed = toml::parse(text, std::string_view(file));
    // Testing the result and asking it for an error works only with toml++ built without
    // exceptions; otherwise parse() throws instead.
    if (!parsed) {
        const toml::parse_error& failure = parsed.error();
        error = file + ":" + std::to_string(failure.source().begin.line) + ": " + std::string(failure.description());
        return false;
    }

    // Has to be read after --project is taken out and before the file's options are inserted, or
    // the file's own options would count as given on the command line.
    const GivenOptions given = OptionsGiven(args);
    const auto givenOnCommandLine = [&](const ProjectKey& key) {
        // The product folder has no long option to search for, hence its own flag. The string_view
        // makes this compare characters and not addresses.
        if (key.name == std::string_view(kProductFolderKey))
            return given.productFolder;
        for (const ProjectKey& other : kKeys) {
            // With --chunk-size on the command line, the file's "chunks" is dropped too, because
            // both belong to the group "chunking".
            const bool same = &other == &key || (key.group && other.group && std::string_view(key.group) == other.group);
            if (same && std::find(given.longNames.begin(), given.longNames.end(), std::string("--") + other.name) !=
                            given.longNames.end())
                return true;
        }
        return false;
    };

    const std::string folder = FolderOf(file);
    std::vector<std::string> fromFile;
    std::string productFolder;
    // toml++ keeps a table sorted by key, so both the options and the first error reported follow
    // that order and not the order of the lines. A [section] arrives as one value of type table,
    // which no kind accepts.
    for (auto&& [name, value] : parsed.table()) {
        const std::string line = file + ":" + std::to_string(name.source().begin.line) + ": ";
        const ProjectKey* key = FindKey(name.str());
        if (!key) {
            error = line + "unknown key \"" + std::string(name.str()) + "\" (keys are the long options without --, and "
                    "\"product\" for the product folder)";
            return false;
        }
        std::string argument;
        bool present = false;
        if (!ArgumentOf(*key, value, folder, argument, present)) {
            error = line + std::string(key->name) + " takes " + KindWanted(key->kind) + ", not " + TypeName(value.type());
            return false;
        }
        std::string problem;
        // A switch has no value to check, and the product folder is not an option CheckOptionValue
        // could be asked about.
        if (key->kind != ValueKind::Switch && key->name != std::string_view(kProductFolderKey) &&
            !CheckOptionValue(std::string("--") + key->name, argument, problem)) {
            error = line + problem;
            return false;
        }
        // Comes after the checks, so a bad value is reported even where the command line overrides
        // it.
        if (!present || givenOnCommandLine(*key))
            continue;
        if (key->name == std::string_view(kProductFolderKey)) {
            productFolder = argument;
            continue;
        }
        fromFile.push_back(std::string("--") + key->name);
        if (key->kind != ValueKind::Switch)
            fromFile.push_back(argument);
    }
    // In front, so that a "--" among the arguments cannot turn these options into plain arguments.
    args.insert(args.begin(), fromFile.begin(), fromFile.end());
    if (!productFolder.empty()) {
        // After "--", so that a folder whose name starts with a dash is still the folder.
        args.push_back("--");
        args.push_back(productFolder);
    }
    return true;
}

} // namespace pack
