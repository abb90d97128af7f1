// The button commands: the button table and its settings, the button waits,
// the text buttons, the custom choices and blt. Each reads its arguments,
// then makes one call into the buttons.
#include <string>
#include <vector>

#include "core/commands.h"
#include "core/engine.h"
#include "core/errors.h"
#include "core/state/button_state.h"
#include "input/buttons.h"
#include "input/input.h"
#include "script/readers.h"

namespace vrt {
namespace {

// Reads a numeric-variable argument: if the next non-blank character is not '%', the command fails
// with the caller's syntax message; otherwise returns the variable number that ReadNumVarNumber
// reads.
int NumVarArg(Engine& e, std::string_view wrongUtf8) {
  if (SkipBlanks(e) != '%') Fail(e, "構文エラー", wrongUtf8);
  return ReadNumVarNumber(e);
}

int StrVarArg(Engine& e, std::string_view wrongUtf8) {
  if (SkipBlanks(e) != '$') Fail(e, "構文エラー", wrongUtf8);
  return ReadStrVarNumber(e);
}

// --- The table ---------------------------------------------------------------------

// btndef "tag" or btndef clear.
void cmd_btndef(Engine& e) {
  const char c = SkipBlanks(e);
  // A literal or a string variable is an expression from the start; anything else is first read as
  // a bare word so that btndef clear can be recognised.
  if (c != '"' && c != '$') {
    const int pos = e.script.scriptPos;
    if (ReadToken(e) == "clear") {
      ResetButtons(e);
      return;
    }
    // When the word is not clear, the position goes back so EvalString reads the argument from its
    // start.
    e.script.scriptPos = pos;
  }
  const std::string tag = EvalString(e);
  DefineButtons(e, tag);
}

void cmd_btn(Engine& e) {
  // Seven numbers in order: number, x, y, width and height, then the x and y of the rectangle's
  // source in the btndef picture.
  int32_t v[7];
  for (int i = 0; i < 7; ++i) {
    if (i > 0) ExpectComma(e);
    v[i] = EvalNumber(e);
  }
  AddImageButton(e, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
}

// One handler serves four commands; kRows picks the rule: spbtn Always, spbtn2 ReplaceNumber,
// cellcheckspbtn SeveralCells, existspbtn Exists.
template <SpriteButtonRule Rule>
void cmd_spbtn(Engine& e) {
  const int32_t sprite = EvalNumber(e);
  ExpectComma(e);
  const int32_t number = EvalNumber(e);
  AddSpriteButton(e, sprite, number, Rule);
}

template <bool CellCheck>
void cmd_exbtn(Engine& e) {
  const int32_t sprite = EvalNumber(e);
  ExpectComma(e);
  const int32_t number = EvalNumber(e);
  ExpectComma(e);
  // The third argument is the action that TurnOn runs, after the default action, while this button
  // is hovered; cellcheckexbtn adds nothing for a sprite with fewer than two cells.
  const std::string action = EvalString(e);
  AddExtendedButton(e, sprite, number, action, CellCheck);
}

void cmd_exbtn_d(Engine& e) {
  e.buttons.defaultAction = EvalString(e);
}

void cmd_textexbtn(Engine& e) {
  const int32_t number = EvalNumber(e);
  ExpectComma(e);
  const std::string action = EvalString(e);
  // One action per text-button number: a second textexbtn for the same number replaces the first.
  SetTextButtonAction(e, number, action);
}

void cmd_delbtn(Engine& e) {
  // Nothing leaves the table: each entry with this number moves to x 999 and keeps its place.
  MoveButtonsAway(e, EvalNumber(e));
}

void cmd_btncancel(Engine& e) {
  // Drops the last n entries added, not the entries numbered n.
  CancelButtons(e, EvalNumber(e));
}

// --- Settings ------------------------------------------------------------------------

void cmd_maskbtn(Engine& e) {
  // Entries and text marks numbered at or below this are passed over by the hit tests.
  e.buttons.maskNumber = EvalNumber(e);
}

// With low above 0, hovering a button numbered low..high ends the wait with that number, with no
// click needed.
void cmd_getmouseover(Engine& e) {
  const int32_t low = EvalNumber(e);
  ExpectComma(e);
  const int32_t high = EvalNumber(e);
  e.buttons.hoverReturnMin = low;
  e.buttons.hoverReturnMax = high;
}

void cmd_btnarea(Engine& e) {
  // A positive limit ends the wait with -4 when the pointer is above that y, a negative one when
  // it is below the limit's magnitude; 0 turns it off.
  e.buttons.areaLimit = EvalNumber(e);
}

void cmd_btndown(Engine& e) {
  // A nonzero mode makes a held left button count as a click on whatever is hovered.
  e.buttons.pressMode = EvalNumber(e);
}

void cmd_btn0down(Engine& e) {
  // A left button held over nothing ends the wait with 0; over a button, the release clicks as
  // usual.
  e.buttons.pressMode = kPressOverNothing;
}

void cmd_escoutcursor(Engine& e) {
  const int32_t x = EvalNumber(e);
  ExpectComma(e);
  const int32_t y = EvalNumber(e);
  e.buttons.escCursorX = x;
  e.buttons.escCursorY = y;
  // While a button is hovered, Escape then moves the pointer to (x, y) instead of ending the wait
  // with -10.
  e.buttons.escMovesCursor = true;
}

void cmd_transbtn(Engine& e) {
  // Hits on transparent pixels of sprite and extended buttons then fall through to the entries
  // below.
  e.buttons.transparentHit = true;
}

void cmd_spclclk(Engine& e) {
  // Space then clicks and no longer ends the wait with -11.
  e.buttons.spaceIsClick = true;
}

template <bool WaitsVoice>
void cmd_btntime(Engine& e) {
  // The wait ends with -2, or with -5 when wheel results are on, once more than this many
  // milliseconds pass; btntime2 also waits for the voice; a negative value turns it off.
  e.buttons.timeoutMs = EvalNumber(e);
  e.buttons.timeoutWaitsVoice = WaitsVoice;
}

void cmd_btnnowindowerase(Engine& e) {
  // Allowed only in the definition section; normal waits then keep the text window shown.
  e.text.buttonKeepsWindow = 1;
}

void cmd_textbtnoff(Engine& e) {
  e.buttons.textButtonsOn = false;
}

// --- Waits -----------------------------------------------------------------------------

void cmd_btnwait(Engine& e) {
  const int v = NumVarArg(e, "btnwaitの第一引数は数字変数です。");
  const int32_t result = ButtonWait(e, ButtonWaitMode::Normal);
  // A result of 1 or more is a button number, after which the table and its picture are dropped;
  // btnwait2 keeps them.
  if (result >= 1) ForgetButtons(e);
  SetNumVar(e, v, result);
}

void cmd_btnwait2(Engine& e) {
  const int v = NumVarArg(e, "btnwaitの第一引数は数字変数です。");
  SetNumVar(e, v, ButtonWait(e, ButtonWaitMode::Normal));
}

template <ButtonWaitMode Mode>
void cmd_textbtnwait(Engine& e) {
  const int v = NumVarArg(e, "textbtnwaitの第一引数は数字変数です。");
  SetNumVar(e, v, ButtonWait(e, Mode));
}

void cmd_tbtnwait(Engine& e) {
  // Waits for nothing: it stores 0 and drops the page's text-button marks.
  const int v = NumVarArg(e, "tbtnwaitの第一引数は数字変数です。");
  SetNumVar(e, v, 0);
  e.text.marks.clear();
}

void cmd_getbtntimer(Engine& e) {
  const int v = NumVarArg(e, "getbtntimerの引数は数字変数です。");
  // How long the last wait took when a click ended it, or the timeout setting when it timed out.
  SetNumVar(e, v, e.buttons.lastWaitMs);
}

void cmd_gettextbtnstr(Engine& e) {
  const int v = StrVarArg(e, "gettextbtnstrの第１引数は文字変数です。");
  ExpectComma(e);
  const int32_t n = EvalNumber(e);
  const auto& marks = e.text.marks;
  std::string text;
  // Takes the first mark with this number; with no match the variable gets an empty string.
  for (const TextButtonMark& m : marks)
    if (m.number == n) {
      text = m.text;
      break;
    }
  e.script.vars.strVars[static_cast<size_t>(v)] = text;
}

void cmd_erasetextbtn(Engine& e) {
  EraseChosenTextButton(e);
}

// --- Custom choices ---------------------------------------------------------------

void cmd_csel(Engine& e) {
  std::vector<std::string> texts, labels;
  // Reads text and label pairs while a comma follows a label; StartCustomChoices drops empty texts
  // with their labels, then jumps to customsel.
  do {
    if (!texts.empty()) ExpectComma(e);
    texts.push_back(EvalString(e));
    ExpectComma(e);
    labels.push_back(ReadLabelRef(e));
  } while (SkipBlanks(e) == ',');
  StartCustomChoices(e, std::move(texts), std::move(labels));
}

void cmd_cselbtn(Engine& e) {
  int32_t v[4];
  for (int i = 0; i < 4; ++i) {
    if (i > 0) ExpectComma(e);
    v[i] = EvalNumber(e);
  }
  AddChoiceButton(e, v[0], v[1], v[2], v[3]);
}

void cmd_cselgoto(Engine& e) {
  // n counts only the choices that were kept after empty texts were dropped.
  GotoCustomChoice(e, EvalNumber(e));
}

void cmd_getcselnum(Engine& e) {
  const int v = NumVarArg(e, "getcselnumの第一引数は数字変数です。");
  SetNumVar(e, v, static_cast<int32_t>(e.buttons.choiceTexts.size()));
}

void cmd_getcselstr(Engine& e) {
  const int v = StrVarArg(e, "getcselstrの第一引数は文字変数です。");
  ExpectComma(e);
  const int32_t n = EvalNumber(e);
  const auto& texts = e.buttons.choiceTexts;
  e.script.vars.strVars[static_cast<size_t>(v)] =
      n >= 0 && static_cast<size_t>(n) < texts.size() ? texts[static_cast<size_t>(n)] : "";
}

void cmd_nextcsel(Engine& e) {
  const int v = NumVarArg(e, "nextcsel命令の第一パラメータは数字変数です。");
  // Stores 1 when the statement the innermost call returns to is csel.
  SetNumVar(e, v, NextIsCustomChoice(e) ? 1 : 0);
}

// --- blt -----------------------------------------------------------------------------------

void cmd_blt(Engine& e) {
  int32_t v[8];
  for (int i = 0; i < 6; ++i) {
    if (i > 0) ExpectComma(e);
    v[i] = EvalNumber(e);
  }
  // Without the last two numbers the source size equals the destination size, a 1:1 copy: blt
  // 0,0,100,50,10,20 copies 100 by 50 from (10,20).
  v[6] = v[2];
  v[7] = v[3];
  if (SkipBlanks(e) == ',') {
    ExpectComma(e);
    v[6] = EvalNumber(e);
    ExpectComma(e);
    v[7] = EvalNumber(e);
  }
  BltButtonImage(e, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
}

// Each row gives a command's name, where it may run and its handler; btntime and btntimer share
// one handler.
constexpr CommandRow kRows[] = {
    {"btndef", Avail::RunOnly, cmd_btndef},
    {"btn", Avail::RunOnly, cmd_btn},
    {"spbtn", Avail::RunOnly, cmd_spbtn<SpriteButtonRule::Always>},
    {"spbtn2", Avail::RunOnly, cmd_spbtn<SpriteButtonRule::ReplaceNumber>},
    {"cellcheckspbtn", Avail::RunOnly, cmd_spbtn<SpriteButtonRule::SeveralCells>},
    {"existspbtn", Avail::RunOnly, cmd_spbtn<SpriteButtonRule::Exists>},
    {"exbtn", Avail::RunOnly, cmd_exbtn<false>},
    {"cellcheckexbtn", Avail::RunOnly, cmd_exbtn<true>},
    {"exbtn_d", Avail::RunOnly, cmd_exbtn_d},
    {"textexbtn", Avail::RunOnly, cmd_textexbtn},
    {"delbtn", Avail::RunOnly, cmd_delbtn},
    {"btncancel", Avail::RunOnly, cmd_btncancel},
    {"maskbtn", Avail::RunOnly, cmd_maskbtn},
    {"getmouseover", Avail::RunOnly, cmd_getmouseover},
    {"btnarea", Avail::RunOnly, cmd_btnarea},
    {"btndown", Avail::RunOnly, cmd_btndown},
    {"btn0down", Avail::RunOnly, cmd_btn0down},
    {"escoutcursor", Avail::RunOnly, cmd_escoutcursor},
    {"transbtn", Avail::Both, cmd_transbtn},
    {"spclclk", Avail::RunOnly, cmd_spclclk},
    {"btntime", Avail::RunOnly, cmd_btntime<false>},
    {"btntimer", Avail::RunOnly, cmd_btntime<false>},
    {"btntime2", Avail::RunOnly, cmd_btntime<true>},
    {"btnwait", Avail::RunOnly, cmd_btnwait},
    {"btnwait2", Avail::RunOnly, cmd_btnwait2},
    {"textbtnwait", Avail::RunOnly, cmd_textbtnwait<ButtonWaitMode::Text>},
    {"selectbtnwait", Avail::RunOnly, cmd_textbtnwait<ButtonWaitMode::Select>},
    {"tbtnwait", Avail::RunOnly, cmd_tbtnwait},
    {"getbtntimer", Avail::RunOnly, cmd_getbtntimer},
    {"textbtnoff", Avail::RunOnly, cmd_textbtnoff},
    {"gettextbtnstr", Avail::RunOnly, cmd_gettextbtnstr},
    {"erasetextbtn", Avail::RunOnly, cmd_erasetextbtn},
    {"btnnowindowerase", Avail::DefineOnly, cmd_btnnowindowerase},
    {"csel", Avail::RunOnly, cmd_csel},
    {"cselbtn", Avail::RunOnly, cmd_cselbtn},
    {"cselgoto", Avail::RunOnly, cmd_cselgoto},
    {"getcselnum", Avail::RunOnly, cmd_getcselnum},
    {"getcselstr", Avail::RunOnly, cmd_getcselstr},
    {"nextcsel", Avail::RunOnly, cmd_nextcsel},
    {"blt", Avail::RunOnly, cmd_blt},
};

}  // namespace

void AddButtonCommands(CommandTable& table) {
  table.Add(kRows);
}

}  // namespace vrt
