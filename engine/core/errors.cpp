#include "core/errors.h"

#include <algorithm>

#include "core/engine.h"
#include "core/script_place.h"
#include "platform/encoding.h"

namespace vrt {

std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string literal, out;
  auto flush = [&] {
    out += Utf8ToSjis(literal);
    literal.clear();
  };
  auto arg = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '%' && i + 1 < pattern.size()) {
      char k = pattern[i + 1];
      if (k == '%') {
        literal += '%';
        ++i;
        continue;
      }
      if ((k == 's' || k == 'd') && arg != args.end()) {
        flush();
        out += *arg++;
        ++i;
        continue;
      }
    }
    literal += c;
  }
  flush();
  return out;
}

std::string ComposeErrorText(Engine& e, std::string_view message) {
  const ScriptProgram& p = e.script.program;
  std::string text(message);
  if (e.host.externalExecActive) {
    // The command handed in from outside sits NUL-terminated in the spare area.
    std::string command;
    for (size_t i = p.execScratchOffset; i < p.scriptText.size() && p.scriptText[i]; ++i)
      command += p.scriptText[i];
    return text + Format("\n\nVTExec呼び出し:", {}) + command;
  }
  text += "\n\n";
  int pos = std::clamp(e.script.scriptPos, 0, p.scriptLength);
  FileLine fl = OffsetToFileLine(p, pos);
  text += ScriptFileName(e, fl.file) + " line:" + std::to_string(fl.line) + "\n";

  // The two lines before the current one marked '|', the current one up to
  // the error marked '>': the excerpt starts at the third-last LF before the
  // position, and a marker follows every LF copied.
  int lfs = LfCountBefore(p, pos);
  int start = lfs >= 3 ? p.lineEnds[lfs - 3] : 0;
  int currentLineLf = lfs >= 1 ? p.lineEnds[lfs - 1] : -1;
  for (int i = start; i < pos; ++i) {
    char c = p.scriptText[i];
    text += c;
    if (c == '\n') text += (i == currentLineLf) ? '>' : '|';
  }
  return text;
}

void ReportError(Engine& e, std::string_view caption, std::string_view message) {
  throw ScriptError{std::string(caption), ComposeErrorText(e, message)};
}

void Fail(Engine& e, std::string_view caption, std::string_view pattern,
          std::initializer_list<std::string_view> args) {
  ReportError(e, Utf8ToSjis(caption), Format(pattern, args));
}

}  // namespace vrt
