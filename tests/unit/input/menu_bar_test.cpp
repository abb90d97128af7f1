// The menu bar: the standard menu, the commands it sends and their check
// marks, and the full-screen handling of the window procedure.
#include "input/menu_bar.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/pump.h"
#include "host/host.h"
#include "platform/encoding.h"
#include "support/forwarding_platform.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {

// The headless platform, recording what the engine asks of the window and
// what its boxes show. Boxes are answered from `answers` (yes when none).
class RecordingPlatform : public ForwardingPlatform {
 public:
  RecordingPlatform() : ForwardingPlatform(MakeHeadlessPlatform(PlatformOptions{})) {}

  void SetMenuBar(const std::vector<MenuEntry>& menus) override { menus_ = menus; }
  void ShowMenuBar(bool shown) override { menuShown = shown; }
  bool SetFullScreen(bool on) override {
    switches.push_back(on);
    return switchWorks;
  }
  BoxResult MessageBox(const std::string& caption, const std::string& text, BoxButtons,
                       BoxIcon icon, bool) override {
    boxes.push_back(caption + "|" + text);
    icons.push_back(icon);
    if (answers.empty()) return BoxResult::Yes;
    BoxResult r = answers.front();
    answers.erase(answers.begin());
    return r;
  }

  // The item as the platform was last given it.
  const MenuEntry* Entry(uint32_t id) const { return Find(menus_, id); }
  const std::vector<MenuEntry>& Menus() const { return menus_; }

  bool menuShown = true;
  bool switchWorks = true;
  std::vector<bool> switches;
  std::vector<std::string> boxes;
  std::vector<BoxIcon> icons;
  std::vector<BoxResult> answers;

 private:
  std::vector<MenuEntry> menus_;

  static const MenuEntry* Find(const std::vector<MenuEntry>& items, uint32_t id) {
    for (const MenuEntry& item : items) {
      if (item.id == id) return &item;
      if (const MenuEntry* found = Find(item.children, id)) return found;
    }
    return nullptr;
  }
};

class MenuBarTest : public ::testing::Test {
 protected:
  RecordingPlatform platform;
  Engine e{platform};

  bool Checked(uint32_t id) const {
    const MenuEntry* entry = platform.Entry(id);
    return entry && entry->checked;
  }
  std::string Dump() {
    std::string out;
    DumpMenuBar(e, out);
    return out;
  }
  // Hands every queued message to the window procedure.
  void Pump() {
    while (PumpMessage(e)) {
    }
  }
};

TEST_F(MenuBarTest, EveryCommandIsInTheStandardMenuAndOnlyDialogsWithoutASubsystemAreDisabled) {
  const std::vector<uint32_t> working = {40001, 40002, 40003, 40004, 40005, 40006, 40007,
                                         40008, 40014, 40015, 40016, 40017, 40018, 40019,
                                         40021, 40022, 40025, 40026, 40028};
  const std::vector<uint32_t> waiting = {40020, 40024, 40030, 40031};
  for (uint32_t id : working) {
    ASSERT_NE(platform.Entry(id), nullptr) << id;
    EXPECT_TRUE(platform.Entry(id)->enabled) << id;
  }
  for (uint32_t id : waiting) {
    ASSERT_NE(platform.Entry(id), nullptr) << id;
    EXPECT_FALSE(platform.Entry(id)->enabled) << id;
  }
  EXPECT_EQ(platform.Entry(40002)->text, "フルスクリーン");
  EXPECT_EQ(platform.Entry(40005)->text, "バージョン情報");
  EXPECT_EQ(platform.Entry(40006)->text, "選択肢まで進む");
  EXPECT_EQ(platform.Entry(40015)->text, "普通");
  // The checks of the engine's start: window mode, default font and form,
  // the middle speed, every line may be skipped.
  EXPECT_EQ(Dump(), "menubar 0 1 40003 40004 40008 40015 40026\n");
}

// Each choice among alternatives sets its state and moves the check mark;
// the other groups keep theirs.
TEST_F(MenuBarTest, AlternativesSetTheirStateAndMoveTheCheckMark) {
  struct Case {
    uint32_t id;
    std::string checks;
  };
  const Case cases[] = {
      {40014, "menubar 0 1 40003 40004 40008 40014 40026\n"},
      {40016, "menubar 0 1 40003 40004 40008 40016 40026\n"},
      {40007, "menubar 0 1 40003 40004 40007 40016 40026\n"},
      {40025, "menubar 0 1 40003 40004 40007 40016 40025\n"},
      {40008, "menubar 0 1 40003 40004 40008 40016 40025\n"},
      {40026, "menubar 0 1 40003 40004 40008 40016 40026\n"},
      {40015, "menubar 0 1 40003 40004 40008 40015 40026\n"},
  };
  for (const Case& c : cases) {
    RunMenuCommand(e, c.id);
    EXPECT_EQ(Dump(), c.checks) << c.id;
    EXPECT_TRUE(Checked(c.id)) << c.id;
  }
  // The states behind the last choices of each group.
  RunMenuCommand(e, 40016);
  EXPECT_EQ(e.text.speedIndex, 2);
  RunMenuCommand(e, 40014);
  EXPECT_EQ(e.text.speedIndex, 0);
  RunMenuCommand(e, 40007);
  EXPECT_EQ(e.text.pageMode, 1);
  RunMenuCommand(e, 40008);
  EXPECT_EQ(e.text.pageMode, 0);
  RunMenuCommand(e, 40025);
  EXPECT_TRUE(e.input.readSkipOnly);
  RunMenuCommand(e, 40026);
  EXPECT_FALSE(e.input.readSkipOnly);
}

