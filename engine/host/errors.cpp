/*
 * Builds the text of script errors and throws them. Format fills a UTF-8 pattern with arguments,
 * converting only the literal parts to Shift-JIS. ComposeErrorText adds where the script stands
 * and the lines leading up to it. ReportError throws a ScriptError carrying that text, and Fail
 * joins the two for callers that hold a UTF-8 caption and pattern.
 */
#include "host/errors.h"

#include <algorithm>

#include "host/engine.h"
#include "platform/encoding.h"
#include "script/script_files.h"

namespace vrt {

// Each %s or %d takes the next argument unchanged, and %% gives one '%'. A '%' before any other
// letter, or once the arguments run out, stays as it is; arguments left over are dropped. Example:
// "a%db" with {"7"} gives converted "a", then "7", then converted "b".
std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string literal, out;
  // Runs before each argument and at the end, so arguments are never passed through the
  // conversion.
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
  const ScriptState& s = e.script;
  std::string text(message);
  if (e.host.externalExecActive) {
    // The command handed in from outside sits NUL-terminated in the spare area.
    std::string command;
    for (size_t i = s.execScratchOffset; i < s.scriptText.size() && s.scriptText[i]; ++i)
      command += s.scriptText[i];
    return text + Format("\n\nVTExec呼び出し:", {}) + command;
  }
  text += "\n\n";
  // Clamped so that a position outside the script cannot index past its text.
  int pos = std::clamp(s.scriptPos, 0, s.scriptLength);
  FileLine fl = OffsetToFileLine(e, pos);
  text += ScriptFileName(e, fl.file) + " line:" + std::to_string(fl.line) + "\n";

  // The two lines before the current one marked '|', the current one up to
  // the error marked '>'.
  int lfSeen = 0, start = 0;
  // Finds the third LF before the position; output starts at it, or at 0 with fewer LFs. Example:
  // "a\nb\nc\nd" with the position at the end gives "\n|b\n|c\n>d".
  for (int i = pos - 1; i >= 0; --i) {
    if (s.scriptText[i] == '\n' && ++lfSeen == 3) {
      start = i;
      break;
    }
  }
  int currentLineLf = -1;
  for (int i = pos - 1; i >= 0; --i) {
    if (s.scriptText[i] == '\n') {
      currentLineLf = i;
      break;
    }
  }
  for (int i = start; i < pos; ++i) {
    char c = s.scriptText[i];
    text += c;
    if (c == '\n') text += (i == currentLineLf) ? '>' : '|';
  }
  return text;
}

// Always throws, so callers never continue after it.
void ReportError(Engine& e, std::string_view caption, std::string_view message) {
  throw ScriptError{std::string(caption), ComposeErrorText(e, message)};
}

void Fail(Engine& e, std::string_view caption, std::string_view pattern,
          std::initializer_list<std::string_view> args) {
  ReportError(e, Utf8ToSjis(caption), Format(pattern, args));
}

}  // namespace vrt
