// The memory view.
#include "dvmemory.h"

#include "debugcpu.h"
#include "debugger.h"

#include "device/device.h"
#include "device/dimemory.h"
#include "emucore.h"
#include "machine/machine.h"
#include "machine/save.h"

#include "strformat.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// the natural chunk sizes, 1, 2, 4 or 8 bytes: anything else rounds down
u8 chunk_size(unsigned bytes)
{
	// For example 3 gives 2 and 7 gives 4. Zero gives 1, so a size from here can be used as a
	// divisor.
	return (bytes >= 8) ? 8 : (bytes >= 4) ? 4 : (bytes >= 2) ? 2 : 1;
}

// a 32-bit chunk as single precision, a 64-bit one as double precision
std::string float_text(int format, u64 chunkdata)
{
	if (format == 9)
	{
		// Narrowing to 32 bits first takes the low half on hosts of either byte order; copying
		// straight from the 64-bit variable would take the high half on a big-endian one. The
		// memcpy reinterprets the bits without an aliasing violation.
		u32 const bits = u32(chunkdata);
		float single;
		std::memcpy(&single, &bits, sizeof(single));
		return util::string_format("%.8g", double(single));
	}
	// Reached for format 10: view_update handles format 11 on its own path and does not call this
	// for the hexadecimal formats.
	double dbl;
	std::memcpy(&dbl, &chunkdata, sizeof(dbl));
	return util::string_format("%.24g", dbl);
}

} // anonymous namespace

// Per data format, the columns of one chunk: bit 7 marks a blank, bits 0-6
// the shift of the digit shown there (or that a click on the blank picks).
const debug_view_memory::memory_view_pos debug_view_memory::s_memory_pos_table[12] =
{
	/* 0 */ { 0, { 0 } },
	/* 1 */ { 3, { 0x04, 0x00, 0x80 } },
	/* 2 */ { 6, { 0x8c, 0x0c, 0x08, 0x04, 0x00, 0x80 } },
	/* 3 */ { 0, { 0 } },
	/* 4 */ { 12, { 0x9c, 0x9c, 0x1c, 0x18, 0x14, 0x10, 0x0c, 0x08, 0x04, 0x00, 0x80, 0x80 } },
	/* 5 */ { 0, { 0 } },
	/* 6 */ { 0, { 0 } },
	/* 7 */ { 0, { 0 } },
	/* 8 */ { 24, { 0xbc, 0xbc, 0xbc, 0xbc, 0x3c, 0x38, 0x34, 0x30, 0x2c, 0x28, 0x24, 0x20, 0x1c, 0x18, 0x14, 0x10, 0x0c, 0x08, 0x04, 0x00, 0x80, 0x80, 0x80, 0x80 } },
	/* 9 */ { 16, { 0 } },
	/* 10 */ { 32, { 0 } },
	/* 11 */ { 32, { 0 } }
};


//**************************************************************************
//  SOURCES
//**************************************************************************

// a space narrower than a byte still shows whole bytes
debug_view_memory_source::debug_view_memory_source(std::string &&name, address_space &space)
	: debug_view_source(std::move(name), &space.device())
	, m_space(&space)
	, m_memintf(dynamic_cast<device_memory_interface *>(&space.device()))
	, m_endianness(space.endianness())
	, m_prefsize(chunk_size(unsigned(space.data_width()) / 8))
{
}

// A region is one block, so the stride can stay 0: an offset in range divided by the block length
// gives block 0. The XOR mask reverses the bytes within a unit of a big-endian region; with a
// width of 4, offset 1 reads byte 1 ^ 3 = 2.
debug_view_memory_source::debug_view_memory_source(std::string &&name, memory_region &region)
	: debug_view_source(std::move(name))
	, m_base(region.base())
	, m_blocklength(region.bytes())
	, m_numblocks(1)
	, m_offsetxor((region.endianness() == ENDIANNESS_BIG) ? (region.bytewidth() - 1) : 0)
	, m_endianness(region.endianness())
	, m_prefsize(chunk_size(region.bytewidth()))
{
}

// Lengths and strides arrive in elements and are stored in bytes. With 2-byte elements, 8 per
// block and a stride of 10, a block is 16 bytes and starts 20 bytes after the one before, so
// offset 17 is block 1, byte 1, at base + 21. The endianness keeps its little-endian default.
debug_view_memory_source::debug_view_memory_source(std::string &&name, void *base, int element_size, int num_elements, int num_blocks, int block_stride)
	: debug_view_source(std::move(name))
	, m_base(static_cast<u8 *>(base))
	, m_blocklength(u32(element_size) * u32(num_elements))
	, m_numblocks(u32(num_blocks))
	, m_blockstride(u32(element_size) * u32(block_stride))
	, m_prefsize(chunk_size(unsigned(element_size)))
{
}


//**************************************************************************
//  VIEW
//**************************************************************************

debug_view_memory::debug_view_memory(running_machine &machine, debug_view_osd_update_func osdupdate, void *osdprivate)
	: debug_view(machine, VIEW_TYPE_MEMORY, osdupdate, osdprivate)
	, m_expression(machine)
{
	// Enumeration also selects the first source. The other methods cast and dereference m_source
	// without a test, so a view with an empty list must not come into being.
	enumerate_sources();
	if (m_source_list.empty())
		throw std::bad_alloc();
	m_supports_cursor = true;
}

