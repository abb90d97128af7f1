// The window's menu bar as the engine keeps it: a tree of items with their
// check marks, built at start and drawn by the platform. Plain data only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vrt {

// A command (id != 0) or a submenu (id 0, with children). Text is Shift-JIS.
struct MenuItem {
  uint32_t id = 0;
  std::string text;
  bool checked = false;
  bool enabled = true;
  std::vector<MenuItem> children;
};

struct MenuBarState {
  std::vector<MenuItem> menus;  // the top-level menus, left to right
  // The installed fixed-pitch Japanese faces of the font menu (Shift-JIS),
  // in identifier order from kFirstFontCommand.
  std::vector<std::string> fontNames;
  bool disabled = false;  // the game runs without a menu bar
};

}  // namespace vrt
