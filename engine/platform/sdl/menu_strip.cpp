#include "platform/sdl/menu_strip.h"

#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>
#include <imgui_internal.h>

#include <algorithm>
#include <utility>

#include "platform/sdl/imgui_surface.h"

namespace vrt::sdl {

namespace {

// A font of 14 pixels in a frame padded by 3 above and below: a strip of
// 20 rows, the height of a Windows menu bar.
constexpr float kFontPixels = 14.0f;
constexpr float kFramePadY = 3.0f;
constexpr float kMinDeltaSeconds = 1.0f / 1000.0f;
// ImGui settles hover, focus and newly opened menus one frame after an
// input: every input gets two frames.
constexpr int kFramesPerInput = 2;

SDL_Rect LastItemRect() {
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  return SDL_Rect{int(min.x), int(min.y), int(max.x - min.x), int(max.y - min.y)};
}

int ButtonIndex(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

}  // namespace

MenuStrip::MenuStrip(SDL_Renderer* renderer) : renderer_(renderer) {
  if (!renderer_) return;
  context_.reset(ImGui::CreateContext());
  ContextScope scope(context_.get());
  ImGuiIO& io = ImGui::GetIO();
  // The game folder is the working folder: write no imgui.ini or log there.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  io.BackendPlatformName = "vrt_menu_strip";
  ImGui::StyleColorsLight();
  ImGuiStyle& style = ImGui::GetStyle();
  // The bar starts at the window's corner, as a window's menu does.
  style.DisplaySafeAreaPadding = ImVec2(0, 0);
  style.FramePadding.y = kFramePadY;
  const ImFont* font = LoadJapaneseFont(kFontPixels, nullptr);
  height_ = int(font->FontSize + 2 * kFramePadY);
  rendererBackend_ = ImGui_ImplSDLRenderer_Init(renderer_);
  if (!rendererBackend_) {
    context_.reset();
    return;
  }
  lastFrameTicks_ = SDL_GetTicks64();
  Frame();
}

MenuStrip::~MenuStrip() {
  if (!context_) return;
  ContextScope scope(context_.get());
  if (rendererBackend_) ImGui_ImplSDLRenderer_Shutdown();
}

void MenuStrip::SetMenus(const std::vector<MenuEntry>& menus) {
  menus_ = menus;
  if (context_) Frame();
}

void MenuStrip::Refresh() {
  if (context_) Frame();
}

bool MenuStrip::Mouse(int x, int y, uint8_t button, bool down) {
  if (!context_) return false;
  const bool overStrip = y >= 0 && y < height_;
  const int index = ButtonIndex(button);
  bool kept = overStrip || menuOpen_;
  if (index >= 0) {
    const uint32_t bit = 1u << index;
    if (down) {
      if (kept) pressesKept_ |= bit;
    } else {
      // A release goes where its press went.
      kept = (pressesKept_ & bit) != 0;
      pressesKept_ &= ~bit;
    }
  } else if (pressesKept_ != 0) {
    kept = true;  // dragging from a menu
  }
  {
    ContextScope scope(context_.get());
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(float(x), float(y));
    if (index >= 0) io.MouseDown[index] = down;
  }
  for (int i = 0; i < kFramesPerInput; ++i) Frame();
  return kept;
}

void MenuStrip::CloseMenus() {
  if (!context_ || !menuOpen_) return;
  closeMenus_ = true;
  for (int i = 0; i < kFramesPerInput; ++i) Frame();
}

std::optional<uint32_t> MenuStrip::TakeChosen() {
  return std::exchange(chosen_, std::nullopt);
}

void MenuStrip::Render() {
  if (!context_) return;
  ContextScope scope(context_.get());
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}

std::optional<SDL_Rect> MenuStrip::ItemRect(uint32_t id) const {
  for (const DrawnItem& item : items_) {
    if (item.id == id) return item.rect;
  }
  return std::nullopt;
}

std::optional<SDL_Rect> MenuStrip::MenuRect(size_t index) const {
  if (index >= tops_.size()) return std::nullopt;
  return tops_[index];
}

void MenuStrip::Frame() {
  ContextScope scope(context_.get());
  ImGuiIO& io = ImGui::GetIO();
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return;
  io.DisplaySize = ImVec2(float(std::max(width, 1)), float(std::max(height, 1)));
  const uint64_t now = SDL_GetTicks64();
  io.DeltaTime = std::max(float(now - lastFrameTicks_) / 1000.0f, kMinDeltaSeconds);
  lastFrameTicks_ = now;
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui::NewFrame();
  if (closeMenus_) {
    if (ImGui::GetCurrentContext()->OpenPopupStack.Size > 0) ImGui::ClosePopupToLevel(0, true);
    closeMenus_ = false;
  }
  items_.clear();
  tops_.clear();
  BuildBar();
  ImGui::Render();
}

void MenuStrip::BuildBar() {
  if (ImGui::BeginMainMenuBar()) {
    for (size_t i = 0; i < menus_.size(); ++i) {
      ImGui::PushID(int(i));
      BuildEntry(menus_[i], true);
      ImGui::PopID();
    }
    ImGui::EndMainMenuBar();
  }
  menuOpen_ = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
}

void MenuStrip::BuildEntries(const std::vector<MenuEntry>& entries) {
  for (size_t i = 0; i < entries.size(); ++i) {
    ImGui::PushID(int(i));
    BuildEntry(entries[i], false);
    ImGui::PopID();
  }
}

// A command (id != 0) or a submenu; a top-level menu's place in the bar is
// kept whether or not it is open.
void MenuStrip::BuildEntry(const MenuEntry& entry, bool top) {
  const char* label = entry.text.c_str();
  if (entry.id == 0) {
    const bool open = ImGui::BeginMenu(label, entry.enabled);
    if (top) tops_.push_back(LastItemRect());
    if (open) {
      BuildEntries(entry.children);
      ImGui::EndMenu();
    }
    return;
  }
  if (ImGui::MenuItem(label, nullptr, entry.checked, entry.enabled)) chosen_ = entry.id;
  if (top) tops_.push_back(LastItemRect());
  items_.push_back({entry.id, LastItemRect()});
}

}  // namespace vrt::sdl
