/*
 * Judges whether an installer file is intact and says why, line by line. CheckInstaller first
 * tests the head, the chunk table and the unpacked total, then looks for integrity sums and goes
 * on to WithoutSums or WithSums. WithSums reads the file front to back once, computing every CRC
 * in that pass, and for whole-file sums CheckWholeFile adds the checks of locator, trailer and
 * signing leftovers. VerifyInstallerFile runs all this and then decodes each chunk as well. One
 * verdict is passed along: it is set sound once the sums question is settled, and a fault found
 * later takes that back.
 */
#include "InstallerCheck.h"

#include "common/ByteOrder.h"
#include "common/FileSystem.h"
#include "package/ChunkDecompressor.h"
#include "package/FileSum.h"
#include "package/InfoBlock.h"
#include "package/PackageFile.h"
#include "package/PackageLocator.h"
#include "package/SigningFields.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace package {

namespace {

// What the file is read in.
constexpr size_t kScanStep = 0x100000;

// The locator's copy and the two zero bytes that follow the info block (and its sums).
constexpr size_t kTrailerSize = kLocatorSize + 2;

// Signing tools start the certificate table at the next multiple of 8, after zero bytes.
constexpr uint64_t kMaxSigningPadding = 7;

std::string Hex(uint32_t value)
{
    // Eight hex digits and the terminator take 9 bytes.
    char text[12];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

std::string Counted(int32_t count, const char* noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string ChunkLine(int32_t index, int32_t count, int32_t size, const char* finding)
{
    // The index counts from 0, the text from 1: index 0 of 3 reads "chunk 1 of 3".
    return "chunk " + std::to_string(index + 1) + " of " + std::to_string(count) + ": " + std::to_string(size) +
           " bytes, " + finding;
}

void Fault(InstallerVerdict& verdict, const std::string& line)
{
    verdict.lines.push_back(line);
    // The first fault makes the summary and later ones only add lines, so the order of the checks
    // decides what the user reads first.
    if (verdict.summary.empty())
        verdict.summary = "damaged: " + line;
    verdict.sound = false;
}

// For faults that make further checking pointless. It moves the verdict out, so the caller has to
// return the result at once and not touch its own verdict again.
InstallerVerdict Refused(InstallerVerdict& verdict, const std::string& line)
{
    Fault(verdict, line);
    return std::move(verdict);
}

uint32_t ReadLE32(const uint8_t* p) { return bytes::ReadLE32(p); }

// True when the installer would read the background: the same test as its reader's.
bool BackgroundInFile(const PackageFile::Head& head)
{
    // The offset is tested against the file size first, so the subtraction cannot go negative, and
    // no sum is formed that could overflow. In a file of 1000 bytes, 100 bytes at 900 fit and 101
    // do not. A size of 0 or less passes too, which is why callers test for a positive size
    // beforehand.
    const int64_t offset = head.block.BackgroundOffset(head.locator.Large());
    return offset >= 0 && offset <= head.fileSize && head.block.backgroundSize <= head.fileSize - offset;
}

// Bytes the info block's fields take, up to where an extension would start.
size_t FieldsSize(const InfoBlock& block)
{
    // Measured by serializing a copy without its extension, so the size follows the format by
    // itself. Two chunks and 30 bytes of text give 8 + 8 + 14 + 30 + 24 = 84 bytes: count and
    // first offset, sizes, text lengths, texts, and the four closing fields.
    InfoBlock fields = block;
    fields.trailing.clear();
    return fields.Serialize().size();
}

// A range of the file and the CRC-32 of it.
struct SummedRange {
    int64_t offset = 0;
    int64_t size = 0;
    // The running value, carried from one read step to the next.
    uint32_t crc = 0;
};

// Reads the file from its first byte to `end` once: every range gets its CRC-32, `fileSum` the
// bytes before `sumEnd`, `checksum` all of them. False when the file cannot be read that far.
bool ScanFile(const char* ansiPath, uint64_t end, std::vector<SummedRange>& ranges, FileSum* fileSum, uint64_t sumEnd,
              PeChecksum* checksum)
{
    files::ScopedFile file = files::OpenAnsi(ansiPath, "rb");
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kScanStep]);
    if (!file || !buffer)
        return false;
    uint64_t position = 0;
    while (position < end) {
        // The last step is cut to `end`, so a short read means the file ends too early or failed
        // to read.
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kScanStep, end - position));
        const size_t got = std::fread(buffer.get(), 1, want, file.get());
        if (got != want)
            return false;
        const uint8_t* data = buffer.get();
        // Each range takes its overlap with this step, so ranges may come in any order, overlap
        // one another or span steps. Ten bytes at 1048570 give 6 bytes in the first step and 4 in
        // the second. An empty range never matches and keeps CRC 0.
        for (SummedRange& range : ranges) {
            const uint64_t from = std::max<uint64_t>(position, uint64_t(range.offset));
            const uint64_t to = std::min<uint64_t>(position + got, uint64_t(range.offset + range.size));
            if (from < to)
                range.crc = Crc32Continue(range.crc, data + (from - position), static_cast<size_t>(to - from));
        }
        // The sums cannot cover themselves, so the step that reaches `sumEnd` is fed only up to
        // it.
        if (fileSum && position < sumEnd)
            fileSum->Add(data, static_cast<size_t>(std::min<uint64_t>(got, sumEnd - position)));
        if (checksum)
            checksum->Add(data, got);
        position += got;
    }
    return true;
}

