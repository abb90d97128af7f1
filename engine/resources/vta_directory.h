// The directory of a VTA archive and the index built from the directories
// of all VTA archives. These work on bytes (ByteStream), not on the engine,
// so that the benchmarks and the fuzz targets use them directly.
//
// Layout (big-endian), after 0 to 3 ignored prefix bytes:
//   count (2), data start (4), then `count` entries back to back:
//   name (at most 255 bytes, NUL-ended; '\' between folders),
//   kind (1), offset from data start (4), stored length (4),
//   unpacked length (4).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "resources/byte_stream.h"

namespace vrt {

constexpr size_t kMaxArchiveNameBytes = 255;

struct VtaEntry {
  std::string name;  // as stored
  uint8_t kind = 0;
  uint64_t position = 0;  // data start + offset, relative to the archive base
  uint32_t storedLength = 0;
  uint32_t unpackedLength = 0;
  // Whether the position can be given as the 32 bits every reader of an
  // entry takes. One that cannot (data start + offset beyond 4 GiB) lies
  // beyond any archive: such an entry is passed over as if absent.
  bool Readable() const { return position <= UINT32_MAX; }
};

enum class DirectoryEnd : uint8_t {
  Complete,  // every entry was read
  Stopped,   // the callback asked to stop
  Damaged,   // the archive ends inside its header or an entry, or a name is too long
};

// Reads the directory from `in` (at the start of the archive file), calling
// onEntry(const VtaEntry&) for each entry in order; onEntry returns false to
// stop. A name longer than 255 bytes is outside the format: the directory is
// refused from that entry on as if the archive ended inside it (the entries
// before it stand).
template <typename OnEntry>
DirectoryEnd ReadVtaDirectory(ByteStream& in, int prefixBytes, OnEntry&& onEntry) {
  uint16_t count = 0;
  uint32_t dataStart = 0;
  if (!in.Skip(static_cast<size_t>(prefixBytes)) || !in.Be16(count) || !in.Be32(dataStart))
    return DirectoryEnd::Damaged;
  VtaEntry entry;
  uint8_t fields[13];
  for (uint32_t i = 0; i < count; ++i) {
    if (in.ReadText(0, kMaxArchiveNameBytes, entry.name) != ByteStream::Text::Ended ||
        !in.Bytes(fields, sizeof(fields)))
      return DirectoryEnd::Damaged;
    auto be32 = [&](int at) {
      return uint32_t{fields[at]} << 24 | uint32_t{fields[at + 1]} << 16 |
             uint32_t{fields[at + 2]} << 8 | fields[at + 3];
    };
    entry.kind = fields[0];
    entry.position = uint64_t{dataStart} + be32(1);
    entry.storedLength = be32(5);
    entry.unpackedLength = be32(9);
    if (!onEntry(static_cast<const VtaEntry&>(entry))) return DirectoryEnd::Stopped;
  }
  return DirectoryEnd::Complete;
}

// The name form both lookups compare: '/' turned into '\', ASCII letters
// lower-cased (not the second byte of a two-byte character), cut at a NUL.
std::string ArchiveQueryName(std::string_view sjisName);

// The entries of the VTA archives by name: 256 buckets, each a list in the
// order of insertion. A lookup returns the first entry of its bucket with
// the name, so of two entries with the same name the one added first wins.
class ArchiveIndex {
 public:
  struct Entry {
    std::string name;     // lower-cased
    uint8_t archive = 0;  // 0 arc.vta, 1-9 arcN.vta, 10 the additional folder's arc.vta
    uint8_t kind = 0;
    uint32_t position = 0;
    uint32_t storedLength = 0;
    uint32_t unpackedLength = 0;
  };

  // The bucket of a lower-cased name: the sum of each byte times its
  // position (counting from 0), modulo 256.
  static uint8_t Bucket(std::string_view name);

  // Adds an entry under its name lower-cased.
  void Add(const VtaEntry& entry, uint8_t archive);
  // The entry of a name already in ArchiveQueryName form, or null.
  const Entry* Find(std::string_view queryName) const;
  size_t size() const { return entries_.size(); }

  // Adds every readable entry of the archive's directory. False when the
  // archive ends inside its header or an entry (what was read stays).
  bool AddArchive(ByteStream& in, int prefixBytes, uint8_t archive);

 private:
  // A bucket holds the entries' numbers with a second hash of their names,
  // so that walking a long bucket compares names only when the hashes match.
  struct Slot {
    uint32_t hash;
    uint32_t entry;
  };
  std::vector<Entry> entries_;
  std::array<std::vector<Slot>, 256> buckets_;
};

}  // namespace vrt
