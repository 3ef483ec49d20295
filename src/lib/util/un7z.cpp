// The 7-Zip implementation of util::archive_file: entry walk and searches,
// extraction through the last decoded block, and the cache of closed archives.

#include "un7z.h"

#include "un7zdb.h"

#include "corestr.h"
#include "namehash.h"
#include "osdcore.h"
#include "osdfile.h"
#include "strformat.h"
#include "unicode.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace util {

namespace {

using error = archive_file::error;
using time_point = std::chrono::system_clock::time_point;

// How many closed archives are kept for reuse. Slot 0 holds the one closed last, and higher slots
// hold ones closed longer ago.
constexpr std::size_t CACHE_SIZE = 8;


// Differs from extract_error() in its default alone: an unlisted result is FILE_ERROR while
// opening and DECOMPRESS_ERROR while extracting.
error open_error(m7z_result result) noexcept
{
	switch (result)
	{
	case m7z_result::MEM:
		return error::OUT_OF_MEMORY;
	case m7z_result::UNSUPPORTED:
		return error::UNSUPPORTED;
	case m7z_result::INPUT_EOF:
		return error::FILE_TRUNCATED;
	default:
		return error::FILE_ERROR;
	}
}


// what a result means, for the messages that give its number
const char *result_text(m7z_result result) noexcept
{
	switch (result)
	{
	case m7z_result::DATA: return "its data are damaged";
	case m7z_result::MEM: return "not enough memory";
	case m7z_result::CRC: return "a checksum does not match its data";
	case m7z_result::UNSUPPORTED: return "it uses a method or feature this reader does not support, or is not the volume that holds the header";
	case m7z_result::PARAM: return "a field holds a value out of range";
	case m7z_result::INPUT_EOF: return "the file ends before the data its header describes";
	case m7z_result::OUTPUT_EOF: return "an entry holds more data than its size says";
	case m7z_result::READ: return "the file could not be read";
	case m7z_result::WRITE: return "the data could not be written";
	case m7z_result::ARCHIVE: return "its header is damaged";
	case m7z_result::NO_ARCHIVE: return "it is not a 7z archive (no signature at its start)";
	default: return "the reader failed";
	}
}


// An archive that does not open is searched again for each file a set
// needs: its failure is said the first time only, until the file changes.
bool first_failure_of(const std::string &filename, u64 length, const std::chrono::system_clock::time_point &modified)
{
	// All three fields make the key, so a file replaced under the same name is reported again.
	struct failure
	{
		std::string filename;
		u64 length;
		std::chrono::system_clock::time_point modified;
		bool operator==(const failure &) const = default;
	};
	static std::mutex s_lock;
	static std::vector<failure> s_failed;
	failure const found{ filename, length, modified };
	// Held over both the lookup and the insertion, so that two threads failing on the same archive
	// at once cannot both be told they are first.
	std::lock_guard<std::mutex> const lock(s_lock);
	if (std::find(s_failed.begin(), s_failed.end(), found) != s_failed.end())
		return false;
	s_failed.push_back(found);
	return true;
}


error extract_error(m7z_result result) noexcept
{
	switch (result)
	{
	case m7z_result::MEM:
		return error::OUT_OF_MEMORY;
	case m7z_result::UNSUPPORTED:
		return error::UNSUPPORTED;
	case m7z_result::INPUT_EOF:
		return error::FILE_TRUNCATED;
	default:
		return error::DECOMPRESS_ERROR;
	}
}


// The case folding of core_stricmp, so that equal keys mean equal names.
std::string fold_case(const std::string &s)
{
	std::string folded(s);
	// The cast matters where char is signed: bytes of UTF-8 above 0x7f would be negative, and
	// std::tolower is undefined for negative values other than EOF.
	for (char &ch : folded)
		ch = char(std::tolower(static_cast<unsigned char>(ch)));
	return folded;
}


// orders (hash, entry) pairs by their hash alone, to find a hash's range
struct hash_order
{
	// std::equal_range compares in both directions, entry against hash and hash against entry, so
	// both overloads are needed.
	bool operator()(const std::pair<u64, u32> &entry, u64 hash) const { return entry.first < hash; }
	bool operator()(u64 hash, const std::pair<u64, u32> &entry) const { return hash < entry.first; }
};


bool is_first_volume(const std::string &filename)
{
	constexpr std::size_t SUFFIX_LENGTH = 4;
	// The size is tested first, else the subtraction would wrap for short names. For "set.7z.001",
	// 10 bytes long, the comparison starts at byte 6.
	return (filename.size() >= SUFFIX_LENGTH) && !core_stricmp(filename.c_str() + filename.size() - SUFFIX_LENGTH, ".001");
}

} // anonymous namespace


