// Files replaced through a temporary file and a rename.
#include "replacefile.h"

#include "strformat.h"
#include "textline.h"

#include "osdexit.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file layers expand the environment variables of a path ("$HOME/.vexo",
// the default INI folder) when they open it; the rename and the messages use
// the file's name on the host as well.
std::string host_path(const std::string &path)
{
	std::string expanded;
	osd_subst_env(expanded, path);
	return expanded;
}

std::string folder_of(const std::string &path)
{
	std::string::size_type const sep = path.rfind('/');
	return (sep == std::string::npos) ? std::string() : path.substr(0, sep + 1);
}

// The file a chain of links ends at, which may not exist yet; the path
// itself when it is no link. Empty, with errno set, for a loop.
std::string link_destination(std::string path)
{
	for (int depth = 0; depth < 40; ++depth)
	{
		struct stat info;
		if ((::lstat(path.c_str(), &info) != 0) || !S_ISLNK(info.st_mode))
			return path;
		char buffer[PATH_MAX];
		ssize_t const length = ::readlink(path.c_str(), buffer, sizeof(buffer));
		if (length < 0)
			return path;
		std::string destination(buffer, std::size_t(length));
		path = (!destination.empty() && (destination.front() == '/')) ? destination : folder_of(path) + destination;
	}
	errno = ELOOP;
	return std::string();
}

// Names no other writer picks: several programs may save the same file at once.
std::string unique_tag()
{
	static constexpr char DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
	thread_local std::mt19937_64 engine(std::random_device{}() ^ (u64(::getpid()) << 32));
	std::string tag(8, '0');
	for (char &c : tag)
		c = DIGITS[engine() % (sizeof(DIGITS) - 1)];
	return tag;
}

// the mode a file made without this class would have had
mode_t default_mode()
{
	static mode_t const mode = [] {
		std::ifstream status("/proc/self/status");
		for (std::string line; std::getline(status, line); )
			if (line.compare(0, 6, "Umask:") == 0)
				return mode_t(0666 & ~std::strtoul(line.c_str() + 6, nullptr, 8));
		return mode_t(0644);
	}();
	return mode;
}

// The target's name, cut where the temporary name would pass the longest
// name a folder takes, so that every name that fits the folder can be saved.
std::string temporary_stem(const std::string &prefix)
{
	constexpr std::size_t NAME_BYTES_MAX = 255;
	constexpr std::size_t ADDED = 1 + 8 + std::char_traits<char>::length(replacing_file::TEMP_SUFFIX);
	std::string::size_type const sep = prefix.rfind('/');
	std::size_t const start = (sep == std::string::npos) ? 0 : (sep + 1);
	if (prefix.size() - start + ADDED <= NAME_BYTES_MAX)
		return prefix;
	std::size_t end = start + NAME_BYTES_MAX - ADDED;
	// never inside a UTF-8 sequence
	while ((end > start) && ((u8(prefix[end]) & 0xc0) == 0x80))
		--end;
	return prefix.substr(0, end);
}

// A new file only, under a name of its own: nothing found at the name, a
// link, a pipe or another program's file, is ever opened. prefix names the
// target, to which the tag and the suffix are added.
osd_file::error open_temporary(emu_file &file, const std::string &prefix, std::string &name)
{
	file.set_openflags(file.openflags() | OPEN_FLAG_EXCLUSIVE);
	osd_file::error err = osd_file::error::ACCESS_DENIED;
	for (int attempt = 0; attempt < 8; ++attempt)
	{
		name = temporary_stem(prefix) + '.' + unique_tag() + replacing_file::TEMP_SUFFIX;
		errno = 0;
		err = file.open(name);
		if ((err == osd_file::error::NONE) || (errno != EEXIST))
			break;
	}
	return err;
}

// What keeps the text file from reading whole: the first line the reader
// passes over, or a read that fails; empty when it reads whole.
std::string unread_text(const std::string &path)
{
	util::core_file::ptr file;
	errno = 0;
	if (util::core_file::open(path, OPEN_FLAG_READ, file) != osd_file::error::NONE)
		return util::string_format("it cannot be read (%s)", std::strerror(errno ? errno : EIO));
	std::string first;
	util::text_line_reader reader(*file, [&first] (unsigned line, const std::string &what)
			{
				if (first.empty())
					first = util::string_format("line %u %s", line, what);
			});
	// an exit asked for before, as the writes at a run's end are, lets it be read
	bool const asked = osd_exit_requested();
	reader.set_stop([asked] { return !asked && osd_exit_requested(); });
	std::string line;
	while (first.empty() && reader.next(line)) { }
	if (first.empty() && reader.read_error())
		first = std::strerror(reader.read_error());
	if (first.empty() && !asked && osd_exit_requested())
		first = "the exit came before it was read to its end";
	return first.empty() ? first : "it does not read whole: " + first;
}

} // anonymous namespace

