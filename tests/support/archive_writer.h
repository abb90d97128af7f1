// Writes the archive formats the engine reads, for tests and benchmarks:
// VTA archives (LZSS through the author tool's encoder), VT2 archives and the plain layout.
// Entries can carry lying fields, to build damaged archives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vrt::test {

// Big- and little-endian numbers appended to a byte string.
void PutBe16(std::string& out, uint32_t v);
void PutBe32(std::string& out, uint32_t v);
void PutLe32(std::string& out, uint32_t v);

// An LZSS stream written item by item, most significant bit first.
class LzssWriter {
 public:
  void Literal(uint8_t c);
  // Copies lengthField + 2 bytes from window position `position`.
  void Reference(uint8_t position, uint8_t lengthField);
  // Raw bits (for streams that end inside an item).
  void Bits(uint32_t value, int count);
  // The bytes; the last byte is padded with zero bits.
  std::string Finish() const;

 private:
  std::vector<bool> bits_;
};

// A stream that decodes to `plain` (the author tool's encoder).
std::string LzssEncode(const std::string& plain);

struct VtaItem {
  std::string name;  // Shift-JIS, as stored
  std::string data;  // the stored bytes
  uint8_t kind = 0;
  // Unless set: the unpacked length is the data's size, the offset where
  // the data lie, the stored length the data's size.
  std::optional<uint32_t> unpackedLength, offset, storedLength;
};
// A stored (kind 0) and an LZSS (kind 2) entry of the given contents.
VtaItem Stored(const std::string& name, const std::string& contents);
VtaItem Packed(const std::string& name, const std::string& contents);

// A VTA archive: `prefix` ignored bytes, the directory, the data.
std::string VtaArchive(const std::vector<VtaItem>& items, const std::string& prefix = "");

struct NamedBytes {
  std::string name;
  std::string data;
};
// A VT2 archive: the directory, 'e', the data in order.
std::string Vt2Archive(const std::vector<NamedBytes>& items);
// The plain layout of kelbarix.dll registrations.
std::string PlainArchive(const std::vector<NamedBytes>& items);

}  // namespace vrt::test
