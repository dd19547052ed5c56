// INI parsing and the machine profile built from it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <optional>
#include <string>

#include "profile.h"
#include "winlayer/types.h"

namespace {

// Section and key names come in mixed case. The wow64 value has a comment after blanks. The
// password holds ';' and '#' with no blank before them, so both stay in the value. Each share is a
// section named "share:" plus its root, and the second share has no user.
constexpr const char* kProfile = R"(; a machine
[System]
wow64 = false      ; a 32-bit Windows
program_files = D:\Programs
Trace = /tmp/trace.log
[drives]
c = /srv/drive-c
D = /srv/drive-d
[share:\\fileserver\deploy]
path = /srv/deploy
user = admin
password = se;cret#1
[share:\\fileserver\public]
path = /srv/public
)";

// Sections and keys are looked up ignoring case. get's third argument is returned when the key or
// the whole section is missing.
TEST(IniFile, ReadsSectionsAndKeysWithoutRegardToCase) {
  const auto ini = winlayer::IniFile::parse(kProfile);
  EXPECT_EQ(ini.get("system", "WOW64"), "false");
  EXPECT_EQ(ini.get("SYSTEM", "trace"), "/tmp/trace.log");
  EXPECT_EQ(ini.get("system", "missing", "fallback"), "fallback");
  EXPECT_EQ(ini.get("nosection", "x", "f"), "f");
  EXPECT_FALSE(ini.has("system", "windows"));
}

// "se;cret#1" stays whole, while "false      ; a 32-bit Windows" is cut at the comment, with the
// blanks before it trimmed.
TEST(IniFile, CommentsNeedABlankBeforeThemInsideAValue) {
  const auto ini = winlayer::IniFile::parse(kProfile);
  EXPECT_EQ(ini.get("share:\\\\fileserver\\deploy", "password"), "se;cret#1");
  EXPECT_EQ(ini.get("system", "wow64"), "false");
}

// Keys not in the file take defaults: windows becomes C:\Windows, and has_iswow64process is true.
// The logon session is the profile path plus ".logon-" and the effective uid, one per user. Shares
// keep their file order, and a share without a user key has an empty user.
TEST(Profile, TakesEveryKeyAndDefaultsTheRest) {
  const auto p = winlayer::Profile::from_ini(winlayer::IniFile::parse(kProfile), "/x/machine.ini");
  EXPECT_FALSE(p.wow64);
  EXPECT_TRUE(p.has_iswow64process);
  EXPECT_EQ(p.program_files, "D:\\Programs");
  EXPECT_EQ(p.windows, "C:\\Windows");
  EXPECT_EQ(p.trace_path, "/tmp/trace.log");
  EXPECT_EQ(p.logon_session, "/x/machine.ini.logon-" + std::to_string(::geteuid()));  // each user's own
  EXPECT_EQ(p.drives.at('C'), "/srv/drive-c");
  EXPECT_EQ(p.drives.at('D'), "/srv/drive-d");
  ASSERT_EQ(p.shares.size(), 2u);
  EXPECT_EQ(p.shares[0].unc, "\\\\fileserver\\deploy");
  EXPECT_EQ(p.shares[0].user, "admin");
  EXPECT_TRUE(p.shares[1].user.empty());
}

// With no file and no path, the machine is 64-bit with "Program Files (x86)". Its only drive is C,
// in HOME's .local/share, and it is flagged as the layer's own. The logon session lies in /tmp,
// keyed by the effective uid. The environment supplies only HOME.
TEST(Profile, WithoutAFileDescribesTheDefaultMachine) {
  const auto p = winlayer::Profile::from_ini(winlayer::IniFile{}, "", [](const char* name) {
    return std::string(name) == "HOME" ? "/home/user" : nullptr;
  });
  EXPECT_TRUE(p.wow64);
  EXPECT_EQ(p.program_files, "C:\\Program Files (x86)");
  EXPECT_EQ(p.windows, "C:\\Windows");
  EXPECT_EQ(p.drives, (std::map<char, std::string>{{'C', "/home/user/.local/share/winlayer/drive-c"}}));
  EXPECT_TRUE(p.default_drive_c);
  EXPECT_EQ(p.logon_session, "/tmp/winlayer-logon-" + std::to_string(::geteuid()));
  EXPECT_FALSE(p.system_folder.empty());
}

// Once the profile maps C itself, the drive is not flagged as the layer's default.
TEST(Profile, AMappedDriveCIsNotTheLayersOwn) {
  const auto p = winlayer::Profile::from_ini(winlayer::IniFile::parse(kProfile), "/x/machine.ini");
  EXPECT_FALSE(p.default_drive_c);
}

