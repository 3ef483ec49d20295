// The disassembly buffer and its cached byte sources.
#include "debugbuf.h"

#include "device/device.h"
#include "device/didisasm.h"
#include "device/dimemory.h"
#include "emucore.h"
#include "machine/machine.h"
#include "memory/emumem.h"
#include "strformat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <type_traits>

namespace {

// what one address holds, by the space's address shift; a bit-addressed
// space is cached as 16-bit words, one per 16 addresses
template <int Shift> struct unit_of;
// A negative Shift is the log2 of the bytes at one address, so -2 means four bytes. The primary
// template has no definition, so a Shift without a row here does not compile once its type is
// used.
template <> struct unit_of<-3> { using type = u64; };
template <> struct unit_of<-2> { using type = u32; };
template <> struct unit_of<-1> { using type = u16; };
template <> struct unit_of<0> { using type = u8; };
template <> struct unit_of<3> { using type = u16; };

template <typename Value>
Value read_space(address_space &space, offs_t address)
{
	if constexpr (sizeof(Value) == 1)
		return space.read_byte(address);
	else if constexpr (sizeof(Value) == 2)
		return space.read_word(address);
	else if constexpr (sizeof(Value) == 4)
		return space.read_dword(address);
	else
		return space.read_qword(address);
}

template <typename Value>
Value decrypt(const util::disasm_interface &dasm, Value value, offs_t pc, bool opcode)
{
	if constexpr (sizeof(Value) == 1)
		return dasm.decrypt8(value, pc, opcode);
	else if constexpr (sizeof(Value) == 2)
		return dasm.decrypt16(value, pc, opcode);
	else if constexpr (sizeof(Value) == 4)
		return dasm.decrypt32(value, pc, opcode);
	else
		return dasm.decrypt64(value, pc, opcode);
}

// Goes through the public accessors, so the address is masked and the cache filled before the
// value is fetched.
template <typename Value>
Value read_buffer(const util::disasm_interface::data_buffer &buffer, offs_t pc)
{
	if constexpr (sizeof(Value) == 1)
		return buffer.r8(pc);
	else if constexpr (sizeof(Value) == 2)
		return buffer.r16(pc);
	else if constexpr (sizeof(Value) == 4)
		return buffer.r32(pc);
	else
		return buffer.r64(pc);
}

// as "%0*llX" or "%0*llo" would: at least `width` digits, more when the
// value needs them; every line of a listing makes several, so no printf
template <bool Octal>
void append_digits(std::string &text, u64 value, int width)
{
	constexpr unsigned shift = Octal ? 3 : 4;
	constexpr u64 mask = Octal ? 7 : 15;
	char digits[24];
	int count = 0;
	do
	{
		// Digits come out least significant first and are appended in reverse after the padding:
		// 0x1F at width 4 is collected as F, 1 and written as 001F. The do-while gives zero its
		// one digit, and 24 slots cover the 22 octal digits of a 64-bit value.
		digits[count++] = "0123456789ABCDEF"[value & mask];
		value >>= shift;
	}
	while (value);
	for (int pad = width - count; pad > 0; --pad)
		text += '0';
	while (count)
		text += digits[--count];
}

template <typename Value, bool Octal>
void append_value(std::string &text, Value value)
{
	// Octal rounds the digit count up: 3 digits for 8 bits, 6 for 16 and 22 for 64.
	append_digits<Octal>(text, u64(value), Octal ? int((sizeof(Value) * 8 + 2) / 3) : int(sizeof(Value) * 2));
}

// bytes of a value of one of the four widths: 1, 2, 4 or 8, else 0
unsigned value_bytes(unsigned unit_bytes, u32 alignment)
{
	// Two-byte units with alignment 2 make 4-byte values. A result of 0, as for four-byte units
	// with alignment 4, makes the selectors below fall back to the throwing stubs.
	if ((alignment != 1) && (alignment != 2) && (alignment != 4) && (alignment != 8))
		return 0;
	unsigned const bytes = unit_bytes * alignment;
	return (bytes <= 8) ? bytes : 0;
}

} // anonymous namespace


//**************************************************************************
//  DATA BUFFER
//**************************************************************************

struct debug_disasm_buffer::debug_data_buffer::methods
{
	using buffer = debug_data_buffer;

	// the byte offset in the cache of the unit holding address a
	template <int Shift>
	static u64 offset_of(const buffer &b, offs_t a)
	{
		// The distance is taken modulo the address space, so a window may run through the top
		// address and on from zero. On a bit-addressed space a distance of 35 falls in word 2, at
		// byte offset 4.
		offs_t const d = (a - b.m_window_start) & b.m_pc_mask;
		if constexpr (Shift == 3)
			return u64(d >> 4) << 1;
		else
			return u64(d) << -Shift;
	}

	template <int Shift>
	static typename unit_of<Shift>::type load(const buffer &b, offs_t a)
	{
		typename unit_of<Shift>::type value;
		// memcpy makes the access valid whatever the alignment of the cache bytes. Units are held
		// in host byte order, and store() writes them the same way.
		std::memcpy(&value, b.cache_at(offset_of<Shift>(b, a)), sizeof(value));
		return value;
	}

