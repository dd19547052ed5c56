// CreateFileW, ReadFile, GetFileSize and DeleteFileW as Windows documents them;
// the C run-time's opens under the same share modes; handle values.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sandbox.h"
#include "test_files.h"
#include "win32.h"

namespace {

using ombrix_test::FileHeldElsewhere;
using ombrix_test::WindowsPath;

// Both data rights together, used by one share row and by the FIFO opens.
constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
// Every share bit at once: a handle opened with this refuses no later open on account of its own
// share mode, so only the other handle's share mode and the access asked for decide.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A handle closed when the test ends, whichever way it ends.
class Handle {
 public:
  // Takes whatever CreateFileW returned, including INVALID_HANDLE_VALUE from a failed open, so
  // tests that expect failure wrap the result the same way as those that expect success.
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    // A failed open is never passed to CloseHandle; only a handle that opened is closed.
    if (valid()) CloseHandle(handle_);
  }
  // Copying is deleted so each handle is closed exactly once; a copy would close the same value
  // again in its own destructor.
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  // Validity is judged only against INVALID_HANDLE_VALUE, the value CreateFileW gives on failure.
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// Each test gets a fresh temporary folder whose data.bin holds the ten bytes "0123456789" before
// the test body runs.
class KernelFile : public ::testing::Test {
 protected:
  // Rewritten before every test, so a test that empties, chmods or deletes data.bin leaves nothing
  // for the next one.
  void SetUp() override { ombrix_test::write_file(file_, "0123456789"); }