debug_view_memory::~debug_view_memory() = default;

// spaces, then regions, then the saved items sorted by name
void debug_view_memory::enumerate_sources()
{
	m_source_list.clear();
	save_manager &save = machine().save();
	// The clamp matters because a negative count converted to size_t would become a huge
	// reservation and throw. The number is only a hint; spaces and regions may push the list past
	// it.
	m_source_list.reserve(std::size_t(std::max(save.registration_count(), 0)));

	for (device_memory_interface &memintf : device_interface_iterator<device_memory_interface>(machine().root_device()))
	{
		for (int spacenum = 0; spacenum < memintf.max_space_count(); ++spacenum)
		{
			// Space numbers may have gaps, so each one is tested before its space is fetched.
			if (!memintf.has_space(spacenum))
				continue;
			address_space &space = memintf.space(spacenum);
			device_t &device = memintf.device();
			// Plain new is used because the source constructors are private: the friendship covers
			// this class, not std::make_unique.
			m_source_list.push_back(std::unique_ptr<const debug_view_source>(new debug_view_memory_source(
					util::string_format("%s '%s' %s space memory", device.name(), device.tag(), space.name()), space)));
		}
	}

	for (const auto &region : machine().memory().regions())
	{
		m_source_list.push_back(std::unique_ptr<const debug_view_source>(new debug_view_memory_source(
				util::string_format("Region '%s'", region.second->name()), *region.second)));
	}

	// Remembers where the saved items begin, so that the sort below leaves the spaces and regions
	// ahead of them in their own order.
	std::size_t const saved = m_source_list.size();
	for (int item = 0; item < save.registration_count(); ++item)
	{
		void *base;
		u32 valsize, valcount, blockcount, stride;
		const char *const name = save.indexed_item(item, base, valsize, valcount, blockcount, stride);
		// Entries without a name, and those whose name starts with "timer/", are left out of the
		// list.
		if (!name || !std::strncmp(name, "timer/", 6))
			continue;
		m_source_list.push_back(std::unique_ptr<const debug_view_source>(new debug_view_memory_source(
				name, base, int(valsize), int(valcount), int(blockcount), int(stride))));
	}
	// strcmp orders by byte value, so in ASCII upper-case names come before lower-case ones.
	std::sort(m_source_list.begin() + saved, m_source_list.end(),
			[] (const auto &a, const auto &b) { return std::strcmp(a->name(), b->name()) < 0; });

	// Chosen after the sort, since with no spaces or regions the sort decides which item is at the
	// front.
	if (!m_source_list.empty())
		set_source(*m_source_list.front());
}

// The address shift relates bytes to address units. With a shift of 3 a byte spans 8 units, so
// byte 2 becomes unit 16; with -1 a unit holds 2 bytes, so bytes 6 and 7 both become unit 3.
// Sources without a space count in bytes and pass through unchanged.
offs_t debug_view_memory::to_units(offs_t bytes) const
{
	const address_space *const space = static_cast<const debug_view_memory_source &>(*m_source).space();
	if (!space)
		return bytes;
	int const shift = space->addr_shift();
	return (shift > 0) ? (bytes << shift) : (bytes >> -shift);
}

// Gives the first byte of a unit when units are wider than a byte: with a shift of -1, unit 3
// becomes byte 6. Going to units and back therefore rounds a byte address down to its unit.
offs_t debug_view_memory::to_bytes(offs_t units) const
{
	const address_space *const space = static_cast<const debug_view_memory_source &>(*m_source).space();
	if (!space)
		return units;
	int const shift = space->addr_shift();
	return (shift < 0) ? (units << -shift) : (units >> shift);
}

void debug_view_memory::view_notify(debug_view_notification type)
{
	if (type == VIEW_NOTIFY_CURSOR)
	{
		// The round trip through a memory position snaps the cursor to a digit. In format 1 the
		// blank third column carries shift 0, so a cursor there moves back to the low digit.
		set_cursor_pos(get_cursor_pos(m_cursor));
	}
	else if (type == VIEW_NOTIFY_SOURCE)
	{
		const auto &source = static_cast<const debug_view_memory_source &>(*m_source);
		// Keeps the row about as long as before: 16 one-byte chunks become 4 four-byte ones. It
		// has to run before m_bytes_per_chunk is overwritten, and the floor of 1 keeps later
		// divisions by the row length valid.
		m_chunks_per_row = std::max<u32>(m_bytes_per_chunk * m_chunks_per_row / source.m_prefsize, 1);
		m_bytes_per_chunk = source.m_prefsize;
		m_data_format = source.m_prefsize;
		m_steps_per_chunk = u8(to_units(m_bytes_per_chunk));
		// The format has just gone back to a hexadecimal one, so the cursor and editing that a
		// floating-point format switches off are restored.
		m_supports_cursor = true;
		m_edit_enabled = true;

		// Names in the expression resolve against the device's own symbols when it has debug
		// state, otherwise against the global table.
		device_debug *const debug = source.m_space ? source.m_space->device().debug() : nullptr;
		m_expression.set_context(debug ? &debug->symtable() : &machine().debugger()->cpu().global_symtable());
	}
}

