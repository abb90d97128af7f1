// Fuzz target: the VTA directory reader and the index built from it. The
// first input byte chooses the prefix bytes (0-3), the rest is the archive.
// Besides crashes and sanitizer reports, a disagreement is a fault:
// - the directory read from memory and read through the file buffer yield
//   the same entries and the same end;
// - the index holds every readable entry, and finds for each the first
//   entry added under its lower-cased name.
//
// Built with -fsanitize=fuzzer as vrt_vta_directory_fuzz, and with
// replay_main.cpp as vrt_vta_directory_fuzz_replay.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "resources/vta_directory.h"

namespace {

using vrt::ByteStream;
using vrt::DirectoryEnd;
using vrt::VtaEntry;

void Check(bool ok) {
  if (!ok) std::abort();
}

std::vector<VtaEntry> ReadAll(ByteStream& in, int prefix, DirectoryEnd& end) {
  std::vector<VtaEntry> entries;
  end = vrt::ReadVtaDirectory(in, prefix, [&](const VtaEntry& e) {
    Check(e.name.size() <= vrt::kMaxArchiveNameBytes);
    Check(e.name.find('\0') == std::string::npos);
    entries.push_back(e);
    return true;
  });
  return entries;
}

bool SameEntry(const VtaEntry& a, const VtaEntry& b) {
  return a.name == b.name && a.kind == b.kind && a.position == b.position &&
         a.storedLength == b.storedLength && a.unpackedLength == b.unpackedLength;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int prefix = data[0] & 3;
  const std::span<const uint8_t> archive(data + 1, size - 1);

  DirectoryEnd memoryEnd, fileEnd;
  ByteStream memory(archive);
  const std::vector<VtaEntry> entries = ReadAll(memory, prefix, memoryEnd);
  std::istringstream file(std::string(archive.begin(), archive.end()));
  ByteStream buffered(file);
  const std::vector<VtaEntry> fromFile = ReadAll(buffered, prefix, fileEnd);
  Check(memoryEnd == fileEnd && memoryEnd != DirectoryEnd::Stopped);
  Check(entries.size() == fromFile.size());
  for (size_t i = 0; i < entries.size(); ++i) Check(SameEntry(entries[i], fromFile[i]));

  vrt::ArchiveIndex index;
  ByteStream again(archive);
  Check(index.AddArchive(again, prefix, 4) == (memoryEnd == DirectoryEnd::Complete));
  size_t readable = 0;
  for (const VtaEntry& e : entries) {
    if (!e.Readable()) continue;
    ++readable;
    const std::string folded = vrt::ArchiveQueryName(e.name);
    const vrt::ArchiveIndex::Entry* hit = index.Find(folded);
    Check(hit != nullptr && hit->name == folded && hit->archive == 4);
    for (const VtaEntry& first : entries) {
      if (!first.Readable() || vrt::ArchiveQueryName(first.name) != folded) continue;
      Check(hit->position == first.position && hit->storedLength == first.storedLength &&
            hit->unpackedLength == first.unpackedLength && hit->kind == first.kind);
      break;
    }
  }
  Check(index.size() == readable);
  return 0;
}
