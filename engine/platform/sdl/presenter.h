// Puts the engine's finished frames on the main window, pixel for pixel.
//
// On the software path (see PresentPathFor), while the window is the game's
// screen size and its surface holds 32-bit pixels in the frame's channel
// order, frames are written straight into the window surface: one pass, and
// no second copy of the picture. Otherwise a renderer draws them from a
// texture below the window's top rows (the menu strip's), scaled with the
// aspect kept when the window is larger, as in full screen or when a window
// manager enlarges it. WindowToGame and GameToWindow convert between window
// and game pixels for whichever way is in use.
#pragma once

#include <SDL.h>

#include <functional>
#include <optional>

#include "platform/platform.h"
#include "platform/sdl/sdl_handles.h"

namespace vrt::sdl {

// Where a `gameWidth` x `gameHeight` picture goes in a window of
// `windowWidth` x `windowHeight` whose first `top` rows are kept for the
// menu strip: as large as fits with its aspect kept, centred in the rest.
// An area of the picture's size takes it exactly.
SDL_Rect PictureRect(int windowWidth, int windowHeight, int top, int gameWidth, int gameHeight);

// A window position in game pixels through `picture` (not clamped).
void WindowToGamePixels(const SDL_Rect& picture, int gameWidth, int gameHeight, int wx, int wy,
                        int& gx, int& gy);

class Presenter {
 public:
  // For `window`, whose picture is `width` x `height` game pixels. Check Ok().
  Presenter(SDL_Window* window, int width, int height);
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  bool Ok() const { return onSurface_ || renderer_; }

  // The game's screen size changed; the window was resized to it.
  void Resize(int width, int height);

  // Takes the frame Draw shows, or only its `changed` part when the rest is
  // the frame taken last. Returns the part taken (all of the frame when the
  // picture held none of the last one), nothing when none could be.
  std::optional<SDL_Rect> Upload(const Frame& frame, const FrameRect* changed = nullptr);

  // Rows at the window's top above the picture's area (the menu strip's
  // when it takes room of its own).
  void SetTop(int top) { top_ = top; }

  // Draws with a renderer from now on (the menu strip draws with it).
  void UseRenderer();
  SDL_Renderer* Renderer() const { return renderer_.get(); }

  // Shows the last frame taken, or black before the first, then whatever
  // `overlay` draws with the renderer on top of it. `part`, where given,
  // is all that changed since the last Draw: a window surface updates only
  // that part.
  void Draw(const std::function<void()>& overlay = {}, const SDL_Rect* part = nullptr);

  // A position in window coordinates as game pixels (not clamped).
  void WindowToGame(int wx, int wy, int& gx, int& gy) const;
  void GameToWindow(int gx, int gy, int& wx, int& wy) const;

 private:
  SDL_Window* window_;
  int width_, height_;
  int top_ = 0;

  bool onSurface_ = false;
  // The window surface that holds the last frame (or black); SDL makes a
  // new one whenever the window changes size.
  SDL_Surface* drawnSurface_ = nullptr;
  // The window surface that holds the last frame taken (not black), so that
  // a frame's changed part is all it needs.
  SDL_Surface* frameSurface_ = nullptr;

  RendererPtr renderer_;
  TexturePtr texture_;
  int textureWidth_ = 0, textureHeight_ = 0;

  SDL_Surface* SurfaceFitting(int width, int height) const;
  void LeaveSurface();
  void MakeRenderer();
  bool UploadToTexture(const Frame& frame, SDL_Rect part);
  void DrawWithRenderer(const std::function<void()>& overlay);
  SDL_Rect CurrentPictureRect() const;
};

}  // namespace vrt::sdl
