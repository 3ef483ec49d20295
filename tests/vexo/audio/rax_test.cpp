// The RAX sound board in a machine of its own: the ADSP-2181 boots from a
// synthetic "rax" region, and the tests reach the board through the DSP's
// spaces, its registers and the host side.
#include "audio/rax.h"

#include "../../devices/cpu/adsp2100/adsp_encode.h"

#include "emu_test_support.h"
#include "machine/machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using emu_test::mini_machine;
namespace enc = adsp_encode;

constexpr u32 SCRATCH = 0x2000;
constexpr const char *RAX_SAVE_MODULE = "rax_audio";

// 0: AX0 = 7, DM(SCRATCH) = AX0, then spin; the BDMA vector marks SCRATCH + 1
std::vector<u32> boot_program()
{
	std::vector<u32> words(32, enc::nop());
	words[0] = enc::load(0, enc::AX0, 7);
	words[1] = enc::dm_write(0, enc::AX0, SCRATCH);
	// The jump to itself keeps the DSP from running on into the vector at 0x1c, so a 9 at SCRATCH
	// + 1 can only come from the interrupt.
	words[2] = enc::jump(2);
	words[0x1c] = enc::load(0, enc::AX0, 9);
	words[0x1d] = enc::dm_write(0, enc::AX0, SCRATCH + 1);
	words[0x1e] = enc::rti();
	return words;
}

// Owns the machine and keeps a pointer into its ROM region, which is filled before the start and
// reset because the DSP boots from it. The tests then act as the DSP by writing its data and I/O
// spaces directly, and as the host through rax().
class rax_board
{
public:
	explicit rax_board(const std::function<void (u8 *)> &fill = nullptr)
		: m_machine([] (machine_config &config, device_t &) { config.device_add("rax", ACCLAIM_RAX, 0); })
	{
		m_rom = m_machine.machine().memory().region_alloc(":rax", acclaim_rax_device::ROM_BYTES, 1, ENDIANNESS_LITTLE)->base();
		// The second term makes neighbouring 256-byte blocks differ: offset 0x000 would give 0x00,
		// offset 0x100 gives 0x01. The boot words then replace the first 96 bytes.
		for (u32 i = 0; i < acclaim_rax_device::ROM_BYTES; i++)
			m_rom[i] = u8(i * 7 + (i >> 8));
		const std::vector<u32> words = boot_program();
		for (u32 i = 0; i < words.size(); i++)
		{
			m_rom[3 * i] = u8(words[i] >> 16);
			m_rom[3 * i + 1] = u8(words[i] >> 8);
			m_rom[3 * i + 2] = u8(words[i]);
		}
		// Runs last, so a test's own ROM contents win over both the pattern and the boot words.
		if (fill)
			fill(m_rom);
		m_machine.enable_logging();
		m_machine.start();
		m_machine.reset();
		// Two microseconds are about 33 DSP clocks of 60 ns, enough for the load, the store and
		// the first jumps.
		m_machine.advance(attotime::from_usec(2));
	}

	acclaim_rax_device &rax() { return m_machine.device<acclaim_rax_device>("rax"); }
	adsp2181_device &adsp() { return m_machine.device<adsp2181_device>("rax:adsp"); }
	dmadac_sound_device &dac(const char *tag) { return m_machine.device<dmadac_sound_device>((std::string("rax:") + tag).c_str()); }
	// A stopped timer has attotime::never remaining, so this tells whether the periodic refill is
	// armed.
	bool refilling() { return refill().remaining() != attotime::never; }
	timer_device &refill() { return m_machine.device<timer_device>("rax:adsp_reg_timer0"); }
	address_space &data() { return adsp().space(AS_DATA); }
	address_space &io() { return adsp().space(AS_IO); }
	address_space &program() { return adsp().space(AS_PROGRAM); }
	u16 dm(offs_t address) { return data().read_word(address); }
	void dm_w(offs_t address, u16 value) { data().write_word(address, value); }
	void advance(const attotime &delta) { m_machine.advance(delta); }
	// The seconds part is fixed at 0, so count periods must add up to less than a second.
	void dsp_periods(u32 count) { advance(attotime(0, count * (ATTOSECONDS_PER_SECOND / acclaim_rax_device::DSP_CLOCK))); }
	u8 rom(u32 offset) const { return m_rom[offset]; }

