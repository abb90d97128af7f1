#include "script/csv_file.h"
#include "script/script_owners.h"

#include <cstdint>
#include <memory>

#include "core/engine.h"
#include "platform/encoding.h"
#include "script/script_files.h"
#include "core/file_names.h"

namespace vrt {
namespace {

void Scramble(std::string& bytes) {
  for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ kDatKey);
}

bool OpenForReading(Engine& e, std::string_view sjisName, CsvFile& f) {
  // Archived files (extracted to a temporary copy, csvTemporary) are not
  // looked up yet: a name that is no loose file cannot be opened.
  auto path = e.files.Resolve(sjisName);
  if (!path || !ReadWholeFile(*path, f.data)) return false;
  if (e.script.csv.csvScrambled) Scramble(f.data);
  f.path = *path;
  return true;
}

bool OpenForWriting(Engine& e, std::string_view sjisName, CsvFile& f) {
  f.path = e.files.PathForWrite(sjisName);
  f.out.open(f.path, std::ios::binary | std::ios::trunc);
  e.files.Invalidate();
  if (!f.out.is_open()) return false;
  e.script.csv.csvLineStart = true;
  return true;
}

}  // namespace

bool OpenCsv(Engine& e, std::string_view sjisName) {
  auto f = std::make_unique<CsvFile>();
  bool opened =
      e.script.csv.csvReading ? OpenForReading(e, sjisName, *f) : OpenForWriting(e, sjisName, *f);
  if (!opened) return false;
  Owners(e).csvFile = std::move(f);
  e.script.csv.csvName = sjisName;
  return true;
}

namespace {

// What a byte means to the field reader. A text field keeps two-byte
// characters whole; a numeric field also drops tabs and spaces.
enum ByteClass : uint8_t { kPlain, kStop, kDrop, kLead };

struct ByteClasses {
  ByteClass text[256], numeric[256];
  constexpr ByteClasses() : text(), numeric() {
    for (int c = 0; c < 256; ++c) {
      ByteClass k = kPlain;
      if (c == ',' || c == '\n') k = kStop;
      else if (c == '\r') k = kDrop;
      numeric[c] = (k == kPlain && (c == '\t' || c == ' ')) ? kDrop : k;
      text[c] = (k == kPlain && IsSjisLead(static_cast<unsigned char>(c))) ? kLead : k;
    }
  }
};
constexpr ByteClasses kClasses;

}  // namespace

// Reads as getc would, a byte at a time, but scans runs of plain bytes and
// copies them in one piece.
std::string ReadCsvField(CsvFile& f, bool numeric) {
  const ByteClass* cls = numeric ? kClasses.numeric : kClasses.text;
  const std::string& d = f.data;
  const size_t n = d.size();
  std::string field;
  size_t i = f.cursor;
  for (;;) {
    size_t run = i;
    while (run < n && cls[static_cast<unsigned char>(d[run])] == kPlain) ++run;
    field.append(d, i, run - i);
    if (run >= n) {  // the next getc finds the end
      f.cursor = n;
      f.eof = true;
      return field;
    }
    ByteClass k = cls[static_cast<unsigned char>(d[run])];
    if (k == kStop) {
      f.cursor = run + 1;
      return field;
    }
    if (k == kLead) {
      field += d[run];
      if (run + 1 >= n) {  // a lead byte at the very end: its trail read hits the end
        f.cursor = n;
        f.eof = true;
        return field;
      }
      field += d[run + 1];
      i = run + 2;
    } else {  // kDrop
      i = run + 1;
    }
  }
}

void WriteCsv(Engine& e, std::string_view bytes) {
  if (!Owners(e).csvFile || !Owners(e).csvFile->out.is_open()) return;
  std::string out(bytes);
  if (e.script.csv.csvScrambled) Scramble(out);
  Owners(e).csvFile->out.write(out.data(), static_cast<std::streamsize>(out.size()));
}

void CloseCsv(Engine& e) {
  if (Owners(e).csvFile) {
    if (Owners(e).csvFile->out.is_open()) Owners(e).csvFile->out.close();
    if (e.script.csv.csvTemporary) RemoveFile(Owners(e).csvFile->path);
    Owners(e).csvFile.reset();
    e.files.Invalidate();
  }
  e.script.csv.csvName.clear();
  e.script.csv.csvTemporary = false;
}

}  // namespace vrt