// Moves the view to the expression's address when the expression is dirty, and tells view_update
// whether the layout must be rebuilt. The pending flag is consumed here, so one request causes one
// rebuild.
bool debug_view_memory::needs_recompute()
{
	bool recompute = m_recompute;
	if (m_expression.dirty())
	{
		const auto &source = static_cast<const debug_view_memory_source &>(*m_source);
		m_expression.recompute();
		offs_t resultbyte = offs_t(m_expression.value());
		if (source.m_space)
			resultbyte = to_bytes(resultbyte & (m_no_translation ? source.m_space->addrmask() : source.m_space->logaddrmask()));

		// Rows are shifted so that the address starts one. With 16-byte rows, 0x1234 gives offset
		// 4 and row 0x123, and 0x123 * 16 + 4 is 0x1234 again. The offset must be set before
		// set_cursor_pos, which subtracts it.
		m_byte_offset = resultbyte % m_bytes_per_row;
		m_topleft.y = s32(std::min<s64>(resultbyte / m_bytes_per_row, std::max<s64>(s64(m_total.y) - 1, 0)));
		set_cursor_pos(cursor_pos(resultbyte, u8(m_bytes_per_chunk * 8 - 4)));
		recompute = true;
	}
	m_recompute = false;
	return recompute;
}

void debug_view_memory::recompute()
{
	const auto &source = static_cast<const debug_view_memory_source &>(*m_source);
	// Read before the sections move, because the same screen column may mean another address
	// afterwards. The last statement puts the cursor back on this position.
	cursor_pos const pos = get_cursor_pos(m_cursor);

	u64 maxbyte;
	int addrchars;
	if (source.m_space)
	{
		address_space &space = *source.m_space;
		m_maxaddr = m_no_translation ? space.addrmask() : space.logaddrmask();
		int const shift = space.addr_shift();
		// Worked out in 64 bits, as the last byte can lie beyond 32. With a mask of 0xffff, a
		// shift of -1 gives 0x1ffff and a shift of 3 gives 0x1fff.
		maxbyte = (shift < 0) ? ((u64(m_maxaddr) << -shift) | ((u64(1) << -shift) - 1)) : (u64(m_maxaddr) >> shift);
		addrchars = m_no_translation ? space.addrchars() : space.logaddrchars();
	}
	else
	{
		m_maxaddr = source.m_blocklength * source.m_numblocks - 1;
		maxbyte = m_maxaddr;
		addrchars = int(util::string_format("%X", m_maxaddr).size());
	}

	// Builds a format string for view_update to use with each row's address. Six digits get two
	// spaces, after the number in reverse view and before it otherwise, which fills eight columns
	// either way.
	if (m_reverse_view)
		m_addrformat = util::string_format("%%0%dX%*s", addrchars, 8 - addrchars, "");
	else
		m_addrformat = util::string_format("%*s%%0%dX", 8 - addrchars, "", addrchars);

	// every row needs a number the view can show, the last one included: on
	// a space of 2^32 bytes a row holds at least three
	u64 const least_row_bytes = (maxbyte + 0x7ffffffd) / 0x7ffffffe;
	// Rounds the least row length up to whole chunks and raises the count only if it is too small.
	// When three bytes are needed, 1-byte chunks need 3 per row, 2-byte chunks 2 and 8-byte chunks
	// 1.
	m_chunks_per_row = std::max<u32>(m_chunks_per_row, u32((least_row_bytes + m_bytes_per_chunk - 1) / m_bytes_per_chunk));
	m_bytes_per_row = m_bytes_per_chunk * m_chunks_per_row;

	m_expression.recompute();
	// Taken again because the row length may have just changed, and the offset is a remainder of
	// it.
	m_byte_offset = to_bytes(offs_t(m_expression.value())) % m_bytes_per_row;

	// Each width includes a blank column at either side of the contents. Hexadecimal spacing is 3
	// columns per byte in each format (3, 6, 12 and 24), while floating-point spacing is fixed per
	// chunk and must come from the table. A hidden text column has width 0.
	m_section[0].m_width = 10;
	if (m_data_format > 8)
		m_section[1].m_width = s32(s_memory_pos_table[m_data_format].m_spacing * m_chunks_per_row) + 2;
	else
		m_section[1].m_width = s32(3 * m_bytes_per_row) + 2;
	m_section[2].m_width = m_ascii_view ? s32(m_bytes_per_row) + 2 : 0;
	if (!m_reverse_view)
	{
		m_section[0].m_pos = 0;
		m_section[1].m_pos = m_section[0].m_pos + m_section[0].m_width;
		m_section[2].m_pos = m_section[1].m_pos + m_section[1].m_width;
	}
	else
	{
		m_section[2].m_pos = 0;
		m_section[1].m_pos = m_section[2].m_pos + m_section[2].m_width;
		m_section[0].m_pos = m_section[1].m_pos + m_section[1].m_width;
	}
	m_total.x = m_section[1].m_width + m_section[2].m_width + 10;
	// Rounds up so a partly filled last row is counted. With a last byte of 0xff, 16-byte rows and
	// offset 4, (255 + 16 - 4) / 16 gives 16 rows for 252 bytes. The limit keeps the count within
	// s32.
	m_total.y = s32(std::min<u64>((maxbyte + m_bytes_per_row - m_byte_offset) / m_bytes_per_row, 0x7fffffff));

	set_cursor_pos(pos);
}

