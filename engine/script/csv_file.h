// The CSV file opened by csvopen.
#pragma once

#include <fstream>
#include <string>

namespace vrt {

struct Engine;

// Reading holds the file's bytes in memory and walks them with a cursor;
// writing goes to an open stream, flushed when the file is closed (also when
// the engine ends).
struct CsvFile {
  std::string path;      // native path
  std::string data;      // reading: the whole file
  size_t cursor = 0;     // reading position
  std::ofstream out;     // writing
  bool eof = false;      // a read went past the last byte (as the C runtime's feof)
};

// csvclose: writes a file opened for writing, deletes a temporary copy,
// forgets the name. Also run by ResetSession.
void CloseCsv(Engine& e);

}  // namespace vrt