	// The buffer is const because filling happens inside const reads. The window start must be set
	// and the cache sized to cover the address before this runs.
	template <int Shift>
	static void store(const buffer &b, offs_t a, typename unit_of<Shift>::type value)
	{
		std::memcpy(b.cache_at(offset_of<Shift>(b, a)), &value, sizeof(value));
	}

	// Converts a count of addresses to cache bytes: 5 addresses of 16-bit units take 10 bytes,
	// while 16 bit addresses take 2.
	template <int Shift>
	static u64 delta(u64 units)
	{
		if constexpr (Shift == 3)
			return units >> 3;
		else
			return units << -Shift;
	}

	// the space itself, through the device's translation for a debugger fetch
	template <int Shift, bool Convert>
	static void fill_raw(const buffer &b, offs_t start, u64 units)
	{
		using unit = typename unit_of<Shift>::type;
		constexpr offs_t step = (Shift == 3) ? 16 : 1;
		address_space &space = *b.m_space;
		device_memory_interface &memory = space.memory();
		int const spacenum = space.spacenum();
		// The guard must stay alive for the whole loop, so that these debugger reads do not
		// trigger side effects in the emulated machine.
		auto const quiet = space.machine().disable_side_effects();
		offs_t a = start;
		for (u64 done = 0; done < units; done += step)
		{
			// The cache is indexed by the linear address a; the real address t is used just for
			// the access. An address that fails to translate is cached as 0.
			offs_t t = Convert ? b.m_disassembler.pc_linear_to_real(a) : a;
			unit value = 0;
			if (memory.translate(spacenum, TRANSLATE_FETCH_DEBUG, t))
				value = read_space<unit>(space, t);
			store<Shift>(b, a, value);
			a = (a + step) & b.m_pc_mask;
		}
	}

	// the back buffer's values through the disassembler's decryption, split
	// into units in the space's byte order
	template <int Shift, typename Value, bool Big>
	static void fill_decrypt(const buffer &b, offs_t start, u64 units)
	{
		using unit = typename unit_of<Shift>::type;
		// Units per decrypted value: a 32-bit value over byte units spans four addresses, and the
		// loop advances by that many.
		constexpr int count = (Shift == 3) ? 1 : int(sizeof(Value) / sizeof(unit));
		constexpr offs_t step = (Shift == 3) ? 16 : offs_t(count);
		const buffer &back = *b.m_back;
		offs_t a = start;
		for (u64 done = 0; done < units; done += step)
		{
			// fill() has rounded the range to m_fill_step, so a whole value is decrypted at its
			// own starting address. Reading the back buffer may in turn make that buffer fill its
			// own cache.
			Value const value = decrypt<Value>(b.m_disassembler, read_buffer<Value>(back, a), a, b.m_opcode);
			if constexpr (count == 1)
			{
				store<Shift>(b, a, unit(value));
			}
			else
			{
				for (int i = 0; i < count; ++i)
				{
					// The lowest address takes the most significant unit on a big-endian space:
					// 0x12345678 over bytes stores 0x12 at a, while a little-endian space stores
					// 0x78 there.
					int const position = Big ? (count - 1 - i) : i;
					store<Shift>(b, (a + i) & b.m_pc_mask, unit(value >> (position * 8 * sizeof(unit))));
				}
			}
			a = (a + step) & b.m_pc_mask;
		}
	}

	// a read of whole units; a paged or converted PC wraps inside its page
	template <typename Result, int Shift, bool Big, bool Convert, bool Paged>
	static Result read_units(const buffer &b, offs_t pc)
	{
		using unit = typename unit_of<Shift>::type;
		constexpr int count = int(sizeof(Result) / sizeof(unit));
		offs_t a = Convert ? (b.m_disassembler.pc_real_to_linear(pc) & b.m_pc_mask) : pc;
		// Has to precede every load: it may move the window or reallocate the storage, and load()
		// does no check of its own.
		b.fill(a, count);
		if constexpr (count == 1)
		{
			return load<Shift>(b, a);
		}
		else
		{
			Result result = 0;
			for (int i = 0; i < count; ++i)
			{
				int const position = Big ? (count - 1 - i) : i;
				result |= Result(load<Shift>(b, a)) << (position * 8 * sizeof(unit));
				// With a page mask of 0xff, a read starting at 0x12ff continues at 0x1200. Those
				// units are present because fill() widens a range that crosses a page boundary to
				// whole pages.
				a = Paged ? ((a & ~b.m_page_mask) | ((a + 1) & b.m_page_mask)) : ((a + 1) & b.m_pc_mask);
			}
			return result;
		}
	}

	// a bit-addressed space: one word per 16 addresses, the first least significant
	template <typename Result>
	static Result read_bits(const buffer &b, offs_t pc)
	{
		constexpr int count = int(sizeof(Result) / 2);
		// The fill bounds are rounded to multiples of 16, so the low four bits of pc have no
		// effect on which word is loaded.
		b.fill(pc, count * 16);
		Result result = 0;
		for (int i = 0; i < count; ++i)
			result |= Result(load<3>(b, (pc + 16 * i) & b.m_pc_mask)) << (16 * i);
		return result;
	}

