// The platform over a real window: SDL2 for the window, clock and input,
// Dear ImGui for the debug window and the message boxes. SDL events become
// the Windows-like messages the engine's window procedure expects; the
// queue, timer, scripted input, shots and stops are the shared session's.

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/encoding.h"
#include "platform/os.h"
#include "platform/platform.h"
#include "platform/sdl/audio_device.h"
#include "platform/sdl/debug_window.h"
#include "platform/sdl/input_dialog_window.h"
#include "platform/sdl/menu_strip.h"
#include "platform/sdl/message_box_window.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/sdl_events.h"
#include "platform/sdl/sdl_handles.h"
#include "platform/session.h"

namespace vrt {

namespace {

using sdl::DebugWindow;
using sdl::MessageBoxWindow;
using sdl::CursorPtr;
using sdl::SurfacePtr;
using sdl::WindowPtr;

constexpr int kWheelStep = 120;
constexpr uint64_t kSleepSliceMs = 10;
// How long a modal box waits for an event before it redraws what is due.
constexpr int kModalWaitMs = 30;
// How often a wait on a started program looks at it when the system gives
// no descriptor for its exit.
constexpr uint32_t kExitPollMs = 10;

struct KeyMapping {
  SDL_Keycode sdl;
  uint32_t vk;
};

// The keys outside the letter, digit and function-key runs.
constexpr KeyMapping kKeyTable[] = {
    {SDLK_RETURN, 0x0D}, {SDLK_KP_ENTER, 0x0D},  {SDLK_ESCAPE, 0x1B}, {SDLK_SPACE, 0x20},
    {SDLK_TAB, 0x09},    {SDLK_BACKSPACE, 0x08}, {SDLK_LEFT, 0x25},   {SDLK_UP, 0x26},
    {SDLK_RIGHT, 0x27},  {SDLK_DOWN, 0x28},      {SDLK_PAGEUP, 0x21}, {SDLK_PAGEDOWN, 0x22},
    {SDLK_END, 0x23},    {SDLK_HOME, 0x24},      {SDLK_INSERT, 0x2D}, {SDLK_DELETE, 0x2E},
    {SDLK_LSHIFT, 0x10}, {SDLK_RSHIFT, 0x10},    {SDLK_LCTRL, 0x11},  {SDLK_RCTRL, 0x11},
    {SDLK_LALT, 0x12},   {SDLK_RALT, 0x12},
};
constexpr uint32_t kVkAlt = 0x12;
constexpr uint32_t kVkReturn = 0x0D;
// The menu command of the Alt+Return accelerator.
constexpr uint32_t kAltReturnCommand = 40029;

// Windows virtual-key code for an SDL key, 0 for keys the engine never sees.
uint32_t VirtualKey(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return 0x41 + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return 0x30 + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + (key - SDLK_F1);
  for (const KeyMapping& mapping : kKeyTable) {
    if (mapping.sdl == key) return mapping.vk;
  }
  return 0;
}

// The SDL keys a virtual-key code stands for.
std::vector<SDL_Keycode> KeysOf(uint32_t vk) {
  if (vk >= 0x41 && vk <= 0x5A) return {static_cast<SDL_Keycode>(SDLK_a + (vk - 0x41))};
  if (vk >= 0x30 && vk <= 0x39) return {static_cast<SDL_Keycode>(SDLK_0 + (vk - 0x30))};
  if (vk >= 0x70 && vk <= 0x7B) return {static_cast<SDL_Keycode>(SDLK_F1 + (vk - 0x70))};
  std::vector<SDL_Keycode> keys;
  for (const KeyMapping& mapping : kKeyTable) {
    if (mapping.vk == vk) keys.push_back(mapping.sdl);
  }
  return keys;
}

// Keys whose press the system's key translation turns into a control
// character; SDL's text input never reports those.
uint32_t ControlCharacter(uint32_t vk) {
  switch (vk) {
    case 0x0D:
    case 0x09:
    case 0x1B:
    case 0x08:
      return vk;
    default:
      return 0;
  }
}

// SDL_Init and SDL_Quit as one owner: SDL is shut down after every window
// and renderer member of the platform has been released.
class SdlSession {
 public:
  static std::optional<SdlSession> Start() {
    // The engine decides what closing the last window means, and the debug
    // window may be the last one open.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // SIGINT and SIGTERM end the engine without a question (the shared
    // session handles them); SDL would turn them into a close request.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) return std::nullopt;
    return SdlSession();
  }
  SdlSession(SdlSession&& other) noexcept : owner_(std::exchange(other.owner_, false)) {}
  SdlSession& operator=(SdlSession&&) = delete;
  ~SdlSession() {
    if (owner_) SDL_Quit();
  }

