// The text log's commands: recording switches, the page limit, the viewer's
// look, and the commands that read pages and tags into variables.
#include "text/log_commands.h"

#include <string>

#include "core/engine.h"
#include "core/errors.h"
#include "graphics/image_load.h"
#include "platform/encoding.h"
#include "script/readers.h"
#include "text/text_log.h"

namespace vrt {
namespace {

// `$` and a string variable number, or the command's own message.
int StrVarArg(Engine& e, std::string_view wrongUtf8) {
  // SkipBlanks yields the next non-blank character. Anything but '$' stops with the generic syntax
  // error title and this command's own message, so each caller names itself in the error.
  if (SkipBlanks(e) != '$') Fail(e, "構文エラー", wrongUtf8);
  return ReadStrVarNumber(e);
}

// The text without line feeds (and without '\' too when asked), walked by
// characters so that a second byte equal to '\' stays.
std::string WithoutLineEnds(std::string_view text, bool backslashes) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A lead byte is copied together with its second byte, even when that byte equals '\\' or a
    // line feed. A lead byte in the last position has no partner and falls through to the
    // single-byte checks. For example, "A\nB\\C" gives "ABC" with backslashes on and "AB\\C" with
    // them off.
    if (IsSjisLead(static_cast<unsigned char>(c)) && i + 1 < text.size()) {
      out += c;
      out += text[++i];
      continue;
    }
    if (c == '\n' || (backslashes && c == '\\')) continue;
    out += c;
  }
  return out;
}

void cmd_lookbackon(Engine& e) {
  e.text.logOn = 1;
}

void cmd_lookbackoff(Engine& e) {
  e.text.logOn = 0;
}

void cmd_maxkaisoupage(Engine& e) {
  const int n = EvalNumber(e);
  // The page limit is stored as evaluated, with no range check.
  e.text.log.maxPages = n;
}

void cmd_lookbackflush(Engine& e) {
  ClearLog(e);
}

void cmd_lookbackcolor(Engine& e) {
  const int32_t c = ReadColor(e);
  e.text.lookback.colour = c;
}

void cmd_lookbackvoice(Engine& e) {
  std::string sound = EvalString(e);
  e.text.lookback.sound = std::move(sound);
}

void cmd_lookbackbutton(Engine& e) {
  // All four tags are parsed before any picture loads, so a syntax error in a later argument
  // leaves the current buttons untouched.
  std::array<std::string, 4> tags;
  tags[0] = EvalString(e);
  for (size_t i = 1; i < tags.size(); ++i) {
    ExpectComma(e);
    tags[i] = EvalString(e);
  }
  LookbackSettings& l = e.text.lookback;
  // The viewer reads index 0 as the upper button's hovered picture, 1 as its normal picture, 2 as
  // the lower button's hovered picture and 3 as its normal picture.
  for (size_t i = 0; i < tags.size(); ++i) {
    LoadImageJpegMode(e, l.buttons[i], tags[i]);
    l.buttonTags[i] = std::move(tags[i]);
  }
}

void cmd_lookbacksp(Engine& e) {
  const int upper = EvalNumber(e);
  ExpectComma(e);
  const int lower = EvalNumber(e);
  LookbackSettings& l = e.text.lookback;
  // From here on the viewer places and hovers the two sprites instead of the button pictures.
  l.spriteMode = true;
  l.upperSprite = upper;
  l.lowerSprite = lower;
}

// A right click in the waits opens the viewer.
void cmd_rlookback(Engine& e) {
  e.input.rightClickMode = -1;
}

void cmd_getlog(Engine& e) {
  const int v = StrVarArg(e, "getlogの引数は文字変数です。");
  ExpectComma(e);
  const int n = EvalNumber(e);
  // The page number goes straight to GetPage. The viewer counts 1 as the newest committed page.
  e.script.vars.strVars[static_cast<size_t>(v)] = GetPage(e, n);
}

void cmd_getlogtext(Engine& e) {
  const int v = StrVarArg(e, "getlogtextの引数は文字変数です。");
  ExpectComma(e);
  const int n = EvalNumber(e);
  // Line feeds are dropped but '\\' is kept.
  e.script.vars.strVars[static_cast<size_t>(v)] = WithoutLineEnds(GetPage(e, n), false);
}

void cmd_gettaglog(Engine& e) {
  const int v = StrVarArg(e, "gettaglogの引数は文字変数です。");
  ExpectComma(e);
  const int n = EvalNumber(e);
  e.script.vars.strVars[static_cast<size_t>(v)] = GetTag(e, n);
}

void cmd_gettext(Engine& e) {
  const int v = StrVarArg(e, "gettextの引数は文字変数です。");
  // Reads page 0 rather than a number from the script, and drops both line feeds and '\\'.
  e.script.vars.strVars[static_cast<size_t>(v)] = WithoutLineEnds(GetPage(e, 0), true);
}

void cmd_checkpage(Engine& e) {
  if (SkipBlanks(e) != '%') Fail(e, "構文エラー", "checkpageの第一引数は数字変数です。");
  const int v = ReadNumVarNumber(e);
  ExpectComma(e);
  const int n = EvalNumber(e);
  // Gives 1 when the log holds at least n pages. With 3 pages, n 3 gives 1 and n 4 gives 0.
  SetNumVar(e, v, PageCount(e) >= n ? 1 : 0);
}

// The settings of the log's look and limit are define-only; recording switches and the reading
// commands are run-only.
constexpr CommandRow kRows[] = {
    {"lookbackon", Avail::RunOnly, cmd_lookbackon},
    {"lookbackoff", Avail::RunOnly, cmd_lookbackoff},
    {"maxkaisoupage", Avail::DefineOnly, cmd_maxkaisoupage},
    {"lookbackflush", Avail::RunOnly, cmd_lookbackflush},
    {"lookbackcolor", Avail::DefineOnly, cmd_lookbackcolor},
    {"lookbackvoice", Avail::DefineOnly, cmd_lookbackvoice},
    {"lookbackbutton", Avail::DefineOnly, cmd_lookbackbutton},
    {"lookbacksp", Avail::DefineOnly, cmd_lookbacksp},
    {"rlookback", Avail::DefineOnly, cmd_rlookback},
    {"getlog", Avail::RunOnly, cmd_getlog},
    {"getlogtext", Avail::RunOnly, cmd_getlogtext},
    {"gettaglog", Avail::RunOnly, cmd_gettaglog},
    {"gettext", Avail::RunOnly, cmd_gettext},
    {"checkpage", Avail::RunOnly, cmd_checkpage},
};

}  // namespace

std::span<const CommandRow> LogCommandRows() {
  return kRows;
}

}  // namespace vrt
