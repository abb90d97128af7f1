// INI files read with the Windows profile-file rules, and the registry store
// kept as a .reg text file.
#include "storage/profile_files.h"

#include <cstdlib>
#include <filesystem>

#include "platform/encoding.h"
#include "core/file_names.h"

namespace vrt::storage {
namespace {

// The registry store is UTF-8, whose bytes outside ASCII never look like
// letters: every ASCII letter folds.
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && AsciiLowerAll(a) == AsciiLowerAll(b);
}

// INI names are Shift-JIS: the second byte of a pair may look like an ASCII
// letter but must match exactly.
bool EqualsIgnoreCaseSjis(std::string_view a, std::string_view b) { return EqualsFoldingAsciiCase(a, b); }

std::string_view Trim(std::string_view s) {
  // Only space, tab, CR and LF count as blank, so the CR left at the end of a CR LF line is
  // removed here by the callers.
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Calls `onLine` for each line (without its CR LF or LF), stopping when it
// returns false.
template <typename OnLine>
void ForEachLine(std::string_view text, OnLine onLine) {
  // Empty text makes no call. Text ending in a line feed gives no extra empty line, while a last
  // line without one is still passed.
  while (!text.empty()) {
    const size_t end = text.find('\n');
    if (!onLine(text.substr(0, end))) return;
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

std::string_view WithoutUtf8Bom(std::string_view text) {
  // Only the UTF-8 mark is removed; Load converts UTF-16LE text before this is applied.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}

std::string_view Unquote(std::string_view value) {
  // Both ends must carry the same quote: "abc" gives abc, while "abc' and a lone quote stay as
  // they are.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// --- Registry text ---

constexpr std::string_view kRegHeader = "Windows Registry Editor Version 5.00";

std::string_view NormalKeyPath(std::string_view path) {
  path = Trim(path);
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return path;
}

// Files exported by the system's registry editor are UTF-16LE with a byte
// order mark; this store writes UTF-8 but reads both.
std::string Utf16LeToUtf8(std::string_view bytes) {
  std::u32string units;
  // Bytes are paired low then high, and an odd last byte is dropped.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units += static_cast<char32_t>(static_cast<unsigned char>(bytes[i]) |
                                   static_cast<unsigned char>(bytes[i + 1]) << 8);
  }
  std::string out;
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    // A high surrogate followed by a low one combines: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600. A surrogate without its partner becomes U+FFFD.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Reads a quoted string with \\ and \" escapes starting at line[i] == '"'.
// Line breaks are written as \n and \r, which .reg text cannot hold otherwise.
std::optional<std::string> ReadQuoted(std::string_view line, size_t& i) {
  // On success i ends just past the closing quote, where the caller goes on. A line with no
  // closing quote gives nothing.
  if (i >= line.size() || line[i] != '"') return std::nullopt;
  std::string text;
  for (++i; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      ++i;
      return text;
    }
    // A backslash as the last byte is kept as text, and the loop then ends without a closing
    // quote.
    if (c == '\\' && i + 1 < line.size()) {
      const char next = line[++i];
      if (next == 'n') {
        text += '\n';
      } else if (next == 'r') {
        text += '\r';
      } else if (next == '\\' || next == '"') {
        text += next;
      } else {
        text += '\\';
        text += next;
      }
    } else {
      text += c;
    }
  }
  return std::nullopt;
}

// The inverse of ReadQuoted: every byte it unescapes is escaped here, so a value written by Save
// reads back the same.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::optional<uint32_t> ParseDword(std::string_view hex) {
  hex = Trim(hex);
  // At most eight hex digits are taken, so the shifts never overflow 32 bits; "ffffffff" gives
  // 4294967295.
  if (hex.empty() || hex.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (char c : hex) {
    const char l = AsciiLower(c);
    const int digit = l >= '0' && l <= '9' ? l - '0' : l >= 'a' && l <= 'f' ? l - 'a' + 10 : -1;
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  return value;
}

// Parses `"name"=...` or `@=...`; nothing for a line in any other form (and
// for deletions and value types this store does not keep).
std::optional<RegistryStore::Value> ParseValueLine(std::string_view line) {
  RegistryStore::Value value;
  size_t i = 0;
  // @ is the key's default value and leaves the name empty, which ValueLine writes back as @.
  if (line.starts_with('@')) {
    i = 1;
  } else if (auto name = ReadQuoted(line, i)) {
    value.name = std::move(*name);
  } else {
    return std::nullopt;
  }
  std::string_view rest = Trim(line.substr(i));
  if (!rest.starts_with('=')) return std::nullopt;
  rest = Trim(rest.substr(1));
  size_t j = 0;
  // A quoted string is tried first, then dword: in any case. Hex data, "-" deletions and other
  // types give nothing, and the line is skipped.
  if (auto text = ReadQuoted(rest, j)) {
    value.text = std::move(*text);
    return value;
  }
  if (rest.size() >= 6 && EqualsIgnoreAsciiCase(rest.substr(0, 6), "dword:")) {
    if (auto dword = ParseDword(rest.substr(6))) {
      value.isDword = true;
      value.dword = *dword;
      return value;
    }
  }
  return std::nullopt;
}

void SetValue(RegistryStore::Key& key, RegistryStore::Value value) {
  for (auto& existing : key.values) {
    // Value names match ignoring ASCII case, and the new value replaces the old one in place, the
    // spelling of its name included.
    if (EqualsIgnoreAsciiCase(existing.name, value.name)) {
      existing = std::move(value);
      return;
    }
  }
  key.values.push_back(std::move(value));
}

std::string ValueLine(const RegistryStore::Value& value) {
  std::string line = value.name.empty() ? "@" : Quoted(value.name);
  line += '=';
  if (value.isDword) {
    static constexpr char kHex[] = "0123456789abcdef";
    line += "dword:";
    // Always eight lower-case digits: 255 is written as dword:000000ff.
    for (int shift = 28; shift >= 0; shift -= 4) line += kHex[(value.dword >> shift) & 0xF];
  } else {
    line += Quoted(value.text);
  }
  return line;
}

}  // namespace

std::optional<std::string> ReadIniValue(const std::string& path, std::string_view section,
                                        std::string_view key) {
  std::string text;
  // An unreadable file gives nothing, the same as a missing key.
  if (!ReadWholeFile(path, text)) return std::nullopt;
  section = Trim(section);
  key = Trim(key);
  bool inSection = false;
  std::optional<std::string> found;
  ForEachLine(WithoutUtf8Bom(text), [&](std::string_view rawLine) {
    const std::string_view line = Trim(rawLine);
    if (line.starts_with('[')) {
      // The scan stops at the header after the matching section, so a later section of the same
      // name is never searched.
      if (inSection) return false;  // only the first matching section counts
      const size_t close = line.find(']');
      // A header without ']' takes the rest of the line as its name. For "[Game]", close is 5 and
      // the name is the four bytes after '['.
      const std::string_view name =
          Trim(line.substr(1, close == line.npos ? line.npos : close - 1));
      inSection = EqualsIgnoreCaseSjis(name, section);
      return true;
    }
    // Lines before any header and lines starting with ';' are skipped.
    if (!inSection || line.starts_with(';')) return true;
    const size_t equals = line.find('=');
    // The first '=' splits the key from the value, so a value may itself hold '='.
    if (equals == line.npos || !EqualsIgnoreCaseSjis(Trim(line.substr(0, equals)), key)) {
      return true;
    }
    // The value is trimmed, then one pair of matching quotes is removed: name = "a b" gives a b.
    // The first match ends the scan.
    found = std::string(Unquote(Trim(line.substr(equals + 1))));
    return false;
  });
  return found;
}

std::string RegistryStore::DefaultPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // The XDG rules ignore a relative XDG_CONFIG_HOME.
  if (config != nullptr && config[0] == '/') return std::string(config) + "/vrt/registry.reg";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/vrt/registry.reg";
  // No home folder at all: keep the store beside the game rather than nowhere.
  return ".vrt/registry.reg";
}

RegistryStore::RegistryStore(std::string path) : path_(std::move(path)) {}

bool RegistryStore::Load() {
  // The store is emptied first, so a failed read leaves it empty and returns false.
  keys_.clear();
  index_.clear();
  std::string bytes;
  if (!ReadWholeFile(path_, bytes)) return false;
  // A UTF-16LE mark means the text is converted to UTF-8 first.
  if (bytes.starts_with("\xFF\xFE")) bytes = Utf16LeToUtf8(std::string_view(bytes).substr(2));
  // Index of the key the value lines belong to.
  constexpr size_t kNoKey = static_cast<size_t>(-1);
  size_t current = kNoKey;
  ForEachLine(WithoutUtf8Bom(bytes), [&](std::string_view rawLine) {
    const std::string_view line = Trim(rawLine);
    if (line.starts_with('[')) {
      // A broken key line ends the key before it too, so the values below it
      // do not land in the wrong key.
      current = kNoKey;
      if (!line.ends_with(']')) return true;
      const std::string_view path = NormalKeyPath(line.substr(1, line.size() - 2));
      // "[-path]" deletes a key when imported; the store has nothing to do.
      if (!path.empty() && !path.starts_with('-')) {
        // The key is kept by index, not by pointer, because FindOrAdd may grow keys_ and move its
        // elements.
        current = &FindOrAdd(path) - keys_.data();
      }
    } else if (current != kNoKey) {
      if (auto value = ParseValueLine(line)) SetValue(keys_[current], std::move(*value));
    }
    return true;
  });
  return true;
}

bool RegistryStore::Save() {
  if (path_.empty()) return false;
  std::string text(kRegHeader);
  text += "\n\n";
  for (const Key& key : keys_) {
    // Keys and values are written in the order they were first added, and each key is followed by
    // a blank line.
    text += "[" + key.path + "]\n";
    for (const Value& value : key.values) text += ValueLine(value) + "\n";
    text += "\n";
  }
  const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    // Errors making the folder are not checked here; the result comes from the write.
    std::filesystem::create_directories(folder, ec);
  }
  return WriteFileAtomic(path_, text);
}

std::optional<std::string> RegistryStore::Get(std::string_view keyPath,
                                              std::string_view valueName) const {
  const Key* key = Find(keyPath);
  if (!key) return std::nullopt;
  for (const Value& value : key->values) {
    if (!EqualsIgnoreAsciiCase(value.name, valueName)) continue;
    // A dword comes back as decimal text: 0x10 gives "16".
    return value.isDword ? std::to_string(value.dword) : value.text;
  }
  return std::nullopt;
}

void RegistryStore::SetString(std::string_view keyPath, std::string_view valueName,
                              std::string_view value) {
  SetValue(FindOrAdd(keyPath), Value{std::string(valueName), false, std::string(value), 0});
}

void RegistryStore::SetDword(std::string_view keyPath, std::string_view valueName, uint32_t value) {
  SetValue(FindOrAdd(keyPath), Value{std::string(valueName), true, "", value});
}

void RegistryStore::DeleteKey(std::string_view keyPath) {
  keyPath = NormalKeyPath(keyPath);
  if (keyPath.empty()) return;
  std::erase_if(keys_, [&](const Key& key) {
    std::string_view path = key.path;
    // A key goes with all the keys below it: deleting A\B removes A\B and A\B\C but not A\BC,
    // matching ignoring ASCII case.
    if (path.size() > keyPath.size() && path[keyPath.size()] == '\\') {
      path = path.substr(0, keyPath.size());
    }
    return EqualsIgnoreAsciiCase(path, keyPath);
  });
  // Erasing shifts the keys down, so every index has to be rebuilt.
  Reindex();
}

const RegistryStore::Key* RegistryStore::Find(std::string_view keyPath) const {
  // The index holds each path normalised and lower-cased, so lookups ignore ASCII case and
  // trailing backslashes.
  auto it = index_.find(AsciiLowerAll(NormalKeyPath(keyPath)));
  return it == index_.end() ? nullptr : &keys_[it->second];
}

RegistryStore::Key& RegistryStore::FindOrAdd(std::string_view keyPath) {
  keyPath = NormalKeyPath(keyPath);
  // A new key gets the next free index, so existing indices stay valid. The returned reference
  // lasts only until the next key is added.
  auto [it, added] = index_.try_emplace(AsciiLowerAll(keyPath), keys_.size());
  if (added) keys_.push_back(Key{std::string(keyPath), {}});
  return keys_[it->second];
}

void RegistryStore::Reindex() {
  index_.clear();
  for (size_t i = 0; i < keys_.size(); ++i) index_.try_emplace(AsciiLowerAll(keys_[i].path), i);
}

const RegistryStore& CachedRegistry::Current() {
  std::error_code ec;
  const std::filesystem::path path(RegistryStore::DefaultPath());
  long long size = -1, modified = 0;
  // A missing file gives size -1, so a file that appears or disappears later counts as a change.
  if (std::filesystem::is_regular_file(path, ec)) {
    size = static_cast<long long>(std::filesystem::file_size(path, ec));
    modified = std::filesystem::last_write_time(path, ec).time_since_epoch().count();
  }
  // The first call always loads. Later calls reload only when the file's size or write time
  // differs from the last load.
  if (!loaded_ || size != size_ || modified != modified_) {
    store_ = RegistryStore();
    store_.Load();
    loaded_ = true;
    size_ = size;
    modified_ = modified;
  }
  return store_;
}

}  // namespace vrt::storage
