// The bus: the RAM and ROM windows that the memory-control registers lay
// out, their bus-error tails, the scratchpad, the isolated cache, the map's
// registers and the state the core saves.
#include "psxcpu_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using psx_test::machine_setup;
using psx_test::psx_machine;

namespace {
namespace psx_bus_checks {

// Single load and store instructions run through an emulated PSX core, and each test checks the
// value left in the register and the exception raised. run_access plants the instruction, steps
// the core and reads back the outcome, and the load and store helpers wrap it with fixed opcodes.
// Tests change the memory-control registers between accesses, either with stores by the core or
// with direct calls to the CPU's handlers, then probe addresses on both sides of the expected
// boundary. The address the code runs from is shared by the whole file, so a test that takes RAM
// away must first move it to the scratchpad.
constexpr u32 CODE = 0x1000;
// No 5-bit exception code can equal this, so it can share a field with real codes.
constexpr u32 NO_EXCEPTION = ~0U;

// where the accessing code runs: RAM, or the scratchpad while RAM is away
u32 s_code_base = 0x80000000 | CODE;

// the code in the scratchpad for the length of a scope
struct code_in_scratchpad
{
	// The BIU write comes first because the scratchpad takes code only once bits 3 and 7 (0x88)
	// are set. The BIU keeps that value afterwards; only the code address is put back when the
	// scope ends.
	explicit code_in_scratchpad(psx_machine &m)
	{
		m.cpu().biu_w(m.program(), 0, 0x88, 0xffffffff);
		s_code_base = 0x1f800100;
	}
	~code_in_scratchpad() { s_code_base = 0x80000000 | CODE; }
};

// One access through the core, from code in RAM; the exception code it
// raised, or NO_EXCEPTION.
struct access_result
{
	// What t1 holds afterwards: the loaded value, or the value put there beforehand if the access
	// was a store or the load faulted.
	u32 value;
	u32 code;
};

// The instruction and the nop after it are written through the program space, not by the core, so
// an isolated cache does not divert them. The address goes in t0 (register 8) and the data in t1
// (register 9).
access_result run_access(psx_machine &m, u32 word, u32 address, u32 data = 0)
{
	auto &cpu = m.cpu();
	u32 const code = s_code_base;
	m.program().write_dword(code, word);
	m.program().write_dword(code + 4, 0);
	cpu.set_pc(code);
	cpu.set_gpr(8, address);
	cpu.set_gpr(9, data);
	// Cleared so that a code read later can only come from this access.
	cpu.set_cp0(psxcpu_device::CP0_CAUSE, 0);
	cpu.run(1);
	// After one step the PC is at the next word unless an exception sent it to a vector. The code
	// is in bits 2-6 of Cause: 0x1c there gives 7, a data bus error.
	if (cpu.pc_now() != code + 4)
		return { cpu.gpr(9), (cpu.cp0(psxcpu_device::CP0_CAUSE) >> 2) & 0x1f };
	// A load's result arrives one instruction late on this CPU, so the nop has to run before t1 is
	// read.
	cpu.run(1);
	return { cpu.gpr(9), NO_EXCEPTION };
}

// The 0xdeadbeef put in t1 beforehand shows whether a faulting load left the register alone.
access_result load(psx_machine &m, u32 address) { return run_access(m, 0x8d090000, address, 0xdeadbeef); }     // lw t1,0(t0)
access_result load_byte(psx_machine &m, u32 address) { return run_access(m, 0x91090000, address, 0xdeadbeef); } // lbu t1,0(t0)
u32 store(psx_machine &m, u32 address, u32 data) { return run_access(m, 0xad090000, address, data).code; }     // sw t1,0(t0)
u32 store_byte(psx_machine &m, u32 address, u32 data) { return run_access(m, 0xa1090000, address, data).code; } // sb t1,0(t0)

// 512 KB of ROM whose every word holds its own offset
std::vector<u8> numbered_rom(u32 bytes = 0x80000)
{
	// Bytes go in little-endian order, and the 0xa0000000 marker tells offset 0 from an empty
	// read: offset 0x7fffc is stored as fc ff 07 a0.
	std::vector<u8> rom(bytes);
	for (u32 i = 0; i < bytes; i += 4)
	{
		for (u32 b = 0; b < 4; b++)
			rom[i + b] = u8((i | 0xa0000000) >> (8 * b));
	}
	return rom;
}


TEST(PsxBus, RamWindows)
{
	machine_setup setup;
	setup.ram_size = "4M";
	psx_machine m(setup);
	m.set_ram_word(0, 0x11111111);
	m.set_ram_word(0x1ffffc, 0x22222222);

	struct window_case { u32 address; u32 value; u32 code; };
	// After reset the window is 2 MB even with 4 MB fitted: 0x1ffffc is its last word and 0x200000
	// faults, with t1 unchanged.
	const window_case reset_window[] = {
		{ 0x00000000, 0x11111111, NO_EXCEPTION },
		{ 0x801ffffc, 0x22222222, NO_EXCEPTION },
		{ 0xa0000000, 0x11111111, NO_EXCEPTION },
		{ 0x00200000, 0xdeadbeef, 7 },
		{ 0x9effff00, 0xdeadbeef, 7 },
	};
	for (const window_case &c : reset_window)
	{
		access_result const r = load(m, c.address);
		EXPECT_EQ(c.code, r.code) << std::hex << c.address;
		EXPECT_EQ(c.value, r.value) << std::hex << c.address;
	}

	// field 11: the 4 MB twice over 8 MB
	m.set_ram_word(0x3ffffc, 0x33333333);
	// The field is bits 8-11, so 0xb88 selects 11. 0x7ffffc then falls on RAM offset 0x3ffffc, and
	// 0x800000 is the first address past the window.
	EXPECT_EQ(NO_EXCEPTION, store(m, 0x1f801060, 0xb88));
	EXPECT_EQ(0xb88U, load(m, 0x1f801060).value);
	EXPECT_EQ(0x11111111U, load(m, 0x00400000).value);
	EXPECT_EQ(0x33333333U, load(m, 0x807ffffc).value);
	EXPECT_EQ(7U, load(m, 0x00800000).code);

	// field 0: no RAM at all
	code_in_scratchpad const away(m);
	EXPECT_EQ(NO_EXCEPTION, store(m, 0x1f801060, 0x000));
	for (u32 address : { 0x00000000U, 0x80000000U, 0xa0000000U, 0x1effff00U })
		EXPECT_EQ(7U, load(m, address).code) << std::hex << address;
	// Field 8 brings RAM back, and word 0 still holds what was written before the window went
	// away.
	EXPECT_EQ(NO_EXCEPTION, store(m, 0x1f801060, 0x800));
	EXPECT_EQ(0x11111111U, load(m, 0).value);
}

TEST(PsxBus, RamConfigurationRemapsOnlyWhenItsBitsChange)
{
	psx_machine m;
	address_space &space = m.program();
	int changes = 0;
	// The notifier fires when the space's mapping changes, so the count shows whether a register
	// write rebuilt it.
	int const id = space.add_change_notifier([&changes] (read_or_write) { ++changes; });
	auto &cpu = m.cpu();
	// The rows build on each other: each write is compared with the configuration left by the row
	// before, starting from the reset value.
	const struct { u32 data; u32 mask; bool remaps; } writes[] = {
		{ 0x801, 0xffffffff, false },     // bit 0 only
		{ 0x800, 0xffffffff, false },
		{ 0x0b88, 0x000000ff, false },    // bits 8-15 masked off
		{ 0x4800, 0xffffffff, true },     // bit 14: outside the window field, inside 8-15
		{ 0x0b00, 0xffffffff, true },
	};
	for (const auto &w : writes)
	{
		changes = 0;
		cpu.ram_config_w(space, 0, w.data, w.mask);
		EXPECT_EQ(w.remaps, changes != 0) << std::hex << w.data;
	}
	changes = 0;
	// 0x00130000 is the size in force since reset, and 0x800 leaves BIU bits 3 and 7 clear, so
	// neither write has anything to remap.
	cpu.rom_config_w(space, 0, 0x00130000, 0xffffffff);
	cpu.biu_w(space, 0, 0x00000800, 0xffffffff);
	EXPECT_EQ(0, changes) << "ROM bits and BIU bits other than 3 and 7 left alone";
	// The callback refers to a local that is destroyed before the machine, so it must be removed
	// first.
	space.remove_change_notifier(id);
}

TEST(PsxBus, RomWindows)
{
	struct rom_case
	{
		const char *what;
		u32 rom_config;
		bool disable_berr;
		u32 address;
		u32 value;        // when it reads ROM
		u32 code;
	};
	// The size is 2 to the power n, with n in bits 16-20, and the 512 KB image repeats inside it.
	// With n = 22, 0x1ffffffc is offset 0x3ffffc, which wraps to 0x7fffc and reads 0xa007fffc.
	// With n = 18 the window ends at 0x1fc40000.
	const rom_case cases[] = {
		{ "reset window", 0x00130000, false, 0xbfc7fffc, 0xa007fffc, NO_EXCEPTION },
		{ "kuseg copy", 0x00130000, false, 0x1fc00010, 0xa0000010, NO_EXCEPTION },
		{ "kseg0 copy", 0x00130000, false, 0x9fc40000, 0xa0040000, NO_EXCEPTION },
		{ "past the reset window", 0x00130000, false, 0x1fc80000, 0, 7 },
		{ "the top of the tail", 0x00130000, false, 0xbffffffc, 0, 7 },
		{ "n = 22 repeats up to the top", 0x00160000, false, 0x1ffffffc, 0xa007fffc, NO_EXCEPTION },
		{ "n = 31", 0x001f0000, false, 0xbfe80000, 0xa0000000, NO_EXCEPTION },
		{ "n = 18 shrinks", 0x00120000, false, 0x1fc40000, 0, 7 },
		{ "n = 18 with the tail off keeps the copies", 0x00120000, true, 0x1fc40000, 0xa0040000, NO_EXCEPTION },
		{ "n = 0 acts as a word", 0x00000000, false, 0x1fc00000, 0xa0000000, NO_EXCEPTION },
		{ "n = 0's tail", 0x00000000, false, 0x1fc00004, 0, 7 },
		{ "n = 1's tail", 0x00010000, false, 0x1fc00004, 0, 7 },
	};
	for (const rom_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		machine_setup setup;
		setup.rom = numbered_rom();
		setup.disable_rom_berr = c.disable_berr;
		// A new machine for each row, so no window or tail carries over from the row before.
		psx_machine m(setup);
		m.cpu().rom_config_w(m.program(), 0, c.rom_config, 0xffffffff);
		access_result const r = load(m, c.address);
		EXPECT_EQ(c.code, r.code);
		// The value column means nothing in rows that expect a fault.
		if (c.code == NO_EXCEPTION)
		{
			EXPECT_EQ(c.value, r.value);
		}
	}
}

// the tail's write side survives when the window grows over it again
TEST(PsxBus, GrownRomWindowKeepsTheTailsWrites)
{
	machine_setup setup;
	setup.rom = numbered_rom();
	psx_machine m(setup);
	m.cpu().rom_config_w(m.program(), 0, 0x00160000, 0xffffffff);
	// Offset 0x80000 wraps to the start of the image, so reads see ROM here while stores still get
	// the bus error laid down at reset.
	EXPECT_EQ(0xa0000000U, load(m, 0x1fc80000).value);
	EXPECT_EQ(7U, store(m, 0x1fc80000, 1));
}

TEST(PsxBus, NoRomRegionIsLoggedOnce)
{
	machine_setup setup;
	setup.with_rom_region = false;
	setup.rom = numbered_rom(0x1000);
	setup.logging = true;
	psx_machine m(setup);
	// Two different sizes in turn give the message a chance to repeat; it must still appear once.
	m.cpu().rom_config_w(m.program(), 0, 0x00120000, 0xffffffff);
	m.cpu().rom_config_w(m.program(), 0, 0x00130000, 0xffffffff);
	int lines = 0;
	for (const std::string &line : m.mini().log())
		lines += (line.find("no \"rom\" region") != std::string::npos) ? 1 : 0;
	EXPECT_EQ(1, lines);
	EXPECT_EQ(7U, load(m, 0x1fc80000).code) << "the tail is still there";
	EXPECT_EQ(0U, load(m, 0x1fc00000).value) << "and nothing below it";
}

TEST(PsxBus, Scratchpad)
{
	struct scratch_case { const char *what; u32 biu; u32 load_code; u32 store_code; bool stores; };
	// Bit 3 turns on decoding and bit 7 storage. With bit 3 alone a load faults but a store is
	// dropped without an exception.
	const scratch_case cases[] = {
		{ "decode off", 0x00000000, 7, 7, false },
		{ "decode and storage", 0x00000088, NO_EXCEPTION, NO_EXCEPTION, true },
		{ "decode without storage", 0x00000008, 7, NO_EXCEPTION, false },
	};
	for (const scratch_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		psx_machine m;
		m.mini().enable_logging();
		EXPECT_EQ(NO_EXCEPTION, store(m, 0xfffe0130, c.biu));
		EXPECT_EQ(c.biu, load(m, 0xfffe0130).value);
		EXPECT_EQ(c.store_code, store(m, 0x1f800010, 0x12345678));
		access_result const r = load(m, 0x1f800010);
		EXPECT_EQ(c.load_code, r.code);
		if (c.stores)
		{
			EXPECT_EQ(0x12345678U, r.value);
		}
		// Faulting accesses must not write to the log either.
		EXPECT_TRUE(m.mini().log().empty());
	}
}

TEST(PsxBus, ControlRegistersAndStorage)
{
	psx_machine m;
	struct register_case { u32 address; u32 written; u32 read; };
	// The first two registers have fixed bits: the expansion base keeps 0x1f in its top byte, so
	// 0x12345678 reads back as 0x1f345678, and the second keeps only the bits in 0xaf1fffff. The
	// others return what was written.
	const register_case cases[] = {
		{ 0x1f801000, 0x12345678, 0x1f345678 },
		{ 0x1f801008, 0xffffffff, 0xaf1fffff },
		{ 0x1f801020, 0xffffffff, 0xffffffff },
		{ 0x1f801004, 0xcafef00d, 0xcafef00d },
		{ 0x1f802020, 0x01020304, 0x01020304 },
	};
	for (const register_case &c : cases)
	{
		EXPECT_EQ(NO_EXCEPTION, store(m, c.address, c.written)) << std::hex << c.address;
		EXPECT_EQ(c.read, load(m, c.address).value) << std::hex << c.address;
	}
	EXPECT_EQ(0x1f345678U, m.cpu().exp_base());

	// bus-error entries of the internal map, and one the map leaves open
	for (u32 address : { 0x1f800400U, 0x20000000U, 0x7ffffffcU, 0xc0000000U, 0xfffdfffcU })
		EXPECT_EQ(7U, load(m, address).code) << std::hex << address;
	// An address the map leaves open is not a bus error, unlike the entries above.
	EXPECT_EQ(NO_EXCEPTION, load(m, 0x1f802040).code);
	EXPECT_EQ(NO_EXCEPTION, store(m, 0x1f802040, 1));
}

TEST(PsxBus, IsolatedCache)
{
	psx_machine m;
	auto &cpu = m.cpu();
	// Bit 16 of SR isolates the cache, so loads and stores go to the cache arrays, and bit 22
	// selects the boot exception vectors. The BIU value chooses whether they reach tags or data.
	auto const isolate = [&cpu] (u32 biu)
	{
		cpu.biu_w(cpu.space(AS_PROGRAM), 0, biu, 0xffffffff);
		cpu.set_cp0(psxcpu_device::CP0_SR, 0x00410000);
	};
	m.set_ram_word(0x2340, 0x55555555);

	// tag test: a store writes the tag, loads read the valid bits and the match
	isolate(0x00000804);
	EXPECT_EQ(NO_EXCEPTION, store(m, 0x00002340, 0x0000000b));
	// Bit 4 reports a tag match and bits 0-3 are the valid bits stored: 0x10 | 0x0b = 0x1b.
	// Address 0x3340 shares the cache line but not the tag, so it reads 0x0b.
	EXPECT_EQ(0x1bU, load(m, 0x00002344).value);
	EXPECT_EQ(0x0bU, load(m, 0x00003340).value) << "another page: the valid bits alone";
	EXPECT_EQ(0x55555555U, m.ram_word(0x2340)) << "isolated stores never reach RAM";

	// invalidation clears the valid bits
	isolate(0x00000801);
	EXPECT_EQ(NO_EXCEPTION, store(m, 0x00002340, 0xffffffff));
	isolate(0x00000804);
	// The tag itself survives invalidation, so the match bit remains with no valid bits.
	EXPECT_EQ(0x10U, load(m, 0x00002340).value);

	// data: a byte store writes the whole shifted word; no bus errors
	isolate(0x00000080);
	EXPECT_EQ(NO_EXCEPTION, store_byte(m, 0x00000101, 0x11223344));
	// Byte lane 1 shifts the register left by 8, so 0x11223344 becomes 0x22334400 and the other
	// bytes of the word are overwritten too.
	EXPECT_EQ(0x22334400U, load(m, 0x00000100).value);
	EXPECT_EQ(0x44U, load_byte(m, 0x00000101).value);
	EXPECT_EQ(NO_EXCEPTION, load(m, 0x20000000).code);
	EXPECT_EQ(NO_EXCEPTION, store(m, 0x20000000, 1));
	isolate(0x00000000);
	EXPECT_EQ(0U, load(m, 0x00000100).value) << "both arrays off";
}

TEST(PsxBus, SaveStateItemsAndReload)
{
	psx_machine m;
	std::vector<std::string> names;
	for (const emu_test::saved_item &item : emu_test::saved_items(m.cpu()))
	{
		if (item.item.rfind("m_", 0) == 0)
			names.push_back(item.item);
	}
	const std::vector<std::string> expected = {
		"m_op", "m_pc", "m_delayv", "m_delayr", "m_hi", "m_lo", "m_biu", "m_r", "m_cp0r", "m_gte.m_cp2cr", "m_gte.m_cp2dr",
		"m_icacheTag", "m_icache", "m_dcache", "m_multiplier_operation", "m_multiplier_operand1", "m_multiplier_operand2",
		"m_exp_base", "m_exp_config", "m_ram_config", "m_rom_config", "m_berr", "m_com_delay"
	};
	// Only the leading items are compared, in order, so more may follow them. The min keeps the
	// range inside a shorter list.
	EXPECT_EQ(expected, std::vector<std::string>(names.begin(), names.begin() + std::min(names.size(), expected.size())));

	// a loaded configuration rebuilds the windows and the user masks
	for (const emu_test::saved_item &item : emu_test::saved_items(m.cpu()))
	{
		// Writing the saved item directly changes the number but not the mapping; the window goes
		// away only when postload rebuilds it.
		if (item.item == "m_ram_config")
			*static_cast<u32 *>(item.data) = 0;
	}
	// Needed before the reload, since code in RAM could no longer be fetched afterwards.
	code_in_scratchpad const away(m);
	m.mini().postload();
	EXPECT_EQ(7U, load(m, 0x80000000).code);
}

TEST(PsxBus, DebuggerStateEntries)
{
	psx_machine m;
	auto &cpu = m.cpu();
	struct entry_case { int index; const char *symbol; };
	// Indices run in blocks: general registers from 7, so ra (31) is 38; CP0 from 39, so SR (12)
	// is 51; GTE data from 55 and GTE control from 87.
	const entry_case entries[] = {
		{ 1, "pc" }, { 2, "delayv" }, { 3, "delayr" }, { 4, "hi" }, { 5, "lo" }, { 6, "biu" },
		{ 7, "zero" }, { 37, "fp" }, { 38, "ra" }, { 39, "!Index" }, { 51, "SR" }, { 52, "Cause" }, { 54, "PRId" },
		{ 55, "vxy0" }, { 78, "res1" }, { 86, "lzcr" }, { 87, "r11r12" }, { 104, "lr3lg1" }, { 118, "flag" },
	};
	for (const entry_case &e : entries)
	{
		const device_state_entry *found = nullptr;
		for (const auto &entry : cpu.state_entries())
			found = (entry->index() == e.index) ? entry.get() : found;
		ASSERT_NE(nullptr, found) << e.index;
		EXPECT_STREQ(e.symbol, found->symbol());
	}

	struct delayr_case { u32 reg; const char *text; };
	// Two hex digits, a space and a name in three columns. Register 0 means no pending load and
	// shows no name, 32 and 33 stand for the PC, and 40 has no name, so dashes appear.
	const delayr_case texts[] = { { 2, "02 v0 " }, { 0, "00    " }, { 32, "20 pc " }, { 33, "21 !pc" }, { 40, "28 ---" } };
	for (const delayr_case &t : texts)
	{
		cpu.set_delay(t.reg, 0);
		// the text, padded to the entry's eight columns
		EXPECT_EQ(std::string(t.text) + "  ", cpu.state_string(psxcpu_device::PSXCPU_DELAYR));
	}
}

} // namespace psx_bus_checks
} // anonymous namespace
