// The YMF271 on external memory made by each test: the register banks and
// their sync fan-out, timers and interrupt, status, the memory port, the
// tables, steps and envelopes, FM and PCM renders and save states.
#include "emu_test_support.h"
#include "named_machine.h"
#include "state_buffer.h"

#include "sound/ymf271.h"

#include "sound_test_reader.h"
#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include "machine/machine.h"
#include "wavwrite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using emu_test::mini_machine;

// Declared ahead of its body because the device type macro below needs the class name, and the
// constructor in the body needs YMF_LINE_SINK in turn.
class ymf_line_sink;
DECLARE_DEVICE_TYPE(YMF_LINE_SINK, ymf_line_sink)

class ymf_line_sink : public device_t
{
public:
	ymf_line_sink(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, YMF_LINE_SINK, tag, owner, clock)
	{
	}

	// Stands in for an interrupt input. Repeated calls with an unchanged level are recorded too,
	// so a timer that expires while the line is already high still adds an entry.
	void line(int state)
	{
		states.push_back(state);
		times.push_back(machine().time());
	}

	// Entry n here and entry n of times come from the same call. A test that clears just one of
	// the two loses that pairing, so one that clears a single list should read only that list
	// afterwards.
	std::vector<int> states;
	std::vector<attotime> times;

protected:
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(YMF_LINE_SINK, ymf_line_sink, "ymf_line_sink", "YMF271 line sink")

namespace {

// This is 384 x 44,100, so the chip's output comes out at 44,100 samples a second, a rate the
// expected values below rely on.
constexpr u32 CLOCK = 16'934'400;
constexpr u32 ROM_SIZE = 0x10000;
// the address low nibble of each group, and of PCM slot 4n
constexpr u8 group_nibble[12] = { 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14 };

struct rig_options
{
	// When false the interrupt callback is left unset, which lets a test check the chip's own
	// flags with nothing on the line.
	bool bind_irq = true;
	// Zero is a valid choice here: the stream then has no sample rate and the rig makes no
	// capture.
	u32 clock = CLOCK;
	bool close_registration = true;
};

// A machine with the chip, its external memory, a capture of its outputs
// and a UI that keeps its popups.
class ymf_rig
{
public:
	// Brings the machine up in a fixed order: devices configured, memory region made and filled,
	// machine started and reset, capture attached, leftovers cleared. The options are captured by
	// value because the configuration lambda is handed to the machine object.
	explicit ymf_rig(const rig_options &o = {}, const std::vector<u8> *rom = nullptr)
		: m_machine([o] (machine_config &config, device_t &)
			{
				config.device_add("sink", YMF_LINE_SINK, 0);
				auto &ymf = config.device_add<ymf271_device>("ymf", YMF271, o.clock);
				if (o.bind_irq)
					ymf.irq_handler().set(":sink", FUNC(ymf_line_sink::line));
			})
		, m_manager(m_machine.options(), m_osd)
	{
		m_machine.machine(m_manager);
		// The region carries the chip's own tag and has to exist before start(), when the device
		// looks for its memory.
		m_rom = m_machine.machine().memory().region_alloc(":ymf", ROM_SIZE, 1, ENDIANNESS_LITTLE)->base();
		// Zero filling first means a short ROM image leaves known zeros behind it, and the copy
		// below is cut off at ROM_SIZE for a long one.
		std::memset(m_rom, 0, ROM_SIZE);
		if (rom)
			std::memcpy(m_rom, rom->data(), std::min<std::size_t>(rom->size(), ROM_SIZE));
		m_machine.enable_logging();
		m_machine.start();
		m_machine.reset();
		// At a clock of 0 there is nothing to capture and m_out stays null, so run() must not be
		// called on such a rig.
		if (dev().get_stream()->sample_rate())
			m_out = sound_test::capture(dev(), *dev().get_stream());
		if (o.close_registration)
			m_machine.machine().save().allow_registration(false);
		// Popups and line calls made during start and reset are dropped, so a test sees just those
		// it causes itself. The log is not cleared here.
		m_manager.ui->popups.clear();
		sink().states.clear();
		sink().times.clear();
	}

	ymf271_device &dev() { return m_machine.device<ymf271_device>("ymf"); }
	ymf_line_sink &sink() { return m_machine.device<ymf_line_sink>("sink"); }
	const std::vector<std::string> &popups() { return m_manager.ui->popups; }
	const std::vector<std::string> &log() { return m_machine.log(); }

	// Each bank has an address port at an even offset and a data port right after it. For example
	// fm(2, 0x1f, 0x22) writes 0x1f to offset 4 and 0x22 to offset 5.
	void fm(int bank, u8 address, u8 data)
	{
		dev().write(offs_t(2 * bank), address);
		dev().write(offs_t(2 * bank + 1), data);
	}
	// register reg of the group's slot in that bank
	void fm_group(int bank, int group, int reg, u8 data) { fm(bank, u8((reg << 4) | group_nibble[group]), data); }
	// The slot must be a multiple of four, because slot / 4 indexes the nibble table. Slot 8 with
	// register 9 gives index 2, nibble 2 and so address 0x92. Any other slot would silently
	// address the multiple of four below it.
	void pcm(int slot, int reg, u8 data)
	{
		dev().write(8, u8((reg << 4) | group_nibble[slot / 4]));
		dev().write(9, data);
	}
	// This port pair serves the timers, the external memory port and, at the group nibbles from 0
	// to 14, the group sync registers.
	void timer(u8 address, u8 data)
	{
		dev().write(12, address);
		dev().write(13, data);
	}
	// Group 5 has nibble 6, so its mode goes to address 0x06. The fan-out of later register writes
	// depends on the mode, hence tests set it before programming slots.
	void sync(int group, u8 data) { timer(group_nibble[group], data); }

	template <typename T>
	T &item(const char *name, u32 index = 0)
	{
		// The list is fetched anew on each call. A reference handed out earlier stays good, since
		// it points at the device's own variable and not into this list.
		m_items = emu_test::saved_items(dev());
		for (const emu_test::saved_item &it : m_items)
			if (it.item == name && it.index == index)
				return *static_cast<T *>(it.data);
		// A misspelt name or an index out of range ends the test here instead of giving back a
		// dummy value. The type T is not checked against the item, so the caller has to name the
		// right one.
		throw std::logic_error(std::string("no saved item ") + name);
	}

	// Moves machine time by chip clocks, for tests that watch timers and do not need the rendered
	// samples.
	void advance_clocks(u64 clocks) { m_machine.advance(dev().clocks_to_attotime(clocks)); }

	// the next count samples of every output
	std::vector<std::vector<stream_sample_t> > run(int count)
	{
		// The capture keeps growing over the life of the rig, so the lengths before the advance
		// mark where the new samples begin in each channel.
		std::vector<std::size_t> before;
		for (const auto &c : m_out->read())
			before.push_back(c.size());
		// The product goes into the attosecond part of the time, which has to stay below one
		// second. The largest count used, 44,100 at 44,100 Hz, just fits because the length of a
		// sample is rounded down. A larger count would have to be split.
		m_machine.advance(attotime(0, dev().get_stream()->attoseconds_per_sample() * count));
		m_out->read();
		std::vector<std::vector<stream_sample_t> > result;
		for (std::size_t k = 0; k < m_out->channels.size(); ++k)
			result.emplace_back(m_out->channels[k].begin() + std::ptrdiff_t(before[k]), m_out->channels[k].end());
		return result;
	}

