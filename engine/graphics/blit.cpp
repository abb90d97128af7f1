#include "graphics/blit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "graphics/products.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace vrt {
namespace {

static_assert(sizeof(ProductTable) == 256 * 256, "the table must be one flat block");

using Products = std::array<uint8_t, 256>;

// How the pixels of a source picture are read: 24-bit colours in place, or
// 8-bit indices looked up in the palette. `KeyOf` gives what a transparent
// key is compared with: the three channels packed, or the index.
struct TrueColour {
  const uint8_t* Colour(const uint8_t* row, int64_t x) const { return row + 3 * x; }
  static int32_t KeyOf(const uint8_t* row, int64_t x) {
    const uint8_t* p = row + 3 * x;
    return p[0] | (p[1] << 8) | (p[2] << 16);
  }
};
struct Paletted {
  const uint8_t* palette;
  const uint8_t* Colour(const uint8_t* row, int64_t x) const { return palette + 4 * row[x]; }
  static int32_t KeyOf(const uint8_t* row, int64_t x) { return row[x]; }
};

enum class Depth { kNone, kTrue, kPalette };

bool Whole(const Surface& s) {
  return s.loaded && s.Width() > 0 && s.Height() > 0 &&
         s.pixels.size() >= static_cast<size_t>(s.Stride() * s.Height());
}

// 24-bit pictures are drawn directly and 8-bit ones with their 256 palette
// entries through the palette; any other depth draws nothing.
Depth DepthOf(const Surface& s) {
  if (!Whole(s)) return Depth::kNone;
  if (s.BitCount() == 24) return Depth::kTrue;
  if (s.BitCount() == 8 && s.palette.size() >= 256 * 4) return Depth::kPalette;
  return Depth::kNone;
}

bool IsDestination(const Surface& s) {
  return Whole(s) && s.BitCount() == 24;
}

// The record key of mode 2: the colour packed as TrueColour::KeyOf packs a
// pixel (a channel outside 0..255 matches nothing), or the key number.
int32_t RecordKey(const SpriteImage& image, Depth depth) {
  if (depth == Depth::kPalette) return image.keyNumber;
  auto in = [](int32_t c) { return c >= 0 && c <= 255; };
  if (!in(image.keyR) || !in(image.keyG) || !in(image.keyB)) return -1;
  return image.keyB | (image.keyG << 8) | (image.keyR << 16);
}

// The key of modes 0 and 4 read at column `x` of the top row.
int32_t CornerKey(const Surface& s, Depth depth, int64_t x) {
  return depth == Depth::kPalette ? Paletted::KeyOf(s.Row(0), x) : TrueColour::KeyOf(s.Row(0), x);
}

uint8_t AddClamped(int a, int b) {
  return static_cast<uint8_t>(std::min(255, a + b));
}

// ---- The sprite blit ----

// The part drawn: destination corner, source corner (whole-picture
// columns), size.
struct Area {
  int64_t destX = 0, destY = 0, srcX = 0, srcY = 0, width = 0, height = 0;
};

// How one sprite draws: its alpha (opaque for -1, otherwise clamped to
// 0..255) and its key when keyed.
struct Look {
  bool opaque = true;
  int alpha = 255;
  int32_t key = -1;
};

// Alpha 255 draws as opaque: s x 255 / 255 + d x 0 / 255 is s.
Look LookOf(int32_t alpha) {
  Look look;
  look.opaque = alpha == -1 || alpha >= 255;
  look.alpha = std::clamp(alpha, 0, 255);
  return look;
}

// Calls rowFn(dest pixel, source row) for every row of the area, bottom
// row first: rows lie bottom-up, so memory is then read and written in
// rising addresses, the order the processor's prefetching follows best.
template <class RowFn>
void ForEachRow(const Surface& src, Surface& dest, const Area& a, RowFn rowFn) {
  for (int64_t j = a.height - 1; j >= 0; --j) {
    const uint8_t* s = src.Row(static_cast<int>(a.srcY + j));
    uint8_t* d = dest.Row(static_cast<int>(a.destY + j)) + 3 * a.destX;
    rowFn(d, s);
  }
}

// ---- Row blends ----
// A 24-bit row is blended as a run of channel bytes (blue, green, red per
// pixel). The vector loops (SSE2, and AVX2 where the processor has it) form
// each x x y / 255 in a 16-bit lane as ProductOver255 does, so they give the
// table's values exactly; the plain loops (other processors, and the last
// bytes of a run) look the products up. Per-pixel factors (the mask, the key test) are
// first spread over the three channels of a pixel into a "keep" run: how
// much of the destination byte stays, 0..255.

#if defined(__SSE2__)
inline __m128i Load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
inline __m128i Ones() {
  return _mm_set1_epi8(-1);
}
inline bool AllEqual(__m128i v, __m128i to) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(v, to)) == 0xFFFF;
}

