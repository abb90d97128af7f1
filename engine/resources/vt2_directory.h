// The directory of a VT2 archive (00.vt2 ... 99.vt2) and the index of all
// of them. Like the VTA directory, these work on bytes only.
//
// Layout (little-endian): first data position (4); then entries, each a
// double quote, the name (any byte but a double quote), a double quote and
// the size (4); then the letter 'e'. The entries' data follow each other
// from the first data position on, in directory order, uncompressed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "resources/byte_stream.h"
#include "resources/vta_directory.h"

namespace vrt {

struct Vt2Entry {
  std::string name;       // as stored
  uint64_t position = 0;  // from the start of the file
  uint32_t size = 0;
  // As for VTA entries: a position beyond 32 bits lies beyond any archive.
  bool Readable() const { return position <= UINT32_MAX; }
};

enum class Vt2End : uint8_t {
  Complete,  // the end mark 'e' was read
  Broken,    // a byte other than '"' or 'e' where an entry starts, or the
             // file ends inside the header, a name or a size
};

// Reads the directory from `in` (at the start of the file), calling
// onEntry(const Vt2Entry&) for each entry. A name longer than 255 bytes is
// outside the format: the directory is taken to end there, as at the end
// mark (the entries before it stand, the rest of this file is not read).
template <typename OnEntry>
Vt2End ReadVt2Directory(ByteStream& in, OnEntry&& onEntry) {
  uint32_t first = 0;
  if (!in.Le32(first)) return Vt2End::Broken;
  Vt2Entry entry;
  uint64_t running = first;
  for (;;) {
    uint8_t start = 0;
    if (!in.U8(start)) return Vt2End::Broken;
    if (start == 'e') return Vt2End::Complete;
    if (start != '"') return Vt2End::Broken;
    switch (in.ReadText('"', kMaxArchiveNameBytes, entry.name)) {
      case ByteStream::Text::Ended:
        break;
      case ByteStream::Text::TooLong:
        return Vt2End::Complete;
      case ByteStream::Text::StreamEnd:
        return Vt2End::Broken;
    }
    if (!in.Le32(entry.size)) return Vt2End::Broken;
    entry.position = running;
    running += entry.size;
    onEntry(static_cast<const Vt2Entry&>(entry));
  }
}

// The VT2 entries by lower-cased name; an entry added later replaces an
// earlier one of the same name (so 99.vt2 wins over 00.vt2).
class Vt2Index {
 public:
  struct Record {
    uint8_t archive = 0;  // 0-99: NN.vt2
    uint32_t position = 0;
    uint32_t size = 0;
  };

  // Adds every readable entry of the file's directory.
  Vt2End AddArchive(ByteStream& in, uint8_t archive);
  // The name's first 255 bytes in ArchiveQueryName form.
  std::optional<Record> Find(std::string_view sjisName) const;
  size_t size() const { return records_.size(); }

 private:
  std::unordered_map<std::string, Record> records_;
};

}  // namespace vrt
