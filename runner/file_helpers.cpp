// The runner's file helpers and version line.
#include <iostream>

#include "installer.h"
#include "program_version.h"
#include "system_string.h"

// Set to true only by ReadOptions on an exact "-nodelete".
bool noDelete = false;

bool GetProgramFolder(WString& folder) {
  WCHAR path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // GetModuleFileNameW returns MAX_PATH when it truncates the path, so any length that reaches the
  // buffer size counts as a failure.
  if (length == 0 || length >= MAX_PATH) return false;  // a path cut short fills the buffer
  folder.assign(path, length);
  const auto slash = folder.find_last_of(TEXT('\\'));
  // Everything from the last backslash on is cut: "C:\Tools\runner.exe" gives "C:\Tools". A path
  // with no backslash is kept whole.
  if (slash != WString::npos) folder.erase(slash);
  return true;
}

// A path shorter than two units compares unequal and is not a network path.
bool IsNetworkPath(const WString& path) { return path.compare(0, 2, TEXT("\\\\")) == 0; }

bool FileExists(const WString& path) {
  SystemString copy(path);
  return PathFileExistsW(copy.get()) != FALSE;
}

bool DeleteFileAt(const WString& path) {
  SystemString copy(path);
  return DeleteFileW(copy.get()) != FALSE;
}

void PrintVersion() {
  std::cout << "Version: " << kVersionMajor << "." << kVersionMinor << "." << kVersionPatch << "." << kVersionBuild
            << "\n";
  std::cout.flush();
}
