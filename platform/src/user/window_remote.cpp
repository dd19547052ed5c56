// Top-level windows seen by the other processes of the logon session: each is a
// record file in the session folder's windows folder, and its owner answers
// requests on a socket of its own in the same folder, in its message loop, so
// that they are carried out on the thread that owns the window. The folder is
// the user's alone, so no other user can reach, bind or plant a socket there;
// a socket in the abstract namespace would be open to every user to bind first.
// A process that has ended answers no connection, and its records and socket
// are then removed by whoever finds them. Neither side waits on the other
// without bound: the owner takes connections and requests only as they arrive,
// and only from processes of its own user; a requester takes an owner that does
// not answer in time for gone.
#include "window_records.h"

#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <random>
#include <set>

#include "text.h"
#include "winlayer/unique_fd.h"
#include "window_manager.h"
#include "winlayer/kernel.h"

namespace winlayer {
namespace {

using Clock = std::chrono::steady_clock;

// How long a requester waits for the owner's reply, and the owner for the
// request of a connection it has taken.
constexpr auto kAnswerBound = std::chrono::seconds(2);
// Connections whose request has not come yet; past this the oldest is dropped.
constexpr std::size_t kWaitingLimit = 16;
// Connections taken in one turn of the message loop; the rest wait for the next.
constexpr int kAcceptsPerTurn = 32;
// A record: the owner's name, the class and the title, each a line.
constexpr std::size_t kRecordLimit = 64 * 1024;

// The request and its reply: the same bytes in 32- and 64-bit programs.
struct Request {
  RemoteRequest kind;
  std::int32_t argument;
  std::uint64_t handle;
};
static_assert(sizeof(Request) == 16 && offsetof(Request, argument) == 4 && offsetof(Request, handle) == 8,
              "a request has one layout in every program of the session");
struct Reply {
  std::int32_t found;
  std::int32_t result;
};
static_assert(sizeof(Reply) == 8 && offsetof(Reply, result) == 4, "a reply has one layout in every program");

// The random part of an owner's name: 16 hexadecimal digits.
constexpr std::size_t kRandomDigits = 16;

// Random bits keep a later process of the same id (after the machine restarts
// as well, the session folder being kept) from taking the name, and with it the
// records, of an ended one.
const std::string& own_socket_name() {
  static const std::string name = [] {
    std::random_device device;
    return owner_name(::getpid(), (std::uint64_t{device()} << 32) | device());
  }();
  return name;
}

// The process id that an owner's name begins with; false for any other name.
bool owner_process(std::string_view name, pid_t& pid) {
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash > 10 || name.size() != dash + 1 + kRandomDigits) {
    return false;
  }
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto hex_digit = [&](char c) { return digit(c) || (c >= 'a' && c <= 'f'); };
  const std::string_view random = name.substr(dash + 1);
  if (!std::all_of(name.begin(), name.begin() + dash, digit) || !std::all_of(random.begin(), random.end(), hex_digit)) {
    return false;
  }
  const unsigned long value = std::strtoul(std::string(name.substr(0, dash)).c_str(), nullptr, 10);
  pid = static_cast<pid_t>(value);
  return value > 0 && value <= INT_MAX;
}

bool is_socket_name(std::string_view name) {
  pid_t pid = 0;
  return owner_process(name, pid);
}

// The handle a record's file name gives, as handle_text() writes it; null for
// any other name.
HWND handle_of(std::string_view name) {
  if (name.size() != 10 || name.substr(0, 2) != "0x") return nullptr;
  const bool hex = std::all_of(name.begin() + 2, name.end(),
                               [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
  return hex ? reinterpret_cast<HWND>(static_cast<ULONG_PTR>(std::strtoul(name.data() + 2, nullptr, 16))) : nullptr;
}

// Whether the process at the other end runs as this process's user.
bool peer_is_own_user(int socket) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == ::geteuid();
}

// Connects a new socket to the owner without waiting: 0, or the errno of the
// failure; EACCES when a process of another user holds the socket.
int connect_owner(const PrivateFolder& windows, const std::string& owner, UniqueFd& fd) {
  sockaddr_un address{};
  socklen_t length = 0;
  if (!owner_address(windows, owner, address, length)) return errno;
  fd = UniqueFd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.valid() || ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) return errno;
  return peer_is_own_user(fd.get()) ? 0 : EACCES;
}

// What a connection to the owner's socket tells: the socket of an owner that
// has ended, however it ended, refuses or is gone; an owner whose queue of
// connections is full is busy, not ended, and is not waited for. Any other
// failure (no descriptor left) tells nothing.
enum class Owner { kRunning, kEnded, kUnknown };

Owner owner_state(const PrivateFolder& windows, const std::string& owner) {
  UniqueFd fd;
  switch (connect_owner(windows, owner, fd)) {
    case 0:
    case EAGAIN: return Owner::kRunning;
    case ECONNREFUSED:
    case ENOENT:
    case EACCES: return Owner::kEnded;
    default: return Owner::kUnknown;
  }
}

bool process_runs(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// Removes the sockets that owners killed before they could remove their own. A
// socket refuses between its binding and its listening as well, so one is taken
// for ended only once its process has gone too.
void remove_ended_sockets(const PrivateFolder& windows) {
  for (const std::string& name : windows.names()) {
    pid_t pid = 0;
    if (owner_process(name, pid) && !process_runs(pid) && owner_state(windows, name) == Owner::kEnded) {
      windows.remove_file(name);
    }
  }
}

struct Waiting {
  UniqueFd connection;
  Clock::time_point since;
};

struct Published {
  UniqueFd listener;
  UniqueFd readiness;          // epoll: the listener and the waiting connections
  std::deque<Waiting> waiting;  // taken connections whose request has not come, oldest first
  std::set<HWND> handles;
};

Published& published() {
  static auto* instance = new Published;
  return *instance;
}

void withdraw_all() {
  const PrivateFolder windows = windows_folder();
  for (HWND handle : published().handles) windows.remove_file(handle_text(handle));
  windows.remove_file(own_socket_name());
}

bool watch(int descriptor) {
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = descriptor;
  return ::epoll_ctl(published().readiness.get(), EPOLL_CTL_ADD, descriptor, &event) == 0;
}

// The socket file exists from the binding on: a failure after it removes it.
UniqueFd bound_listener(const PrivateFolder& windows) {
  sockaddr_un address{};
  socklen_t length = 0;
  UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.valid() || !owner_address(windows, own_socket_name(), address, length) ||
      ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    return {};
  }
  if (::listen(fd.get(), 16) == 0 && watch(fd.get())) return fd;
  windows.remove_file(own_socket_name());
  return {};
}

bool listen_for_requests(const PrivateFolder& windows) {
  Published& p = published();
  if (p.listener.valid()) return true;
  remove_ended_sockets(windows);
  if (!p.readiness.valid()) p.readiness = UniqueFd(::epoll_create1(EPOLL_CLOEXEC));
  if (!p.readiness.valid()) return false;
  p.listener = bound_listener(windows);
  if (!p.listener.valid()) return false;
  std::atexit(withdraw_all);
  return true;
}

// The record of a window of a running process of the session; a record whose
// owner has ended is removed, with the owner's socket.
bool live_record(const PrivateFolder& windows, HWND handle, WindowRecord& record) {
  if (!read_window_record(windows, handle, record) || record.owner == own_socket_name()) return false;
  switch (owner_state(windows, record.owner)) {
    case Owner::kRunning: return true;
    case Owner::kEnded:
      windows.remove_file(handle_text(handle));
      windows.remove_file(record.owner);
      return false;
    case Owner::kUnknown: return false;
  }
  return false;
}

bool matches(const std::u16string& value, LPCWSTR wanted) {
  return wanted == nullptr || equal_ignoring_case(value, wanted);
}

std::vector<HWND> recorded_handles(const PrivateFolder& windows) {
  std::vector<HWND> handles;
  for (const std::string& name : windows.names()) {
    if (HWND handle = handle_of(name)) handles.push_back(handle);
  }
  return handles;
}

// Waits for the owner's reply, at most kAnswerBound.
bool receive_reply(int connection, Reply& reply) {
  const auto deadline = Clock::now() + kAnswerBound;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd descriptor{connection, POLLIN, 0};
    const int ready = ::poll(&descriptor, 1, left > 0 ? static_cast<int>(left) : 0);
    if (ready < 0 && errno == EINTR) continue;
    return ready == 1 && ::recv(connection, &reply, sizeof reply, MSG_DONTWAIT) == sizeof reply;
  }
}

