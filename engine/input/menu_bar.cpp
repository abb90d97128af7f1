/*
 * Keeps the menu bar as a tree of MenuItem values in the engine, with Shift-JIS labels, and after
 * each change converts the whole tree to UTF-8 entries for the platform. Check marks move within
 * groups of alternatives found through GroupOf, so marking one item clears the others of its
 * group. RunMenuCommand turns a chosen identifier into engine state changes and usually re-marks
 * the item. Full screen and the bar's visibility are tracked in InputState; mouse moves show or
 * hide the bar, and an Alt release shows it.
 */
#include "input/menu_bar.h"

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <span>

#include "core/engine.h"
#include "core/pump.h"
#include "graphics/screen.h"
#include "platform/encoding.h"
#include "sound/sound.h"

namespace vrt {
namespace {

// Game rows above this show the menu bar in full screen.
constexpr int kMenuRevealRows = 20;
constexpr uint32_t kVkAlt = 0x12;

// The groups of alternatives: choosing one moves the check mark to it. The
// font menu's group is デフォルト and every installed face.
constexpr std::array<std::array<uint32_t, 3>, 6> kGroups = {{
    {menu::kFull, menu::kWindow, 0},
    {menu::kClickPage, menu::kClickDef, 0},
    {menu::kTextSlow, menu::kTextMiddle, menu::kTextFast},
    {menu::kWaveOn, menu::kWaveOff, 0},
    {menu::kCdOn, menu::kCdOff, 0},
    {menu::kReadSkipOn, menu::kReadSkipOff, 0},
}};

// Font commands are デフォルト and the ids kFirstFont through kFirstFont + kMaxFonts - 1, whether or
// not a face has been listed there yet.
bool IsFontCommand(uint32_t id) {
  return id == menu::kFontDefault ||
         (id >= menu::kFirstFont && id < menu::kFirstFont + menu::kMaxFonts);
}

// The identifiers that share a check mark with `id` (itself included).
std::function<bool(uint32_t)> GroupOf(uint32_t id) {
  // Font items form one group of their own, tested by range rather than by table.
  if (IsFontCommand(id)) return IsFontCommand;
  for (const auto& group : kGroups) {
    if (std::find(group.begin(), group.end(), id) != group.end()) {
      return [group](uint32_t other) {
        // The zero padding of shorter groups never counts as a member.
        return other != 0 && std::find(group.begin(), group.end(), other) != group.end();
      };
    }
  }
  // An id in no group shares its mark only with items of the same id.
  return [id](uint32_t other) { return other == id; };
}

// Parents are visited before their children, depth first, so searches meet items in menu order.
void ForEachItem(std::vector<MenuItem>& items, const std::function<void(MenuItem&)>& visit) {
  for (MenuItem& item : items) {
    visit(item);
    ForEachItem(item.children, visit);
  }
}

// Labels are written in UTF-8 here and kept in Shift-JIS in the tree.
MenuItem Command(uint32_t id, const char* utf8, bool enabled = true) {
  MenuItem item;
  item.id = id;
  item.text = Utf8ToSjis(utf8);
  item.enabled = enabled;
  return item;
}

MenuItem Submenu(const char* utf8, std::initializer_list<MenuItem> children) {
  MenuItem item;
  item.text = Utf8ToSjis(utf8);
  item.children = children;
  return item;
}

// The commands of the volume, CD drive and speed dialogs have no dialog
// behind them yet: they stay in the menu, disabled.
constexpr bool kNoSubsystem = false;

std::vector<MenuItem> StandardMenus() {
  return {
      Submenu("システム", {Command(menu::kReset, "リセット"), Command(menu::kEnd, "終了")}),
      Submenu("画面",
              {Command(menu::kFull, "フルスクリーン"), Command(menu::kWindow, "ウィンドウ")}),
      Submenu("文字表示", {Submenu("表示速度", {Command(menu::kTextSlow, "低速"),
                                                Command(menu::kTextMiddle, "普通"),
                                                Command(menu::kTextFast, "高速")}),
                           Submenu("表示形式", {Command(menu::kClickDef, "デフォルト"),
                                                Command(menu::kClickPage, "一ページごと")}),
                           Command(menu::kTextSpeed, "文字表示設定", kNoSubsystem)}),
      Submenu("フォント", {Command(menu::kFontDefault, "デフォルト")}),
      Submenu("進行", {Command(menu::kSkip, "選択肢まで進む"), Command(menu::kAuto, "オートモード"),
                       Command(menu::kAutoSpeed, "オートモード速度設定", kNoSubsystem),
                       Submenu("スキップ", {Command(menu::kReadSkipOn, "既読のみ"),
                                            Command(menu::kReadSkipOff, "すべて")})}),
      Submenu("サウンド",
              {Submenu("効果音", {Command(menu::kWaveOn, "オン"), Command(menu::kWaveOff, "オフ")}),
               Command(menu::kWaveVolume, "ボリューム", kNoSubsystem),
               Submenu("CD-DA", {Command(menu::kCdOn, "オン"), Command(menu::kCdOff, "オフ"),
                                 Command(menu::kCdDrive, "演奏ドライブ選択", kNoSubsystem)})}),
      Submenu("ヘルプ", {Command(menu::kVersion, "バージョン情報")}),
  };
}

MenuEntry ToEntry(const MenuItem& item) {
  MenuEntry entry;
  entry.id = item.id;
  // Converted back to UTF-8 for the platform, children recursively.
  entry.text = SjisToUtf8(item.text);
  entry.checked = item.checked;
  entry.enabled = item.enabled;
  for (const MenuItem& child : item.children) entry.children.push_back(ToEntry(child));
  return entry;
}

// Hands the menu as it stands now to the platform.
void PushMenu(Engine& e) {
  std::vector<MenuEntry> entries;
  // The whole tree is rebuilt and sent on every call, so each change costs a full conversion.
  for (const MenuItem& item : e.input.menuBar.menus) entries.push_back(ToEntry(item));
  e.platform.SetMenuBar(entries);
}

MenuItem* FontMenu(Engine& e) {
  for (MenuItem& top : e.input.menuBar.menus) {
    for (const MenuItem& child : top.children) {
      // The font menu is the top-level menu with デフォルト as a direct child; null if there is none.
      if (child.id == menu::kFontDefault) return &top;
    }
  }
  return nullptr;
}

void ShowMenu(Engine& e, bool shown) {
  // menuHidden records the wish even while the bar is disabled, where the platform is always told
  // to hide it.
  e.input.menuHidden = !shown;
  e.platform.ShowMenuBar(shown && !e.input.menuBar.disabled);
}

// The client rectangle centred on the desktop.
void CentreWindow(Engine& e) {
  int dw = 0, dh = 0;
  e.platform.DesktopSize(dw, dh);
  // For example a 1920 by 1080 desktop and a 640 by 480 screen put the window at 640, 300.
  e.platform.MoveMainWindow(dw / 2 - e.host.screenWidth / 2, dh / 2 - e.host.screenHeight / 2,
                            e.host.screenWidth, e.host.screenHeight);
}

void SetFullScreen(Engine& e, bool on) {
  e.input.fullScreen = on;
  // The input and host copies of the flag are kept equal.
  e.host.fullScreen = on;
}

// The display shows the game picture alone; the menu bar comes back when
// the pointer reaches the top rows (the mouse move posted here puts it
// there at once).
void EnterFullScreen(Engine& e) {
  // If the platform refuses, the engine's full-screen flags stay as they were.
  if (!e.platform.SetFullScreen(true)) return;
  SetFullScreen(e, true);
  if (!e.input.menuBar.disabled) ShowMenu(e, false);
  if (e.host.windowShown)
    PaintWindow(e, PixelRect{0, 0, e.host.screenWidth - 1, e.host.screenHeight - 1});
  Message move{msg::kMouseMove};
  move.x = 0;
  move.y = 1;
  e.platform.PostMessage(move);
}

void LeaveFullScreen(Engine& e) {
  if (!e.platform.SetFullScreen(false)) return;
  SetFullScreen(e, false);
  ShowMenu(e, true);
  CentreWindow(e);
}

void ShowVersion(Engine& e) {
  const std::string text = e.script.defs.versionText + "\n" + e.script.defs.versionText2;
  ScriptMessageBox(e, Utf8ToSjis("バージョン情報"), text, BoxButtons::Ok, BoxIcon::Information);
}

void AskReset(Engine& e) {
  BoxResult answer = ScriptMessageBox(e, e.input.resetTitle, e.input.resetQuestion,
                                      BoxButtons::YesNo, BoxIcon::Question);
  // Only Yes raises both reset flags; any other answer leaves them unset.
  if (answer != BoxResult::Yes) return;
  e.input.resetRequested = true;
  e.host.resetRequest = 1;
}

void ChooseFont(Engine& e, uint32_t id) {
  const auto& names = e.input.menuBar.fontNames;
  if (id == menu::kFontDefault) {
    e.text.requestedFace = e.text.defaultFace;
  } else if (id - menu::kFirstFont < names.size()) {
    e.text.requestedFace = names[id - menu::kFirstFont];
  } else {
    return;
  }
  CheckMenuAlternative(e, id);
}

void ChooseSpeed(Engine& e, uint32_t id) {
  // Relies on the three speed ids being consecutive, giving indexes 0, 1 and 2.
  e.text.speedIndex = static_cast<int>(id - menu::kTextSlow);
  CheckMenuAlternative(e, id);
}

// The caption of some games turns the accelerator off.
bool AcceleratorRefused(const Engine& e) {
  return e.host.caption.starts_with("QUIL");
}

}  // namespace

void BuildStandardMenu(Engine& e) {
  MenuBarState& bar = e.input.menuBar;
  bar.menus = StandardMenus();
  bar.fontNames.clear();
  // One initial mark per group; the sound and CD groups get no mark here.
  for (uint32_t id : {menu::kWindow, menu::kClickDef, menu::kTextMiddle, menu::kReadSkipOff,
                      menu::kFontDefault}) {
    CheckMenuAlternative(e, id);
  }
  PushMenu(e);
}

void StartMenuCycle(Engine& e) {
  CheckMenuAlternative(e, menu::kFontDefault);
}

void AddInstalledFonts(Engine& e) {
  MenuBarState& bar = e.input.menuBar;
  MenuItem* fontMenu = FontMenu(e);
  // Nothing happens without a font menu, or when the definition section requested a face other
  // than the default.
  if (!fontMenu || e.text.requestedFace != e.text.defaultFace) return;
  // A later cycle lists them again: the list replaces the one before.
  std::erase_if(fontMenu->children,
                [](const MenuItem& item) { return item.id != menu::kFontDefault; });
  bar.fontNames.clear();
  for (const std::string& name : InstalledJapaneseFixedFamilies(menu::kMaxFonts)) {
    // Ids follow the list index, so the third face gets 40103, the index ChooseFont reads back.
    const uint32_t id = menu::kFirstFont + static_cast<uint32_t>(bar.fontNames.size());
    bar.fontNames.push_back(Utf8ToSjis(name));
    MenuItem item;
    item.id = id;
    item.text = bar.fontNames.back();
    fontMenu->children.push_back(std::move(item));
  }
  PushMenu(e);
}

MenuItem* FindMenuItem(Engine& e, uint32_t id) {
  MenuItem* found = nullptr;
  ForEachItem(e.input.menuBar.menus, [&](MenuItem& item) {
    // Id 0 is never found; with duplicate ids the first in menu order wins.
    if (!found && item.id == id && id != 0) found = &item;
  });
  return found;
}

bool CheckMenuAlternative(Engine& e, uint32_t id) {
  // An unknown id changes no mark and sends nothing to the platform.
  if (!FindMenuItem(e, id)) return false;
  auto inGroup = GroupOf(id);
  ForEachItem(e.input.menuBar.menus, [&](MenuItem& item) {
    // Items with id 0 are skipped; a group member keeps or takes the mark only if it is `id`
    // itself.
    if (item.id != 0 && inGroup(item.id)) item.checked = item.id == id;
  });
  PushMenu(e);
  return true;
}

void RunMenuCommand(Engine& e, uint32_t id) {
  InputState& in = e.input;
  switch (id) {
    case menu::kEnd:
      // Ending goes through a posted close message rather than stopping here.
      e.platform.PostMessage(Message{msg::kClose});
      break;
    case menu::kFull:
      EnterFullScreen(e);
      CheckMenuAlternative(e, id);
      break;
    case menu::kWindow:
      LeaveFullScreen(e);
      CheckMenuAlternative(e, id);
      break;
    case menu::kToggleFull:
      if (AcceleratorRefused(e)) break;
      // Toggling goes through kWindow or kFull so the check mark follows the new mode.
      RunMenuCommand(e, in.fullScreen ? menu::kWindow : menu::kFull);
      break;
    case menu::kVersion:
      ShowVersion(e);
      break;
    case menu::kSkip:
      // Skipping only what was read is refused in a statement run for the
      // first time.
      if (in.readSkipOnly && e.storage.readMarksOn && !e.storage.statementRead) break;
      in.skipMode = true;
      break;
    case menu::kClickPage:
      // Page mode is refused while an auto-click time is set; the mark stays where it was.
      if (in.autoClickMs != 0) break;
      e.text.pageMode = 1;
      CheckMenuAlternative(e, id);
      break;
    case menu::kClickDef:
      e.text.pageMode = 0;
      CheckMenuAlternative(e, id);
      break;
    case menu::kTextSlow:
    case menu::kTextMiddle:
    case menu::kTextFast:
      ChooseSpeed(e, id);
      break;
    case menu::kAuto:
      in.autoMode = true;
      break;
    case menu::kReadSkipOn:
    case menu::kReadSkipOff:
      in.readSkipOnly = id == menu::kReadSkipOn;
      CheckMenuAlternative(e, id);
      break;
    case menu::kReset:
      AskReset(e);
      break;
    case menu::kWaveOn:
    case menu::kWaveOff:
      e.sound.soundEnabled = id == menu::kWaveOn;
      CheckMenuAlternative(e, id);
      break;
    case menu::kCdOn:
    case menu::kCdOff:
      SetCdEnabled(e, id == menu::kCdOn);
      CheckMenuAlternative(e, id);
      break;
    default:
      // Font ids have no case of their own; any other unknown id falls through and does nothing.
      if (IsFontCommand(id)) ChooseFont(e, id);
      break;
  }
}

void FullScreenMouseMove(Engine& e, int y) {
  InputState& in = e.input;
  if (!in.fullScreen || in.menuBar.disabled) return;
  // Rows 0 to 19 show the bar, row 20 and below hide it; ShowMenu runs only when that changes.
  const bool hide = y >= kMenuRevealRows;
  if (hide != in.menuHidden) ShowMenu(e, !hide);
}

void FullScreenKeyUp(Engine& e, uint32_t vk) {
  InputState& in = e.input;
  // Releasing Alt brings back a hidden bar in full screen; this path never hides it.
  if (vk != kVkAlt || !in.fullScreen || !in.menuHidden || in.menuBar.disabled) return;
  ShowMenu(e, true);
}

void DumpMenuBar(Engine& e, std::string& out) {
  std::vector<uint32_t> ids;
  ForEachItem(e.input.menuBar.menus, [&](MenuItem& item) {
    if (item.checked) ids.push_back(item.id);
  });
  // Sorted so the line does not depend on menu order; right after BuildStandardMenu, windowed with
  // the bar shown, it reads "menubar 0 1 40003 40004 40008 40015 40026".
  std::sort(ids.begin(), ids.end());
  out += "menubar " + std::to_string(e.input.fullScreen ? 1 : 0) + " " +
         std::to_string(e.input.menuHidden ? 0 : 1);
  for (uint32_t id : ids) out += " " + std::to_string(id);
  out += "\n";
}

}  // namespace vrt
