// CreateProcessW, WaitForSingleObject, GetExitCodeProcess and CloseHandle, with
// this test binary as the parent on the layer and the suite's child program
// (or shell scripts, for children not built on the layer).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "case_name.h"
#include "child_record.h"
#include "layer_run.h"
#include "process_machine.h"
#include "sandbox.h"
#include "text.h"
#include "windows_path.h"
#include "win32.h"

namespace {
namespace fs = std::filesystem;
using ::operator<<;  // cases print by their label
using ombrix_test::WindowsPath;

// Creates missing parent folders, writes the text, then sets the permissions; the default
// owner_all makes scripts executable, while owner_read and owner_write alone make a file that
// cannot run.
void write_text(const std::string& path, const std::string& text, fs::perms perms = fs::perms::owner_all) {
  fs::create_directories(fs::path(path).parent_path());
  ombrix_test::write_file(path, text);
  fs::permissions(path, perms);
}

// Copies the suite's child program to the given path, replacing any file there, so a test can
// place it under any name or folder.
void copy_child(const std::string& to) {
  fs::create_directories(fs::path(to).parent_path());
  fs::copy_file(TEST_CHILD, to, fs::copy_options::overwrite_existing);
}

// The test process's machine: the profile, the trace, and the system and
// Windows folders of the search.
const ombrix_test::ProcessMachine machine("process", [](const std::string& root) {
  // The profile: a trace log, the system and Windows folders of the program search (Windows as a
  // Z: path), drive D mapped to drive-d and the share \\fileserver\deploy mapped to share, all
  // below the machine's root.
  return "[system]\ntrace = " + root + "/trace.log\nsystem = " + root + "/system\nwindows = Z:" + root +
         "/windows\n[drives]\nD = " + root + "/drive-d\n[share:\\\\fileserver\\deploy]\npath = " + root +
         "/share\n";
});

// What the child recorded.
using Record = layer_test::ChildRecord;

// Parses the record file the child writes.
Record read_record(const std::string& path) { return layer_test::parse_child_record(ombrix_test::read_file(path)); }

// How a test starts a child.
struct Start {
  // Copied in start before the call, since CreateProcessW takes a writable command line.
  std::u16string command_line;
  // Null: the program is taken from the command line's head.
  const char16_t* application = nullptr;
  const char16_t* folder = nullptr;
  void* environment = nullptr;
  DWORD creation_flags = 0;
  // STARTF_USESHOWWINDOW with SW_SHOWNORMAL by default; the ShowFlag tests change both.
  DWORD startup_flags = STARTF_USESHOWWINDOW;
  WORD show = SW_SHOWNORMAL;
};

class Process : public ::testing::Test {
 protected:
  // Each child writes its record to the machine's record file, and TEST_CHILD_END is cleared so
  // one test's ending setting never reaches the next.
  void SetUp() override {
    ::setenv("TEST_CHILD_RECORD", record_path().c_str(), 1);
    ::unsetenv("TEST_CHILD_END");
  }
  void TearDown() override {
    // Closes the handles of the latest start; tests that close them themselves empty open_ first
    // so none is closed twice.
    for (auto& handle : open_) CloseHandle(handle);
  }

  std::string record_path() const { return machine.root + "/record"; }
  std::u16string child() const { return WindowsPath(TEST_CHILD); }
  // The child's Windows path in double quotes, so blanks in it do not split the head.
  std::u16string quoted_child() const { return u"\"" + child() + u"\""; }

  // CreateProcessW; on failure the error, on success 0 and the handles kept.
  DWORD start(const Start& s) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = s.startup_flags;
    startup.wShowWindow = s.show;
    // CreateProcessW may write into lpCommandLine, so a copy is passed and the Start's own string
    // stays as given.
    std::u16string writable = s.command_line;
    // Cleared first so a failed start leaves no handles of an earlier start in info_.
    info_ = {};
    if (!CreateProcessW(s.application, writable.data(), nullptr, nullptr, FALSE, s.creation_flags, s.environment,
                        s.folder, &startup, &info_)) {
      return GetLastError();
    }
    // Replaces the list, so TearDown closes only the latest start's handles.
    open_ = {info_.hProcess, info_.hThread};
    return 0;
  }

