// The disassembly buffer and its cached byte sources, over the shaped test
// device: units of every width, both byte orders, octal, refused addresses,
// paged and converted PCs and decrypted opcodes.
#include "debug/debugbuf.h"

#include "../emu_test_support.h"
#include "mipsel_program.h"
#include "shaped_cpu.h"
#include "z80_test_system.h"

#include "device/didisasm.h"
#include "device/dimemory.h"
#include "memory/addrmap.h"
#include "memory/emumem.h"

#include "fatal_error_capture.h"
#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace debugbuf_test {

using data_buffer = debug_disasm_buffer::debug_data_buffer;

using namespace emu_test::dbg::shaped;

// a started machine holding one such device
struct rig
{
	// Both shapes are captured by value, so the configuration callback does not depend on how long
	// the caller's arguments live.
	explicit rig(const space_shape &space, const dasm_shape &dasm = dasm_shape())
		: mini([space, dasm] (machine_config &config, device_t &)
		{
			config.device_add<fake_cpu_device>("cpu", FAKE_DEBUGBUF_CPU, 0).shape(space, dasm);
		})
	{
		// Starting here means every test body gets a running machine and can write memory at once.
		mini.start();
	}

	fake_cpu_device &cpu() { return mini.device<fake_cpu_device>("cpu"); }
	address_space &program() { return cpu().space(AS_PROGRAM); }
	util::disasm_interface &dasm() { return cpu().get_disassembler(); }
	// The address goes up by one for each byte, so this suits only shapes with one byte per
	// address. The wider shapes are filled through unit().
	void bytes(offs_t address, std::initializer_list<u8> values)
	{
		for (u8 value : values)
			program().write_byte(address++, value);
	}
	// one unit of the given bytes
	void unit(offs_t address, int bytes, u64 value)
	{
		// The access size matches the unit size, so one call fills one whole unit and the space's
		// byte order decides where its bytes lie. Any size other than 1, 2 or 4 is written as a
		// quadword.
		switch (bytes)
		{
		case 1: program().write_byte(address, u8(value)); break;
		case 2: program().write_word(address, u16(value)); break;
		case 4: program().write_dword(address, u32(value)); break;
		default: program().write_qword(address, value); break;
		}
	}
	// the addresses read since the last call
	std::vector<offs_t> reads()
	{
		std::vector<offs_t> result;
		// Swapping with an empty vector hands over the log and clears it in one step, so two calls
		// in a row give the second one nothing old.
		result.swap(cpu().asked);
		return result;
	}

	emu_test::mini_machine mini;
};

// The addresses a fill should ask for, in order and wrapped by the mask: run_of(0xffff, 4) gives
// FFFF, 0000, 0001, 0002.
std::vector<offs_t> run_of(offs_t start, u32 count, offs_t mask = 0xffff)
{
	std::vector<offs_t> result;
	for (u32 i = 0; i < count; ++i)
		result.push_back((start + i) & mask);
	return result;
}

using vexo_test::fatal_text;

