// Plain host files, the choice between the kinds of osd_file, and the errno mapping.
#include "posixfile.h"

#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

class posix_osd_file final : public osd_file
{
public:
	explicit posix_osd_file(int fd) noexcept : m_fd(fd) { }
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
		const ssize_t result = ::pwrite(m_fd, buffer, length, off_t(offset));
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
};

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

	int fd = ::open(dst.c_str(), access, mode);
	if (fd < 0)
	{
		int last_errno = errno;
		const std::string::size_type sep = dst.rfind('/');
		if ((openflags & OPEN_FLAG_CREATE) && (openflags & OPEN_FLAG_CREATE_PATHS) && (sep != std::string::npos))
		{
			const osd_file::error created = create_path_recursive(dst.substr(0, sep));
			if (created == osd_file::error::NONE)
			{
				fd = ::open(dst.c_str(), access, mode);
				last_errno = errno;
			}
		}
		if (fd < 0)
			return errno_to_file_error(last_errno);
	}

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
		// devices read as they always did
		if (!S_ISREG(st.st_mode))
			::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
	}

	osd_file::ptr result(new (std::nothrow) posix_osd_file(fd));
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
