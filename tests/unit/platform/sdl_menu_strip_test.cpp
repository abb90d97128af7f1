// The menu strip over the main window: where the picture goes below it,
// how mouse positions come back in game pixels, and menus driven by mouse
// events as a player's clicks would drive them (SDL's offscreen driver).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/menu_strip.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/sdl_handles.h"

namespace vrt::test {
namespace {

using sdl::MenuStrip;

constexpr int kStripHeight = 20;

TEST(PictureRectTest, PlacesThePictureBelowTheStripWithItsAspectKept) {
  struct Case {
    int windowW, windowH, top, gameW, gameH;
    SDL_Rect want;
  };
  const Case cases[] = {
      // A window of the game's size plus the strip: the picture exactly.
      {640, 500, 20, 640, 480, {0, 20, 640, 480}},
      {640, 480, 0, 640, 480, {0, 0, 640, 480}},
      // Full screen, wider than the picture: bars left and right.
      {1920, 1080, 0, 640, 480, {240, 0, 1440, 1080}},
      // Taller than the picture: bars above and below, below the strip.
      {800, 1020, 20, 800, 600, {0, 220, 800, 600}},
      // A scale that is not whole: rounded down, centred.
      {1000, 700, 0, 640, 480, {33, 0, 933, 700}},
      // No room at all.
      {640, 10, 20, 640, 480, {320, 20, 0, 0}},
  };
  for (const Case& c : cases) {
    const SDL_Rect got = sdl::PictureRect(c.windowW, c.windowH, c.top, c.gameW, c.gameH);
    SCOPED_TRACE(std::to_string(c.windowW) + "x" + std::to_string(c.windowH) + " top " +
                 std::to_string(c.top));
    EXPECT_EQ(got.x, c.want.x);
    EXPECT_EQ(got.y, c.want.y);
    EXPECT_EQ(got.w, c.want.w);
    EXPECT_EQ(got.h, c.want.h);
  }
}

TEST(PictureRectTest, WindowPositionsBecomeGamePixels) {
  struct Case {
    SDL_Rect picture;
    int wx, wy, gx, gy;
  };
  const Case cases[] = {
      {{0, 20, 640, 480}, 0, 20, 0, 0},  // the strip's bottom edge is row 0
      {{0, 20, 640, 480}, 639, 499, 639, 479},
      {{0, 20, 640, 480}, 5, 19, 5, -1},     // on the strip: above the picture
      {{240, 0, 1440, 1080}, 240, 0, 0, 0},  // scaled by 2.25
      {{240, 0, 1440, 1080}, 242, 2, 0, 0},
      {{240, 0, 1440, 1080}, 243, 3, 1, 1},
      {{240, 0, 1440, 1080}, 239, 1079, -1, 479},
  };
  for (const Case& c : cases) {
    int gx = 0, gy = 0;
    sdl::WindowToGamePixels(c.picture, 640, 480, c.wx, c.wy, gx, gy);
    EXPECT_EQ(gx, c.gx) << c.wx << "," << c.wy;
    EXPECT_EQ(gy, c.gy) << c.wx << "," << c.wy;
  }
}

constexpr uint32_t kReset = 101, kEnd = 102, kSlow = 201, kFast = 202, kLocked = 301,
                   kVersion = 401;

MenuEntry Item(uint32_t id, const char* text, bool checked = false, bool enabled = true) {
  MenuEntry entry;
  entry.id = id;
  entry.text = text;
  entry.checked = checked;
  entry.enabled = enabled;
  return entry;
}

MenuEntry Sub(const char* text, std::vector<MenuEntry> children) {
  MenuEntry entry;
  entry.text = text;
  entry.children = std::move(children);
  return entry;
}

std::vector<MenuEntry> TestMenus() {
  return {Sub("システム", {Item(kReset, "リセット"), Item(kEnd, "終了")}),
          Sub("文字表示", {Sub("表示速度", {Item(kSlow, "低速", true), Item(kFast, "高速")}),
                           Item(kLocked, "文字表示設定", false, false)}),
          Item(kVersion, "バージョン情報")};
}

SDL_Point Centre(const SDL_Rect& r) {
  return {r.x + r.w / 2, r.y + r.h / 2};
}

// A window with a software renderer and a strip on it.
class MenuStripTest : public ::testing::Test {
 protected:
  sdl::WindowPtr window;
  sdl::RendererPtr renderer;
  std::unique_ptr<MenuStrip> strip;

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "SDL cannot start here";
    window.reset(SDL_CreateWindow("strip", 0, 0, 320, 240 + kStripHeight, SDL_WINDOW_HIDDEN));
    ASSERT_TRUE(window);
    renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
    ASSERT_TRUE(renderer);
    strip = std::make_unique<MenuStrip>(renderer.get());
    ASSERT_TRUE(strip->Ok());
    strip->SetMenus(TestMenus());
  }
  void TearDown() override {
    strip.reset();
    renderer.reset();
    window.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool Click(SDL_Point p) {
    strip->Mouse(p.x, p.y, 0, false);
    const bool kept = strip->Mouse(p.x, p.y, SDL_BUTTON_LEFT, true);
    strip->Mouse(p.x, p.y, SDL_BUTTON_LEFT, false);
    return kept;
  }
  SDL_Point MenuAt(size_t index) {
    std::optional<SDL_Rect> r = strip->MenuRect(index);
    EXPECT_TRUE(r.has_value()) << "menu " << index;
    return r ? Centre(*r) : SDL_Point{-1, -1};
  }
  std::optional<SDL_Point> ItemAt(uint32_t id) {
    std::optional<SDL_Rect> r = strip->ItemRect(id);
    if (!r) return std::nullopt;
    return Centre(*r);
  }
};

TEST_F(MenuStripTest, IsAStripOfTwentyRowsAcrossTheTop) {
  EXPECT_EQ(strip->Height(), kStripHeight);
  for (size_t i = 0; i < 3; ++i) {
    std::optional<SDL_Rect> r = strip->MenuRect(i);
    ASSERT_TRUE(r) << i;
    EXPECT_GE(r->y, 0);
    EXPECT_LE(r->y + r->h, kStripHeight);
  }
  // Left to right in the order given.
  EXPECT_LT(strip->MenuRect(0)->x, strip->MenuRect(1)->x);
  EXPECT_LT(strip->MenuRect(1)->x, strip->MenuRect(2)->x);
}

// Each path is the clicks of a player: menus open on click, submenus on
// pointing, and the command comes out once.
TEST_F(MenuStripTest, ClicksChooseCommands) {
  struct Case {
    const char* what;
    size_t menu;
    std::optional<uint32_t> submenuOf;  // an item inside the submenu 表示速度
    uint32_t item;
    std::optional<uint32_t> want;
  };
  const Case cases[] = {
      {"first item", 0, std::nullopt, kReset, kReset},
      {"second item", 0, std::nullopt, kEnd, kEnd},
      {"submenu item", 1, kSlow, kFast, kFast},
      {"checked submenu item", 1, kSlow, kSlow, kSlow},
      {"disabled item", 1, std::nullopt, kLocked, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(Click(MenuAt(c.menu)));
    ASSERT_TRUE(strip->MenuOpen());
    if (c.submenuOf) {
      // The submenu opens when its entry is pointed at.
      for (int tries = 0; tries < 4 && !strip->ItemRect(*c.submenuOf); ++tries) {
        // The submenu entry is the first row of the open menu.
        const SDL_Rect top = *strip->MenuRect(c.menu);
        strip->Mouse(top.x + 10, kStripHeight + 12, 0, false);
      }
      ASSERT_TRUE(strip->ItemRect(*c.submenuOf)) << "the submenu did not open";
    }
    std::optional<SDL_Point> at = ItemAt(c.item);
    ASSERT_TRUE(at) << "item not drawn";
    strip->Mouse(at->x, at->y, 0, false);
    EXPECT_TRUE(Click(*at)) << "a click on a menu never reaches the game";
    EXPECT_EQ(strip->TakeChosen(), c.want);
    EXPECT_EQ(strip->TakeChosen(), std::nullopt) << "a command comes out once";
    if (strip->MenuOpen()) strip->CloseMenus();
    EXPECT_FALSE(strip->MenuOpen());
  }
}

TEST_F(MenuStripTest, ATopLevelCommandIsChosenFromTheBar) {
  EXPECT_TRUE(Click(MenuAt(2)));
  EXPECT_EQ(strip->TakeChosen(), kVersion);
}

TEST_F(MenuStripTest, ClicksBelowTheStripAreTheGamesUnlessAMenuIsOpen) {
  const SDL_Point below{100, kStripHeight + 200};
  EXPECT_FALSE(Click(below));
  EXPECT_FALSE(strip->Mouse(below.x, below.y, 0, false));
  // The strip's bottom row is still the strip's.
  EXPECT_TRUE(Click({below.x, kStripHeight - 1}));
  EXPECT_FALSE(Click({below.x, kStripHeight}));

  ASSERT_TRUE(Click(MenuAt(0)));
  ASSERT_TRUE(strip->MenuOpen());
  // The click that closes an open menu is the menu's, not the game's.
  EXPECT_TRUE(Click(below));
  EXPECT_FALSE(strip->MenuOpen());
  EXPECT_EQ(strip->TakeChosen(), std::nullopt);
  EXPECT_FALSE(Click(below));
}

TEST_F(MenuStripTest, ReleaseGoesWhereItsPressWent) {
  const SDL_Point below{100, kStripHeight + 100};
  // Pressed on the game, released over the strip: the game's release.
  EXPECT_FALSE(strip->Mouse(below.x, below.y, SDL_BUTTON_LEFT, true));
  EXPECT_FALSE(strip->Mouse(below.x, 5, SDL_BUTTON_LEFT, false));
  // Pressed on the strip, released over the game: the strip's.
  EXPECT_TRUE(strip->Mouse(below.x, 5, SDL_BUTTON_RIGHT, true));
  EXPECT_TRUE(strip->Mouse(below.x, below.y, SDL_BUTTON_RIGHT, false));
}

// The strip over the platform's main window: the window grows by the strip,
// the game sees its own pixels below it, and a chosen item arrives as the
// window's menu command.
class MenuWindowTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 320, kHeight = 240;
  std::unique_ptr<Platform> platform;
  uint32_t id = 0;
  SDL_Window* window = nullptr;

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    platform = MakeSdlPlatform(PlatformOptions{});
    if (!platform) GTEST_SKIP() << "SDL cannot start here";
    platform->SetTitle("menu window");
    platform->CreateMainWindow(0, 0, kWidth, kHeight);
    platform->SetMenuBar(TestMenus());
    platform->ShowMainWindow();
    Frame frame;
    frame.width = kWidth;
    frame.height = kHeight;
    frame.pixels.assign(size_t(frame.Stride()) * kHeight, 0x40);
    platform->Present(frame);
    for (uint32_t candidate = 1; candidate < 64 && !window; ++candidate) {
      SDL_Window* w = SDL_GetWindowFromID(candidate);
      if (w && std::string("menu window") == SDL_GetWindowTitle(w)) {
        window = w;
        id = candidate;
      }
    }
    ASSERT_NE(window, nullptr);
    TakeMessages();
  }

