/*
 * Turns an input script (one event per line) into window messages, files and dialog answers for
 * the engine. Parse and Load build the event list and reset all progress. The pump calls then
 * release events in order through an InputSink. A `wait` holds the next event for some
 * milliseconds after the previous delivery (or the first pump), and an `idle` holds it until the
 * engine waits again. `answer` lines are consumed only by TakeAnswer. Delivery keeps a shared
 * pointer position and held-key list, so later events inherit them.
 */
#include "platform/input_script.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/encoding.h"

namespace vrt {
namespace {

using Kind = InputEvent::Kind;

// Shared by the key-name table and by PostKey, which tests whether Alt and Shift are held through
// scripted `keydown`s.
constexpr uint32_t kVkShift = 0x10;
constexpr uint32_t kVkAlt = 0x12;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

// Cuts a comment off; the blanks before it go too, so that `char` texts do
// not end in the spaces that separated them from the comment.
std::string_view StripComment(std::string_view s) {
  // Any '#' starts a comment, so `char` text and unquoted words cannot contain one; only a quoted
  // `answer` text can.
  size_t hash = s.find('#');
  if (hash == std::string_view::npos) return s;
  return TrimRight(s.substr(0, hash));
}

// Runs of blanks separate words and leading or trailing blanks give no empty word: "  12\t 34 "
// gives "12" and "34".
std::vector<std::string_view> SplitWords(std::string_view s) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    size_t start = i;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

// Windows virtual-key codes for the key names an input file may use.
std::optional<uint32_t> KeyCode(std::string_view name) {
  static constexpr std::pair<std::string_view, uint32_t> kNamed[] = {
      {"return", 0x0D}, {"escape", 0x1B}, {"space", 0x20},     {"tab", 0x09},    {"up", 0x26},
      {"down", 0x28},   {"left", 0x25},   {"right", 0x27},     {"pageup", 0x21}, {"pagedown", 0x22},
      {"insert", 0x2D}, {"ctrl", 0x11},   {"shift", kVkShift}, {"alt", kVkAlt},
  };
  // Names match case-insensitively: "Return", "RETURN" and "return" all give 0x0D.
  std::string lower = AsciiLowerAll(name);
  for (const auto& [n, vk] : kNamed) {
    if (lower == n) return vk;
  }
  // Single letters map in order from 0x41; for example "q" gives 0x41 + 16 = 0x51.
  if (lower.size() == 1 && lower[0] >= 'a' && lower[0] <= 'z') {
    return 0x41 + static_cast<uint32_t>(lower[0] - 'a');
  }
  if (lower.size() == 1 && lower[0] >= '0' && lower[0] <= '9') {
    return 0x30 + static_cast<uint32_t>(lower[0] - '0');
  }
  // Function keys F1 to F12 map from 0x70: "f5" gives 0x74. "f" alone, "f0" and "f13" are unknown,
  // while "f05" parses as 5.
  if (lower.size() >= 2 && lower[0] == 'f') {
    int n = 0;
    std::string_view digits = std::string_view(lower).substr(1);
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec == std::errc() && end == digits.data() + digits.size() && n >= 1 && n <= 12) {
      return 0x70 + static_cast<uint32_t>(n - 1);
    }
  }
  return std::nullopt;
}

// The character message a key press gives, as the system's key translation
// would make it; 0 for keys that give none.
uint32_t CharOfKey(uint32_t vk, bool shift) {
  switch (vk) {
    case 0x20:
      return 32;
    case 0x0D:
      return 13;
    case 0x09:
      return 9;
    case 0x1B:
      return 27;
  }
  // Digit key codes equal their ASCII characters, so they pass through unchanged, and Shift does
  // not alter them. Shift only changes letters: 0x42 gives 'b', or 'B' with Shift.
  if (vk >= 0x41 && vk <= 0x5A) return (shift ? 'A' : 'a') + (vk - 0x41);
  if (vk >= 0x30 && vk <= 0x39) return vk;
  return 0;
}

template <typename T>
bool ParseNumber(std::string_view s, T& out) {
  // The whole word must be consumed, so "12px" fails; a value out of T's range also fails through
  // the error code.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// Parses one line (without its line feed) into `out`; false with `what` on a
// malformed line. A line with nothing but blanks or a comment gives no event.
class LineParser {
 public:
  explicit LineParser(std::string_view line) : line_(line) {}

  bool Empty() const { return empty_; }

  // The keyword ends at a blank or '#', so "idle#note" is `idle`. `answer` and `char` get the raw
  // rest of the line because they read it themselves; every other keyword gets blank-separated
  // words with the comment removed.
  bool Parse(InputEvent& out, std::string& what) {
    std::string_view rest = TrimLeft(line_);
    size_t end = 0;
    while (end < rest.size() && !IsBlank(rest[end]) && rest[end] != '#') ++end;
    std::string word = AsciiLowerAll(rest.substr(0, end));
    rest = rest.substr(end);
    empty_ = word.empty();
    if (empty_) return true;
    if (word == "answer") return ParseAnswer(rest, out, what);
    if (word == "char") return ParseChar(rest, out, what);
    words_ = SplitWords(StripComment(rest));
    return ParseWords(word, out, what);
  }

 private:
  std::string_view line_;
  std::vector<std::string_view> words_;
  bool empty_ = false;

  bool Fail(std::string& what, std::string text) {
    what = std::move(text);
    return false;
  }

  // Only rejects surplus words; each caller checks beforehand that the words it needs are present.
  bool ExpectCount(const std::string& word, size_t count, std::string& what) {
    if (words_.size() > count) {
      return Fail(what, "unexpected '" + std::string(words_[count]) + "' after " + word);
    }
    return true;
  }

  // Keywords are grouped by the shape of their arguments: none, a pointer position, a key name, a
  // file name, or their own form.
  bool ParseWords(const std::string& word, InputEvent& out, std::string& what) {
    static constexpr std::pair<std::string_view, Kind> kPlain[] = {{"idle", Kind::Idle},
                                                                   {"close", Kind::Close}};
    static constexpr std::pair<std::string_view, Kind> kMouse[] = {{"click", Kind::Click},
                                                                   {"rclick", Kind::RClick},
                                                                   {"down", Kind::Down},
                                                                   {"up", Kind::Up},
                                                                   {"move", Kind::Move}};
    static constexpr std::pair<std::string_view, Kind> kKeys[] = {
        {"key", Kind::Key}, {"keydown", Kind::KeyDown}, {"keyup", Kind::KeyUp}};
    static constexpr std::pair<std::string_view, Kind> kFiles[] = {{"shot", Kind::Shot},
                                                                   {"state", Kind::State}};
    for (const auto& [name, kind] : kPlain) {
      if (word == name) {
        out.kind = kind;
        return ExpectCount(word, 0, what);
      }
    }
    for (const auto& [name, kind] : kMouse) {
      if (word == name) return ParseMouse(word, kind, out, what);
    }
    for (const auto& [name, kind] : kKeys) {
      if (word == name) return ParseKey(word, kind, out, what);
    }
    for (const auto& [name, kind] : kFiles) {
      if (word == name) {
        out.kind = kind;
        if (words_.empty()) return Fail(what, word + " needs a file name");
        out.text = std::string(words_[0]);
        return ExpectCount(word, 1, what);
      }
    }
    if (word == "wait") return ParseWait(out, what);
    if (word == "wheel") return ParseWheel(out, what);
    if (word == "menu") return ParseMenu(out, what);
    return Fail(what, "unknown event '" + word + "'");
  }

  bool ParseMouse(const std::string& word, Kind kind, InputEvent& out, std::string& what) {
    out.kind = kind;
    // Button events without coordinates keep hasPos false, so Deliver posts no move and they act
    // at the last scripted position. `move` always needs X and Y, and a single word is an error.
    if (words_.empty() && kind != Kind::Move) return true;
    if (words_.size() < 2) return Fail(what, word + " needs X and Y");
    for (size_t i = 0; i < 2; ++i) {
      if (!ParseNumber(words_[i], i == 0 ? out.x : out.y)) {
        return Fail(what, "'" + std::string(words_[i]) + "' is not a number");
      }
    }
    out.hasPos = true;
    return ExpectCount(word, 2, what);
  }

  bool ParseKey(const std::string& word, Kind kind, InputEvent& out, std::string& what) {
    out.kind = kind;
    if (words_.empty()) return Fail(what, word + " needs a key name");
    std::optional<uint32_t> vk = KeyCode(words_[0]);
    if (!vk) return Fail(what, "unknown key '" + std::string(words_[0]) + "'");
    out.vk = *vk;
    return ExpectCount(word, 1, what);
  }

  bool ParseWait(InputEvent& out, std::string& what) {
    out.kind = Kind::Wait;
    if (words_.empty()) return Fail(what, "wait needs a number of milliseconds");
    // Zero is accepted and releases the next event at once; negative values are rejected.
    if (!ParseNumber(words_[0], out.ms) || out.ms < 0) {
      return Fail(what, "'" + std::string(words_[0]) + "' is not a number of milliseconds");
    }
    return ExpectCount("wait", 1, what);
  }

  bool ParseWheel(InputEvent& out, std::string& what) {
    out.kind = Kind::Wheel;
    std::string dir = words_.empty() ? std::string() : AsciiLowerAll(words_[0]);
    if (dir == "up") {
      // One wheel notch is 120, positive away from the user as in Windows wheel messages.
      out.delta = 120;
    } else if (dir == "down") {
      out.delta = -120;
    } else {
      return Fail(what, "wheel needs up or down");
    }
    return ExpectCount("wheel", 1, what);
  }

  bool ParseMenu(InputEvent& out, std::string& what) {
    out.kind = Kind::Menu;
    if (words_.empty()) return Fail(what, "menu needs a command identifier");
    if (!ParseNumber(words_[0], out.id)) {
      return Fail(what, "'" + std::string(words_[0]) + "' is not a number");
    }
    return ExpectCount("menu", 1, what);
  }

  // `char TEXT`: the text is the rest of the line after one blank, kept as
  // written (inner and leading spaces are characters to type).
  bool ParseChar(std::string_view rest, InputEvent& out, std::string& what) {
    out.kind = Kind::Char;
    rest = StripComment(rest);
    // Exactly one blank, the separator, is dropped: "char  hi" types " hi". Trailing blanks before
    // a comment were already trimmed.
    if (!rest.empty()) rest.remove_prefix(1);
    if (rest.empty()) return Fail(what, "char needs a text");
    out.text = std::string(rest);
    return true;
  }

  // `answer WORD` or `answer "TEXT"`; inside the quotes `#` is text.
  bool ParseAnswer(std::string_view rest, InputEvent& out, std::string& what) {
    out.kind = Kind::Answer;
    rest = TrimLeft(rest);
    if (rest.empty() || rest.front() != '"') {
      words_ = SplitWords(StripComment(rest));
      if (words_.empty()) return Fail(what, "answer needs a word or a quoted text");
      out.text = std::string(words_[0]);
      return ExpectCount("answer", 1, what);
    }
    // There is no escape for a quote: the text ends at the next '"', and `answer ""` gives an
    // empty quoted text. After the closing quote only a comment may follow.
    size_t close = rest.find('"', 1);
    if (close == std::string_view::npos) return Fail(what, "answer text has no closing quote");
    out.text = std::string(rest.substr(1, close - 1));
    out.quoted = true;
    words_ = SplitWords(StripComment(rest.substr(close + 1)));
    return ExpectCount("answer", 0, what);
  }
};

}  // namespace

// Every line is parsed before the object changes. On the first malformed line the error reads
// "line N: ..." and the previous script and its progress stay as they were. On success all
// delivery state starts afresh.
bool InputScript::Parse(const std::string& text, std::string& error) {
  std::vector<InputEvent> events;
  std::string_view rest = text;
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);  // UTF-8 byte-order mark
  // Blank and comment lines still count, so error messages and event.line match the file's line
  // numbers. A text ending in '\n' yields no extra line, because rest is then empty.
  for (int number = 1; !rest.empty(); ++number) {
    size_t lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
    // Accepts CRLF files; the file is read in binary, so the '\r' arrives here.
    if (line.ends_with('\r')) line.remove_suffix(1);
    InputEvent event;
    std::string what;
    LineParser parser(line);
    if (!parser.Parse(event, what)) {
      error = "line " + std::to_string(number) + ": " + what;
      return false;
    }
    if (!parser.Empty()) {
      event.line = number;
      events.push_back(std::move(event));
    }
  }
  *this = InputScript();
  events_ = std::move(events);
  return true;
}

