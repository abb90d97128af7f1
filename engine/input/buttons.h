// The button table: image buttons from the btndef picture, sprite buttons
// (hovered: cell 1), extended sprite buttons with hover actions, the
// custom-choice buttons of csel and the page's text buttons; and the button
// wait that returns the number of the one clicked (or a key's, a time-out's
// or a mouse gesture's negative value).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vrt {

struct Engine;
struct ButtonEntry;

enum class ButtonWaitMode : uint8_t { Normal, Text, Select };

// How spbtn and its relatives treat the sprite.
enum class SpriteButtonRule : uint8_t {
  Always,         // spbtn
  ReplaceNumber,  // spbtn2: an existing button with the number is replaced
  SeveralCells,   // cellcheckspbtn: only when the sprite has more than one cell
  Exists,         // existspbtn: only when the sprite is loaded
};

// btndef: the table emptied and its settings reset; `tag` loads the button
// image (an empty tag only frees it). ResetButtons alone is `btndef clear`.
void DefineButtons(Engine& e, std::string_view tag);
void ResetButtons(Engine& e);
// At each game start: the table, its settings and the custom choices empty.
void ResetButtonSession(Engine& e);

// A positive btnwait result: the table emptied and the button image freed
// (the settings stay).
void ForgetButtons(Engine& e);
// Adds an entry; the 512th is fatal.
void AddButton(Engine& e, const ButtonEntry& entry);
void AddImageButton(Engine& e, int number, int x, int y, int width, int height, int sourceX,
                    int sourceY);
void AddSpriteButton(Engine& e, int sprite, int number, SpriteButtonRule rule);
// exbtn, and with cellCheck cellcheckexbtn (only with two or more cells).
void AddExtendedButton(Engine& e, int sprite, int number, std::string_view action, bool cellCheck);
// A button showing custom choice `choice` at x, y, sized from its text.
void AddChoiceButton(Engine& e, int choice, int number, int x, int y);
// delbtn: every button with the number moves to x = 999.
void MoveButtonsAway(Engine& e, int number);
// btncancel: the last n entries go.
void CancelButtons(Engine& e, int n);
// textexbtn: the hover action of the page's text buttons with the number.
void SetTextButtonAction(Engine& e, int number, std::string_view action);

// The last table entry (number > maskNumber) under the point, by table
// order; -1 when none. Transparent sprite pixels count with transparentHit.
int HitButton(Engine& e, int x, int y);
// The page's text button (number > maskNumber) whose cells hold the point;
// -1 when none.
int HitTextButton(const Engine& e, int x, int y);

// What the pointer is over in a button wait: a table entry, a text button
// of the page, or neither (-1).
struct ButtonHover {
  int button = -1;
  int text = -1;
  bool operator==(const ButtonHover&) const = default;
  bool None() const { return button < 0 && text < 0; }
};
// Turns the hovered entry off and `next` on: an image button's picture
// goes to the screen copy and the window for its rectangle alone, sprite
// cells change and the hover actions run; what changed is shown.
void SetButtonHover(Engine& e, ButtonHover& current, const ButtonHover& next);
// The hover of a pointer at (x, y): a text button wins over table entries.
void MoveButtonHover(Engine& e, ButtonHover& current, int x, int y);

// erasetextbtn: the text button chosen last shown again as the page has
// it (in linkColour).
void EraseChosenTextButton(Engine& e);
// A custom-choice button's text in selectOnColour (on) or selectOffColour
// over its rectangle as composed, in the screen copy and the window.
void ShowChoiceButton(Engine& e, const ButtonEntry& b, bool on);

// The button loop; returns the result (see the command table).
int32_t ButtonWait(Engine& e, ButtonWaitMode mode);

// blt: stretches the rectangle (sx, sy, sw, sh) of the button image onto
// the window rectangle (dx, dy, dw, dh), nearest neighbour; the scene and
// the screen copy are left alone.
void BltButtonImage(Engine& e, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh);

// csel: stores the choices (empty texts left out with their labels; more
// than 50 is fatal), recomposes the screen and jumps to *customsel.
void StartCustomChoices(Engine& e, std::vector<std::string> texts, std::vector<std::string> labels);
// cselgoto: the page cleared and its log committed, then a jump to choice
// n's label.
void GotoCustomChoice(Engine& e, int n);
// nextcsel: 1 when the first command at the current subroutine's return
// position (comment lines skipped) is csel.
bool NextIsCustomChoice(Engine& e);

// The state dump's lines: "buttons <entries> <lastWaitMs>" while the table
// holds entries, "csel <count>" while custom choices are stored.
void DumpButtonState(const Engine& e, std::string& out);

}  // namespace vrt
