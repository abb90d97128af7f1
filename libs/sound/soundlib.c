/* The sound library games name as rizir2.dll (with Fade) or vtogg.dll
 * (without): 200 channels that open a sound file (Ogg Vorbis, wave, MP3 or
 * MIDI), loose or inside an archive, and play it once, looping, or looping
 * from a loop point, at a volume in hundredths of a decibel.
 *
 * It plays through the mixer of the vrt program that loads it, which
 * exports the calls below; the library keeps which channels it opened. */
#include <stddef.h>

#define EXPORT __attribute__((visibility("default")))

enum { kChannels = 200 };

/* The program's mixer. */
extern int VrtSoundOpen(int channel, const char* path, int position, int size);
extern int VrtSoundPlay(int channel, int loop);
extern int VrtSoundPlayFrom(int channel, double loopPointSeconds);
extern int VrtSoundIsPlaying(int channel);
extern void VrtSoundVolume(int channel, int millibels);
extern void VrtSoundFade(int channel, int from, int to, int ms, int close);
extern void VrtSoundClose(int channel);

static int opened[kChannels];

static int Valid(int channel) { return channel >= 0 && channel < kChannels; }

static int Clamp(int millibels) {
  return millibels < -10000 ? -10000 : millibels > 0 ? 0 : millibels;
}

EXPORT int Initialize(void* window) {
  (void)window;
  for (int i = 0; i < kChannels; ++i) opened[i] = 0;
  return 1;
}

EXPORT int Finalize(void) {
  for (int i = 0; i < kChannels; ++i) {
    if (opened[i]) VrtSoundClose(i);
    opened[i] = 0;
  }
  return 1;
}

/* A loose file has position and size 0; an archived one is `size` bytes at
 * `position` of the archive at `path`. 1 when the channel holds the sound. */
EXPORT int Open(int channel, const char* path, int position, int size) {
  if (!Valid(channel) || path == NULL) return 0;
  opened[channel] = VrtSoundOpen(channel, path, position, size) ? 1 : 0;
  return opened[channel];
}

EXPORT int Close(int channel) {
  if (!Valid(channel)) return 0;
  VrtSoundClose(channel);
  opened[channel] = 0;
  return 1;
}

EXPORT int Play(int channel, int loop) {
  if (!Valid(channel) || !opened[channel]) return 0;
  return VrtSoundPlay(channel, loop != 0);
}

/* Plays looping; each repeat starts at the loop point (seconds). */
EXPORT int Play2(int channel, double loopPoint) {
  if (!Valid(channel) || !opened[channel]) return 0;
  return VrtSoundPlayFrom(channel, loopPoint);
}

EXPORT int IsPlaying(int channel) {
  if (!Valid(channel) || !opened[channel]) return 0;
  return VrtSoundIsPlaying(channel) ? 1 : 0;
}

EXPORT int Volume(int channel, int millibels) {
  if (!Valid(channel)) return 0;
  VrtSoundVolume(channel, Clamp(millibels));
  return 1;
}

#ifdef SOUNDLIB_FADE
/* Fades without blocking; with `close` the channel stops at the end. */
EXPORT int Fade(int channel, int from, int to, int ms, int close) {
  if (!Valid(channel) || !opened[channel]) return 0;
  VrtSoundFade(channel, Clamp(from), Clamp(to), ms < 0 ? 0 : ms, close != 0);
  return 1;
}
#endif
