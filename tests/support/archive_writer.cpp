/*
 * Builds test inputs in the engine's archive formats, plus hand-made LZSS bit streams. Each
 * archive builder appends one directory entry per item and the item's bytes to a data block, then
 * puts a header in front and joins header, directory and data. An entry's offset is therefore the
 * data size before that item, and VtaItem fields left unset fall back to these derived values.
 */
#include "support/archive_writer.h"

#include "lzss_encode.h"

namespace vrt::test {

void PutBe16(std::string& out, uint32_t v) {
  out += static_cast<char>(v >> 8 & 0xFF);
  out += static_cast<char>(v & 0xFF);
}

void PutBe32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift & 0xFF);
}

void PutLe32(std::string& out, uint32_t v) {
  for (int shift = 0; shift <= 24; shift += 8) out += static_cast<char>(v >> shift & 0xFF);
}

// Pushes the bits most significant first, e.g. value 5 with count 4 pushes 0, 1, 0, 1.
void LzssWriter::Bits(uint32_t value, int count) {
  for (int i = count - 1; i >= 0; --i) bits_.push_back((value >> i & 1) != 0);
}

// A literal takes 9 bits: a 1 flag, then the byte.
void LzssWriter::Literal(uint8_t c) {
  Bits(1, 1);
  Bits(c, 8);
}

// A reference takes 13 bits: a 0 flag, an 8-bit position and a 4-bit length field.
void LzssWriter::Reference(uint8_t position, uint8_t lengthField) {
  Bits(0, 1);
  Bits(position, 8);
  Bits(lengthField, 4);
}

// Packs the bits from each byte's top bit down; the last byte is padded with zero bits, so 9 bits
// give 2 bytes.
std::string LzssWriter::Finish() const {
  std::string out((bits_.size() + 7) / 8, '\0');
  for (size_t i = 0; i < bits_.size(); ++i)
    if (bits_[i]) out[i / 8] = static_cast<char>(out[i / 8] | 0x80 >> (i % 8));
  return out;
}

std::string LzssEncode(const std::string& plain) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(plain.data());
  const std::vector<uint8_t> stream = tools::LzssEncode({bytes, plain.size()});
  return std::string(stream.begin(), stream.end());
}

VtaItem Stored(const std::string& name, const std::string& contents) {
  VtaItem item;
  item.name = name;
  item.data = contents;
  return item;
}

// The unpacked length is the size before encoding, while the stored length defaults to the encoded
// size.
VtaItem Packed(const std::string& name, const std::string& contents) {
  VtaItem item;
  item.name = name;
  item.data = LzssEncode(contents);
  item.kind = 2;
  item.unpackedLength = static_cast<uint32_t>(contents.size());
  return item;
}

// Each entry takes its name's length plus 14 bytes. The 6 in the header field counts the count and
// length fields but not the prefix: one item "a" gives a 15-byte directory and a field of 21.
std::string VtaArchive(const std::vector<VtaItem>& items, const std::string& prefix) {
  std::string directory, data;
  for (const VtaItem& item : items) {
    directory += item.name;
    directory += '\0';
    directory += static_cast<char>(item.kind);
    PutBe32(directory, item.offset.value_or(static_cast<uint32_t>(data.size())));
    PutBe32(directory, item.storedLength.value_or(static_cast<uint32_t>(item.data.size())));
    PutBe32(directory, item.unpackedLength.value_or(static_cast<uint32_t>(item.data.size())));
    data += item.data;
  }
  std::string out = prefix;
  PutBe16(out, static_cast<uint32_t>(items.size()));
  PutBe32(out, static_cast<uint32_t>(6 + directory.size()));
  return out + directory + data;
}

// The leading field counts its own 4 bytes plus the directory, so it is the position where the
// data starts.
std::string Vt2Archive(const std::vector<NamedBytes>& items) {
  std::string directory, data;
  for (const NamedBytes& item : items) {
    directory += '"' + item.name + '"';
    PutLe32(directory, static_cast<uint32_t>(item.data.size()));
    data += item.data;
  }
  directory += 'e';
  std::string out;
  PutLe32(out, static_cast<uint32_t>(4 + directory.size()));
  return out + directory + data;
}

std::string PlainArchive(const std::vector<NamedBytes>& items) {
  std::string directory, data;
  for (const NamedBytes& item : items) {
    directory += item.name;
    directory += '\0';
    PutBe32(directory, static_cast<uint32_t>(data.size()));
    PutBe32(directory, static_cast<uint32_t>(item.data.size()));
    data += item.data;
  }
  std::string out;
  PutBe16(out, static_cast<uint32_t>(items.size()));
  PutBe32(out, static_cast<uint32_t>(6 + directory.size()));
  return out + directory + data;
}

}  // namespace vrt::test
