// Directory listing, path status, absolute paths, variable expansion and
// the file-name character rules.
#include "osdfile.h"

#include "unicode.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

std::chrono::system_clock::time_point modification_time(const struct stat &st)
{
	// whole seconds only
	return std::chrono::system_clock::time_point(std::chrono::seconds(st.st_mtime));
}

// Owns the DIR stream and a single entry that read() refills, so what a caller gets holds only
// until the next read() or the end of this object.
class posix_directory final : public osd::directory
{
public:
	posix_directory(DIR *dir, std::string &&path) noexcept : m_data(nullptr), m_fd(dir), m_path(std::move(path))
	{
		m_entry.name = nullptr;
		m_entry.type = entry::entry_type::NONE;
		m_entry.size = 0;
		m_entry.last_modified = std::chrono::system_clock::time_point();
	}

	~posix_directory() override { ::closedir(m_fd); }

	const entry *read() override
	{
		// readdir may reuse its record on the next call, and m_entry.name points into that record
		// instead of at a copy.
		m_data = ::readdir(m_fd);
		if (!m_data)
			return nullptr;

		m_entry.name = m_data->d_name;

		// relative to the open stream: the same file as m_path/name, without building that path
		struct stat st;
		// With flags 0 a symbolic link is followed, so size and time are those of its target; a
		// dangling link leaves stat_ok false.
		const bool stat_ok = ::fstatat(::dirfd(m_fd), m_data->d_name, &st, 0) == 0;

		switch (m_data->d_type)
		{
		case DT_DIR:
			m_entry.type = entry::entry_type::DIR;
			break;
		case DT_REG:
			m_entry.type = entry::entry_type::FILE;
			break;
		// Some file systems don't fill in d_type, and DT_LNK says nothing about the target, so
		// both go by the stat result: a link to a folder is listed as DIR, a dangling one as
		// OTHER.
		case DT_UNKNOWN:
		case DT_LNK:
			if (!stat_ok)
				m_entry.type = entry::entry_type::OTHER;
			else
				m_entry.type = S_ISDIR(st.st_mode) ? entry::entry_type::DIR : entry::entry_type::FILE;
			break;
		default:
			m_entry.type = entry::entry_type::OTHER;
			break;
		}

		// A name that can't be examined is still listed, with size 0 and the clock's epoch as its
		// time.
		m_entry.size = stat_ok ? u64(st.st_size) : 0;
		m_entry.last_modified = stat_ok ? modification_time(st) : std::chrono::system_clock::time_point();
		return &m_entry;
	}

private:
	entry m_entry;
	dirent *m_data;
	DIR *m_fd;
	std::string m_path;
};

bool is_name_char(char c) noexcept
{
	// isalnum is undefined for negative values other than EOF, hence the cast before the call.
	return std::isalnum(static_cast<unsigned char>(c)) || (c == '_');
}

// An unset variable adds no text, just a warning: with X unset, "a$X/b" becomes "a/b".
void append_variable(std::string &result, const std::string &name)
{
	const char *const value = std::getenv(name.c_str());
	if (value)
		result.append(value);
	else
		std::fprintf(stderr, "Warning: osd_subst_env variable %s not found.\n", name.c_str());
}

} // anonymous namespace


osd::directory::ptr osd::directory::open(const std::string &path)
{
	try
	{
		std::string expanded;
		osd_subst_env(expanded, path);
		DIR *const dir = ::opendir(expanded.c_str());
		if (!dir)
			return nullptr;
		// The object takes over the stream only if its allocation succeeds; otherwise it has to be
		// closed here.
		ptr result(new (std::nothrow) posix_directory(dir, std::move(expanded)));
		if (!result)
			::closedir(dir);
		return result;
	}
	catch (const std::bad_alloc &)
	{
		return nullptr;
	}
}


std::unique_ptr<osd::directory::entry> osd_stat(const std::string &path)
{
	struct stat st;
	if (::stat(path.c_str(), &st) < 0)
		return nullptr;

	// one block: the record, then its name
	using entry = osd::directory::entry;
	void *const block = ::operator new(sizeof(entry) + path.size() + 1, std::nothrow);
	if (!block)
		return nullptr;
	// The name sits right behind the record in the same block, so it must not be freed by itself
	// or used after the record is gone.
	char *const name = static_cast<char *>(block) + sizeof(entry);
	std::memcpy(name, path.c_str(), path.size() + 1);

	std::unique_ptr<entry> result(new (block) entry);
	result->name = name;
	result->type = S_ISDIR(st.st_mode) ? entry::entry_type::DIR : entry::entry_type::FILE;
	result->size = u64(st.st_size);
	result->last_modified = modification_time(st);
	return result;
}