void debug_view_memory::view_update()
{
	// Setters only raise flags; the layout is rebuilt here, before anything is drawn, so the loops
	// below can rely on section positions and the row length.
	if (needs_recompute())
		recompute();

	const memory_view_pos &posdata = s_memory_pos_table[m_data_format];
	std::string text;
	for (s32 row = 0; row < m_visible.y; ++row)
	{
		debug_view_char *const dest = &m_viewdata[std::size_t(row) * std::size_t(m_visible.x)];
		s32 const effrow = m_topleft.y + row;
		// characters only: the attributes stay as the clearing set them
		auto const put = [this, dest] (s32 column, char ch)
		{
			s32 const col = column - m_topleft.x;
			if ((col >= 0) && (col < m_visible.x))
				dest[col].byte = u8(ch);
		};

		// Fills the whole visible row first, since the later steps write only the cells they have
		// characters for. Rows outside the data end up as blanks with their attributes.
		for (s32 col = 0; col < m_visible.x; ++col)
		{
			s32 const effcol = m_topleft.x + col;
			bool const data = (effcol >= m_section[1].m_pos) && (effcol < m_section[1].m_pos + m_section[1].m_width);
			dest[col].byte = ' ';
			dest[col].attrib = data ? VIEW_ATTR_PLAIN : VIEW_ATTR_ANCILLARY;
			if (data && m_cursor_visible && (effrow == m_cursor.y) && (effcol == m_cursor.x))
				dest[col].attrib |= VIEW_ATTR_SELECTED;
		}
		if ((effrow < 0) || (effrow >= m_total.y))
			continue;

		offs_t const addrbyte = offs_t(effrow) * m_bytes_per_row + m_byte_offset;
		offs_t const address = to_units(addrbyte);

		std::string const addrtext = util::string_format(m_addrformat, address).substr(0, 19);
		for (s32 ch = 0; (ch < s32(addrtext.size())) && (ch < m_section[0].m_width - 1); ++ch)
			put(m_section[0].m_pos + 1 + ch, addrtext[ch]);

		// Collects the row's characters by memory order while the chunks are read, so that the
		// text column needs no second pass over memory.
		text.assign(std::size_t(m_bytes_per_row), ' ');
		auto const put_text = [&text] (std::size_t at, u64 value, bool mapped)
		{
			// Chunk values arrive shifted but not cut to a byte. The mask does that, and also
			// keeps the argument of isprint in the range it accepts.
			if (at < text.size())
				text[at] = (mapped && std::isprint(int(value & 0xff))) ? char(value & 0xff) : '.';
		};
		for (u32 chunknum = 0; chunknum < m_chunks_per_row; ++chunknum)
		{
			// chunknum follows memory and chunkindex the screen. Reverse view mirrors the chunks,
			// with chunk 0 at the right, but leaves the digits inside a chunk and the text column
			// in their usual order.
			u32 const chunkindex = m_reverse_view ? (m_chunks_per_row - 1 - chunknum) : chunknum;
			s32 const chunkbase = m_section[1].m_pos + 1 + s32(chunkindex * posdata.m_spacing);
			std::size_t const textbase = std::size_t(chunknum) * m_bytes_per_chunk;
			if (m_data_format <= 8)
			{
				u64 chunkdata = 0;
				bool const mapped = read_chunk(address, int(chunknum), chunkdata);
				for (int ch = 0; ch < posdata.m_spacing; ++ch)
				{
					u8 const shift = posdata.m_shift[ch];
					// Blanks have bit 7 set and so fail this test, while the largest digit shift
					// is 0x3c. An unmapped chunk shows an asterisk in each digit's place.
					if (shift < 0x40)
						put(chunkbase + ch, mapped ? "0123456789ABCDEF"[(chunkdata >> shift) & 0x0f] : '*');
				}
				// Text follows the digits on screen, the most significant byte first, whatever the
				// source's byte order: a chunk shown as 4142 gives "AB".
				for (int i = 0; i < m_bytes_per_chunk; ++i)
					put_text(textbase + i, chunkdata >> (8 * (m_bytes_per_chunk - 1 - i)), mapped);
				continue;
			}

			offs_t const chunkaddr = address + m_steps_per_chunk * chunknum;
			std::string value;
			if (m_data_format == 11)
			{
				extFloat80M chunk{ 0, 0 };
				bool const mapped = read(10, chunkaddr, chunk);
				value = mapped ? util::string_format("%.24g", extF80M_to_f64(&chunk)) : std::string(1, '*');
				// the ten bytes read, the most significant first
				for (int i = 0; i < 2; ++i)
					put_text(textbase + i, chunk.signExp >> (8 * (1 - i)), mapped);
				for (int i = 0; i < 8; ++i)
					put_text(textbase + 2 + i, chunk.signif >> (8 * (7 - i)), mapped);
			}
			else
			{
				u64 chunkdata = 0;
				bool const mapped = read(m_bytes_per_chunk, chunkaddr, chunkdata);
				value = mapped ? float_text(m_data_format, chunkdata) : std::string(1, '*');
				for (int i = 0; i < m_bytes_per_chunk; ++i)
					put_text(textbase + i, chunkdata >> (8 * (m_bytes_per_chunk - 1 - i)), mapped);
			}
			// Pads or cuts the number to the chunk's columns, which makes the indexing below valid
			// and stops a long value from running into the next chunk.
			value.resize(posdata.m_spacing, ' ');
			for (int ch = 0; ch < posdata.m_spacing; ++ch)
				put(chunkbase + ch, value[ch]);
		}

		if (m_section[2].m_width > 0)
		{
			for (std::size_t ch = 0; ch < text.size(); ++ch)
				put(m_section[2].m_pos + 1 + s32(ch), text[ch]);
		}
	}
}

