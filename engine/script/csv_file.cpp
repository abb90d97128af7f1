#include "script/csv_file.h"

#include <cstdint>
#include <memory>

#include "core/engine.h"
#include "platform/encoding.h"
#include "script/script_files.h"
#include "script/script_owners.h"

namespace vrt {
namespace {

constexpr size_t kChunkBytes = 64 * 1024;

void Scramble(std::string& bytes) {
  for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ kDatKey);
}

// A loose file, else the archived file extracted to a temporary copy
// (csvTemporary), which goes when the file is closed. Only regular files: a
// pipe or a device would block or never end.
bool OpenForReading(Engine& e, std::string_view sjisName, CsvFile& f) {
  auto path = e.files.Resolve(sjisName);
  if (path && FileExists(*path)) {
    f.path = *path;
  } else if (auto temp = ExtractToTempFile(e, sjisName)) {
    f.temporary = std::move(*temp);
    f.path = f.temporary.path();
  } else {
    return false;
  }
  f.in.open(f.path, std::ios::binary);
  if (!f.in.is_open()) return false;
  f.scrambled = e.script.csv.csvScrambled;
  e.script.csv.csvTemporary = !f.temporary.path().empty();
  return true;
}

bool OpenForWriting(Engine& e, std::string_view sjisName, CsvFile& f) {
  f.path = e.files.PathForWrite(sjisName);
  bool opened = f.out.Open(f.path);
  e.files.Invalidate();
  if (opened) e.script.csv.csvLineStart = true;
  return opened;
}

// The next chunk of the file; false at its end.
bool Refill(CsvFile& f) {
  f.chunk.resize(kChunkBytes);
  f.in.read(f.chunk.data(), static_cast<std::streamsize>(kChunkBytes));
  f.chunk.resize(static_cast<size_t>(f.in.gcount()));
  f.cursor = 0;
  if (f.scrambled) Scramble(f.chunk);
  return !f.chunk.empty();
}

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

bool OpenCsv(Engine& e, std::string_view sjisName) {
  auto f = std::make_unique<CsvFile>();
  bool opened =
      e.script.csv.csvReading ? OpenForReading(e, sjisName, *f) : OpenForWriting(e, sjisName, *f);
  if (!opened) return false;
  Owners(e).csvFile = std::move(f);
  e.script.csv.csvName = sjisName;
  return true;
}

// Reads as getc would, a byte at a time, but scans runs of plain bytes and
// copies them in one piece.
bool ReadCsvField(CsvFile& f, bool numeric, size_t maxBytes, std::string& field) {
  const ByteClass* cls = numeric ? kClasses.numeric : kClasses.text;
  field.clear();
  for (;;) {
    if (f.cursor >= f.chunk.size() && !Refill(f)) {  // the next getc finds the end
      f.eof = true;
      return true;
    }
    const std::string& d = f.chunk;
    size_t run = f.cursor;
    while (run < d.size() && cls[static_cast<unsigned char>(d[run])] == kPlain) ++run;
    field.append(d, f.cursor, run - f.cursor);
    f.cursor = run;
    if (field.size() > maxBytes) return false;
    if (run >= d.size()) continue;
    ByteClass k = cls[static_cast<unsigned char>(d[run])];
    f.cursor = run + 1;
    if (k == kStop) return true;
    if (k == kLead) {
      field += d[run];
      // The trail byte may begin the next chunk; a lead byte at the very end
      // of the file has its trail read hit the end.
      if (f.cursor >= f.chunk.size() && !Refill(f)) {
        f.eof = true;
        return true;
      }
      field += f.chunk[f.cursor++];
      if (field.size() > maxBytes) return false;
    }
  }
}

bool WriteCsv(Engine& e, std::string_view bytes) {
  CsvFile* f = Owners(e).csvFile.get();
  if (!f || !f->out.IsOpen()) return true;
  std::string out(bytes);
  if (e.script.csv.csvScrambled) Scramble(out);
  return f->out.Write(out);
}

bool CloseCsv(Engine& e) {
  bool completed = true;
  if (std::unique_ptr<CsvFile>& f = Owners(e).csvFile) {
    if (f->out.IsOpen()) completed = f->out.Commit();
    f->in.close();
    f.reset();  // a temporary copy is deleted with it
    e.files.Invalidate();
  }
  e.script.csv.csvName.clear();
  e.script.csv.csvTemporary = false;
  return completed;
}

}  // namespace vrt