  std::vector<Message> TakeMessages() {
    std::vector<Message> out;
    Message m;
    while (platform->PeekMessage(m)) out.push_back(m);
    return out;
  }

  void PushMouse(uint32_t type, int x, int y) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
      event.motion.windowID = id;
      event.motion.x = x;
      event.motion.y = y;
    } else {
      event.button.windowID = id;
      event.button.button = SDL_BUTTON_LEFT;
      event.button.x = x;
      event.button.y = y;
    }
    SDL_PushEvent(&event);
  }
  void PushClick(SDL_Point p) {
    PushMouse(SDL_MOUSEMOTION, p.x, p.y);
    PushMouse(SDL_MOUSEBUTTONDOWN, p.x, p.y);
    PushMouse(SDL_MOUSEBUTTONUP, p.x, p.y);
  }
};

TEST_F(MenuWindowTest, WindowIsTheScreenAndTheStrip) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight + kStripHeight);
  // Without the strip the window is the screen's size; back with it.
  platform->ShowMenuBar(false);
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(h, kHeight);
  platform->ShowMenuBar(true);
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(h, kHeight + kStripHeight);
  // A new screen size keeps the strip.
  platform->MoveMainWindow(0, 0, 200, 100);
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 100 + kStripHeight);
}

TEST_F(MenuWindowTest, MousePositionsBelowTheStripAreGamePixels) {
  struct Case {
    int wx, wy, gx, gy;
  };
  const Case cases[] = {{0, kStripHeight, 0, 0},
                        {17, kStripHeight + 33, 17, 33},
                        {kWidth - 1, kStripHeight + kHeight - 1, kWidth - 1, kHeight - 1}};
  for (const Case& c : cases) {
    PushMouse(SDL_MOUSEMOTION, c.wx, c.wy);
    PushMouse(SDL_MOUSEBUTTONDOWN, c.wx, c.wy);
    std::vector<Message> got = TakeMessages();
    ASSERT_EQ(got.size(), 2u) << c.wx << "," << c.wy;
    EXPECT_EQ(got[0].id, msg::kMouseMove);
    EXPECT_EQ(got[1].id, msg::kLButtonDown);
    for (const Message& m : got) {
      EXPECT_EQ(m.x, c.gx);
      EXPECT_EQ(m.y, c.gy);
    }
    PushMouse(SDL_MOUSEBUTTONUP, c.wx, c.wy);
    TakeMessages();
  }
}

