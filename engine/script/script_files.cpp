/*
 * Builds the script as one string: the numbered text files 0.txt to 99.txt (00.txt to 09.txt as
 * alternatives for the first ten), each followed by a line feed, or one compiled file descrambled
 * with a one-byte exclusive-or key. LoadScript then pads the text with NULs into a spare area,
 * builds the line index and applies the ;mode and ;value directives from the start of the text.
 * BuildLabelTable scans the finished text for lines that begin with '*', using scriptPos as its
 * cursor and leaving it at 0. FindLabel and GotoLabel look the labels up without regard to case.
 */
#include "script/script_files.h"

#include <cstring>
#include <limits>

#include "core/engine.h"
#include "core/errors.h"
#include "core/script_place.h"
#include "platform/encoding.h"
#include "script/readers.h"
#include "storage/name_log.h"

namespace vrt {
namespace {

// Bytes as the C runtime's text mode delivers them: CR LF becomes LF, a 0x1A
// byte ends the text. A lone CR stays.
void AppendTextMode(std::string& out, std::string_view bytes) {
  // "a\r\nb\rc" becomes "a\nb\rc": for a pair, the CR is left out and the LF starts the next
  // chunk.
  bytes = bytes.substr(0, bytes.find('\x1A'));
  size_t start = 0;
  for (;;) {
    size_t cr = bytes.find('\r', start);
    if (cr == std::string_view::npos) {
      out.append(bytes.substr(start));
      return;
    }
    bool pair = cr + 1 < bytes.size() && bytes[cr + 1] == '\n';
    out.append(bytes.substr(start, pair ? cr - start : cr + 1 - start));
    start = cr + 1;
  }
}

// -1 when the name does not resolve.
long long SizeOf(Engine& e, const std::string& name) {
  auto path = e.files.Resolve(name);
  return path ? FileSize(*path) : -1;
}

bool ReadNamed(Engine& e, const std::string& name, std::string& out) {
  auto path = e.files.Resolve(name);
  return path && ReadWholeFile(*path, out);
}

// Offsets into the script are ints: a script they cannot address (with the
// spare area behind it) is refused before anything is read.
void CheckScriptSize(Engine& e, long long total) {
  constexpr long long kMaxScriptBytes = std::numeric_limits<int>::max() - 4096;
  if (total > kMaxScriptBytes) Fail(e, "エラー", "スクリプトファイルが大きすぎます。");
}

void LoadTextFiles(Engine& e) {
  ScriptState& s = e.script;
  long long total = 0;
  // Both name forms are summed and missing files count as 0. This can only overestimate, so the
  // reserve is large enough and the size check is conservative.
  for (int i = 0; i < 100; ++i) {
    total += std::max(0LL, SizeOf(e, std::to_string(i) + ".txt"));
    if (i < 10) total += std::max(0LL, SizeOf(e, "0" + std::to_string(i) + ".txt"));
  }
  CheckScriptSize(e, total);
  std::string& text = s.program.scriptText;
  text.clear();
  text.reserve(total + 2048);
  std::string bytes;
  for (int i = 0; i < 100; ++i) {
    bool read = ReadNamed(e, std::to_string(i) + ".txt", bytes);
    // i.txt is preferred over 0i.txt.
    if (!read && i < 10) read = ReadNamed(e, "0" + std::to_string(i) + ".txt", bytes);
    if (read) AppendTextMode(text, bytes);
    // The offset of the line feed appended after file i. A missing file still takes one empty
    // line.
    s.program.fileEnds[i] = static_cast<int>(text.size());
    text += '\n';
  }
  // Computed from the summed raw sizes, which CR LF conversion can only shrink, so the scratch
  // area lies past the text.
  s.program.execScratchOffset = static_cast<int>(total + 512);
  s.program.fromTextFiles = true;
}

// fromTextFiles keeps its default because LoadScript has just reset the program.
void LoadCompiled(Engine& e, const std::string& name, unsigned char key) {
  ScriptState& s = e.script;
  CheckScriptSize(e, SizeOf(e, name));
  std::string bytes;
  ReadNamed(e, name, bytes);
  s.program.fileEnds[99] = 0xFFFFFF;
  s.program.compiledName = name;
  std::string& text = s.program.scriptText;
  text.resize(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i)
    text[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) ^ key);
  text += '\n';
  s.program.execScratchOffset = static_cast<int>(bytes.size() + 512);
}

bool StartsWith(const std::string& text, size_t at, std::string_view prefix) {
  return text.size() >= at + prefix.size() && text.compare(at, prefix.size(), prefix) == 0;
}

FirstLineResult ApplyFirstLine(Engine& e) {
  FirstLineResult r;
  const std::string& t = e.script.program.scriptText;
  struct Mode {
    std::string_view tag;
    int w, h;
  };
  // Only the first matching tag applies, and only at offset 0.
  static constexpr Mode kModes[] = {{";mode800", 800, 600}, {";mode400", 400, 300}, {";mode320", 320, 240}};
  for (const Mode& m : kModes) {
    if (StartsWith(t, 0, m.tag)) {
      e.host.screenWidth = m.w;
      e.host.screenHeight = m.h;
      r.screenChanged = true;
      break;
    }
  }
  long long border = -1;
  bool set = false;
  // ";value" at the start, or after an eight-byte mode tag when the width is not 640:
  // ";mode800,value100" gives 100.
  if (StartsWith(t, 0, ";value")) {
    border = AtoiBytes(std::string_view(t).substr(6, 32));
    set = true;
  } else if (e.host.screenWidth != 640 && StartsWith(t, 8, ",value")) {
    border = AtoiBytes(std::string_view(t).substr(14, 32));
    set = true;
  }
  if (set) {
    // A border over 4094 is only reported; the current border stays.
    if (border > 4094) {
      r.borderTooLarge = true;
    } else {
      // A negative border would make variables below zero "global"; the
      // nearest meaningful reading is that every variable is global.
      e.script.vars.globalBorder = static_cast<int>(std::max(0LL, border));
    }
  }
  return r;
}

}  // namespace

