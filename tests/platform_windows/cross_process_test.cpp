// Windows across the processes of one logon session: a second process finds a
// window by its class, restores it and brings it to the foreground through this
// process's message loop; registered messages agree; a window of an ended
// process is gone, however it ended. Neither side is held up by the other:
// connections that send nothing do not delay the owner's loop, another user's are
// closed at once, and an owner that never answers is given up on. Another user
// can neither bind an owner's socket nor reach a session of this user's; a
// session folder that is not the user's own is refused, and two users of one
// profile each have a session of their own.
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "case_name.h"
#include "folder_in_the_way.h"
#include "profile.h"
#include "recorder.h"
#include "sandbox.h"
#include "temp_folder.h"
#include "window_records.h"

extern char** environ;

namespace window_test {
namespace {

struct ChildRun {
  int exit_code = -1;
  std::string out;
};

struct Child {
  pid_t pid = -1;
  int out = -1;  // its standard output
};

// Whether "NAME=value" names a variable that one of the entries sets.
bool names_variable_of(const std::vector<std::string>& entries, const std::string& variable) {
  const std::string name = variable.substr(0, variable.find('=') + 1);
  return std::any_of(entries.begin(), entries.end(),
                     [&](const std::string& entry) { return entry.compare(0, name.size(), name) == 0; });
}

// Forks a child that runs body as the user (dropping root's rights when the user
// is another), its standard output a pipe to this process; it ends with body's
// result. The forked child keeps this process's descriptors, the session's
// windows folder among them.
Child fork_as(uid_t user, const std::function<int()>& body) {
  int out[2];
  if (::pipe(out) != 0) return {};
  std::fflush(stdout);  // nothing of this process's output goes to the child's
  Child child;
  child.pid = ::fork();
  if (child.pid == 0) {
    const bool drop = user != ::geteuid();
    if (drop && (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 ||
                 ::setresuid(user, user, user) != 0)) {
      ::_exit(125);
    }
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::_exit(body());
  }
  ::close(out[1]);
  if (child.pid < 0) {
    ::close(out[0]);
    return {};
  }
  child.out = out[0];
  return child;
}

// Starts the child program as the user with this process's environment, the
// extra variables given in place of those of the same names.
Child start_child(const std::vector<std::string>& args, const std::vector<std::string>& extra_env = {},
                  uid_t user = ::geteuid()) {
  std::vector<std::string> all{WINDOW_CHILD_PROGRAM};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text(extra_env);
  for (char** e = environ; *e != nullptr; ++e) {
    if (!names_variable_of(extra_env, *e)) env_text.push_back(*e);  // each name once
  }
  std::vector<char*> env;
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  return fork_as(user, [&] {
    ::execve(argv[0], argv.data(), env.data());
    return 127;
  });
}

// Waits for the child while this process's message loop goes on, as the owner
// of a window must answer the child's requests. Bounded: a hang fails.
ChildRun finish_child(const Child& child) {
  ChildRun run;
  if (child.pid < 0) return run;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (::waitpid(child.pid, &status, WNOHANG) == 0) {
    pump();
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child.pid, SIGKILL);
      ::waitpid(child.pid, &status, 0);
      ADD_FAILURE() << "the child program did not end in time";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  char buffer[256];
  for (ssize_t n; (n = ::read(child.out, buffer, sizeof buffer)) > 0;) run.out.append(buffer, static_cast<std::size_t>(n));
  ::close(child.out);
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  return run;
}

ChildRun run_child(const std::vector<std::string>& args, const std::vector<std::string>& extra_env = {},
                   uid_t user = ::geteuid()) {
  return finish_child(start_child(args, extra_env, user));
}

std::string handle_hex(HWND window) {
  char text[32];
  std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(window)));
  return text;
}