replacing_file::replacing_file(const char *searchpath, u32 openflags)
	: m_file(std::make_unique<emu_file>(searchpath ? searchpath : "", openflags))
{
}

replacing_file::~replacing_file()
{
	if (m_file->is_open())
		discard();
}

osd_file::error replacing_file::open(const std::string &name)
{
	m_error.clear();
	m_reason.clear();
	m_linked = false;
	m_in_place = false;
	osd_file::error err = osd_file::error::NONE;
	if (open_device(name, err))
		return err;
	std::string temp_name;
	err = open_temporary(*m_file, name, temp_name);
	if (err != osd_file::error::NONE)
	{
		std::string const &temp = m_file->fullpath();
		note_failure("creating", temp.empty() ? name : host_path(temp.substr(0, temp.size() - temp_name.size()) + name));
		return err;
	}
	std::string const temp = host_path(m_file->fullpath());
	std::string const asked = temp.substr(0, temp.size() - temp_name.size()) + name;
	errno = 0;
	m_target = link_destination(asked);
	if (m_target.empty())
	{
		m_target = asked;
		(void)fail("following the link", asked);
		return osd_file::error::ACCESS_DENIED;
	}
	if (refuse_target() || refuse_unread())
	{
		discard();
		return osd_file::error::ACCESS_DENIED;
	}
	if (m_target == asked)
		return osd_file::error::NONE;

	// the file a link names is replaced where it is, for a rename never crosses folders
	m_linked = true;
	u32 const flags = m_file->openflags() & ~OPEN_FLAG_CREATE_PATHS;
	discard();
	m_file = std::make_unique<emu_file>(emu_file::empty_t(), flags);
	err = open_temporary(*m_file, m_target, temp_name);
	if (err != osd_file::error::NONE)
		note_failure("creating", m_target);
	return err;
}

// A device takes what is written where it is, and a rename over it would put
// a plain file in its place. Only the name as given is looked at: a device
// is named, never found along a search path.
bool replacing_file::open_device(const std::string &name, osd_file::error &err)
{
	if (!(m_file->openflags() & OPEN_FLAG_DEVICE))
		return false;
	std::string const host = host_path(name);
	struct stat info;
	if ((::stat(host.c_str(), &info) != 0) || !(S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)))
		return false;
	m_in_place = true;
	m_target = host;
	m_file = std::make_unique<emu_file>(emu_file::empty_t(), m_file->openflags() & ~(OPEN_FLAG_CREATE_PATHS | OPEN_FLAG_EXCLUSIVE));
	errno = 0;
	err = m_file->open(host);
	if (err != osd_file::error::NONE)
		note_failure("opening", host);
	return true;
}

// A rename over a device, a pipe or a folder would replace it with a plain
// file, and one over a read-only file would undo what its owner chose: only a
// writable regular file, or none, is a target.
bool replacing_file::refuse_target()
{
	struct stat info;
	if (::lstat(m_target.c_str(), &info) != 0)
	{
		if (errno == ENOENT)
			return false;
		note_failure("replacing", m_target);
		return true;
	}
	if (!S_ISREG(info.st_mode))
	{
		std::string const kind = osd_special_file_kind(m_target);
		m_error = util::string_format("Error replacing %s: it is not a regular file%s", m_target, kind.empty() ? std::string() : " (" + kind + ")");
		m_reason = kind.empty() ? std::string("not a regular file") : kind;
	}
	else if (!(info.st_mode & S_IWUSR) || (::access(m_target.c_str(), W_OK) != 0))
	{
		m_error = util::string_format("Error replacing %s: it is read-only", m_target);
		m_reason = "read-only";
	}
	else
		return false;
	return true;
}

// A file the reader could not read whole holds more than the program made of
// it, which a write would lose: it is left as it is.
bool replacing_file::refuse_unread()
{
	// a target there is a regular file, refuse_target() having passed it
	struct stat info;
	if (!m_whole_text || (::stat(m_target.c_str(), &info) != 0))
		return false;
	std::string const why = unread_text(m_target);
	if (why.empty())
		return false;
	m_error = util::string_format("Error replacing %s: %s; it is left as it is", m_target, why);
	m_reason = why;
	return true;
}

