// Files opened by name along a search path: a list of directories separated
// by semicolons, tried in order.
#ifndef VEXO_EMU_FILEIO_H
#define VEXO_EMU_FILEIO_H

#include "corefile.h"
#include "osdfile.h"

#include "coretypes.h"

#include <string>

class emu_file
{
public:
	emu_file(std::string searchpath, u32 openflags);
	emu_file(const emu_file &) = delete;
	emu_file &operator=(const emu_file &) = delete;
	~emu_file();

	// Tries the name under each directory of the path in turn (once, as
	// given, for an empty path); the first that opens wins.
	osd_file::error open(const std::string &name);
	void close();

	bool is_open() const { return bool(m_file); }
	const std::string &fullpath() const { return m_fullpath; }
	u32 openflags() const { return m_openflags; }

	// the open file; only while is_open()
	util::core_file &core_file() const { return *m_file; }

	// 0 when the file is not open
	u32 read(void *buffer, u32 length);
	u32 write(const void *buffer, u32 length);
	int seek(s64 offset, int whence);
	u64 tell() const;
	u64 size() const;

private:
	std::string m_searchpath;
	u32 m_openflags;
	std::string m_fullpath;
	util::core_file::ptr m_file;
};

#endif // VEXO_EMU_FILEIO_H