// What a request does, for a window this process has published.
Reply carry_out(const Request& request) {
  const HWND handle = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(request.handle));
  if (published().handles.count(handle) == 0 || find_window(handle) == nullptr) return Reply{0, FALSE};
  switch (request.kind) {
    case RemoteRequest::kShow: return Reply{1, show_window(handle, request.argument)};
    case RemoteRequest::kForeground: activate(handle); return Reply{1, TRUE};
  }
  return Reply{0, FALSE};
}

// Takes the connections that have arrived; those of other users are closed at
// once, without a word.
void accept_connections() {
  Published& p = published();
  for (int i = 0; i < kAcceptsPerTurn; ++i) {
    UniqueFd connection(::accept4(p.listener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!connection.valid()) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    if (!peer_is_own_user(connection.get()) || !watch(connection.get())) continue;
    p.waiting.push_back(Waiting{std::move(connection), Clock::now()});
    if (p.waiting.size() > kWaitingLimit) p.waiting.pop_front();
  }
}

struct Arrived {
  UniqueFd connection;
  Request request;
};

// The requests that have come, their connections out of the waiting list; a
// connection that closed, sent something else or waited too long is dropped. A
// connection that closes without a request only asked whether this process is
// alive.
std::vector<Arrived> take_requests() {
  std::vector<Arrived> arrived;
  auto& waiting = published().waiting;
  const auto now = Clock::now();
  for (auto it = waiting.begin(); it != waiting.end();) {
    Request request{};
    const ssize_t n = ::recv(it->connection.get(), &request, sizeof request, MSG_DONTWAIT);
    const bool pending = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
    if (pending && now - it->since < kAnswerBound) {
      ++it;
      continue;
    }
    if (n == static_cast<ssize_t>(sizeof request)) arrived.push_back(Arrived{std::move(it->connection), request});
    it = waiting.erase(it);
  }
  return arrived;
}

}  // namespace

