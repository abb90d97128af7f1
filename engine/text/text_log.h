// The text log: the recording of what the message window shows, the
// committed pages with their name tags, and what the script reads of them.
#pragma once

#include <string>
#include <string_view>

namespace vrt {

struct Engine;

// Recording (nothing while the log is off). Every addition makes the page
// uncommitted again. A page holds at most 5,000 bytes; what does not fit
// is not recorded.
void AppendChar(Engine& e, std::string_view twoBytes);
void AppendLineFeed(Engine& e);
void SetTag(Engine& e, std::string_view tag);

// Appends the page and its tag to the committed pages when it holds text and
// was not committed yet, keeping the newest maxPages pages.
void CommitPage(Engine& e);

// Empties the committed pages and the page being written.
void ClearLog(Engine& e);

// Page n: 0 the page being written, n >= 1 the n-th newest committed page;
// empty beyond the stored pages (and for a negative n).
std::string GetPage(const Engine& e, int n);
// The tag recorded with page n, likewise.
std::string GetTag(const Engine& e, int n);
// The number of committed pages.
int PageCount(const Engine& e);

// Each game start: recording on, the log empty.
void ResetLogSession(Engine& e);
// Each engine cycle: the page limit and the viewer's settings back to their
// initial values.
void ResetLogCycle(Engine& e);

// The log's lines of the state dump.
void DumpLogState(const Engine& e, std::string& out);

}  // namespace vrt
