// The text log viewer: the committed pages shown again in the message
// window, newest first, in the lookback colour, with an up button (older)
// and a down button (newer) at the window's right edge.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/surface.h"
#include "graphics/blit.h"

namespace vrt {

struct Engine;

// Opens the viewer on the newest page and runs it until the player leaves
// it (a click outside the buttons, a right click, Esc) or a reset or close
// is asked for; then the screen as it was comes back and the caller's wait
// goes on. Returns 1 after showing pages, 0 at once when the log is empty.
// The click wait (wheel up, a right click in lookback mode) and the text
// choices open it.
int Lookback(Engine& e);

// The viewer's screen. While it exists the message window shows logged
// pages instead of the page's own text: the page's text layer is set aside
// (untouched) and comes back at Close or destruction.
class LookbackView {
 public:
  explicit LookbackView(Engine& e);
  ~LookbackView();
  LookbackView(const LookbackView&) = delete;
  LookbackView& operator=(const LookbackView&) = delete;

  // Shows page `index` (1 the newest committed page): the window recomposed
  // without text, the page laid out as display text, then the buttons. The
  // first page comes with the window effect, later ones at once.
  void ShowPage(int index);
  int Index() const { return index_; }

  // The pointer is at (x, y): the direction of the button under it (+1 the
  // upper, older; -1 the lower, newer; 0 none); the buttons are redrawn
  // when it changed.
  void Hover(int x, int y);
  int Direction() const { return direction_; }

  // Takes the window down with the window effect (when erasing is on),
  // hides the button sprites, brings the page's text back and shows the
  // whole screen recomposed with the window effect.
  void Close();

 private:
  struct Corner {
    PixelRect rect{0, 0, -1, -1};  // empty: no button there
    std::vector<uint8_t> saved;    // the composition under it
  };
  void RestoreLayer();
  void ClearLayer();
  void UpdateSprites();
  void SetButtonSprite(int n, bool shown, int cell);
  PixelRect ButtonRect(bool upper) const;
  PixelRect DrawImageButtons(bool save);
  void SaveCorner(Corner& c);
  void RestoreCorner(const Corner& c);

  Engine& e_;
  bool wasShown_ = false;
  bool layerSwapped_ = false;
  bool shown_ = false;  // a page was shown (the window effect is used once)
  int index_ = 0;
  int direction_ = 0;
  Surface pageLayer_;
  std::vector<uint8_t> pageAlpha_;
  Corner upper_, lower_;
};

}  // namespace vrt
