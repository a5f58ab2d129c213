/*
 * Checks that turning the relative targets of x86 calls and jumps into absolute ones and back
 * loses nothing, whether the bytes arrive whole or in pieces. A table pins the exact encoded bytes
 * and how many are final after one call; then a real program and generated noise are encoded in
 * one call and decoded in many. ConvertX86Branches works in place and returns the count of
 * finished leading bytes, so DecodeInPieces has to keep the rest for its next call and move its
 * offset on by that count.
 */
#include "package/X86BranchFilter.h"

#include "tests/util/PackageFiles.h"
#include "tests/util/TreeFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

using package::BranchConversion;
using package::ConvertX86Branches;

namespace {

using Bytes = std::vector<uint8_t>;

// Decodes `encoded` as a streamed chunk does: pieces of `piece` bytes, each joined to what the
// call before could not finish, the rest left as it is at the end.
Bytes DecodeInPieces(const Bytes& encoded, size_t piece)
{
    // `piece` must not be zero, or the loop would never advance.
    Bytes out;
    Bytes held;
    uint32_t offset = 0;
    for (size_t at = 0; at < encoded.size(); at += piece) {
        held.insert(held.end(), encoded.begin() + std::ptrdiff_t(at),
                    encoded.begin() + std::ptrdiff_t(std::min(encoded.size(), at + piece)));
        // `offset` is the stream position of held[0], not of the piece just added; using `at`
        // would subtract the wrong base from a call begun in an earlier piece. With pieces of 2
        // and a call at position 0, held grows to 2, 4 and 6 bytes, and nothing is final until the
        // third round.
        const size_t done = ConvertX86Branches(held.data(), held.size(), offset, BranchConversion::Decode);
        EXPECT_LE(held.size() - done, package::kBranchFilterLookahead);
        out.insert(out.end(), held.begin(), held.begin() + std::ptrdiff_t(done));
        held.erase(held.begin(), held.begin() + std::ptrdiff_t(done));
        offset += uint32_t(done);
    }
    out.insert(out.end(), held.begin(), held.end());
    return out;
}

} // namespace

TEST(X86BranchFilter, converts_near_calls_and_jumps_and_leaves_the_rest)
{
    // The encoded operand is displacement plus offset plus the end of the instruction: the
    // backward call gives -16 + 100 + 5 = 89, or 0x59. In the 25-bit case 0x00FFFFFF + 5 =
    // 0x01000004 has bit 24 set, so it is stored as 0xFF000004.
    const struct {
        const char* what;
        Bytes input;
        uint32_t offset;
        Bytes encoded;
        size_t done; // bytes final after one call
    } cases[] = {
        { "forward call: displacement plus the end of the instruction", { 0xE8, 0x10, 0, 0, 0 }, 0,
          { 0xE8, 0x15, 0, 0, 0 }, 5 },
        { "backward call", { 0xE8, 0xF0, 0xFF, 0xFF, 0xFF }, 100, { 0xE8, 0x59, 0, 0, 0 }, 5 },
        { "jump", { 0x90, 0xE9, 0x00, 0x01, 0x00, 0x00 }, 0x1000, { 0x90, 0xE9, 0x06, 0x11, 0x00, 0x00 }, 6 },
        { "a far displacement stays", { 0xE8, 0, 0, 0, 0x12, 0x41 }, 0, { 0xE8, 0, 0, 0, 0x12, 0x41 }, 6 },
        { "an operand of a skipped opcode is not scanned", { 0xE8, 0xE8, 0, 0, 0x12, 0xE8, 0, 0, 0, 0 }, 0,
          { 0xE8, 0xE8, 0, 0, 0x12, 0xE8, 0x0A, 0, 0, 0 }, 10 },
        { "the sum keeps 25 bits, sign-extended", { 0xE8, 0xFF, 0xFF, 0xFF, 0x00 }, 0, { 0xE8, 0x04, 0, 0, 0xFF }, 5 },
        { "offsets wrap at 2^32", { 0xE8, 0, 0, 0, 0 }, 0xFFFFFFF0u, { 0xE8, 0xF5, 0xFF, 0xFF, 0xFF }, 5 },
        { "E8 at the buffer's end waits for its operand", { 0x41, 0xE8, 1, 2 }, 0, { 0x41, 0xE8, 1, 2 }, 1 },
        { "E8 as the last byte", { 0x41, 0x42, 0xE8 }, 0, { 0x41, 0x42, 0xE8 }, 2 },
        { "a complete call just before the end", { 0x41, 0xE8, 0, 0, 0, 0 }, 0, { 0x41, 0xE8, 6, 0, 0, 0 }, 6 },
        { "empty", {}, 0, {}, 0 },
    };
    for (const auto& c : cases) {
        Bytes bytes = c.input;
        EXPECT_EQ(ConvertX86Branches(bytes.data(), bytes.size(), c.offset, BranchConversion::Encode), c.done) << c.what;
        EXPECT_EQ(bytes, c.encoded) << c.what;
        // Decoding must stop at the same byte as encoding, or a stream cut there would fall out of
        // step.
        EXPECT_EQ(ConvertX86Branches(bytes.data(), bytes.size(), c.offset, BranchConversion::Decode), c.done) << c.what;
        EXPECT_EQ(bytes, c.input) << c.what;
    }
}

