/* The Ogg decoder library games name as oggdec.dll: OggOpen decodes an Ogg
 * Vorbis file whole with libvorbisfile and reports its channel count,
 * sampling rate and length in bytes of 16-bit PCM; OggDecode copies that
 * PCM out; OggClose frees it. One file at a time. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vorbis/vorbisfile.h>

#define EXPORT __attribute__((visibility("default")))

/* A damaged header cannot make the decoder hold more than this. */
enum { kMaxBytes = 512 * 1024 * 1024 };

static char* pcm;
static size_t pcmBytes;

EXPORT int OggClose(void) {
  free(pcm);
  pcm = NULL;
  pcmBytes = 0;
  return 1;
}

/* 1 and the three values when the file is Ogg Vorbis; 0 otherwise. */
EXPORT int OggOpen(const char* path, short* channels, int* rate, int* length) {
  OggClose();
  if (path == NULL || channels == NULL || rate == NULL || length == NULL) return 0;
  OggVorbis_File vf;
  if (ov_fopen(path, &vf) != 0) return 0;
  vorbis_info* info = ov_info(&vf, -1);
  if (info == NULL || info->channels < 1 || info->channels > 8 || info->rate < 1) {
    ov_clear(&vf);
    return 0;
  }
  /* The first stream's layout; a chained file's later links must match it. */
  const int ch = info->channels;
  const long hz = info->rate;
  size_t capacity = 1 << 16;
  pcm = malloc(capacity);
  int section = 0;
  for (;;) {
    if (pcm == NULL) break;
    if (capacity - pcmBytes < 4096) {
      if (capacity >= kMaxBytes) break;
      char* grown = realloc(pcm, capacity * 2);
      if (grown == NULL) break;
      pcm = grown;
      capacity *= 2;
    }
    const long n = ov_read(&vf, pcm + pcmBytes, 4096, 0, 2, 1, &section);
    if (n == OV_HOLE) continue;
    if (n <= 0) break;
    vorbis_info* now = ov_info(&vf, section);
    if (now == NULL || now->channels != ch || now->rate != hz) break;
    pcmBytes += (size_t)n;
  }
  ov_clear(&vf);
  if (pcm == NULL) {
    pcmBytes = 0;
    return 0;
  }
  *channels = (short)ch;
  *rate = (int)hz;
  *length = (int)pcmBytes;
  return 1;
}

/* Copies up to `bytes` of the decoded PCM (the rest of the buffer is left
 * as it is); the number copied. */
EXPORT int OggDecode(void* buffer, int bytes) {
  if (buffer == NULL || bytes <= 0 || pcm == NULL) return 0;
  const size_t n = (size_t)bytes < pcmBytes ? (size_t)bytes : pcmBytes;
  memcpy(buffer, pcm, n);
  return (int)n;
}
