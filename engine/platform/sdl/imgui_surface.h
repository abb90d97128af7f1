// An SDL window with its own renderer and its own Dear ImGui context, the
// base of the debug window and of the message box. Each surface owns its
// context, so several can live side by side and none disturbs another ImGui
// user in the process.
#pragma once

#include <SDL.h>
#include <imgui.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/sdl/sdl_handles.h"

namespace vrt::sdl {

// Makes `context` current for the lifetime of the scope and restores the one
// that was current before, so another ImGui user keeps its own.
class ContextScope {
 public:
  explicit ContextScope(ImGuiContext* context) : previous_(ImGui::GetCurrentContext()) {
    ImGui::SetCurrentContext(context);
  }
  ~ContextScope() { ImGui::SetCurrentContext(previous_); }
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  ImGuiContext* previous_;
};

// Gives the current context the installed Japanese gothic face at `pixels`
// (ImGui's own font when there is none) holding `ranges` (Japanese when
// null), builds the atlas and returns the font.
const ImFont* LoadJapaneseFont(float pixels, const ImWchar* ranges);

struct SurfaceOptions {
  const char* title = "";
  SDL_Rect rect{0, 0, 1, 1};  // desktop coordinates
  uint32_t windowFlags = 0;
  float fontPixels = 14.0f;
  // The characters the font must hold. Only read while the surface is
  // constructed: the font atlas is built there.
  const ImWchar* glyphRanges = nullptr;
};

class ImGuiSurface {
 public:
  // Creates the window and the context. Check Ok().
  explicit ImGuiSurface(const SurfaceOptions& options);
  ~ImGuiSurface();
  ImGuiSurface(const ImGuiSurface&) = delete;
  ImGuiSurface& operator=(const ImGuiSurface&) = delete;

  bool Ok() const { return context_ != nullptr; }
  uint32_t Id() const { return id_; }
  SDL_Window* Window() const { return window_.get(); }
  // The font every widget uses; built, so it can measure text before the
  // first frame.
  const ImFont* Font() const { return font_; }

  // Gives one SDL event addressed to this window to ImGui.
  void ProcessEvent(const SDL_Event& event);

  // Runs one ImGui frame in which `build` adds the widgets. The frame is
  // shown only when `present`; a frame built and not shown lets state set in
  // it (such as a scroll position) take effect in the next one.
  void Frame(const std::function<void()>& build, bool present = true);

 private:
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
  const ImFont* font_ = nullptr;

  void Configure(const SurfaceOptions& options);
  void ShutdownBackends();
};

}  // namespace vrt::sdl
