// What the author tool makes and takes apart: VTA and VT2 archives, the
// kind each file is packed as, and the one-byte scrambling of compiled
// scripts and CSV files. Everything works on bytes in memory; the folder
// walks and file writes are in pack_files.h.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace vrt::tools {

// A refused input or a failed operation; the message says which and why
// (UTF-8, for the author).
class PackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using Bytes = std::vector<uint8_t>;

// A file to pack: its archive name (Shift-JIS, '\' between folders) and
// its bytes.
struct SourceFile {
  std::string name;
  Bytes bytes;
};

// How `vta` packs files.
enum class PackMode : uint8_t {
  Auto,   // BMP: SPB or LZSS, the smaller; others: LZSS when smaller, else stored
  Store,  // every file stored
  Lzss,   // every file LZSS
  Spb,    // 24-bit BMP: SPB; other BMP: LZSS; others stored
};

// One entry as the archive holds it.
struct PackedEntry {
  std::string name;
  uint8_t kind = 0;  // 0 stored, 1 SPB, 2 LZSS
  Bytes data;
  uint32_t unpackedLength = 0;  // the file's size (for SPB, the BMP file's)
};

// Whether the name is that of a BMP file (the extension, any letter case):
// the engine reads those from a VTA archive only packed.
bool IsBmpName(const std::string& name);

// The SPB stream of a 24-bit uncompressed BMP file, when decoding it gives
// back exactly the pixels the engine reads from the BMP; nothing otherwise.
std::optional<Bytes> SpbOfBmp(std::span<const uint8_t> bmp);

PackedEntry PackEntry(const SourceFile& file, PackMode mode);

// A VTA archive: `prefixBytes` zero bytes, the count, the data start, the
// directory, the data. Refuses names longer than 255 bytes, more than
// 65535 entries and data beyond 4 GiB.
Bytes VtaArchive(const std::vector<PackedEntry>& entries, int prefixBytes);

// A VT2 archive of the files, uncompressed. Refuses names with a double
// quote or longer than 255 bytes, and data beyond 4 GiB.
Bytes Vt2Archive(const std::vector<SourceFile>& files);

// An unpacked entry: its name as stored and its decoded bytes (SPB entries
// as 24-bit BMP files). `shortBy` counts the bytes an LZSS stream failed to
// give of its stated length (0 when complete).
struct UnpackedFile {
  std::string name;
  Bytes bytes;
  uint64_t shortBy = 0;
};
// Every entry of a VTA archive in directory order; of entries whose names
// differ only in ASCII letter case or slashes, only the first, which the
// engine reads. Refuses a damaged directory, entries whose data lie beyond
// the file, and SPB entries that do not decode.
std::vector<UnpackedFile> UnpackVta(std::span<const uint8_t> archive, int prefixBytes);
// Every entry of a VT2 archive in directory order; of entries whose names
// differ only in ASCII letter case only the last, which the engine reads.
// The same refusals.
std::vector<UnpackedFile> UnpackVt2(std::span<const uint8_t> archive);

// The scrambling keys: compiled scripts vtcode.zat and vtcode.dat, and the
// scrambled CSV files (the key of vtcode.dat).
enum class ScrambleKind : uint8_t { Zat, Dat, Csv };
uint8_t ScrambleKey(ScrambleKind kind);
// Scrambling is an exclusive-or with the key, so it also undoes itself.
void Scramble(std::span<uint8_t> bytes, ScrambleKind kind);

}  // namespace vrt::tools
