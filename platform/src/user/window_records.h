// How the top-level windows of a logon session lie in its session folder, for
// the processes that publish and look them up (window_remote.cpp): the windows
// folder holds each window's record, named by the window's handle, and each
// owner's listening socket, named by the owner.
#ifndef WINLAYER_WINDOW_RECORDS_H
#define WINLAYER_WINDOW_RECORDS_H

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

#include <cstdint>
#include <string>

#include "private_folder.h"
#include "winlayer/types.h"

namespace winlayer {

// The name of an owner's socket: the owner's process id, a dash, and random
// bits in 16 hexadecimal digits.
std::string owner_name(pid_t process, std::uint64_t random);

struct WindowRecord {
  std::string owner;  // the name of the owner's socket in the windows folder
  std::u16string class_name;
  std::u16string title;
};

// The session folder's windows folder, made and checked as private_folder.h
// tells; invalid, with errno set, when it is refused.
PrivateFolder windows_folder();

// Writes the window's record whole, as replace_file() does; false with errno set.
bool write_window_record(const PrivateFolder& windows, HWND handle, const WindowRecord& record);
// The window's record in the form that write_window_record() gives it; false when there is
// none or it holds anything else (an owner name of another form included).
bool read_window_record(const PrivateFolder& windows, HWND handle, WindowRecord& record);

// The address of the owner's socket in the windows folder, reached through the
// folder held open (see PrivateFolder::path_through); false for a name that
// would leave the folder or an invalid folder. Valid while windows is.
bool owner_address(const PrivateFolder& windows, const std::string& owner, sockaddr_un& address,
                   socklen_t& length);

}  // namespace winlayer

#endif
