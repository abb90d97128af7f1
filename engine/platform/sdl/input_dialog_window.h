// The text-input dialog: a small modal SDL window drawn with Dear ImGui,
// with the prompt, an edit field (Japanese through SDL's text input and the
// input method) and the button 決定. The platform runs the modal loop; this
// class draws the dialog and reports what the player did.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/imgui_surface.h"

namespace vrt::sdl {

class InputDialogWindow {
 public:
  enum class Action : uint8_t { None, Decide, Close };

  // Opens the dialog centred over `owner` (or the desktop); sizes in points
  // become pixels at `pixelsPerPoint`. Check Ok().
  InputDialogWindow(const TextDialog& dialog, SDL_Window* owner, float pixelsPerPoint);

  bool Ok() const { return surface_.Ok(); }
  uint32_t Id() const { return surface_.Id(); }
  const std::string& Text() const { return text_; }

  // One event addressed to the dialog.
  void HandleEvent(const SDL_Event& event);
  // Draws the dialog; returns what the player did since the last call.
  Action Render();
  void Raise();

 private:
  static constexpr size_t kEditBytes = 1024;

  ImGuiSurface surface_;
  TextDialog dialog_;
  int width_ = 0, height_ = 0;
  float editWidth_ = 0, editHeight_ = 0;
  float buttonMargin_ = 0;
  std::vector<char> buffer_;
  std::string text_;
  Action action_ = Action::None;
  bool focusEdit_ = true;

  void Place(SDL_Window* owner);
  void BuildWidgets();
};

}  // namespace vrt::sdl