	std::vector<u8> take_state()
	{
		save_manager &save = m_machine.machine().save();
		// Closed only if still open, so that states can be taken and given repeatedly, in either
		// order, on one board.
		if (save.registration_allowed())
			save.allow_registration(false);
		std::vector<u8> state(save.state_size());
		EXPECT_EQ(save.write_buffer(state.data(), state.size()), STATERR_NONE);
		return state;
	}
	// sets the first value of the board's entry named item
	void poke(std::vector<u8> &state, const std::string &item, s64 value)
	{
		// Entries follow the header in list order, each taking size * count * blockcount bytes;
		// summing those before the wanted one gives its offset.
		std::size_t offset = save_manager::HEADER_SIZE;
		for (const emu_test::saved_item &entry : emu_test::saved_items(m_machine.machine().save()))
		{
			if (entry.name.starts_with(std::string(RAX_SAVE_MODULE) + "/:rax/") && entry.name.ends_with("/" + item))
			{
				ASSERT_LE(offset + entry.size, state.size());
				const u64 bits = u64(value);
				// Copies the first entry.size bytes of a 64-bit value, which are the low ones on a
				// little-endian host: 4 poked into a one-byte entry stores 04. Only the first
				// element of an array entry is changed.
				std::memcpy(state.data() + offset, &bits, entry.size);
				return;
			}
			offset += std::size_t(entry.size) * entry.count * entry.blockcount;
		}
		FAIL() << "no entry " << item;
	}
	save_error give_state(const std::vector<u8> &state)
	{
		save_manager &save = m_machine.machine().save();
		if (save.registration_allowed())
			save.allow_registration(false);
		return save.read_buffer(state.data(), state.size());
	}

	// SPORT0 enabled and autobuffered through I0/M0/L0, then a transmit
	void start_play(u16 divider, u16 base, u16 step, u16 length)
	{
		dm_w(0x3fff, 0x1000);
		dm_w(0x3ff5, divider);
		dm_w(0x3ff3, 0x0002);
		adsp().set_state_int(ADSP2100_I0, base);
		adsp().set_state_int(ADSP2100_M0, step);
		adsp().set_state_int(ADSP2100_L0, length);
		// The transmit is what reads the registers set above and starts the DACs and the refill
		// timer, so it has to come last. It also moves I0 back by one step: base 0x2000 with step
		// 1 leaves 0x1fff.
		rax().adsp_sound_tx_callback(0, 0);
	}

private:
	mini_machine m_machine;
	u8 *m_rom = nullptr;
};

// High byte first, the order in which the constructor lays down the boot words and in which byte
// DMA packs program words.
u32 rom_word24(const rax_board &board, u32 offset)
{
	return (u32(board.rom(offset)) << 16) | (u32(board.rom(offset + 1)) << 8) | board.rom(offset + 2);
}

TEST(AcclaimRax, BootsTheFirst32WordsAndRuns)
{
	rax_board board;
	const std::vector<u32> words = boot_program();
	for (u32 i = 0; i < 32; i++)
		EXPECT_EQ(board.program().read_dword(i) & 0xffffff, words[i]) << i;
	EXPECT_EQ(board.dm(SCRATCH), 7);
	// The ROM pattern holds 0xa0, 0xa7, 0xae at offset 96, so a 33rd word copied by mistake would
	// not read as 0.
	EXPECT_EQ(board.program().read_dword(32) & 0xffffff, 0u) << "only the boot words are copied";
}

