// Owning handles for the SDL objects the platform creates, so every window,
// renderer and texture is released exactly once, in reverse order of
// creation, whatever path a run takes out of the platform.
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/sdl/present_path.h"

namespace vrt::sdl {

struct SdlDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
  void operator()(SDL_Cursor* cursor) const { SDL_FreeCursor(cursor); }
};

using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter>;
using CursorPtr = std::unique_ptr<SDL_Cursor, SdlDeleter>;

// The window surface, drawn in software. Left to itself, SDL would keep it
// in a texture of an accelerated renderer, loading the very driver the
// software path avoids.
inline SDL_Surface* SoftwareWindowSurface(SDL_Window* window) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_GetWindowSurface(window);
}

// A renderer for `window` on the given path.
inline RendererPtr MakeRendererOn(SDL_Window* window, PresentPath path) {
  if (path == PresentPath::Accelerated) {
    return RendererPtr(SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED));
  }
  // The software renderer draws into the window surface.
  if (!SoftwareWindowSurface(window)) return nullptr;
  return RendererPtr(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
}

// A renderer for `window` on the path chosen for every window of the process
// (see PresentPathFor), else on the other path: a window that either path
// can draw gets a picture.
inline RendererPtr MakeRenderer(SDL_Window* window) {
  PresentPath path = PresentPathFor(window);
  RendererPtr renderer = MakeRendererOn(window, path);
  if (renderer) return renderer;
  PresentPath other =
      path == PresentPath::Software ? PresentPath::Accelerated : PresentPath::Software;
  return MakeRendererOn(window, other);
}

}  // namespace vrt::sdl
