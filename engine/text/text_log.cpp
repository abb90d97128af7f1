/*
 * Records the window's text into a page being written and moves it, with its tag, onto a list of
 * committed pages kept oldest first. Pages are read back newest first for the script and the state
 * dump. The committed flag keeps CommitPage from storing one page twice, and any recording clears
 * it.
 */
#include "text/text_log.h"

#include "core/dump.h"
#include "core/engine.h"

namespace vrt {
namespace {

void Append(Engine& e, std::string_view bytes) {
  TextLogPage& log = e.text.log;
  if (e.text.logOn == 0) return;
  // A chunk that would overflow the page is dropped whole, so a two-byte character is never split;
  // the page still counts as changed.
  if (log.current.size() + bytes.size() <= kLogPageBytes) log.current.append(bytes);
  log.committed = false;
}

// The committed entry n (1 the newest) of a list kept oldest first.
std::string Newest(const std::vector<std::string>& list, int n) {
  // With 3 entries, n 1 reads list[2] and n 3 reads list[0].
  if (n < 1 || static_cast<size_t>(n) > list.size()) return {};
  return list[list.size() - static_cast<size_t>(n)];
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
  // A maxPages of 0 or below keeps no committed page; with 16, the 17th commit drops the oldest.
  const size_t limit = log.maxPages > 0 ? static_cast<size_t>(log.maxPages) : 0;
  // Pages and tags are pushed and erased together, so they stay equal in length, as DumpLogState's
  // tags[i] needs.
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

std::string GetPage(const Engine& e, int n) {
  const TextLogPage& log = e.text.log;
  return n == 0 ? log.current : Newest(log.pages, n);
}

std::string GetTag(const Engine& e, int n) {
  const TextLogPage& log = e.text.log;
  return n == 0 ? log.currentTag : Newest(log.tags, n);
}

int PageCount(const Engine& e) {
  return static_cast<int>(e.text.log.pages.size());
}

void ResetLogSession(Engine& e) {
  e.text.logOn = 1;
  e.text.log.committed = false;
  ClearLog(e);
}

void ResetLogCycle(Engine& e) {
  e.text.log.maxPages = 16;
  e.text.lookback = LookbackSettings{};
}

void DumpLogState(const Engine& e, std::string& out) {
  const TextState& t = e.text;
  for (size_t i = 0; i < t.log.pages.size(); ++i)
    out += "logpage " + DumpQuote(t.log.pages[i]) + " " + DumpQuote(t.log.tags[i]) + "\n";
  // The log line is left out when the values equal those the resets set.
  if (t.logOn == 1 && t.log.maxPages == 16 && t.lookback.index == 0) return;
  out += "log " + std::to_string(t.logOn) + " " + std::to_string(t.log.maxPages) + " " +
         std::to_string(t.lookback.index) + "\n";
}

}  // namespace vrt