 private:
  SdlSession() = default;
  bool owner_ = true;
};

// Pushes an SDL event of `eventType` once one of the descriptors can be
// read, so that SDL_WaitEventTimeout on the main thread wakes for it as it
// does for the windows' events. Stops watching when destroyed.
class DescriptorWatcher {
 public:
  DescriptorWatcher(std::vector<int> fds, uint32_t eventType) {
    fds.push_back(stop_.ReadFd());
    thread_ = std::thread([this, fds = std::move(fds), eventType] {
      os::WaitReadable(fds, -1);
      if (stopped_) return;
      SDL_Event event{};
      event.type = eventType;
      SDL_PushEvent(&event);
    });
  }
  ~DescriptorWatcher() {
    stopped_ = true;
    stop_.Wake();
    thread_.join();
  }
  DescriptorWatcher(const DescriptorWatcher&) = delete;
  DescriptorWatcher& operator=(const DescriptorWatcher&) = delete;

 private:
  os::WakePipe stop_;
  std::atomic<bool> stopped_ = false;
  std::thread thread_;
};

class SdlPlatform final : public Platform, private PlatformSession::Backend {
 public:
  SdlPlatform(SdlSession session, const PlatformOptions& options)
      : session_(std::move(session)),
        startMs_(SDL_GetTicks64()),
        wakeEvent_(RegisterWakeEvent()),
        core_(options, *this, false) {}

  ~SdlPlatform() override {
    if (SDL_IsTextInputActive()) SDL_StopTextInput();
  }

  bool Headless() const override { return false; }

  uint32_t NowMs() override { return SDL_GetTicks(); }
  os::LocalTime LocalNow() override { return os::NowLocal(); }

  // Sleeps in short slices with the events pumped between them, so the
  // windows keep answering the window system during a long wait.
  void SleepMs(uint32_t ms) override {
    PumpEvents();
    CheckStop();
    if (ms == 0) {
      SDL_Delay(0);
      return;
    }
    uint64_t end = SDL_GetTicks64() + ms;
    for (uint64_t now = SDL_GetTicks64(); now < end; now = SDL_GetTicks64()) {
      SDL_Delay(uint32_t(std::min<uint64_t>(end - now, kSleepSliceMs)));
      PumpEvents();
      CheckStop();
    }
  }

  void Heartbeat() override {
    PumpEvents();
    CheckStop();
  }

  int DesktopBitsPerPixel() override {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 32;
    int bits = SDL_BITSPERPIXEL(mode.format);
    // The offscreen and dummy drivers describe no real screen; report the
    // depth of any ordinary desktop rather than whatever they make up.
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string_view name = driver ? driver : "";
    if (bits < 15 && (name == "offscreen" || name == "dummy")) return 32;
    return bits > 0 ? bits : 32;
  }

  void DesktopSize(int& width, int& height) override {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
      width = 640;
      height = 480;
      return;
    }
    width = mode.w;
    height = mode.h;
  }

  void CreateMainWindow(int left, int top, int width, int height) override {
    DestroyMainWindow();
    window_.reset(SDL_CreateWindow(title_.c_str(), left, top, width, height, SDL_WINDOW_HIDDEN));
    if (!window_) {
      std::fprintf(stderr, "vrt: cannot create the window: %s\n", SDL_GetError());
      return;
    }
    mainId_ = SDL_GetWindowID(window_.get());
    width_ = width;
    height_ = height;
    SDL_StartTextInput();
    // The presenter comes when the first picture is due (MakePresenterIfNone):
    // a game sets its screen size before that, and a presenter made now would
    // build its buffers for the default size first.
  }

  void MoveMainWindow(int left, int top, int width, int height) override {
    if (!window_) return;
    width_ = width;
    height_ = height;
    if (presenter_) presenter_->Resize(width, height);
    if (!fullScreen_) SDL_SetWindowSize(window_.get(), width, height + StripRoom());
    SDL_SetWindowPosition(window_.get(), left, top);
    ApplyLayout();
    Redraw();
  }

  void ShowMainWindow() override {
    // Made while the window is still hidden: an accelerated renderer may
    // have to recreate the window.
    if (!MakePresenterIfNone()) return;
    SDL_ShowWindow(window_.get());
    SDL_RaiseWindow(window_.get());
    Redraw();
  }

  void DestroyMainWindow() override {
    strip_.reset();
    presenter_.reset();
    window_.reset();
    mainId_ = 0;
  }

  void SetTitle(const std::string& utf8) override {
    title_ = utf8;
    if (window_) SDL_SetWindowTitle(window_.get(), title_.c_str());
  }

  void MainWindowPosition(int& left, int& top) override {
    left = top = 0;
    if (window_) SDL_GetWindowPosition(window_.get(), &left, &top);
  }

