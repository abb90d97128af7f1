// The debug window: a second SDL window drawn with Dear ImGui, showing the
// interpreter's trace text and a single-step check box.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/sdl/imgui_surface.h"

namespace vrt::sdl {

class DebugWindow {
 public:
  // Creates the window at (left, top) in desktop coordinates. Check Ok().
  DebugWindow(int left, int top);

  bool Ok() const { return surface_.Ok(); }
  uint32_t Id() const { return surface_.Id(); }

  // Feeds one SDL event addressed to this window to ImGui. Returns false
  // when the player asked to close the window.
  bool HandleEvent(const SDL_Event& event);
  void SetText(const std::string& utf8);
  bool StepChecked() const { return step_; }

  // Draws a frame when something changed and kMinFrameMs have passed since
  // the last one.
  void RenderIfDue(uint32_t nowMs);
  // Draws a pending change at once, however recent the last frame: called
  // before the engine blocks (a modal box), so the window never shows an
  // old trace while the player looks at it.
  void RenderPending(uint32_t nowMs);

 private:
  static constexpr uint32_t kMinFrameMs = 30;
  // ImGui settles hover and focus one frame after an input, so a change
  // asks for two frames.
  static constexpr int kFramesPerChange = 2;

  ImGuiSurface surface_;
  std::string text_;
  bool step_ = false;
  bool scrollToEnd_ = false;
  int framesDue_ = kFramesPerChange;
  uint32_t lastFrameMs_ = 0;

  void DrawFrame(uint32_t nowMs);
  void BuildWidgets();
};

}  // namespace vrt::sdl