// Each case plants the same bytes, makes its earlier reads, then checks one read twice: first for
// its value and the exact addresses fetched, then for the same value with no fetch at all.
TEST(DebugDataBufferTest, ReadsCombineUnitsAndGrowTheWindowByTheShorterWay)
{
	struct read_case
	{
		const char *name;
		endianness_t endian;
		// 0 leaves the PC without pages; any other value also sets PC_HAS_PAGE.
		u32 page_bits;
		// reads made first, whose fills are not checked
		std::vector<std::pair<offs_t, int>> before;
		offs_t pc;
		// 16 selects r16, and any other value selects r32.
		int bits;
		u64 expected;
		// Compared in order, so a fill that asks for the right addresses in another sequence fails
		// too.
		std::vector<offs_t> filled;
	};
	// In the paged case 0x12 comes from 0x12ff and the next byte from 0x1200, not 0x1300, giving
	// 0x5612. After a gap, the window 0x1000-0x100f grows forward through 0x1023, which is 0x14
	// addresses. For 0xfff0 with a window starting at 0x0010, going backwards costs 0x20
	// addresses, far fewer than going forward from 0x0020.
	std::vector<read_case> const cases = {
		{ "little-endian pair", ENDIANNESS_LITTLE, 0, { }, 0x0100, 16, 0x1234, run_of(0x0100, 2) },
		{ "big-endian pair", ENDIANNESS_BIG, 0, { }, 0x0100, 16, 0x3412, run_of(0x0100, 2) },
		{ "across the top", ENDIANNESS_LITTLE, 0, { }, 0xffff, 32, 0x44332211, run_of(0xffff, 4) },
		{ "inside its page", ENDIANNESS_LITTLE, 8, { }, 0x12ff, 16, 0x5612, run_of(0x1200, 0x200) },
		{ "after a gap", ENDIANNESS_LITTLE, 0, { { 0x1000, 64 }, { 0x1008, 64 } }, 0x1020, 32, 0x0b0a0908, run_of(0x1010, 0x14) },
		{ "backwards across 0", ENDIANNESS_LITTLE, 0, { { 0x0010, 64 }, { 0x0018, 64 } }, 0xfff0, 32, 0x0f0e0d0c, run_of(0xfff0, 0x20) },
	};
	for (const read_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		dasm_shape dasm;
		if (c.page_bits)
		{
			dasm.flags = util::disasm_interface::PC_HAS_PAGE;
			dasm.page_bits = c.page_bits;
		}
		rig r({ 8, 0, 16, c.endian }, dasm);
		// All the cases share this memory, as their addresses do not overlap. The pair 34 12 reads
		// as 0x1234 in little-endian order and 0x3412 in big-endian order.
		r.bytes(0x0100, { 0x34, 0x12 });
		r.bytes(0xffff, { 0x11 });
		r.bytes(0x0000, { 0x22, 0x33, 0x44 });
		r.bytes(0x12ff, { 0x12 });
		r.bytes(0x1200, { 0x56 });
		r.bytes(0x1020, { 0x08, 0x09, 0x0a, 0x0b });
		r.bytes(0xfff0, { 0x0c, 0x0d, 0x0e, 0x0f });

		data_buffer buffer(r.dasm());
		EXPECT_FALSE(buffer.active());
		buffer.set_source(r.program());
		EXPECT_TRUE(buffer.active());
		EXPECT_EQ(&r.program(), buffer.get_underlying_space());
		for (auto const &[pc, bits] : c.before)
			(bits == 64) ? void(buffer.r64(pc)) : void(buffer.r8(pc));
		// Drops the fills of the earlier reads, so that the next call reports only those of the
		// read under test.
		r.reads();
		u64 const value = (c.bits == 16) ? buffer.r16(c.pc) : buffer.r32(c.pc);
		EXPECT_EQ(c.expected, value);
		EXPECT_EQ(c.filled, r.reads());
		// cached now: nothing more is read
		EXPECT_EQ(value, (c.bits == 16) ? buffer.r16(c.pc) : buffer.r32(c.pc));
		// The second read above must come wholly from the window, which is what makes repeated
		// disassembly of the same place cheap.
		EXPECT_TRUE(r.reads().empty());
	}
}

// One address in the middle of three is refused, which shows that a failed translation costs only
// its own byte and that its neighbours are still read.
TEST(DebugDataBufferTest, FillsTranslateForADebuggerFetchWithSideEffectsOff)
{
	rig r({ 8, 0, 16 });
	r.bytes(0x0100, { 0xa9, 0x55, 0x8d });
	// Memory holds 0x55 here, but a refused address reads as 0, hence the 00 in the text and in
	// the data below.
	r.cpu().refused.insert(0x0101);
	data_buffer buffer(r.dasm());
	buffer.set_source(r.program());
	EXPECT_EQ("A9 00 8D", buffer.data_to_string(0x0100, 3));
	// The byte already in the vector must survive: the data buffer's data_get appends, unlike the
	// data_get of debug_disasm_buffer, which replaces what it is given.
	std::vector<u8> data{ 0x77 };
	buffer.data_get(0x0100, 3, data);
	EXPECT_EQ((std::vector<u8>{ 0x77, 0xa9, 0x00, 0x8d }), data);
	EXPECT_EQ("", buffer.data_to_string(0x0100, 0));
	// Three translations for three addresses, though the range is asked for twice: the second
	// request is answered from the window, and the refused address is not tried again.
	EXPECT_EQ(std::vector<int>(3, TRANSLATE_FETCH_DEBUG), r.cpu().intentions);
	// Filling must leave the machine's side effects enabled once it is done.
	EXPECT_FALSE(r.mini.machine().side_effects_disabled());
}