// Turns a screen position into a chunk address and digit shift, using the current format, chunk
// count and section position. Columns outside the data are pulled to the nearest chunk, so the
// result stays within the row. In format 2, the ninth data column (index 8) is chunk 1, column 2,
// which is shift 8.
debug_view_memory::cursor_pos debug_view_memory::get_cursor_pos(const debug_view_xy &cursor)
{
	const memory_view_pos &posdata = s_memory_pos_table[m_data_format];
	s32 xposition = cursor.x - m_section[1].m_pos - 1;
	// A format without a layout has spacing 0, which would otherwise be divided by.
	s32 const spacing = std::max<s32>(posdata.m_spacing, 1);
	s32 const chunks = s32(m_chunks_per_row);
	offs_t const base = offs_t(cursor.y) * m_bytes_per_chunk * m_chunks_per_row + m_byte_offset;
	cursor_pos pos;
	s32 chunknum;
	if (m_data_format > 8)
	{
		chunknum = std::min(std::max(xposition, 0) / spacing, chunks - 1);
		pos.m_shift = 0;
	}
	else if (xposition < 0)
	{
		chunknum = 0;
		// The first column may be a blank; masking bit 7 leaves the shift of the top digit, as
		// 0x8c becomes 0x0c.
		pos.m_shift = posdata.m_shift[0] & 0x7f;
	}
	else
	{
		xposition = std::min(xposition, chunks * spacing - 1);
		chunknum = xposition / spacing;
		pos.m_shift = posdata.m_shift[xposition % spacing] & 0x7f;
	}
	if (m_reverse_view)
		chunknum = chunks - 1 - chunknum;
	pos.m_address = base + m_bytes_per_chunk * offs_t(chunknum);
	return pos;
}

// The row and chunk come from the chunk size and count, which are the
// layout's row length once it is recomputed and already the new one while
// a setting changes inside a bracket.
void debug_view_memory::set_cursor_pos(cursor_pos pos)
{
	// The inverse of get_cursor_pos. With format 2, 8 chunks per row, no offset and the data
	// section at column 10, address 0x26 with shift 8 is row 2, chunk 3, column 2, so x is 10 + 1
	// + 18 + 2 = 31. An address below the row offset is treated as the start of the first row.
	const memory_view_pos &posdata = s_memory_pos_table[m_data_format];
	u32 const bytes_per_row = u32(m_bytes_per_chunk) * m_chunks_per_row;
	offs_t const address = (pos.m_address < m_byte_offset) ? 0 : (pos.m_address - m_byte_offset);
	u32 const row = address / bytes_per_row;
	u32 chunknum = (address % bytes_per_row) / m_bytes_per_chunk;
	if (m_reverse_view)
		chunknum = m_chunks_per_row - 1 - chunknum;

	s32 x = m_section[1].m_pos + 1 + s32(chunknum * posdata.m_spacing);
	if (m_data_format <= 8)
	{
		int ch = 0;
		// Compares whole table entries, so a blank that carries the same shift with bit 7 set is
		// passed over and the cursor lands on the digit itself.
		while ((ch < posdata.m_spacing) && (posdata.m_shift[ch] != pos.m_shift))
			++ch;
		x += ch;
	}
	m_cursor.x = std::min(x, m_total.x);
	m_cursor.y = s32(std::min<u64>(row, u64(std::max(m_total.y, 0))));
	// Scrolling comes last because it depends on the final cursor position.
	adjust_visible_x_for_cursor();
	adjust_visible_y_for_cursor();
}

