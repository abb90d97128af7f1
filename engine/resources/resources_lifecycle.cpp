// The resources subsystem's part of the engine's roof functions, and the
// archive settings of the definition section.
#include "core/dump.h"
#include "core/engine.h"
#include "core/errors.h"
#include "platform/encoding.h"
#include "resources/archive_settings.h"
#include "resources/resources.h"
#include "resources/resources_owners.h"

namespace vrt {
namespace {

// A folder longer than this is a fatal error, checked before the trailing '\' is dropped.
constexpr size_t kMaxFolderBytes = 255;
constexpr size_t kMaxPluginArchives = 50;

// Drops one trailing '\' (not the second byte of a two-byte character,
// as in "表").
void DropTrailingBackslash(std::string& folder) {
  // The scan moves one character at a time, so `last` ends on the first byte of the final
  // character: "dir\" gives last 3 and becomes "dir", while a final two-byte character whose
  // second byte is '\' is left alone.
  size_t i = 0, last = std::string::npos;
  while (i < folder.size()) {
    last = i;
    // A lead byte that is the very last byte counts as a one-byte character.
    i += IsSjisLead(static_cast<unsigned char>(folder[i])) && i + 1 < folder.size() ? 2 : 1;
  }
  if (last != std::string::npos && folder[last] == '\\') folder.erase(last);
}

}  // namespace

void UseArchives(Engine& e, int prefixBit) {
  e.resources.archiveMode = true;
  // The prefix bits are ORed, so vt2 and vt3 together give 3 in either order, and repeating a
  // command adds nothing.
  e.resources.archivePrefixBytes |= prefixBit;
}

void SetArchiveFolder(Engine& e, std::string folder) {
  if (folder.size() > kMaxFolderBytes) Fail(e, "エラー", "ディレクトリが長すぎます。");
  DropTrailingBackslash(folder);
  e.resources.archiveFolder = std::move(folder);
}

void SetExtraArchiveFolder(Engine& e, std::string folder) {
  if (folder.size() > kMaxFolderBytes) Fail(e, "エラー", "ディレクトリ名が長すぎます");
  DropTrailingBackslash(folder);
  e.resources.extraArchiveFolder = std::move(folder);
}

void RegisterPluginArchive(Engine& e, const std::string& registration) {
  // With 50 registrations already stored, the 51st is fatal.
  if (e.resources.pluginArchives.size() >= kMaxPluginArchives)
    Fail(e, "エラー", "SPI設定が多すぎます。");
  // Registrations are stored with ASCII letters case-folded, and the dump shows them in that form.
  e.resources.pluginArchives.push_back(FoldAsciiCase(registration));
}

std::unique_ptr<SubsystemOwners> MakeResourcesOwners() {
  return std::make_unique<ResourcesOwners>();
}

void ResetResourcesCycle(Engine& e) {
  // Only the plugin registrations are cleared; the archive mode, prefix bytes and folders stay.
  e.resources.pluginArchives.clear();
}

void DumpResourcesState(const Engine& e, std::string& out) {
  const ResourcesState& r = e.resources;
  if (r.archiveMode) {
    // The vta line carries the prefix bit value and both folders quoted, the extra folder even
    // when it is empty.
    out += "vta " + std::to_string(r.archivePrefixBytes) + " " + DumpQuote(r.archiveFolder) + " " +
           DumpQuote(r.extraArchiveFolder) + "\n";
  }
  if (r.vt2Mode) out += "vt2\n";
  for (const std::string& registration : r.pluginArchives)
    out += "arc " + DumpQuote(registration) + "\n";
}

}  // namespace vrt
