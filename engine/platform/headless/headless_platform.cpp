// The platform of --headless runs: a virtual clock that only sleeping moves,
// a message queue fed by the input script, message boxes written to standard
// error and answered from the input script, and shots of the last frame.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <vector>

#include "platform/input_script.h"
#include "platform/platform.h"

namespace vrt {
namespace {

constexpr uint32_t kClockStartMs = 10'000'000;
constexpr uint32_t kTimerId = 1;

void WriteStderr(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

std::string LowerAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// Maps an answer word to the button it presses; false when the box has no
// such button.
bool BoxAnswer(const InputEvent& answer, BoxButtons buttons, BoxResult& result) {
  if (answer.quoted) return false;
  std::string word = LowerAscii(answer.text);
  switch (buttons) {
    case BoxButtons::Ok:
      result = BoxResult::Ok;
      return word == "ok" || word == "close";
    case BoxButtons::OkCancel:
      result = word == "ok" ? BoxResult::Ok : BoxResult::Cancel;
      return word == "ok" || word == "cancel" || word == "close";
    case BoxButtons::YesNo:
      result = word == "yes" ? BoxResult::Yes : BoxResult::No;
      return word == "yes" || word == "no";
  }
  return false;
}

// A RIFF WAVE file of 16-bit stereo samples at 44,100 Hz.
bool WriteWav(const std::string& path, const std::vector<int16_t>& samples) {
  auto le = [](std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  const uint32_t rate = 44100, channels = 2, bits = 16;
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::string h = "RIFF";
  le(h, 36 + dataBytes, 4);
  h += "WAVEfmt ";
  le(h, 16, 4);
  le(h, 1, 2);  // PCM
  le(h, channels, 2);
  le(h, rate, 4);
  le(h, rate * channels * bits / 8, 4);
  le(h, channels * bits / 8, 2);
  le(h, bits, 2);
  h += "data";
  le(h, dataBytes, 4);
  for (int16_t s : samples) le(h, static_cast<uint16_t>(s), 2);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << h;
  return static_cast<bool>(out);
}

class HeadlessPlatform : public Platform, public InputSink {
 public:
  explicit HeadlessPlatform(const PlatformOptions& options)
      : shotsDir_(options.shotsDir), audioOut_(options.audioOut), maxMs_(options.maxMs) {
    if (!options.inputFile.empty()) input_.Load(options.inputFile, inputError_);
  }

  // --audio-out receives what was mixed during the run. No sound source
  // feeds the mix yet, so the file holds a format header and no samples.
  ~HeadlessPlatform() override {
    if (!audioOut_.empty() && !WriteWav(audioOut_, {}))
      WriteStderr("vrt: cannot write " + audioOut_ + "\n");
  }

  bool Headless() const override { return true; }

  uint32_t NowMs() override { return static_cast<uint32_t>(kClockStartMs + elapsedMs_); }
  void SleepMs(uint32_t ms) override { Advance(ms); }
  void Heartbeat() override { Advance(1); }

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

  bool PeekMessage(Message& out) override {
    CheckInput();
    input_.Pump(NowMs(), *this);
    QueueDueTimer();
    if (queue_.empty()) return false;
    out = queue_.front();
    queue_.pop_front();
    if (out.id == msg::kTimer) timerPending_ = false;
    return true;
  }
  void PostMessage(const Message& m) override { queue_.push_back(m); }

  void SetTimer(uint32_t periodMs) override {
    timerPeriodMs_ = periodMs;
    timerDueMs_ = elapsedMs_ + periodMs;
    if (periodMs == 0 && timerPending_) {
      // As with a killed window timer, a message not yet taken is not seen.
      std::erase_if(queue_, [](const Message& m) { return m.id == msg::kTimer; });
      timerPending_ = false;
    }
  }

  void WaitingForPlayer() override {
    CheckInput();
    input_.WaitingForPlayer(NowMs(), *this);
  }

  BoxResult MessageBox(const std::string& captionUtf8, const std::string& textUtf8,
                       BoxButtons buttons, BoxIcon /*icon*/, bool /*owned*/) override {
    CheckInput();
    WriteStderr("vrt: message box: " + captionUtf8 + "\n" + textUtf8 + "\n");
    InputEvent answer = input_.TakeAnswer(NowMs(), *this);
    BoxResult result = BoxResult::Ok;
    if (!BoxAnswer(answer, buttons, result)) {
      throw PlatformStop{4, "input: answer '" + answer.text + "' does not fit the message box"};
    }
    WriteStderr("vrt: answered: " + answer.text + "\n");
    return result;
  }

  void OpenDebugWindow(int /*left*/, int /*top*/) override { debugOpen_ = true; }
  bool DebugWindowOpen() override { return debugOpen_; }
  void SetDebugText(const std::string& utf8) override { debugText_ = utf8; }
  bool DebugStepChecked() override { return false; }

  void SetStateProvider(std::function<std::string()> provider) override {
    stateProvider_ = std::move(provider);
  }

  // InputSink.
  void Post(const Message& m) override { queue_.push_back(m); }

  void WriteShot(const std::string& file) override {
    std::string path = ShotsPath(file);
    bool ok = lastFrame_.width > 0 ? WritePng(path, lastFrame_) : WritePng(path, BlackFrame());
    if (!ok) WriteStderr("vrt: cannot write " + path + "\n");
  }

  void WriteState(const std::string& file) override {
    if (!stateProvider_) return;
    std::string path = ShotsPath(file);
    std::ofstream out(path, std::ios::binary);
    out << stateProvider_();
    if (!out) WriteStderr("vrt: cannot write " + path + "\n");
  }

 private:
  std::string shotsDir_;
  std::string audioOut_;
  long long maxMs_;
  uint64_t elapsedMs_ = 0;  // since the clock started at kClockStartMs

  InputScript input_;
  std::string inputError_;
  std::deque<Message> queue_;
  uint32_t timerPeriodMs_ = 0;
  uint64_t timerDueMs_ = 0;
  bool timerPending_ = false;

  int left_ = 0, top_ = 0, width_ = 640, height_ = 480;
  bool shown_ = false;
  std::string title_;
  Frame lastFrame_;
  bool debugOpen_ = false;
  std::string debugText_;
  std::function<std::string()> stateProvider_;

  void Advance(uint32_t ms) {
    elapsedMs_ += ms;
    if (maxMs_ >= 0 && elapsedMs_ > static_cast<uint64_t>(maxMs_)) {
      throw PlatformStop{3, "time limit reached"};
    }
  }

  // A malformed input file ends the run at the first use of the input, so the
  // host already runs and reports it the usual way.
  void CheckInput() const {
    if (!inputError_.empty()) throw PlatformStop{4, "input: " + inputError_};
  }

  // Like the system's timer, at most one timer message waits in the queue;
  // periods that end while it waits are merged into it.
  void QueueDueTimer() {
    if (timerPeriodMs_ == 0 || elapsedMs_ < timerDueMs_) return;
    if (!timerPending_) queue_.push_back(Message{msg::kTimer, kTimerId});
    timerPending_ = true;
    timerDueMs_ = elapsedMs_ + timerPeriodMs_;
  }

  std::string ShotsPath(const std::string& file) const {
    return shotsDir_.empty() ? file : shotsDir_ + "/" + file;
  }

  Frame BlackFrame() const {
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
