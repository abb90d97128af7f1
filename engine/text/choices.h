// Text choices: a list of strings written into the message window with the
// string painter, one of which the player picks with the mouse or the arrow
// keys. The right-click menu picks its items with the same loop in its menu
// mode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/state/choice_state.h"
#include "text/glyph_render.h"

namespace vrt {

struct Engine;
class CommandTable;

inline constexpr size_t kMaxChoices = 50;

// The choices of one select, selgosub or selnum: texts (Shift-JIS) and, for
// select and selgosub, their labels (same index).
struct ChoiceList {
  std::vector<std::string> texts;
  std::vector<std::string> labels;
};

// Text: the choices of the script, drawn into the page's text layer; a right
// click runs the right-click action, a wheel turned up opens the log viewer.
// Menu: the items of the right-click menu; a right click or Esc cancels.
enum class ChoiceMode : uint8_t { Text, Menu };

// How the list is drawn: the string painter's layout, the two colours, the
// sounds. `intoPage`: the glyphs also go into the page's text layer, so a
// recomposition keeps them (text mode); otherwise they are drawn over
// `layout.cleanScreen`, which a redraw restores first.
struct ChoiceLook {
  StringLayout layout;
  int32_t onColour = 0xFFFFFF, offColour = 0xAAAAAA;
  ChoiceSounds sounds;
  bool intoPage = true;
};

// The look of the text choices: the window's geometry, font and style,
// clipped to the window, with the selectcolor colours and selectvoice sounds.
ChoiceLook TextChoiceLook(Engine& e);

// Draws the texts, each from `column` on a line of its own (the first on
// `line`; a column or line below 0 is a pixel position, as for the string
// painter), and waits until one is taken. Returns its index, or -1 when the
// wait was ended otherwise: the window closing, a reset, a right click in
// menu mode, or a right-click action that took the script elsewhere.
int ChooseFromList(Engine& e, const std::vector<std::string>& texts, int column, int line,
                   ChoiceMode mode, const ChoiceLook& look);

// The text choice of select, selgosub and selnum: the message window shown
// (with the window effect) when hidden, the list from the pen's position.
int ChooseFromList(Engine& e, const std::vector<std::string>& texts);

// After a choice: the log page committed and the page cleared.
void FinishChoice(Engine& e);

// Each engine cycle: colours and sounds back to their defaults.
void ResetChoiceCycle(Engine& e);

void AddChoiceCommands(CommandTable& table);

}  // namespace vrt
