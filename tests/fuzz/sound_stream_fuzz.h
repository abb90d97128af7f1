// The check shared by the Ogg and MP3 fuzz targets: the file decoded
// whole, then as a stream read to its end in pieces, which must give the
// same samples; then a rewind, which must start them again.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio_decode.h"

namespace vrt::fuzz {

// Streams are read at most this far (the whole decode stops at 30 minutes).
constexpr size_t kMaxStreamFrames = size_t{kMixRate} * 60 * 31;

inline void CheckStreamAgainstWhole(SoundFormat format, const uint8_t* data, size_t size) {
  PcmSound whole;
  std::string error;
  const bool ok = DecodeSound(format, {data, size}, whole, error);
  if (!ok && (!whole.samples.empty() || error.empty())) std::abort();
  std::unique_ptr<SoundStream> stream =
      OpenSoundStream(format, std::vector<uint8_t>(data, data + size), error);
  if (stream == nullptr) {
    if (ok) std::abort();  // decoded whole, but would not open as a stream
    return;
  }
  std::vector<int16_t> streamed;
  std::vector<int16_t> piece(2 * 1000);
  for (size_t want = 1000; streamed.size() / 2 < kMaxStreamFrames;
       want = want == 1000 ? 357 : 1000) {
    const size_t got = stream->Read(piece.data(), want);
    if (got > want) std::abort();
    streamed.insert(streamed.end(), piece.begin(), piece.begin() + ptrdiff_t(got) * 2);
    if (got < want) break;
  }
  if (ok && streamed != whole.samples) std::abort();
  if (!stream->Rewind()) return;
  const size_t again = stream->Read(piece.data(), 1000);
  if (again != std::min<size_t>(1000, streamed.size() / 2) ||
      !std::equal(piece.begin(), piece.begin() + ptrdiff_t(again) * 2, streamed.begin()))
    std::abort();
}

}  // namespace vrt::fuzz