	// Fills the slot of a read narrower than one unit. Setup therefore succeeds, and the error
	// comes when such a read is made.
	template <typename Result, int Bits, int UnitBits>
	[[noreturn]] static Result too_narrow(const buffer &, offs_t)
	{
		throw emu_fatalerror("debug_disasm_buffer::debug_data_buffer: r%d access on %d-bits granularity bus\n", Bits, UnitBits);
	}

	[[noreturn]] static u8 r8_on_bits(const buffer &, offs_t)
	{
		throw emu_fatalerror("debug_disasm_buffer::debug_data_buffer: r8 access on 1-bit/16 wide granularity bus\n");
	}

	template <typename Result, int Bits>
	[[noreturn]] static Result no_read(const buffer &b, offs_t)
	{
		b.missing_method((Bits == 8) ? "r8" : (Bits == 16) ? "r16" : (Bits == 32) ? "r32" : "r64");
	}

	// These stubs share the signatures of the real methods, so a slot can be called without a null
	// test and the failure names the method concerned.
	[[noreturn]] static void no_fill(const buffer &b, offs_t, u64) { b.missing_method("fill"); }
	[[noreturn]] static std::string no_string(const buffer &b, offs_t, offs_t) { b.missing_method("data_to_string"); }
	[[noreturn]] static void no_get(const buffer &b, offs_t, offs_t, std::vector<u8> &) { b.missing_method("data_get"); }

	template <int Shift, typename Value, bool Octal>
	static std::string to_string(const buffer &b, offs_t pc, offs_t size)
	{
		using unit = typename unit_of<Shift>::type;
		// One printed value covers this many addresses. For byte units and 16-bit values the step
		// is 2, so a size of 3 widens to 4 and prints two values.
		constexpr offs_t step = (Shift == 3) ? 16 : offs_t(sizeof(Value) / sizeof(unit));
		// a size that is no multiple of the step widens to one
		u64 const end = (u64(size) + step - 1) / step * step;
		std::string text;
		// At most three characters per byte, the octal case for 8 bits, plus the separating space.
		text.reserve(std::size_t(end / step) * (sizeof(Value) * 3 + 1));
		for (u64 i = 0; i != end; i += step)
		{
			if (i)
				text += ' ';
			append_value<Value, Octal>(text, read_buffer<Value>(b, pc));
			// Steps with the same wrapping rule the reads use, so a dump that starts near the end
			// of a page carries on at that page's start.
			pc = b.m_wrap_step_method(b, pc, step);
		}
		return text;
	}

	template <int Shift>
	static void get_bytes(const buffer &b, offs_t pc, offs_t size, std::vector<u8> &data)
	{
		using unit = typename unit_of<Shift>::type;
		constexpr offs_t step = (Shift == 3) ? 16 : 1;
		// The size counts addresses, so a bit-addressed space yields one word per full 16 of them:
		// a size of 40 gives two words, or four bytes.
		u64 const count = (Shift == 3) ? (size >> 4) : size;
		data.reserve(data.size() + std::size_t(count * sizeof(unit)));
		for (u64 i = 0; i != count; ++i)
		{
			unit const value = read_buffer<unit>(b, pc);
			// Each unit is written low byte first, whatever the byte order of the space. The bytes
			// are appended to what data already holds.
			for (unsigned byte = 0; byte < sizeof(unit); ++byte)
				data.push_back(u8(value >> (8 * byte)));
			pc = b.m_wrap_step_method(b, pc, step);
		}
	}

	// The page arithmetic is done on the linear address, since the step is counted in linear
	// order; the result is then converted back.
	static offs_t wrap_convert(const buffer &b, offs_t pc, offs_t step)
	{
		offs_t const l = b.m_disassembler.pc_real_to_linear(pc);
		return b.m_disassembler.pc_linear_to_real((l & ~b.m_page_mask) | ((l + step) & b.m_page_mask));
	}

	// With a page mask of 0xff, 0x12fe plus 4 becomes 0x1202.
	static offs_t wrap_paged(const buffer &b, offs_t pc, offs_t step)
	{
		return (pc & ~b.m_page_mask) | ((pc + step) & b.m_page_mask);
	}

	static offs_t wrap_linear(const buffer &b, offs_t pc, offs_t step)
	{
		return (pc + step) & b.m_pc_mask;
	}

	// A value narrower than the unit has no instantiation. Its case breaks out and gets the
	// throwing stub, as does a width of 0 from value_bytes().
	template <int Shift, bool Big>
	static fill_function decrypt_fill(unsigned bytes)
	{
		using unit = typename unit_of<Shift>::type;
		switch (bytes)
		{
		case 1: if constexpr (sizeof(unit) <= 1) return &fill_decrypt<Shift, u8, Big>; break;
		case 2: if constexpr (sizeof(unit) <= 2) return &fill_decrypt<Shift, u16, Big>; break;
		case 4: if constexpr (sizeof(unit) <= 4) return &fill_decrypt<Shift, u32, Big>; break;
		case 8: return &fill_decrypt<Shift, u64, Big>;
		default: break;
		}
		return &no_fill;
	}

