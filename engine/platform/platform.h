// The services the engine needs from the system it runs on. The engine sees
// only this interface; the SDL implementation drives a real window, the
// headless one a virtual clock and scripted input. Both are chosen once in
// main.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/os.h"

namespace vrt {

// Window messages, numbered as on the system the games were written for, so
// the window procedure and every "last message" test read like the original.
namespace msg {
inline constexpr uint32_t kDestroy = 0x0002;
inline constexpr uint32_t kPaint = 0x000F;
inline constexpr uint32_t kClose = 0x0010;
inline constexpr uint32_t kQuit = 0x0012;
inline constexpr uint32_t kKeyDown = 0x0100;
inline constexpr uint32_t kKeyUp = 0x0101;
inline constexpr uint32_t kChar = 0x0102;
inline constexpr uint32_t kSysKeyDown = 0x0104;
inline constexpr uint32_t kSysKeyUp = 0x0105;
inline constexpr uint32_t kCommand = 0x0111;
inline constexpr uint32_t kTimer = 0x0113;
inline constexpr uint32_t kMouseMove = 0x0200;
inline constexpr uint32_t kLButtonDown = 0x0201;
inline constexpr uint32_t kLButtonUp = 0x0202;
inline constexpr uint32_t kRButtonDown = 0x0204;
inline constexpr uint32_t kRButtonUp = 0x0205;
inline constexpr uint32_t kMouseWheel = 0x020A;
inline constexpr uint32_t kUser = 0x0400;
// Sent by programs started with `winexec` (see README): the first ends the
// engine's wait for them, the second ends the engine.
inline constexpr uint32_t kExecDone = 0x040A;
inline constexpr uint32_t kExecQuit = 0x0414;
}  // namespace msg

// Which window a message belongs to.
enum class WindowId : uint8_t { Main, Debug };

struct Message {
  uint32_t id = 0;
  uint32_t wParam = 0;  // key code, character, timer id, command id, wheel delta << 16
  int32_t x = 0, y = 0; // mouse position in game pixels (lParam of mouse messages)
  WindowId window = WindowId::Main;
};

enum class BoxButtons : uint8_t { Ok, OkCancel, YesNo };

// One item of the window's menu bar as the platform draws it: a command
// (id != 0) or a submenu (id 0 with children). Texts are UTF-8.
struct MenuEntry {
  uint32_t id = 0;
  std::string text;
  bool checked = false;
  bool enabled = true;
  std::vector<MenuEntry> children;
};

// The modal text-input dialog: a prompt above an edit field and the button
// 決定. Texts are UTF-8. Sizes are in points (0: the dialog's own layout).
struct TextDialog {
  std::string title;
  std::string prompt;
  std::string initial;
  int dialogWidth = 0, dialogHeight = 0, editWidth = 0, editHeight = 0;
  bool closable = true;  // Esc and the close box may close it
};
// Called with the edit field's text when 決定 is pressed: true closes the
// dialog with that text; false keeps it open (the callback has told the
// player why).
using DialogAccept = std::function<bool(const std::string& utf8)>;
enum class BoxIcon : uint8_t { None, Error, Question, Information };
enum class BoxResult : uint8_t { Ok, Cancel, Yes, No };

// One frame as the engine composes it: 24-bit, bytes blue, green, red, rows
// bottom-up, each row padded to 4 bytes.
struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  int Stride() const { return (width * 3 + 3) & ~3; }
};

