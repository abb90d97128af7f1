#include "script/csv_file.h"

#include "host/engine.h"
#include "storage/file_names.h"

namespace vrt {

void CloseCsv(Engine& e) {
  if (e.csvFile) {
    if (e.csvFile->out.is_open()) e.csvFile->out.close();
    if (e.script.csvTemporary) storage::RemoveFile(e.csvFile->path);
    e.csvFile.reset();
    e.files.Invalidate();
  }
  e.script.csvName.clear();
  e.script.csvTemporary = false;
}

}  // namespace vrt
