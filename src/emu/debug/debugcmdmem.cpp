// The console's memory transfer, code and comment, trace and history, cheat
// search and memory search and tracking commands.
#include "debugcmd.h"

#include "debugcon.h"
#include "debugcpu.h"

#include "debugbuf.h"
#include "debugvw.h"
#include "express.h"

#include "corestr.h"
#include "memory/addrmap.h"
#include "device/device.h"
#include "device/didisasm.h"
#include "device/dimemory.h"
#include "memory/emumem.h"
#include "device/distate.h"
#include "device/gamedrv.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "machine/replacefile.h"

#include <cctype>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <set>

namespace {

// Deleter for file_ptr, so that a host stream is closed on whichever return path leaves the
// command.
struct file_closer
{
	void operator()(std::FILE *file) const { if (file) std::fclose(file); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

// A command's many small writes gathered into blocks, one host write each.
// A write the host refuses shows when the file is stored.
class block_writer
{
public:
	// Keeps a reference to the emu_file inside the replacing_file, so that file must outlive the
	// writer.
	explicit block_writer(replacing_file &file) : m_file(file.file()) { m_block.reserve(BLOCK_BYTES); }

	// Appends first and tests the size afterwards, so one write is not split and a block can
	// exceed BLOCK_BYTES by the length of its last write.
	void write(const void *data, std::size_t length)
	{
		m_block.append(static_cast<const char *>(data), length);
		if (m_block.size() >= BLOCK_BYTES)
			flush();
	}
	void write(const std::string &text) { write(text.data(), text.size()); }
	// No destructor calls this. A command must flush after its last write and before the file is
	// committed, or the tail of the output is missing; a command that abandons its file can leave
	// the tail behind.
	void flush()
	{
		if (!m_block.empty())
			(void)m_file.write(m_block.data(), u32(m_block.size()));
		m_block.clear();
	}

private:
	static constexpr std::size_t BLOCK_BYTES = 64 * 1024;

	emu_file &m_file;
	std::string m_block;
};

// bytes one address holds, for the shifts the file commands know; 0 for others
unsigned unit_bytes(int shift)
{
	// A negative shift means one address holds several bytes: -1 gives 2, -2 gives 4, -3 gives 8.
	// The result 0 tells the caller to refuse the space.
	switch (shift)
	{
	case 0: return 1;
	case -1: return 2;
	case -2: return 4;
	case -3: return 8;
	// With shift 3 an address counts bits. The unit is a 16-bit word, so it is 2 bytes long and
	// spans 16 addresses, which is why save and load step by 16 there.
	case 3: return 2;
	default: return 0;
	}
}

// The size comes from unit_bytes once 0 has been refused, so the default case stands for 8 bytes.
u64 read_unit(address_space &space, offs_t address, unsigned bytes)
{
	switch (bytes)
	{
	case 1: return space.read_byte(address);
	case 2: return space.read_word(address);
	case 4: return space.read_dword(address);
	default: return space.read_qword(address);
	}
}

void write_unit(address_space &space, offs_t address, unsigned bytes, u64 value)
{
	switch (bytes)
	{
	case 1: space.write_byte(address, u8(value)); break;
	case 2: space.write_word(address, u16(value)); break;
	case 4: space.write_dword(address, u32(value)); break;
	default: space.write_qword(address, value); break;
	}
}

// the file commands move units of the shifts above only
constexpr const char *UNSUPPORTED_SHIFT = "Address shift %d not supported by this command\n";

// Overwrites address with the translated one. Callers that still need the logical address pass a
// copy. False means there is no mapping for this kind of access.
bool translate(address_space &space, int intention, offs_t &address)
{
	return space.memory().translate(space.spacenum(), intention, address);
}

// a count of bytes as address units of the shift
u64 bytes_to_units(u64 bytes, int shift) { return (shift < 0) ? (bytes >> -shift) : (bytes << shift); }

// the items of one line of a dump
constexpr u64 MAX_DUMP_ROW_ITEMS = 4096;

// A command over a range the user chose looks at the exit request every
// few thousand units, so that a run told to end during one ends at once.
bool exit_heard(const debugger_console &console, u64 step)
{
	// True only on steps 0, 0x1000, 0x2000 and so on, so callers pass a running count of units or
	// lines rather than an address; an address moving by 16 would be tested at another rate.
	return ((step & 0xfff) == 0) && console.exit_requested();
}

// Text as written in double quotes, where \" and \\ stand for a quote and a
// backslash; any other backslash is one.
std::string unescape_quoted(const std::string &text)
{
	std::string result;
	result.reserve(text.size());
	for (std::size_t i = 0; i < text.size(); ++i)
	{
		// Skips the backslash so that the next character is pushed as it is: the four characters
		// a\"b become a"b. The bound on i + 1 keeps a backslash at the very end of the text.
		if ((text[i] == '\\') && (i + 1 < text.size()) && ((text[i + 1] == '"') || (text[i + 1] == '\\')))
			++i;
		result.push_back(text[i]);
	}
	return result;
}

// A file cut short by the exit request is not written: what was there
// before stays as it was.
void abandon_file(debugger_console &console, std::unique_ptr<replacing_file> &file, const std::string &name)
{
	// The pointer is taken by reference, so the caller's file is gone after this call and the
	// caller has to return without touching it or its block_writer.
	file->discard();
	file.reset();
	console.printf("Exit requested, '%s' not written\n", name);
}

// a CPU parameter left out or left empty: the visible CPU
const char *cpu_or_visible(const std::vector<std::string> &params, std::size_t index)
{
	// The pointer returned belongs to the string in params and lasts only as long as that vector
	// is unchanged. Null is what the validators take as the visible CPU.
	return ((params.size() > index) && !params[index].empty()) ? params[index].c_str() : nullptr;
}

} // anonymous namespace


//**************************************************************************
//  MEMORY TRANSFER
//**************************************************************************

void debugger_commands::execute_save(int ref, const std::vector<std::string> &params)
{
	u64 first, final;
	address_space *space;
	if (!validate_cpu_space_parameter((params.size() > 3) ? params[3].c_str() : nullptr, ref, space))
		return;
	// The file name, start and end are read without a size test, so the command needs at least
	// three parameters by the time it gets here.
	if (!validate_range_parameters(params[1], params[2], *space, first, final))
		return;

	int const shift = space->addr_shift();
	unsigned const bytes = unit_bytes(shift);
	if (!bytes)
	{
		m_console.printf(UNSUPPORTED_SHIFT, shift);
		return;
	}
	offs_t const mask = space->addrmask();
	offs_t const start = offs_t(first) & mask;
	offs_t const last = offs_t(final) & mask;
	// Asked before the file is opened, as in the other commands here that write a file.
	if (refuse_traced_file(params[0]))
		return;
	std::unique_ptr<replacing_file> file = open_written_file(params[0]);
	if (!file)
		return;

	// Held until the function returns, so that reading device registers for the file does not
	// disturb the running machine.
	auto const quiet = m_machine.disable_side_effects();
	u64 const unmap = space->unmap();
	block_writer out(*file);
	auto const save_unit = [&] (offs_t address)
	{
		// translate overwrites its argument, so a copy goes in. An address without a mapping still
		// writes a unit, filled with the space's unmap value, which keeps later units at their
		// right offset in the file.
		offs_t translated = address;
		u64 const value = translate(*space, TRANSLATE_READ_DEBUG, translated) ? read_unit(*space, translated, bytes) : unmap;
		// Takes the first bytes of value as the host stores them. On a little-endian host the word
		// 0x1234 goes out as 34 12, and execute_load reads units back into a u64 in the same way.
		out.write(&value, bytes);
	};
	if (shift == 3)
	{
		// An exclusive bound, held in 64 bits so that adding one to a last address of 0xFFFFFFFF
		// does not wrap to 0. A range of 0x08 to 0x2F saves the words at 0x00, 0x10 and 0x20.
		u64 const end = (u64(last) + 1) & ~u64(15);
		for (u64 i = start & ~offs_t(15); i < end; i += 16)
		{
			// The address is divided by 16 to give the number of the word, which is what
			// exit_heard counts.
			if (exit_heard(m_console, i >> 4))
				return abandon_file(m_console, file, params[0]);
			save_unit(offs_t(i));
		}
	}
	else
	{
		// The count comes from the range before masking, so a range that crosses the mask is saved
		// in full. With a mask of 0xFFFF, 0x1FFFE to 0x20001 gives four units, at 0xFFFE, 0xFFFF,
		// 0x0000 and 0x0001.
		u64 const count = final - first + 1;
		offs_t address = start;
		for (u64 i = 0; i < count; ++i, address = (address + 1) & mask)
		{
			if (exit_heard(m_console, i))
				return abandon_file(m_console, file, params[0]);
			save_unit(address);
		}
	}

	out.flush();
	// The success message depends on the commit, because the result of each single block write is
	// dropped in block_writer.
	if (commit_written_file(*file, params[0]))
		m_console.printf("Data saved successfully\n");
}

void debugger_commands::execute_load(int ref, const std::vector<std::string> &params)
{
	u64 first, final = 0;
	address_space *space;
	if (!validate_cpu_space_parameter((params.size() > 3) ? params[3].c_str() : nullptr, ref, space))
		return;
	if (!validate_address_parameter(params[1], *space, first))
		return;
	// With an end given, the range decides how much is read. Without one, final is worked out from
	// the file size below.
	if ((params.size() > 2) && !validate_range_parameters(params[1], params[2], *space, first, final))
		return;

	int const shift = space->addr_shift();
	unsigned const bytes = unit_bytes(shift);
	if (!bytes)
	{
		m_console.printf(UNSUPPORTED_SHIFT, shift);
		return;
	}
	file_ptr file(open_command_file(params[0], "rb"));
	if (!file)
		return;
	if (params.size() < 3)
	{
		// the size of a file that cannot be measured (a pipe, a folder) is no length
		long size = -1;
		if (std::fseek(file.get(), 0, SEEK_END) == 0)
			size = std::ftell(file.get());
		// An empty file is refused as well. The second seek returns to the beginning, as measuring
		// the size left the stream at its end.
		if ((size <= 0) || (std::fseek(file.get(), 0, SEEK_SET) != 0))
		{
			m_console.printf("I/O error, load failed\n");
			return;
		}
		// The size is turned into address units: 0x101 bytes at shift -1 make 0x80 units and the
		// odd byte is ignored. A file shorter than one unit gives length 0, and testing that first
		// keeps length - 1 from wrapping.
		u64 const length = bytes_to_units(u64(size), shift);
		// Compares against the room left instead of adding to first, so nothing can overflow. With
		// a logical mask of 0xFFFF and a start of 0xFF00, 0x100 units fit and 0x101 do not.
		if (!length || (length - 1 > u64(space->logaddrmask()) - first))
		{
			m_console.printf("Length specified too large, load failed\n");
			return;
		}
		final = first + length - 1;
	}

	offs_t const mask = space->addrmask();
	offs_t const step = (shift == 3) ? 16 : 1;
	u64 start = first, last = final;
	if (shift == 3)
	{
		// Both ends drop to the start of their 16-bit word, so last becomes the address of the
		// final word and the loop below includes it.
		start &= ~u64(15);
		last &= ~u64(15);
	}
	// Kept in 64 bits and outside the loop: the loop can then pass a last address of 0xFFFFFFFF
	// and end, and the closing message can use where it stopped.
	u64 i = start;
	for ( ; i <= last; i += step)
	{
		if (exit_heard(m_console, (i - start) / step))
		{
			m_console.printf("Exit requested, load stopped at 0x%X\n", offs_t(i) & mask);
			return;
		}
		// Cleared for every unit, since fread fills only the first bytes of it.
		u64 value = 0;
		// A file shorter than the range given ends here. The units read before that are already in
		// memory and stay there.
		if (std::fread(&value, bytes, 1, file.get()) != 1)
		{
			m_console.printf("I/O error, load failed\n");
			return;
		}
		offs_t translated = offs_t(i) & mask;
		// An address that does not translate is passed over, but its unit has been taken from the
		// file, so the units after it still land at their own addresses.
		if (translate(*space, TRANSLATE_WRITE_DEBUG, translated))
			write_unit(*space, translated, bytes, value);
	}
	// i is one step past the last unit, so i - 1 is the last address covered, including all 16
	// addresses of the last word at shift 3.
	m_console.printf("Data loaded successfully to memory : 0x%X to 0x%X\n", offs_t(start) & mask, offs_t(i - 1) & mask);
}

void debugger_commands::execute_dump(int ref, const std::vector<std::string> &params)
{
	u64 first, final, width = 0, ascii = 1, rowsize;
	address_space *space;
	if (!validate_cpu_space_parameter((params.size() > 6) ? params[6].c_str() : nullptr, ref, space))
		return;
	if (!validate_range_parameters(params[1], params[2], *space, first, final))
		return;
	if ((params.size() > 3) && !validate_number_parameter(params[3], width))
		return;
	if ((params.size() > 4) && !validate_number_parameter(params[4], ascii))
		return;
	int const shift = space->addr_shift();
	// Sixteen bytes to a row by default, counted in addresses: 16 at shift 0, 8 at shift -1 and
	// 128 at shift 3.
	rowsize = bytes_to_units(16, shift);
	if ((params.size() > 5) && !validate_number_parameter(params[5], rowsize))
		return;

	// A width of 0, given or left out, means the width of the space's data bus.
	if (width == 0)
		width = space->data_width() / 8;
	// An item cannot be smaller than what one address holds, so a small width is raised instead of
	// refused: width 1 at shift -2 becomes 4.
	if ((shift < 0) && (width < (u64(1) << -shift)))
		width = u64(1) << -shift;
	u64 const minimum = (shift > 0) ? 2 : (u64(1) << -shift);
	if ((width != 1) && (width != 2) && (width != 4) && (width != 8))
	{
		m_console.printf("Invalid width! (must be 1,2,4 or 8)\n");
		return;
	}
	// After the raise above, a negative shift already meets the minimum, so this refuses only
	// width 1 in a space with a positive shift.
	if (width < minimum)
	{
		m_console.printf("Invalid width! (must be at least %d)\n", int(minimum));
		return;
	}
	// The distance between items in addresses. Width 4 at shift -1 steps by 2, because each
	// address holds two bytes.
	u64 const step = bytes_to_units(width, shift);
	// The zero tests come first because the remainder would otherwise divide by zero. A row has to
	// hold whole items for its columns to line up.
	if ((rowsize == 0) || (step == 0) || (rowsize % step))
	{
		m_console.printf("Invalid row size! (must be a positive multiple of %d)\n", int(step));
		return;
	}

	// A row holds at most MAX_DUMP_ROW_ITEMS items, whatever the range: a
	// row size of -1 is no row size. A row is no longer than the range,
	// rounded up to whole items.
	if (rowsize / step > MAX_DUMP_ROW_ITEMS)
	{
		m_console.printf("Invalid row size! (must be at most %X)\n", MAX_DUMP_ROW_ITEMS * step);
		return;
	}
	// A range of 5 addresses with a step of 2 is rounded up to 6, so a default row of 16 shrinks
	// to 6 and the ASCII column follows directly after three items.
	u64 const range_units = final - first + 1;
	rowsize = std::min(rowsize, (range_units + step - 1) / step * step);

	offs_t const mask = space->addrmask();
	u64 const start = offs_t(first) & mask;
	// Only the start is masked. The end is counted on from it in 64 bits, so last is never below
	// start and the row loop ends even at the top of the space.
	u64 const last = start + (final - first);
	if (refuse_traced_file(params[0]))
		return;
	std::unique_ptr<replacing_file> file = open_written_file(params[0]);
	if (!file)
		return;

	auto const quiet = m_machine.disable_side_effects();
	block_writer out(*file);
	unsigned const item = unsigned(width);
	// Hex digits for the logical address width, rounded up: 16 bits need 4 and 17 bits need 5.
	int const digits = (space->logaddr_width() + 3) / 4;
	bool const big = space->endianness() == ENDIANNESS_BIG;
	std::string line;
	for (u64 i = start; i <= last; i += rowsize)
	{
		if (exit_heard(m_console, (i - start) / rowsize))
			return abandon_file(m_console, file, params[0]);
		line = util::string_format("%0*X: ", digits, offs_t(i));
		for (u64 j = 0; j < rowsize; j += step)
		{
			// A fresh copy for each item, as translate replaces it. Blank items past the end,
			// asterisks for unmapped ones and hex digits all take 1 + 2 * item characters, so the
			// ASCII column starts at the same place in every row.
			offs_t address = offs_t(i + j);
			if ((i + j) > last)
				line += util::string_format(" %*s", int(item * 2), "");
			else if (!translate(*space, TRANSLATE_READ_DEBUG, address))
				line += util::string_format(" %.*s", int(item * 2), "****************");
			else
				line += util::string_format(" %0*X", int(item * 2), debugger_cpu::read_raw(*space, address, int(item)));
		}
		if (ascii)
		{
			line += "  ";
			// Stops at the end of the range instead of padding, as nothing follows this column on
			// the line.
			for (u64 j = 0; (j < rowsize) && ((i + j) <= last); j += step)
			{
				offs_t address = offs_t(i + j);
				if (!translate(*space, TRANSLATE_READ_DEBUG, address))
				{
					line += ' ';
					continue;
				}
				u64 const value = debugger_cpu::read_raw(*space, address, int(item));
				for (unsigned b = 0; b < item; ++b)
				{
					// Picks the bytes in the order they lie in memory. For a two-byte value of
					// 0x4142 a big-endian space shows "AB" and a little-endian one "BA".
					u8 const c = u8(value >> (8 * (big ? (item - 1 - b) : b)));
					line += ((c >= 0x20) && (c <= 0x7e)) ? char(c) : '.';
				}
			}
		}
		line += '\n';
		out.write(line);
	}

	out.flush();
	if (commit_written_file(*file, params[0]))
		m_console.printf("Data dumped successfully\n");
}

void debugger_commands::execute_memdump(int, const std::vector<std::string> &params)
{
	std::string const filename = params.empty() ? std::string("memdump.log") : params[0];
	m_console.printf("Dumping memory to %s\n", filename);
	if (refuse_traced_file(filename))
		return;
	std::unique_ptr<replacing_file> file = open_written_file(filename);
	if (!file)
		return;
	block_writer out(*file);
	for (device_t &device : device_iterator(m_machine.root_device()))
	{
		device_memory_interface *memory;
		// Fills in memory when the device has a memory interface; the other devices are passed
		// over.
		if (!device.interface(memory))
			continue;
		for (int spacenum = 0; spacenum < memory->max_space_count(); ++spacenum)
		{
			if (!memory->has_space(spacenum))
				continue;
			address_space &space = memory->space(spacenum);
			std::vector<memory_entry> maps[2];
			// Reads go to maps[0] and writes to maps[1], which is the order the mode loop below
			// relies on for its headings.
			space.dump_maps(maps[0], maps[1]);
			bool const octal = space.is_octal();
			// An octal digit covers 3 bits and a hex digit 4, both rounded up: a 16-bit space
			// prints 6 octal or 4 hex digits.
			int const digits = octal ? ((space.addr_width() + 2) / 3) : ((space.addr_width() + 3) / 4);
			for (int mode = 0; mode < 2; ++mode)
			{
				out.write(util::string_format("  device %s space %s %s:\n", device.tag(), space.name(), mode ? "write" : "read"));
				for (const memory_entry &entry : maps[mode])
				{
					std::string const range = octal ? util::string_format("%0*o - %0*o", digits, entry.start, digits, entry.end)
							: util::string_format("%0*x - %0*x", digits, entry.start, digits, entry.end);
					out.write(util::string_format("%s: %s\n", range, entry.entry->name()));
				}
				out.write("\n", 1);
			}
		}
	}
	out.flush();
	(void)commit_written_file(*file, filename);
}



//**************************************************************************
//  MEMORY SEARCH AND TRACKING
//**************************************************************************

namespace {

// the most cells a search may hold
constexpr std::size_t MAX_SEARCH_CELLS = 256;

// One item of the searched sequence. A wildcard matches whatever is there but still takes up its
// size in bytes, so the cells after it keep their offset.
struct search_cell
{
	// May hold more bits than the cell's size; the comparison masks the surplus away.
	u64 value;
	unsigned size;
	bool wildcard;
};

// an address of a space as a byte position
u64 bytes_of(u64 address, int shift) { return (shift < 0) ? (address << -shift) : (address >> shift); }

// Reads a byte-addressed space as debugger_cpu::read_memory does, straight
// from host memory where the bytes are plain memory: the translation once per
// page (pages of 256 bytes or more translate as wholes), the handler's range
// once per range. Anything else takes the debugger's own read.
class search_reader
{
public:
	// Keeps references to both arguments and copies the masks, endianness and bus width once, so a
	// reader must not outlive the space.
	search_reader(debugger_cpu &cpu, address_space &space)
		: m_cpu(cpu)
		, m_space(space)
		, m_logmask(space.logaddrmask())
		, m_mask(space.addrmask())
		, m_little(space.endianness() == ENDIANNESS_LITTLE)
		// host-order words read as bytes in address order for a little-endian
		// space on a little-endian host, and always when the bus is 8 bits wide
		, m_host_order((std::endian::native == std::endian::little) && (m_little || (space.data_width() == 8)))
		, m_unit(u32(space.data_width() / 8))
	{
	}

