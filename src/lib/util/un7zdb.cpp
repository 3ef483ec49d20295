// 7-Zip container parsing: signature header, (packed) headers, streams info,
// folders, substreams and the entry list.

#include "un7zdb.h"

#include "osdcore.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace util {

// Evaluates expr once and returns from the enclosing function on anything but OK, so it fits only
// functions that return m7z_result. The do/while wrapper makes it a single statement, which lets
// it stand as the body of an unbraced if or for.
#define M7Z_TRY(expr) \
	do { const m7z_result m7z_try_result = (expr); if (m7z_try_result != m7z_result::OK) return m7z_try_result; } while (false)

namespace {

constexpr u8 SIGNATURE[6] = { '7', 'z', 0xbc, 0xaf, 0x27, 0x1c };
// Pack positions and the offset of the main header are both counted from the end of these 32
// bytes, not from the start of the file.
constexpr std::size_t SIGNATURE_HEADER_SIZE = 32;

// Property ids of the headers
enum : u64
{
	ID_END = 0x00,
	ID_HEADER = 0x01,
	ID_ARCHIVE_PROPERTIES = 0x02,
	ID_ADDITIONAL_STREAMS_INFO = 0x03,
	ID_MAIN_STREAMS_INFO = 0x04,
	ID_FILES_INFO = 0x05,
	ID_PACK_INFO = 0x06,
	ID_UNPACK_INFO = 0x07,
	ID_SUBSTREAMS_INFO = 0x08,
	ID_SIZE = 0x09,
	ID_CRC = 0x0a,
	ID_FOLDER = 0x0b,
	ID_CODERS_UNPACK_SIZE = 0x0c,
	ID_NUM_UNPACK_STREAM = 0x0d,
	ID_EMPTY_STREAM = 0x0e,
	ID_EMPTY_FILE = 0x0f,
	ID_ANTI = 0x10,
	ID_NAME = 0x11,
	ID_CTIME = 0x12,
	ID_ATIME = 0x13,
	ID_MTIME = 0x14,
	ID_WIN_ATTRIBUTES = 0x15,
	ID_COMMENT = 0x16,
	ID_ENCODED_HEADER = 0x17
};

// Limits of one folder; real archives use at most four coders.
constexpr u64 MAX_CODERS = 64;
// Applies to the summed inputs and to the summed outputs of a folder, so the bound maps in
// read_folder stay small and the counts fit in u32.
constexpr u64 MAX_FOLDER_STREAMS = 64;
constexpr int MAX_HEADER_NESTING = 4;

inline u32 get_le32(const u8 *p) noexcept
{
	return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24);
}

inline u64 get_le64(const u8 *p) noexcept
{
	return u64(get_le32(p)) | (u64(get_le32(p + 4)) << 32);
}

u32 crc_of(const u8 *data, std::size_t size) noexcept
{
	// crc32_z takes a size_t length where crc32 takes a uInt, so large blocks need no splitting.
	// The inner call with a null pointer yields the initial CRC value.
	return u32(crc32_z(crc32_z(0, nullptr, 0), data, size));
}

} // anonymous namespace


//============================================================
//  File and look-ahead streams
//============================================================

m7z_result m7z_file_stream::read(void *buffer, std::size_t &size)
{
	if (!m_file)
	{
		osd_printf_error("un7z: called m7z_file_stream::read without file\n");
		size = 0;
		return m7z_result::READ;
	}
	if (!size)
		return m7z_result::OK;

	// The osd_file read takes a 32-bit length, so a larger request is cut down and comes back
	// short. Callers have to loop on the returned size, as read_exact does through look.
	const u32 request = u32(std::min<std::size_t>(size, std::numeric_limits<u32>::max()));
	u32 actual = 0;
	const osd_file::error err = m_file->read(buffer, m_pos, request, actual);
	if (err != osd_file::error::NONE)
	{
		size = 0;
		return m7z_result::READ;
	}
	// A short read still counts as OK. Zero bytes with OK is how the end of the file reaches look
	// and, from there, read_exact.
	size = actual;
	m_pos += actual;
	return m7z_result::OK;
}


// Adding a negative offset as u64 wraps modulo 2^64 and lands where expected: position 100 with
// CUR and -4 gives 96. The new absolute position goes back through offset.
m7z_result m7z_file_stream::seek(s64 &offset, int origin)
{
	switch (origin)
	{
	case int(origin::SET):
		m_pos = u64(offset);
		break;
	case int(origin::CUR):
		m_pos += u64(offset);
		break;
	case int(origin::END):
		m_pos = m_length + u64(offset);
		break;
	default:
		return m7z_result::READ;
	}
	offset = s64(m_pos);
	return m7z_result::OK;
}


// The allocation does not throw. A failure shows up as valid() returning false and as MEM from
// look.
m7z_look_stream::m7z_look_stream(m7z_file_stream &stream) :
	m_stream(stream),
	m_buffer(new (std::nothrow) u8[BUFFER_SIZE])
{
}


m7z_result m7z_look_stream::seek(u64 pos)
{
	// The buffered bytes belong to the old position, so they must go before the stream moves, or
	// the next look would return stale data.
	m_pos = m_size = 0;
	s64 offset = s64(pos);
	return m_stream.seek(offset, int(m7z_file_stream::origin::SET));
}


