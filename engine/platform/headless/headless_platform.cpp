// The platform of --headless runs: a virtual clock that only sleeping (and
// waiting on a started program) moves, a local time that follows it, and no
// window; the queue, scripted input, boxes answered on standard error, shots
// and the time limit are the shared session's.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/os.h"
#include "platform/platform.h"
#include "platform/session.h"

namespace vrt {
namespace {

constexpr uint32_t kClockStartMs = 10'000'000;

void WriteStderr(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// The --audio-out file: a RIFF WAVE file of 16-bit stereo frames at
// 44,100 Hz, written as the run goes; the sizes in its header are filled in
// when it is finished.
class WavWriter {
 public:
  explicit WavWriter(const std::string& path) : path_(path) {
    out_.open(path, std::ios::binary | std::ios::trunc);
    WriteHeader();
  }
  bool ok() const { return static_cast<bool>(out_); }
  void Append(const int16_t* samples, size_t count) {
    std::string bytes;
    bytes.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
      const auto v = static_cast<uint16_t>(samples[i]);
      bytes += static_cast<char>(v & 0xFF);
      bytes += static_cast<char>(v >> 8);
    }
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    dataBytes_ += bytes.size();
  }
  // Writes the final sizes; false when the file could not be written.
  bool Finish() {
    out_.seekp(0);
    WriteHeader();
    out_.close();
    return !out_.fail();
  }

 private:
  void WriteHeader() {
    auto le = [](std::string& out, uint64_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    const uint32_t rate = 44100, channels = 2, bits = 16;
    // A WAVE file counts its bytes in 32 bits.
    const uint64_t data = std::min<uint64_t>(dataBytes_, 0xFFFFFFFFull - 36);
    std::string h = "RIFF";
    le(h, 36 + data, 4);
    h += "WAVEfmt ";
    le(h, 16, 4);
    le(h, 1, 2);  // PCM
    le(h, channels, 2);
    le(h, rate, 4);
    le(h, rate * channels * bits / 8, 4);
    le(h, channels * bits / 8, 2);
    le(h, bits, 2);
    h += "data";
    le(h, data, 4);
    out_.write(h.data(), static_cast<std::streamsize>(h.size()));
  }

  std::string path_;
  std::ofstream out_;
  uint64_t dataBytes_ = 0;
};

// The date and time at the clock's start: headless runs are deterministic,
// and so is what `date` and `time` read.
constexpr std::chrono::sys_days kLocalTimeStart =
    std::chrono::sys_days(std::chrono::year(2000) / std::chrono::January / 1);

os::LocalTime LocalTimeAfter(uint64_t elapsedMs) {
  using namespace std::chrono;
  const sys_seconds at = kLocalTimeStart + seconds(elapsedMs / 1000);
  const sys_days day = floor<days>(at);
  const year_month_day date(day);
  const hh_mm_ss clock(at - day);
  return {int(date.year()),           int(unsigned(date.month())),  int(unsigned(date.day())),
          int(clock.hours().count()), int(clock.minutes().count()), int(clock.seconds().count())};
}

class HeadlessPlatform final : public Platform, private PlatformSession::Backend {
 public:
  explicit HeadlessPlatform(const PlatformOptions& options)
      : audioOut_(options.audioOut), session_(options, *this, true) {
    if (!audioOut_.empty()) wav_.emplace(audioOut_);
  }

  // --audio-out receives everything mixed during the run, up to the clock's
  // last reading.
  ~HeadlessPlatform() override {
    if (wav_ && !wav_->Finish()) WriteStderr("vrt: cannot write " + audioOut_ + "\n");
  }

  bool Headless() const override { return true; }

  uint32_t NowMs() override { return static_cast<uint32_t>(kClockStartMs + elapsedMs_); }
  void SleepMs(uint32_t ms) override { Advance(ms); }
  void Heartbeat() override { Advance(1); }
  os::LocalTime LocalNow() override { return LocalTimeAfter(elapsedMs_); }

  int DesktopBitsPerPixel() override { return 32; }
  void DesktopSize(int& width, int& height) override {
    width = 1920;
    height = 1080;
  }

  void CreateMainWindow(int left, int top, int width, int height) override {
    MoveMainWindow(left, top, width, height);
  }
  void MoveMainWindow(int left, int top, int width, int height) override {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
  }
  void ShowMainWindow() override { shown_ = true; }
  void DestroyMainWindow() override { shown_ = false; }
  void SetTitle(const std::string& utf8) override { title_ = utf8; }
  void MainWindowPosition(int& left, int& top) override {
    left = left_;
    top = top_;
  }
  void Present(const Frame& frame) override { lastFrame_ = frame; }
  // Nothing is drawn: the menu is only kept, and `menu ID` events choose
  // its commands.
  void SetMenuBar(const std::vector<MenuEntry>& menus) override { menus_ = menus; }
  void ShowMenuBar(bool shown) override { menuShown_ = shown; }
  bool SetFullScreen(bool /*on*/) override { return true; }
  void MinimizeMainWindow() override {}
  // A headless run has no clipboard to share.
  void SetClipboardText(const std::string&) override {}

  bool PeekMessage(Message& out) override { return session_.Take(out); }
  void PostMessage(const Message& m) override { session_.Post(m); }
  void SetTimer(uint32_t periodMs) override { session_.SetTimer(periodMs); }
  void WaitingForPlayer() override { session_.WaitingForPlayer(); }
  void WaitingForPlayerOrTime() override { session_.WaitingForPlayerOrTime(); }
  void RemoveMessages(uint32_t id) override { session_.RemoveMessages(id); }
  bool TakeQueuedMessage(uint32_t id) override { return session_.TakeQueuedMessage(id); }

  bool Foreground() override { return true; }
  bool KeyHeld(uint32_t vk) override { return session_.ScriptedKeyHeld(vk); }
  void PointerPosition(int& x, int& y) override { session_.ScriptedPointer(x, y); }
  void WarpPointer(int x, int y) override { session_.WarpScriptedPointer(x, y); }
  // Nothing shows a pointer: the picture and the switch are only kept.
  void SetPointerImage(const PointerImage* image) override {
    pointer_ = image ? std::optional<PointerImage>(*image) : std::nullopt;
  }
  void SetPointerHidden(bool hidden) override { pointerHidden_ = hidden; }

  void WaitForMessage(uint32_t maxMs) override {
    session_.CheckStop();
    if (session_.Ready()) return;
    Advance(std::max<uint32_t>(session_.MsUntilDue(maxMs), 1));
  }

  // The program runs in real time, and so does the clock while the engine
  // waits on it: the real time since the previous wait ended counts as well
  // (the engine's work between two looks at the program), unless something
  // else moved the clock meanwhile. So --max-ms ends a wait on a program
  // that never stops writing, and timer messages keep their period.
  void WaitForActivity(const WaitHandle& handle, uint32_t maxMs) override {
    session_.CheckStop();
    const auto now = std::chrono::steady_clock::now();
    if (elapsedMs_ != waitMarkElapsedMs_) waitMark_ = now;
    if (!session_.Ready()) {
      uint32_t timeout = session_.MsUntilDue(maxMs);
      // Without a descriptor for the program's exit, look again soon.
      if (handle.exitFd < 0) timeout = std::min(timeout, kExitPollMs);
      const int fds[] = {handle.notifyFd, handle.exitFd, PlatformSession::WakeFd()};
      os::WaitReadable(fds, static_cast<int>(timeout));
    }
    const auto spent =
        std::chrono::floor<std::chrono::milliseconds>(std::chrono::steady_clock::now() - waitMark_);
    waitMark_ += spent;  // the part of a millisecond left counts next time
    Advance(static_cast<uint64_t>(spent.count()));
    waitMarkElapsedMs_ = elapsedMs_;
  }

  BoxResult MessageBox(const std::string& captionUtf8, const std::string& textUtf8,
                       BoxButtons buttons, BoxIcon /*icon*/, bool /*owned*/) override {
    return session_.AnswerMessageBox(captionUtf8, textUtf8, buttons);
  }
  void ShowErrorBox(const std::string& captionUtf8, const std::string& textUtf8) override {
    PlatformSession::WriteErrorBox(captionUtf8, textUtf8);
  }

  std::optional<std::string> InputDialog(const TextDialog& dialog,
                                         const DialogAccept& accept) override {
    return session_.AnswerInputDialog(dialog, accept);
  }

  void OpenDebugWindow(int /*left*/, int /*top*/) override { debugOpen_ = true; }
  bool DebugWindowOpen() override { return debugOpen_; }
  void SetDebugText(const std::string& utf8) override { debugText_ = utf8; }
  bool DebugStepChecked() override { return false; }

  void SetStateProvider(std::function<std::string()> provider) override {
    session_.SetStateProvider(std::move(provider));
  }

  void OpenAudio(AudioMix mix) override { mix_ = std::move(mix); }
  void CloseAudio() override { mix_ = nullptr; }

 private:
  static constexpr uint32_t kExitPollMs = 10;

  std::string audioOut_;
  std::optional<WavWriter> wav_;
  AudioMix mix_;
  uint64_t framesDone_ = 0;  // frames mixed (or silent) since the start
  std::vector<int16_t> audioBlock_;
  uint64_t elapsedMs_ = 0;  // since the clock started at kClockStartMs
  // Where WaitForActivity's count of real time stands, and the clock then.
  std::chrono::steady_clock::time_point waitMark_;
  uint64_t waitMarkElapsedMs_ = UINT64_MAX;

  int left_ = 0, top_ = 0, width_ = 640, height_ = 480;
  bool shown_ = false;
  std::string title_;
  Frame lastFrame_;
  std::optional<PointerImage> pointer_;
  bool pointerHidden_ = false;
  std::vector<MenuEntry> menus_;
  bool menuShown_ = true;
  bool debugOpen_ = false;
  std::string debugText_;
  PlatformSession session_;

  // The sound of the time that passes is mixed before the clock moves on:
  // frame n belongs to the moment n / 44,100 s after the start.
  void Advance(uint64_t ms) {
    RenderAudioUntil((elapsedMs_ + ms) * 441 / 10);
    elapsedMs_ += ms;
    session_.CheckStop();
  }

  void RenderAudioUntil(uint64_t frame) {
    constexpr uint64_t kBlockFrames = 4096;
    if (!mix_ && !wav_) {
      framesDone_ = frame;
      return;
    }
    while (framesDone_ < frame) {
      const auto n = static_cast<size_t>(std::min(frame - framesDone_, kBlockFrames));
      audioBlock_.assign(n * 2, 0);
      if (mix_) mix_(audioBlock_.data(), n);
      if (wav_) wav_->Append(audioBlock_.data(), audioBlock_.size());
      framesDone_ += n;
    }
  }

  // PlatformSession::Backend.
  uint64_t ElapsedMs() override { return elapsedMs_; }
  Frame ShotFrame() override {
    if (lastFrame_.width > 0) return lastFrame_;
    Frame frame;
    frame.width = width_;
    frame.height = height_;
    frame.pixels.assign(static_cast<size_t>(frame.Stride()) * height_, 0);
    return frame;
  }
};

}  // namespace

std::unique_ptr<Platform> MakeHeadlessPlatform(const PlatformOptions& options) {
  return std::make_unique<HeadlessPlatform>(options);
}

}  // namespace vrt
