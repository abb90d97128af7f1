/*
 * Reads and writes the save-folder files that outlive a game. SaveGlobals writes each piece that
 * is on: the read-mark bytes as they are, the globals from the border up through a SaveStream, and
 * each enabled log in its quoted, XOR-scrambled form. LoadGlobals reads the globals back with the
 * same serializer, so both directions visit the variables in one order. A log is read from its
 * file only when it is first enabled, and after that it grows in memory.
 */
#include "storage/persistent.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/errors.h"
#include "core/file_names.h"
#include "platform/encoding.h"
#include "storage/name_log.h"
#include "storage/save_stream.h"

namespace vrt {
namespace {

constexpr const char* kGlobalsFile = "gloval.sav";
constexpr const char* kReadMarksFile = "kidoku.dat";
constexpr const char* kFileLogFile = "Vrtflog.dat";
constexpr const char* kLabelLogFile = "Vrtllog.dat";
// Every byte of a log entry is stored XOR this key. A name holds no '"' and
// no NUL, so no stored byte is ever the quote that ends an entry.
constexpr char kLogKey = 0x22;

// Writes a file of the save folder atomically; a failure is said on
// standard error (the game goes on with what it has).
void WriteSaveFolderFile(Engine& e, const char* file, std::string_view bytes) {
  const std::string name = SaveFileName(e, file);
  if (!WriteFileAtomic(e.files.PathForWrite(name), bytes))
    std::fprintf(stderr, "vrt: cannot write %s\n", SjisToUtf8(name).c_str());
}

// The bytes of a file of the save folder, or nothing.
std::optional<std::string> ReadSaveFolderFile(Engine& e, const char* file) {
  auto path = e.files.Resolve(SaveFileName(e, file));
  std::string bytes;
  // A missing folder mapping, a missing file and a failed read all give nothing, and callers treat
  // that as no file.
  if (!path || !FileExists(*path) || !ReadWholeFile(*path, bytes)) return std::nullopt;
  return bytes;
}

// A log file: the entry count in decimal digits and a line feed, then each
// entry in double quotes, its bytes scrambled.
std::string EncodeLog(const NameLog& log) {
  // For two names the output is "2\n" followed by two quoted runs with no separator between them;
  // when read back, the count is only a loop limit.
  std::string out = std::to_string(log.names.size()) + "\n";
  for (const std::string& name : log.names) {
    out += '"';
    for (char c : name) out += static_cast<char>(c ^ kLogKey);
    out += '"';
  }
  return out;
}

void DecodeLogInto(NameLog& log, const std::string& bytes) {
  size_t at = bytes.find('\n');
  if (at == std::string::npos) return;
  // strtol reads the leading count, and zero, a negative number or a non-number reads no entries.
  // The search starts at the line feed, and a missing quote ends the read with what was already
  // taken.
  const long count = std::strtol(bytes.c_str(), nullptr, 10);
  for (long n = 0; n < count; ++n) {
    const size_t open = bytes.find('"', at);
    if (open == std::string::npos) return;
    const size_t close = bytes.find('"', open + 1);
    if (close == std::string::npos) return;
    std::string name = bytes.substr(open + 1, close - open - 1);
    for (char& c : name) c = static_cast<char>(c ^ kLogKey);
    // Each entry goes through LogAdd, so the log's limits, normalisation and duplicate check apply
    // again.
    LogAdd(log, name);
    at = close + 1;
  }
}

void EnableLog(Engine& e, NameLog& log, const char* file) {
  // A second enable keeps the names recorded since the first one and does not read the file again.
  if (log.enabled) return;
  log.enabled = true;
  if (auto bytes = ReadSaveFolderFile(e, file)) DecodeLogInto(log, *bytes);
}

void SerializeGlobals(Engine& e, SaveStream& s) {
  ScriptVariables& v = e.script.vars;
  // The border is clamped into 0..kVarCount: a negative border saves every variable, and one past
  // the end saves none.
  for (int i = std::clamp(v.globalBorder, 0, kVarCount); i < kVarCount; ++i) {
    s.Int(v.numVars[static_cast<size_t>(i)]);
    s.Str(v.strVars[static_cast<size_t>(i)], kMaxStringBytes);
  }
}

void ClearVariables(Engine& e, int from, int to) {
  ScriptVariables& v = e.script.vars;
  for (int i = std::max(from, 0); i < std::min(to, kVarCount); ++i) {
    v.numVars[static_cast<size_t>(i)] = 0;
    v.strVars[static_cast<size_t>(i)].clear();
  }
}

}  // namespace

std::string SaveFileName(const Engine& e, std::string_view file) {
  const std::string& folder = e.storage.saveFolder;
  return folder.empty() ? std::string(file) : folder + "\\" + std::string(file);
}

void SaveGlobals(Engine& e) {
  StorageState& st = e.storage;
  if (st.readMarksOn) {
    const std::string_view marks(reinterpret_cast<const char*>(st.readMarks.data()),
                                 st.readMarks.size());
    WriteSaveFolderFile(e, kReadMarksFile, marks);
  }
  if (st.globalsOn) {
    std::string bytes;
    SaveStream s = SaveStream::Writer(bytes, kSnapshotBytes);
    SerializeGlobals(e, s);
    if (s.Overflowed()) Fail(e, "エラー", "セーブデータが大きすぎます");
    WriteSaveFolderFile(e, kGlobalsFile, bytes);
  }
  if (st.fileLog.enabled) WriteSaveFolderFile(e, kFileLogFile, EncodeLog(st.fileLog));
  if (st.labelLog.enabled) WriteSaveFolderFile(e, kLabelLogFile, EncodeLog(st.labelLog));
  e.files.Invalidate();
}

void EnableFileLog(Engine& e) {
  EnableLog(e, e.storage.fileLog, kFileLogFile);
}

void EnableLabelLog(Engine& e) {
  EnableLog(e, e.storage.labelLog, kLabelLogFile);
}

void EnableReadMarks(Engine& e) {
  StorageState& st = e.storage;
  st.readMarksOn = true;
  // One bit per script byte, rounded down: a 100-byte script gets 12 bytes covering positions 0 to
  // 95, and its last four positions stay unmarked.
  st.readMarks.assign(static_cast<size_t>(std::max(e.script.program.scriptLength, 0)) / 8, 0);
  if (auto bytes = ReadSaveFolderFile(e, kReadMarksFile))
    std::copy_n(bytes->begin(), std::min(bytes->size(), st.readMarks.size()), st.readMarks.begin());
}

bool IsRead(const Engine& e, int position) {
  const std::vector<uint8_t>& marks = e.storage.readMarks;
  // Byte position/8, bit position%8: position 13 is bit 5 of byte 1.
  if (position < 0 || static_cast<size_t>(position / 8) >= marks.size()) return false;
  return (marks[static_cast<size_t>(position / 8)] & (1u << (position % 8))) != 0;
}

void MarkRead(Engine& e, int position) {
  std::vector<uint8_t>& marks = e.storage.readMarks;
  if (position < 0 || static_cast<size_t>(position / 8) >= marks.size()) return;
  marks[static_cast<size_t>(position / 8)] |= static_cast<uint8_t>(1u << (position % 8));
}

void LoadGlobals(Engine& e) {
  const int border = std::clamp(e.script.vars.globalBorder, 0, kVarCount);
  // Variables below the border are cleared before reading, whatever the file holds.
  ClearVariables(e, 0, border);
  const std::string name = SaveFileName(e, kGlobalsFile);
  const std::optional<std::string> bytes = ReadSaveFolderFile(e, kGlobalsFile);
  if (!bytes) {
    ClearVariables(e, border, kVarCount);
    return;
  }
  SaveStream s = SaveStream::Reader(*bytes);
  SerializeGlobals(e, s);
  if (s.RanOut()) {
    // A file cut short would give half its variables: none are taken.
    std::fprintf(stderr, "vrt: %s is damaged; the global variables start cleared\n",
                 SjisToUtf8(name).c_str());
    // The reader has already filled some variables before it ran out; this clears them again.
    ClearVariables(e, border, kVarCount);
  }
}

}  // namespace vrt
