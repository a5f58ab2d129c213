#pragma once
// The branch filter of executables' chunks. x86 and x86-64 code calls and jumps with a 32-bit
// displacement relative to the next instruction (opcodes E8, CALL, and E9, JMP). A function called
// from many places has a different displacement at each of them, so LZMA finds no repeats; turned
// into the stream offset of the target, every call of that function reads the same four bytes.
//
// The scan steps through the bytes: an E8 or E9 byte takes the four bytes after it as its operand
// and the scan goes on after them, converted or not; any other byte is one step. The operand is
// converted only when its top byte is 00 or FF (a displacement within 16 MiB either way, which
// real code has and other data rarely does), and it is converted within 25 bits, sign-extended,
// so the result has a top byte of 00 or FF as well. Both directions therefore meet the same
// opcode bytes and make the same choices, and decoding gives back every byte. An E8 or E9 whose
// operand runs past the stream's end stays as it is.
//
// Offsets are those of the whole record stream of the chunk, counted from 0; they wrap at 2^32.

#include <cstddef>
#include <cstdint>

namespace package {

enum class BranchConversion { Encode, Decode };

// The largest number of bytes a call leaves for the next one: an opcode and three operand bytes.
constexpr size_t kBranchFilterLookahead = 4;

// Converts, in place, the instructions of data[0, size) whose operands lie wholly in it; `offset`
// is the stream offset of data[0]. Returns how many leading bytes are final. The rest (at most
// kBranchFilterLookahead bytes) must be passed again at the start of the next call, with the bytes
// that follow them, at the offset of the first of them; at the stream's end they stay as they are.
size_t ConvertX86Branches(uint8_t* data, size_t size, uint32_t offset, BranchConversion direction);

} // namespace package
