// Puts the engine's finished frames on the main window, pixel for pixel.
//
// On the software path (see PresentPathFor), while the window is the game's
// screen size and its surface holds 32-bit pixels in the frame's channel
// order, frames are written straight into the window surface: one pass, and
// no second copy of the picture. Otherwise a renderer draws them from a
// texture in game pixels (its logical size), scaled with the aspect kept
// when the window is larger, as in full screen or when a window manager
// enlarges it.
//
// Mouse positions come out in game pixels either way: SDL scales the mouse
// events of a window with a renderer to its logical size, and a window shown
// through its surface is exactly the game's size.
#pragma once

#include <SDL.h>

#include "platform/platform.h"
#include "platform/sdl/sdl_handles.h"

namespace vrt::sdl {

class Presenter {
 public:
  // For `window`, whose picture is `width` x `height` game pixels. Check Ok().
  Presenter(SDL_Window* window, int width, int height);
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  bool Ok() const { return onSurface_ || renderer_; }

  // The game's screen size changed; the window was resized to it.
  void Resize(int width, int height);

  // Takes the frame Draw shows; false when it cannot be taken.
  bool Upload(const Frame& frame);

  // Shows the last frame taken, or black before the first.
  void Draw();

  // A position in window coordinates as game pixels (not clamped).
  void WindowToGame(int wx, int wy, int& gx, int& gy) const;
  void GameToWindow(int gx, int gy, int& wx, int& wy) const;

 private:
  SDL_Window* window_;
  int width_, height_;

  bool onSurface_ = false;
  // The window surface that holds the last frame (or black); SDL makes a
  // new one whenever the window changes size.
  SDL_Surface* drawnSurface_ = nullptr;

  RendererPtr renderer_;
  TexturePtr texture_;
  int textureWidth_ = 0, textureHeight_ = 0;

  SDL_Surface* SurfaceFitting(int width, int height) const;
  void LeaveSurface();
  void MakeRenderer();
  bool UploadToTexture(const Frame& frame);
  void DrawWithRenderer();
};

}  // namespace vrt::sdl