  // Waits at most ten seconds for the started child and gives its exit code.
  DWORD finish() {
    // WAIT_OBJECT_0 means the process ended within ten seconds; on a timeout the failure is
    // recorded and the code is read all the same.
    EXPECT_EQ(WaitForSingleObject(info_.hProcess, 10000), WAIT_OBJECT_0);
    // STILL_ACTIVE remains if GetExitCodeProcess fails.
    DWORD code = STILL_ACTIVE;
    EXPECT_TRUE(GetExitCodeProcess(info_.hProcess, &code));
    return code;
  }

  DWORD run(const Start& s) {
    const DWORD error = start(s);
    EXPECT_EQ(error, 0u);
    // On a failed start the Windows error is returned in place of an exit code, after the EXPECT
    // has recorded the failure.
    return error == 0 ? finish() : error;
  }

  // What a run wrote to this process's standard output and error, which a
  // shown child shares.
  std::string output_of(const Start& s) {
    // The capture lasts while streams lives; the child runs and ends inside that time.
    layer_test::CapturedStreams streams(machine.root);
    run(s);
    return streams.text();
  }

  Record run_and_read(const Start& s) {
    EXPECT_EQ(run(s), 0u);
    return read_record(record_path());
  }

  // The handles and ids of the latest successful start.
  PROCESS_INFORMATION info_ = {};
  std::vector<HANDLE> open_;
};

// --- the command line and the argument vector -------------------------------

struct ArgvCase {
  std::u16string tail;
  std::vector<std::string> argv;  // after argv[0]
};

class ChildArguments : public Process, public ::testing::WithParamInterface<ArgvCase> {};