struct ProgramFilesCase {
  const char* system_keys;
  const char* program_files;
};

// Without a program_files key, the folder follows wow64: missing or true gives "(x86)", false
// gives plain "Program Files". An explicit key wins over both.
TEST(Profile, TheDefaultProgramFilesFollowsWow64) {
  const ProgramFilesCase cases[] = {
      {"", "C:\\Program Files (x86)"},
      {"wow64 = true\n", "C:\\Program Files (x86)"},
      {"wow64 = false\n", "C:\\Program Files"},
      {"wow64 = false\nprogram_files = E:\\Apps\n", "E:\\Apps"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.system_keys);
    const auto ini = winlayer::IniFile::parse(std::string("[system]\n") + c.system_keys);
    EXPECT_EQ(winlayer::Profile::from_ini(ini, "/x/machine.ini").program_files, c.program_files);
  }
}

struct NumberCase {
  const char* text;
  std::optional<unsigned long> value;
};

// Leading zeros still mean decimal, so "010" is 10. Only "0x" or "0X" switches to hexadecimal.
// Signs, blanks, suffixes, exponents, empty text and values too large for unsigned long all give
// nullopt.
TEST(ParseNumber, DecimalOrHexadecimalAfter0xAndNothingElse) {
  const NumberCase cases[] = {
      {"1920", 1920},
      {"010", 10},
      {"0", 0},
      {"0x0409", 0x0409},
      {"0X7c0C", 0x7C0C},
      {"0x0", 0},
      {"", std::nullopt},
      {"0x", std::nullopt},
      {"0x12g", std::nullopt},
      {"12a", std::nullopt},
      {"1024px", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {" 5", std::nullopt},
      {"1 024", std::nullopt},
      {"1e3", std::nullopt},
      {"german", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"0x1ffffffffffffffffffff", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(winlayer::parse_number(c.text), c.value);
  }
}

struct ScreenCase {
  const char* keys;
  int width;
  int height;
};

// Each size falls back to its own default when it is zero, negative, not a number or above the int
// range. "0800" reads as 800 and "0x300" as 768. 2147483647 fits an int and is kept, but
// 2147483648 does not, so the height becomes 1080.
TEST(Profile, ScreenSizeIsAPositiveNumberElseTheDefault) {
  const ScreenCase cases[] = {
      {"", 1920, 1080},
      {"width = 1024\nheight = 768\n", 1024, 768},
      {"width = 0800\nheight = 0x300\n", 800, 768},
      {"width = 0\nheight = -768\n", 1920, 1080},
      {"width = wide\nheight = 768px\n", 1920, 1080},
      {"width = 2147483647\nheight = 2147483648\n", 2147483647, 1080},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const auto p = winlayer::Profile::from_ini(winlayer::IniFile::parse(std::string("[screen]\n") + c.keys), "");
    EXPECT_EQ(p.screen_width, c.width);
    EXPECT_EQ(p.screen_height, c.height);
  }
}

struct LanguageCase {
  const char* keys;
  WORD ui;
  WORD system;
  WORD user;
};

// The default is 0x0409. A user_locale that is missing or invalid follows system_language:
// "english" gives 0x0407. 0 is a valid ui_language. "1031" is 0x0407 and "01036" is 0x040C, both
// decimal. 0x10000 is above a WORD, so it falls back, and user_locale follows it to 0x0409.
TEST(Profile, LanguagesAreIdentifiersUpTo0xFFFFElseTheDefault) {
  const LanguageCase cases[] = {
      {"", 0x0409, 0x0409, 0x0409},
      {"ui_language = 0x0809\nsystem_language = 0x0407\nuser_locale = 0x040C\n", 0x0809, 0x0407, 0x040C},
      {"ui_language = 0\nsystem_language = 0x0407\n", 0, 0x0407, 0x0407},
      {"ui_language = 1031\nsystem_language = 01036\n", 0x0407, 0x040C, 0x040C},
      {"ui_language = 0xFFFF\nsystem_language = 0x10000\n", 0xFFFF, 0x0409, 0x0409},
      {"system_language = 0x0407\nuser_locale = english\n", 0x0409, 0x0407, 0x0407},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const auto p = winlayer::Profile::from_ini(winlayer::IniFile::parse(std::string("[locale]\n") + c.keys), "");
    EXPECT_EQ(p.ui_language, c.ui);
    EXPECT_EQ(p.system_language, c.system);
    EXPECT_EQ(p.user_locale, c.user);
  }
}

// Association keys come out lower-cased (".TXT" becomes ".txt", "Folder" becomes "folder"), with
// values cut at the comment. The section "FOLDERS" is found ignoring case, and AppData keeps its
// spelling.
TEST(Profile, FileTypesAndTheApplicationDataFolderAreReadAsWritten) {
  const auto p = winlayer::Profile::from_ini(winlayer::IniFile::parse("[Associations]\n"
                                                                      ".TXT = Z:\\bin\\viewer  ; text\n"
                                                                      "Folder = Z:\\bin\\browser\n"
                                                                      "[FOLDERS]\n"
                                                                      "AppData = D:\\Profiles\\Tom\n"),
                                             "");
  EXPECT_EQ(p.associations,
            (std::map<std::string, std::string>{{".txt", "Z:\\bin\\viewer"}, {"folder", "Z:\\bin\\browser"}}));
  EXPECT_EQ(p.appdata, "D:\\Profiles\\Tom");
}

struct DriveCCase {
  const char* profile_path;
  const char* xdg_data_home;
  const char* home;
  std::string folder;
};

// With a profile path, drive C lies beside the profile with ".drive-c" appended. Without one it
// goes into XDG_DATA_HOME/winlayer, but only when that is absolute; a relative value falls through
// to HOME/.local/share. With neither variable it becomes a folder in /tmp named after the uid.
TEST(DefaultDriveC, LiesBesideTheProfileElseInTheUsersDataFolder) {
  const DriveCCase cases[] = {
      {"/x/machine.ini", "/data", "/home/user", "/x/machine.ini.drive-c"},
      {"", "/data", "/home/user", "/data/winlayer/drive-c"},
      {"", nullptr, "/home/user", "/home/user/.local/share/winlayer/drive-c"},
      {"", "relative/data", "/home/user", "/home/user/.local/share/winlayer/drive-c"},
      {"", nullptr, nullptr, "/tmp/winlayer-drive-c-" + std::to_string(::getuid())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const winlayer::Environment environment = [&c](const char* name) {
      return std::string(name) == "XDG_DATA_HOME" ? c.xdg_data_home : std::string(name) == "HOME" ? c.home : nullptr;
    };
    EXPECT_EQ(winlayer::default_drive_c_folder(c.profile_path, environment), c.folder);
  }
}

struct TempFolderCase {
  const char* xdg_cache_home;
  const char* home;
  std::string folder;
};

// An absolute XDG_CACHE_HOME gives its winlayer/temp. A relative or missing one falls to
// HOME/.cache/winlayer/temp. With both empty or unset, the folder is /tmp/winlayer-temp- plus the
// effective uid.
TEST(DefaultTempFolder, LiesInTheUsersCacheFolderElseInAFolderOfTheirUidInTmp) {
  const TempFolderCase cases[] = {
      {"/cache", "/home/user", "/cache/winlayer/temp"},
      {nullptr, "/home/user", "/home/user/.cache/winlayer/temp"},
      {"relative/cache", "/home/user", "/home/user/.cache/winlayer/temp"},
      {"", "", "/tmp/winlayer-temp-" + std::to_string(::geteuid())},
      {nullptr, nullptr, "/tmp/winlayer-temp-" + std::to_string(::geteuid())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const winlayer::Environment environment = [&c](const char* name) {
      return std::string(name) == "XDG_CACHE_HOME" ? c.xdg_cache_home : std::string(name) == "HOME" ? c.home : nullptr;
    };
    EXPECT_EQ(winlayer::default_temp_folder(environment), c.folder);
  }
}

struct ShareCase {
  const char* root;
  const char* found;  // the share's folder, or null: error
  DWORD error;
};

// Server and share name match ignoring case. A known server with an unknown share gives
// ERROR_BAD_NET_NAME, and an unknown server gives ERROR_BAD_NETPATH, each with a null result.
TEST(Profile, FindsSharesByServerAndNameWithoutRegardToCase) {
  const auto p = winlayer::Profile::from_ini(winlayer::IniFile::parse(kProfile), "/x/machine.ini");
  const ShareCase cases[] = {
      {"\\\\fileserver\\deploy", "/srv/deploy", 0},
      {"\\\\FILESERVER\\Public", "/srv/public", 0},
      {"\\\\fileserver\\other", nullptr, ERROR_BAD_NET_NAME},
      {"\\\\elsewhere\\deploy", nullptr, ERROR_BAD_NETPATH},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root);
    DWORD error = 0;
    const winlayer::Share* share = p.find_share(c.root, error);
    if (c.found != nullptr) {
      ASSERT_NE(share, nullptr);
      EXPECT_EQ(share->linux_path, c.found);
    } else {
      EXPECT_EQ(share, nullptr);
      EXPECT_EQ(error, c.error);
    }
  }
}

}  // namespace