TEST(AcclaimRax, HostFlagAndLatches)
{
	rax_board board;
	// The flag at 0x3fe5 is 1 while the DSP may send a reply and 0 from its write to port 3 until
	// the host takes the value with data_r().
	EXPECT_EQ(board.dm(0x3fe5), 1) << "after reset";
	board.io().write_word(3, 0x0055);
	board.advance(attotime::from_usec(1));
	EXPECT_EQ(board.dm(0x3fe5), 0) << "a reply not yet taken";
	EXPECT_EQ(board.rax().data_r(), 0x0055);
	EXPECT_EQ(board.dm(0x3fe5), 1);

	board.rax().data_w(0x1234);
	board.advance(attotime::from_usec(1));
	EXPECT_EQ(board.adsp().line_state(acclaim_rax_device::IRQL0_LINE), LINE_ASSERT);
	// The boot program does not read port 3, so the line has to stay up for the whole wait; the
	// test's own read then releases it.
	board.advance(attotime::from_usec(20));
	EXPECT_EQ(board.adsp().line_state(acclaim_rax_device::IRQL0_LINE), LINE_ASSERT) << "held until the DSP reads";
	EXPECT_EQ(board.io().read_word(3), 0x1234);
	board.advance(attotime::from_usec(1));
	EXPECT_EQ(board.adsp().line_state(acclaim_rax_device::IRQL0_LINE), LINE_CLEAR);
}

TEST(AcclaimRax, ControlRegisterMasks)
{
	// 0x3fe3 loses bits 4-7 and keeps its high byte, the page; the two byte DMA addresses at
	// 0x3fe1 and 0x3fe2 keep 14 bits, so 0x4000 reads back as 0; 0x3ff5 keeps all 16.
	struct { offs_t address; u16 written, read; } const cases[] = {
		{ 0x3fe3, 0x00ff, 0x000f },
		{ 0x3fe3, 0xffff, 0xff0f },
		{ 0x3fe1, 0x4000, 0x0000 },
		{ 0x3fe2, 0xffff, 0x3fff },
		{ 0x3ff5, 0xffff, 0xffff },
	};
	for (const auto &c : cases)
	{
		rax_board board;
		board.dm_w(c.address, c.written);
		EXPECT_EQ(board.dm(c.address), c.read) << std::hex << c.address << " " << c.written;
	}
}

TEST(AcclaimRax, ByteDmaToProgramMemoryCompletesAfterItsWords)
{
	for (const bool bcr : { false, true })
	{
		rax_board board;
		// Unmasks the interrupts; without this the run that does not restart could not store its
		// 9.
		board.adsp().set_state_int(ADSP2100_IMASK, 0x3ff);
		// Wipes the 7 left by the first boot, so finding it again proves a restart.
		board.dm_w(SCRATCH, 0);
		// Words 0x10 and 0x11 are unused nops in the boot program, so overwriting them leaves the
		// spin loop and the interrupt vector whole.
		board.dm_w(0x3fe1, 0x0010);
		board.dm_w(0x3fe2, 0x0000);
		board.dm_w(0x3fe3, bcr ? 0x0008 : 0x0000);
		// Writing the word count starts the transfer, so the addresses and the control word must
		// be in place before it. The data and the internal address move at once, while the count
		// and the external address change only after the transfer time.
		board.dm_w(0x3fe4, 2);
		EXPECT_EQ(board.program().read_dword(0x10) & 0xffffff, rom_word24(board, 0));
		EXPECT_EQ(board.program().read_dword(0x11) & 0xffffff, rom_word24(board, 3));
		EXPECT_EQ(board.dm(0x3fe1), 0x0012);
		EXPECT_EQ(board.dm(0x3fe4), 2) << "pending";
		// One DSP period for each of the two words, then a microsecond for the restarted program
		// or the interrupt routine to store its mark. The external address ends at 2 * 3 = 6
		// bytes.
		board.dsp_periods(2);
		board.advance(attotime::from_usec(1));
		EXPECT_EQ(board.dm(0x3fe2), 0x0006);
		EXPECT_EQ(board.dm(0x3fe4), 0);
		if (bcr)
		{
			EXPECT_EQ(board.dm(SCRATCH), 7) << "restarted at 0";
			EXPECT_EQ(board.dm(SCRATCH + 1), 0);
		}
		else
		{
			EXPECT_EQ(board.dm(SCRATCH), 0) << "not restarted";
			EXPECT_EQ(board.dm(SCRATCH + 1), 9) << "BDMA interrupt taken";
		}
	}
}

