// The CSV file opened by csvopen.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

#include "core/file_names.h"
#include "resources/archives.h"

namespace vrt {

struct Engine;

// Reading streams the file through a buffer, so a huge file costs no more
// memory than one chunk and one field. Writing goes to a temporary file that
// replaces the named file only when it is closed: until then the old content
// stays whole.
struct CsvFile {
  std::string path;         // native path
  // Reading.
  std::ifstream in;
  std::string chunk;        // the bytes read last, already descrambled
  size_t cursor = 0;        // reading position in `chunk`
  bool scrambled = false;
  bool eof = false;         // a read went past the last byte (as the C runtime's feof)
  TempFile temporary;       // the extracted copy of an archived file (csvTemporary)
  // Writing.
  AtomicFileWriter out;
};

// csvopen: opens the named file (Shift-JIS) in the mode held by the script
// state (csvReading, csvScrambled) and records its name. False when the file
// cannot be opened (also when it is not a regular file); nothing is open then.
bool OpenCsv(Engine& e, std::string_view sjisName);

// One field of csvread into `field`: the bytes up to ',', LF or the end of
// the file, with CR dropped and the delimiter consumed. A numeric field also
// drops tabs and spaces; a text field keeps two-byte characters whole.
// Reading at the end sets `eof`, as getc does. Returns false, having read no
// further, as soon as the field holds more than `maxBytes` bytes.
bool ReadCsvField(CsvFile& f, bool numeric, size_t maxBytes, std::string& field);

// csvwrite's bytes, scrambled in the scrambled modes. A file opened for
// reading takes nothing, as a C stream opened for reading would not. False
// when the write failed.
bool WriteCsv(Engine& e, std::string_view bytes);

// csvclose: a file opened for writing replaces the named file; a temporary
// copy is deleted; the name is forgotten. False when the written file could
// not be completed (it is dropped then, and the old file stays). Also run by
// ResetSession and when the engine ends.
bool CloseCsv(Engine& e);

}  // namespace vrt