	template <int Shift, bool Octal>
	static string_function text_of(unsigned bytes)
	{
		using unit = typename unit_of<Shift>::type;
		switch (bytes)
		{
		case 1: if constexpr (sizeof(unit) <= 1) return &to_string<Shift, u8, Octal>; break;
		case 2: if constexpr (sizeof(unit) <= 2) return &to_string<Shift, u16, Octal>; break;
		case 4: if constexpr (sizeof(unit) <= 4) return &to_string<Shift, u32, Octal>; break;
		case 8: return &to_string<Shift, u64, Octal>;
		default: break;
		}
		return &no_string;
	}

	// Reads at least as wide as a unit are assembled from units; narrower ones throw. The 64-bit
	// read needs no test because no unit is wider than that.
	template <int Shift, bool Big, bool Convert, bool Paged>
	static void select_reads(buffer &b)
	{
		using unit = typename unit_of<Shift>::type;
		constexpr int unit_bits = int(sizeof(unit) * 8);
		if constexpr (Shift == 3)
		{
			b.m_read8_method = &r8_on_bits;
			b.m_read16_method = &read_bits<u16>;
			b.m_read32_method = &read_bits<u32>;
			b.m_read64_method = &read_bits<u64>;
		}
		else
		{
			if constexpr (unit_bits <= 8)
				b.m_read8_method = &read_units<u8, Shift, Big, Convert, Paged>;
			else
				b.m_read8_method = &too_narrow<u8, 8, unit_bits>;
			if constexpr (unit_bits <= 16)
				b.m_read16_method = &read_units<u16, Shift, Big, Convert, Paged>;
			else
				b.m_read16_method = &too_narrow<u16, 16, unit_bits>;
			if constexpr (unit_bits <= 32)
				b.m_read32_method = &read_units<u32, Shift, Big, Convert, Paged>;
			else
				b.m_read32_method = &too_narrow<u32, 32, unit_bits>;
			b.m_read64_method = &read_units<u64, Shift, Big, Convert, Paged>;
		}
	}

	template <int Shift, bool Big>
	static void select(buffer &b, u32 flags, u32 alignment, bool octal)
	{
		using unit = typename unit_of<Shift>::type;
		bool const convert = flags & util::disasm_interface::PC_NEEDS_CONVERSION;
		// a converted PC is only known for byte and 16-bit units
		constexpr bool can_convert = (Shift == 0) || (Shift == -1);
		// Width of one decrypted or printed value. 64-bit units and bit-addressed words have a
		// fixed width; for the others the opcode alignment sets it.
		unsigned const bytes = (Shift == -3) ? 8 : (Shift == 3) ? 2 : value_bytes(sizeof(unit), alignment);

		b.m_delta_to_bytes = &delta<Shift>;
		b.m_fill_step = (Shift == 3) ? 16 : 1;
		if (b.m_back)
		{
			b.m_fill_method = decrypt_fill<Shift, Big>(bytes);
			// Byte units with 32-bit values give a step of 4. The lower bound of 1 covers a width
			// of 0, because fill() uses m_fill_step - 1 as a mask and a step of 0 would break it.
			if (Shift != 3)
				b.m_fill_step = std::max(1U, unsigned(bytes / sizeof(unit)));
		}
		else if (!convert)
		{
			b.m_fill_method = &fill_raw<Shift, false>;
		}
		else if constexpr (can_convert)
		{
			b.m_fill_method = &fill_raw<Shift, true>;
		}

		// Where conversion is needed but the unit size does not support it, no branch applies and
		// the throwing reads put in place by setup_methods() remain.
		if (!convert)
		{
			if (b.m_page_mask)
				select_reads<Shift, Big, false, true>(b);
			else
				select_reads<Shift, Big, false, false>(b);
		}
		else if constexpr (can_convert)
		{
			select_reads<Shift, Big, true, true>(b);
		}

		b.m_data_to_string_method = octal ? text_of<Shift, true>(bytes) : text_of<Shift, false>(bytes);
		b.m_data_get_method = &get_bytes<Shift>;
	}
};

// Binds the disassembler and nothing more. set_source() chooses the method pointers and must run
// before the first read.
debug_disasm_buffer::debug_data_buffer::debug_data_buffer(const util::disasm_interface &intf)
	: m_disassembler(intf)
{
}

// The address is masked here, so the selected methods can assume that it lies inside the space.
// The wider reads do the same.
u8 debug_disasm_buffer::debug_data_buffer::r8(offs_t pc) const
{
	return m_read8_method(*this, pc & m_pc_mask);
}

u16 debug_disasm_buffer::debug_data_buffer::r16(offs_t pc) const
{
	return m_read16_method(*this, pc & m_pc_mask);
}

u32 debug_disasm_buffer::debug_data_buffer::r32(offs_t pc) const
{
	return m_read32_method(*this, pc & m_pc_mask);
}

u64 debug_disasm_buffer::debug_data_buffer::r64(offs_t pc) const
{
	return m_read64_method(*this, pc & m_pc_mask);
}

void debug_disasm_buffer::debug_data_buffer::set_source(address_space &space)
{
	m_space = &space;
	m_back = nullptr;
	setup_methods();
}