bool has_line(const std::vector<std::string>& lines, const std::string& wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// A shown frame window of its own class, then minimised.
HWND minimised_frame(const WString& name) {
  WNDCLASSEXW wc{sizeof wc, 0, RecordingProc, 0, 0, program(), nullptr, nullptr, nullptr, nullptr, name.c_str(), nullptr};
  RegisterClassExW(&wc);
  HWND frame = CreateWindowExW(0, name.c_str(), TEXT("Frame"), WS_POPUP | WS_BORDER, 0, 0, 0, 0, nullptr, nullptr,
                               program(), nullptr);
  SetWindowPos(frame, HWND_TOP, 117, 112, 790, 544, SWP_SHOWWINDOW);
  ShowWindow(frame, SW_MINIMIZE);
  pump();
  return frame;
}

const char* alarm_text = "";

void on_alarm(int) {
  [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, alarm_text, std::strlen(alarm_text));
  std::_Exit(1);
}

// Ends the test program with the text when the steps that follow hang.
void arm_alarm(const char* text) {
  alarm_text = text;
  std::signal(SIGALRM, on_alarm);
  ::alarm(20);
}

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// The first line the child prints, waited for at most 20 s.
std::string first_line(const Child& child) {
  std::string line;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  for (char c; Clock::now() < deadline;) {
    pollfd descriptor{child.out, POLLIN, 0};
    if (::poll(&descriptor, 1, 100) != 1) continue;
    if (::read(child.out, &c, 1) != 1 || c == '\n') break;
    line += c;
  }
  return line;
}

void kill_child(const Child& child) {
  ::kill(child.pid, SIGKILL);
  ::waitpid(child.pid, nullptr, 0);
  ::close(child.out);
}

// An owner's socket as the layer reaches it: through the session's windows
// folder held open, so that a child forked from this process, of another user
// too, reaches it the same way, whatever lies on the folder's path.
struct OwnerSocket {
  winlayer::PrivateFolder windows = winlayer::windows_folder();
  std::string name;
  sockaddr_un address{};
  socklen_t length = 0;

  explicit OwnerSocket(std::string owner) : name(std::move(owner)) {
    EXPECT_TRUE(winlayer::owner_address(windows, name, address, length)) << name;
  }
  const sockaddr* to() const { return reinterpret_cast<const sockaddr*>(&address); }
};

// The name of the socket that the window's record gives its owner; empty when
// there is no record.
std::string owner_of(HWND window) {
  winlayer::WindowRecord record;
  return winlayer::read_window_record(winlayer::windows_folder(), window, record) ? record.owner : "";
}

// A name of the form the layer gives owners, of no owner.
const std::string kUnusedOwner = winlayer::owner_name(1, 0x0123456789ABCDEF);

// A connection to the owner's socket that sends nothing; -1 when refused.
int silent_connection(const OwnerSocket& owner) {
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (::connect(fd, owner.to(), owner.length) == 0) return fd;
  ::close(fd);
  return -1;
}

// A child process of the user that connects to the owner, sends nothing, and
// ends with 0 when the owner closes the connection within a second, 1 when it
// is still open then, 2 when it could not connect.
Child probe_connection(const OwnerSocket& owner, uid_t user) {
  return fork_as(user, [&] {
    const int fd = silent_connection(owner);
    if (fd < 0) return 2;
    pollfd descriptor{fd, POLLIN, 0};
    char byte;
    return ::poll(&descriptor, 1, 1000) == 1 && ::recv(fd, &byte, 1, 0) <= 0 ? 0 : 1;
  });
}

// A process of the user that takes the owner's socket as another user would to
// keep a second start from running: it binds the socket's address and fills the
// queue of connections, so that a connection is neither refused nor taken. It
// prints "bound" and waits to be killed (at most 20 s), or prints "refused" and
// the errno of the binding and ends.
Child hold_socket(const OwnerSocket& owner, uid_t user) {
  return fork_as(user, [&] {
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (::bind(fd, owner.to(), owner.length) != 0) {
      std::printf("refused %d\n", errno);
      std::fflush(stdout);
      return 0;
    }
    ::listen(fd, 0);
    const int filler = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    [[maybe_unused]] const int connected = ::connect(filler, owner.to(), owner.length);
    std::printf("bound\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(20));
    return 0;
  });
}

// Another user, for the tests that play one.
constexpr uid_t kOtherUser = 65534;

// The handle a child printed in hexadecimal; null for a line of anything else.
HWND handle_from(const std::string& hex) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(hex.c_str(), &end, 16);
  return hex.empty() || *end != '\0' ? nullptr : reinterpret_cast<HWND>(static_cast<ULONG_PTR>(value));
}

// An owner of a window of the class that takes no message, as a hung program;
// window is null when it made none.
struct Owner {
  Child child;
  HWND window = nullptr;
};

Owner start_owner(const std::string& class_name, const std::vector<std::string>& extra_env = {},
                  uid_t user = ::geteuid()) {
  Owner owner{start_child({"hang", class_name}, extra_env, user)};
  if (owner.child.pid >= 0) owner.window = handle_from(first_line(owner.child));
  return owner;
}

TEST(CrossProcess, ASecondProcessRestoresAMinimisedWindowAndBringsItToTheForeground) {
  static const WString name = TEXT("window_test.cross.frame");
  HWND frame = minimised_frame(name);
  HWND other = CreateWindowExW(0, recording_class(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                               program(), nullptr);
  SetForegroundWindow(other);
  ASSERT_TRUE(IsIconic(frame));
  pump();
  received().clear();

  const ChildRun run = run_child({"find", "WINDOW_TEST.cross.FRAME"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, handle_hex(frame) + " 1 1\n");
  EXPECT_FALSE(IsIconic(frame));
  EXPECT_EQ(GetForegroundWindow(), frame);
  RECT r{};
  GetWindowRect(frame, &r);
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{117, 112, 907, 656}));
  // The same messages as a restore in this process.
  const auto got = messages_of(frame);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), static_cast<UINT>(WM_QUERYOPEN));
  bool restored_size = false;
  for (const auto& m : received()) restored_size |= m.window == frame && m.message == WM_SIZE && m.wParam == SIZE_RESTORED;
  EXPECT_TRUE(restored_size);
  // The owner's trace tells what a user saw.
  const auto lines = trace_lines();
  char handle[16];
  std::snprintf(handle, sizeof handle, "0x%08lX", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(frame)));
  for (const char* event : {"restored", "foreground"}) {
    EXPECT_TRUE(has_line(lines, std::string("window ") + event + ": window_test.cross.frame " + handle)) << event;
  }
  DestroyWindow(frame);
  DestroyWindow(other);
  EXPECT_EQ(run_child({"find", "window_test.cross.frame"}).exit_code, 3);
}

