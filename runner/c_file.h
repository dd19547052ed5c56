// Files that the runner opens through the C run-time by their Windows path.
#ifndef OMBRIX_RUNNER_C_FILE_H
#define OMBRIX_RUNNER_C_FILE_H

#include <cstdio>
#include <memory>

#include "system_string.h"
#include "win32.h"

struct FileClose {
  void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileClose>;

// The file at the Windows path opened with an fopen mode; null when it cannot
// be opened.
inline FilePtr OpenFile(const WString& path, const WCHAR* mode) {
  const SystemString copy(path);
  return FilePtr(_wfopen(copy.get(), mode));
}

#endif
