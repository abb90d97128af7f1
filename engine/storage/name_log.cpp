/*
 * Keeps each log's names once each, in first-added order, with a set beside the list for lookups;
 * adding and asking both go through the same normalisation.
 */
#include "storage/name_log.h"

#include <algorithm>

namespace vrt {

std::string NormaliseLogName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    else if (c == '/') c = '\\';
  }
  return out;
}

void LogAdd(NameLog& log, std::string_view name) {
  if (!log.enabled || log.names.size() >= kMaxLogEntries) return;
  // The name is cut before it is normalised, and the set turns away a duplicate.
  std::string n = NormaliseLogName(name.substr(0, kMaxLogEntryBytes));
  if (log.index.insert(n).second) log.names.push_back(std::move(n));
}

bool LogHas(const NameLog& log, std::string_view name) {
  return log.index.count(NormaliseLogName(name)) != 0;
}

}  // namespace vrt
