/* dadoz: the PNG library games name as "dadoz.dll", built natively on
 * libpng. Two exports, called in this order with the C calling convention:
 *
 *   int PngGetInfo(int* width, int* height, const char* fileName,
 *                  long long offset, int alpha, int cells);
 *   int PngLoad(unsigned char* pixels);
 *
 * PngGetInfo opens the PNG that starts `offset` bytes into the file (0 for a
 * file of its own, the entry's position for a PNG inside an archive), reads
 * its header and reports the size of the surface the caller must make: the
 * picture's size, the width doubled when `alpha` is 1. It returns 1, or 0
 * with both sizes 0 when the file is no PNG it can read or the picture is
 * larger than the engine's limit.
 *
 * PngLoad fills that surface: 24-bit pixels in the order blue, green, red,
 * each row padded to a multiple of 4 bytes, rows bottom-up. Without the
 * alpha flag the picture's colours are written as they are (an alpha
 * channel is dropped). With it the picture is cut into `cells` cells side
 * by side; in the surface each cell is twice as wide and holds the cell's
 * colours in its left half and its mask in its right half, the mask being
 * 255 - alpha on all three bytes (0 opaque, 255 transparent). It returns 1
 * when the surface was filled; rows a damaged or truncated file does not
 * hold are left black. It returns 0, writing nothing, when no PngGetInfo
 * succeeded before it.
 *
 * Between the two calls the library keeps the open file and the decoder in
 * state of the calling thread; the next PngGetInfo drops whatever a former
 * call left. PngLoad writes exactly the surface PngGetInfo reported, however
 * the file's data run: row sizes are fixed by the header read in PngGetInfo
 * and checked against what the decoder will deliver. Colours are not
 * managed: gamma and colour-space chunks are ignored. */
#include <png.h>
#include <setjmp.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define DADOZ_EXPORT __attribute__((visibility("default")))

/* The engine refuses surfaces above 256 MiB counted at 4 bytes a pixel. */
#define MAX_SURFACE_BYTES ((int64_t)256 << 20)

typedef struct {
  FILE* file;
  png_structp png;
  png_infop info;
  int width, height; /* of the picture */
  int alpha;         /* image and mask halves */
  int cells;
  int passes;
} Pending;

/* Initial-exec: the block lives in the static TLS area the C library keeps
 * for libraries loaded later, so the library needs no dynamic TLS entry
 * (LeakSanitizer's scan of a dlopen'ed library's dynamic TLS crashes). */
static _Thread_local Pending pending __attribute__((tls_model("initial-exec")));

static void Drop(void) {
  if (pending.png != NULL) png_destroy_read_struct(&pending.png, &pending.info, NULL);
  if (pending.file != NULL) fclose(pending.file);
  memset(&pending, 0, sizeof pending);
}

static void OnError(png_structp png, png_const_charp message) {
  (void)message;
  png_longjmp(png, 1);
}

static void OnWarning(png_structp png, png_const_charp message) {
  (void)png;
  (void)message;
}

/* Reads the file for libpng. A read that finds some bytes but not all of
 * them (a truncated file) gets zeros for the rest, so that the rows the file
 * holds are decoded before the data turns invalid; a read at the end of the
 * file is an error. */
static void ReadFile(png_structp png, png_bytep data, size_t length) {
  FILE* file = png_get_io_ptr(png);
  const size_t got = fread(data, 1, length, file);
  if (got == 0 && length > 0) png_error(png, "end of file");
  if (got < length) memset(data + got, 0, length - got);
}

static int64_t SurfaceStride(int64_t width) {
  return (24 * width + 31) / 32 * 4;
}

static int SurfaceFits(int64_t width, int64_t height, int alpha) {
  const int64_t surfaceWidth = alpha ? 2 * width : width;
  return width > 0 && height > 0 && surfaceWidth * height * 4 <= MAX_SURFACE_BYTES &&
         SurfaceStride(surfaceWidth) * height <= MAX_SURFACE_BYTES;
}

/* Every PNG becomes 8-bit blue, green, red (and alpha with the alpha flag). */
static void SetTransforms(png_structp png, png_infop info, int alpha) {
  const int colorType = png_get_color_type(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  png_set_bgr(png);
  if (alpha)
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  else
    png_set_strip_alpha(png);
}

/* Reads the header of the PNG in the open file; 0 when it is none. */
static int ReadHeader(int alpha) {
  png_structp png = pending.png;
  png_infop info = pending.info;
  if (setjmp(png_jmpbuf(png))) return 0;
#ifdef DADOZ_FUZZING
  /* Mutated files rarely keep their checksums: let the fuzzer past them. */
  png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
#endif
  png_set_read_fn(png, pending.file, ReadFile);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (!SurfaceFits(width, height, alpha)) return 0;
  SetTransforms(png, info, alpha);
  pending.passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != (size_t)width * (alpha ? 4 : 3)) return 0;
  pending.width = (int)width;
  pending.height = (int)height;
  return 1;
}

