// Fuzz target: the LZSS decoder in its three forms. Besides crashes and
// sanitizer reports, a disagreement is a fault: the memory form with a
// buffer of any size yields the start of what the unlimited form yields,
// and the file form, limited to a stored length, yields what the unlimited
// form yields from that many bytes.
//
// Built with -fsanitize=fuzzer as vrt_lzss_fuzz, and with replay_main.cpp
// as vrt_lzss_fuzz_replay.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "resources/archives.h"
#include "resources/lzss.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  std::vector<uint8_t> all;
  vrt::LzssDecodeAll(input, all);
  // 9 bits make the shortest item, which yields 1 byte; 13 bits at most 17.
  Check(all.size() <= size * 8 / 9 * 17 + 17);

  // Buffers smaller, equal and larger than the output.
  const size_t sizes[] = {0, 1, all.size() / 2, all.size(), all.size() + 3};
  for (size_t bufferSize : sizes) {
    std::vector<uint8_t> out(bufferSize, 0xA5);
    const size_t written = vrt::LzssDecode(input, out);
    Check(written == std::min(bufferSize, all.size()));
    Check(std::equal(out.begin(), out.begin() + static_cast<long>(written), all.begin()));
    Check(std::all_of(out.begin() + static_cast<long>(written), out.end(),
                      [](uint8_t b) { return b == 0xA5; }));
  }

  const size_t limit = size / 2;
  std::vector<uint8_t> limited;
  vrt::LzssDecodeAll(input.first(limit), limited);
  std::istringstream file(std::string(data, data + size));
  std::ostringstream written;
  Check(vrt::LzssDecodeFile(file, limit, written));
  const std::string bytes = written.str();
  Check(bytes.size() == limited.size() &&
        std::equal(bytes.begin(), bytes.end(), limited.begin(),
                   [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }));
  return 0;
}
