// Windows profile (INI) files and the registry store that stands in for the
// system registry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vrt::storage {

// Reads one value from an INI file: sections and keys compared without regard
// to ASCII case, the first matching section and key win, blanks around names
// and values trimmed, a value in matching single or double quotes unquoted. Lines
// starting with ';' are comments. Bytes are returned as stored.
std::optional<std::string> ReadIniValue(const std::string& path, std::string_view section,
                                        std::string_view key);

// The registry store: "$XDG_CONFIG_HOME/vrt/registry.reg" (default
// ~/.config), in the text format of .reg files (UTF-8): a header line
// "Windows Registry Editor Version 5.00", then one section per key such as
// [HKEY_CURRENT_USER\Software\Maker\Game] with lines "name"="text",
// "name"=dword:0000002a, and @="text" for the default value. Key paths are
// compared without regard to ASCII case.
class RegistryStore {
 public:
  static std::string DefaultPath();
  explicit RegistryStore(std::string path = DefaultPath());

  bool Load();   // false when the file is missing or unreadable (store empty)
  bool Save();   // atomic write

  // keyPath like "HKEY_CURRENT_USER\Software\Maker\Game"; valueName "" is the
  // default value. DWORD values read as their decimal text.
  std::optional<std::string> Get(std::string_view keyPath, std::string_view valueName) const;
  void SetString(std::string_view keyPath, std::string_view valueName, std::string_view value);
  void SetDword(std::string_view keyPath, std::string_view valueName, uint32_t value);
  void DeleteKey(std::string_view keyPath);  // the key and its subkeys

  struct Value {
    std::string name;
    bool isDword = false;
    std::string text;
    uint32_t dword = 0;
  };
  struct Key {
    std::string path;
    std::vector<Value> values;
  };
  const std::vector<Key>& Keys() const { return keys_; }

 private:
  std::string path_;
  std::vector<Key> keys_;
  // Lower-cased key path -> index in keys_, so loading and lookups do not
  // compare against every key.
  std::unordered_map<std::string, size_t> index_;
  Key& FindOrAdd(std::string_view keyPath);
  const Key* Find(std::string_view keyPath) const;
  void Reindex();
};

// The registry store as `getreg` reads it: loaded once and loaded again only
// when its file has changed since (its size or modification time).
class CachedRegistry {
 public:
  const RegistryStore& Current();

 private:
  RegistryStore store_;
  bool loaded_ = false;
  long long size_ = -1;
  long long modified_ = 0;
};

}  // namespace vrt::storage
