#include "platform/sdl/message_box_window.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace vrt::sdl {

namespace {

constexpr float kFontPixels = 16.0f;
constexpr float kPadding = 16.0f;
constexpr float kMaxTextWidth = 560.0f;
constexpr float kMaxTextHeight = 400.0f;
constexpr float kMinContentWidth = 200.0f;
// Room for the vertical scroll bar of a long text (ImGui's bar is 14 px).
constexpr float kScrollbarSpace = 16.0f;
constexpr float kIconSize = 32.0f;
constexpr float kIconGap = 12.0f;
constexpr float kIconGlyphPixels = 22.0f;
constexpr float kButtonWidth = 88.0f;
constexpr float kButtonHeight = 28.0f;
constexpr float kButtonGap = 8.0f;
constexpr float kStripPadding = 12.0f;
constexpr float kStripHeight = kButtonHeight + 2 * kStripPadding;

constexpr ImU32 kWhite = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kStripColour = IM_COL32(240, 240, 240, 255);
constexpr ImU32 kFocusColour = IM_COL32(0, 120, 215, 255);

const char* const kOk = "OK";
const char* const kCancel = "キャンセル";
const char* const kYes = "はい";
const char* const kNo = "いいえ";

// Latin-1, for the icon glyphs and any Latin text.
constexpr ImWchar kLatinRange[] = {0x0020, 0x00FF, 0};

// Exactly the characters the box shows: a font atlas with every Japanese
// character would take far longer to build than the box is open.
std::vector<ImWchar> GlyphRangesFor(const BoxContent& content) {
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(kLatinRange);
  builder.AddText(content.text.c_str());
  for (const BoxButton& button : ButtonsOf(content.buttons)) builder.AddText(button.label);
  ImVector<ImWchar> built;
  builder.BuildRanges(&built);
  return std::vector<ImWchar>(built.begin(), built.end());
}

SurfaceOptions BoxSurface(const BoxContent& content, const std::vector<ImWchar>& ranges) {
  SurfaceOptions options;
  options.title = content.caption.c_str();
  // Hidden until it is sized to its text and placed.
  options.windowFlags = SDL_WINDOW_HIDDEN;
  options.fontPixels = kFontPixels;
  options.glyphRanges = ranges.data();
  return options;
}

// Where the box is centred: its owner, or the usable part of the desktop.
SDL_Rect CentreArea(SDL_Window* owner) {
  SDL_Rect area{0, 0, 640, 480};
  if (owner) {
    SDL_GetWindowPosition(owner, &area.x, &area.y);
    SDL_GetWindowSize(owner, &area.w, &area.h);
  } else if (SDL_GetDisplayUsableBounds(0, &area) != 0) {
    SDL_GetDisplayBounds(0, &area);
  }
  return area;
}

// Keeps `start` so that `size` fits in [low, low + span) when it can.
int ClampInto(int start, int size, int low, int span) {
  return std::clamp(start, low, std::max(low, low + span - size));
}

}  // namespace

std::vector<BoxButton> ButtonsOf(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::OkCancel:
      return {{BoxResult::Ok, kOk}, {BoxResult::Cancel, kCancel}};
    case BoxButtons::YesNo:
      return {{BoxResult::Yes, kYes}, {BoxResult::No, kNo}};
    case BoxButtons::Ok:
      break;
  }
  return {{BoxResult::Ok, kOk}};
}

std::optional<BoxResult> CloseAnswer(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::OkCancel:
      return BoxResult::Cancel;
    case BoxButtons::YesNo:
      return std::nullopt;
    case BoxButtons::Ok:
      break;
  }
  return BoxResult::Ok;
}

MessageBoxWindow::MessageBoxWindow(const BoxContent& content, SDL_Window* owner)
    : glyphRanges_(GlyphRangesFor(content)),
      surface_(BoxSurface(content, glyphRanges_)),
      content_(content),
      buttons_(ButtonsOf(content.buttons)) {
  if (!surface_.Ok()) return;
  layout_ = Measure();
  Place(owner);
}