DADOZ_EXPORT int PngGetInfo(int* width, int* height, const char* fileName, long long offset,
                            int alpha, int cells) {
  Drop();
  if (width != NULL) *width = 0;
  if (height != NULL) *height = 0;
  if (width == NULL || height == NULL || fileName == NULL || offset < 0) return 0;
  pending.file = fopen(fileName, "rb");
  if (pending.file == NULL || fseeko(pending.file, (off_t)offset, SEEK_SET) != 0) {
    Drop();
    return 0;
  }
  pending.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, OnError, OnWarning);
  if (pending.png != NULL) pending.info = png_create_info_struct(pending.png);
  pending.alpha = alpha == 1;
  pending.cells = cells > 0 ? cells : 1;
  if (pending.info == NULL || !ReadHeader(pending.alpha)) {
    Drop();
    return 0;
  }
  *width = pending.alpha ? 2 * pending.width : pending.width;
  *height = pending.height;
  return 1;
}

/* Decodes every row (every pass of an interlaced picture) into the rows
 * from `base + firstRow` on, `step` bytes apart; stops at the first error,
 * keeping the rows read so far. */
static void ReadRows(unsigned char* base, ptrdiff_t firstRow, ptrdiff_t step) {
  png_structp png = pending.png;
  if (setjmp(png_jmpbuf(png))) return;
  for (int pass = 0; pass < pending.passes; ++pass) {
    for (int y = 0; y < pending.height; ++y) png_read_row(png, base + firstRow + step * y, NULL);
  }
}

/* Cuts the decoded rows (blue, green, red, alpha) into the cells' image and
 * mask halves of the surface. */
static void SplitCells(const unsigned char* decoded, unsigned char* pixels) {
  const int width = pending.width;
  const int cellWidth = width / pending.cells;
  if (cellWidth == 0) return;
  const int64_t surfaceCell = 2 * (int64_t)width / pending.cells;
  const int64_t stride = SurfaceStride(2 * (int64_t)width);
  for (int y = 0; y < pending.height; ++y) {
    const unsigned char* src = decoded + (size_t)y * width * 4;
    unsigned char* row = pixels + stride * (pending.height - 1 - y);
    for (int cell = 0; cell < pending.cells; ++cell) {
      const unsigned char* s = src + (size_t)cell * cellWidth * 4;
      unsigned char* image = row + surfaceCell * cell * 3;
      unsigned char* mask = image + (size_t)cellWidth * 3;
      for (int x = 0; x < cellWidth; ++x, s += 4, image += 3, mask += 3) {
        image[0] = s[0];
        image[1] = s[1];
        image[2] = s[2];
        mask[0] = mask[1] = mask[2] = (unsigned char)(255 - s[3]);
      }
    }
  }
}

DADOZ_EXPORT int PngLoad(unsigned char* pixels) {
  if (pending.png == NULL || pixels == NULL) {
    Drop();
    return 0;
  }
  const int64_t width = pending.width, height = pending.height;
  if (!pending.alpha) {
    const int64_t stride = SurfaceStride(width);
    memset(pixels, 0, (size_t)(stride * height));
    /* Row 0 (the top) is the surface's last row. */
    ReadRows(pixels, (ptrdiff_t)(stride * (height - 1)), -(ptrdiff_t)stride);
  } else {
    memset(pixels, 0, (size_t)(SurfaceStride(2 * width) * height));
    unsigned char* decoded = malloc((size_t)(width * height * 4));
    if (decoded == NULL) {
      Drop();
      return 0;
    }
    /* Rows a damaged file does not hold stay black and opaque. */
    for (int64_t i = 0; i < width * height; ++i) {
      decoded[i * 4] = decoded[i * 4 + 1] = decoded[i * 4 + 2] = 0;
      decoded[i * 4 + 3] = 0xFF;
    }
    ReadRows(decoded, 0, (ptrdiff_t)(width * 4));
    SplitCells(decoded, pixels);
    free(decoded);
  }
  Drop();
  return 1;
}