// The child must see the command line byte for byte, and its C run-time split must give the
// child's path as argv[0] and then the row's arguments.
TEST_P(ChildArguments, AreTheExactCommandLineAndTheCRuntimeSplit) {
  const std::u16string line = quoted_child() + u" " + GetParam().tail;
  const Record r = run_and_read({line});
  EXPECT_EQ(r.command_line, winlayer::utf16_to_utf8(line));
  std::vector<std::string> expected{winlayer::utf16_to_utf8(child())};
  expected.insert(expected.end(), GetParam().argv.begin(), GetParam().argv.end());
  EXPECT_EQ(r.argv, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChildArguments,
    ::testing::Values(ArgvCase{u"a b", {"a", "b"}}, ArgvCase{u"\"b c\" d", {"b c", "d"}},
                      ArgvCase{u"a\t  b", {"a", "b"}}, ArgvCase{u"a\\\"b", {"a\"b"}},
                      ArgvCase{u"\"a\\\\\" x", {"a\\", "x"}}, ArgvCase{u"a\\\\b", {"a\\\\b"}},
                      ArgvCase{u"\"say \"\"hi\"\"\"", {"say \"hi\""}}, ArgvCase{u"\"\" x", {"", "x"}},
                      ArgvCase{u"--deploymentFile=\"Z:\\t m p\\\\deployment.xml\"",
                               {"--deploymentFile=Z:\\t m p\\\\deployment.xml"}}));

// The first bytes of a file as a process of the user reads them; "" when it
// cannot.
std::string read_as(uid_t user, const std::string& path) {
  // The forked process sends what it read through the pipe to the parent.
  int fds[2];
  if (::pipe(fds) != 0) return "";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // The user id serves as the group id too; the group is set first, since after setuid the
    // process could no longer change it.
    if (::setgid(user) != 0 || ::setuid(user) != 0) ::_exit(1);
    char buffer[4096];
    const int fd = ::open(path.c_str(), O_RDONLY);
    // One read of at most 4096 bytes; a file that cannot be opened sends nothing.
    const ssize_t n = fd < 0 ? 0 : ::read(fd, buffer, sizeof buffer);
    ::_exit(n > 0 && ::write(fds[1], buffer, static_cast<std::size_t>(n)) == n ? 0 : 1);
  }
  ::close(fds[1]);
  std::string text;
  pollfd readable{fds[0], POLLIN, 0};
  char buffer[4096];
  // Reads until end of file, an error, or ten seconds without data; the parent closed its write
  // end so the end comes when the child exits.
  for (ssize_t n; ::poll(&readable, 1, 10000) == 1 && (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  return text;
}

// Polls every 10 ms and returns the last existence check.
bool appears_within_ten_seconds(const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(path) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return fs::exists(path);
}

// ps and /proc/<pid>/cmdline show every user a process's argument area: a
// program on the layer leaves only its name there, and still has its command
// line and the arguments it was given.
TEST_F(Process, ArgumentsAreClearedWhereOtherUsersReadThem) {
  ::setenv("TEST_CHILD_END", "wait", 1);
  // Removes an old record so the wait below sees only this child's.
  fs::remove(record_path());
  const std::u16string line = quoted_child() + u" -user=admin \"-password=s e c r e t\"";
  // "wait" keeps the child running, so its argument area can be read before it is killed.
  ASSERT_EQ(start({line}), 0u);
  ASSERT_TRUE(appears_within_ten_seconds(record_path()));  // written after the start-up
  const Record r = read_record(record_path());
  const std::string name = winlayer::utf16_to_utf8(child());
  EXPECT_EQ(r.command_line, winlayer::utf16_to_utf8(line));
  EXPECT_EQ(r.argv, (std::vector<std::string>{name, "-user=admin", "-password=s e c r e t"}));
  // The argument area as the kernel shows it, arguments separated by NULs.
  const std::string arguments = "/proc/" + r.pid + "/cmdline";
  const std::string seen_by_this_user = read_as(::geteuid(), arguments);
  // Only root can read as another user; otherwise the text stays empty and the check is skipped
  // below.
  const std::string seen_by_another = ::geteuid() == 0 ? read_as(65534, arguments) : "";
  ::kill(static_cast<pid_t>(info_.dwProcessId), SIGKILL);
  // Waits for the killed child; its handles are closed in TearDown.
  finish();
  // The area must start with the program's name and a NUL and hold only NULs after it, so any
  // trace of "-password=..." fails.
  const auto expect_the_name_alone = [&name](const std::string& seen) {
    EXPECT_EQ(seen.substr(0, name.size() + 1), name + '\0');
    EXPECT_EQ(seen.find_first_not_of('\0', name.size()), std::string::npos) << seen;
  };
  expect_the_name_alone(seen_by_this_user);
  if (::geteuid() != 0) GTEST_SKIP() << "only root can read as another user";
  expect_the_name_alone(seen_by_another);
}

// --- the head of the command line ---------------------------------------------

struct HeadCase {
  bool planted;     // a program at the folder's shorter prefix
  bool quoted;
  // Whether the planted Program.exe runs instead of Setup.exe.
  bool planted_runs;
};

class UnquotedHead : public Process, public ::testing::WithParamInterface<HeadCase> {};

// An unquoted head with a blank is tried at its blanks from the left, so a Program.exe in the base
// folder wins over .../Program Files/app/Setup.exe; a quoted head, or no plant, runs Setup.exe.
TEST_P(UnquotedHead, TriesTheShorterPrefixesFirst) {
  const std::string base = machine.root + "/heads";
  // Starts each case from an empty folder, so a plant from another case does not remain.
  fs::remove_all(base);
  copy_child(base + "/Program Files/app/Setup.exe");
  if (GetParam().planted) copy_child(base + "/Program.exe");
  const std::u16string setup = WindowsPath(base + "/Program Files/app/Setup.exe");
  const std::u16string line = (GetParam().quoted ? u"\"" + setup + u"\"" : setup) + u" --mode=Silent";
  const Record r = run_and_read({line});
  const std::string runs = GetParam().planted_runs ? base + "/Program.exe" : base + "/Program Files/app/Setup.exe";
  EXPECT_EQ(r.module, winlayer::utf16_to_utf8(WindowsPath(runs)));
  // The C run-time splits an unquoted head at its first blank all the same.
  EXPECT_EQ(r.argv.front(), winlayer::utf16_to_utf8(GetParam().quoted ? setup : WindowsPath(base + "/Program")));
}

// Planted and unquoted runs the plant; planted but quoted does not; unquoted with no plant falls
// through to Setup.exe.
INSTANTIATE_TEST_SUITE_P(Cases, UnquotedHead,
                         ::testing::Values(HeadCase{true, false, true}, HeadCase{true, true, false},
                                           HeadCase{false, false, false}));

// --- the program search ----------------------------------------------------------

// The five places a plain name is looked for, in Windows' order.
std::vector<std::string> search_folders() {
  // In order: the folder of this test binary, the current folder, the profile's system and Windows
  // folders, and a folder put first on PATH.
  return {fs::read_symlink("/proc/self/exe").parent_path().string(), machine.root + "/cwd",
          machine.root + "/system", machine.root + "/windows", machine.root + "/path"};
}

class SearchOrder : public Process, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    Process::SetUp();
    // The process id makes the name unique to this run.
    name_ = "search_probe_" + std::to_string(::getpid());
    for (const auto& folder : search_folders()) fs::create_directories(folder);
    ::chdir((machine.root + "/cwd").c_str());
    ::setenv("PATH", (machine.root + "/path:" + std::getenv("PATH")).c_str(), 1);
  }
  void TearDown() override {
    Process::TearDown();
    // Removes the copies from all five folders, including the test binary's own, so none is found
    // by a later search.
    for (const auto& folder : search_folders()) fs::remove(folder + "/" + name_);
  }
  std::string name_;
};