// One opened archive: its header database, the current entry, the search indexes and the last
// decoded block. It has one owner at a time, either a wrapper or a cache slot, and ownership
// passes by moving the pointer. That is why its members are used without a lock and just the cache
// itself has a mutex.
class m7z_file_impl
{
public:
	using ptr = std::unique_ptr<m7z_file_impl>;

	explicit m7z_file_impl(const std::string &filename) :
		m_filename(filename),
		m_utf16_buf(128, 0),
		m_uchar_buf(128, 0),
		m_utf8_buf(512, 0),
		m_look_stream(m_archive_stream)
	{
	}

	virtual ~m7z_file_impl() = default;

	static ptr find_cached(const std::string &filename);
	static void close(ptr &&archive);
	static void cache_clear();

	error initialize();
	// Asked by open_7z() before initialize(); false is reported there as lack of memory.
	bool usable() const noexcept { return m_look_stream.valid(); }

	int first_file() { return search(0, 0, std::string(), false, false, false); }
	// Gives -1 until an entry has been taken. A walk that runs off the end leaves the current
	// entry alone, so with 3 entries and the last one current, repeated calls go on giving -1.
	int next_file() { return (m_curr_file_idx < 0) ? -1 : search(m_curr_file_idx + 1, 0, std::string(), false, false, false); }
	// The flags, not the values, say what is compared, so a CRC of 0 is searched for like any
	// other.
	int search(std::uint32_t crc) { return search(0, crc, std::string(), true, false, false); }
	int search(const std::string &filename, bool partialpath) { return search(0, 0, filename, false, true, partialpath); }
	int search(std::uint32_t crc, const std::string &filename, bool partialpath) { return search(0, crc, filename, true, true, partialpath); }

	bool current_is_directory() const noexcept { return m_curr_is_dir; }
	// Refers to the archive's own string, which the next entry taken overwrites; a caller that
	// needs the name for longer must copy it.
	const std::string &current_name() const noexcept { return m_curr_name; }
	u64 current_uncompressed_length() const noexcept { return m_curr_length; }
	virtual time_point current_last_modified() const { return m_curr_modified; }
	u32 current_crc() const noexcept { return m_curr_crc; }
	bool current_length_possible() const noexcept;
	std::string current_fault() const;

	error decompress(void *buffer, u32 length);

private:
	int search(int start, u32 crc, const std::string &filename, bool matchcrc, bool matchname, bool partialpath);
	int linear_search(int start, u32 crc, const std::string &filename, bool matchcrc, bool matchname, bool partialpath);
	int take(u32 index);
	void build_index();
	std::string utf8_name(u32 index);
	bool unchanged_on_disk() const;

	// Also the key of the cache, compared exactly as it was given: two spellings of one path are
	// two archives.
	const std::string m_filename;

	// -1 until take() first runs. Closing does not reset it, so an archive that comes back from
	// the cache still stands at the entry its last user took.
	int m_curr_file_idx = -1;
	bool m_curr_is_dir = false;
	std::string m_curr_name;
	u64 m_curr_length = 0;
	time_point m_curr_modified;
	u32 m_curr_crc = 0;

	// Working space of utf8_name(), held here so that its storage is reused from one entry to the
	// next.
	std::vector<char16_t> m_utf16_buf;
	std::vector<char32_t> m_uchar_buf;
	std::vector<char> m_utf8_buf;