	// Order matters in these members: the manager is constructed from the machine's options and
	// the OSD object, so both have to be declared before it. The capture comes later still and is
	// therefore destroyed before the machine.
	mini_machine m_machine;
	emu_test::null_osd m_osd;
	emu_test::popup_manager m_manager;
	// Points into the memory region, which the machine owns. Tests may change bytes through it
	// after the start.
	u8 *m_rom = nullptr;
	std::unique_ptr<sound_test::captured> m_out;
	std::vector<emu_test::saved_item> m_items;
};

bool silent(const std::vector<stream_sample_t> &samples)
{
	// Exact zero is demanded, unlike in heard(), so even the -1 of a fully attenuated slot counts
	// as sound. An empty list passes as silent.
	for (stream_sample_t s : samples)
		if (s)
			return false;
	return true;
}

// A level-15 channel passes a slot at gain 1/65536: -1 after the shifts.
bool heard(const std::vector<stream_sample_t> &samples)
{
	// The limit of 4 leaves room for four attenuated slots at once: 4 x -1 gives -4, which is not
	// above it.
	for (stream_sample_t s : samples)
		if (std::abs(s) > 4)
			return true;
	return false;
}


//**************************************************************************
//  REGISTERS
//**************************************************************************

// Register 12 (algorithm) is synchronised, register 4 (total level) not.
TEST(Ymf271Registers, SyncModesFanOutSynchronisedRegisters)
{
	// The slots of a group lie 12 apart, so for group 5 they are 5, 17, 29 and 41 for banks 0 to
	// 3. Expected slots must be listed in rising order, as the scan below finds them.
	struct fan_case { u8 sync; int bank; int reg; std::vector<int> slots; };
	const fan_case cases[] = {
		{ 0, 0, 12, { 5, 17, 29, 41 } },
		{ 0, 1, 12, { 17 } },
		{ 0, 2, 12, { 29 } },
		{ 0, 0, 4, { 5 } },
		{ 1, 0, 12, { 5, 29 } },
		{ 1, 1, 12, { 17, 41 } },
		{ 1, 2, 12, { 29 } },
		{ 2, 0, 12, { 5, 17, 29 } },
		{ 2, 3, 12, { 41 } },
		{ 3, 0, 12, { 5 } },
		{ 3, 1, 4, { 17 } },
	};
	for (const fan_case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "sync " << int(c.sync) << " bank " << c.bank << " reg " << c.reg);
		// A new machine for each case, since a 7 left by the case before would be counted as
		// written.
		ymf_rig m;
		m.sync(5, c.sync);
		m.fm_group(c.bank, 5, c.reg, 0x07);
		std::vector<int> written;
		// The scan covers all the slots and not just the group's four, so a write that strays into
		// another group shows up as well.
		for (int s = 0; s < ymf271_device::SLOTS; ++s)
			if (m.item<u8>(c.reg == 12 ? "m_slots[i].algorithm" : "m_slots[i].tl", u32(s)) == 7)
				written.push_back(s);
		EXPECT_EQ(c.slots, written);
	}
}

TEST(Ymf271Registers, FrequencyHighLatchWaitsForTheLowByte)
{
	ymf_rig m;
	m.sync(0, 3);
	// The value holds block 5 in its high nibble and the top four bits of fns, 0xa, in its low
	// one. Both stay pending until register 9 arrives with 0x34, when fns becomes 0xa34.
	m.fm_group(0, 0, 10, 0x5a);
	EXPECT_EQ(0u, m.item<u32>("m_slots[i].fns"));
	EXPECT_EQ(0, m.item<u8>("m_slots[i].block"));
	m.fm_group(0, 0, 9, 0x34);
	EXPECT_EQ(0xa34u, m.item<u32>("m_slots[i].fns"));
	EXPECT_EQ(5, m.item<u8>("m_slots[i].block"));
}

TEST(Ymf271Registers, InvalidAddressesAreLoggedAndIgnored)
{
	ymf_rig m;
	std::vector<u8> const before = emu_test::take_state(m.m_machine.machine());
	// Low nibbles 3, 7, 11 and 15 belong to no group. The addresses are written raw because the
	// group helpers can only produce valid nibbles.
	m.fm(0, 0x43, 0x11);
	m.fm(2, 0x1f, 0x22);
	m.pcm(0, 0, 0);     // a valid one among them
	m.dev().write(8, 0x37);
	m.dev().write(9, 0x33);
	m.timer(0x0b, 0x44);
	std::vector<std::string> const expected = {
		"[:ymf] ymf271_write_fm invalid group 43 11\n",
		"[:ymf] ymf271_write_fm invalid group 1F 22\n",
		"[:ymf] ymf271_write_pcm invalid slot 37 33\n",
		"[:ymf] ymf271_write_timer invalid group 0B 44\n",
	};
	EXPECT_EQ(expected, m.log());
	std::vector<u8> const after = emu_test::take_state(m.m_machine.machine());
	// The valid PCM write stores 0 over 0, so the stored port bytes are the one entry expected to
	// differ. The comparison lists each changed name followed by a space.
	EXPECT_EQ(emu_test::entry_name(m.dev(), "m_regs_main") + " ", emu_test::differing_entries(m.m_machine.machine().save(), before, after));
}

// PCM addresses above 0x9F, timer addresses from 0x18 and FM register 15 change nothing
TEST(Ymf271Registers, AddressesBeyondTheBanksDoNothing)
{
	ymf_rig m;
	save_manager &save = m.m_machine.machine().save();
	std::vector<u8> const before = emu_test::take_state(m.m_machine.machine());
	for (int a = 0xa0; a <= 0xff; ++a)
	{
		// Skipping the invalid nibbles keeps the log empty, which the last check of this test asks
		// for.
		if ((a & 3) == 3)
			continue;   // an invalid slot is logged first
		m.dev().write(8, u8(a));
		m.dev().write(9, 0xff);
	}
	for (int a = 0x18; a <= 0xff; ++a)
		m.timer(u8(a), 0xff);
	for (int nibble : group_nibble)
		for (int bank = 0; bank < 4; ++bank)
			m.fm(bank, u8(0xf0 | nibble), 0xff);
	std::vector<u8> const after = emu_test::take_state(m.m_machine.machine());
	std::string changed = emu_test::differing_entries(save, before, after);
	// only the host port latches move
	EXPECT_EQ(emu_test::entry_name(m.dev(), "m_regs_main") + " ", changed);
	EXPECT_TRUE(m.log().empty());
}

TEST(Ymf271Registers, AltLoopBitRaisesTheNotice)
{
	ymf_rig m;
	// The low seven bits are the top of the start address and bit 7 is the loop flag. Writing 0x12
	// sets the address without a notice; 0x92 adds the flag and must leave the address at
	// 0x120000, not 0x920000.
	m.pcm(4, 2, 0x12);
	EXPECT_TRUE(m.popups().empty());
	m.pcm(4, 2, 0x92);
	EXPECT_EQ(std::vector<std::string>{ "ymf271 A/L, contact VEXOdev" }, m.popups());
	EXPECT_EQ(1, m.item<u8>("m_slots[i].altloop", 4));
	EXPECT_EQ(0x120000u, m.item<u32>("m_slots[i].startaddr", 4));
}


//**************************************************************************
//  TIMERS, STATUS AND MEMORY
//**************************************************************************

attotime clocks(u64 n) { return attotime::from_ticks(n, CLOCK); }

TEST(Ymf271Timers, PeriodsFollowTheirValues)
{
	// Timer A counts 1536 x (256 - value) clocks and timer B 6144 x (256 - value): 250 in timer B
	// gives 6 x 6144 = 36,864. In the control value bits 0 and 1 enable A and B, while bits 2 and
	// 3 let them drive the interrupt.
	struct period_case { u8 value_reg; u8 value; u8 control; u64 period; };
	const period_case cases[] = {
		{ 0x10, 0, 0x05, 393216 },
		{ 0x10, 255, 0x05, 1536 },
		{ 0x10, 0x80, 0x05, 1536 * 128 },
		{ 0x12, 0, 0x0a, 6144 * 256 },
		{ 0x12, 250, 0x0a, 6144 * 6 },
	};
	for (const period_case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "reg " << int(c.value_reg) << " value " << int(c.value));
		ymf_rig m;
		m.timer(c.value_reg, c.value);
		attotime const start = m.m_machine.machine().time();
		m.timer(0x13, c.control);
		// Half a period extra puts the third expiry well inside the interval and the fourth well
		// outside, so rounding of the time cannot change the count.
		m.advance_clocks(3 * c.period + c.period / 2);
		// a running timer re-arms at its period; each expiry drives the line again
		ASSERT_EQ(3u, m.sink().times.size());
		for (int n = 0; n < 3; ++n)
			EXPECT_EQ(start + clocks(c.period * u64(n + 1)), m.sink().times[std::size_t(n)]);
		EXPECT_EQ((c.control & 1) ? 1 : 2, m.dev().read(0) & 3);
	}
}