// Copies the child into folder i and every later one; the one run must be folder i's, so each
// folder wins over all those after it: with 2, copies sit in system, windows and path, and the
// system copy runs.
TEST_P(SearchOrder, TakesTheFirstFolderThatHoldsTheName) {
  const auto folders = search_folders();
  for (std::size_t i = GetParam(); i < folders.size(); ++i) copy_child(folders[i] + "/" + name_);
  // A bare name, without folder or extension, is what triggers the search.
  const Record r = run_and_read({winlayer::utf8_to_utf16(name_) + u" x"});
  EXPECT_EQ(r.module, winlayer::utf16_to_utf8(WindowsPath(folders[GetParam()] + "/" + name_)));
}

// Range(0, 5) gives 0 to 4, one case per folder.
INSTANTIATE_TEST_SUITE_P(Folders, SearchOrder, ::testing::Range(0, 5));

struct ExtensionCase {
  std::vector<std::string> files;
  std::u16string name;
  std::string runs_as;  // the name tried that found the program, as the child names itself
};

class Extension : public Process, public ::testing::WithParamInterface<ExtensionCase> {};

// With tool.exe and tool both present, "tool" runs tool.exe; tool alone runs as tool; a name
// ending in .exe is used as given; the extension matches whatever its case, and the module keeps
// the name as written.
TEST_P(Extension, ExeIsAddedToANameWithoutOne) {
  const std::string folder = machine.root + "/ext";
  fs::remove_all(folder);
  for (const auto& file : GetParam().files) copy_child(folder + "/" + file);
  const Record r = run_and_read({WindowsPath(folder) + u"\\" + GetParam().name});
  EXPECT_EQ(r.module, winlayer::utf16_to_utf8(WindowsPath(folder + "/" + GetParam().runs_as)));
}

INSTANTIATE_TEST_SUITE_P(Cases, Extension,
                         ::testing::Values(ExtensionCase{{"tool.exe", "tool"}, u"tool", "tool.exe"},
                                           ExtensionCase{{"tool"}, u"tool", "tool"},
                                           ExtensionCase{{"tool.exe", "tool"}, u"tool.exe", "tool.exe"},
                                           ExtensionCase{{"Setup.exe"}, u"setup.EXE", "setup.EXE"}));

// --- the program's own path ----------------------------------------------------

struct ModuleCase {
  const char* label;
  std::string file;      // the program's Linux path below the machine's folder
  std::u16string named;  // the name CreateProcessW is given; "{root}": the machine's folder on Z:
  bool as_application;   // as lpApplicationName rather than the command line's head
  std::u16string module; // what the child's GetModuleFileNameW gives
};

// Replaces the first "{root}", six characters, with the machine folder's Windows path; text
// without it comes back unchanged.
std::u16string with_root(std::u16string text) {
  const auto at = text.find(u"{root}");
  return at == std::u16string::npos ? text : text.replace(at, 6, WindowsPath(machine.root));
}

class ModulePath : public Process, public ::testing::WithParamInterface<ModuleCase> {};

