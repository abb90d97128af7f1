#include "support/archive_writer.h"

#include <array>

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

void LzssWriter::Bits(uint32_t value, int count) {
  for (int i = count - 1; i >= 0; --i) bits_.push_back((value >> i & 1) != 0);
}

void LzssWriter::Literal(uint8_t c) {
  Bits(1, 1);
  Bits(c, 8);
}

void LzssWriter::Reference(uint8_t position, uint8_t lengthField) {
  Bits(0, 1);
  Bits(position, 8);
  Bits(lengthField, 4);
}

std::string LzssWriter::Finish() const {
  std::string out((bits_.size() + 7) / 8, '\0');
  for (size_t i = 0; i < bits_.size(); ++i)
    if (bits_[i]) out[i / 8] = static_cast<char>(out[i / 8] | 0x80 >> (i % 8));
  return out;
}

std::string LzssEncode(const std::string& plain) {
  // The decoder's window, followed as it will be during decoding.
  std::array<uint8_t, 256> window;
  window.fill(0x20);
  for (size_t i = 239; i < 256; ++i) window[i] = 0;
  uint8_t w = 239;
  LzssWriter writer;
  size_t i = 0;
  while (i < plain.size()) {
    const size_t most = std::min<size_t>(17, plain.size() - i);
    size_t bestLength = 0;
    int bestPosition = 0;
    for (int p = 0; p < 256; ++p) {
      size_t j = 0;
      for (; j < most; ++j) {
        // A byte this copy wrote already is read back from the output.
        const uint8_t q = static_cast<uint8_t>(p + j);
        const uint8_t k = static_cast<uint8_t>(q - w);
        const uint8_t c = k < j ? static_cast<uint8_t>(plain[i + k]) : window[q];
        if (c != static_cast<uint8_t>(plain[i + j])) break;
      }
      if (j > bestLength) {
        bestLength = j;
        bestPosition = p;
      }
    }
    const size_t length = bestLength >= 2 ? bestLength : 1;
    if (length == 1)
      writer.Literal(static_cast<uint8_t>(plain[i]));
    else
      writer.Reference(static_cast<uint8_t>(bestPosition), static_cast<uint8_t>(length - 2));
    for (size_t j = 0; j < length; ++j) window[w++] = static_cast<uint8_t>(plain[i + j]);
    i += length;
  }
  return writer.Finish();
}

VtaItem Stored(const std::string& name, const std::string& contents) {
  VtaItem item;
  item.name = name;
  item.data = contents;
  return item;
}

VtaItem Packed(const std::string& name, const std::string& contents) {
  VtaItem item;
  item.name = name;
  item.data = LzssEncode(contents);
  item.kind = 2;
  item.unpackedLength = static_cast<uint32_t>(contents.size());
  return item;
}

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