TEST(Ymf271Timers, OnlyTheEnableEdgeStartsTimerA)
{
	ymf_rig m;
	m.timer(0x10, 0);
	attotime const start = m.m_machine.machine().time();
	m.timer(0x13, 0x05);
	m.advance_clocks(100000);
	// Writing the same control value again makes no enable edge. Had it restarted the timer, the
	// expiry would fall at clock 493,216, beyond the 393,226 reached below, and the line would not
	// have been called.
	m.timer(0x13, 0x05);
	m.advance_clocks(393216 - 100000 + 10);
	ASSERT_EQ(1u, m.sink().times.size());
	EXPECT_EQ(start + clocks(393216), m.sink().times[0]);

	// 0x00 then 0x01 restarts it with the current value
	m.sink().times.clear();
	// The timer is running on its old long period, so this value takes effect only through the off
	// and on pair below. The period is then measured from that pair and not from this write.
	m.timer(0x10, 255);
	m.advance_clocks(1000);
	attotime const restart = m.m_machine.machine().time();
	m.timer(0x13, 0x04);
	m.timer(0x13, 0x05);
	m.advance_clocks(1536 + 10);
	ASSERT_EQ(1u, m.sink().times.size());
	EXPECT_EQ(restart + clocks(1536), m.sink().times[0]);
}

TEST(Ymf271Timers, InterruptDropsWhenBothFlagsAreCleared)
{
	ymf_rig m;
	m.timer(0x10, 255);
	m.timer(0x12, 255);
	m.timer(0x13, 0x0f);
	// After 6154 clocks timer A, with a period of 1536, has expired four times and timer B once,
	// so both flags are up.
	m.advance_clocks(6144 + 10);
	EXPECT_EQ(3, m.dev().read(0) & 3);
	ASSERT_FALSE(m.sink().states.empty());
	EXPECT_EQ(1, m.sink().states.back());
	m.sink().states.clear();

	// Bits 4 and 5 clear the flags of A and B, and the low bits repeat the current enables so that
	// the timers keep running. With B still pending the line must not be driven at all.
	m.timer(0x13, 0x1f);    // clear A: B still pending
	EXPECT_TRUE(m.sink().states.empty());
	EXPECT_EQ(2, m.dev().read(0) & 3);
	// Clearing the last pending flag lowers the line with a single call. No machine time has
	// passed since the first clear, so no new expiry can raise A again in between.
	m.timer(0x13, 0x2f);
	EXPECT_EQ(std::vector<int>{ 0 }, m.sink().states);
	EXPECT_EQ(0, m.dev().read(0) & 3);
}

TEST(Ymf271Timers, UnboundLineStillSetsTheFlags)
{
	ymf_rig m({ .bind_irq = false });
	m.timer(0x10, 255);
	m.timer(0x13, 0x05);
	m.advance_clocks(1536 + 10);
	EXPECT_EQ(1, m.dev().read(0) & 3);
	// The internal interrupt state follows the timers even though no callback is set, and drops
	// again with the clear below.
	EXPECT_EQ(1, m.item<u8>("m_irqstate"));
	m.timer(0x13, 0x15);
	EXPECT_EQ(0, m.dev().read(0) & 3);
	EXPECT_EQ(0, m.item<u8>("m_irqstate"));
}

TEST(Ymf271Timers, ResetStopsTimersAndKeepsTheEndFlags)
{
	ymf_rig m;
	m.timer(0x10, 255);
	m.timer(0x12, 255);
	m.timer(0x13, 0x0f);
	// Written straight into the device's variable, which is quicker than playing samples to their
	// end and gives a pattern that is easy to recognise.
	m.item<u16>("m_end_status") = 0xabc;
	m.m_machine.reset();
	EXPECT_EQ(0xabc, m.item<u16>("m_end_status"));
	// Whatever the reset itself sent to the line is dropped, so the check below concerns expiries
	// alone.
	m.sink().states.clear();
	// Long enough for four periods of timer B and sixteen of timer A, had either survived the
	// reset.
	m.advance_clocks(6144 * 4);
	EXPECT_TRUE(m.sink().states.empty());
	EXPECT_EQ(0, m.dev().read(0) & 3);
	EXPECT_EQ(0, m.item<u8>("m_enable"));
}

TEST(Ymf271Status, EndBitsAndTimerFlagRead)
{
	ymf_rig m;
	m.item<u16>("m_end_status") = 0xa5f;
	m.timer(0x10, 255);
	m.timer(0x13, 0x01);
	m.advance_clocks(1536 + 10);
	// The low four end bits sit above the timer flags: 0xf << 3 is 0x78, and timer A's flag makes
	// it 0x79. The second status byte carries the upper eight bits, 0xa5. The flag is up although
	// control 0x01 does not enable the interrupt.
	EXPECT_EQ(0x79, m.dev().read(0));
	EXPECT_EQ(0xa5, m.dev().read(1));
	EXPECT_EQ(0xff, m.dev().read(3));
	EXPECT_EQ(0xff, m.dev().read(2));   // write mode
}

// Sync-3 PCM slots with the end at sample 0 pass it on their second sample.
TEST(Ymf271Status, EachPcmSlotSetsItsOwnEndBit)
{
	// The bit for a slot is its group number plus its bank: slot 28 is group 4 in bank 2 and sets
	// bit 6.
	const int bits[12] = { 0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11 };
	for (int n = 0; n < 12; ++n)
	{
		int const slot = 4 * n;
		SCOPED_TRACE(slot);
		ymf_rig m;
		// Sync 3 makes the four slots independent, so keying one cannot start the others and set
		// their end bits.
		m.sync(slot % 12, 3);
		int const bank = slot / 12;
		m.fm_group(bank, slot % 12, 11, 7);
		m.fm_group(bank, slot % 12, 5, 31);
		m.fm_group(bank, slot % 12, 3, 1);
		m.pcm(slot, 9, 0);
		m.fm_group(bank, slot % 12, 0, 1);
		m.run(4);
		EXPECT_EQ(1 << bits[n], m.item<u16>("m_end_status"));
		// A new key on clears the bit at once. It is checked before anything more is rendered,
		// because the sample would run past its end again.
		m.fm_group(bank, slot % 12, 0, 1);
		EXPECT_EQ(0, m.item<u16>("m_end_status"));
	}
}

