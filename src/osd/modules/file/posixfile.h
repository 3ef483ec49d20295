// The host objects behind osd_file, chosen by the shape of the path.
#ifndef VEXO_OSD_POSIXFILE_H
#define VEXO_OSD_POSIXFILE_H

#include "osdfile.h"

#include <string>

bool posix_check_socket_path(const std::string &path) noexcept;
osd_file::error posix_open_socket(const std::string &path, u32 openflags, osd_file::ptr &file, u64 &filesize);

bool posix_check_domain_path(const std::string &path) noexcept;
osd_file::error posix_open_domain(const std::string &path, u32 openflags, osd_file::ptr &file, u64 &filesize);

bool posix_check_ptty_path(const std::string &path) noexcept;
osd_file::error posix_open_ptty(u32 openflags, osd_file::ptr &file, u64 &filesize, std::string &name);

osd_file::error create_path_recursive(const std::string &path);

// Reading a socket, shared by TCP and Unix-domain streams: returns FAILURE
// when nothing is pending, accepts the client of a listener (actual 0).
// on_accept is told the accepted descriptor.
osd_file::error posix_socket_read(int &fd, bool &listening, void *buffer, u32 length, u32 &actual, void (*on_accept)(int fd));
osd_file::error posix_socket_write(int fd, const void *buffer, u32 length, u32 &actual);

#endif // VEXO_OSD_POSIXFILE_H