bool InputScript::Load(const std::string& path, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read " + path;
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return Parse(text.str(), error);
}

// Example: after a click delivered at 10,000,200, `wait 500` passes from nowMs 10,000,700. `idle`
// passes once a wait has been noted since the last delivery.
bool InputScript::HoldPassed(const InputEvent& e, uint32_t nowMs) const {
  switch (e.kind) {
    case Kind::Idle:
      // Nothing delivered yet: lastDeliverySeq_ is 0, so any wait counts.
      return lastWaitSeq_ > lastDeliverySeq_;
    case Kind::Wait: {
      uint32_t since = anyDelivered_ ? lastDeliveryMs_ : firstPumpMs_;
      // Unsigned difference: right across the wrap of the 32-bit clock.
      return nowMs - since >= static_cast<uint32_t>(e.ms);
    }
    default:
      return true;
  }
}

// Uses the last scripted position, so clicks without coordinates land where the previous
// positioned event left the pointer.
void InputScript::PostMouse(uint32_t id, InputSink& sink) const {
  Message m;
  m.id = id;
  m.x = lastX_;
  m.y = lastY_;
  sink.Post(m);
}

// Alt and keys pressed while Alt is held are system keys, which give no
// character message.
void InputScript::PostKey(const InputEvent& e, bool down, InputSink& sink) {
  // Alt counts as held only through a scripted `keydown alt`; a `key alt` press posts its own
  // system messages but leaves nothing held.
  bool system = e.vk == kVkAlt || KeyHeld(kVkAlt);
  Message m;
  m.wParam = e.vk;
  if (down) {
    m.id = system ? msg::kSysKeyDown : msg::kKeyDown;
    sink.Post(m);
    // Shift affects the character only while a `keydown shift` is in effect.
    uint32_t c = system ? 0 : CharOfKey(e.vk, KeyHeld(kVkShift));
    if (c != 0) sink.Post(Message{msg::kChar, c});
  } else {
    m.id = system ? msg::kSysKeyUp : msg::kKeyUp;
    sink.Post(m);
  }
}

