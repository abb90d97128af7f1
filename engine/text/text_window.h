// The message window: display text walked character by character with its
// control codes, line breaking, ruby, text buttons and waits; the page, the
// window's showing and hiding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vrt {

struct Engine;

// The window, pen, colours and switches back to their reset values (engine
// start and every reset); the page and its log are emptied.
void ResetTextSession(Engine& e);

// Draws and runs one gathered piece of display text. Returns after its last
// character, or early when a text subroutine takes over at a wait.
void PrintText(Engine& e, std::string_view text);

// The pen to the start of the next line; with logIt a line feed goes to the
// log page. Fatal when the window has no further line.
void NewLine(Engine& e, bool logIt);

// An empty page: pen, text buttons, the text layer and its coverage; the
// requested face becomes current. A shown window is recomposed and shown.
void ClearTextPage(Engine& e);

// Takes the window down (recomposed without it) when it is shown and the
// erase setting allows it; `force` hides it whatever the setting.
void HideTextWindow(Engine& e, bool force = false);
// Recomposes the window's rectangle (two pixels wider and taller) with
// whatever else is pending and shows it with the window effect.
void ShowWindowChange(Engine& e);
// Puts the window up (recomposed with it) when it is not shown.
void ShowTextWindow(Engine& e);

// A textgosub subroutine ended its wait (texec, texec2): after a click wait
// that ended its script line a line break; after a page wait the page is
// committed and cleared now, or with deferClear at the next text.
void FinishTextSubroutineWait(Engine& e, bool deferClear);

// The text colour (0xRRGGBB) of the following characters and pages.
void SetTextColour(Engine& e, int32_t colour);

// The text speed textspeeddefault and '!sd' set.
int TextSpeedDefault(const Engine& e);

// The pending page clear of texec2, done before the next text.
void ClearPendingPage(Engine& e);

// The window, font, pen and page lines of the state dump.
void DumpTextState(const Engine& e, std::string& out);

}  // namespace vrt
