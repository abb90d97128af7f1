// Files packed into archives beside the game: the VTA archives (arc.vta,
// arc1.vta ... arc9.vta, in the archive folder and an additional folder),
// the VT2 archives (00.vt2 ... 99.vt2) and archives read by extractor
// libraries registered with `arc`. Loose files always come first: callers
// look for a loose file before they ask here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vrt {

struct Engine;

// (What the host calls, the commands and the game start, is in
// resources/resources.h.)

// --- VTA archives ----------------------------------------------------------

// Entry kinds of a VTA archive.
enum class ArchiveKind : uint8_t { Stored = 0, PackedBitmap = 1, Lzss = 2 };

struct ArchiveEntryRef {
  std::string archivePath;  // native path of the archive file to open
  uint32_t position = 0;    // data position relative to the archive base (prefix bytes not added)
  uint8_t kind =
      0;  // compression kind as stored (0 stored, 1 packed bitmap, 2 LZSS; others read as 2)
  uint32_t storedLength = 0;
  uint32_t unpackedLength = 0;
};

// The entry of the name (Shift-JIS, '/' or '\'), by the index when it is
// built, else by scanning the archives. Callers ask only in archive mode.
std::optional<ArchiveEntryRef> FindArchiveEntry(Engine& e, std::string_view name);
// The file offset of an entry's data: prefix bytes plus position.
uint64_t ArchiveDataOffset(const Engine& e, const ArchiveEntryRef& entry);

// --- VT2 archives ------------------------------------------------------------

struct Vt2EntryRef {
  std::string archiveName;  // "NN.vt2", relative to the working folder
  std::string archivePath;  // native path of that file
  uint32_t position = 0;    // from the start of the file
  uint32_t size = 0;
};
// Nothing when VT2 archives are not in use (no 00.vt2 at game start).
std::optional<Vt2EntryRef> FindVt2Entry(Engine& e, std::string_view name);

// --- Reading entries -------------------------------------------------------

// Reads `length` bytes at `offset` of a file (an archive), fewer when the
// file ends first. Nothing when the file cannot be opened.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, uint64_t offset,
                                                  uint64_t length);

// LZSS of VTA entries (256-byte window): decodes from `input` (the entry's
// stored bytes; reading past them ends the stream) into `out` until the
// stream ends or `out` is full. Returns the number of bytes written.
size_t LzssDecode(std::span<const uint8_t> input, std::span<uint8_t> out);
// The same, appending everything the stream yields (the file form).
void LzssDecodeAll(std::span<const uint8_t> input, std::vector<uint8_t>& out);

// --- Temporary extraction ----------------------------------------------------

// A file extracted into the engine's temporary folder; the file is deleted
// when the object goes.
class TempFile {
 public:
  TempFile() = default;
  explicit TempFile(std::string path) : path_(std::move(path)) {}
  ~TempFile();
  TempFile(TempFile&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  TempFile& operator=(TempFile&& other) noexcept;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return path_; }  // native path; empty when none

 private:
  std::string path_;
};

// Extracts the named archived file (VTA archives, then `arc` registrations)
// into the temporary folder under its base name. Nothing when no archive
// holds it; the fatal errors of extraction are reported (error box).
std::optional<TempFile> ExtractToTempFile(Engine& e, std::string_view name);

// Whether any archive holds the name (loose files are not looked at).
bool ArchiveHolds(Engine& e, std::string_view name);

}  // namespace vrt
