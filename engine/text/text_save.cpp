// The text part of a save: the text window's settings and style, the
// display switches, the number and bar displays, ruby and the text log's
// recording switch. The page itself is not saved: a loaded game starts on
// an empty page.
#include <algorithm>
#include <string>
#include <vector>

#include "core/engine.h"
#include "graphics/image_load.h"
#include "storage/save_items.h"
#include "storage/save_stream.h"
#include "text/text.h"
#include "text/text_log.h"
#include "text/text_window.h"

namespace vrt {
namespace {

constexpr size_t kMaxName = 255;
// More pages than a save file of 204,800 bytes can hold.
constexpr size_t kSnapshotLimitPages = 204800;

// An int field through an int32 item.
void Int(SaveStream& s, int& v) {
  int32_t x = v;
  s.Int(x);
  v = x;
}

void SerializeWindow(TextWindow& w, SaveStream& s) {
  for (int* v : {&w.textLeft, &w.textTop, &w.charsPerLine, &w.lineCount, &w.fontWidth,
                 &w.fontHeight, &w.stepX, &w.stepY})
    Int(s, *v);
  s.Int(w.windowColour);
  Int(s, w.textSpeed);
  for (int* v : {&w.windowLeft, &w.windowTop, &w.windowRight, &w.windowBottom}) Int(s, *v);
  s.Str(w.windowImageName, kMaxName);
}

// The bytes of the log's page being written since its last line feed.
int32_t LogColumn(const TextLogPage& log) {
  const size_t lf = log.current.rfind('\n');
  return static_cast<int32_t>(lf == std::string::npos ? log.current.size()
                                                      : log.current.size() - lf - 1);
}

}  // namespace

void SerializeText(Engine& e, SaveStream& s, SaveGroup group) {
  TextState& t = e.text;
  switch (group) {
    case SaveGroup::TextStyle:
      Int(s, t.window.bold);
      Int(s, t.window.shadow);
      // Where the log's page was being written; a load empties the page.
      s.Put(static_cast<int32_t>(t.log.current.size()));
      break;
    case SaveGroup::TextColour:
      Int(s, t.colourR);
      Int(s, t.colourB);
      Int(s, t.colourG);
      break;
    case SaveGroup::TextWindow:
      SerializeWindow(t.window, s);
      break;
    case SaveGroup::TextSwitches:
      Int(s, t.eraseWindowMode);
      Int(s, t.textModeAllowed);
      break;
    case SaveGroup::Displays:
      for (BarSlot& b : t.bars) {
        for (int* v : {&b.value, &b.x, &b.y, &b.width, &b.height, &b.maximum}) Int(s, *v);
        s.Int(b.colour);
      }
      for (NumberSlot& n : t.numbers) {
        for (int* v : {&n.value, &n.x, &n.y, &n.width, &n.height}) Int(s, *v);
        s.Int(n.colour);
      }
      break;
    case SaveGroup::LogOn:
      Int(s, t.logOn);
      break;
    case SaveGroup::KeepWindow:
      Int(s, t.keepWindowOnPictures);
      break;
    case SaveGroup::Ruby:
      Int(s, t.rubyOn);
      Int(s, t.rubyWidth);
      Int(s, t.rubyHeight);
      s.Str(t.rubyFace, kMaxName);
      Int(s, t.rubyOnlyWhereUsed);
      break;
    case SaveGroup::LogColumn:
      s.Put(LogColumn(t.log));
      break;
    default:
      break;
  }
}

namespace {

// A count of strings followed by them; reading keeps at most `keep` of the
// newest.
void SerializeList(SaveStream& s, std::vector<std::string>& list, size_t keep) {
  int32_t count = static_cast<int32_t>(list.size());
  s.Int(count);
  if (s.Writing()) {
    for (std::string& page : list) s.Str(page);
    return;
  }
  // No file can hold more strings than it has bytes.
  if (count < 0 || static_cast<size_t>(count) > kSnapshotLimitPages) {
    s.MarkDamaged();
    return;
  }
  list.assign(static_cast<size_t>(count), std::string());
  for (std::string& page : list) s.Str(page, kLogPageBytes);
  if (list.size() > keep) list.erase(list.begin(), list.end() - static_cast<long>(keep));
}

}  // namespace

void SerializeLogPages(Engine& e, SaveStream& s) {
  TextLogPage& log = e.text.log;
  const size_t keep = static_cast<size_t>(std::max(log.maxPages, 0));
  SerializeList(s, log.pages, keep);
  SerializeList(s, log.tags, keep);
  if (s.Reading()) log.tags.resize(log.pages.size());
}

void EmptyTextForLoad(Engine& e) {
  ClearLog(e);
}

void RestoreTextAfterLoad(Engine& e) {
  TextWindow& w = e.text.window;
  w.windowImage = SpriteImage{};
  if (w.windowColour == -1 && !w.windowImageName.empty())
    LoadImageJpegMode(e, w.windowImage, w.windowImageName);
  // The loaded game goes on from an empty page.
  e.text.windowShown = 0;
  ClearTextPage(e);
}

}  // namespace vrt