// A group is as many addresses as the opcode alignment, and its digits show one value in the
// space's byte order. With alignment 4, the little-endian bytes 4E 75 01 02 become 0201754E. In
// octal a group is converted as a whole, so 4E750102 gives the eleven digits 11635200402.
TEST(DebugDataBufferTest, DataTextGroupsByTheOpcodeAlignment)
{
	struct text_case
	{
		space_shape space;
		u32 alignment;
		// Counted in addresses, not bytes. With shift 3 a 16-bit word takes 16 addresses, so a
		// size of 32 covers two words.
		offs_t size;
		const char *expected;
	};
	// the bytes 4E 75 01 02 ... from address 0, written as bytes
	std::vector<text_case> const cases = {
		{ { 8, 0, 16, ENDIANNESS_BIG }, 2, 4, "4E75 0102" },
		{ { 8, 0, 16, ENDIANNESS_LITTLE }, 2, 2, "754E" },
		{ { 8, 0, 16, ENDIANNESS_LITTLE }, 4, 4, "0201754E" },
		{ { 8, 0, 16, ENDIANNESS_BIG }, 8, 8, "4E75010203040506" },
		{ { 8, 0, 16, ENDIANNESS_LITTLE, true }, 1, 3, "116 165 001" },
		{ { 16, -1, 16, ENDIANNESS_BIG }, 1, 2, "4E75 0102" },
		{ { 16, -1, 16, ENDIANNESS_BIG, true }, 2, 2, "11635200402" },
		{ { 32, -2, 16, ENDIANNESS_BIG }, 1, 1, "4E750102" },
		{ { 32, -2, 16, ENDIANNESS_BIG }, 2, 2, "4E75010203040506" },
		{ { 64, -3, 16, ENDIANNESS_BIG }, 4, 1, "4E75010203040506" },
		{ { 64, -3, 16, ENDIANNESS_BIG, true }, 1, 1, "0471650020100301002406" },
		{ { 16, 3, 16, ENDIANNESS_BIG }, 1, 32, "4E75 0102" },
	};
	for (const text_case &c : cases)
	{
		SCOPED_TRACE(util::string_format("shift %d alignment %u", c.space.shift, c.alignment));
		dasm_shape dasm;
		dasm.alignment = c.alignment;
		rig r(c.space, dasm);
		u8 const bytes[] = { 0x4e, 0x75, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06 };
		// units written whole, in the space's byte order
		int const unit = (c.space.shift == 3) ? 2 : (c.space.width / 8);
		for (int i = 0; i < 8; i += unit)
		{
			u64 value = 0;
			// Puts the unit's bytes together so that they lie in memory in the order of the array.
			// For a 16-bit unit 4E 75 is the value 0x4E75 in big-endian order and would be 0x754E
			// in little-endian order.
			for (int b = 0; b < unit; ++b)
				value = (value << 8) | bytes[i + ((c.space.endian == ENDIANNESS_BIG) ? b : (unit - 1 - b))];
			// With shift 3 the second word (i = 2) starts at address 16; elsewhere addresses count
			// units, so on a 32-bit space i = 4 is address 1.
			offs_t const address = (c.space.shift == 3) ? offs_t(i / 2 * 16) : offs_t(i / unit);
			r.unit(address, unit, value);
		}
		data_buffer buffer(r.dasm());
		buffer.set_source(r.program());
		EXPECT_EQ(c.expected, buffer.data_to_string(0, c.size));
	}
}