	// Declared ahead of m_look_stream, which is constructed from it: members are initialized in
	// the order of their declaration, whatever the initializer list says.
	m7z_file_stream m_archive_stream;
	m7z_look_stream m_look_stream;
	m7z_database m_db;
	// The modification time seen at opening; with the length it decides whether a cached archive
	// still matches the file.
	time_point m_file_time;

	// Handed to extract() together with m_out_buffer. close() may take the buffer away and leave
	// this number as it was, so the number by itself does not show that a block is held.
	u32 m_block_index = 0;
	m7z_block_buffer m_out_buffer;

	// built on the first walk or search and kept while cached
	bool m_indexed = false;
	std::vector<std::string> m_names;
	// Stays empty for directories, which are in none of the three indexes; m_names does hold their
	// names, for the walk.
	std::vector<std::string> m_folded;
	// (hash, entry) in ascending order: the whole names, and every part of a
	// name after a slash
	std::vector<std::pair<u64, u32> > m_name_index;
	std::vector<std::pair<u64, u32> > m_tail_index;
	std::unordered_map<u32, u32> m_crc_index;

	// Shared by all archives and touched under s_cache_mutex alone. Slots may be empty anywhere,
	// since find_cached() takes an archive out without closing the gap.
	static std::array<ptr, CACHE_SIZE> s_cache;
	static std::mutex s_cache_mutex;
};

std::array<m7z_file_impl::ptr, CACHE_SIZE> m7z_file_impl::s_cache;
std::mutex m7z_file_impl::s_cache_mutex;


// What callers hold: it forwards to the archive and, when destroyed, sends it to the cache instead
// of freeing it.
class m7z_file_wrapper : public archive_file
{
public:
	explicit m7z_file_wrapper(m7z_file_impl::ptr &&impl) noexcept : m_impl(std::move(impl)) { }
	~m7z_file_wrapper() override { m7z_file_impl::close(std::move(m_impl)); }

	int first_file() override { return m_impl->first_file(); }
	int next_file() override { return m_impl->next_file(); }
	int search(std::uint32_t crc) override { return m_impl->search(crc); }
	int search(const std::string &filename, bool partialpath) override { return m_impl->search(filename, partialpath); }
	int search(std::uint32_t crc, const std::string &filename, bool partialpath) override { return m_impl->search(crc, filename, partialpath); }

	bool current_is_directory() const override { return m_impl->current_is_directory(); }
	const std::string &current_name() const override { return m_impl->current_name(); }
	std::uint64_t current_uncompressed_length() const override { return m_impl->current_uncompressed_length(); }
	time_point current_last_modified() const override { return m_impl->current_last_modified(); }
	std::uint32_t current_crc() const override { return m_impl->current_crc(); }
	bool current_length_possible() const override { return m_impl->current_length_possible(); }
	std::string current_fault() const override { return m_impl->current_fault(); }

	error decompress(void *buffer, std::uint32_t length) override { return m_impl->decompress(buffer, length); }

private:
	m7z_file_impl::ptr m_impl;
};


//-------------------------------------------------
//  cache
//-------------------------------------------------

m7z_file_impl::ptr m7z_file_impl::find_cached(const std::string &filename)
{
	// Declared outside the locked block, so that the check on disk and the freeing of an outdated
	// archive both happen after the lock is released.
	ptr found;
	{
		std::lock_guard<std::mutex> lock(s_cache_mutex);
		for (ptr &cached : s_cache)
		{
			if (cached && (cached->m_filename == filename))
			{
				// Moving it out makes the caller sole owner. A second open of the same name
				// meanwhile finds nothing here and reads the file anew.
				found = std::move(cached);
				break;
			}
		}
	}
	if (!found)
		return nullptr;

	// a file rewritten since it was read is read again
	if (!found->unchanged_on_disk())
		return nullptr;
	osd_printf_verbose("un7z: found %s in cache\n", filename);
	return found;
}