  void Present(const Frame& frame) override {
    // Kept for the input script's shots only: the copy costs a frame's
    // worth of fresh memory at start.
    if (core_.Scripted()) lastFrame_ = frame;
    if (frame.width <= 0 || frame.height <= 0 || !MakePresenterIfNone()) return;
    if (presenter_->Upload(frame)) Redraw();
  }

  void PresentChanged(const Frame& frame, const FrameRect& changed) override {
    if (core_.Scripted()) lastFrame_ = frame;
    if (frame.width <= 0 || frame.height <= 0 || !MakePresenterIfNone()) return;
    if (const std::optional<SDL_Rect> part = presenter_->Upload(frame, &changed)) Redraw(&*part);
  }

  void SetMenuBar(const std::vector<MenuEntry>& menus) override {
    menus_ = menus;
    UpdateStrip();
  }
  void ShowMenuBar(bool shown) override {
    menuShown_ = shown;
    UpdateStrip();
  }

  // Desktop full screen: the presenter scales the picture with its aspect
  // kept, the menu strip overlays its top edge while shown, and mouse
  // positions stay in game pixels.
  bool SetFullScreen(bool on) override {
    if (!window_) return false;
    if (SDL_SetWindowFullscreen(window_.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
      std::fprintf(stderr, "vrt: cannot switch the display mode: %s\n", SDL_GetError());
      return false;
    }
    fullScreen_ = on;
    // Back in a window, the client area is the game's size (and the strip)
    // again: not every video driver restores it by itself.
    ApplyLayout();
    if (strip_) strip_->Refresh();
    Redraw();
    return true;
  }

  void MinimizeMainWindow() override {
    if (window_) SDL_MinimizeWindow(window_.get());
  }

  void OpenAudio(AudioMix mix) override { audio_.Open(std::move(mix)); }
  void CloseAudio() override { audio_.Close(); }

  void SetClipboardText(const std::string& utf8) override {
    if (window_ && SDL_SetClipboardText(utf8.c_str()) != 0)
      std::fprintf(stderr, "vrt: the clipboard took no text: %s\n", SDL_GetError());
  }

  bool PeekMessage(Message& out) override {
    CheckStop();
    core_.CheckInput();
    PumpEventsIfStale();
    return core_.Take(out);
  }

  void PostMessage(const Message& m) override { core_.Post(m); }
  void SetTimer(uint32_t periodMs) override { core_.SetTimer(periodMs); }
  void WaitingForPlayer() override { core_.WaitingForPlayer(); }
  void WaitingForPlayerOrTime() override { core_.WaitingForPlayerOrTime(); }
  void RemoveMessages(uint32_t id) override {
    PumpEvents();
    core_.RemoveMessages(id);
  }
  bool TakeQueuedMessage(uint32_t id) override {
    PumpEvents();
    return core_.TakeQueuedMessage(id);
  }

  bool Foreground() override {
    if (core_.Scripted()) return true;
    return window_ && (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_INPUT_FOCUS) != 0;
  }

  // The keyboard as SDL last saw it, with the keys scripted input holds.
  bool KeyHeld(uint32_t vk) override {
    if (core_.ScriptedKeyHeld(vk)) return true;
    // The state SDL keeps from the events the waits pump on every pass.
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    for (SDL_Keycode key : KeysOf(vk)) {
      const SDL_Scancode code = SDL_GetScancodeFromKey(key);
      if (code > SDL_SCANCODE_UNKNOWN && code < count && state[code]) return true;
    }
    return false;
  }

  void PointerPosition(int& x, int& y) override {
    if (core_.Scripted() || !window_ || !presenter_) {
      core_.ScriptedPointer(x, y);
      return;
    }
    int wx = 0, wy = 0;
    SDL_GetMouseState(&wx, &wy);
    presenter_->WindowToGame(wx, wy, x, y);
  }

  void WarpPointer(int x, int y) override {
    core_.WarpScriptedPointer(x, y);
    if (core_.Scripted() || !window_ || !presenter_) return;
    int wx = 0, wy = 0;
    presenter_->GameToWindow(x, y, wx, wy);
    SDL_WarpMouseInWindow(window_.get(), wx, wy);
  }

  // SDL's pointer belongs to the whole program; its windows are the
  // engine's, so the picture set here is the one over the main window.
  void SetPointerImage(const PointerImage* image) override {
    CursorPtr made;
    if (image && image->width > 0 && image->height > 0 &&
        image->rgba.size() >= size_t(image->width) * image->height * 4) {
      // The pixel bytes in memory are R, G, B, A whatever the byte order.
      SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(
          const_cast<uint8_t*>(image->rgba.data()), image->width, image->height, 32,
          image->width * 4, SDL_PIXELFORMAT_RGBA32));
      if (surface) made.reset(SDL_CreateColorCursor(surface.get(), image->hotX, image->hotY));
    }
    if (made) {
      SDL_SetCursor(made.get());
    } else {
      SDL_SetCursor(SDL_GetDefaultCursor());
    }
    // The cursor in use is freed only after SDL has let go of it.
    pointer_ = std::move(made);
  }