TEST(CrossProcess, GetMessageWakesForTheRequestOfAnotherProcess) {
  HWND frame = minimised_frame(TEXT("window_test.cross.waiting"));
  const Child child = start_child({"find", "window_test.cross.waiting"});
  ASSERT_GE(child.pid, 0);
  // GetMessageW sleeps until the request comes; a hang ends the test program.
  arm_alarm("GetMessageW did not wake for the other process's request\n");
  MSG msg;
  while (IsIconic(frame) && GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  ::alarm(0);
  EXPECT_FALSE(IsIconic(frame));
  EXPECT_EQ(finish_child(child).exit_code, 0);
  DestroyWindow(frame);
}

TEST(CrossProcess, ScreenMetricsHaveTheirDefaultsWithoutAProfile) {
  EXPECT_EQ(run_child({"metrics", "-"}, {"WINLAYER_MACHINE="}).out, "1920 1080\n");
}

TEST(CrossProcess, RegisteredMessagesHaveOneIdInEveryProcessOfTheSession) {
  const UINT here = RegisterWindowMessageW(TEXT("com.example.shared"));
  const ChildRun run = run_child({"register", "COM.EXAMPLE.SHARED"});
  EXPECT_EQ(run.out, std::to_string(here) + "\n");
  const ChildRun fresh = run_child({"register", "com.example.only-there"});
  EXPECT_EQ(RegisterWindowMessageW(TEXT("com.example.only-there")), std::stoul(fresh.out));
}

TEST(CrossProcess, AWindowOfAnEndedProcessIsGone) {
  const ChildRun run = run_child({"create", "window_test.crashed"});
  ASSERT_EQ(run.exit_code, 0);
  HWND window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(std::stoul(run.out, nullptr, 16)));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(FindWindowW(TEXT("window_test.crashed"), nullptr), nullptr);
  EXPECT_FALSE(ShowWindow(window, SW_RESTORE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(CrossProcess, ConnectionsThatSendNothingDoNotHoldUpTheMessageLoop) {
  static const WString name = TEXT("window_test.cross.silent");
  HWND frame = minimised_frame(name);
  const OwnerSocket owner(owner_of(frame));
  ASSERT_FALSE(owner.name.empty());
  std::vector<int> silent;
  for (WPARAM round = 0; round < 4; ++round) {
    for (int i = 0; i < 8; ++i) silent.push_back(silent_connection(owner));
    ASSERT_NE(silent.back(), -1);
    received().clear();
    PostMessageW(frame, WM_USER + 7, round, 0);
    const auto start = Clock::now();
    pump();
    EXPECT_LT(since(start).count(), 500) << "round " << round;
    EXPECT_EQ(messages_of(frame), std::vector<UINT>{WM_USER + 7}) << "round " << round;
  }
  // A request still comes through while they stay open.
  const ChildRun run = run_child({"find", "window_test.cross.silent"});
  EXPECT_EQ(run.out, handle_hex(frame) + " 1 1\n");
  EXPECT_FALSE(IsIconic(frame));
  for (int fd : silent) ::close(fd);
  DestroyWindow(frame);
}

TEST(CrossProcess, AnotherUserCannotReachTheOwnerAndIsClosedAtOnceWhereTheFolderLetsThem) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can connect as another user";
  HWND frame = minimised_frame(TEXT("window_test.cross.foreign"));
  const OwnerSocket owner(owner_of(frame));
  ASSERT_FALSE(owner.name.empty());
  const std::string socket_path = owner.windows.path() + "/" + owner.name;
  struct {
    const char* label;
    uid_t user;
    bool opened;  // the folder and the socket opened to every user, as the layer never makes them
    int exit_code;
  } const cases[] = {{"another user: no way in", 65534, false, 2},
                     {"another user through an opened folder: closed", 65534, true, 0},
                     {"this user: waited for", ::geteuid(), false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ::chmod(owner.windows.path().c_str(), c.opened ? 0755 : 0700);
    ::chmod(socket_path.c_str(), c.opened ? 0777 : 0700);
    EXPECT_EQ(finish_child(probe_connection(owner, c.user)).exit_code, c.exit_code);
  }
  ::chmod(owner.windows.path().c_str(), 0700);
  EXPECT_TRUE(IsIconic(frame));
  DestroyWindow(frame);
}

TEST(CrossProcess, AnOwnerThatNeverAnswersIsTakenForGoneInBoundedTime) {
  const Owner hung = start_owner("window_test.cross.hung");
  const HWND window = hung.window;
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(FindWindowW(TEXT("window_test.cross.hung"), nullptr), window);  // its process runs
  arm_alarm("a request to an owner that never answers did not end\n");
  const auto start = Clock::now();
  SetLastError(0);
  EXPECT_FALSE(ShowWindow(window, SW_RESTORE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_FALSE(SetForegroundWindow(window));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  ::alarm(0);
  EXPECT_LT(since(start).count(), 6000);
  kill_child(hung.child);
}

// A listener that is not a window owner of the layer, in the session folder, and
// a record that names it: by a name of another form, or from outside the windows
// folder.
TEST(CrossProcess, ARecordWhoseOwnerIsNotALayerProcessIsNotTaken) {
  const winlayer::PrivateFolder session = winlayer::session_folder();
  const winlayer::PrivateFolder windows = winlayer::windows_folder();
  struct {
    const char* owner;
    const winlayer::PrivateFolder& listener_folder;
  } const cases[] = {{"window-test-listener", windows}, {"../window-test-listener", session}};
  const HWND planted = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x7FFF0000));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.owner);
    const std::string path = c.listener_folder.path_through("window-test-listener");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    const int listener = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_TRUE(winlayer::write_window_record(windows, planted, {c.owner, u"window_test.cross.planted", u""}));
    EXPECT_EQ(FindWindowW(TEXT("window_test.cross.planted"), nullptr), nullptr);
    EXPECT_FALSE(IsWindow(planted));
    ::close(listener);
    c.listener_folder.remove_file("window-test-listener");
  }
}

struct Ending {
  const char* label;
  int signal;
};

// An owner ended by a signal, as a closed terminal, a user or the system ends a
// program: nothing of the layer runs at its end, and its record and socket stay
// behind for the next process to find.
class EndedOwner : public ::testing::TestWithParam<Ending> {};

// Neither this process nor a second start finds a window of the class.
void expect_no_window(const std::string& class_name) {
  const WString wide(class_name.begin(), class_name.end());
  EXPECT_EQ(FindWindowW(wide.c_str(), nullptr), nullptr);
  EXPECT_EQ(run_child({"look", class_name}).exit_code, 3);
}

// The next start makes its window, and this process finds it.
void expect_the_next_start_runs(const std::string& class_name) {
  const WString wide(class_name.begin(), class_name.end());
  const Owner next = start_owner(class_name);
  ASSERT_NE(next.window, nullptr);
  EXPECT_EQ(FindWindowW(wide.c_str(), nullptr), next.window);
  kill_child(next.child);
}

TEST_P(EndedOwner, IsNeverTakenForARunningWindowAndTheNextStartRuns) {
  const std::string class_name = "window_test.cross.ended";
  const Owner ended = start_owner(class_name);
  ASSERT_NE(ended.window, nullptr);
  const std::string socket = owner_of(ended.window);
  ASSERT_FALSE(socket.empty());
  ::kill(ended.child.pid, GetParam().signal);
  finish_child(ended.child);
  expect_no_window(class_name);
  EXPECT_FALSE(IsWindow(ended.window));
  // Its record and socket are removed by the process that found them.
  EXPECT_EQ(owner_of(ended.window), "");
  const std::vector<std::string> left = winlayer::windows_folder().names();
  EXPECT_EQ(std::find(left.begin(), left.end(), socket), left.end());
  expect_the_next_start_runs(class_name);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedOwner,
                         ::testing::Values(Ending{"SIGHUP", SIGHUP}, Ending{"SIGTERM", SIGTERM},
                                           Ending{"SIGINT", SIGINT}, Ending{"SIGKILL", SIGKILL}),
                         ombrix_test::case_name<Ending>);

// Sockets left by owners killed after their windows had gone, with no record to
// lead to them: the next owner to start removes those whose process has ended,
// and keeps one whose process runs, which may be about to listen on it.
TEST(CrossProcess, TheNextOwnerRemovesTheSocketsOfEndedOwners) {
  const Child ended = fork_as(::geteuid(), [] { return 0; });
  finish_child(ended);
  struct {
    const char* label;
    std::string name;
    bool kept;
  } const cases[] = {{"process ended", winlayer::owner_name(ended.pid, 1), false},
                     {"process runs", winlayer::owner_name(::getpid(), 2), true}};
  for (const auto& c : cases) {
    const OwnerSocket left(c.name);
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(fd, left.to(), left.length), 0) << c.label;
    ::close(fd);  // the file stays, refusing connections
  }
  const Owner owner = start_owner("window_test.cross.sweep");
  ASSERT_NE(owner.window, nullptr);
  const std::vector<std::string> names = winlayer::windows_folder().names();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(std::find(names.begin(), names.end(), c.name) != names.end(), c.kept);
  }
  kill_child(owner.child);
}

