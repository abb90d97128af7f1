#include "platform/sdl/imgui_surface.h"

#include <fontconfig/fontconfig.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <memory>
#include <optional>
#include <string>

namespace vrt::sdl {

namespace {

// ImGui refuses a frame whose time step is not positive; two frames built
// back to back can read the same clock value.
constexpr float kMinDeltaSeconds = 1.0f / 1000.0f;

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

ImGuiSurface::ImGuiSurface(const SurfaceOptions& options) {
  const SDL_Rect& r = options.rect;
  window_.reset(SDL_CreateWindow(options.title, r.x, r.y, r.w, r.h, options.windowFlags));
  if (!window_) return;
  renderer_ = MakeRenderer(window_.get());
  if (!renderer_) return;
  id_ = SDL_GetWindowID(window_.get());

  context_.reset(ImGui::CreateContext());
  ContextScope scope(context_.get());
  Configure(options);
  platformBackend_ = ImGui_ImplSDL2_InitForSDLRenderer(window_.get());
  rendererBackend_ = ImGui_ImplSDLRenderer_Init(renderer_.get());
  if (!platformBackend_ || !rendererBackend_) {
    ShutdownBackends();
    context_.reset();
  }
}

ImGuiSurface::~ImGuiSurface() {
  if (!context_) return;
  ContextScope scope(context_.get());
  ShutdownBackends();
}

void ImGuiSurface::Configure(const SurfaceOptions& options) {
  ImGuiIO& io = ImGui::GetIO();
  // The game folder is the working folder: write no imgui.ini or log there.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  // The mouse cursor is global in SDL; the game window owns it.
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  ImGui::StyleColorsLight();
  font_ = LoadJapaneseFont(options.fontPixels, options.glyphRanges);
}

const ImFont* LoadJapaneseFont(float pixels, const ImWchar* ranges) {
  ImGuiIO& io = ImGui::GetIO();
  if (!ranges) ranges = io.Fonts->GetGlyphRangesJapanese();
  std::optional<std::string> path = FindJapaneseGothic();
  if (!path || !io.Fonts->AddFontFromFileTTF(path->c_str(), pixels, nullptr, ranges)) {
    ImFontConfig config;
    config.SizePixels = pixels;
    io.Fonts->AddFontDefault(&config);
  }
  // Built now, while `ranges` is alive, and so that text can be measured
  // before the first frame.
  io.Fonts->Build();
  return io.Fonts->Fonts[0];
}

void ImGuiSurface::ShutdownBackends() {
  if (rendererBackend_) ImGui_ImplSDLRenderer_Shutdown();
  if (platformBackend_) ImGui_ImplSDL2_Shutdown();
  rendererBackend_ = platformBackend_ = false;
}

void ImGuiSurface::ProcessEvent(const SDL_Event& event) {
  if (!context_) return;
  ContextScope scope(context_.get());
  ImGui_ImplSDL2_ProcessEvent(&event);
}

void ImGuiSurface::Frame(const std::function<void()>& build, bool present) {
  if (!context_) return;
  ContextScope scope(context_.get());
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  if (io.DeltaTime < kMinDeltaSeconds) io.DeltaTime = kMinDeltaSeconds;
  ImGui::NewFrame();
  build();
  ImGui::Render();
  if (!present) return;
  SDL_SetRenderDrawColor(renderer_.get(), 240, 240, 240, 255);
  SDL_RenderClear(renderer_.get());
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  SDL_RenderPresent(renderer_.get());
}

}  // namespace vrt::sdl
