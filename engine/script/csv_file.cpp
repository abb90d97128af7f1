#include "script/csv_file.h"

#include <memory>

#include "host/engine.h"
#include "platform/encoding.h"
#include "script/script_files.h"
#include "storage/file_names.h"

namespace vrt {
namespace {

void Scramble(std::string& bytes) {
  for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ kDatKey);
}

// getc: the next byte, or -1 with the end-of-file indicator set.
int NextByte(CsvFile& f) {
  if (f.cursor >= f.data.size()) {
    f.eof = true;
    return -1;
  }
  return static_cast<unsigned char>(f.data[f.cursor++]);
}

bool OpenForReading(Engine& e, std::string_view sjisName, CsvFile& f) {
  // Archived files (extracted to a temporary copy, csvTemporary) are not
  // looked up yet: a name that is no loose file cannot be opened.
  auto path = e.files.Resolve(sjisName);
  if (!path || !storage::ReadWholeFile(*path, f.data)) return false;
  if (e.script.csvScrambled) Scramble(f.data);
  f.path = *path;
  return true;
}

bool OpenForWriting(Engine& e, std::string_view sjisName, CsvFile& f) {
  f.path = e.files.PathForWrite(sjisName);
  f.out.open(f.path, std::ios::binary | std::ios::trunc);
  e.files.Invalidate();
  if (!f.out.is_open()) return false;
  e.script.csvLineStart = true;
  return true;
}

}  // namespace

bool OpenCsv(Engine& e, std::string_view sjisName) {
  auto f = std::make_unique<CsvFile>();
  bool opened =
      e.script.csvReading ? OpenForReading(e, sjisName, *f) : OpenForWriting(e, sjisName, *f);
  if (!opened) return false;
  e.csvFile = std::move(f);
  e.script.csvName = sjisName;
  return true;
}

std::string ReadCsvField(CsvFile& f, bool numeric) {
  std::string field;
  for (int c = NextByte(f); c >= 0 && c != ',' && c != '\n'; c = NextByte(f)) {
    if (c == '\r' || (numeric && (c == '\t' || c == ' '))) continue;
    field += static_cast<char>(c);
    if (!numeric && IsSjisLead(static_cast<unsigned char>(c))) {
      int trail = NextByte(f);
      if (trail >= 0) field += static_cast<char>(trail);
    }
  }
  return field;
}

void WriteCsv(Engine& e, std::string_view bytes) {
  if (!e.csvFile || !e.csvFile->out.is_open()) return;
  std::string out(bytes);
  if (e.script.csvScrambled) Scramble(out);
  e.csvFile->out.write(out.data(), static_cast<std::streamsize>(out.size()));
}

void CloseCsv(Engine& e) {
  if (e.csvFile) {
    if (e.csvFile->out.is_open()) e.csvFile->out.close();
    if (e.script.csvTemporary) storage::RemoveFile(e.csvFile->path);
    e.csvFile.reset();
    e.files.Invalidate();
  }
  e.script.csvName.clear();
  e.script.csvTemporary = false;
}

}  // namespace vrt
