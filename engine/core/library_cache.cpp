// The table of loaded optional libraries and plug-ins.
#include "core/library_cache.h"

#include "platform/encoding.h"
#include "platform/os.h"

namespace vrt {

// Searches the entries linearly by exact path string, so the same library named by two different
// strings takes two entries.
void* LibraryCache::GetProc(const std::string& path, const char* exportName) {
  for (const Entry& entry : entries_) {
    if (entry.path == path) return os::LibrarySymbol(entry.handle, exportName);
  }
  // Once the table is full, a new path is never loaded and always gets null, while paths already
  // in the table still resolve.
  if (entries_.size() >= kMaxEntries) return nullptr;
  // A library that fails to load keeps its entry, so it is tried only once.
  entries_.push_back({path, os::OpenLibrary(NativeName(path))});
  return os::LibrarySymbol(entries_.back().handle, exportName);
}

// Compares the last four bytes, lower-cased, with ".dll": "Foo.DLL" becomes "Foo.so", while "a.d"
// (shorter than four bytes) and "x.dll.bak" come back unchanged.
std::string LibraryCache::NativeName(std::string_view windowsName) {
  constexpr std::string_view kWindowsExtension = ".dll";
  if (windowsName.size() < kWindowsExtension.size()) return std::string(windowsName);
  const std::string_view extension =
      windowsName.substr(windowsName.size() - kWindowsExtension.size());
  for (size_t i = 0; i < extension.size(); ++i) {
    if (AsciiLower(extension[i]) != kWindowsExtension[i]) return std::string(windowsName);
  }
  return std::string(windowsName.substr(0, windowsName.size() - kWindowsExtension.size())) + ".so";
}

std::string LibraryCache::PluginPath(FileResolver& files, std::string_view windowsName) {
  const std::string native = NativeName(windowsName);
  if (auto found = files.Resolve(native)) return *found;
  // No file matched, so the converted name is used as written.
  return files.PathForWrite(native);
}

std::optional<std::string> LibraryCache::OptionalLibraryPath(FileResolver& files,
                                                             std::string_view baseName) {
  const std::string base(baseName);
  if (auto native = files.Resolve(base + ".so")) return native;
  // Only the Windows build is in the game folder: "png.dll" there yields the executable folder's
  // "png.so".
  if (!files.Resolve(base + ".dll")) return std::nullopt;
  return os::ExecutableFolder() + "/" + base + ".so";
}

}  // namespace vrt