  void SetPointerHidden(bool hidden) override {
    SDL_ShowCursor(hidden ? SDL_DISABLE : SDL_ENABLE);
  }

  // Sleeps in SDL's event wait. Window timer 1 ends it within its period,
  // so a stopping signal is seen soon without a watcher thread.
  void WaitForMessage(uint32_t maxMs) override {
    CheckStop();
    PumpEventsIfStale();
    if (core_.Ready()) return;
    SDL_Event event;
    // SDL's wait pumps the window system itself, before and after it sleeps.
    if (SDL_WaitEventTimeout(&event, int(core_.MsUntilDue(maxMs)))) Translate(event);
    lastPumpMs_ = SDL_GetTicks64();
    CheckStop();
  }

  // Sleeps in SDL's event wait, which a watcher thread ends when the
  // program writes or exits (or a stopping signal arrives), so the windows
  // stay responsive while nothing polls.
  void WaitForActivity(const WaitHandle& handle, uint32_t maxMs) override {
    CheckStop();
    PumpEvents();
    if (core_.Ready()) return;
    uint32_t timeout = core_.MsUntilDue(maxMs);
    if (handle.exitFd < 0) timeout = std::min(timeout, kExitPollMs);
    {
      DescriptorWatcher watcher({handle.notifyFd, handle.exitFd, PlatformSession::WakeFd()},
                                wakeEvent_);
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, int(timeout))) Translate(event);
    }
    PumpEvents();
  }

  BoxResult MessageBox(const std::string& captionUtf8, const std::string& textUtf8,
                       BoxButtons buttons, BoxIcon icon, bool owned) override;
  std::optional<std::string> InputDialog(const TextDialog& dialog,
                                         const DialogAccept& accept) override;

  // Always on standard error, so a log or a CI run keeps it; shown as a box
  // as well unless input is scripted, where nobody could press its button.
  void ShowErrorBox(const std::string& captionUtf8, const std::string& textUtf8) override {
    PlatformSession::WriteErrorBox(captionUtf8, textUtf8);
    if (core_.Scripted()) return;
    ShowBox({captionUtf8, textUtf8, BoxButtons::Ok, BoxIcon::None}, true);
  }

  void OpenDebugWindow(int left, int top) override {
    if (debug_) return;
    debug_ = std::make_unique<DebugWindow>(left, top);
    if (!debug_->Ok()) {
      std::fprintf(stderr, "vrt: cannot open the debug window: %s\n", SDL_GetError());
      debug_.reset();
      return;
    }
    debug_->SetText(debugText_);
  }

  bool DebugWindowOpen() override { return debug_ != nullptr; }

  void SetDebugText(const std::string& utf8) override {
    debugText_ = utf8;
    if (debug_) {
      debug_->SetText(utf8);
      debug_->RenderIfDue(NowMs());
    }
  }

  bool DebugStepChecked() override { return debug_ && debug_->StepChecked(); }

  void SetStateProvider(std::function<std::string()> provider) override {
    core_.SetStateProvider(std::move(provider));
  }

 private:
  // Declared first so SDL is shut down after every SDL object below.
  SdlSession session_;
  uint64_t startMs_;
  uint32_t wakeEvent_;

  std::string title_;
  WindowPtr window_;
  std::optional<sdl::Presenter> presenter_;  // made when the first picture is due
  // Draws with the presenter's renderer: declared after it, so gone first.
  std::unique_ptr<sdl::MenuStrip> strip_;
  bool fullScreen_ = false;
  uint32_t mainId_ = 0;
  int width_ = 0, height_ = 0;
  Frame lastFrame_;  // with scripted input only
  uint64_t lastPumpMs_ = UINT64_MAX;  // SDL ticks of the last pump of the events

  int mouseX_ = 0, mouseY_ = 0;
  CursorPtr pointer_;  // the picture over the windows; null: the arrow
  std::vector<MenuEntry> menus_;
  bool menuShown_ = true;
  bool stripHot_ = false;  // the strip kept the last mouse event

  std::unique_ptr<DebugWindow> debug_;
  std::string debugText_;
  PlatformSession core_;
  SdlAudioDevice audio_;

  static uint32_t RegisterWakeEvent() {
    uint32_t type = SDL_RegisterEvents(1);
    return type == uint32_t(-1) ? uint32_t(SDL_USEREVENT) : type;
  }

  // The time limit and the stopping signals.
  void CheckStop() { core_.CheckStop(); }

  // PlatformSession::Backend.
  uint64_t ElapsedMs() override { return SDL_GetTicks64() - startMs_; }
  Frame ShotFrame() override {
    if (!lastFrame_.pixels.empty()) return lastFrame_;
    // Nothing presented yet: the window shows black.
    Frame frame;
    frame.width = std::max(width_, 1);
    frame.height = std::max(height_, 1);
    frame.pixels.assign(size_t(frame.Stride()) * frame.height, 0);
    return frame;
  }

  // Every Heartbeat, SleepMs and PeekMessage comes here, so the debug
  // window shows a new trace at most kMinFrameMs after it was set.
  void PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Translate(event);
    lastPumpMs_ = SDL_GetTicks64();
    if (debug_) debug_->RenderIfDue(NowMs());
  }

  // Asks the window system for events unless that was done within the
  // current millisecond: a wait's passes look at the queue several times on
  // each wake-up, and every pump reads the window system's connection
  // again. Events already in SDL's queue (read by the last pump, or pushed)
  // come at once either way.
  void PumpEventsIfStale() {
    if (SDL_GetTicks64() != lastPumpMs_) {
      PumpEvents();
      return;
    }
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      Translate(event);
    }
  }

  // Gives an event of the debug window to it; false for other events.
  bool RouteToDebugWindow(const SDL_Event& event) {
    if (!debug_ || sdl::EventWindowId(event) != debug_->Id()) return false;
    if (!debug_->HandleEvent(event)) debug_.reset();
    return true;
  }

  void Translate(const SDL_Event& event) {
    if (event.type == SDL_QUIT) {
      Post(Message{msg::kClose});
      return;
    }
    if (RouteToDebugWindow(event)) return;
    if (!window_ || sdl::EventWindowId(event) != mainId_) return;
    switch (event.type) {
      case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window);
        break;
      case SDL_MOUSEMOTION:
        if (!StripTakes(event.motion.x, event.motion.y, 0, false)) {
          PostMouse(msg::kMouseMove, event.motion.x, event.motion.y);
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (!StripTakes(event.button.x, event.button.y, event.button.button,
                        event.type == SDL_MOUSEBUTTONDOWN)) {
          TranslateButton(event.button);
        }
        break;
      case SDL_MOUSEWHEEL:
        TranslateWheel(event.wheel);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (StripTakesKey(event.key)) break;
        TranslateKey(event.key);
        break;
      case SDL_TEXTINPUT:
        TranslateText(event.text.text);
        break;
      default:
        break;
    }
  }

  void TranslateWindowEvent(const SDL_WindowEvent& event) {
    if (event.event == SDL_WINDOWEVENT_CLOSE) Post(Message{msg::kClose});
    // The renderer's back buffer may be lost when the window is uncovered.
    if (event.event == SDL_WINDOWEVENT_EXPOSED) Redraw();
    if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED && strip_) {
      strip_->Refresh();
      Redraw();
    }
    // A menu closes when its window loses the keyboard.
    if (event.event == SDL_WINDOWEVENT_FOCUS_LOST && strip_ && strip_->MenuOpen()) {
      strip_->CloseMenus();
      Redraw();
    }
  }

  // The window's mouse positions in game pixels, inside the picture.
  void PostMouse(uint32_t id, int wx, int wy) {
    int x = wx, y = wy;
    if (presenter_) presenter_->WindowToGame(wx, wy, x, y);
    mouseX_ = std::clamp(x, 0, std::max(width_ - 1, 0));
    mouseY_ = std::clamp(y, 0, std::max(height_ - 1, 0));
    Message m{id};
    m.x = mouseX_;
    m.y = mouseY_;
    Post(m);
  }

  void TranslateButton(const SDL_MouseButtonEvent& event) {
    bool down = event.type == SDL_MOUSEBUTTONDOWN;
    if (event.button == SDL_BUTTON_LEFT) {
      PostMouse(down ? msg::kLButtonDown : msg::kLButtonUp, event.x, event.y);
    } else if (event.button == SDL_BUTTON_RIGHT) {
      PostMouse(down ? msg::kRButtonDown : msg::kRButtonUp, event.x, event.y);
    }
  }

  void TranslateWheel(const SDL_MouseWheelEvent& event) {
    int notches = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.y : event.y;
    if (notches == 0) return;
    Message m{msg::kMouseWheel};
    m.wParam = uint32_t(uint16_t(int16_t(notches * kWheelStep))) << 16;
    m.x = mouseX_;
    m.y = mouseY_;
    Post(m);
  }

  void TranslateKey(const SDL_KeyboardEvent& event) {
    uint32_t vk = VirtualKey(event.keysym.sym);
    if (vk == 0) return;
    bool down = event.type == SDL_KEYDOWN;
    // With Alt held (and for Alt itself) the system reports "system" keys.
    bool alt = vk == kVkAlt || (event.keysym.mod & KMOD_ALT) != 0;
    // The accelerator Alt+Return becomes its menu command instead of a key
    // (the high word 1 marks an accelerator).
    if (down && alt && vk == kVkReturn) {
      if (!event.repeat) Post(Message{msg::kCommand, kAltReturnCommand | 1u << 16});
      return;
    }
    Message m{alt ? (down ? msg::kSysKeyDown : msg::kSysKeyUp)
                  : (down ? msg::kKeyDown : msg::kKeyUp)};
    m.wParam = vk;
    Post(m);
    if (down && !alt) {
      if (uint32_t c = ControlCharacter(vk)) Post(Message{msg::kChar, c});
    }
  }

  void TranslateText(const char* utf8) {
    for (unsigned char byte : Utf8ToSjis(utf8)) Post(Message{msg::kChar, byte});
  }

  void Post(const Message& m) { core_.Post(m); }

  // The main window's presenter, made on first use; false (with the window
  // gone) when nothing can draw the window.
  bool MakePresenterIfNone() {
    if (!window_) return false;
    if (presenter_) return true;
    presenter_.emplace(window_.get(), width_, height_);
    if (!presenter_->Ok()) {
      DestroyMainWindow();
      return false;
    }
    MakeStripIfWanted();
    ApplyLayout();
    return true;
  }

  // The strip is made once the window has a presenter and a menu to show;
  // it draws with the presenter's renderer.
  void MakeStripIfWanted() {
    if (!presenter_ || menus_.empty()) return;
    presenter_->UseRenderer();
    if (strip_ && strip_->Renderer() == presenter_->Renderer()) return;
    strip_.reset();
    if (!presenter_->Renderer()) return;
    strip_ = std::make_unique<sdl::MenuStrip>(presenter_->Renderer());
    if (!strip_->Ok()) {
      std::fprintf(stderr, "vrt: cannot draw the menu bar\n");
      strip_.reset();
      return;
    }
    strip_->SetMenus(menus_);
  }

  void UpdateStrip() {
    MakeStripIfWanted();
    if (strip_) {
      strip_->SetMenus(menus_);
      if (!StripShown()) strip_->CloseMenus();
    }
    ApplyLayout();
    Redraw();
  }

  bool StripShown() const { return strip_ && menuShown_ && !menus_.empty(); }

  // The rows the strip adds above the picture: none in full screen, where
  // it overlays the picture's top edge.
  int StripRoom() const { return StripShown() && !fullScreen_ ? strip_->Height() : 0; }

  // A window is the game's size plus the strip's room.
  void ApplyLayout() {
    if (!window_) return;
    const int room = StripRoom();
    if (presenter_) presenter_->SetTop(room);
    if (fullScreen_) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_.get(), &w, &h);
    if (w != width_ || h != height_ + room)
      SDL_SetWindowSize(window_.get(), width_, height_ + room);
  }

  // Gives a mouse event to the strip; true when the game must not see it.
  // A command chosen by it is posted as the window's menu would.
  bool StripTakes(int x, int y, uint8_t button, bool down) {
    if (!StripShown()) return false;
    const bool kept = strip_->Mouse(x, y, button, down);
    if (std::optional<uint32_t> id = strip_->TakeChosen()) Post(Message{msg::kCommand, *id});
    // Redrawn while the pointer is on the strip or a menu, and once as it
    // leaves them, so hover marks come and go.
    if (kept || stripHot_) Redraw();
    stripHot_ = kept;
    return kept;
  }

  // Esc closes an open menu; the game sees no key while one is open.
  bool StripTakesKey(const SDL_KeyboardEvent& event) {
    if (!StripShown() || !strip_->MenuOpen()) return false;
    if (event.type == SDL_KEYDOWN && event.keysym.sym == SDLK_ESCAPE) {
      strip_->CloseMenus();
      Redraw();
    }
    return true;
  }

  // Shows the last frame presented, or black before the first, with the
  // strip over it. A hidden window shows nothing: it is drawn when shown.
  // Draws the window again; `part` (game pixels), where given, is all of
  // the picture that changed.
  void Redraw(const SDL_Rect* part = nullptr) {
    if (!presenter_ || !(SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_SHOWN)) return;
    if (StripShown()) {
      presenter_->Draw([this] { strip_->Render(); }, part);
    } else {
      presenter_->Draw({}, part);
    }
  }

  BoxResult ShowBox(const sdl::BoxContent& content, bool owned);
  BoxResult RunModal(MessageBoxWindow& box);
  std::optional<BoxResult> RouteModalEvent(MessageBoxWindow& box, const SDL_Event& event);
  void OwnerEventDuringBox(MessageBoxWindow& box, const SDL_Event& event);
  std::optional<std::string> RunDialog(sdl::InputDialogWindow& dialog, const TextDialog& content,
                                       const DialogAccept& accept);
  void RouteDialogEvent(sdl::InputDialogWindow& dialog, const SDL_Event& event);
  float PixelsPerPoint() const;
  BoxResult ShowSystemBox(const sdl::BoxContent& content, bool owned);
};