// x x y / 255 for each of the 16 byte pairs.
inline __m128i ProductBytes(__m128i x, __m128i y) {
  // Lanes of 257x and 256y + 1, as ProductOver255 forms them.
  const __m128i one = _mm_set1_epi8(1);
  const __m128i lo = _mm_mulhi_epu16(_mm_unpacklo_epi8(x, x), _mm_unpacklo_epi8(one, y));
  const __m128i hi = _mm_mulhi_epu16(_mm_unpackhi_epi8(x, x), _mm_unpackhi_epi8(one, y));
  return _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
}

// The first byte of each of the five whole pixels in 16 bytes.
inline __m128i FirstChannels() {
  return _mm_setr_epi8(-1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, 0);
}

// Copies the first byte of each of the five pixels into their other two
// (the other bytes of `v` must be zero).
inline __m128i SpreadOverPixels(__m128i v) {
  return _mm_or_si128(v, _mm_or_si128(_mm_slli_si128(v, 1), _mm_slli_si128(v, 2)));
}
#endif

// A keep run of up to kChunkPixels pixels, and room for the last 16-byte
// store of the five-pixel steps below.
constexpr int64_t kChunkPixels = 320;
using KeepRun = std::array<uint8_t, 3 * kChunkPixels + 16>;

// The five-pixel steps read 16 bytes from the step's first pixel: they run
// while the pixel after the five is still one of the `readable` pixels.
constexpr bool StepFits(int64_t p, int64_t readable) {
  return p + 6 <= readable;
}

// For runs of 3 vectors of `width` bytes (whole pixels, as 3 x width is a
// multiple of 3): entry [v][o] selects the bytes of vector v that lie o
// bytes after the first byte of their pixel.
template <int width>
using PhaseMasks = std::array<std::array<std::array<uint8_t, width>, 3>, 3>;
template <int width>
constexpr PhaseMasks<width> MakePhaseMasks() {
  PhaseMasks<width> masks{};
  for (int v = 0; v < 3; ++v)
    for (int j = 0; j < width; ++j) masks[v][(width * v + j) % 3][j] = 0xFF;
  return masks;
}

// keep = the mask's first byte m of each pixel; with `alpha` (0..254, -1
// for none) 255 - alpha x (255 - m) / 255. The two bytes before `mask` must
// be readable (they are the picture's own).
void KeepFromMaskBase(const uint8_t* mask, uint8_t* keep, int64_t pixels, int64_t readable,
                      int alpha) {
  int64_t p = 0;
#if defined(__SSE2__)
  // Sixteen pixels give three whole vectors; byte j of vector v belongs to
  // the pixel whose first byte lies (16v + j) % 3 bytes before it, so each
  // vector is put together from three loads one byte apart.
  static constexpr PhaseMasks<16> kPhases = MakePhaseMasks<16>();
  const __m128i byAlpha = _mm_set1_epi8(static_cast<char>(std::max(alpha, 0)));
  for (; p + 16 <= pixels && p + 16 <= readable; p += 16) {
    for (int v = 0; v < 3; ++v) {
      const uint8_t* at = mask + 3 * p + 16 * v;
      __m128i k = _mm_and_si128(Load(at), Load(kPhases[v][0].data()));
      k = _mm_or_si128(k, _mm_and_si128(Load(at - 1), Load(kPhases[v][1].data())));
      k = _mm_or_si128(k, _mm_and_si128(Load(at - 2), Load(kPhases[v][2].data())));
      if (alpha >= 0) k = _mm_xor_si128(ProductBytes(_mm_xor_si128(k, Ones()), byAlpha), Ones());
      Store(keep + 3 * p + 16 * v, k);
    }
  }
#endif
  for (; p < pixels; ++p) {
    const int m = mask[3 * p];
    const uint8_t k = alpha >= 0 ? static_cast<uint8_t>(255 - kProducts[alpha][255 - m])
                                 : static_cast<uint8_t>(m);
    keep[3 * p] = keep[3 * p + 1] = keep[3 * p + 2] = k;
  }
}

