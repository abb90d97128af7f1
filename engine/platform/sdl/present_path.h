// How the windows put their pictures on the screen: through SDL's software
// renderer or through an accelerated (GPU) one. The choice is made before any
// graphics driver is loaded: on a machine without a GPU, an accelerated
// renderer is OpenGL on Mesa's software rasteriser, which costs about 90 MiB
// and a third of a second at start and draws no faster than SDL's own
// software renderer.
#pragma once

#include <SDL.h>

#include <optional>
#include <string_view>

namespace vrt::sdl {

enum class PresentPath { Software, Accelerated };

// The value of VRT_RENDERER: software, accelerated or auto (the default;
// letter case is ignored). Anything else is Invalid, which chooses as auto.
enum class RendererRequest { Auto, Software, Accelerated, Invalid };

RendererRequest ParseRendererRequest(std::string_view value);

// What the automatic choice rests on, all of it found without loading a
// graphics driver.
struct DisplayFacts {
  std::string_view videoDriver;   // SDL's current video driver
  bool softwareGlForced = false;  // LIBGL_ALWAYS_SOFTWARE asks Mesa for software
  bool gpuDevice = false;         // a GPU device node this process may open
  // X11 only: whether the X server takes buffers a GPU rendered for its
  // clients (DRI3, DRI2 or NVIDIA's GLX). Unknown on other video drivers.
  std::optional<bool> serverTakesGpuBuffers;
};

PresentPath ChoosePresentPath(RendererRequest request, const DisplayFacts& facts);

// The path for a renderer of `window`, from VRT_RENDERER and the machine.
// Every window of the process gets the same answer.
PresentPath PresentPathFor(SDL_Window* window);

}  // namespace vrt::sdl
