/*
 * Tests text parsing into input events and their delivery. Pump, WaitingForPlayer and TakeAnswer
 * pass events on to a RecordingSink, which keeps the window messages, shot files and state files
 * in the order they arrive. Parse must succeed before any delivery call. Delivery is gated by the
 * script's own lines: an idle waits for a wait for the player that began after the last delivery,
 * and a wait counts milliseconds from the previous delivery. A run that ends, or an answer in the
 * wrong place, is reported by throwing PlatformStop, which StopOf catches.
 */
#include "platform/input_script.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace vrt {
namespace {

using Kind = InputEvent::Kind;

// Expected form of one message, checked field by field; messages are listed as id, wParam, x, y.
struct Msg {
  uint32_t id;
  uint32_t wParam;
  int32_t x, y;
};

// Also requires WindowId::Main, so every scripted message in these tests must target the main
// window.
bool Same(const Message& a, const Msg& b) {
  return a.id == b.id && a.wParam == b.wParam && a.x == b.x && a.y == b.y &&
         a.window == WindowId::Main;
}

// Ids and wParams are printed in hex so they can be matched against the msg constants; coordinates
// are printed in decimal.
std::string Describe(const std::vector<Message>& messages) {
  std::ostringstream os;
  for (const Message& m : messages) {
    os << std::hex << "{0x" << m.id << ", 0x" << m.wParam << std::dec << ", " << m.x << ", " << m.y
       << "} ";
  }
  return os.str();
}

// Appends each call in arrival order, so tests can check the order across several deliveries.
class RecordingSink : public InputSink {
 public:
  std::vector<Message> messages;
  std::vector<std::string> shots;
  std::vector<std::string> states;

  void Post(const Message& m) override { messages.push_back(m); }
  void WriteShot(const std::string& file) override { shots.push_back(file); }
  void WriteState(const std::string& file) override { states.push_back(file); }
};

// The sizes are compared first, so the loop never indexes past either vector; on a mismatch the
// whole received list is printed.
void ExpectMessages(const RecordingSink& sink, const std::vector<Msg>& expected) {
  bool same = sink.messages.size() == expected.size();
  for (size_t i = 0; same && i < expected.size(); ++i) same = Same(sink.messages[i], expected[i]);
  EXPECT_TRUE(same) << "got " << Describe(sink.messages);
}

// An input script parsed from text, with a sink that records what it gets.
class InputScriptTest : public ::testing::Test {
 protected:
  InputScript script;
  RecordingSink sink;

  void Load(const std::string& text) {
    std::string error;
    ASSERT_TRUE(script.Parse(text, error)) << error;
  }
};

// Returns the caught stop. When nothing is thrown it records a failure and returns exit code -1,
// so the caller's own checks on the code and reason fail too.
PlatformStop StopOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const PlatformStop& stop) {
    return stop;
  }
  ADD_FAILURE() << "no PlatformStop thrown";
  return PlatformStop{-1, ""};
}

