#include "platform/session.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/encoding.h"

namespace vrt {
namespace {

constexpr uint32_t kTimerId = 1;

void WriteStderr(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// The button an answer word presses; nothing when the box has no such
// button. `close` is the title bar's close box, which only boxes with a
// cancel button (or a lone OK) offer.
std::optional<BoxResult> ButtonForAnswer(const InputEvent& answer, BoxButtons buttons) {
  if (answer.quoted) return std::nullopt;
  const std::string word = AsciiLowerAll(answer.text);
  switch (buttons) {
    case BoxButtons::Ok:
      if (word == "ok" || word == "close") return BoxResult::Ok;
      break;
    case BoxButtons::OkCancel:
      if (word == "ok") return BoxResult::Ok;
      if (word == "cancel" || word == "close") return BoxResult::Cancel;
      break;
    case BoxButtons::YesNo:
      if (word == "yes") return BoxResult::Yes;
      if (word == "no") return BoxResult::No;
      break;
  }
  return std::nullopt;
}

}  // namespace

PlatformSession::PlatformSession(const PlatformOptions& options, Backend& backend, bool headless)
    : backend_(backend),
      shotsDir_(options.shotsDir),
      maxMs_(options.maxMs),
      scripted_(headless || !options.inputFile.empty()) {
  if (!options.inputFile.empty()) input_.Load(options.inputFile, inputError_);
}

void PlatformSession::CheckStop() {
  if (int signal = StopSignals::Pending()) {
    throw PlatformStop{0, std::string("ended by ") + StopSignals::Name(signal), true};
  }
  if (maxMs_ >= 0 && backend_.ElapsedMs() > static_cast<uint64_t>(maxMs_)) {
    throw PlatformStop{3, "time limit reached"};
  }
}

void PlatformSession::CheckInput() const {
  if (!inputError_.empty()) throw PlatformStop{4, "input: " + inputError_};
}

void PlatformSession::PumpInput() {
  if (scripted_) input_.Pump(backend_.NowMs(), *this);
}

// Like the system's timer, at most one timer message waits in the queue;
// periods that end while it waits are merged into it.
void PlatformSession::QueueDueTimer() {
  if (timerPeriodMs_ == 0) return;
  const uint64_t now = backend_.ElapsedMs();
  if (now < timerDueMs_) return;
  if (!timerPending_) queue_.push_back(Message{msg::kTimer, kTimerId});
  timerPending_ = true;
  timerDueMs_ = now + timerPeriodMs_;
}

bool PlatformSession::Take(Message& out) {
  CheckStop();
  CheckInput();
  PumpInput();
  QueueDueTimer();
  if (queue_.empty()) return false;
  out = queue_.front();
  queue_.pop_front();
  if (out.id == msg::kTimer && out.wParam == kTimerId) timerPending_ = false;
  return true;
}

// A timer message already queued stays: the system delivers it after the
// timer is killed too.
void PlatformSession::SetTimer(uint32_t periodMs) {
  timerPeriodMs_ = periodMs;
  timerDueMs_ = backend_.ElapsedMs() + periodMs;
}

void PlatformSession::WaitingForPlayer() {
  CheckStop();
  CheckInput();
  if (scripted_) input_.WaitingForPlayer(backend_.NowMs(), *this);
}

void PlatformSession::WaitingForPlayerOrTime() {
  CheckStop();
  CheckInput();
  if (scripted_) input_.WaitingForPlayerOrTime(backend_.NowMs(), *this);
}

// Messages already queued only: scripted events not yet released are not
// in the queue, as a real player's later input would not be.
void PlatformSession::RemoveMessages(uint32_t id) {
  std::erase_if(queue_, [id](const Message& m) { return m.id == id; });
}

bool PlatformSession::TakeQueuedMessage(uint32_t id) {
  auto it = std::find_if(queue_.begin(), queue_.end(), [id](const Message& m) { return m.id == id; });
  if (it == queue_.end()) return false;
  queue_.erase(it);
  return true;
}

bool PlatformSession::Ready() {
  PumpInput();
  QueueDueTimer();
  return !queue_.empty();
}

uint32_t PlatformSession::MsUntilDue(uint32_t maxMs) {
  const uint64_t now = backend_.ElapsedMs();
  uint64_t wait = maxMs;
  if (timerPeriodMs_ != 0) wait = std::min(wait, timerDueMs_ > now ? timerDueMs_ - now : 0);
  if (scripted_) {
    if (std::optional<uint32_t> hold = input_.MsUntilRelease(backend_.NowMs())) {
      wait = std::min<uint64_t>(wait, *hold);
    }
  }
  if (maxMs_ >= 0) {
    // Just past the limit, so the wait ends with it.
    const uint64_t end = static_cast<uint64_t>(maxMs_) + 1;
    wait = std::min(wait, end > now ? end - now : 0);
  }
  return static_cast<uint32_t>(wait);
}

InputEvent PlatformSession::TakeAnswer() {
  CheckStop();
  CheckInput();
  return input_.TakeAnswer(backend_.NowMs(), *this);
}

BoxResult PlatformSession::AnswerMessageBox(const std::string& caption, const std::string& text,
                                            BoxButtons buttons) {
  CheckStop();
  CheckInput();
  WriteStderr("vrt: message box: " + caption + "\n" + text + "\n");
  InputEvent answer = TakeAnswer();
  std::optional<BoxResult> result = ButtonForAnswer(answer, buttons);
  if (!result) {
    throw PlatformStop{4, "input: answer '" + answer.text + "' does not fit the message box"};
  }
  WriteStderr("vrt: answered: " + answer.text + "\n");
  return *result;
}

std::string PlatformSession::AnswerDialog(const std::string& title) {
  CheckStop();
  CheckInput();
  WriteStderr("vrt: dialog: " + title + "\n");
  InputEvent answer = TakeAnswer();
  WriteStderr("vrt: answered: " + answer.text + "\n");
  return answer.text;
}

std::optional<std::string> PlatformSession::AnswerInputDialog(const TextDialog& dialog,
                                                              const DialogAccept& accept) {
  CheckStop();
  CheckInput();
  WriteStderr("vrt: dialog: " + dialog.title + "\n" + dialog.prompt + "\n");
  std::string text = dialog.initial;
  for (;;) {
    InputEvent answer = TakeAnswer();
    WriteStderr("vrt: answered: " + answer.text + "\n");
    const std::string word = answer.quoted ? std::string() : AsciiLowerAll(answer.text);
    if (word == "close" || word == "cancel") {
      if (dialog.closable) return std::nullopt;
      WriteStderr("vrt: the dialog cannot be closed\n");
      continue;
    }
    if (word != "ok") text = answer.text;
    if (accept(text)) return text;
  }
}

void PlatformSession::WriteErrorBox(const std::string& caption, const std::string& text) {
  WriteStderr("vrt: error box: " + caption + "\n" + text + "\n");
}

// Relative to --shots; the folders a name holds are made as needed.
std::string PlatformSession::ShotsPath(const std::string& file) const {
  std::filesystem::path path =
      shotsDir_.empty() ? std::filesystem::path(file) : std::filesystem::path(shotsDir_) / file;
  if (path.has_parent_path()) {
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
  }
  return path.string();
}

void PlatformSession::WriteShot(const std::string& file) {
  const std::string path = ShotsPath(file);
  if (!WritePng(path, backend_.ShotFrame())) WriteStderr("vrt: cannot write " + path + "\n");
}

// Before the engine exists there is no state: the file is written empty.
void PlatformSession::WriteState(const std::string& file) {
  const std::string path = ShotsPath(file);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (stateProvider_) out << stateProvider_();
  if (!out) WriteStderr("vrt: cannot write " + path + "\n");
}

}  // namespace vrt