// A package with neither mark of sums: what the format lets the installer check before it writes.
InstallerVerdict WithoutSums(InstallerVerdict& verdict, const PackageFile::Head& head, const PackageFile& package)
{
    // Having no sums is no fault: the verdict is sound, and the lines say that nothing was
    // compared.
    verdict.sound = true;
    verdict.lines.push_back("package without integrity sums: chunks are not checked before unpacking");
    for (int32_t i = 0; i < package.ChunkCount(); ++i)
        verdict.lines.push_back(ChunkLine(i, package.ChunkCount(), package.ChunkSize(i), "not checked"));
    const InfoBlock& block = head.block;
    // Only noted, since the installer runs without a background. With sums the same finding is a
    // fault.
    if (block.backgroundSize > 0 && !BackgroundInFile(head)) {
        verdict.lines.push_back("background: " + std::to_string(block.backgroundSize) + " bytes at " +
                                std::to_string(block.BackgroundOffset(head.locator.Large())) +
                                " lie outside the file: the installer shows none");
    }
    verdict.summary = "no integrity sums (a package of another writer, or of an older one): nothing to compare";
    return std::move(verdict);
}

// What version 2 fixes beyond the sums of the parts: every byte before the sums, the locator, the
// bytes after the sums, and what signing may have left.
void CheckWholeFile(InstallerVerdict& verdict, const char* ansiPath, const PackageFile::Head& head,
                    const IntegrityRecord& record, uint64_t sumsOffset, uint64_t packageEnd, uint32_t fileCrc,
                    const PeChecksum& checksum)
{
    const uint64_t fileSize = uint64_t(head.fileSize);
    uint8_t locator[kLocatorSize];
    head.locator.Serialize(locator);
    // The file's CRC counts the locator as zeros, so a change in it shows only by comparing it
    // with the copy kept in the record.
    if (std::memcmp(locator, record.locator, kLocatorSize) != 0)
        Fault(verdict, "the locator differs from the one the sums were made with");
    if (fileCrc != record.fileCrc) {
        Fault(verdict, "the " + std::to_string(sumsOffset) + " bytes before the sums do not match their CRC-32: the program, the background, a chunk "
                           "or the info block is damaged");
    }

    // The trailer is the last part of the package, so it is found by counting back from
    // `packageEnd`. A read that gives nothing counts as damage.
    const std::unique_ptr<uint8_t[]> trailer =
        PackageFile::ReadBytes(ansiPath, int64_t(packageEnd - kTrailerSize), int32_t(kTrailerSize));
    if (!trailer || std::memcmp(trailer.get(), locator, kLocatorSize) != 0 || trailer[kLocatorSize] != 0 ||
        trailer[kLocatorSize + 1] != 0)
        Fault(verdict, "the locator's copy and the two zero bytes after the sums are damaged or missing");

    // Past the package: nothing, or the certificate table that the header's entry names.
    uint64_t tableStart = std::max(fileSize, packageEnd);
    // An offset of 0 means that the record names no such field. The entry itself is zeroed in the
    // file's CRC, so its contents are judged here.
    if (record.certificateEntryOffset != 0) {
        const std::unique_ptr<uint8_t[]> entry = PackageFile::ReadBytes(
            ansiPath, record.certificateEntryOffset, int32_t(SigningFields::kCertificateEntrySize));
        // An entry that cannot be read counts as empty. `tableStart` then stays at the end of the
        // file, and everything after the package has to pass as padding.
        const uint64_t offset = entry ? ReadLE32(entry.get()) : 0;
        const uint64_t size = entry ? ReadLE32(entry.get() + 4) : 0;
        if (offset != 0 || size != 0) {
            // The table has to start within 7 bytes of the package's end and reach exactly to the
            // end of the file. With the package ending at 1001, an entry of (1008, 2000) fits a
            // file of 3008 bytes. The first comparison has to stay ahead of the subtraction, which
            // is unsigned and would wrap for a smaller offset.
            if (offset < packageEnd || offset - packageEnd > kMaxSigningPadding || offset + size != fileSize || size < 8)
                Fault(verdict, "the header's certificate-table entry (" + std::to_string(offset) + ", " +
                                   std::to_string(size) + ") names no table at the end of the file");
            else
                tableStart = offset;
        }
    }
    if (tableStart > packageEnd) {
        // The bytes between the package and the table or, without a table, the end of the file. Up
        // to 7 zeros pass; a longer stretch is not even read and leaves `padding` null, which is a
        // fault.
        const uint64_t extra = tableStart - packageEnd;
        const std::unique_ptr<uint8_t[]> padding =
            extra <= kMaxSigningPadding ? PackageFile::ReadBytes(ansiPath, int64_t(packageEnd), int32_t(extra)) : nullptr;
        if (!padding || std::any_of(padding.get(), padding.get() + extra, [](uint8_t b) { return b != 0; }))
            Fault(verdict, std::to_string(extra) + " bytes after the package are no signature's");
    }

    // Signing may rewrite this field, so the file's CRC leaves it out and it is compared with a
    // checksum computed over the whole file. The caller feeds `checksum` only when this offset is
    // set, so its value means something only in here.
    if (record.checkSumOffset != 0) {
        const std::unique_ptr<uint8_t[]> field =
            PackageFile::ReadBytes(ansiPath, record.checkSumOffset, int32_t(SigningFields::kCheckSumSize));
        // An unreadable field becomes 1 rather than 0, because 0 is accepted as a checksum that
        // was never filled in.
        const uint32_t stored = field ? ReadLE32(field.get()) : 1;
        if (stored != 0 && stored != checksum.Value())
            Fault(verdict, "the executable header's checksum " + Hex(stored) + " is neither 0 nor the file's " +
                               Hex(checksum.Value()));
    }
}

