// Turning the kernel's link guards off for a test.
#include "kernel_link_guards.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "sandbox.h"

namespace ombrix_test {
namespace {

const char* const kSettings[] = {"/proc/sys/fs/protected_symlinks", "/proc/sys/fs/protected_regular"};
const char kLockPath[] = "/tmp/ombrix-test-kernel-link-guards.lock";

// Waits at most a minute for the lock.
int take_lock() {
  const int fd = ::open(kLockPath, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error(std::string("cannot open ") + kLockPath);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::close(fd);
      throw std::runtime_error(std::string("no lock on ") + kLockPath + " within a minute");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return fd;
}

}  // namespace

KernelLinkGuardsOff::KernelLinkGuardsOff() {
  if (::geteuid() != 0) return;
  lock_fd_ = take_lock();
  for (const char* setting : kSettings) {
    const std::string before = read_file(setting);
    if (before.empty()) continue;
    write_file(setting, "0\n");
    saved_.emplace_back(setting, before);
  }
}

KernelLinkGuardsOff::~KernelLinkGuardsOff() {
  for (const auto& [setting, before] : saved_) {
    try {
      write_file(setting, before);
    } catch (const std::exception&) {
      // Nothing more can be done from a destructor; the next test's reading shows it.
    }
  }
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

}  // namespace ombrix_test
