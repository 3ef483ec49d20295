// Files along search paths.
#include "fileio.h"

#include "emucore.h"

#include "osdcore.h"
#include "path.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <new>

namespace {

// One decompress call takes a 32-bit length; an archive declaring more is
// refused before anything is allocated for it.
constexpr u64 ARCHIVE_ENTRY_LENGTH_MAX = UINT32_MAX;

// Appends element and, unless it is empty or ends in one, a separator.
void append_element(std::string &path, std::string_view element)
{
	path.append(element);
	if (!element.empty() && !util::is_directory_separator(element.back()))
		path.push_back(PATHSEPCH);
}

// The path as its components name it: empty and "." components dropped, a
// ".." taking away the component before it (kept at the start of a relative
// path, dropped at the root), the rest joined by separators; an absolute
// path keeps its leading separator. Nothing on disk is looked at.
std::string normalised_path(std::string_view path)
{
	bool const absolute = !path.empty() && util::is_directory_separator(path.front());
	std::vector<std::string_view> components;
	while (!path.empty())
	{
		std::string_view::size_type const end = path.find(PATHSEPCH);
		std::string_view const component = path.substr(0, end);
		path.remove_prefix((end == std::string_view::npos) ? path.size() : end + 1);
		if (component.empty() || (component == "."))
			continue;
		if (component != "..")
			components.push_back(component);
		else if (!components.empty() && (components.back() != ".."))
			components.pop_back();
		else if (!absolute)
			components.push_back(component);
	}

	std::string result(absolute ? 1 : 0, PATHSEPCH);
	for (std::string_view const component : components)
	{
		if (!result.empty() && (result.back() != PATHSEPCH))
			result.push_back(PATHSEPCH);
		result.append(component);
	}
	return result;
}

} // anonymous namespace


//-------------------------------------------------
//  path_iterator
//-------------------------------------------------

path_iterator::path_iterator(std::string &&searchpath)
	: m_searchpath(std::move(searchpath))
	, m_current(0)
	, m_separator(';')
	, m_is_first(true)
{
}

path_iterator::path_iterator(const std::string &searchpath)
	: path_iterator(std::string(searchpath))
{
}

path_iterator::path_iterator(const char *searchpath)
	: path_iterator(std::string(searchpath ? searchpath : ""))
{
}

path_iterator::path_iterator(const std::vector<std::string> &paths)
	: m_current(0)
	, m_separator('\0')
	, m_is_first(true)
{
	for (const std::string &path : paths)
	{
		if (!m_searchpath.empty())
			m_searchpath.push_back(m_separator);
		m_searchpath.append(path);
	}
}

bool path_iterator::step(std::string::size_type &position, bool &first, std::string_view &element) const
{
	if (!first && (position == m_searchpath.size()))
		return false;

	std::string::size_type const sep = m_searchpath.find(m_separator, position);
	std::string::size_type const end = (sep == std::string::npos) ? m_searchpath.size() : sep;
	element = std::string_view(m_searchpath).substr(position, end - position);
	position = (sep == std::string::npos) ? end : (sep + 1);
	first = false;
	return true;
}

bool path_iterator::next(std::string &buffer, const char *name)
{
	std::string_view element;
	if (!step(m_current, m_is_first, element))
		return false;

	buffer.assign(element);
	if (name)
	{
		if (!buffer.empty() && !util::is_directory_separator(buffer.back()))
			buffer.push_back(PATHSEPCH);
		buffer.append(name);
	}
	return true;
}

void path_iterator::reset()
{
	m_current = 0;
	m_is_first = true;
}


//-------------------------------------------------
//  file_enumerator
//-------------------------------------------------

file_enumerator::file_enumerator(path_iterator &&search)
	: m_iterator(std::move(search))
{
}

const osd::directory::entry *file_enumerator::next()
{
	for (;;)
	{
		if (m_curdir)
		{
			const osd::directory::entry *const result = m_curdir->read();
			if (result)
				return result;
			m_curdir.reset();
		}
		if (!m_iterator.next(m_pathbuffer))
			return nullptr;
		m_curdir = osd::directory::open(m_pathbuffer);
	}
}


//-------------------------------------------------
//  emu_file
//-------------------------------------------------

emu_file::emu_file(u32 openflags)
	: emu_file(path_iterator(std::string()), openflags)
{
}

