// Fuzz target: the VT2 directory reader and the VT2 index. Besides crashes
// and sanitizer reports, a disagreement is a fault:
// - each entry's position is the first data position plus the sizes of the
//   entries before it;
// - the index finds for each readable entry (a name a script can write:
//   no NUL, no '/') the last entry read under its lower-cased name.
//
// Built with -fsanitize=fuzzer as vrt_vt2_directory_fuzz, and with
// replay_main.cpp as vrt_vt2_directory_fuzz_replay.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "resources/vt2_directory.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> archive(data, size);
  std::vector<vrt::Vt2Entry> entries;
  vrt::ByteStream in(archive);
  const vrt::Vt2End end = vrt::ReadVt2Directory(in, [&](const vrt::Vt2Entry& e) {
    Check(e.name.size() <= vrt::kMaxArchiveNameBytes);
    Check(e.name.find('"') == std::string::npos);
    entries.push_back(e);
  });

  uint64_t expected = size >= 4 ? (uint64_t{data[0]} | uint64_t{data[1]} << 8 |
                                   uint64_t{data[2]} << 16 | uint64_t{data[3]} << 24)
                                : 0;
  for (const vrt::Vt2Entry& e : entries) {
    Check(e.position == expected);
    expected += e.size;
  }

  vrt::Vt2Index index;
  vrt::ByteStream again(archive);
  Check(index.AddArchive(again, 7) == end);
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& name = entries[i].name;
    if (!entries[i].Readable() || name.find('\0') != std::string::npos ||
        name.find('/') != std::string::npos)
      continue;
    const std::string folded = vrt::ArchiveQueryName(name);
    size_t last = i;
    for (size_t j = i; j < entries.size(); ++j)
      if (entries[j].Readable() && vrt::ArchiveQueryName(entries[j].name) == folded) last = j;
    auto hit = index.Find(name);
    Check(hit.has_value() && hit->archive == 7);
    Check(hit->position == entries[last].position && hit->size == entries[last].size);
  }
  return 0;
}
