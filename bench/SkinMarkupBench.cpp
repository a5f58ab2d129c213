// Skin markup parsing speed: a skin file given on the command line (the installer's skin, for
// example tests/ui/skin/data/installer-skin.xml) and a generated 4 MiB skin, each decoded from
// UTF-8 and parsed repeatedly, with every attribute list built once per load.
//
//   build/host/bench/skin_markup_bench tests/ui/skin/data/installer-skin.xml

#include "ui/skin/CSkinMarkup.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Measures how fast markup is loaded and walked, on an optional file from the command line and
// then on a large text built in memory. Measure loads the same bytes into a new parser object each
// round and calls VisitAll, which asks the nodes for their attribute counts so that this work is
// timed as well.
size_t VisitAll(const SkinUI::CSkinNode& node)
{
    size_t attributes = 0;
    // A node's count is added by its parent's loop, so the node first passed in is left out. The
    // recursion goes as deep as the markup is nested.
    for (SkinUI::CSkinNode child = node.FirstChild(); child.IsValid(); child = child.NextSibling())
        attributes += static_cast<size_t>(child.AttributeCount()) + VisitAll(child);
    return attributes;
}

void Measure(const char* label, const std::vector<uint8_t>& bytes, int rounds)
{
    size_t attributes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        SkinUI::CSkinMarkup markup;
        // A failed load prints the parser's error and ends this measurement without figures; main
        // carries on.
        if (!markup.LoadFromBuffer(bytes.data(), bytes.size(), SkinUI::SkinTextEncoding::Utf8)) {
            std::printf("%s: %s\n", label, markup.GetLastError());
            return;
        }
        attributes += VisitAll(markup.Root());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The rounds read the same bytes, so dividing the summed attributes by the rounds gives the
    // count for one load.
    std::printf("%-10s %9zu bytes  %6d loads  %9.1f us/load  %7.1f MB/s  (%zu attributes per load)\n", label,
                bytes.size(), rounds, seconds * 1e6 / rounds, bytes.size() * double(rounds) / seconds / 1e6,
                attributes / static_cast<size_t>(rounds));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1) {
        std::vector<uint8_t> skin;
        if (std::FILE* file = std::fopen(argv[1], "rb")) {
            uint8_t block[4096];
            size_t read = 0;
            while ((read = std::fread(block, 1, sizeof block, file)) > 0)
                skin.insert(skin.end(), block, block + read);
            std::fclose(file);
        }
        Measure("skin file", skin, 2000);
    }
    std::string large = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window size=\"600,400\">\n";
    // Stopping 400 bytes short leaves room for the last block, under 300 bytes in UTF-8, and the
    // closing tag, so the text stays within kMaxFileSize.
    while (large.size() < SkinUI::CSkinMarkup::kMaxFileSize - 400) {
        large += "  <HorizontalLayout float=\"true\" pos=\"20,36\" width=\"560\" height=\"40\">\n"
                 "    <Button name=\"b\" text=\"一键安装\" bkimage=\"file=&apos;button.png&apos;\" align=\"center\" />\n"
                 "    <Text text=\"我已阅读并同意{a l}<c #ff6e00>许可协议</c>{/a}\" showhtml=\"true\" />\n"
                 "  </HorizontalLayout>\n";
    }
    large += "</Window>\n";
    // Twenty rounds are enough here, as one load already covers about 4 MiB.
    Measure("4 MiB", std::vector<uint8_t>(large.begin(), large.end()), 20);
    return 0;
}
