// The window's menu bar: the standard menu built at start, its check marks,
// the commands it sends (WM_COMMAND), and the full-screen handling that
// hides and shows it. The engine owns the menu; the platform only draws it
// and reports the chosen identifier.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vrt {

struct Engine;
struct MenuItem;

// Menu command identifiers (the custom menu's keywords in comments).
namespace menu {
inline constexpr uint32_t kEnd = 40001;     // END
inline constexpr uint32_t kFull = 40002;    // FULL
inline constexpr uint32_t kWindow = 40003;  // WINDOW
inline constexpr uint32_t kFontDefault = 40004;
inline constexpr uint32_t kVersion = 40005;      // VERSION
inline constexpr uint32_t kSkip = 40006;         // SKIP
inline constexpr uint32_t kClickPage = 40007;    // CLICKPAGE
inline constexpr uint32_t kClickDef = 40008;     // CLICKDEF
inline constexpr uint32_t kTextSlow = 40014;     // TEXTSLOW
inline constexpr uint32_t kTextMiddle = 40015;   // TEXTMIDDLE
inline constexpr uint32_t kTextFast = 40016;     // TEXTFAST
inline constexpr uint32_t kWaveOn = 40017;       // WAVEON
inline constexpr uint32_t kWaveOff = 40018;      // WAVEOFF
inline constexpr uint32_t kAuto = 40019;         // AUTO
inline constexpr uint32_t kCdDrive = 40020;      // CDDRIVE
inline constexpr uint32_t kCdOn = 40021;         // CDON
inline constexpr uint32_t kCdOff = 40022;        // CDOFF
inline constexpr uint32_t kWaveVolume = 40024;   // DWAVEVOLUME
inline constexpr uint32_t kReadSkipOn = 40025;   // KIDOKUON
inline constexpr uint32_t kReadSkipOff = 40026;  // KIDOKUOFF
inline constexpr uint32_t kReset = 40028;        // RESET
inline constexpr uint32_t kToggleFull = 40029;   // the Alt+Return accelerator
inline constexpr uint32_t kTextSpeed = 40030;    // TEXTSPEED
inline constexpr uint32_t kAutoSpeed = 40031;    // AUTOSPEED
// The font menu's installed faces take the identifiers from here on.
inline constexpr uint32_t kFirstFont = 40101;
inline constexpr size_t kMaxFonts = 180;
}  // namespace menu

// Builds the standard menu bar (without installed fonts) and hands it to
// the platform. Called once when the engine is made.
void BuildStandardMenu(Engine& e);

// The start of every engine cycle: the font menu's デフォルト is checked.
void StartMenuCycle(Engine& e);

// After the definition section: when it chose no font, the installed
// fixed-pitch Japanese faces fill the font menu.
void AddInstalledFonts(Engine& e);

// Performs a menu command (WM_COMMAND). Unknown identifiers do nothing.
void RunMenuCommand(Engine& e, uint32_t id);

// Puts the check mark on `id` and takes it from the other items of its
// group of alternatives. False when no item has that identifier.
bool CheckMenuAlternative(Engine& e, uint32_t id);

// The item with that identifier, or null.
MenuItem* FindMenuItem(Engine& e, uint32_t id);

// The window procedure's part of the full-screen handling: a mouse move at
// game row y, and the release of a key.
void FullScreenMouseMove(Engine& e, int y);
void FullScreenKeyUp(Engine& e, uint32_t vk);

// A line for the state dump: "menubar <full screen> <menu bar shown> <checked
// identifiers, ascending>".
void DumpMenuBar(Engine& e, std::string& out);

}  // namespace vrt