TEST(Ymf271Memory, HostPortWritesAndReadsExternalMemory)
{
	ymf_rig m;
	std::vector<std::pair<offs_t, u8> > written;
	// The tap sees what really reaches the chip's address space, so the test checks the address
	// used and not just the result of a read back.
	m.dev().space(0).install_write_tap(0, 0x7fffff, 0, "writes",
			[&written] (offs_t offset, u8 &data, u8) { written.emplace_back(offset, data); });
	// The address counts up before the access, so a setting of 0x10 places the first byte at 0x11
	// and the next one at 0x12.
	m.timer(0x14, 0x10);
	m.timer(0x15, 0x00);
	m.timer(0x16, 0x00);
	m.timer(0x17, 0xab);
	EXPECT_EQ((std::vector<std::pair<offs_t, u8> >{ { 0x11, 0xab } }), written);
	written.clear();

	m.m_rom[0x201] = 0x5c;
	m.m_rom[0x202] = 0x6d;
	m.timer(0x17, 0x00);    // the latch stays as it was in write mode
	m.timer(0x14, 0x00);
	m.timer(0x15, 0x02);
	// Bit 7 selects read mode and the remaining bits are the top of the address. With the address
	// at 0x200, the first read returns the old latch and fetches 0x201, so the data runs one read
	// behind.
	m.timer(0x16, 0x80);
	EXPECT_EQ(0x00, m.dev().read(2));   // the stale latch
	EXPECT_EQ(0x5c, m.dev().read(2));
	EXPECT_EQ(0x6d, m.dev().read(2));
	m.timer(0x17, 0xee);    // read mode writes nothing
	EXPECT_EQ((std::vector<std::pair<offs_t, u8> >{ { 0x12, 0x00 } }), written);
}


//**************************************************************************
//  TABLES, STEPS AND ENVELOPES
//**************************************************************************

TEST(Ymf271Tables, GainTables)
{
	ymf_rig m;
	EXPECT_EQ(65536, m.dev().env_volume(0));
	EXPECT_EQ(1, m.dev().env_volume(255));
	EXPECT_EQ(65536, m.dev().channel_attenuation(0));
	// The last three levels come out at 1 and not 0, which is why a channel at level 15 still lets
	// a trace of its slot through.
	for (int l = 13; l < 16; ++l)
		EXPECT_EQ(1, m.dev().channel_attenuation(l)) << l;
	EXPECT_EQ(65536, m.dev().total_level(0));
	EXPECT_EQ(1, m.dev().total_level(127));
	// 6 dB: half, truncated
	EXPECT_EQ(int(65536.0 / std::pow(10.0, 6.0 / 20.0)), m.dev().channel_attenuation(2));
	// Total level 8, envelope position 16 and channel level 2 all stand for the same 6 dB: 65536 /
	// 1.99526 is 32,845.8 and is cut to 32,845.
	EXPECT_EQ(int(65536.0 / std::pow(10.0, 6.0 / 20.0)), m.dev().total_level(8));
	EXPECT_EQ(int(65536.0 / std::pow(10.0, 6.0 / 20.0)), m.dev().env_volume(16));
}

TEST(Ymf271Tables, LfoFrequenciesAreTheFormulaInFiveDecimals)
{
	const double *const t = ymf271_device::LFO_frequency_table;
	for (int i = 0; i < 256; ++i)
	{
		// The high nibble picks the octave and the low nibble the divider within it. Index 128
		// gives octave 8, divider 32: 44100 / (128 x 64 x 32) = 0.16823 Hz. The top octave has its
		// own form, ending at 44100 / 128 for index 255.
		int const o = i >> 4, k = i & 15;
		double const f = (o < 15) ? 44100.0 / (128.0 * std::ldexp(1.0, 14 - o) * (32 - k)) : 44100.0 / (128.0 * (16 - k));
		// Entry 181 is pinned to its tabled value; the formula would round to 1.59505 there.
		double const expected = (i == 181) ? 1.59509 : std::floor(f * 1e5 + 0.5) / 1e5;
		EXPECT_NEAR(expected, t[i], 1e-9) << i;
	}
	EXPECT_EQ(0.00066, t[0]);
	EXPECT_EQ(0.16823, t[128]);
	EXPECT_EQ(344.53125, t[255]);
}

TEST(Ymf271Tables, ClockCorrection)
{
	ymf_rig m;
	// At this clock the correction factor is exactly 1, so the rates must equal the table to the
	// last bit.
	for (int i = 0; i < 256; ++i)
		EXPECT_EQ(ymf271_device::LFO_frequency_table[i], m.dev().lfo_rate(i)) << i;
	// Times are tabled in milliseconds and kept in samples. The products are written in the order
	// that gives identical doubles, since the comparison has no tolerance.
	EXPECT_EQ(6188.12 * 44100 / 1000, m.dev().attack_time(4));
	EXPECT_EQ(0.07 * 44100 / 1000, m.dev().attack_time(63));
	EXPECT_EQ(5.69 * 44100 / 1000, m.dev().decay_time(63));

	ymf_rig zero({ .clock = 0 });
	for (int i = 0; i < 256; ++i)
		ASSERT_EQ(0.0, zero.dev().lfo_rate(i)) << i;
	for (int i = 0; i < 64; ++i)
	{
		ASSERT_EQ(0.0, zero.dev().attack_time(i)) << i;
		ASSERT_EQ(0.0, zero.dev().decay_time(i)) << i;
	}
	// a key on at 0 Hz divides by those zeros
	zero.fm_group(0, 0, 5, 31);
	zero.fm_group(0, 0, 0, 1);
	// Dividing by a zero attack time gives infinity, which a 32-bit step cannot hold, so a large
	// finite value has to be stored instead.
	EXPECT_EQ(0x7f000000, zero.item<s32>("m_slots[i].env_attack_step"));
}

// Field values as the registers take them, before packing. With the defaults the attack is as fast
// as the rate allows and the first decay stands still.
struct key_setup
{
	u8 waveform = 0;
	u16 fns = 0;
	u8 block = 0;
	u8 multiple = 1;
	u8 lfo_freq = 0;
	u8 ar = 31;
	u8 keyscale = 0;
	u8 decay1rate = 0;
	u8 decay1lvl = 0;
	u8 pcm_fs = 0;
};

// one slot of a sync-3 group keyed on alone
void key_single(ymf_rig &m, int slot, const key_setup &k)
{
	int const group = slot % 12, bank = slot / 12;
	// The mode goes first: under another mode the synchronised writes that follow could reach
	// other slots of the group.
	m.sync(group, 3);
	m.fm_group(bank, group, 11, k.waveform);
	// High byte before low, because register 10 only fills a latch that register 9 applies. With
	// fns 0x400 and block 4 the two bytes are 0x44 and 0x00.
	m.fm_group(bank, group, 10, u8((k.block << 4) | (k.fns >> 8)));
	m.fm_group(bank, group, 9, u8(k.fns));
	m.fm_group(bank, group, 3, k.multiple);
	m.fm_group(bank, group, 1, k.lfo_freq);
	m.fm_group(bank, group, 5, u8((k.keyscale << 5) | k.ar));
	m.fm_group(bank, group, 6, k.decay1rate);
	m.fm_group(bank, group, 8, u8(k.decay1lvl << 4));
	// Only slots whose number is a multiple of four have PCM registers.
	if (slot % 4 == 0)
		m.pcm(slot, 9, k.pcm_fs);
	// Key on comes last because it works out the envelope and LFO steps from the values already
	// written.
	m.fm_group(bank, group, 0, 1);
}