// A session folder whose path is longer than a socket's address can hold.
TEST(CrossProcess, AWindowIsFoundInASessionFolderOfALongPath) {
  const ombrix_test::TempFolder root("window-long-session");
  const std::string parent = root.file(std::string(100, 'p'));
  ombrix_test::make_folder(parent);
  const std::string session = parent + "/" + std::string(100, 's');
  ASSERT_GT(session.size(), sizeof(sockaddr_un::sun_path));
  const std::string profile = root.file("machine.ini");
  ombrix_test::write_file(profile, "[system]\nlogon_session = " + session + "\n");
  const std::vector<std::string> env{"WINLAYER_MACHINE=" + profile};
  const Owner owner = start_owner("window_test.cross.long", env);
  ASSERT_NE(owner.window, nullptr);
  EXPECT_EQ(run_child({"look", "window_test.cross.long"}, env).out, handle_hex(owner.window) + "\n");
  kill_child(owner.child);
}

// Another user tries to keep the next start from running, or to have two run:
// binds a socket among the owners' before any owner starts, and the address of
// a killed owner's socket, filling its queue, so that it would seem to run.
TEST(CrossProcess, AnotherUserCanBindNoOwnersSocketBeforeTheStartOrAfterTheOwnerEnded) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can bind as another user";
  const std::string class_name = "window_test.cross.taken";
  const std::string refused = "refused " + std::to_string(EACCES);
  const Child early = hold_socket(OwnerSocket(kUnusedOwner), kOtherUser);
  EXPECT_EQ(first_line(early), refused);
  const Owner first = start_owner(class_name);
  ASSERT_NE(first.window, nullptr);
  EXPECT_EQ(run_child({"look", class_name}).out, handle_hex(first.window) + "\n");  // a second start hands over
  const OwnerSocket socket(owner_of(first.window));
  ::kill(first.child.pid, SIGKILL);
  finish_child(first.child);
  const Child late = hold_socket(socket, kOtherUser);
  EXPECT_EQ(first_line(late), refused);
  expect_no_window(class_name);
  expect_the_next_start_runs(class_name);
  kill_child(early);
  kill_child(late);
}

