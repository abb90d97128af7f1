// Helpers for the state dump of the automation interface: each subsystem
// writes its own lines with them, the host puts them in order.
#pragma once

#include <string>
#include <string_view>

namespace vrt {

// Escapes Shift-JIS text for the dump: UTF-8 between double quotes, with \"
// \\ \n \r, and \xNN for other control bytes and bytes that do not convert.
std::string DumpQuote(std::string_view sjis);

}  // namespace vrt