emu_file::emu_file(empty_t, u32 openflags)
	: m_first(true)
	, m_exhausted(false)
	, m_crc(0)
	, m_openflags(openflags)
	, m_ziplength(0)
	, m_remove_on_close(false)
	, m_restrict_to_mediapath(0)
	, m_mediapath_prefixes_built(false)
{
	// archives are only searched by CRC on read-only opens
	if ((m_openflags & OPEN_FLAG_WRITE) && (m_openflags & OPEN_FLAG_HAS_CRC))
		throw emu_fatalerror("Attempted to open a file for write with OPEN_FLAG_HAS_CRC");
}

emu_file::emu_file(path_iterator &&searchpath, u32 openflags)
	: emu_file(empty_t(), openflags)
{
	m_iterator.emplace_back(std::move(searchpath), std::string());
}

emu_file::~emu_file()
{
	close();
}

osd_file::error emu_file::open(std::string name)
{
	m_filename = std::move(name);
	m_crc = 0;
	m_openflags &= ~OPEN_FLAG_HAS_CRC;
	m_first = true;
	return open_next();
}

osd_file::error emu_file::open(std::string name, u32 crc)
{
	m_filename = std::move(name);
	m_crc = crc;
	m_openflags |= OPEN_FLAG_HAS_CRC;
	m_first = true;
	return open_next();
}

osd_file::error emu_file::open_next()
{
	// a pending archive entry goes too, as on close
	if (is_open())
		close();
	m_member_fault.clear();

	bool const read_only = (m_openflags & (OPEN_FLAG_READ | OPEN_FLAG_WRITE)) == OPEN_FLAG_READ;
	osd_file::error result = osd_file::error::NOT_FOUND;
	// a host that could not even look (out of descriptors or memory) is the
	// reason, not a later candidate that is not there
	osd_file::error host_refused = osd_file::error::NONE;
	// a name that is there but cannot be opened (a link in a loop) is said as
	// that, not as missing, when no other candidate opens
	osd_file::error plain_failed = osd_file::error::NONE;
	int plain_errno = 0;
	std::string plain_failed_path;
	while (next_candidate())
	{
		std::size_t length = m_filename.size();
		for (const auto &[iterator, element] : m_iterator)
			length += element.size() + 1;
		m_fullpath.clear();
		m_fullpath.reserve(length);
		for (const auto &[iterator, element] : m_iterator)
			append_element(m_fullpath, element);
		std::size_t const directory_length = m_fullpath.size();
		m_fullpath.append(m_filename);

		// nothing opens as a plain file below a directory that is not there
		bool const skip_plain = read_only && m_remember_missing && directory_length &&
				directory_missing(std::string_view(m_fullpath).substr(0, directory_length));
		if (!skip_plain)
		{
			result = util::core_file::open(m_fullpath, m_openflags, m_file);
			if (result == osd_file::error::NONE)
				return result;
			// the name is taken by a FIFO or socket: found, but never a file
			// to read, and a later candidate would not be the one asked for
			if (result == osd_file::error::INVALID_ACCESS)
				return result;
			if ((result == osd_file::error::TOO_MANY_FILES) || (result == osd_file::error::OUT_OF_MEMORY))
				host_refused = result;
			else if ((result != osd_file::error::NOT_FOUND) && (plain_failed == osd_file::error::NONE))
			{
				plain_failed = result;
				plain_errno = errno;
				plain_failed_path = m_fullpath;
			}
		}

		if (read_only)
		{
			// a member found but unreadable is that file, said as such: a
			// later candidate, another set's file, never stands in for it
			result = attempt_zipped();
			if (result != osd_file::error::NOT_FOUND)
				return result;
		}
	}
	if (host_refused != osd_file::error::NONE)
		return host_refused;
	if ((result == osd_file::error::NOT_FOUND) && (plain_failed != osd_file::error::NONE))
	{
		// the full path names the candidate that failed, for its message
		m_fullpath = std::move(plain_failed_path);
		errno = plain_errno;
		return plain_failed;
	}
	return result;
}

osd_file::error emu_file::open_past_plain()
{
	bool const read_only = (m_openflags & (OPEN_FLAG_READ | OPEN_FLAG_WRITE)) == OPEN_FLAG_READ;
	if (!read_only || !m_file || m_zipdata || m_zipfile)
		return open_next();
	std::string candidate = std::move(m_fullpath);
	close();
	m_fullpath = std::move(candidate);
	m_member_fault.clear();
	osd_file::error const result = attempt_zipped();
	if (result != osd_file::error::NOT_FOUND)
		return result;
	return open_next();
}