const char* AnswerWord(BoxResult result) {
  switch (result) {
    case BoxResult::Ok:
      return "ok";
    case BoxResult::Cancel:
      return "cancel";
    case BoxResult::Yes:
      return "yes";
    case BoxResult::No:
      return "no";
  }
  return "ok";
}

// Scripted input answers every box (a malformed input file ends the run
// first): a window never shows a real box nobody can answer.
BoxResult SdlPlatform::MessageBox(const std::string& captionUtf8, const std::string& textUtf8,
                                  BoxButtons buttons, BoxIcon icon, bool owned) {
  if (core_.Scripted()) return core_.AnswerMessageBox(captionUtf8, textUtf8, buttons);
  CheckStop();
  return ShowBox({captionUtf8, textUtf8, buttons, icon}, owned);
}

// Our own box first; SDL's when ours cannot open; standard error when
// neither can.
BoxResult SdlPlatform::ShowBox(const sdl::BoxContent& content, bool owned) {
  // The player reads the trace while the box waits: show the newest.
  if (debug_) debug_->RenderPending(NowMs());
  SDL_Window* owner = nullptr;
  if (owned && window_ && (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_SHOWN)) {
    owner = window_.get();
  }
  {
    MessageBoxWindow box(content, owner);
    if (box.Ok()) return RunModal(box);
  }
  std::fprintf(stderr, "vrt: cannot open the message box window: %s\n", SDL_GetError());
  return ShowSystemBox(content, owned);
}

