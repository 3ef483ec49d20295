// The MB91F155A in a mini machine: a 512 KiB firmware image that Python
// writes at test time lies at 80000h-FFFFFh, so the reset vector is its last
// word. The core executes nothing: each slice loads PC from the vector table
// and consumes its whole budget.
#include "cpu/fr/fr.h"

#include "emu_test_support.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace fr_test {

// Runs the FR core in small machines and checks its identity, internal RAM, reset values, debugger
// registers, save state and time slices. fr_rig is the common set-up: it copies the image made by
// firmware_bytes() into words of its own, starts the machine, maps those words and then resets.
// Tests move time with slice() or advance_counting() and look at registers through the state
// entries, or at the raw members through the save items. The debugger's PC history serves as a
// count of slices, which needs a rig with the debugger flags on.
DECLARE_DEVICE_TYPE(FR_LITTLE_ENDIAN, fr_little_endian_device)

// A space whose byte order does not match the cache the core asks for.
class fr_little_endian_device : public fr_cpu_device
{
public:
	fr_little_endian_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: fr_cpu_device(mconfig, FR_LITTLE_ENDIAN, tag, owner, clock, 24, address_map_constructor())
		, m_little_config("program", ENDIANNESS_LITTLE, 32, 24, 0)
	{
	}

protected:
	space_config_vector memory_space_config() const override
	{
		// Hands out a pointer to the member, which lives as long as the device. The core still
		// asks for a big-endian cache, and the mismatch surfaces at start.
		return space_config_vector{ std::make_pair(AS_PROGRAM, &m_little_config) };
	}

private:
	address_space_config m_little_config;
};

DEFINE_DEVICE_TYPE(FR_LITTLE_ENDIAN, fr_little_endian_device, "fr_little_endian", "FR with a little-endian program space")

} // namespace fr_test

using fr_test::FR_LITTLE_ENDIAN;
using fr_test::fr_little_endian_device;


namespace {

constexpr u32 FIRMWARE_BASE = 0x80000;
// The image ends at 0xfffff, so its last word is at 0xffffc. That is where the vector lies after
// reset: TBR 0xffc00 plus 0x3fc.
constexpr u32 FIRMWARE_BYTES = 0x80000;
constexpr u32 RESET_VECTOR = 0x00081234;

// bytes that differ from word to word, the reset vector in the last word
const std::vector<u8> &firmware_bytes()
{
	// The script runs at the first call and later calls share the result. A failure is kept too:
	// the vector stays empty and fr_rig then throws.
	static const std::vector<u8> bytes = [] {
		const vexo_test::temp_dir dir("fr");
		const std::string path = dir / "firmware.bin";
		// i >> 9 moves the pattern on by one every 512 bytes; without it the bytes would repeat
		// every 256. The image starts 05 12 1f 2c, and '>I' stores the vector as 00 08 12 34.
		const vexo_test::command_result made = vexo_test::run("python3 -c " + vexo_test::quote(
				"import struct, sys\n"
				"image = bytearray((i * 13 + (i >> 9) + 5) & 0xff for i in range(0x80000))\n"
				"image[-4:] = struct.pack('>I', 0x00081234)\n"
				"open(sys.argv[1], 'wb').write(image)\n") + " " + vexo_test::quote(path));
		if (!made.ok())
			return std::vector<u8>();
		std::ifstream file(path, std::ios::binary);
		return std::vector<u8>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
	}();
	return bytes;
}

u32 be32(const std::vector<u8> &bytes, u32 at)
{
	// The first cast keeps a byte of 0x80 or more from being shifted into the sign bit of an int.
	// at + 3 must be inside the vector.
	return u32(bytes[at]) << 24 | u32(bytes[at + 1]) << 16 | u32(bytes[at + 2]) << 8 | bytes[at + 3];
}

struct rig_setup
{
	u32 clock = 16'000'000;
	bool debugger = false;
};

// the CPU with the firmware's words, in host order, as ROM-like RAM at 80000h
class fr_rig
{
public:
	explicit fr_rig(const rig_setup &setup = rig_setup())
		: m_machine([&setup] (machine_config &config, device_t &) {
			config.device_add<mb91f155a_device>("frcpu", MB91F155A, setup.clock);
		})
	{
		const std::vector<u8> &bytes = firmware_bytes();
		// Checked before the loop below, which would otherwise read past the end of a short or
		// empty image.
		if (bytes.size() != FIRMWARE_BYTES)
			throw std::runtime_error("the firmware image was not made");
		// The bytes become host-order words, because the space takes the array as 32-bit units.
		// firmware().back() is therefore the reset vector as a plain number.
		for (u32 i = 0; i < FIRMWARE_BYTES / 4; i++)
			m_firmware[i] = be32(bytes, i * 4);
		m_cpu = &m_machine.device<mb91f155a_device>("frcpu");
		if (setup.debugger)
			m_machine.machine().debug_flags = DEBUG_FLAG_ENABLED | DEBUG_FLAG_CALL_HOOK;
		m_machine.start();
		// The RAM uses the storage of m_firmware itself, so a test can change a word there and the
		// next slice sees it; the vector must not be resized from here on.
		program().install_ram_generic(FIRMWARE_BASE, FIRMWARE_BASE + FIRMWARE_BYTES - 1, 0, read_or_write::READWRITE, m_firmware.data());
		m_machine.reset();
	}

