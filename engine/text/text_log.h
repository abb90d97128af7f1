// The text log's recording: the page being written and the committed pages.
#pragma once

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

}  // namespace vrt
