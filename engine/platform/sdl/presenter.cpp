#include "platform/sdl/presenter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vrt::sdl {

namespace {

// Writes `part` of the frame (bottom-up rows of blue, green, red bytes)
// top-down as 32-bit pixels 0x00RRGGBB, `pitch` bytes apart, from `pixels`
// on (the part's first pixel).
void CopyFrame(const Frame& frame, const SDL_Rect& part, void* pixels, int pitch) {
  const size_t stride = size_t(frame.Stride());
  for (int y = 0; y < part.h; ++y) {
    const uint8_t* src =
        frame.pixels.data() + stride * (frame.height - 1 - (part.y + y)) + 3 * size_t(part.x);
    auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + size_t(pitch) * y);
    for (int x = 0; x < part.w; ++x, src += 3) {
      dst[x] = uint32_t(src[0]) | uint32_t(src[1]) << 8 | uint32_t(src[2]) << 16;
    }
  }
}

bool HoldsXrgb(const SDL_Surface& surface) {
  const SDL_PixelFormat& format = *surface.format;
  return format.BytesPerPixel == 4 && format.Rmask == 0xFF0000 && format.Gmask == 0xFF00 &&
         format.Bmask == 0xFF;
}

}  // namespace

SDL_Rect PictureRect(int windowWidth, int windowHeight, int top, int gameWidth, int gameHeight) {
  const int64_t areaW = std::max(windowWidth, 0);
  const int64_t areaH = std::max(windowHeight - top, 0);
  if (gameWidth <= 0 || gameHeight <= 0) return SDL_Rect{0, top, int(areaW), int(areaH)};
  int64_t w = areaW, h = areaH;
  // Cross-multiplied to stay in integers: the narrower side decides.
  if (areaW * gameHeight <= areaH * gameWidth) {
    h = areaW * gameHeight / gameWidth;
  } else {
    w = areaH * gameWidth / gameHeight;
  }
  return SDL_Rect{int((areaW - w) / 2), top + int((areaH - h) / 2), int(w), int(h)};
}

void WindowToGamePixels(const SDL_Rect& picture, int gameWidth, int gameHeight, int wx, int wy,
                        int& gx, int& gy) {
  if (picture.w <= 0 || picture.h <= 0) {
    gx = wx - picture.x;
    gy = wy - picture.y;
    return;
  }
  gx = int(std::floor(double(wx - picture.x) * gameWidth / picture.w));
  gy = int(std::floor(double(wy - picture.y) * gameHeight / picture.h));
}

Presenter::Presenter(SDL_Window* window, int width, int height)
    : window_(window), width_(width), height_(height) {
  onSurface_ = PresentPathFor(window) == PresentPath::Software && SurfaceFitting(width, height);
  if (!onSurface_) MakeRenderer();
}

void Presenter::Resize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  // The surface of the old size is gone, even if the new one lands at the
  // same address.
  drawnSurface_ = nullptr;
  frameSurface_ = nullptr;
}

void Presenter::UseRenderer() {
  if (onSurface_) LeaveSurface();
}

std::optional<SDL_Rect> Presenter::Upload(const Frame& frame, const FrameRect* changed) {
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() < size_t(frame.Stride()) * frame.height) {
    return std::nullopt;
  }
  const SDL_Rect all{0, 0, frame.width, frame.height};
  SDL_Rect part = all;
  if (changed) {
    const SDL_Rect c{changed->x, changed->y, changed->w, changed->h};
    if (!SDL_IntersectRect(&c, &all, &part)) return std::nullopt;
  }
  if (onSurface_) {
    if (SDL_Surface* surface = SurfaceFitting(frame.width, frame.height)) {
      // A surface that did not hold the last frame takes all of this one.
      if (surface != frameSurface_) part = all;
      CopyFrame(frame, part,
                static_cast<uint8_t*>(surface->pixels) + size_t(surface->pitch) * part.y +
                    4 * size_t(part.x),
                surface->pitch);
      drawnSurface_ = frameSurface_ = surface;
      return part;
    }
    LeaveSurface();
    part = all;
  }
  if (!UploadToTexture(frame, part)) return std::nullopt;
  return part;
}