	mini_machine &mini() { return m_machine; }
	mb91f155a_device &cpu() { return *m_cpu; }
	address_space &program() { return m_cpu->space(AS_PROGRAM); }
	std::vector<u32> &firmware() { return m_firmware; }
	// One scheduler step. The CPU need not run in it, which is why the budget test compares
	// total_cycles() around the call.
	void slice() { m_machine.machine().scheduler().timeslice(); }
	// moves time on as mini_machine::advance does and counts the slices the
	// CPU ran in (each runs at least a cycle)
	u64 advance_counting(const attotime &delta)
	{
		device_scheduler &scheduler = m_machine.machine().scheduler();
		attotime const target = scheduler.time() + delta;
		// A timer without a callback puts an event at the target time, so the scheduler has a
		// point to stop at there.
		scheduler.timer_set(delta, timer_expired_delegate());
		u64 slices = 0;
		// The body runs before the condition is tested, so even a zero delta costs one slice.
		do
		{
			u64 const before = m_cpu->total_cycles();
			scheduler.timeslice();
			slices += (m_cpu->total_cycles() > before) ? 1 : 0;
		}
		while (scheduler.time() < target);
		return slices;
	}

	// Cuts the value to 32 bits; the whole of MD has to be read through state_int().
	u32 reg(int index) { return u32(m_cpu->state_int(index)); }
	// The write passes through the entry, so bits outside its mask are dropped.
	void set_reg(int index, u64 value) { m_cpu->set_state_int(index, value); }

