/*
 * Normalizes archive names and keeps the VTA index: Add stores each entry and files its number in
 * the bucket of its normalized name with an FNV-1a hash, Find recomputes both and compares names
 * only on a hash match, and AddArchive drives ReadVtaDirectory into Add.
 */
#include "resources/vta_directory.h"

#include "platform/encoding.h"

namespace vrt {
namespace {

struct NameHash {
  uint8_t bucket;
  uint32_t hash;  // FNV-1a
};

NameHash HashName(std::string_view name) {
  uint32_t sum = 0, hash = 2166136261u;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto b = static_cast<uint8_t>(name[i]);
    // The bucket sum wraps and only its low 8 bits are kept, e.g. "ab" gives 97*0 + 98*1 = 98.
    sum += b * static_cast<uint32_t>(i);
    hash = (hash ^ b) * 16777619u;
  }
  return {static_cast<uint8_t>(sum), hash};
}

}  // namespace

std::string ArchiveQueryName(std::string_view sjisName) {
  // A name without a NUL is kept whole, since find returns npos.
  std::string name = FoldAsciiCase(sjisName.substr(0, sjisName.find('\0')));
  for (char& c : name)
    if (c == '/') c = '\\';
  return name;
}

uint8_t ArchiveIndex::Bucket(std::string_view name) {
  return HashName(name).bucket;
}

void ArchiveIndex::Add(const VtaEntry& entry, uint8_t archive) {
  Entry stored;
  stored.name = ArchiveQueryName(entry.name);
  stored.archive = archive;
  stored.kind = entry.kind;
  stored.position = static_cast<uint32_t>(entry.position);
  stored.storedLength = entry.storedLength;
  stored.unpackedLength = entry.unpackedLength;
  const NameHash h = HashName(stored.name);
  // The slot takes the index the entry is about to get, so it is read before the push_back.
  buckets_[h.bucket].push_back({h.hash, static_cast<uint32_t>(entries_.size())});
  entries_.push_back(std::move(stored));
}

const ArchiveIndex::Entry* ArchiveIndex::Find(std::string_view queryName) const {
  const NameHash h = HashName(queryName);
  for (const Slot& slot : buckets_[h.bucket]) {
    if (slot.hash != h.hash) continue;
    const Entry& entry = entries_[slot.entry];
    if (entry.name == queryName) return &entry;
  }
  return nullptr;
}

bool ArchiveIndex::AddArchive(ByteStream& in, int prefixBytes, uint8_t archive) {
  const DirectoryEnd end = ReadVtaDirectory(in, prefixBytes, [&](const VtaEntry& entry) {
    if (entry.Readable()) Add(entry, archive);
    // The callback never asks to stop, so the directory is read to its end or to the first damage,
    // and unreadable entries are left out.
    return true;
  });
  return end == DirectoryEnd::Complete;
}

}  // namespace vrt