TEST_F(MenuWindowTest, ClicksOnTheStripAreNotTheGamesAndItemsPostTheirCommand) {
  // The same strip on a window of the same size lays the menus out alike:
  // it tells where to click.
  sdl::WindowPtr twinWindow(
      SDL_CreateWindow("twin", 0, 0, kWidth, kHeight + kStripHeight, SDL_WINDOW_HIDDEN));
  ASSERT_TRUE(twinWindow);
  sdl::RendererPtr twinRenderer(SDL_CreateRenderer(twinWindow.get(), -1, SDL_RENDERER_SOFTWARE));
  ASSERT_TRUE(twinRenderer);
  MenuStrip twin(twinRenderer.get());
  ASSERT_TRUE(twin.Ok());
  twin.SetMenus(TestMenus());
  const SDL_Point header = Centre(*twin.MenuRect(0));
  twin.Mouse(header.x, header.y, SDL_BUTTON_LEFT, true);
  twin.Mouse(header.x, header.y, SDL_BUTTON_LEFT, false);
  ASSERT_TRUE(twin.ItemRect(kEnd));
  const SDL_Point item = Centre(*twin.ItemRect(kEnd));

  PushClick(header);
  for (const Message& m : TakeMessages()) {
    EXPECT_NE(m.id, msg::kLButtonDown) << "a click on the strip reached the game";
    EXPECT_NE(m.id, msg::kLButtonUp);
    EXPECT_NE(m.id, msg::kCommand);
  }
  PushClick(item);
  std::vector<Message> got = TakeMessages();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].id, msg::kCommand);
  EXPECT_EQ(got[0].wParam, kEnd);
  // The menu closed with the choice: the next click is the game's again.
  PushClick({item.x, kStripHeight + 150});
  got = TakeMessages();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].id, msg::kLButtonDown);
  EXPECT_EQ(got[1].y, 150);
}

}  // namespace
}  // namespace vrt::test