// Offsets are in the address units of a space, or in bytes for other sources. The result tells
// whether the data is mapped. A space is read in one call; a region or saved block is split in
// halves down to single bytes.
bool debug_view_memory::read(u8 size, offs_t offs, u64 &data)
{
	const auto &source = static_cast<const debug_view_memory_source &>(*m_source);
	if (source.m_space)
	{
		// The guard lasts until the method returns, so looking at memory does not disturb the
		// emulated devices.
		auto const disabler = machine().disable_side_effects();
		if (offs > m_maxaddr)
		{
			data = ~u64(0);
			return false;
		}
		if (!m_no_translation)
		{
			offs_t translated = offs;
			// Translation serves here only as a test of whether the address is mapped. The
			// translated copy is dropped, and read_memory gets the original address with a flag
			// derived from the same setting.
			if (!source.m_memintf->translate(source.m_space->spacenum(), TRANSLATE_READ_DEBUG, translated))
			{
				data = ~u64(0);
				return false;
			}
		}
		data = machine().debugger()->cpu().read_memory(*source.m_space, offs, size, !m_no_translation);
		return true;
	}

	if (size == 1)
	{
		// The bytes are swapped within their unit before the range test, so the test applies to
		// the byte that is really fetched. On failure data is left untouched, which the caller
		// below relies on.
		offs ^= source.m_offsetxor;
		if (!source.m_base || (u64(offs) >= u64(source.m_blocklength) * source.m_numblocks))
			return false;
		data = source.m_base[std::size_t(offs / source.m_blocklength) * source.m_blockstride + (offs % source.m_blocklength)];
		return true;
	}

	u8 const half = size / 2;
	// Starting from all ones makes a half that cannot be read show as FF digits.
	u64 first = ~u64(0), second = ~u64(0);
	bool const mapped_first = read(half, offs, first);
	bool const mapped_second = read(half, offs + half, second);
	// Bytes 12 34 in ascending order combine to 0x1234 on a big-endian source and to 0x3412 on a
	// little-endian one. The masks keep spare bits of one half out of the other.
	if (source.m_endianness == ENDIANNESS_BIG)
		data = ((first & debugger_cpu::size_mask(half)) << (half * 8)) | (second & debugger_cpu::size_mask(half));
	else
		data = ((second & debugger_cpu::size_mask(half)) << (half * 8)) | (first & debugger_cpu::size_mask(half));
	// One readable half is enough, so a chunk that straddles the end of the data is still shown.
	// Both reads ran above as separate statements; joining them here would skip the second.
	return mapped_first || mapped_second;
}

// sign and exponent first on a big-endian source, the significand first otherwise
bool debug_view_memory::read(u8, offs_t offs, extFloat80M &data)
{
	const auto &source = static_cast<const debug_view_memory_source &>(*m_source);
	// If the first part fails, && skips the second read, and these zeros are what it leaves in the
	// result.
	u64 signif = 0, signexp = 0;
	bool mapped;
	if (source.m_endianness == ENDIANNESS_BIG)
		mapped = read(2, offs, signexp) && read(8, offs + to_units(2), signif);
	else
		mapped = read(8, offs, signif) && read(2, offs + to_units(8), signexp);
	data.signif = signif;
	data.signExp = u16(signexp);
	return mapped;
}

bool debug_view_memory::read_chunk(offs_t address, int chunknum, u64 &chunkdata)
{
	const auto &source = static_cast<const debug_view_memory_source &>(*m_source);
	if (!source.m_space)
		return read(m_bytes_per_chunk, address + offs_t(chunknum) * m_bytes_per_chunk, chunkdata);

	// The chunk's byte distance is converted as a whole. Converting one chunk's size and
	// multiplying would give 0 for chunks smaller than an address unit.
	offs_t const chunkaddr = address + to_units(offs_t(chunknum) * m_bytes_per_chunk);
	int const shift = source.m_space->addr_shift();
	if ((shift >= 0) || (m_bytes_per_chunk >= (1U << -shift)))
		return read(m_bytes_per_chunk, chunkaddr, chunkdata);

	// a chunk inside one address unit: read the unit and take the chunk's bytes
	u8 const unitsize = u8(1U << -shift);
	// With 2-byte units and 1-byte chunks, chunks 0 and 1 both read unit 0. Chunk 1 has offset 1:
	// on a little-endian source it is bits 8 to 15, on a big-endian one (2 - 1 - 1) * 8 = 0 makes
	// it the low byte.
	u64 unitdata = 0;
	bool const mapped = read(unitsize, chunkaddr, unitdata);
	u32 const offset = (u32(chunknum) * m_bytes_per_chunk) % unitsize;
	u32 const bits = (source.m_endianness == ENDIANNESS_LITTLE) ? (offset * 8) : ((unitsize - m_bytes_per_chunk - offset) * 8);
	chunkdata = (unitdata >> bits) & debugger_cpu::size_mask(m_bytes_per_chunk);
	return mapped;
}

// Mirrors read: a space takes the value in one call, while other sources are split in halves until
// single bytes remain, placed by the same XOR and stride. Bytes outside the blocks are dropped
// without a report.
void debug_view_memory::write(u8 size, offs_t offs, u64 data)
{
	const auto &source = static_cast<const debug_view_memory_source &>(*m_source);
	if (source.m_space)
	{
		auto const disabler = machine().disable_side_effects();
		machine().debugger()->cpu().write_memory(*source.m_space, offs, data, size, !m_no_translation);
		return;
	}

	if (size == 1)
	{
		offs ^= source.m_offsetxor;
		if (source.m_base && (u64(offs) < u64(source.m_blocklength) * source.m_numblocks))
			source.m_base[std::size_t(offs / source.m_blocklength) * source.m_blockstride + (offs % source.m_blocklength)] = u8(data);
		return;
	}

	u8 const half = size / 2;
	u64 const low = data & debugger_cpu::size_mask(half);
	u64 const high = data >> (half * 8);
	// The low half goes to the higher offset on a big-endian source, matching how read joins the
	// halves. Writing 0x1234 there stores 12 first and 34 after it.
	if (source.m_endianness == ENDIANNESS_BIG)
	{
		write(half, offs + half, low);
		write(half, offs, high);
	}
	else
	{
		write(half, offs, low);
		write(half, offs + half, high);
	}
}

