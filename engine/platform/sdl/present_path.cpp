#include "platform/sdl/present_path.h"

#include <SDL_syswm.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace vrt::sdl {

namespace {

// Whether `text` is `lower` (in lower case) in any ASCII letter case.
bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (SDL_tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
  }
  return true;
}

// Mesa reads 1, true, y and yes as set.
bool EnvironmentFlagSet(const char* name) {
  const char* value = SDL_getenv(name);
  if (!value) return false;
  for (std::string_view yes : {"1", "true", "y", "yes"}) {
    if (EqualsIgnoringCase(value, yes)) return true;
  }
  return false;
}

bool CanOpenForRendering(const char* path) {
  return ::access(path, R_OK | W_OK) == 0;
}

// A DRM render node (what Mesa and the other GPU drivers render through) or
// NVIDIA's control device, which its driver uses when it has no DRM module,
// that this process may open. Display-only DRM drivers (simpledrm, bochs,
// cirrus, vkms) have a card node but no render node, and a render node the
// process may not open makes Mesa fall back to software all the same.
bool HasGpuDevice() {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it("/dev/dri", ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.rfind("renderD", 0) == 0 && CanOpenForRendering(it->path().c_str())) return true;
  }
  return CanOpenForRendering("/dev/nvidiactl");
}

// A GPU in the machine helps only if the display server can show what it
// renders. An X server that offers neither DRI3 nor DRI2 (Mesa's direct
// rendering) nor NVIDIA's GLX, such as Xvfb, Xvnc or Xorg without a GPU
// driver, leaves Mesa to render in software. Unknown for other drivers.
std::optional<bool> ServerTakesGpuBuffers(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return std::nullopt;
  }
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0, firstEvent = 0, firstError = 0;
    if (XQueryExtension(info.info.x11.display, extension, &opcode, &firstEvent, &firstError)) {
      return true;
    }
  }
  return false;
}

RendererRequest RequestFromEnvironment() {
  const char* value = SDL_getenv("VRT_RENDERER");
  RendererRequest request = ParseRendererRequest(value ? value : "");
  static bool warned = false;
  if (request == RendererRequest::Invalid && !warned) {
    warned = true;
    std::fprintf(stderr,
                 "vrt: VRT_RENDERER=%s is not software, accelerated or auto; choosing "
                 "automatically\n",
                 value);
  }
  return request;
}

}  // namespace

RendererRequest ParseRendererRequest(std::string_view value) {
  if (value.empty() || EqualsIgnoringCase(value, "auto")) return RendererRequest::Auto;
  if (EqualsIgnoringCase(value, "software")) return RendererRequest::Software;
  if (EqualsIgnoringCase(value, "accelerated")) return RendererRequest::Accelerated;
  return RendererRequest::Invalid;
}

PresentPath ChoosePresentPath(RendererRequest request, const DisplayFacts& facts) {
  if (request == RendererRequest::Software) return PresentPath::Software;
  if (request == RendererRequest::Accelerated) return PresentPath::Accelerated;
  // These drivers show nothing on a screen; on the offscreen driver an
  // accelerated renderer would be EGL on Mesa's software rasteriser.
  if (facts.videoDriver == "offscreen" || facts.videoDriver == "dummy") {
    return PresentPath::Software;
  }
  if (facts.softwareGlForced || !facts.gpuDevice) return PresentPath::Software;
  if (facts.serverTakesGpuBuffers.has_value() && !*facts.serverTakesGpuBuffers) {
    return PresentPath::Software;
  }
  return PresentPath::Accelerated;
}

PresentPath PresentPathFor(SDL_Window* window) {
  RendererRequest request = RequestFromEnvironment();
  if (request == RendererRequest::Software || request == RendererRequest::Accelerated) {
    return ChoosePresentPath(request, {});
  }
  DisplayFacts facts;
  const char* driver = SDL_GetCurrentVideoDriver();
  facts.videoDriver = driver ? driver : "";
  facts.softwareGlForced = EnvironmentFlagSet("LIBGL_ALWAYS_SOFTWARE");
  facts.gpuDevice = HasGpuDevice();
  // Asked only when the answer can change the choice: it is a round trip.
  if (facts.gpuDevice) facts.serverTakesGpuBuffers = ServerTakesGpuBuffers(window);
  return ChoosePresentPath(request, facts);
}

}  // namespace vrt::sdl