osd_file::error osd_get_full_path(std::string &dst, const std::string &path)
{
	try
	{
		// realpath fails if part of the path doesn't exist. The name is then built as text alone:
		// "a/../b" under /home/u gives "/home/u/a/../b", with the ".." left in.
		char *const resolved = ::realpath(path.c_str(), nullptr);
		if (resolved)
		{
			// Assigning to dst can throw, and the guard frees the C buffer on that way out as
			// well.
			struct free_on_exit { char *p; ~free_on_exit() { std::free(p); } } guard{ resolved };
			dst = resolved;
			return osd_file::error::NONE;
		}

		if (!path.empty() && (path[0] == '/'))
		{
			dst = path;
			return osd_file::error::NONE;
		}

		std::vector<char> cwd(4096);
		while (!::getcwd(cwd.data(), cwd.size()))
		{
			// ERANGE means the buffer was too short, so it doubles from 4096 to 8192 and on;
			// another errno ends the call with dst unchanged.
			if (errno != ERANGE)
				return errno_to_file_error(errno);
			cwd.resize(cwd.size() * 2);
		}
		std::string result(cwd.data());
		result.push_back('/');
		result.append(path);
		dst = std::move(result);
		return osd_file::error::NONE;
	}
	catch (const std::bad_alloc &)
	{
		return osd_file::error::OUT_OF_MEMORY;
	}
}


bool osd_is_absolute_path(const std::string &path)
{
	if (path.empty())
		return false;
	if (path[0] == '/')
		return true;
	// A leading "." component counts as absolute too: "." and "./a" give true, while "..", "../a"
	// and ".a" give false.
	return (path[0] == '.') && ((path.size() == 1) || (path[1] == '/'));
}


void osd_subst_env(std::string &dst, const std::string &src)
{
	// Built apart from dst, so dst and src may be the same string. Inserted values are not scanned
	// again: a '$' inside a value stays as it is.
	std::string result;
	result.reserve(src.size());
	std::string name;
	std::string::size_type pos = 0;
	const std::string::size_type length = src.size();

	if ((length > 0) && (src[0] == '~'))
	{
		const char *const home = std::getenv("HOME");
		// Only "~" alone or "~/..." is replaced; "~name", or an unset HOME, keeps the tilde as
		// plain text.
		if (home && ((length == 1) || (src[1] == '/')))
		{
			result.append(home);
			pos = 1;
		}
	}

	while (pos < length)
	{
		const std::string::size_type dollar = src.find('$', pos);
		if (dollar == std::string::npos)
		{
			result.append(src, pos, std::string::npos);
			break;
		}
		result.append(src, pos, dollar - pos);
		pos = dollar + 1;

		if ((pos < length) && (src[pos] == '{'))
		{
			// the first character after the brace is part of the name, even a '}'
			const std::string::size_type close = (pos + 2 <= length) ? src.find('}', pos + 2) : std::string::npos;
			if (close == std::string::npos)
			{
				// Without a closing brace the rest is copied unchanged from the '$' on, so "a${B"
				// stays "a${B".
				result.append(src, dollar, std::string::npos);
				break;
			}
			// For "${AB}/c", pos is 1 and close is 4, so two characters are taken from index 2,
			// and scanning resumes at the '/'.
			name.assign(src, pos + 1, close - pos - 1);
			append_variable(result, name);
			pos = close + 1;
		}
		else if ((pos < length) && is_name_char(src[pos]))
		{
			std::string::size_type end = pos;
			while ((end < length) && is_name_char(src[end]))
				++end;
			name.assign(src, pos, end - pos);
			append_variable(result, name);
			pos = end;
		}
		else
		{
			// pos is already past this '$', so in "$$A" the first one is kept and the second still
			// starts the variable A.
			result.push_back('$');
		}
	}

	dst = std::move(result);
}


const char *osd_get_volume_name(int idx)
{
	// There is a single root, so index 0 is the only volume and null tells the caller that there
	// are no more.
	return (idx == 0) ? "/" : nullptr;
}


bool osd_is_valid_filepath_char(char32_t uchar)
{
	return (uchar >= 0x20) && (uchar <= 0x7e) && uchar_isvalid(uchar);
}


bool osd_is_valid_filename_char(char32_t uchar)
{
	return osd_is_valid_filepath_char(uchar) && (uchar != '/') && (uchar != '\\') && (uchar != ':');
}
