// The one table through which every optional library is reached. Up to 256
// entries of (path, handle); a library is loaded on first use, also when
// loading fails (so a missing library is tried once per run), and never
// unloaded. A Windows name "name.dll" is loaded as the native "name.so"
// beside it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_names.h"

namespace vrt {

class LibraryCache {
 public:
  static constexpr size_t kMaxEntries = 256;

  // The address of `exportName` in the library at `path` (a native path),
  // or null when the library cannot be loaded, lacks the export, or the table
  // is full of other paths.
  void* GetProc(const std::string& path, const char* exportName);

  // The native file name for a library name as games write it:
  // "x.dll" -> "x.so" (case of the extension ignored); others unchanged.
  static std::string NativeName(std::string_view windowsName);

  // The native path of a plug-in library a game names: "x.dll" is the
  // native "x.so" beside the game's files, found without regard to letter
  // case (as written when there is none).
  static std::string PluginPath(FileResolver& files, std::string_view windowsName);

  // An optional library of the engine's own (the PNG library, the sound
  // libraries, the Ogg decoder), named without extension: present when the
  // game folder holds it under its Windows name ("name.dll") or its native
  // one ("name.so"). Its path is then the native build in the game folder,
  // else the one installed beside the engine; nothing when absent.
  static std::optional<std::string> OptionalLibraryPath(FileResolver& files,
                                                        std::string_view baseName);

  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string path;
    void* handle;  // null when loading failed
  };
  std::vector<Entry> entries_;
};

}  // namespace vrt