m7z_result m7z_look_stream::look(const u8 *&data, std::size_t &size)
{
	if (!m_buffer)
		return m7z_result::MEM;
	// The underlying stream is touched only once the buffer is used up. Its own position therefore
	// runs ahead of the reader's by the bytes still buffered.
	if (m_pos >= m_size)
	{
		// Emptied before the read, so a failed refill leaves nothing behind that a later look
		// could hand out.
		m_pos = m_size = 0;
		std::size_t actual = BUFFER_SIZE;
		M7Z_TRY(m_stream.read(m_buffer.get(), actual));
		m_size = actual;
	}
	data = m_buffer.get() + m_pos;
	size = m_size - m_pos;
	return m7z_result::OK;
}


m7z_result m7z_look_stream::read_exact(void *buffer, std::size_t count)
{
	auto *dest = static_cast<u8 *>(buffer);
	// Gathers the request from as many refills as it takes: 20000 bytes from a fresh stream with
	// full refills come as 16384 and then 3616. On INPUT_EOF the front of the destination has
	// already been written.
	while (count)
	{
		const u8 *data;
		std::size_t size;
		M7Z_TRY(look(data, size));
		if (!size)
			return m7z_result::INPUT_EOF;
		const std::size_t chunk = std::min(size, count);
		std::memcpy(dest, data, chunk);
		skip(chunk);
		dest += chunk;
		count -= chunk;
	}
	return m7z_result::OK;
}


//============================================================
//  Block buffer
//============================================================

bool m7z_block_buffer::reserve(std::size_t capacity) noexcept
{
	// Even a request for zero bytes allocates one, because empty() tests the pointer and not the
	// size. A block of length zero can then still count as held.
	capacity = std::max<std::size_t>(capacity, 1);
	if (capacity <= m_capacity)
		return true;
	// On failure realloc leaves the old block alone, and m_data still owns it. On success pointers
	// taken from data() earlier may dangle, so they must be fetched again.
	void *const grown = std::realloc(m_data, capacity);
	if (!grown)
		return false;
	m_data = static_cast<u8 *>(grown);
	m_capacity = capacity;
	return true;
}


void m7z_block_buffer::reset() noexcept
{
	std::free(m_data);
	m_data = nullptr;
	m_size = m_capacity = 0;
}


void m7z_block_buffer::swap(m7z_block_buffer &that) noexcept
{
	std::swap(m_data, that.m_data);
	std::swap(m_size, that.m_size);
	std::swap(m_capacity, that.m_capacity);
}


//============================================================
//  Header reader
//============================================================

// Bounded reads of header bytes: every count read from a header is checked
// against the bytes that remain before anything is sized by it.
class m7z_header_reader
{
public:
	// Borrows the bytes without copying them; the buffer has to outlive the reader. m_pos never
	// passes m_size, which keeps the subtraction in remaining() from wrapping.
	m7z_header_reader(const u8 *data, std::size_t size) noexcept : m_data(data), m_size(size) { }

	std::size_t remaining() const noexcept { return m_size - m_pos; }
	const u8 *current() const noexcept { return m_data + m_pos; }

	m7z_result read_byte(u8 &value) noexcept
	{
		if (m_pos >= m_size)
			return m7z_result::ARCHIVE;
		value = m_data[m_pos++];
		return m7z_result::OK;
	}

	m7z_result read_u32(u32 &value) noexcept
	{
		if (remaining() < 4)
			return m7z_result::ARCHIVE;
		value = get_le32(current());
		m_pos += 4;
		return m7z_result::OK;
	}

	m7z_result read_u64(u64 &value) noexcept
	{
		if (remaining() < 8)
			return m7z_result::ARCHIVE;
		value = get_le64(current());
		m_pos += 8;
		return m7z_result::OK;
	}

	// The variable-length number: the leading one bits of the first byte
	// count the extra bytes, which hold the low part of the value.
	m7z_result read_number(u64 &value) noexcept
	{
		u8 first;
		M7Z_TRY(read_byte(first));
		u8 mask = 0x80;
		value = 0;
		for (int i = 0; i < 8; ++i)
		{
			if (!(first & mask))
			{
				// The bits below the first zero bit are the top of the value. For 0x81 0x2c, the
				// first pass takes 0x2c as the low byte, the second finds the zero bit and adds 1
				// << 8, giving 0x12c = 300.
				const u64 high = first & (mask - 1U);
				value |= high << (8 * i);
				return m7z_result::OK;
			}
			u8 next;
			M7Z_TRY(read_byte(next));
			value |= u64(next) << (8 * i);
			mask >>= 1;
		}
		// Reached only for a first byte of 0xff, where the eight extra bytes make up the whole
		// 64-bit value.
		return m7z_result::OK;
	}

	// A count of items that each take at least one byte of what remains.
	m7z_result read_count(u32 &value, u64 extra = 0) noexcept
	{
		u64 number;
		M7Z_TRY(read_number(number));
		// extra raises the limit for lists whose items may take less than a byte each or are
		// backed by data read earlier.
		if (number > remaining() + extra || number > std::numeric_limits<u32>::max())
			return m7z_result::ARCHIVE;
		value = u32(number);
		return m7z_result::OK;
	}

