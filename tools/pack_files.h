// The author tool's side of the file system: the files of a folder under
// their archive names, and unpacked entries written back into a folder
// without ever leaving it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "pack.h"

namespace vrt::tools {

// Every regular file under `folder` (sub-folders included, ordered by
// name), named relative to it in Shift-JIS with '\' between folders. The
// file `skip` (the archive being written, when it lies inside the folder)
// is left out. Refuses a name that has no Shift-JIS form.
std::vector<SourceFile> ReadFolder(const std::filesystem::path& folder,
                                   const std::filesystem::path& skip);

// The archive name of a path relative to the packed folder.
std::string ArchiveName(const std::filesystem::path& relative);

// Where an entry named `sjisName` goes under `folder`: '\' and '/' separate
// folders. Refuses names that would leave the folder (a ".." component, an
// absolute path, a drive) or that have no file name or no UTF-8 form.
std::filesystem::path EntryPath(const std::filesystem::path& folder, const std::string& sjisName);

// Writes the files under `folder` (made when missing). Refuses to write
// through a link that leads out of the folder.
void WriteFolder(const std::filesystem::path& folder, const std::vector<UnpackedFile>& files);

Bytes ReadFileBytes(const std::filesystem::path& path);
// Writes a whole file through a temporary name, so a failure leaves no
// half-written file behind.
void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes);

}  // namespace vrt::tools
