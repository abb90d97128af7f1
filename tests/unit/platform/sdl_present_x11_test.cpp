// What an X server shows of the main window, taken from its screen the way
// a screenshot tool does. ctest runs these on an Xvfb server of their own
// (see CMakeLists.txt), which sets VRT_TEST_XVFB; anywhere else they skip
// rather than open windows on a developer's display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

// Last: Xlib's macros (None, Bool, Status...) would rewrite the headers above.
#include <SDL_syswm.h>
#include <X11/Xutil.h>

namespace vrt {
namespace {

constexpr const char* kTitle = "present on X";

SDL_Window* WindowTitled(const std::string& title) {
  constexpr uint32_t kIdsToScan = 256;
  for (uint32_t id = 1; id < kIdsToScan; ++id) {
    SDL_Window* window = SDL_GetWindowFromID(id);
    if (window && title == SDL_GetWindowTitle(window)) return window;
  }
  return nullptr;
}

// A frame whose colour changes from pixel to pixel and from row to row, in
// each channel differently.
Frame Pattern(int width, int height) {
  Frame frame;
  frame.width = width;
  frame.height = height;
  frame.pixels.assign(size_t(frame.Stride()) * height, 0);
  for (int row = 0; row < height; ++row) {
    uint8_t* p = frame.pixels.data() + size_t(frame.Stride()) * row;
    for (int x = 0; x < width; ++x, p += 3) {
      p[0] = uint8_t(x * 7 + row);  // blue
      p[1] = uint8_t(255 - row * 5);
      p[2] = uint8_t(x * 3 + row * 11);  // red
    }
  }
  return frame;
}

// The frame's pixel (x, y), y from the top, as 0xRRGGBB.
uint32_t FrameRgb(const Frame& frame, int x, int y) {
  const uint8_t* p = frame.pixels.data() + size_t(frame.Stride()) * (frame.height - 1 - y) + x * 3;
  return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

struct ImageDeleter {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

// Channel value of `pixel` under `mask`, scaled to 8 bits.
uint32_t Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = __builtin_ctzl(mask);
  unsigned long max = mask >> shift;
  return uint32_t(((pixel & mask) >> shift) * 255 / max);
}

class SdlPresentOnX11 : public ::testing::Test {
 protected:
  std::unique_ptr<Platform> platform;

  void SetUp() override {
    if (!std::getenv("VRT_TEST_XVFB")) GTEST_SKIP() << "runs on its own Xvfb server only";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    platform = MakeSdlPlatform(PlatformOptions{});
    ASSERT_NE(platform, nullptr) << SDL_GetError();
    platform->SetTitle(kTitle);
  }

  // The screen's pixels where the window is, as 0xRRGGBB, top row first.
  static std::vector<uint32_t> Screenshot(int width, int height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_Window* window = WindowTitled(kTitle);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
      ADD_FAILURE() << "no X window";
      return {};
    }
    Display* display = info.info.x11.display;
    Window root = DefaultRootWindow(display);
    int left = 0, top = 0;
    Window child;
    XTranslateCoordinates(display, info.info.x11.window, root, 0, 0, &left, &top, &child);
    std::unique_ptr<XImage, ImageDeleter> image(
        XGetImage(display, root, left, top, width, height, AllPlanes, ZPixmap));
    if (!image) {
      ADD_FAILURE() << "XGetImage failed";
      return {};
    }
    std::vector<uint32_t> rgb;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        unsigned long pixel = XGetPixel(image.get(), x, y);
        rgb.push_back(Channel(pixel, image->red_mask) << 16 |
                      Channel(pixel, image->green_mask) << 8 | Channel(pixel, image->blue_mask));
      }
    }
    return rgb;
  }

  // Draws white over the window from another X client's point of view and
  // tells the window it must be drawn again, as uncovering it would.
  static void Spoil(int width, int height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(WindowTitled(kTitle), &info));
    Display* display = info.info.x11.display;
    Window window = info.info.x11.window;
    GC gc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, gc, WhitePixel(display, DefaultScreen(display)));
    XFillRectangle(display, window, gc, 0, 0, unsigned(width), unsigned(height));
    XFreeGC(display, gc);
    XClearArea(display, window, 0, 0, 0, 0, /*exposures=*/1);
    XSync(display, /*discard=*/0);
  }

  static void ExpectScreenShows(const Frame& frame) {
    std::vector<uint32_t> shown = Screenshot(frame.width, frame.height);
    ASSERT_EQ(shown.size(), size_t(frame.width) * frame.height);
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        ASSERT_EQ(shown[size_t(y) * frame.width + x], FrameRgb(frame, x, y))
            << "at " << x << ", " << y;
      }
    }
  }
};

TEST_F(SdlPresentOnX11, ScreenShowsThePresentedFramePixelForPixel) {
  // As the engine starts: created at the default size, moved to the game's,
  // shown, then presented.
  platform->CreateMainWindow(20, 30, 640, 480);
  platform->MoveMainWindow(40, 50, 161, 97);
  platform->ShowMainWindow();
  Frame frame = Pattern(161, 97);
  platform->Present(frame);
  ExpectScreenShows(frame);
  // Uncovered, the window draws the frame again from what it kept.
  Spoil(161, 97);
  EXPECT_NE(Screenshot(161, 97)[0], FrameRgb(frame, 0, 0)) << "the window was not spoilt";
  platform->SleepMs(50);
  ExpectScreenShows(frame);
}

}  // namespace
}  // namespace vrt
