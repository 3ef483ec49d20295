// A file written under a temporary name beside its target and renamed over
// the target only once it is complete, so that a failed write never costs
// the user the previous file.
#ifndef VEXO_EMU_REPLACEFILE_H
#define VEXO_EMU_REPLACEFILE_H

#include "fileio.h"

#include <string>

class replacing_file
{
public:
	// the first element of the search path that takes the file is used
	explicit replacing_file(const char *searchpath);
	replacing_file(const replacing_file &) = delete;
	replacing_file &operator=(const replacing_file &) = delete;
	// a file neither committed nor discarded is discarded
	~replacing_file();

	// creates the temporary file for name, with the folders on the way
	osd_file::error open(const std::string &name);
	emu_file &file() { return m_file; }

	// Flushes and closes the temporary file and renames it over the target;
	// on any failure, a short write through the file's write() among them,
	// only the temporary file is deleted.
	[[nodiscard]] bool commit();
	void discard();

	static constexpr const char *TEMP_SUFFIX = ".tmp";

private:
	emu_file m_file;
	std::string m_target;
};

#endif // VEXO_EMU_REPLACEFILE_H
