// File-name resolution for names written by games (Shift-JIS, '\' or '/',
// any ASCII letter case) and the whole-file helpers every writer uses.
#include "core/file_names.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/encoding.h"

namespace vrt {
namespace {

namespace fs = std::filesystem;

struct SplitName {
  bool absolute = false;
  std::vector<std::string> components;  // without empty ones and "."
};

// Splits at '\' and '/', but not at a 0x5C byte that is the second byte of a
// two-byte character (as in "表", 0x95 0x5C). A NUL byte ends the name, as it
// would for a C string.
SplitName Split(std::string_view name) {
  name = name.substr(0, name.find('\0'));
  SplitName split;
  split.absolute = !name.empty() && name[0] == '/';
  std::string current;
  auto finish = [&] {
    if (!current.empty() && current != ".") split.components.push_back(current);
    current.clear();
  };
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (IsSjisLead(c) && i + 1 < name.size()) {
      current += name.substr(i, 2);
      ++i;
    } else if (c == '\\' || c == '/') {
      finish();
    } else {
      current += static_cast<char>(c);
    }
  }
  finish();
  return split;
}

bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t extra = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
    } else if (b >= 0x80) {
      return false;
    }
    if (s.size() - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

// The form of a name that case-insensitive matching compares. UTF-8 never
// uses ASCII bytes inside a character, so all its letters fold; a name that
// is not UTF-8 is taken as Shift-JIS, whose second bytes may look like ASCII
// letters but belong to other characters and must not fold.
std::string FoldCase(std::string_view name) {
  std::string folded(name);
  const bool utf8 = IsValidUtf8(name);
  for (size_t i = 0; i < folded.size(); ++i) {
    if (!utf8 && IsSjisLead(static_cast<unsigned char>(folded[i]))) {
      ++i;
      continue;
    }
    folded[i] = AsciiLower(folded[i]);
  }
  return folded;
}

std::string Join(bool absolute, const std::vector<std::string>& components) {
  if (components.empty()) return absolute ? "/" : ".";
  std::string path = absolute ? "/" : "";
  for (size_t i = 0; i < components.size(); ++i) {
    if (i > 0) path += '/';
    path += components[i];
  }
  return path;
}

// The name the file system gets for a component that matches nothing yet.
std::string NativeComponent(const std::string& sjis) {
  std::string utf8;
  return SjisToUtf8Strict(sjis, utf8) ? utf8 : sjis;
}

std::string TempSuffix() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string suffix;
  uint64_t bits = generator();
  for (int i = 0; i < 12; ++i, bits >>= 4) suffix += kHex[bits & 0xF];
  return suffix;
}

}  // namespace

const std::map<std::string, std::string>& FileResolver::Listing(const std::string& folder) {
  auto [it, inserted] = listings_.try_emplace(folder);
  if (!inserted) return it->second;
  std::error_code ec;
  for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec)) {
    std::string name = entry->path().filename().string();
    auto [slot, added] = it->second.try_emplace(FoldCase(name), name);
    // Names that differ only in case: keep the smallest, so the choice does
    // not depend on the directory's order.
    if (!added && name < slot->second) slot->second = name;
  }
  return it->second;
}