	// Returns size bytes from a byte position as one value in the space's endianness. It remembers
	// one page translation and one host range, so a search moving upwards seldom has to look
	// either up again.
	u64 read(u64 position, unsigned size)
	{
		offs_t const address = offs_t(position) & m_logmask;
		// The page number is the address with its low 8 bits cleared, so 0x1234 belongs to page
		// 0x1200.
		if ((address & ~PAGE_MASK) != m_page)
			translate_page(address);
		if (m_page_ok && m_host_order)
		{
			offs_t const physical = (m_page_physical + (address & PAGE_MASK)) & m_mask;
			if ((physical < m_window_start) || (physical > m_window_end))
				find_window(physical);
			// Summed in 64 bits so that a range ending at the top of the address type does not
			// wrap. A value that runs past the end of the host range is read by the debugger
			// instead.
			if (m_window && (u64(physical) + size - 1 <= m_window_end))
			{
				// The bytes 12 34 become 0x3412 in a little-endian space, where the last byte is
				// taken first, and 0x1234 in a big-endian one.
				const u8 *const bytes = m_window + (physical - m_window_start);
				u64 value = 0;
				if (m_little)
					for (unsigned i = size; i-- > 0; )
						value = (value << 8) | bytes[i];
				else
					for (unsigned i = 0; i < size; ++i)
						value = (value << 8) | bytes[i];
				return value;
			}
		}
		return m_cpu.read_memory(m_space, offs_t(position), int(size), true);
	}