	m7z_result skip(u64 count) noexcept
	{
		// Compared as u64 before the cast, so a huge count cannot be truncated into a small step
		// where size_t has 32 bits.
		if (count > remaining())
			return m7z_result::ARCHIVE;
		m_pos += std::size_t(count);
		return m7z_result::OK;
	}

	m7z_result skip_data() noexcept
	{
		u64 size;
		M7Z_TRY(read_number(size));
		return skip(size);
	}

	// Skips properties until the one wanted; the end mark before it is an error.
	m7z_result wait_for(u64 wanted) noexcept
	{
		for (;;)
		{
			u64 id;
			M7Z_TRY(read_number(id));
			if (id == wanted)
				return m7z_result::OK;
			if (id == ID_END)
				return m7z_result::ARCHIVE;
			M7Z_TRY(skip_data());
		}
	}

	// count bits, first item in the top bit of each byte
	m7z_result read_bits(u32 count, std::vector<u8> &bits)
	{
		// Rounded up to whole bytes: 10 items take 2 bytes, and item 9 is bit 6 of the second. The
		// result holds one byte per item, 0 or 1, which lets callers tally it with std::count.
		const u64 bytes = (u64(count) + 7) / 8;
		if (bytes > remaining())
			return m7z_result::ARCHIVE;
		bits.assign(count, 0);
		const u8 *const src = current();
		for (u32 i = 0; i < count; ++i)
			bits[i] = (src[i / 8] >> (7 - (i % 8))) & 1;
		m_pos += std::size_t(bytes);
		return m7z_result::OK;
	}

	// The "all defined" byte, or a bit per item.
	m7z_result read_defined(u32 count, std::vector<u8> &defined)
	{
		u8 all;
		M7Z_TRY(read_byte(all));
		if (!all)
			return read_bits(count, defined);
		defined.assign(count, 1);
		return m7z_result::OK;
	}

	m7z_result read_digests(u32 count, std::vector<u8> &defined, std::vector<u32> &crcs)
	{
		M7Z_TRY(read_defined(count, defined));
		// Only defined items have a CRC in the header. For three items with bits 1, 0, 1, two
		// values follow and go to items 0 and 2; item 1 keeps 0.
		const u64 present = u64(std::count(defined.begin(), defined.end(), u8(1)));
		if (present * 4 > remaining())
			return m7z_result::ARCHIVE;
		crcs.assign(count, 0);
		for (u32 i = 0; i < count; ++i)
			if (defined[i])
				M7Z_TRY(read_u32(crcs[i]));
		return m7z_result::OK;
	}

private:
	const u8 *m_data;
	std::size_t m_size;
	std::size_t m_pos = 0;
};


//============================================================
//  Streams info
//============================================================

