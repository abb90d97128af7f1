// Extracting archived files into the engine's temporary folder (for the
// users that need a real file), and whether any archive holds a name: the
// VTA archives, then the `arc` registrations (the plain layout of
// kelbarix.dll registrations, or an extractor library).
#include <array>
#include <cstring>
#include <fstream>

#include "core/engine.h"
#include "core/errors.h"
#include "core/file_names.h"
#include "extension/exports.h"
#include "platform/encoding.h"
#include "resources/archives.h"
#include "resources/lzss.h"
#include "resources/vta_directory.h"

namespace vrt {
namespace {

// The extractor library interface (the archive plug-ins of the Susie
// viewer): GetFileInfo(archive, 0, name, flags, record) and
// GetFile(archive, position, folder, flags, progress, data), 0 for success.
using GetFileInfoProc = int (*)(const char* archive, long offset, const char* name, unsigned flags,
                                void* record);
using ProgressProc = int (*)(int done, int total, long data);
using GetFileProc = int (*)(const char* archive, long position, const char* folder, unsigned flags,
                            ProgressProc progress, long data);
constexpr unsigned kIgnoreCase = 0x80;
// The record GetFileInfo fills; the engine reads the 32-bit position at
// byte 8. Far larger than the interface's record, should a library write
// more than it.
constexpr size_t kInfoRecordBytes = 1024;
constexpr size_t kInfoPositionOffset = 8;

constexpr size_t kCopyChunkBytes = 64 * 1024;

// The name cut at a NUL, '/' turned into '\'.
std::string Backslashed(std::string_view name) {
  std::string out(name.substr(0, name.find('\0')));
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

// The text after the last '\' or '/' (the second byte of a two-byte
// character is no separator).
std::string_view BaseName(std::string_view sjis) {
  size_t start = 0;
  for (size_t i = 0; i < sjis.size(); ++i) {
    const auto c = static_cast<unsigned char>(sjis[i]);
    if (IsSjisLead(c) && i + 1 < sjis.size())
      ++i;
    else if (c == '\\' || c == '/')
      start = i + 1;
  }
  return sjis.substr(start);
}

[[noreturn]] void FailOpen(Engine& e, std::string_view requested) {
  Fail(e, "エラー", "%sが開けませんでした。", {requested.substr(0, requested.find('\0'))});
}

// The path in the temporary folder for the base name of `name`. A file never
// leaves that folder: a base name that is empty, "." or ".." is refused, as
// is every name while there is no temporary folder.
std::string TempPathFor(Engine& e, std::string_view requested, std::string_view name) {
  const std::string_view base = BaseName(name);
  if (base.empty() || base == "." || base == ".." || e.host.tempFolder.empty())
    FailOpen(e, requested);
  std::string native;
  if (!SjisToUtf8Strict(base, native)) native = base;
  return e.host.tempFolder + native;
}

// Copies up to `length` bytes (fewer when the input ends first). False when
// writing failed.
bool CopyBytes(std::istream& in, uint64_t length, std::ostream& out) {
  std::vector<char> buffer(static_cast<size_t>(std::min<uint64_t>(length, kCopyChunkBytes)));
  while (length > 0 && in) {
    const auto want = static_cast<std::streamsize>(std::min<uint64_t>(length, buffer.size()));
    in.read(buffer.data(), want);
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    out.write(buffer.data(), got);
    if (!out) return false;
    length -= static_cast<uint64_t>(got);
  }
  return true;
}

// Writes an entry's bytes into the temporary folder under the base name of
// `name`. The file is deleted again when writing fails.
template <typename WriteBytes>
TempFile WriteTempFile(Engine& e, std::string_view requested, std::string_view name,
                       WriteBytes&& writeBytes) {
  const std::string path = TempPathFor(e, requested, name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) FailOpen(e, requested);
  TempFile temp(path);
  const bool written = writeBytes(out);
  out.close();
  if (!written || out.fail()) FailOpen(e, requested);
  return temp;
}

TempFile ExtractVtaEntry(Engine& e, std::string_view requested, std::string_view name,
                         const ArchiveEntryRef& entry) {
  // A packed bitmap is decoded only by the image loader.
  if (entry.kind == static_cast<uint8_t>(ArchiveKind::PackedBitmap)) FailOpen(e, requested);
  std::ifstream archive;
  if (FileExists(entry.archivePath)) archive.open(entry.archivePath, std::ios::binary);
  if (!archive) FailOpen(e, requested);
  archive.seekg(static_cast<std::streamoff>(ArchiveDataOffset(e, entry)));
  return WriteTempFile(e, requested, name, [&](std::ostream& out) {
    switch (static_cast<ArchiveKind>(entry.kind)) {
      case ArchiveKind::Lzss:
        return LzssDecodeFile(archive, entry.storedLength, out);
      case ArchiveKind::Stored:
        return CopyBytes(archive, entry.unpackedLength, out);
      default:
        return true;  // other kinds write nothing
    }
  });
}

// --- The plain layout (kelbarix.dll registrations) -------------------------
//
// Big-endian: count (2), data start (4), entries: name (NUL-ended, at most
// 255 bytes), offset from data start (4), size (4). No prefix bytes, no
// compression. As in VTA directories, a longer name ends the directory as
// if the archive ended inside that entry: the name is not found.

struct PlainEntry {
  uint64_t position = 0;
  uint32_t size = 0;
};

std::optional<PlainEntry> FindPlainEntry(std::istream& file, const std::string& query) {
  ByteStream in(file);
  uint16_t count = 0;
  uint32_t dataStart = 0, offset = 0, size = 0;
  if (!in.Be16(count) || !in.Be32(dataStart)) return std::nullopt;
  std::string name;
  for (uint32_t i = 0; i < count; ++i) {
    if (in.ReadText(0, kMaxArchiveNameBytes, name) != ByteStream::Text::Ended || !in.Be32(offset) ||
        !in.Be32(size))
      return std::nullopt;
    if (name == query) return PlainEntry{uint64_t{dataStart} + offset, size};
  }
  return std::nullopt;
}

// A registration: the archive before the first '|', the library after it.
struct Registration {
  std::string archive;  // Shift-JIS, lower-cased
  std::string library;
  bool plain = false;  // the library's file name is kelbarix.dll
};

// Nothing for a registration without a '|': it names no library.
std::optional<Registration> Split(const std::string& text) {
  const size_t bar = text.find('|');
  if (bar == std::string::npos) return std::nullopt;
  Registration r;
  r.archive = text.substr(0, bar);
  r.library = text.substr(bar + 1);
  r.plain = BaseName(r.library) == "kelbarix.dll";
  return r;
}

// Native paths of a registration's files: as found in the working folder
// (any letter case), else as written.
std::string NativePath(Engine& e, const std::string& sjis) {
  if (auto path = e.files.Resolve(sjis)) return *path;
  return e.files.PathForWrite(sjis);
}

std::optional<PlainEntry> FindInPlainArchive(Engine& e, const Registration& r,
                                             const std::string& query) {
  auto path = e.files.Resolve(r.archive);
  if (!path || !FileExists(*path)) return std::nullopt;
  std::ifstream file(*path, std::ios::binary);
  if (!file) return std::nullopt;
  return FindPlainEntry(file, query);
}

std::optional<TempFile> PlainArchiveReader(Engine& e, const Registration& r,
                                           std::string_view requested, const std::string& name) {
  const std::string query = ArchiveQueryName(name);
  auto path = e.files.Resolve(r.archive);
  if (!path || !FileExists(*path)) return std::nullopt;
  std::ifstream file(*path, std::ios::binary);
  auto entry = FindPlainEntry(file, query);
  if (!entry) return std::nullopt;
  file.clear();
  file.seekg(static_cast<std::streamoff>(entry->position));
  return WriteTempFile(e, requested, query,
                       [&](std::ostream& out) { return CopyBytes(file, entry->size, out); });
}

// Asks the library's GetFileInfo for the name: the entry's position, or 0
// when the library, its export or the name is missing.
uint32_t LibraryPosition(Engine& e, const Registration& r, const std::string& name) {
  auto getInfo = reinterpret_cast<GetFileInfoProc>(
      e.libraries.GetProc(LibraryCache::PluginPath(e.files, r.library), "GetFileInfo"));
  if (getInfo == nullptr) return 0;
  alignas(8) std::array<uint8_t, kInfoRecordBytes> record{};
  const int result =
      getInfo(NativePath(e, r.archive).c_str(), 0, name.c_str(), kIgnoreCase, record.data());
  RethrowCallbackError(e);
  if (result != 0) return 0;
  uint32_t position;
  std::memcpy(&position, record.data() + kInfoPositionOffset, sizeof(position));
  return position;
}

std::optional<TempFile> ExtractWithLibrary(Engine& e, const Registration& r,
                                           std::string_view requested, const std::string& name) {
  const uint32_t position = LibraryPosition(e, r, name);
  if (position == 0) return std::nullopt;
  auto getFile = reinterpret_cast<GetFileProc>(
      e.libraries.GetProc(LibraryCache::PluginPath(e.files, r.library), "GetFile"));
  if (getFile == nullptr) return std::nullopt;
  // The library writes the file under its base name; whatever it leaves
  // there goes when `temp` goes, also when it fails.
  TempFile temp(TempPathFor(e, requested, name));
  const int result = getFile(NativePath(e, r.archive).c_str(), static_cast<long>(position),
                             e.host.tempFolder.c_str(), 0, nullptr, 0);
  RethrowCallbackError(e);
  if (result != 0) return std::nullopt;
  return temp;
}

}  // namespace

TempFile::~TempFile() {
  if (!path_.empty()) RemoveFile(path_);
}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
  if (this != &other) {
    if (!path_.empty()) RemoveFile(path_);
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
}

std::optional<TempFile> ExtractToTempFile(Engine& e, std::string_view requested) {
  const std::string name = Backslashed(requested);
  if (e.resources.vt2Mode)
    Fail(e, "エラー", "VT2はテンポラリファイルへの展開に対応していません。（とりあえず）");
  if (e.resources.archiveMode) {
    if (auto entry = FindArchiveEntry(e, name)) return ExtractVtaEntry(e, requested, name, *entry);
  }
  // By number: a library called below may call back into the engine.
  for (size_t i = 0; i < e.resources.pluginArchives.size(); ++i) {
    auto r = Split(e.resources.pluginArchives[i]);
    if (!r) continue;
    auto temp = r->plain ? PlainArchiveReader(e, *r, requested, name)
                         : ExtractWithLibrary(e, *r, requested, name);
    if (temp) return temp;
  }
  return std::nullopt;
}

bool ArchiveHolds(Engine& e, std::string_view requested) {
  const std::string name = Backslashed(requested);
  if (name.empty()) return false;
  if (e.resources.archiveMode && FindArchiveEntry(e, name)) return true;
  if (FindVt2Entry(e, name)) return true;
  for (size_t i = 0; i < e.resources.pluginArchives.size(); ++i) {
    auto r = Split(e.resources.pluginArchives[i]);
    if (!r) continue;
    if (r->plain ? FindInPlainArchive(e, *r, ArchiveQueryName(name)).has_value()
                 : LibraryPosition(e, *r, name) != 0)
      return true;
  }
  return false;
}

}  // namespace vrt
