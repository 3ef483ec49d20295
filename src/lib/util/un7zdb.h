// The 7-Zip container: the file stream the reader works through, the archive
// database parsed from the headers, and decoding of one folder (solid block).
#ifndef VEXO_LIB_UTIL_UN7ZDB_H
#define VEXO_LIB_UTIL_UN7ZDB_H

#include "coretypes.h"
#include "osdfile.h"

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace util {

// Result codes of the container layer; the numbers appear in messages.
enum class m7z_result : int
{
	OK = 0,
	DATA = 1,
	MEM = 2,
	CRC = 3,
	UNSUPPORTED = 4,
	PARAM = 5,
	INPUT_EOF = 6,
	OUTPUT_EOF = 7,
	READ = 8,
	WRITE = 9,
	PROGRESS = 10,
	FAIL = 11,
	THREAD = 12,
	ARCHIVE = 16,
	NO_ARCHIVE = 17
};


// Seekable input over the archive's osd_file; positional reads only.
class m7z_file_stream
{
public:
	enum class origin : int
	{
		SET = 0,
		CUR = 1,
		END = 2
	};

	// size is the request in, the count read out.
	m7z_result read(void *buffer, std::size_t &size);
	m7z_result seek(s64 &offset, int origin);

	u64 m_pos = 0;
	u64 m_length = 0;
	osd_file::ptr m_file;
};


// Look-ahead reader over a file stream with its own 16 KiB buffer.
class m7z_look_stream
{
public:
	static constexpr std::size_t BUFFER_SIZE = 16384;

	explicit m7z_look_stream(m7z_file_stream &stream);

	bool valid() const noexcept { return bool(m_buffer); }

	// Drops the look-ahead and moves the stream.
	m7z_result seek(u64 pos);

	// Buffered bytes at the current position, refilling when empty; size 0
	// at the end of the file.
	m7z_result look(const u8 *&data, std::size_t &size);
	void skip(std::size_t count) noexcept { m_pos += count; }

	// Exactly count bytes or INPUT_EOF.
	m7z_result read_exact(void *buffer, std::size_t count);

private:
	m7z_file_stream &m_stream;
	std::unique_ptr<u8 []> m_buffer;
	std::size_t m_pos = 0;
	std::size_t m_size = 0;
};


// A decoded folder: malloc-owned so that it can grow while decoding.
class m7z_block_buffer
{
public:
	m7z_block_buffer() = default;
	m7z_block_buffer(const m7z_block_buffer &) = delete;
	m7z_block_buffer &operator=(const m7z_block_buffer &) = delete;
	m7z_block_buffer(m7z_block_buffer &&that) noexcept { swap(that); }
	m7z_block_buffer &operator=(m7z_block_buffer &&that) noexcept { reset(); swap(that); return *this; }
	~m7z_block_buffer() { reset(); }

	u8 *data() noexcept { return m_data; }
	const u8 *data() const noexcept { return m_data; }
	std::size_t size() const noexcept { return m_size; }
	std::size_t capacity() const noexcept { return m_capacity; }
	bool empty() const noexcept { return !m_data; }

	void set_size(std::size_t size) noexcept { m_size = size; }
	bool reserve(std::size_t capacity) noexcept;
	void reset() noexcept;
	void swap(m7z_block_buffer &that) noexcept;

private:
	u8 *m_data = nullptr;
	std::size_t m_size = 0;
	std::size_t m_capacity = 0;
};


class m7z_header_reader;

// The archive database: pack streams, folders with their coders, and the
// entries with their names, sizes, CRCs, attributes and times.
class m7z_database
{
public:
	static constexpr u32 NO_FOLDER = ~u32(0);

	struct coder
	{
		u64 method = 0;
		u32 num_in = 0;
		u32 num_out = 0;
		u32 props_offset = 0;       // into m_props
		u32 props_size = 0;
	};

	struct bind_pair
	{
		u32 in_index = 0;
		u32 out_index = 0;
	};

	struct folder
	{
		u32 first_coder = 0;
		u32 num_coders = 0;
		u32 first_bind = 0;
		u32 num_binds = 0;
		u32 first_packed = 0;       // into m_packed_streams
		u32 num_packed = 0;
		u32 first_pack_stream = 0;  // global pack stream index
		u32 first_unpack = 0;       // into m_unpack_sizes, one per out stream
		u32 num_out = 0;
		u32 main_out = 0;
		u32 num_substreams = 1;
		bool crc_defined = false;
		u32 crc = 0;
		u64 unpack_size = 0;
	};

	// One level of streams info; the packed header has its own.
	struct streams
	{
		u64 pack_pos = 0;
		std::vector<u64> pack_sizes;
		std::vector<u64> pack_offsets;  // absolute file positions
		std::vector<coder> coders;
		std::vector<bind_pair> binds;
		std::vector<u32> packed_streams;
		std::vector<u64> unpack_sizes;
		std::vector<folder> folders;
		std::vector<u8> props;
		std::vector<u64> sub_sizes;
		std::vector<u8> sub_crc_defined;
		std::vector<u32> sub_crcs;
	};

	struct file
	{
		u64 offset = 0;             // within the folder's output
		u64 size = 0;
		u64 mtime = 0;              // 100 ns ticks since 1601
		u32 folder = NO_FOLDER;
		u32 crc = 0;
		u32 attrib = 0;
		u32 name_offset = 0;        // into m_names, UTF-16 units
		u32 name_length = 0;        // terminator included; 0 without names
		bool has_stream = false;
		bool is_dir = false;
		bool crc_defined = false;
		bool mtime_defined = false;
		bool attrib_defined = false;
	};

	m7z_database() = default;
	m7z_database(const m7z_database &) = delete;
	m7z_database &operator=(const m7z_database &) = delete;

	void clear();

	// Reads and checks both headers. header_past_end is set when the file
	// ends before the header it announces (as in the first volume of a set).
	m7z_result open(m7z_look_stream &in, u64 file_length, bool &header_past_end);

	u32 file_count() const noexcept { return u32(m_files.size()); }
	const file &entry(u32 index) const noexcept { return m_files[index]; }
	bool has_mtimes() const noexcept { return m_has_mtimes; }
	u64 folder_packed_size(u32 index) const noexcept;
	// the method of the folder's first coder the decoder cannot run
	std::optional<u64> folder_unsupported_method(u32 index) const;

	// Copies the name with its terminator into dest when it is not null;
	// returns the length in units, terminator included (1 for no name).
	std::size_t file_name_utf16(u32 index, char16_t *dest) const;

	// Decodes the folder holding the entry into out unless block_index
	// already names the folder held there, then checks the entry's CRC.
	m7z_result extract(m7z_look_stream &in, u32 file_index, u32 &block_index, m7z_block_buffer &out, std::size_t &offset, std::size_t &size) const;

private:
	m7z_result read_header(m7z_look_stream &in, const u8 *data, std::size_t size, u64 file_length);
	m7z_result read_files(m7z_header_reader &reader);
	m7z_result fill_files();

	streams m_streams;
	std::vector<file> m_files;
	std::vector<char16_t> m_names;
	bool m_has_mtimes = false;
};

// Decodes folder_index of streams into out (sized to the folder's unpack
// size) and checks the folder CRC when one is stored.
m7z_result m7z_decode_folder(const m7z_database::streams &streams, u32 folder_index, m7z_look_stream &in, m7z_block_buffer &out);
std::optional<u64> m7z_folder_unsupported_method(const m7z_database::streams &streams, u32 folder_index);

} // namespace util

#endif // VEXO_LIB_UTIL_UN7ZDB_H
