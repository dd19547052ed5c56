// The program search of CreateProcessW.
#include "program_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "cmdline.h"
#include "errors.h"
#include "paths.h"
#include "profile.h"
#include "program_file.h"
#include "text.h"
#include "winlayer/kernel.h"

namespace winlayer {
namespace {

bool is_blank(char16_t c) { return c == u' ' || c == u'\t'; }
bool is_separator(char16_t c) { return c == u'\\' || c == u'/'; }

bool is_regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Empty when the path has no slash, as when readlink failed; find_in_folders skips empty folders,
// so this entry then drops out of the search.
std::string folder_of_running_program() {
  const std::string file = program_file_linux_path();
  const auto slash = file.find_last_of('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

std::string current_folder() {
  char path[4096];
  // When getcwd fails, "." still points the search at the current folder through a relative path.
  return ::getcwd(path, sizeof path) != nullptr ? std::string(path) : std::string(".");
}

// The folders a plain name is searched in, in Windows' order.
std::vector<std::string> search_folders() {
  // The order is the running program's folder, the current folder, the system folder, the Windows
  // folder (only when it translates to a Linux path), then each PATH entry in turn.
  std::vector<std::string> folders{folder_of_running_program(), current_folder(), profile().system_folder};
  std::string windows;
  if (to_linux_path(std::string_view(profile().windows), windows)) folders.push_back(windows);
  const char* path = std::getenv("PATH");
  for (std::string_view rest = path != nullptr ? path : ""; !rest.empty();) {
    const auto colon = rest.find(':');
    // Empty PATH entries are skipped, and the last entry, which has no colon, is taken whole. For
    // example, "/bin::/usr/bin" yields "/bin" and "/usr/bin".
    if (colon != 0) folders.emplace_back(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return folders;
}

std::string find_in_folders(std::u16string_view name) {
  const std::vector<std::u16string> files = file_name_candidates(name);
  // A folder is only left once every candidate has been tried in it, so for "tool", "tool.exe" and
  // then "tool" are both tried in one folder before the next folder is looked at.
  for (const auto& folder : search_folders()) {
    if (folder.empty()) continue;
    for (const auto& file : files) {
      const std::string path = match_existing_case(folder + "/" + utf16_to_utf8(file));
      // Folders and other entries that are not regular files are passed over, and the search goes
      // on.
      if (is_regular_file(path)) return path;
    }
  }
  return {};
}

// A name with a folder part, or lpApplicationName: translated, not searched.
std::string find_at_path(std::u16string_view file, DWORD& error) {
  std::string path;
  if (!to_linux_path(file, path)) {
    error = GetLastError();
    return {};
  }
  if (is_regular_file(path)) return path;
  struct stat st {};
  // An existing path that is not a regular file, such as a folder, is reported as access denied.
  error = ::stat(path.c_str(), &st) == 0 ? static_cast<DWORD>(ERROR_ACCESS_DENIED) : error_from_errno(ENOENT, path);
  return {};
}

std::string find_one(std::u16string_view name, DWORD& error, std::u16string& named_as) {
  if (!has_folder_part(name)) {
    // This check is needed here because a plain name never goes through to_linux_path, which would
    // otherwise reject these characters.
    if (has_forbidden_name_character(name)) {  // searched as it stands, not through to_linux_path
      error = ERROR_INVALID_NAME;
      return {};
    }
    // Set beforehand, so a search that finds nothing reports this error.
    error = ERROR_FILE_NOT_FOUND;
    return find_in_folders(name);
  }
  // The error left is the one from the last candidate tried, and named_as is set only on success.
  for (const auto& file : file_name_candidates(name)) {
    std::string path = find_at_path(file, error);
    if (!path.empty()) {
      named_as = full_path_name(file, current_windows_folder());
      return path;
    }
  }
  return {};
}

}  // namespace

std::vector<std::u16string> head_candidates(std::u16string_view line) {
  // A quoted head yields exactly one candidate, whatever follows the closing quote.
  if (!line.empty() && line[0] == u'"') {
    std::u16string name;
    read_program_name(line, Splitter::kShell, name);
    return {name};
  }
  std::vector<std::u16string> heads;
  // A prefix is taken only at the first blank of each run. For "a b  c ", this gives "a", "a b"
  // and "a b  c".
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (is_blank(line[i]) && !is_blank(line[i - 1])) heads.emplace_back(line.substr(0, i));
  }
  const auto end = line.find_last_not_of(u" \t");
  // This avoids adding the whole line twice. In the example above, "a b  c" already ends at end +
  // 1 == 6, so it is not added again. A line of blanks alone yields no candidates.
  if (end != std::u16string_view::npos && (heads.empty() || heads.back().size() != end + 1)) {
    heads.emplace_back(line.substr(0, end + 1));
  }
  return heads;
}

std::vector<std::u16string> file_name_candidates(std::u16string_view name) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // The extension is looked for only after the last separator or a drive colon. So "dir.d/tool"
    // gives {"dir.d/tool.exe", "dir.d/tool"}.
    if (is_separator(name[i]) || (i == 1 && name[i] == u':')) start = i + 1;
  }
  if (name.substr(start).find(u'.') != std::u16string_view::npos) return {std::u16string(name)};
  return {std::u16string(name) + u".exe", std::u16string(name)};
}

bool has_folder_part(std::u16string_view name) {
  for (char16_t c : name) {
    if (is_separator(c)) return true;
  }
  // A drive form with no separator, such as "C:x", also counts as a folder part.
  return name.size() >= 2 && name[1] == u':';
}

std::string find_program(std::u16string_view command_line, DWORD& error, std::u16string& named_as) {
  bool first = true;
  for (const auto& head : head_candidates(command_line)) {
    DWORD head_error = ERROR_FILE_NOT_FOUND;
    std::string path = find_one(head, head_error, named_as);
    if (!path.empty()) return path;
    // The shortest head is the first one tried.
    if (first) error = head_error;  // the failure reported is the shortest head's
    first = false;
  }
  // This still holds only when head_candidates returned nothing.
  if (first) error = ERROR_FILE_NOT_FOUND;
  return {};
}

std::string find_named_program(std::u16string_view name, DWORD& error, std::u16string& named_as) {
  // An empty name is refused before any translation is attempted.
  if (name.empty()) {
    error = ERROR_PATH_NOT_FOUND;
    return {};
  }
  std::string path = find_at_path(name, error);
  if (!path.empty()) named_as = full_path_name(name, current_windows_folder());
  return path;
}

}  // namespace winlayer
