// Host files, sockets, pseudo-terminals, directories, paths, the environment
// and the few process services the emulator needs of the host.
#ifndef VEXO_OSD_OSDFILE_H
#define VEXO_OSD_OSDFILE_H

#include "coretypes.h"
#include "openflags.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>


//============================================================
//  Host files
//============================================================

// One error-coded interface for positional reads and writes on a plain file,
// a TCP socket ("socket.host:port"), a Unix-domain socket ("domain.name") or
// a new pseudo-terminal (any path under "/dev/pts"). Never throws; a failure
// the host reports leaves errno at the host's reason.
class osd_file
{
public:
	enum class [[nodiscard]] error
	{
		NONE = 0,
		FAILURE = 1,
		OUT_OF_MEMORY = 2,
		NOT_FOUND = 3,
		ACCESS_DENIED = 4,
		ALREADY_OPEN = 5,
		TOO_MANY_FILES = 6,
		INVALID_DATA = 7,
		INVALID_ACCESS = 8
	};

	using ptr = std::unique_ptr<osd_file>;

	osd_file() = default;
	osd_file(const osd_file &) = delete;
	osd_file &operator=(const osd_file &) = delete;
	virtual ~osd_file() = default;

	// On success replaces file (destroying what it held) and sets filesize,
	// which is 0 for everything but plain files; on failure touches neither.
	static error open(const std::string &path, u32 flags, ptr &file, u64 &filesize);

	// A new raw-mode pseudo-terminal; name receives the path of its slave.
	static error openpty(ptr &file, std::string &name);

	// A buffered stream on a plain file for an fopen mode (r, w or a, then
	// + and b), opened without ever waiting on a FIFO: a folder, FIFO or
	// socket is refused, and a device too unless flags has OPEN_FLAG_DEVICE;
	// OPEN_FLAG_CREATE_PATHS makes the folders on the way. nullptr with errno
	// at the reason on failure; created tells whether the open made the file.
	static std::FILE *open_stream(const std::string &path, const char *mode, u32 flags = 0, bool *created = nullptr);
	// The whole of a plain file, opened as open_stream opens one and read to
	// its end; false, text empty and errno at the reason, on any failure.
	// A file of more than limit bytes is refused with EFBIG, unread.
	static bool read_whole(const std::string &path, std::string &text, u32 flags = 0, std::size_t limit = SIZE_MAX);

	static error remove(const std::string &filename);
	static error rename(const std::string &from, const std::string &to);
	// Has the host store the directory that holds path, so that an entry
	// just renamed into it survives a crash.
	static error sync_directory_of(const std::string &path);

	// actual is written only on success. offset matters to plain files only.
	virtual error read(void *buffer, u64 offset, u32 length, u32 &actual) = 0;
	virtual error write(const void *buffer, u64 offset, u32 length, u32 &actual) = 0;
	virtual error truncate(u64 offset) = 0;
	virtual error flush() = 0;
	// Has the host store what was written; streams keep nothing to store.
	virtual error sync() { return error::INVALID_ACCESS; }
	// Closes the host object ahead of destruction and reports what closing
	// found; streams are closed by their destructors.
	virtual error close() { return error::NONE; }
	// Deletes the plain file this object's open made new, while its name
	// still names it; anything that was there before is left. True when done.
	virtual bool remove_if_created() { return false; }
};

osd_file::error errno_to_file_error(int errno_value) noexcept;

// "a FIFO", "a socket", "a folder", "a character device" or "a block
// device" for what path names (links followed); empty for anything else.
std::string osd_special_file_kind(const std::string &path);
// The reason to give for a failed open of path with the host's errno: what
// a refused FIFO, socket or device is, or else the host's own text.
std::string osd_open_failure_reason(const std::string &path, int reason);

// Physical drives are not supported here: always false, outputs untouched.
bool osd_get_physical_drive_geometry(const char *filename, u32 *cylinders, u32 *heads, u32 *sectors, u32 *bps);

// A "socket." listener binds only loopback addresses unless this process-wide
// switch is on; off by default.
void osd_set_socket_listen_any(bool allow) noexcept;
bool osd_get_socket_listen_any() noexcept;


//============================================================
//  Directories and paths
//============================================================

constexpr char PATHSEPCH = '/';

namespace osd {

class directory
{
public:
	struct entry
	{
		enum class entry_type
		{
			NONE = 0,
			FILE = 1,
			DIR = 2,
			OTHER = 3
		};

		// entries made by osd_stat carry their name in the same block
		static void operator delete(void *p) noexcept { ::operator delete(p); }

		const char *name;
		entry_type type;
		u64 size;
		std::chrono::system_clock::time_point last_modified;
	};

	using ptr = std::unique_ptr<directory>;

	directory() = default;
	directory(const directory &) = delete;
	directory &operator=(const directory &) = delete;
	virtual ~directory() = default;

	// Expands ~ and variables in path; empty if it cannot be listed.
	static ptr open(const std::string &path);

	// The next entry, "." and ".." included, in the host's order; nullptr at
	// the end. Valid until the next read or the lister's destruction.
	virtual const entry *read() = 0;
};

} // namespace osd

// Status of one path, links followed, no expansion; name is path itself.
std::unique_ptr<osd::directory::entry> osd_stat(const std::string &path);

// Absolute form of path: resolved when it exists, else prefixed with the
// working directory (relative paths) without normalisation.
osd_file::error osd_get_full_path(std::string &dst, const std::string &path);

bool osd_is_absolute_path(const std::string &path);

// Expands a leading ~ and $NAME / ${NAME} references; dst may be src.
void osd_subst_env(std::string &dst, const std::string &src);

const char *osd_get_volume_name(int idx);

bool osd_is_valid_filepath_char(char32_t uchar);
bool osd_is_valid_filename_char(char32_t uchar);


//============================================================
//  Environment and process
//============================================================

const char *osd_getenv(const char *name);
int osd_setenv(const char *name, const char *value, int overwrite);
int osd_getpid();
[[noreturn]] void osd_process_kill();

// Readable, writable and executable memory; nullptr on failure.
void *osd_alloc_executable(std::size_t size);
void osd_free_executable(void *ptr, std::size_t size);

// Called whenever a fatal error is raised; no native debugger is entered on
// this host, the message is reported on standard error.
void osd_break_into_debugger(const char *message);

// The clipboard text comes from the hook the windowing layer installs;
// without one the clipboard is empty.
using osd_clipboard_text_hook = std::string (*)();
void osd_set_clipboard_text_hook(osd_clipboard_text_hook hook) noexcept;
std::string osd_get_clipboard_text();

#endif // VEXO_OSD_OSDFILE_H