// keep = 255 for a pixel equal to `key` (blue, green, red packed as
// TrueColour::KeyOf packs them), `drawn` for the others.
void KeepFromKey(const uint8_t* src, uint8_t* keep, int64_t pixels, int64_t readable, int32_t key,
                 uint8_t drawn) {
  int64_t p = 0;
#if defined(__SSE2__)
  const auto b = static_cast<char>(key & 0xFF), g = static_cast<char>((key >> 8) & 0xFF),
             r = static_cast<char>((key >> 16) & 0xFF);
  const __m128i pattern = _mm_setr_epi8(b, g, r, b, g, r, b, g, r, b, g, r, b, g, r, b);
  const __m128i first = FirstChannels();
  const __m128i others = _mm_set1_epi8(static_cast<char>(drawn));
  for (; p < pixels && StepFits(p, readable); p += 5) {
    const __m128i same = _mm_cmpeq_epi8(Load(src + 3 * p), pattern);
    // Byte 3j: all three channels of pixel j equal the key.
    const __m128i whole =
        _mm_and_si128(same, _mm_and_si128(_mm_srli_si128(same, 1), _mm_srli_si128(same, 2)));
    const __m128i keyed = SpreadOverPixels(_mm_and_si128(whole, first));
    Store(keep + 3 * p, _mm_or_si128(keyed, _mm_andnot_si128(keyed, others)));
  }
#endif
  for (; p < pixels; ++p) {
    const uint8_t k = TrueColour::KeyOf(src, p) == key ? 255 : drawn;
    keep[3 * p] = keep[3 * p + 1] = keep[3 * p + 2] = k;
  }
}

// d' = s x (255 - keep) / 255 + d x keep / 255.
void BlendByKeepBase(uint8_t* d, const uint8_t* s, const uint8_t* keep, int64_t bytes) {
  int64_t i = 0;
#if defined(__SSE2__)
  const __m128i ones = Ones(), zero = _mm_setzero_si128();
  for (; i + 16 <= bytes; i += 16) {
    const __m128i k = Load(keep + i);
    // Masks are mostly fully on or off: the formula then keeps d or gives s.
    if (AllEqual(k, ones)) continue;
    if (AllEqual(k, zero)) {
      Store(d + i, Load(s + i));
      continue;
    }
    Store(d + i, _mm_add_epi8(ProductBytes(Load(s + i), _mm_xor_si128(k, ones)),
                              ProductBytes(Load(d + i), k)));
  }
#endif
  for (; i < bytes; ++i)
    d[i] = static_cast<uint8_t>(kProducts[s[i]][255 - keep[i]] + kProducts[d[i]][keep[i]]);
}

// keep only 0 or 255: d' = s where keep is 0.
void SelectByKeep(uint8_t* d, const uint8_t* s, const uint8_t* keep, int64_t bytes) {
  int64_t i = 0;
#if defined(__SSE2__)
  const __m128i ones = Ones();
  for (; i + 16 <= bytes; i += 16) {
    const __m128i k = Load(keep + i);
    if (AllEqual(k, ones)) continue;
    Store(d + i, _mm_or_si128(_mm_and_si128(k, Load(d + i)), _mm_andnot_si128(k, Load(s + i))));
  }
#endif
  for (; i < bytes; ++i)
    if (keep[i] == 0) d[i] = s[i];
}

// Text images: d' = min(255, d x keep / 255 + s), or + s x alpha / 255 when
// `alpha` is 0..254 (-1 for none).
void AddOverKeepBase(uint8_t* d, const uint8_t* s, const uint8_t* keep, int alpha, int64_t bytes) {
  int64_t i = 0;
#if defined(__SSE2__)
  const __m128i byAlpha = _mm_set1_epi8(static_cast<char>(std::max(alpha, 0)));
  for (; i + 16 <= bytes; i += 16) {
    __m128i colour = Load(s + i);
    if (alpha >= 0) colour = ProductBytes(colour, byAlpha);
    Store(d + i, _mm_adds_epu8(ProductBytes(Load(d + i), Load(keep + i)), colour));
  }
#endif
  for (; i < bytes; ++i)
    d[i] = AddClamped(kProducts[keep[i]][d[i]], alpha >= 0 ? kProducts[alpha][s[i]] : s[i]);
}

// d' = s x alpha / 255 + d x (255 - alpha) / 255.
void BlendByAlphaBase(uint8_t* d, const uint8_t* s, int alpha, int64_t bytes) {
  int64_t i = 0;
#if defined(__SSE2__)
  const __m128i take = _mm_set1_epi8(static_cast<char>(alpha));
  const __m128i keep = _mm_set1_epi8(static_cast<char>(255 - alpha));
  for (; i + 16 <= bytes; i += 16)
    Store(d + i, _mm_add_epi8(ProductBytes(Load(s + i), take), ProductBytes(Load(d + i), keep)));
#endif
  const Products& take1 = kProducts[alpha];
  const Products& keep1 = kProducts[255 - alpha];
  for (; i < bytes; ++i) d[i] = static_cast<uint8_t>(take1[s[i]] + keep1[d[i]]);
}

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define VRT_BLIT_AVX2 1
// The same blends 32 bytes at a time, for processors with AVX2 (chosen when
// the program runs, so the program itself needs no more than SSE2); the
// last bytes go through the 16-byte loops.
#define VRT_AVX2 __attribute__((target("avx2")))

