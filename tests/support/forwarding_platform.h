// A platform that hands every call to another one, for tests that watch or
// change a few calls (override those, call the base for the rest).
#pragma once

#include <memory>
#include <utility>

#include "platform/platform.h"

namespace vrt {

// A Platform that owns another and passes every call it overrides straight to it, with the
// arguments unchanged and the results returned as they come. A subclass overrides only the calls
// it watches or alters, and can still call the ForwardingPlatform version to reach the inner
// platform.
class ForwardingPlatform : public Platform {
 public:
  // Takes sole ownership of the inner platform, which is destroyed together with this object.
  explicit ForwardingPlatform(std::unique_ptr<Platform> inner) : inner_(std::move(inner)) {}
  // Gives a test direct access to the wrapped platform, bypassing any overrides a subclass adds.
  Platform& Inner() { return *inner_; }

  bool Headless() const override { return inner_->Headless(); }
  uint32_t NowMs() override { return inner_->NowMs(); }
  void SleepMs(uint32_t ms) override { inner_->SleepMs(ms); }
  void Heartbeat() override { inner_->Heartbeat(); }
  os::LocalTime LocalNow() override { return inner_->LocalNow(); }
  int DesktopBitsPerPixel() override { return inner_->DesktopBitsPerPixel(); }
  // The inner platform fills the out-parameters; this layer neither reads nor changes them.
  void DesktopSize(int& w, int& h) override { inner_->DesktopSize(w, h); }
  void CreateMainWindow(int l, int t, int w, int h) override {
    inner_->CreateMainWindow(l, t, w, h);
  }
  void MoveMainWindow(int l, int t, int w, int h) override { inner_->MoveMainWindow(l, t, w, h); }
  void ShowMainWindow() override { inner_->ShowMainWindow(); }
  void DestroyMainWindow() override { inner_->DestroyMainWindow(); }
  void SetTitle(const std::string& utf8) override { inner_->SetTitle(utf8); }
  void MainWindowPosition(int& l, int& t) override { inner_->MainWindowPosition(l, t); }
  void Present(const Frame& frame) override { inner_->Present(frame); }
  // PresentChanged stays the interface's: it comes to Present, so a test
  // that watches Present sees every frame.
  void SetMenuBar(const std::vector<MenuEntry>& menus) override { inner_->SetMenuBar(menus); }
  void ShowMenuBar(bool shown) override { inner_->ShowMenuBar(shown); }
  bool SetFullScreen(bool on) override { return inner_->SetFullScreen(on); }
  void MinimizeMainWindow() override { inner_->MinimizeMainWindow(); }
  void SetClipboardText(const std::string& utf8) override { inner_->SetClipboardText(utf8); }
  // The mix arrives by value and is moved on to the inner platform rather than copied again.
  void OpenAudio(AudioMix mix) override { inner_->OpenAudio(std::move(mix)); }
  void CloseAudio() override { inner_->CloseAudio(); }
  // PeekMessage and PostMessage both reach the same inner queue, so a message posted through the
  // wrapper is seen by the next peek through it.
  bool PeekMessage(Message& out) override { return inner_->PeekMessage(out); }
  void PostMessage(const Message& m) override { inner_->PostMessage(m); }
  void SetTimer(uint32_t periodMs) override { inner_->SetTimer(periodMs); }
  void WaitingForPlayer() override { inner_->WaitingForPlayer(); }
  void WaitingForPlayerOrTime() override { inner_->WaitingForPlayerOrTime(); }
  void RemoveMessages(uint32_t id) override { inner_->RemoveMessages(id); }
  bool TakeQueuedMessage(uint32_t id) override { return inner_->TakeQueuedMessage(id); }
  void WaitForMessage(uint32_t maxMs) override { inner_->WaitForMessage(maxMs); }
  void WaitForActivity(const WaitHandle& handle, uint32_t maxMs) override {
    inner_->WaitForActivity(handle, maxMs);
  }
  bool Foreground() override { return inner_->Foreground(); }
  bool KeyHeld(uint32_t vk) override { return inner_->KeyHeld(vk); }
  void PointerPosition(int& x, int& y) override { inner_->PointerPosition(x, y); }
  void WarpPointer(int x, int y) override { inner_->WarpPointer(x, y); }
  void SetPointerImage(const PointerImage* image) override { inner_->SetPointerImage(image); }
  void SetPointerHidden(bool hidden) override { inner_->SetPointerHidden(hidden); }
  BoxResult MessageBox(const std::string& caption, const std::string& text, BoxButtons buttons,
                       BoxIcon icon, bool owned) override {
    return inner_->MessageBox(caption, text, buttons, icon, owned);
  }
  void ShowErrorBox(const std::string& caption, const std::string& text) override {
    inner_->ShowErrorBox(caption, text);
  }
  // Returns the inner platform's answer as is, including an empty optional when it gives none.
  std::optional<std::string> InputDialog(const TextDialog& d, const DialogAccept& a) override {
    return inner_->InputDialog(d, a);
  }
  void OpenDebugWindow(int l, int t) override { inner_->OpenDebugWindow(l, t); }
  bool DebugWindowOpen() override { return inner_->DebugWindowOpen(); }
  void SetDebugText(const std::string& utf8) override { inner_->SetDebugText(utf8); }
  bool DebugStepChecked() override { return inner_->DebugStepChecked(); }
  // RunGame installs its state dump through the wrapper; this call moves the function on to the
  // inner platform, which then holds it.
  void SetStateProvider(std::function<std::string()> p) override {
    inner_->SetStateProvider(std::move(p));
  }

 private:
  // It is never reset after construction, so every forwarded call goes to the platform given to
  // the constructor.
  std::unique_ptr<Platform> inner_;
};

}  // namespace vrt