	// the member behind a save item, by its name
	template <typename T>
	T &member(const char *name)
	{
		// The first item of that name wins. T is not checked against the item's size, so it must
		// be the member's real element type: m_pc and m_ps are read as u32. The reference leads to
		// the live storage, not to a copy.
		for (const emu_test::saved_item &item : emu_test::saved_items(*m_cpu))
			if (item.item == name)
				return *static_cast<T *>(item.data);
		throw std::logic_error(std::string("no save item ") + name);
	}

private:
	mini_machine m_machine;
	mb91f155a_device *m_cpu = nullptr;
	std::vector<u32> m_firmware = std::vector<u32>(FIRMWARE_BYTES / 4);
};

// every debugger-visible register with an entry over storage of its own
const int s_register_indices[] = {
	FR_PC, FR_PS, FR_TBR, FR_RP, FR_SSP, FR_USP, FR_MD,
	FR_R0, FR_R1, FR_R2, FR_R3, FR_R4, FR_R5, FR_R6, FR_R7,
	FR_R8, FR_R9, FR_R10, FR_R11, FR_R12, FR_R13, FR_R14 };

TEST(FrDeviceTest, the_type_record_names_the_chip_and_its_source)
{
	EXPECT_STREQ("mb91f155a", MB91F155A.shortname());
	EXPECT_STREQ("Fujitsu MB91F155A", MB91F155A.fullname());
	// the record keeps the compiler's path of the unit
	EXPECT_NE(std::string::npos, std::string(MB91F155A.source()).find("src/devices/cpu/fr/fr.cpp"));
	EXPECT_EQ(device_t::feature_type(0), MB91F155A.unemulated_features());
	EXPECT_EQ(device_t::feature_type(0), MB91F155A.imperfect_features());
}

// what the debugger gets from the device is the FR disassembler
TEST(FrDeviceTest, the_device_hands_out_the_fr_disassembler)
{
	fr_rig rig;
	util::disasm_interface &dasm = rig.cpu().get_disassembler();
	EXPECT_EQ(2u, dasm.opcode_alignment());
	// Only the 16-bit read returns the opcode, so the text RET also shows that the disassembler
	// fetches half words.
	class one_word : public util::disasm_interface::data_buffer
	{
	public:
		u8 r8(offs_t) const override { return 0; }
		u16 r16(offs_t) const override { return 0x9720; }
		u32 r32(offs_t) const override { return 0; }
		u64 r64(offs_t) const override { return 0; }
	} ret;
	std::ostringstream text;
	// The low bits give the length, two bytes, and bit 30 marks a return.
	EXPECT_EQ(0xc0000002u, dasm.disassemble(text, 0x80000, ret, ret));
	EXPECT_EQ("RET", text.str());
}

TEST(FrDeviceTest, the_internal_ram_reads_back_and_ends_where_it_should)
{
	fr_rig rig;
	address_space &program = rig.program();
	for (u32 address : { 0x1000u, 0x4562u & ~3u, 0x8ffcu })
	{
		program.write_dword(address, address ^ 0xa5c3e1f0);
		EXPECT_EQ(address ^ 0xa5c3e1f0, program.read_dword(address)) << std::hex << address;
	}
	// byte lanes are big-endian: the lowest address holds the top byte
	program.write_dword(0x2000, 0x11223344);
	EXPECT_EQ(0x11, program.read_byte(0x2000));
	EXPECT_EQ(0x44, program.read_byte(0x2003));
	program.write_dword(0x0ffc, 0x12345678);
	program.write_dword(0x9000, 0x12345678);
	// The two writes just outside 0x1000 to 0x8fff leave nothing behind.
	EXPECT_EQ(0u, program.read_dword(0x0ffc));
	EXPECT_EQ(0u, program.read_dword(0x9000));
}

TEST(FrDeviceTest, reset_sets_ps_tbr_and_ssp_and_keeps_the_rest)
{
	fr_rig rig;
	EXPECT_EQ(0xf0000u, rig.reg(FR_PS));
	EXPECT_EQ(0xffc00u, rig.reg(FR_TBR));
	EXPECT_EQ(0u, rig.reg(FR_SSP));
	// Reset does not load PC; the vector is read by the first slice.
	EXPECT_EQ(0u, rig.reg(FR_PC));

	// reset keeps C, V, Z, N, D and d, clears I, S and T, sets ILM to 15
	rig.set_reg(FR_PS, 0x1f073f);
	rig.set_reg(FR_TBR, 0x1234);
	rig.set_reg(FR_SSP, 0x5555);
	rig.set_reg(FR_USP, 0x6666);
	rig.set_reg(FR_RP, 0x7777);
	rig.set_reg(FR_R3, 0x8888);
	rig.set_reg(FR_MD, 0x0123456789abcdefULL);
	rig.set_reg(FR_PC, 0x9998);
	rig.mini().reset();
	// From 0x1f073f the level drops from 31 to 15 and bits 0x10, 0x20 and 0x100 go: 0x73f becomes
	// 0x60f.
	EXPECT_EQ(0xf060fu, rig.reg(FR_PS));
	EXPECT_EQ(0xffc00u, rig.reg(FR_TBR));
	EXPECT_EQ(0u, rig.reg(FR_SSP));
	EXPECT_EQ(0x6666u, rig.reg(FR_USP));
	EXPECT_EQ(0x7777u, rig.reg(FR_RP));
	EXPECT_EQ(0x8888u, rig.reg(FR_R3));
	EXPECT_EQ(0x0123456789abcdefULL, rig.cpu().state_int(FR_MD));
	EXPECT_EQ(0x9998u, rig.reg(FR_PC));
}

TEST(FrDeviceTest, the_flags_text_is_nineteen_characters_of_ilm_and_letters)
{
	struct flags_case
	{
		u32 ps;
		const char *text;
	};
	const flags_case cases[] = {
		{ 0x0f0000, "<01111> ...--......" },
		{ 0x1f073f, "<11111> DdT--SINZVC" },
		{ 0x000000, "<00000> ...--......" },
		{ 0x100401, "<10000> D..--.....C" },
		{ 0x010120, "<00001> ..T--S....." },
		{ 0x020206, "<00010> .d.--...ZV." },
		{ 0x040014, "<00100> ...--.I.Z.." },
		{ 0x080008, "<01000> ...--..N..." },
	};
	fr_rig rig;
	EXPECT_EQ("<01111> ...--......", rig.cpu().state_string(STATE_GENERIC_FLAGS));
	for (const flags_case &c : cases)
	{
		SCOPED_TRACE(c.text);
		rig.set_reg(FR_PS, c.ps);
		const std::string text = rig.cpu().state_string(STATE_GENERIC_FLAGS);
		EXPECT_EQ(19u, text.size());
		EXPECT_EQ(c.text, text);
	}
}

// One write through one entry, and what every entry reads after it.
TEST(FrDeviceTest, state_views_write_their_own_bits_and_writes_are_cut_to_the_masks)
{
	struct view_case
	{
		const char *what;
		u32 ps;          // PS before the write
		int index;       // the entry written
		u64 value;
		u32 want_ps;
		u32 want_ssp;
		u32 want_usp;
		u64 want_md;
		u32 want_pc;
		u32 want_r15;
	};
	// The starting values all differ, so a write that lands in the wrong register shows in that
	// register's check.
	constexpr u32 SSP0 = 0x11111111, USP0 = 0x22222222, PC0 = 0x00001000;
	constexpr u64 MD0 = 0x3333333344444444ULL;
	// R15 has no storage of its own: S, bit 0x20 of PS, picks USP or SSP. A write to PS or CCR can
	// therefore change what R15 reads: CCR 0xff sets S, and R15 turns from SSP0 to USP0 without
	// either pointer being written.
	const view_case cases[] = {
		{ "R15 with S clear is SSP", 0x00000, FR_R15, 0xdeadbeef, 0x00000, 0xdeadbeef, USP0, MD0, PC0, 0xdeadbeef },
		{ "R15 with S set is USP", 0x00020, FR_R15, 0xdeadbeef, 0x00020, SSP0, 0xdeadbeef, MD0, PC0, 0xdeadbeef },
		{ "SSP with S set", 0x00020, FR_SSP, 0x12345678, 0x00020, 0x12345678, USP0, MD0, PC0, USP0 },
		{ "USP with S clear", 0x00000, FR_USP, 0x12345678, 0x00000, SSP0, 0x12345678, MD0, PC0, SSP0 },
		{ "MDH", 0x00000, FR_MDH, 0xcafef00d, 0x00000, SSP0, USP0, 0xcafef00d44444444ULL, PC0, SSP0 },
		{ "MDL", 0x00000, FR_MDL, 0xcafef00d, 0x00000, SSP0, USP0, 0x33333333cafef00dULL, PC0, SSP0 },
		{ "MD", 0x00000, FR_MD, 0xfedcba9876543210ULL, 0x00000, SSP0, USP0, 0xfedcba9876543210ULL, PC0, SSP0 },
		{ "CCR 0xFF", 0x1f0700, FR_CCR, 0xff, 0x1f073f, SSP0, USP0, MD0, PC0, USP0 },
		{ "CCR 0 leaves SCR and ILM", 0x1f073f, FR_CCR, 0x00, 0x1f0700, SSP0, USP0, MD0, PC0, SSP0 },
		{ "ILM 0x1F", 0x00073f, FR_ILM, 0x1f, 0x1f073f, SSP0, USP0, MD0, PC0, USP0 },
		{ "ILM 0xFF keeps five bits", 0x000000, FR_ILM, 0xff, 0x1f0000, SSP0, USP0, MD0, PC0, SSP0 },
		{ "ILM 0 leaves CCR and SCR", 0x1f073f, FR_ILM, 0x00, 0x00073f, SSP0, USP0, MD0, PC0, USP0 },
		{ "PS keeps its mask", 0x00000, FR_PS, 0xffffffff, 0x1f073f, SSP0, USP0, MD0, PC0, USP0 },
		{ "PC loses bit 0", 0x00000, FR_PC, 0x12345679, 0x00000, SSP0, USP0, MD0, 0x12345678, SSP0 },
		{ "GENPC loses bit 0", 0x00000, STATE_GENERIC_PC, 0xffffffff, 0x00000, SSP0, USP0, MD0, 0xfffffffe, SSP0 },
	};
	for (const view_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		fr_rig rig;
		rig.set_reg(FR_PS, c.ps);
		// Both pointers are set through their own entries, so the S bit in c.ps does not divert
		// them.
		rig.set_reg(FR_SSP, SSP0);
		rig.set_reg(FR_USP, USP0);
		rig.set_reg(FR_MD, MD0);
		rig.set_reg(FR_PC, PC0);
		rig.set_reg(c.index, c.value);
		EXPECT_EQ(c.want_ps, rig.reg(FR_PS));
		EXPECT_EQ(c.want_ps & 0x3f, rig.reg(FR_CCR));
		EXPECT_EQ((c.want_ps >> 16) & 0x1f, rig.reg(FR_ILM));
		EXPECT_EQ(c.want_ssp, rig.reg(FR_SSP));
		EXPECT_EQ(c.want_usp, rig.reg(FR_USP));
		EXPECT_EQ(c.want_md, rig.cpu().state_int(FR_MD));
		EXPECT_EQ(u32(c.want_md >> 32), rig.reg(FR_MDH));
		EXPECT_EQ(u32(c.want_md), rig.reg(FR_MDL));
		EXPECT_EQ(c.want_pc, rig.reg(FR_PC));
		EXPECT_EQ(c.want_r15, rig.reg(FR_R15));
		// the stored value is what was written within the entry's mask
		EXPECT_EQ(c.want_pc, rig.member<u32>("m_pc"));
		EXPECT_EQ(c.want_ps, rig.member<u32>("m_ps"));
	}
}

TEST(FrDeviceTest, the_entries_have_their_symbols_indices_and_visibility)
{
	struct entry_case
	{
		int index;
		const char *symbol;
		bool shown;
		u64 mask;
	};
	// The order counts, because the entries are compared by position. A row without a symbol is
	// one of R0 to R14, whose name is built from its index.
	std::vector<entry_case> want = {
		{ FR_PC, "PC", true, 0xfffffffe },
		{ STATE_GENERIC_PC, "GENPC", false, 0xfffffffe },
		{ STATE_GENERIC_PCBASE, "CURPC", false, 0xfffffffe },
		{ FR_PS, "PS", true, 0x1f073f },
		{ STATE_GENERIC_FLAGS, "CURFLAGS", false, 0x1f073f },
		{ FR_CCR, "CCR", false, 0x3f },
		{ FR_ILM, "ILM", false, 0x1f },
		{ FR_TBR, "TBR", true, 0xffffffff },
		{ FR_RP, "RP", true, 0xffffffff },
		{ FR_SSP, "SSP", true, 0xffffffff },
		{ FR_USP, "USP", true, 0xffffffff },
		{ FR_MD, "MD", true, ~u64(0) },
		{ FR_MDH, "MDH", false, 0xffffffff },
		{ FR_MDL, "MDL", false, 0xffffffff },
	};
	for (int i = 0; i < 15; i++)
		want.push_back({ FR_R0 + i, nullptr, true, 0xffffffff });
	want.push_back({ FR_R15, "R15", true, 0xffffffff });
	// The register numbers are pinned here: R0 at 11 puts R15 at 11 + 15 = 26.
	EXPECT_EQ(0, FR_PC);
	EXPECT_EQ(11, FR_R0);
	EXPECT_EQ(26, FR_R15);

	fr_rig rig;
	const auto &entries = rig.cpu().state_entries();
	// Must hold before the loop, which indexes both lists by i.
	ASSERT_EQ(want.size(), entries.size());
	for (size_t i = 0; i < want.size(); i++)
	{
		const std::string symbol = want[i].symbol ? want[i].symbol : "R" + std::to_string(want[i].index - FR_R0);
		SCOPED_TRACE(symbol);
		EXPECT_EQ(want[i].index, entries[i]->index());
		EXPECT_EQ(symbol, entries[i]->symbol());
		EXPECT_EQ(want[i].shown, entries[i]->visible());
		EXPECT_EQ(want[i].mask, entries[i]->datamask());
	}
	rig.set_reg(FR_PS, 0x1f073f);
	rig.set_reg(FR_PC, 0xabc);
	// The text is zero-filled to a fixed width: eight digits for PS, although its mask needs six,
	// sixteen for MD and two for CCR and ILM.
	EXPECT_EQ("001F073F", rig.cpu().state_string(FR_PS));
	EXPECT_EQ("00000ABC", rig.cpu().state_string(FR_PC));
	EXPECT_EQ("0000000000000000", rig.cpu().state_string(FR_MD));
	EXPECT_EQ("3F", rig.cpu().state_string(FR_CCR));
	EXPECT_EQ("1F", rig.cpu().state_string(FR_ILM));
}

TEST(FrDeviceTest, the_save_items_come_in_order_and_load_back)
{
	const char *const names[] = { "m_regs", "m_pc", "m_ps", "m_tbr", "m_rp", "m_md" };
	const u32 sizes[] = { 4, 4, 4, 4, 4, 8 };
	// The 17 words of m_regs hold R0 to R14 and the two stack pointers; R15 is a view and has no
	// slot.
	const u32 counts[] = { 17, 1, 1, 1, 1, 1 };
	fr_rig first;
	const std::vector<emu_test::saved_item> items = emu_test::saved_items(first.cpu());
	// the execute interface registers its own after the core's
	ASSERT_GE(items.size(), std::size(names));
	for (size_t i = 0; i < std::size(names); i++)
	{
		SCOPED_TRACE(names[i]);
		EXPECT_EQ(names[i], items[i].item);
		EXPECT_EQ(sizes[i], items[i].size);
		EXPECT_EQ(counts[i], items[i].count);
	}

	// The seed makes the general registers and pointers of the two CPUs differ before the load,
	// and PS has S set so that R15 must follow USP afterwards.
	const auto fill = [] (fr_rig &rig, u32 seed) {
		for (int i = 0; i < 15; i++)
			rig.set_reg(FR_R0 + i, seed + i);
		rig.set_reg(FR_SSP, seed + 15);
		rig.set_reg(FR_USP, seed + 16);
		rig.set_reg(FR_PC, seed + 0x100);
		rig.set_reg(FR_PS, 0x1f0525);
		rig.set_reg(FR_TBR, seed + 0x200);
		rig.set_reg(FR_RP, seed + 0x300);
		rig.set_reg(FR_MD, (u64(seed) << 32) | 0x89abcdef);
	};
	fill(first, 0x1000);
	std::vector<u8> image(first.mini().machine().save().state_size());
	ASSERT_EQ(STATERR_NONE, first.mini().machine().save().write_buffer(image.data(), image.size()));

	// The second machine starts out with other values, so a general register that the load skipped
	// would still show its 0x7000 value in the comparison.
	fr_rig second;
	fill(second, 0x7000);
	ASSERT_EQ(STATERR_NONE, second.mini().machine().save().read_buffer(image.data(), image.size()));
	for (int index : s_register_indices)
		EXPECT_EQ(first.cpu().state_int(index), second.cpu().state_int(index)) << index;
	EXPECT_EQ(0x1000u + 15, second.reg(FR_SSP));
	EXPECT_EQ(0x1000u + 16, second.reg(FR_R15)) << "S is set in PS 0x1F0525";
}

// Each slice reads the reset vector; nothing else moves.
TEST(FrSliceTest, a_slice_loads_pc_from_the_vector_and_reports_it_once)
{
	fr_rig rig({ 16'000'000, true });
	device_debug &debug = *rig.cpu().debug();
	ASSERT_EQ(RESET_VECTOR, be32(firmware_bytes(), FIRMWARE_BYTES - 4));
	EXPECT_EQ(0u, rig.reg(FR_PC));

	rig.slice();
	EXPECT_EQ(RESET_VECTOR, rig.reg(FR_PC));
	EXPECT_EQ(RESET_VECTOR, rig.reg(STATE_GENERIC_PC));
	EXPECT_EQ(RESET_VECTOR, rig.reg(STATE_GENERIC_PCBASE));
	EXPECT_EQ(1u, debug.history_count());
	// Entry 0 is the newest, as the second slice below shows.
	EXPECT_EQ(RESET_VECTOR, debug.history_pc(0));

	// the next slice reads the vector again
	rig.firmware().back() = 0x000a0b0c;
	const u64 hooks = debug.history_count();
	rig.slice();
	EXPECT_EQ(0x000a0b0cu, rig.reg(FR_PC));
	EXPECT_EQ(0x000a0b0cu, debug.history_pc(0));
	EXPECT_EQ(hooks + 1, debug.history_count());

	// a debugger write to PC lasts only until the next slice
	rig.set_reg(FR_PC, 0x4444);
	rig.slice();
	EXPECT_EQ(0x000a0b0cu, rig.reg(FR_PC));
}

TEST(FrSliceTest, no_hook_is_called_without_the_call_hook_flag)
{
	fr_rig rig({ 16'000'000, true });
	rig.mini().machine().debug_flags = DEBUG_FLAG_ENABLED;
	// an ignored CPU is the one the debugger asks no hook of
	rig.cpu().debug()->ignore(true);
	// At least one slice must have run, or the empty history below would prove nothing.
	EXPECT_LT(0u, rig.advance_counting(attotime::from_usec(100)));
	EXPECT_EQ(RESET_VECTOR, rig.reg(FR_PC));
	EXPECT_EQ(0u, rig.cpu().debug()->history_count());
}

TEST(FrSliceTest, the_table_base_moves_the_vector_read)
{
	fr_rig rig({ 16'000'000, true });
	// This word is at the later table base itself, not 0x3fc above it, so it must not turn up in
	// PC.
	rig.program().write_dword(0x1000, 0x55aa1234);
	rig.mini().machine().scheduler().timeslice();
	EXPECT_EQ(RESET_VECTOR, rig.reg(FR_PC));

	// TBR 0 puts the vector at 3FCh; map a word there
	std::vector<u32> low(0x400 / 4, 0);
	// The last of the 0x100 words is at byte 0x3fc.
	low.back() = 0x00090000;
	rig.program().install_ram_generic(0, 0x3ff, 0, read_or_write::READWRITE, low.data());
	rig.set_reg(FR_TBR, 0);
	rig.slice();
	EXPECT_EQ(0x00090000u, rig.reg(FR_PC));
	EXPECT_EQ(0x00090000u, rig.cpu().debug()->history_pc(0));

	// a table in the internal RAM
	rig.program().write_dword(0x13fc, 0x00abcdee);
	rig.set_reg(FR_TBR, 0x1000);
	rig.slice();
	EXPECT_EQ(0x00abcdeeu, rig.reg(FR_PC));
}

TEST(FrSliceTest, an_odd_vector_is_kept_but_the_pc_entries_read_it_even)
{
	fr_rig rig({ 16'000'000, true });
	rig.firmware().back() = 0x00081235;
	rig.slice();
	// The raw member and the hook carry bit 0; the entries mask it with 0xfffffffe, so 0x81235
	// reads as 0x81234.
	EXPECT_EQ(0x00081235u, rig.member<u32>("m_pc"));
	EXPECT_EQ(0x00081235u, rig.cpu().debug()->history_pc(0));
	for (int index : { int(FR_PC), int(STATE_GENERIC_PC), int(STATE_GENERIC_PCBASE) })
		EXPECT_EQ(0x00081234u, rig.reg(index)) << index;
	EXPECT_EQ(0x00081234u, rig.cpu().pcbase());
}

// Every slice ends with its whole budget counted as executed, so the CPU is
// never more than a cycle away from the end of the slice, at any clock.
TEST(FrSliceTest, each_slice_consumes_its_whole_budget_at_any_clock)
{
	// Subtracts the smaller from the larger, so the order of the arguments does not matter. The
	// seconds are checked apart, as attoseconds() holds the fraction alone.
	const auto cycles_apart = [] (const attotime &a, const attotime &b, attoseconds_t period) {
		const attotime diff = (a > b) ? a - b : b - a;
		return diff.seconds() == 0 && diff.attoseconds() <= period;
	};
	// The clocks range from a slow one, where 3 ms is three cycles, to fast ones; the period of
	// 33,868,800 Hz is not a whole number of attoseconds.
	for (u32 clock : { 1'000u, 16'000'000u, 33'868'800u, 100'000'000u })
	{
		SCOPED_TRACE(clock);
		fr_rig rig({ clock, true });
		device_execute_interface &exec = rig.cpu();
		device_scheduler &scheduler = rig.mini().machine().scheduler();
		u64 slices = 0;
		for (int i = 0; i < 5; i++)
		{
			const u64 before = exec.total_cycles();
			rig.slice();
			// A step may pass without the CPU running, so the two times are compared when its
			// cycle count has moved.
			if (exec.total_cycles() > before)
			{
				++slices;
				EXPECT_TRUE(cycles_apart(scheduler.time(), exec.local_time(), exec.attoseconds_per_cycle())) << "slice " << i;
			}
		}
		slices += rig.advance_counting(attotime::from_msec(3));
		const u64 elapsed = rig.mini().machine().scheduler().time().as_ticks(clock);
		// Together these two checks allow a total equal to the elapsed ticks or one above: the CPU
		// may be a cycle ahead but not behind.
		EXPECT_LE(elapsed, exec.total_cycles());
		EXPECT_GE(elapsed + 1, exec.total_cycles());
		EXPECT_TRUE(cycles_apart(rig.mini().machine().scheduler().time(), exec.local_time(), exec.attoseconds_per_cycle()));
		EXPECT_EQ(slices, rig.cpu().debug()->history_count()) << "one hook a slice";
	}
}

TEST(FrSliceTest, slices_and_input_lines_change_no_register_and_no_memory)
{
	fr_rig rig({ 16'000'000, true });
	rig.set_reg(FR_PS, 0x1f0735);
	for (int i = 0; i < 15; i++)
		rig.set_reg(FR_R0 + i, 0x01010101u * (i + 1));
	rig.set_reg(FR_SSP, 0xaaaa0000);
	rig.set_reg(FR_USP, 0xbbbb0000);
	rig.set_reg(FR_RP, 0xcccc0000);
	rig.set_reg(FR_MD, 0xdddd0000eeee0000ULL);
	// An odd multiplier gives every word in the range its own value, so a moved or swapped word
	// would show.
	for (u32 address = 0x1000; address < 0x9000; address += 4)
		rig.program().write_dword(address, address * 0x9e3779b9u);
	const std::vector<u32> firmware = rig.firmware();
	std::vector<u64> before;
	for (int index : s_register_indices)
		before.push_back(rig.cpu().state_int(index));

	device_execute_interface &exec = rig.cpu();
	u64 const hooks = rig.cpu().debug()->history_count();
	u64 slices = 0;
	// the interrupt lines; reset and halt belong to the execute interface
	for (int line : { 0, 1, 15, 16, 47, LINE_NMI })
	{
		exec.set_line_state(line, LINE_ASSERT);
		// The asserted and the cleared state both get time to run, so a response to either would
		// show.
		slices += rig.advance_counting(attotime::from_usec(20));
		exec.set_line_state(line, LINE_CLEAR);
		slices += rig.advance_counting(attotime::from_usec(20));
	}
	exec.set_line_state(5, LINE_HOLD);
	slices += rig.advance_counting(attotime::from_usec(20));

	// FR_PC is the first index in the list and the one register the slices are meant to change.
	before[0] = RESET_VECTOR;
	for (size_t i = 0; i < std::size(s_register_indices); i++)
		EXPECT_EQ(before[i], rig.cpu().state_int(s_register_indices[i])) << s_register_indices[i];
	EXPECT_EQ(firmware, rig.firmware());
	// Counts the differing words, so that damage to the fill gives one failure rather than up to
	// 8192.
	u32 changed = 0;
	for (u32 address = 0x1000; address < 0x9000; address += 4)
		changed += (rig.program().read_dword(address) != address * 0x9e3779b9u) ? 1 : 0;
	EXPECT_EQ(0u, changed);
	EXPECT_EQ(hooks + slices, rig.cpu().debug()->history_count()) << "one hook a slice";
}

TEST(FrDeviceTest, a_little_endian_program_space_fails_at_start)
{
	mini_machine m([] (machine_config &config, device_t &) {
		config.device_add<fr_little_endian_device>("frcpu", FR_LITTLE_ENDIAN, 16'000'000);
	});
	try
	{
		// start() has to throw; a return reaches FAIL(), and an exception of another type escapes
		// the handler and fails the test as well.
		m.start();
		FAIL() << "started";
	}
	catch (const emu_fatalerror &error)
	{
		EXPECT_STREQ("Requesting cache() with endianness big while the config says little\n", error.what());
	}
}

} // anonymous namespace