// Waits for the answer. Meanwhile the engine gets no messages: its window
// only redraws the last frame when uncovered, as an owner disabled by a
// modal box would; the debug window stays live.
BoxResult SdlPlatform::RunModal(MessageBoxWindow& box) {
  for (;;) {
    CheckStop();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, kModalWaitMs)) {
      do {
        if (std::optional<BoxResult> answer = RouteModalEvent(box, event)) return *answer;
      } while (SDL_PollEvent(&event));
    }
    if (std::optional<BoxResult> clicked = box.RenderIfDue()) return *clicked;
    if (debug_) debug_->RenderIfDue(NowMs());
  }
}

std::optional<BoxResult> SdlPlatform::RouteModalEvent(MessageBoxWindow& box,
                                                      const SDL_Event& event) {
  if (event.type == SDL_QUIT) {
    Post(Message{msg::kClose});
    return std::nullopt;
  }
  if (RouteToDebugWindow(event)) return std::nullopt;
  uint32_t windowId = sdl::EventWindowId(event);
  // Keys pressed while no window has the keyboard belong to the box too.
  if (windowId == box.Id() || (windowId == 0 && sdl::IsKeyboardEvent(event))) {
    return box.HandleEvent(event);
  }
  if (window_ && windowId == mainId_) OwnerEventDuringBox(box, event);
  return std::nullopt;
}

