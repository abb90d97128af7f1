/*
 * Builds the VT2 lookup: AddArchive feeds each readable directory entry into a map keyed by its
 * ArchiveQueryName form, so a later archive replaces an earlier same-name record, and Find
 * normalizes the query the same way.
 */
#include "resources/vt2_directory.h"

#include "platform/encoding.h"

namespace vrt {

Vt2End Vt2Index::AddArchive(ByteStream& in, uint8_t archive) {
  return ReadVt2Directory(in, [&](const Vt2Entry& entry) {
    if (!entry.Readable()) return;
    records_.insert_or_assign(ArchiveQueryName(entry.name),
                              Record{archive, static_cast<uint32_t>(entry.position), entry.size});
  });
}

std::optional<Vt2Index::Record> Vt2Index::Find(std::string_view sjisName) const {
  const auto found = records_.find(ArchiveQueryName(sjisName.substr(0, kMaxArchiveNameBytes)));
  if (found == records_.end()) return std::nullopt;
  return found->second;
}

}  // namespace vrt