// The next combination of path elements, the first path turning fastest
// like the last wheel of an odometer.
bool emu_file::next_candidate()
{
	if (m_first)
	{
		m_first = false;
		m_exhausted = false;
		for (auto &[iterator, element] : m_iterator)
		{
			iterator.reset();
			iterator.next(element);
		}
		return true;
	}
	if (m_exhausted)
		return false;

	for (auto &[iterator, element] : m_iterator)
	{
		if (iterator.next(element))
			return true;
		iterator.reset();
		iterator.next(element);
	}
	m_exhausted = true;
	return false;
}

osd_file::error emu_file::open_ram(const void *data, u32 length)
{
	if (is_open())
		close();

	m_filename = "RAM";
	m_crc = 0;
	return util::core_file::open_ram(data, length, m_openflags, m_file);
}

void emu_file::close()
{
	// a file that came out of an archive never takes the archive with it
	bool const host_file = m_file && !m_zipdata && !m_fullpath.empty();

	// only a file this open made goes: never one that was there before, a
	// link or a device; one someone else already removed is what was asked for
	if (m_remove_on_close && host_file)
		static_cast<void>(m_file->remove_if_created());
	m_zipfile.reset();
	m_file.reset();
	m_zipdata.reset();
	m_ziplength = 0;
	m_remove_on_close = false;
	m_write_failed = false;

	m_hashes.reset();
	m_fullpath.clear();
}

void emu_file::build_mediapath_prefixes()
{
	m_mediapath_prefixes.clear();
	m_mediapath_prefixes_built = true;

	std::size_t const count = (m_restrict_to_mediapath < 0)
			? m_iterator.size()
			: std::min<std::size_t>(std::size_t(m_restrict_to_mediapath), m_iterator.size());
	if (!count)
		return;

	// Every combination of elements, grown one path at a time; the order does
	// not matter to the test, and the candidate search keeps its place.
	const path_iterator &first = m_iterator.front().first;
	m_mediapath_prefixes.reserve(2 * first.m_searchpath.size() + 2);
	first.for_each_element([this] (std::string_view element)
	{
		append_element(m_mediapath_prefixes, element);
		m_mediapath_prefixes.push_back('\0');
	});
	std::string grown;
	for (std::size_t index = 1; index < count; ++index)
	{
		grown.clear();
		m_iterator[index].first.for_each_element([this, &grown] (std::string_view element)
		{
			any_prefix([&grown, element] (std::string_view prefix)
			{
				grown.append(prefix);
				append_element(grown, element);
				grown.push_back('\0');
				return false;
			});
		});
		m_mediapath_prefixes.swap(grown);
	}

	// compared component by component: each prefix as a normalised folder
	std::string normalised;
	any_prefix([&normalised] (std::string_view prefix)
	{
		std::string folder = normalised_path(prefix);
		if (!folder.empty() && (folder.back() != PATHSEPCH))
			folder.push_back(PATHSEPCH);
		normalised.append(folder).push_back('\0');
		return false;
	});
	m_mediapath_prefixes.swap(normalised);
}

bool emu_file::directory_missing(std::string_view directory)
{
	for (const auto &[name, exists] : m_directories)
	{
		if (name == directory)
			return !exists;
	}

	// Names the host layer rewrites or treats as devices are always probed:
	// a look at the text as it stands would not tell what an open reaches.
	bool const special = (directory.front() == '~') || (directory.find('$') != std::string_view::npos) ||
			directory.starts_with("socket.") || directory.starts_with("domain.") || directory.starts_with("/dev/pts");
	bool exists = true;
	if (!special)
	{
		std::unique_ptr<osd::directory::entry> const entry = osd_stat(std::string(directory));
		exists = entry && (entry->type == osd::directory::entry::entry_type::DIR);
	}
	m_directories.emplace_back(directory, exists);
	return !exists;
}

bool emu_file::part_of_mediapath(std::string_view path)
{
	if (!m_restrict_to_mediapath)
		return true;

	if (!m_mediapath_prefixes_built)
		build_mediapath_prefixes();

	// Whole components below a prefix folder, after both are normalised: a
	// "roms/../x" is not below "roms/", and "roms2/x" is not either.
	std::string const normalised = normalised_path(path);
	return any_prefix([&normalised] (std::string_view prefix)
	{
		if (!std::string_view(normalised).starts_with(prefix))
			return false;
		std::string_view const rest = std::string_view(normalised).substr(prefix.size());
		return !rest.empty() && !util::is_directory_separator(rest.front()) && (rest != "..") && !rest.starts_with("../");
	});
}

