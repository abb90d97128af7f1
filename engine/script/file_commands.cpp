// Commands on files: existence, whole-file reads, creating and removing,
// profile files and the registry, and the CSV files.
#include "core/engine.h"
#include "core/errors.h"
#include "platform/encoding.h"
#include "core/commands.h"
#include "resources/archives.h"
#include "script/command_rows.h"
#include "script/csv_file.h"
#include "script/script_owners.h"
#include "script/readers.h"
#include "script/script_files.h"
#include "storage/profile_files.h"
#include "storage/storage.h"

namespace vrt {
namespace {

constexpr size_t kMaxReadFileBytes = 8191;
constexpr size_t kMaxProfileValueBytes = 255;

// The first argument must be `%v` (or `$s`); otherwise the command's own
// message.
int NumVarArg(Engine& e, std::string_view caption, std::string_view message) {
  if (SkipBlanks(e) != '%') Fail(e, caption, message);
  return ReadNumVarNumber(e);
}

int StrVarArg(Engine& e, std::string_view message) {
  if (SkipBlanks(e) != '$') Fail(e, "構文エラー", message);
  return ReadStrVarNumber(e);
}

std::string Truncated(std::string s, size_t max) {
  if (s.size() > max) s.resize(max);
  return s;
}

// fileexist %v, name: a loose file or an archived one. No limits applied.
void cmd_fileexist(Engine& e) {
  int v = NumVarArg(e, "エラー", "fileexistの第一引数は数字変数です。");
  ExpectComma(e);
  std::string name = EvalString(e);
  auto path = e.files.Resolve(name);
  e.script.vars.numVars[v] = (path && FileExists(*path)) || ArchiveHolds(e, name) ? 1 : 0;
}

// labelexist %v, *label. No limits applied.
void cmd_labelexist(Engine& e) {
  int v = NumVarArg(e, "エラー", "labelexistの第一引数は数字変数です。");
  ExpectComma(e);
  std::string label = ReadLabelRef(e);
  e.script.vars.numVars[v] = FindLabel(e, label) >= 0 ? 1 : 0;
}

// Reads a whole file into string variable s (a file that cannot be read
// leaves it as it is).
void ReadFileInto(Engine& e, int s, const std::string& path) {
  // The size is known before reading: a huge file is refused unread.
  if (FileSize(path) > static_cast<long long>(kMaxReadFileBytes))
    Fail(e, "エラー", "読み込もうとしているファイルが大きすぎます。");
  std::string content;
  if (!ReadWholeFile(path, content)) return;
  if (content.size() > kMaxReadFileBytes)
    Fail(e, "エラー", "読み込もうとしているファイルが大きすぎます。");
  // String variables are C strings in the games' eyes: a NUL ends the text.
  e.script.vars.strVars[s] = content.substr(0, content.find('\0'));
}

// readfile $s, name: a loose file, else an archived file extracted to a
// temporary file (deleted again however the reading ends). A file that
// cannot be found leaves $s as it is.
void cmd_readfile(Engine& e) {
  int s = StrVarArg(e, "readfileの第一引数は文字変数です。");
  ExpectComma(e);
  std::string name = EvalString(e);
  auto path = e.files.Resolve(name);
  if (path && FileExists(*path)) {
    ReadFileInto(e, s, *path);
  } else if (auto temp = ExtractToTempFile(e, name)) {
    ReadFileInto(e, s, temp->path());
  }
}

// filecreate name: an empty file (an existing one is emptied). A name that
// is not a regular file (a folder, a pipe) is left alone.
void cmd_filecreate(Engine& e) {
  std::string name = EvalString(e);
  WriteFileAtomic(e.files.PathForWrite(name), "");
  e.files.Invalidate();
}

void cmd_fileremove(Engine& e) {
  std::string name = EvalString(e);
  if (auto path = e.files.Resolve(name)) RemoveFile(*path);
  e.files.Invalidate();
}

// getini $s, file, section, key: empty when the file, section or key is
// missing.
void cmd_getini(Engine& e) {
  int s = StrVarArg(e, "getiniの第一引数は文字変数です。");
  ExpectComma(e);
  std::string file = EvalString(e);
  ExpectComma(e);
  std::string section = EvalString(e);
  ExpectComma(e);
  std::string key = EvalString(e);
  std::optional<std::string> value;
  if (auto path = e.files.Resolve(file)) value = storage::ReadIniValue(*path, section, key);
  e.script.vars.strVars[s] = Truncated(value.value_or(""), kMaxProfileValueBytes);
}

// getreg $s, key path, value name: under the current user's root of the
// registry store; empty when the key or value is missing.
void cmd_getreg(Engine& e) {
  int s = StrVarArg(e, "getregの第一引数は文字変数です。");
  ExpectComma(e);
  std::string keyPath = EvalString(e);
  ExpectComma(e);
  std::string valueName = EvalString(e);
  auto value = CurrentRegistry(e).Get("HKEY_CURRENT_USER\\" + SjisToUtf8(keyPath), SjisToUtf8(valueName));
  e.script.vars.strVars[s] = Truncated(Utf8ToSjis(value.value_or("")), kMaxProfileValueBytes);
}

// csvopen name, mode: r, rc (read, scrambled), w, wc (write, scrambled); any
// other mode keeps the settings of the previous open.
void cmd_csvopen(Engine& e) {
  std::string name = EvalString(e);
  ExpectComma(e);
  std::string mode = EvalString(e);
  ScriptState& s = e.script;
  if (Owners(e).csvFile) Fail(e, "エラー", "CSVファイルを二つ同時に開こうとしました。");
  if (mode == "r" || mode == "rc" || mode == "w" || mode == "wc") {
    s.csv.csvReading = mode[0] == 'r';
    s.csv.csvScrambled = mode.size() == 2;
  }
  if (!OpenCsv(e, name)) Fail(e, "エラー", "csvファイルが開けません。");
}

// csvread target, ...: each `$s` or `%v` takes the next field. Targets are
// read one at a time, as each field is stored before the next target is
// read (a later target may name its variable through an earlier one). A file
// opened for writing reads as empty.
void cmd_csvread(Engine& e) {
  if (!Owners(e).csvFile) Fail(e, "エラー", "csvファイルを開いていません。");
  // The result flag read by getret is cleared here once getret exists.
  for (;;) {
    char kind = SkipBlanks(e);
    if (kind != '$' && kind != '%') Fail(e, "エラー", "csvreadの指定が間違っています。");
    int v = kind == '$' ? ReadStrVarNumber(e) : ReadNumVarNumber(e);
    std::string field;
    if (!ReadCsvField(*Owners(e).csvFile, kind == '%', kMaxStringBytes, field))
      Fail(e, "エラー", "文字列が長すぎます。");
    if (kind == '$')
      e.script.vars.strVars[v] = field;
    else
      e.script.vars.numVars[v] = AtoiBytes(field);
    if (SkipBlanks(e) != ',') break;
    ExpectComma(e);
  }
  ApplyIntLimits(e);
}

// One csvwrite value: a number, a string, or an alias (string aliases
// first).
std::string CsvValue(Engine& e) {
  char c = SkipBlanks(e);
  if (c == '%' || c == '+' || c == '-' || (c >= '0' && c <= '9'))
    return std::to_string(EvalNumber(e));
  if (c == '"' || c == '$') return EvalString(e);
  std::string name = ReadToken(e);
  if (auto it = e.script.defs.strAliases.find(name); it != e.script.defs.strAliases.end()) return it->second;
  if (auto it = e.script.defs.numAliases.find(name); it != e.script.defs.numAliases.end())
    return std::to_string(it->second);
  Fail(e, "エラー", "csvwriteの指定が間違っています。");
}

// csvwrite value, ...: one line; CR LF goes before every line but the first,
// so the file never ends with a line break.
void cmd_csvwrite(Engine& e) {
  if (!Owners(e).csvFile) Fail(e, "エラー", "csvファイルを開いていません。");
  std::string line = e.script.csv.csvLineStart ? "" : "\r\n";
  line += CsvValue(e);
  while (SkipBlanks(e) == ',') {
    ExpectComma(e);
    line += ',' + CsvValue(e);
  }
  if (!WriteCsv(e, line)) Fail(e, "エラー", "csvファイルに書き込めません。");
  e.script.csv.csvLineStart = false;
}

// csveof %v: 1 once a read has gone past the end. With no file open, or one
// opened for writing, there is nothing left to read: 1, so that a reading
// loop ends.
void cmd_csveof(Engine& e) {
  int v = NumVarArg(e, "構文エラー", "csveofの第一引数は数字変数です。");
  bool atEnd = !Owners(e).csvFile || !e.script.csv.csvReading || Owners(e).csvFile->eof;
  SetNumVar(e, v, atEnd ? 1 : 0);
}

// csvclose: a written file that cannot be completed (a full disk, say) is
// dropped, the old file stays, and the failure is reported.
void cmd_csvclose(Engine& e) {
  if (!CloseCsv(e)) Fail(e, "エラー", "csvファイルに書き込めません。");
}

constexpr CommandRow kRows[] = {
    {"fileexist",  Avail::RunOnly, cmd_fileexist},
    {"labelexist", Avail::RunOnly, cmd_labelexist},
    {"readfile",   Avail::Both,    cmd_readfile},
    {"filecreate", Avail::Both,    cmd_filecreate},
    {"fileremove", Avail::Both,    cmd_fileremove},
    {"getini",     Avail::Both,    cmd_getini},
    {"getreg",     Avail::Both,    cmd_getreg},
    {"csvopen",    Avail::Both,    cmd_csvopen},
    {"csvread",    Avail::Both,    cmd_csvread},
    {"csvwrite",   Avail::Both,    cmd_csvwrite},
    {"csveof",     Avail::Both,    cmd_csveof},
    {"csvclose",   Avail::Both,    cmd_csvclose},
};

}  // namespace

std::span<const CommandRow> FileCommands() { return kRows; }

}  // namespace vrt
