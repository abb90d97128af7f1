// What the main window shows, read back from SDL's offscreen video driver:
// the frames the engine presents, pixel for pixel.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "platform/platform.h"

namespace vrt {
namespace {

constexpr const char* kTitle = "present";

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "rgb(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

// The colour the frame gives the pixel (x, y), y counted from the top.
Rgb FramePixel(const Frame& frame, int x, int y) {
  const uint8_t* p = frame.pixels.data() + size_t(frame.Stride()) * (frame.height - 1 - y) + x * 3;
  return {p[2], p[1], p[0]};
}

void SetFramePixel(Frame& frame, int x, int y, Rgb c) {
  uint8_t* p = frame.pixels.data() + size_t(frame.Stride()) * (frame.height - 1 - y) + x * 3;
  p[0] = c.b;
  p[1] = c.g;
  p[2] = c.r;
}

// A frame whose colour changes from pixel to pixel and from row to row, in
// each channel differently, so that a flipped, shifted or channel-swapped
// picture cannot pass for it. The padding at the end of each row is not
// black either.
Frame Pattern(int width, int height, uint8_t seed) {
  Frame frame;
  frame.width = width;
  frame.height = height;
  frame.pixels.assign(size_t(frame.Stride()) * height, 0xAB);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      SetFramePixel(
          frame, x, y,
          {uint8_t(seed + 40 * x + y), uint8_t(200 - 30 * y + x), uint8_t(seed * 3 + x * y)});
    }
  }
  return frame;
}

SDL_Window* WindowTitled(const std::string& title) {
  constexpr uint32_t kIdsToScan = 256;
  for (uint32_t id = 1; id < kIdsToScan; ++id) {
    SDL_Window* window = SDL_GetWindowFromID(id);
    if (window && title == SDL_GetWindowTitle(window)) return window;
  }
  return nullptr;
}

class SdlPresentTest : public ::testing::Test {
 protected:
  std::unique_ptr<Platform> platform;

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    platform = MakeSdlPlatform(PlatformOptions{});
    if (!platform) GTEST_SKIP() << "SDL cannot start here";
    platform->SetTitle(kTitle);
  }

  // What the window shows at (x, y): the offscreen driver keeps the
  // window's picture in its window surface.
  static Rgb Shown(int x, int y) {
    SDL_Surface* surface = SDL_GetWindowSurface(WindowTitled(kTitle));
    EXPECT_NE(surface, nullptr);
    if (!surface || x >= surface->w || y >= surface->h) return {1, 2, 3};
    const uint8_t* row = static_cast<const uint8_t*>(surface->pixels) + size_t(surface->pitch) * y;
    uint32_t pixel = 0;
    std::memcpy(&pixel, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
    Rgb c;
    SDL_GetRGB(pixel, surface->format, &c.r, &c.g, &c.b);
    return c;
  }

  static void ExpectShows(const Frame& frame) {
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        ASSERT_EQ(Shown(x, y), FramePixel(frame, x, y)) << "at " << x << ", " << y;
      }
    }
  }
};

TEST_F(SdlPresentTest, ShowsThePresentedFramePixelForPixel) {
  // An odd width: the frame's rows are padded to four bytes.
  platform->CreateMainWindow(10, 10, 5, 3);
  platform->ShowMainWindow();
  Frame frame = Pattern(5, 3, 17);
  platform->Present(frame);
  ExpectShows(frame);
  Frame next = Pattern(5, 3, 101);
  platform->Present(next);
  ExpectShows(next);
}

TEST_F(SdlPresentTest, FramePresentedWhileHiddenIsShownWithTheWindow) {
  platform->CreateMainWindow(10, 10, 3, 3);
  Frame frame = Pattern(3, 3, 5);
  platform->Present(frame);
  platform->ShowMainWindow();
  ExpectShows(frame);
}

TEST_F(SdlPresentTest, ShowsFramesOfTheNewSizeAfterTheWindowIsResized) {
  platform->CreateMainWindow(10, 10, 640, 480);
  platform->MoveMainWindow(20, 20, 7, 5);
  platform->ShowMainWindow();
  Frame frame = Pattern(7, 5, 9);
  platform->Present(frame);
  ExpectShows(frame);
  platform->MoveMainWindow(20, 20, 6, 4);
  Frame smaller = Pattern(6, 4, 33);
  platform->Present(smaller);
  ExpectShows(smaller);
}