// The counters and time are stamped before anything is posted, so the next event's hold counts
// from this delivery. The result says whether the engine received messages: false for holds,
// answers, shots and state dumps, which write their files directly.
bool InputScript::Deliver(const InputEvent& e, uint32_t nowMs, InputSink& sink) {
  ++next_;
  lastDeliverySeq_ = ++seq_;
  lastDeliveryMs_ = nowMs;
  anyDelivered_ = true;
  if (e.hasPos) {
    lastX_ = e.x;
    lastY_ = e.y;
    PostMouse(msg::kMouseMove, sink);
  }
  switch (e.kind) {
    case Kind::Idle:
    case Kind::Wait:
    case Kind::Answer:
      return false;
    case Kind::Shot:
      sink.WriteShot(e.text);
      return false;
    case Kind::State:
      sink.WriteState(e.text);
      return false;
    case Kind::Move:
      break;
    case Kind::Click:
      PostMouse(msg::kLButtonDown, sink);
      PostMouse(msg::kLButtonUp, sink);
      break;
    case Kind::RClick:
      PostMouse(msg::kRButtonDown, sink);
      PostMouse(msg::kRButtonUp, sink);
      break;
    case Kind::Down:
      PostMouse(msg::kLButtonDown, sink);
      break;
    case Kind::Up:
      PostMouse(msg::kLButtonUp, sink);
      break;
    case Kind::Wheel: {
      // The signed delta goes in the high 16 bits of wParam: -120 becomes 0xFF88, giving
      // 0xFF880000.
      uint32_t delta = static_cast<uint16_t>(static_cast<int16_t>(e.delta));
      sink.Post(Message{msg::kMouseWheel, delta << 16, lastX_, lastY_});
      break;
    }
    case Kind::Key:
      PostKey(e, true, sink);
      PostKey(e, false, sink);
      break;
    case Kind::KeyDown:
      PostKey(e, true, sink);
      // A repeated `keydown` of the same key leaves a single entry, so one `keyup` releases it.
      if (!KeyHeld(e.vk)) held_.push_back(e.vk);
      break;
    case Kind::KeyUp:
      // Removing the key first means a released key is no longer held. Releasing Alt itself stays
      // a system key through the vk test.
      std::erase(held_, e.vk);
      PostKey(e, false, sink);
      break;
    case Kind::Char:
      // The text is converted to Shift-JIS and each byte is posted as its own character message,
      // so a two-byte character gives two messages.
      for (unsigned char c : Utf8ToSjis(e.text)) sink.Post(Message{msg::kChar, c});
      break;
    case Kind::Menu:
      sink.Post(Message{msg::kCommand, e.id});
      break;
    case Kind::Close:
      sink.Post(Message{msg::kClose});
      break;
  }
  return true;
}

