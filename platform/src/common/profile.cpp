// INI parsing and the machine profile.
#include "profile.h"

#include "text.h"

#include <pwd.h>
#include <unistd.h>

#include <charconv>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#ifndef WINLAYER_DEFAULT_SYSTEM_DIR
// The Linux folder taken for the [system] section's "system" key when the profile gives none; a
// build may define its own before this point.
#define WINLAYER_DEFAULT_SYSTEM_DIR "/usr/lib/winlayer"
#endif

namespace winlayer {
namespace {

// Blanks, tabs, CR and LF are cut from both ends, so "  a b \r" gives "a b"; a view of only these
// gives an empty view.
std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// A comment starts at ';' or '#' at the line's start or after a blank.
std::string_view strip_comment(std::string_view line) {
  // "x = 1 ;note" is cut at the ';' that follows a blank, giving "x = 1 ", while "a#b" stays whole
  // because its '#' follows a letter.
  for (std::size_t i = 0; i < line.size(); ++i) {
    if ((line[i] == ';' || line[i] == '#') && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
      return line.substr(0, i);
    }
  }
  return line;
}

// The profile's number under key when it lies in [low, high]; else fallback.
template <class Number>
Number number_in(const IniFile& ini, std::string_view section, std::string_view key, unsigned long low,
                 unsigned long high, Number fallback) {
  // The range is checked on the unsigned long before the cast, so a width of 0 or a language of
  // 0x10000 keeps the fallback rather than wrapping in the narrower Number; a missing key gives
  // empty text, which parse_number rejects.
  const std::optional<unsigned long> value = parse_number(ini.get(section, key));
  return value && *value >= low && *value <= high ? static_cast<Number>(*value) : fallback;
}

std::string user_name() {
  // getpwuid returns null when the real uid has no account entry; the name is then "User".
  const passwd* account = ::getpwuid(::getuid());
  return account != nullptr ? account->pw_name : "User";
}

std::string read_file(const std::string& path) {
  // A file that cannot be opened yields empty text, which parses as a profile with no sections, so
  // every key takes its default.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// Each line is cut at its newline, stripped of comments and then trimmed. A later "key = value" in
// the same section replaces an earlier one.
IniFile IniFile::parse(std::string_view text) {
  IniFile ini;
  Section* current = nullptr;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = trim(strip_comment(text.substr(0, end)));
    // A last line without a newline empties text, which ends the loop.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']') {
      // A repeated section name makes a second entry; find and get reach only the first, though
      // sections() lists both.
      ini.sections_.push_back({std::string(trim(line.substr(1, line.size() - 2))), {}});
      // The pointer is taken after push_back, since a push may move every element; current is used
      // only until the next push.
      current = &ini.sections_.back();
      continue;
    }
    const auto eq = line.find('=');
    // Lines before any section, and lines with no '=', are dropped. The split is at the first '=',
    // so "a=b=c" gives key "a" and value "b=c".
    if (eq == std::string_view::npos || current == nullptr) continue;
    current->values[ascii_lower(trim(line.substr(0, eq)))] = std::string(trim(line.substr(eq + 1)));
  }
  return ini;
}

const IniFile::Section* IniFile::find(std::string_view section) const {
  // The search is linear and ignores case; the first section whose name matches is returned.
  const std::string wanted = ascii_lower(section);
  for (const auto& s : sections_) {
    if (ascii_lower(s.name) == wanted) return &s;
  }
  return nullptr;
}

std::string IniFile::get(std::string_view section, std::string_view key, std::string_view fallback) const {
  const Section* s = find(section);
  if (s == nullptr) return std::string(fallback);
  const auto it = s->values.find(ascii_lower(key));
  return it == s->values.end() ? std::string(fallback) : it->second;
}

bool IniFile::has(std::string_view section, std::string_view key) const {
  const Section* s = find(section);
  return s != nullptr && s->values.count(ascii_lower(key)) != 0;
}

std::map<std::string, std::string> IniFile::values(std::string_view section) const {
  const Section* s = find(section);
  return s == nullptr ? std::map<std::string, std::string>() : s->values;
}

std::vector<std::string> IniFile::sections() const {
  std::vector<std::string> names;
  for (const auto& s : sections_) names.push_back(s.name);
  return names;
}

bool parse_bool(std::string_view text, bool fallback) {
  const std::string v = ascii_lower(text);
  if (v == "true" || v == "1" || v == "yes") return true;
  if (v == "false" || v == "0" || v == "no") return false;
  return fallback;
}

std::optional<unsigned long> parse_number(std::string_view text) {
  int base = 10;
  // "0x" alone is not taken as hexadecimal; decimal parsing then stops at the 'x', and the stop
  // check rejects it. "0x1F" gives 31.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  const char* const end = text.data() + text.size();
  unsigned long value = 0;
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  // Empty text, a non-digit or a value beyond unsigned long gives nullopt.
  if (error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

namespace {

// A folder that the environment names with an absolute path; empty otherwise.
std::string folder_variable(const Environment& environment, const char* name) {
  // An empty Environment counts as one that has no variables.
  const char* value = environment ? environment(name) : nullptr;
  return value != nullptr && *value == '/' ? std::string(value) : std::string();
}

}  // namespace

std::string default_drive_c_folder(std::string_view profile_path, const Environment& environment) {
  // A profile at "/etc/m.ini" gives "/etc/m.ini.drive-c".
  if (!profile_path.empty()) return std::string(profile_path) + ".drive-c";
  if (const std::string data = folder_variable(environment, "XDG_DATA_HOME"); !data.empty()) {
    return data + "/winlayer/drive-c";
  }
  if (const std::string home = folder_variable(environment, "HOME"); !home.empty()) {
    return home + "/.local/share/winlayer/drive-c";
  }
  return "/tmp/winlayer-drive-c-" + std::to_string(::getuid());
}

std::string default_logon_session(std::string_view profile_path) {
  const std::string user = std::to_string(::geteuid());
  return profile_path.empty() ? "/tmp/winlayer-logon-" + user : std::string(profile_path) + ".logon-" + user;
}

std::string default_temp_folder(const Environment& environment) {
  if (const std::string cache = folder_variable(environment, "XDG_CACHE_HOME"); !cache.empty()) {
    return cache + "/winlayer/temp";
  }
  if (const std::string home = folder_variable(environment, "HOME"); !home.empty()) {
    return home + "/.cache/winlayer/temp";
  }
  return "/tmp/winlayer-temp-" + std::to_string(::geteuid());
}

Profile Profile::from_ini(const IniFile& ini, std::string_view profile_path, const Environment& environment) {
  Profile p;
  // wow64 is read first because the default of program_files depends on it.
  p.wow64 = parse_bool(ini.get("system", "wow64"), p.wow64);
  p.has_iswow64process = parse_bool(ini.get("system", "iswow64process"), p.has_iswow64process);
  p.program_files = ini.get("system", "program_files", p.wow64 ? "C:\\Program Files (x86)" : "C:\\Program Files");
  p.windows = ini.get("system", "windows", p.windows);
  p.system_folder = ini.get("system", "system", WINLAYER_DEFAULT_SYSTEM_DIR);
  p.trace_path = ini.get("system", "trace");
  p.logon_session = ini.get("system", "logon_session", default_logon_session(profile_path));
  p.screen_width = number_in(ini, "screen", "width", 1, INT_MAX, p.screen_width);
  p.screen_height = number_in(ini, "screen", "height", 1, INT_MAX, p.screen_height);
  p.ui_language = number_in(ini, "locale", "ui_language", 0, 0xFFFF, p.ui_language);
  p.system_language = number_in(ini, "locale", "system_language", 0, 0xFFFF, p.system_language);
  // The fallback is the system_language just read, so a profile that gives only system_language
  // 0x0407 also gets user_locale 0x0407.
  p.user_locale = number_in(ini, "locale", "user_locale", 0, 0xFFFF, p.system_language);
  p.appdata = ini.get("folders", "appdata", "C:\\Users\\" + user_name() + "\\AppData\\Roaming");
  p.associations = ini.values("associations");
  // Only the letters A to Y are read from [drives].
  for (char letter = 'A'; letter <= 'Y'; ++letter) {
    const std::string key(1, letter);
    if (ini.has("drives", key)) p.drives[letter] = ini.get("drives", key);
  }
  if (p.drives.count('C') == 0) {
    p.drives['C'] = default_drive_c_folder(profile_path, environment);
    // default_drive_c marks that C: was not named by the profile.
    p.default_drive_c = true;
  }
  for (const auto& name : ini.sections()) {
    // rfind at position 0 tests for the prefix, ignoring case. substr(6) keeps the rest as
    // written, so "[share:\\srv\docs]" gives the unc "\\srv\docs".
    if (ascii_lower(name).rfind("share:", 0) != 0) continue;
    p.shares.push_back({name.substr(6), ini.get(name, "path"), ini.get(name, "user"), ini.get(name, "password")});
  }
  return p;
}

const Share* Profile::find_share(std::string_view unc_root, DWORD& error) const {
  // server_of keeps everything up to the first backslash after position 2, so "\\srv\docs" gives
  // "\\srv". The error becomes ERROR_BAD_NET_NAME once any share of the same server is found.
  const auto server_of = [](std::string_view unc) { return unc.substr(0, unc.find('\\', 2)); };
  error = ERROR_BAD_NETPATH;
  for (const auto& share : shares) {
    if (!equal_ignoring_case_utf8(server_of(share.unc), server_of(unc_root))) continue;
    error = ERROR_BAD_NET_NAME;
    if (equal_ignoring_case_utf8(share.unc, unc_root)) return &share;
  }
  return nullptr;
}

const Profile& profile() {
  // A function-local static is initialized once, even with several threads. An unset or empty
  // WINLAYER_MACHINE gives the defaults and an empty profile path.
  static const Profile loaded = [] {
    const char* path = std::getenv("WINLAYER_MACHINE");
    const Environment environment = [](const char* name) { return static_cast<const char*>(std::getenv(name)); };
    if (path == nullptr || *path == '\0') return Profile::from_ini(IniFile{}, {}, environment);
    return Profile::from_ini(IniFile::parse(read_file(path)), path, environment);
  }();
  return loaded;
}

}  // namespace winlayer