// what data_get copies is the memory as xxd shows a file of the same units
TEST(DebugDataBufferTest, BytesOfEveryUnitWidthMatchXxd)
{
	// The comparison needs the real tool, so a host without it skips the test instead of failing
	// it.
	if (!vexo_test::have_command("xxd"))
		GTEST_SKIP() << "xxd not found";
	vexo_test::temp_dir dir("debugbuf");
	std::string contents;
	// The factor is odd, so the 64 bytes all differ modulo 256 and a byte that is swapped, lost or
	// doubled shows in the comparison.
	for (int i = 0; i < 64; ++i)
		contents += char(0x9d * i + 0x31);
	std::string const file = dir.write("units.bin", contents);
	// With 64 columns the whole file comes out as one line of plain hex digits, so only the line
	// feed at the end has to go.
	std::string expected = vexo_test::run_command("xxd -p -c 64 " + vexo_test::quote(file));
	while (!expected.empty() && (expected.back() == '\n'))
		expected.pop_back();

	for (space_shape const shape : { space_shape{ 8, 0 }, space_shape{ 16, -1 }, space_shape{ 32, -2, 16, ENDIANNESS_BIG }, space_shape{ 64, -3 }, space_shape{ 16, 3 } })
	{
		SCOPED_TRACE(util::string_format("shift %d", shape.shift));
		rig r(shape);
		int const unit = (shape.shift == 3) ? 2 : (shape.width / 8);
		// How far apart two units are in addresses. The offset of 0x40 units used below is address
		// 0x40 for most shapes but 0x400 for shift 3.
		offs_t const per_unit = (shape.shift == 3) ? 16 : 1;
		// each unit the host-order value of its bytes of the file
		for (int i = 0; i < 64; i += unit)
		{
			u64 value = 0;
			// The first byte of the file ends up least significant for every shape, the big-endian
			// one included, because the bytes data_get copies follow the unit's value and not the
			// byte order of the space.
			for (int b = unit - 1; b >= 0; --b)
				value = (value << 8) | u8(contents[i + b]);
			offs_t const address = offs_t(i / unit) * per_unit + 0x40 * per_unit;
			r.unit(address, unit, value);
		}
		data_buffer buffer(r.dasm());
		buffer.set_source(r.program());
		std::vector<u8> data;
		// The length is in addresses as well: 64 bytes are 32 words with shift 3, and so 512
		// addresses.
		buffer.data_get(0x40 * per_unit, offs_t(64 / unit) * per_unit, data);
		std::string hex;
		for (u8 byte : data)
			hex += util::string_format("%02x", byte);
		EXPECT_EQ(expected, hex);
	}
}

// A unit cannot be split by a narrower read, so each such access must end in a fatal error that
// names the access and the bus. An address shift with no reader of its own is already refused when
// the source is set.
TEST(DebugDataBufferTest, ReadsNarrowerThanTheUnitAndOddShiftsAreFatal)
{
	struct fatal_case
	{
		u8 width;
		s8 shift;
		// 8 and 16 select r8 and r16. The 0 belongs to the shift case, whose error comes from
		// set_source, so the read after it is not reached.
		int bits;
		const char *text;
	};
	std::vector<fatal_case> const cases = {
		{ 16, -1, 8, "debug_disasm_buffer::debug_data_buffer: r8 access on 16-bits granularity bus\n" },
		{ 32, -2, 8, "debug_disasm_buffer::debug_data_buffer: r8 access on 32-bits granularity bus\n" },
		{ 32, -2, 16, "debug_disasm_buffer::debug_data_buffer: r16 access on 32-bits granularity bus\n" },
		{ 64, -3, 8, "debug_disasm_buffer::debug_data_buffer: r8 access on 64-bits granularity bus\n" },
		{ 64, -3, 16, "debug_disasm_buffer::debug_data_buffer: r16 access on 64-bits granularity bus\n" },
		{ 64, -3, 32, "debug_disasm_buffer::debug_data_buffer: r32 access on 64-bits granularity bus\n" },
		{ 16, 3, 8, "debug_disasm_buffer::debug_data_buffer: r8 access on 1-bit/16 wide granularity bus\n" },
		{ 8, 1, 0, "debug_disasm_buffer::debug_data_buffer::setup_methods: Abnormal address bus shift\n" },
	};
	for (const fatal_case &c : cases)
	{
		SCOPED_TRACE(c.text);
		rig r({ c.width, c.shift });
		data_buffer buffer(r.dasm());
		// Setting the source is inside the captured call because one of the expected errors is
		// raised there and not by a read.
		std::string const text = fatal_text([&]
		{
			buffer.set_source(r.program());
			(c.bits == 8) ? void(buffer.r8(0)) : (c.bits == 16) ? void(buffer.r16(0)) : void(buffer.r32(0));
		});
		EXPECT_EQ(c.text, text);
	}

	// a converted PC on a 32-bit space has no read: the error names it
	dasm_shape converted;
	converted.flags = util::disasm_interface::PC_NEEDS_CONVERSION;
	rig r({ 32, -2 }, converted);
	data_buffer buffer(r.dasm());
	// Outside the capture on purpose: setting the source has to succeed here, and only the read
	// may fail.
	buffer.set_source(r.program());
	EXPECT_NE(std::string::npos, fatal_text([&] { buffer.r32(0); }).find("no r32 method"));
}