void debug_view_memory::view_char(int chval)
{
	// Floating-point formats clear this flag, which turns off cursor keys as well as typing.
	if (!m_edit_enabled)
		return;

	cursor_pos pos = get_cursor_pos(m_cursor);
	u32 const chunkbytes = m_bytes_per_chunk;
	u32 const rowbytes = m_bytes_per_row;
	// The shift of a chunk's leftmost digit: 4 for one byte, 60 for eight.
	u8 const topshift = u8(chunkbytes * 8 - 4);
	u64 const address = pos.m_address;
	u64 const maxaddr = m_maxaddr;
	// edges compared in 64 bits, so a distance beyond the data never wraps
	auto const page = [this, rowbytes] { return (m_visible.y >= 3) ? u64(rowbytes) * u64(m_visible.y - 2) : u64(0); };
	// Steps to the next lower digit, then from a chunk's last digit to the first digit of the next
	// chunk. At the end of the data it stays put. The right key and typed digits share it.
	auto const right = [&pos, chunkbytes, topshift, maxaddr] ()
	{
		if (pos.m_shift != 0)
			pos.m_shift -= 4;
		else if (u64(pos.m_address) + chunkbytes <= maxaddr)
			pos = cursor_pos(pos.m_address + chunkbytes, topshift);
	};

	switch (chval)
	{
	case VIEW_KEY_UP:
		if (address >= u64(m_byte_offset) + rowbytes)
			pos.m_address -= rowbytes;
		break;
	case VIEW_KEY_DOWN:
		if (address + rowbytes <= maxaddr)
			pos.m_address += rowbytes;
		break;
	case VIEW_KEY_LEFT:
		// The shift grows toward the left, so the chunk is left from its top digit and the one
		// before is entered at its lowest, shift 0.
		if (pos.m_shift != topshift)
			pos.m_shift += 4;
		else if (address >= u64(m_byte_offset) + chunkbytes)
			pos = cursor_pos(pos.m_address - chunkbytes, 0);
		break;
	case VIEW_KEY_RIGHT:
		right();
		break;
	case VIEW_KEY_PAGE_UP:
	{
		// A page is two rows less than the visible height, or nothing below three rows. It shrinks
		// by whole rows until it fits, keeping the cursor's column: with 16-byte rows, 10 visible
		// and no offset, a move of 128 from 0x30 shrinks to 48. Being a multiple of the row
		// length, it reaches 0 exactly.
		u64 delta = page();
		while ((delta > 0) && (address < u64(m_byte_offset) + delta))
			delta -= rowbytes;
		if (delta > 0)
			pos.m_address -= offs_t(delta);
		break;
	}
	case VIEW_KEY_PAGE_DOWN:
	{
		u64 delta = page();
		while ((delta > 0) && (address + delta > maxaddr))
			delta -= rowbytes;
		if (delta > 0)
			pos.m_address += offs_t(delta);
		break;
	}
	case VIEW_KEY_HOME:
		pos = cursor_pos(pos.m_address - pos.m_address % rowbytes, topshift);
		break;
	case VIEW_KEY_CTRL_HOME:
		pos = cursor_pos(m_byte_offset, topshift);
		break;
	case VIEW_KEY_END:
		// the last row may end early, at the top of the data
		pos = cursor_pos(offs_t(std::min<u64>(address + rowbytes - 1 - address % rowbytes, maxaddr)), 0);
		break;
	case VIEW_KEY_CTRL_END:
		pos = cursor_pos(m_maxaddr, 0);
		break;
	case VIEW_KEY_CTRL_RIGHT:
		if (address + chunkbytes <= maxaddr)
			pos.m_address += chunkbytes;
		break;
	case VIEW_KEY_CTRL_LEFT:
		if (address >= u64(m_byte_offset) + chunkbytes)
			pos.m_address -= chunkbytes;
		break;
	default:
	{
		static const char hexvals[] = "0123456789abcdef";
		// Zero has to be excluded because strchr also matches the terminator, which would count as
		// a digit of value 16. The upper bound keeps the argument within what tolower accepts.
		const char *const hexchar = ((chval > 0) && (chval < 256)) ? std::strchr(hexvals, std::tolower(chval)) : nullptr;
		if (!hexchar)
			break;
		offs_t const unitaddr = to_units(pos.m_address);
		u64 data;
		// A digit typed over unmapped memory changes nothing and does not advance the cursor.
		if (!read(m_bytes_per_chunk, unitaddr, data))
			break;
		// Replaces four bits and keeps the rest of the chunk: typing a over 0x12 at shift 4 writes
		// 0xa2.
		data &= ~(u64(0x0f) << pos.m_shift);
		data |= u64(hexchar - hexvals) << pos.m_shift;
		write(m_bytes_per_chunk, unitaddr, data);
		right();
		break;
	}
	}

	// Reached by each key that passes the edit test, whether or not the position changed.
	begin_update();
	set_cursor_pos(pos);
	m_update_pending = true;
	end_update();
}