// The file layers leave errno at the host's reason for a failure, even for a
// refused write reported later; left at zero, the failure had no host reason.
bool replacing_file::commit()
{
	if (!m_file->is_open())
		return false;
	util::core_file &file = *m_file;
	errno = 0;
	if ((file.compress(0) != osd_file::error::NONE) || (file.flush() != osd_file::error::NONE) || m_file->write_failed())
		return fail("writing", m_target);
	if (m_in_place)
	{
		if (file.close() != osd_file::error::NONE)
			return fail("closing", m_target);
		m_file->close();
		return true;
	}
	if (file.sync() != osd_file::error::NONE)
		return fail("writing", m_target);
	if (file.close() != osd_file::error::NONE)
		return fail("closing", m_target);

	std::string const temp = host_path(m_file->fullpath());
	m_file->close();
	// what took the name meanwhile is no more ours to replace
	if (refuse_target())
	{
		(void)osd_file::remove(temp);
		return false;
	}
	struct stat info;
	mode_t const mode = (::stat(m_target.c_str(), &info) == 0) ? (info.st_mode & 07777) : default_mode();
	errno = 0;
	if (::chmod(temp.c_str(), mode) != 0)
	{
		note_failure("setting the mode of", temp);
		(void)osd_file::remove(temp);
		return false;
	}
	if (std::rename(temp.c_str(), m_target.c_str()) != 0)
	{
		note_failure("renaming", temp + " to " + m_target);
		(void)osd_file::remove(temp);
		return false;
	}
	// without this the rename may not survive a crash, and the old file come back
	errno = 0;
	if (osd_file::sync_directory_of(m_target) != osd_file::error::NONE)
	{
		note_failure("storing the folder of", m_target);
		return false;
	}
	return true;
}

void replacing_file::discard()
{
	if (!m_file->is_open())
		return;
	util::core_file &file = *m_file;
	errno = 0;
	if (m_error.empty() && ((file.flush() != osd_file::error::NONE) || m_file->write_failed()))
		note_failure("writing", m_target);
	m_file->remove_on_close();
	m_file->close();
}

bool replacing_file::write_text(const char *searchpath, u32 openflags, const std::string &name, const std::string &text, std::string &error, bool whole_text)
{
	return write_with(searchpath, openflags, name, [&text] (emu_file &file) { (void)file.puts(text.c_str()); }, error, whole_text);
}

// a failed write through the file shows in the commit
bool replacing_file::write_with(const char *searchpath, u32 openflags, const std::string &name, const std::function<void (emu_file &)> &write, std::string &error, bool whole_text)
{
	replacing_file out(searchpath, openflags);
	if (whole_text)
		out.refuse_unread_text();
	bool const opened = out.open(name) == osd_file::error::NONE;
	if (opened)
		write(out.file());
	if (opened && out.commit())
		return true;
	out.discard();
	error = out.error().empty() ? "Error writing " + name : out.error();
	return false;
}

bool replacing_file::keep_aside(const std::string &path, std::string &kept)
{
	std::string const host = host_path(path);
	// only a file is moved: a folder, device or link is the user's to keep where it is
	struct stat info;
	if ((::lstat(host.c_str(), &info) == 0) && !S_ISREG(info.st_mode))
	{
		kept = "it is not a regular file";
		return false;
	}
	for (int attempt = 0; attempt < 10; ++attempt)
	{
		std::string const suffix = attempt ? util::string_format(".bad%d", attempt) : std::string(".bad");
		std::string const aside = host + suffix;
		int result = ::renameat2(AT_FDCWD, host.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
		// a file system that cannot refuse to replace: look first
		if ((result != 0) && (errno == EINVAL))
		{
			struct stat info;
			if (::lstat(aside.c_str(), &info) == 0)
				continue;
			result = std::rename(host.c_str(), aside.c_str());
		}
		if (result == 0)
		{
			kept = path + suffix;
			return true;
		}
		if (errno != EEXIST)
		{
			kept = std::strerror(errno);
			return false;
		}
	}
	kept = "every name up to " + path + ".bad9 is taken";
	return false;
}

bool replacing_file::fail(const char *action, const std::string &path)
{
	note_failure(action, path);
	discard();
	return false;
}

std::string replacing_file::reason_or(int otherwise) const
{
	return m_reason.empty() ? std::string(std::strerror(otherwise)) : m_reason;
}

void replacing_file::note_failure(const char *action, const std::string &what)
{
	if (!errno)
		errno = EIO;
	m_reason = std::strerror(errno);
	m_error = util::string_format("Error %s %s: %s", action, what, m_reason);
}