namespace {

m7z_result read_pack_info(m7z_header_reader &reader, m7z_database::streams &s, u64 file_length)
{
	M7Z_TRY(reader.read_number(s.pack_pos));
	u32 count;
	M7Z_TRY(reader.read_count(count));
	M7Z_TRY(reader.wait_for(ID_SIZE));
	// Safe to size by count, since read_count has already held it to the bytes that remain.
	s.pack_sizes.resize(count);
	for (u64 &size : s.pack_sizes)
		M7Z_TRY(reader.read_number(size));

	for (;;)
	{
		u64 id;
		M7Z_TRY(reader.read_number(id));
		if (id == ID_END)
			break;
		if (id == ID_CRC)
		{
			std::vector<u8> defined;
			std::vector<u32> crcs;
			// Parsed only to move past them; the CRCs of the packed data are not kept.
			M7Z_TRY(reader.read_digests(count, defined, crcs));
			continue;
		}
		M7Z_TRY(reader.skip_data());
	}

	// every pack stream must lie inside the file
	if (file_length < SIGNATURE_HEADER_SIZE || s.pack_pos > file_length - SIGNATURE_HEADER_SIZE)
		return m7z_result::INPUT_EOF;
	// pos never exceeds file_length, so the subtraction in the loop cannot wrap. With a file of
	// 1000 bytes, pack_pos 0 and sizes 600 and 300, the offsets are 32 and 632; a second size of
	// 400 would fail against the 368 bytes left.
	u64 pos = SIGNATURE_HEADER_SIZE + s.pack_pos;
	s.pack_offsets.resize(count);
	for (u32 i = 0; i < count; ++i)
	{
		if (s.pack_sizes[i] > file_length - pos)
			return m7z_result::INPUT_EOF;
		s.pack_offsets[i] = pos;
		pos += s.pack_sizes[i];
	}
	return m7z_result::OK;
}


m7z_result read_folder(m7z_header_reader &reader, m7z_database::streams &s, m7z_database::folder &f)
{
	u64 num_coders;
	M7Z_TRY(reader.read_number(num_coders));
	if (!num_coders)
		return m7z_result::ARCHIVE;
	if (num_coders > MAX_CODERS)
		return m7z_result::UNSUPPORTED;

	// A folder owns no lists. Its coders, binds and packed streams are appended to vectors shared
	// by all folders of this streams object, and it records where its run starts and how long it
	// is.
	f.first_coder = u32(s.coders.size());
	f.num_coders = u32(num_coders);
	u64 total_in = 0, total_out = 0;
	for (u64 i = 0; i < num_coders; ++i)
	{
		u8 flags;
		M7Z_TRY(reader.read_byte(flags));
		if (flags & 0xc0)
			return m7z_result::UNSUPPORTED; // alternative methods or reserved bit
		const unsigned id_size = flags & 0x0f;
		if (id_size > 8)
			return m7z_result::UNSUPPORTED;

		m7z_database::coder c;
		for (unsigned b = 0; b < id_size; ++b)
		{
			u8 byte;
			M7Z_TRY(reader.read_byte(byte));
			// The id is built with its first byte on top, so the bytes 03 01 01 become 0x030101.
			c.method = (c.method << 8) | byte;
		}

		u64 num_in = 1, num_out = 1;
		// Without this flag a coder has one input and one output. The counts are limited one by
		// one before they are summed, so the totals cannot wrap.
		if (flags & 0x10)
		{
			M7Z_TRY(reader.read_number(num_in));
			M7Z_TRY(reader.read_number(num_out));
			if (num_in > MAX_FOLDER_STREAMS || num_out > MAX_FOLDER_STREAMS)
				return m7z_result::UNSUPPORTED;
		}
		c.num_in = u32(num_in);
		c.num_out = u32(num_out);
		total_in += num_in;
		total_out += num_out;
		if (total_in > MAX_FOLDER_STREAMS || total_out > MAX_FOLDER_STREAMS)
			return m7z_result::UNSUPPORTED;

		if (flags & 0x20)
		{
			u64 props_size;
			M7Z_TRY(reader.read_number(props_size));
			// props_size is limited by the remaining bytes first; the second test keeps offsets
			// into the shared props vector within u32.
			if (props_size > reader.remaining() || s.props.size() + props_size > std::numeric_limits<u32>::max())
				return m7z_result::ARCHIVE;
			c.props_offset = u32(s.props.size());
			c.props_size = u32(props_size);
			s.props.insert(s.props.end(), reader.current(), reader.current() + props_size);
			M7Z_TRY(reader.skip(props_size));
		}
		s.coders.push_back(c);
	}

	if (!total_out)
		return m7z_result::ARCHIVE;
	// Every output but one feeds some input. Four coders with 4, 1, 1 and 1 inputs and one output
	// each have 7 inputs and 4 outputs: 3 binds, which leave 4 inputs to be fed from pack streams.
	const u64 num_binds = total_out - 1;
	// At least one input has to stay unbound, otherwise the folder would read nothing from the
	// file.
	if (num_binds >= total_in)
		return m7z_result::ARCHIVE;

	f.first_bind = u32(s.binds.size());
	f.num_binds = u32(num_binds);
	std::vector<u8> in_bound(total_in, 0), out_bound(total_out, 0);
	for (u64 i = 0; i < num_binds; ++i)
	{
		u64 in_index, out_index;
		M7Z_TRY(reader.read_number(in_index));
		M7Z_TRY(reader.read_number(out_index));
		// Refusing an index that is already bound means the binds mark exactly num_binds distinct
		// inputs and outputs. The searches for a free input and for the main output below rely on
		// that to find one.
		if (in_index >= total_in || out_index >= total_out || in_bound[in_index] || out_bound[out_index])
			return m7z_result::ARCHIVE;
		in_bound[in_index] = out_bound[out_index] = 1;
		s.binds.push_back({ u32(in_index), u32(out_index) });
	}

	const u64 num_packed = total_in - num_binds;
	f.first_packed = u32(s.packed_streams.size());
	f.num_packed = u32(num_packed);
	// A single packed stream has no index in the header: it is the one input that no bind feeds.
	if (num_packed == 1)
	{
		const auto free_in = std::find(in_bound.begin(), in_bound.end(), u8(0));
		s.packed_streams.push_back(u32(free_in - in_bound.begin()));
	}
	else
	{
		for (u64 i = 0; i < num_packed; ++i)
		{
			u64 index;
			M7Z_TRY(reader.read_number(index));
			if (index >= total_in)
				return m7z_result::ARCHIVE;
			s.packed_streams.push_back(u32(index));
		}
	}

	// exactly one output is left unbound: the folder's result
	f.main_out = u32(std::find(out_bound.begin(), out_bound.end(), u8(0)) - out_bound.begin());
	f.num_out = u32(total_out);
	return m7z_result::OK;
}


m7z_result read_unpack_info(m7z_header_reader &reader, m7z_database::streams &s)
{
	M7Z_TRY(reader.wait_for(ID_FOLDER));
	u32 count;
	M7Z_TRY(reader.read_count(count));
	u8 external;
	M7Z_TRY(reader.read_byte(external));
	if (external)
		return m7z_result::UNSUPPORTED;

	s.folders.resize(count);
	u32 pack_stream = 0;
	for (m7z_database::folder &f : s.folders)
	{
		M7Z_TRY(read_folder(reader, s, f));
		// Pack streams are dealt out to folders in order. Folders with 1, 4 and 1 packed streams
		// start at 0, 1 and 5. read_streams_info checks later that the pack stream list is long
		// enough.
		f.first_pack_stream = pack_stream;
		pack_stream += f.num_packed;
	}

	M7Z_TRY(reader.wait_for(ID_CODERS_UNPACK_SIZE));
	for (m7z_database::folder &f : s.folders)
	{
		// Each size takes at least one byte, so this rejects a short header before the loop
		// starts.
		if (f.num_out > reader.remaining())
			return m7z_result::ARCHIVE;
		f.first_unpack = u32(s.unpack_sizes.size());
		for (u32 i = 0; i < f.num_out; ++i)
		{
			u64 size;
			M7Z_TRY(reader.read_number(size));
			s.unpack_sizes.push_back(size);
		}
		// Of the sizes of all coder outputs, the one of the unbound output is the size of the
		// decoded folder.
		f.unpack_size = s.unpack_sizes[f.first_unpack + f.main_out];
	}

	for (;;)
	{
		u64 id;
		M7Z_TRY(reader.read_number(id));
		if (id == ID_END)
			return m7z_result::OK;
		if (id == ID_CRC)
		{
			std::vector<u8> defined;
			std::vector<u32> crcs;
			M7Z_TRY(reader.read_digests(count, defined, crcs));
			for (u32 i = 0; i < count; ++i)
			{
				s.folders[i].crc_defined = defined[i];
				s.folders[i].crc = crcs[i];
			}
			continue;
		}
		M7Z_TRY(reader.skip_data());
	}
}


m7z_result read_substreams_info(m7z_header_reader &reader, m7z_database::streams &s)
{
	// Keeps its value past the first loop: it names the property that ended it, and the size and
	// CRC steps below branch on it.
	u64 id;
	// Without a count property each folder keeps its default of one substream.
	u64 total = s.folders.size();
	for (;;)
	{
		M7Z_TRY(reader.read_number(id));
		if (id == ID_NUM_UNPACK_STREAM)
		{
			total = 0;
			for (m7z_database::folder &f : s.folders)
			{
				// every substream but the last of a folder needs a size byte
				u64 count;
				M7Z_TRY(reader.read_number(count));
				if ((count > std::numeric_limits<u32>::max()) || (count > 1 && count - 1 > reader.remaining()))
					return m7z_result::ARCHIVE;
				total += count;
				// Checked per folder so that the vectors sized by total below stay in proportion
				// to the header. A folder may have one substream without a size byte, hence the
				// added folder count.
				if (total > reader.remaining() + s.folders.size())
					return m7z_result::ARCHIVE;
				f.num_substreams = u32(count);
			}
			continue;
		}
		if (id == ID_CRC || id == ID_SIZE || id == ID_END)
			break;
		M7Z_TRY(reader.skip_data());
	}

	s.sub_sizes.clear();
	s.sub_sizes.reserve(total);
	for (const m7z_database::folder &f : s.folders)
	{
		if (!f.num_substreams)
			continue;
		// A folder split into several substreams cannot be laid out without a size list.
		if (f.num_substreams > 1 && id != ID_SIZE)
			return m7z_result::ARCHIVE;
		u64 sum = 0;
		for (u32 j = 1; j < f.num_substreams; ++j)
		{
			u64 size;
			M7Z_TRY(reader.read_number(size));
			// sum never exceeds unpack_size, so the difference cannot wrap.
			if (size > f.unpack_size - sum)
				return m7z_result::ARCHIVE;
			sum += size;
			s.sub_sizes.push_back(size);
		}
		// The last size is not stored but is what remains: a folder of 100 bytes with listed sizes
		// 30 and 50 ends in a substream of 20. The sizes of a folder thus always add up to its
		// unpack size, which extract relies on for its bounds.
		s.sub_sizes.push_back(f.unpack_size - sum);
	}
	if (id == ID_SIZE)
		M7Z_TRY(reader.read_number(id));

	// a lone substream inherits its folder's CRC; the rest are listed here
	s.sub_crc_defined.assign(total, 0);
	s.sub_crcs.assign(total, 0);
	// Number of substreams without an inherited CRC, which is also the length of the digest list
	// that may follow.
	u32 unknown = 0;
	{
		std::size_t index = 0;
		for (const m7z_database::folder &f : s.folders)
		{
			if ((f.num_substreams == 1) && f.crc_defined)
			{
				s.sub_crc_defined[index] = 1;
				s.sub_crcs[index] = f.crc;
			}
			else
			{
				unknown += f.num_substreams;
			}
			index += f.num_substreams;
		}
	}

	for (;;)
	{
		if (id == ID_END)
			return m7z_result::OK;
		if (id == ID_CRC)
		{
			std::vector<u8> defined;
			std::vector<u32> crcs;
			M7Z_TRY(reader.read_digests(unknown, defined, crcs));
			std::size_t index = 0, listed = 0;
			for (const m7z_database::folder &f : s.folders)
			{
				// Must select the same folders as the pass that counted unknown, or listed would
				// drift away from the substreams it describes. index steps over all substreams,
				// listed only over those in the digest list.
				if ((f.num_substreams != 1) || !f.crc_defined)
				{
					for (u32 j = 0; j < f.num_substreams; ++j, ++listed)
					{
						s.sub_crc_defined[index + j] = defined[listed];
						s.sub_crcs[index + j] = crcs[listed];
					}
				}
				index += f.num_substreams;
			}
		}
		else
		{
			M7Z_TRY(reader.skip_data());
		}
		M7Z_TRY(reader.read_number(id));
	}
}


// The three sections are optional but have to come in this order, since id is tested once for
// each. A section out of place ends up at the ID_END test and fails as ARCHIVE.
m7z_result read_streams_info(m7z_header_reader &reader, m7z_database::streams &s, u64 file_length)
{
	u64 id;
	M7Z_TRY(reader.read_number(id));
	if (id == ID_PACK_INFO)
	{
		M7Z_TRY(read_pack_info(reader, s, file_length));
		M7Z_TRY(reader.read_number(id));
	}
	if (id == ID_UNPACK_INFO)
	{
		M7Z_TRY(read_unpack_info(reader, s));
		M7Z_TRY(reader.read_number(id));
	}
	if (id == ID_SUBSTREAMS_INFO)
	{
		M7Z_TRY(read_substreams_info(reader, s));
		M7Z_TRY(reader.read_number(id));
	}
	else
	{
		// With no substreams section each folder is one stream, taking its size and CRC from the
		// folder itself.
		s.sub_sizes.clear();
		s.sub_crc_defined.clear();
		s.sub_crcs.clear();
		for (const m7z_database::folder &f : s.folders)
		{
			s.sub_sizes.push_back(f.unpack_size);
			s.sub_crc_defined.push_back(f.crc_defined);
			s.sub_crcs.push_back(f.crc);
		}
	}
	if (id != ID_END)
		return m7z_result::ARCHIVE;

	// Done last because the pack info may be absent, which leaves pack_sizes empty. After this,
	// indexing pack_sizes through a folder, as folder_packed_size does, stays in range.
	for (const m7z_database::folder &f : s.folders)
		if (u64(f.first_pack_stream) + f.num_packed > s.pack_sizes.size())
			return m7z_result::ARCHIVE;
	return m7z_result::OK;
}

} // anonymous namespace