VRT_AVX2 inline __m256i Load32(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
VRT_AVX2 inline void Store32(uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
VRT_AVX2 inline bool AllEqual32(__m256i v, __m256i to) {
  return _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, to)) == -1;
}

// x x y / 255 for each of the 32 byte pairs (the unpacks and the pack work
// within each 16-byte half, so the bytes come back in their places).
VRT_AVX2 inline __m256i ProductBytes32(__m256i x, __m256i y) {
  const __m256i one = _mm256_set1_epi8(1);
  const __m256i lo = _mm256_mulhi_epu16(_mm256_unpacklo_epi8(x, x), _mm256_unpacklo_epi8(one, y));
  const __m256i hi = _mm256_mulhi_epu16(_mm256_unpackhi_epi8(x, x), _mm256_unpackhi_epi8(one, y));
  return _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8));
}

VRT_AVX2 void KeepFromMaskAvx2(const uint8_t* mask, uint8_t* keep, int64_t pixels, int64_t readable,
                               int alpha) {
  static constexpr PhaseMasks<32> kPhases = MakePhaseMasks<32>();
  const __m256i ones = _mm256_set1_epi8(-1);
  const __m256i byAlpha = _mm256_set1_epi8(static_cast<char>(std::max(alpha, 0)));
  int64_t p = 0;
  for (; p + 32 <= pixels && p + 32 <= readable; p += 32) {
    for (int v = 0; v < 3; ++v) {
      const uint8_t* at = mask + 3 * p + 32 * v;
      __m256i k = _mm256_and_si256(Load32(at), Load32(kPhases[v][0].data()));
      k = _mm256_or_si256(k, _mm256_and_si256(Load32(at - 1), Load32(kPhases[v][1].data())));
      k = _mm256_or_si256(k, _mm256_and_si256(Load32(at - 2), Load32(kPhases[v][2].data())));
      if (alpha >= 0)
        k = _mm256_xor_si256(ProductBytes32(_mm256_xor_si256(k, ones), byAlpha), ones);
      Store32(keep + 3 * p + 32 * v, k);
    }
  }
  _mm256_zeroupper();  // the 16-byte loops that follow are plain SSE
  KeepFromMaskBase(mask + 3 * p, keep + 3 * p, pixels - p, readable - p, alpha);
}

VRT_AVX2 void BlendByKeepAvx2(uint8_t* d, const uint8_t* s, const uint8_t* keep, int64_t bytes) {
  const __m256i ones = _mm256_set1_epi8(-1), zero = _mm256_setzero_si256();
  int64_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    const __m256i k = Load32(keep + i);
    if (AllEqual32(k, ones)) continue;
    if (AllEqual32(k, zero)) {
      Store32(d + i, Load32(s + i));
      continue;
    }
    Store32(d + i, _mm256_add_epi8(ProductBytes32(Load32(s + i), _mm256_xor_si256(k, ones)),
                                   ProductBytes32(Load32(d + i), k)));
  }
  _mm256_zeroupper();  // the 16-byte loops that follow are plain SSE
  BlendByKeepBase(d + i, s + i, keep + i, bytes - i);
}

VRT_AVX2 void AddOverKeepAvx2(uint8_t* d, const uint8_t* s, const uint8_t* keep, int alpha,
                              int64_t bytes) {
  const __m256i byAlpha = _mm256_set1_epi8(static_cast<char>(std::max(alpha, 0)));
  int64_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    __m256i colour = Load32(s + i);
    if (alpha >= 0) colour = ProductBytes32(colour, byAlpha);
    Store32(d + i, _mm256_adds_epu8(ProductBytes32(Load32(d + i), Load32(keep + i)), colour));
  }
  _mm256_zeroupper();  // the 16-byte loops that follow are plain SSE
  AddOverKeepBase(d + i, s + i, keep + i, alpha, bytes - i);
}

VRT_AVX2 void BlendByAlphaAvx2(uint8_t* d, const uint8_t* s, int alpha, int64_t bytes) {
  const __m256i take = _mm256_set1_epi8(static_cast<char>(alpha));
  const __m256i keep = _mm256_set1_epi8(static_cast<char>(255 - alpha));
  int64_t i = 0;
  for (; i + 32 <= bytes; i += 32)
    Store32(d + i, _mm256_add_epi8(ProductBytes32(Load32(s + i), take),
                                   ProductBytes32(Load32(d + i), keep)));
  _mm256_zeroupper();  // the 16-byte loops that follow are plain SSE
  BlendByAlphaBase(d + i, s + i, alpha, bytes - i);
}
#undef VRT_AVX2
#endif