TEST(InputScriptParseTest, MalformedLinesNameLineAndFault) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"clik", "line 1: unknown event 'clik'"},
      {"idle\n\n# note\nwait soon", "line 4: 'soon' is not a number of milliseconds"},
      {"wait -5", "line 1: '-5' is not a number of milliseconds"},
      {"wait", "line 1: wait needs a number of milliseconds"},
      {"click 10", "line 1: click needs X and Y"},
      {"click 10 2x", "line 1: '2x' is not a number"},
      {"click 1 2 3", "line 1: unexpected '3' after click"},
      {"move", "line 1: move needs X and Y"},
      {"key Enter", "line 1: unknown key 'Enter'"},
      {"keydown F13", "line 1: unknown key 'F13'"},
      {"keyup", "line 1: keyup needs a key name"},
      {"wheel left", "line 1: wheel needs up or down"},
      {"menu -1", "line 1: '-1' is not a number"},
      {"char", "line 1: char needs a text"},
      {"shot", "line 1: shot needs a file name"},
      {"answer", "line 1: answer needs a word or a quoted text"},
      {"answer \"open", "line 1: answer text has no closing quote"},
      {"answer \"a\" b", "line 1: unexpected 'b' after answer"},
      {"idle now", "line 1: unexpected 'now' after idle"},
  };
  for (const Case& c : cases) {
    InputScript script;
    std::string error;
    EXPECT_FALSE(script.Parse(c.text, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(InputScriptParseTest, ReadsFieldsCommentsAndLineNumbers) {
  InputScript script;
  std::string error;
  const std::string text =
      "\xEF\xBB\xBF# a playthrough\r\n"
      "  KEY return  # comment\r\n"
      "\n"
      "key F12\n"
      "keydown Z\n"
      "key 7\n"
      "answer \"# not a comment \" # but this is\n"
      "answer \"\"\n"
      "answer Yes # word\n"
      "char  two words # typed\n"
      "wheel DOWN\n"
      "menu 40001\n"
      "rclick -3 5\n";
  ASSERT_TRUE(script.Parse(text, error)) << error;
  const std::vector<InputEvent>& e = script.Events();
  ASSERT_EQ(e.size(), 11u);
  EXPECT_EQ(e[0].kind, Kind::Key);
  EXPECT_EQ(e[0].vk, 0x0Du);
  EXPECT_EQ(e[0].line, 2);
  EXPECT_EQ(e[1].vk, 0x7Bu);
  EXPECT_EQ(e[1].line, 4);
  EXPECT_EQ(e[2].kind, Kind::KeyDown);
  EXPECT_EQ(e[2].vk, 0x5Au);
  EXPECT_EQ(e[3].vk, 0x37u);
  EXPECT_EQ(e[4].text, "# not a comment ");
  EXPECT_TRUE(e[4].quoted);
  EXPECT_EQ(e[5].text, "");
  EXPECT_TRUE(e[5].quoted);
  EXPECT_EQ(e[6].text, "Yes");
  EXPECT_FALSE(e[6].quoted);
  EXPECT_EQ(e[7].kind, Kind::Char);
  // Only the one separating space after "char" is dropped, so the second space stays in the text.
  EXPECT_EQ(e[7].text, " two words");
  // "DOWN" gives -120, the reverse of the +120 for up.
  EXPECT_EQ(e[8].delta, -120);
  EXPECT_EQ(e[9].id, 40001u);
  EXPECT_EQ(e[10].kind, Kind::RClick);
  EXPECT_TRUE(e[10].hasPos);
  EXPECT_EQ(e[10].x, -3);
  EXPECT_EQ(e[10].y, 5);
  EXPECT_EQ(e[10].line, 13);
}

TEST(InputScriptDeliveryTest, EventsBecomeWindowMessages) {
  using namespace msg;
  struct Case {
    const char* text;
    std::vector<Msg> messages;
  };
  // Wheel wParam carries the signed delta in its high 16 bits, for example -120 = 0xFF88 gives
  // 0xFF880000. A click without coordinates uses the last position, or (0, 0) if there is none,
  // and posts no move. Keys that type something get a kChar (F1 gets none). A held Shift turns q
  // into 'Q'. Alt uses the sys-key messages.
  const Case cases[] = {
      {"click 10 20",
       {{kMouseMove, 0, 10, 20}, {kLButtonDown, 0, 10, 20}, {kLButtonUp, 0, 10, 20}}},
      {"move 5 6\nclick", {{kMouseMove, 0, 5, 6}, {kLButtonDown, 0, 5, 6}, {kLButtonUp, 0, 5, 6}}},
      {"click", {{kLButtonDown, 0, 0, 0}, {kLButtonUp, 0, 0, 0}}},
      {"rclick 3 4", {{kMouseMove, 0, 3, 4}, {kRButtonDown, 0, 3, 4}, {kRButtonUp, 0, 3, 4}}},
      {"down 1 2\nup", {{kMouseMove, 0, 1, 2}, {kLButtonDown, 0, 1, 2}, {kLButtonUp, 0, 1, 2}}},
      {"move 7 8\nwheel down", {{kMouseMove, 0, 7, 8}, {kMouseWheel, 0xFF880000u, 7, 8}}},
      {"wheel up", {{kMouseWheel, 0x00780000u, 0, 0}}},
      {"key Return", {{kKeyDown, 0x0D, 0, 0}, {kChar, 13, 0, 0}, {kKeyUp, 0x0D, 0, 0}}},
      {"key space", {{kKeyDown, 0x20, 0, 0}, {kChar, 32, 0, 0}, {kKeyUp, 0x20, 0, 0}}},
      {"key a", {{kKeyDown, 0x41, 0, 0}, {kChar, 'a', 0, 0}, {kKeyUp, 0x41, 0, 0}}},
      {"key 5", {{kKeyDown, 0x35, 0, 0}, {kChar, '5', 0, 0}, {kKeyUp, 0x35, 0, 0}}},
      {"key F1", {{kKeyDown, 0x70, 0, 0}, {kKeyUp, 0x70, 0, 0}}},
      {"keydown Shift\nkey q\nkeyup shift",
       {{kKeyDown, 0x10, 0, 0},
        {kKeyDown, 0x51, 0, 0},
        {kChar, 'Q', 0, 0},
        {kKeyUp, 0x51, 0, 0},
        {kKeyUp, 0x10, 0, 0}}},
      {"keydown Tab", {{kKeyDown, 0x09, 0, 0}, {kChar, 9, 0, 0}}},
      {"key Alt", {{kSysKeyDown, 0x12, 0, 0}, {kSysKeyUp, 0x12, 0, 0}}},
      {"char a b", {{kChar, 'a', 0, 0}, {kChar, ' ', 0, 0}, {kChar, 'b', 0, 0}}},
      {"menu 40001", {{kCommand, 40001, 0, 0}}},
      {"close", {{kClose, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    InputScript script;
    RecordingSink sink;
    std::string error;
    ASSERT_TRUE(script.Parse(c.text, error)) << error;
    // None of these scripts has an idle or wait, so one pump delivers everything and the script
    // must be finished.
    script.Pump(1000, sink);
    ExpectMessages(sink, c.messages);
    EXPECT_TRUE(script.Finished());
  }
}

TEST_F(InputScriptTest, ShotAndStateGoToTheSinkInOrder) {
  // Shot and state lines carry no timing, so a pump at time 0 releases all three without posting
  // any message.
  Load("shot a.png\nstate s.txt\nshot b.png");
  script.Pump(0, sink);
  EXPECT_EQ(sink.shots, (std::vector<std::string>{"a.png", "b.png"}));
  EXPECT_EQ(sink.states, (std::vector<std::string>{"s.txt"}));
  EXPECT_TRUE(sink.messages.empty());
}

TEST_F(InputScriptTest, KeyHeldFollowsKeydownAndKeyup) {
  // The idle holds the keyup back, so Ctrl stays held until a wait for the player releases it.
  Load("keydown Ctrl\nidle\nkeyup CTRL");
  script.Pump(0, sink);
  EXPECT_TRUE(script.KeyHeld(0x11));
  script.WaitingForPlayer(0, sink);
  EXPECT_FALSE(script.KeyHeld(0x11));
}

TEST_F(InputScriptTest, IdleWaitsForAWaitThatBeganAfterTheLastDelivery) {
  Load("idle\nclick 1 1\nidle\nclick 2 2");
  script.Pump(0, sink);
  EXPECT_TRUE(sink.messages.empty()) << "no wait for the player yet";

  // Nothing has been delivered yet, so this wait satisfies the first idle and lets the first click
  // through (move, down, up).
  script.WaitingForPlayer(0, sink);  // any wait counts before the first delivery
  EXPECT_EQ(sink.messages.size(), 3u);

  // That wait began before the click was delivered: the second idle holds.
  script.Pump(0, sink);
  EXPECT_EQ(sink.messages.size(), 3u);

  script.WaitingForPlayer(0, sink);
  ExpectMessages(sink, {{msg::kMouseMove, 0, 1, 1},
                        {msg::kLButtonDown, 0, 1, 1},
                        {msg::kLButtonUp, 0, 1, 1},
                        {msg::kMouseMove, 0, 2, 2},
                        {msg::kLButtonDown, 0, 2, 2},
                        {msg::kLButtonUp, 0, 2, 2}});
}

// Each wait clears only one idle, so the click needs the second wait.
TEST_F(InputScriptTest, TwoIdleLinesNeedTwoWaits) {
  Load("idle\nidle\nclick");
  script.WaitingForPlayer(0, sink);
  EXPECT_TRUE(sink.messages.empty());
  script.WaitingForPlayer(0, sink);
  EXPECT_EQ(sink.messages.size(), 2u);
}

// The first click is delivered at 1000, so the second is due at 1000 + 100 = 1100; 1099 is still
// one millisecond short.
TEST_F(InputScriptTest, WaitCountsFromThePreviousDelivery) {
  Load("click\nwait 100\nclick");
  script.Pump(1000, sink);
  EXPECT_EQ(sink.messages.size(), 2u);
  script.Pump(1099, sink);
  EXPECT_EQ(sink.messages.size(), 2u);
  script.Pump(1100, sink);
  EXPECT_EQ(sink.messages.size(), 4u);
}

// No delivery has happened yet, so the wait starts at the first pump, 500, and ends at 550.
TEST_F(InputScriptTest, LeadingWaitCountsFromTheFirstPump) {
  Load("wait 50\nclick");
  script.Pump(500, sink);
  script.Pump(549, sink);
  EXPECT_TRUE(sink.messages.empty());
  script.Pump(550, sink);
  EXPECT_EQ(sink.messages.size(), 2u);
}

// Unsigned arithmetic: from 0xFFFFFFF0 it is 16 ms to the wrap and 84 more to 0x54, which makes
// 100 in all.
TEST_F(InputScriptTest, WaitSpansTheWrapOfTheClock) {
  Load("click\nwait 100\nclick");
  script.Pump(0xFFFFFFF0u, sink);
  script.Pump(0x53, sink);  // 99 ms later
  EXPECT_EQ(sink.messages.size(), 2u);
  script.Pump(0x54, sink);
  EXPECT_EQ(sink.messages.size(), 4u);
}

// The idle takes this second wait. The trailing shot is still written before the stop with code 0
// reports that input ran out.
TEST_F(InputScriptTest, WaitingForPlayerEndsTheRunWhenInputIsUsedUp) {
  Load("click\nidle\nshot end.png");
  script.WaitingForPlayer(0, sink);  // the click answers this wait
  EXPECT_EQ(sink.messages.size(), 2u);
  PlatformStop stop = StopOf([&] { script.WaitingForPlayer(0, sink); });
  EXPECT_EQ(stop.exitCode, 0);
  EXPECT_EQ(stop.reason, "input ended");
  EXPECT_EQ(sink.shots, (std::vector<std::string>{"end.png"}));
}

// A pending wait is not a lack of input, so this call returns without stopping and the click comes
// once the clock reaches 100.
TEST_F(InputScriptTest, WaitingForPlayerReturnsWhileAWaitHolds) {
  Load("wait 100\nclick");
  script.WaitingForPlayer(0, sink);
  EXPECT_TRUE(sink.messages.empty());
  script.Pump(100, sink);
  EXPECT_EQ(sink.messages.size(), 2u);
}

TEST_F(InputScriptTest, AnswerOutsideABoxStopsWithCode4) {
  Load("\nanswer ok");
  PlatformStop stop = StopOf([&] { script.WaitingForPlayer(0, sink); });
  EXPECT_EQ(stop.exitCode, 4);
  EXPECT_EQ(stop.reason, "input: answer expected only at a message box or dialog (line 2)");
}

// The pump halts at the answer, so the click after it stays undelivered and the script is not
// finished.
TEST_F(InputScriptTest, PumpStopsAtAnAnswer) {
  Load("click\nanswer ok\nclick");
  script.Pump(0, sink);
  EXPECT_EQ(sink.messages.size(), 2u);
  EXPECT_FALSE(script.Finished());
}

// TakeAnswer passes over the idle and the 5000 ms wait before the answer, writes the shot on the
// way, and returns the answer with its quotes removed.
TEST_F(InputScriptTest, TakeAnswerReleasesShotsAndHoldsBeforeIt) {
  Load("click\nidle\nwait 5000\nshot box.png\nanswer \"a b\"\nidle\nclick");
  script.Pump(0, sink);
  InputEvent answer = script.TakeAnswer(10, sink);
  EXPECT_EQ(answer.kind, Kind::Answer);
  EXPECT_EQ(answer.text, "a b");
  EXPECT_TRUE(answer.quoted);
  EXPECT_EQ(sink.shots, (std::vector<std::string>{"box.png"}));

  // The idle after the answer needs a new wait.
  script.Pump(10, sink);
  EXPECT_EQ(sink.messages.size(), 2u);
  script.WaitingForPlayer(10, sink);
  EXPECT_EQ(sink.messages.size(), 4u);
}

// Any message event ahead of the answer stops the run with code 4 rather than being posted while a
// box is open.
TEST_F(InputScriptTest, TakeAnswerWantsTheAnswerNext) {
  Load("click\nanswer ok");
  PlatformStop stop = StopOf([&] { script.TakeAnswer(0, sink); });
  EXPECT_EQ(stop.exitCode, 4);
  EXPECT_EQ(stop.reason, "input: answer expected");
  EXPECT_TRUE(sink.messages.empty()) << "the click is not delivered to a modal box";
}

// Shots before the end are still written, and an exhausted script ends the run with code 0 rather
// than the answer error.
TEST_F(InputScriptTest, TakeAnswerWithNoInputLeftEndsTheRun) {
  Load("shot last.png");
  PlatformStop stop = StopOf([&] { script.TakeAnswer(0, sink); });
  EXPECT_EQ(stop.exitCode, 0);
  EXPECT_EQ(stop.reason, "input ended");
  EXPECT_EQ(sink.shots.size(), 1u);
}

}  // namespace
}  // namespace vrt