void m7z_file_impl::close(ptr &&archive)
{
	if (!archive)
		return;

	osd_printf_verbose("un7z: closing archive file %s and sending to cache\n", archive->m_filename);
	// No host file stays open for a cached archive. The database, the indexes and the decoded
	// block are kept, and decompress() opens the file again by name if it is needed.
	archive->m_archive_stream.m_file.reset();

	// freed once the lock is released
	ptr evicted;
	std::vector<m7z_block_buffer> dropped;
	// At most one buffer per slot can be dropped, so with this room taken beforehand no
	// push_back() below allocates while the lock is held.
	dropped.reserve(CACHE_SIZE);

	std::lock_guard<std::mutex> lock(s_cache_mutex);
	std::size_t slot = 0;
	if (s_cache[0])
	{
		// Looks for the first gap, so that no more archives move than must. With A, B, a gap and D
		// in slots 0 to 3, slot becomes 2: B moves to 2, A to 1, the new archive goes to 0 and D
		// stays.
		slot = 1;
		while ((slot < CACHE_SIZE - 1) && s_cache[slot])
			++slot;
		// True just when every slot is taken, as the loop otherwise stops at a gap. The last slot
		// then holds the archive closed longest ago.
		if (s_cache[slot])
		{
			osd_printf_verbose("un7z: removing %s from cache to make space\n", s_cache[slot]->m_filename);
			evicted = std::move(s_cache[slot]);
		}
		// Goes from the back, so that each archive moves into a slot already vacated.
		for (std::size_t i = slot; i > 0; --i)
			s_cache[i] = std::move(s_cache[i - 1]);
	}
	s_cache[0] = std::move(archive);

	// every cached archive may hold a whole solid block: keep them in budget
	std::size_t held = 0;
	for (const ptr &cached : s_cache)
		if (cached)
			held += cached->m_out_buffer.capacity();
	// Drops blocks from the oldest slot forward until the rest fit; the archives themselves stay
	// cached. With a budget of 100 and blocks of 60, 30 and 40 in slots 0 to 2, the 40 goes and
	// the remaining 90 are kept. Slot 0 comes last, but loses its block too if that alone is over
	// the budget.
	for (std::size_t i = CACHE_SIZE; (i > 0) && (held > M7Z_CACHE_BLOCK_BUDGET); --i)
	{
		ptr &cached = s_cache[i - 1];
		if (cached && !cached->m_out_buffer.empty())
		{
			// Subtracted before the move, after which the buffer can no longer be asked for its
			// capacity.
			held -= cached->m_out_buffer.capacity();
			dropped.push_back(std::move(cached->m_out_buffer));
		}
	}
}


void m7z_file_impl::cache_clear()
{
	// Swapped with the cache under the lock and destroyed after it is released, being declared
	// first. Archives still held by a wrapper are untouched and enter the cache when closed.
	std::array<ptr, CACHE_SIZE> cleared;
	std::lock_guard<std::mutex> lock(s_cache_mutex);
	std::swap(cleared, s_cache);
}


bool m7z_file_impl::unchanged_on_disk() const
{
	const auto entry = osd_stat(m_filename);
	// A file that can no longer be examined counts as changed, so the cached copy is given up.
	return entry && (entry->size == m_archive_stream.m_length) && (entry->last_modified == m_file_time);
}


//-------------------------------------------------
//  opening
//-------------------------------------------------

