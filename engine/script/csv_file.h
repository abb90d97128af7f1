// The CSV file opened by csvopen.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

namespace vrt {

struct Engine;

// Reading holds the file's bytes in memory and walks them with a cursor;
// writing goes to an open stream, flushed when the file is closed (also when
// the engine ends).
struct CsvFile {
  std::string path;   // native path
  std::string data;   // reading: the whole file, already descrambled
  size_t cursor = 0;  // reading position
  std::ofstream out;  // writing
  bool eof = false;   // a read went past the last byte (as the C runtime's feof)
};

// csvopen: opens the named file (Shift-JIS) in the mode held by the script
// state (csvReading, csvScrambled) and records its name. False when the file
// cannot be opened; nothing is open then.
bool OpenCsv(Engine& e, std::string_view sjisName);

// One field of csvread: the bytes up to ',', LF or the end of the file, with
// CR dropped and the delimiter consumed. A numeric field also drops tabs and
// spaces; a text field keeps two-byte characters whole. Reading at the end
// sets `eof`, as getc does.
std::string ReadCsvField(CsvFile& f, bool numeric);

// csvwrite's bytes, scrambled in the scrambled modes. A file opened for
// reading takes nothing, as a C stream opened for reading would not.
void WriteCsv(Engine& e, std::string_view bytes);

// csvclose: writes a file opened for writing, deletes a temporary copy,
// forgets the name. Also run by ResetSession.
void CloseCsv(Engine& e);

}  // namespace vrt
