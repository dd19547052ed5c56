// Full paths and path translation between Windows and Linux.
#include "paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "errors.h"
#include "logon_session.h"
#include "private_folder.h"
#include "profile.h"
#include "text.h"
#include "unique_dir.h"
#include "winlayer/kernel.h"

namespace winlayer {
namespace {

// Both slash kinds separate, so "C:/a" and "C:\a" take the same paths through every helper below.
template <class Char>
bool is_separator(Char c) {
  return c == Char('\\') || c == Char('/');
}

// Any two leading separators count, so "\\?\" and "//server" are treated as shares here.
template <class Char>
bool is_unc(std::basic_string_view<Char> path) {
  return path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]);
}

template <class Char>
bool has_drive(std::basic_string_view<Char> path) {
  // The emptiness check guards the index; a one-character path then fails the size test.
  const Char letter = path.empty() ? Char(0) : ascii_upper(path[0]);
  return path.size() >= 2 && path[1] == Char(':') && letter >= Char('A') && letter <= Char('Z');
}

// Where the root of a full path ends: after "C:", or after "\\server\share".
template <class Char>
std::size_t root_length(std::basic_string_view<Char> full) {
  // Anything not a share is assumed to start with a drive, so callers pass full paths only.
  if (!is_unc(full)) return 2;
  // For "\\srv\share\a", i stops at the backslash after "srv" (5), steps past it (6), then stops
  // before "\a" (11), so the root is "\\srv\share"; for "\\srv" it is the whole text.
  std::size_t i = 2;
  while (i < full.size() && !is_separator(full[i])) ++i;
  if (i < full.size()) ++i;
  while (i < full.size() && !is_separator(full[i])) ++i;
  return i;
}

// The components below a root with "." and ".." resolved, never above the
// root. With trim_names, a component ending in one period loses it, and the
// last one, when no separator follows it, every trailing period and blank.
template <class Char>
std::vector<std::basic_string_view<Char>> resolved_components(std::basic_string_view<Char> rest, bool trim_names) {
  std::vector<std::basic_string_view<Char>> parts;
  // The loop runs to i == size so the last component is flushed; i > start drops the empty pieces
  // from doubled separators.
  for (std::size_t start = 0, i = 0; i <= rest.size(); ++i) {
    if (i < rest.size() && !is_separator(rest[i])) continue;
    if (i > start) parts.push_back(rest.substr(start, i - start));
    start = i + 1;
  }
  // True when no separator ends the text; only then is the last component a name whose trailing
  // periods and blanks go.
  const bool open_end = rest.empty() || !is_separator(rest.back());
  // NUL-terminated so find_last_not_of reads it as a C string of '.' and ' '.
  const Char dots[] = {Char('.'), Char(' '), Char(0)};
  std::vector<std::basic_string_view<Char>> kept;
  for (std::size_t n = 0; n < parts.size(); ++n) {
    auto part = parts[n];
    if (part.size() == 1 && part[0] == Char('.')) continue;
    if (part.size() == 2 && part[0] == Char('.') && part[1] == Char('.')) {
      // A ".." with nothing kept is dropped, which is what keeps the result from climbing above
      // the root.
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    if (trim_names && n + 1 == parts.size() && open_end) {
      // For example, "b.txt. ." becomes "b.txt", and "..." becomes empty and is dropped below.
      part = part.substr(0, part.find_last_not_of(dots) + 1);  // npos + 1 is 0
    } else if (trim_names && part.size() >= 2 && part.back() == Char('.') && part[part.size() - 2] != Char('.')) {
      part.remove_suffix(1);
    }
    if (!part.empty()) kept.push_back(part);
  }
  return kept;
}

// The path joined to the current folder, before its components resolve.
std::u16string absolute_form(std::u16string_view path, std::u16string_view current) {
  if (is_full_path(path)) return std::u16string(path);
  if (has_drive(path)) {
    // "C:x" with current "C:\w" gives "C:\w\x"; with current "D:\w" it gives "C:\x", and a bare
    // "C:" on another drive gives "C:\".
    const bool current_drive = has_drive(current) && ascii_upper(current[0]) == ascii_upper(path[0]);
    const std::u16string folder(current_drive ? current : path.substr(0, 2));
    return path.size() == 2 && current_drive ? folder : folder + u"\\" + std::u16string(path.substr(2));
  }
  if (!path.empty() && is_separator(path[0])) {
    // A path rooted without a drive takes the current folder's root: "\x" under "C:\w" gives
    // "C:\x", under "\\s\sh\w" gives "\\s\sh\x".
    return std::u16string(current.substr(0, root_length(current))) + std::u16string(path);
  }
  // A doubled backslash, when current already ends in one, collapses when the components resolve.
  return std::u16string(current) + u"\\" + std::u16string(path);
}

std::string strip_trailing_slash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// The Linux folder below a root and the rest of the path, a trailing separator kept.
std::string join_below(const std::string& root, std::string_view rest) {
  std::string out = root;
  // Components are resolved again but not trimmed, so ".." still cannot climb above the drive or
  // share folder.
  for (const auto part : resolved_components(rest, /*trim_names=*/false)) {
    if (out.empty() || out.back() != '/') out += '/';
    out += part;
  }
  // Reached only with an empty root and no components.
  if (out.empty()) return "/";
  // For root "/home/u/c" and rest "\a\..\b\", the result is "/home/u/c/b/"; the kept slash makes a
  // file of that name not found.
  if (!rest.empty() && is_separator(rest.back()) && out.back() != '/') out += '/';
  return out;
}

bool translate_unc(std::string_view path, const PathRules& rules, std::string& linux_path, DWORD& error) {
  const std::size_t root_end = root_length(path);
  const std::size_t server_end = path.find_first_of("\\/", 2);
  // Index 2 is an empty server ("\\\x"); npos is a server with no share after it ("\\srv").
  if (server_end == 2 || server_end == std::string_view::npos) {
    error = ERROR_BAD_NETPATH;
    return false;
  }
  // An empty share name, as in "\\srv\" or "\\srv\\x", leaves the root just past the server's
  // separator.
  if (root_end == server_end + 1) {
    error = ERROR_BAD_NET_NAME;
    return false;
  }
  // The root is rebuilt with backslashes, so "//srv/share" is looked up as "\\srv\share".
  const std::string root = "\\\\" + std::string(path.substr(2, server_end - 2)) + "\\" +
                           std::string(path.substr(server_end + 1, root_end - server_end - 1));
  std::string folder;
  // Without a resolver the call fails and leaves error as the caller set it.
  if (!rules.shares || !rules.shares(root, folder, error)) return false;
  linux_path = join_below(strip_trailing_slash(folder), path.substr(root_end));
  return true;
}

bool resolve_profile_share(std::string_view unc_root, std::string& folder, DWORD& error) {
  // find_share sets error when it returns null.
  const Share* share = profile().find_share(unc_root, error);
  if (share == nullptr) return false;
  // A share bound to a user is reached only when this logon session holds a connection to it.
  if (!share->user.empty() && !logon_session_has_connection(share->unc)) {
    error = ERROR_ACCESS_DENIED;
    return false;
  }
  folder = share->linux_path;
  return true;
}

const PathRules& profile_rules() {
  // Built once, on first use, from the profile's drive map at that moment.
  static const PathRules rules{profile().drives, resolve_profile_share};
  return rules;
}

// The layer's own drive C: exists from its first use on, a folder of the user's
// own; false with errno set (EACCES) when what has its name is not.
bool make_default_drive_c() {
  // Only success is remembered, so a failed attempt is retried on the next call; concurrent first
  // calls may both run make, which accepts a folder that already exists.
  static std::atomic<bool> made{false};
  if (made) return true;
  // at() throws when the profile maps no C.
  made = PrivateFolder::make(profile().drives.at('C')).valid();
  return made;
}

}  // namespace