std::optional<std::string> FileResolver::MatchComponent(const std::string& folder,
                                                        const std::string& utf8Name) {
  if (utf8Name.empty()) return std::nullopt;
  std::error_code ec;
  if (fs::exists(fs::path(folder) / utf8Name, ec)) return utf8Name;
  const auto& listing = Listing(folder);
  const auto found = listing.find(FoldCase(utf8Name));
  if (found == listing.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> FileResolver::Resolve(std::string_view sjisName) {
  if (sjisName.substr(0, sjisName.find('\0')).empty()) return std::nullopt;
  const SplitName split = Split(sjisName);
  std::vector<std::string> resolved;
  for (const std::string& component : split.components) {
    if (component == "..") {
      resolved.push_back(component);
      continue;
    }
    const std::string folder = Join(split.absolute, resolved);
    std::optional<std::string> match;
    std::string utf8;
    if (SjisToUtf8Strict(component, utf8)) match = MatchComponent(folder, utf8);
    if (!match && utf8 != component) match = MatchComponent(folder, component);
    if (!match) return std::nullopt;
    resolved.push_back(*match);
  }
  return Join(split.absolute, resolved);
}

std::string FileResolver::PathForWrite(std::string_view sjisName) {
  const SplitName split = Split(sjisName);
  if (split.components.empty()) return "";
  std::vector<std::string> resolved;
  bool folderExists = true;
  for (const std::string& component : split.components) {
    std::optional<std::string> match;
    if (component == "..") {
      match = component;
    } else if (folderExists) {
      const std::string folder = Join(split.absolute, resolved);
      std::string utf8;
      if (SjisToUtf8Strict(component, utf8)) match = MatchComponent(folder, utf8);
      if (!match && utf8 != component) match = MatchComponent(folder, component);
    }
    // Below a folder that does not exist, nothing can match.
    if (!match) folderExists = false;
    resolved.push_back(match ? *match : NativeComponent(component));
  }
  return Join(split.absolute, resolved);
}

void FileResolver::Invalidate() {
  listings_.clear();
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  out.clear();
  std::error_code ec;
  // Only regular files: a FIFO or device would block or never end.
  if (path.empty() || !fs::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const auto size = fs::file_size(path, ec);
  if (!ec && size < (uintmax_t{1} << 30)) {
    // Straight into the string; a file that grew meanwhile is read on below.
    out.resize(static_cast<size_t>(size));
    in.read(out.data(), static_cast<std::streamsize>(size));
    out.resize(static_cast<size_t>(in.gcount()));
    if (in.bad()) return false;
    if (!in) return true;  // the end came first (the file shrank or is complete)
  }
  char buffer[1 << 14];
  while (in.read(buffer, sizeof(buffer)) || in.gcount() > 0) {
    out.append(buffer, static_cast<size_t>(in.gcount()));
  }
  return !in.bad();
}

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

bool AtomicFileWriter::Open(const std::string& path) {
  Abandon();
  if (path.empty()) return false;
  const fs::path target(path);
  if (!target.has_filename()) return false;
  std::error_code ec;
  const fs::file_status status = fs::status(target, ec);
  if (fs::exists(status) && !fs::is_regular_file(status)) return false;
  target_ = path;
  temp_ = (target.parent_path() / ("." + target.filename().string() + ".tmp" + TempSuffix())).string();
  failed_ = false;
  out_.open(temp_, std::ios::binary | std::ios::trunc);
  return out_.is_open();
}

bool AtomicFileWriter::Write(std::string_view bytes) {
  if (!out_.is_open() || failed_) return false;
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out_) failed_ = true;
  return !failed_;
}

bool AtomicFileWriter::Commit() {
  if (!out_.is_open()) return false;
  out_.flush();
  if (!out_) failed_ = true;
  out_.close();
  if (out_.fail()) failed_ = true;
  std::error_code ec;
  if (!failed_) fs::rename(temp_, target_, ec);
  if (failed_ || ec) {
    fs::remove(temp_, ec);
    temp_.clear();
    return false;
  }
  temp_.clear();
  return true;
}

void AtomicFileWriter::Abandon() {
  if (out_.is_open()) out_.close();
  if (temp_.empty()) return;
  std::error_code ec;
  fs::remove(temp_, ec);
  temp_.clear();
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes) {
  AtomicFileWriter writer;
  return writer.Open(path) && writer.Write(bytes) && writer.Commit();
}

bool AppendToFile(const std::string& path, std::string_view bytes) {
  if (path.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  return static_cast<bool>(out);
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

bool RemoveFile(const std::string& path) {
  std::error_code ec;
  if (path.empty() || fs::is_directory(fs::symlink_status(path, ec))) return false;
  return fs::remove(path, ec);
}

long long FileSize(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !fs::is_regular_file(path, ec)) return -1;
  const auto size = fs::file_size(path, ec);
  return ec ? -1 : static_cast<long long>(size);
}

}  // namespace vrt