  // Converts the Linux path with WindowsPath and opens it with no security attributes and no
  // template; the disposition is OPEN_EXISTING unless one is given.
  HANDLE Open(const std::string& linux_path, DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING) {
    return CreateFileW(WindowsPath(linux_path).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  }

  // Declared before file_ because members are built in declaration order and file_'s initializer
  // calls folder_.file.
  ombrix_test::TempFolder folder_;
  const std::string file_ = folder_.file("data.bin");
};

// One row of the failed-open table: the name appended to the folder's path, the access and
// disposition asked for, and the last error expected.
struct OpenFailure {
  const char* what;
  std::string name;  // below the test folder; "" is the folder itself
  DWORD access;
  DWORD disposition;
  DWORD error;
};

// Every row must fail with its own code, and the final check shows none of them changed data.bin,
// including CREATE_NEW on its existing name.
TEST_F(KernelFile, FailedOpensGiveWindowsErrorCodes) {
  // CREATE_NEW is 1 and TRUNCATE_EXISTING is 5, so 0 and 6 lie just outside the valid
  // dispositions; TRUNCATE_EXISTING with GENERIC_READ alone is refused the same way.
  const std::vector<OpenFailure> cases = {
      {"missing file", "/missing.bin", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {"missing file to truncate", "/missing.bin", GENERIC_WRITE, TRUNCATE_EXISTING, ERROR_FILE_NOT_FOUND},
      {"missing folder", "/nowhere/data.bin", GENERIC_READ, OPEN_ALWAYS, ERROR_PATH_NOT_FOUND},
      {"folder for reading", "", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"folder for writing", "", GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"folder, open always", "", GENERIC_READ, OPEN_ALWAYS, ERROR_ACCESS_DENIED},
      {"new file that exists", "/data.bin", GENERIC_WRITE, CREATE_NEW, ERROR_FILE_EXISTS},
      {"truncating without write access", "/data.bin", GENERIC_READ, TRUNCATE_EXISTING, ERROR_INVALID_PARAMETER},
      {"disposition 0", "/data.bin", GENERIC_READ, 0, ERROR_INVALID_PARAMETER},
      {"disposition 6", "/data.bin", GENERIC_READ, 6, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing the last error first makes each expected code come from this row's open and not
    // from an earlier one.
    SetLastError(ERROR_SUCCESS);
    // FILE_SHARE_READ for every row: the failures come from the name, access or disposition, never
    // from sharing.
    const Handle handle(Open(folder_.path() + c.name, c.access, FILE_SHARE_READ, c.disposition));
    EXPECT_FALSE(handle.valid());
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_EQ(ombrix_test::read_file(file_), "0123456789");
}

// An empty name gives ERROR_PATH_NOT_FOUND, unlike the missing file in the table, which gives
// ERROR_FILE_NOT_FOUND.
TEST_F(KernelFile, EmptyPathIsPathNotFound) {
  // Calls CreateFileW directly with the empty wide string instead of converting a Linux path.
  const Handle handle(CreateFileW(TEXT(""), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_FALSE(handle.valid());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// Names that Linux allows and Windows forbids reach no file: an existing one is
// neither opened nor deleted, a new one is not created.
TEST_F(KernelFile, NamesWithACharacterWindowsForbidsReachNoFile) {
  // A real directory whose name holds '|', so the last name in the list reaches an existing file
  // through a forbidden folder name rather than a forbidden file name.
  ASSERT_EQ(::mkdir(folder_.file("dir|x").c_str(), 0700), 0);
  for (const char* name : {"q\" \"--inj.txt", "a<b", "a>b", "a|b", "a?b", "a*b", "a:b", "tab\tname", "dir|x/inner"}) {
    SCOPED_TRACE(name);
    const std::string existing = folder_.file(name);
    // The file is made through Linux calls, which accept these names, so the refusals below come
    // from the name alone and not from a missing file.
    ombrix_test::write_file(existing, "kept");
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(Handle(Open(existing, GENERIC_READ, FILE_SHARE_READ)).valid());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(DeleteFileW(WindowsPath(existing).c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    // The C run-time's "w" would empty the file if it reached it.
    EXPECT_EQ(_wfopen(WindowsPath(existing).c_str(), u"w"), nullptr);
    // "kept" surviving shows that neither the open, DeleteFileW nor _wfopen touched the file.
    EXPECT_EQ(ombrix_test::read_file(existing), "kept");

    // The ".new" name does not exist yet, so this checks that CREATE_ALWAYS with no sharing
    // creates nothing.
    const std::string created = folder_.file(std::string(name) + ".new");
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(Handle(Open(created, GENERIC_WRITE, 0, CREATE_ALWAYS)).valid());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    struct stat st {};
    // lstat failing shows that neither a file nor a link was left under the name.
    EXPECT_NE(::lstat(created.c_str(), &st), 0);
  }
}

// The same characters in a name that a later ".." removes: the text is refused
// as given, though it resolves to the existing data.bin or to a new file beside
// it. The first path ends a quoted argument and opens two more.
TEST_F(KernelFile, ANameWithACharacterWindowsForbidsCountsBeforeDotDotResolves) {
  // Each text ends in "/.." so that, on resolution, the forbidden component is cancelled; in the
  // first, the two ".." remove the components "data.bin\" \"Z:" and "etc\" \"x", leaving the
  // folder itself.
  const std::string hidden[] = {"data.bin\" \"Z:/etc\" \"x/../..", "a\"b/..", "a<b/..", "a>b/..", "a|b/..",
                                "a?b/..", "a*b/..", "a:b/..", "tab\tname/.."};
  for (const std::string& name : hidden) {
    SCOPED_TRACE(name);
    // After the "..", existing resolves to the fixture's data.bin and created to a new.bin beside
    // it.
    const WString existing = WindowsPath(folder_.file(name + "/data.bin"));
    const WString created = WindowsPath(folder_.file(name + "/new.bin"));
    // Three opens per name: reading the existing file, recreating it with CREATE_ALWAYS, and
    // making new.bin with CREATE_NEW.
    const struct {
      const WCHAR* path;
      DWORD access;
      DWORD disposition;
    } opens[] = {{existing.c_str(), GENERIC_READ, OPEN_EXISTING},
                 {existing.c_str(), GENERIC_WRITE, CREATE_ALWAYS},
                 {created.c_str(), GENERIC_WRITE, CREATE_NEW}};
    for (const auto& open : opens) {
      SetLastError(ERROR_SUCCESS);
      // Share mode 0 throughout; the error must still be ERROR_INVALID_NAME, neither a sharing
      // error nor success.
      EXPECT_FALSE(Handle(CreateFileW(open.path, open.access, 0, nullptr, open.disposition, FILE_ATTRIBUTE_NORMAL,
                                      nullptr))
                       .valid());
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    }
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(DeleteFileW(existing.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    EXPECT_EQ(_wfopen(existing.c_str(), u"w"), nullptr);
    // Unchanged content shows that neither CREATE_ALWAYS, DeleteFileW nor _wfopen's "w" reached
    // data.bin through the resolved path.
    EXPECT_EQ(ombrix_test::read_file(file_), "0123456789");
    struct stat st {};
    // No new.bin beside data.bin shows that CREATE_NEW created nothing through the "..".
    EXPECT_NE(::lstat(folder_.file("new.bin").c_str(), &st), 0);
  }
}

// One disposition row: whether data.bin exists before the open, the last error after the open
// succeeds, and the file's content after.
struct DispositionCase {
  DWORD disposition;
  bool exists_before;
  DWORD last_error;
  const char* content_after;
};

// Each row opens for writing with no sharing and must succeed; the last error and the content tell
// whether the disposition created, kept or emptied the file.
TEST_F(KernelFile, DispositionsCreateKeepOrEmptyTheFile) {
  const std::vector<DispositionCase> cases = {
      {CREATE_NEW, false, ERROR_SUCCESS, ""},
      {CREATE_ALWAYS, false, ERROR_SUCCESS, ""},
      {CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
      {OPEN_ALWAYS, false, ERROR_SUCCESS, ""},
      {OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "0123456789"},
      {OPEN_EXISTING, true, ERROR_SUCCESS, "0123456789"},
      {TRUNCATE_EXISTING, true, ERROR_SUCCESS, ""},
  };
  for (const auto& c : cases) {
    // The trace names the numeric disposition and marks the rows where the file existed
    // beforehand.
    SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << (c.exists_before ? ", exists" : ""));
    // Sets up each row's precondition: the ten bytes present, or no file; unlink's result is
    // unchecked, so a file already gone is fine.
    if (c.exists_before) ombrix_test::write_file(file_, "0123456789");
    else ::unlink(file_.c_str());
    // ERROR_INVALID_FUNCTION appears in no row, so the check below proves CreateFileW itself set
    // ERROR_SUCCESS or ERROR_ALREADY_EXISTS.
    SetLastError(ERROR_INVALID_FUNCTION);
    const Handle handle(Open(file_, GENERIC_WRITE, 0, c.disposition));
    // ASSERT ends the loop at the first failed open, as the checks after it would mean nothing.
    ASSERT_TRUE(handle.valid());
    EXPECT_EQ(GetLastError(), c.last_error);
    // OPEN_ALWAYS on an existing file keeps "0123456789" and reports ERROR_ALREADY_EXISTS;
    // CREATE_ALWAYS on it reports the same error but leaves it empty.
    EXPECT_EQ(ombrix_test::read_file(file_), c.content_after);
  }
}

// "DATA.Bin" differs from "data.bin" only in case; the first three bytes show the open reached the
// same file.
TEST_F(KernelFile, OpensAnExistingFileWhateverTheCaseOfItsName) {
  const Handle handle(Open(folder_.file("DATA.Bin"), GENERIC_READ, FILE_SHARE_READ));
  ASSERT_TRUE(handle.valid());
  char bytes[4] = {};
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(handle.get(), bytes, 3, &read, nullptr));
  EXPECT_EQ(std::string(bytes, read), "012");
}

// One share row: the access and share mode of the handle already open, those of the second open,
// and whether the second open succeeds.
struct ShareCase {
  DWORD first_access, first_share;
  DWORD second_access, second_share;
  bool second_opens;
};

// Each row: a handle is open with the first access and share mode; a second open
// asks for the second ones.
const std::vector<ShareCase>& ShareCases() {
  // Built once as a function-local static and used by both the same-process and the other-process
  // test.
  static const std::vector<ShareCase> cases = {
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, 0, false},
      {GENERIC_READ, 0, GENERIC_READ, kShareAll, false},
      {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, false},
      {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, kShareAll, false},
      {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_WRITE, FILE_SHARE_READ, true},
      {GENERIC_WRITE, FILE_SHARE_WRITE, GENERIC_WRITE, FILE_SHARE_WRITE, true},
      {kReadWrite, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_READ, FILE_SHARE_READ, false},
      {DELETE, kShareAll, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
      {DELETE, kShareAll, GENERIC_READ, kShareAll, true},
      {GENERIC_READ, FILE_SHARE_READ, DELETE, kShareAll, false},
      {0, 0, GENERIC_READ, 0, true},  // no data access takes no part
      {GENERIC_READ, 0, 0, 0, true},
  };
  // The fourth row fails because the reader shares only reading while a writer is already open;
  // the fifth opens because its reader shares writing too.
  return cases;
}

// Prints the four DWORDs as one list for SCOPED_TRACE, so a failing row is found by its numbers.
std::string Describe(const ShareCase& c) {
  return testing::PrintToString(std::vector<DWORD>{c.first_access, c.first_share, c.second_access, c.second_share});
}

// Both handles are closed at the end of each iteration, so no row's handles affect the next row.
TEST_F(KernelFile, ShareModesDecideASecondOpenInTheSameProcess) {
  for (const auto& c : ShareCases()) {
    SCOPED_TRACE(Describe(c));
    const Handle first(Open(file_, c.first_access, c.first_share));
    ASSERT_TRUE(first.valid());
    SetLastError(ERROR_SUCCESS);
    const Handle second(Open(file_, c.second_access, c.second_share));
    EXPECT_EQ(second.valid(), c.second_opens);
    // A refused open must report ERROR_SHARING_VIOLATION; a successful one must leave the cleared
    // error as it was.
    EXPECT_EQ(GetLastError(), c.second_opens ? ERROR_SUCCESS : ERROR_SHARING_VIOLATION);
  }
}

// The same rows with the first handle held by FileHeldElsewhere, so the rule holds across
// processes; only success or failure is compared.
TEST_F(KernelFile, ShareModesHoldAgainstAHandleOfAnotherProcess) {
  for (const auto& c : ShareCases()) {
    SCOPED_TRACE(Describe(c));
    const FileHeldElsewhere other(file_, c.first_access, c.first_share);
    // The first open must succeed, or the second open tells nothing.
    ASSERT_EQ(other.open_error(), static_cast<DWORD>(ERROR_SUCCESS));
    const Handle second(Open(file_, c.second_access, c.second_share));
    EXPECT_EQ(second.valid(), c.second_opens);
  }
}

// The reverse direction: this process's writer shares only reading, so another process's reader
// gets in only when it shares writing too.
TEST_F(KernelFile, AnotherProcessCannotOpenAgainstThisProcessesHandle) {
  const Handle writer(Open(file_, GENERIC_WRITE, FILE_SHARE_READ));
  ASSERT_TRUE(writer.valid());
  // Each FileHeldElsewhere is a temporary, released at the end of its full expression.
  EXPECT_EQ(FileHeldElsewhere(file_, GENERIC_READ, FILE_SHARE_READ).open_error(),
            static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(FileHeldElsewhere(file_, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE).open_error(),
            static_cast<DWORD>(ERROR_SUCCESS));
}

// Once the conflicting handle, here or in another process, is released by leaving its block, an
// open it had refused succeeds.
TEST_F(KernelFile, ClosingTheConflictingHandleAllowsTheOpen) {
  {
    const Handle writer(Open(file_, GENERIC_WRITE, 0));
    ASSERT_TRUE(writer.valid());
    // A writer that shares nothing refuses even a reader that shares everything.
    EXPECT_FALSE(Handle(Open(file_, GENERIC_READ, kShareAll)).valid());
  }
  EXPECT_TRUE(Handle(Open(file_, GENERIC_READ, FILE_SHARE_READ)).valid());
  {
    const FileHeldElsewhere other(file_, GENERIC_WRITE, 0);
    ASSERT_EQ(other.open_error(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_FALSE(Handle(Open(file_, GENERIC_READ, kShareAll)).valid());
  }
  EXPECT_TRUE(Handle(Open(file_, GENERIC_READ, FILE_SHARE_READ)).valid());
}

// CREATE_ALWAYS would empty the file; the sharing check must refuse it before any truncation, so
// the ten bytes remain.
TEST_F(KernelFile, RefusedCreateAlwaysLeavesTheFileAsItWas) {
  const Handle reader(Open(file_, GENERIC_READ, FILE_SHARE_READ));
  ASSERT_TRUE(reader.valid());
  // The reader shares only reading, so a writer is refused whatever share mode it asks for.
  const Handle writer(Open(file_, GENERIC_WRITE, kShareAll, CREATE_ALWAYS));
  EXPECT_FALSE(writer.valid());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(ombrix_test::read_file(file_), "0123456789");
}

// Reads four bytes at a time: the ten bytes come as 4, 4 and 2, then a read that succeeds with 0
// marks the end.
TEST_F(KernelFile, ReadFileReadsOnFromThePositionAndGivesZeroAtTheEnd) {
  const Handle file(Open(file_, GENERIC_READ, FILE_SHARE_READ));
  ASSERT_TRUE(file.valid());
  std::string seen;
  for (const DWORD expected : {4u, 4u, 2u, 0u}) {
    char bytes[4];
    // Starting at 99 shows each call sets the count, including the 0 at the end.
    DWORD read = 99;
    ASSERT_TRUE(ReadFile(file.get(), bytes, sizeof bytes, &read, nullptr));
    EXPECT_EQ(read, expected);
    // Appending only the bytes read rebuilds the whole content in order, showing the position
    // advances.
    seen.append(bytes, read);
  }
  EXPECT_EQ(seen, "0123456789");
}

// Each case must return FALSE with its error and, where a count pointer is passed, reset the count
// from 99 to 0.
TEST_F(KernelFile, ReadFileFailures) {
  const Handle write_only(Open(file_, GENERIC_WRITE, kShareAll));
  const Handle reader(Open(file_, GENERIC_READ, kShareAll));
  ASSERT_TRUE(write_only.valid() && reader.valid());
  // A raw value closed at once, so it no longer names an open handle; wrapping it in Handle would
  // close it a second time.
  const HANDLE closed = Open(file_, GENERIC_READ, kShareAll);
  ASSERT_TRUE(CloseHandle(closed));
  // A zeroed OVERLAPPED on a handle opened without FILE_FLAG_OVERLAPPED is refused with
  // ERROR_INVALID_PARAMETER.
  OVERLAPPED overlapped {};
  struct Case {
    const char* what;
    HANDLE handle;
    // False passes a null count pointer with no OVERLAPPED, which is refused.
    bool count;
    LPOVERLAPPED overlapped;
    DWORD error;
  };
  const std::vector<Case> cases = {
      {"no read access", write_only.get(), true, nullptr, ERROR_ACCESS_DENIED},
      {"closed handle", closed, true, nullptr, ERROR_INVALID_HANDLE},
      {"invalid handle", INVALID_HANDLE_VALUE, true, nullptr, ERROR_INVALID_HANDLE},
      {"no byte count", reader.get(), false, nullptr, ERROR_INVALID_PARAMETER},
      {"overlapped", reader.get(), true, &overlapped, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    char bytes[4];
    DWORD read = 99;
    EXPECT_FALSE(ReadFile(c.handle, bytes, sizeof bytes, c.count ? &read : nullptr, c.overlapped));
    EXPECT_EQ(GetLastError(), c.error);
    // Only a passed count pointer can be checked for its reset.
    if (c.count) {
      EXPECT_EQ(read, 0u);
    }
  }
}

// GetFileSize returns the low 32 bits and stores the high ones when the pointer is not null;
// 0x100000005 splits into low 5 and high 1.
TEST_F(KernelFile, GetFileSizeGivesBothWordsOfTheSize) {
  struct Case {
    std::uint64_t size;
    DWORD low, high;
  };
  // Sparse files for the sizes past 4 GiB; the last one's low word is
  // INVALID_FILE_SIZE, which only the last error tells from a failure.
  const std::vector<Case> cases = {
      {0, 0, 0}, {10, 10, 0}, {0x100000005ull, 5, 1}, {0x1FFFFFFFFull, INVALID_FILE_SIZE, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    // truncate sets the size in place; the handle opened after it sees the new size.
    ASSERT_EQ(::truncate(file_.c_str(), static_cast<off_t>(c.size)), 0);
    const Handle file(Open(file_, GENERIC_READ, FILE_SHARE_READ));
    ASSERT_TRUE(file.valid());
    // Set to an error no case expects, so the check below proves GetFileSize set NO_ERROR even
    // when the low word is INVALID_FILE_SIZE: 0x1FFFFFFFF gives low 0xFFFFFFFF and high 1.
    SetLastError(ERROR_INVALID_FUNCTION);
    DWORD high = 99;
    EXPECT_EQ(GetFileSize(file.get(), &high), c.low);
    EXPECT_EQ(high, c.high);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    // With a null pointer only the low word comes back; the high word is dropped.
    EXPECT_EQ(GetFileSize(file.get(), nullptr), c.low);
  }
}

TEST_F(KernelFile, GetFileSizeOfAnInvalidHandleFails) {
  DWORD high = 99;
  EXPECT_EQ(GetFileSize(INVALID_HANDLE_VALUE, &high), INVALID_FILE_SIZE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// A handle without FILE_SHARE_DELETE, in this process or another, blocks DeleteFileW; one that
// shares deleting does not.
TEST_F(KernelFile, DeleteFileFailsWhileAHandleDoesNotShareDelete) {
  {
    const Handle reader(Open(file_, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE));
    EXPECT_FALSE(DeleteFileW(WindowsPath(file_).c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  }
  {
    const FileHeldElsewhere other(file_, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_EQ(other.open_error(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_FALSE(DeleteFileW(WindowsPath(file_).c_str()));
  }
  // Still open when DeleteFileW runs; the delete succeeds because this handle shares deleting.
  const Handle sharing(Open(file_, GENERIC_READ, kShareAll));
  EXPECT_TRUE(DeleteFileW(WindowsPath(file_).c_str()));
  struct stat st {};
  // stat failing shows the name is gone although a handle on the file is still open.
  EXPECT_NE(::stat(file_.c_str(), &st), 0);
}

// With mode 0444, DeleteFileW and every write open give ERROR_ACCESS_DENIED while a read open
// still works.
TEST_F(KernelFile, AReadOnlyFileIsNeitherDeletedNorOpenedForWriting) {
  ASSERT_EQ(::chmod(file_.c_str(), 0444), 0);
  EXPECT_FALSE(DeleteFileW(WindowsPath(file_).c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // CREATE_ALWAYS and TRUNCATE_EXISTING would empty the file; the content check below confirms
  // they did not.
  for (const DWORD disposition : {static_cast<DWORD>(OPEN_EXISTING), static_cast<DWORD>(CREATE_ALWAYS),
                                  static_cast<DWORD>(TRUNCATE_EXISTING)}) {
    SCOPED_TRACE(disposition);
    EXPECT_FALSE(Handle(Open(file_, GENERIC_WRITE, kShareAll, disposition)).valid());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
  EXPECT_TRUE(Handle(Open(file_, GENERIC_READ, kShareAll)).valid());
  EXPECT_EQ(ombrix_test::read_file(file_), "0123456789");
  // With write permission restored the delete succeeds, showing the refusal came from the mode
  // alone.
  ASSERT_EQ(::chmod(file_.c_str(), 0644), 0);
  EXPECT_TRUE(DeleteFileW(WindowsPath(file_).c_str()));
}

// A FIFO is no file: the open fails at once instead of waiting for a writer. If
// it waits, the test opens the other end to let it go and fails.
TEST_F(KernelFile, AFifoIsRefusedWithoutWaiting) {
  const std::string fifo = folder_.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // Reading, writing and both; with kShareAll, sharing plays no part.
  for (const DWORD access : {GENERIC_READ, GENERIC_WRITE, kReadWrite}) {
    SCOPED_TRACE(access);
    // The open runs on its own thread so a blocking open cannot hang the test; it reads the last
    // error on the same thread right after the open and closes any handle it got.
    auto opened = std::async(std::launch::async, [&] {
      const HANDLE handle = Open(fifo, access, kShareAll);
      const DWORD error = GetLastError();
      if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
      return std::make_pair(handle != INVALID_HANDLE_VALUE, error);
    });
    // Past ten seconds the open counts as waiting.
    if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "the open waits for the FIFO's other end";
      // Opening the other end with the opposite access releases the blocked open so get() below
      // returns; the object is released again at the end of the block.
      const ombrix_test::FileHeldElsewhere other_end(fifo, access == GENERIC_READ ? GENERIC_WRITE : GENERIC_READ, 0);
    }
    // get() waits for the thread's result.
    const auto [opened_it, error] = opened.get();
    EXPECT_FALSE(opened_it);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
}

// /dev/null opens by its path; a read succeeds with zero bytes and its size is 0.
TEST_F(KernelFile, ADeviceReadsAsADevice) {
  const Handle null(Open("/dev/null", GENERIC_READ, kShareAll));
  ASSERT_TRUE(null.valid());
  char byte = 0;
  DWORD read = 99;
  EXPECT_TRUE(ReadFile(null.get(), &byte, 1, &read, nullptr));
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(GetFileSize(null.get(), nullptr), 0u);
}

// The C run-time's opens hold the access their mode asks for and share reading
// and writing, as Windows' fopen and fstream do.
struct RunTimeCase {
  const char* what;
  const char16_t* mode;  // null: a FileStream opened for appending
  DWORD access, share;   // a later CreateFileW
  // Whether the later CreateFileW succeeds while the run-time stream is open.
  bool opens;
};

// For each row the run-time stream stays open while CreateFileW is tried with the row's access and
// share mode.
TEST_F(KernelFile, RunTimeOpensTakePartInSharing) {
  const std::vector<RunTimeCase> cases = {
      {"writer against a reader that denies writing", u"w", GENERIC_READ, FILE_SHARE_READ, false},
      {"writer against a reader that shares writing", u"w", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
      {"appender against a writer", u"ab", GENERIC_WRITE, kShareAll, true},
      {"reader against a writer that denies reading", u"r", GENERIC_WRITE, FILE_SHARE_WRITE, false},
      {"any open against one that denies deleting", u"r", DELETE, kShareAll, false},
      {"log stream against a reader that denies writing", nullptr, GENERIC_READ, FILE_SHARE_READ, false},
      {"log stream against a reader that shares writing", nullptr, GENERIC_READ, kShareAll, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A mode selects _wfopen; a null mode leaves stream null and uses the FileStream below
    // instead.
    FILE* stream = c.mode != nullptr ? _wfopen(WindowsPath(file_).c_str(), c.mode) : nullptr;
    FileStream log;
    // FileStream takes a narrow path, built by putting "Z:" before the Linux path.
    if (c.mode == nullptr) log.open(("Z:" + file_).c_str(), std::ios::out | std::ios::app);
    // At least one of the two must be open, or the row tests nothing.
    ASSERT_TRUE(stream != nullptr || log.is_open());
    // A "w" stream holds write access, so a reader sharing only reading is refused while one
    // sharing writing opens.
    EXPECT_EQ(Handle(Open(file_, c.access, c.share)).valid(), c.opens);
    // The FileStream closes itself when log leaves scope at the end of the iteration.
    if (stream != nullptr) std::fclose(stream);
  }
}

// The other process's reader shares only reading: append opens fail, _wfopen with errno EACCES,
// while "rb" opens.
TEST_F(KernelFile, RunTimeOpensFailWithEaccesAgainstAHandleThatDeniesThem) {
  const FileHeldElsewhere other(file_, GENERIC_READ, FILE_SHARE_READ);
  ASSERT_EQ(other.open_error(), static_cast<DWORD>(ERROR_SUCCESS));
  // Cleared so the check proves the failing _wfopen set errno.
  errno = 0;
  EXPECT_EQ(_wfopen(WindowsPath(file_).c_str(), u"a"), nullptr);
  EXPECT_EQ(errno, EACCES);
  FileStream log(("Z:" + file_).c_str(), std::ios::out | std::ios::app);
  EXPECT_FALSE(log.is_open());
  FILE* reader = _wfopen(WindowsPath(file_).c_str(), u"rb");
  ASSERT_NE(reader, nullptr);
  std::fclose(reader);
  // The refused append opens left the content as it was.
  EXPECT_EQ(ombrix_test::read_file(file_), "0123456789");
}

// Handle values are never given out again, so that a stale copy reaches
// nothing. Several rounds, as a freed object's memory is often reused at once.
TEST_F(KernelFile, AStaleHandleReachesNothingAfterNewOpens) {
  // other.bin gives the fresh handle different content, so a read through the stale value that
  // landed on it would show.
  const std::string other_file = folder_.file("other.bin");
  ombrix_test::write_file(other_file, "abc");
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    // Opened and closed raw, so stale keeps a value that no longer names an open handle.
    const HANDLE stale = Open(file_, GENERIC_READ, kShareAll);
    ASSERT_NE(stale, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(CloseHandle(stale));
    const Handle fresh(Open(other_file, GENERIC_READ, kShareAll));
    ASSERT_TRUE(fresh.valid());
    // The next handle given out must not carry the closed value.
    EXPECT_NE(fresh.get(), stale);
    char bytes[4];
    DWORD read = 99;
    // Reading and closing through the stale value fail with ERROR_INVALID_HANDLE, and the fresh
    // handle still reads "abc".
    EXPECT_FALSE(ReadFile(stale, bytes, sizeof bytes, &read, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(CloseHandle(stale));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    ASSERT_TRUE(ReadFile(fresh.get(), bytes, sizeof bytes, &read, nullptr));
    EXPECT_EQ(std::string(bytes, read), "abc");
  }
}

// A read that has found its handle finishes on the open file even when another
// thread closes the handle meanwhile; the reads after the close fail.
TEST_F(KernelFile, ACloseRacingReadsNeverFreesTheFileUnderThem) {
  // 8 << 20 is 8388608 bytes, 524288 reads of 16, far more than the reader finishes before the
  // close, so the close lands while reads go on.
  ombrix_test::write_file(file_, std::string(8 << 20, 'x'));
  for (int round = 0; round < 50; ++round) {
    const HANDLE file = Open(file_, GENERIC_READ, kShareAll);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Set after the reader's first successful read; the main thread closes only then, so the close
    // comes during reading.
    std::atomic<bool> reading{false};
    // Written by the reader thread and read after join, which orders the two accesses.
    DWORD end_error = ERROR_SUCCESS;
    std::thread reader([&] {
      for (;;) {
        char bytes[16];
        DWORD read = 0;
        if (!ReadFile(file, bytes, sizeof bytes, &read, nullptr)) {
          end_error = GetLastError();
          return;
        }
        // Reaching the end means the close came too late; end_error stays ERROR_SUCCESS and the
        // check below fails.
        if (read == 0) return;  // the end of the file, before any close
        reading = true;
      }
    });
    // If the reader never reports, the wait gives up after ten seconds and the ASSERT after the
    // join fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!reading && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_TRUE(CloseHandle(file));
    reader.join();
    ASSERT_TRUE(reading);
    // The reader must stop on a failed read with ERROR_INVALID_HANDLE, not at the end of the file.
    EXPECT_EQ(end_error, static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
}

}  // namespace