//============================================================
//  Database
//============================================================

void m7z_database::clear()
{
	// Assigning a fresh object, and shrinking after clear(), is meant to give the memory back and
	// not just drop the elements.
	m_streams = streams();
	m_files.clear();
	m_files.shrink_to_fit();
	m_names.clear();
	m_names.shrink_to_fit();
	m_has_mtimes = false;
}


m7z_result m7z_database::open(m7z_look_stream &in, u64 file_length, bool &header_past_end)
{
	clear();
	header_past_end = false;

	u8 start[SIGNATURE_HEADER_SIZE];
	// A file shorter than 32 bytes is still compared with the signature. Twenty bytes that start
	// with it report INPUT_EOF, while twenty others report NO_ARCHIVE.
	const std::size_t available = std::size_t(std::min<u64>(file_length, SIGNATURE_HEADER_SIZE));
	M7Z_TRY(in.seek(0));
	M7Z_TRY(in.read_exact(start, available));
	if ((available < sizeof(SIGNATURE)) || std::memcmp(start, SIGNATURE, sizeof(SIGNATURE)))
		return m7z_result::NO_ARCHIVE;
	if (available < SIGNATURE_HEADER_SIZE)
		return m7z_result::INPUT_EOF;
	if (start[6] != 0)
		return m7z_result::UNSUPPORTED;
	// This CRC covers the 20 bytes holding the offset, size and CRC of the main header, so those
	// are verified before they are used.
	if (crc_of(start + 12, 20) != get_le32(start + 8))
		return m7z_result::CRC;

	const u64 next_offset = get_le64(start + 12);
	const u64 next_size = get_le64(start + 20);
	const u32 next_crc = get_le32(start + 28);
	if (!next_size)
		return m7z_result::OK; // an archive without entries

	const u64 room = file_length - SIGNATURE_HEADER_SIZE;
	// Two comparisons instead of a sum, because next_offset + next_size could wrap around and
	// appear to fit.
	if ((next_offset > room) || (next_size > room - next_offset))
	{
		header_past_end = true;
		return m7z_result::INPUT_EOF;
	}

	std::vector<u8> header;
	try
	{
		header.resize(std::size_t(next_size));
	}
	catch (const std::bad_alloc &)
	{
		return m7z_result::MEM;
	}
	M7Z_TRY(in.seek(SIGNATURE_HEADER_SIZE + next_offset));
	M7Z_TRY(in.read_exact(header.data(), header.size()));
	if (crc_of(header.data(), header.size()) != next_crc)
		return m7z_result::CRC;

	m7z_result result;
	// The vectors filled while parsing may throw, and the exception is turned into MEM here. Any
	// failure then clears the database, so no half-read entries stay visible.
	try
	{
		result = read_header(in, header.data(), header.size(), file_length);
	}
	catch (const std::bad_alloc &)
	{
		result = m7z_result::MEM;
	}
	if (result != m7z_result::OK)
		clear();
	return result;
}