// The owner of a modal box is disabled: it redraws, and when the player
// clicks it or the window manager focuses it, the box comes forward instead.
void SdlPlatform::OwnerEventDuringBox(MessageBoxWindow& box, const SDL_Event& event) {
  if (event.type == SDL_MOUSEBUTTONDOWN) box.Raise();
  if (event.type != SDL_WINDOWEVENT) return;
  if (event.window.event == SDL_WINDOWEVENT_EXPOSED) Redraw();
  if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) box.Raise();
}

// Scripted input answers the dialog as it answers boxes.
std::optional<std::string> SdlPlatform::InputDialog(const TextDialog& dialog,
                                                    const DialogAccept& accept) {
  if (core_.Scripted()) return core_.AnswerInputDialog(dialog, accept);
  CheckStop();
  SDL_Window* owner = nullptr;
  if (window_ && (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_SHOWN)) owner = window_.get();
  sdl::InputDialogWindow window(dialog, owner, PixelsPerPoint());
  if (!window.Ok()) {
    // Nobody can type: the dialog ends as if closed, with the default text.
    std::fprintf(stderr, "vrt: cannot open the dialog %s: %s\n", dialog.title.c_str(),
                 SDL_GetError());
    return std::nullopt;
  }
  return RunDialog(window, dialog, accept);
}