TEST(Ymf271Steps, PitchLfoAndAttackSteps)
{
	ymf_rig m;
	// group 0 in sync 0 renders FM; slot 4's group 4 in sync 3 renders PCM
	m.sync(0, 0);
	m.fm_group(0, 0, 11, 0);
	m.fm_group(0, 0, 10, 0x44);
	m.fm_group(0, 0, 9, 0x00);
	m.fm_group(0, 0, 3, 1);
	m.fm_group(0, 0, 1, 255);
	m.fm_group(0, 0, 5, 31);
	m.fm_group(0, 0, 0, 1);
	EXPECT_EQ(881278, m.item<s32>("m_slots[i].env_attack_step"));
	// One LFO cycle is 65,536 phase units. At 344.53125 Hz and 44,100 samples a second a cycle
	// lasts 128 samples, so each sample moves the phase by 512.
	EXPECT_EQ(512, m.item<s32>("m_slots[i].lfo_step"));
	key_single(m, 4, { .waveform = 7, .fns = 0, .block = 0, .multiple = 1, .pcm_fs = 0 });
	// The pitch step is worked out while rendering, so one sample has to be produced before it can
	// be read.
	m.run(1);
	// Sixteen bits of the step are fraction, so 0x80000 moves 8 wave entries a sample, and the PCM
	// slot's 0x10000 moves exactly one ROM sample.
	EXPECT_EQ(0x80000u, m.item<u32>("m_slots[i].step"));
	EXPECT_EQ(0x10000u, m.item<u32>("m_slots[i].step", 4));
	EXPECT_EQ(512, m.item<s32>("m_slots[i].lfo_phase"));
}

// The step follows the pitch LFO sample by sample: a sawtooth at depth 7.
TEST(Ymf271Steps, StepFollowsThePitchLfo)
{
	ymf_rig m;
	m.sync(0, 0);
	m.fm_group(0, 0, 11, 0);
	m.fm_group(0, 0, 10, 0x53);
	m.fm_group(0, 0, 9, 0x21);
	m.fm_group(0, 0, 3, 3);
	m.fm_group(0, 0, 1, 250);
	// The low bits choose the sawtooth and bits 3 to 5 hold the pitch depth.
	m.fm_group(0, 0, 2, 0x01 | (7 << 3));
	m.fm_group(0, 0, 5, 31);
	m.fm_group(0, 0, 0, 1);
	s32 const lfo_step = m.item<s32>("m_slots[i].lfo_step");
	ASSERT_GT(lfo_step, 0);
	// Blocks of 7 samples read the step at scattered points of the LFO cycle without stopping at
	// each sample.
	for (int n = 1; n <= 400; n += 7)
	{
		m.run(7);
		s32 const phase = m.item<s32>("m_slots[i].lfo_phase");
		// The top byte of the phase indexes the LFO wave, the low eight bits being fraction.
		int const k = (phase >> 8) & 0xff;
		// The sawtooth climbs from 0 to 1 over entries 0 to 127, jumps to -1 at 128 and climbs
		// back to 0 at 255. Depth 7 scales that to 79.307 cents either way.
		double const shape = double(k & 127) / 127.0 - ((k >= 128) ? 1.0 : 0.0);
		double const factor = std::pow(2.0, (79.307 * shape) / 1200.0);
		// 2 x fns, x 2^(block 5 + 7), x multiple 3, x 1024, x factor, / 8192
		double st = double(2 * 0x321) * 4096.0;
		// The factors are applied one at a time in a fixed order. The result is cut to an integer
		// and compared exactly, so another grouping could round differently and miss by one.
		st *= 3.0;
		st *= 1024.0;
		st *= factor;
		st /= 8192.0;
		ASSERT_EQ(u32(s64(st)), m.item<u32>("m_slots[i].step")) << "phase " << phase;
	}
}

TEST(Ymf271Steps, RatesBelowFourHoldTheFirstDecay)
{
	struct decay_case { u8 decay1lvl; s32 state_after; };
	// A decay level of 4 is never reached with a zero step, so the slot stays in state 1. Level 0
	// is met at full volume already, and the slot goes on to state 2.
	const decay_case cases[] = { { 4, 1 }, { 0, 2 } };
	for (const decay_case &c : cases)
	{
		SCOPED_TRACE(int(c.decay1lvl));
		ymf_rig m;
		m.sync(0, 0);
		m.fm_group(0, 0, 5, 31);
		m.fm_group(0, 0, 6, 0);
		m.fm_group(0, 0, 7, 1);     // rate 2: no second decay either
		m.fm_group(0, 0, 8, u8(c.decay1lvl << 4));
		m.fm_group(0, 0, 0, 1);
		EXPECT_EQ(0, m.item<s32>("m_slots[i].env_decay1_step"));
		EXPECT_EQ(0, m.item<s32>("m_slots[i].env_decay2_step"));
		// Time enough for the attack to finish, after which the volume should stay at its maximum
		// of 255 << 16.
		m.run(200);
		EXPECT_EQ(c.state_after, m.item<s32>("m_slots[i].env_state"));
		EXPECT_EQ(255 << 16, m.item<s32>("m_slots[i].volume"));
	}
}


//**************************************************************************
//  FM
//**************************************************************************

// the "Rough frequency" line of sox's stat effect
double rough_frequency(const std::string &stat)
{
	// The search text is 18 characters long, so the number is parsed from just behind it. A
	// missing line gives -1, which fails the comparison in the caller.
	std::size_t const at = stat.find("Rough   frequency:");
	return (at == std::string::npos) ? -1.0 : std::atof(stat.c_str() + at + 18);
}

// Group 0 in sync 0: every slot sine at fns 0x400, block 4, full level, on
// output channel 0 only, keyed through bank 0.
void key_fm_group(ymf_rig &m, u8 algorithm)
{
	m.sync(0, 0);
	// These registers are written through every bank because not all of them fan out. Algorithm,
	// pitch and key on go through bank 0 alone further down and rely on sync 0 to reach the group.
	for (int bank = 0; bank < 4; ++bank)
	{
		m.fm_group(bank, 0, 11, 0);
		m.fm_group(bank, 0, 3, 1);
		m.fm_group(bank, 0, 5, 31);
		m.fm_group(bank, 0, 6, 0);
		m.fm_group(bank, 0, 8, 0xf0);
	}
	m.fm_group(0, 0, 12, algorithm);
	m.fm_group(0, 0, 13, 0x0f);
	m.fm_group(0, 0, 14, 0xff);
	m.fm_group(0, 0, 10, 0x44);
	m.fm_group(0, 0, 9, 0x00);
	m.fm_group(0, 0, 0, 1);
}

TEST(Ymf271Fm, FourCarriersSoundAtTheirPitch)
{
	if (!vexo_test::have_command("sox"))
		GTEST_SKIP() << "needs sox";
	ymf_rig m;
	EXPECT_EQ(44100, m.dev().get_stream()->sample_rate());
	key_fm_group(m, 15);
	std::vector<stream_sample_t> out = m.run(44100)[0];
	// Slot 36 is the group's fourth slot, whose pitch registers were never written directly, so
	// this shows that the pitch came through bank 0.
	EXPECT_EQ(0x80000u, m.item<u32>("m_slots[i].step", 36));

	vexo_test::temp_dir dir("ymf271");
	std::string const path = dir / "fm.wav";
	wav_file *const wav = wav_open(path.c_str(), 44100, 1);
	ASSERT_NE(nullptr, wav);
	wav_add_data_32(wav, out.data(), int(out.size()), 0);
	// The file has to be closed before sox opens it, since closing completes the WAV header.
	ASSERT_TRUE(wav_close(wav));
	vexo_test::command_result const stat = vexo_test::run("sox " + vexo_test::quote(path) + " -n stat 2>&1");
	// 8 of 1024 wave entries a sample: 44,100 / 128
	EXPECT_NEAR(344.53, rough_frequency(stat.output), 344.53 * 0.01) << stat.output;
}