	// the host bytes from the position on that read as the space's bytes, and
	// how many follow in order; null where the debugger's read must be taken
	const u8 *direct_span(u64 position, u64 &count)
	{
		// A logical space smaller than a page wraps within it, so a span to the end of the page
		// would leave the space. Whenever null is returned, count is left unset and must not be
		// used.
		if ((m_logmask < PAGE_MASK) || !m_host_order)
			return nullptr;
		offs_t const address = offs_t(position) & m_logmask;
		if ((address & ~PAGE_MASK) != m_page)
			translate_page(address);
		if (!m_page_ok)
			return nullptr;
		offs_t const physical = (m_page_physical + (address & PAGE_MASK)) & m_mask;
		if ((physical < m_window_start) || (physical > m_window_end))
			find_window(physical);
		if (!m_window)
			return nullptr;
		// The span ends at the page or at the host range, whichever is nearer. From 0x12F0 at most
		// 0x10 bytes are offered, since the next page may map elsewhere.
		count = std::min<u64>(PAGE_MASK - (address & PAGE_MASK) + 1, u64(m_window_end) - physical + 1);
		return m_window + (physical - m_window_start);
	}

private:
	static constexpr offs_t PAGE_MASK = 0xff;

	// Translates the first and last address of the page and accepts it only when the results are
	// still 0xFF apart. The page is noted even when this fails, so its other addresses do not
	// translate it again.
	void translate_page(offs_t address)
	{
		m_page = address & ~PAGE_MASK;
		offs_t first = m_page;
		offs_t last = m_page | PAGE_MASK;
		m_page_ok = m_space.memory().translate(m_space.spacenum(), TRANSLATE_READ_DEBUG, first)
				&& m_space.memory().translate(m_space.spacenum(), TRANSLATE_READ_DEBUG, last)
				&& (last - first == PAGE_MASK);
		m_page_physical = first;
	}

	void find_window(offs_t physical)
	{
		// The call also sets the range the answer holds for. When a misaligned range is turned
		// down below, that range stays noted, and further addresses inside it take the debugger's
		// read without asking again.
		m_window = static_cast<const u8 *>(m_space.read_memory_window(physical, m_window_start, m_window_end));
		// words that do not start the range would shift its bytes
		if (m_window && (m_window_start % m_unit))
			m_window = nullptr;
	}