// The display's pixels per point (1/72 inch); 96 dots per inch when the
// system does not say.
float SdlPlatform::PixelsPerPoint() const {
  float dpi = 0;
  const int display = window_ ? std::max(SDL_GetWindowDisplayIndex(window_.get()), 0) : 0;
  if (SDL_GetDisplayDPI(display, nullptr, &dpi, nullptr) != 0 || dpi <= 0) dpi = 96.0f;
  return dpi / 72.0f;
}

// 決定 hands the text to `accept`, which may refuse it (after telling the
// player in a box of its own) and keep the dialog open; closing is refused
// when the dialog may not be closed.
std::optional<std::string> SdlPlatform::RunDialog(sdl::InputDialogWindow& dialog,
                                                  const TextDialog& content,
                                                  const DialogAccept& accept) {
  for (;;) {
    CheckStop();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, kModalWaitMs)) {
      do {
        RouteDialogEvent(dialog, event);
      } while (SDL_PollEvent(&event));
    }
    switch (dialog.Render()) {
      case sdl::InputDialogWindow::Action::Decide:
        if (accept(dialog.Text())) return dialog.Text();
        dialog.Raise();
        break;
      case sdl::InputDialogWindow::Action::Close:
        if (content.closable) return std::nullopt;
        break;
      case sdl::InputDialogWindow::Action::None:
        break;
    }
    if (debug_) debug_->RenderIfDue(NowMs());
  }
}

void SdlPlatform::RouteDialogEvent(sdl::InputDialogWindow& dialog, const SDL_Event& event) {
  if (event.type == SDL_QUIT) {
    Post(Message{msg::kClose});
    return;
  }
  if (RouteToDebugWindow(event)) return;
  const uint32_t windowId = sdl::EventWindowId(event);
  if (windowId == dialog.Id() || (windowId == 0 && sdl::IsKeyboardEvent(event))) {
    dialog.HandleEvent(event);
    return;
  }
  if (!window_ || windowId != mainId_) return;
  // The owner is disabled while the dialog is open: it only redraws, and
  // brings the dialog forward when clicked or focused.
  if (event.type == SDL_MOUSEBUTTONDOWN) dialog.Raise();
  if (event.type != SDL_WINDOWEVENT) return;
  if (event.window.event == SDL_WINDOWEVENT_EXPOSED) Redraw();
  if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) dialog.Raise();
}

// SDL's own box. Its labels stay in ASCII: on X11 it draws with the core
// fonts, which have no Japanese.
const char* SystemBoxLabel(BoxResult result) {
  switch (result) {
    case BoxResult::Ok:
      return "OK";
    case BoxResult::Cancel:
      return "Cancel";
    case BoxResult::Yes:
      return "Yes";
    case BoxResult::No:
      return "No";
  }
  return "OK";
}

BoxResult SdlPlatform::ShowSystemBox(const sdl::BoxContent& content, bool owned) {
  constexpr uint32_t kReturn = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
  constexpr uint32_t kEscape = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  std::optional<BoxResult> close = sdl::CloseAnswer(content.buttons);
  std::vector<SDL_MessageBoxButtonData> buttons;
  for (const sdl::BoxButton& button : sdl::ButtonsOf(content.buttons)) {
    uint32_t flags = buttons.empty() ? kReturn : 0;
    if (close == button.result) flags |= kEscape;
    buttons.push_back({flags, int(button.result), SystemBoxLabel(button.result)});
  }
  // Answered when no box can be shown at all, or SDL's box is closed
  // without a button: the way out, or No for a Yes/No box.
  BoxResult fallback = close.value_or(BoxResult::No);
  SDL_MessageBoxData data{};
  data.flags = content.icon == BoxIcon::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  data.window = owned ? window_.get() : nullptr;
  data.title = content.caption.c_str();
  data.message = content.text.c_str();
  data.numbuttons = int(buttons.size());
  data.buttons = buttons.data();
  int pressed = -1;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) {
    std::fprintf(stderr, "vrt: message box: %s\n%s\n", content.caption.c_str(),
                 content.text.c_str());
    std::fprintf(stderr, "vrt: the message box cannot be shown (%s); answered: %s\n",
                 SDL_GetError(), AnswerWord(fallback));
    return fallback;
  }
  if (pressed < 0) return fallback;
  return static_cast<BoxResult>(pressed);
}

}  // namespace

std::unique_ptr<Platform> MakeSdlPlatform(const PlatformOptions& options) {
  std::optional<SdlSession> session = SdlSession::Start();
  if (!session) return nullptr;
  return std::make_unique<SdlPlatform>(std::move(*session), options);
}

}  // namespace vrt