// The module name is the full path as named: a share keeps its UNC form and its written case, a
// drive path is made full with ".." and doubled separators resolved, and an added ".exe" is added
// in lower case.
TEST_P(ModulePath, IsTheFullPathTheProgramWasNamedBy) {
  const ModuleCase& c = GetParam();
  copy_child(machine.root + "/" + c.file);
  const std::u16string named = with_root(c.named);
  // As an application name the command line is just "x"; otherwise the named path, quoted, is the
  // head.
  const Record r = run_and_read(c.as_application ? Start{u"x", named.c_str()} : Start{u"\"" + named + u"\" x"});
  EXPECT_EQ(r.module, winlayer::utf16_to_utf8(with_root(c.module)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModulePath,
    ::testing::Values(
        ModuleCase{"share", "share/named/Tool", u"\\\\fileserver\\deploy\\named\\Tool", false,
                   u"\\\\fileserver\\deploy\\named\\Tool"},
        ModuleCase{"share_as_written_with_exe", "share/exe/Tool.exe", u"\\\\FileServer\\deploy\\EXE\\tool", false,
                   u"\\\\FileServer\\deploy\\EXE\\tool.exe"},
        ModuleCase{"share_application_name", "share/app/Tool", u"\\\\fileserver\\deploy\\app\\Tool", true,
                   u"\\\\fileserver\\deploy\\app\\Tool"},
        ModuleCase{"drive_made_full", "drive-d/kit/Setup.exe", u"D:/kit\\..\\kit\\\\Setup.exe", false,
                   u"D:\\kit\\Setup.exe"},
        // Z: names the file too, where its own form would be D:'s.
        ModuleCase{"z_beside_another_drive", "drive-d/kit/Setup.exe", u"{root}\\drive-d\\kit\\Setup.exe", false,
                   u"{root}\\drive-d\\kit\\Setup.exe"}),
    ombrix_test::case_name<ModuleCase>);

// A foreign program that the parent named passes the parent's entries on to the
// program it replaces itself with, under the same pid: that program's path is
// not the one named, so it names itself by its own file.
TEST_F(Process, APathNamingAnotherFileIsNotTaken) {
  // The script on the share replaces itself with the child by exec; the child's module must be its
  // own file, not the share path it was started by.
  const std::string script = machine.root + "/share/relay.sh";
  write_text(script, std::string("#!/bin/sh\nexec '") + TEST_CHILD + "'\n");
  const Record r = run_and_read({u"\\\\fileserver\\deploy\\relay.sh"});
  EXPECT_EQ(r.module, winlayer::utf16_to_utf8(child()));
}

// One failing start: a function that prepares files and gives the command line's head, and the
// error expected.
struct FailureCase {
  const char* label;
  std::string (*prepare)(const std::string& root);  // the command line's head, a Linux path or a name
  DWORD error;
};

std::string missing_name(const std::string&) { return "no_such_program_anywhere"; }
std::string missing_file(const std::string& root) { return root + "/nothere.exe"; }
std::string missing_folder(const std::string& root) { return root + "/nofolder/x.exe"; }
std::string not_executable(const std::string& root) {
  // A script without execute permission, so the start fails with ERROR_ACCESS_DENIED.
  write_text(root + "/plain.exe", "#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_write);
  return root + "/plain.exe";
}
std::string not_a_program(const std::string& root) {
  // Executable text that is neither a program nor a script, so the start fails with
  // ERROR_BAD_FORMAT.
  write_text(root + "/garbage.exe", "garbage\n");
  return root + "/garbage.exe";
}

// Programs whose names Windows forbids, present on Linux: one searched for in
// the current folder, one named with its folder.
std::string forbidden_name_searched(const std::string& root) {
  // The file exists in the current folder under its forbidden name, so the error must come from
  // the name and not from a failed search.
  copy_child(root + "/cwd/pipe|probe");
  // Changes this process's current folder, the second place the search looks in.
  EXPECT_EQ(::chdir((root + "/cwd").c_str()), 0);
  return "pipe|probe";
}
std::string forbidden_name_with_folder(const std::string& root) {
  copy_child(root + "/forbidden/what?.exe");
  return root + "/forbidden/what?.exe";
}

// The same with the name that Windows forbids before a "..": the text resolves
// to a program that exists.
std::string quotes_before_dot_dot(const std::string& root) {
  copy_child(root + "/hidden/Setup.exe");
  // The two ".." remove "Setup.exe\" \"x" and the first "hidden", so the text resolves to
  // root/hidden/Setup.exe, which exists.
  return root + "/hidden/Setup.exe\" \"x/../../hidden/Setup.exe";
}
std::string pipe_before_dot_dot(const std::string& root) {
  copy_child(root + "/hidden/Setup.exe");
  // "a|b/.." cancels out, leaving root/hidden/Setup.exe.
  return root + "/a|b/../hidden/Setup.exe";
}

class StartFailure : public Process, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StartFailure, GivesTheWindowsError) {
  const std::string head = GetParam().prepare(machine.root);
  // A head starting with '/' is a Linux path to convert; otherwise the name goes as typed, for the
  // search.
  const std::u16string line = head[0] == '/' ? WindowsPath(head) : winlayer::utf8_to_utf16(head);
  // The head is left unquoted, so its quotes and blanks reach the parsing of the command line as
  // they stand.
  EXPECT_EQ(start({line + u" arg"}), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartFailure,
                         ::testing::Values(FailureCase{"missing_name", missing_name, ERROR_FILE_NOT_FOUND},
                                           FailureCase{"missing_file", missing_file, ERROR_FILE_NOT_FOUND},
                                           FailureCase{"missing_folder", missing_folder, ERROR_PATH_NOT_FOUND},
                                           FailureCase{"not_executable", not_executable, ERROR_ACCESS_DENIED},
                                           FailureCase{"not_a_program", not_a_program, ERROR_BAD_FORMAT},
                                           FailureCase{"forbidden_name_searched", forbidden_name_searched,
                                                       ERROR_INVALID_NAME},
                                           FailureCase{"forbidden_name_with_folder", forbidden_name_with_folder,
                                                       ERROR_INVALID_NAME},
                                           FailureCase{"quotes_before_dot_dot", quotes_before_dot_dot,
                                                       ERROR_INVALID_NAME},
                                           FailureCase{"pipe_before_dot_dot", pipe_before_dot_dot,
                                                       ERROR_INVALID_NAME}),
                         ombrix_test::case_name<FailureCase>);

// Neither a program nor a command line gives ERROR_INVALID_PARAMETER, and so does a null
// PROCESS_INFORMATION pointer with a valid command line.
TEST_F(Process, RefusesAStartWithoutProgramOrRecords) {
  STARTUPINFOW startup = {};
  PROCESS_INFORMATION info = {};
  EXPECT_FALSE(CreateProcessW(nullptr, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  std::u16string line = quoted_child();
  EXPECT_FALSE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// --- the other arguments of CreateProcessW ------------------------------------

TEST_F(Process, TakesTheApplicationNameAsItStands) {
  // With an application name the program comes from it alone; the command line, "anything"
  // included, reaches the child unchanged and is split as usual.
  const std::u16string app = child();
  const Record r = run_and_read({u"anything \"x y\"", app.c_str()});
  EXPECT_EQ(r.module, winlayer::utf16_to_utf8(app));
  EXPECT_EQ(r.command_line, "anything \"x y\"");
  EXPECT_EQ(r.argv, (std::vector<std::string>{"anything", "x y"}));
  // A name one character short names no file, and the start fails with ERROR_FILE_NOT_FOUND.
  const std::u16string shortened = app.substr(0, app.size() - 1);
  EXPECT_EQ(start({u"x", shortened.c_str()}), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Process, StartsTheChildInTheGivenFolder) {
  fs::create_directories(machine.root + "/Work Folder");
  // Named in other case; the child's current folder must be the folder's real name, "Work Folder".
  const std::u16string folder = WindowsPath(machine.root + "/WORK FOLDER");
  const Record r = run_and_read({quoted_child(), nullptr, folder.c_str()});
  EXPECT_EQ(r.cwd, machine.root + "/Work Folder");
  const std::u16string missing = WindowsPath(machine.root + "/none");
  // A missing folder fails the start with ERROR_DIRECTORY.
  EXPECT_EQ(start({quoted_child(), nullptr, missing.c_str()}), static_cast<DWORD>(ERROR_DIRECTORY));
}

TEST_F(Process, GivesTheChildTheEnvironmentBlock) {
  ::unsetenv("TEST_CHILD_RECORD");
  // A UTF-16 block of NAME=value entries, each ended by a NUL, with one more NUL closing the list;
  // hence two NULs after the last entry.
  const std::u16string block = u"TEST_CHILD_RECORD=" + winlayer::utf8_to_utf16(record_path()) +
                               std::u16string(1, u'\0') + u"TEST_CHILD_END=5" + std::u16string(2, u'\0');
  Start s{quoted_child()};
  // CreateProcessW takes a non-const pointer; the block itself is not changed by the test.
  s.environment = const_cast<char16_t*>(block.data());
  s.creation_flags = CREATE_UNICODE_ENVIRONMENT;
  // Exit code 5 comes from TEST_CHILD_END in the block, since this process's own environment no
  // longer holds the record variable.
  EXPECT_EQ(run(s), 5u);
  EXPECT_EQ(read_record(record_path()).command_line, winlayer::utf16_to_utf8(quoted_child()));
}

// --- show flags -------------------------------------------------------------------

struct ShowCase {
  DWORD flags;
  WORD show;
  bool output_shown;
  const char* traced;
};

class ShowFlag : public Process, public ::testing::WithParamInterface<ShowCase> {};

// The child writes one line to each stream; a shown child's lines reach this process's output, a
// hidden one's do not.
TEST_P(ShowFlag, HidesOrShowsTheChildsOutputAndIsTraced) {
  Start s{quoted_child() + u" shown?"};
  s.startup_flags = GetParam().flags;
  s.show = GetParam().show;
  EXPECT_EQ(output_of(s), GetParam().output_shown ? "child out\r\nchild err\r\n" : "");
  const std::string trace = ombrix_test::read_file(machine.root + "/trace.log");
  // The trace line names the show value and the command line as given.
  EXPECT_NE(trace.find(std::string("process started: show=") + GetParam().traced + " command line=" +
                       winlayer::utf16_to_utf8(s.command_line) + "\n"),
            std::string::npos)
      << trace;
}

// Without STARTF_USESHOWWINDOW, SW_HIDE is ignored: the output is shown and the trace says
// "default".
INSTANTIATE_TEST_SUITE_P(Cases, ShowFlag,
                         ::testing::Values(ShowCase{STARTF_USESHOWWINDOW, SW_HIDE, false, "SW_HIDE"},
                                           ShowCase{STARTF_USESHOWWINDOW, SW_SHOWNORMAL, true, "SW_SHOWNORMAL"},
                                           ShowCase{0, SW_HIDE, true, "default"}),
                         [](const auto& info) { return std::string(info.param.traced); });

// --- waits and handles ---------------------------------------------------------

TEST_F(Process, WaitTimesOutWhileTheChildRunsAndEndsWithIt) {
  ::setenv("TEST_CHILD_END", "wait", 1);
  ASSERT_EQ(start({quoted_child()}), 0u);
  // A 50 ms wait times out while the child runs; the thread handle is not signalled either.
  EXPECT_EQ(WaitForSingleObject(info_.hProcess, 50), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(info_.hThread, 0), WAIT_TIMEOUT);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(info_.hProcess, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  ::kill(static_cast<pid_t>(info_.dwProcessId), SIGKILL);
  // The thread handle is signalled too once the process is gone.
  EXPECT_EQ(WaitForSingleObject(info_.hThread, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(finish(), 1u);  // as TerminateProcess is usually called
}

// A thread handle is refused by GetExitCodeProcess; after both handles are closed, the process
// handle's value fails to close and to wait.
TEST_F(Process, HandlesAreCheckedAndClosedOnce) {
  ASSERT_EQ(start({quoted_child()}), 0u);
  DWORD code = 0;
  EXPECT_FALSE(GetExitCodeProcess(info_.hThread, &code));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(finish(), 0u);
  EXPECT_TRUE(CloseHandle(info_.hProcess));
  EXPECT_TRUE(CloseHandle(info_.hThread));
  // Emptied so TearDown does not close the handles again.
  open_.clear();
  EXPECT_FALSE(CloseHandle(info_.hProcess));
  EXPECT_EQ(WaitForSingleObject(info_.hProcess, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// Whether the process is still a child of this one: running, or ended and not
// reaped (a zombie).
bool is_child(DWORD pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  // The name in parentheses may hold blanks or ')', so fields are taken after the last ')'; none
  // found means no readable stat file.
  const auto end_of_name = stat.rfind(')');
  if (end_of_name == std::string::npos) return false;  // gone
  // Skipping ") " reaches the state field, then the parent's pid.
  std::istringstream fields(stat.substr(end_of_name + 2));
  std::string state;
  long parent = 0;
  fields >> state >> parent;
  // A pid reused by an unrelated process would not have this process as parent.
  return parent == ::getpid();
}

// Waits at most ten seconds until each child has ended and was reaped.
bool all_reaped(const std::vector<DWORD>& pids) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    bool any_left = false;
    for (DWORD pid : pids) any_left = any_left || is_child(pid);
    if (!any_left) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Closing both handles right after each start must still get every child reaped within ten
// seconds, with no zombie left.
TEST_F(Process, ChildrenWhoseHandlesAreClosedAtOnceAreReaped) {
  std::vector<DWORD> pids;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(start({quoted_child()}), 0u);
    pids.push_back(info_.dwProcessId);
    for (auto& handle : open_) EXPECT_TRUE(CloseHandle(handle));
    open_.clear();
  }
  EXPECT_TRUE(all_reaped(pids));
}

// Reaped while its handles are open, without a wait: the handles keep the code.
TEST_F(Process, AChildIsReapedWhenItEndsAndItsHandlesKeepTheCode) {
  ::setenv("TEST_CHILD_END", "3010", 1);
  ASSERT_EQ(start({quoted_child()}), 0u);
  // No wait was issued; the child is reaped on its own, and the code is still read through the
  // handle afterwards.
  ASSERT_TRUE(all_reaped({info_.dwProcessId}));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(info_.hProcess, &code));
  EXPECT_EQ(code, 3010u);
  EXPECT_EQ(WaitForSingleObject(info_.hProcess, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(info_.hThread, 0), WAIT_OBJECT_0);
}

// --- exit codes -----------------------------------------------------------------

struct CodeCase {
  const char* end;
  DWORD code;
};

class ChildExitCode : public Process, public ::testing::WithParamInterface<CodeCase> {};

// Codes pass whole, not cut to the 8 bits of a Linux exit status: 3010 and 0x80070005 survive, -2
// gives 0xFFFFFFFE, and crash signals give exception codes.
TEST_P(ChildExitCode, IsTheWholeCodeOrTheStatusCodeOfItsEnd) {
  ::setenv("TEST_CHILD_END", GetParam().end, 1);
  EXPECT_EQ(run({quoted_child()}), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChildExitCode,
    ::testing::Values(CodeCase{"0", 0}, CodeCase{"3", 3}, CodeCase{"255", 255}, CodeCase{"3010", 3010},
                      CodeCase{"1641", 1641}, CodeCase{"1618", 1618}, CodeCase{"0x80070005", 0x80070005u},
                      CodeCase{"-2", 0xFFFFFFFEu}, CodeCase{"segv", 0xC0000005u}, CodeCase{"bus", 0xC0000005u},
                      CodeCase{"ill", 0xC000001Du}, CodeCase{"fpe", 0xC0000094u}, CodeCase{"abort", 3}),
    [](const auto& info) {
      // Makes a legal test name: "0x80070005" stays as it is, "-2" becomes "_2".
      std::string name = info.param.end;
      for (auto& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

struct ScriptCase {
  const char* body;
  DWORD code;
};

class ForeignChildExitCode : public Process, public ::testing::WithParamInterface<ScriptCase> {};

// A script not built on the layer passes its exit status as it is; TERM and KILL give 1, and SEGV
// gives 0xC0000005.
TEST_P(ForeignChildExitCode, IsItsExitStatusOrItsSignalsCode) {
  const std::string script = machine.root + "/script.sh";
  write_text(script, std::string("#!/bin/sh\n") + GetParam().body + "\n");
  EXPECT_EQ(run({WindowsPath(script)}), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Cases, ForeignChildExitCode,
                         ::testing::Values(ScriptCase{"exit 7", 7}, ScriptCase{"exit 255", 255},
                                           ScriptCase{"kill -TERM $$", 1}, ScriptCase{"kill -KILL $$", 1},
                                           ScriptCase{"kill -SEGV $$", 0xC0000005u}));

// A foreign child passes the channel entries on to its own children; they are
// not theirs, so a layer grandchild neither takes the command line nor reports.
TEST_F(Process, AForeignChildsChildrenIgnoreTheChannel) {
  const std::string script = machine.root + "/relay.sh";
  // The script starts the child with TEST_CHILD_END=3010 and exits with the child's status.
  write_text(script, std::string("#!/bin/sh\nTEST_CHILD_END=3010 '") + TEST_CHILD + "' one 'two three'\nexit $?\n");
  // Through the shell's status only the low 8 bits remain: 3010 & 0xFF is 194.
  EXPECT_EQ(run({WindowsPath(script) + u" ignored"}), 3010u & 0xFFu);
  // The grandchild's record: its command line is rebuilt from its own arguments, with "two three"
  // quoted, not taken from the line given to the script.
  const Record r = read_record(record_path());
  // The command line the grandchild rebuilt from its own arguments.
  EXPECT_EQ(r.command_line, std::string(TEST_CHILD) + " one \"two three\"");
}

}  // namespace
