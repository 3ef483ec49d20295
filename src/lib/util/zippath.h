// Paths that continue inside ZIP and 7-Zip archives as if they were folders
// (games/disk.zip/side1/image.dsk): path arithmetic, a lister for host
// directories and archive folders, and opening files through archives.
// Both '/' and '\' separate components here.
#ifndef VEXO_LIB_UTIL_ZIPPATH_H
#define VEXO_LIB_UTIL_ZIPPATH_H

#include "corefile.h"
#include "coretypes.h"
#include "osdfile.h"

#include <memory>
#include <string>

namespace util {

// The parent keeps its final separator: a/b gives a/, /a gives /, a gives "".
void zippath_parent(std::string &dst, const std::string &path);
std::string zippath_parent(const std::string &path);

// The last component without separators: a/b/ gives b.
void zippath_parent_basename(std::string &dst, const std::string &path);
std::string zippath_parent_basename(const std::string &path);

// path2 taken relative to path1 ("." and ".." included).
void zippath_combine(std::string &dst, const std::string &path1, const std::string &path2);
std::string zippath_combine(const std::string &path1, const std::string &path2);


class zippath_directory
{
public:
	using ptr = std::unique_ptr<zippath_directory>;

	// Lists the host directory or archive folder path names; archives in a
	// host directory show as directories of size 0, and every listing but
	// that of a root starts with "..". On success replaces directory.
	static osd_file::error open(const std::string &path, ptr &directory);

	virtual ~zippath_directory() = default;

	// nullptr at the end; an entry stays valid until the next call
	virtual const osd::directory::entry *readdir() = 0;
	virtual bool is_archive() const = 0;

protected:
	zippath_directory() = default;
	zippath_directory(const zippath_directory &) = delete;
	zippath_directory &operator=(const zippath_directory &) = delete;
};


// Opens filename, which may run through archives (read-only there: any
// flags but exactly OPEN_FLAG_READ are refused), and gives the full path it
// resolved to; a bare archive path opens the archive's first entry.
osd_file::error zippath_fopen(const std::string &filename, u32 openflags, util::core_file::ptr &file, std::string &revised_path);

} // namespace util

#endif // VEXO_LIB_UTIL_ZIPPATH_H