// The back buffer must already have a space of its own: setup_methods() takes the space from
// m_back->m_space, which is null in another decrypting buffer. It is kept by pointer, so it has to
// outlive this one.
void debug_disasm_buffer::debug_data_buffer::set_source(debug_data_buffer &back, bool opcode)
{
	m_space = nullptr;
	m_back = &back;
	m_opcode = opcode;
	setup_methods();
}

std::string debug_disasm_buffer::debug_data_buffer::data_to_string(offs_t pc, offs_t size) const
{
	return m_data_to_string_method(*this, pc, size);
}

void debug_disasm_buffer::debug_data_buffer::data_get(offs_t pc, offs_t size, std::vector<u8> &data) const
{
	m_data_get_method(*this, pc, size, data);
}

void debug_disasm_buffer::debug_data_buffer::setup_methods()
{
	address_space &space = m_space ? *m_space : *m_back->m_space;
	u32 const flags = m_disassembler.interface_flags();
	u32 const alignment = m_disassembler.opcode_alignment();
	bool const big = space.endianness() == ENDIANNESS_BIG;
	bool const octal = space.is_octal();

	m_pc_mask = space.logaddrmask();
	// The shift is done in 64 bits so that a 32-bit page is well defined. A mask of 0 stands for
	// no paging in the tests elsewhere.
	m_page_mask = (flags & util::disasm_interface::PC_HAS_PAGE) ? offs_t((u64(1) << m_disassembler.page_address_bits()) - 1) : 0;

	// what a combination without a row of its own would call
	m_fill_method = &methods::no_fill;
	m_read8_method = &methods::no_read<u8, 8>;
	m_read16_method = &methods::no_read<u16, 16>;
	m_read32_method = &methods::no_read<u32, 32>;
	m_read64_method = &methods::no_read<u64, 64>;
	m_data_to_string_method = &methods::no_string;
	m_data_get_method = &methods::no_get;

	// Turns the run-time shift and byte order into template arguments once, so the fill and read
	// loops do not test them per unit.
	switch (space.addr_shift())
	{
	case -3: big ? methods::select<-3, true>(*this, flags, alignment, octal) : methods::select<-3, false>(*this, flags, alignment, octal); break;
	case -2: big ? methods::select<-2, true>(*this, flags, alignment, octal) : methods::select<-2, false>(*this, flags, alignment, octal); break;
	case -1: big ? methods::select<-1, true>(*this, flags, alignment, octal) : methods::select<-1, false>(*this, flags, alignment, octal); break;
	case 0: big ? methods::select<0, true>(*this, flags, alignment, octal) : methods::select<0, false>(*this, flags, alignment, octal); break;
	case 3: big ? methods::select<3, true>(*this, flags, alignment, octal) : methods::select<3, false>(*this, flags, alignment, octal); break;
	default:
		throw emu_fatalerror("debug_disasm_buffer::debug_data_buffer::setup_methods: Abnormal address bus shift\n");
	}

	// Conversion is tested first because wrap_convert() also keeps the address inside its page.
	if (flags & util::disasm_interface::PC_NEEDS_CONVERSION)
		m_wrap_step_method = &methods::wrap_convert;
	else if (flags & util::disasm_interface::PC_HAS_PAGE)
		m_wrap_step_method = &methods::wrap_paged;
	else
		m_wrap_step_method = &methods::wrap_linear;
}

void debug_disasm_buffer::debug_data_buffer::missing_method(const char *name) const
{
	address_space &space = m_space ? *m_space : *m_back->m_space;
	throw emu_fatalerror("debug_disasm_buffer::debug_data_buffer: no %s method for a %s buffer on address shift %d with opcode alignment %u and interface flags %02X\n",
			name, m_back ? "decrypting" : "raw", space.addr_shift(), m_disassembler.opcode_alignment(), m_disassembler.interface_flags());
}

// The storage holds m_front spare bytes followed by m_used live ones. Prepending uses up the spare
// room while it lasts, and the new bytes start as zero until the caller fills them.
void debug_disasm_buffer::debug_data_buffer::cache_insert_front(u64 bytes) const
{
	if (bytes <= m_front)
	{
		m_front -= std::size_t(bytes);
		std::memset(cache_at(0), 0, std::size_t(bytes));
		m_used += std::size_t(bytes);
		return;
	}

	// room in front for as much again, so that a walk backwards copies the
	// cache a logarithmic number of times
	std::size_t const slack = std::max<std::size_t>(m_used + std::size_t(bytes), 64);
	// With 100 bytes used and 20 to insert, the slack is 120 and the vector 240: 120 spare, 20 new
	// and 100 copied. The new vector is zeroed, so the inserted bytes need no clearing.
	std::vector<u8> grown(slack + std::size_t(bytes) + m_used);
	if (m_used)
		std::memcpy(grown.data() + slack + bytes, cache_at(0), m_used);
	m_storage = std::move(grown);
	m_front = slack;
	m_used += std::size_t(bytes);
}

// Sets the live length and adds room at the back, at least doubling the live part when it must
// reallocate. New bytes are cleared even where the storage already existed.
void debug_disasm_buffer::debug_data_buffer::cache_resize(u64 bytes) const
{
	std::size_t const need = m_front + std::size_t(bytes);
	if (need > m_storage.size())
		m_storage.resize(std::max(need, m_front + 2 * m_used));
	if (bytes > m_used)
		std::memset(cache_at(m_used), 0, std::size_t(bytes) - m_used);
	m_used = std::size_t(bytes);
}

