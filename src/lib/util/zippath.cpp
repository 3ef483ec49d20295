/*
 * Lets a path run on into a .zip or .7z archive as though the archive were a folder, both for
 * listing and for opening. Both operations start with the full path and cut components off its end
 * until something on the host answers; what was cut off becomes the path inside the archive. An
 * archive_file has one current entry, moved by first_file and next_file, and the name, size and
 * decompress calls act on it, so zippath_find_sub_path has to run before them. Two listers, one
 * for host folders and one for archives, share a base that supplies "..". Listing and opening both
 * turn std::bad_alloc into an error code.
 */
#include "zippath.h"

#include "archive.h"
#include "corestr.h"
#include "un7z.h"
#include "unzip.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <forward_list>
#include <new>
#include <string_view>
#include <utility>


namespace util {

namespace {

using entry_type = osd::directory::entry::entry_type;

constexpr bool is_zip_path_separator(char c)
{
	return c == '/' || c == '\\';
}

bool ends_in_separator(std::string_view path)
{
	return !path.empty() && is_zip_path_separator(path.back());
}

// With keep = 1 a path of separators alone, such as "/", stays "/" instead of becoming empty.
void strip_trailing_separators(std::string &path, std::size_t keep = 0)
{
	while (path.size() > keep && is_zip_path_separator(path.back()))
		path.pop_back();
}

// Nothing but an optional drive letter and colon and separators.
bool is_root(std::string_view path)
{
	// An empty path counts as a root too, which ends the climb in open_directory: the parent of
	// the relative path "nope" is "".
	std::size_t pos = 0;
	if (path.size() >= 2 && path[1] == ':' && ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z')))
		pos = 2;
	while (pos < path.size() && is_zip_path_separator(path[pos]))
		pos++;
	return pos == path.size();
}

enum class archive_kind { NONE, ZIP, SEVEN_ZIP };

// By extension only: the text from the last '.' of the path.
archive_kind archive_kind_of(const std::string &path)
{
	// The last '.' may lie in a folder name: "a.zip/b" gives ".zip/b", which matches neither
	// extension, so a path counts as an archive only when it ends in the extension itself.
	const std::size_t dot = path.rfind('.');
	if (dot == std::string::npos)
		return archive_kind::NONE;
	const char *const extension = path.c_str() + dot;
	if (!core_stricmp(extension, ".zip"))
		return archive_kind::ZIP;
	if (!core_stricmp(extension, ".7z"))
		return archive_kind::SEVEN_ZIP;
	return archive_kind::NONE;
}

// The reason for a failure is dropped: a damaged archive and a file of another kind both give
// false, and callers go on as if the path were not an archive.
bool open_archive(const std::string &path, archive_file::ptr &archive)
{
	switch (archive_kind_of(path))
	{
	case archive_kind::ZIP:
		return archive_file::open_zip(path, archive) == archive_file::error::NONE;
	case archive_kind::SEVEN_ZIP:
		return archive_file::open_7z(path, archive) == archive_file::error::NONE;
	case archive_kind::NONE:
		break;
	}
	return false;
}


// Leading separators skipped, letters in lower case, every run of
// separators read as one '/'.
void normalise_archive_path(std::string &dst, std::string_view path)
{
	// Example: "\Sub//A.BIN" becomes "sub/a.bin". A trailing run of separators is kept as one '/',
	// which zippath_find_sub_path uses to tell that a folder is wanted. Bytes outside A to Z pass
	// unchanged.
	dst.clear();
	std::size_t pos = 0;
	while (pos < path.size() && is_zip_path_separator(path[pos]))
		pos++;
	bool in_separator = false;
	for ( ; pos < path.size(); pos++)
	{
		const char c = path[pos];
		if (is_zip_path_separator(c))
		{
			if (!in_separator)
				dst += '/';
			in_separator = true;
			continue;
		}
		in_separator = false;
		dst += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
	}
}

entry_type current_entry_type(const archive_file &archive)
{
	return archive.current_is_directory() ? entry_type::DIR : entry_type::FILE;
}

// Finds subpath among the archive's entries (letter case ignored) and makes
// it the current entry; a folder that has no entry of its own is found
// through the first entry inside it.
int zippath_find_sub_path(archive_file &archive, std::string_view subpath, entry_type &type)
{
	std::string wanted;
	normalise_archive_path(wanted, subpath);
	const bool wanted_is_folder = ends_in_separator(wanted);

	std::string name;
	for (int header = archive.first_file(); header >= 0; header = archive.next_file())
	{
		normalise_archive_path(name, archive.current_name());
		// An empty path means the top of the archive, so the first entry will do and the answer is
		// a folder whatever that entry is.
		if (wanted.empty())
		{
			type = entry_type::DIR;
			return header;
		}
		if (name == wanted)
		{
			type = current_entry_type(archive);
			return header;
		}
		// The '/' test keeps "a/b" from matching "a/bc", while "a/b/c.bin" proves that folder
		// "a/b" exists. The size test comes first so that the index stays inside name.
		if (!wanted_is_folder && name.size() > wanted.size() && name[wanted.size()] == '/' && !name.compare(0, wanted.size(), wanted))
		{
			type = entry_type::DIR;
			return header;
		}
		// Covers a wanted "a/b/" against an entry stored as "a/b"; the entry's own flag then
		// decides the type, so a plain file is still reported as a file.
		if (wanted_is_folder && wanted.size() == name.size() + 1 && !wanted.compare(0, name.size(), name))
		{
			type = current_entry_type(archive);
			return header;
		}
	}

	type = entry_type::NONE;
	return -1;
}


//-------------------------------------------------
//  listers
//-------------------------------------------------

class zippath_directory_base : public zippath_directory
{
public:
	// The first call gives ".." unless the constructor was told it had already been given. The
	// entry is a member that later calls overwrite, so a caller must finish with it before reading
	// on.
	const osd::directory::entry *readdir() override
	{
		if (m_called_parent)
			return read_excluding_parent();
		m_called_parent = true;
		m_returned_entry.name = "..";
		m_returned_entry.type = entry_type::DIR;
		m_returned_entry.size = 0;
		m_returned_entry.last_modified = std::chrono::system_clock::time_point();
		return &m_returned_entry;
	}

protected:
	explicit zippath_directory_base(bool called_parent) : m_called_parent(called_parent)
	{
		m_returned_entry.name = "";
		m_returned_entry.type = entry_type::NONE;
		m_returned_entry.size = 0;
	}

	// Gives the next real entry, or nullptr at the end; ".." is the base's business and must not
	// come from here.
	virtual const osd::directory::entry *read_excluding_parent() = 0;

	osd::directory::entry m_returned_entry;

private:
	bool m_called_parent;
};


class filesystem_directory : public zippath_directory_base
{
public:
	// At a root there is nothing above, so is_root is passed on as "parent already returned" and
	// ".." is left out.
	filesystem_directory(osd::directory::ptr &&directory, bool is_root)
		: zippath_directory_base(is_root)
		, m_directory(std::move(directory))
	{
	}

	bool is_archive() const override { return false; }

protected:
	const osd::directory::entry *read_excluding_parent() override
	{
		for (;;)
		{
			const osd::directory::entry *const entry = m_directory->read();
			if (!entry)
				return nullptr;
			// The host's own ".." is dropped because the base class has already supplied it, or
			// has left it out at a root.
			if (!std::strcmp(entry->name, ".") || !std::strcmp(entry->name, ".."))
				continue;
			if (archive_kind_of(entry->name) == archive_kind::NONE)
				return entry;

			// archives are entered like folders
			m_returned_entry = *entry;
			// Judged by extension alone, without opening the archive, so listing a folder of many
			// archives stays cheap. The name and the modification time remain those of the host
			// entry.
			m_returned_entry.type = entry_type::DIR;
			m_returned_entry.size = 0;
			return &m_returned_entry;
		}
	}

private:
	osd::directory::ptr m_directory;
};


class archive_directory : public zippath_directory_base
{
public:
	archive_directory(archive_file::ptr &&archive, std::string &&prefix)
		: zippath_directory_base(false)
		, m_archive(std::move(archive))
		, m_prefix(std::move(prefix))
	{
	}

	bool is_archive() const override { return true; }

protected:
	const osd::directory::entry *read_excluding_parent() override
	{
		// open_directory cuts the prefix straight out of the path, so it usually starts with a
		// separator ("/sub"), while the names it is compared with are taken to start without one.
		std::string_view prefix(m_prefix);
		while (!prefix.empty() && is_zip_path_separator(prefix.front()))
			prefix.remove_prefix(1);

		for (;;)
		{
			const int header = m_called_first ? m_archive->next_file() : m_archive->first_file();
			m_called_first = true;
			if (header < 0)
				return nullptr;

			const std::string &name = m_archive->current_name();
			if (name.compare(0, prefix.size(), prefix))
				continue;

			std::size_t pos = prefix.size();
			// The prefix must end at a component boundary: with prefix "sub", "subway.bin" is
			// skipped and "sub/a.bin" goes on.
			if (!prefix.empty() && !is_zip_path_separator(prefix.back()) && (pos >= name.size() || !is_zip_path_separator(name[pos])))
				continue;
			while (pos < name.size() && is_zip_path_separator(name[pos]))
				pos++;
			// Nothing is left after the prefix, so this is the listed folder's own entry, such as
			// "sub/", and not something inside it.
			if (pos == name.size())
				continue;

			const std::string_view rest = std::string_view(name).substr(pos);
			std::size_t separator = 0;
			while (separator < rest.size() && !is_zip_path_separator(rest[separator]))
				separator++;

			// With prefix "sub", "sub/a.bin" leaves "a.bin", a file directly in the folder, while
			// "sub/x/b.bin" leaves "x/b.bin" and is reported below as folder "x". An entry flagged
			// as a directory counts as a folder even without a trailing separator.
			if (separator == rest.size() && !m_archive->current_is_directory())
			{
				m_returned_entry.name = name.c_str() + pos;
				m_returned_entry.type = entry_type::FILE;
				m_returned_entry.size = m_archive->current_uncompressed_length();
				m_returned_entry.last_modified = m_archive->current_last_modified();
				return &m_returned_entry;
			}

			const std::string_view folder = rest.substr(0, separator);
			// Many entries can share one folder, and it may have an entry of its own as well, yet
			// it is to be listed once.
			if (already_returned(folder))
				continue;
			m_returned_dirs.emplace_front(folder);
			// The name needs storage of its own, since the folder is only a slice of the entry's
			// name. A forward_list never moves its elements, so this pointer stays valid as more
			// folders are added.
			m_returned_entry.name = m_returned_dirs.front().c_str();
			m_returned_entry.type = entry_type::DIR;
			m_returned_entry.size = 0;
			m_returned_entry.last_modified = std::chrono::system_clock::time_point();
			return &m_returned_entry;
		}
	}

private:
	bool already_returned(std::string_view folder) const
	{
		for (const std::string &dir : m_returned_dirs)
		{
			if (dir.size() == folder.size() && !core_strnicmp(dir.c_str(), folder.data(), folder.size()))
				return true;
		}
		return false;
	}

	bool m_called_first = false;
	archive_file::ptr m_archive;
	std::string m_prefix;
	// Folders already listed; it also owns the name strings that returned folder entries point to.
	std::forward_list<std::string> m_returned_dirs;
};


osd_file::error file_error_from_archive(archive_file::error err)
{
	switch (err)
	{
	case archive_file::error::NONE:
		return osd_file::error::NONE;
	case archive_file::error::OUT_OF_MEMORY:
		return osd_file::error::OUT_OF_MEMORY;
	case archive_file::error::FILE_ERROR:
	case archive_file::error::BAD_SIGNATURE:
	case archive_file::error::DECOMPRESS_ERROR:
	case archive_file::error::FILE_TRUNCATED:
	case archive_file::error::FILE_CORRUPT:
	case archive_file::error::UNSUPPORTED:
		return osd_file::error::INVALID_DATA;
	default:
		return osd_file::error::FAILURE;
	}
}

// Decompresses the archive's current entry into a memory file. An entry that
// claims more than its data could expand to is corrupt, and refused before its
// buffer is allocated.
osd_file::error open_current_entry(archive_file &archive, core_file::ptr &file)
{
	const u64 length = archive.current_uncompressed_length();
	// decompress takes a 32-bit length, so a larger one would be cut short by the cast below; the
	// SIZE_MAX test matters where size_t is narrower than u64.
	if (length > UINT32_MAX || length > SIZE_MAX)
		return osd_file::error::OUT_OF_MEMORY;
	if (!archive.current_length_possible())
		return osd_file::error::INVALID_DATA;

	// the decompressed block goes to the memory file as it is, never copied
	void *const buffer = std::malloc(length ? std::size_t(length) : 1);
	if (!buffer)
		return osd_file::error::OUT_OF_MEMORY;
	const osd_file::error err = file_error_from_archive(archive.decompress(buffer, u32(length)));
	if (err != osd_file::error::NONE)
	{
		std::free(buffer);
		return err;
	}
	return core_file::open_ram_owned(buffer, std::size_t(length), OPEN_FLAG_READ, file);
}


osd_file::error open_directory(const std::string &path, zippath_directory::ptr &directory)
{
	std::string apath = path;
	bool went_up = false;
	entry_type type = entry_type::NONE;
	archive_file::ptr archive;
	std::string subpath;

	// For "roms/pac.zip/sub" the first stat fails, the path shrinks to "roms/pac.zip", and that
	// opens as an archive with subpath "/sub". The first existing path ends the loop, whatever it
	// turns out to be.
	for (;;)
	{
		strip_trailing_separators(apath, 1);
		const std::unique_ptr<osd::directory::entry> stat = osd_stat(apath);
		if (stat)
		{
			if (stat->type == entry_type::FILE && open_archive(apath, archive))
			{
				// apath is only ever shortened from its end, so it is still a prefix of path and
				// its length marks where the inner part begins.
				subpath = path.substr(apath.size());
				strip_trailing_separators(subpath);
				if (zippath_find_sub_path(*archive, subpath, type) < 0)
					return osd_file::error::NOT_FOUND;
			}
			else if (went_up)
			{
				// A parent exists but is no archive, so the components cut off to reach it do not
				// exist.
				return osd_file::error::NOT_FOUND;
			}
			else
			{
				type = stat->type;
			}
			break;
		}

		went_up = true;
		apath = zippath_parent(apath);
		if (is_root(apath))
			return osd_file::error::NOT_FOUND;
	}

	if (type != entry_type::DIR)
		return osd_file::error::NOT_FOUND;

	zippath_directory::ptr result;
	if (archive)
	{
		result.reset(new (std::nothrow) archive_directory(std::move(archive), std::move(subpath)));
	}
	else
	{
		osd::directory::ptr host = osd::directory::open(path);
		if (!host)
			return osd_file::error::FAILURE;
		result.reset(new (std::nothrow) filesystem_directory(std::move(host), is_root(path)));
	}
	if (!result)
		return osd_file::error::OUT_OF_MEMORY;
	directory = std::move(result);
	return osd_file::error::NONE;
}


osd_file::error fopen_through_archives(const std::string &filename, u32 openflags, core_file::ptr &file, std::string &revised_path)
{
	osd_file::error err = osd_file::error::NOT_FOUND;
	std::string mainpath = filename;
	std::string subpath;

	// Flags other than plain reading allow a single pass, because climbing serves only to find an
	// entry in an archive, and those can only be read.
	while (!file && !mainpath.empty() && (openflags == OPEN_FLAG_READ || subpath.empty()))
	{
		archive_file::ptr archive;
		if (open_archive(mainpath, archive))
		{
			if (openflags != OPEN_FLAG_READ)
			{
				// Refuses to write to an archive, even when the path names the archive itself and
				// not an entry.
				err = osd_file::error::ACCESS_DENIED;
				break;
			}

			entry_type type;
			// A path that stops at the archive opens its first entry.
			const int header = subpath.empty() ? archive->first_file() : zippath_find_sub_path(*archive, subpath, type);
			if (header < 0)
			{
				err = osd_file::error::NOT_FOUND;
				break;
			}
			err = open_current_entry(*archive, file);
			// No entry was named, so the one chosen is recorded for revised_path to report.
			if (err == osd_file::error::NONE && subpath.empty())
				subpath = archive->current_name();
			break;
		}

		if (subpath.empty())
		{
			// Reached only on the first pass, while mainpath is still the whole filename. An
			// archive that failed to open therefore gets a chance here as an ordinary file.
			err = core_file::open(filename, openflags, file);
			if (err == osd_file::error::NONE)
				break;
		}
		else
		{
			err = osd_file::error::NOT_FOUND;
		}

		// one level up: what is left over joins the path inside the archive
		std::string parent = zippath_parent(mainpath);
		// Taken before parent loses its trailing separator, so last starts with the component's
		// name. For "pac.zip/a/b.bin", subpath grows to "b.bin" and then "a/b.bin" while mainpath
		// shrinks to "pac.zip".
		std::string last = mainpath.substr(parent.size());
		subpath = subpath.empty() ? std::move(last) : last + '/' + subpath;
		strip_trailing_separators(parent);
		mainpath = std::move(parent);
	}

	if (err != osd_file::error::NONE)
		return err;

	err = osd_get_full_path(revised_path, mainpath);
	if (err != osd_file::error::NONE)
		return err;
	if (!subpath.empty())
	{
		revised_path += '/';
		revised_path += subpath;
	}
	return osd_file::error::NONE;
}

} // anonymous namespace


//**************************************************************************
//  PATH ARITHMETIC
//**************************************************************************

void zippath_parent(std::string &dst, const std::string &path)
{
	// The result keeps its trailing separator and is always a prefix of path: "a/b/c" gives
	// "a/b/", "a" gives "" and "/" gives "/" again. Loops that climb must therefore strip the
	// separator and check for a root or an empty path to come to an end.
	std::size_t pos = path.size();

	// trailing separators (never the first character), then the last component
	while (pos > 1 && is_zip_path_separator(path[pos - 1]))
		pos--;
	while (pos > 0 && !is_zip_path_separator(path[pos - 1]))
		pos--;

	dst = path.substr(0, pos);
}

std::string zippath_parent(const std::string &path)
{
	std::string result;
	zippath_parent(result, path);
	return result;
}


// Gives the last component of the path itself, without trailing separators: "roms/pac.zip/" gives
// "pac.zip", and a path of separators alone gives an empty string.
void zippath_parent_basename(std::string &dst, const std::string &path)
{
	std::size_t end = path.size();
	while (end > 0 && is_zip_path_separator(path[end - 1]))
		end--;
	std::size_t start = end;
	while (start > 0 && !is_zip_path_separator(path[start - 1]))
		start--;
	dst = path.substr(start, end - start);
}

std::string zippath_parent_basename(const std::string &path)
{
	std::string result;
	zippath_parent_basename(result, path);
	return result;
}


void zippath_combine(std::string &dst, const std::string &path1, const std::string &path2)
{
	// Only a path2 that is exactly "." or ".." is treated specially; dots inside a longer path2
	// are joined as they stand. An empty path1 adds no '/', which would turn a relative path2 into
	// an absolute one.
	if (path2 == ".")
		dst = path1;
	else if (path2 == "..")
		zippath_parent(dst, path1);
	else if (osd_is_absolute_path(path2))
		dst = path2;
	else if (path1.empty() || ends_in_separator(path1))
		dst = path1 + path2;
	else
		dst = path1 + '/' + path2;
}

std::string zippath_combine(const std::string &path1, const std::string &path2)
{
	std::string result;
	zippath_combine(result, path1, path2);
	return result;
}


//**************************************************************************
//  LISTING AND OPENING
//**************************************************************************

osd_file::error zippath_directory::open(const std::string &path, ptr &directory)
{
	try
	{
		return open_directory(path, directory);
	}
	catch (const std::bad_alloc &)
	{
		return osd_file::error::OUT_OF_MEMORY;
	}
}


osd_file::error zippath_fopen(const std::string &filename, u32 openflags, core_file::ptr &file, std::string &revised_path)
{
	// The search loop runs only while file is empty, so a file left over from the caller would
	// stop it before its first pass.
	file.reset();
	revised_path.clear();

	osd_file::error err;
	try
	{
		err = fopen_through_archives(filename, openflags, file, revised_path);
	}
	catch (const std::bad_alloc &)
	{
		err = osd_file::error::OUT_OF_MEMORY;
	}

	if (err != osd_file::error::NONE)
	{
		// The entry may have opened before osd_get_full_path failed; clearing both here means an
		// error never comes with a file or a half-built path.
		file.reset();
		revised_path.clear();
	}
	return err;
}

} // namespace util
