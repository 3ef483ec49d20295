// The archive reader interface shared by the ZIP and 7-Zip readers: open by
// file name, walk or search the entries, decompress the current one.
#ifndef VEXO_LIB_UTIL_ARCHIVE_H
#define VEXO_LIB_UTIL_ARCHIVE_H

#include "coretypes.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <ratio>
#include <string>

namespace util {

class archive_file
{
public:
	enum class [[nodiscard]] error : int
	{
		NONE = 0,
		OUT_OF_MEMORY = 1,
		FILE_ERROR = 2,
		BAD_SIGNATURE = 3,
		DECOMPRESS_ERROR = 4,
		FILE_TRUNCATED = 5,
		FILE_CORRUPT = 6,
		UNSUPPORTED = 7,
		BUFFER_TOO_SMALL = 8
	};

	using ptr = std::unique_ptr<archive_file>;

	// Both destroy what result held first (a closed archive goes to its
	// reader's cache); on failure result stays empty.
	static error open_zip(const std::string &filename, ptr &result);
	static error open_7z(const std::string &filename, ptr &result);

	// Destroys every cached ZIP archive, then every cached 7-Zip archive.
	static void cache_clear();

	virtual ~archive_file() { }

	// Each returns -1 when no entry is left; the ZIP reader returns 0 for an
	// entry found, the 7-Zip reader its index.
	virtual int first_file() = 0;
	virtual int next_file() = 0;

	// Searches never return directories.
	virtual int search(std::uint32_t crc) = 0;
	virtual int search(const std::string &filename, bool partialpath) = 0;
	virtual int search(std::uint32_t crc, const std::string &filename, bool partialpath) = 0;

	virtual bool current_is_directory() const = 0;
	virtual const std::string &current_name() const = 0;
	virtual std::uint64_t current_uncompressed_length() const = 0;
	virtual std::chrono::system_clock::time_point current_last_modified() const = 0;
	virtual std::uint32_t current_crc() const = 0;

	// False when the current entry declares more bytes than its stored data
	// could decode to: the length is checked before a buffer is sized by it.
	virtual bool current_length_possible() const = 0;

	// Why the current entry cannot be decompressed, as far as the archive's
	// records tell without reading its data; empty when they tell nothing.
	virtual std::string current_fault() const = 0;

	// buffer must hold at least current_uncompressed_length() bytes.
	virtual error decompress(void *buffer, std::uint32_t length) = 0;
};

// Empties the 7-Zip reader's cache under its own lock; archive_file::
// cache_clear calls it after the ZIP cache's lock is released.
void m7z_file_cache_clear();

// Archive times count 100 ns ticks since 1601-01-01 00:00 UTC.
using ntfs_duration = std::chrono::duration<std::uint64_t, std::ratio<1, 10'000'000> >;

// Where the system clock's epoch lies after 1970-01-01 00:00 UTC, measured
// once at start-up; zero on every host whose clock starts there.
extern const std::chrono::system_clock::duration system_clock_adjustment;

std::chrono::system_clock::time_point system_clock_time_point_from_ntfs_duration(ntfs_duration d);

} // namespace util

#endif // VEXO_LIB_UTIL_ARCHIVE_H