// Only the first call counts; it anchors a `wait` that comes before any delivery.
void InputScript::StartClock(uint32_t nowMs) {
  if (!pumped_) {
    pumped_ = true;
    firstPumpMs_ = nowMs;
  }
}

// Releases every event whose hold has passed and stops at an `answer` or at a hold still running.
// Returns true when any released event posted a message.
bool InputScript::PumpPosted(uint32_t nowMs, InputSink& sink) {
  StartClock(nowMs);
  bool posted = false;
  while (!Finished()) {
    const InputEvent& e = events_[next_];
    if (e.kind == Kind::Answer || !HoldPassed(e, nowMs)) break;
    posted = Deliver(e, nowMs, sink) || posted;
  }
  return posted;
}

void InputScript::Pump(uint32_t nowMs, InputSink& sink) {
  PumpPosted(nowMs, sink);
}

// When nothing was posted: an exhausted script stops the run with code 0, and an `answer` in the
// way is a script error with code 4. Otherwise a hold is pending and the caller keeps waiting.
void InputScript::WaitingForPlayer(uint32_t nowMs, InputSink& sink) {
  NoteWait();
  // Messages released now are the player's answer to this wait; the run goes
  // on until the engine has seen them.
  if (PumpPosted(nowMs, sink)) return;
  if (Finished()) throw PlatformStop{0, "input ended"};
  const InputEvent& e = events_[next_];
  if (e.kind == Kind::Answer) {
    throw PlatformStop{4, "input: answer expected only at a message box or dialog (line " +
                              std::to_string(e.line) + ")"};
  }
}