error m7z_file_impl::initialize()
{
	// Cleared so that a value left by some earlier call is not reported as the reason for this
	// one.
	errno = 0;
	const osd_file::error filerr = osd_file::open(m_filename, OPEN_FLAG_READ, m_archive_stream.m_file, m_archive_stream.m_length);
	if (filerr != osd_file::error::NONE)
	{
		// a name that is there but no file to read (a FIFO, a link loop) is said as what it is
		const int reason = errno;
		const auto entry = osd_stat(m_filename);
		// A missing file returns the error without a message. Nothing was opened, so the failure
		// is remembered with a length of 0.
		if ((filerr != osd_file::error::NOT_FOUND) && first_failure_of(m_filename, 0, entry ? entry->last_modified : time_point()))
			osd_printf_error("un7z: %s: %s\n", m_filename, osd_open_failure_reason(m_filename, reason ? reason : EIO));
		return error::FILE_ERROR;
	}
	osd_printf_verbose("un7z: opened archive file %s\n", m_filename);

	const auto entry = osd_stat(m_filename);
	if (entry)
		m_file_time = entry->last_modified;
	// A successful open does not rule out a folder, which POSIX hosts let a program open for
	// reading.
	if (entry && (entry->type == osd::directory::entry::entry_type::DIR))
	{
		if (first_failure_of(m_filename, m_archive_stream.m_length, m_file_time))
			osd_printf_error("un7z: %s: a folder, not an archive\n", m_filename);
		return error::FILE_ERROR;
	}

	bool past_end = false;
	// When a name ending in .001 gives INPUT_EOF with past_end set, the result is changed below
	// before the message and the returned error are made from it, so both speak of an unsupported
	// volume and not of a truncated file.
	m7z_result result = m_db.open(m_look_stream, m_archive_stream.m_length, past_end);
	if (result == m7z_result::OK)
		return error::NONE;

	// only the last volume of a set holds the header
	if ((result == m7z_result::INPUT_EOF) && past_end && is_first_volume(m_filename))
		result = m7z_result::UNSUPPORTED;
	if (first_failure_of(m_filename, m_archive_stream.m_length, m_file_time))
		osd_printf_error("un7z: error opening %s as 7z archive (%d): %s\n", m_filename, int(result), result_text(result));
	return open_error(result);
}


//-------------------------------------------------
//  entries
//-------------------------------------------------

std::string m7z_file_impl::utf8_name(u32 index)
{
	// Asked twice: without a buffer for the length, then again to fill one of that size. The
	// length counts the terminating NUL, so 1 means an empty name.
	const std::size_t length = m_db.file_name_utf16(index, nullptr);
	if (m_utf16_buf.size() < length)
		m_utf16_buf.resize(length);
	m_db.file_name_utf16(index, m_utf16_buf.data());
	if (m_uchar_buf.size() < length)
		m_uchar_buf.resize(length);
	if (length <= 1)
		return std::string();

	// an undecodable unit becomes U+FFFD and is skipped on its own
	const std::size_t units = length - 1;
	std::size_t count = 0;
	for (std::size_t pos = 0; pos < units; )
	{
		char32_t ch;
		int used = uchar_from_utf16(&ch, m_utf16_buf.data() + pos, units - pos);
		if (used <= 0)
		{
			ch = 0xfffd;
			used = 1;
		}
		// Each turn uses up at least one unit, so count cannot pass the length the buffer was
		// sized for.
		m_uchar_buf[count++] = ch;
		pos += std::size_t(used);
	}

	// UTF-8 takes at most 4 bytes a character, plus one for the NUL: 3 characters get 13 bytes.
	const std::size_t room = count * 4 + 1;
	if (m_utf8_buf.size() < room)
		m_utf8_buf.resize(room);
	std::size_t out = 0;
	for (std::size_t i = 0; i < count; ++i)
	{
		int written = utf8_from_uchar(m_utf8_buf.data() + out, room - out, m_uchar_buf[i]);
		// A character that cannot be encoded is written as U+FFFD, whose 3 bytes fit in the 4 set
		// aside for it.
		if (written < 0)
			written = utf8_from_uchar(m_utf8_buf.data() + out, room - out, char32_t(0xfffd));
		out += std::size_t(written);
	}
	m_utf8_buf[out] = 0;
	m_utf8_buf.resize(out + 1);
	return std::string(m_utf8_buf.data(), out);
}


