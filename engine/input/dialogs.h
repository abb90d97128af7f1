// The text-input dialogs (`input`, `inputstr`, `inputnum`), the edit field
// inside the game window (`textfield`) and `minimizewindow`.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/commands.h"
#include "platform/encoding.h"

namespace vrt {

std::span<const CommandRow> DialogCommands();

// What the dialogs refuse on 決定, as the message the player is shown
// (UTF-8), or empty when the text is taken. Texts are Shift-JIS.
std::string_view TextInputProblem(std::string_view sjis, int maxBytes, bool fullWidthOnly);
std::string_view NumberInputProblem(std::string_view sjis);

// Every character of the text is a two-byte one.
bool AllFullWidth(std::string_view sjis);

// The edit field's text after one typed byte (a WM_CHAR): printable bytes
// and two-byte characters (lead byte first, kept in `pendingLead` until its
// trail byte arrives) are added, Backspace (8) removes the last character;
// other control bytes change nothing. A byte below 0x40 cannot be a trail
// byte: it drops a waiting lead byte and counts by itself.
void EditFieldText(std::string& sjis, std::string& pendingLead, unsigned char byte);

}  // namespace vrt
