// Layers point one way: common <- package <- install <- installer, and ui/core <- ui/platform <-
// ui/skin <- ui/render <- ui/manager <- ui/controls <- ui/builder <- ui/window <- installer, with
// common below both. Above them stand the programs: the package writer in tools/ (portable, so it
// takes the package stack only), the benchmarks in bench/ (which measure any library, the installer
// and the writer) and the demo product in demo/ (a payload of its own, which takes common only).
// Every library exports the repository root as its include folder, so the linker alone would let
// any header be reached from anywhere; this test reads every source file and fails on an include
// that points against that order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A folder of the tree and where it stands. Libraries of one stack may include the lower ranks of
// their stack and `common`; what each program may include is said in MayInclude.
enum class Stack { Base, Package, Ui, Installer, Tools, Bench, Demo, Tests };

struct Layer {
    const char* folder;
    Stack stack;
    int rank; // within its stack; higher stands above
};

// Longer folders first, so that ui/controls is found before ui.
constexpr Layer kLayers[] = {
    { "ui/core", Stack::Ui, 1 },        { "ui/platform", Stack::Ui, 2 }, { "ui/skin", Stack::Ui, 3 },
    { "ui/render", Stack::Ui, 4 },      { "ui/manager", Stack::Ui, 5 },  { "ui/controls", Stack::Ui, 6 },
    { "ui/builder", Stack::Ui, 7 },     { "ui/window", Stack::Ui, 8 },   { "common", Stack::Base, 0 },
    { "package", Stack::Package, 1 },   { "install", Stack::Package, 2 }, { "installer", Stack::Installer, 0 },
    { "tools", Stack::Tools, 0 },       { "bench", Stack::Bench, 0 },    { "demo", Stack::Demo, 0 },
    { "tests", Stack::Tests, 0 },
};

const Layer* LayerOf(const std::string& path)
{
    const Layer* best = nullptr;
    for (const Layer& layer : kLayers) {
        const std::string folder = layer.folder;
        const bool inside = path.compare(0, folder.size(), folder) == 0 && path.size() > folder.size()
            && path[folder.size()] == '/';
        if (inside && (best == nullptr || folder.size() > std::string(best->folder).size()))
            best = &layer;
    }
    return best;
}

bool MayInclude(const Layer& from, const Layer& to)
{
    if (&from == &to || to.stack == Stack::Base)
        return true;
    switch (from.stack) {
    case Stack::Base: return false;
    case Stack::Package:
    case Stack::Ui: return to.stack == from.stack && to.rank < from.rank;
    case Stack::Installer: return to.stack == Stack::Package || to.stack == Stack::Ui;
    case Stack::Tools: return to.stack == Stack::Package;
    case Stack::Bench:
        return to.stack == Stack::Package || to.stack == Stack::Ui || to.stack == Stack::Installer
            || to.stack == Stack::Tools;
    case Stack::Demo: return false;
    case Stack::Tests: return true;
    }
    return false;
}

// Backward includes that the tree still holds, each to be mended and then struck from here (the
// test fails on an entry that no longer occurs, so the list only shrinks).
const std::set<std::pair<std::string, std::string>> kKnownBackward = {
    // The manager reaches the controls through CControlUI's virtual functions and inline
    // accessors only (it needs no symbol of the controls' library), but still by its header.
    // Mending it takes an interface of the manager's that the control base implements (some two
    // dozen calls: painting, placing, finding, events, focus, timers, tooltips and shortcuts), a
    // change to the base of every control that is a piece of work of its own.
    { "ui/manager/CUIManagerInput.cpp", "ui/controls/CControlUI.h" },
    { "ui/manager/CUIManagerMessages.cpp", "ui/controls/CControlUI.h" },
    { "ui/manager/CUIManagerPaint.cpp", "ui/controls/CControlUI.h" },
};

bool IsSource(const fs::path& path)
{
    const std::string ext = path.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".c" || ext == ".rc";
}

struct Include {
    std::string file;   // relative to the repository root, with slashes
    std::string target; // as written
};

// Every quoted include that names a folder: those are read from the repository root. One without
// a folder names a file beside the includer and never crosses a layer.
std::vector<Include> RootIncludes(const fs::path& root)
{
    static const std::regex directive(R"re(^\s*#\s*include\s*"([^"]+/[^"]+)")re");
    std::vector<Include> found;
    for (const char* top : { "common", "package", "install", "installer", "ui", "tools", "bench", "demo", "tests" }) {
        if (!fs::is_directory(root / top))
            continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / top)) {
            if (!entry.is_regular_file() || !IsSource(entry.path()))
                continue;
            const std::string file = entry.path().lexically_relative(root).generic_string();
            std::ifstream in(entry.path());
            std::string line;
            std::smatch match;
            while (std::getline(in, line)) {
                if (std::regex_search(line, match, directive))
                    found.push_back({ file, match[1].str() });
            }
        }
    }
    return found;
}

} // namespace

TEST(LayerOrder, no_source_includes_a_header_of_a_layer_above_it)
{
    const fs::path root = POS_SOURCE_ROOT;
    const std::vector<Include> includes = RootIncludes(root);
    ASSERT_GT(includes.size(), 100u) << "no sources found below " << root;

    std::set<std::pair<std::string, std::string>> seenKnown;
    for (const Include& include : includes) {
        if (include.target.find("..") != std::string::npos) {
            ADD_FAILURE() << include.file << " includes " << include.target
                          << ": name headers from the repository root, so that the layer they belong to shows";
            continue;
        }
        const Layer* from = LayerOf(include.file);
        const Layer* to = LayerOf(include.target);
        if (from == nullptr || to == nullptr || MayInclude(*from, *to))
            continue;
        const std::pair<std::string, std::string> pair { include.file, include.target };
        if (kKnownBackward.count(pair) != 0) {
            seenKnown.insert(pair);
            continue;
        }
        ADD_FAILURE() << include.file << " includes " << include.target << ", a header of " << to->folder
                      << ", which stands above or beside " << from->folder
                      << ": pass what it needs in as a parameter, or move the shared type down";
    }
    for (const auto& known : kKnownBackward) {
        EXPECT_EQ(seenKnown.count(known), 1u)
            << known.first << " no longer includes " << known.second << ": strike it from the known list";
    }
}