TEST(AcclaimRax, ByteDmaTypesAndPageCarry)
{
	rax_board board;
	// page 0, external 0x3fff, two 16-bit words
	board.dm_w(0x3fe1, 0x2100);
	board.dm_w(0x3fe2, 0x3fff);
	board.dm_w(0x3fe3, 0x0001);
	board.dm_w(0x3fe4, 2);
	EXPECT_EQ(board.dm(0x2100), u16((board.rom(0x3fff) << 8) | board.rom(0x4000)));
	EXPECT_EQ(board.dm(0x2101), u16((board.rom(0x4001) << 8) | board.rom(0x4002)));
	board.dsp_periods(2);
	board.advance(attotime::from_usec(1));
	// Two words take four bytes: 0x3fff + 4 = 0x4003, which leaves 3 in the 14-bit address and
	// carries 1 into the page in the high byte of 0x3fe3.
	EXPECT_EQ(board.dm(0x3fe2), 0x0003);
	EXPECT_EQ(board.dm(0x3fe3) >> 8, 1);

	// one byte a word, high then low; ROM page 1 from I/O port 1
	board.io().write_word(1, 1);
	board.dm_w(0x3fe1, 0x2200);
	board.dm_w(0x3fe2, 0x0010);
	board.dm_w(0x3fe3, 0x0002);
	board.dm_w(0x3fe4, 1);
	board.dsp_periods(1);
	board.advance(attotime::from_usec(1));
	// Neither address is written again: the first transfer has moved them on to 0x2201 and 0x0011,
	// so the low byte comes from 0x400011 and lands in the next word.
	board.dm_w(0x3fe3, 0x0003);
	board.dm_w(0x3fe4, 1);
	EXPECT_EQ(board.dm(0x2200), u16(board.rom(0x400010) << 8));
	EXPECT_EQ(board.dm(0x2201), board.rom(0x400011));

	// pages past the region read as erased bytes
	board.io().write_word(1, 2);
	board.dm_w(0x3fe1, 0x2300);
	board.dm_w(0x3fe3, 0x0001);
	board.dm_w(0x3fe4, 1);
	EXPECT_EQ(board.dm(0x2300), 0xffff);
}

TEST(AcclaimRax, OverlayPages)
{
	rax_board board;
	board.dm_w(0x0000, 0x1111);
	// Port 0 picks the overlay page and dmovlay_callback() decides whether it is shown in place of
	// the internal memory. While it is shown, a write to port 0 switches pages at once: 6 & 3 = 2
	// brings back 0x2222.
	board.io().write_word(0, 2);
	board.rax().dmovlay_callback(1);
	EXPECT_EQ(board.dm(0x0000), 0) << "overlay page 2 starts zeroed";
	board.dm_w(0x0000, 0x2222);
	board.rax().dmovlay_callback(0);
	EXPECT_EQ(board.dm(0x0000), 0x1111);
	board.rax().dmovlay_callback(1);
	EXPECT_EQ(board.dm(0x0000), 0x2222) << "the page is remembered";
	board.io().write_word(0, 1);
	EXPECT_EQ(board.dm(0x0000), 0);
	board.io().write_word(0, 6);
	EXPECT_EQ(board.dm(0x0000), 0x2222) << "only bits 0-1 count";
}