// The widest versions of the blends this processor runs.
struct RowBlends {
  void (*keepFromMask)(const uint8_t*, uint8_t*, int64_t, int64_t, int) = KeepFromMaskBase;
  void (*blendByKeep)(uint8_t*, const uint8_t*, const uint8_t*, int64_t) = BlendByKeepBase;
  void (*addOverKeep)(uint8_t*, const uint8_t*, const uint8_t*, int, int64_t) = AddOverKeepBase;
  void (*blendByAlpha)(uint8_t*, const uint8_t*, int, int64_t) = BlendByAlphaBase;
};

RowBlends ChooseRowBlends() {
  RowBlends blends;
#if defined(VRT_BLIT_AVX2)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) {
    blends.keepFromMask = KeepFromMaskAvx2;
    blends.blendByKeep = BlendByKeepAvx2;
    blends.addOverKeep = AddOverKeepAvx2;
    blends.blendByAlpha = BlendByAlphaAvx2;
  }
#endif
  return blends;
}

const RowBlends& Blends() {
  static const RowBlends blends = ChooseRowBlends();
  return blends;
}

void KeepFromMask(const uint8_t* mask, uint8_t* keep, int64_t pixels, int64_t readable, int alpha) {
  Blends().keepFromMask(mask, keep, pixels, readable, alpha);
}
void BlendByKeep(uint8_t* d, const uint8_t* s, const uint8_t* keep, int64_t bytes) {
  Blends().blendByKeep(d, s, keep, bytes);
}
void AddOverKeep(uint8_t* d, const uint8_t* s, const uint8_t* keep, int alpha, int64_t bytes) {
  Blends().addOverKeep(d, s, keep, alpha, bytes);
}
void BlendByAlpha(uint8_t* d, const uint8_t* s, int alpha, int64_t bytes) {
  Blends().blendByAlpha(d, s, alpha, bytes);
}

// Calls chunkFn(dest, source, keep run, first pixel, pixels) for each run of
// at most kChunkPixels pixels of each row of the area; `source` points at
// the area's first pixel of the row.
template <class ChunkFn>
void ForEachChunk(const Surface& src, Surface& dest, const Area& a, ChunkFn chunkFn) {
  alignas(64) KeepRun keep;
  ForEachRow(src, dest, a, [&](uint8_t* d, const uint8_t* s) {
    s += 3 * a.srcX;
    for (int64_t p = 0; p < a.width; p += kChunkPixels)
      chunkFn(d + 3 * p, s + 3 * p, keep.data(), a.width - p, std::min(kChunkPixels, a.width - p));
  });
}

// Modes 0, 2, 3, 4 of a 24-bit picture: every pixel not equal to the key
// (none when `keyed` is off) covers, or blends by the alpha.
void PlainRowsTrue(const Surface& src, Surface& dest, const Area& a, const Look& look, bool keyed) {
  // A record key outside 0..255 (packed as -1) matches no pixel.
  if (!keyed || look.key < 0) {
    ForEachRow(src, dest, a, [&](uint8_t* d, const uint8_t* s) {
      s += 3 * a.srcX;
      if (look.opaque)
        std::memcpy(d, s, static_cast<size_t>(3 * a.width));
      else
        BlendByAlpha(d, s, look.alpha, 3 * a.width);
    });
    return;
  }
  const auto drawn = static_cast<uint8_t>(look.opaque ? 0 : 255 - look.alpha);
  ForEachChunk(src, dest, a,
               [&](uint8_t* d, const uint8_t* s, uint8_t* keep, int64_t readable, int64_t n) {
                 KeepFromKey(s, keep, n, readable, look.key, drawn);
                 if (look.opaque)
                   SelectByKeep(d, s, keep, 3 * n);
                 else
                   BlendByKeep(d, s, keep, 3 * n);
               });
}

// Palette pictures, modes 0, 2, 3, 4: each pixel looked up in the palette.
void PlainRowsPalette(const Paletted& reader, const Surface& src, Surface& dest, const Area& a,
                      const Look& look, bool keyed) {
  const Products& keep = kProducts[255 - look.alpha];
  const Products& take = kProducts[look.alpha];
  ForEachRow(src, dest, a, [&](uint8_t* d, const uint8_t* s) {
    for (int64_t i = 0; i < a.width; ++i, d += 3) {
      const int64_t x = a.srcX + i;
      if (keyed && Paletted::KeyOf(s, x) == look.key) continue;
      const uint8_t* c = reader.Colour(s, x);
      if (look.opaque) {
        d[0] = c[0], d[1] = c[1], d[2] = c[2];
      } else {
        for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(take[c[k]] + keep[d[k]]);
      }
    }
  });
}