// Without pages, the buffer steps from a converted PC without moving on, so both halves of the
// 16-bit value are the byte at 0x01c0.
TEST(DebugDataBufferTest, AConvertedPcWithoutPagesReadsEveryUnitFromOneAddress)
{
	dasm_shape dasm;
	dasm.flags = util::disasm_interface::PC_NEEDS_CONVERSION;
	rig r({ 8, 0 }, dasm);
	// linear 0x0130 is real 0x01c0
	r.bytes(0x01c0, { 0x5a, 0x77 });
	data_buffer buffer(r.dasm());
	buffer.set_source(r.program());
	EXPECT_EQ(0x5a5au, buffer.r16(0x01c0));
	// The window is still filled for two addresses, although the 0x77 at 0x01c1 does not show in
	// the value.
	EXPECT_EQ((std::vector<offs_t>{ 0x01c0, 0x01c1 }), r.reads());
}

// A 256-address space read backwards a unit at a time is read once per
// address; then requests around it take in the shorter gap, join at its
// edges, and at last close the window on the whole space.
TEST(DebugDataBufferTest, TheWindowGrowsWithoutRereading)
{
	rig r({ 8, 0, 8 });
	// The XOR gives each address a value of its own, so a byte served from the wrong place in the
	// window cannot pass unnoticed.
	for (int a = 0; a < 256; ++a)
		r.program().write_byte(a, u8(a ^ 0x5c));
	data_buffer buffer(r.dasm());
	buffer.set_source(r.program());
	// Reads every sixteenth address on the way down, so that each one pulls the window's start
	// further back. The loop after it then visits the addresses between and should find them
	// present.
	for (int a = 0xf0; a >= 0x10; a -= 0x10)
		EXPECT_EQ(u8(a ^ 0x5c), buffer.r8(a));
	for (int a = 0xf0; a >= 0; --a)
		EXPECT_EQ(u8(a ^ 0x5c), buffer.r8(a));
	std::vector<offs_t> reads = r.reads();
	// The addresses 00 to F0 make 0xF1 fetches, one each; one more would mean that growing the
	// window had read something again.
	EXPECT_EQ(0xf1u, reads.size());
	// Backward fills arrive in pieces, and here only the set of addresses matters, not their
	// order.
	std::sort(reads.begin(), reads.end());
	EXPECT_EQ(run_of(0, 0xf1), reads);

	struct step { offs_t pc; std::vector<offs_t> filled; };
	// The steps build on each other and cannot be reordered. With the window [ff, f6), reaching
	// 0xfb forward would take the six addresses f6 to fb, while backward takes the four from fb to
	// fe, so it grows at its start.
	std::vector<step> const steps = {
		{ 0xf5, run_of(0xf1, 5) },      // after the window: [00, f6)
		{ 0xff, { 0xff } },             // touching its start: [ff, f6)
		{ 0xfb, run_of(0xfb, 4) },      // nearer its start: [fb, f6)
		{ 0xf6, { 0xf6 } },             // touching its end: [fb, f7)
		{ 0xf9, { 0xf9, 0xfa } },       // [f9, f7)
		{ 0xf8, { 0xf8 } },             // [f8, f7)
		{ 0xf7, { 0xf7 } },             // the whole space
		{ 0x80, { } },
	};
	for (const step &s : steps)
	{
		SCOPED_TRACE(util::string_format("%02X", s.pc));
		EXPECT_EQ(u8(s.pc ^ 0x5c), buffer.r8(s.pc));
		EXPECT_EQ(s.filled, r.reads());
	}
	// Reading everything once more shows that the bytes kept their places while the window grew at
	// both ends and closed.
	for (int a = 0; a < 256; ++a)
		EXPECT_EQ(u8(a ^ 0x5c), buffer.r8(a));
	EXPECT_TRUE(r.reads().empty());
}

