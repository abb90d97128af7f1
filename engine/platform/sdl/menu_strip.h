// The main window's menu bar: a strip of Dear ImGui menus drawn over the
// top rows of the window by the presenter's renderer. It gets the window's
// mouse events in window coordinates and tells which ones it keeps (over
// the strip, or anywhere while a menu is open, as a menu's own loop would);
// a chosen command is handed out once.
#pragma once

#include <SDL.h>
#include <imgui.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/platform.h"

namespace vrt::sdl {

class MenuStrip {
 public:
  // Draws with `renderer`, which must outlive the strip. Check Ok().
  explicit MenuStrip(SDL_Renderer* renderer);
  ~MenuStrip();
  MenuStrip(const MenuStrip&) = delete;
  MenuStrip& operator=(const MenuStrip&) = delete;

  bool Ok() const { return context_ != nullptr; }
  SDL_Renderer* Renderer() const { return renderer_; }
  // The strip's height in window pixels.
  int Height() const { return height_; }

  void SetMenus(const std::vector<MenuEntry>& menus);
  // Lays the strip out again for the window's present size.
  void Refresh();

  // One mouse event of the window: a move (button 0) or a press or release
  // of SDL button `button`, at (x, y) in window pixels. True when the strip
  // keeps it: the game must not see it.
  bool Mouse(int x, int y, uint8_t button, bool down);
  // Closes an open menu (the pointer left, the window lost the keyboard).
  void CloseMenus();

  bool MenuOpen() const { return menuOpen_; }
  // The command chosen since the last call, once.
  std::optional<uint32_t> TakeChosen();

  // Draws the strip (and an open menu) as the last frame left it.
  void Render();

  // Where the item of `id` was drawn in the last frame, in window pixels;
  // the top-level menus by their position in the bar.
  std::optional<SDL_Rect> ItemRect(uint32_t id) const;
  std::optional<SDL_Rect> MenuRect(size_t index) const;

 private:
  struct ContextDeleter {
    void operator()(ImGuiContext* context) const { ImGui::DestroyContext(context); }
  };
  struct DrawnItem {
    uint32_t id;
    SDL_Rect rect;
  };

  SDL_Renderer* renderer_;
  std::unique_ptr<ImGuiContext, ContextDeleter> context_;
  bool rendererBackend_ = false;
  int height_ = 0;
  std::vector<MenuEntry> menus_;
  uint64_t lastFrameTicks_ = 0;

  bool menuOpen_ = false;
  bool closeMenus_ = false;
  uint32_t pressesKept_ = 0;  // buttons whose press the strip kept
  std::optional<uint32_t> chosen_;
  std::vector<DrawnItem> items_;
  std::vector<SDL_Rect> tops_;

  void Frame();
  void BuildBar();
  void BuildEntries(const std::vector<MenuEntry>& entries);
  void BuildEntry(const MenuEntry& entry, bool top);
};

}  // namespace vrt::sdl
