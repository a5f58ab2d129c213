#include "X86BranchFilter.h"

namespace package {

namespace {

constexpr uint8_t kCallOpcode = 0xE8;
constexpr uint8_t kJumpOpcode = 0xE9;
constexpr size_t kInstructionSize = 5;

// The conversion keeps 25 bits: displacements and targets of -16 MiB to 16 MiB - 1.
constexpr uint32_t kValueMask = 0x01FFFFFF;
constexpr uint32_t kSignBit = 0x01000000;

uint32_t SignExtend25(uint32_t value)
{
    value &= kValueMask;
    return (value & kSignBit) ? value | ~kValueMask : value;
}

} // namespace

size_t ConvertX86Branches(uint8_t* data, size_t size, uint32_t offset, BranchConversion direction)
{
    size_t i = 0;
    while (i < size) {
        if (data[i] != kCallOpcode && data[i] != kJumpOpcode) {
            ++i;
            continue;
        }
        if (size - i < kInstructionSize)
            return i; // the operand is not all here yet
        uint8_t* operand = data + i + 1;
        if (operand[3] == 0x00 || operand[3] == 0xFF) {
            const uint32_t value = uint32_t(operand[0]) | (uint32_t(operand[1]) << 8) | (uint32_t(operand[2]) << 16) |
                                   (uint32_t(operand[3]) << 24);
            // Displacements count from the end of the instruction.
            const uint32_t next = offset + static_cast<uint32_t>(i + kInstructionSize);
            const uint32_t converted = SignExtend25(direction == BranchConversion::Encode ? value + next : value - next);
            for (int b = 0; b < 4; ++b)
                operand[b] = static_cast<uint8_t>(converted >> (8 * b));
        }
        i += kInstructionSize;
    }
    return size;
}

} // namespace package