InstallerVerdict WithSums(InstallerVerdict& verdict, const char* ansiPath, const PackageFile::Head& head,
                          const PackageFile& package, const IntegrityRecord& record)
{
    // Sound until a fault is found. Mismatches are gathered rather than returned at the first one,
    // so the lines report on every chunk.
    verdict.sound = true;
    verdict.sumsVersion = record.version;
    const InfoBlock& block = head.block;
    const int64_t fileSize = head.fileSize;
    const bool wholeFile = record.version >= kIntegrityVersion;
    const int64_t backgroundOffset = block.BackgroundOffset(head.locator.Large());

    std::vector<SummedRange> ranges;
    // A background outside the file gets no range, since the scan would run past the end for it;
    // it is reported after the scan instead.
    const bool background = block.backgroundSize > 0 && BackgroundInFile(head);
    if (background)
        ranges.push_back({ backgroundOffset, block.backgroundSize });
    // 1 when the background holds the first place in `ranges`, else 0. Chunk i is at `firstChunk +
    // i`, so nothing may be put between them.
    const size_t firstChunk = ranges.size();
    uint64_t end = 0;
    for (int32_t i = 0; i < package.ChunkCount(); ++i) {
        ranges.push_back({ package.ChunkOffset(i), package.ChunkSize(i) });
        // Without whole-file sums, the scan stops after the last byte that a sum covers.
        end = std::max<uint64_t>(end, uint64_t(package.ChunkOffset(i) + package.ChunkSize(i)));
    }
    if (background)
        end = std::max<uint64_t>(end, uint64_t(backgroundOffset) + uint64_t(block.backgroundSize));

    // The sums start right behind the info block's fields, and the trailer follows them. Both
    // places are computed from the parsed sizes, not searched for.
    const uint64_t sumsOffset = uint64_t(head.locator.InfoOffset()) + FieldsSize(block);
    const uint64_t packageEnd = sumsOffset + IntegrityRecord::SerializedSize(record.chunkCrcs.size()) + kTrailerSize;
    SigningFields fields;
    if (wholeFile) {
        // The writer records only fields inside the program, after the locator.
        const auto inside = [&](uint32_t offset, uint32_t size) {
            // 0 stands for a field that is not recorded. The other offsets come from the file, so
            // they are checked before FileSum zeroes them: a field over the locator would break
            // its rule that ranges do not overlap. The sum is taken in 64 bits, so a large offset
            // cannot wrap.
            return offset == 0 || (offset >= uint64_t(kLocatorOffset) + kLocatorSize && offset + uint64_t(size) <= sumsOffset);
        };
        if (!inside(record.checkSumOffset, SigningFields::kCheckSumSize) ||
            !inside(record.certificateEntryOffset, SigningFields::kCertificateEntrySize))
            return Refused(verdict, "the sums name header fields outside the program");
        fields.checkSumOffset = record.checkSumOffset;
        fields.certificateEntryOffset = record.certificateEntryOffset;
        // The header's checksum covers the file to its very end, signature included, so the scan
        // goes beyond the sums.
        end = uint64_t(fileSize);
    }
    // Built after `fields` is filled, as the zeroed ranges are fixed on construction. For version
    // 1 the fields stay 0, and neither this sum nor the checksum is fed.
    FileSum fileSum(fields);
    PeChecksum checksum(fields.checkSumOffset);
    if (!ScanFile(ansiPath, end, ranges, wholeFile ? &fileSum : nullptr, sumsOffset,
                  wholeFile && fields.checkSumOffset ? &checksum : nullptr))
        return Refused(verdict, "the file cannot be read to its end");

    if (block.backgroundSize > 0 && !background) {
        // Reported in place of a CRC mismatch, as there was nothing to sum. A package without a
        // background goes to the next branch, where the record has to hold 0.
        Fault(verdict, "background: " + std::to_string(block.backgroundSize) + " bytes at " +
                           std::to_string(backgroundOffset) + " lie outside the file");
    } else if ((background ? ranges[0].crc : 0) != record.backgroundCrc) {
        Fault(verdict, "background: CRC-32 mismatch");
    }
    for (int32_t i = 0; i < package.ChunkCount(); ++i) {
        // Relies on the record holding one CRC for each chunk of the table.
        const bool match = ranges[firstChunk + size_t(i)].crc == record.chunkCrcs[size_t(i)];
        const std::string line = ChunkLine(i, package.ChunkCount(), package.ChunkSize(i), match ? "CRC-32 ok" : "CRC-32 mismatch");
        if (match)
            verdict.lines.push_back(line);
        else
            Fault(verdict, line);
    }
    if (wholeFile)
        CheckWholeFile(verdict, ansiPath, head, record, sumsOffset, packageEnd, fileSum.Value(), checksum);
    // With a fault the summary is already set to the first one and must not be overwritten.
    if (verdict.sound) {
        const std::string chunks = Counted(package.ChunkCount(), "chunk");
        verdict.summary = wholeFile ? "integrity sums: all " + std::to_string(sumsOffset) +
                                          " bytes before them, the background and " + chunks + " match"
                                    : "integrity sums of version 1: the background and " + chunks +
                                          " match (the rest of the file is not covered)";
    }
    return std::move(verdict);
}

} // namespace