MessageBoxWindow::Layout MessageBoxWindow::Measure() const {
  const ImFont* font = surface_.Font();
  const char* text = content_.text.c_str();
  Layout layout;
  // As wide as its longest line, within limits; a pixel of slack so the
  // widest line is not wrapped by rounding.
  float natural = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, text).x;
  layout.textWidth = std::ceil(std::min(natural, kMaxTextWidth)) + 1.0f;
  layout.textHeight =
      std::ceil(font->CalcTextSizeA(font->FontSize, FLT_MAX, layout.textWidth, text).y);
  layout.scrolls = layout.textHeight > kMaxTextHeight;
  layout.viewHeight = std::min(layout.textHeight, kMaxTextHeight);
  layout.viewWidth = layout.textWidth + (layout.scrolls ? kScrollbarSpace : 0.0f);

  bool icon = content_.icon != BoxIcon::None;
  float n = float(buttons_.size());
  float buttonsWidth = n * kButtonWidth + (n - 1) * kButtonGap;
  float contentWidth = (icon ? kIconSize + kIconGap : 0.0f) + layout.viewWidth;
  float contentHeight = std::max(layout.viewHeight, icon ? kIconSize : 0.0f);
  layout.width = int(std::max({contentWidth, buttonsWidth, kMinContentWidth}) + 2 * kPadding);
  layout.height = int(contentHeight + 2 * kPadding + kStripHeight);
  return layout;
}

void MessageBoxWindow::Place(SDL_Window* owner) {
  SDL_Window* window = surface_.Window();
  SDL_Rect area = CentreArea(owner);
  int left = area.x + (area.w - layout_.width) / 2;
  int top = area.y + (area.h - layout_.height) / 2;
  int display = owner ? std::max(SDL_GetWindowDisplayIndex(owner), 0) : 0;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(display, &usable) == 0) {
    left = ClampInto(left, layout_.width, usable.x, usable.w);
    top = ClampInto(top, layout_.height, usable.y, usable.h);
  }
  SDL_SetWindowSize(window, layout_.width, layout_.height);
  SDL_SetWindowPosition(window, left, top);
  // Lets the window manager keep the box above its owner; not every video
  // driver knows the idea, and the box works without it.
  if (owner) SDL_SetWindowModalFor(window, owner);
  SDL_ShowWindow(window);
  SDL_RaiseWindow(window);
}

void MessageBoxWindow::Raise() { SDL_RaiseWindow(surface_.Window()); }

std::optional<BoxResult> MessageBoxWindow::HandleEvent(const SDL_Event& event) {
  framesDue_ = kFramesPerChange;
  switch (event.type) {
    case SDL_KEYDOWN:
      return HandleKey(event.key);
    // The box reads the keyboard itself; ImGui sees only the mouse.
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
      return std::nullopt;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) return CloseAnswer(content_.buttons);
      break;
    default:
      break;
  }
  surface_.ProcessEvent(event);
  return std::nullopt;
}

// Return and Space press the focused button, which starts as the default
// one; Tab and the arrow keys move the focus; Escape closes the box when it
// may be closed; Ctrl+C copies the text, as on the system the games were
// written for.
std::optional<BoxResult> MessageBoxWindow::HandleKey(const SDL_KeyboardEvent& key) {
  // A key held since before the box opened must not answer it.
  if (key.repeat) return std::nullopt;
  bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
  switch (key.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
      return buttons_[focus_].result;
    case SDLK_ESCAPE:
      return CloseAnswer(content_.buttons);
    case SDLK_TAB:
      MoveFocus((key.keysym.mod & KMOD_SHIFT) ? -1 : 1);
      break;
    case SDLK_LEFT:
    case SDLK_UP:
      MoveFocus(-1);
      break;
    case SDLK_RIGHT:
    case SDLK_DOWN:
      MoveFocus(1);
      break;
    case SDLK_c:
    case SDLK_INSERT:
      if (ctrl) CopyToClipboard();
      break;
    default:
      break;
  }
  return std::nullopt;
}

