// Finding archived files: the VTA index and the scanning path, the VT2
// index, and reading bytes at an entry's position.
#include <algorithm>
#include <fstream>

#include "core/engine.h"
#include "core/errors.h"
#include "core/file_names.h"
#include "resources/archives.h"
#include "resources/resources_owners.h"

namespace vrt {
namespace {

constexpr int kArchivesPerFolder = 10;

// "arc.vta", "arc1.vta" ... "arc9.vta", in a folder (Shift-JIS) or in the
// working folder when the folder is empty.
std::string ArchiveName(const std::string& folder, int number) {
  std::string name = number == 0 ? "arc.vta" : "arc" + std::to_string(number) + ".vta";
  return folder.empty() ? name : folder + "\\" + name;
}

// The native path of an archive that can be read, or nothing.
std::optional<std::string> ArchivePath(Engine& e, const std::string& folder, int number) {
  auto path = e.files.Resolve(ArchiveName(folder, number));
  if (!path || !FileExists(*path)) return std::nullopt;
  return path;
}

const std::string& BaseFolder(const Engine& e) {
  return e.resources.archiveFolder;
}

// Adds one archive to the index; false when the build must end (the
// archive is missing, or ends inside its header or an entry).
bool IndexArchive(Engine& e, const std::string& folder, int number, uint8_t indexNumber) {
  auto path = ArchivePath(e, folder, number);
  if (!path) return false;
  std::ifstream file(*path, std::ios::binary);
  if (!file) return false;
  ResourcesOwners& o = ResourceOwners(e);
  o.indexedPaths[indexNumber] = *path;
  ByteStream in(file);
  return o.index.AddArchive(in, e.resources.archivePrefixBytes, indexNumber);
}

void BuildArchiveIndex(Engine& e) {
  if (e.resources.indexBuilt) return;
  e.resources.indexBuilt = true;
  for (int k = 0; k < kArchivesPerFolder; ++k)
    if (!IndexArchive(e, BaseFolder(e), k, static_cast<uint8_t>(k))) return;
  // Only when all ten base archives were read whole; the scanning path
  // still finds the additional folder's files otherwise.
  if (!e.resources.extraArchiveFolder.empty())
    IndexArchive(e, e.resources.extraArchiveFolder, 0, kExtraArchive);
}

ArchiveEntryRef RefOf(std::string path, uint64_t position, uint8_t kind, uint32_t stored,
                      uint32_t unpacked) {
  ArchiveEntryRef ref;
  ref.archivePath = std::move(path);
  ref.position = static_cast<uint32_t>(position);
  ref.kind = kind;
  ref.storedLength = stored;
  ref.unpackedLength = unpacked;
  return ref;
}

enum class ScanResult : uint8_t { Found, NotHere, Damaged };

// Reads one archive's directory, comparing stored names byte for byte with
// the query (no letter case folding of the stored names).
ScanResult ScanArchive(Engine& e, const std::string& path, const std::string& query,
                       ArchiveEntryRef& found) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return ScanResult::NotHere;
  ByteStream in(file);
  const DirectoryEnd end =
      ReadVtaDirectory(in, e.resources.archivePrefixBytes, [&](const VtaEntry& entry) {
        if (entry.name != query || !entry.Readable()) return true;
        found = RefOf(path, entry.position, entry.kind, entry.storedLength, entry.unpackedLength);
        return false;
      });
  if (end == DirectoryEnd::Stopped) return ScanResult::Found;
  return end == DirectoryEnd::Damaged ? ScanResult::Damaged : ScanResult::NotHere;
}

// The scanning path: in each folder the archives in order until one is
// missing; a damaged archive ends the lookup.
std::optional<ArchiveEntryRef> ScanFolders(Engine& e, const std::string& query,
                                           std::initializer_list<const std::string*> folders) {
  for (const std::string* folder : folders) {
    for (int k = 0; k < kArchivesPerFolder; ++k) {
      auto path = ArchivePath(e, *folder, k);
      if (!path) break;
      ArchiveEntryRef found;
      switch (ScanArchive(e, *path, query, found)) {
        case ScanResult::Found:
          return found;
        case ScanResult::Damaged:
          return std::nullopt;
        case ScanResult::NotHere:
          break;
      }
    }
  }
  return std::nullopt;
}

void LoadVt2Archives(Engine& e) {
  ResourcesOwners& o = ResourceOwners(e);
  for (int i = 0; i < kVt2Archives; ++i) {
    const std::string name = (i < 10 ? "0" : "") + std::to_string(i) + ".vt2";
    auto path = e.files.Resolve(name);
    if (!path || !FileExists(*path)) continue;
    std::ifstream file(*path, std::ios::binary);
    if (!file) continue;
    o.vt2Paths[i] = *path;
    ByteStream in(file);
    if (o.vt2.AddArchive(in, static_cast<uint8_t>(i)) == Vt2End::Broken)
      Fail(e, "エラー", "アーカイブ\"%s\"が壊れています！", {name});
  }
}

}  // namespace

void OpenArchivesForGame(Engine& e) {
  if (e.resources.archiveMode) BuildArchiveIndex(e);
  auto first = e.files.Resolve("00.vt2");
  if (!first || !FileExists(*first)) return;
  e.resources.vt2Mode = true;
  ResourcesOwners& o = ResourceOwners(e);
  if (o.vt2Loaded) return;
  o.vt2Loaded = true;
  LoadVt2Archives(e);
}

std::optional<ArchiveEntryRef> FindArchiveEntry(Engine& e, std::string_view name) {
  const std::string query = ArchiveQueryName(name);
  if (query.empty()) return std::nullopt;
  const std::string& extra = e.resources.extraArchiveFolder;
  if (!e.resources.indexBuilt) {
    if (extra.empty()) return ScanFolders(e, query, {&BaseFolder(e)});
    return ScanFolders(e, query, {&BaseFolder(e), &extra});
  }
  ResourcesOwners& o = ResourceOwners(e);
  if (const ArchiveIndex::Entry* hit = o.index.Find(query)) {
    return RefOf(o.indexedPaths[hit->archive], hit->position, hit->kind, hit->storedLength,
                 hit->unpackedLength);
  }
  if (extra.empty()) return std::nullopt;
  return ScanFolders(e, query, {&extra});
}

uint64_t ArchiveDataOffset(const Engine& e, const ArchiveEntryRef& entry) {
  return static_cast<uint64_t>(e.resources.archivePrefixBytes) + entry.position;
}

std::optional<Vt2EntryRef> FindVt2Entry(Engine& e, std::string_view name) {
  if (!e.resources.vt2Mode) return std::nullopt;
  ResourcesOwners& o = ResourceOwners(e);
  auto record = o.vt2.Find(name);
  if (!record) return std::nullopt;
  Vt2EntryRef ref;
  ref.archiveName = (record->archive < 10 ? "0" : "") + std::to_string(record->archive) + ".vt2";
  ref.archivePath = o.vt2Paths[record->archive];
  ref.position = record->position;
  ref.size = record->size;
  return ref;
}

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, uint64_t offset,
                                                  uint64_t length) {
  if (!FileExists(path)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::vector<uint8_t> bytes;
  const long long size = FileSize(path);
  if (size < 0 || offset >= static_cast<uint64_t>(size)) return bytes;
  // Never more than the file holds, whatever the length claims.
  bytes.resize(static_cast<size_t>(std::min(length, static_cast<uint64_t>(size) - offset)));
  file.seekg(static_cast<std::streamoff>(offset));
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(file.gcount()));
  return bytes;
}

}  // namespace vrt