std::u16string full_path_name(std::u16string_view path, std::u16string_view current_folder) {
  // Such paths are neither joined nor resolved, so "\\?\C:\a\..\b" stays as written.
  if (path.substr(0, 4) == u"\\\\?\\") return std::u16string(path);
  const std::u16string whole = absolute_form(path, current_folder);
  const std::u16string_view view(whole);
  const std::size_t root_end = root_length(view);
  std::u16string out(view.substr(0, root_end));
  // Only a share root can hold slashes here, since a drive root is two characters.
  for (auto& c : out) {
    if (c == u'/') c = u'\\';
  }
  const std::u16string_view rest = view.substr(root_end);
  const auto parts = resolved_components(rest, /*trim_names=*/true);
  for (const auto part : parts) (out += u'\\') += part;
  // For "C:\a\..\b.\", the components are "b" after "a" is popped and the single period trimmed,
  // and the kept trailing separator gives "C:\b\"; "C:\.." gives "C:\", while a share root gets no
  // backslash added.
  const bool drive_root = parts.empty() && !is_unc(view);
  if (drive_root || (!rest.empty() && is_separator(rest.back()))) out += u'\\';
  return out;
}

bool is_full_path(std::u16string_view path) {
  return is_unc(path) || (has_drive(path) && path.size() > 2 && is_separator(path[2]));
}

bool has_forbidden_name_character(std::u16string_view path) {
  // The prefix's '?' and the drive's colon would otherwise count as forbidden.
  if (path.substr(0, 4) == u"\\\\?\\") path.remove_prefix(4);
  if (has_drive(path)) path.remove_prefix(2);
  return std::any_of(path.begin(), path.end(), [](char16_t c) {
    return c < u' ' || std::u16string_view(u"<>:\"|?*").find(c) != std::u16string_view::npos;
  });
}

