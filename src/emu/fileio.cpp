// Files along a search path.
#include "fileio.h"

#include <string_view>
#include <utility>
#include <vector>

namespace {

// Finds a file by trying its name under each directory of a search path, then forwards reads,
// writes and seeks to the one that opened. With no file held, those calls return 0, or -1 for a
// seek.
std::vector<std::string> split_searchpath(std::string_view searchpath)
{
	std::vector<std::string> result;
	while (!searchpath.empty())
	{
		std::string_view::size_type const split = searchpath.find(';');
		std::string_view const dir = searchpath.substr(0, split);
		// Empty pieces are skipped, so "a;;b" gives just a and b.
		if (!dir.empty())
			result.emplace_back(dir);
		if (split == std::string_view::npos)
			break;
		searchpath.remove_prefix(split + 1);
	}
	return result;
}

std::string join_path(const std::string &dir, const std::string &name)
{
	// Both "roms" and "roms/" joined with "x.bin" give "roms/x.bin".
	if (dir.empty() || (dir.back() == '/'))
		return dir + name;
	return dir + '/' + name;
}

} // anonymous namespace

emu_file::emu_file(std::string searchpath, u32 openflags)
	: m_searchpath(std::move(searchpath))
	, m_openflags(openflags)
{
}

emu_file::~emu_file() = default;

osd_file::error emu_file::open(const std::string &name)
{
	// The earlier file is let go before the search, even if nothing opens afterwards.
	close();
	std::vector<std::string> dirs = split_searchpath(m_searchpath);
	// One empty directory makes the loop run once with the bare name.
	if (dirs.empty())
		dirs.emplace_back();

	osd_file::error result = osd_file::error::NOT_FOUND;
	for (const std::string &dir : dirs)
	{
		std::string const path = join_path(dir, name);
		result = util::core_file::open(path, m_openflags, m_file);
		if (result == osd_file::error::NONE)
		{
			m_fullpath = path;
			return result;
		}
	}
	// When every directory fails, the caller gets the error of the last one tried.
	return result;
}

void emu_file::close()
{
	m_file.reset();
	m_fullpath.clear();
}

u32 emu_file::read(void *buffer, u32 length)
{
	return m_file ? m_file->read(buffer, length) : 0;
}

u32 emu_file::write(const void *buffer, u32 length)
{
	return m_file ? m_file->write(buffer, length) : 0;
}

int emu_file::seek(s64 offset, int whence)
{
	return m_file ? m_file->seek(offset, whence) : -1;
}

u64 emu_file::tell() const
{
	return m_file ? m_file->tell() : 0;
}

u64 emu_file::size() const
{
	return m_file ? m_file->size() : 0;
}
