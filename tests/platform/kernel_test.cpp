// Kernel, shell and automation-string functions of the layer's core.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "case_name.h"
#include "folder_in_the_way.h"
#include "sandbox.h"
#include "temp_folder.h"
#include "windows_path.h"
#include "winlayer/winlayer.h"

namespace {

using ::operator<<;  // cases print by their label

// Sets or clears an environment variable for one test.
class ScopedEnv {
 public:
  // Remembers the variable's earlier value, if it had one, so that the destructor can put it back.
  // A null value unsets the variable, which is how the cases below say "not set". The name pointer
  // is kept as given rather than copied, so it must outlive the object; every name used here is a
  // string literal.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  // Restores the remembered value, or unsets the variable when it had none before, so each test
  // leaves the environment as it found it.
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The length comes from GetTempPathW's return value, which counts the characters without the NUL
// on success (GetTempPathA returns 12 for "Z:\tmp\run1\" further down).
std::u16string temp_path_w() {
  WCHAR buffer[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, buffer);
  return std::u16string(buffer, n);
}

// A null field leaves that variable unset for the case.
struct TempCase {
  const char* tmp;
  const char* temp;
  const char* tmpdir;
  const char16_t* expected;
};

class GetTempPath : public ::testing::TestWithParam<TempCase> {};

// Across the cases, TMP wins over TEMP, and TEMP wins over TMPDIR. An empty TMP counts as unset,
// so TEMP is used. Linux paths come back in their Z: form and Windows paths come back as given,
// each with exactly one trailing backslash: both "/tmp/run1" and "/tmp/run1/" give "Z:\tmp\run1\".
TEST_P(GetTempPath, FollowsTmpThenTempThenTmpdir) {
  ScopedEnv tmp("TMP", GetParam().tmp), temp("TEMP", GetParam().temp), tmpdir("TMPDIR", GetParam().tmpdir);
  EXPECT_EQ(temp_path_w(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, GetTempPath,
    ::testing::Values(TempCase{"/tmp/run1", "/other", "/x", u"Z:\\tmp\\run1\\"},
                      TempCase{"/tmp/run1/", nullptr, nullptr, u"Z:\\tmp\\run1\\"},
                      TempCase{nullptr, "C:\\Temp", "/x", u"C:\\Temp\\"},
                      TempCase{"", "D:\\T\\", nullptr, u"D:\\T\\"},
                      TempCase{nullptr, nullptr, "/var/tmp", u"Z:\\var\\tmp\\"}));

// Without TMP, TEMP and TMPDIR: the user's own folder below XDG_CACHE_HOME,
// which lies in the test's folder.
class OwnTempFolder : public ::testing::Test {
 protected:
  // The folder that is expected when none of the three variables is set: cache/winlayer/temp below
  // XDG_CACHE_HOME.
  std::string own() const { return root_.file("cache/winlayer/temp"); }

  ombrix_test::TempFolder root_;
  // Members are built in declaration order, so root_ exists before cache_ asks it for a path.
  // setenv copies the value, so the temporary string from file() can go away afterwards.
  ScopedEnv tmp_{"TMP", nullptr}, temp_{"TEMP", nullptr}, tmpdir_{"TMPDIR", nullptr};
  ScopedEnv cache_{"XDG_CACHE_HOME", root_.file("cache").c_str()};
};

// The first call has to create the folder: a real directory (lstat, so a link in that place would
// not pass), mode 0700 and owned by the effective user. The narrow form returns the same count as
// the wide one because the path is ASCII. The last call checks that the folder, now existing, is
// handed out again unchanged.
TEST_F(OwnTempFolder, IsAFolderOfTheUsersOwnMadeWhenMissing) {
  const std::u16string expected = ombrix_test::WindowsPath(own()) + u"\\";
  EXPECT_EQ(temp_path_w(), expected);
  struct stat status {};
  ASSERT_EQ(::lstat(own().c_str(), &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  EXPECT_EQ(status.st_mode & 07777, 0700u);
  EXPECT_EQ(status.st_uid, ::geteuid());
  char narrow[1000] = {};
  EXPECT_EQ(GetTempPathA(sizeof narrow, narrow), expected.size());
  EXPECT_EQ(narrow, ombrix_test::WindowsPathUtf8(own()) + "\\");
  EXPECT_EQ(temp_path_w(), expected);  // taken again as it stands
}

class RefusedOwnTempFolder : public OwnTempFolder,
                          public ::testing::WithParamInterface<ombrix_test::FolderInTheWay> {};

// Each case puts something else in the folder's place. Both forms must then fail with 0 and
// ERROR_ACCESS_DENIED and write nothing, which the '#' left in the first character shows. Cases
// that need another owner are skipped unless the test runs as root.
TEST_P(RefusedOwnTempFolder, IsNotHandedOut) {
  if (GetParam().needs_root && ::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  const std::string elsewhere = root_.file("elsewhere");
  ombrix_test::make_folder(elsewhere);
  // The parent is made first so that only the last name, temp itself, is in the way.
  ombrix_test::make_folder(root_.file("cache/winlayer"));
  GetParam().make(own(), elsewhere);
  WCHAR wide[MAX_PATH] = {u'#'};
  SetLastError(0);
  EXPECT_EQ(GetTempPathW(MAX_PATH, wide), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(wide[0], u'#');
  char narrow[1000] = {'#'};
  SetLastError(0);
  EXPECT_EQ(GetTempPathA(sizeof narrow, narrow), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(narrow[0], '#');
}

INSTANTIATE_TEST_SUITE_P(InThePlaceOfTheFolder, RefusedOwnTempFolder,
                         ::testing::ValuesIn(ombrix_test::folders_in_the_way()),
                         ombrix_test::case_name<ombrix_test::FolderInTheWay>);

// When the buffer is too small, the return value is the size needed including the NUL (12
// characters + 1 = 13), and the buffer is untouched. When it fits, the count leaves the NUL out
// (12).
TEST(GetTempPathSizes, ReportsTheSizeNeededWhenTheBufferIsTooSmall) {
  ScopedEnv tmp("TMP", "/tmp/run1");
  WCHAR small[4] = {u'#', u'#', u'#', u'#'};
  EXPECT_EQ(GetTempPathW(4, small), 13u);  // "Z:\tmp\run1\" and its NUL
  EXPECT_EQ(small[0], u'#');
  char narrow[1000] = {};
  EXPECT_EQ(GetTempPathA(sizeof narrow, narrow), 12u);
  EXPECT_STREQ(narrow, "Z:\\tmp\\run1\\");
}

// The program's own path is handed out in Windows form: the Z: drive, backslashes only, and no '/'
// anywhere.
TEST(GetModuleFileNameW, GivesTheProgramFileAsAWindowsPath) {
  WCHAR path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::u16string text(path, n);
  EXPECT_EQ(text.rfind(u"Z:\\", 0), 0u);
  EXPECT_NE(text.find(u"\\platform_core_test"), std::u16string::npos);
  EXPECT_EQ(text.find(u'/'), std::u16string::npos);
}

// When the path does not fit, the call returns the buffer size (5) and sets
// ERROR_INSUFFICIENT_BUFFER. The buffer then holds the first 4 characters followed by a NUL.
TEST(GetModuleFileNameW, TruncatesIntoASmallBuffer) {
  WCHAR full[MAX_PATH];
  GetModuleFileNameW(nullptr, full, MAX_PATH);
  WCHAR path[5];
  EXPECT_EQ(GetModuleFileNameW(nullptr, path, 5), 5u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::u16string(path), std::u16string(full).substr(0, 4));
}

// Every test gets a fresh temporary folder holding file.txt and a subfolder; win() names an entry
// of it in Windows form.
class FileFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder_.file("folder"));
    ombrix_test::write_file(folder_.file("file.txt"), "x");
  }
  std::u16string win(const std::string& name) const { return ombrix_test::WindowsPath(folder_.file(name)); }
  const ombrix_test::TempFolder folder_{"kernel-test"};
};

// A missing last name gives ERROR_FILE_NOT_FOUND, while a missing folder on the way gives
// ERROR_PATH_NOT_FOUND.
TEST_F(FileFunctions, PathFileExistsSeesFilesAndFolders) {
  EXPECT_TRUE(PathFileExistsW(win("file.txt").c_str()));
  EXPECT_TRUE(PathFileExistsW(win("folder").c_str()));
  EXPECT_FALSE(PathFileExistsW(win("missing.txt").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(PathFileExistsW(win("missing\\x.txt").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(PathFileExistsW(u""));
}

struct DeleteCase {
  const char* name;
  BOOL result;
  DWORD error;
};

class DeleteFile : public FileFunctions, public ::testing::WithParamInterface<DeleteCase> {};

// The error is cleared first so that a value left from an earlier call cannot pass; it is checked
// only when the case expects failure.
TEST_P(DeleteFile, GivesWindowsResultsAndErrors) {
  SetLastError(0);
  EXPECT_EQ(DeleteFileW(win(GetParam().name).c_str()), GetParam().result);
  if (!GetParam().result) {
    EXPECT_EQ(GetLastError(), GetParam().error);
  }
}

// "FILE.TXT" deletes file.txt, so names match whatever their case. A folder is refused with
// ERROR_ACCESS_DENIED, not deleted.
INSTANTIATE_TEST_SUITE_P(Cases, DeleteFile,
                         ::testing::Values(DeleteCase{"file.txt", TRUE, 0}, DeleteCase{"FILE.TXT", TRUE, 0},
                                           DeleteCase{"missing.txt", FALSE, ERROR_FILE_NOT_FOUND},
                                           DeleteCase{"nodir\\file.txt", FALSE, ERROR_PATH_NOT_FOUND},
                                           DeleteCase{"folder", FALSE, ERROR_ACCESS_DENIED}));

TEST(DeleteFileEmptyPath, IsAPathNotFound) {
  EXPECT_FALSE(DeleteFileW(u""));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// Exactly len characters are copied and a NUL is added after them. A null source gives a string of
// that length whose first character is NUL. Freeing a null string is accepted.
TEST(SysAllocStringLen, CopiesTheCharactersAndTerminates) {
  const char16_t text[] = u"abcdef";
  BSTR s = SysAllocStringLen(text, 3);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::u16string(s), u"abc");
  EXPECT_EQ(SysStringLen(s), 3u);
  SysFreeString(s);
  BSTR empty = SysAllocStringLen(u"", 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], u'\0');
  SysFreeString(empty);
  BSTR zeroed = SysAllocStringLen(nullptr, 2);
  ASSERT_NE(zeroed, nullptr);
  EXPECT_EQ(zeroed[0], u'\0');
  EXPECT_EQ(SysStringLen(zeroed), 2u);
  SysFreeString(zeroed);
  SysFreeString(nullptr);
}

// The length is read with SysStringLen rather than up to the first NUL, so the embedded NUL
// survives.
TEST(SysAllocStringLen, KeepsEmbeddedNuls) {
  const char16_t text[] = {u'a', u'\0', u'b'};
  BSTR s = SysAllocStringLen(text, 3);
  EXPECT_EQ(std::u16string(s, SysStringLen(s)), std::u16string(text, 3));
  SysFreeString(s);
}

// A pointer that the layer did not give out is refused with ERROR_INVALID_HANDLE, and the
// current-process pseudo-handle cannot be closed either.
TEST(CloseHandle, RefusesHandlesItDidNotGive) {
  int not_a_handle = 0;
  EXPECT_FALSE(CloseHandle(&not_a_handle));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(CloseHandle(GetCurrentProcess()));
}

}  // namespace
