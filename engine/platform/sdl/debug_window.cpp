#include "platform/sdl/debug_window.h"

#include <fontconfig/fontconfig.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <memory>
#include <optional>

namespace vrt::sdl {

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 240;
constexpr float kFontPixels = 14.0f;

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

struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// The file of the installed IPAGothic face. fontconfig always answers with
// some face, often a Latin one, so the match counts only when it has kana.
std::optional<std::string> FindJapaneseGothic() {
  if (!FcInit()) return std::nullopt;
  PatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic")));
  if (!pattern) return std::nullopt;
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match || result != FcResultMatch) return std::nullopt;
  FcCharSet* chars = nullptr;
  constexpr FcChar32 kHiraganaA = 0x3042;
  if (FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &chars) != FcResultMatch ||
      !FcCharSetHasChar(chars, kHiraganaA)) {
    return std::nullopt;
  }
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(file));
}

}  // namespace

DebugWindow::DebugWindow(int left, int top) {
  window_.reset(SDL_CreateWindow("Debug", left, top, kWidth, kHeight, SDL_WINDOW_RESIZABLE));
  if (!window_) return;
  renderer_ = MakeRenderer(window_.get());
  if (!renderer_) return;
  id_ = SDL_GetWindowID(window_.get());

  context_.reset(ImGui::CreateContext());
  ContextScope scope(context_.get());
  ImGuiIO& io = ImGui::GetIO();
  // The game folder is the working folder: write no imgui.ini or log there.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  // The mouse cursor is global in SDL; the game window owns it.
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  ImGui::StyleColorsLight();
  LoadJapaneseFont();
  platformBackend_ = ImGui_ImplSDL2_InitForSDLRenderer(window_.get());
  rendererBackend_ = ImGui_ImplSDLRenderer_Init(renderer_.get());
  if (!platformBackend_ || !rendererBackend_) {
    ShutdownBackends();
    context_.reset();
  }
}

DebugWindow::~DebugWindow() {
  if (!context_) return;
  ContextScope scope(context_.get());
  ShutdownBackends();
}

void DebugWindow::ShutdownBackends() {
  if (rendererBackend_) ImGui_ImplSDLRenderer_Shutdown();
  if (platformBackend_) ImGui_ImplSDL2_Shutdown();
  rendererBackend_ = platformBackend_ = false;
}

void DebugWindow::LoadJapaneseFont() {
  ImGuiIO& io = ImGui::GetIO();
  if (std::optional<std::string> path = FindJapaneseGothic()) {
    if (io.Fonts->AddFontFromFileTTF(path->c_str(), kFontPixels, nullptr,
                                     io.Fonts->GetGlyphRangesJapanese())) {
      return;
    }
  }
  io.Fonts->AddFontDefault();
}

bool DebugWindow::HandleEvent(const SDL_Event& event) {
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
  if (context_) {
    ContextScope scope(context_.get());
    ImGui_ImplSDL2_ProcessEvent(&event);
  }
  framesDue_ = kFramesPerChange;
  return true;
}

void DebugWindow::SetText(const std::string& utf8) {
  if (utf8 == text_) return;
  text_ = utf8;
  framesDue_ = kFramesPerChange;
}

void DebugWindow::RenderIfDue(uint32_t nowMs) {
  if (!context_ || framesDue_ <= 0) return;
  if (uint32_t(nowMs - lastFrameMs_) < kMinFrameMs) return;
  lastFrameMs_ = nowMs;
  --framesDue_;
  DrawFrame();
}

void DebugWindow::DrawFrame() {
  ContextScope scope(context_.get());
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();

  // One undecorated ImGui window filling the SDL window.
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(viewport->Size);
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoSavedSettings |
                                      ImGuiWindowFlags_NoBringToFrontOnFocus;
  if (ImGui::Begin("##debug", nullptr, kFlags)) {
    ImGui::Checkbox("ステップ実行", &step_);
    // InputText wants a writable buffer even when read-only; the widget never
    // writes to it, and size() + 1 covers the terminating null.
    ImGui::InputTextMultiline("##trace", text_.data(), text_.size() + 1, ImVec2(-1.0f, -1.0f),
                              ImGuiInputTextFlags_ReadOnly);
  }
  ImGui::End();

  ImGui::Render();
  SDL_SetRenderDrawColor(renderer_.get(), 240, 240, 240, 255);
  SDL_RenderClear(renderer_.get());
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  SDL_RenderPresent(renderer_.get());
}

}  // namespace vrt::sdl