// One machine profile in a folder that both users may write to, as two logons
// on one Windows computer: each user registers, connects and makes windows in a
// session of their own, and neither finds the other's windows.
TEST(CrossProcess, TwoUsersOfOneProfileEachHaveASessionOfTheirOwn) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run programs as two users";
  const ombrix_test::TempFolder root("window-two-users");
  const std::string machine = root.file("machine");
  ombrix_test::make_folder(machine);
  ::chmod(root.path().c_str(), 0711);
  ::chmod(machine.c_str(), 01777);
  const std::string profile = machine + "/machine.ini";
  ombrix_test::write_file(profile, "[share:\\\\fileserver\\deploy]\npath = " + root.file("deploy") +
                                       "\nuser = admin\npassword = secret\n");
  const std::vector<std::string> env{"WINLAYER_MACHINE=" + profile};
  const uid_t users[] = {61001, 61002};
  for (int i = 0; i < 2; ++i) {
    const uid_t user = users[i], other = users[1 - i];
    SCOPED_TRACE("user " + std::to_string(user));
    const ChildRun registered = run_child({"register", "com.example.two-users"}, env, user);
    EXPECT_EQ(registered.exit_code, 0);
    EXPECT_NE(registered.out, "0\n");
    EXPECT_EQ(run_child({"connect", "\\\\fileserver\\deploy", "admin", "secret"}, env, user).out, "0\n");
    const Owner owner = start_owner("window_test.cross.two-users", env, user);
    ASSERT_NE(owner.window, nullptr);
    EXPECT_EQ(run_child({"look", "window_test.cross.two-users"}, env, user).out, handle_hex(owner.window) + "\n");
    EXPECT_EQ(run_child({"look", "window_test.cross.two-users"}, env, other).exit_code, 3);
    kill_child(owner.child);
  }
}

