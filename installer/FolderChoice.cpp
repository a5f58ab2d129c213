#include "FolderChoice.h"

#include "common/TextEncoding.h"

namespace installer {

namespace {

// The shape of a text's end, by whole characters of the ANSI code page.
struct TextEnd {
    size_t characters = 0;
    bool endsWithBackslash = false;
    bool colonBeforeLast = false;
};

TextEnd ReadEnd(const std::string& text)
{
    TextEnd end;
    size_t last = std::string::npos;     // start of the last character
    size_t previous = std::string::npos; // start of the one before it
    for (size_t i = 0; i < text.size(); i += text::CharLength(text, i)) {
        previous = last;
        last = i;
        ++end.characters;
    }
    auto isSingle = [&](size_t start, char ch) {
        return start != std::string::npos && text::CharLength(text, start) == 1 && text[start] == ch;
    };
    end.endsWithBackslash = isSingle(last, '\\');
    end.colonBeforeLast = isSingle(previous, ':');
    return end;
}

// The shared test of both rules: does the text stand as a folder without a backslash added?
bool KeepsAsItIs(const TextEnd& end) { return end.endsWithBackslash || end.characters == 1 || end.colonBeforeLast; }

} // namespace

std::string ChooseTypedFolder(const std::string& typed, const std::string& current)
{
    if (typed.empty())
        return current;
    const TextEnd end = ReadEnd(typed);
    if (end.endsWithBackslash)
        return typed;
    if (KeepsAsItIs(end))
        return current; // "D" or "D:x": not a folder the installer can use
    return typed + "\\";
}

std::string WithFolderRule(const std::string& folder)
{
    if (folder.empty() || KeepsAsItIs(ReadEnd(folder)))
        return folder;
    return folder + "\\";
}

int32_t ProgressPercentage(int32_t done, int32_t step)
{
    if (step == 0)
        return 0;
    return static_cast<int32_t>(static_cast<int64_t>(done) * 10 / static_cast<int64_t>(step));
}

} // namespace installer