// Mode 1: the mask's blue byte m (0 opaque, 255 transparent) sits
// `maskOffset` columns to the right of each image pixel. Pictures blend by
// e = 255 - m (scaled by the alpha); text images add their colour over the
// picture dimmed by m.
void AlphaRows(const Surface& src, Surface& dest, const Area& a, const Look& look, bool text,
               int64_t maskOffset) {
  const int alpha = look.opaque ? -1 : look.alpha;
  ForEachChunk(src, dest, a,
               [&](uint8_t* d, const uint8_t* s, uint8_t* keep, int64_t readable, int64_t n) {
                 KeepFromMask(s + 3 * maskOffset, keep, n, readable, text ? -1 : alpha);
                 if (text)
                   AddOverKeep(d, s, keep, alpha, 3 * n);
                 else
                   BlendByKeep(d, s, keep, 3 * n);
               });
}

// The sprite's rectangle on the destination, clipped to the clip rectangle,
// the destination and the screen; false when nothing is left.
bool ClipSprite(int64_t x, int64_t y, int64_t width, int64_t height, const PixelRect* clip,
                const Surface& dest, int screenWidth, int screenHeight, Area& out) {
  int64_t x1 = std::max<int64_t>(x, 0), y1 = std::max<int64_t>(y, 0);
  int64_t x2 =
      std::min<int64_t>({x + width - 1, int64_t{dest.Width()} - 1, int64_t{screenWidth} - 1});
  int64_t y2 =
      std::min<int64_t>({y + height - 1, int64_t{dest.Height()} - 1, int64_t{screenHeight} - 1});
  if (clip) {
    x1 = std::max<int64_t>(x1, clip->x1), y1 = std::max<int64_t>(y1, clip->y1);
    x2 = std::min<int64_t>(x2, clip->x2), y2 = std::min<int64_t>(y2, clip->y2);
  }
  if (x1 > x2 || y1 > y2) return false;
  out.destX = x1, out.destY = y1;
  out.srcX = x1 - x, out.srcY = y1 - y;
  out.width = x2 - x1 + 1, out.height = y2 - y1 + 1;
  return true;
}

template <class Reader>
void BlitCell(const Reader& reader, const SpriteImage& image, Depth depth, Surface& dest,
              const Area& a) {
  const Surface& src = image.surface;
  Look look = LookOf(image.alpha);
  bool keyed = true;
  switch (image.transMode) {
    case kTransAlpha:
      if constexpr (std::is_same_v<Reader, TrueColour>)
        AlphaRows(src, dest, a, look, image.stringImage != 0, image.VisibleCellWidth());
      return;
    case kTransLeftUp:
      look.key = CornerKey(src, depth, 0);
      break;
    case kTransRightUp:
      look.key = CornerKey(src, depth, src.Width() - 1);
      break;
    case kTransKey:
      look.key = RecordKey(image, depth);
      break;
    default:
      keyed = false;
      break;  // copy, and any unknown mode
  }
  if constexpr (std::is_same_v<Reader, TrueColour>)
    PlainRowsTrue(src, dest, a, look, keyed);
  else
    PlainRowsPalette(reader, src, dest, a, look, keyed);
}

// ---- The rotating blit ----

// A 16.16 fixed-point value of a real, truncated, kept far from the limits
// of 64 bits whatever the scales.
int64_t ToFixed(double v) {
  constexpr double kLimit = 4.0e18;
  return static_cast<int64_t>(std::clamp(v * 65536.0, -kLimit, kLimit));
}

struct Steps {
  double ux = 0, uy = 0, vx = 0, vy = 0;
};

// v x 100 / scale, the factor left out at 100 percent.
double Scaled(double v, int scale) {
  return scale == 100 ? v : v * 100 / scale;
}

Steps StepsOf(int xScale, int yScale, int rotation) {
  const double theta = -(rotation % 360) * 0.017453292519943278;
  // The last bits of the sine and cosine of a quarter turn are noise; left
  // in, they would shift whole rows of a picture turned by 90 degrees.
  auto clean = [](double v) { return std::abs(v) < 1e-12 ? 0.0 : v; };
  const double c = clean(std::cos(theta)), s = clean(std::sin(theta));
  return {Scaled(c, xScale), Scaled(-s, yScale), Scaled(s, xScale), Scaled(c, yScale)};
}

// What one source pixel gives: its colour and opacity, or nothing (keyed).
struct SourceSample {
  const uint8_t* colour = nullptr;
  int e = 0;
};

template <class Reader>
struct RotatedSource {
  const Reader& reader;
  const uint8_t* top;  // the top row; rows lie bottom-up, `stride` bytes apart
  int64_t stride = 0;
  int64_t cellX = 0, width = 0;
  int32_t mode = kTransCopy;
  bool keyed = false;
  int32_t key = -1;
  int alpha = 255;  // 255 for opaque

  SourceSample At(int64_t px, int64_t py) const {
    const uint8_t* row = top - stride * py;
    const int64_t x = cellX + px;
    if (mode == kTransAlpha) {
      const int m = row[3 * (x + width)];
      return {reader.Colour(row, x), alpha >= 255 ? 255 - m : kProducts[255 - m][alpha]};
    }
    if (keyed && Reader::KeyOf(row, x) == key) return {};
    return {reader.Colour(row, x), alpha};
  }
};

