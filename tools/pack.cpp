/*
 * Builds VTA and VT2 archives from files in memory, takes them apart again, and applies the
 * one-byte scramble. PackEntry chooses each file's kind (stored, SPB or LZSS) by trying the
 * encoders and comparing sizes. VtaArchive then lays out the count, the data start, the directory
 * and the data, so every entry must be packed before the archive is built. The unpack side reads a
 * whole directory through the resources readers, keeps only the duplicate the engine would read,
 * and checks the bounds of each entry before decoding it. Every refusal is a PackError with a
 * UTF-8 message.
 */
#include "pack.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "graphics/decoders.h"
#include "lzss_encode.h"
#include "platform/encoding.h"
#include "resources/archives.h"
#include "resources/byte_stream.h"
#include "resources/vt2_directory.h"
#include "resources/vta_directory.h"
#include "script/script_files.h"

namespace vrt::tools {
namespace {

// A VTA archive counts its entries in a two-byte big-endian field (PutBe width 2 in VtaArchive),
// so 65535 is the most it can hold.
constexpr size_t kMaxEntries = 0xFFFF;

// The name for a message: the Shift-JIS bytes as UTF-8.
std::string Shown(const std::string& sjisName) {
  // Bytes that are not Shift-JIS are escaped rather than refused, so a message can always name the
  // file.
  return SjisToUtf8(sjisName, BadBytes::Escape);
}

// Writes the low `width` bytes of value, most significant first: PutBe(out, 0x0102, 2) appends 01
// 02, and width 4 gives the directory's 32-bit fields.
void PutBe(Bytes& out, uint32_t value, int width) {
  for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
    out.push_back(static_cast<uint8_t>(value >> shift));
}

// The little-endian form the VT2 format uses: 0x0102 appends 02 01 00 00.
void PutLe32(Bytes& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The length is measured in Shift-JIS bytes, the form both directories store.
void CheckNameLength(const std::string& name) {
  if (name.size() > kMaxArchiveNameBytes)
    throw PackError("name longer than 255 bytes (" + std::to_string(name.size()) +
                    " bytes in Shift-JIS): " + Shown(name));
}

// Every offset and length in both directories is 32 bits; callers keep sums in uint64_t so that an
// overflow is caught here instead of wrapping.
uint32_t Fits32(uint64_t value, const char* what) {
  if (value > UINT32_MAX)
    throw PackError(std::string(what) + " beyond 4 GiB: the archive would be too large");
  return static_cast<uint32_t>(value);
}

// The pixels alone: the padding at the end of each row is no part of the
// picture (a BMP file may hold anything there).
bool SamePixels(const Surface& a, const Surface& b) {
  // The row length is Width*3 because SpbOfBmp passes only 24-bit pictures here, and both pictures
  // must have the same bit count.
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.BitCount() != b.BitCount())
    return false;
  const size_t rowBytes = static_cast<size_t>(a.Width()) * 3;
  for (int y = 0; y < a.Height(); ++y)
    if (!std::equal(a.Row(y), a.Row(y) + rowBytes, b.Row(y))) return false;
  return true;
}

// The bytes of an entry, or a refusal when they lie beyond the archive.
std::span<const uint8_t> EntryBytes(std::span<const uint8_t> archive, uint64_t at, uint64_t length,
                                    const std::string& name) {
  // The test is written as length > size - at, after at <= size, so it cannot overflow: in a
  // 100-byte archive, at 90 with length 20 is refused because 20 > 10.
  if (at > archive.size() || length > archive.size() - at)
    throw PackError("the data of " + Shown(name) + " lie beyond the end of the archive");
  return archive.subspan(static_cast<size_t>(at), static_cast<size_t>(length));
}

// Stored entries are read for their unpacked length and packed ones for their stored length.
// Positions count from after the prefix bytes, so the prefix is added back. Kind 1 is decoded as
// SPB and written out again as a BMP file.
UnpackedFile DecodeVtaEntry(std::span<const uint8_t> archive, int prefixBytes,
                            const VtaEntry& entry) {
  UnpackedFile file{entry.name, {}, 0};
  const auto stored =
      EntryBytes(archive, uint64_t(prefixBytes) + entry.position,
                 entry.kind == 0 ? entry.unpackedLength : entry.storedLength, entry.name);
  if (entry.kind == 0) {
    file.bytes.assign(stored.begin(), stored.end());
  } else if (entry.kind == 1) {
    Surface picture;
    if (!DecodeSpb(stored, picture))
      throw PackError("the packed bitmap " + Shown(entry.name) + " does not decode");
    file.bytes = EncodeBmp(picture);
  } else {
    // The engine reads every other kind as LZSS.
    file.bytes.resize(entry.unpackedLength);
    // LzssDecode returns how many bytes it produced. A stream stated as 100 bytes that yields 96
    // gives shortBy 4, and the file is cut to 96 bytes instead of being refused.
    const size_t got = LzssDecode(stored, file.bytes);
    file.shortBy = file.bytes.size() - got;
    file.bytes.resize(got);
  }
  return file;
}

}  // namespace

bool IsBmpName(const std::string& name) {
  // Only the last four bytes are compared, lowered in ASCII, so "A.BMP" matches.
  return name.size() >= 4 && AsciiLowerAll(name.substr(name.size() - 4)) == ".bmp";
}

std::optional<Bytes> SpbOfBmp(std::span<const uint8_t> bmp) {
  Surface picture;
  // Only an uncompressed 24-bit picture goes to SPB, and 54 bytes is the size of the two standard
  // BMP headers. Any other BMP gives nullopt, and PackEntry falls back to LZSS.
  if (bmp.size() < 54 || !DecodeBmp(bmp, picture) || picture.BitCount() != 24 ||
      picture.info.compression != 0)
    return std::nullopt;
  Bytes spb = EncodeSpb(picture);
  Surface back;
  // The SPB stream is decoded again and compared pixel by pixel, so an encoding that would change
  // the picture is never used.
  if (spb.empty() || !DecodeSpb(spb, back) || !SamePixels(picture, back)) return std::nullopt;
  return spb;
}

PackedEntry PackEntry(const SourceFile& file, PackMode mode) {
  // The entry starts out stored. The branches below replace only kind and data, so unpackedLength
  // stays the source file's size.
  PackedEntry entry{file.name, 0, file.bytes, Fits32(file.bytes.size(), "a file")};
  const bool bmp = IsBmpName(file.name);
  std::optional<Bytes> spb;
  if (bmp && (mode == PackMode::Spb || mode == PackMode::Auto)) spb = SpbOfBmp(file.bytes);
  std::optional<Bytes> lzss;
  // LZSS is made in Lzss and Auto modes, and in Spb mode only for a BMP that SPB refused. Store
  // mode never encodes.
  const bool wantLzss =
      mode == PackMode::Lzss || mode == PackMode::Auto || (mode == PackMode::Spb && bmp && !spb);
  if (wantLzss) lzss = LzssEncode(file.bytes);

  // In Spb mode an SPB stream always wins. In Auto mode, where an LZSS stream always exists, SPB
  // wins ties: SPB 900 bytes against LZSS 950 gives kind 1.
  if (spb && (mode == PackMode::Spb || spb->size() <= lzss->size())) {
    entry.kind = 1;
    entry.data = std::move(*spb);
  } else if (lzss && (bmp || mode != PackMode::Auto || lzss->size() < file.bytes.size())) {
    entry.kind = 2;
    entry.data = std::move(*lzss);
  }
  return entry;
}

Bytes VtaArchive(const std::vector<PackedEntry>& entries, int prefixBytes) {
  if (entries.size() > kMaxEntries)
    throw PackError("more than 65535 files (" + std::to_string(entries.size()) +
                    "): a VTA archive holds at most 65535");
  Bytes directory;
  // Each record holds the name, a zero byte, the kind, the data offset, the stored size and the
  // unpacked length. Offsets are relative to the data start, so the directory can be built before
  // its own size is known.
  uint64_t offset = 0;
  for (const PackedEntry& entry : entries) {
    CheckNameLength(entry.name);
    directory.insert(directory.end(), entry.name.begin(), entry.name.end());
    directory.push_back(0);
    directory.push_back(entry.kind);
    PutBe(directory, Fits32(offset, "data"), 4);
    PutBe(directory, Fits32(entry.data.size(), "an entry"), 4);
    PutBe(directory, entry.unpackedLength, 4);
    offset += entry.data.size();
  }
  Bytes out(static_cast<size_t>(prefixBytes), 0);
  PutBe(out, static_cast<uint32_t>(entries.size()), 2);
  // The data start counts from after the prefix: 2 bytes of count, 4 of data start, then the
  // directory. One entry named "a" makes a 15-byte record, so the data start is 21.
  const uint64_t dataStart = 6 + directory.size();
  // The check is made on the sum, so the end of the last entry must also fit in 32 bits.
  Fits32(dataStart + offset, "data");
  PutBe(out, static_cast<uint32_t>(dataStart), 4);
  out.insert(out.end(), directory.begin(), directory.end());
  for (const PackedEntry& entry : entries)
    out.insert(out.end(), entry.data.begin(), entry.data.end());
  return out;
}

Bytes Vt2Archive(const std::vector<SourceFile>& files) {
  Bytes directory;
  uint64_t total = 0;
  for (const SourceFile& file : files) {
    // A quote ends the name in the directory, so a name that holds one cannot be stored.
    if (file.name.find('"') != std::string::npos)
      throw PackError("name with a double quote, which a VT2 directory cannot hold: " +
                      Shown(file.name));
    CheckNameLength(file.name);
    directory.push_back('"');
    directory.insert(directory.end(), file.name.begin(), file.name.end());
    directory.push_back('"');
    PutLe32(directory, Fits32(file.bytes.size(), "a file"));
    total += file.bytes.size();
  }
  directory.push_back('e');
  // The leading 32-bit field is the absolute offset of the first file's data: 4 for the field
  // itself plus the directory. One file "a" gives 4 + 7 + 1 = 12. No offsets are stored, so the
  // data follow in directory order.
  const uint64_t first = 4 + directory.size();
  Fits32(first + total, "data");
  Bytes out;
  PutLe32(out, static_cast<uint32_t>(first));
  out.insert(out.end(), directory.begin(), directory.end());
  for (const SourceFile& file : files) out.insert(out.end(), file.bytes.begin(), file.bytes.end());
  return out;
}

std::vector<UnpackedFile> UnpackVta(std::span<const uint8_t> archive, int prefixBytes) {
  std::vector<VtaEntry> entries;
  ByteStream in(archive);
  // The callback returns true to go on reading. All entries are collected first, so the whole
  // directory is checked before any data are decoded.
  const DirectoryEnd end = ReadVtaDirectory(in, prefixBytes, [&](const VtaEntry& entry) {
    entries.push_back(entry);
    return true;
  });
  if (end != DirectoryEnd::Complete)
    throw PackError(
        "not a VTA archive with " + std::to_string(prefixBytes) +
        " prefix bytes: the directory ends early or holds a name longer than 255 bytes (after " +
        std::to_string(entries.size()) + " entries)");
  // Of entries with the same name the engine reads the first.
  std::unordered_set<std::string> seen;
  std::vector<UnpackedFile> files;
  for (const VtaEntry& entry : entries) {
    // Names are compared after ArchiveQueryName. The insert succeeds only for the first of each
    // such name, so later duplicates are skipped without being decoded.
    if (seen.insert(ArchiveQueryName(entry.name)).second)
      files.push_back(DecodeVtaEntry(archive, prefixBytes, entry));
  }
  return files;
}

std::vector<UnpackedFile> UnpackVt2(std::span<const uint8_t> archive) {
  std::vector<Vt2Entry> entries;
  ByteStream in(archive);
  const Vt2End end = ReadVt2Directory(in, [&](const Vt2Entry& entry) { entries.push_back(entry); });
  if (end != Vt2End::Complete)
    throw PackError("not a VT2 archive: its directory is broken (after " +
                    std::to_string(entries.size()) + " entries)");
  // Of entries with the same name (letter case aside) the engine reads the
  // last.
  std::unordered_map<std::string, size_t> last;
  // The first pass records the last index of each folded name. The second pass keeps an entry only
  // at that index, so the output stays in directory order.
  for (size_t i = 0; i < entries.size(); ++i) last[FoldAsciiCase(entries[i].name)] = i;
  std::vector<UnpackedFile> files;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Vt2Entry& entry = entries[i];
    if (last[FoldAsciiCase(entry.name)] != i) continue;
    // VT2 positions are absolute offsets in the file, so no prefix is added, unlike VTA.
    const auto bytes = EntryBytes(archive, entry.position, entry.size, entry.name);
    files.push_back({entry.name, Bytes(bytes.begin(), bytes.end()), 0});
  }
  return files;
}

uint8_t ScrambleKey(ScrambleKind kind) {
  // Csv shares the Dat key; only Zat has its own.
  return kind == ScrambleKind::Zat ? kZatKey : kDatKey;
}

void Scramble(std::span<uint8_t> bytes, ScrambleKind kind) {
  const uint8_t key = ScrambleKey(kind);
  for (uint8_t& b : bytes) b ^= key;
}

}  // namespace vrt::tools
