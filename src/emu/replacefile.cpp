// Files replaced through a temporary file and a rename.
#include "replacefile.h"

#include <cstdio>

// open() takes the target's path from the one emu_file reports for the temporary file. Both
// commit() and discard() leave the file closed, and their is_open() tests turn a repeated call
// into a plain false or a no-op.
replacing_file::replacing_file(const char *searchpath)
	: m_file(searchpath ? searchpath : "", OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS)
{
}

replacing_file::~replacing_file()
{
	if (m_file.is_open())
		discard();
}

osd_file::error replacing_file::open(const std::string &name)
{
	osd_file::error const err = m_file.open(name + TEMP_SUFFIX);
	if (err != osd_file::error::NONE)
		return err;
	std::string const &temp = m_file.fullpath();
	// Cutting the suffix off "cfg/a.cfg.tmp" leaves "cfg/a.cfg".
	m_target = temp.substr(0, temp.size() - std::char_traits<char>::length(TEMP_SUFFIX));
	return osd_file::error::NONE;
}

bool replacing_file::commit()
{
	if (!m_file.is_open())
		return false;
	util::core_file &file = m_file;
	// a short write leaves the file incomplete, whatever the flush says
	if (m_file.write_failed() || (file.flush() != osd_file::error::NONE))
	{
		discard();
		return false;
	}
	std::string const temp = m_file.fullpath();
	m_file.close();
	// The file is already closed, so discard() would do nothing; a failed rename deletes the
	// temporary file by its path.
	if (std::rename(temp.c_str(), m_target.c_str()) != 0)
	{
		(void)osd_file::remove(temp);
		return false;
	}
	return true;
}

void replacing_file::discard()
{
	if (!m_file.is_open())
		return;
	m_file.remove_on_close();
	m_file.close();
}