void m7z_file_impl::build_index()
{
	if (m_indexed)
		return;
	const u32 count = m_db.file_count();
	m_names.resize(count);
	m_folded.resize(count);
	for (u32 i = 0; i < count; ++i)
	{
		// Done for directories too, before they are skipped, because take() reads the name of
		// whichever entry the walk reaches.
		m_names[i] = utf8_name(i);
		const m7z_database::file &f = m_db.entry(i);
		if (f.is_dir)
			continue;

		// emplace() does not replace an existing key, so of several entries with one CRC the first
		// in the archive is found, as in a walk from the start.
		if (f.crc_defined)
			m_crc_index.emplace(f.crc, i);
		m_folded[i] = fold_case(m_names[i]);
		const std::string &folded = m_folded[i];
		// The callback receives the hash of each part after a slash, and the returned hash is that
		// of the whole name. "a/b/c.rom" goes into the name index once and into the tail index as
		// "b/c.rom" and "c.rom".
		m_name_index.emplace_back(folded_hashes(folded.data(), folded.size(), [this, i] (u64 hash, std::size_t) { m_tail_index.emplace_back(hash, i); }), i);
	}
	// Pairs sort by hash and then by entry number. The merge in search() relies on that second
	// order to meet the entries of one hash in archive order.
	std::sort(m_name_index.begin(), m_name_index.end());
	std::sort(m_tail_index.begin(), m_tail_index.end());
	m_indexed = true;

	// a name held twice is searched for by the CRC sought, else the first is taken
	for_each_repeated_name(m_name_index.begin(), m_name_index.end(),
			[] (const std::pair<u64, u32> &k) { return k.first; },
			[] (const std::pair<u64, u32> &k) { return k.second; },
			[this] (u32 a, u32 b) { return m_folded[a] == m_folded[b]; },
			[this] (u32 index) { osd_printf_warning("un7z: %s holds %s more than once: the one of the CRC sought is taken, else the first\n", m_filename, m_names[index]); });
}


int m7z_file_impl::take(u32 index)
{
	// The current entry's values are set here and nowhere else, so a search that finds nothing
	// leaves the former entry current.
	const m7z_database::file &f = m_db.entry(index);
	m_curr_is_dir = f.is_dir;
	m_curr_file_idx = int(index);
	m_curr_name = m_names[index];
	m_curr_length = f.size;
	// An entry without a time of its own gets the default time_point, not that of the entry before
	// it.
	m_curr_modified = (m_db.has_mtimes() && f.mtime_defined) ? system_clock_time_point_from_ntfs_duration(ntfs_duration(f.mtime)) : time_point();
	m_curr_crc = f.crc;
	return int(index);
}


int m7z_file_impl::search(int start, u32 crc, const std::string &filename, bool matchcrc, bool matchname, bool partialpath)
{
	// Must come before any return that calls take(), which reads m_names.
	build_index();
	const u32 count = m_db.file_count();
	// Also ends the walk, when next_file() asks for the entry after the last, and covers an
	// archive without entries.
	if ((start < 0) || (u32(start) >= count))
		return -1;

	if (!matchcrc && !matchname)
		return take(u32(start));

	// the indexes hold first matches from the start; core_stricmp stops at
	// a NUL, which the index cannot imitate
	if (start || (matchname && (filename.find('\0') != std::string::npos)))
		return linear_search(start, crc, filename, matchcrc, matchname, partialpath);

	if (!matchname)
	{
		const auto found = m_crc_index.find(crc);
		return (found != m_crc_index.end()) ? take(found->second) : -1;
	}

	const std::string key = fold_case(filename);
	const u64 hash = folded_hash(key.data(), key.size());
	const auto with_hash = [hash] (const std::vector<std::pair<u64, u32> > &index)
	{
		return std::equal_range(index.begin(), index.end(), hash, hash_order());
	};
	const auto whole = with_hash(m_name_index);
	// Without partialpath this is an empty range, so the loop below needs no separate case for
	// whole names.
	const auto tail = partialpath ? with_hash(m_tail_index) : std::make_pair(m_tail_index.end(), m_tail_index.end());
	// Different names can share a hash, so the names themselves are compared before a match is
	// accepted.
	const auto whole_is_key = [this, &key] (u32 index) { return m_folded[index] == key; };
	const auto tail_is_key = [this, &key] (u32 index)
	{
		const std::string &name = m_folded[index];
		// The tail must begin right after a slash. For "set/a.rom" and the key "a.rom", byte 3
		// must be the slash and the comparison starts at byte 4. The size test comes first and
		// keeps the index from wrapping.
		return (name.size() > key.size()) && (name[name.size() - key.size() - 1] == '/') && !name.compare(name.size() - key.size(), key.size(), key);
	};

	// both ranges ascend by entry: walk them merged for the first entry in
	// order, past the other names of the same hash
	auto ia = whole.first, ib = tail.first;
	while ((ia != whole.second) || (ib != tail.second))
	{
		u32 index;
		bool named;
		// Takes the lower entry number of the two. With whole names at 5 and 9 and tails at 2 and
		// 7, the order is 2, 5, 7, 9, so an earlier partial match wins over a later whole one.
		if ((ib == tail.second) || ((ia != whole.second) && (ia->second < ib->second)))
		{
			index = (ia++)->second;
			named = whole_is_key(index);
		}
		else
		{
			index = (ib++)->second;
			named = tail_is_key(index);
		}
		const m7z_database::file &f = m_db.entry(index);
		// An entry without a defined CRC never answers a search that gives one, even if its name
		// fits.
		if (named && (!matchcrc || (f.crc_defined && (f.crc == crc))))
			return take(index);
	}
	return -1;
}