m7z_result m7z_database::read_header(m7z_look_stream &in, const u8 *data, std::size_t size, u64 file_length)
{
	// a packed header decodes to another header, which may itself be packed
	m7z_block_buffer decoded;
	// Levels 0 to 3 may each unpack a header; one still packed at level 4 is refused, which bounds
	// the loop on nested input.
	for (int level = 0; ; ++level)
	{
		m7z_header_reader probe(data, size);
		u64 id;
		M7Z_TRY(probe.read_number(id));
		if (id == ID_HEADER)
			break;
		if ((id != ID_ENCODED_HEADER) || (level >= MAX_HEADER_NESTING))
			return m7z_result::ARCHIVE;

		streams packed;
		M7Z_TRY(read_streams_info(probe, packed, file_length));
		if (packed.folders.empty())
			return m7z_result::ARCHIVE;
		m7z_block_buffer next;
		M7Z_TRY(m7z_decode_folder(packed, 0, in, next));
		// decoded is declared outside the loop because data points into it and the parsing below
		// still reads from there. The previous level's bytes are released here, after the last use
		// of probe.
		decoded = std::move(next);
		data = decoded.data();
		size = decoded.size();
	}

	m7z_header_reader reader(data, size);
	u64 id;
	M7Z_TRY(reader.read_number(id)); // the header mark checked above
	M7Z_TRY(reader.read_number(id));
	if (id == ID_ARCHIVE_PROPERTIES)
	{
		for (;;)
		{
			u64 type;
			M7Z_TRY(reader.read_number(type));
			if (type == ID_END)
				break;
			M7Z_TRY(reader.skip_data());
		}
		M7Z_TRY(reader.read_number(id));
	}
	if (id == ID_ADDITIONAL_STREAMS_INFO)
	{
		// Read only to get past the section; the result is dropped.
		streams additional;
		M7Z_TRY(read_streams_info(reader, additional, file_length));
		M7Z_TRY(reader.read_number(id));
	}
	if (id == ID_MAIN_STREAMS_INFO)
	{
		M7Z_TRY(read_streams_info(reader, m_streams, file_length));
		M7Z_TRY(reader.read_number(id));
	}
	if (id == ID_FILES_INFO)
	{
		M7Z_TRY(read_files(reader));
		M7Z_TRY(reader.read_number(id));
	}
	if (id != ID_END)
		return m7z_result::ARCHIVE;
	// Has to come last: it needs both the substreams from the streams info and the has_stream
	// flags set by read_files.
	return fill_files();
}


