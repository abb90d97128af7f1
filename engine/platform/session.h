// The part of the platform both backends share: the message queue and
// window timer 1, scripted input and the answers it gives boxes and dialogs
// (with their lines on standard error), shots and states, the time limit,
// a malformed input file, and the stop by SIGINT or SIGTERM. Each backend
// owns one session and forwards to it; it keeps only what differs (its
// clock, presenting, turning window events into messages, real boxes and
// the debug window).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/input_script.h"
#include "platform/platform.h"
#include "platform/stop_signals.h"

namespace vrt {

class PlatformSession final : private InputSink {
 public:
  // What the session needs from its backend.
  class Backend {
   public:
    // The clock as the engine sees it (NowMs), and the milliseconds since
    // the platform started on the same clock (never wraps).
    virtual uint32_t NowMs() = 0;
    virtual uint64_t ElapsedMs() = 0;
    // What the window shows now, for `shot`: the last frame presented, or
    // black of the window's size before the first.
    virtual Frame ShotFrame() = 0;

   protected:
    ~Backend() = default;
  };

  // Headless, input is always scripted (without --input there is no event
  // at all); over a window only with --input.
  PlatformSession(const PlatformOptions& options, Backend& backend, bool headless);

  bool Scripted() const { return scripted_; }

  // Throws the PlatformStop that is due: a stopping signal (which ends the
  // run as a confirmed close does), then the time limit (exit code 3).
  void CheckStop();
  // A malformed or unreadable input file ends the run (exit code 4) at the
  // first use of the platform that needs input.
  void CheckInput() const;

  // Takes the next message, after releasing the scripted input that is due
  // and queueing window timer 1 when it is due. Checks the stop and the
  // input first.
  bool Take(Message& out);
  void Post(const Message& m) override { queue_.push_back(m); }
  void SetTimer(uint32_t periodMs);
  void WaitingForPlayer();
  void WaitingForPlayerOrTime();
  void RemoveMessages(uint32_t id);
  bool TakeQueuedMessage(uint32_t id);
  // Scripted input's keyboard and pointer (keydown without keyup holds a
  // key; the pointer stays where the last event put it).
  bool ScriptedKeyHeld(uint32_t vk) const { return input_.KeyHeld(vk); }
  void ScriptedPointer(int& x, int& y) const { input_.PointerPosition(x, y); }
  void WarpScriptedPointer(int x, int y) { input_.WarpPointer(x, y); }

  // For waits: true when Take would give a message now. Otherwise
  // MsUntilDue tells how long a wait may block before something is due
  // here (window timer 1, a `wait` hold of the input, the time limit), at
  // most maxMs; and WakeFd becomes readable when a stopping signal arrives.
  bool Ready();
  uint32_t MsUntilDue(uint32_t maxMs);
  static int WakeFd() { return StopSignals::WakeFd(); }

  // A message box answered from the input script: writes "vrt: message
  // box: CAPTION" and the text, takes the answer, writes "vrt: answered:
  // WORD". An answer the box has no button for ends the run (exit code 4).
  BoxResult AnswerMessageBox(const std::string& captionUtf8, const std::string& textUtf8,
                             BoxButtons buttons);
  // A dialog answered from the input script ("vrt: dialog: TITLE"): its
  // answer's word or text.
  std::string AnswerDialog(const std::string& titleUtf8);
  // The text-input dialog answered from the input script ("vrt: dialog:
  // TITLE" and the prompt): `answer "TEXT"` (or a bare word other than the
  // ones below) enters TEXT and presses 決定, `answer ok` presses 決定 with
  // the text as it stands, `answer close` or `cancel` closes the dialog.
  // A refused 決定 or close takes the next answer.
  std::optional<std::string> AnswerInputDialog(const TextDialog& dialog,
                                               const DialogAccept& accept);
  // The error box's lines on standard error.
  static void WriteErrorBox(const std::string& captionUtf8, const std::string& textUtf8);

  void SetStateProvider(std::function<std::string()> provider) {
    stateProvider_ = std::move(provider);
  }

 private:
  StopSignals signals_;
  Backend& backend_;
  std::string shotsDir_;
  long long maxMs_;
  bool scripted_;
  InputScript input_;
  std::string inputError_;
  std::function<std::string()> stateProvider_;

  std::deque<Message> queue_;
  uint32_t timerPeriodMs_ = 0;
  uint64_t timerDueMs_ = 0;  // on ElapsedMs()
  bool timerPending_ = false;

  void PumpInput();
  void QueueDueTimer();
  InputEvent TakeAnswer();
  std::string ShotsPath(const std::string& file) const;
  void WriteShot(const std::string& file) override;
  void WriteState(const std::string& file) override;
};

}  // namespace vrt