TEST(Ymf271Fm, GroupIsSilentWithoutItsFirstSlot)
{
	ymf_rig m;
	key_fm_group(m, 15);
	m.fm_group(0, 0, 0, 0);     // all four to release
	m.m_machine.reset();
	// slots 2 to 4 keyed alone, through their own banks
	for (int bank = 1; bank < 4; ++bank)
		m.fm_group(bank, 0, 0, 1);
	// Shows that a later slot really is running, so the silence below comes from the first slot
	// being idle and not from failed key ons.
	EXPECT_EQ(1, m.item<u8>("m_slots[i].active", 12));
	auto const out = m.run(500);
	for (int k = 0; k < 4; ++k)
		EXPECT_TRUE(silent(out[std::size_t(k)])) << k;
}

// Group 0 with the slot of bank n on output n alone, keyed in the sync mode
// given; the slot of bank quiet_bank, if any, at the lowest total level.
std::vector<std::vector<stream_sample_t> > render_routed(u8 sync, u8 algorithm, int quiet_bank = -1)
{
	// level 0 on output n only
	const u8 levels[4][2] = { { 0x0f, 0xff }, { 0xf0, 0xff }, { 0xff, 0x0f }, { 0xff, 0xf0 } };
	ymf_rig m;
	// Programming happens in sync 0 and the mode under test is set afterwards. The banks go
	// upwards because a synchronised write through bank 0 reaches all four slots, and the later
	// banks then replace their own values.
	m.sync(0, 0);
	for (int bank = 0; bank < 4; ++bank)
	{
		m.fm_group(bank, 0, 11, u8(0x10 * 3));  // some feedback
		// Different multiples put the slots at different pitches.
		m.fm_group(bank, 0, 3, u8(bank + 1));
		// Total level is not synchronised, so 127 quiets just the one slot.
		m.fm_group(bank, 0, 4, (bank == quiet_bank) ? 127 : 0);
		m.fm_group(bank, 0, 5, 31);
		m.fm_group(bank, 0, 8, 0xf0);
		m.fm_group(bank, 0, 10, 0x44);
		m.fm_group(bank, 0, 9, 0x00);
		m.fm_group(bank, 0, 12, algorithm);
		m.fm_group(bank, 0, 13, levels[bank][0]);
		m.fm_group(bank, 0, 14, levels[bank][1]);
	}
	m.sync(0, sync);
	// In sync 1 the second and fourth slots form a pair of their own, keyed through bank 1. The
	// write through bank 0 below starts the first and third.
	if (sync == 1)
		m.fm_group(1, 0, 0, 1);
	m.fm_group(0, 0, 0, 1);
	return m.run(300);
}

// Each slot of a connection plays on its own output, so the outputs heard
// are the slots mixed.
TEST(Ymf271Fm, AlgorithmsMixTheirOutputSlots)
{
	// Bit k of channels stands for output k, so 0x9 means the slots of banks 0 and 3 are heard.
	struct route_case { u8 sync; u8 algorithm; u8 channels; };
	const route_case cases[] = {
		// four slots: S1 to S4 on outputs 0 to 3
		{ 0, 0, 0x8 }, { 0, 1, 0x8 }, { 0, 2, 0x8 }, { 0, 3, 0x8 }, { 0, 4, 0x8 }, { 0, 5, 0x8 },
		{ 0, 6, 0xc }, { 0, 7, 0xc }, { 0, 8, 0x9 }, { 0, 9, 0x9 }, { 0, 10, 0xe }, { 0, 11, 0xe },
		{ 0, 12, 0xe }, { 0, 13, 0xb }, { 0, 14, 0xd }, { 0, 15, 0xf },
		// two pairs (S1, S3) on outputs 0 and 2, (S2, S4) on 1 and 3; algorithm & 3
		{ 1, 0, 0xc }, { 1, 1, 0xc }, { 1, 2, 0xf }, { 1, 3, 0xf }, { 1, 6, 0xf },
		// three slots on outputs 0 to 2; algorithm & 7
		{ 2, 0, 0x2 }, { 2, 1, 0x2 }, { 2, 2, 0x2 }, { 2, 3, 0x3 }, { 2, 4, 0x6 }, { 2, 5, 0x6 },
		{ 2, 6, 0x7 }, { 2, 7, 0x7 }, { 2, 12, 0x6 },
	};
	for (const route_case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "sync " << int(c.sync) << " algorithm " << int(c.algorithm));
		auto const out = render_routed(c.sync, c.algorithm);
		int channels = 0;
		for (int k = 0; k < 4; ++k)
			if (heard(out[std::size_t(k)]))
				channels |= 1 << k;
		EXPECT_EQ(c.channels, channels);
	}
}

// A carrier's sound changes with its modulator's level only where the
// connection feeds one into the other (banks: S1 0, S2 1, S3 2, S4 3).
TEST(Ymf271Fm, AlgorithmsModulateTheirCarriers)
{
	struct mod_case { u8 sync; u8 algorithm; int modulator; int carrier; bool modulated; };
	const mod_case cases[] = {
		{ 0, 0, 1, 3, true }, { 0, 9, 1, 3, true }, { 0, 10, 1, 3, false }, { 0, 12, 2, 1, false },
		{ 0, 13, 2, 1, true }, { 0, 3, 0, 3, true }, { 0, 8, 2, 3, true },
		{ 1, 0, 0, 2, true }, { 1, 2, 0, 2, false }, { 1, 3, 1, 3, true },
		{ 2, 0, 2, 1, true }, { 2, 4, 2, 1, false }, { 2, 5, 2, 1, false }, { 2, 2, 2, 1, true },
	};
	for (const mod_case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "sync " << int(c.sync) << " algorithm " << int(c.algorithm));
		auto const loud = render_routed(c.sync, c.algorithm);
		// Both renders start from fresh machines and differ only in the modulator's level, so a
		// large change on the carrier's output can come only from modulation.
		auto const quiet = render_routed(c.sync, c.algorithm, c.modulator);
		// Without this check two silent renders would pass as an unmodulated carrier.
		ASSERT_TRUE(heard(loud[std::size_t(c.carrier)]));
		// other slots reach the output at level 15 too, by a unit or so
		stream_sample_t change = 0;
		for (std::size_t i = 0; i < loud[0].size(); ++i)
			change = std::max(change, std::abs(loud[std::size_t(c.carrier)][i] - quiet[std::size_t(c.carrier)][i]));
		EXPECT_EQ(c.modulated, change > 4) << change;
	}
}

TEST(Ymf271Fm, PfmBitNoticesOnEveryUpdate)
{
	ymf_rig m;
	// Bit 7 is the PFM flag and the low bits select sync 2.
	m.sync(7, 0x82);
	m.fm_group(1, 7, 11, 3);
	m.run(10);
	m.run(10);
	EXPECT_EQ(std::vector<std::string>(2, "ymf271 PFM, contact VEXOdev"), m.popups());
	// Only the second slot was given a waveform, so it alone shows a value other than 0.
	std::string const line = "[:ymf] ymf271 Group 7: PFM, Sync = 2, Waveform Slot1 = 0, Slot2 = 3, Slot3 = 0, Slot4 = 0\n";
	EXPECT_EQ(std::vector<std::string>(2, line), m.log());
	// with sync 3 the bit changes nothing
	m.sync(7, 0x83);
	m.run(10);
	EXPECT_EQ(2u, m.popups().size());
}