	debugger_cpu &m_cpu;
	address_space &m_space;
	offs_t const m_logmask;
	offs_t const m_mask;
	bool const m_little;
	// When false, each read goes through the debugger and direct_span offers nothing.
	bool const m_host_order;
	u32 const m_unit;
	// No page starts at 1, as page numbers have their low 8 bits clear, so the first access is
	// sure to translate.
	offs_t m_page = 1;
	bool m_page_ok = false;
	offs_t m_page_physical = 0;
	// Start 1 and end 0 form an empty range: any address is either below 1 or above 0, so the
	// first access looks for a window.
	offs_t m_window_start = 1;
	offs_t m_window_end = 0;
	const u8 *m_window = nullptr;
};

} // anonymous namespace

void debugger_commands::execute_find(int ref, const std::vector<std::string> &params)
{
	u64 first, final;
	address_space *space;
	if (!validate_cpu_space_parameter(nullptr, ref, space))
		return;
	if (!validate_range_parameters(params[0], params[1], *space, first, final))
		return;

	offs_t const mask = space->addrmask();
	int const shift = space->addr_shift();
	u64 start = offs_t(first) & mask;
	u64 last = start + (final - first);
	// Items without a size prefix take what one address holds: 1 byte at shift 0, 2 at shift -1, 4
	// at shift -2, and 2 for a positive shift.
	unsigned default_size = (shift < 0) ? (1U << -shift) : (shift > 0) ? 2 : 1;
	// From here on positions count bytes, and they are turned back into addresses only for
	// printing and for the debugger's read.
	start = bytes_of(start, shift);
	// The end has to be the last byte of the last address. At shift -1 an end of 0x1F covers bytes
	// 0x3E and 0x3F, so last becomes 0x3F.
	last = (shift < 0) ? ((last << -shift) | ((u64(1) << -shift) - 1)) : bytes_of(last, shift);

	std::vector<search_cell> cells;
	// False means the list is full; the message is already printed and the command has to return.
	auto const add_cell = [this, &cells] (search_cell const &cell)
	{
		if (cells.size() >= MAX_SEARCH_CELLS)
		{
			m_console.printf("Too many search items\n");
			return false;
		}
		cells.push_back(cell);
		return true;
	};
	for (std::size_t i = 2; i < params.size(); ++i)
	{
		std::string item = params[i];
		// The length test keeps a single quote character from counting as both the opening and the
		// closing one.
		if ((item.size() >= 2) && (item.front() == '"') && (item.back() == '"'))
		{
			// Each character is a cell of one byte whatever the current size, and a string leaves
			// that size as it was for the items after it.
			for (char const c : unescape_quoted(item.substr(1, item.size() - 2)))
				if (!add_cell({ u8(c), 1, false }))
					return;
			continue;
		}
		unsigned size = default_size;
		// A size prefix holds for its own item and the ones that follow: in w.12,34 both are
		// two-byte cells. An unknown letter before the dot is no prefix, and the whole item goes
		// on to the expression parser.
		if ((item.size() >= 2) && (item[1] == '.'))
		{
			switch (std::tolower(u8(item[0])))
			{
			case 'b': size = 1; break;
			case 'w': size = 2; break;
			case 'd': size = 4; break;
			case 'q': size = 8; break;
			default: size = 0; break;
			}
			if (size)
			{
				default_size = size;
				item.erase(0, 2);
			}
			else
			{
				size = default_size;
			}
		}
		// The wildcard is tested after the prefix has been cut off, so w.? is a wildcard of two
		// bytes.
		search_cell cell{ 0, size, item == "?" };
		if (!cell.wildcard && !validate_number_parameter(item, cell.value))
			return;
		if (!add_cell(cell))
			return;
	}
	if (cells.empty())
	{
		m_console.printf("Nothing to search for\n");
		return;
	}

	int const digits = space->addrchars();
	bool found = false;
	// byte-addressed spaces read from host memory where they can
	std::optional<search_reader> reader;
	if (shift == 0)
		reader.emplace(m_cpu, *space);
	// a leading byte is looked for in host memory, a span at a time
	search_cell const &lead = cells.front();
	// memchr finds single known bytes only, so a wildcard or a wider first cell is compared
	// position by position.
	bool const scan = reader && !lead.wildcard && (lead.size == 1);
	// a match lies wholly inside the range
	u64 sequence = 0;
	for (const search_cell &cell : cells)
		sequence += cell.size;
	// Without this test a sequence longer than the range would make last_start wrap to a huge
	// number. For 0x100 to 0x10F and a sequence of 4 bytes, the last possible start is 0x10C.
	bool const fits = last - start + 1 >= sequence;
	u64 const last_start = fits ? (last - sequence + 1) : 0;
	// Steps by the size of the first cell, so a search beginning with a word looks at every second
	// byte position counted from the start of the range. The loop goes on after a match, so
	// overlapping matches are reported too.
	for (u64 p = start, steps = 0; fits && (p <= last_start); p += lead.size, ++steps)
	{
		if (exit_heard(m_console, steps))
		{
			m_console.printf("Exit requested, search stopped at %0*X\n", digits, offs_t(bytes_to_units(p, shift)));
			return;
		}
		// Set only when direct_span returns a pointer, and read only in that case.
		u64 span;
		if (const u8 *const bytes = scan ? reader->direct_span(p, span) : nullptr)
		{
			// Clipped to the last possible start, so a leading byte found near the end of the
			// range cannot begin a match that runs out of it.
			u64 const limit = std::min<u64>(span, last_start - p + 1);
			const void *const hit = std::memchr(bytes, int(lead.value & 0xff), std::size_t(limit));
			if (!hit)
			{
				// Skips the whole stretch without a hit. The loop adds lead.size, which is 1 here,
				// so p moves on by exactly limit.
				p += limit - 1;
				continue;
			}
			// Jumps to the byte found; the comparison below then checks all cells from there.
			p += u64(static_cast<const u8 *>(hit) - bytes);
		}
		u64 o = 0;
		bool match = true;
		for (const search_cell &cell : cells)
		{
			if (!cell.wildcard)
			{
				// The reader takes a byte position, while the debugger's read is given an address
				// of the space.
				u64 const value = reader ? reader->read(p + o, cell.size) : m_cpu.read_memory(*space, offs_t(bytes_to_units(p + o, shift)), int(cell.size), true);
				// Only the bits inside the cell's size have to agree, so a one-byte cell given as
				// 0x1FF matches a byte of 0xFF.
				if (((value ^ cell.value) & debugger_cpu::size_mask(int(cell.size))) != 0)
				{
					match = false;
					break;
				}
			}
			o += cell.size;
		}
		if (match)
		{
			m_console.printf("Found at %0*X\n", digits, offs_t(bytes_to_units(p, shift)));
			found = true;
		}
	}
	if (!found)
		m_console.printf("Not found\n");
}

void debugger_commands::execute_map(int ref, const std::vector<std::string> &params)
{
	u64 address;
	address_space *space;
	if (!validate_cpu_space_parameter(nullptr, ref, space) || !validate_address_parameter(params[0], *space, address))
		return;
	static const struct { int intention; const char *name; } s_intentions[] = {
		{ TRANSLATE_READ_DEBUG, "Read" }, { TRANSLATE_WRITE_DEBUG, "Write" }, { TRANSLATE_FETCH_DEBUG, "Fetch" } };
	for (const auto &kind : s_intentions)
	{
		// Reset for each kind of access, since translate replaces it and the three can map
		// differently.
		offs_t translated = offs_t(address) & space->addrmask();
		if (translate(*space, kind.intention, translated))
		{
			// A fetch is shown with the read handler; only the write translation asks for the
			// write side.
			read_or_write const mode = (kind.intention == TRANSLATE_WRITE_DEBUG) ? read_or_write::WRITE : read_or_write::READ;
			m_console.printf("%7s: %0*X logical == %0*X physical -> %s\n", kind.name, space->logaddrchars(), address,
					space->addrchars(), translated, space->get_handler_string(mode, translated));
		}
		else
		{
			m_console.printf("%7s: %0*X logical is unmapped\n", kind.name, space->logaddrchars(), address);
		}
	}
}

void debugger_commands::execute_pcatmem(int ref, const std::vector<std::string> &params)
{
	u64 address;
	device_t *device;
	address_space *space;
	const char *const cpu = (params.size() > 1) ? params[1].c_str() : nullptr;
	if (!validate_cpu_parameter(cpu, device) || !validate_cpu_space_parameter(cpu, ref, space) || !validate_address_parameter(params[0], *space, address))
		return;
	u64 const data = m_cpu.read_memory(*space, offs_t(bytes_of(address, space->addr_shift())), space->data_width() / 8, true);
	device_debug *const debug = space->device().debug();
	// The lookup takes the space number in ref, the address and the value there now. All bits set
	// is the answer for no known PC, and a device without debug data gives the same.
	offs_t const pc = debug ? debug->track_mem_pc_from_space_address_data(ref, offs_t(address), data) : ~offs_t(0);
	if (pc == ~offs_t(0))
		m_console.printf("UNKNOWN PC\n");
	else
		m_console.printf("%02x\n", pc);
}

void debugger_commands::execute_trackpc(int, const std::vector<std::string> &params)
{
	bool on = true, clear = false;
	device_t *device;
	if (!params.empty() && !validate_boolean_parameter(params[0], on))
		return;
	// as for a trace: an empty CPU is the visible one, and it must execute
	if (!validate_cpu_parameter(cpu_or_visible(params, 1), device) || !validate_executing_device(*device))
		return;
	if ((params.size() > 2) && !validate_boolean_parameter(params[2], clear))
		return;
	device_debug *const debug = device->debug();
	debug->set_pc_tracking(on);
	device_state_interface *state;
	// Marks the instruction the visible CPU stands on at once, without waiting for it to run. For
	// another CPU this is left out.
	if (on && (device == m_cpu.visible_cpu()) && device->interface(state))
		debug->set_track_pc_visited(offs_t(state->state_int(STATE_GENERIC_PCBASE)));
	m_console.printf(on ? "PC tracking enabled\n" : "PC tracking disabled\n");
	if (clear)
		debug->clear_pc_tracking();
}

void debugger_commands::execute_trackmem(int, const std::vector<std::string> &params)
{
	bool on = true, clear = false;
	device_t *device;
	address_space *space;
	const char *const cpu = (params.size() > 1) ? params[1].c_str() : nullptr;
	if (!params.empty() && !validate_boolean_parameter(params[0], on))
		return;
	if (!validate_cpu_parameter(cpu, device) || !validate_cpu_space_parameter(cpu, AS_PROGRAM, space))
		return;
	// The last of the parameter checks. Tracking is touched only after them all, so a mistyped
	// command changes nothing.
	if ((params.size() > 2) && !validate_boolean_parameter(params[2], clear))
		return;
	device_debug *const debug = device->debug();
	if (!debug)
	{
		m_console.printf("No valid CPU is currently selected\n");
		return;
	}
	debug->set_memory_tracking(on);
	if (clear)
		debug->clear_memory_tracking();
}


//**************************************************************************
//  DISASSEMBLY AND COMMENTS
//**************************************************************************

namespace {

// the colour of comments added at the console
constexpr u32 CONSOLE_COMMENT_COLOR = 0xff0000;

// Called after comments change, so open disassembly views redraw with them. Without a view manager
// there is nothing to do.
void update_disassembly_views(running_machine &machine)
{
	if (debug_view_manager *const views = machine.debug_view())
		views->update_all(VIEW_TYPE_DISASSEMBLY);
}

} // anonymous namespace

void debugger_commands::execute_dasm(int, const std::vector<std::string> &params)
{
	u64 offset, final, bytes = 1;
	address_space *space;
	if (!validate_cpu_space_parameter((params.size() > 4) ? params[4].c_str() : nullptr, AS_PROGRAM, space))
		return;
	if (!validate_range_parameters(params[1], params[2], *space, offset, final))
		return;
	if ((params.size() > 3) && !validate_number_parameter(params[3], bytes))
		return;
	// Counted in addresses, the unit in which the disassembler's sizes are added up below.
	u64 const length = final - offset + 1;
	device_t &device = space->device();
	device_disasm_interface *disasm;
	if (!device.interface(disasm))
	{
		m_console.printf("No disassembler available for %s\n", device.name());
		return;
	}

	// The columns are as wide as the range's widest opcodes and text: a
	// first pass measures them, the second writes each line as it is made,
	// so a listing of any length costs the memory of one line.
	debug_disasm_buffer buffer(device);
	std::size_t opcode_width = 0, text_width = 0;
	// Walks the range once and hands each instruction to visit; false means an exit request cut it
	// short. The text string is reused, so visit must not keep a reference to it.
	auto const each_line = [&] (auto &&visit)
	{
		std::string text;
		offs_t pc = offs_t(offset);
		// The walk ends once the sizes reach the length, so the last instruction may go beyond the
		// end: a length of 4 with two instructions of size 3 lists both.
		for (u64 total = 0, lines = 0; total < length; ++lines)
		{
			if (exit_heard(m_console, lines))
				return false;
			// the buffer keeps what it reads: dropped now and then, it stays small
			if ((lines & 0xfff) == 0)
				buffer.discard_cache();
			offs_t next, size;
			u32 info;
			buffer.disassemble(pc, text, next, size, info);
			visit(pc, text, size);
			// an instruction of no length still moves the listing on
			total += std::max<offs_t>(size, 1);
			pc = next;
		}
		return true;
	};
	if (refuse_traced_file(params[0]))
		return;
	// Opened before the measuring pass, so a name that cannot be written is refused before the
	// long walk begins.
	std::unique_ptr<replacing_file> file = open_written_file(params[0]);
	if (!file)
		return;
	bool const measured = each_line([&] (offs_t pc, const std::string &text, offs_t size)
	{
		opcode_width = std::max(opcode_width, buffer.data_to_string(pc, size, true).size());
		text_width = std::max(text_width, text.size());
	});
	if (!measured)
		return abandon_file(m_console, file, params[0]);

	device_debug *const debug = device.debug();
	block_writer out(*file);
	bool const written = each_line([&] (offs_t pc, const std::string &disassembly, offs_t size)
	{
		// Null when the device has no debug data; the same pointer decides whether the line gets a
		// comment part.
		const char *const comment = debug ? debug->comment_text(pc) : nullptr;
		std::string const address = buffer.pc_to_string(pc);
		std::string text;
		// The instruction text is padded to its column only when a comment follows, which leaves
		// no trailing blanks on the other lines.
		if (bytes && comment)
			text = util::string_format("%s: %-*s %-*s // %s\n", address, int(opcode_width), buffer.data_to_string(pc, size, true), int(text_width), disassembly, comment);
		else if (bytes)
			text = util::string_format("%s: %-*s %s\n", address, int(opcode_width), buffer.data_to_string(pc, size, true), disassembly);
		else if (comment)
			text = util::string_format("%s: %-*s // %s\n", address, int(text_width), disassembly, comment);
		else
			text = util::string_format("%s: %s\n", address, disassembly);
		out.write(text);
	});
	if (!written)
		return abandon_file(m_console, file, params[0]);
	out.flush();
	if (commit_written_file(*file, params[0]))
		m_console.printf("Data dumped successfully\n");
}

void debugger_commands::execute_comment_add(int, const std::vector<std::string> &params)
{
	u64 address;
	// The command has no CPU parameter: a comment goes to the visible CPU, and its address is
	// checked against that CPU's program space.
	device_t *const cpu = m_cpu.visible_cpu();
	if (!cpu || !cpu->debug())
	{
		m_console.printf("No valid CPU is currently selected\n");
		return;
	}
	if (!validate_program_address_parameter(params[0], *cpu, address))
		return;
	if ((params.size() < 2) || params[1].empty())
	{
		m_console.printf("Error : comment text empty\n");
		return;
	}
	// The temporary string from unescape_quoted lives until this statement ends, so the pointer is
	// good for the duration of the call only.
	cpu->debug()->comment_add(offs_t(address), unescape_quoted(params[1]).c_str(), rgb_t(CONSOLE_COMMENT_COLOR));
	update_disassembly_views(m_machine);
}

void debugger_commands::execute_comment_del(int, const std::vector<std::string> &params)
{
	u64 address;
	device_t *cpu;
	if (!validate_cpu_parameter(nullptr, cpu) || !validate_program_address_parameter(params[0], *cpu, address))
		return;
	if (cpu->debug())
		cpu->debug()->comment_remove(offs_t(address));
	update_disassembly_views(m_machine);
}

void debugger_commands::execute_comment_save(int, const std::vector<std::string> &)
{
	m_console.printf(m_cpu.comment_save() ? "Comment successfully saved\n" : "Comment not saved\n");
}

void debugger_commands::execute_comment_list(int, const std::vector<std::string> &)
{
	// no file is no fault of one: nothing was saved yet
	emu_file file(m_machine.options().value(OPTION_COMMENT_DIRECTORY), OPEN_FLAG_READ);
	// The open only tells whether the file exists and where. comment_load reads it by itself, so
	// the handle is closed before that call.
	if (file.open(std::string(m_machine.system().name) + ".cmt") != osd_file::error::NONE)
	{
		m_console.printf("No saved comments\n");
		return;
	}
	// Taken while the file is still open, for the error message below.
	std::string const path = file.fullpath();
	file.close();
	if (!m_cpu.comment_load(false))
		m_console.printf("Error while parsing XML file '%s'\n", path);
}

void debugger_commands::execute_comment_commit(int ref, const std::vector<std::string> &params)
{
	// the comment taken changes the comments; a refused one saves nothing
	device_t *const cpu = m_cpu.visible_cpu();
	device_debug *const debug = cpu ? cpu->debug() : nullptr;
	// execute_comment_add returns nothing, so the change counter shows whether it took the
	// comment. An empty text or a bad address leaves the counter equal, and nothing is saved.
	u32 const before = debug ? debug->comment_change() : 0;
	execute_comment_add(ref, params);
	if (debug && (debug->comment_change() != before))
		execute_comment_save(ref, params);
}


//**************************************************************************
//  TRACE AND HISTORY
//**************************************************************************

namespace {

// the most values tracelog and tracesym format
constexpr int MAX_TRACE_VALUES = 128;
// the most history entries a device keeps
constexpr u64 HISTORY_LENGTH = 256;

} // anonymous namespace

// Starts, restarts or stops the trace of a CPU: file[, CPU[, flags[, action]]].
void debugger_commands::execute_trace_internal(int, const std::vector<std::string> &params, bool trace_over)
{
	std::string filename = params[0];
	for (std::size_t at; (at = filename.find("{game}")) != std::string::npos; )
		filename.replace(at, 6, m_machine.basename());

	// a CPU left empty, as in "trace t.txt,,noloop", is the visible one, and
	// one that does not execute would trace nothing
	device_t *device;
	if (!validate_cpu_parameter(cpu_or_visible(params, 1), device) || !validate_executing_device(*device))
		return;
	bool detect_loops = true, logerror = false;
	if (params.size() > 2)
	{
		// the text after the last separator is no flag when it is empty
		std::string const &flags = params[2];
		// Splits at the | characters. For noloop|logerror the first flag runs from 0 to 6, the
		// second from 7 to 15, and start becomes 16, past the end. An empty flag at the front or
		// between two separators is refused as invalid.
		std::size_t start = 0;
		while (start < flags.size())
		{
			std::size_t const end = std::min(flags.find('|', start), flags.size());
			std::string const flag = flags.substr(start, end - start);
			if (!core_stricmp(flag.c_str(), "noloop"))
				detect_loops = false;
			else if (!core_stricmp(flag.c_str(), "logerror"))
				logerror = true;
			else
			{
				m_console.printf("Invalid flag '%s'\n", flag);
				return;
			}
			start = end + 1;
		}
	}
	const char *const action = (params.size() > 3) ? params[3].c_str() : nullptr;
	// The action is checked before the file is opened, because opening for writing empties a file
	// that is already there.
	if (!debug_command_parameter_command(action))
		return;
	device_debug *const debug = device->debug();

	// Stays null for the name "off" in upper or lower case, and that null is what makes trace stop
	// instead of start.
	std::FILE *file = nullptr;
	if (core_stricmp(filename.c_str(), "off"))
	{
		// A name beginning with >> adds to the file instead of replacing it; the two characters
		// are cut off before the name is used.
		bool const append = filename.compare(0, 2, ">>") == 0;
		if (append)
			filename.erase(0, 2);
		if (refuse_traced_file(filename, device))
			return;
		file = open_command_file(filename, append ? "a" : "w");
		if (!file)
			return;
	}
	// The stream is handed over here: this function keeps no owner for it and does not close it
	// afterwards.
	debug->trace(file, trace_over, detect_loops, logerror, action ? action : "", filename);
	if (file)
		m_console.printf("Tracing CPU '%s' to file %s\n", device->tag(), filename);
	else
		m_console.printf("Stopped tracing on CPU '%s'\n", device->tag());
}

void debugger_commands::execute_trace(int ref, const std::vector<std::string> &params)
{
	execute_trace_internal(ref, params, false);
}

void debugger_commands::execute_traceover(int ref, const std::vector<std::string> &params)
{
	execute_trace_internal(ref, params, true);
}

void debugger_commands::execute_traceflush(int, const std::vector<std::string> &)
{
	m_cpu.flush_traces();
}

void debugger_commands::execute_tracelog(int, const std::vector<std::string> &params)
{
	u64 values[MAX_TRACE_VALUES];
	// The first parameter is the format, so the values are the rest. Any beyond the 128th are
	// neither evaluated nor printed.
	int const count = std::min<int>(int(params.size()) - 1, MAX_TRACE_VALUES);
	for (int i = 0; i < count; ++i)
		if (!validate_number_parameter(params[i + 1], values[i]))
			return;
	char buffer[MAX_PRINTF_LENGTH + 1];
	if (!mini_printf(buffer, params[0].c_str(), count, values))
		return;
	// The finished text goes through "%s", so a percent sign in it is not taken for another
	// format.
	if (device_t *const cpu = m_cpu.visible_cpu(); cpu && cpu->debug())
		cpu->debug()->trace_printf("%s", buffer);
}

void debugger_commands::execute_tracesym(int, const std::vector<std::string> &params)
{
	device_t *const cpu = m_cpu.visible_cpu();
	if (!cpu || !cpu->debug())
		return;
	symbol_table &symbols = cpu->debug()->symtable();
	u64 values[MAX_TRACE_VALUES];
	std::string format;
	int const count = std::min<int>(int(params.size()), MAX_TRACE_VALUES);
	for (int i = 0; i < count; ++i)
	{
		// A lookup by plain name, so an expression such as a sum is refused here although the
		// validator below could evaluate it.
		symbol_entry *const symbol = symbols.find(params[i].c_str());
		if (!symbol)
		{
			m_console.printf("Unknown symbol: %s\n", params[i]);
			return;
		}
		// Builds one format for all symbols, each with its own number format or %16X: a symbol pc
		// without a format adds "pc=%16X ". The i-th conversion belongs to values[i], so both grow
		// in the same loop.
		format += util::string_format("%s=%s ", params[i], symbol->format().empty() ? std::string("%16X") : symbol->format());
		if (!validate_number_parameter(params[i], values[i]))
			return;
	}
	char buffer[MAX_PRINTF_LENGTH + 1];
	if (!mini_printf(buffer, format.c_str(), count, values))
		return;
	cpu->debug()->trace_printf("%s", buffer);
}

void debugger_commands::execute_history(int, const std::vector<std::string> &params)
{
	address_space *space;
	if (!validate_cpu_space_parameter(params.empty() ? nullptr : params[0].c_str(), AS_PROGRAM, space))
		return;
	u64 count = HISTORY_LENGTH;
	if ((params.size() > 1) && !validate_number_parameter(params[1], count))
		return;
	// only the entries recorded so far
	count = std::min({ count, HISTORY_LENGTH, u64(space->device().debug() ? space->device().debug()->history_count() : 0) });
	device_t &device = space->device();
	device_disasm_interface *disasm;
	if (!device.interface(disasm) || !device.debug())
	{
		m_console.printf("No disassembler available for %s\n", device.name());
		return;
	}
	for (u64 i = 0; i < count; ++i)
	{
		// Indices run 0, -1, -2 and so on. The count is at most 256, so the conversion to int
		// cannot overflow.
		offs_t const pc = device.debug()->history_pc(-int(i));
		// a buffer per entry: PCs far apart would grow one window across the gap
		debug_disasm_buffer buffer(device);
		std::string text;
		offs_t next, size;
		u32 info;
		buffer.disassemble(pc, text, next, size, info);
		m_console.printf("%s: %s\n", buffer.pc_to_string(pc), text);
	}
}


//**************************************************************************
//  CHEAT SEARCH
//**************************************************************************

namespace {

// at most this many candidates are listed after a search step
constexpr u64 CHEAT_LIST_LIMIT = 5;

// backed by RAM: translated for a plain read and directly writable
bool cheat_address_is_valid(address_space &space, offs_t address)
{
	// The order matters: translate rewrites the local copy of the address, and get_write_ptr is
	// then asked about the translated one.
	return translate(space, TRANSLATE_READ, address) && space.get_write_ptr(address);
}

} // anonymous namespace

// one range of a cheat search, both ends included
struct debugger_commands::search_region
{
	u64 start;
	u64 end;
};

namespace {

// The RAM the space holds as it runs, not as its map first said: CPUs
// install their RAM and scratchpads late. Each piece of host memory counts
// once, where it first appears, so that mirrors and shares are searched once.
std::vector<std::pair<offs_t, offs_t>> live_ram_regions(address_space &space)
{
	std::vector<std::pair<offs_t, offs_t>> regions;
	// Only the write map is walked below, since a candidate has to be writable; the read map is
	// there because dump_maps fills both.
	std::vector<memory_entry> reads, writes;
	space.dump_maps(reads, writes);
	std::set<const u8 *> seen;
	// the host pointer a space gives is that of the word holding the address
	offs_t const unit = (space.addr_shift() == 0) ? offs_t(std::max(space.data_width() / 8, 1)) : 0;
	for (const memory_entry &entry : writes)
	{
		offs_t start = entry.start;
		while (true)
		{
			// No pointer means the address is not plain memory, and the rest of the entry is given
			// up with it.
			const u8 *const host = static_cast<const u8 *>(space.get_write_ptr(start));
			if (!host)
				break;
			// a mirror within the entry starts where the host words stop following the addresses
			offs_t last = entry.end;
			// It takes at least two words to see whether the host memory follows the addresses.
			// With unit 0, for spaces that do not count bytes, the entry is taken as one piece.
			if (unit && (entry.end - start + 1 >= 2 * unit))
			{
				// True when the word that many words on lies equally far on in host memory. Word 0
				// holds by definition, which gives the search below its lower bound.
				auto const follows = [&] (offs_t words) { return space.get_write_ptr(start + words * unit) == host + words * unit; };
				offs_t good = 0;
				// Tests the last word first, so an unmirrored entry costs one lookup. Otherwise
				// halving keeps good following and bad not following until they are neighbours.
				// For 0x800 bytes repeated through 0x0000-0x1FFF it ends with last at 0x7FF.
				offs_t bad = (entry.end - start + 1) / unit - 1;
				if (!follows(bad))
				{
					while (bad - good > 1)
					{
						offs_t const middle = good + (bad - good) / 2;
						(follows(middle) ? good : bad) = middle;
					}
					last = start + (good + 1) * unit - 1;
				}
			}
			// A piece whose first host word was seen before is a mirror or share and is not added.
			// In the example of 0x800 bytes, the copies at 0x800, 0x1000 and 0x1800 all drop out
			// here.
			if (seen.insert(host).second)
				regions.emplace_back(start, last);
			// Left before last + 1 is formed, which would wrap to 0 for an entry ending at the top
			// of the address type.
			if (last >= entry.end)
				break;
			start = last + 1;
		}
	}
	return regions;
}

} // anonymous namespace

// Flips the sign bit and subtracts it again: for width 1, 0xF0 becomes 0x70 and then -0x10 in 64
// bits, while 0x7F comes back as 0x7F. Search values are held in this form so that a 64-bit signed
// comparison orders them rightly.
u64 debugger_commands::cheat_sign_extend(u64 value) const
{
	unsigned const width = m_cheat.width;
	if (!m_cheat.is_signed || (width >= 8))
		return value;
	u64 const sign = u64(1) << (8 * width - 1);
	value &= debugger_cpu::size_mask(int(width));
	return (value ^ sign) - sign;
}

// Takes the lowest byte first, so for width 2 the value 0x1234 becomes 0x3412. Bits above the
// width are dropped. Swapping twice restores the value, which execute_cheatlist uses to get back
// to the memory's own order.
u64 debugger_commands::cheat_byte_swap(u64 value) const
{
	if (!m_cheat.is_swapped || (m_cheat.width <= 1))
		return value;
	u64 result = 0;
	for (unsigned i = 0; i < m_cheat.width; ++i)
		result = (result << 8) | ((value >> (8 * i)) & 0xff);
	return result;
}

u64 debugger_commands::cheat_read_extended(address_space &space, u64 address)
{
	// The swap has to come first, because the sign bit is the top bit of the swapped value.
	return cheat_sign_extend(cheat_byte_swap(m_cpu.read_memory(space, offs_t(address), m_cheat.width, true)));
}

// the writable addresses of the regions, a width apart; a region past
// whose end the start lies holds none
void debugger_commands::cheat_add_regions(address_space &space, const std::vector<search_region> &regions, bool count_only, u64 &count)
{
	// Run twice by execute_cheatinit: once to count, so that an empty search can be refused and
	// space reserved, and once to record. With width 4 the region 0x100 to 0x106 yields only
	// 0x100, as 0x104 would need 0x107.
	for (const search_region &region : regions)
	{
		// a candidate lies wholly inside its region
		for (u64 address = region.start; address + m_cheat.width - 1 <= region.end; address += m_cheat.width)
		{
			// Returns with the work half done and no sign of it in count, so the caller has to ask
			// the console about the exit request itself.
			if (exit_heard(m_console, (address - region.start) / m_cheat.width))
				return;
			if (!cheat_address_is_valid(space, offs_t(address)))
				continue;
			if (!count_only)
			{
				u64 const value = cheat_read_extended(space, address);
				// The start value and the last value begin equal, so the first search step
				// compares with the same value whichever of the two it uses.
				cheat_map entry{ address, value, value, 0, true };
				m_cheat.entries.push_back(entry);
			}
			++count;
		}
	}
}

void debugger_commands::execute_cheatinit(int ref, const std::vector<std::string> &params)
{
	// the format is read into the search, which reads its cells with it, and
	// is put back unless the new search is made: a refused one changes nothing
	struct format_guard
	{
		cheat_system &cheat;
		u8 const width;
		bool const is_signed;
		bool const is_swapped;
		bool kept = false;
		// Runs on each return of the command, so an early refusal needs no restoring code of its
		// own.
		~format_guard()
		{
			if (kept)
				return;
			cheat.width = width;
			cheat.is_signed = is_signed;
			cheat.is_swapped = is_swapped;
		}
	} format{ m_cheat, m_cheat.width, m_cheat.is_signed, m_cheat.is_swapped, false };

	address_space *space;
	std::vector<search_region> regions;
	std::string selector;
	// With ref 0 a new search is set up; otherwise a range is added to the present one, which
	// keeps its CPU and value format.
	if (ref == 0)
	{
		const char *const cpu = (params.size() > 3) ? params[3].c_str() : nullptr;
		if (!validate_cpu_space_parameter(cpu, AS_PROGRAM, space))
			return;
		m_cheat.width = 1;
		m_cheat.is_signed = false;
		m_cheat.is_swapped = false;
		if (!params.empty())
		{
			// The letters are read in order: sign, width, then an optional s for swapped bytes.
			// "sw" is a signed word and "uds" an unsigned four-byte value with its bytes swapped.
			std::string const &spec = params[0];
			char const sign = spec.empty() ? 0 : spec[0];
			if ((sign != 's') && (sign != 'u'))
			{
				m_console.printf("Invalid sign: expected s or u\n");
				return;
			}
			m_cheat.is_signed = sign == 's';
			char const width = (spec.size() > 1) ? spec[1] : 0;
			switch (width)
			{
			case 'b': m_cheat.width = 1; break;
			case 'w': m_cheat.width = 2; break;
			case 'd': m_cheat.width = 4; break;
			case 'q': m_cheat.width = 8; break;
			default:
				m_console.printf("Invalid width: expected b, w, d or q\n");
				return;
			}
			m_cheat.is_swapped = (spec.size() > 2) && (spec[2] == 's');
		}
		// Exactly two parameters means an address without its length, which would otherwise be
		// ignored and the whole RAM searched.
		if (params.size() == 2)
		{
			m_console.printf("Address and length expected\n");
			return;
		}
		selector = cpu ? cpu : "0";
	}
	else
	{
		// An empty selector marks that there is no search; the other cheat commands test it in the
		// same way.
		if (m_cheat.cpu_selector.empty())
		{
			m_console.printf("Use cheatinit before cheatrange\n");
			return;
		}
		if (!validate_cpu_space_parameter(m_cheat.cpu_selector.c_str(), AS_PROGRAM, space))
			return;
		selector = m_cheat.cpu_selector;
	}

	// The range follows the format parameter in a new search but comes first when a range is
	// added.
	std::size_t const first = (ref == 0) ? 1 : 0;
	if (params.size() > first + 1)
	{
		u64 address, last;
		if (!validate_range_parameters(params[first], params[first + 1], *space, address, last))
			return;
		offs_t const mask = space->addrmask();
		// The end is counted from the masked start, so the region keeps its length.
		regions.push_back({ u64(offs_t(address) & mask), u64(offs_t(address) & mask) + (last - address) });
	}
	else
	{
		for (auto const &[start, end] : live_ram_regions(*space))
		{
			m_console.printf("Searching RAM at %0*X-%0*X\n", space->logaddrchars(), start, space->logaddrchars(), end);
			regions.push_back({ start, end });
		}
	}

	u64 count = 0;
	// The counting pass leaves the old entries alone, so the returns on an exit request or an
	// empty result keep the old search, and the guard puts its format back.
	cheat_add_regions(*space, regions, true, count);
	if (m_console.exit_requested())
		return;
	if (!count)
	{
		m_console.printf("No writable bytes found in this area\n");
		return;
	}
	// From here on the search is committed and the guard no longer restores the old format.
	format.kept = true;
	if (ref == 0)
	{
		m_cheat.entries.clear();
		m_cheat.search_step = 0;
		m_cheat.cpu_selector = selector;
	}
	// Makes room for the old entries and the counted ones together, so the list is not moved while
	// the second pass fills it.
	m_cheat.entries.reserve(m_cheat.entries.size() + std::size_t(count));
	count = 0;
	cheat_add_regions(*space, regions, false, count);
	if (m_console.exit_requested())
	{
		// An exit during the second pass leaves a partial list. The whole search is dropped, and
		// the empty selector makes later commands ask for a new cheatinit.
		m_cheat.entries.clear();
		m_cheat.cpu_selector.clear();
		return;
	}

	device_t *cpu;
	char const *const tag = validate_cpu_parameter(m_cheat.cpu_selector.c_str(), cpu) ? cpu->tag() : "";
	m_console.printf("%u cheat initialized for CPU index %s ( aka %s )\n", u32(m_cheat.entries.size()), m_cheat.cpu_selector, tag);
}

void debugger_commands::execute_cheatnext(int ref, const std::vector<std::string> &params)
{
	if (m_cheat.cpu_selector.empty())
	{
		m_console.printf("Use cheatinit before cheatnext\n");
		return;
	}
	address_space *space;
	if (!validate_cpu_space_parameter(m_cheat.cpu_selector.c_str(), AS_PROGRAM, space))
		return;
	u64 comparison = 0;
	bool const with_value = params.size() > 1;
	if (with_value && !validate_number_parameter(params[1], comparison))
		return;
	// a value the search's width cannot hold would be compared as another
	u64 const width_mask = debugger_cpu::size_mask(int(m_cheat.width));
	// For an unsigned byte 0x1FF is refused. For a signed one -1 has all 64 bits set and exceeds
	// the mask, but sign extension returns it unchanged, so it is accepted.
	if ((comparison > width_mask) && (!m_cheat.is_signed || (cheat_sign_extend(comparison) != comparison)))
	{
		m_console.printf("Value '%s' does not fit the search's %u bytes\n", params[1], unsigned(m_cheat.width));
		return;
	}
	// Brings the value into the form of the stored ones: in a signed byte search 0xFF becomes -1.
	comparison = cheat_sign_extend(comparison);

	enum class test { ALL, EQUAL, NOTEQUAL, DECREASE, INCREASE, DECREASE_OR_EQUAL, INCREASE_OR_EQUAL, SMALLER, GREATER, CHANGED_BY };
	static const struct { const char *name; test kind; } s_conditions[] = {
		{ "all", test::ALL }, { "equal", test::EQUAL }, { "eq", test::EQUAL }, { "notequal", test::NOTEQUAL }, { "ne", test::NOTEQUAL },
		{ "decrease", test::DECREASE }, { "de", test::DECREASE }, { "-", test::DECREASE },
		{ "increase", test::INCREASE }, { "in", test::INCREASE }, { "+", test::INCREASE },
		{ "decreaseorequal", test::DECREASE_OR_EQUAL }, { "deeq", test::DECREASE_OR_EQUAL },
		{ "increaseorequal", test::INCREASE_OR_EQUAL }, { "ineq", test::INCREASE_OR_EQUAL },
		{ "smallerof", test::SMALLER }, { "lt", test::SMALLER }, { "<", test::SMALLER },
		{ "greaterof", test::GREATER }, { "gt", test::GREATER }, { ">", test::GREATER },
		{ "changedby", test::CHANGED_BY }, { "ch", test::CHANGED_BY }, { "~", test::CHANGED_BY } };
	// The name must match exactly, with case counted.
	auto const found = std::find_if(std::begin(s_conditions), std::end(s_conditions), [&params] (const auto &c) { return params[0] == c.name; });
	if (found == std::end(s_conditions))
	{
		m_console.printf("Invalid condition type\n");
		return;
	}
	test const kind = found->kind;
	bool const is_signed = m_cheat.is_signed;
	// The signed comparison in 64 bits works because the stored values and the comparison value
	// are sign-extended already.
	auto const less = [is_signed] (u64 a, u64 b) { return is_signed ? (s64(a) < s64(b)) : (a < b); };

	// Raised before the pass, so the entries removed below carry this step's number and
	// execute_cheatundo can find them. Steps therefore count from 1.
	++m_cheat.search_step;
	u64 active = 0;
	for (cheat_map &entry : m_cheat.entries)
	{
		if (exit_heard(m_console, u64(&entry - m_cheat.entries.data())))
			return;
		// A removed entry stays in the list so that it can be brought back, but it is no longer
		// read.
		if (!entry.active)
			continue;
		u64 const v = cheat_read_extended(*space, entry.address);
		// ref decides what the present value is compared with: the value at the start of the
		// search, or the one from the step before.
		u64 const c = ref ? entry.start_value : entry.last_value;
		bool keep = true;
		switch (kind)
		{
		case test::ALL: break;
		case test::EQUAL: keep = with_value ? (v == comparison) : (v == c); break;
		case test::NOTEQUAL: keep = with_value ? (v != comparison) : (v != c); break;
		// With a value the change must be exact: from 10, a decrease by 3 keeps only 7. Without
		// one, anything below 10 is kept.
		case test::DECREASE: keep = with_value ? (v == c - comparison) : less(v, c); break;
		case test::INCREASE: keep = with_value ? (v == c + comparison) : less(c, v); break;
		// "Not greater" stands for smaller or equal, so one ordering function serves these tests;
		// a value given to the command plays no part.
		case test::DECREASE_OR_EQUAL: keep = !less(c, v); break;
		case test::INCREASE_OR_EQUAL: keep = !less(v, c); break;
		// This test and the next look only at the present value; when the command gives no value,
		// the comparison is with 0.
		case test::SMALLER: keep = less(v, comparison); break;
		case test::GREATER: keep = less(comparison, v); break;
		case test::CHANGED_BY: keep = (v > c) ? (v == c + comparison) : (v == c - comparison); break;
		}
		if (!keep)
		{
			entry.active = false;
			entry.removed_at = m_cheat.search_step;
		}
		// Updated for an entry just removed as well, so one brought back by an undo continues from
		// this reading.
		entry.last_value = v;
		if (keep)
			++active;
	}
	// Empty parameters make the list go to the console instead of a file.
	if (active <= CHEAT_LIST_LIMIT)
		execute_cheatlist(0, std::vector<std::string>());
	m_console.printf("%u cheats found\n", u32(active));
}

void debugger_commands::execute_cheatlist(int, const std::vector<std::string> &params)
{
	if (m_cheat.cpu_selector.empty())
	{
		m_console.printf("Use cheatinit before cheatlist\n");
		return;
	}
	address_space *space;
	device_t *cpu;
	if (!validate_cpu_space_parameter(m_cheat.cpu_selector.c_str(), AS_PROGRAM, space) || !validate_cpu_parameter(m_cheat.cpu_selector.c_str(), cpu))
		return;
	std::unique_ptr<replacing_file> file;
	if (!params.empty())
	{
		if (refuse_traced_file(params[0]))
			return;
		file = open_written_file(params[0]);
		if (!file)
			return;
	}
	// Optional because a block_writer needs an open file; it exists exactly when file does, and
	// the loop below relies on that.
	std::optional<block_writer> out;
	if (file)
		out.emplace(*file);

	char const space_letter = (space->spacenum() == 1) ? 'd' : (space->spacenum() == 2) ? 'i' : (space->spacenum() == 3) ? 'o' : 'p';
	unsigned const width = m_cheat.width;
	char const width_letter = (width == 2) ? 'w' : (width == 4) ? 'd' : (width == 8) ? 'q' : 'b';
	// Cuts off the sign extension, so a signed byte of -1 prints as FF and not as sixteen digits.
	u64 const mask = debugger_cpu::size_mask(int(width));
	int const digits = space->logaddrchars();
	int const shift = space->addr_shift();
	int number = 0;
	for (const cheat_map &entry : m_cheat.entries)
	{
		if (!entry.active)
			continue;
		// Swapped back into the order the space itself reads. For width 2 a stored 0x3412 is shown
		// as 0x1234, the value a plain access would show.
		u64 const current = cheat_byte_swap(cheat_read_extended(*space, entry.address)) & mask;
		u64 const start = cheat_byte_swap(entry.start_value) & mask;
		u64 const shown = bytes_to_units(entry.address, shift);
		if (!file)
		{
			m_console.printf("Address=%0*X Start=%0*X Current=%0*X\n", digits, shown, int(2 * width), start, int(2 * width), current);
			continue;
		}
		// The description carries the present value, while the action writes the start value back.
		// Numbers count from 1 and leave out removed entries.
		out->write(util::string_format("  <cheat desc=\"Possibility %d : %0*X (%0*X)\">\n    <script state=\"run\">\n      <action>%s.p%c%c@%0*X=%0*X</action>\n    </script>\n  </cheat>\n\n",
				++number, digits, shown, int(2 * width), current, cpu->tag(), space_letter, width_letter, digits, shown, int(2 * width), start));
	}
	if (!file)
		return;
	out->flush();
	(void)commit_written_file(*file, params[0]);
}

void debugger_commands::execute_cheatundo(int, const std::vector<std::string> &)
{
	if (m_cheat.cpu_selector.empty())
	{
		m_console.printf("Use cheatinit before cheatundo\n");
		return;
	}
	if (m_cheat.search_step == 0)
	{
		m_console.printf("Maximum undo reached\n");
		return;
	}
	u32 reactivated = 0;
	for (cheat_map &entry : m_cheat.entries)
	{
		// Only the entries of the latest step come back; those from earlier steps wait for further
		// undos.
		if (!entry.active && (entry.removed_at == m_cheat.search_step))
		{
			entry.active = true;
			// No step has the number 0, so the entry cannot be taken for one removed later.
			entry.removed_at = 0;
			++reactivated;
		}
	}
	// Lowered after the loop, which still needs the number, so that the next undo takes the step
	// before this one.
	--m_cheat.search_step;
	m_console.printf("%u cheat reactivated\n", reactivated);
}
