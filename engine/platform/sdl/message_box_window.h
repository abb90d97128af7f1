// The message box: a small modal SDL window drawn with Dear ImGui, so the
// Japanese text every game puts in its boxes is drawn with a Japanese face
// (SDL's own X11 box uses the X core fonts, which show it as garbage).
// The platform runs the modal loop; this class draws the box and turns its
// events into the answer.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/imgui_surface.h"

namespace vrt::sdl {

struct BoxButton {
  BoxResult result;
  const char* label;  // UTF-8
};

// The buttons of a box in their order on screen; the first is the default.
std::vector<BoxButton> ButtonsOf(BoxButtons buttons);
// What the window's close button and Escape answer; nothing for a Yes/No
// box, which offers no way out but its two buttons.
std::optional<BoxResult> CloseAnswer(BoxButtons buttons);

struct BoxContent {
  std::string caption;  // UTF-8, the window title
  std::string text;     // UTF-8, may hold several lines
  BoxButtons buttons = BoxButtons::Ok;
  BoxIcon icon = BoxIcon::None;
};

class MessageBoxWindow {
 public:
  // Opens the box centred over `owner`, or over the desktop when there is
  // none. Check Ok().
  MessageBoxWindow(const BoxContent& content, SDL_Window* owner);

  bool Ok() const { return surface_.Ok(); }
  uint32_t Id() const { return surface_.Id(); }

  // One event for the box: its window's, or a key pressed while no window
  // has the keyboard. Returns the answer when the event ends the box.
  std::optional<BoxResult> HandleEvent(const SDL_Event& event);
  // Draws the box when something changed; returns the answer when a button
  // was clicked.
  std::optional<BoxResult> RenderIfDue();
  // Brings the box to the front (the player clicked its owner).
  void Raise();

 private:
  static constexpr int kFramesPerChange = 2;

  struct Layout {
    float textWidth = 0, textHeight = 0;  // the whole text, wrapped
    float viewWidth = 0, viewHeight = 0;  // its visible part
    bool scrolls = false;
    int width = 0, height = 0;            // the window
  };

  std::vector<ImWchar> glyphRanges_;  // must outlive the surface's font build
  ImGuiSurface surface_;
  BoxContent content_;
  std::vector<BoxButton> buttons_;
  Layout layout_;
  size_t focus_ = 0;  // the button Return and Space press
  int framesDue_ = kFramesPerChange;
  std::optional<BoxResult> clicked_;

  Layout Measure() const;
  void Place(SDL_Window* owner);
  std::optional<BoxResult> HandleKey(const SDL_KeyboardEvent& key);
  void MoveFocus(int step);
  void CopyToClipboard() const;
  void BuildWidgets();
  void DrawIcon(ImVec2 topLeft) const;
  void DrawText();
  void DrawButtons();
};

}  // namespace vrt::sdl