int m7z_file_impl::linear_search(int start, u32 crc, const std::string &filename, bool matchcrc, bool matchname, bool partialpath)
{
	// Keeps the rules of the indexed search: directories are skipped, an undefined CRC does not
	// match, and the first entry that fits is taken. A change to the rules in one place is needed
	// in the other.
	const u32 count = m_db.file_count();
	for (u32 i = u32(start); i < count; ++i)
	{
		const m7z_database::file &f = m_db.entry(i);
		if (f.is_dir)
			continue;
		if (matchcrc && !(f.crc_defined && (f.crc == crc)))
			continue;
		if (matchname)
		{
			const std::string &name = m_names[i];
			// Both names are compared as C strings, so a sought "a.rom" followed by a NUL and more
			// text matches the entry "a.rom".
			bool found = !core_stricmp(name.c_str(), filename.c_str());
			if (!found && partialpath && (name.size() > filename.size()))
			{
				// At least 1, because the name is strictly longer, so looking at the byte before
				// the tail stays within it.
				const std::size_t tail = name.size() - filename.size();
				found = (name[tail - 1] == '/') && !core_stricmp(name.c_str() + tail, filename.c_str());
			}
			if (!found)
				continue;
		}
		return take(i);
	}
	return -1;
}


//-------------------------------------------------
//  extraction
//-------------------------------------------------

// No coder makes more than this many bytes of one packed byte (LZMA's
// cheapest repeated match costs about a third of a bit).
constexpr u64 EXPANSION_MAX = 16'384;

// Tests the length the header declares against the packed size of the entry's block, without
// decoding anything. An entry in no block has no packed data, so just a length of 0 is possible
// for it.
bool m7z_file_impl::current_length_possible() const noexcept
{
	if (m_curr_file_idx < 0)
		return m_curr_length == 0;
	const m7z_database::file &f = m_db.entry(u32(m_curr_file_idx));
	if (f.folder == m7z_database::NO_FOLDER)
		return m_curr_length == 0;
	// Divides instead of multiplying the packed size, which could overflow. The division rounds
	// down, so 10 packed bytes allow up to 180,223 bytes, while 180,224 gives 11 and is refused.
	return (m_curr_length / EXPANSION_MAX) <= m_db.folder_packed_size(f.folder);
}

// An empty string means that neither check found anything. The coder is asked about first, so an
// entry that fails on both counts is described by its method.
std::string m7z_file_impl::current_fault() const
{
	if (m_curr_file_idx >= 0)
	{
		const m7z_database::file &f = m_db.entry(u32(m_curr_file_idx));
		if (f.folder != m7z_database::NO_FOLDER)
		{
			if (const std::optional<u64> method = m_db.folder_unsupported_method(f.folder))
			{
				// Methods other than these three are given by their number alone.
				const char *const name = (*method == 0x0303011b) ? " (BCJ2)" : (*method == 0x030401) ? " (PPMd)" : (*method == 0x06f10701) ? " (AES encryption)" : "";
				return util::string_format("uses coder %x%s, which this reader does not decode", *method, name);
			}
		}
	}
	if (!current_length_possible())
		return util::string_format("declares %u bytes, more than its block's packed data can hold", m_curr_length);
	return std::string();
}