// Looks for the candidate inside archives named after the directories of its
// path, innermost first: for roms/set/sub/f.bin roms/set/sub.zip (entry f.bin),
// roms/set.zip (sub/f.bin), roms.zip (set/sub/f.bin), then the same as .7z.
osd_file::error emu_file::attempt_zipped()
{
	using open_func = util::archive_file::error (*)(const std::string &, util::archive_file::ptr &);
	static constexpr struct { const char *suffix; open_func open; } s_kinds[] =
	{
		{ ".zip", &util::archive_file::open_zip },
		{ ".7z", &util::archive_file::open_7z }
	};

	std::string candidate = std::move(m_fullpath);
	std::string archivepath;
	archivepath.reserve(candidate.size() + 3);
	for (const auto &kind : s_kinds)
	{
		std::string_view remaining(candidate);
		for (;;)
		{
			std::string_view::size_type const sep = remaining.find_last_of(PATHSEPCH);
			if ((sep == std::string_view::npos) || !sep)
				break;
			remaining = remaining.substr(0, sep);

			// the archive stands in for the directory, so the directory
			// itself has to lie within the media path
			if (!part_of_mediapath(remaining))
				break;

			archivepath.assign(remaining).append(kind.suffix);
			util::archive_file::ptr archive;
			if (kind.open(archivepath, archive) != util::archive_file::error::NONE)
				continue;

			std::string const inner = candidate.substr(sep + 1);
			int header = -1;
			if (m_openflags & OPEN_FLAG_HAS_CRC)
			{
				header = archive->search(m_crc, inner, false);
				if (header < 0)
					header = archive->search(m_crc, inner, true);
				if (header < 0)
					header = archive->search(m_crc);
			}
			if (header < 0)
				header = archive->search(inner, false);
			if (header < 0)
				header = archive->search(inner, true);
			if (header < 0)
				continue;

			// what the records say cannot be read is refused before any
			// buffer is sized by them, also where nothing is read yet
			std::string fault = archive->current_fault();
			if (fault.empty() && (archive->current_uncompressed_length() > ARCHIVE_ENTRY_LENGTH_MAX))
				fault = util::string_format("declares %u bytes, more than one file can be read into", archive->current_uncompressed_length());
			if (!fault.empty())
			{
				m_member_fault = archive->current_name() + " " + fault;
				m_fullpath = std::move(archivepath);
				return osd_file::error::INVALID_DATA;
			}
			m_fullpath = std::move(archivepath);
			m_zipfile = std::move(archive);
			m_ziplength = m_zipfile->current_uncompressed_length();
			m_hashes.reset();
			m_hashes.add_crc(m_zipfile->current_crc());
			if (m_openflags & OPEN_FLAG_NO_PRELOAD)
				return osd_file::error::NONE;
			return load_zipped_file();
		}
	}

	m_fullpath = std::move(candidate);
	return osd_file::error::NOT_FOUND;
}

osd_file::error emu_file::load_zipped_file()
{
	auto const fail = [this] (osd_file::error err)
	{
		m_zipfile.reset();
		m_zipdata.reset();
		m_ziplength = 0;
		return err;
	};

	// the length is the archive's claim, not yet backed by any data
	if ((m_ziplength > ARCHIVE_ENTRY_LENGTH_MAX) || !m_zipfile->current_length_possible())
		return fail(osd_file::error::INVALID_DATA);
	m_zipdata.reset(new (std::nothrow) u8[m_ziplength ? std::size_t(m_ziplength) : 1]);
	if (!m_zipdata)
		return fail(osd_file::error::OUT_OF_MEMORY);

	if (m_zipfile->decompress(m_zipdata.get(), u32(m_ziplength)) != util::archive_file::error::NONE)
	{
		m_member_fault = util::string_format("%s cannot be decompressed to the %u bytes it declares", m_zipfile->current_name(), m_ziplength);
		return fail(osd_file::error::INVALID_DATA);
	}

	osd_file::error const err = util::core_file::open_ram(m_zipdata.get(), std::size_t(m_ziplength), m_openflags, m_file);
	if (err != osd_file::error::NONE)
		return fail(err);

	m_zipfile.reset();
	return osd_file::error::NONE;
}

// the core file, a pending archive entry decompressed first; null when none
util::core_file *emu_file::ready_file()
{
	if (m_zipfile && (load_zipped_file() != osd_file::error::NONE))
		return nullptr;
	return m_file.get();
}

