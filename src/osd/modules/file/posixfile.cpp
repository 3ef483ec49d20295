// Plain host files, the choice between the kinds of osd_file, and the errno mapping.
#include "posixfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

class posix_osd_file final : public osd_file
{
public:
	posix_osd_file(int fd, std::string &&made, const struct stat &st) noexcept
		: m_fd(fd), m_made(std::move(made)), m_device(st.st_dev), m_inode(st.st_ino)
	{
	}
	~posix_osd_file() override
	{
		if (m_fd >= 0)
			::close(m_fd);
	}

	error read(void *buffer, u64 offset, u32 length, u32 &actual) override
	{
		const ssize_t result = ::pread(m_fd, buffer, length, off_t(offset));
		if (result < 0)
			return errno_to_file_error(errno);
		actual = u32(result);
		return error::NONE;
	}

	error write(const void *buffer, u64 offset, u32 length, u32 &actual) override
	{
		ssize_t result = ::pwrite(m_fd, buffer, length, off_t(offset));
		// a device without positions, a terminal, takes the bytes in order
		if ((result < 0) && (errno == ESPIPE))
			result = ::write(m_fd, buffer, length);
		if (result < 0)
			return errno_to_file_error(errno);
		actual = u32(result);
		return error::NONE;
	}

	error truncate(u64 offset) override
	{
		if (::ftruncate(m_fd, off_t(offset)) < 0)
			return errno_to_file_error(errno);
		return error::NONE;
	}

	error flush() override
	{
		// nothing is buffered at this level
		return error::NONE;
	}

	error sync() override
	{
		if (::fsync(m_fd) < 0)
			return errno_to_file_error(errno);
		return error::NONE;
	}

	// known by device and inode, so that it can go after close too
	bool remove_if_created() override
	{
		struct stat named;
		if (m_made.empty() || (::lstat(m_made.c_str(), &named) != 0) || !S_ISREG(named.st_mode) ||
				(named.st_dev != m_device) || (named.st_ino != m_inode))
			return false;
		const bool removed = ::unlink(m_made.c_str()) == 0;
		m_made.clear();
		return removed;
	}

	// the descriptor is gone whatever close says, so it is never retried
	error close() override
	{
		const int fd = m_fd;
		m_fd = -1;
		if (::close(fd) < 0)
			return errno_to_file_error(errno);
		return error::NONE;
	}

private:
	int m_fd;
	// the name of the file this open made new, while it may still go
	std::string m_made;
	dev_t m_device;
	ino_t m_inode;
};

// Opens dst, making its folders first when the flags ask. A create that
// may replace a file tries for a new one first, so that made tells whether
// the file is this open's own: only that may be removed after a failure.
int open_host_path(const std::string &dst, int access, mode_t mode, u32 openflags, bool &made)
{
	const auto attempt = [&] () -> int
	{
		made = false;
		if (access & O_EXCL)
		{
			const int fresh = ::open(dst.c_str(), access | O_CLOEXEC, mode);
			made = fresh >= 0;
			return fresh;
		}
		if (access & O_CREAT)
		{
			const int before = errno;
			const int fresh = ::open(dst.c_str(), (access & ~O_TRUNC) | O_EXCL | O_CLOEXEC, mode);
			if ((fresh >= 0) || (errno != EEXIST))
			{
				made = fresh >= 0;
				return fresh;
			}
			// the name was there: no reason of this open's to report
			errno = before;
		}
		return ::open(dst.c_str(), access | O_CLOEXEC, mode);
	};

	int fd = attempt();
	if (fd >= 0)
		return fd;
	const int first_errno = errno;
	const std::string::size_type sep = dst.rfind('/');
	if ((openflags & OPEN_FLAG_CREATE) && (openflags & OPEN_FLAG_CREATE_PATHS) && (sep != std::string::npos) && (sep != 0))
	{
		if (create_path_recursive(dst.substr(0, sep)) == osd_file::error::NONE)
			return attempt();
		// why the folder could not be made: the file was only missing from it
		return -1;
	}
	errno = first_errno;
	return -1;
}

// What an fopen mode asks of the open: a text of r, w or a, then + and b
// in any order; false for anything else.
bool stream_access(const char *mode, int &access, bool &truncate)
{
	if (!mode || !*mode)
		return false;
	bool update = false;
	for (const char *c = mode + 1; *c; ++c)
	{
		if (*c == '+')
			update = true;
		else if (*c != 'b')
			return false;
	}
	truncate = false;
	switch (mode[0])
	{
	case 'r': access = update ? O_RDWR : O_RDONLY; break;
	// truncated only once it is known to be a regular file
	case 'w': access = (update ? O_RDWR : O_WRONLY) | O_CREAT; truncate = true; break;
	case 'a': access = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
	default: return false;
	}
	return true;
}