std::string owner_name(pid_t process, std::uint64_t random) {
  char digits[kRandomDigits + 1];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(random));
  return std::to_string(process) + "-" + digits;
}

PrivateFolder windows_folder() { return session_folder().open_folder("windows"); }

bool read_window_record(const PrivateFolder& windows, HWND handle, WindowRecord& record) {
  std::string text;
  if (!windows.read_file(handle_text(handle), kRecordLimit, text)) return false;
  std::string_view lines[3];
  std::string_view rest(text);
  for (auto& line : lines) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) return false;
    line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
  }
  if (!is_socket_name(lines[0])) return false;
  record.owner = std::string(lines[0]);
  record.class_name = utf8_to_utf16(lines[1]);
  record.title = utf8_to_utf16(lines[2]);
  return true;
}

bool write_window_record(const PrivateFolder& windows, HWND handle, const WindowRecord& record) {
  return windows.replace_file(handle_text(handle), record.owner + "\n" + utf16_to_utf8(record.class_name) + "\n" +
                                                       utf16_to_utf8(record.title) + "\n");
}

// A socket's path holds at most 107 bytes, and the session folder's own path may
// be longer: the address reaches the socket through the folder held open, which
// no thread's current folder changes (as fchdir() to the folder would for
// every thread) and no link put in the folder's path since it was checked.
bool owner_address(const PrivateFolder& windows, const std::string& owner, sockaddr_un& address,
                   socklen_t& length) {
  const std::string path = windows.path_through(owner);
  if (path.empty()) return false;
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return false;
  }
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, path.size());
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  return true;
}

void publish_window(const Window& window) {
  const PrivateFolder windows = windows_folder();
  if (!windows.valid() || !listen_for_requests(windows)) return;
  const WindowRecord record{own_socket_name(), window.window_class->name, window.title};
  if (write_window_record(windows, window.handle, record)) published().handles.insert(window.handle);
}

void withdraw_window(HWND handle) {
  if (published().handles.erase(handle) != 0) windows_folder().remove_file(handle_text(handle));
}

bool remote_window_exists(HWND handle) {
  WindowRecord record;
  return handle != nullptr && live_record(windows_folder(), handle, record);
}

bool remote_request(HWND handle, RemoteRequest kind, int argument, BOOL& result) {
  const PrivateFolder windows = windows_folder();
  WindowRecord record;
  if (handle == nullptr || !live_record(windows, handle, record)) return false;
  UniqueFd connection;
  const Request request{kind, argument, reinterpret_cast<ULONG_PTR>(handle)};
  Reply reply{};
  if (connect_owner(windows, record.owner, connection) != 0 ||
      ::send(connection.get(), &request, sizeof request, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof request) ||
      !receive_reply(connection.get(), reply) || reply.found == 0) {
    return false;
  }
  result = reply.result;
  return true;
}

int remote_requests_descriptor() { return published().readiness.get(); }

void handle_remote_requests() {
  Published& p = published();
  if (!p.listener.valid()) return;
  pollfd descriptor{p.readiness.get(), POLLIN, 0};
  if (::poll(&descriptor, 1, 0) == 1) accept_connections();
  // Carried out once out of the list: a window procedure may take messages, and
  // so come back here, while it runs.
  for (const Arrived& a : take_requests()) {
    const Reply reply = carry_out(a.request);
    [[maybe_unused]] const ssize_t sent =
        ::send(a.connection.get(), &reply, sizeof reply, MSG_NOSIGNAL | MSG_DONTWAIT);
  }
}

}  // namespace winlayer

using winlayer::Window;

HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
  for (HWND handle : winlayer::top_level_windows()) {
    const Window& w = *winlayer::find_window(handle);
    if (winlayer::matches(w.window_class->name, lpClassName) && winlayer::matches(w.title, lpWindowName)) return handle;
  }
  const winlayer::PrivateFolder windows = winlayer::windows_folder();
  auto handles = winlayer::recorded_handles(windows);
  // Handles count up, so the most recently created window comes first.
  std::sort(handles.begin(), handles.end(), std::greater<HWND>());
  for (HWND handle : handles) {
    winlayer::WindowRecord record;
    if (winlayer::find_window(handle) == nullptr && winlayer::live_record(windows, handle, record) &&
        winlayer::matches(record.class_name, lpClassName) && winlayer::matches(record.title, lpWindowName)) {
      return handle;
    }
  }
  return nullptr;
}
