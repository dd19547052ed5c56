// Files that CreateFileW and the C run-time create, empty or write in a folder
// that other users may write to: a link, another user's file or a second name
// of a file elsewhere is refused there and left as it was; in a folder of the
// user's own every open goes as it always did.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <tuple>

#include "kernel_link_guards.h"
#include "sandbox.h"
#include "test_files.h"
#include "win32.h"

namespace {

using ombrix_test::WindowsPath;

constexpr uid_t kOtherUser = 65534;
const std::string kBefore = "before";

bool is_root() { return ::geteuid() == 0; }

void check(bool done, const std::string& what) {
  if (!done) throw std::runtime_error("cannot " + what);
}

// ---- The openers: each opens the file its own way and writes "new" where it
// can write; ERROR_SUCCESS when it opened, else the error it gave ----

DWORD create_file(const std::string& path, DWORD access, DWORD disposition) {
  const HANDLE handle = CreateFileW(WindowsPath(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return GetLastError();
  CloseHandle(handle);
  return ERROR_SUCCESS;
}

// The C run-time's errno in the same terms.
DWORD run_time_error() {
  return errno == EACCES ? ERROR_ACCESS_DENIED : errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_FUNCTION;
}

DWORD fopen_and_write(const std::string& path, const WCHAR* mode) {
  FILE* file = _wfopen(WindowsPath(path).c_str(), mode);
  if (file == nullptr) return run_time_error();
  std::fputs("new", file);
  std::fclose(file);
  return ERROR_SUCCESS;
}

DWORD stream_and_write(const std::string& path, std::ios_base::openmode mode) {
  FileStream stream(ombrix_test::WindowsPathUtf8(path).c_str(), mode);
  if (!stream.is_open()) return run_time_error();
  stream << "new";
  stream.close();
  return ERROR_SUCCESS;
}

struct Opener {
  const char* label;
  DWORD (*open)(const std::string& path);
  bool writes;          // asks to write, create or empty
  const char* created;  // what a file it makes holds; null: it makes none
  const char* after;    // what a file that held "before" holds after it; null: it takes no existing file
};

const Opener kOpeners[] = {
    {"CreateFileW CREATE_ALWAYS", [](const std::string& p) { return create_file(p, GENERIC_WRITE, CREATE_ALWAYS); },
     true, "", ""},
    {"CreateFileW OPEN_ALWAYS", [](const std::string& p) { return create_file(p, GENERIC_WRITE, OPEN_ALWAYS); }, true,
     "", "before"},
    {"CreateFileW CREATE_NEW", [](const std::string& p) { return create_file(p, GENERIC_WRITE, CREATE_NEW); }, true, "",
     nullptr},
    {"CreateFileW TRUNCATE_EXISTING",
     [](const std::string& p) { return create_file(p, GENERIC_WRITE, TRUNCATE_EXISTING); }, true, nullptr, ""},
    {"CreateFileW OPEN_EXISTING for writing",
     [](const std::string& p) { return create_file(p, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING); }, true, nullptr,
     "before"},
    {"CreateFileW OPEN_EXISTING for reading",
     [](const std::string& p) { return create_file(p, GENERIC_READ, OPEN_EXISTING); }, false, nullptr, "before"},
    {"_wfopen w", [](const std::string& p) { return fopen_and_write(p, u"w"); }, true, "new", "new"},
    {"_wfopen ab", [](const std::string& p) { return fopen_and_write(p, u"ab"); }, true, "new", "beforenew"},
    {"_wfopen r+", [](const std::string& p) { return fopen_and_write(p, u"r+"); }, true, nullptr, "newore"},
    {"stream out", [](const std::string& p) { return stream_and_write(p, std::ios::out); }, true, "new", "new"},
    {"stream out app", [](const std::string& p) { return stream_and_write(p, std::ios::out | std::ios::app); }, true,
     "new", "beforenew"},
};

// ---- What the folder is, and what was put under the file's name ----

struct FolderKind {
  const char* label;
  bool needs_root;
  bool shared;  // users other than the test's may write to it
  mode_t mode;
  uid_t owner;  // 0: the test's user
};

const FolderKind kFolders[] = {
    {"EveryoneMayWriteToItLikeTmp", false, true, 01777, 0},
    {"ItsGroupMayWriteToIt", false, true, 0770, 0},
    {"AnotherUsersFolder", true, true, 0755, kOtherUser},
    {"TheUsersOwn", false, false, 0700, 0},
};

struct Planted {
  const char* label;
  bool needs_root;
  bool hostile;  // not a file of the user's alone
  // Puts it at path; elsewhere is a file of the user's outside the folder
  // holding "before". Returns the file that the name reaches. Null: nothing.
  std::string (*plant)(const std::string& path, const std::string& elsewhere);
};

const Planted kPlanted[] = {
    {"Nothing", false, false, nullptr},
    {"AFileOfTheUsersOwn", false, false,
     [](const std::string& path, const std::string&) {
       ombrix_test::write_file(path, kBefore);
       return path;
     }},
    {"ALinkToAFileElsewhere", false, true,
     [](const std::string& path, const std::string& elsewhere) {
       check(::symlink(elsewhere.c_str(), path.c_str()) == 0, "link " + path);
       return elsewhere;
     }},
    {"ASecondNameOfAFileElsewhere", false, true,
     [](const std::string& path, const std::string& elsewhere) {
       check(::link(elsewhere.c_str(), path.c_str()) == 0, "hard-link " + path);
       return elsewhere;
     }},
    {"AFileOfAnotherUser", true, true,
     [](const std::string& path, const std::string&) {
       ombrix_test::write_file(path, kBefore);
       check(::chmod(path.c_str(), 0666) == 0 && ::chown(path.c_str(), kOtherUser, kOtherUser) == 0, "give " + path);
       return path;
     }},
};

DWORD expected_result(const Opener& opener, const FolderKind& folder, const Planted& planted) {
  if (planted.plant == nullptr) {
    return opener.created != nullptr ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  }
  if (opener.after == nullptr) return ERROR_FILE_EXISTS;
  return folder.shared && planted.hostile && opener.writes ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

class FileInAFolder : public ::testing::TestWithParam<std::tuple<FolderKind, Planted>> {};

std::string folder_and_planted(const ::testing::TestParamInfo<std::tuple<FolderKind, Planted>>& info) {
  return std::string(std::get<0>(info.param).label) + "_" + std::get<1>(info.param).label;
}

TEST_P(FileInAFolder, IsWrittenOnlyWhenNoOtherUserCouldHavePutItThere) {
  const auto& [kind, planted] = GetParam();
  if ((kind.needs_root || planted.needs_root) && !is_root()) GTEST_SKIP() << "only root can give a file to another user";
  const ombrix_test::KernelLinkGuardsOff guards_off;
  for (const Opener& opener : kOpeners) {
    SCOPED_TRACE(opener.label);
    const ombrix_test::TempFolder root;
    const std::string folder = root.file("folder"), elsewhere = root.file("elsewhere"), name = folder + "/data.txt";
    ombrix_test::write_file(elsewhere, kBefore);
    check(::mkdir(folder.c_str(), 0700) == 0 && ::chmod(folder.c_str(), kind.mode) == 0, "make " + folder);
    const std::string reached = planted.plant != nullptr ? planted.plant(name, elsewhere) : "";
    if (kind.owner != 0) check(::chown(folder.c_str(), kind.owner, kind.owner) == 0, "give " + folder);

    const DWORD expected = expected_result(opener, kind, planted);
    EXPECT_EQ(opener.open(name), expected);
    if (reached.empty()) {
      EXPECT_EQ(ombrix_test::file_exists(name), expected == ERROR_SUCCESS);
      if (expected == ERROR_SUCCESS) {
        EXPECT_EQ(ombrix_test::read_file(name), opener.created);
      }
    } else {
      EXPECT_EQ(ombrix_test::read_file(reached), expected == ERROR_SUCCESS ? opener.after : kBefore);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FileInAFolder,
                         ::testing::Combine(::testing::ValuesIn(kFolders), ::testing::ValuesIn(kPlanted)),
                         folder_and_planted);

}  // namespace