m7z_result m7z_database::read_files(m7z_header_reader &reader)
{
	u32 count;
	// Entries with data are covered by the substreams already read, and those without by a bit
	// each in the empty-stream property, eight to a byte. The limit allows for both.
	M7Z_TRY(reader.read_count(count, 8 * u64(reader.remaining()) + m_streams.sub_sizes.size()));
	m_files.resize(count);
	for (file &f : m_files)
		f.has_stream = true;

	std::vector<u8> empty_stream, empty_file;
	u32 num_empty = 0;
	for (;;)
	{
		u64 type;
		M7Z_TRY(reader.read_number(type));
		if (type == ID_END)
			break;
		u64 size;
		M7Z_TRY(reader.read_number(size));
		if (size > reader.remaining())
			return m7z_result::ARCHIVE;
		// Each property gets its own reader and the outer one moves past it at once. A case can
		// neither read beyond its property nor leave the outer reader in the wrong place.
		m7z_header_reader prop(reader.current(), std::size_t(size));
		M7Z_TRY(reader.skip(size));

		switch (type)
		{
		case ID_EMPTY_STREAM:
			M7Z_TRY(prop.read_bits(count, empty_stream));
			num_empty = u32(std::count(empty_stream.begin(), empty_stream.end(), u8(1)));
			// Without an empty-file property all entries lacking a stream count as directories.
			empty_file.assign(num_empty, 0);
			break;

		case ID_EMPTY_FILE:
			// One bit per entry without a stream, not per entry, so the empty-stream property has
			// to come first to set num_empty.
			M7Z_TRY(prop.read_bits(num_empty, empty_file));
			break;

		case ID_NAME:
			{
				u8 external;
				M7Z_TRY(prop.read_byte(external));
				if (external)
					return m7z_result::UNSUPPORTED;
				if (prop.remaining() & 1)
					return m7z_result::ARCHIVE;
				const std::size_t units = prop.remaining() / 2;
				const u8 *const src = prop.current();
				m_names.resize(units);
				for (std::size_t i = 0; i < units; ++i)
					m_names[i] = char16_t(src[2 * i] | (src[2 * i + 1] << 8));
				std::size_t pos = 0;
				for (file &f : m_files)
				{
					// Names lie back to back, each ended by a zero unit. For a, b, 0, c, 0 the
					// entries get offset 0 with length 3 and offset 3 with length 2. A list that
					// runs out before the last entry is an error.
					const std::size_t start = pos;
					while ((pos < units) && m_names[pos])
						++pos;
					if (pos >= units)
						return m7z_result::ARCHIVE;
					++pos;
					f.name_offset = u32(start);
					f.name_length = u32(pos - start);
				}
			}
			break;

		case ID_MTIME:
		case ID_WIN_ATTRIBUTES:
			{
				std::vector<u8> defined;
				M7Z_TRY(prop.read_defined(count, defined));
				u8 external;
				M7Z_TRY(prop.read_byte(external));
				if (external)
					return m7z_result::UNSUPPORTED;
				const bool times = type == ID_MTIME;
				const u64 present = u64(std::count(defined.begin(), defined.end(), u8(1)));
				// Only defined items have a value, 8 bytes for a time or 4 for attributes, so the
				// present ones are counted and not all entries.
				if (present * (times ? 8 : 4) > prop.remaining())
					return m7z_result::ARCHIVE;
				for (u32 i = 0; i < count; ++i)
				{
					if (!defined[i])
						continue;
					file &f = m_files[i];
					if (times)
					{
						M7Z_TRY(prop.read_u64(f.mtime));
						f.mtime_defined = true;
						m_has_mtimes = true;
					}
					else
					{
						M7Z_TRY(prop.read_u32(f.attrib));
						f.attrib_defined = true;
					}
				}
			}
			break;

		default:
			// anti items, other times, padding and whatever newer writers add
			break;
		}
	}

	// Counts entries without a stream, to match the numbering of empty_file. With empty_stream 0,
	// 1, 1 and empty_file 1, 0, entry 1 is an empty file and entry 2 a directory.
	u32 empty_index = 0;
	for (u32 i = 0; i < count; ++i)
	{
		if (empty_stream.empty() || !empty_stream[i])
			continue;
		file &f = m_files[i];
		f.has_stream = false;
		f.is_dir = !empty_file[empty_index++];
	}
	return m7z_result::OK;
}