TEST_F(MenuBarTest, OnePageAtATimeIsRefusedWhileAutoclickRuns) {
  e.input.autoClickMs = 500;
  RunMenuCommand(e, 40007);
  EXPECT_EQ(e.text.pageMode, 0);
  EXPECT_FALSE(Checked(40007));
  EXPECT_TRUE(Checked(40008));
  e.input.autoClickMs = 0;
  RunMenuCommand(e, 40007);
  EXPECT_EQ(e.text.pageMode, 1);
  EXPECT_TRUE(Checked(40007));
}

TEST_F(MenuBarTest, SkipAndAutoModeAndEndPostsTheCloseRequest) {
  RunMenuCommand(e, 40006);
  EXPECT_TRUE(e.input.skipMode);
  EXPECT_FALSE(e.input.autoMode);
  RunMenuCommand(e, 40019);
  EXPECT_TRUE(e.input.autoMode);
  RunMenuCommand(e, 40001);
  Message m;
  ASSERT_TRUE(platform.PeekMessage(m));
  EXPECT_EQ(m.id, msg::kClose);
}

TEST_F(MenuBarTest, VersionShowsBothVersionTexts) {
  e.script.defs.versionText = Sj("私のゲーム 1.0");
  e.script.defs.versionText2 = "(c) me";
  RunMenuCommand(e, 40005);
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0], "バージョン情報|私のゲーム 1.0\n(c) me");
  EXPECT_EQ(platform.icons[0], BoxIcon::Information);
}

TEST_F(MenuBarTest, ResetAsksAndOnlyYesRequestsTheReset) {
  platform.answers = {BoxResult::No, BoxResult::Yes};
  RunMenuCommand(e, 40028);
  EXPECT_FALSE(e.input.resetRequested);
  EXPECT_EQ(e.host.resetRequest, 0);
  RunMenuCommand(e, 40028);
  EXPECT_TRUE(e.input.resetRequested);
  EXPECT_EQ(e.host.resetRequest, 1);
  EXPECT_EQ(platform.boxes, (std::vector<std::string>{"リセット確認|リセットしますか？",
                                                      "リセット確認|リセットしますか？"}));
}

TEST_F(MenuBarTest, FontsCheckTheirEntryAndRequestTheirFace) {
  e.input.menuBar.fontNames = {Sj("等幅A"), Sj("等幅B")};
  MenuItem* def = FindMenuItem(e, 40004);
  ASSERT_NE(def, nullptr);
  // Two installed faces in the font menu, as the start-up adds them.
  std::vector<MenuItem>* fontMenu = nullptr;
  for (MenuItem& top : e.input.menuBar.menus) {
    for (MenuItem& child : top.children)
      if (child.id == 40004) fontMenu = &top.children;
  }
  ASSERT_NE(fontMenu, nullptr);
  for (uint32_t k = 0; k < 2; ++k) {
    MenuItem item;
    item.id = menu::kFirstFont + k;
    item.text = e.input.menuBar.fontNames[k];
    fontMenu->push_back(item);
  }

  RunMenuCommand(e, menu::kFirstFont + 1);
  EXPECT_EQ(e.text.requestedFace, Sj("等幅B"));
  EXPECT_TRUE(Checked(menu::kFirstFont + 1));
  EXPECT_FALSE(Checked(40004));
  RunMenuCommand(e, 40004);
  EXPECT_EQ(e.text.requestedFace, e.text.defaultFace);
  EXPECT_TRUE(Checked(40004));
  EXPECT_FALSE(Checked(menu::kFirstFont + 1));
  // An identifier past the list is no font.
  RunMenuCommand(e, menu::kFirstFont + 2);
  EXPECT_EQ(e.text.requestedFace, e.text.defaultFace);
}

