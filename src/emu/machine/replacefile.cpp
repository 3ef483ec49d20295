// Files replaced through a temporary file and a rename.
#include "replacefile.h"

#include "strformat.h"

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>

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

// A rename over a device, a pipe or a folder would replace it with a plain
// file: only a regular file, or none, is a target.
bool replaceable(const std::string &path)
{
	struct stat info;
	if (::lstat(path.c_str(), &info) != 0)
		return errno == ENOENT;
	return S_ISREG(info.st_mode) || (S_ISLNK(info.st_mode) && (::stat(path.c_str(), &info) == 0) && S_ISREG(info.st_mode));
}

} // anonymous namespace

replacing_file::replacing_file(const char *searchpath, u32 openflags)
	: m_file(searchpath ? searchpath : "", openflags)
{
}

replacing_file::~replacing_file()
{
	if (m_file.is_open())
		discard();
}

osd_file::error replacing_file::open(const std::string &name)
{
	m_error.clear();
	errno = 0;
	osd_file::error const err = m_file.open(name + TEMP_SUFFIX);
	if (err != osd_file::error::NONE)
	{
		std::string const &temp = m_file.fullpath();
		note_failure("creating", temp.empty() ? name : host_path(temp.substr(0, temp.size() - std::char_traits<char>::length(TEMP_SUFFIX))));
		return err;
	}
	std::string const temp = host_path(m_file.fullpath());
	m_target = temp.substr(0, temp.size() - std::char_traits<char>::length(TEMP_SUFFIX));
	if (!refuse_odd_target())
		return osd_file::error::NONE;
	discard();
	return osd_file::error::ACCESS_DENIED;
}

bool replacing_file::refuse_odd_target()
{
	if (replaceable(m_target))
		return false;
	m_error = util::string_format("Error replacing %s: it is not a regular file", m_target);
	return true;
}

// The file layers leave errno at the host's reason for a failure, even for a
// refused write reported later; left at zero, the failure had no host reason.
bool replacing_file::commit()
{
	if (!m_file.is_open())
		return false;
	util::core_file &file = m_file;
	errno = 0;
	if ((file.compress(0) != osd_file::error::NONE) || (file.flush() != osd_file::error::NONE) || m_file.write_failed())
		return fail("writing", m_target);
	if (file.sync() != osd_file::error::NONE)
		return fail("writing", m_target);
	if (file.close() != osd_file::error::NONE)
		return fail("closing", m_target);

	std::string const temp = host_path(m_file.fullpath());
	m_file.close();
	// what took the name meanwhile is no more ours to replace
	if (refuse_odd_target())
	{
		(void)osd_file::remove(temp);
		return false;
	}
	errno = 0;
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
	if (!m_file.is_open())
		return;
	util::core_file &file = m_file;
	errno = 0;
	if (m_error.empty() && ((file.flush() != osd_file::error::NONE) || m_file.write_failed()))
		note_failure("writing", m_target);
	m_file.remove_on_close();
	m_file.close();
}

bool replacing_file::fail(const char *action, const std::string &path)
{
	note_failure(action, path);
	discard();
	return false;
}

void replacing_file::note_failure(const char *action, const std::string &what)
{
	if (!errno)
		errno = EIO;
	m_error = util::string_format("Error %s %s: %m", action, what);
}