// next_pc leaves a page at the start of the following one, as a listing goes on, while
// next_pc_wrap stays in the page, as the processor does. From 0x12fe a step of 4 gives 0x1300 with
// the first and 0x1202 with the second.
TEST(DebugDisasmBufferTest, PcSteppingFollowsListingsAndTheCpu)
{
	using intf = util::disasm_interface;
	struct step_case
	{
		const char *name;
		u32 flags;
		u32 page_bits;
		offs_t pc, step, next, wrapped;
	};
	// Real and linear PCs here differ in bits 4 to 7: 0x1234 XOR 0xf0 is 0x12c4. So the step to
	// linear 0x1300 comes back as the real PC 0x13f0.
	std::vector<step_case> const cases = {
		{ "linear", 0, 0, 0xfffe, 4, 0x0002, 0x0002 },
		{ "paged", intf::PC_HAS_PAGE, 8, 0x12fe, 4, 0x1300, 0x1202 },
		{ "paged inside its page", intf::PC_HAS_PAGE, 8, 0x1210, 4, 0x1214, 0x1214 },
		// linear 0x12c4 steps to 0x12c5 whatever the step; wrapping keeps the PC
		{ "converted", intf::PC_NEEDS_CONVERSION, 0, 0x1234, 3, 0x1235, 0x1234 },
		// linear 0x12fe: past the page comes 0x1300, inside it 0x1202
		{ "converted and paged", intf::PC_NEEDS_CONVERSION | intf::PC_HAS_PAGE, 8, 0x120e, 4, 0x13f0, 0x12f2 },
	};
	for (const step_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		dasm_shape dasm;
		dasm.flags = c.flags;
		dasm.page_bits = c.page_bits;
		rig r({ 8, 0 }, dasm);
		debug_disasm_buffer buffer(r.cpu());
		EXPECT_EQ(c.next, buffer.next_pc(c.pc, c.step));
		EXPECT_EQ(c.wrapped, buffer.next_pc_wrap(c.pc, c.step));
	}
}

// Each field is padded to its own width in the space's radix. With 12 address bits, 6 page bits
// and 2 subpage bits, 0xabc splits into A, 2 and 3C, from the top down.
TEST(DebugDisasmBufferTest, PcTextHasTheSpaceWidthAndRadix)
{
	using intf = util::disasm_interface;
	struct text_case
	{
		u8 addrwidth;
		bool octal;
		u32 flags, page_bits, page2_bits;
		offs_t pc;
		const char *expected;
	};
	std::vector<text_case> const cases = {
		{ 24, false, 0, 0, 0, 0x1234, "001234" },
		{ 16, true, 0, 0, 0, 0777, "000777" },
		{ 12, false, intf::PC_HAS_PAGE | intf::PC_HAS_SUBPAGE, 6, 2, 0xabc, "A:2:3C" },
		{ 16, false, intf::PC_HAS_PAGE, 8, 0, 0x12fe, "12:FE" },
		{ 16, true, intf::PC_HAS_PAGE, 8, 0, 0x12fe, "022:376" },
		// the high field keeps bits above the width
		{ 16, false, 0, 0, 0, 0x12345, "12345" },
	};
	for (const text_case &c : cases)
	{
		SCOPED_TRACE(c.expected);
		dasm_shape dasm;
		dasm.flags = c.flags;
		dasm.page_bits = c.page_bits;
		dasm.page2_bits = c.page2_bits;
		space_shape space;
		space.addrwidth = c.addrwidth;
		space.octal = c.octal;
		rig r(space, dasm);
		EXPECT_EQ(c.expected, debug_disasm_buffer(r.cpu()).pc_to_string(c.pc));
	}
}

