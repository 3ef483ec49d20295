// Files opened by name along search paths: each candidate directory is tried
// in turn, and read-only opens also look into ZIP and 7-Zip archives that
// stand in for directories on the way, optionally picking an entry by CRC.
#ifndef VEXO_EMU_FILEIO_H
#define VEXO_EMU_FILEIO_H

#include "archive.h"
#include "corefile.h"
#include "hash.h"
#include "openflags.h"
#include "osdfile.h"

#include "coretypes.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Steps through the elements of a search path. A text is split at ';'; a
// list of texts keeps each text whole, ';' and all.
class path_iterator
{
public:
	path_iterator(std::string &&searchpath);
	path_iterator(const std::string &searchpath);
	path_iterator(const char *searchpath);
	path_iterator(const std::vector<std::string> &paths);

	path_iterator(path_iterator &&) = default;
	path_iterator(const path_iterator &) = default;
	path_iterator &operator=(path_iterator &&) = default;
	path_iterator &operator=(const path_iterator &) = default;

	// The next element into buffer, followed by '/' and name when a name is
	// given; false once the path is exhausted. An empty text is one empty
	// element, and a trailing separator adds none.
	bool next(std::string &buffer, const char *name = nullptr);
	void reset();

private:
	friend class emu_file;

	// the element after position, by the rules of next()
	bool step(std::string::size_type &position, bool &first, std::string_view &element) const;

	// every element from the first, the iterator staying where it is
	template <typename F>
	void for_each_element(F &&f) const
	{
		std::string::size_type position = 0;
		bool first = true;
		std::string_view element;
		while (step(position, first, element))
			f(element);
	}

	std::string m_searchpath;
	std::string::size_type m_current;
	char m_separator;
	bool m_is_first;
};


// Walks the entries of every directory of a search path; directories that
// cannot be opened are skipped.
class file_enumerator
{
public:
	explicit file_enumerator(path_iterator &&search);

	// null once every directory has been read
	const osd::directory::entry *next();

private:
	path_iterator m_iterator;
	osd::directory::ptr m_curdir;
	std::string m_pathbuffer;
};


class emu_file
{
public:
	struct empty_t { };

	// The file name is used as given, relative to the working directory.
	explicit emu_file(u32 openflags);
	// no search path at all: open makes exactly one attempt, the bare name
	emu_file(empty_t, u32 openflags);
	emu_file(path_iterator &&searchpath, u32 openflags);
	emu_file(const std::string &searchpath, u32 openflags) : emu_file(path_iterator(searchpath), openflags) { }
	emu_file(const char *searchpath, u32 openflags) : emu_file(path_iterator(searchpath), openflags) { }
	emu_file(const std::vector<std::string> &searchpath, u32 openflags) : emu_file(path_iterator(searchpath), openflags) { }

	// Several search paths, the open flags last. Every combination of their
	// elements is a candidate, the first path turning fastest.
	template <typename... T>
		requires (sizeof...(T) >= 3)
	emu_file(T &&... args)
		: emu_file(empty_t(), last_argument(args...))
	{
		m_iterator.reserve(sizeof...(T) - 1);
		add_searchpaths(std::forward<T>(args)...);
	}

	emu_file(const emu_file &) = delete;
	emu_file &operator=(const emu_file &) = delete;
	virtual ~emu_file();

	const std::string &filename() const { return m_filename; }
	const std::string &fullpath() const { return m_fullpath; }
	u32 openflags() const { return m_openflags; }
	// for the next open; the open file, if any, keeps its own
	void set_openflags(u32 openflags) { m_openflags = openflags; }
	bool is_open() const { return bool(m_file) || bool(m_zipfile); }
	// whether the open file is a member of an archive, not a file of its own
	bool in_archive() const { return bool(m_zipfile) || bool(m_zipdata); }
	// after an open that found the name in an archive it could not read:
	// the member and why, "a.bin declares 4096 bytes, ..."; else empty
	const std::string &member_fault() const { return m_member_fault; }
	// Computes the hash types asked for that are not known yet; a CRC read
	// from an archive directory counts as known.
	util::hash_collection &hashes(std::string_view types);

	// 0: every directory level may be an archive; n > 0: only levels below
	// the elements of the first n search paths; negative: below any of them.
	int restrict_to_mediapath() const { return m_restrict_to_mediapath; }
	void set_restrict_to_mediapath(int rtm) { m_restrict_to_mediapath = rtm; m_mediapath_prefixes_built = false; }
	bool part_of_mediapath(std::string_view path);
	// the next close deletes the file from disk, if this open made it new
	void remove_on_close() { m_remove_on_close = true; }
	// For callers that open many names along the same paths in a short span
	// (the media auditor): read-only opens remember, until this is called
	// again, which candidate directories do not exist and skip the plain-file
	// probe inside them; archives standing in for them are still searched.
	void remember_missing_directories(bool remember) { m_remember_missing = remember; m_directories.clear(); }