// The checks run from the outside in: each relies on what the ones before it established, and a
// failure ends the check, since offsets from a damaged head would make later findings meaningless.
InstallerVerdict CheckInstaller(const char* ansiPath)
{
    InstallerVerdict verdict;
    PackageFile::Head head;
    // The full depth is needed here: the chunk table alone would leave the product name and
    // `trailing` empty, and the sums are read from the latter.
    if (!PackageFile::ReadHead(ansiPath, InfoParseDepth::Everything, head))
        return Refused(verdict, "no readable package: the locator or the info block is damaged");
    // The installer's window then has no texts, and a package without a product name cannot say
    // where to install.
    if (head.fileSize <= kMinPackageFileSize)
        return Refused(verdict, "the file is too short to hold a package's texts");
    const InfoBlock& block = head.block;
    if (block.Text(InfoText::ProductName).empty())
        return Refused(verdict, "the info block names no product");
    const std::unique_ptr<PackageFile> package = PackageFile::Open(ansiPath);
    if (!package)
        return Refused(verdict, "the chunk table does not fit the file");
    // A plain package's installer counts three progress units per unpacked byte in a signed 32-bit
    // total; a large one's counts in 64 bits.
    const int64_t total = head.locator.TotalUnpacked();
    // Three units a byte fit a signed 32-bit total up to 715827882 bytes. The sign is tested
    // before the cast below, which would turn a negative total into a huge one.
    const uint64_t maxTotal = head.locator.Large() ? kMaxLargeUnpacked : kMaxPlainUnpacked;
    if (total < 0 || uint64_t(total) > maxTotal) {
        return Refused(verdict, "the locator's unpacked total " + std::to_string(total) + " is outside 0 to " +
                                    std::to_string(maxTotal));
    }

    IntegrityRecord record;
    const IntegrityState state = ReadIntegrity(block, record);
    // The flag is a second mark, kept apart from the sums, so that sums which were lost or
    // overwritten are not taken for a package that never had them.
    const bool announced = (head.locator.postInstallFlags & kFlagIntegritySums) != 0;
    switch (state) {
    case IntegrityState::Absent:
        if (!announced)
            return WithoutSums(verdict, head, *package);
        return Refused(verdict, "the locator announces integrity sums, but none follow the info block");
    case IntegrityState::NewerVersion:
        // The version is taken from the raw bytes, 4 bytes into the extension, rather than from
        // `record`.
        return Refused(verdict, "integrity sums of version " + std::to_string(bytes::ReadBE16(block.trailing.data() + 4)) +
                                    ", which this check does not know");
    case IntegrityState::Damaged:
        return Refused(verdict, "integrity sums damaged");
    case IntegrityState::Present:
        break;
    }
    // The flag promises whole-file sums, so version 1 behind it would quietly check less. Sums
    // without the flag are accepted in either version.
    if (announced && record.version != kIntegrityVersion)
        return Refused(verdict, "the locator announces integrity sums of version 2, but version 1 follows");
    return WithSums(verdict, ansiPath, head, *package, record);
}

