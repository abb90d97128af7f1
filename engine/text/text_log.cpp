#include "text/text_log.h"

#include "core/engine.h"

namespace vrt {
namespace {

void Append(Engine& e, std::string_view bytes) {
  TextLogPage& log = e.text.log;
  if (e.text.logOn == 0) return;
  if (log.current.size() + bytes.size() <= kLogPageBytes) log.current.append(bytes);
  log.committed = false;
}

}  // namespace

void AppendChar(Engine& e, std::string_view twoBytes) {
  Append(e, twoBytes);
}

void AppendLineFeed(Engine& e) {
  Append(e, "\n");
}

void SetTag(Engine& e, std::string_view tag) {
  TextLogPage& log = e.text.log;
  if (e.text.logOn == 0) return;
  log.currentTag.assign(tag.substr(0, 255));
  log.tagSet = true;
  log.committed = false;
}

void CommitPage(Engine& e) {
  TextLogPage& log = e.text.log;
  if (e.text.logOn == 0 || log.current.empty() || log.committed) return;
  log.pages.push_back(std::move(log.current));
  log.tags.push_back(std::move(log.currentTag));
  log.current.clear();
  log.currentTag.clear();
  log.tagSet = false;
  log.committed = true;
  const size_t limit = log.maxPages > 0 ? static_cast<size_t>(log.maxPages) : 0;
  while (log.pages.size() > limit) {
    log.pages.erase(log.pages.begin());
    log.tags.erase(log.tags.begin());
  }
}

void ClearLog(Engine& e) {
  TextLogPage& log = e.text.log;
  log.pages.clear();
  log.tags.clear();
  log.current.clear();
  log.currentTag.clear();
  log.tagSet = false;
}

}  // namespace vrt