TEST(AcclaimRax, FatalErrors)
{
	struct { const char *what; std::function<void (rax_board &)> act; const char *text; } const cases[] = {
		{ "BDIR", [] (rax_board &b) { b.dm_w(0x3fe3, 0x0004); b.dm_w(0x3fe4, 1); }, ":rax DMA to byte memory!" },
		{ "u-law", [] (rax_board &b) { b.dm_w(0x3ff2, 0x0020); }, "DCS: Oh no!, the data is compressed with u-law encoding\n" },
		{ "A-law", [] (rax_board &b) { b.dm_w(0x3ff2, 0x0030); }, "DCS: Oh no!, the data is compressed with A-law encoding\n" },
		{ "dmovlay", [] (rax_board &b) { b.rax().dmovlay_callback(2); }, "dmovlay_callback: Error! dmovlay called with value = 2\n" },
	};
	// A fresh board for each case, as the error cuts an operation short. The whole text is
	// compared, including the line end that three of the four carry.
	for (const auto &c : cases)
	{
		rax_board board;
		try
		{
			c.act(board);
			ADD_FAILURE() << c.what << " did not fail";
		}
		catch (const emu_fatalerror &error)
		{
			EXPECT_EQ(std::string(error.what()), c.text) << c.what;
		}
	}
}