void Presenter::Draw(const std::function<void()>& overlay, const SDL_Rect* part) {
  if (onSurface_ && !overlay) {
    if (SDL_Surface* surface = SurfaceFitting(width_, height_)) {
      // A surface that holds no frame yet shows black.
      if (surface != drawnSurface_) {
        SDL_FillRect(surface, nullptr, 0);
        drawnSurface_ = surface;
        part = nullptr;
      }
      if (part) {
        SDL_UpdateWindowSurfaceRects(window_, part, 1);
      } else {
        SDL_UpdateWindowSurface(window_);
      }
      return;
    }
  }
  if (onSurface_) LeaveSurface();
  DrawWithRenderer(overlay);
}

// The window surface when frames of `width` x `height` can be written into
// it as they are.
SDL_Surface* Presenter::SurfaceFitting(int width, int height) const {
  SDL_Surface* surface = SoftwareWindowSurface(window_);
  if (!surface || surface->w != width || surface->h != height || !HoldsXrgb(*surface)) {
    return nullptr;
  }
  return surface;
}

// The window is no longer the game's size, or a frame is not: a renderer
// scales the picture from now on. It shows black until the next frame, as
// the surface that held the last one is gone.
void Presenter::LeaveSurface() {
  onSurface_ = false;
  drawnSurface_ = nullptr;
  frameSurface_ = nullptr;
  MakeRenderer();
}

void Presenter::MakeRenderer() {
  renderer_ = sdl::MakeRenderer(window_);
  if (!renderer_) {
    std::fprintf(stderr, "vrt: cannot create a renderer: %s\n", SDL_GetError());
  }
}

bool Presenter::UploadToTexture(const Frame& frame, SDL_Rect part) {
  if (!renderer_) return false;
  if (!texture_ || textureWidth_ != frame.width || textureHeight_ != frame.height) {
    // The window surface's format: the software renderer copies rows of it
    // instead of converting every pixel.
    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_XRGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height));
    if (!texture_) return false;
    // Game pixels stay sharp when the picture is scaled.
    SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
    textureWidth_ = frame.width;
    textureHeight_ = frame.height;
    // A new texture holds nothing yet.
    part = SDL_Rect{0, 0, frame.width, frame.height};
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_.get(), &part, &pixels, &pitch) != 0) return false;
  CopyFrame(frame, part, pixels, pitch);
  SDL_UnlockTexture(texture_.get());
  return true;
}

void Presenter::DrawWithRenderer(const std::function<void()>& overlay) {
  if (!renderer_) return;
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
  SDL_RenderClear(renderer_.get());
  if (texture_) {
    const SDL_Rect dst = CurrentPictureRect();
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &dst);
  }
  if (overlay) overlay();
  SDL_RenderPresent(renderer_.get());
}

SDL_Rect Presenter::CurrentPictureRect() const {
  int w = 0, h = 0;
  if (renderer_) {
    SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
  } else {
    SDL_GetWindowSize(window_, &w, &h);
  }
  return PictureRect(w, h, top_, width_, height_);
}

void Presenter::WindowToGame(int wx, int wy, int& gx, int& gy) const {
  gx = wx;
  gy = wy;
  if (onSurface_ || !renderer_) return;
  WindowToGamePixels(CurrentPictureRect(), width_, height_, wx, wy, gx, gy);
}

// The window pixel at the top-left of game pixel (gx, gy).
void Presenter::GameToWindow(int gx, int gy, int& wx, int& wy) const {
  wx = gx;
  wy = gy;
  if (onSurface_ || !renderer_ || width_ <= 0 || height_ <= 0) return;
  const SDL_Rect r = CurrentPictureRect();
  wx = r.x + int(std::ceil(double(gx) * r.w / width_));
  wy = r.y + int(std::ceil(double(gy) * r.h / height_));
}

}  // namespace vrt::sdl
