// The channel between a parent and a child on the layer.
#include "startup_channel.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "posix_io.h"
#include "text.h"
#include "winlayer/kernel_process.h"

namespace winlayer {
namespace {

// The part after "<pid>:" when the pid is this process's.
const char* value_for_this_process(const char* variable) {
  const char* entry = std::getenv(variable);
  // The entry must be longer than the pid field and have ':' right after it, as in
  // "0000001234:text".
  if (entry == nullptr || std::strlen(entry) <= kPidDigits || entry[kPidDigits] != ':') return nullptr;
  const long pid = std::strtol(std::string(entry, kPidDigits).c_str(), nullptr, 10);
  // A pid other than this process's means the entry was inherited from further up, so it is
  // ignored.
  return pid == static_cast<long>(::getpid()) ? entry + kPidDigits + 1 : nullptr;
}

int own_exit_descriptor() {
  const char* value = value_for_this_process(kExitCodeVariable);
  // Returns -1 when no entry is meant for this process. atoi gives 0 for a value that is not a
  // number.
  return value == nullptr ? -1 : std::atoi(value);
}

std::string entry_with_blank_pid(const char* variable, std::string_view value) {
  // The zero pid is a placeholder, so that prepare_in_child can overwrite it in place after the
  // fork, for example "WINLAYER_EXIT_FD=0000000000:7".
  return std::string(variable) + "=" + std::string(kPidDigits, '0') + ":" + std::string(value);
}

// Writes the pid's digits over the zeros after "name="; no allocation.
void stamp_pid(std::string& entry, pid_t pid) {
  // Digits are written from the right. For pid 1234, the field becomes "0000001234".
  char* digits = &entry[entry.find('=') + 1];
  for (int i = kPidDigits - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + pid % 10);
    pid /= 10;
  }
}

bool take_passed_text(const char* variable, std::u16string& text) {
  const char* value = value_for_this_process(variable);
  if (value == nullptr) return false;
  text = utf8_to_utf16(value);
  return true;
}

}  // namespace

bool take_passed_command_line(std::u16string& line) { return take_passed_text(kCommandLineVariable, line); }

bool take_passed_module_path(std::u16string& path) {
  // An empty path counts as not passed, so program_windows_path falls back to the program's own
  // Linux path.
  return take_passed_text(kModulePathVariable, path) && !path.empty();
}

void report_exit_code(DWORD code) {
  const UniqueFd fd(own_exit_descriptor());
  // Nothing is written when no parent on the layer handed this process a descriptor.
  if (!fd.valid()) return;
  unsigned char bytes[4];
  // Bytes are written low first: 0x12345678 is sent as 78 56 34 12, the order
  // read_reported_exit_code reassembles.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(code >> (8 * i));
  write_all(fd.get(), std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

void protect_exit_channel() {
  // The static initialiser runs this only once per process.
  static const bool protected_once = [] {
    const int fd = own_exit_descriptor();
    if (fd >= 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return true;
  }();
  (void)protected_once;
}

bool ChildChannel::open(std::u16string_view command_line, std::u16string_view module_path) {
  int fds[2];
  // Both ends are close-on-exec, so no exec inherits them. prepare_in_child clears the flag on the
  // write end, in the child alone.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  read_end_ = UniqueFd(fds[0]);
  write_end_ = UniqueFd(fds[1]);
  // A non-blocking read end lets the parent read without waiting when the child never reported.
  if (::fcntl(read_end_.get(), F_SETFL, O_NONBLOCK) != 0) return false;
  command_line_entry_ = entry_with_blank_pid(kCommandLineVariable, utf16_to_utf8(command_line));
  module_path_entry_ = entry_with_blank_pid(kModulePathVariable, utf16_to_utf8(module_path));
  // The child is given the write end's descriptor number as text; the number stays valid across
  // fork and exec.
  exit_code_entry_ = entry_with_blank_pid(kExitCodeVariable, std::to_string(write_end_.get()));
  return true;
}

void ChildChannel::prepare_in_child(pid_t pid) {
  stamp_pid(command_line_entry_, pid);
  stamp_pid(module_path_entry_, pid);
  stamp_pid(exit_code_entry_, pid);
  ::fcntl(write_end_.get(), F_SETFD, 0);
}

bool read_reported_exit_code(int read_end, DWORD& code) {
  unsigned char bytes[4];
  // A short read counts as no report.
  if (read_some(read_end, bytes, sizeof bytes) != sizeof bytes) return false;
  code = 0;
  for (int i = 0; i < 4; ++i) code |= static_cast<DWORD>(bytes[i]) << (8 * i);
  return true;
}

DWORD exit_code_for_signal(int signal_number) {
  switch (signal_number) {
    case SIGSEGV:
    case SIGBUS: return STATUS_ACCESS_VIOLATION;
    case SIGILL: return STATUS_ILLEGAL_INSTRUCTION;
    case SIGFPE: return STATUS_INTEGER_DIVIDE_BY_ZERO;
    case SIGABRT: return 3;  // the C run-time's abort
    case SIGINT: return STATUS_CONTROL_C_EXIT;
    default: return 1;  // as TerminateProcess is usually called
  }
}

DWORD exit_code_from_status(int wait_status, bool reported, DWORD reported_code) {
  if (WIFSIGNALED(wait_status)) return exit_code_for_signal(WTERMSIG(wait_status));
  const DWORD status = static_cast<DWORD>(WEXITSTATUS(wait_status));
  // The reported code wins only when it matches the exit status: reported 0xC0000005 with status 5
  // gives 0xC0000005, while status 1 gives 1.
  return reported && (reported_code & 0xFFu) == status ? reported_code : status;
}

}  // namespace winlayer