TEST_F(MenuBarTest, FullScreenHidesTheMenuUntilThePointerReachesTheTopRows) {
  RunMenuCommand(e, 40002);
  EXPECT_EQ(platform.switches, std::vector<bool>{true});
  EXPECT_TRUE(e.input.fullScreen);
  EXPECT_TRUE(e.host.fullScreen);
  EXPECT_FALSE(platform.menuShown);
  // The mouse move to (0, 1) posted by the switch shows it at once.
  Pump();
  EXPECT_TRUE(platform.menuShown);
  struct Move {
    int y;
    bool shown;
  };
  for (Move move : {Move{20, false}, Move{19, true}, Move{300, false}, Move{0, true}}) {
    Message m{msg::kMouseMove};
    m.y = move.y;
    platform.PostMessage(m);
    Pump();
    EXPECT_EQ(platform.menuShown, move.shown) << move.y;
  }
  // Releasing Alt brings it back; other keys do not.
  platform.PostMessage(Message{msg::kMouseMove, 0, 5, 200});
  Pump();
  ASSERT_FALSE(platform.menuShown);
  platform.PostMessage(Message{msg::kKeyUp, 0x41});
  Pump();
  EXPECT_FALSE(platform.menuShown);
  platform.PostMessage(Message{msg::kSysKeyUp, 0x12});
  Pump();
  EXPECT_TRUE(platform.menuShown);
  EXPECT_EQ(Dump(), "menubar 1 1 40002 40004 40008 40015 40026\n");

  RunMenuCommand(e, 40003);
  EXPECT_EQ(platform.switches, (std::vector<bool>{true, false}));
  EXPECT_FALSE(e.input.fullScreen);
  EXPECT_TRUE(platform.menuShown);
  // In a window the pointer's row does not matter.
  platform.PostMessage(Message{msg::kMouseMove, 0, 5, 200});
  Pump();
  EXPECT_TRUE(platform.menuShown);
  EXPECT_EQ(Dump(), "menubar 0 1 40003 40004 40008 40015 40026\n");
}

TEST_F(MenuBarTest, AFailedSwitchLeavesTheWindowAsItWas) {
  platform.switchWorks = false;
  RunMenuCommand(e, 40002);
  EXPECT_FALSE(e.input.fullScreen);
  EXPECT_TRUE(platform.menuShown);
  Message m;
  EXPECT_FALSE(platform.PeekMessage(m));
}

TEST_F(MenuBarTest, AltReturnTogglesUnlessTheCaptionBeginsWithQuil) {
  RunMenuCommand(e, 40029);
  EXPECT_TRUE(e.input.fullScreen);
  RunMenuCommand(e, 40029);
  EXPECT_FALSE(e.input.fullScreen);
  e.host.caption = "QUILT";
  RunMenuCommand(e, 40029);
  EXPECT_FALSE(e.input.fullScreen);
  EXPECT_EQ(platform.switches, (std::vector<bool>{true, false}));
  e.host.caption = "A QUIL";
  RunMenuCommand(e, 40029);
  EXPECT_TRUE(e.input.fullScreen);
  // As the accelerator's message: the high word 1 is recorded.
  platform.PostMessage(Message{msg::kCommand, 40029u | 1u << 16});
  Pump();
  EXPECT_FALSE(e.input.fullScreen);
  EXPECT_EQ(e.input.lastParam, 1);
}

// Through the input script's `menu` events and the window procedure, in a
// running game.
TEST(MenuCommands, ReachTheEngineAsWindowMessagesDuringAWait) {
  // The last command turns skip mode on, which ends the click wait.
  GameRun r = RunScript(Game("あ@\nend\n"), "idle\nmenu 40016\nmenu 40025\nmenu 40006\n");
  ASSERT_FALSE(r.errorBox) << r.Error();
  EXPECT_EQ(r.engine->text.speedIndex, 2);
  EXPECT_TRUE(r.engine->input.readSkipOnly);
  EXPECT_TRUE(r.engine->input.skipMode);
  EXPECT_EQ(r.engine->input.lastMessage, msg::kCommand);
  EXPECT_EQ(r.stopReason, "");
  std::string dump;
  DumpMenuBar(*r.engine, dump);
  EXPECT_EQ(dump, "menubar 0 1 40003 40004 40008 40016 40025\n");
}

// %200 is global (not cleared by a reset) and counts the starts of the game.
TEST(MenuCommands, ResetFromTheMenuRestartsTheGameOnlyAfterYes) {
  struct Case {
    std::string input;
    int starts;
  };
  const Case cases[] = {
      {"idle\nmenu 40028\nanswer no\nclick\n", 1},
      {"idle\nmenu 40028\nanswer yes\nclick\nidle\nclick\n", 2},
  };
  for (const Case& c : cases) {
    GameRun r = RunScript(";value100\n" + Game("add %200,1\nあ@\nend\n"), c.input);
    ASSERT_FALSE(r.errorBox) << r.Error();
    EXPECT_EQ(r.Num(200), c.starts) << c.input;
    EXPECT_EQ(r.stopReason, "") << c.input;
    EXPECT_FALSE(r.engine->input.resetRequested);
  }
}

}  // namespace
}  // namespace vrt::test
