// Owning handles for the SDL objects the platform creates, so every window,
// renderer and texture is released exactly once, in reverse order of
// creation, whatever path a run takes out of the platform.
#pragma once

#include <SDL.h>

#include <memory>

namespace vrt::sdl {

struct SdlDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};

using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;

// A renderer for `window`: accelerated when the system has one, else SDL's
// software renderer, which works everywhere (including the offscreen driver).
inline RendererPtr MakeRenderer(SDL_Window* window) {
  RendererPtr renderer(SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED));
  if (!renderer) renderer.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
  return renderer;
}

}  // namespace vrt::sdl