template <int kOp>
void BlendPixel(uint8_t* d, const SourceSample& s) {
  const uint8_t* c = s.colour;
  if (kOp == kOpNormal && s.e == 255) {
    d[0] = c[0], d[1] = c[1], d[2] = c[2];  // s x 255 / 255 + d x 0 / 255
    return;
  }
  const Products& take = kProducts[s.e];
  const Products& keep = kProducts[255 - s.e];
  for (int k = 0; k < 3; ++k) {
    const int part = take[c[k]];
    if constexpr (kOp == kOpAdd)
      d[k] = AddClamped(d[k], part);
    else if constexpr (kOp == kOpSubtract)
      d[k] = static_cast<uint8_t>(std::max(0, d[k] - part));
    else
      d[k] = static_cast<uint8_t>(part + keep[d[k]]);
  }
}

struct Box {
  int64_t x1, y1, x2, y2;  // right and bottom exclusive
};

template <int kOp, class Reader>
void RotatedRows(const RotatedSource<Reader>& source, Surface& dest, const Box& box,
                 const Box& clip, int64_t startX, int64_t startY, const Steps& st, int64_t height) {
  const int64_t ux = ToFixed(st.ux), uy = ToFixed(st.uy);
  const int64_t vx = ToFixed(st.vx), vy = ToFixed(st.vy);
  const int64_t limitX = source.width << 16, limitY = height << 16;
  // The walk is counted from the box's corner, so that a clipped part maps
  // to the same source pixels as the whole: k steps of the fixed-point walk
  // are exactly k times the step.
  const int64_t skipRows = clip.y1 - box.y1, skipColumns = clip.x1 - box.x1;
  startX += skipRows * vx + skipColumns * ux;
  startY += skipRows * vy + skipColumns * uy;
  for (int64_t y = clip.y1; y < clip.y2; ++y, startX += vx, startY += vy) {
    uint8_t* d = dest.Row(static_cast<int>(y)) + 3 * clip.x1;
    int64_t sx = startX, sy = startY;
    int64_t lastX = -1, lastY = -1;
    SourceSample sample;
    for (int64_t x = clip.x1; x < clip.x2; ++x, d += 3, sx += ux, sy += uy) {
      if (sx < 0 || sy < 0 || sx >= limitX || sy >= limitY) continue;
      const int64_t px = sx >> 16, py = sy >> 16;
      // Neighbouring pixels often map to one source pixel when enlarging.
      if (px != lastX || py != lastY) sample = source.At(px, py), lastX = px, lastY = py;
      if (sample.colour) BlendPixel<kOp>(d, sample);
    }
  }
}

template <class Reader>
void BlitRotatedWith(const Reader& reader, const SpriteImage& image, Depth depth, Surface& dest,
                     int cx, int cy, int xScale, int yScale, int rotation, int op,
                     const PixelRect* clipRect) {
  const Surface& src = image.surface;
  const int cells = std::max(1, image.cellCount);
  const int64_t cellWidth = src.Width() / cells;
  const int64_t w = image.VisibleCellWidth(), h = src.Height();
  if (w <= 0) return;
  const int64_t cellX = std::clamp(image.cell, 0, cells - 1) * cellWidth;

  RotatedSource<Reader> source{reader, src.Row(0), src.Stride(), cellX, w};
  source.mode = image.transMode;
  source.alpha = image.alpha == -1 ? 255 : std::clamp(image.alpha, 0, 255);
  source.keyed = true;
  switch (image.transMode) {
    case kTransAlpha:
      source.keyed = false;
      break;
    case kTransLeftUp:
      source.key = CornerKey(src, depth, cellX);
      break;
    case kTransRightUp:
      source.key = CornerKey(src, depth, cellX + w - 1);
      break;
    case kTransKey:
      source.key = RecordKey(image, depth);
      break;
    default:
      source.keyed = false;
      break;
  }

  const double hy = static_cast<double>(h * yScale) * 0.01;
  const double wx = static_cast<double>(w * xScale) * 0.01;
  const int64_t radius = static_cast<int64_t>(std::sqrt(hy * hy + wx * wx) * 0.5);
  const Box box{std::max<int64_t>(int64_t{cx} - radius, 0),
                std::max<int64_t>(int64_t{cy} - radius, 0),
                std::min<int64_t>(int64_t{cx} + radius, dest.Width()),
                std::min<int64_t>(int64_t{cy} + radius, dest.Height())};
  if (box.x1 >= box.x2 || box.y1 >= box.y2) return;
  const Box clip = clipRect == nullptr ? box
                                       : Box{std::max<int64_t>(box.x1, clipRect->x1),
                                             std::max<int64_t>(box.y1, clipRect->y1),
                                             std::min<int64_t>(box.x2, int64_t{clipRect->x2} + 1),
                                             std::min<int64_t>(box.y2, int64_t{clipRect->y2} + 1)};
  if (clip.x1 >= clip.x2 || clip.y1 >= clip.y2) return;

  const Steps st = StepsOf(xScale, yScale, rotation);
  const double dx = static_cast<double>(box.x1 - cx), dy = static_cast<double>(box.y1 - cy);
  const int64_t startX = ToFixed(dx * st.ux + dy * st.vx + static_cast<double>(w / 2));
  const int64_t startY = ToFixed(dx * st.uy + dy * st.vy + static_cast<double>(h / 2));
  switch (op) {
    case kOpAdd:
      return RotatedRows<kOpAdd>(source, dest, box, clip, startX, startY, st, h);
    case kOpSubtract:
      return RotatedRows<kOpSubtract>(source, dest, box, clip, startX, startY, st, h);
    default:  // normal, and any unknown operation
      return RotatedRows<kOpNormal>(source, dest, box, clip, startX, startY, st, h);
  }
}