// Stricter than CheckInstaller: the chunks also have to decode, which tells something even about a
// package without sums. `lines` is replaced, not added to, and carries the summary after the
// findings.
bool VerifyInstallerFile(const char* ansiPath, std::vector<std::string>& lines)
{
    const InstallerVerdict verdict = CheckInstaller(ansiPath);
    lines = verdict.lines;
    lines.push_back(verdict.summary);
    // Decoding is left out for a file already found damaged; the lines gathered so far say why.
    if (!verdict.sound)
        return false;
    const std::unique_ptr<PackageFile> package = PackageFile::Open(ansiPath);
    if (!package) {
        lines.push_back("the chunks cannot be opened");
        return false;
    }
    NoProgress silent;
    bool ok = true;
    int64_t unpacked = 0;
    const int32_t count = package->ChunkCount();
    // Goes on after a chunk that fails, so each chunk gets its line.
    for (int32_t i = 0; i < count; ++i) {
        const std::unique_ptr<PackageFile::ChunkReader> reader = package->OpenChunk(i);
        // With neither a buffer nor an output the decoded bytes go nowhere; just the result
        // counts. The null test comes first because a chunk may fail to open.
        const bool decodes =
            reader && DecodeChunk(reader->Header(), *reader, nullptr, nullptr, silent) == DecodeResult::Ok;
        const std::string name = "chunk " + std::to_string(i + 1) + " of " + std::to_string(count);
        lines.push_back(decodes ? name + " decodes to " + std::to_string(reader->Header().unpackedSize) + " bytes"
                                : name + " does not decode");
        if (decodes)
            unpacked += reader->Header().unpackedSize;
        // One failure stays a failure, whatever the later chunks give.
        ok = ok && decodes;
    }
    // The total only sizes the progress run; a wrong one is worth a note, not a refusal.
    if (ok && unpacked != package->Locator().TotalUnpacked()) {
        // Looked at only when every chunk decoded, since a failed one is missing from the sum and
        // would make the totals differ anyway.
        lines.push_back("note: the locator's unpacked total " + std::to_string(package->Locator().TotalUnpacked()) +
                        " differs from the chunks' " + std::to_string(unpacked));
    }
    return ok;
}

} // namespace package