error m7z_file_impl::decompress(void *buffer, u32 length)
{
	// The length is 32 bits and the declared size 64, so an entry of 4 GiB or more always ends
	// here.
	if (length < m_curr_length)
	{
		osd_printf_error("un7z: buffer too small to decompress %s from %s\n", m_curr_name, m_filename);
		return error::BUFFER_TOO_SMALL;
	}
	// Comes before the file is reopened or the block decoded, so an impossible size costs no
	// reading.
	if (!current_length_possible())
	{
		osd_printf_error("un7z: %s: %s declares %u bytes, more than its block's packed data can hold\n", m_filename, m_curr_name, m_curr_length);
		return error::FILE_CORRUPT;
	}

	if (!m_archive_stream.m_file)
	{
		// The newly opened file starts at its beginning, and the position remembered from the old
		// handle must agree.
		m_archive_stream.m_pos = 0;
		// Kept apart so that m_length changes just when the open succeeds.
		u64 file_length = 0;
		const osd_file::error filerr = osd_file::open(m_filename, OPEN_FLAG_READ, m_archive_stream.m_file, file_length);
		if (filerr != osd_file::error::NONE)
		{
			osd_printf_error("un7z: error reopening archive file %s (%d)\n", m_filename, int(filerr));
			return error::FILE_ERROR;
		}
		m_archive_stream.m_length = file_length;
		osd_printf_verbose("un7z: reopened archive file %s\n", m_filename);
	}

	const u32 index = (m_curr_file_idx < 0) ? ~u32(0) : u32(m_curr_file_idx);
	std::size_t offset = 0, size = 0;
	// On success offset and size mark the entry within m_out_buffer, which may hold a whole solid
	// block with other entries around it.
	const m7z_result result = m_db.extract(m_look_stream, index, m_block_index, m_out_buffer, offset, size);
	if (result != m7z_result::OK)
	{
		osd_printf_error("un7z: error decompressing %s from %s (%d): %s\n", m_curr_name, m_filename, int(result), result_text(result));
		return extract_error(result);
	}
	// The size from the decoder is limited by the caller's length again, so the copy cannot run
	// past the buffer.
	const std::size_t copied = std::min<std::size_t>(length, size);
	// An empty entry may come with null pointers, which memcpy() does not permit even for 0 bytes.
	if (copied)
		std::memcpy(buffer, m_out_buffer.data() + offset, copied);
	return error::NONE;
}


//-------------------------------------------------
//  interface
//-------------------------------------------------

archive_file::error archive_file::open_7z(const std::string &filename, ptr &result)
{
	// Closes whatever the caller still held and sends it to the cache, so opening the same name
	// again can find it there. It also leaves the result null on each failure below.
	result.reset();
	try
	{
		m7z_file_impl::ptr impl = m7z_file_impl::find_cached(filename);
		if (!impl)
		{
			// nothrow covers the object's own memory alone; the vectors its constructor fills can
			// still throw, which the catch below turns into the same error.
			impl.reset(new (std::nothrow) m7z_file_impl(filename));
			if (!impl || !impl->usable())
				return error::OUT_OF_MEMORY;
			const error err = impl->initialize();
			// The archive is freed here and not cached, so the next open of this name reads the
			// file again.
			if (err != error::NONE)
				return err;
		}

		result.reset(new (std::nothrow) m7z_file_wrapper(std::move(impl)));
		if (!result)
		{
			// When the allocation gives null the wrapper's constructor never runs, so impl still
			// owns the archive and its work can be kept in the cache.
			m7z_file_impl::close(std::move(impl));
			return error::OUT_OF_MEMORY;
		}
		return error::NONE;
	}
	catch (const std::bad_alloc &)
	{
		return error::OUT_OF_MEMORY;
	}
}


void m7z_file_cache_clear()
{
	m7z_file_impl::cache_clear();
}

} // namespace util