// ---- Colour effects ----

void InvertRow(uint8_t* p, int64_t bytes) {
  for (int64_t i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(255 - p[i]);
}

void MonochromeRow(uint8_t* p, int64_t pixels, const Products& b, const Products& g,
                   const Products& r) {
  for (int64_t i = 0; i < pixels; ++i, p += 3) {
    const int grey = (p[0] + p[1] + p[2]) / 3;
    p[0] = b[grey], p[1] = g[grey], p[2] = r[grey];
  }
}

}  // namespace

const uint8_t* MultiplyTable() {
  return kProducts[0].data();
}

void BlitSprite(SpriteImage& image, Surface& dest, const PixelRect* clip, int x, int y,
                int screenWidth, int screenHeight) {
  if (!image.Loaded()) return;
  const int cells = std::max(1, image.cellCount);
  if (image.cell > cells - 1) image.cell = cells - 1;
  const Depth depth = DepthOf(image.surface);
  if (depth == Depth::kNone || !IsDestination(dest)) return;
  if (depth == Depth::kPalette && image.transMode == kTransAlpha) return;
  const int64_t visible = image.VisibleCellWidth();
  if (visible <= 0) return;

  Area a;
  if (!ClipSprite(x, y, visible, image.surface.Height(), clip, dest, screenWidth, screenHeight, a))
    return;
  const int64_t cellX = int64_t{std::max(0, image.cell)} * (image.surface.Width() / cells);
  a.srcX += cellX;
  if (depth == Depth::kPalette)
    BlitCell(Paletted{image.surface.palette.data()}, image, depth, dest, a);
  else
    BlitCell(TrueColour{}, image, depth, dest, a);
}

void BlitRotated(const SpriteImage& image, Surface& dest, int cx, int cy, int xScale, int yScale,
                 int rotation, int op, const PixelRect* clip) {
  if (xScale <= 0 || yScale <= 0 || !image.Loaded() || !IsDestination(dest)) return;
  const Depth depth = DepthOf(image.surface);
  if (depth == Depth::kNone) return;
  if (depth == Depth::kPalette && image.transMode == kTransAlpha) return;
  if (depth == Depth::kPalette)
    BlitRotatedWith(Paletted{image.surface.palette.data()}, image, depth, dest, cx, cy, xScale,
                    yScale, rotation, op, clip);
  else
    BlitRotatedWith(TrueColour{}, image, depth, dest, cx, cy, xScale, yScale, rotation, op, clip);
}

void ApplyColourEffects(Surface& dest, const PixelRect& rect, const ColourEffects& effects) {
  if (!IsDestination(dest)) return;
  const int64_t x1 = std::max(rect.x1, 0), y1 = std::max(rect.y1, 0);
  const int64_t x2 = std::min(rect.x2, dest.Width() - 1), y2 = std::min(rect.y2, dest.Height() - 1);
  if (x1 > x2 || y1 > y2) return;
  const Products& b = kProducts[std::clamp(effects.monoB, 0, 255)];
  const Products& g = kProducts[std::clamp(effects.monoG, 0, 255)];
  const Products& r = kProducts[std::clamp(effects.monoR, 0, 255)];
  const int64_t pixels = x2 - x1 + 1;
  for (int64_t y = y1; y <= y2; ++y) {
    uint8_t* p = dest.Row(static_cast<int>(y)) + 3 * x1;
    if (effects.negative == 1) InvertRow(p, 3 * pixels);
    if (effects.monochrome) MonochromeRow(p, pixels, b, g, r);
    if (effects.negative == 2) InvertRow(p, 3 * pixels);
  }
}

}  // namespace vrt
