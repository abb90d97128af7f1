// Building image records from tags, and finding the file a tag names: a
// loose file first, then the VT2 archives, the VTA archives, the extractor
// libraries, and last the missing-file rules.
#include <cstdint>
#include <optional>
#include <string>

#include "core/engine.h"
#include "core/errors.h"
#include "core/file_names.h"
#include "graphics/decoders.h"
#include "graphics/image_files.h"
#include "graphics/image_load.h"
#include "graphics/image_plugins.h"
#include "graphics/image_tag.h"
#include "graphics/png_library.h"
#include "graphics/text_image.h"
#include "platform/encoding.h"
#include "resources/archives.h"
#include "storage/name_log.h"

namespace vrt {
namespace {

// No picture file the engine reads is larger than the largest surface it
// makes; a longer file is read only that far.
constexpr uint64_t kMaxPictureFileBytes = static_cast<uint64_t>(kMaxSurfaceBytes);

// The extension after the last '.', ASCII letters lower-cased; empty when
// the name has no '.'.
std::string ExtensionOf(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  return AsciiLowerAll(name.substr(dot + 1));
}

bool IsJpeg(const std::string& ext) {
  return ext == "jpg" || ext == "jpeg";
}

bool AlphaFlag(const SpriteImage& record) {
  return record.transMode == kTransAlpha;
}

[[noreturn]] void CannotOpen(Engine& e, std::string_view name) {
  Fail(e, "ロードエラー", "ファイル%sを開けません。", {name});
}

// Missing-file reports are quiet in jpeg mode (the retry follows) and with
// noloaderror.
bool QuietMissing(const Engine& e) {
  return e.graphics.jpegMode || e.graphics.noLoadError;
}

// The stand-in for a missing picture while start-up loads its default
// cursor images: 2 x 2, black.
void BuildPlaceholder(SpriteImage& record) {
  CreateSurface(record.surface, 2, 2, 24);
}

// A name that an archive should hold but does not.
void MissingFromArchive(Engine& e, SpriteImage& record, std::string_view name) {
  if (e.graphics.placeholderImages) {
    BuildPlaceholder(record);
    return;
  }
  if (QuietMissing(e)) return;
  Fail(e, "エラー", "VTAアーカイブからファイル%sがみつかりません", {name});
}

void LoadJpegFile(Engine& e, SpriteImage& record, const std::string& path) {
  auto bytes = ReadFileBytes(path, 0, kMaxPictureFileBytes);
  if (!bytes || !DecodeJpeg(*bytes, record.surface))
    Fail(e, "エラー", "JPEGがロード出来ません。OLEが使えません");
}

// A file on disk (native path), by the extension of the name the script
// gave.
void LoadByExtension(Engine& e, SpriteImage& record, std::string_view name,
                     const std::string& path) {
  const std::string ext = ExtensionOf(name);
  if (ext == "png" && PngLibraryPresent(e)) {
    LoadPng(e, path, 0, AlphaFlag(record), record.cellCount, record.surface);
  } else if (IsJpeg(ext)) {
    LoadJpegFile(e, record, path);
  } else if (ext == "spb") {
    if (auto bytes = ReadFileBytes(path, 0, kMaxPictureFileBytes))
      DecodeSpb(*bytes, record.surface);
  } else if (ext == "bmp") {
    ReadBmpFileAt(path, 0, record.surface);
  } else if (auto plugin = ImagePluginFor(e, ext)) {
    LoadByPlugin(e, *plugin, path, record.surface);
  } else {
    CannotOpen(e, name);
  }
}

// Whether the VT2 route took the name (it did unless the name is neither
// held there nor of an extension the route knows).
bool LoadFromVt2(Engine& e, SpriteImage& record, std::string_view name) {
  const std::string ext = ExtensionOf(name);
  const bool known = IsJpeg(ext) || (ext == "png" && PngLibraryPresent(e)) || ext == "bmp";
  const auto entry = FindVt2Entry(e, name);
  if (!entry) {
    if (!known) return false;
    MissingFromArchive(e, record, name);
    return true;
  }
  if (IsJpeg(ext)) {
    auto bytes = ReadFileBytes(entry->archivePath, entry->position, entry->size);
    if (!bytes || !DecodeJpeg(*bytes, record.surface))
      Fail(e, "エラー", "JPEGのロードに失敗しました。");
  } else if (ext == "png" && PngLibraryPresent(e)) {
    LoadPng(e, entry->archivePath, entry->position, AlphaFlag(record), record.cellCount,
            record.surface);
  } else if (ext == "bmp") {
    ReadBmpFileAt(entry->archivePath, entry->position, record.surface);
  } else {
    Fail(e, "エラー", "VT2形式はBMP,JPEG,PNG以外には対応していません。");
  }
  return true;
}

// A JPEG entry of a VTA archive: decoded from memory until that fails once,
// then for the rest of the run through a copy in the temporary folder.
void LoadArchivedJpeg(Engine& e, SpriteImage& record, const ArchiveEntryRef& entry) {
  auto bytes = ReadFileBytes(entry.archivePath, ArchiveDataOffset(e, entry), entry.storedLength);
  if (!bytes) bytes.emplace();
  if (!e.graphics.jpegViaTempFile) {
    if (DecodeJpeg(*bytes, record.surface)) return;
    e.graphics.jpegViaTempFile = true;
  }
  const TempFile copy(e.host.tempFolder + "dm.jpg");
  if (e.host.tempFolder.empty() ||
      !WriteFileAtomic(copy.path(), std::string_view(reinterpret_cast<const char*>(bytes->data()),
                                                     bytes->size())))
    Fail(e, "エラー", "JPEGがロード出来ません。OLEが使えません");
  LoadJpegFile(e, record, copy.path());
}

// A BMP entry of a VTA archive, which is always packed: kind 1 is SPB, any
// other packed kind LZSS.
void LoadArchivedBmp(Engine& e, SpriteImage& record, const ArchiveEntryRef& entry) {
  if (entry.kind == 0) Fail(e, "エラー", "BMPが圧縮されていません");
  auto stored = ReadFileBytes(entry.archivePath, ArchiveDataOffset(e, entry), entry.storedLength);
  if (!stored) return;
  if (entry.kind == 1) {
    DecodeSpb(*stored, record.surface);
    return;
  }
  // The unpacked length comes from the archive: a claim beyond any picture
  // the engine makes is not allocated.
  const uint64_t unpacked = uint64_t{entry.unpackedLength} + 20;
  if (unpacked > kMaxPictureFileBytes) return;
  std::vector<uint8_t> bmp(static_cast<size_t>(unpacked), 0);
  LzssDecode(*stored, bmp);
  DecodeBmp(bmp, record.surface);
}

// Whether the VTA route took the name (as for VT2).
bool LoadFromVta(Engine& e, SpriteImage& record, std::string_view name) {
  const std::string ext = ExtensionOf(name);
  const bool known = IsJpeg(ext) || ext == "png" || ext == "bmp";
  const auto entry = FindArchiveEntry(e, name);
  if (!entry) {
    if (!known) return false;
    MissingFromArchive(e, record, name);
    return true;
  }
  if (IsJpeg(ext)) {
    LoadArchivedJpeg(e, record, *entry);
  } else if (ext == "png") {
    LoadPng(e, entry->archivePath, ArchiveDataOffset(e, *entry), AlphaFlag(record),
            record.cellCount, record.surface);
  } else if (ext == "bmp") {
    LoadArchivedBmp(e, record, *entry);
  } else if (auto plugin = ImagePluginFor(e, ext)) {
    auto bytes =
        ReadFileBytes(entry->archivePath, ArchiveDataOffset(e, *entry), entry->storedLength);
    if (bytes) LoadByPluginFromMemory(e, *plugin, *bytes, record.surface);
  } else {
    CannotOpen(e, name);
  }
  return true;
}

// jpeg mode's retry name: after the last '.', a leading 'b' (or 'p')
// becomes 'j' and the check moves on, then an 'm' becomes 'p' and the check
// moves on, then a 'p' becomes 'g'. So "bmp" becomes "jpg" and "png"
// becomes "jng".
std::string JpegModeTag(std::string tag) {
  const size_t dot = tag.rfind('.');
  if (dot == std::string::npos) return tag;
  size_t at = dot + 1;
  if (at < tag.size() && (tag[at] == 'b' || tag[at] == 'p')) tag[at++] = 'j';
  if (at < tag.size() && tag[at] == 'm') tag[at++] = 'p';
  if (at < tag.size() && tag[at] == 'p') tag[at] = 'g';
  return tag;
}

}  // namespace

ImageFileResult LoadImageFile(Engine& e, SpriteImage& record, std::string_view name) {
  LogAdd(e.storage.fileLog, name);
  if (const auto path = e.files.Resolve(name); path && FileExists(*path)) {
    LoadByExtension(e, record, name, *path);
    return ImageFileResult::Found;
  }
  if (e.resources.vt2Mode && LoadFromVt2(e, record, name)) return ImageFileResult::Found;
  if (e.resources.archiveMode && LoadFromVta(e, record, name)) return ImageFileResult::Found;
  if (const auto extracted = ExtractToTempFile(e, name)) {
    LoadByExtension(e, record, name, extracted->path());
    return ImageFileResult::Found;
  }
  if (e.graphics.placeholderImages) {
    BuildPlaceholder(record);
    return ImageFileResult::Found;
  }
  if (!QuietMissing(e)) CannotOpen(e, name);
  return ImageFileResult::Missing;
}

void BuildImage(Engine& e, SpriteImage& record, std::string_view text) {
  // A tag ends at its first NUL byte, as the C string it is for scripts.
  const std::string tag(text.substr(0, text.find('\0')));
  ImageTag parsed;
  if (!StartImageBuild(e, record, tag, parsed)) return;
  switch (parsed.form) {
    case TagForm::Layer:
      return;
    case TagForm::Rectangle:
      BuildRectangle(record, parsed.rectangle);
      break;
    case TagForm::Text:
      BuildTextImage(e, record, parsed.textImage);
      break;
    case TagForm::File: {
      const ImageFileResult found = LoadImageFile(e, record, parsed.filePart);
      // A file missing with noloaderror on ends the build without a word.
      if (found == ImageFileResult::Missing && e.graphics.noLoadError) return;
      if (parsed.mode.mask) {
        SpriteImage mask;
        // A picture of several cells is refused before the mask is read.
        if (record.cellCount <= 1) LoadImageJpegMode(e, mask, parsed.mode.maskName);
        ComposeMask(e, record, mask);
      }
      break;
    }
  }
  if (!e.graphics.jpegMode && !record.Loaded()) Fail(e, "エラー", "ロード失敗!");
  ApplyFilters(e, record, parsed.filters);
}

void LoadImageJpegMode(Engine& e, SpriteImage& record, std::string_view tag) {
  BuildImage(e, record, tag);
  if (!e.graphics.jpegMode || record.Loaded()) return;
  const std::string retry = JpegModeTag(std::string(tag.substr(0, tag.find('\0'))));
  BuildImage(e, record, retry);
  if (!record.Loaded()) ReportError(e, Utf8ToSjis("ロードエラー(JPEGMODE)"), retry);
}

}  // namespace vrt
