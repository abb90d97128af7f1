// Scripted player input (--input FILE): one event per line, released to the
// engine as the `idle` and `wait` lines allow. Used by both the headless and
// the SDL platform, so a playthrough replays the same way over a real window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vrt {

struct InputEvent {
  enum class Kind : uint8_t {
    Idle, Wait, Click, RClick, Down, Up, Move, Wheel,
    Key, KeyDown, KeyUp, Char, Answer, Menu, Close, Shot, State,
  };
  Kind kind = Kind::Idle;
  int line = 0;            // line number in the input file, for messages
  bool hasPos = false;     // click/rclick/down/up/move with X Y
  int x = 0, y = 0;
  int ms = 0;              // wait
  int delta = 0;           // wheel: +120 up, -120 down
  uint32_t vk = 0;         // key: virtual-key code
  uint32_t id = 0;         // menu identifier
  std::string text;        // char: UTF-8 text; answer: word or text; shot/state: file
  bool quoted = false;     // answer "TEXT"
};

// Where released events go.
class InputSink {
 public:
  virtual ~InputSink() = default;
  virtual void Post(const Message& m) = 0;
  virtual void WriteShot(const std::string& file) = 0;   // relative to --shots
  virtual void WriteState(const std::string& file) = 0;  // relative to --shots
};

class InputScript {
 public:
  // Parses the UTF-8 text of an input file. On a malformed line returns false
  // with `error` like "line 3: unknown event 'clik'".
  bool Parse(const std::string& text, std::string& error);
  bool Load(const std::string& path, std::string& error);

  // Releases every event whose hold has passed, in order, to the sink (mouse
  // and key events become messages; shot and state are written). Stops at an
  // `answer` line: only a message box or dialog takes it.
  void Pump(uint32_t nowMs, InputSink& sink);

  // The engine now waits for the player. Releases events held by `idle`.
  // When that posts no message: throws PlatformStop{0, "input ended"} if no
  // event is left, and PlatformStop{4, "input: ..."} if the next event is an
  // answer (there is no message box to take it). Events still held by `wait`
  // come later through Pump.
  void WaitingForPlayer(uint32_t nowMs, InputSink& sink);

  // The engine waits in a wait that also ends by itself: releases events
  // held by `idle` but never ends the run for want of events.
  void WaitingForPlayerOrTime(uint32_t nowMs, InputSink& sink);

  // A message box or dialog wants its answer: the next event must be an
  // `answer` line (events before it that are not player input, such as shot
  // and state, are released first). Throws PlatformStop{0, "input ended"}
  // when no event is left and PlatformStop{4, "input: answer expected"} when
  // the next event is another one.
  InputEvent TakeAnswer(uint32_t nowMs, InputSink& sink);

  // How long, on the clock Pump is given, until the next event's `wait`
  // hold passes (0 when the next event can go now); nothing when the next
  // event waits for the player (`idle`) or a box (`answer`), or none is left.
  std::optional<uint32_t> MsUntilRelease(uint32_t nowMs) const;

  // Keys held by keydown without keyup (for keyboard-state queries).
  bool KeyHeld(uint32_t vk) const;
  // Where the scripted pointer is (the last position an event named).
  void PointerPosition(int& x, int& y) const {
    x = lastX_;
    y = lastY_;
  }
  void WarpPointer(int x, int y) {
    lastX_ = x;
    lastY_ = y;
  }
  bool Finished() const { return next_ >= events_.size(); }
  const std::vector<InputEvent>& Events() const { return events_; }

 private:
  std::vector<InputEvent> events_;
  size_t next_ = 0;
  // Sequence numbers: every delivery and every wait for the player takes the
  // next one, so `idle` can tell whether a wait began after a delivery.
  uint64_t seq_ = 0;
  uint64_t lastDeliverySeq_ = 0;
  uint64_t lastWaitSeq_ = 0;
  // `wait MS` counts from the last delivery, or from the first pump when
  // nothing has been delivered yet.
  uint32_t lastDeliveryMs_ = 0;
  bool anyDelivered_ = false;
  uint32_t firstPumpMs_ = 0;
  bool pumped_ = false;
  int lastX_ = 0, lastY_ = 0;
  std::vector<uint32_t> held_;

  void NoteWait() { lastWaitSeq_ = ++seq_; }
  void StartClock(uint32_t nowMs);
  bool HoldPassed(const InputEvent& e, uint32_t nowMs) const;
  // Consumes the next event; returns true when it posted a message.
  bool Deliver(const InputEvent& e, uint32_t nowMs, InputSink& sink);
  // Pump that also says whether any message was posted.
  bool PumpPosted(uint32_t nowMs, InputSink& sink);
  void PostKey(const InputEvent& e, bool down, InputSink& sink);
  void PostMouse(uint32_t id, InputSink& sink) const;
};

// Writes a frame (24-bit, bottom-up, as Frame holds it) as an 8-bit RGB PNG.
bool WritePng(const std::string& path, const Frame& frame);

}  // namespace vrt