// from [window start, window end) to [start, end): the part in front first
void debug_disasm_buffer::debug_data_buffer::grow(offs_t start, offs_t end) const
{
	// Both bounds are saved because the members change below while the old end is still needed.
	// The front goes first: the resize for the back counts the total from the new start.
	offs_t const old_start = m_window_start;
	offs_t const old_end = m_window_end;
	if (start != old_start)
	{
		u64 const units = (old_start - start) & m_pc_mask;
		cache_insert_front(m_delta_to_bytes(units));
		// Must move before the fill call, since offset_of() measures from the window start.
		m_window_start = start;
		m_fill_method(*this, start, units);
	}
	if (end != old_end)
	{
		cache_resize(m_delta_to_bytes((end - start) & m_pc_mask));
		m_window_end = end;
		m_fill_method(*this, old_end, (end - old_end) & m_pc_mask);
	}
}

// Makes [start, start + size) available. The cache is a single window, half open and taken modulo
// the address space. m_used of 0 means it is empty; equal bounds with bytes in use mean the whole
// space is cached.
void debug_disasm_buffer::debug_data_buffer::fill(offs_t start, offs_t size) const
{
	if (!size)
		return;
	offs_t const mask = m_pc_mask;
	// The number of addresses, held in 64 bits because a full 32-bit space has 2^32 of them.
	u64 const n = u64(mask) + 1;
	bool whole = size >= n;
	offs_t s = start & mask;
	offs_t e = (s + size) & mask;
	if (m_fill_step > 1)
	{
		// Start rounds down and end rounds up to whole values. As the size is not zero, equal
		// bounds afterwards mean that the range goes all the way round.
		s &= ~(m_fill_step - 1);
		e = ((e + m_fill_step - 1) & ~(m_fill_step - 1)) & mask;
		whole = whole || (e == s);
	}
	if (m_page_mask && ((s ^ e) & ~m_page_mask))
	{
		// With a page mask of 0xff, 0x2fe to 0x302 widens to 0x200 to 0x400. Subtracting 1 first
		// leaves an end that already lies on a page boundary where it is.
		s &= ~m_page_mask;
		e = (((e - 1) | m_page_mask) + 1) & mask;
		whole = whole || (e == s);
	}

	if (!m_used)
	{
		u64 const units = whole ? n : ((e - s) & mask);
		// The window and the cache size are set before the fill method runs, because store()
		// depends on both.
		m_window_start = s;
		m_window_end = whole ? s : e;
		cache_resize(m_delta_to_bytes(units));
		m_fill_method(*this, s, units);
		return;
	}
	if (m_window_start == m_window_end)
		return;

	// All distances are modulo the space: after is how far the request starts beyond the window
	// start, before how far the window starts beyond the request. They stay valid when either
	// range wraps through zero.
	u64 const have = (m_window_end - m_window_start) & mask;
	u64 const want = whole ? n : ((e - s) & mask);
	u64 const after = (s - m_window_start) & mask;
	u64 const before = (m_window_start - s) & mask;
	if ((after < have) && ((after + want) <= have))
		return;

	offs_t union_start;
	u64 union_length;
	if (after <= have)
	{
		// The request starts inside the window or right at its end. For a window of 0x100 to 0x200
		// and a request of 0x1f0 to 0x210, after is 0xf0 and the union is 0x110 long.
		union_start = m_window_start;
		union_length = std::max(have, after + want);
	}
	else if (before <= want)
	{
		// The request starts in front of the window and reaches it, so the union begins at the
		// request.
		union_start = s;
		union_length = std::max(want, before + have);
	}
	else
	{
		// apart: take in the shorter gap of the two ways round
		offs_t const gap_after = (s - m_window_end) & mask;
		// The gap itself is cached too, which keeps the window in one piece. In a 64K space with a
		// window of 0x100 to 0x200 and a request of 0x300 to 0x310, gap_after is 0x100 and
		// gap_before 0xfdf0, so the window end moves to 0x310.
		offs_t const gap_before = (m_window_start - e) & mask;
		if (gap_after < gap_before)
			grow(m_window_start, e);
		else if (gap_before < gap_after)
			grow(s, m_window_end);
		else if ((e < m_window_start) && !(m_window_end < s))
			grow(m_window_start, e);
		else
			grow(s, m_window_end);
		return;
	}

	if (union_length >= n)
	{
		// the rest of the space goes in front, and the window closes on itself
		offs_t const old_end = m_window_end;
		// Only the addresses outside the window are still to be read. Starting at the old end
		// makes both bounds equal, the state that the early return above recognises as complete.
		u64 const units = (m_window_start - old_end) & mask;
		cache_insert_front(m_delta_to_bytes(units));
		m_window_start = old_end;
		m_fill_method(*this, old_end, units);
		return;
	}
	grow(union_start, offs_t((union_start + union_length) & mask));
}


//**************************************************************************
//  DISASSEMBLY BUFFER
//**************************************************************************

