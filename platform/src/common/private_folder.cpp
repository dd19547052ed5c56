// Folders of the user's own, and the files in them, reached without following
// links.
#include "private_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "posix_io.h"
#include "profile.h"
#include "text.h"

namespace winlayer {
namespace {

// A name that stays inside the folder.
bool plain_name(std::string_view name) {
  // Rejecting empty, ".", ".." and any slash keeps every openat in the held folder.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// Whether what the descriptor opened is this user's and no one else may write to it.
bool owned_privately(int fd) {
  struct stat status {};
  // Checks the object the descriptor opened, so a name swapped after opening cannot pass.
  return ::fstat(fd, &status) == 0 && status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A link where a file or folder was asked for is refused as access is.
int refusal(int error) { return error == ELOOP || error == ENOTDIR ? EACCES : error; }

std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

PrivateFolder::PrivateFolder(UniqueFd fd, std::string path, int error)
    : fd_(std::move(fd)), path_(std::move(path)), error_(error) {
  // Callers see the failure in errno right after open, make or open_folder return.
  if (!fd_.valid()) errno = error_;
}

PrivateFolder PrivateFolder::open(const std::string& path) {
  // "/" stays whole; other trailing slashes are cut so the name opened is the folder's own last
  // component.
  const std::string name = without_trailing_slashes(path);
  return opened(AT_FDCWD, name, name);
}

PrivateFolder PrivateFolder::make(const std::string& path) {
  // "/a/b/c" makes "/a" and "/a/b", and open then makes "/a/b/c"; mkdir errors such as EEXIST are
  // ignored and only the last folder is checked, by open.
  for (std::size_t end = path.find('/', 1); end != std::string::npos; end = path.find('/', end + 1)) {
    ::mkdir(path.substr(0, end).c_str(), 0700);
  }
  return open(path);
}

PrivateFolder PrivateFolder::open_folder(std::string_view name) const {
  // The path is built first so a failed folder still carries its name.
  const std::string path = path_ + "/" + std::string(name);
  if (!usable(name)) return PrivateFolder({}, path, errno);
  return opened(fd_.get(), std::string(name), path);
}

PrivateFolder PrivateFolder::opened(int parent, const std::string& name, const std::string& path) {
  // An existing entry is accepted here; the open and checks below decide what it is.
  if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) return PrivateFolder({}, path, errno);
  // A link fails with ELOOP and a non-folder with ENOTDIR, both mapped to EACCES.
  UniqueFd fd(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) return PrivateFolder({}, path, refusal(errno));
  if (!owned_privately(fd.get())) return PrivateFolder({}, path, EACCES);
  return PrivateFolder(std::move(fd), path, 0);
}

bool PrivateFolder::usable(std::string_view name) const {
  if (!valid()) {
    errno = error_;
    return false;
  }
  if (!plain_name(name)) {
    errno = EINVAL;
    return false;
  }
  return true;
}

UniqueFd PrivateFolder::open_file(std::string_view name, int flags) const {
  if (!usable(name)) return {};
  // Not blocking, so that a FIFO in the file's place is refused, not waited on.
  UniqueFd fd(::openat(fd_.get(), std::string(name).c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
  if (!fd.valid()) {
    errno = refusal(errno);
    return fd;
  }
  struct stat status {};
  // A folder, FIFO, device or another user's file is refused, and UniqueFd closes the descriptor.
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
    errno = EACCES;
    return {};
  }
  return fd;
}

UniqueFd PrivateFolder::open_locked(std::string_view name) const {
  UniqueFd fd = open_file(name, O_RDWR | O_CREAT);
  if (!fd.valid()) return fd;
  int locked;
  do {
    // LOCK_EX waits until any other holder releases; a signal interrupting the wait retries it.
    locked = ::flock(fd.get(), LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  // errno is flock's error.
  if (locked != 0) return {};
  return fd;
}

bool PrivateFolder::read_file(std::string_view name, std::size_t limit, std::string& content) const {
  const UniqueFd fd = open_file(name, O_RDONLY);
  // The content is emptied even when the file cannot be opened.
  content.clear();
  return fd.valid() && read_all(fd.get(), content, limit);
}

bool PrivateFolder::replace_file(std::string_view name, std::string_view content) const {
  if (!usable(name)) return false;
  const std::string target(name);
  // The process id keeps concurrent writers of the same file apart.
  const std::string temporary = target + "." + std::to_string(::getpid()) + ".new";
  ::unlinkat(fd_.get(), temporary.c_str(), 0);  // left by an earlier process of this id that failed
  // O_EXCL, with open_file refusing links, makes anything already at the temporary name fail
  // rather than be written through.
  UniqueFd out = open_file(temporary, O_WRONLY | O_CREAT | O_EXCL);
  if (!out.valid()) return false;
  // A rename within one folder replaces the target in one step.
  if (write_all(out.get(), content) && ::renameat(fd_.get(), temporary.c_str(), fd_.get(), target.c_str()) == 0) {
    return true;
  }
  // Kept so that the cleanup below cannot overwrite the failure's errno.
  const int error = errno;
  ::unlinkat(fd_.get(), temporary.c_str(), 0);
  errno = error;
  return false;
}

bool PrivateFolder::remove_file(std::string_view name) const {
  if (!usable(name)) return false;
  return ::unlinkat(fd_.get(), std::string(name).c_str(), 0) == 0;
}

std::vector<std::string> PrivateFolder::names() const {
  std::vector<std::string> names;
  if (!valid()) {
    errno = error_;
    return names;
  }
  // fdopendir owns the descriptor it gets and closedir closes it, so a duplicate keeps fd_ open.
  DIR* dir = ::fdopendir(::dup(fd_.get()));
  if (dir == nullptr) return names;
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

std::string PrivateFolder::path_through(std::string_view name) const {
  if (!usable(name)) return {};
  // The path names this process's descriptor, so it means nothing to another process.
  return "/proc/self/fd/" + std::to_string(fd_.get()) + "/" + std::string(name);
}

// Opened afresh on each call; the folder above must exist.
PrivateFolder session_folder() { return PrivateFolder::open(profile().logon_session); }

bool read_lines(int fd, std::size_t limit, std::string& text) {
  text.clear();
  // The descriptor's offset may be anywhere, typically at the end after an append.
  if (::lseek(fd, 0, SEEK_SET) != 0 || !read_all(fd, text, limit)) return false;
  if (text.empty() || text.back() == '\n') return true;
  // "a\nb" keeps "a\n"; "b" alone has no newline, so npos + 1 leaves it empty.
  text.resize(text.rfind('\n') + 1);  // npos + 1: no whole line
  const auto whole = static_cast<off_t>(text.size());
  // The file is cut to its whole lines and the offset moved to their end, where the next append
  // goes.
  return ::ftruncate(fd, whole) == 0 && ::lseek(fd, whole, SEEK_SET) == whole;
}

bool find_line(std::string_view text, std::string_view wanted, std::size_t& index) {
  index = 0;
  // Only lines ended by a newline count, so a trailing piece without one is never matched:
  // "A\nb\n" with wanted "B" gives true and index 1.
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1) {
    if (equal_ignoring_case_utf8(text.substr(start, end - start), wanted)) return true;
    ++index;
  }
  return false;
}

}  // namespace winlayer