void InputScript::WaitingForPlayerOrTime(uint32_t nowMs, InputSink& sink) {
  NoteWait();
  PumpPosted(nowMs, sink);
}

// Holds, shots and state dumps before the answer are delivered at once whatever the time. Any
// other event there, such as a click, stops the run with code 4.
InputEvent InputScript::TakeAnswer(uint32_t nowMs, InputSink& sink) {
  NoteWait();
  StartClock(nowMs);
  // A modal box waits as long as it takes, so `idle` and `wait` holds in
  // front of the answer count as passed.
  while (!Finished()) {
    const InputEvent& e = events_[next_];
    bool passes = e.kind == Kind::Idle || e.kind == Kind::Wait || e.kind == Kind::Shot ||
                  e.kind == Kind::State;
    if (!passes) break;
    Deliver(e, nowMs, sink);
  }
  if (Finished()) throw PlatformStop{0, "input ended"};
  const InputEvent& e = events_[next_];
  if (e.kind != Kind::Answer) {
    throw PlatformStop{4, "input: answer expected"};
  }
  InputEvent answer = e;
  // Delivering the answer advances past it and stamps the time for the next `wait`; the caller
  // gets the text and the quoted flag.
  Deliver(answer, nowMs, sink);
  return answer;
}

// No value means no timed release: the script is finished, or an `idle` or `answer` depends on the
// engine. Example: `wait 300` whose previous delivery was 100 ms ago gives 200; before any pump
// the full 300 is counted from nowMs.
std::optional<uint32_t> InputScript::MsUntilRelease(uint32_t nowMs) const {
  if (Finished()) return std::nullopt;
  const InputEvent& e = events_[next_];
  if (e.kind == Kind::Idle || e.kind == Kind::Answer) return std::nullopt;
  if (e.kind != Kind::Wait) return 0;
  uint32_t since = anyDelivered_ ? lastDeliveryMs_ : pumped_ ? firstPumpMs_ : nowMs;
  uint32_t passed = nowMs - since;
  uint32_t hold = static_cast<uint32_t>(e.ms);
  return passed >= hold ? 0 : hold - passed;
}

bool InputScript::KeyHeld(uint32_t vk) const {
  return std::find(held_.begin(), held_.end(), vk) != held_.end();
}

}  // namespace vrt