struct debug_disasm_buffer::pc_methods
{
	using buffer = debug_disasm_buffer;

	// Stops at the start of the next page if the step would cross the boundary, comparing linear
	// addresses and converting the result back.
	static offs_t next_convert(const buffer &b, offs_t pc, offs_t step)
	{
		offs_t const l = b.m_disassembler.pc_real_to_linear(pc);
		offs_t e = l + step;
		if ((l ^ e) & ~b.m_page_mask)
			e = (l | b.m_page_mask) + 1;
		return b.m_disassembler.pc_linear_to_real(e & b.m_pc_mask);
	}

	static offs_t next_wrap_convert(const buffer &b, offs_t pc, offs_t step)
	{
		offs_t const l = b.m_disassembler.pc_real_to_linear(pc);
		return b.m_disassembler.pc_linear_to_real((l & ~b.m_page_mask) | ((l + step) & b.m_page_mask));
	}

	static offs_t next_paged(const buffer &b, offs_t pc, offs_t step)
	{
		// An instruction running over the page end is followed by the next page's first address:
		// with a page mask of 0xff, 0x12fe plus 4 gives 0x1300. next_wrap_paged() gives 0x1202 for
		// the same input.
		offs_t e = pc + step;
		if ((pc ^ e) & ~b.m_page_mask)
			e = (pc | b.m_page_mask) + 1;
		return e & b.m_pc_mask;
	}

	static offs_t next_wrap_paged(const buffer &b, offs_t pc, offs_t step)
	{
		return (pc & ~b.m_page_mask) | ((pc + step) & b.m_page_mask);
	}

	static offs_t next_linear(const buffer &b, offs_t pc, offs_t step)
	{
		return (pc + step) & b.m_pc_mask;
	}

	// Computed in 64 bits so that a width of 32 gives all ones and is not an undefined shift.
	static offs_t field_mask(u32 bits) { return offs_t((u64(1) << bits) - 1); }

	template <bool Octal>
	static std::string text_flat(const buffer &b, offs_t pc)
	{
		std::string text;
		append_digits<Octal>(text, pc, b.m_digits[0]);
		return text;
	}

	template <bool Octal>
	static std::string text_paged(const buffer &b, offs_t pc)
	{
		// With 8 page bits, 0x1234 prints as 12:34, each part padded to its own width from
		// m_digits.
		offs_t const high = offs_t(u64(pc) >> b.m_page_bits);
		offs_t const low = pc & field_mask(b.m_page_bits);
		std::string text;
		append_digits<Octal>(text, high, b.m_digits[0]);
		text += ':';
		append_digits<Octal>(text, low, b.m_digits[1]);
		return text;
	}

	template <bool Octal>
	static std::string text_subpaged(const buffer &b, offs_t pc)
	{
		// The subpage field lies directly above the page offset. With 8 page bits and 4 subpage
		// bits, 0x12345 prints as 12:3:45.
		offs_t const high = offs_t(u64(pc) >> (b.m_page_bits + b.m_page2_bits));
		offs_t const middle = offs_t(u64(pc) >> b.m_page_bits) & field_mask(b.m_page2_bits);
		offs_t const low = pc & field_mask(b.m_page_bits);
		std::string text;
		append_digits<Octal>(text, high, b.m_digits[0]);
		text += ':';
		append_digits<Octal>(text, middle, b.m_digits[1]);
		text += ':';
		append_digits<Octal>(text, low, b.m_digits[2]);
		return text;
	}
};

namespace {

util::disasm_interface &disassembler_of(device_t &device)
{
	device_disasm_interface *disasm;
	if (!device.interface(disasm))
		throw emu_fatalerror("debug_disasm_buffer: device '%s' has no disassembler\n", device.tag());
	return disasm->get_disassembler();
}

// The program space is required in every configuration: the constructor takes the address mask,
// width and octal setting from it.
device_memory_interface *memory_of(device_t &device)
{
	device_memory_interface *memory;
	if (!device.interface(memory) || !memory->has_space(AS_PROGRAM))
		throw emu_fatalerror("debug_disasm_buffer: device '%s' has no program space\n", device.tag());
	return memory;
}

} // anonymous namespace

