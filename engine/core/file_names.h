// Turns a file name written in a script or stored in an archive (Shift-JIS,
// '\' or '/' between folders) into a path of the file system. Every file the
// engine opens goes through here.
#pragma once

#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vrt {

class FileResolver {
 public:
  // The path of the existing file or folder the name refers to, relative to
  // the working folder (or absolute when the name is), or nothing. Each
  // component is tried as UTF-8 converted from Shift-JIS, then as the raw
  // bytes, and matched without regard to ASCII letter case.
  std::optional<std::string> Resolve(std::string_view sjisName);

  // The path to create or overwrite a file under the name: folders that exist
  // are matched as Resolve does, the rest is converted as written.
  std::string PathForWrite(std::string_view sjisName);

  // Forget cached folder listings (call after the engine writes or deletes).
  void Invalidate();

 private:
  // folder path -> (lower-cased entry name -> real entry name)
  std::map<std::string, std::map<std::string, std::string>> listings_;
  const std::map<std::string, std::string>& Listing(const std::string& folder);
  std::optional<std::string> MatchComponent(const std::string& folder, const std::string& utf8Name);
};

// A file written under a temporary name in the target's folder and renamed
// over the target when committed, so that the target holds either its old
// content or the whole new one, never a part (also when the program is
// killed). A writer that is not committed removes its temporary file.
class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Opens the temporary file for `path`. False (nothing open) when the
  // target exists but is not a regular file (a folder, a pipe, a device),
  // or the folder cannot be written.
  bool Open(const std::string& path);
  bool IsOpen() const { return out_.is_open(); }
  // False once any write has failed (a full disk, for example).
  bool Write(std::string_view bytes);
  // Flushes, closes and renames over the target; false (and the temporary
  // file removed, the target untouched) when anything failed.
  bool Commit();
  // Closes and removes the temporary file.
  void Abandon();

 private:
  std::string target_, temp_;
  std::ofstream out_;
  bool failed_ = false;
};

// Whole-file helpers on native paths.
bool ReadWholeFile(const std::string& path, std::string& out);
// Writes to a temporary name in the same folder, then renames, so a reader
// never sees a half-written file.
bool WriteFileAtomic(const std::string& path, std::string_view bytes);
bool AppendToFile(const std::string& path, std::string_view bytes);
bool FileExists(const std::string& path);
bool RemoveFile(const std::string& path);
long long FileSize(const std::string& path);  // -1 when missing

}  // namespace vrt