//**************************************************************************
//  PCM
//**************************************************************************

struct model_render
{
	std::vector<u8> rom;
	std::vector<std::vector<stream_sample_t> > channels;
};

model_render run_model(const std::string &args)
{
	vexo_test::command_result const r = vexo_test::run("python3 " + vexo_test::quote(vexo_test::source_file("ymf271_model.py")) + " " + args);
	// This cannot be an ASSERT because the function returns a value. On failure the channels are
	// missing, and the caller stops at its own check of their number.
	EXPECT_EQ(0, r.status) << r.output;
	model_render result;
	std::istringstream lines(r.output);
	std::string line;
	std::getline(lines, line);
	std::istringstream bytes(line);
	// The first output line holds the ROM image as hexadecimal bytes; each line after it holds one
	// channel's samples in decimal.
	for (unsigned b; bytes >> std::hex >> b; )
		result.rom.push_back(u8(b));
	while (std::getline(lines, line))
	{
		std::istringstream values(line);
		result.channels.emplace_back();
		for (stream_sample_t v; values >> v; )
			result.channels.back().push_back(v);
	}
	return result;
}

TEST(Ymf271Pcm, SamplesEqualTheModel)
{
	if (!vexo_test::have_command("python3"))
		GTEST_SKIP() << "needs python3";
	struct pcm_case { int bits; u8 ar, d1r, d2r, d1l, tl; u8 levels[4]; u32 end, loop; };
	const pcm_case cases[] = {
		{ 8, 31, 20, 12, 3, 0, { 0, 2, 5, 15 }, 700, 100 },
		{ 12, 31, 20, 12, 3, 0, { 0, 2, 5, 15 }, 500, 20 },
		{ 12, 20, 0, 0, 0, 10, { 1, 0, 12, 3 }, 300, 0 },
		{ 8, 12, 25, 28, 8, 40, { 4, 7, 0, 9 }, 900, 899 },
	};
	constexpr int SAMPLES = 3000;
	for (const pcm_case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.bits << " bits, end " << c.end);
		// The arguments are positional, so their order here must match what the script reads.
		std::ostringstream args;
		args << "pcm " << c.bits << ' ' << SAMPLES << ' ' << int(c.ar) << ' ' << int(c.d1r) << ' ' << int(c.d2r) << ' ' << int(c.d1l)
				<< ' ' << int(c.tl);
		for (u8 l : c.levels)
			args << ' ' << int(l);
		args << ' ' << c.end << ' ' << c.loop;
		model_render const model = run_model(args.str());
		ASSERT_EQ(4u, model.channels.size());

		ymf_rig m({}, &model.rom);
		// Slot 8 is group 8 in bank 0. Its start address is left unwritten, so playback begins at
		// the first byte of the model's ROM.
		int const slot = 8, group = 8, bank = 0;
		m.sync(group, 3);
		m.fm_group(bank, group, 11, 7);
		m.fm_group(bank, group, 3, 1);
		m.fm_group(bank, group, 4, c.tl);
		m.fm_group(bank, group, 5, c.ar);
		m.fm_group(bank, group, 6, c.d1r);
		m.fm_group(bank, group, 7, c.d2r);
		m.fm_group(bank, group, 8, u8(c.d1l << 4));
		// Two channel levels share a byte, the earlier one in the high nibble: levels 0 and 2 give
		// 0x02.
		m.fm_group(bank, group, 13, u8((c.levels[0] << 4) | c.levels[1]));
		m.fm_group(bank, group, 14, u8((c.levels[2] << 4) | c.levels[3]));
		// Positions are split into bytes, low first: an end of 700 is 0x2bc, written as 0xbc and
		// 0x02.
		m.pcm(slot, 3, u8(c.end));
		m.pcm(slot, 4, u8(c.end >> 8));
		m.pcm(slot, 6, u8(c.loop));
		m.pcm(slot, 7, u8(c.loop >> 8));
		m.pcm(slot, 9, (c.bits == 12) ? 4 : 0);
		m.fm_group(bank, group, 0, 1);
		// in pieces of several lengths, as the sound system asks
		std::vector<std::vector<stream_sample_t> > got(4);
		// The pieces are 1, 4, 13, 40, 121, 364 and 1093 samples, 1636 together, and the last is
		// cut to the remaining 1364. State lost between updates would show at one of these joins.
		for (int done = 0, piece = 1; done < SAMPLES; piece = piece * 3 + 1)
		{
			int const n = std::min(piece, SAMPLES - done);
			auto const out = m.run(n);
			for (int k = 0; k < 4; ++k)
				got[std::size_t(k)].insert(got[std::size_t(k)].end(), out[std::size_t(k)].begin(), out[std::size_t(k)].end());
			done += n;
		}
		for (int k = 0; k < 4; ++k)
			EXPECT_EQ(model.channels[std::size_t(k)], got[std::size_t(k)]) << "channel " << k;
		// Equality alone would also hold for two silent renders.
		EXPECT_FALSE(silent(got[0]));
	}
}

TEST(Ymf271Pcm, LoopBeyondTheEndReplaysTheLastSample)
{
	std::vector<u8> rom(16, 0);
	for (int i = 0; i < 16; ++i)
		rom[std::size_t(i)] = u8(0x10 * i);
	ymf_rig m({}, &rom);
	m.sync(0, 3);
	m.fm_group(0, 0, 11, 7);
	m.fm_group(0, 0, 5, 31);
	m.fm_group(0, 0, 8, 0x00);
	m.pcm(0, 3, 5);         // end 5
	m.pcm(0, 6, 9);         // loop 9
	m.pcm(0, 9, 0);
	m.fm_group(0, 0, 0, 1);
	m.run(40);
	// The position has already moved on after the last sample output, so its whole part is 6 while
	// sample 5 is the one being played. It is still there after 40 samples because the loop start
	// lies past the end.
	EXPECT_EQ(5u, u32(m.item<u64>("m_slots[i].stepptr") >> 16) - 1);
	EXPECT_EQ(1, m.item<u16>("m_end_status") & 1);
}

TEST(Ymf271Pcm, FmWaveformOnThePcmPathIsLoggedOnceAndSilent)
{
	ymf_rig m;
	// slot 4 of a sync-2 group, and a slot of a sync-3 group
	m.sync(2, 2);
	m.fm_group(3, 2, 11, 0);
	// Levels of 0 let the slot through to the first two outputs at full gain, so silence there
	// cannot be put down to attenuation.
	m.fm_group(3, 2, 13, 0x00);
	m.fm_group(3, 2, 5, 31);
	m.fm_group(3, 2, 0, 1);
	m.sync(4, 3);
	m.fm_group(1, 4, 11, 5);
	m.fm_group(1, 4, 13, 0x00);
	m.fm_group(1, 4, 5, 31);
	m.fm_group(1, 4, 0, 1);
	auto const out = m.run(100);
	// The second run must add no log lines, as the expected list holds one message for each
	// waveform.
	m.run(100);
	for (int k = 0; k < 4; ++k)
		EXPECT_TRUE(silent(out[std::size_t(k)])) << k;
	// group 2 renders before group 4
	std::vector<std::string> const expected = { "[:ymf] Waveform 0 in update_pcm!!!\n", "[:ymf] Waveform 5 in update_pcm!!!\n" };
	EXPECT_EQ(expected, m.log());
}


//**************************************************************************
//  LONG UPDATES AND STATES
//**************************************************************************