// A rectangle of a frame in pixels, top-down: columns x..x+w-1, rows y..y+h-1.
struct FrameRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Why a run ends early from inside the platform (the time limit, the end of
// scripted input, a malformed input script, a stopping signal). Thrown by
// the platform, caught by the host.
struct PlatformStop {
  int exitCode;
  std::string reason;  // written to standard error as "vrt: <reason>"
  // The run ends as a confirmed close does (the window's destruction runs):
  // the system asked the program to end (SIGINT, SIGTERM).
  bool closesWindow = false;
};

// What the engine waits on besides its messages: a started program's
// notification pipe and its exit (os::ChildProcess::NotifyFd, ExitFd; -1
// for none).
struct WaitHandle {
  int notifyFd = -1;
  int exitFd = -1;
};

// The clock: the multimedia clock in milliseconds (32-bit, wrapping) for
// timing, and the local date and time for the calendar.
class ClockService {
 public:
  virtual ~ClockService() = default;
  virtual uint32_t NowMs() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
  // Called by the interpreter now and then so that a script that never waits
  // still meets the time limit (and, headless, moves the clock a little).
  virtual void Heartbeat() = 0;
  // Real local time over a window; headless, a date that starts at
  // 2000-01-01 00:00:00 with the clock and follows it.
  virtual os::LocalTime LocalNow() = 0;
};

// The desktop and the main window, and presenting frames in it.
class WindowService {
 public:
  virtual ~WindowService() = default;
  virtual int DesktopBitsPerPixel() = 0;
  virtual void DesktopSize(int& width, int& height) = 0;
  // The main window: its client area (the game screen) at left, top with the
  // given size, in desktop coordinates. Created hidden.
  virtual void CreateMainWindow(int left, int top, int width, int height) = 0;
  virtual void MoveMainWindow(int left, int top, int width, int height) = 0;
  virtual void ShowMainWindow() = 0;
  virtual void DestroyMainWindow() = 0;
  virtual void SetTitle(const std::string& utf8) = 0;
  virtual void MainWindowPosition(int& left, int& top) = 0;
  virtual void Present(const Frame& frame) = 0;
  // Presents `frame`, of which only `changed` differs from the frame
  // presented last, so a window may update that part alone.
  virtual void PresentChanged(const Frame& frame, const FrameRect& changed) {
    (void)changed;
    Present(frame);
  }
  // The menu bar's items (top-level menus and their submenus). Choosing an
  // enabled command posts Message{msg::kCommand, id}.
  virtual void SetMenuBar(const std::vector<MenuEntry>& menus) = 0;
  // Shows or removes the menu bar; the game picture keeps its size.
  virtual void ShowMenuBar(bool shown) = 0;
  // Desktop full screen with the picture scaled, its aspect kept (true), or
  // the window again (false). False when the switch failed.
  virtual bool SetFullScreen(bool on) = 0;
  virtual void MinimizeMainWindow() = 0;
  // Puts the text on the system clipboard (nothing where there is none).
  virtual void SetClipboardText(const std::string& utf8) = 0;
};

// The message queue, window timer 1 and the engine's waits.
class EventService {
 public:
  virtual ~EventService() = default;
  // Takes one message off the queue if there is one.
  virtual bool PeekMessage(Message& out) = 0;
  virtual void PostMessage(const Message& m) = 0;
  // Window timer 1: a kTimer message every periodMs (0 stops it). At most
  // one timer message waits in the queue: periods that end while it waits
  // merge into it. A timer message already queued when the timer stops is
  // still delivered.
  virtual void SetTimer(uint32_t periodMs) = 0;
  // The engine now waits for the player (click, button, choice, menu,
  // dialog). Scripted input uses this to release events held by `idle`, and
  // ends the run when no events remain.
  virtual void WaitingForPlayer() = 0;
  // The engine waits in a wait that input can end but that also ends by
  // itself (a timed wait that a click ends): events held by `idle` are
  // released into it, and running out of events does not end the run.
  virtual void WaitingForPlayerOrTime() = 0;
  // Removes every queued message with this identifier (PeekMessage with
  // removal over a range of one).
  virtual void RemoveMessages(uint32_t id) = 0;
  // Removes the first queued message with this identifier; true when there
  // was one.
  virtual bool TakeQueuedMessage(uint32_t id) = 0;
  // Blocks until a message can be taken (window timer 1 and scripted events
  // included) or maxMs have passed. Headless, the clock advances to the
  // moment the next message is due, or by maxMs (at least 1 ms), never by
  // real time.
  virtual void WaitForMessage(uint32_t maxMs) = 0;
  // Blocks until a message can be taken, a descriptor of `handle` is
  // readable or closed, window timer 1 is due, or maxMs have passed.
  // Headless, the real time spent advances the clock.
  virtual void WaitForActivity(const WaitHandle& handle, uint32_t maxMs) = 0;
};

// A pointer picture: rows top-down, 4 bytes a pixel (red, green, blue,
// alpha), with the hot spot the pointer's position lies on.
struct PointerImage {
  int width = 0, height = 0;
  int hotX = 0, hotY = 0;
  std::vector<uint8_t> rgba;
};

// The keyboard and the pointer as the system reports them now.
class InputDeviceService {
 public:
  virtual ~InputDeviceService() = default;
  // The main window is the foreground window (headless: always).
  virtual bool Foreground() = 0;
  // The key with this virtual-key code is held down now (GetAsyncKeyState),
  // whichever window is in front; callers test Foreground themselves.
  virtual bool KeyHeld(uint32_t vk) = 0;
  // The pointer in game pixels relative to the game picture's top-left
  // corner; it may lie outside the picture.
  virtual void PointerPosition(int& x, int& y) = 0;
  // Moves the pointer to that position in game pixels.
  virtual void WarpPointer(int x, int y) = 0;
  // The pointer's picture over the main window: a copy of `image`, or the
  // arrow for null.
  virtual void SetPointerImage(const PointerImage* image) = 0;
  // Hides the pointer over the main window, or shows it again.
  virtual void SetPointerHidden(bool hidden) = 0;
};

// Modal boxes and the debug window.
class DialogService {
 public:
  virtual ~DialogService() = default;
  // Modal message box. owned: the main window is the owner.
  virtual BoxResult MessageBox(const std::string& captionUtf8, const std::string& textUtf8,
                               BoxButtons buttons, BoxIcon icon, bool owned) = 0;
  // The fatal error box (OK button, no icon, owned by the main window),
  // always written to standard error as "vrt: error box: CAPTION" and the
  // text; a window shows the box as well unless input is scripted.
  virtual void ShowErrorBox(const std::string& captionUtf8, const std::string& textUtf8) = 0;
  // The modal text-input dialog: runs until `accept` takes a text (which is
  // returned) or the dialog is closed (nothing returned; only when it is
  // closable).
  virtual std::optional<std::string> InputDialog(const TextDialog& dialog,
                                                 const DialogAccept& accept) = 0;

  // The debug window: a trace text and a single-step check box.
  virtual void OpenDebugWindow(int left, int top) = 0;
  virtual bool DebugWindowOpen() = 0;
  virtual void SetDebugText(const std::string& utf8) = 0;
  virtual bool DebugStepChecked() = 0;
};

// The sound output: 44,100 Hz, two channels, signed 16-bit samples
// interleaved left, right. The device pulls its frames from one mixing
// function: in a window on the audio device's own thread, headless as the
// virtual clock advances (the frames of the time that passes are mixed
// before the clock moves on, so a run is deterministic).
using AudioMix = std::function<void(int16_t* out, size_t frames)>;

class AudioService {
 public:
  virtual ~AudioService() = default;
  // Starts pulling frames from `mix`. Without a usable sound device the
  // frames are still pulled at the pace of the clock (and heard by nobody);
  // this is said once on standard error.
  virtual void OpenAudio(AudioMix mix) = 0;
  // Stops pulling: `mix` is not called once this returns.
  virtual void CloseAudio() = 0;
};

// Everything the engine needs from the system, as one object. A script
// observes the system only through these services. Every call that can
// wait or loop ends the run with a PlatformStop when it must: the time
// limit, a malformed input file, SIGINT or SIGTERM.
class Platform : public ClockService,
                 public WindowService,
                 public EventService,
                 public InputDeviceService,
                 public DialogService,
                 public AudioService {
 public:
  virtual bool Headless() const = 0;
  // Scripted input: `state FILE` events ask the engine for its state dump
  // through this callback (set by the host once the engine exists).
  virtual void SetStateProvider(std::function<std::string()> provider) = 0;
};

// Command-line options shared by both implementations.
struct PlatformOptions {
  std::string inputFile;    // --input
  std::string shotsDir;     // --shots
  std::string audioOut;     // --audio-out
  long long maxMs = -1;     // --max-ms, -1 = no limit
};

std::unique_ptr<Platform> MakeHeadlessPlatform(const PlatformOptions& options);
std::unique_ptr<Platform> MakeSdlPlatform(const PlatformOptions& options);

}  // namespace vrt
