#include "platform/sdl/debug_window.h"

#include <imgui.h>

namespace vrt::sdl {

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 240;
constexpr float kFontPixels = 14.0f;

SurfaceOptions DebugSurface(int left, int top) {
  SurfaceOptions options;
  options.title = "Debug";
  options.rect = SDL_Rect{left, top, kWidth, kHeight};
  options.windowFlags = SDL_WINDOW_RESIZABLE;
  options.fontPixels = kFontPixels;
  return options;
}

}  // namespace

DebugWindow::DebugWindow(int left, int top) : surface_(DebugSurface(left, top)) {}

bool DebugWindow::HandleEvent(const SDL_Event& event) {
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
  surface_.ProcessEvent(event);
  framesDue_ = kFramesPerChange;
  return true;
}

void DebugWindow::SetText(const std::string& utf8) {
  if (utf8 == text_) return;
  text_ = utf8;
  scrollToEnd_ = true;
  framesDue_ = kFramesPerChange;
}

void DebugWindow::RenderIfDue(uint32_t nowMs) {
  if (framesDue_ <= 0 || uint32_t(nowMs - lastFrameMs_) < kMinFrameMs) return;
  DrawFrame(nowMs);
}

void DebugWindow::RenderPending(uint32_t nowMs) {
  if (framesDue_ > 0) DrawFrame(nowMs);
}

void DebugWindow::DrawFrame(uint32_t nowMs) {
  lastFrameMs_ = nowMs;
  --framesDue_;
  // A scroll request takes effect in the frame after it is made: build that
  // frame unseen, so the one shown already ends at the new text.
  if (scrollToEnd_) {
    surface_.Frame([this] { BuildWidgets(); }, false);
    scrollToEnd_ = false;
  }
  surface_.Frame([this] { BuildWidgets(); });
}

void DebugWindow::BuildWidgets() {
  // One undecorated ImGui window filling the SDL window.
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(viewport->Size);
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoSavedSettings |
                                      ImGuiWindowFlags_NoBringToFrontOnFocus;
  if (ImGui::Begin("##debug", nullptr, kFlags)) {
    ImGui::Checkbox("ステップ実行", &step_);
    // White like an edit control.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(255, 255, 255, 255));
    ImGui::BeginChild("##trace", ImVec2(-1.0f, -1.0f), true,
                      ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::TextUnformatted(text_.data(), text_.data() + text_.size());
    // The newest line of the trace is the last: keep it in view.
    if (scrollToEnd_) ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
    ImGui::PopStyleColor();
  }
  ImGui::End();
}

}  // namespace vrt::sdl