TEST(AcclaimRax, RateAndRefillPeriod)
{
	rax_board board;
	board.start_play(31, 0x2000, 1, 0x200);
	// Divider 31 gives a sample period of (31 + 1) * 16 = 512 DSP clocks, or 30,713,857,228,288
	// attoseconds. The refill comes after 64 of these, and one second holds 32558 whole samples.
	EXPECT_EQ(board.refill().remaining(), attotime(0, 1'965'686'862'610'432LL));
	EXPECT_EQ(30'713'857'228'288LL, (ATTOSECONDS_PER_SECOND / acclaim_rax_device::DSP_CLOCK) * 32 * 16);
	EXPECT_TRUE(board.dac("dacl").enabled());
	EXPECT_TRUE(board.dac("dacr").enabled());
	EXPECT_EQ(board.adsp().state_int(ADSP2100_I0), 0x1fffu) << "the base less one step";
	// the DACs take the rate at the sound manager's next update
	board.advance(attotime::from_msec(30));
	EXPECT_EQ(board.dac("dacl").stream()->sample_rate(), 32558);
	EXPECT_EQ(board.dac("dacr").stream()->sample_rate(), 32558);
}

TEST(AcclaimRax, RefillWalksAQuarterOfTheBufferAndWraps)
{
	rax_board board;
	// The fill starts at 0x1fff because playing begins one step below the base.
	for (u32 i = 0; i < 0x200; i++)
		board.dm_w(0x1fff + i, u16(0x100 + i));
	board.start_play(31, 0x2000, 1, 0x200);
	const attotime tick(0, 1'965'686'862'610'432LL);
	const u32 left = board.dac("dacl").queued();
	board.advance(tick);
	// A tick walks 0x200 / 4 = 128 words, shared between two DACs, hence 64 more samples queued on
	// the left one. Four ticks cover the 512 words and bring I0 round to its start.
	EXPECT_EQ(board.adsp().state_int(ADSP2100_I0), 0x1fffu + 128);
	EXPECT_EQ(board.dac("dacl").queued() + 0, left + 64);
	for (int i = 0; i < 3; i++)
		board.advance(tick);
	EXPECT_EQ(board.adsp().state_int(ADSP2100_I0), 0x1fffu) << "back to the base after four ticks";
}

TEST(AcclaimRax, SilencingRegistersAndTransmits)
{
	// Clearing 0x3ff3 silences the left DAC and stops the refill; clearing 0x3fef silences the
	// right DAC while the refill goes on for the left.
	struct { offs_t address; bool left, right, refilling; } const autobuffer_off[] = {
		{ 0x3ff3, false, true, false },
		{ 0x3fef, true, false, true },
	};
	for (const auto &c : autobuffer_off)
	{
		rax_board board;
		board.start_play(31, 0x2000, 1, 0x200);
		board.dm_w(c.address, 0x0000);
		EXPECT_EQ(board.dac("dacl").enabled() != 0, c.left) << std::hex << c.address;
		EXPECT_EQ(board.dac("dacr").enabled() != 0, c.right) << std::hex << c.address;
		EXPECT_EQ(board.refilling(), c.refilling) << std::hex << c.address;
	}
	// A transmit needs both SPORT0 enabled and its autobuffer on. The first run drops just the
	// enable bit, the second just the autobuffer, and either must silence both DACs.
	for (const u16 sysctl : { u16(0x0000), u16(0x1000) })
	{
		rax_board board;
		board.start_play(31, 0x2000, 1, 0x200);
		board.dm_w(0x3fff, sysctl);
		if (sysctl)
			board.dm_w(0x3ff3, 0x0000);
		board.rax().adsp_sound_tx_callback(0, 0);
		EXPECT_FALSE(board.dac("dacl").enabled()) << sysctl;
		EXPECT_FALSE(board.dac("dacr").enabled()) << sysctl;
		EXPECT_FALSE(board.refilling()) << sysctl;
	}
}

TEST(AcclaimRax, StepZeroAndEmptyBufferLeaveTheRefillAlone)
{
	{
		rax_board board;
		// With a step of 0 the DACs are still switched on, but the timer is not armed.
		board.start_play(31, 0x2000, 0, 0x200);
		EXPECT_TRUE(board.dac("dacl").enabled());
		EXPECT_FALSE(board.refilling());
	}
	{
		// a zero length would give a zero period: the refill stays stopped
		rax_board board;
		board.start_play(31, 0x2000, 1, 0);
		EXPECT_TRUE(board.dac("dacl").enabled());
		EXPECT_FALSE(board.refilling());
		board.advance(attotime::from_msec(1));
	}
}

TEST(AcclaimRax, StateSavedMidPlayResumesTheSameSamples)
{
	const attotime tick(0, 1'965'686'862'610'432LL);
	rax_board unbroken;
	// 37 * 511 stays below 0x8000, so the 512 samples are all different and a resume at the wrong
	// place shows up.
	for (u32 i = 0; i < 0x200; i++)
		unbroken.dm_w(0x1fff + i, u16(0x8000 + 37 * i));
	unbroken.io().write_word(0, 2);
	unbroken.rax().dmovlay_callback(1);
	unbroken.dm_w(0x0000, 0x5a5a);
	unbroken.start_play(31, 0x2000, 1, 0x200);
	// Stops half way between two refills, so the time left on the timer has to be restored too.
	unbroken.advance(tick + tick / 2);
	const std::vector<u8> state = unbroken.take_state();

	// This board has neither played nor touched its overlay, so what it shows below comes from the
	// state.
	rax_board resumed;
	ASSERT_EQ(resumed.give_state(state), STATERR_NONE);
	EXPECT_EQ(resumed.dm(0x0000), 0x5a5a) << "overlay page 2 shown again";
	EXPECT_EQ(resumed.dm(0x3fe5), 1);
	for (int i = 0; i < 5; i++)
	{
		unbroken.advance(tick);
		resumed.advance(tick);
		EXPECT_EQ(resumed.adsp().state_int(ADSP2100_I0), unbroken.adsp().state_int(ADSP2100_I0)) << i;
		EXPECT_EQ(resumed.dac("dacl").queued(), unbroken.dac("dacl").queued()) << i;
	}
	EXPECT_TRUE(resumed.take_state() == unbroken.take_state()) << "the DACs hold the same samples";
}

TEST(AcclaimRax, StatesWithValuesOutOfRangeAreRefused)
{
	// Each value refused is the first one past the valid range, paired with one inside it.
	struct { const char *item; s64 refused, loaded; } const cases[] = {
		{ "m_ram_bank", 4, 3 },
		{ "m_dmovlay", 2, 1 },
		{ "m_autobuf_ireg", 8, 7 },
		{ "m_host_flag", 2, 0 },
	};
	for (const auto &c : cases)
	{
		rax_board board;
		std::vector<u8> state = board.take_state();
		board.poke(state, c.item, c.refused);
		EXPECT_NE(board.give_state(state), STATERR_NONE) << c.item;
		// The same buffer and board are used again, so a refused state must not keep a good one
		// from loading.
		board.poke(state, c.item, c.loaded);
		EXPECT_EQ(board.give_state(state), STATERR_NONE) << c.item;
	}
}

std::vector<u8> encoded_words(const char *name)
{
	const std::string path = std::string(RAX_PROGRAM_DIR) + "/" + name;
	std::FILE *const file = std::fopen(path.c_str(), "rb");
	if (!file)
		throw std::runtime_error("cannot open " + path);
	std::vector<u8> bytes;
	// An int holds EOF apart from the byte 0xff, which may occur in the program.
	for (int c; (c = std::fgetc(file)) != EOF; )
		bytes.push_back(u8(c));
	std::fclose(file);
	// four little-endian bytes a word in, three big-endian bytes a word out
	std::vector<u8> result;
	// The word 0x123456, stored as 56 34 12 00, comes out as 12 34 56; the fourth byte is dropped,
	// and so is an incomplete word at the end.
	for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4)
	{
		result.push_back(bytes[i + 2]);
		result.push_back(bytes[i + 1]);
		result.push_back(bytes[i]);
	}
	return result;
}

TEST(AcclaimRax, BootsByByteDmaAndPlaysACommandedSquareWave)
{
	const std::vector<u8> boot = encoded_words("rax_boot.bin");
	const std::vector<u8> play = encoded_words("rax_play.bin");
	// The board itself copies 32 words of 3 bytes, 0x60 in all, so the boot code must fit there;
	// the player follows directly behind it.
	ASSERT_LE(boot.size(), 0x60u);
	rax_board board([&boot, &play] (u8 *rom) {
		std::fill(rom, rom + acclaim_rax_device::ROM_BYTES, 0);
		std::copy(boot.begin(), boot.end(), rom);
		std::copy(play.begin(), play.end(), rom + 0x60);
	});
	board.advance(attotime::from_msec(1));
	// Words 0-15 hold 0x4000 and words 16-31 hold 0xc000, a pattern that repeats 16 times over the
	// buffer.
	for (u32 i = 0; i < 0x200; i++)
		ASSERT_EQ(board.dm(0x2000 + i), ((i / 16) & 1) ? 0xc000 : 0x4000) << std::hex << i;
	EXPECT_FALSE(board.refilling()) << "silent until a command";
	EXPECT_FALSE(board.dac("dacl").enabled());

	board.rax().data_w(0x0001);
	board.advance(attotime::from_msec(1));
	EXPECT_EQ(board.adsp().line_state(acclaim_rax_device::IRQL0_LINE), LINE_CLEAR) << "the command was read";
	EXPECT_TRUE(board.refilling());
	EXPECT_TRUE(board.dac("dacl").enabled());
	EXPECT_TRUE(board.dac("dacr").enabled());
	// The timer has been running since some moment after the command, so only its full period can
	// be given as a bound.
	EXPECT_EQ(board.refill().remaining() <= attotime(0, 1'965'686'862'610'432LL), true);
	board.advance(attotime::from_msec(30));
	EXPECT_EQ(board.dac("dacl").stream()->sample_rate(), 32558);
}

} // anonymous namespace
