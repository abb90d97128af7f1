// CD audio. A game's CD tracks are audio files in its folder, "cd\track02.ogg"
// and the like (Ogg, MP3 or wave); the highest track number present is the
// disc's track count. A track plays on its own mixer slot, at full volume,
// once or looping.
#include <cstdio>
#include <optional>
#include <string>

#include "core/engine.h"
#include "core/file_names.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "sound/sound_owners.h"

namespace vrt {
namespace {

constexpr int32_t kMaxTracks = 99;

// The file of track n, or nothing.
std::optional<std::string> TrackFile(Engine& e, int32_t track, std::string* name) {
  for (const char* ext : {"ogg", "mp3", "wav"}) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "cd\\track%02d.%s", static_cast<int>(track), ext);
    if (auto path = e.files.Resolve(buf)) {
      if (name) *name = buf;
      return path;
    }
  }
  return std::nullopt;
}

int32_t TrackCount(Engine& e) {
  for (int32_t n = kMaxTracks; n >= 1; --n)
    if (TrackFile(e, n, nullptr)) return n;
  return 0;
}

bool CdBusy(Engine& e) {
  SoundOwners& o = SoundOwnersOf(e);
  return e.sound.cdEnabled && o.cdPlaying && o.mixer.Playing(kCdSlot);
}

void StopCdDevice(Engine& e) {
  SoundOwners& o = SoundOwnersOf(e);
  if (o.cdPlaying) o.mixer.Release(kCdSlot);
  o.cdPlaying = false;
  o.cdFile.clear();
}

void PlayCdTrack(Engine& e, int32_t track, bool loop) {
  if (!e.sound.cdEnabled) return;
  StopCdDevice(e);
  const int32_t count = TrackCount(e);
  // A disc of one track holds data only; a track past the last plays the last.
  if (count <= 1) return;
  if (track > count) track = count;
  std::string name;
  const std::optional<std::string> path = TrackFile(e, track, &name);
  if (!path) return;  // a gap in the numbering: nothing plays, as a missing track
  SoundOwners& o = SoundOwnersOf(e);
  if (!LoadMusic(e, kCdSlot, *path, name)) return;
  o.cdPlaying = true;
  o.cdFile = name;
  o.mixer.SetGain(kCdSlot, 1.0f);
  // A looping track starts again at its end, as the device's end notice does.
  o.mixer.Start(kCdSlot, loop);
}

}  // namespace

void CdStop(Engine& e) {
  if (e.sound.cdTrack == -1) return;
  StopCdDevice(e);
  e.sound.cdTrack = -1;
}

void CdPlay(Engine& e, int32_t track, bool loop) {
  SoundState& s = e.sound;
  if (track == 0) {
    CdStop(e);
    return;
  }
  if (track == s.cdTrack && CdBusy(e)) return;
  CdStop(e);
  s.cdTrack = track;
  s.cdLoop = loop;
  PlayCdTrack(e, track, loop);
}

void SetCdEnabled(Engine& e, bool on) {
  SoundState& s = e.sound;
  if (!on) {
    StopCdDevice(e);
    s.cdEnabled = false;
    return;
  }
  if (s.cdEnabled) return;
  s.cdEnabled = true;
  if (s.cdTrack > 0) CdPlay(e, s.cdTrack, s.cdLoop);
}

}  // namespace vrt