// The length in the low bits moves the PC, and the flags above it must reach the caller unchanged.
TEST(DebugDisasmBufferTest, ResultFlagsPassThroughAndTheLengthSteps)
{
	dasm_shape dasm;
	dasm.flags = util::disasm_interface::PC_HAS_PAGE;
	dasm.page_bits = 8;
	dasm.result = 0xa8000003;
	rig r({ 8, 0 }, dasm);
	debug_disasm_buffer buffer(r.cpu());
	std::string text;
	offs_t next = 0, size = 0;
	u32 info = 0;
	buffer.disassemble(0x12fe, text, next, size, info);
	EXPECT_EQ(3u, size);
	EXPECT_EQ(0xa8000003u, info);
	// 0x12fe plus 3 would be 0x1301, but leaving the page leads to the start of the next one.
	EXPECT_EQ(0x1300u, next);
	EXPECT_EQ(0xa8000003u, buffer.disassemble_info(0x12fe));
}

// Opcode and parameter sources by the interface flags and a decrypted-opcodes
// space. Program memory holds 10 20 at 0x40, the decrypted space 30 40.
TEST(DebugDisasmBufferTest, SourcesAreWiredByTheFlags)
{
	using intf = util::disasm_interface;
	struct wiring_case
	{
		const char *name;
		u32 flags;
		bool opcodes_space;
		// The first byte comes from the opcode source and the second from the parameter source, so
		// "30 20" shows the two taken from different spaces.
		const char *text;
		const char *opcode_data;
		const char *param_data;
	};
	// Opcode decryption turns 10 20 into 90 A0, and separate parameter decryption turns it into 11
	// 21. The last case gives 90 A0 as well, so with OPCODES_ENCRYPTED the opcodes come from
	// program memory even when an opcodes space exists.
	std::vector<wiring_case> const cases = {
		{ "plain", 0, false, "10 20 same", "10 20", "" },
		// a converted PC without pages steps nowhere in the data text
		{ "converted", intf::PC_NEEDS_CONVERSION, false, "10 20 same", "10 10", "" },
		{ "paged", intf::PC_HAS_PAGE, false, "10 20 same", "10 20", "" },
		{ "two-level pages", intf::PC_HAS_PAGE | intf::PC_HAS_SUBPAGE, false, "10 20 same", "10 20", "" },
		{ "decrypted", intf::OPCODES_ENCRYPTED, false, "90 A0 same", "90 A0", "" },
		{ "parameters apart", intf::OPCODES_ENCRYPTED | intf::PARAMS_DECRYPTED_APART, false, "90 21", "90 A0", "11 21" },
		{ "opcodes space", 0, true, "30 20", "30 40", "10 20" },
		{ "decryption over an opcodes space", intf::OPCODES_ENCRYPTED, true, "90 A0 same", "90 A0", "" },
	};
	for (const wiring_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		dasm_shape dasm;
		dasm.flags = c.flags;
		// Set for every case, but they matter only where the flags give the PC pages or subpages.
		dasm.page_bits = 8;
		dasm.page2_bits = 4;
		space_shape space;
		space.opcodes = c.opcodes_space;
		rig r(space, dasm);
		r.bytes(0x40, { 0x10, 0x20 });
		// Only these shapes ask for an opcodes space, so the others must not look it up.
		if (c.opcodes_space)
		{
			r.cpu().space(AS_OPCODES).write_byte(0x40, 0x30);
			r.cpu().space(AS_OPCODES).write_byte(0x41, 0x40);
		}
		debug_disasm_buffer buffer(r.cpu());
		std::string text;
		offs_t next, size;
		u32 info;
		buffer.disassemble(0x40, text, next, size, info);
		EXPECT_EQ(c.text, text);
		EXPECT_EQ(c.opcode_data, buffer.data_to_string(0x40, 2, true));
		EXPECT_EQ(c.param_data, buffer.data_to_string(0x40, 2, false));
		std::vector<u8> data{ 1, 2, 3 };
		buffer.data_get(0x40, 2, false, data);
		// The three old bytes must be gone: two remain where the case expects parameter text, and
		// none otherwise.
		EXPECT_EQ(c.param_data[0] ? 2u : 0u, data.size());
	}
}