osd_file::error open_plain(const std::string &path, u32 openflags, osd_file::ptr &file, u64 &filesize)
{
	int access;
	mode_t mode = 0666;
	if (openflags & OPEN_FLAG_WRITE)
	{
		// a FIFO opened to write waits for a reader unless the open cannot block
		access = ((openflags & OPEN_FLAG_READ) ? O_RDWR : O_WRONLY) | O_NONBLOCK;
		if ((openflags & OPEN_FLAG_CREATE) && (openflags & OPEN_FLAG_EXCLUSIVE))
		{
			access |= O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
			mode = 0600;
		}
		else if (openflags & OPEN_FLAG_CREATE)
		{
			access |= O_CREAT | O_TRUNC;
		}
	}
	else if (openflags & OPEN_FLAG_READ)
	{
		// a FIFO opened to read waits for a writer unless the open cannot block
		access = O_RDONLY | O_NONBLOCK;
	}
	else
	{
		return osd_file::error::INVALID_ACCESS;
	}

	std::string dst;
	osd_subst_env(dst, path);

	bool made = false;
	const int fd = open_host_path(dst, access, mode, openflags, made);
	if (fd < 0)
		return errno_to_file_error(errno);

	struct stat st;
	if (::fstat(fd, &st) < 0)
	{
		const int stat_errno = errno;
		::close(fd);
		return errno_to_file_error(stat_errno);
	}
	if (access & O_NONBLOCK)
	{
		// nothing is read from or written to a FIFO or socket by offset, and
		// waiting on one would stall whoever asked for a file
		if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
		{
			::close(fd);
			errno = ENXIO;
			return osd_file::error::INVALID_ACCESS;
		}
		// a file being made, or one only read, is a regular file unless the
		// caller asks for a device: a device read as a file gives whatever
		// it gives (nothing, zeros for ever)
		const bool device = S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode);
		const bool read_only = !(openflags & OPEN_FLAG_WRITE);
		if (((openflags & OPEN_FLAG_CREATE) && !S_ISREG(st.st_mode) && !(openflags & OPEN_FLAG_DEVICE)) ||
				(read_only && device && !(openflags & OPEN_FLAG_DEVICE)))
		{
			::close(fd);
			errno = ENXIO;
			return osd_file::error::INVALID_ACCESS;
		}
		if (!S_ISREG(st.st_mode))
			::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
	}

	if (!S_ISREG(st.st_mode))
		made = false;
	osd_file::ptr result(new (std::nothrow) posix_osd_file(fd, made ? std::move(dst) : std::string(), st));
	if (!result)
	{
		::close(fd);
		return osd_file::error::OUT_OF_MEMORY;
	}
	file = std::move(result);
	filesize = u64(st.st_size);
	return osd_file::error::NONE;
}

} // anonymous namespace


osd_file::error osd_file::open(const std::string &path, u32 openflags, ptr &file, u64 &filesize)
{
	try
	{
		if (posix_check_socket_path(path))
			return posix_open_socket(path, openflags, file, filesize);

		if (posix_check_ptty_path(path))
		{
			std::string name;
			return posix_open_ptty(openflags, file, filesize, name);
		}

		if (posix_check_domain_path(path))
			return posix_open_domain(path, openflags, file, filesize);

		return open_plain(path, openflags, file, filesize);
	}
	catch (const std::bad_alloc &)
	{
		return error::OUT_OF_MEMORY;
	}
}


osd_file::error osd_file::openpty(ptr &file, std::string &name)
{
	try
	{
		u64 filesize;
		return posix_open_ptty(OPEN_FLAG_READ | OPEN_FLAG_WRITE, file, filesize, name);
	}
	catch (const std::bad_alloc &)
	{
		return error::OUT_OF_MEMORY;
	}
}


std::FILE *osd_file::open_stream(const std::string &path, const char *mode, u32 flags, bool *created)
{
	int access;
	bool truncate;
	if (!stream_access(mode, access, truncate))
	{
		errno = EINVAL;
		return nullptr;
	}
	if (created)
		*created = false;

	std::string dst;
	try
	{
		osd_subst_env(dst, path);
	}
	catch (const std::bad_alloc &)
	{
		errno = ENOMEM;
		return nullptr;
	}
	// a FIFO would hold the open until its other end came
	bool made = false;
	const int fd = open_host_path(dst, access | O_NONBLOCK, 0666, (access & O_CREAT) ? (flags | OPEN_FLAG_CREATE) : flags, made);
	if (fd < 0)
		return nullptr;

	const auto refuse = [fd] (int reason) -> std::FILE *
	{
		::close(fd);
		errno = reason;
		return nullptr;
	};
	struct stat st;
	if (::fstat(fd, &st) < 0)
		return refuse(errno);
	if (S_ISDIR(st.st_mode))
		return refuse(EISDIR);
	if (!S_ISREG(st.st_mode) && !((flags & OPEN_FLAG_DEVICE) && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))))
		return refuse(ENXIO);
	if (truncate && S_ISREG(st.st_mode) && !made && (::ftruncate(fd, 0) < 0))
		return refuse(errno);
	::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

	std::FILE *const stream = ::fdopen(fd, mode);
	if (!stream)
		return refuse(errno);
	if (created)
		*created = made;
	return stream;
}