TEST(X86BranchFilter, a_real_program_comes_back_whole_however_it_is_cut)
{
    // This test's own program: x86-64 code, a PE image under Windows and an ELF file elsewhere.
    const Bytes program = testutil::ReadBytes(POS_OWN_PROGRAM);
    // Guards against a failed or short read, with which the round trips below would prove little.
    ASSERT_GT(program.size(), 100000u);
    Bytes encoded = program;
    EXPECT_GE(ConvertX86Branches(encoded.data(), encoded.size(), 0, BranchConversion::Encode) +
                  package::kBranchFilterLookahead,
              encoded.size());
    // Index of the first converted byte; it equals the size if nothing changed, and then the round
    // trips would pass without testing anything.
    const size_t changed = size_t(std::mismatch(encoded.begin(), encoded.end(), program.begin()).first - encoded.begin());
    EXPECT_LT(changed, encoded.size()) << "no call was converted";
    for (size_t piece : { size_t(1), size_t(2), size_t(3), size_t(4), size_t(5), size_t(7), size_t(4096), size_t(65537),
                          encoded.size() })
        EXPECT_TRUE(DecodeInPieces(encoded, piece) == program) << "pieces of " << piece;
}

TEST(X86BranchFilter, noise_round_trips_with_calls_across_every_cut)
{
    // Many E8 and E9 bytes, so that cuts fall before, inside and after their operands.
    const std::string noise = testutil::NoisyBytes(20000, 5);
    Bytes data(noise.begin(), noise.end());
    // 13 is odd, so the opcodes alternate: E9 at 0, E8 at 13, E9 at 26.
    for (size_t i = 0; i < data.size(); i += 13)
        data[i] = (i % 2) ? 0xE8 : 0xE9;
    // Byte 4 after each E9 is the top byte of its operand; 0xFF there makes the displacement near
    // enough to be converted.
    for (size_t i = 4; i < data.size(); i += 26)
        data[i] = 0xFF;
    Bytes encoded = data;
    const size_t done = ConvertX86Branches(encoded.data(), encoded.size(), 77, BranchConversion::Encode);
    EXPECT_GE(done + package::kBranchFilterLookahead, encoded.size());
    EXPECT_NE(encoded, data);
    for (size_t piece = 1; piece <= 11; ++piece) {
        // Encoded afresh from offset 0, where DecodeInPieces starts; the copy encoded at 77 would
        // decode to other targets.
        Bytes shifted = data;
        ConvertX86Branches(shifted.data(), shifted.size(), 0, BranchConversion::Encode);
        EXPECT_TRUE(DecodeInPieces(shifted, piece) == data) << "pieces of " << piece;
    }
}
