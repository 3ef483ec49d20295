// The ZIP archive reader and the archive time helpers.
#include "unzip.h"

#include "corestr.h"
#include "hashing.h"
#include "namehash.h"
#include "osdcore.h"
#include "osdfile.h"
#include "strformat.h"

#include <lzma/LzmaDec.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace util {

namespace {

// Works out how far time_t zero lies from 1970, in nanoseconds. Where time_t counts from 1970,
// gmtime_r gives tm_year 70, tm_yday 0 and midnight, so years is 0, the terms below are all 0 and
// so is the result. The signed fields go through s64 to u64 so that the sums are unsigned, where
// wrapping is defined.
std::chrono::system_clock::duration compute_system_clock_adjustment()
{
	const std::time_t zero = 0;
	std::tm broken;
	if (!gmtime_r(&zero, &broken))
		return std::chrono::system_clock::duration::zero();

	// whole Gregorian cycles, centuries, leap-year groups and years, as days
	const u64 years = u64(s64(broken.tm_year) + 1900 - 1970);
	const u64 cycle = years % 400;
	const u64 century = cycle % 100;
	u64 days = (years / 400) * 146'097;
	days += (cycle / 100) * 36'524;
	days += (century / 4) * 1'461;
	days += (century % 4) * 365;
	days += u64(s64(broken.tm_yday));
	u64 seconds = days * 86'400;
	seconds += u64(s64(broken.tm_hour)) * 3'600;
	seconds += u64(s64(broken.tm_min)) * 60;
	seconds += u64(s64(broken.tm_sec));
	return std::chrono::system_clock::duration(s64(seconds * 1'000'000'000U));
}

} // anonymous namespace

const std::chrono::system_clock::duration system_clock_adjustment = compute_system_clock_adjustment();

std::chrono::system_clock::time_point system_clock_time_point_from_ntfs_duration(ntfs_duration d)
{
	// 1601-01-01 to 1970-01-01; the arithmetic wraps like the clock's own
	constexpr u64 NTFS_TO_UNIX_NS = 11'644'473'600ULL * 1'000'000'000ULL;
	// A tick is 100 ns. A count of 116,444,736,000,000,000 gives 11,644,473,600 seconds in
	// nanoseconds, which the subtraction cancels, leaving just the adjustment. An earlier stamp
	// wraps as unsigned, and the s64 cast below turns it into a negative duration. The number is
	// handed to system_clock::duration as it is, so the clock's own unit has to be the nanosecond.
	const u64 ticks = u64(system_clock_adjustment.count()) + (d.count() * 100U) - NTFS_TO_UNIX_NS;
	return std::chrono::system_clock::time_point(std::chrono::system_clock::duration(s64(ticks)));
}

namespace {

using time_point = std::chrono::system_clock::time_point;
using error = archive_file::error;

constexpr u32 ECD_SIGNATURE = 0x06054b50;
constexpr u32 ZIP64_ECD_LOCATOR_SIGNATURE = 0x07064b50;
constexpr u32 ZIP64_ECD_SIGNATURE = 0x06064b50;
constexpr u32 CENTRAL_DIRECTORY_SIGNATURE = 0x02014b50;
constexpr u32 LOCAL_HEADER_SIGNATURE = 0x04034b50;

// The lengths are those of the fixed part of each record. Names, extra fields and comments follow
// it and are added from the length fields inside the record.
constexpr u32 ECD_LENGTH = 22;
constexpr u32 ZIP64_ECD_LOCATOR_LENGTH = 20;
constexpr u32 ZIP64_ECD_LENGTH = 56;
constexpr u32 CENTRAL_RECORD_LENGTH = 46;
constexpr u32 LOCAL_HEADER_LENGTH = 30;
// find_ecd reads the tail of the file in windows that double from the first size to the second, so
// it makes at most seven reads: 1,024, 2,048 and so on up to 65,536.
constexpr u32 ECD_MIN_WINDOW = 1'024;
constexpr u32 ECD_MAX_WINDOW = 65'536;

constexpr std::size_t DECOMPRESS_BUFSIZE = 16'384;
constexpr std::size_t CACHE_SIZE = 8;
// Versions are held as ten times the number, so 63 stands for 6.3. The messages split it again
// with / 10 and % 10.
constexpr u16 MAX_VERSION_NEEDED = 63;

constexpr u16 METHOD_STORED = 0;
constexpr u16 METHOD_DEFLATE = 8;
constexpr u16 METHOD_LZMA = 14;

// The most bytes one byte of a method's data decodes to: deflate's longest
// match costs two bits at best; an LZMA repeated match about a third of a bit.
constexpr u64 DEFLATE_EXPANSION_MAX = 1'032;
constexpr u64 LZMA_EXPANSION_MAX = 16'384;

constexpr u16 FLAG_ENCRYPTED = 0x0001;
constexpr u16 FLAG_LZMA_END_MARKER = 0x0002;
constexpr u16 FLAG_PATCH_DATA = 0x0020;
constexpr u16 FLAG_STRONG_ENCRYPTION = 0x0040;
constexpr u16 FLAG_UTF8_NAME = 0x0800;

constexpr u16 EXTRA_ZIP64 = 0x0001;
constexpr u16 EXTRA_NTFS = 0x000a;
constexpr u16 EXTRA_UNICODE_PATH = 0x7075;

// The fields are put together byte by byte, lowest first, so neither the alignment of p nor the
// byte order of the host matters. The bytes 50 4b 05 06 read as 0x06054b50. In get_u32 each byte
// is widened to u32 before its shift, as a top byte of 0x80 or more would otherwise be shifted
// into the sign bit of an int.
inline u16 get_u16(const u8 *p) { return u16(p[0] | (u16(p[1]) << 8)); }
inline u32 get_u32(const u8 *p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }
inline u64 get_u64(const u8 *p) { return u64(get_u32(p)) | (u64(get_u32(p + 4)) << 32); }

inline int code(osd_file::error err) { return int(err); }


//**************************************************************************
//  NAME MATCHING
//**************************************************************************

// Case folding as core_stricmp does it; a NUL ends the name there too.
// name must be NUL-terminated at name[length]. With partialpath the name may
// also end in "/" followed by filename.
bool name_matches(const char *name, std::size_t length, const std::string &filename, bool partialpath)
{
	if (!core_stricmp(name, filename.c_str()))
		return true;
	// A partial match needs at least one character in front of the filename, the slash. The length
	// test also keeps the subtraction below from wrapping and tail - 1 from going below zero.
	if (!partialpath || (length <= filename.size()))
		return false;
	// For "roms/a.bin" and "a.bin", tail is 10 - 5 = 5: name[4] is the slash and the comparison
	// starts at the "a". A name such as "data.bin" fails, since the character before its tail is a
	// "t".
	const std::size_t tail = length - filename.size();
	return (name[tail - 1] == '/') && !core_stricmp(name + tail, filename.c_str());
}


//**************************************************************************
//  ARCHIVE STRUCTURES
//**************************************************************************

struct ecd_values
{
	// Wide enough for the ZIP64 record. find_ecd fills these from the 16-bit and 32-bit fields of
	// the plain end record, and read_zip64_ecd overwrites all six if the archive has a ZIP64 one.
	u32 disk_number = 0;
	u32 cd_start_disk = 0;
	u64 cd_disk_entries = 0;
	u64 cd_total_entries = 0;
	u64 cd_size = 0;
	u64 cd_offset = 0;
};

// One central directory record after decoding, with ZIP64 sizes, the Unicode name and the NTFS
// time already merged in by parse_record. The lengths and the CRC come from the directory; the
// local header is not consulted for them.
struct file_header
{
	u16 version_created = 0;
	u16 version_needed = 0;
	u16 bit_flag = 0;
	u16 compression = 0;
	// Mutable, as is modified_cached, because the DOS date and time are converted the first time a
	// const caller asks for them. An NTFS time is stored while the record is parsed and makes that
	// conversion unnecessary.
	mutable time_point modified{};
	u32 crc = 0;
	u64 compressed_length = 0;
	u64 uncompressed_length = 0;
	u32 start_disk_number = 0;
	u64 local_header_offset = 0;
	std::string file_name;
	u16 modified_date = 0;
	u16 modified_time = 0;
	mutable bool modified_cached = false;
};

// Searchable view of the central directory, built on the first search and
// kept while the archive is cached. Lists only the records a search can take
// (directories never are), in directory order.
struct search_index
{
	// Refers to text and directory bytes by offset instead of holding a string. The offsets fit in
	// 32 bits: read_central_directory refuses a larger directory, and a name with its NUL takes
	// less room in names than its whole record takes in the directory.
	struct record
	{
		u32 offset;         // in the central directory
		u32 crc;
		u32 name_start;     // in names
		u32 name_length;
	};

	// Sorting by hash and then by ordinal puts entries with equal hashes in directory order, so
	// the first one that passes the name check is the one a walk from the start would meet first.
	// crc_key is ordered the same way for the same reason.
	struct key
	{
		u64 hash;
		u32 ordinal;
		bool operator<(const key &that) const { return (hash < that.hash) || ((hash == that.hash) && (ordinal < that.ordinal)); }
	};

	struct crc_key
	{
		u32 crc;
		u32 ordinal;
		bool operator<(const crc_key &that) const { return (crc < that.crc) || ((crc == that.crc) && (ordinal < that.ordinal)); }
	};

	bool built = false;
	u32 stop_offset = 0;        // where a walk of the directory ends
	bool any_record = false;    // some record parses...
	u32 last_offset = 0;        // ...and the last one starts here
	std::vector<record> records;
	std::string names;          // each name followed by a NUL
	std::vector<crc_key> by_crc;
	std::vector<key> by_name;   // whole names
	std::vector<key> by_tail;   // every part of a name after a slash
	// Directories are listed here too, although records leaves them out, because their local
	// headers also mark where the data before them has to end.
	std::vector<u64> local_offsets; // of every record, in order: where each entry's data must end

	const char *name(const record &r) const { return names.data() + r.name_start; }
};


//**************************************************************************
//  ZIP FILE IMPLEMENTATION
//**************************************************************************

class zip_file_impl
{
public:
	using ptr = std::unique_ptr<zip_file_impl>;

	// Stores the name and touches no file. open() has to succeed before the other calls mean
	// anything, as they rely on the directory bytes and end record values it loads.
	explicit zip_file_impl(const std::string &filename) : m_filename(filename)
	{
	}

	static ptr find_cached(const std::string &filename);
	static void close(ptr &&zip);
	static void cache_clear();

	error open();

	// The rewind matters for an archive taken from the cache as well: m_cd_pos is kept while it is
	// there, so next_file alone would carry on from where the last user stopped.
	int first_file()
	{
		m_cd_pos = 0;
		return search(0, std::string(), false, false, false);
	}

	// Goes on from m_cd_pos, which the name and CRC searches also move. After a successful search
	// this gives the entry that follows the one found; after a failed one it returns -1.
	int next_file()
	{
		return search(0, std::string(), false, false, false);
	}

	int search(u32 crc)
	{
		return indexed_search(crc, std::string(), true, false, false);
	}

	int search(const std::string &filename, bool partialpath)
	{
		return indexed_search(0, filename, false, true, partialpath);
	}

	int search(u32 crc, const std::string &filename, bool partialpath)
	{
		return indexed_search(crc, filename, true, true, partialpath);
	}

	bool current_is_directory() const { return m_curr_is_dir; }
	const std::string &current_name() const { return m_header.file_name; }
	u64 current_uncompressed_length() const { return m_header.uncompressed_length; }
	u32 current_crc() const { return m_header.crc; }
	time_point current_last_modified() const;
	bool current_length_possible() const;
	std::string current_fault() const;

	error decompress(void *buffer, u32 length);

	bool unchanged_on_disk() const;

private:
	error open_file();
	bool reported_unreadable() const;

	// an archive already reported unreadable, unchanged since, is not reported on each later open
	template <typename... Params>
	void open_error(const char *format, Params &&... args) const
	{
		if (!m_quiet)
			osd_printf_error(format, std::forward<Params>(args)...);
	}

	error find_ecd(u64 &ecd_offset);
	error read_zip64_ecd(u64 ecd_offset);
	error read_central_directory();
	bool signature_at(u64 offset, u32 signature) const;
	error locate_central_directory();
	void find_local_shift();

	bool parse_record(u32 pos, file_header &header, u32 &next, bool &is_dir) const;
	int search(u32 crc, const std::string &filename, bool matchcrc, bool matchname, bool partialpath);
	int indexed_search(u32 crc, const std::string &filename, bool matchcrc, bool matchname, bool partialpath);
	void build_index();
	int take_indexed(u32 ordinal);

	error reopen_if_needed();
	error get_compressed_data_offset(u64 &offset);
	error check_data_alone(u64 offset);
	error decompress_data_type_0(u64 offset, void *buffer);
	error decompress_data_type_8(u64 offset, void *buffer, u32 length);
	error decompress_data_type_14(u64 offset, void *buffer, u32 length);
	error check_crc(const void *buffer);

	const std::string m_filename;
	osd_file::ptr m_file;
	u64 m_length = 0;
	ecd_values m_ecd;
	// The plain end record's offset at first, replaced by that of the ZIP64 record if there is
	// one. locate_central_directory counts back from here.
	u64 m_cd_end = 0;                           // where the record after the central directory starts
	// Holds the directory's own shift for a short time while opening; find_local_shift then keeps
	// it or sets it back to zero. It has to be settled before build_index runs, as the index
	// stores offsets with the shift added.
	u64 m_local_shift = 0;                      // added to every local header offset the records give
	// The raw directory, kept for as long as the object lives, so searches need no file access,
	// even on a cached archive whose file is closed.
	std::vector<u8> m_cd;
	u32 m_cd_pos = 0;
	file_header m_header;
	bool m_curr_is_dir = false;
	// Guards decompress from working on an m_header that no search has filled. Once set it stays
	// set, including while the archive is in the cache.
	bool m_found_any = false;                   // a search has taken an entry
	time_point m_file_time{};                   // host modification time at open
	// the host refused to open the archive's name (said, and remembered as unreadable)
	bool m_host_refused = false;
	bool m_quiet = false;                       // failures of opening go unreported
	search_index m_index;
	// Scratch space shared by the local header read and both decoders, so its contents last only
	// until the next read into it. The extra byte is the spare one that the deflate loop offers to
	// inflate after the last input.
	std::array<u8, DECOMPRESS_BUFSIZE + 1> m_buffer{};

	// Most recently closed archives come first. An archive is either here or owned by a wrapper,
	// never both, because find_cached moves it out; that leaves an empty slot, so slots may be
	// null anywhere in the array.
	static std::array<ptr, CACHE_SIZE> s_cache;
	// archives that failed to open, with the size and time they had then; under the cache's mutex
	static std::map<std::string, std::pair<u64, time_point>> s_unreadable;
	static std::mutex s_cache_mutex;
};

std::array<zip_file_impl::ptr, CACHE_SIZE> zip_file_impl::s_cache;
std::map<std::string, std::pair<u64, time_point>> zip_file_impl::s_unreadable;
std::mutex zip_file_impl::s_cache_mutex;


// The object a caller holds. It forwards the calls to the archive it owns, and when it goes it
// hands that archive to the cache instead of destroying it, so the next open of the same name can
// skip reading the directory.
class zip_file_wrapper : public archive_file
{
public:
	explicit zip_file_wrapper(zip_file_impl::ptr &&impl) : m_impl(std::move(impl)) { }
	~zip_file_wrapper() override { zip_file_impl::close(std::move(m_impl)); }

	int first_file() override { return m_impl->first_file(); }
	int next_file() override { return m_impl->next_file(); }
	int search(std::uint32_t crc) override { return m_impl->search(crc); }
	int search(const std::string &filename, bool partialpath) override { return m_impl->search(filename, partialpath); }
	int search(std::uint32_t crc, const std::string &filename, bool partialpath) override { return m_impl->search(crc, filename, partialpath); }

	bool current_is_directory() const override { return m_impl->current_is_directory(); }
	const std::string &current_name() const override { return m_impl->current_name(); }
	std::uint64_t current_uncompressed_length() const override { return m_impl->current_uncompressed_length(); }
	std::chrono::system_clock::time_point current_last_modified() const override { return m_impl->current_last_modified(); }
	std::uint32_t current_crc() const override { return m_impl->current_crc(); }
	bool current_length_possible() const override { return m_impl->current_length_possible(); }
	std::string current_fault() const override { return m_impl->current_fault(); }

	error decompress(void *buffer, std::uint32_t length) override { return m_impl->decompress(buffer, length); }

private:
	zip_file_impl::ptr m_impl;
};


//-------------------------------------------------
//  cache
//-------------------------------------------------

zip_file_impl::ptr zip_file_impl::find_cached(const std::string &filename)
{
	std::lock_guard<std::mutex> lock(s_cache_mutex);
	for (ptr &cached : s_cache)
	{
		// The name must be spelled the same, as the comparison is of plain strings. Moving the
		// pointer out makes the caller its one owner, so a second open of that name in the
		// meantime reads the archive anew.
		if (cached && (cached->m_filename == filename))
			return std::move(cached);
	}
	return nullptr;
}

void zip_file_impl::close(ptr &&zip)
{
	if (!zip)
		return;

	osd_printf_verbose("unzip: closing archive file %s and sending to cache\n", zip->m_filename);
	// A cached archive holds no open file, only its directory in memory. reopen_if_needed opens
	// the file again when an entry is decompressed.
	zip->m_file.reset();

	// Declared outside the locked block so that an evicted archive is destroyed after the mutex
	// has been released, and other threads do not wait while its memory is freed.
	ptr evicted;
	{
		std::lock_guard<std::mutex> lock(s_cache_mutex);
		if (!s_cache[0])
		{
			s_cache[0] = std::move(zip);
			return;
		}

		// Finds the first empty slot after the front, or the last slot if none is empty. Only the
		// entries before it move up, so with A, B, empty, D the slot is 2 and the result is the
		// new archive, A, B, D. Nothing is evicted unless the last slot has to be used while full.
		std::size_t slot = 1;
		while ((slot < CACHE_SIZE - 1) && s_cache[slot])
			++slot;
		if (s_cache[slot])
		{
			osd_printf_verbose("unzip: removing %s from cache to make space\n", s_cache[slot]->m_filename);
			evicted = std::move(s_cache[slot]);
		}
		for (std::size_t i = slot; i > 0; --i)
			s_cache[i] = std::move(s_cache[i - 1]);
		s_cache[0] = std::move(zip);
	}
}

void zip_file_impl::cache_clear()
{
	// Swapping under the lock and letting the local array go out of scope afterwards keeps the
	// destruction of up to eight archives outside the mutex.
	std::array<ptr, CACHE_SIZE> cleared;
	{
		std::lock_guard<std::mutex> lock(s_cache_mutex);
		std::swap(cleared, s_cache);
		s_unreadable.clear();
	}
}

// One stat: a cached directory is only good for the file it was read from.
bool zip_file_impl::unchanged_on_disk() const
{
	const auto entry = osd_stat(m_filename);
	return entry && (entry->size == m_length) && (entry->last_modified == m_file_time);
}


//-------------------------------------------------
//  opening
//-------------------------------------------------

error zip_file_impl::open()
{
	const error err = open_file();
	// Taken only after open_file has returned, because that calls reported_unreadable, which locks
	// the same mutex, and a std::mutex must not be locked twice by one thread. A missing archive
	// leaves both m_file and m_host_refused unset, so it is not remembered as unreadable.
	std::lock_guard<std::mutex> lock(s_cache_mutex);
	if (err == error::NONE)
		s_unreadable.erase(m_filename);
	else if (m_file || m_host_refused)
		s_unreadable[m_filename] = { m_length, m_file_time };
	return err;
}

bool zip_file_impl::reported_unreadable() const
{
	std::lock_guard<std::mutex> lock(s_cache_mutex);
	const auto found = s_unreadable.find(m_filename);
	// Size and time must both be the same as at the last failure. If the file has been replaced or
	// repaired, the pair differs and its errors are reported again.
	return (found != s_unreadable.end()) && (found->second == std::make_pair(m_length, m_file_time));
}

error zip_file_impl::open_file()
{
	// Cleared first so that a value left by some earlier call cannot be taken for the reason of
	// this failure. If the open fails without setting it, reason stays 0 and EIO is reported.
	errno = 0;
	osd_file::error const filerr = osd_file::open(m_filename, OPEN_FLAG_READ, m_file, m_length);
	if (filerr != osd_file::error::NONE)
	{
		// a name that is there but no file to read (a FIFO, a link loop) is
		// said as what it is, where a missing archive is only not there
		if (filerr == osd_file::error::NOT_FOUND)
			return error::FILE_ERROR;
		// Saved before osd_stat is called, since that may change errno.
		int const reason = errno;
		m_host_refused = true;
		// There is no length for a file that did not open, so 0 is remembered along with the time.
		// Both have to be set before reported_unreadable compares them; if they came later,
		// m_quiet would be worked out from the wrong pair.
		m_length = 0;
		if (const auto entry = osd_stat(m_filename); entry)
			m_file_time = entry->last_modified;
		m_quiet = reported_unreadable();
		open_error("unzip: %s: %s\n", m_filename, osd_open_failure_reason(m_filename, reason ? reason : EIO));
		return error::FILE_ERROR;
	}
	osd_printf_verbose("unzip: opened archive file %s\n", m_filename);

	const auto entry = osd_stat(m_filename);
	if (entry)
		m_file_time = entry->last_modified;
	// Has to come before the first open_error below and after m_length and m_file_time are known,
	// as the lookup uses both.
	m_quiet = reported_unreadable();
	if (entry && (entry->type == osd::directory::entry::entry_type::DIR))
	{
		open_error("unzip: %s: a folder, not an archive\n", m_filename);
		return error::FILE_ERROR;
	}

	u64 ecd_offset = 0;
	error err = find_ecd(ecd_offset);
	if (err != error::NONE)
		return err;

	// The default end of the directory; read_zip64_ecd moves it back when it finds a ZIP64 record,
	// which stands between the directory and the plain end record.
	m_cd_end = ecd_offset;
	err = read_zip64_ecd(ecd_offset);
	if (err != error::NONE)
		return err;

	if (m_ecd.cd_start_disk != m_ecd.disk_number)
	{
		open_error("unzip: %s central directory starts in another segment\n", m_filename);
		return error::UNSUPPORTED;
	}
	if (m_ecd.cd_total_entries != m_ecd.cd_disk_entries)
	{
		open_error("unzip: %s not all central directory entries reside in this segment\n", m_filename);
		return error::UNSUPPORTED;
	}

	err = locate_central_directory();
	if (err == error::NONE)
		err = read_central_directory();
	if (err != error::NONE)
		return err;
	osd_printf_verbose("unzip: read %s central directory\n", m_filename);
	// Needs both the shift found by locate_central_directory and the directory bytes just read,
	// since it parses the first record.
	find_local_shift();
	return error::NONE;
}

bool zip_file_impl::signature_at(u64 offset, u32 signature) const
{
	u8 bytes[4];
	u32 actual = 0;
	// A failed or short read counts as no match, so offsets beyond the end of the file can be
	// probed without an error being reported.
	return (m_file->read(bytes, offset, 4, actual) == osd_file::error::NONE) && (actual == 4) && (get_u32(bytes) == signature);
}

// The directory ends where the end record after it starts. One that is not
// where its end record says is sought there, as a self-extracting archive
// (its offsets all short by its prefix) or a damaged offset leave it.
error zip_file_impl::locate_central_directory()
{
	// An empty directory has no record to look for, so its offset is taken as it stands.
	if (!m_ecd.cd_size || signature_at(m_ecd.cd_offset, CENTRAL_DIRECTORY_SIGNATURE))
		return error::NONE;
	// The size test comes first because the subtraction would wrap for a directory said to be
	// larger than all that precedes its end record.
	if ((m_ecd.cd_size > m_cd_end) || !signature_at(m_cd_end - m_ecd.cd_size, CENTRAL_DIRECTORY_SIGNATURE))
	{
		open_error("unzip: %s: no central directory at offset %u, where its end record puts it, nor before that end record: damaged\n", m_filename, m_ecd.cd_offset);
		return error::BAD_SIGNATURE;
	}
	osd_printf_verbose("unzip: %s: central directory found at offset %u, not %u\n", m_filename, m_cd_end - m_ecd.cd_size, m_ecd.cd_offset);
	// With 1,000 bytes put in front of an archive that records offset 5,000 and size 300, m_cd_end
	// is 6,300, the directory is found at 6,000 and the shift is 1,000. If it is found below the
	// recorded offset the shift wraps, and adding it to a u64 offset wraps back to the right
	// value. It must be computed before cd_offset is replaced.
	m_local_shift = m_cd_end - m_ecd.cd_size - m_ecd.cd_offset;
	m_ecd.cd_offset = m_cd_end - m_ecd.cd_size;
	return error::NONE;
}

// Local headers short by the directory's own shift belong to a prefixed
// archive; where the first one stands at its recorded offset, only the
// directory's offset was wrong.
void zip_file_impl::find_local_shift()
{
	if (!m_local_shift)
		return;
	// Set to zero while the first record is parsed, because parse_record adds m_local_shift itself
	// and the offset wanted here is the recorded one. The shift is restored only if a local header
	// stands at the shifted place and none at the recorded one; the answer for the first record is
	// used for all of them.
	const u64 shift = m_local_shift;
	m_local_shift = 0;
	file_header header;
	u32 next = 0;
	bool is_dir = false;
	if (parse_record(0, header, next, is_dir) && !signature_at(header.local_header_offset, LOCAL_HEADER_SIGNATURE) &&
			signature_at(header.local_header_offset + shift, LOCAL_HEADER_SIGNATURE))
		m_local_shift = shift;
}

error zip_file_impl::find_ecd(u64 &ecd_offset)
{
	// Starts small because a record without a comment lies in the last 22 bytes, and doubles only
	// when nothing is found. Each round reads its whole window again, including the part already
	// searched.
	for (u32 window = ECD_MIN_WINDOW; ; window *= 2)
	{
		const u32 n = u32(std::min<u64>(window, m_length));
		std::unique_ptr<u8 []> buffer(new (std::nothrow) u8[n + 1]);
		if (!buffer)
		{
			open_error("unzip: %s failed to allocate memory for ECD search\n", m_filename);
			return error::OUT_OF_MEMORY;
		}

		u32 actual = 0;
		osd_file::error const filerr = m_file->read(buffer.get(), m_length - n, n, actual);
		if ((filerr != osd_file::error::NONE) || (actual != n))
		{
			open_error("unzip: %s error reading file to search for ECD (%d)\n", m_filename, code(filerr));
			return error::FILE_ERROR;
		}

		// the record must fit with its comment, else it is a stray signature
		for (u32 i = (n >= ECD_LENGTH) ? (n - ECD_LENGTH + 1) : 0; i-- > 0; )
		{
			const u8 *const p = buffer.get() + i;
			// Going backwards takes the last fitting record in the file. With n = 1,024 the search
			// starts at i = 1,002, where only a comment of length 0 fits: 1,002 + 22 + 0 = 1,024.
			// Bytes after the comment are allowed, as the test asks for no more than that the
			// record fits.
			if ((get_u32(p) == ECD_SIGNATURE) && (n >= u64(i) + ECD_LENGTH + get_u16(p + 20)))
			{
				osd_printf_verbose("unzip: found %s ECD\n", m_filename);
				m_ecd.disk_number = get_u16(p + 4);
				m_ecd.cd_start_disk = get_u16(p + 6);
				m_ecd.cd_disk_entries = get_u16(p + 8);
				m_ecd.cd_total_entries = get_u16(p + 10);
				m_ecd.cd_size = get_u32(p + 12);
				m_ecd.cd_offset = get_u32(p + 16);
				// Turns the position in the window into one in the file: the window starts at
				// m_length - n.
				ecd_offset = i + m_length - n;
				return error::NONE;
			}
		}

		// The window already covered the whole file, so a larger one would read the same bytes. An
		// empty file ends here in the first round.
		if (n >= m_length)
		{
			open_error("unzip: %s: no end-of-central-directory record: not a zip file or truncated\n", m_filename);
			return error::BAD_SIGNATURE;
		}
		if (window >= ECD_MAX_WINDOW)
		{
			open_error("unzip: %s: no end-of-central-directory record in its last 64 KiB: not a zip file or truncated\n", m_filename);
			return error::BAD_SIGNATURE;
		}
	}
}

error zip_file_impl::read_zip64_ecd(u64 ecd_offset)
{
	// Returns NONE, not an error, here and when the signature is absent: an archive without a
	// ZIP64 locator is an ordinary one, and the values from find_ecd stay in force.
	if (ecd_offset < ZIP64_ECD_LOCATOR_LENGTH)
	{
		osd_printf_verbose("unzip: %s too small to contain ZIP64 ECD locator\n", m_filename);
		return error::NONE;
	}

	u8 locator[ZIP64_ECD_LOCATOR_LENGTH];
	u32 actual = 0;
	osd_file::error filerr = m_file->read(locator, ecd_offset - ZIP64_ECD_LOCATOR_LENGTH, ZIP64_ECD_LOCATOR_LENGTH, actual);
	if ((filerr != osd_file::error::NONE) || (actual != ZIP64_ECD_LOCATOR_LENGTH))
	{
		open_error("unzip: error reading %s to search for ZIP64 ECD locator (%d)\n", m_filename, code(filerr));
		return error::FILE_ERROR;
	}
	if (get_u32(locator) != ZIP64_ECD_LOCATOR_SIGNATURE)
	{
		osd_printf_verbose("unzip: %s has no ZIP64 ECD locator\n", m_filename);
		return error::NONE;
	}
	// The segment holding the ZIP64 record has to be the last one, as segments count from 0 and
	// the total from 1: 0 and 1 for an archive in one piece. The u64 keeps 0xffffffff + 1 from
	// wrapping to 0.
	if ((u64(get_u32(locator + 4)) + 1) != get_u32(locator + 16))
	{
		open_error("unzip: %s ZIP64 ECD resides in a different segment\n", m_filename);
		return error::UNSUPPORTED;
	}

	u8 ecd64[ZIP64_ECD_LENGTH];
	u64 ecd64_offset = get_u64(locator + 8);
	filerr = m_file->read(ecd64, ecd64_offset, ZIP64_ECD_LENGTH, actual);
	if (filerr != osd_file::error::NONE)
	{
		open_error("unzip: error reading %s ZIP64 ECD (%d)\n", m_filename, code(filerr));
		return error::FILE_ERROR;
	}
	if (actual != ZIP64_ECD_LENGTH)
	{
		open_error("unzip: %s: the ZIP64 end-of-central-directory record runs past the end of the file: truncated\n", m_filename);
		return error::FILE_TRUNCATED;
	}

	// not where the locator says: right before the locator, as an archive
	// behind a prefix has it, its offsets all short by the prefix
	const u64 before_locator = ecd_offset - ZIP64_ECD_LOCATOR_LENGTH - ZIP64_ECD_LENGTH;
	// before_locator has wrapped if the end record lies less than 76 bytes into the file, so the
	// middle test must hold before the value is used as an offset. The last one avoids reading the
	// same place twice.
	if ((get_u32(ecd64) != ZIP64_ECD_SIGNATURE) && (ecd_offset >= (ZIP64_ECD_LOCATOR_LENGTH + ZIP64_ECD_LENGTH)) && (before_locator != ecd64_offset))
	{
		u8 moved[ZIP64_ECD_LENGTH];
		if ((m_file->read(moved, before_locator, ZIP64_ECD_LENGTH, actual) == osd_file::error::NONE) && (actual == ZIP64_ECD_LENGTH) &&
				(get_u32(moved) == ZIP64_ECD_SIGNATURE))
		{
			osd_printf_verbose("unzip: %s: ZIP64 ECD found at offset %u, not %u\n", m_filename, before_locator, ecd64_offset);
			std::memcpy(ecd64, moved, ZIP64_ECD_LENGTH);
			// Also becomes m_cd_end below, so locate_central_directory measures from where the
			// record really is and finds the shift of the directory in turn.
			ecd64_offset = before_locator;
		}
	}
	const u32 signature = get_u32(ecd64);
	if (signature != ZIP64_ECD_SIGNATURE)
	{
		open_error("unzip: %s: the ZIP64 end-of-central-directory record is damaged (signature 0x%08lx)\n", m_filename, signature);
		return error::BAD_SIGNATURE;
	}
	const u64 record_size = get_u64(ecd64 + 4);
	// The size field leaves out the signature and itself, 12 bytes together, so a record of the
	// basic 56 bytes says 44. A value so large that adding 12 wraps it comes out small and is
	// refused as well.
	if ((record_size + 12) < ZIP64_ECD_LENGTH)
	{
		open_error("unzip: %s ZIP64 ECD appears to be too small\n", m_filename);
		return error::UNSUPPORTED;
	}
	const unsigned version = ecd64[14];
	if (version > MAX_VERSION_NEEDED)
	{
		open_error("unzip: %s ZIP64 ECD requires unsupported version %u.%u\n", m_filename, version / 10, version % 10);
		return error::UNSUPPORTED;
	}

	osd_printf_verbose("unzip: found %s ZIP64 ECD\n", m_filename);
	m_cd_end = ecd64_offset;
	m_ecd.disk_number = get_u32(ecd64 + 16);
	m_ecd.cd_start_disk = get_u32(ecd64 + 20);
	m_ecd.cd_disk_entries = get_u64(ecd64 + 24);
	m_ecd.cd_total_entries = get_u64(ecd64 + 32);
	m_ecd.cd_size = get_u64(ecd64 + 40);
	m_ecd.cd_offset = get_u64(ecd64 + 48);
	return error::NONE;
}

error zip_file_impl::read_central_directory()
{
	// a size that runs past the file would only zero-fill memory before failing
	if ((m_ecd.cd_offset > m_length) || (m_ecd.cd_size > (m_length - m_ecd.cd_offset)))
	{
		open_error("unzip: %s: the central directory runs past the end of the file: truncated\n", m_filename);
		return error::FILE_TRUNCATED;
	}

	// record positions are 32-bit
	if (m_ecd.cd_size > std::numeric_limits<u32>::max())
	{
		open_error("unzip: %s failed to allocate memory for central directory\n", m_filename);
		return error::OUT_OF_MEMORY;
	}
	try
	{
		m_cd.resize(std::size_t(m_ecd.cd_size));
	}
	catch (const std::bad_alloc &)
	{
		open_error("unzip: %s failed to allocate memory for central directory\n", m_filename);
		return error::OUT_OF_MEMORY;
	}

	u64 done = 0;
	// A read may return less than was asked for, so it is repeated from where the last one
	// stopped. A read of zero bytes ends the loop with an error, as it would otherwise never
	// finish.
	while (done < m_ecd.cd_size)
	{
		const u32 chunk = u32(std::min<u64>(m_ecd.cd_size - done, std::numeric_limits<u32>::max()));
		u32 actual = 0;
		osd_file::error const filerr = m_file->read(m_cd.data() + done, m_ecd.cd_offset + done, chunk, actual);
		if (filerr != osd_file::error::NONE)
		{
			open_error("unzip: %s error reading central directory (%d)\n", m_filename, code(filerr));
			return error::FILE_ERROR;
		}
		if (!actual)
		{
			open_error("unzip: %s: the central directory runs past the end of the file: truncated\n", m_filename);
			return error::FILE_TRUNCATED;
		}
		done += actual;
	}
	return error::NONE;
}


//-------------------------------------------------
//  central directory records
//-------------------------------------------------

// Fills header only when the record at pos is whole; next is the position
// after it.
bool zip_file_impl::parse_record(u32 pos, file_header &header, u32 &next, bool &is_dir) const
{
	const u64 cd_size = m_cd.size();
	// The fixed part must lie inside the directory before any field is read, and the whole record
	// before next is set. The sums are made in u64 so that a position near the 32-bit limit does
	// not wrap. Returning false is also how each walk of the directory ends, at its last byte or
	// at the first damaged record.
	if ((u64(pos) + CENTRAL_RECORD_LENGTH) > cd_size)
		return false;
	const u8 *const rec = m_cd.data() + pos;
	if (get_u32(rec) != CENTRAL_DIRECTORY_SIGNATURE)
		return false;
	const u32 name_length = get_u16(rec + 28);
	const u32 extra_length = get_u16(rec + 30);
	const u32 comment_length = get_u16(rec + 32);
	const u64 total = u64(CENTRAL_RECORD_LENGTH) + name_length + extra_length + comment_length;
	if ((u64(pos) + total) > cd_size)
		return false;

	// Only the low byte of each version is taken, the one holding the number; the high byte has
	// another use in the format.
	header.version_created = rec[4];
	header.version_needed = rec[6];
	header.bit_flag = get_u16(rec + 8);
	header.compression = get_u16(rec + 10);
	header.modified_time = get_u16(rec + 12);
	header.modified_date = get_u16(rec + 14);
	header.crc = get_u32(rec + 16);
	header.compressed_length = get_u32(rec + 20);
	header.uncompressed_length = get_u32(rec + 24);
	header.start_disk_number = get_u16(rec + 34);
	header.local_header_offset = get_u32(rec + 42);
	header.modified_cached = false;
	header.file_name.assign(reinterpret_cast<const char *>(rec + CENTRAL_RECORD_LENGTH), name_length);
	next = u32(pos + total);

	const u8 *extra = rec + CENTRAL_RECORD_LENGTH + name_length;
	u32 remaining = extra_length;
	bool unicode_taken = false;
	// Each extra field has a 4-byte head, an id and a size, followed by its data. One that claims
	// more than is left ends the loop, and what the earlier fields gave is kept.
	while (remaining > 3)
	{
		const u16 id = get_u16(extra);
		const u32 size = get_u16(extra + 2);
		if ((size + 4) > remaining)
			break;
		const u8 *const data = extra + 4;

		if (id == EXTRA_ZIP64)
		{
			const bool big_uncompressed = get_u32(rec + 24) == 0xffffffffU;
			const bool big_compressed = get_u32(rec + 20) == 0xffffffffU;
			const bool big_offset = get_u32(rec + 42) == 0xffffffffU;
			// The field holds a 64-bit value only for those header fields that are all ones, in
			// the order uncompressed, compressed, offset. If just the offset is, needed is 8 and
			// the offset is read from the very start of data. A field that is too short is ignored
			// and the 32-bit values stay.
			const u32 needed = 8 * (unsigned(big_uncompressed) + unsigned(big_compressed) + unsigned(big_offset));
			if (size >= needed)
			{
				const u8 *field = data;
				if (big_uncompressed)
				{
					header.uncompressed_length = get_u64(field);
					field += 8;
				}
				if (big_compressed)
				{
					header.compressed_length = get_u64(field);
					field += 8;
				}
				if (big_offset)
					header.local_header_offset = get_u64(field);
			}
		}
		else if ((id == EXTRA_UNICODE_PATH) && !(header.bit_flag & FLAG_UTF8_NAME) && !unicode_taken)
		{
			if ((size >= 5) && (data[0] == 1))
			{
				crc32_creator crc;
				crc.append(header.file_name.data(), header.file_name.size());
				// The field carries the CRC of the plain name it was made for. If a tool renamed
				// the entry without updating the field, the CRCs differ and the plain name is
				// kept. unicode_taken stops a later field from being checked against the name that
				// has just replaced the plain one.
				if (u32(crc.finish()) == get_u32(data + 1))
				{
					header.file_name.assign(reinterpret_cast<const char *>(data + 5), size - 5);
					unicode_taken = true;
				}
			}
		}
		else if ((id == EXTRA_NTFS) && (size >= 8))
		{
			// Four reserved bytes come before the attributes, each of which has a tag and a size
			// like the extra fields themselves. Tag 1 holds three 8-byte times, hence the 24, and
			// the first is the modification time. Setting modified_cached makes it win over the
			// coarser DOS time.
			const u8 *attr = data + 4;
			u32 attr_remaining = size - 4;
			while (attr_remaining > 3)
			{
				const u16 tag = get_u16(attr);
				const u32 attr_size = get_u16(attr + 2);
				if ((attr_size + 4) > attr_remaining)
					break;
				if ((tag == 1) && (attr_size >= 24))
				{
					header.modified = system_clock_time_point_from_ntfs_duration(ntfs_duration(get_u64(attr + 4)));
					header.modified_cached = true;
				}
				attr += attr_size + 4;
				attr_remaining -= attr_size + 4;
			}
		}

		extra += size + 4;
		remaining -= size + 4;
	}

	// Added after the extra fields have been read, so that it applies to a ZIP64 offset as well as
	// to a 32-bit one.
	header.local_header_offset += m_local_shift;
	// A directory is known by the slash at the end of its name, which is then dropped: "roms/" is
	// reported as "roms" with is_dir set. An empty name is never a directory.
	is_dir = !header.file_name.empty() && (header.file_name.back() == '/');
	if (is_dir)
		header.file_name.pop_back();
	return true;
}

// The walk of the directory from m_cd_pos that every search is defined by.
int zip_file_impl::search(u32 crc, const std::string &filename, bool matchcrc, bool matchname, bool partialpath)
{
	u32 next = 0;
	bool is_dir = false;
	// Parses straight into m_header, so a failed walk leaves the last record it passed there,
	// while m_curr_is_dir changes only on success. take_indexed leaves the same state behind.
	while (parse_record(m_cd_pos, m_header, next, is_dir))
	{
		m_cd_pos = next;
		const bool crcmatch = crc == m_header.crc;
		const bool namematch = matchname && name_matches(m_header.file_name.c_str(), m_header.file_name.size(), filename, partialpath);
		// A directory is found only when neither a CRC nor a name is asked for, which is how
		// first_file and next_file list it. build_index leaves directories out to give the same
		// results.
		const bool found = (!is_dir || (!matchcrc && !matchname)) && (!matchcrc || crcmatch) && (!matchname || namematch);
		if (found)
		{
			m_curr_is_dir = is_dir;
			m_found_any = true;
			return 0;
		}
	}
	return -1;
}

void zip_file_impl::build_index()
{
	search_index &index = m_index;
	// A local header and position are used, so building the index does not disturb the current
	// entry. check_data_alone depends on that, as it may build it in the middle of a decompress.
	file_header header;
	u32 pos = 0;
	u32 next = 0;
	bool is_dir = false;
	while (parse_record(pos, header, next, is_dir))
	{
		index.any_record = true;
		index.last_offset = pos;
		index.local_offsets.push_back(header.local_header_offset);
		if (!is_dir)
		{
			const u32 ordinal = u32(index.records.size());
			const u32 start = u32(index.names.size());
			const std::string &name = header.file_name;
			index.records.push_back({ pos, header.crc, start, u32(name.size()) });
			index.names.append(name);
			// The NUL lets name_matches treat a name in the shared buffer as a C string, as it
			// would header.file_name in the walk.
			index.names.push_back('\0');
			index.by_crc.push_back({ header.crc, ordinal });
			const u64 whole = folded_hashes(name.data(), name.size(), [&index, ordinal] (u64 hash, std::size_t) { index.by_tail.push_back({ hash, ordinal }); });
			index.by_name.push_back({ whole, ordinal });
		}
		pos = next;
	}
	index.stop_offset = pos;
	std::sort(index.local_offsets.begin(), index.local_offsets.end());
	std::sort(index.by_crc.begin(), index.by_crc.end());
	std::sort(index.by_name.begin(), index.by_name.end());
	std::sort(index.by_tail.begin(), index.by_tail.end());
	index.built = true;

	// a name held twice is searched for by the CRC sought, else the first is taken
	for_each_repeated_name(index.by_name.begin(), index.by_name.end(),
			[] (const search_index::key &k) { return k.hash; },
			[] (const search_index::key &k) { return k.ordinal; },
			[&index] (u32 a, u32 b)
			{
				const search_index::record &ra = index.records[a], &rb = index.records[b];
				return (ra.name_length == rb.name_length) && !core_strnicmp(index.name(ra), index.name(rb), ra.name_length);
			},
			[this, &index] (u32 ordinal)
			{
				const search_index::record &r = index.records[ordinal];
				osd_printf_warning("unzip: %s holds %s more than once: the one of the CRC sought is taken, else the first\n", m_filename, std::string_view(index.name(r), r.name_length));
			});
}

// Leaves the archive as the walk from the start would: on the entry found,
// or after -1 on the last record examined.
int zip_file_impl::take_indexed(u32 ordinal)
{
	u32 next = 0;
	bool is_dir = false;
	// An ordinal equal to records.size() stands for nothing found. It is larger than any real one,
	// so indexed_search can also take the minimum of two results without a special case.
	if (ordinal < m_index.records.size())
	{
		parse_record(m_index.records[ordinal].offset, m_header, next, is_dir);
		m_cd_pos = next;
		m_curr_is_dir = is_dir;
		m_found_any = true;
		return 0;
	}
	if (m_index.any_record)
		parse_record(m_index.last_offset, m_header, next, is_dir);
	// Parsing fails at this position, so a next_file after a failed search returns -1, as it would
	// after a walk that reached the end.
	m_cd_pos = m_index.stop_offset;
	return -1;
}

int zip_file_impl::indexed_search(u32 crc, const std::string &filename, bool matchcrc, bool matchname, bool partialpath)
{
	if (!m_index.built)
	{
		try
		{
			build_index();
		}
		catch (const std::bad_alloc &)
		{
			// A partly filled index is dropped, which also gives its memory back, and the plain
			// walk answers this search more slowly but with the same entry. The next search tries
			// to build the index again.
			m_index = search_index();
			m_cd_pos = 0;
			return search(crc, filename, matchcrc, matchname, partialpath);
		}
	}

	const search_index &index = m_index;
	const auto no_match = u32(index.records.size());
	const auto name_ok = [&] (u32 ordinal)
	{
		const search_index::record &r = index.records[ordinal];
		return name_matches(index.name(r), r.name_length, filename, partialpath);
	};

	if (matchcrc)
	{
		const search_index::crc_key first{ crc, 0 };
		// Starts at the first entry with this CRC and goes through those that share it in
		// directory order. With a name given as well, the first that matches both is taken, which
		// is how the right one of two equal names is picked.
		for (auto it = std::lower_bound(index.by_crc.begin(), index.by_crc.end(), first); (it != index.by_crc.end()) && (it->crc == crc); ++it)
		{
			if (!matchname || name_ok(it->ordinal))
				return take_indexed(it->ordinal);
		}
		return take_indexed(no_match);
	}

	const u64 hash = folded_hash(filename.c_str(), filename.size());
	const auto first_in = [&] (const std::vector<search_index::key> &keys)
	{
		const search_index::key first{ hash, 0 };
		for (auto it = std::lower_bound(keys.begin(), keys.end(), first); (it != keys.end()) && (it->hash == hash); ++it)
		{
			// The hash only narrows the choice; the name is compared as well, as different names
			// may share a hash.
			if (name_ok(it->ordinal))
				return it->ordinal;
		}
		return no_match;
	};
	// If "a.bin" is entry 5 and "roms/a.bin" is entry 2, a partial search for "a.bin" finds 5
	// among the whole names and 2 among the tails, and takes 2, the one the walk would reach
	// first.
	u32 best = first_in(index.by_name);
	if (partialpath)
		best = std::min(best, first_in(index.by_tail));
	return take_indexed(best);
}


//-------------------------------------------------
//  modification time
//-------------------------------------------------

time_point zip_file_impl::current_last_modified() const
{
	if (!m_header.modified_cached)
	{
		std::tm broken{};
		// DOS time packs the hour, the minute and half the seconds into 16 bits, so seconds are
		// always even. 0x7bcf gives 15 * 2 = 30 seconds, 30 minutes and hour 15. In the date the
		// year counts from 1980 and tm_year from 1900, hence the 80, and the month becomes
		// zero-based.
		broken.tm_sec = (m_header.modified_time * 2) & 0x3e;
		broken.tm_min = (m_header.modified_time >> 5) & 0x3f;
		broken.tm_hour = m_header.modified_time >> 11;
		broken.tm_mday = m_header.modified_date & 0x1f;
		broken.tm_mon = ((m_header.modified_date >> 5) & 0x0f) - 1;
		broken.tm_year = (m_header.modified_date >> 9) + 80;
		broken.tm_isdst = -1;
		// The stamp has no time zone, so it is read as local time, and tm_isdst of -1 lets the C
		// library decide on daylight saving. mktime also normalises fields out of range, such as a
		// month of 0.
		const std::time_t seconds = std::mktime(&broken);
		m_header.modified = time_point(std::chrono::system_clock::duration(s64(u64(s64(seconds)) * 1'000'000'000U)));
		m_header.modified_cached = true;
	}
	return m_header.modified;
}


//-------------------------------------------------
//  decompression
//-------------------------------------------------

error zip_file_impl::reopen_if_needed()
{
	if (m_file)
		return error::NONE;
	// The length goes to a local variable, so m_length keeps the size that unchanged_on_disk
	// compares and that the directory was checked against.
	u64 length = 0;
	if (osd_file::open(m_filename, OPEN_FLAG_READ, m_file, length) != osd_file::error::NONE)
		return error::FILE_ERROR;
	osd_printf_verbose("unzip: opened archive file %s\n", m_filename);
	return error::NONE;
}

error zip_file_impl::get_compressed_data_offset(u64 &offset)
{
	const std::string &name = m_header.file_name;
	// These tests need just the directory record, so they come before the file is opened again.
	if (m_header.start_disk_number != m_ecd.disk_number)
	{
		osd_printf_error("unzip: %s does not reside in segment %s\n", name, m_filename);
		return error::UNSUPPORTED;
	}
	if (m_header.version_needed > MAX_VERSION_NEEDED)
	{
		osd_printf_error("unzip: %s in %s requires unsupported version %u.%u\n", name, m_filename, m_header.version_needed / 10U, m_header.version_needed % 10U);
		return error::UNSUPPORTED;
	}
	if (m_header.bit_flag & (FLAG_ENCRYPTED | FLAG_STRONG_ENCRYPTION))
	{
		osd_printf_error("unzip: %s in %s is encrypted\n", name, m_filename);
		return error::UNSUPPORTED;
	}
	if (m_header.bit_flag & FLAG_PATCH_DATA)
	{
		osd_printf_error("unzip: %s in %s is compressed patch data\n", name, m_filename);
		return error::UNSUPPORTED;
	}

	const error err = reopen_if_needed();
	if (err != error::NONE)
		return err;

	u32 actual = 0;
	osd_file::error const filerr = m_file->read(m_buffer.data(), m_header.local_header_offset, LOCAL_HEADER_LENGTH, actual);
	if (filerr != osd_file::error::NONE)
	{
		osd_printf_error("unzip: error reading local file header for %s in %s (%d)\n", name, m_filename, code(filerr));
		return error::FILE_ERROR;
	}
	if (actual != LOCAL_HEADER_LENGTH)
	{
		osd_printf_error("unzip: %s: the local header of %s runs past the end of the file: truncated\n", m_filename, name);
		return error::FILE_TRUNCATED;
	}
	const u32 signature = get_u32(m_buffer.data());
	if (signature != LOCAL_HEADER_SIGNATURE)
	{
		osd_printf_error("unzip: %s: the local header of %s is damaged (signature %04lx)\n", m_filename, name, signature);
		return error::BAD_SIGNATURE;
	}

	// The name and extra lengths come from the local header because its extra field may differ in
	// size from the one in the directory. A header at 1,000 with a name of 8 and an extra field of
	// 20 puts the data at 1,000 + 30 + 8 + 20 = 1,058.
	offset = m_header.local_header_offset + LOCAL_HEADER_LENGTH + get_u16(m_buffer.data() + 26) + get_u16(m_buffer.data() + 28);
	return error::NONE;
}

error zip_file_impl::decompress(void *buffer, u32 length)
{
	if (!m_found_any)
	{
		osd_printf_error("unzip: no entry of %s has been found to decompress\n", m_filename);
		return error::FILE_ERROR;
	}
	// The first search must have put an entry in m_header. This test also means that the
	// uncompressed length fits in 32 bits from here on, as length does, which check_crc and the
	// stored copy rely on.
	if (length < m_header.uncompressed_length)
	{
		osd_printf_error("unzip: buffer too small to decompress %s from %s\n", m_header.file_name, m_filename);
		return error::BUFFER_TOO_SMALL;
	}

	// the buffer was checked against the uncompressed length only
	const bool stored = m_header.compression == METHOD_STORED;
	// A stored entry is read by its compressed length, while the buffer was measured against the
	// other one. Without this test a larger compressed length would write past the end of the
	// buffer.
	if (stored && (m_header.compressed_length != m_header.uncompressed_length))
	{
		osd_printf_error("unzip: stored entry %s in %s has differing compressed and uncompressed lengths\n", m_header.file_name, m_filename);
		return error::DECOMPRESS_ERROR;
	}
	// a stored entry that runs past the file is found truncated when read
	if (!stored && !current_length_possible())
	{
		osd_printf_error("unzip: %s: %s declares %u bytes, more than its %u bytes of data can hold\n",
				m_filename, m_header.file_name, m_header.uncompressed_length, m_header.compressed_length);
		return error::FILE_CORRUPT;
	}

	u64 offset = 0;
	error err = get_compressed_data_offset(offset);
	// Done before any output is produced. It needs the data offset, which is known only once the
	// local header has been read.
	if (err == error::NONE)
		err = check_data_alone(offset);
	if (err != error::NONE)
		return err;

	switch (m_header.compression)
	{
	case METHOD_STORED:
		err = decompress_data_type_0(offset, buffer);
		break;
	case METHOD_DEFLATE:
		err = decompress_data_type_8(offset, buffer, length);
		break;
	case METHOD_LZMA:
		err = decompress_data_type_14(offset, buffer, length);
		break;
	default:
		osd_printf_error("unzip: %s in %s uses unsupported compression method %u\n", m_header.file_name, m_filename, unsigned(m_header.compression));
		return error::UNSUPPORTED;
	}
	if (err != error::NONE)
		return err;
	// Runs for every method, so a decoder that reports success still has its output compared with
	// the directory's CRC.
	return check_crc(buffer);
}

bool zip_file_impl::current_length_possible() const
{
	const u64 packed = m_header.compressed_length;
	const u64 unpacked = m_header.uncompressed_length;
	// No entry can hold more packed data than the whole archive file has bytes.
	if (packed > m_length)
		return false;
	switch (m_header.compression)
	{
	case METHOD_STORED:
		return unpacked == packed;
	case METHOD_DEFLATE:
		// Dividing avoids the overflow that multiplying packed could cause. Rounding down lets a
		// little more through: 10 bytes of deflate data may declare up to 11,351 bytes, since
		// 11,351 / 1,032 is 10, while 11,352 gives 11 and fails.
		return (unpacked / DEFLATE_EXPANSION_MAX) <= packed;
	// Covers LZMA and also methods that decompress does not support; those are turned down by the
	// method itself, not by their length.
	default:
		return (unpacked / LZMA_EXPANSION_MAX) <= packed;
	}
}

// what decompress refuses before reading, in the order it refuses it
std::string zip_file_impl::current_fault() const
{
	const file_header &h = m_header;
	if (h.start_disk_number != m_ecd.disk_number)
		return "does not reside in this segment";
	if (h.version_needed > MAX_VERSION_NEEDED)
		return util::string_format("requires unsupported version %u.%u", h.version_needed / 10U, h.version_needed % 10U);
	if (h.bit_flag & (FLAG_ENCRYPTED | FLAG_STRONG_ENCRYPTION))
		return "is encrypted";
	if (h.bit_flag & FLAG_PATCH_DATA)
		return "is compressed patch data";
	// Comes before the length test because current_length_possible would measure an unknown method
	// by the LZMA limit and give a misleading reason.
	if ((h.compression != METHOD_STORED) && (h.compression != METHOD_DEFLATE) && (h.compression != METHOD_LZMA))
		return util::string_format("uses unsupported compression method %u", unsigned(h.compression));
	if ((h.compression == METHOD_STORED) && (h.compressed_length != h.uncompressed_length))
		return util::string_format("is stored with differing lengths (%u bytes of data, %u bytes declared)", h.compressed_length, h.uncompressed_length);
	if (!current_length_possible())
		return util::string_format("declares %u bytes, more than its %u bytes of data can hold", h.uncompressed_length, h.compressed_length);
	// An empty string means that the directory record shows no fault. Damage to the local header,
	// overlapping data and a wrong CRC come to light only in decompress.
	return std::string();
}

// An entry's data runs from its local header to the next entry's header or
// the central directory; entries that share data would each decode it again.
error zip_file_impl::check_data_alone(u64 offset)
{
	// first_file and next_file do not build the index, so it may be absent here. There is no walk
	// to fall back on as in indexed_search: without the sorted offsets the check cannot be made,
	// and the entry is refused for want of memory.
	if (!m_index.built)
	{
		try
		{
			build_index();
		}
		catch (const std::bad_alloc &)
		{
			m_index = search_index();
			return error::OUT_OF_MEMORY;
		}
	}
	const std::vector<u64> &starts = m_index.local_offsets;
	const u64 own = m_header.local_header_offset;
	// The range from first to after holds the entries whose local header is at this offset. The
	// entry itself is one of them, so more than one means that two records point to the same data.
	const auto first = std::lower_bound(starts.begin(), starts.end(), own);
	const auto after = std::upper_bound(first, starts.end(), own);
	bool alone = (after - first) <= 1;
	u64 limit = (after != starts.end()) ? *after : std::numeric_limits<u64>::max();
	// The directory limits the data only if it comes after the entry; for the last entry before it
	// there is no later header to do so.
	if (m_ecd.cd_offset > own)
		limit = std::min(limit, m_ecd.cd_offset);
	// With data at 1,058 and the next header at 1,500, up to 442 bytes fit. The offset is compared
	// first so that limit - offset cannot wrap.
	alone = alone && (offset <= limit) && (m_header.compressed_length <= (limit - offset));
	if (!alone)
	{
		osd_printf_error("unzip: %s: the data of %s overlaps another entry's\n", m_filename, m_header.file_name);
		return error::FILE_CORRUPT;
	}
	return error::NONE;
}

error zip_file_impl::check_crc(const void *buffer)
{
	crc32_creator crc;
	// Only the declared length is covered, even if the caller's buffer is larger. An entry of
	// length 0 may come with a null buffer, which is then not passed on.
	if (m_header.uncompressed_length)
		crc.append(buffer, std::size_t(m_header.uncompressed_length));
	const u32 actual = crc.finish();
	if (actual != m_header.crc)
	{
		osd_printf_error("unzip: %s in %s has a CRC mismatch (expected %08x, got %08x)\n", m_header.file_name, m_filename, m_header.crc, actual);
		return error::FILE_CORRUPT;
	}
	return error::NONE;
}

error zip_file_impl::decompress_data_type_0(u64 offset, void *buffer)
{
	// The cast loses nothing: decompress has made sure that both lengths are equal and no larger
	// than the 32-bit buffer length.
	const u32 wanted = u32(m_header.compressed_length);
	if (!wanted)
		return error::NONE;

	u32 actual = 0;
	osd_file::error const filerr = m_file->read(buffer, offset, wanted, actual);
	if (filerr != osd_file::error::NONE)
	{
		osd_printf_error("unzip: error reading %s from %s (%d)\n", m_header.file_name, m_filename, code(filerr));
		return error::FILE_ERROR;
	}
	if (actual != wanted)
	{
		osd_printf_error("unzip: %s: the data of %s runs past the end of the file: truncated\n", m_filename, m_header.file_name);
		return error::FILE_TRUNCATED;
	}
	return error::NONE;
}

error zip_file_impl::decompress_data_type_8(u64 offset, void *buffer, u32 length)
{
	const std::string &name = m_header.file_name;
	z_stream stream{};
	// The negative window size tells zlib to expect raw deflate data, as ZIP stores it, without a
	// zlib header or checksum.
	int zerr = inflateInit2(&stream, -MAX_WBITS);
	if (zerr != Z_OK)
	{
		osd_printf_error("unzip: error allocating zlib stream to inflate %s from %s (%d)\n", name, m_filename, zerr);
		return error::DECOMPRESS_ERROR;
	}
	// Frees zlib's state on each early return from the loop. It is disarmed before the explicit
	// inflateEnd further down, whose result is checked, so that the state is not ended twice.
	struct stream_guard
	{
		z_stream *stream;
		~stream_guard() { if (stream) inflateEnd(stream); }
	} guard{ &stream };

	// zlib refuses a null output even when there is no room
	Bytef empty_output = 0;
	stream.next_out = buffer ? static_cast<Bytef *>(buffer) : &empty_output;
	stream.avail_out = buffer ? length : 0;

	u64 remaining = m_header.compressed_length;
	while (true)
	{
		// When the input is used up this becomes 0 and nothing is read. If inflate can then make
		// no more progress it returns Z_BUF_ERROR, which ends the loop as damaged data; this is
		// also what happens to an entry with no compressed bytes.
		const u32 wanted = u32(std::min<u64>(remaining, DECOMPRESS_BUFSIZE));
		u32 actual = 0;
		if (wanted)
		{
			osd_file::error const filerr = m_file->read(m_buffer.data(), offset, wanted, actual);
			if (filerr != osd_file::error::NONE)
			{
				osd_printf_error("unzip: error reading compressed data for %s in %s (%d)\n", name, m_filename, code(filerr));
				return error::FILE_ERROR;
			}
			if (!actual)
			{
				osd_printf_error("unzip: %s: the compressed data of %s runs past the end of the file: truncated\n", m_filename, name);
				return error::FILE_TRUNCATED;
			}
		}
		offset += actual;
		remaining -= actual;

		// the spare byte after the last compressed bytes lets inflate finish
		stream.next_in = m_buffer.data();
		// The extra byte is counted only in the round that read the last input. It stays inside
		// m_buffer, which is one byte longer than the largest read.
		stream.avail_in = actual + ((actual && !remaining) ? 1 : 0);
		zerr = inflate(&stream, Z_NO_FLUSH);
		if (zerr == Z_STREAM_END)
			break;
		if (zerr != Z_OK)
		{
			osd_printf_error("unzip: %s: the compressed data of %s is damaged (%s)\n", m_filename, name, stream.msg ? stream.msg : zError(zerr));
			return error::DECOMPRESS_ERROR;
		}
	}

	guard.stream = nullptr;
	zerr = inflateEnd(&stream);
	if (zerr != Z_OK)
	{
		osd_printf_error("unzip: error finishing inflation of %s from %s (%d)\n", name, m_filename, zerr);
		return error::DECOMPRESS_ERROR;
	}
	// Both the output and the input have to be used up exactly. As avail_out started at length,
	// the caller must pass the entry's own uncompressed length: 100 for an entry of 90 bytes
	// leaves 10 over and fails.
	if (stream.avail_out || remaining)
	{
		osd_printf_error("unzip: inflation of %s from %s doesn't appear to have completed correctly\n", name, m_filename);
		return error::DECOMPRESS_ERROR;
	}
	return error::NONE;
}

void *lzma_alloc(void *, size_t size)
{
	return size ? std::malloc(size) : nullptr;
}

void lzma_free(void *, void *address)
{
	std::free(address);
}

error zip_file_impl::decompress_data_type_14(u64 offset, void *buffer, u32 length)
{
	const std::string &name = m_header.file_name;
	// ZIP puts a small header before LZMA data: two bytes of version, two bytes giving the size of
	// the properties, then the properties themselves. The lengths are tested step by step so that
	// the subtractions from compressed_length cannot wrap.
	if (m_header.compressed_length < 4)
	{
		osd_printf_error("unzip:compressed data for %s in %s is too small to hold LZMA properties header\n", name, m_filename);
		return error::DECOMPRESS_ERROR;
	}

	u32 actual = 0;
	osd_file::error filerr = m_file->read(m_buffer.data(), offset, 4, actual);
	if (filerr != osd_file::error::NONE)
	{
		osd_printf_error("unzip: error reading LZMA properties header for %s in %s (%d)\n", name, m_filename, code(filerr));
		return error::FILE_ERROR;
	}
	if (actual != 4)
	{
		osd_printf_error("unzip: unexpectedly reached end-of-file while reading LZMA properties header for %s in %s\n", name, m_filename);
		return error::FILE_TRUNCATED;
	}
	offset += 4;

	const u32 props_size = get_u16(m_buffer.data() + 2);
	// The properties are read into m_buffer, so their size, which comes from the file, must not
	// exceed it.
	if (props_size > DECOMPRESS_BUFSIZE)
	{
		osd_printf_error("unzip: %s in %s has excessively large LZMA properties\n", name, m_filename);
		return error::UNSUPPORTED;
	}
	if ((m_header.compressed_length - 4) < props_size)
	{
		osd_printf_error("unzip:compressed data for %s in %s is too small to hold LZMA properties\n", name, m_filename);
		return error::DECOMPRESS_ERROR;
	}

	if (props_size)
	{
		filerr = m_file->read(m_buffer.data(), offset, props_size, actual);
		if (filerr != osd_file::error::NONE)
		{
			osd_printf_error("unzip: error reading LZMA properties for %s in %s (%d)\n", name, m_filename, code(filerr));
			return error::FILE_ERROR;
		}
		if (actual != props_size)
		{
			osd_printf_error("unzip: unexpectedly reached end-of-file while reading LZMA properties for %s in %s\n", name, m_filename);
			return error::FILE_TRUNCATED;
		}
	}
	offset += props_size;

	// The dictionary never needs to outgrow the output; a damaged size field
	// would otherwise ask for up to 4 GiB.
	if (props_size >= LZMA_PROPS_SIZE)
	{
		// Byte 0 of the properties packs the coding parameters and bytes 1 to 4 hold the
		// dictionary size, lowest byte first. For a 100,000-byte output a declared 4 GiB is
		// rewritten to 100,000; the floor of 4,096 applies to small outputs.
		const u32 dictionary = get_u32(m_buffer.data() + 1);
		const u32 limit = std::max<u32>(length, 4'096);
		if (dictionary > limit)
		{
			m_buffer[1] = u8(limit);
			m_buffer[2] = u8(limit >> 8);
			m_buffer[3] = u8(limit >> 16);
			m_buffer[4] = u8(limit >> 24);
		}
	}

	ISzAlloc alloc{ &lzma_alloc, &lzma_free };
	CLzmaDec decoder;
	LzmaDec_Construct(&decoder);
	SRes res = LzmaDec_Allocate(&decoder, m_buffer.data(), props_size, &alloc);
	if (res == SZ_ERROR_MEM)
	{
		osd_printf_error("unzip: memory error allocating LZMA decoder to decompress %s from %s\n", name, m_filename);
		return error::OUT_OF_MEMORY;
	}
	if (res != SZ_OK)
	{
		osd_printf_error("unzip: error allocating LZMA decoder to decompress %s from %s (%d)\n", name, m_filename, int(res));
		return error::DECOMPRESS_ERROR;
	}
	// Set up only after the allocation has succeeded, and frees the decoder on all returns below.
	// It keeps pointers to decoder and alloc, so both have to be declared before it and outlive
	// it.
	struct decoder_guard
	{
		CLzmaDec *decoder;
		ISzAlloc *alloc;
		~decoder_guard() { LzmaDec_Free(decoder, alloc); }
	} guard{ &decoder, &alloc };
	LzmaDec_Init(&decoder);

	const bool end_marker = m_header.bit_flag & FLAG_LZMA_END_MARKER;
	ELzmaStatus status = LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK;
	Byte empty_output = 0;
	// As in the deflate case, a null buffer is replaced by a dummy byte with no room, so the
	// decoder gets a valid pointer for an empty entry.
	Byte *const output = buffer ? static_cast<Byte *>(buffer) : &empty_output;
	const u32 room = buffer ? length : 0;
	u64 remaining = m_header.compressed_length - 4 - props_size;
	u32 produced = 0;
	while (remaining)
	{
		const u32 wanted = u32(std::min<u64>(remaining, DECOMPRESS_BUFSIZE));
		filerr = m_file->read(m_buffer.data(), offset, wanted, actual);
		if (filerr != osd_file::error::NONE)
		{
			osd_printf_error("unzip: error reading compressed data for %s in %s (%d)\n", name, m_filename, code(filerr));
			return error::FILE_ERROR;
		}
		if (!actual)
		{
			osd_printf_error("unzip: %s: the compressed data of %s runs past the end of the file: truncated\n", m_filename, name);
			return error::FILE_TRUNCATED;
		}
		offset += actual;
		remaining -= actual;

		// Both lengths go in as limits and come back as the amounts used. out_length is limited to
		// the room left in the buffer, so the decoder cannot write past its end.
		SizeT in_length = actual;
		SizeT out_length = room - produced;
		// LZMA_FINISH_END asks the decoder to insist on the end marker, which makes sense only in
		// the last round and when the entry's flag promises one.
		const ELzmaFinishMode finish = (!remaining && end_marker) ? LZMA_FINISH_END : LZMA_FINISH_ANY;
		res = LzmaDec_DecodeToBuf(&decoder, output + produced, &out_length, m_buffer.data(), &in_length, finish, &status);
		if (res != SZ_OK)
		{
			osd_printf_error("unzip: error decoding LZMA data for %s in %s (%d)\n", name, m_filename, int(res));
			return error::DECOMPRESS_ERROR;
		}
		produced += u32(out_length);
	}

	// Nothing here compares produced with the declared length. An output that is too short is left
	// for check_crc, which covers all the declared bytes.
	if (status == LZMA_STATUS_FINISHED_WITH_MARK)
		return error::NONE;
	if (end_marker)
	{
		osd_printf_error("unzip: LZMA end mark not found for %s in %s (%d)\n", name, m_filename, int(status));
		return error::DECOMPRESS_ERROR;
	}
	// Without a marker the decoder can say at best that the data may end here. Any other status,
	// such as wanting more input, means that it was cut short.
	if (status != LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK)
	{
		osd_printf_error("unzip: LZMA decompression of %s from %s doesn't appear to have completed correctly (%d)\n", name, m_filename, int(status));
		return error::DECOMPRESS_ERROR;
	}
	return error::NONE;
}

} // anonymous namespace


//**************************************************************************
//  ARCHIVE INTERFACE
//**************************************************************************

archive_file::error archive_file::open_zip(const std::string &filename, ptr &result)
{
	// Done first so that, if result already holds this archive, it goes back to the cache and can
	// be found there by the next statement.
	result.reset();

	zip_file_impl::ptr zip = zip_file_impl::find_cached(filename);
	if (zip && zip->unchanged_on_disk())
	{
		osd_printf_verbose("unzip: found %s in cache\n", filename);
	}
	else
	{
		try
		{
			// Also replaces a cached archive whose file has changed; the old one is destroyed here
			// and does not return to the cache. An archive that fails to open is likewise dropped
			// and not cached.
			zip = std::make_unique<zip_file_impl>(filename);
		}
		catch (const std::bad_alloc &)
		{
			return error::OUT_OF_MEMORY;
		}
		const error err = zip->open();
		if (err != error::NONE)
			return err;
	}

	result.reset(new (std::nothrow) zip_file_wrapper(std::move(zip)));
	if (!result)
	{
		// zip still owns the archive at this point: std::move is only a cast, and when the
		// allocation returns null the wrapper's constructor, which would take it over, does not
		// run. The archive goes to the cache, so the directory just read is not lost.
		zip_file_impl::close(std::move(zip));
		return error::OUT_OF_MEMORY;
	}
	return error::NONE;
}

void archive_file::cache_clear()
{
	zip_file_impl::cache_clear();
	m7z_file_cache_clear();
}

} // namespace util