bool osd_file::read_whole(const std::string &path, std::string &text, u32 flags, std::size_t limit)
{
	text.clear();
	std::FILE *const file = open_stream(path, "rb", flags);
	if (!file)
		return false;
	// refused by its size before a byte is read; a file that grows while
	// read, or a device, is refused when it passes the limit
	struct stat st;
	if ((::fstat(::fileno(file), &st) == 0) && S_ISREG(st.st_mode) && (u64(st.st_size) > limit))
	{
		std::fclose(file);
		errno = EFBIG;
		return false;
	}
	char block[4096];
	bool failed = false;
	try
	{
		for (std::size_t got; (got = std::fread(block, 1, sizeof(block), file)) != 0; )
		{
			if (got > limit - text.size())
			{
				errno = EFBIG;
				failed = true;
				break;
			}
			text.append(block, got);
		}
	}
	catch (const std::bad_alloc &)
	{
		errno = ENOMEM;
		failed = true;
	}
	failed = failed || std::ferror(file);
	const int reason = errno;
	std::fclose(file);
	if (!failed)
		return true;
	text.clear();
	errno = reason;
	return false;
}


osd_file::error osd_file::rename(const std::string &from, const std::string &to)
{
	std::string source, target;
	osd_subst_env(source, from);
	osd_subst_env(target, to);
	if (::rename(source.c_str(), target.c_str()) < 0)
		return errno_to_file_error(errno);
	return error::NONE;
}


std::string osd_special_file_kind(const std::string &path)
{
	std::string host;
	osd_subst_env(host, path);
	struct stat st;
	if (::stat(host.c_str(), &st) < 0)
		return std::string();
	if (S_ISFIFO(st.st_mode))
		return "a FIFO";
	if (S_ISSOCK(st.st_mode))
		return "a socket";
	if (S_ISDIR(st.st_mode))
		return "a folder";
	if (S_ISCHR(st.st_mode))
		return "a character device";
	if (S_ISBLK(st.st_mode))
		return "a block device";
	return std::string();
}


std::string osd_open_failure_reason(const std::string &path, int reason)
{
	// the host's reason for a FIFO, socket or device refused says too little
	if (reason == ENXIO)
	{
		const std::string kind = osd_special_file_kind(path);
		if (!kind.empty())
			return "not a regular file (" + kind + ")";
	}
	return std::strerror(reason ? reason : ENOENT);
}


osd_file::error osd_file::remove(const std::string &filename)
{
	// named as open() names it
	std::string path;
	osd_subst_env(path, filename);
	if (::unlink(path.c_str()) < 0)
		return errno_to_file_error(errno);
	return error::NONE;
}


osd_file::error osd_file::sync_directory_of(const std::string &path)
{
	const std::string::size_type sep = path.rfind('/');
	const std::string folder = (sep == std::string::npos) ? "." : path.substr(0, sep ? sep : 1);
	const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
	if (fd < 0)
		return errno_to_file_error(errno);
	const int synced = ::fsync(fd);
	const int sync_errno = errno;
	::close(fd);
	if (synced < 0)
	{
		errno = sync_errno;
		return errno_to_file_error(sync_errno);
	}
	return error::NONE;
}


osd_file::error create_path_recursive(const std::string &path)
{
	const std::string::size_type sep = path.rfind('/');
	if ((sep != std::string::npos) && (sep != 0) && (path[sep - 1] != '/'))
	{
		const osd_file::error err = create_path_recursive(path.substr(0, sep));
		if (err != osd_file::error::NONE)
			return err;
	}

	// anything by this name will do, even if it is not a directory
	struct stat st;
	if (::stat(path.c_str(), &st) == 0)
		return osd_file::error::NONE;

	// another program making the same folder at the same moment is no failure
	if ((::mkdir(path.c_str(), 0777) < 0) && (errno != EEXIST))
		return errno_to_file_error(errno);
	return osd_file::error::NONE;
}


osd_file::error errno_to_file_error(int errno_value) noexcept
{
	switch (errno_value)
	{
	case 0:
		return osd_file::error::NONE;

	case ENOENT:
	case ENOTDIR:
		return osd_file::error::NOT_FOUND;

	case EPERM:
	case EACCES:
	case EEXIST:
	case EISDIR:
	case EINVAL:
	case ETXTBSY:
	case EROFS:
		return osd_file::error::ACCESS_DENIED;

	case ENFILE:
	case EMFILE:
		return osd_file::error::TOO_MANY_FILES;

	default:
		return osd_file::error::FAILURE;
	}
}


bool osd_get_physical_drive_geometry(const char *, u32 *, u32 *, u32 *, u32 *)
{
	return false;
}