m7z_result m7z_database::fill_files()
{
	const std::vector<folder> &folders = m_streams.folders;
	// Running totals give the first substream of each folder: counts of 2, 0 and 3 give 0, 2, 2,
	// 5.
	std::vector<std::size_t> first_sub(folders.size() + 1, 0);
	for (std::size_t i = 0; i < folders.size(); ++i)
		first_sub[i + 1] = first_sub[i] + folders[i].num_substreams;

	// Entries with a stream take the substreams in order. With counts 2, 0 and 3, the first two
	// come from folder 0, the third skips folder 1 and becomes substream 2 + 0 in folder 2, at
	// offset 0.
	u32 folder_index = 0;
	u32 in_folder = 0;
	u64 offset = 0;
	for (file &f : m_files)
	{
		if (!f.has_stream)
			continue;
		if (!in_folder)
		{
			while ((folder_index < folders.size()) && !folders[folder_index].num_substreams)
				++folder_index;
			// More entries with data than substreams is an error; substreams left over at the end
			// are accepted.
			if (folder_index >= folders.size())
				return m7z_result::ARCHIVE;
			offset = 0;
		}
		const std::size_t sub = first_sub[folder_index] + in_folder;
		f.folder = folder_index;
		f.offset = offset;
		f.size = m_streams.sub_sizes[sub];
		f.crc_defined = m_streams.sub_crc_defined[sub];
		f.crc = m_streams.sub_crcs[sub];
		offset += f.size;
		if (++in_folder >= folders[folder_index].num_substreams)
		{
			++folder_index;
			in_folder = 0;
		}
	}
	return m7z_result::OK;
}


std::size_t m7z_database::file_name_utf16(u32 index, char16_t *dest) const
{
	if (index >= m_files.size())
		return 0;
	const file &f = m_files[index];
	// A missing name is returned as an empty string, so dest needs room for one unit even then.
	if (!f.name_length)
	{
		if (dest)
			dest[0] = 0;
		return 1;
	}
	if (dest)
		std::copy_n(m_names.begin() + f.name_offset, f.name_length, dest);
	return f.name_length;
}


// Sizes were checked against the file at open, so the sum cannot wrap.
u64 m7z_database::folder_packed_size(u32 index) const noexcept
{
	const folder &f = m_streams.folders[index];
	u64 total = 0;
	for (u32 i = 0; i < f.num_packed; ++i)
		total += m_streams.pack_sizes[f.first_pack_stream + i];
	return total;
}

std::optional<u64> m7z_database::folder_unsupported_method(u32 index) const
{
	return m7z_folder_unsupported_method(m_streams, index);
}

// out and block_index belong together and are kept by the caller between calls. Extracting the
// entries of one folder in a row then decodes it only once.
m7z_result m7z_database::extract(m7z_look_stream &in, u32 file_index, u32 &block_index, m7z_block_buffer &out, std::size_t &offset, std::size_t &size) const
{
	if (file_index >= m_files.size())
		return m7z_result::PARAM;
	const file &f = m_files[file_index];
	offset = size = 0;
	// Directories and empty files never got a folder in fill_files. They succeed with size 0 and
	// leave the held block in place.
	if (f.folder == NO_FOLDER)
		return m7z_result::OK;

	if (out.empty() || (block_index != f.folder))
	{
		out.reset();
		// Set before decoding, which does no harm on failure: out is reset then, and the test
		// above looks at out.empty() before it trusts the index.
		block_index = f.folder;
		const m7z_result result = m7z_decode_folder(m_streams, f.folder, in, out);
		if (result != m7z_result::OK)
		{
			out.reset();
			return result;
		}
	}

	// The range lies inside the folder's unpack size, because fill_files adds up offsets from
	// sizes that sum to it.
	offset = std::size_t(f.offset);
	size = std::size_t(f.size);
	// A mismatch affects this entry alone. The block stays held, with offset and size set, and
	// other entries of the folder can still be taken from it.
	if (f.crc_defined && (crc_of(out.data() + offset, size) != f.crc))
		return m7z_result::CRC;
	return m7z_result::OK;
}

} // namespace util
