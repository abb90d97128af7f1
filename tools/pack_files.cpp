/*
 * Connects the packer to the file system. ReadFolder walks a folder, sorts the relative paths, and
 * turns each into a Shift-JIS archive name through ArchiveName, reading the bytes with
 * ReadFileBytes. Unpacking goes the other way: EntryPath turns a stored name into a path under the
 * folder and refuses names that would leave it. WriteFolder then resolves links after it has made
 * the parent folders, so a linked folder cannot carry a write outside.
 */
#include "pack_files.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "core/file_names.h"
#include "platform/encoding.h"

namespace vrt::tools {
namespace fs = std::filesystem;
namespace {

// A UTF-8 name in Shift-JIS; refused when a character has none (the
// converter writes '?' for those).
std::string ToSjis(const std::string& utf8, const fs::path& whole) {
  // A '?' in the result that was not in the input marks a character the converter could not map:
  // "a?b" keeps its one '?', but a name with one unmappable character gains a '?' and is refused.
  std::string sjis = Utf8ToSjis(utf8);
  if (std::count(sjis.begin(), sjis.end(), '?') != std::count(utf8.begin(), utf8.end(), '?'))
    throw PackError("file name with characters that Shift-JIS cannot hold: " + whole.string());
  return sjis;
}

// lexically_relative gives an empty path when the two cannot be related (such as different roots),
// and one starting with ".." when the path climbs above the folder. Both count as outside.
bool Inside(const fs::path& folder, const fs::path& path) {
  const fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

std::string ArchiveName(const fs::path& relative) {
  std::string name;
  // Each component is converted on its own and joined with '\\', so sub/x.bmp becomes sub\x.bmp
  // whatever the platform's separator.
  for (const fs::path& part : relative) {
    if (!name.empty()) name += '\\';
    name += ToSjis(part.string(), relative);
  }
  return name;
}

std::vector<SourceFile> ReadFolder(const fs::path& folder, const fs::path& skip) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw PackError("not a folder: " + folder.string());
  // Both sides are made weakly canonical, so the output archive is skipped even when it is named
  // by another spelling. With ec, a failure leaves skipped empty, and then nothing is skipped.
  const fs::path skipped = fs::weakly_canonical(skip, ec);
  std::vector<fs::path> paths;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    if (!it->is_regular_file()) continue;
    if (!skipped.empty() && fs::weakly_canonical(it->path(), ec) == skipped) continue;
    paths.push_back(it->path().lexically_relative(folder));
  }
  // The paths are sorted so that the archive order does not depend on the order of directory
  // iteration.
  std::sort(paths.begin(), paths.end());
  std::vector<SourceFile> files;
  for (const fs::path& relative : paths)
    files.push_back({ArchiveName(relative), ReadFileBytes(folder / relative)});
  return files;
}

fs::path EntryPath(const fs::path& folder, const std::string& sjisName) {
  std::string utf8;
  if (!SjisToUtf8Strict(sjisName, utf8))
    throw PackError("entry name that is not Shift-JIS text: " +
                    SjisToUtf8(sjisName, BadBytes::Escape));
  auto refuse = [&](const char* why) {
    return PackError(std::string("entry name ") + why + ": " + utf8);
  };
  // Once '\\' has become '/', a leading '/' or a ':' as the second character (as in "C:x") would
  // point outside the folder.
  std::replace(utf8.begin(), utf8.end(), '\\', '/');
  if (utf8.empty() || utf8[0] == '/') throw refuse("is an absolute path");
  if (utf8.size() >= 2 && utf8[1] == ':') throw refuse("names a drive");
  fs::path path = folder;
  bool named = false;
  size_t start = 0;
  // The loop runs while start <= size, so a trailing component is still split off. Empty and "."
  // components are dropped, so "a//./b" becomes a/b, while ".." anywhere is refused.
  while (start <= utf8.size()) {
    const size_t end = std::min(utf8.find('/', start), utf8.size());
    const std::string part = utf8.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") throw refuse("leads out of the folder (\"..\")");
    path /= part;
    named = true;
  }
  // A name made only of separators and dots, such as "./", adds no component and is refused.
  if (!named) throw refuse("has no file name");
  return path;
}

void WriteFolder(const fs::path& folder, const std::vector<UnpackedFile>& files) {
  fs::create_directories(folder);
  // Comparisons are made against the canonical root, so the folder's own path may pass through
  // links.
  const fs::path root = fs::canonical(folder);
  for (const UnpackedFile& file : files) {
    const fs::path path = EntryPath(root, file.name);
    fs::create_directories(path.parent_path());
    // canonical needs the parent folders to exist, so they are made first. The resolved parent
    // must still lie under root, which catches a linked folder on the way.
    if (!Inside(root, fs::canonical(path.parent_path()) / path.filename()))
      throw PackError("entry " + path.lexically_relative(root).string() +
                      " would be written through a link out of " + folder.string());
    WriteFileBytes(path, file.bytes);
  }
}

Bytes ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw PackError("cannot read " + path.string());
  // The stream is opened at the end, so tellg gives the size; a negative result counts as empty.
  const std::streamoff size = in.tellg();
  Bytes bytes(size > 0 ? static_cast<size_t>(size) : 0);
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A short read is refused as well, so a file that shrinks between tellg and read does not pass.
  if (!in || in.gcount() != static_cast<std::streamsize>(bytes.size()))
    throw PackError("cannot read " + path.string());
  return bytes;
}

void WriteFileBytes(const fs::path& path, const Bytes& bytes) {
  if (!WriteFileAtomic(path.string(),
                       std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
    throw PackError("cannot write " + path.string());
}

}  // namespace vrt::tools