void debug_view_memory::view_click(const int, const debug_view_xy &pos)
{
	// Kept for the comparison: a second click on the cursor's cell toggles its visibility, and a
	// click elsewhere shows it. The notification then snaps the cursor to a digit, so a cell that
	// was a blank is no longer the cursor's own on the next click.
	debug_view_xy const previous = m_cursor;
	m_cursor = pos;
	m_cursor_visible = (pos == previous) ? !m_cursor_visible : true;
	begin_update();
	view_notify(VIEW_NOTIFY_CURSOR);
	m_update_pending = true;
	end_update();
}

void debug_view_memory::set_expression(const std::string &expression)
{
	begin_update();
	m_expression.set_string(expression);
	// Forces a layout rebuild at the next update, where the new expression is evaluated.
	m_recompute = true;
	m_update_pending = true;
	end_update();
}

template <typename T>
void debug_view_memory::change_layout(T &field, T value)
{
	begin_update();
	// The position must be read before the field changes, since the same column could mean another
	// address under the new setting. Placing it again uses the new chunk count with the old
	// sections; the rebuild reads it back with that same mix and so recovers the same address.
	cursor_pos const pos = get_cursor_pos(m_cursor);
	field = value;
	m_update_pending = true;
	m_recompute = true;
	set_cursor_pos(pos);
	end_update();
}

void debug_view_memory::set_chunks_per_row(u32 rowchunks)
{
	// A count of zero is ignored, because set_cursor_pos divides by the row length before the
	// layout is rebuilt.
	if (rowchunks)
		change_layout(m_chunks_per_row, rowchunks);
}

void debug_view_memory::set_reverse(bool reverse) { change_layout(m_reverse_view, reverse); }
void debug_view_memory::set_ascii(bool ascii) { change_layout(m_ascii_view, ascii); }
// Besides the translation test in read, this selects which address mask limits the view and how
// many digits an address has.
void debug_view_memory::set_physical(bool physical) { change_layout(m_no_translation, physical); }

// Formats without a layout (3, 5, 6, 7) are refused like any other number
// outside the list.
void debug_view_memory::set_data_format(int format)
{
	// The range tests stand first so that the table is indexed only within its bounds.
	if ((format < 1) || (format > 11) || (s_memory_pos_table[format].m_spacing == 0) || (format == m_data_format))
		return;

	const auto &source = static_cast<const debug_view_memory_source &>(*m_source);
	bool const big = source.m_endianness == ENDIANNESS_BIG;
	begin_update();
	// Taken under the old format; both branches below convert it to the new chunk size.
	cursor_pos pos = get_cursor_pos(m_cursor);

	if ((format > 8) || (m_data_format > 8))
	{
		if (format > 8)
		{
			m_edit_enabled = false;
			m_supports_cursor = false;
			m_cursor_visible = false;
			m_bytes_per_chunk = (format == 9) ? 4 : (format == 10) ? 8 : 10;
		}
		else
		{
			m_supports_cursor = true;
			m_edit_enabled = true;
			m_bytes_per_chunk = u8(format);
		}
		// m_bytes_per_row still holds the old row length here, as it changes only in the rebuild.
		// A 16-byte row becomes four chunks in format 9, two in format 10 and one in format 11.
		m_chunks_per_row = std::max<u32>(m_bytes_per_row / m_bytes_per_chunk, 1);
		m_steps_per_chunk = u8(to_units(m_bytes_per_chunk));
		m_data_format = format;
		// Rounds down to a multiple of the new chunk size. The digit is not carried over, as
		// floating-point chunks have none.
		pos = cursor_pos(pos.m_address - pos.m_address % m_bytes_per_chunk, 0);
	}
	else
	{
		// between hexadecimal chunk sizes the cursor keeps its byte and digit
		u32 byte_index = pos.m_shift / 8;
		// Shifts count from the least significant byte, which has the highest address on a
		// big-endian source, so the index is reversed. In a 4-byte chunk at 0x10, shift 20 is
		// index 2, reversed to 1, hence byte 0x11. Going to format 2 gives chunk 0x10 with offset
		// 1, reversed to 0, and shift 4: the same digit.
		if (big)
			byte_index ^= m_bytes_per_chunk - 1;
		offs_t const byte_address = pos.m_address + byte_index;
		m_bytes_per_chunk = u8(format);
		m_steps_per_chunk = u8(to_units(m_bytes_per_chunk));
		m_chunks_per_row = (m_bytes_per_row < u32(format)) ? 1 : (m_bytes_per_row / u32(format));
		m_data_format = format;
		u32 const offset = byte_address % u32(format);
		pos = cursor_pos(byte_address - offset, u8((big ? (offset ^ (format - 1)) : offset) * 8 + pos.m_shift % 8));
	}
	m_update_pending = true;
	m_recompute = true;
	// Runs after the format, chunk size and chunk count are all set, since it derives row and
	// column from them.
	set_cursor_pos(pos);
	end_update();
}