// every kind of group at once, with LFOs
void key_mixed(ymf_rig &m)
{
	for (int g = 0; g < 12; ++g)
	{
		// The modes go round in turn, giving three groups of each.
		m.sync(g, u8(g % 4));
		for (int bank = 0; bank < 4; ++bank)
		{
			// Slots that the chip plays on its PCM path are those of sync-3 groups and the fourth
			// slot of sync-2 groups. They get waveform 7; the others get 0 to 6 with some
			// feedback.
			bool const pcm = (g % 4 == 3) || (g % 4 == 2 && bank == 3);
			m.fm_group(bank, g, 11, pcm ? 7 : u8((g + bank) % 7 | 0x20));
			m.fm_group(bank, g, 1, u8(200 + g));
			m.fm_group(bank, g, 2, u8(((g + bank) & 3) | 0x38 | 0x40));
			m.fm_group(bank, g, 3, u8(1 + bank));
			m.fm_group(bank, g, 5, u8(20 + g));
			m.fm_group(bank, g, 6, 10);
			m.fm_group(bank, g, 7, 8);
			m.fm_group(bank, g, 8, 0x34);
			m.fm_group(bank, g, 10, u8(0x30 + (g & 7)));
			m.fm_group(bank, g, 9, u8(0x40 + 16 * g));
			m.fm_group(bank, g, 12, u8(g + bank));
			m.fm_group(bank, g, 13, 0x12);
			m.fm_group(bank, g, 14, 0x34);
		}
		for (int bank = 0; bank < 4; ++bank)
		{
			int const slot = g + 12 * bank;
			if (slot % 4 == 0)
			{
				m.pcm(slot, 0, u8(slot * 5));
				m.pcm(slot, 3, 0x00);
				m.pcm(slot, 4, 0x08);
				m.pcm(slot, 6, 0x40);
				m.pcm(slot, 9, (slot & 8) ? 4 : 0);
			}
		}
		// Keying waits until all four banks are programmed, because a key on through bank 0 or 1
		// may also start slots of later banks.
		for (int bank = 0; bank < 4; ++bank)
			m.fm_group(bank, g, 0, 1);
	}
}

std::vector<u8> noise_rom()
{
	std::vector<u8> rom(ROM_SIZE);
	u32 x = 1;
	for (u8 &b : rom)
	{
		// The multiplication wraps at 32 bits, and the fixed seed gives the same bytes on each
		// run. The first value is 1,015,568,748, whose top byte is 0x3c.
		x = x * 1664525 + 1013904223;
		b = u8(x >> 24);
	}
	return rom;
}

std::vector<stream_sample_t> run_in_pieces(ymf_rig &m, const std::vector<int> &lengths)
{
	std::vector<stream_sample_t> out;
	for (int n : lengths)
	{
		// time rounds to whole samples: a long piece may end one short
		auto const o = m.run(n);
		// The four outputs are interleaved sample by sample, so renders cut into different lengths
		// still line up when joined.
		for (std::size_t i = 0; i < o[0].size(); ++i)
			for (std::size_t k = 0; k < 4; ++k)
				out.push_back(o[k][i]);
	}
	return out;
}

// The using declaration makes the protected update reachable. No object of this type is created:
// the member still belongs to the base class, so its pointer can be applied to the real device.
struct ymf_update : ymf271_device { using ymf271_device::sound_stream_update; };

// the device's own update, called as its stream calls it
std::vector<stream_sample_t> direct_update(ymf271_device &ymf, int samples)
{
	// Each buffer gets its full size before its address is taken, since a later resize could move
	// it. Machine time does not advance in this call.
	std::vector<stream_sample_t> out[4];
	stream_sample_t *outputs[4];
	for (int k = 0; k < 4; ++k)
	{
		out[k].resize(std::size_t(samples));
		outputs[k] = out[k].data();
	}
	auto const update = &ymf_update::sound_stream_update;
	(ymf.*update)(*ymf.get_stream(), nullptr, outputs, samples);
	std::vector<stream_sample_t> result;
	for (int i = 0; i < samples; ++i)
		for (int k = 0; k < 4; ++k)
			result.push_back(out[k][std::size_t(i)]);
	return result;
}

// An update longer than the accumulator's second renders as shorter ones do.
TEST(Ymf271Stream, UpdateLongerThanASecond)
{
	std::vector<u8> const rom = noise_rom();
	ymf_rig a({}, &rom), b({}, &rom);
	key_mixed(a);
	key_mixed(b);
	std::vector<stream_sample_t> const whole = direct_update(a.dev(), 100000);
	std::vector<stream_sample_t> pieces;
	// The parts add up to 100,000 samples and none is longer than one second at 44,100 Hz, while
	// the single update spans more than two.
	for (int n : { 44100, 44099, 11801 })
	{
		std::vector<stream_sample_t> const piece = direct_update(b.dev(), n);
		pieces.insert(pieces.end(), piece.begin(), piece.end());
	}
	EXPECT_TRUE(whole == pieces);
	EXPECT_NE(std::vector<stream_sample_t>(whole.size(), 0), whole);
}

TEST(Ymf271State, ResumesMidNote)
{
	std::vector<u8> const rom = noise_rom();
	ymf_rig a({}, &rom);
	key_mixed(a);
	// Uneven lengths stop the machine partway through its notes, with envelopes and LFOs under
	// way.
	run_in_pieces(a, { 333, 1, 2000 });
	std::vector<u8> const saved = emu_test::take_state(a.m_machine.machine());
	std::vector<stream_sample_t> first = run_in_pieces(a, { 777, 2048, 3001, 1, 5000 });

	// The second machine is not keyed, so everything it plays has to come from the restored state.
	ymf_rig b({}, &rom);
	ASSERT_EQ(STATERR_NONE, emu_test::give_state(b.m_machine.machine(), saved));
	std::vector<stream_sample_t> second = run_in_pieces(b, { 1, 4000, 5, 6000, 821 });
	// Both lists of lengths add up to 10,827 samples, but rounding may drop one from a piece. The
	// comparison therefore covers the shared part, which must exceed 10,800 samples of four
	// outputs.
	std::size_t const common = std::min(first.size(), second.size());
	ASSERT_GT(common, 4u * 10800);
	first.resize(common);
	second.resize(common);
	EXPECT_TRUE(first == second);
	EXPECT_NE(std::vector<stream_sample_t>(first.size(), 0), first);
}

// values no register write can make would index past the tables
TEST(Ymf271State, ValuesOutOfTheirRangesAreRefused)
{
	ymf_rig m;
	save_manager &save = m.m_machine.machine().save();
	struct row { const char *item; u32 size; s64 value; };
	// Each value lies just outside its range: waveforms end at 7, LFO shapes and sync modes at 3,
	// total level at 127, and the volume runs from 0 to 0xffffff.
	const row rows[] = {
		{ "m_slots[i].waveform", 1, 8 }, { "m_slots[i].lfo_waveform", 1, 4 }, { "m_slots[i].tl", 1, 128 },
		{ "m_slots[i].volume", 4, 0x1000000 }, { "m_slots[i].volume", 4, -1 }, { "m_groups[i].sync", 1, 4 },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.item);
		// Each row begins from a valid state of the machine, so the one altered value is the
		// reason for the refusal.
		std::vector<u8> state = emu_test::take_state(m.m_machine.machine());
		emu_test::poke_state(state, save, emu_test::entry_name(m.dev(), r.item, 2), r.size, r.value);
		EXPECT_NE(STATERR_NONE, emu_test::give_state(m.m_machine.machine(), state));
	}
}

} // anonymous namespace
