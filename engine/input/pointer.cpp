/*
 * Sets the window's pointer from a cursor file or back to the arrow, hides it on request, and
 * keeps the two wait cursors' images and offsets. A cursor file is looked for loose, then in the
 * VT2 archives when that mode is on, then by extraction to a temporary file. Its bytes are parsed
 * by ReadCursorFile before the platform gets the picture.
 */
#include "input/pointer.h"

#include <optional>
#include <span>
#include <vector>

#include "core/engine.h"
#include "core/errors.h"
#include "core/file_names.h"
#include "graphics/image_load.h"
#include "input/cursor_file.h"
#include "resources/archives.h"

namespace vrt {
namespace {

bool HasAniExtension(const std::string& name) {
  // Case-blind, so .ANI counts too; names under four characters never do.
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return ext == ".ani";
}

// The cursor file's bytes: loose, from the VT2 archives, or extracted from
// the other archives into a temporary file that is removed after reading.
std::optional<std::string> CursorFileBytes(Engine& e, const std::string& name) {
  std::string bytes;
  if (const auto path = e.files.Resolve(name); path && FileExists(*path)) {
    // A loose file that exists but cannot be read yields nothing; the archives are not tried.
    if (ReadWholeFile(*path, bytes)) return bytes;
    return std::nullopt;
  }
  if (e.resources.vt2Mode) {
    if (const auto entry = FindVt2Entry(e, name)) {
      if (auto read = ReadFileBytes(entry->archivePath, entry->position, entry->size))
        return std::string(read->begin(), read->end());
    }
  }
  if (const auto extracted = ExtractToTempFile(e, name)) {
    if (ReadWholeFile(extracted->path(), bytes)) return bytes;
  }
  return std::nullopt;
}

}  // namespace

void SetCustomPointer(Engine& e, const std::string& name) {
  // The name is checked before any bytes are read; a cursor whose content is animated is caught
  // again below.
  if (HasAniExtension(name))
    Fail(e, "ロードエラー", "アニメーションカーソル%sには対応していません。", {name});
  const std::optional<std::string> bytes = CursorFileBytes(e, name);
  if (!bytes) Fail(e, "ロードエラー", "カーソルファイルが見つかりません。");
  const auto* data = reinterpret_cast<const uint8_t*>(bytes->data());
  const CursorFileResult read = ReadCursorFile(std::span<const uint8_t>(data, bytes->size()));
  switch (read.error) {
    case CursorFileError::None:
      break;
    case CursorFileError::Animated:
      Fail(e, "ロードエラー", "アニメーションカーソル%sには対応していません。", {name});
    case CursorFileError::PngPicture:
      Fail(e, "ロードエラー", "カーソルファイル%sのPNG形式の画像には対応していません。", {name});
    case CursorFileError::NotACursor:
    case CursorFileError::Damaged:
      Fail(e, "ロードエラー", "カーソルファイル%sが壊れているか、カーソルファイルではありません。",
           {name});
  }
  // customCursor is set only after the platform has the picture.
  e.platform.SetPointerImage(&read.image);
  e.input.customCursor = true;
}

void ClearCustomPointer(Engine& e) {
  e.platform.SetPointerImage(nullptr);
  e.input.customCursor = false;
}

void SetPointerHiddenMode(Engine& e, bool hidden) {
  e.platform.SetPointerHidden(hidden);
  e.input.cursorHidden = hidden;
}

void SetWaitCursor(Engine& e, int n, const std::string& tag, int dx, int dy, bool absolute) {
  WaitCursor& c = e.input.cursors[n];
  // The picture is loaded before the tag and offsets change.
  LoadImageJpegMode(e, c.image, tag);
  c.tag = tag;
  c.dx = dx;
  c.dy = dy;
  c.absolute = absolute;
}

void PlaceWaitCursor(Engine& e, int waitKind, int penX, int lineY) {
  // Kind 2 picks cursor 1 and any other kind cursor 0; a relative cursor with dx 4 at pen x 100
  // lands at x 104.
  const WaitCursor& c = e.input.cursors[waitKind == 2 ? 1 : 0];
  e.input.cursorX = c.absolute ? c.dx : penX + c.dx;
  e.input.cursorY = c.absolute ? c.dy : lineY + c.dy;
}

}  // namespace vrt