FirstLineResult LoadScript(Engine& e) {
  ScriptState& s = e.script;
  s.program = ScriptProgram{};
  s.scriptPos = 0;
  // Text files win. Without them, vtcode.zat comes before vtcode.dat, and with none of these the
  // text loader still runs and yields 100 empty lines.
  if (e.files.Resolve("0.txt") || e.files.Resolve("00.txt")) {
    LoadTextFiles(e);
  } else if (e.files.Resolve("vtcode.zat")) {
    LoadCompiled(e, "vtcode.zat", kZatKey);
  } else if (e.files.Resolve("vtcode.dat")) {
    LoadCompiled(e, "vtcode.dat", kDatKey);
  } else {
    LoadTextFiles(e);
  }
  s.program.scriptLength = static_cast<int>(s.program.scriptText.size());
  // The final NUL, then the spare area for a command handed in from outside.
  size_t spare = std::max<size_t>(s.program.scriptLength + 2048, s.program.execScratchOffset + 1536);
  s.program.scriptText.resize(spare, '\0');
  BuildLineIndex(s.program);
  return ApplyFirstLine(e);
}

// A label counts only when '*' is the first non-blank byte of a line. Its offset lies past the
// name, trailing blanks and one line feed, so a jump lands on the next line. Any other line is
// skipped to its line feed in one memchr.
void BuildLabelTable(Engine& e) {
  ScriptState& s = e.script;
  s.program.labels.clear();
  s.program.labelIndex.clear();
  const char* text = s.program.scriptText.data();
  int& pos = s.scriptPos;
  pos = 0;
  std::string name;
  for (;;) {
    char c = text[pos];
    if (c == ' ' || c == '\t' || c == '\n') {
      ++pos;
    } else if (c == '\0') {
      break;
    } else if (c == '*') {
      ++pos;
      // ReadToken lower-cases the name, which is why FindLabel folds the looked-up name before
      // searching.
      ReadToken(e, name);
      if (s.program.labelIndex.count(name)) Fail(e, "エラー", "ラベル*%sの多重定義です。", {name});
      if (static_cast<int>(s.program.labels.size()) >= kMaxLabels)
        Fail(e, "エラー", "ラベルの数が多すぎます。(最大%d)", {std::to_string(kMaxLabels)});
      while (text[pos] == ' ' || text[pos] == '\t') ++pos;
      if (text[pos] == '\n') ++pos;
      s.program.labelIndex.emplace(name, static_cast<int>(s.program.labels.size()));
      s.program.labels.push_back(Label{pos, name});
    } else {
      const void* lf = std::memchr(text + pos, '\n', s.program.scriptLength - pos);
      pos = lf ? static_cast<int>(static_cast<const char*>(lf) - text) : s.program.scriptLength;
    }
  }
  pos = 0;
}

int FindLabel(const Engine& e, std::string_view name) {
  auto it = e.script.program.labelIndex.find(FoldAsciiCase(name));
  return it == e.script.program.labelIndex.end() ? -1 : e.script.program.labels[it->second].offset;
}

void GotoLabel(Engine& e, std::string_view name) {
  int offset = FindLabel(e, name);
  if (offset < 0) Fail(e, "ラベルエラー", "ラベル*%sは存在しません", {name});
  e.script.scriptPos = offset;
  // The name is logged as given, not case-folded.
  LogAdd(e.storage.labelLog, name);
}

}  // namespace vrt