// What another user could have put at the session folder's path (by default
// beside the profile) before a program of the session starts.
class RefusedSession : public ::testing::TestWithParam<ombrix_test::FolderInTheWay> {};

TEST_P(RefusedSession, NoWindowOrMessageIsMadeAndNothingIsWrittenThroughIt) {
  if (GetParam().needs_root && ::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  const ombrix_test::TempFolder root("window-session");
  const std::string profile = root.file("machine.ini");
  ombrix_test::write_file(profile, "[system]\n");
  ombrix_test::make_folder(root.file("elsewhere"));
  GetParam().make(winlayer::default_logon_session(profile), root.file("elsewhere"));
  const std::vector<std::string> env{"WINLAYER_MACHINE=" + profile};
  const ChildRun created = run_child({"create", "window_test.cross.refused"}, env);
  EXPECT_EQ(created.exit_code, 4);
  EXPECT_EQ(created.out, "error 5\n");
  EXPECT_EQ(run_child({"register", "com.example.refused"}, env).out, "0\n");
  EXPECT_FALSE(ombrix_test::file_exists(root.file("elsewhere/handles")));
  EXPECT_FALSE(ombrix_test::file_exists(root.file("elsewhere/atoms")));
}

INSTANTIATE_TEST_SUITE_P(InThePlaceOfTheSessionFolder, RefusedSession,
                         ::testing::ValuesIn(ombrix_test::folders_in_the_way()),
                         ombrix_test::case_name<ombrix_test::FolderInTheWay>);

}  // namespace
}  // namespace window_test