bool translate_windows_path(std::string_view path, const PathRules& rules, std::string& linux_path,
                            DWORD& error) {
  if (path.substr(0, 8) == "\\\\?\\UNC\\") {
    // "\\?\UNC\srv\share\x" is translated as "\\srv\share\x".
    return translate_unc("\\\\" + std::string(path.substr(8)), rules, linux_path, error);
  }
  if (path.substr(0, 4) == "\\\\?\\") path.remove_prefix(4);
  if (is_unc(path)) return translate_unc(path, rules, linux_path, error);
  // Relative and drive-less rooted paths fail, since full_path_name gives a drive or share to
  // every path it forms.
  if (!has_drive(path)) {
    error = ERROR_PATH_NOT_FOUND;
    return false;
  }
  const char letter = ascii_upper(path[0]);
  std::string root;
  // Z: is the Linux root whatever the map holds.
  if (letter == 'Z') {
    root = "/";
  } else if (const auto it = rules.drives.find(letter); it != rules.drives.end()) {
    root = strip_trailing_slash(it->second);
  } else {
    error = ERROR_PATH_NOT_FOUND;
    return false;
  }
  linux_path = join_below(root, path.substr(2));
  return true;
}

std::string windows_form_of(std::string_view linux_path, const std::map<char, std::string>& drives) {
  char best_letter = 'Z';
  std::size_t best_length = 0;
  for (const auto& [letter, folder_raw] : drives) {
    const std::string folder = strip_trailing_slash(folder_raw);
    // The longer folder wins, and the folder must be a prefix of the path.
    if (folder.size() <= best_length || linux_path.substr(0, folder.size()) != folder) continue;
    // The prefix must end at a component, so "/home/u/c2" does not lie in the drive whose folder
    // is "/home/u/c".
    if (linux_path.size() > folder.size() && linux_path[folder.size()] != '/') continue;
    best_letter = letter;
    best_length = folder.size();
  }
  // With C: mapped to "/home/u/c/", "/home/u/c/x/y" gives "C:\x\y" and "/home/u/c" gives "C:\";
  // "/etc" keeps its whole path and gives "Z:\etc".
  std::string rest(linux_path.substr(best_letter == 'Z' ? 0 : best_length));
  for (auto& c : rest) {
    if (c == '/') c = '\\';
  }
  if (rest.empty() || rest[0] != '\\') rest.insert(rest.begin(), '\\');
  return std::string(1, best_letter) + ":" + rest;
}

std::string match_existing_case(const std::string& linux_path) {
  const bool absolute = !linux_path.empty() && linux_path[0] == '/';
  std::string resolved = absolute ? "/" : "";
  struct stat st {};
  // ".." resolves by text, not through links on disk.
  for (const auto part : resolved_components(std::string_view(linux_path), /*trim_names=*/false)) {
    // A relative path's first component is looked up in the current folder.
    const std::string base = resolved.empty() ? "." : resolved;
    const std::string prefix = resolved + (resolved.empty() || resolved.back() == '/' ? "" : "/");
    std::string candidate = prefix + std::string(part);
    // A name that exists as written, even a dangling link, is kept; otherwise the first entry
    // equal without regard to case replaces it, and with no match the name stays as written.
    if (::lstat(candidate.c_str(), &st) != 0) {
      UniqueDir dir(base);
      while (const dirent* entry = dir.next()) {
        if (equal_ignoring_case_utf8(entry->d_name, part)) {
          candidate = prefix + entry->d_name;
          break;
        }
      }
    }
    resolved = candidate;
  }
  // A relative path that resolves to no components is returned unchanged.
  if (resolved.empty()) return linux_path;
  if (linux_path.back() == '/' && resolved.back() != '/') resolved += '/';
  return resolved;
}

std::u16string current_windows_folder() {
  char cwd[4096];
  // A current folder that cannot be read, for example one longer than the buffer, is taken as "/",
  // that is "Z:\".
  return to_windows_path(::getcwd(cwd, sizeof cwd) != nullptr ? cwd : "/");
}

bool to_linux_path(std::u16string_view windows_path, std::string& linux_path) {
  if (windows_path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  // The text as given: resolving ".." drops the names before it, and a caller
  // may build a command line from that text. The full path adds the current
  // folder's names.
  const std::u16string full = full_path_name(windows_path, current_windows_folder());
  // Both texts are checked: the given one before ".." can drop a bad name, the full one for the
  // current folder's names.
  if (has_forbidden_name_character(windows_path) || has_forbidden_name_character(full)) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  DWORD error = ERROR_SUCCESS;
  std::string translated;
  if (!translate_windows_path(utf16_to_utf8(full), profile_rules(), translated, error)) {
    SetLastError(error);
    return false;
  }
  // The layer's own C: folder is made before case matching, so the lookup below finds it; errno
  // from the failed making becomes the last error.
  if (profile().default_drive_c && has_drive(std::u16string_view(full)) && ascii_upper(full[0]) == u'C' &&
      !make_default_drive_c()) {
    set_error_from_errno(profile().drives.at('C'));
    return false;
  }
  linux_path = match_existing_case(translated);
  return true;
}

bool to_linux_path(std::string_view windows_path_utf8, std::string& linux_path) {
  // Converts to UTF-16 and runs the same checks.
  return to_linux_path(utf8_to_utf16(windows_path_utf8), linux_path);
}

std::u16string to_windows_path(const std::string& linux_path) {
  return utf8_to_utf16(windows_form_of(linux_path, profile().drives));
}

}  // namespace winlayer