util::hash_collection &emu_file::hashes(std::string_view types)
{
	std::string const already = m_hashes.hash_types();
	std::string needed;
	for (char const type : types)
	{
		if ((already.find(type) == std::string::npos) && (needed.find(type) == std::string::npos))
			needed.push_back(type);
	}
	if (needed.empty())
		return m_hashes;

	if (!ready_file())
		return m_hashes;

	const u8 *const data = m_zipdata ? m_zipdata.get() : static_cast<const u8 *>(m_file->buffer());
	if (!data)
		return m_hashes;

	m_hashes.begin(needed.c_str());
	m_hashes.buffer(data, std::size_t(m_file->size()));
	m_hashes.end();
	return m_hashes;
}

osd_file::error emu_file::compress(int level)
{
	util::core_file *const file = ready_file();
	return file ? file->compress(level) : osd_file::error::FAILURE;
}

emu_file::operator util::core_file &()
{
	util::core_file *const file = ready_file();
	if (!file)
		throw emu_fatalerror("operator core_file & used on invalid file");
	return *file;
}

u32 emu_file::read(void *buffer, u32 length)
{
	util::core_file *const file = ready_file();
	return file ? file->read(buffer, length) : 0;
}

int emu_file::seek(s64 offset, int whence)
{
	util::core_file *const file = ready_file();
	return file ? file->seek(offset, whence) : 1;
}

u64 emu_file::tell()
{
	util::core_file *const file = ready_file();
	return file ? file->tell() : 0;
}

bool emu_file::eof()
{
	util::core_file *const file = ready_file();
	return file && file->eof();
}

int emu_file::getc()
{
	util::core_file *const file = ready_file();
	return file ? file->getc() : -1;
}

int emu_file::ungetc(int c)
{
	util::core_file *const file = ready_file();
	return file ? file->ungetc(c) : 1;
}

char *emu_file::gets(char *s, int n)
{
	util::core_file *const file = ready_file();
	return file ? file->gets(s, n) : nullptr;
}

u32 emu_file::write(const void *buffer, u32 length)
{
	u32 const written = m_file ? m_file->write(buffer, length) : 0;
	if (written != length)
		m_write_failed = true;
	return written;
}

int emu_file::puts(const char *s)
{
	return m_file ? m_file->puts(s) : 0;
}

int emu_file::vprintf(const util::detail::format_argument_pack<std::ostream> &args)
{
	return m_file ? m_file->vprintf(args) : 0;
}

void emu_file::flush()
{
	if (m_file)
		static_cast<void>(m_file->flush());
}

u64 emu_file::size() const
{
	if (m_zipfile)
		return m_ziplength;
	return m_file ? m_file->size() : 0;
}

namespace {

bool is_folder(const std::string &path)
{
	std::unique_ptr<osd::directory::entry> const entry = osd_stat(path);
	return entry && (entry->type == osd::directory::entry::entry_type::DIR);
}

} // anonymous namespace

std::string describe_search_folders(const std::string &searchpath, bool absolute)
{
	std::string text, folder;
	path_iterator iter(searchpath);
	while (iter.next(folder))
	{
		std::string shown = folder;
		if (absolute && (osd_get_full_path(shown, folder) != osd_file::error::NONE))
			shown = folder;
		if (!text.empty())
			text.append("; ");
		text.append(shown);
		if (!is_folder(folder))
			text.append(" (no such folder)");
	}
	return text;
}

bool search_folders_all_missing(const std::string &searchpath)
{
	std::string folder;
	path_iterator iter(searchpath);
	while (iter.next(folder))
	{
		if (is_folder(folder))
			return false;
	}
	return true;
}

std::string open_failure_text(const emu_file &file)
{
	if (!file.member_fault().empty())
		return file.fullpath() + ": " + file.member_fault();
	// a failure without a host reason was a name found nowhere
	return file.fullpath() + ": " + osd_open_failure_reason(file.fullpath(), errno ? errno : ENOENT);
}

bool open_user_file(emu_file &file, const std::string &name)
{
	return open_user_file_result(file, name) == osd_file::error::NONE;
}

osd_file::error open_user_file_result(emu_file &file, const std::string &name)
{
	osd_file::error err = file.open(name);
	// a folder by the name opens and reads as nothing: said, and passed over
	// to the archive standing for its own folder, then the next folder
	while ((err == osd_file::error::NONE) && !file.in_archive() && (special_file_kind(file.fullpath()) == "a folder"))
	{
		osd_printf_error("%s is a folder, not a file\n", file.fullpath());
		err = file.open_past_plain();
	}
	if ((err != osd_file::error::NONE) && (err != osd_file::error::NOT_FOUND))
		osd_printf_error("Could not read %s\n", open_failure_text(file));
	return err;
}

std::string special_file_kind(const std::string &path)
{
	return osd_special_file_kind(path);
}