// The Z80 test system's program as z80asm lists it: every instruction's
// length, next PC, bytes and PC text come out of the buffer the same.
TEST(DebugDisasmBufferTest, Z80InstructionsMatchTheZ80asmListing)
{
	if (!vexo_test::have_command("z80asm"))
		GTEST_SKIP() << "z80asm not found";
	vexo_test::temp_dir dir("debugbuf_z80");
	// The assembler writes the listing to a file, and the cat after it makes that file the output
	// that is parsed here.
	std::string const listing = vexo_test::run_command("z80asm -l" + vexo_test::quote(dir / "program.lst") + " -o " + vexo_test::quote(dir / "program.bin")
			+ " " + vexo_test::quote(vexo_test::source_file("debug/z80_test_system.asm")) + " && cat " + vexo_test::quote(dir / "program.lst"));

	emu_test::dbg::z80_test_system sys;
	debug_disasm_buffer buffer(sys.maincpu());
	std::istringstream lines(listing);
	int instructions = 0;
	for (std::string line; std::getline(lines, line); )
	{
		// "0005 32 00 80\t\t        ld (8000h),a"
		std::size_t const tab = line.find('\t');
		// Skips lines that hold no instruction: those without a tab, those with nothing between
		// the address and the tab, and those that do not start with a hex digit. The bytes begin
		// at column 5, after four digits and a space.
		if ((tab == std::string::npos) || (tab <= 5) || !std::isxdigit(u8(line[0])))
			continue;
		offs_t const pc = offs_t(std::stoul(line.substr(0, 4), nullptr, 16));
		std::string bytes = line.substr(5, tab - 5);
		while (!bytes.empty() && (bytes.back() == ' '))
			bytes.pop_back();
		// The listing's digits are raised to capitals, the form in which the buffer writes them.
		for (char &c : bytes)
			c = char(std::toupper(u8(c)));
		// Two digits a byte with a space between: "32 00 80" has 8 characters, and (8 + 1) / 3 is
		// 3 bytes.
		offs_t const length = offs_t((bytes.size() + 1) / 3);
		SCOPED_TRACE(line);

		std::string text;
		offs_t next = 0, size = 0;
		u32 info = 0;
		buffer.disassemble(pc, text, next, size, info);
		EXPECT_EQ(length, size);
		EXPECT_EQ(pc + length, next);
		EXPECT_EQ(bytes, buffer.data_to_string(pc, size, true));
		EXPECT_EQ("", buffer.data_to_string(pc, size, false));
		EXPECT_EQ(util::string_format("%04X", pc), buffer.pc_to_string(pc));
		++instructions;
	}
	// Guards the line filter, which could otherwise skip everything and let the test pass. The
	// number has to follow any change to the program's instructions.
	EXPECT_EQ(8, instructions);
}

// The mipsel program as the cross toolchain's objdump shows it: each
// instruction word, and the address text of its 32-bit space.
TEST(DebugDisasmBufferTest, MipselWordsMatchObjdump)
{
	emu_test::dbg::mipsel_program const program("debug_walk");
	vexo_test::temp_dir dir("debugbuf_mipsel");
	emu_test::dbg::mipsel_system sys(program, dir.path());
	debug_disasm_buffer buffer(sys.cpu());
	// An empty disassembly would leave the loop with nothing to check.
	ASSERT_FALSE(program.disassembly().empty());
	for (const auto &line : program.disassembly())
	{
		SCOPED_TRACE(line.text);
		EXPECT_EQ(util::string_format("%08X", line.word), buffer.data_to_string(line.address, 4, true));
		std::vector<u8> bytes;
		buffer.data_get(line.address, 4, true, bytes);
		// The word's low byte comes first in the copied data, while the text above shows the same
		// word with its high byte first.
		EXPECT_EQ((std::vector<u8>{ u8(line.word), u8(line.word >> 8), u8(line.word >> 16), u8(line.word >> 24) }), bytes);
		// The result word also carries flags, so the length has to be masked out before it is
		// compared.
		EXPECT_EQ(4u, buffer.disassemble_info(line.address) & util::disasm_interface::RESULT_LENGTH_MASK);
		EXPECT_EQ(util::string_format("%08X", line.address), buffer.pc_to_string(line.address));
	}
}

} // namespace debugbuf_test