// The three buffers are constructed from m_disassembler, so it must be declared ahead of them in
// the class. A device lacking a disassembler or a program space throws here, before any buffer is
// given a source.
debug_disasm_buffer::debug_disasm_buffer(device_t &device)
	: m_disassembler(disassembler_of(device))
	, m_memory(memory_of(device))
	, m_raw_buffer(m_disassembler)
	, m_opcode_buffer(m_disassembler)
	, m_param_buffer(m_disassembler)
	, m_flags(m_disassembler.interface_flags())
{
	using intf = util::disasm_interface;
	address_space &program = m_memory->space(AS_PROGRAM);

	if (m_flags & intf::OPCODES_ENCRYPTED)
	{
		// The raw buffer needs its source first, because attaching a decrypting buffer to it reads
		// its space at once. Without PARAMS_DECRYPTED_APART the parameter buffer is left without a
		// source.
		m_raw_buffer.set_source(program);
		m_opcode_buffer.set_source(m_raw_buffer, true);
		if (m_flags & intf::PARAMS_DECRYPTED_APART)
			m_param_buffer.set_source(m_raw_buffer, false);
	}
	else if (m_memory->has_space(AS_OPCODES))
	{
		// With a separate opcode space, opcodes and parameters are cached independently, each from
		// its own space.
		m_opcode_buffer.set_source(m_memory->space(AS_OPCODES));
		m_param_buffer.set_source(program);
	}
	else
	{
		m_opcode_buffer.set_source(program);
	}

	m_pc_mask = program.logaddrmask();
	bool const paged = m_flags & intf::PC_HAS_PAGE;
	bool const subpaged = paged && (m_flags & intf::PC_HAS_SUBPAGE);
	if (paged)
		m_page_bits = m_disassembler.page_address_bits();
	if (subpaged)
		m_page2_bits = m_disassembler.page2_address_bits();
	m_page_mask = paged ? pc_methods::field_mask(m_page_bits) : 0;

	if (m_flags & intf::PC_NEEDS_CONVERSION)
	{
		m_next_pc_method = &pc_methods::next_convert;
		m_next_pc_wrap_method = &pc_methods::next_wrap_convert;
	}
	else if (paged)
	{
		m_next_pc_method = &pc_methods::next_paged;
		m_next_pc_wrap_method = &pc_methods::next_wrap_paged;
	}
	else
	{
		// Without pages there is nothing to wrap inside, so both slots take the same function.
		m_next_pc_method = &pc_methods::next_linear;
		m_next_pc_wrap_method = &pc_methods::next_linear;
	}

	m_octal = program.is_octal();
	// Rounds up to whole digits: 16 bits need 4 in hexadecimal and 6 in octal.
	auto const digits = [octal = m_octal] (int bits) { return octal ? ((bits + 2) / 3) : ((bits + 3) / 4); };
	int const width = program.logaddr_width();
	if (subpaged)
	{
		// The leading field gets the bits left over by the lower ones: a 20-bit address with 8
		// page and 4 subpage bits prints as 2, 1 and 2 digits.
		m_digits[0] = digits(width - int(m_page_bits) - int(m_page2_bits));
		m_digits[1] = digits(int(m_page2_bits));
		m_digits[2] = digits(int(m_page_bits));
		m_pc_to_string_method = m_octal ? &pc_methods::text_subpaged<true> : &pc_methods::text_subpaged<false>;
	}
	else if (paged)
	{
		m_digits[0] = digits(width - int(m_page_bits));
		m_digits[1] = digits(int(m_page_bits));
		m_pc_to_string_method = m_octal ? &pc_methods::text_paged<true> : &pc_methods::text_paged<false>;
	}
	else
	{
		m_digits[0] = digits(width);
		m_pc_to_string_method = m_octal ? &pc_methods::text_flat<true> : &pc_methods::text_flat<false>;
	}
}

debug_disasm_buffer::~debug_disasm_buffer() = default;

u32 debug_disasm_buffer::run_disassembler(offs_t pc, std::string *instruction) const
{
	// The stream is created on first use and then kept, so all calls on this object share it.
	if (!m_stream)
		m_stream = std::make_unique<std::ostringstream>();
	std::ostringstream &stream = *m_stream;
	// each line starts as a new stream would: empty, good, default format
	stream.str(std::string());
	// Setting an empty string does not clear the error bits or undo formatting changes, so each is
	// reset by hand; otherwise one line could alter the next.
	stream.clear();
	stream.flags(std::ios_base::skipws | std::ios_base::dec);
	stream.fill(' ');
	stream.width(0);
	stream.precision(6);
	u32 const result = m_disassembler.disassemble(stream, pc, m_opcode_buffer, params_source());
	if (instruction)
		*instruction = stream.str();
	return result;
}

void debug_disasm_buffer::disassemble(offs_t pc, std::string &instruction, offs_t &next_pc, offs_t &size, u32 &info) const
{
	u32 const result = run_disassembler(pc, &instruction);
	// The result packs the length together with flag bits. The length alone moves the address on,
	// while info receives the result unchanged.
	size = result & util::disasm_interface::RESULT_LENGTH_MASK;
	next_pc = this->next_pc(pc, size);
	info = result;
}

// Runs the full disassembly but skips copying out the text.
u32 debug_disasm_buffer::disassemble_info(offs_t pc) const
{
	return run_disassembler(pc, nullptr);
}

std::string debug_disasm_buffer::data_to_string(offs_t pc, offs_t size, bool opcode) const
{
	if (opcode)
		return m_opcode_buffer.data_to_string(pc, size);
	// A parameter buffer without a source has no methods to call, so the answer is an empty
	// string.
	if (m_param_buffer.active())
		return m_param_buffer.data_to_string(pc, size);
	return std::string();
}

void debug_disasm_buffer::data_get(offs_t pc, offs_t size, bool opcode, std::vector<u8> &data) const
{
	// The buffers append, so old contents are dropped first. With no parameter source the result
	// is then empty.
	data.clear();
	if (opcode)
		m_opcode_buffer.data_get(pc, size, data);
	else if (m_param_buffer.active())
		m_param_buffer.data_get(pc, size, data);
}