void MessageBoxWindow::MoveFocus(int step) {
  int n = int(buttons_.size());
  focus_ = size_t((int(focus_) + step + n) % n);
}

void MessageBoxWindow::CopyToClipboard() const {
  SDL_SetClipboardText((content_.caption + "\n\n" + content_.text).c_str());
}

std::optional<BoxResult> MessageBoxWindow::RenderIfDue() {
  if (!Ok() || framesDue_ <= 0) return std::nullopt;
  --framesDue_;
  surface_.Frame([this] { BuildWidgets(); });
  return std::exchange(clicked_, std::nullopt);
}

void MessageBoxWindow::BuildWidgets() {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(viewport->Size);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, kWhite);
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoSavedSettings;
  if (ImGui::Begin("##box", nullptr, kFlags)) {
    ImVec2 origin = ImGui::GetWindowPos();
    ImGui::GetWindowDrawList()->AddRectFilled(
        ImVec2(origin.x, origin.y + float(layout_.height) - kStripHeight),
        ImVec2(origin.x + float(layout_.width), origin.y + float(layout_.height)), kStripColour);
    DrawText();
    DrawButtons();
  }
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();
}

void MessageBoxWindow::DrawText() {
  float left = kPadding;
  float top = kPadding;
  if (content_.icon != BoxIcon::None) {
    DrawIcon(ImVec2(left, top));
    left += kIconSize + kIconGap;
    // A short text sits level with the middle of the icon.
    top += std::max(0.0f, (kIconSize - layout_.viewHeight) / 2);
  }
  ImGui::SetCursorPos(ImVec2(left, top));
  ImGuiWindowFlags flags = layout_.scrolls ? ImGuiWindowFlags_None
                                           : ImGuiWindowFlags_NoScrollbar |
                                                 ImGuiWindowFlags_NoScrollWithMouse;
  ImGui::BeginChild("##text", ImVec2(layout_.viewWidth, layout_.viewHeight), false, flags);
  ImGui::PushTextWrapPos(0.0f);
  const std::string& text = content_.text;
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::EndChild();
}

void MessageBoxWindow::DrawIcon(ImVec2 topLeft) const {
  ImU32 colour = IM_COL32(0, 90, 200, 255);
  const char* glyph = "i";
  if (content_.icon == BoxIcon::Error) {
    colour = IM_COL32(200, 30, 30, 255);
    glyph = "\xC3\x97";  // U+00D7 multiplication sign
  } else if (content_.icon == BoxIcon::Question) {
    glyph = "?";
  }
  ImVec2 origin = ImGui::GetWindowPos();
  ImVec2 centre(origin.x + topLeft.x + kIconSize / 2, origin.y + topLeft.y + kIconSize / 2);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddCircleFilled(centre, kIconSize / 2, colour, 32);
  ImFont* font = ImGui::GetFont();
  ImVec2 size = font->CalcTextSizeA(kIconGlyphPixels, FLT_MAX, 0.0f, glyph);
  draw->AddText(font, kIconGlyphPixels, ImVec2(centre.x - size.x / 2, centre.y - size.y / 2),
                kWhite, glyph);
}

void MessageBoxWindow::DrawButtons() {
  float n = float(buttons_.size());
  float total = n * kButtonWidth + (n - 1) * kButtonGap;
  float top = float(layout_.height) - kStripHeight + kStripPadding;
  ImGui::SetCursorPos(ImVec2(float(layout_.width) - kPadding - total, top));
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (i > 0) ImGui::SameLine(0.0f, kButtonGap);
    bool focused = i == focus_;
    if (focused) {
      ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2.0f);
      ImGui::PushStyleColor(ImGuiCol_Border, kFocusColour);
    }
    if (ImGui::Button(buttons_[i].label, ImVec2(kButtonWidth, kButtonHeight))) {
      clicked_ = buttons_[i].result;
    }
    if (focused) {
      ImGui::PopStyleColor();
      ImGui::PopStyleVar();
    }
  }
}

}  // namespace vrt::sdl
