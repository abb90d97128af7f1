/*
 * Copies the dialog's initial text into a fixed edit buffer, converts point sizes to pixels, then
 * sizes, centres, shows and raises the hidden window and starts SDL text input. The platform's
 * loop feeds events to HandleEvent, which records Close or Decide and passes the rest to the ImGui
 * surface. It then calls Render, which draws one frame through BuildWidgets, refreshes the text
 * copy from the buffer and hands out the pending action once.
 */
#include "platform/sdl/input_dialog_window.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace vrt::sdl {

namespace {

constexpr float kFontPixels = 16.0f;
constexpr float kPadding = 12.0f;
constexpr int kDefaultWidth = 360;
constexpr int kDefaultHeight = 132;
constexpr float kButtonWidth = 80.0f;
constexpr float kButtonHeight = 26.0f;
// The button's distance from the right edge, in points.
constexpr float kButtonMarginPoints = 20.0f;
const char* const kDecide = "決定";

SurfaceOptions DialogSurface(const TextDialog& dialog) {
  SurfaceOptions options;
  options.title = dialog.title.c_str();
  options.windowFlags = SDL_WINDOW_HIDDEN;
  options.fontPixels = kFontPixels;
  return options;  // every Japanese character: the player may type any
}

int Pixels(int points, float pixelsPerPoint) {
  // Rounds half up for positive values: 101 points at 1.5 is 151.5, plus 0.5 gives 152.
  return int(float(points) * pixelsPerPoint + 0.5f);
}

}  // namespace

InputDialogWindow::InputDialogWindow(const TextDialog& dialog, SDL_Window* owner,
                                     float pixelsPerPoint)
    : surface_(DialogSurface(dialog)), dialog_(dialog), buffer_(kEditBytes, '\0') {
  // On a failed surface the window is never placed and the text copy stays empty.
  if (!surface_.Ok()) return;
  // At most kEditBytes - 1 (1023) bytes are copied, so the last byte stays the zero terminator; a
  // longer initial text is cut there.
  std::memcpy(buffer_.data(), dialog.initial.data(),
              std::min(dialog.initial.size(), kEditBytes - 1));
  text_ = buffer_.data();
  // Both sizes must be positive to be used; otherwise the defaults apply as pixels, unscaled.
  const bool sized = dialog.dialogWidth > 0 && dialog.dialogHeight > 0;
  width_ = sized ? Pixels(dialog.dialogWidth, pixelsPerPoint) : kDefaultWidth;
  height_ = sized ? Pixels(dialog.dialogHeight, pixelsPerPoint) : kDefaultHeight;
  buttonMargin_ = kButtonMarginPoints * pixelsPerPoint;
  const float buttonRoom = kButtonWidth + buttonMargin_ + kPadding;
  // With the default 360-pixel width at 1.0: button room is 80 + 20 + 12 = 112, so the edit field
  // gets 360 - 112 - 12 = 236, never less than 80.
  editWidth_ = dialog.editWidth > 0 ? float(Pixels(dialog.editWidth, pixelsPerPoint))
                                    : std::max(80.0f, float(width_) - buttonRoom - kPadding);
  // Zero selects the single-line field in BuildWidgets.
  editHeight_ = dialog.editHeight > 0 ? float(Pixels(dialog.editHeight, pixelsPerPoint)) : 0.0f;
  Place(owner);
}

void InputDialogWindow::Place(SDL_Window* owner) {
  SDL_Window* window = surface_.Window();
  SDL_Rect area{0, 0, 640, 480};
  if (owner) {
    SDL_GetWindowPosition(owner, &area.x, &area.y);
    SDL_GetWindowSize(owner, &area.w, &area.h);
  } else {
    SDL_GetDisplayUsableBounds(0, &area);
  }
  SDL_SetWindowSize(window, width_, height_);
  // Owner at (100, 50), 800 by 600, dialog 360 by 132: the window goes to (320, 284).
  SDL_SetWindowPosition(window, area.x + (area.w - width_) / 2, area.y + (area.h - height_) / 2);
  if (owner) SDL_SetWindowModalFor(window, owner);
  SDL_ShowWindow(window);
  SDL_RaiseWindow(window);
  // Typed text, the input method's included, reaches the edit field.
  SDL_StartTextInput();
}

void InputDialogWindow::Raise() {
  SDL_RaiseWindow(surface_.Window());
}

// Esc and the close box close the dialog (when it may be closed: the
// platform decides); Return presses 決定; the rest goes to ImGui.
void InputDialogWindow::HandleEvent(const SDL_Event& event) {
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
    action_ = Action::Close;
    return;
  }
  if (event.type == SDL_KEYDOWN && !event.key.repeat) {
    SDL_Keycode key = event.key.keysym.sym;
    if (key == SDLK_ESCAPE) {
      action_ = Action::Close;
      return;
    }
    // Return still falls through to ImGui after recording Decide.
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) action_ = Action::Decide;
  }
  surface_.ProcessEvent(event);
}

InputDialogWindow::Action InputDialogWindow::Render() {
  // Even without a frame, the pending action is still returned.
  if (Ok()) surface_.Frame([this] { BuildWidgets(); });
  text_ = buffer_.data();
  // Resetting to None reports each action only once.
  return std::exchange(action_, Action::None);
}

void InputDialogWindow::BuildWidgets() {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(viewport->Size);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kPadding, kPadding));
  constexpr ImGuiWindowFlags kFlags =
      ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
  if (ImGui::Begin("##input", nullptr, kFlags)) {
    ImGui::PushTextWrapPos(float(width_) - kPadding);
    ImGui::TextUnformatted(dialog_.prompt.c_str());
    ImGui::PopTextWrapPos();
    ImGui::Spacing();
    // Starts true, so the edit field takes keyboard focus on the first frame only.
    if (focusEdit_) {
      ImGui::SetKeyboardFocusHere();
      focusEdit_ = false;
    }
    ImGui::SetNextItemWidth(editWidth_);
    if (editHeight_ > 0) {
      ImGui::InputTextMultiline("##edit", buffer_.data(), buffer_.size(),
                                ImVec2(editWidth_, editHeight_));
    } else {
      ImGui::InputText("##edit", buffer_.data(), buffer_.size());
    }
    // The input method's candidate window opens at the edit field.
    ImVec2 at = ImGui::GetItemRectMin();
    // Uses the item's top-left and height but the configured edit width.
    SDL_Rect rect{int(at.x), int(at.y), int(editWidth_), int(ImGui::GetItemRectSize().y)};
    SDL_SetTextInputRect(&rect);
    // Bottom-right corner; with the defaults at 1.0 the button sits at (260, 94).
    ImGui::SetCursorPos(ImVec2(float(width_) - kButtonWidth - buttonMargin_,
                               float(height_) - kButtonHeight - kPadding));
    if (ImGui::Button(kDecide, ImVec2(kButtonWidth, kButtonHeight))) action_ = Action::Decide;
  }
  ImGui::End();
  ImGui::PopStyleVar();
}

}  // namespace vrt::sdl