	// Each returns the result of the last candidate tried; NOT_FOUND when
	// none was left to try.
	osd_file::error open(std::string name);
	osd_file::error open(std::string name, u32 crc);
	osd_file::error open_next();
	// After an open that found no file to read by the name (a folder): the
	// same candidate's archives, then the following candidates, as if
	// nothing stood there
	osd_file::error open_past_plain();
	// the bytes are not copied and must outlive the file
	osd_file::error open_ram(const void *data, u32 length);
	void close();

	osd_file::error compress(int level);
	// deletes at once the host file this open made new; anything else is left
	bool remove_if_created() { return m_file && !m_zipdata && m_file->remove_if_created(); }

	// The open file, a pending archive entry decompressed first; a fatal
	// error when there is none.
	operator util::core_file &();

	u32 read(void *buffer, u32 length);
	int seek(s64 offset, int whence);
	u64 tell();
	bool eof();
	int getc();
	int ungetc(int c);
	char *gets(char *s, int n);

	u32 write(const void *buffer, u32 length);
	// whether a write() since the file was opened wrote less than it was given
	bool write_failed() const { return m_write_failed; }
	int puts(const char *s);
	int vprintf(const util::detail::format_argument_pack<std::ostream> &args);
	template <typename Format, typename... Params>
	int printf(Format &&fmt, Params &&... args)
	{
		return vprintf(util::make_format_argument_pack(std::forward<Format>(fmt), std::forward<Params>(args)...));
	}
	void flush();

	// a pending archive entry reports its length before any decompression
	u64 size() const;

private:
	using searchpath_vector = std::vector<std::pair<path_iterator, std::string> >;

	template <typename T, typename... U>
	static u32 last_argument(T &&first, U &&... rest)
	{
		if constexpr (sizeof...(U) == 0)
			return u32(first);
		else
			return last_argument(std::forward<U>(rest)...);
	}

	template <typename T, typename... U>
	void add_searchpaths(T &&path, U &&... rest)
	{
		m_iterator.emplace_back(path_iterator(std::forward<T>(path)), std::string());
		if constexpr (sizeof...(U) > 1)
			add_searchpaths(std::forward<U>(rest)...);
	}

	bool next_candidate();
	osd_file::error attempt_zipped();
	osd_file::error load_zipped_file();
	util::core_file *ready_file();
	void build_mediapath_prefixes();
	bool directory_missing(std::string_view directory);
	// whether pred holds for one of the media path prefixes, tried in turn
	template <typename F>
	bool any_prefix(F &&pred) const
	{
		std::string_view prefixes(m_mediapath_prefixes);
		while (!prefixes.empty())
		{
			std::string_view::size_type const end = prefixes.find('\0');
			if (pred(prefixes.substr(0, end)))
				return true;
			prefixes.remove_prefix(end + 1);
		}
		return false;
	}

	std::string m_filename;
	std::string m_fullpath;
	util::core_file::ptr m_file;
	searchpath_vector m_iterator;
	bool m_first;
	bool m_exhausted;
	u32 m_crc;
	u32 m_openflags;
	util::hash_collection m_hashes;
	util::archive_file::ptr m_zipfile;
	std::unique_ptr<u8 []> m_zipdata;
	u64 m_ziplength;
	std::string m_member_fault;
	bool m_remove_on_close;
	bool m_write_failed = false;
	int m_restrict_to_mediapath;
	// The archive search asks the same question at every level of every
	// candidate: the prefixes, each ended by a zero byte.
	std::string m_mediapath_prefixes;
	bool m_mediapath_prefixes_built;
	// candidate directories looked at, with whether each exists
	std::vector<std::pair<std::string, bool> > m_directories;
	bool m_remember_missing = false;
};

// Right after a failed open: the last path tried and the host's reason for
// it, "snap/x/0000.png: Not a directory".
std::string open_failure_text(const emu_file &file);

// Opens name for a reader of a file the user keeps: true when it opened; a
// name found nowhere is quiet, a folder by the name is said and passed over,
// any other failure is said as "Could not read PATH: REASON".
bool open_user_file(emu_file &file, const std::string &name);
// the same, giving the file layer's result
osd_file::error open_user_file_result(emu_file &file, const std::string &name);

// What stands at path when it is not a regular file, "a FIFO" or "a folder",
// found without opening it; empty for a regular file or nothing.
std::string special_file_kind(const std::string &path);

// The folders of a search path for a message that says where a file was
// sought: "roms; /opt/roms (no such folder)". With absolute set, each is
// shown as the host resolves it from the current folder.
std::string describe_search_folders(const std::string &searchpath, bool absolute = false);

// The search path a file option's name is opened on: none for an absolute
// name, which stands as given, else the option's folder.
inline const char *file_searchpath(const char *name, const char *folder) { return (name && *name && osd_is_absolute_path(name)) ? "" : folder; }

// Whether no folder of the search path exists.
bool search_folders_all_missing(const std::string &searchpath);

#endif // VEXO_EMU_FILEIO_H
