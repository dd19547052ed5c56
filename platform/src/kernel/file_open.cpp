// Opening files with Windows' share modes. They hold between handles of any
// process on the layer through open-file-description locks on reserved bytes far
// past any real data: a handle keeps a shared lock on one byte per right it
// holds and one per right it denies, and an open probes the bytes that would
// conflict. A file is opened through its folder, held open, so that what the
// folder is decides how a file in it may be written.
#include "file_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "errors.h"
#include "winlayer/kernel.h"
#include "winlayer/kernel_file.h"

namespace winlayer {
namespace {

// The three rights, as access bits and as share bits.
constexpr DWORD kAccessRights[] = {GENERIC_READ, GENERIC_WRITE, DELETE};
constexpr DWORD kShareRights[] = {FILE_SHARE_READ, FILE_SHARE_WRITE, FILE_SHARE_DELETE};
constexpr int kRightCount = 3;
constexpr int kDeleteRight = 2;
constexpr off_t kLockBase = std::numeric_limits<off_t>::max() - 2 * kRightCount;

off_t held_byte(int right) { return kLockBase + right; }
off_t denied_byte(int right) { return kLockBase + kRightCount + right; }

struct flock one_byte(short type, off_t byte) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  return lock;
}

bool take_byte(int fd, off_t byte) {
  struct flock lock = one_byte(F_RDLCK, byte);
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Whether another open file description holds a lock on the byte.
bool locked_elsewhere(int fd, off_t byte) {
  struct flock probe = one_byte(F_WRLCK, byte);
  return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

// Takes the handle's locks, then looks for a conflicting handle. Taking before
// looking means that two opens racing may both fail but never both succeed. A
// descriptor that cannot be locked (write-only, or a file system without locks)
// takes no part in sharing.
bool claim_share(int fd, DWORD access, DWORD share) {
  if ((access & (GENERIC_READ | GENERIC_WRITE | DELETE)) == 0) return true;
  for (int right = 0; right < kRightCount; ++right) {
    const bool holds = (access & kAccessRights[right]) != 0;
    const bool denies = (share & kShareRights[right]) == 0;
    if ((holds && !take_byte(fd, held_byte(right))) || (denies && !take_byte(fd, denied_byte(right)))) return true;
  }
  for (int right = 0; right < kRightCount; ++right) {
    if ((access & kAccessRights[right]) != 0 && locked_elsewhere(fd, denied_byte(right))) return false;
    if ((share & kShareRights[right]) == 0 && locked_elsewhere(fd, held_byte(right))) return false;
  }
  return true;
}

// The folder of a file, held open, and the file's name in it. In a folder that
// others may write to, a file is written only when it is this user's alone: one
// that another user planted there, or a link to a file elsewhere, would have the
// write land on a file that the writer never meant.
struct Place {
  UniqueFd folder;       // invalid: the name is the whole path
  std::string name;
  bool guarded = false;  // writing here follows no link and takes only the user's own file
  int at() const { return folder.valid() ? folder.get() : AT_FDCWD; }
};

// Whether users other than this one (root aside) may write to the folder.
bool others_may_write(const struct stat& folder) {
  return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0 || (folder.st_uid != ::geteuid() && folder.st_uid != 0);
}

// Opens the file's folder. A path that ends in a slash names no file of a folder
// and is opened as it stands. On failure sets the last error.
bool locate(const std::string& linux_path, bool writable, Place& place) {
  const std::size_t slash = linux_path.rfind('/');
  if (slash == std::string::npos || slash + 1 == linux_path.size()) {
    place.name = linux_path;
    return true;
  }
  place.folder = UniqueFd(::open(slash == 0 ? "/" : linux_path.substr(0, slash).c_str(),
                                 O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat folder {};
  if (!place.folder.valid() || ::fstat(place.folder.get(), &folder) != 0) {
    set_error_from_errno(linux_path);
    return false;
  }
  place.name = linux_path.substr(slash + 1);
  place.guarded = writable && others_may_write(folder);
  return true;
}

// Write access opens read-write where permissions allow, since a shared lock
// needs a readable descriptor. O_NONBLOCK keeps a FIFO from holding the open.
UniqueFd open_descriptor(const Place& place, bool writable, int create_flags) {
  const int flags = O_CLOEXEC | O_NONBLOCK | create_flags | (place.guarded ? O_NOFOLLOW : 0);
  const char* name = place.name.c_str();
  if (!writable) return UniqueFd(::openat(place.at(), name, flags | O_RDONLY, 0666));
  UniqueFd fd(::openat(place.at(), name, flags | O_RDWR, 0666));
  if (fd.valid() || errno != EACCES) return fd;
  return UniqueFd(::openat(place.at(), name, flags | O_WRONLY, 0666));
}

// Opens as the disposition says, without truncating: that waits for the share
// check. On failure sets the last error; a link where writing is guarded is
// refused as access is.
bool open_for_disposition(const Place& place, bool writable, DWORD disposition, OpenedFile& out,
                          const std::string& linux_path) {
  if (disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) {
    out.fd = open_descriptor(place, writable, O_CREAT | O_EXCL);
    out.existed = !out.fd.valid() && errno == EEXIST;
    if (disposition == CREATE_NEW && out.existed) {
      SetLastError(ERROR_FILE_EXISTS);
      return false;
    }
  }
  if (!out.fd.valid() && out.existed) out.fd = open_descriptor(place, writable, 0);
  if (out.fd.valid()) return true;
  if (place.guarded && errno == ELOOP) {
    SetLastError(ERROR_ACCESS_DENIED);
  } else {
    set_error_from_errno(linux_path);
  }
  return false;
}

// What may be opened: files and devices, read as Windows reads a device. A
// folder, a FIFO or a socket is none, and a read-only file takes no writing.
// Where writing is guarded, the file must be the user's, with no other name.
bool openable(const struct stat& st, bool writes, bool guarded) {
  if (S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return false;
  if (guarded && (st.st_uid != ::geteuid() || st.st_nlink != 1)) return false;
  return !(writes && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0);
}

// The checks that follow the open: what the file is, the share modes, then
// truncation.
bool settle_opened_file(const OpenedFile& file, bool guarded, DWORD access, DWORD share, DWORD disposition,
                        const std::string& linux_path) {
  const bool truncates = disposition == TRUNCATE_EXISTING || (disposition == CREATE_ALWAYS && file.existed);
  const bool writes = file.existed && ((access & GENERIC_WRITE) != 0 || truncates);
  struct stat st {};
  if (::fstat(file.fd.get(), &st) != 0 || !openable(st, writes, guarded)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  const int flags = ::fcntl(file.fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    set_error_from_errno(linux_path);
    return false;
  }
  if (!claim_share(file.fd.get(), access, share)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return false;
  }
  if (truncates && ::ftruncate(file.fd.get(), 0) != 0) {
    set_error_from_errno(linux_path);
    return false;
  }
  return true;
}

}  // namespace

bool open_file(const std::string& linux_path, DWORD access, DWORD share, DWORD disposition, OpenedFile& out) {
  const bool writable = (access & GENERIC_WRITE) != 0 || disposition == CREATE_ALWAYS;
  Place place;
  if (locate(linux_path, writable, place) && open_for_disposition(place, writable, disposition, out, linux_path) &&
      settle_opened_file(out, place.guarded, access, share, disposition, linux_path)) {
    return true;
  }
  out.fd.reset();
  return false;
}

bool is_read_only(const std::string& linux_path) {
  struct stat st {};
  return ::lstat(linux_path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

bool delete_denied_by_a_handle(const std::string& linux_path) {
  const UniqueFd fd(::open(linux_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  return fd.valid() && locked_elsewhere(fd.get(), denied_byte(kDeleteRight));
}

}  // namespace winlayer
