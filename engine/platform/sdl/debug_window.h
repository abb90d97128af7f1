// The debug window: a second SDL window drawn with Dear ImGui, showing the
// interpreter's trace text and a single-step check box. It owns its own ImGui
// context so it never disturbs any other ImGui user in the process.
#pragma once

#include <SDL.h>
#include <imgui.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/sdl/sdl_handles.h"

namespace vrt::sdl {

class DebugWindow {
 public:
  // Creates the window at (left, top) in desktop coordinates. Check Ok().
  DebugWindow(int left, int top);
  ~DebugWindow();
  DebugWindow(const DebugWindow&) = delete;
  DebugWindow& operator=(const DebugWindow&) = delete;

  bool Ok() const { return context_ != nullptr; }
  uint32_t Id() const { return id_; }

  // Feeds one SDL event addressed to this window to ImGui. Returns false
  // when the player asked to close the window.
  bool HandleEvent(const SDL_Event& event);
  void SetText(const std::string& utf8);
  bool StepChecked() const { return step_; }

  // Draws a frame when something changed, at most every kMinFrameMs.
  void RenderIfDue(uint32_t nowMs);

 private:
  static constexpr uint32_t kMinFrameMs = 30;
  // ImGui settles hover and focus one frame after an input, so a change
  // asks for two frames.
  static constexpr int kFramesPerChange = 2;

  struct ContextDeleter {
    void operator()(ImGuiContext* context) const { ImGui::DestroyContext(context); }
  };

  // Declared in creation order: the context goes first, the window last.
  WindowPtr window_;
  RendererPtr renderer_;
  std::unique_ptr<ImGuiContext, ContextDeleter> context_;
  bool platformBackend_ = false;
  bool rendererBackend_ = false;
  uint32_t id_ = 0;
  std::string text_;
  bool step_ = false;
  int framesDue_ = kFramesPerChange;
  uint32_t lastFrameMs_ = 0;

  void ShutdownBackends();
  void LoadJapaneseFont();
  void DrawFrame();
};

}  // namespace vrt::sdl