TEST_F(SdlPresentTest, MovingTheWindowKeepsThePicture) {
  platform->CreateMainWindow(10, 10, 5, 4);
  platform->ShowMainWindow();
  Frame frame = Pattern(5, 4, 61);
  platform->Present(frame);
  platform->MoveMainWindow(30, 40, 5, 4);
  ExpectShows(frame);
}

// Full screen, or a window manager enlarging the window: the picture is
// scaled with its aspect kept, game pixels stay sharp, the mouse still
// speaks game pixels.
TEST_F(SdlPresentTest, EnlargedWindowShowsThePictureScaledWithItsAspect) {
  platform->CreateMainWindow(10, 10, 4, 2);
  platform->ShowMainWindow();
  platform->Present(Pattern(4, 2, 1));
  SDL_Window* window = WindowTitled(kTitle);
  ASSERT_NE(window, nullptr);
  SDL_SetWindowSize(window, 8, 8);
  Frame frame = Pattern(4, 2, 77);
  platform->Present(frame);
  // Twice the size: 8 x 4 pixels between two black bars of 8 x 2.
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      Rgb expected = y < 2 || y >= 6 ? Rgb{0, 0, 0} : FramePixel(frame, x / 2, (y - 2) / 2);
      ASSERT_EQ(Shown(x, y), expected) << "at " << x << ", " << y;
    }
  }

  Message m;
  while (platform->PeekMessage(m)) {
  }
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = SDL_GetWindowID(window);
  motion.motion.x = 7;
  motion.motion.y = 4;
  SDL_PushEvent(&motion);
  bool moved = false;
  while (platform->PeekMessage(m)) {
    if (m.id != msg::kMouseMove) continue;
    moved = true;
    EXPECT_EQ(m.x, 3);
    EXPECT_EQ(m.y, 1);
  }
  EXPECT_TRUE(moved);
}

// Paints `c` over the rectangle `r` of a copy of `frame`.
Frame Painted(const Frame& frame, const FrameRect& r, Rgb c) {
  Frame out = frame;
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) SetFramePixel(out, x, y, c);
  }
  return out;
}

// A frame of which only a part changed updates that part; a picture that
// held no frame yet (the first one, or the first after a resize) takes the
// whole frame however small the part, and a part reaching outside the
// frame is cut to it.
TEST_F(SdlPresentTest, ChangedPartsOfAFrameAreShown) {
  platform->CreateMainWindow(10, 10, 6, 4);
  platform->ShowMainWindow();
  Frame frame = Pattern(6, 4, 3);
  platform->PresentChanged(frame, FrameRect{1, 1, 1, 1});
  ExpectShows(frame);

  const struct {
    FrameRect part;
    Rgb colour;
  } kCases[] = {
      {{2, 1, 3, 2}, {250, 10, 20}},
      {{0, 0, 1, 1}, {5, 6, 7}},
      {{4, 2, 10, 10}, {90, 180, 30}},
      {{-3, -3, 5, 4}, {1, 254, 128}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "part at " << c.part.x << ", " << c.part.y);
    frame = Painted(frame, FrameRect{std::max(c.part.x, 0), std::max(c.part.y, 0),
                                     std::min(c.part.x + c.part.w, 6) - std::max(c.part.x, 0),
                                     std::min(c.part.y + c.part.h, 4) - std::max(c.part.y, 0)},
                    c.colour);
    platform->PresentChanged(frame, c.part);
    ExpectShows(frame);
  }

  platform->MoveMainWindow(10, 10, 5, 3);
  Frame smaller = Pattern(5, 3, 41);
  platform->PresentChanged(smaller, FrameRect{0, 0, 1, 1});
  ExpectShows(smaller);
}

// The same through the renderer that scales the picture: its texture is
// new after the switch, so the first frame fills it whole.
TEST_F(SdlPresentTest, ChangedPartsReachTheScaledPicture) {
  platform->CreateMainWindow(10, 10, 2, 2);
  platform->ShowMainWindow();
  platform->Present(Pattern(2, 2, 1));
  SDL_Window* window = WindowTitled(kTitle);
  ASSERT_NE(window, nullptr);
  SDL_SetWindowSize(window, 4, 4);
  const Frame frame = Pattern(2, 2, 50);
  platform->PresentChanged(frame, FrameRect{0, 0, 1, 1});
  const Frame changed = Painted(frame, FrameRect{1, 1, 1, 1}, Rgb{200, 100, 0});
  platform->PresentChanged(changed, FrameRect{1, 1, 1, 1});
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      ASSERT_EQ(Shown(x, y), FramePixel(changed, x / 2, y / 2)) << "at " << x << ", " << y;
    }
  }
}

}  // namespace
}  // namespace vrt
