// The drive base on the real scheduler, one or two test drives behind the
// plain bus: the power-on handshake, software reset, the register rules,
// the interrupt gating, the DMA handshakes, SET FEATURES and the log texts.
#include "bus/ata/ataintf.h"

#include "ata_test_devices.h"
#include "emu_test_support.h"
#include "state_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using ata_test::test_ata_drive_device;
using emu_test::mini_machine;

namespace {

// Each test builds a drive_rig, a small machine holding the bus, its two slots and a recorder on
// the host lines, then acts as the host: it reads and writes registers through the bus handlers
// and checks what comes back. Time stands still between accesses, so a busy period or a delayed
// refill ends only when the test advances the scheduler. The results show in three places that the
// tests compare: the drive's own state, the recorded line levels and the machine's log. An exact
// match on the levels or the log also proves that nothing else happened.
extern emu::detail::device_type_impl_base ATA_LINES_record;

// the bus's host lines, as (line, level) in order
class ata_lines_device : public device_t
{
public:
	ata_lines_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, ATA_LINES_record, tag, owner, clock)
	{
	}

	void irq_w(int state) { irq.push_back(state); }
	void dmarq_w(int state) { dmarq.push_back(state); }

	std::vector<int> irq;
	std::vector<int> dmarq;

protected:
	void device_start() override { }
};

constinit emu::detail::device_type_impl_base ATA_LINES_record{
		emu::detail::device_tag_struct<ata_lines_device>{}, "ata_lines", "ATA host lines", __FILE__ };

// `alone`: device 1 with slot 0 empty
enum class second_drive { none, passing, failing, alone };

class drive_rig
{
public:
	// With settle the rig runs 10 ms, past the longest power-on sequence tested here (6 ms), so
	// the drives start idle. Without it the test begins inside that sequence, with BSY still up.
	explicit drive_rig(second_drive second = second_drive::none, bool settle = true)
		: m([second] (machine_config &config, device_t &) {
			auto &lines = config.device_add<ata_lines_device>("lines", ATA_LINES_record, 0);
			auto &bus = config.device_add<ata_interface_device>("ata", ATA_INTERFACE, 0);
			bus.irq_out.bind().set(lines, FUNC(ata_lines_device::irq_w));
			bus.dmarq_out.bind().set(lines, FUNC(ata_lines_device::dmarq_w));
			for (int i = 0; i < 2; i++)
			{
				bus.slot(i).option_add("drive", ata_test::TEST_ATA_DRIVE_record);
				// Slot 0 is filled except for `alone`, slot 1 except for `none`; a null default
				// option leaves the slot empty.
				bool const present = i == 0 ? second != second_drive::alone : second != second_drive::none;
				bus.slot(i).set_default_option(present ? "drive" : nullptr);
			}
		})
	{
		m.start();
		// Logging is on before the reset, so the tests that expect an empty log cover the power-on
		// sequence too.
		m.enable_logging();
		// The drive exists only after start(), and its diagnostic looks at `passes` after the
		// reset, so the flag has to be set between the two.
		if (second == second_drive::failing)
			drive(1).passes = false;
		m.reset();
		if (settle)
			advance_us(10'000);
	}

	test_ata_drive_device &drive(int index) { return m.device<test_ata_drive_device>(index ? "ata:1:drive" : "ata:0:drive"); }
	ata_interface_device &bus() { return m.device<ata_interface_device>("ata"); }
	ata_lines_device &lines() { return m.device<ata_lines_device>("lines"); }

	// Offset 7 here is status when read, which also drops the interrupt, and command when written.
	// Offset 6 of cs1 is alternate status when read, which leaves the interrupt alone, and device
	// control when written: 0x04 holds the software reset, 0x02 masks the interrupt. The full
	// 0xffff mask is what the log lines show.
	u16 cs0_r(offs_t offset) { return bus().cs0_r(m.machine().dummy_space(), offset, 0xffff); }
	u16 cs1_r(offs_t offset) { return bus().cs1_r(m.machine().dummy_space(), offset, 0xffff); }
	void cs0_w(offs_t offset, u16 data) { bus().cs0_w(m.machine().dummy_space(), offset, data, 0xffff); }
	void cs1_w(offs_t offset, u16 data) { bus().cs1_w(m.machine().dummy_space(), offset, data, 0xffff); }
	void advance_us(int us) { m.advance(attotime::from_usec(us)); }
	void command(u8 command) { cs0_w(7, command); }
	// SET FEATURES and its busy period
	void set_features(u8 feature, u8 count)
	{
		// The feature and count registers go first because the command starts the busy period,
		// during which register writes are refused. The wait at the end lets the caller's next
		// access through.
		cs0_w(1, feature);
		cs0_w(2, count);
		command(0xef);
		advance_us(20);
	}
	// the start of a drive's log line: its tag, then the machine's context
	std::string context(int index = 0) { return std::string(index ? "[:ata:1:drive] " : "[:ata:0:drive] ") + m.machine().describe_context(); }

	mini_machine m;
};

constexpr u8 BSY = 0x80;
constexpr u8 DRDY = 0x40;
constexpr u8 DRQ = 0x08;
constexpr u8 ERR = 0x01;

} // anonymous namespace

TEST(AtaHle, PowerOnHandshakeWithAndWithoutDeviceOne)
{
	struct timeline
	{
		second_drive second;
		int idle_ms;     // device 0's BSY clears by then, not a millisecond before
		u8 error;
		bool single;
	};
	// A failing device 1 costs two more milliseconds and shows in device 0's error register: its
	// own pass code 0x01 with bit 7 added gives 0x81.
	const timeline cases[] = {
		{ second_drive::none, 4, 0x01, true },
		{ second_drive::passing, 4, 0x01, false },
		{ second_drive::failing, 6, 0x81, false },
	};
	for (const timeline &c : cases)
	{
		SCOPED_TRACE(int(c.second));
		drive_rig rig(c.second, false);
		EXPECT_EQ(BSY, rig.drive(0).status());
		EXPECT_TRUE(rig.drive(0).resetting());
		// The two steps bracket the end of BSY: for 4 ms the drive is still busy at 3990 us and
		// idle at 4010 us.
		rig.advance_us(c.idle_ms * 1000 - 10);
		EXPECT_TRUE(rig.drive(0).status() & BSY);
		rig.advance_us(20);
		EXPECT_EQ(DRDY, rig.drive(0).status());
		EXPECT_EQ(c.error, rig.drive(0).error());
		EXPECT_EQ(c.single, rig.drive(0).single_device());
		EXPECT_FALSE(rig.drive(0).resetting());
		// the signature, through the bus
		EXPECT_EQ(1, rig.cs0_r(2));
		EXPECT_EQ(1, rig.cs0_r(3));
		EXPECT_EQ(0, rig.cs0_r(6));
		if (c.second != second_drive::none)
		{
			// A drive that fails never writes the pass code, so its error register stays 0.
			EXPECT_EQ(c.second == second_drive::passing ? 0x01 : 0x00, rig.drive(1).error());
			EXPECT_EQ(DRDY, rig.drive(1).status());
		}
	}
}

TEST(AtaHle, SoftwareResetHoldsBusyUntilReleasedAndIsIgnoredDuringPowerOn)
{
	{
		drive_rig rig(second_drive::none, false);
		// The reset request comes 1 ms into power-on and is never released. Had it been taken, BSY
		// would hold; instead the drive is ready at 4100 us, just after the normal 4 ms.
		rig.advance_us(1000);
		rig.cs1_w(6, 0x04);
		EXPECT_EQ(std::vector<std::string>{ rig.context() + ": :ata:0:drive dev 0 write_cs1 0006 0004 ffff ignored (RESET)\n" }, rig.m.log());
		rig.advance_us(3100);
		EXPECT_EQ(DRDY, rig.drive(0).status()) << "the power-on sequence ran on";
	}
	drive_rig rig;
	// A 7 in the sector count makes the later check mean something: the 1 read back can come only
	// from a new signature, not from the one left by power-on.
	rig.cs0_w(2, 7);
	rig.cs1_w(6, 0x04);
	// BSY has no time limit while the reset bit is held. The 2 ms run from its release, so the
	// drive is busy at 1990 us and ready at 2010 us.
	rig.advance_us(50'000);
	EXPECT_EQ(BSY | DRDY, rig.drive(0).status());
	rig.cs1_w(6, 0x00);
	EXPECT_EQ(BSY | DRDY, rig.drive(0).status());
	rig.advance_us(1990);
	EXPECT_TRUE(rig.drive(0).status() & BSY);
	rig.advance_us(20);
	EXPECT_EQ(DRDY, rig.drive(0).status());
	EXPECT_EQ(1, rig.cs0_r(2)) << "the signature again";
	EXPECT_TRUE(rig.m.log().empty());
}

TEST(AtaHle, RegisterReadsAndTheirSideEffects)
{
	drive_rig rig;
	// A sector count of 0 stands for 256 and reads back as 0x100, while a written value keeps its
	// low byte only: 0x1ff becomes 0xff.
	rig.cs0_w(2, 0);
	EXPECT_EQ(0x100, rig.cs0_r(2));
	rig.cs0_w(2, 0x1ff);
	EXPECT_EQ(0xff, rig.cs0_r(2));
	for (offs_t offset = 3; offset <= 5; offset++)
	{
		rig.cs0_w(offset, 0x10 + offset);
		EXPECT_EQ(0x10 + offset, rig.cs0_r(offset));
	}
	EXPECT_EQ(1, rig.cs1_r(7));

	// an unknown command aborts with an interrupt
	rig.command(0x00);
	// Alternate status has to be read first: the read of cs0 offset 7 further down drops the line,
	// after which the two could not be told apart.
	EXPECT_EQ(DRDY | ERR, rig.cs1_r(6));
	EXPECT_EQ(0x04, rig.cs0_r(1));
	EXPECT_EQ(std::vector<int>{ 1 }, rig.lines().irq) << "alternate status leaves the interrupt";
	EXPECT_EQ(DRDY | ERR, rig.cs0_r(7));
	EXPECT_EQ((std::vector<int>{ 1, 0 }), rig.lines().irq) << "status clears it";
	EXPECT_EQ(0, rig.drive(0).pending_irq());
}

TEST(AtaHle, FirstStatusAfterReadyStillShowsDrdyClear)
{
	drive_rig rig(second_drive::none, false);
	rig.advance_us(1000);
	// The read has a side effect: it returns BSY alone but leaves DRDY set, so the next one, with
	// no time passed, gives 0x80 | 0x40 = 0xc0.
	EXPECT_EQ(BSY, rig.cs0_r(7));
	EXPECT_EQ(BSY | DRDY, rig.cs0_r(7));
	EXPECT_EQ(BSY | DRDY, rig.cs1_r(6));
}

TEST(AtaHle, NienAndDevGateTheInterruptOutput)
{
	drive_rig rig;
	// Masking the output does not lose the interrupt: the aborted command still makes it pending
	// in the drive, and clearing the mask then raises the line.
	rig.cs1_w(6, 0x02);
	rig.command(0x00);
	EXPECT_EQ(1, rig.drive(0).pending_irq());
	EXPECT_TRUE(rig.lines().irq.empty());
	rig.cs1_w(6, 0x00);
	EXPECT_EQ((std::vector<int>{ 1 }), rig.lines().irq);
	// Selecting device 1 takes device 0's pending interrupt off the line. 0x1f changes only the
	// low bits and keeps DEV, so it adds no event, and 0x00 brings the interrupt back.
	rig.cs0_w(6, 0x10);
	rig.cs0_w(6, 0x1f);
	rig.cs0_w(6, 0x00);
	EXPECT_EQ((std::vector<int>{ 1, 0, 1 }), rig.lines().irq) << "DEV changes only";
	EXPECT_EQ(1, rig.drive(0).pending_irq());
}

TEST(AtaHle, LoneDeviceZeroAnswersForTheAbsentDeviceOne)
{
	drive_rig rig;
	rig.cs0_w(4, 0x34);
	rig.cs0_w(6, 0x10);
	// Status, alternate status and data read as 0 for the absent drive, while the other registers
	// return what device 0 holds, such as the 0x34 written before the selection changed.
	EXPECT_EQ(0, rig.cs0_r(7));
	EXPECT_EQ(0, rig.cs0_r(0));
	EXPECT_EQ(0x34, rig.cs0_r(4));
	EXPECT_EQ(0x10, rig.cs0_r(6));
	EXPECT_EQ(0, rig.cs1_r(6));
	EXPECT_EQ(0, rig.cs1_r(7));
	EXPECT_TRUE(rig.m.log().empty());

	// with device 1 present, device 0 stays silent when not selected
	drive_rig pair(second_drive::passing);
	pair.cs0_w(6, 0x10);
	EXPECT_EQ(DRDY, pair.cs0_r(7));
	EXPECT_EQ(1, pair.cs1_r(7));
	// Both drives see this write on the bus. The single log line, from dev 1, shows that the
	// unselected drive did not react.
	pair.cs0_w(0, 0x1234);
	EXPECT_EQ(std::vector<std::string>{ pair.context(1) + ": :ata:1:drive dev 1 write_cs0 0000 1234 ffff ignored (!DRQ)\n" }, pair.m.log());
}

TEST(AtaHle, LoneDeviceOneMovesItsDataAndLeavesDeviceZeroFloating)
{
	drive_rig rig(second_drive::alone);
	rig.cs0_w(6, 0x10);
	EXPECT_EQ(DRDY, rig.cs0_r(7));
	rig.cs0_w(2, 2);
	rig.command(0x20);
	for (int block = 0; block < 2; block++)
	{
		// The low byte comes first and each byte wraps at 256: block 1 starts with 0x01 and 0x02,
		// read as 0x0201, and ends with 0xff and 0x00, read as 0x00ff.
		for (int i = 0; i < 512; i += 2)
			ASSERT_EQ(u16(u8(i + block) | (u8(i + 1 + block) << 8)), rig.cs0_r(0)) << "block " << block << " byte " << i;
		// The read of a block's last word calls fill_buffer, which loads the next block at once
		// for command 0x20. DRQ is therefore up again after block 0 and down after block 1, when
		// the count has reached 0.
		EXPECT_EQ(block == 0 ? DRDY | DRQ : DRDY, rig.cs0_r(7));
	}
	// nobody answers for device 0, whose registers float high
	rig.cs0_w(6, 0x00);
	for (offs_t const offset : { 0u, 4u, 7u })
		EXPECT_EQ(0xffff, rig.cs0_r(offset)) << "offset " << offset;
	EXPECT_TRUE(rig.m.log().empty());
}

TEST(AtaHle, OtherDevicesCommandsAreIgnoredButBothRunTheDiagnostic)
{
	drive_rig rig(second_drive::passing);
	rig.command(0x00);
	// Only the abort bit is tested, because drive 1 still holds 0x01 from its power-on diagnostic.
	EXPECT_EQ(0, rig.drive(1).error() & 0x04);
	EXPECT_EQ(0x04, rig.drive(0).error());
	// Reading status drops the line, so the diagnostic's interrupt is recorded as a new rise.
	rig.cs0_r(7);
	rig.command(0x90);
	EXPECT_TRUE(rig.drive(0).status() & BSY);
	EXPECT_TRUE(rig.drive(1).status() & BSY);
	rig.advance_us(2010);
	EXPECT_EQ(0x01, rig.drive(0).error());
	EXPECT_EQ(0x01, rig.drive(1).error());
	EXPECT_EQ((std::vector<int>{ 1, 0, 1 }), rig.lines().irq) << "device 0 interrupts";
}

TEST(AtaHle, FlushCacheAndSetFeatures)
{
	drive_rig rig;
	// Clearing DRDY by hand means that the DRDY seen at the end was set by the flush itself.
	rig.drive(0).set_status(0);
	rig.command(0xe7);
	EXPECT_EQ(BSY, rig.drive(0).status());
	rig.advance_us(9);
	EXPECT_EQ(BSY, rig.drive(0).status());
	rig.advance_us(2);
	EXPECT_EQ(DRDY, rig.drive(0).status());
	EXPECT_TRUE(rig.lines().irq.empty());

	struct feature
	{
		u16 word63;
		u8 feature;
		u8 count;
		bool accepted;
	};
	// For feature 0x03 the count holds the kind of transfer in its upper bits and the mode number
	// in the low three. 0x22 is multi-word mode 2 and needs bit 2 of word 63: 0x0007 has it,
	// 0x0003 does not. 0x0a is taken while word 64 is 0, and 0x0b is refused.
	const feature cases[] = {
		{ 0x0007, 0x03, 0x22, true },
		{ 0x0003, 0x03, 0x22, false },
		{ 0x0007, 0x03, 0x01, true },
		{ 0x0007, 0x03, 0x02, false },
		{ 0x0007, 0x03, 0x0a, true },
		{ 0x0007, 0x03, 0x0b, false },
		{ 0x0007, 0x03, 0x80, false },
		{ 0x0007, 0x66, 0x00, true },
		{ 0x0007, 0x55, 0x00, false },
	};
	for (const feature &c : cases)
	{
		SCOPED_TRACE(c.count);
		u16 *const identify = rig.drive(0).identify();
		// Accepting a DMA mode rewrites these words, so each case sets them anew. Words 62 and 88
		// start with a mode already selected in the high byte.
		identify[62] = 0x0207;
		identify[63] = c.word63;
		identify[88] = 0x013f;
		identify[64] = 0;
		rig.set_features(c.feature, c.count);
		EXPECT_EQ(c.accepted ? DRDY : DRDY | ERR, rig.cs0_r(7));
		if (!c.accepted)
		{
			EXPECT_EQ(0x04, rig.cs0_r(1));
		}
		if (c.accepted && c.count == 0x22)
		{
			// Mode 2 is marked by bit 8 + 2 = 10, so 0x0007 becomes 0x0407. The selections in the
			// other two words are cleared, as one DMA mode at a time is active.
			EXPECT_EQ(0x0407, identify[63]);
			EXPECT_EQ(0x0007, identify[62]);
			EXPECT_EQ(0x003f, identify[88]);
		}
	}
}

TEST(AtaHle, EightBitModeMovesOneByteAPort)
{
	drive_rig rig;
	rig.set_features(0x01, 0);
	EXPECT_TRUE(rig.drive(0).eight_bit());
	rig.cs0_w(2, 1);
	rig.command(0x20);
	EXPECT_EQ(0x00, rig.cs0_r(0));
	EXPECT_EQ(0x01, rig.cs0_r(0));
	EXPECT_EQ(2, rig.drive(0).buffer_offset());
	// Two bytes are gone, so 510 reads finish the 512-byte block. DRQ must be down before the next
	// SET FEATURES, which would otherwise be refused.
	for (int i = 2; i < 512; i++)
		rig.cs0_r(0);
	EXPECT_FALSE(rig.drive(0).status() & DRQ);
	rig.set_features(0x81, 0);
	EXPECT_FALSE(rig.drive(0).eight_bit());
}

TEST(AtaHle, DmaRefusalsAndTheirTexts)
{
	drive_rig rig;
	std::string const prefix = rig.context() + ": :ata:0:drive dev 0 ";
	u16 *const identify = rig.drive(0).identify();
	// The drive must report the single-word and multi-word modes as supported, or the SET FEATURES
	// calls below would be aborted.
	identify[62] = 0x0007;
	identify[63] = 0x0007;

	// no DMACK
	rig.cs0_w(2, 2);
	rig.command(0xc8);
	EXPECT_EQ(0xffff, rig.bus().read_dma());
	rig.bus().write_dma(0x5555);
	// BSY and !DRQ, with DMACK
	rig.bus().write_dmack(1);
	// DRQ is set along with BSY, so BSY alone accounts for the refusal. The next status drops both
	// and gives the !DRQ text.
	rig.drive(0).set_status(DRDY | BSY | DRQ);
	EXPECT_EQ(0xffff, rig.bus().read_dma());
	rig.drive(0).set_status(DRDY);
	EXPECT_EQ(0xffff, rig.bus().read_dma());
	rig.bus().write_dma(0x1234);
	// register accesses are refused while DMACK is set
	rig.cs0_r(7);
	rig.cs0_w(3, 0x11);
	rig.cs1_r(6);
	rig.cs1_w(6, 0x00);
	rig.bus().write_dmack(0);
	rig.drive(0).set_status(DRDY);
	// multi-word mode: DMARQ must be up
	rig.set_features(0x03, 0x21);
	rig.cs0_w(2, 1);
	// Command 0x20 loads its block with DRQ but without raising DMARQ, which leaves the missing
	// DMARQ as the reason for refusal.
	rig.command(0x20);
	rig.bus().write_dmack(1);
	EXPECT_EQ(0xffff, rig.bus().read_dma());
	rig.bus().write_dmack(0);
	// The block was never read, so DRQ is still up and would block the coming SET FEATURES.
	rig.drive(0).set_status(DRDY);
	// single-word mode: DMARQ must be down, and rises again after each word
	rig.set_features(0x03, 0x11);
	rig.cs0_w(2, 1);
	rig.command(0xc8);
	rig.bus().write_dmack(1);
	// DMACK has lowered DMARQ, so the first word, bytes 0x00 and 0x01, is given. That read raises
	// DMARQ again while DMACK stays set, and the second read is refused.
	EXPECT_EQ(0x0100, rig.bus().read_dma());
	EXPECT_EQ(0xffff, rig.bus().read_dma());

	std::vector<std::string> const expected{
		prefix + "read_dma ignored (!DMACK)\n",
		prefix + "write_dma 5555 ignored (!DMACK)\n",
		prefix + "read_dma ignored (BSY)\n",
		prefix + "read_dma ignored (!DRQ)\n",
		prefix + "write_dma 1234 ignored (!DRQ)\n",
		prefix + "read_cs0 0007 ffff ignored (DMACK)\n",
		prefix + "write_cs0 0003 0011 ffff ignored (DMACK)\n",
		prefix + "read_cs1 0006 ffff ignored (DMACK)\n",
		prefix + "write_cs1 0006 0000 ffff ignored (DMACK)\n",
		prefix + "read_dma ignored (!DMARQ)\n",
		prefix + "read_dma ignored (DMARQ)\n",
	};
	EXPECT_EQ(expected, rig.m.log());
}

TEST(AtaHle, SingleWordDmaHandshakesEveryWord)
{
	drive_rig rig;
	rig.drive(0).identify()[62] = 0x0007;
	rig.set_features(0x03, 0x10);
	rig.cs0_w(2, 1);
	rig.command(0xc8);
	std::vector<u16> words;
	for (int i = 0; i < 256; i++)
	{
		rig.bus().write_dmack(1);
		words.push_back(rig.bus().read_dma());
		rig.bus().write_dmack(0);
	}
	EXPECT_EQ(0x0100, words[0]);
	EXPECT_EQ(0xfffe, words[255]);
	// up at the command, down at each DMACK, up after each word but the last
	std::vector<int> expected{ 1 };
	for (int i = 0; i < 255; i++)
	{
		expected.push_back(0);
		expected.push_back(1);
	}
	// The last DMACK lowers the line and no word is left to raise it: 1 + 255 * 2 + 1 = 512
	// entries in all.
	expected.push_back(0);
	EXPECT_EQ(expected, rig.lines().dmarq);
	EXPECT_FALSE(rig.drive(0).status() & DRQ);
	// The streamed front() is evaluated only when the check fails, that is, when the log has a
	// first entry.
	EXPECT_TRUE(rig.m.log().empty()) << rig.m.log().front();
}

TEST(AtaHle, UltraDmaRefillsOneSchedulerPassLater)
{
	drive_rig rig;
	rig.drive(0).identify()[88] = 0x003f;
	// Count 0x42 selects Ultra DMA mode 2, marked by bit 10: 0x003f becomes 0x043f.
	rig.set_features(0x03, 0x42);
	EXPECT_EQ(0x043f, rig.drive(0).identify()[88]);
	rig.cs0_w(2, 2);
	rig.command(0xc8);
	rig.bus().write_dmack(1);
	for (int i = 0; i < 256; i++)
		rig.bus().read_dma();
	// Reading the 256th word ends the block but does not call fill_buffer yet. Once time moves, it
	// runs and its zero-delay timer loads block 1, both within the 1 us step.
	EXPECT_EQ(0, rig.drive(0).fills);
	EXPECT_FALSE(rig.drive(0).status() & DRQ);
	EXPECT_EQ((std::vector<int>{ 1, 0 }), rig.lines().dmarq);
	rig.advance_us(1);
	EXPECT_EQ(1, rig.drive(0).fills);
	EXPECT_TRUE(rig.drive(0).status() & DRQ);
	EXPECT_EQ(0x0201, rig.bus().read_dma()) << "the second block";
	EXPECT_EQ((std::vector<int>{ 1, 0, 1 }), rig.lines().dmarq);
}

TEST(AtaHle, PioWritesFillTheBufferAndEndTheBlock)
{
	drive_rig rig;
	rig.cs0_w(2, 2);
	rig.command(0x30);
	// The low byte is i * 2 + block and the high byte i * 2 + 1, so the first byte of a block, 0
	// or 1, tells the two apart.
	for (int block = 0; block < 2; block++)
		for (int i = 0; i < 256; i++)
			rig.cs0_w(0, u16(i * 2 + block) | u16((i * 2 + 1) << 8));
	// No time passes between the blocks: process_buffer runs inside the last write of block 0 and
	// raises DRQ again, so the next word is accepted.
	ASSERT_EQ(2U, rig.drive(0).written.size());
	EXPECT_EQ(0x00, rig.drive(0).written[0][0]);
	EXPECT_EQ(0x01, rig.drive(0).written[0][1]);
	EXPECT_EQ(0x01, rig.drive(0).written[1][0]);
	EXPECT_FALSE(rig.drive(0).status() & DRQ);
	EXPECT_TRUE(rig.m.log().empty());
}

TEST(AtaHle, ProtocolLogTexts)
{
	drive_rig rig;
	std::string const prefix = rig.context() + ": :ata:0:drive dev 0 ";
	std::string const bare = rig.context();
	// BSY: a register write, a command and a data read
	rig.command(0xe7);
	rig.cs0_w(3, 0x12);
	rig.command(0xe7);
	rig.cs0_r(0);
	// The flush has to finish first, or the accesses meant to meet DRQ would be logged as BSY.
	rig.advance_us(20);
	// DRQ: a register write and a command
	rig.cs0_w(2, 1);
	rig.command(0x20);
	rig.cs0_w(3, 0x12);
	rig.command(0xec);
	// Reading the whole block drops DRQ, which the next two accesses need to be refused for.
	for (int i = 0; i < 256; i++)
		rig.cs0_r(0);
	// no DRQ: data in and out
	rig.cs0_r(0);
	rig.cs0_w(0, 0xabcd);
	// out of range
	rig.cs0_r(8);
	rig.cs0_w(9, 0x0077);
	rig.cs1_r(5);
	rig.cs1_w(7, 0x0001);
	// Neither the diagnostic started with DRDY clear nor the unknown command 0x42 adds a line; the
	// expected list ends before them.
	rig.drive(0).set_status(0);
	rig.command(0x90);
	rig.advance_us(2010);
	rig.command(0x42);
	rig.advance_us(20);

	// The command named at the end of a refusal is the one in progress, not the refused one:
	// writing 0xec during a read is logged with command 20.
	std::vector<std::string> const expected{
		prefix + "write_cs0 0003 0012 ffff ignored (BSY) command e7\n",
		prefix + "write_cs0 0007 00e7 ffff ignored (BSY) command e7\n",
		prefix + "read_cs0 0000 ffff ignored (BSY)\n",
		prefix + "write_cs0 0003 0012 ffff ignored (DRQ) command 20\n",
		prefix + "write_cs0 0007 00ec ffff ignored (DRQ) command 20\n",
		prefix + "read_cs0 ignored (!DRQ)\n",
		prefix + "write_cs0 0000 abcd ffff ignored (!DRQ)\n",
		bare + ":unknown IDE cs0 read at 008, mem_mask=FFFF\n",
		bare + ":unknown IDE cs0 write at 009 = 0077, mem_mask=65535\n",
		bare + ":unknown IDE cs1 read at 005, mem_mask=65535\n",
		bare + ":unknown IDE cs1 write at 007 = 0001, mem_mask=65535\n",
	};
	EXPECT_EQ(expected, rig.m.log());
}

TEST(AtaHle, SavedStateNamesTheDataWidth)
{
	drive_rig rig;
	std::vector<std::string> names;
	for (const emu_test::saved_item &item : emu_test::saved_items(rig.drive(0)))
		names.push_back(item.item);
	std::vector<std::string> const expected{
		"m_buffer", "m_buffer_offset", "m_buffer_size", "m_error", "m_feature", "m_sector_count",
		"m_sector_number", "m_cylinder_low", "m_cylinder_high", "m_device_head", "m_status", "m_command",
		"m_device_control", "m_revert_to_defaults", "m_single_device", "m_resetting", "m_csel", "m_daspin",
		"m_daspout", "m_dmack", "m_dmarq", "m_irq", "m_pdiagin", "m_pdiagout", "m_identify_buffer", "m_8bit_mode" };
	// The length is checked first because the next line takes that many names from the front.
	// Entries may follow the listed ones.
	ASSERT_LE(expected.size(), names.size());
	EXPECT_EQ(expected, std::vector<std::string>(names.begin(), names.begin() + expected.size()));

	// a state saved in 8-bit mode comes back in it
	rig.set_features(0x01, 0);
	rig.m.presave();
	rig.set_features(0x81, 0);
	for (const emu_test::saved_item &item : emu_test::saved_items(rig.drive(0)))
		if (item.item == "m_8bit_mode")
			*static_cast<bool *>(item.data) = true;
	rig.m.postload();
	EXPECT_TRUE(rig.drive(0).eight_bit());
}

// The data port of an open transfer answers only while nothing refuses it:
// DMACK closes it until released, and a loaded state's status and width
// decide it over what the drive had before the load.
TEST(AtaHle, TheDataPortFollowsDmackAndALoadedState)
{
	drive_rig rig;
	rig.cs0_w(2, 1);
	rig.command(0x20);
	// the entries as a save leaves them, one of them changed, then loaded
	auto const set_saved = [&rig] (const char *name, auto value) {
		// presave() brings the entries up to date, so the load changes nothing but the named one.
		// The value's type must be the entry's own, since the pointer is cast to it; hence the u8
		// around the status bits below.
		rig.m.presave();
		for (const emu_test::saved_item &item : emu_test::saved_items(rig.drive(0)))
			if (item.item == name)
				*static_cast<decltype(value) *>(item.data) = value;
		rig.m.postload();
	};
	struct port_step
	{
		const char *what;
		std::function<void ()> change;
		u16 word;
		u16 offset_after;
	};
	// The steps share one open transfer, so their order matters. A refused read returns 0xffff and
	// leaves the offset alone. The 8-bit step takes byte 4 only, so the next 16-bit read starts at
	// the odd offset 5 and returns bytes 5 and 6 as 0x0605.
	const port_step steps[] = {
		{ "open", [] { }, 0x0100, 2 },
		{ "DMACK", [&rig] { rig.bus().write_dmack(1); }, 0xffff, 2 },
		{ "DMACK released", [&rig] { rig.bus().write_dmack(0); }, 0x0302, 4 },
		{ "loaded in 8-bit mode", [&] { set_saved("m_8bit_mode", true); }, 0x0004, 5 },
		{ "loaded in 16-bit mode", [&] { set_saved("m_8bit_mode", false); }, 0x0605, 7 },
		{ "loaded without DRQ", [&] { set_saved("m_status", u8(DRDY)); }, 0xffff, 7 },
		{ "loaded with DRQ", [&] { set_saved("m_status", u8(DRDY | DRQ)); }, 0x0807, 9 },
	};
	for (const port_step &step : steps)
	{
		SCOPED_TRACE(step.what);
		step.change();
		EXPECT_EQ(step.word, rig.cs0_r(0));
		EXPECT_EQ(step.offset_after, rig.drive(0).buffer_offset());
	}
	std::vector<std::string> const &log = rig.m.log();
	EXPECT_EQ(1, std::count(log.begin(), log.end(), rig.context() + ": :ata:0:drive dev 0 read_cs0 0000 ffff ignored (DMACK)\n"));
	EXPECT_EQ(1, std::count(log.begin(), log.end(), rig.context() + ": :ata:0:drive dev 0 read_cs0 ignored (!DRQ)\n"));
}

// A loaded state cannot aim the data port outside the buffer: the offset and
// the chunk's size are refused past it, and so is a 16-bit port at its last
// byte, which an 8-bit port may read.
TEST(AtaHle, ALoadedStateKeepsTheDataPortInsideTheBuffer)
{
	drive_rig rig;
	rig.cs0_w(2, 1);
	rig.command(0x20);
	running_machine &machine = rig.m.machine();
	// closed as a run closes it, which puts the ranges and checks in force
	machine.save().allow_registration(false);
	std::vector<u8> const state = emu_test::take_state(machine);
	std::string const offset = emu_test::entry_name(rig.drive(0), "m_buffer_offset");
	std::string const size = emu_test::entry_name(rig.drive(0), "m_buffer_size");
	// The offset is an index into 512 bytes and may reach 511, while the size is a length and may
	// be 512; the values tried are the first ones past each limit.
	EXPECT_EQ("", emu_test::refusal_fault(machine, state, offset, 2, 512, 0, 511));
	EXPECT_EQ("", emu_test::refusal_fault(machine, state, size, 2, 513, 0, 512));

	std::vector<u8> last_byte = state;
	// 511 is within the offset's own range, but a 16-bit read there would also need byte 512. The
	// refusal therefore depends on offset and width together, and changing the width alone makes
	// the same state load.
	emu_test::poke_state(last_byte, machine.save(), offset, 2, 511);
	EXPECT_EQ(STATERR_READ_ERROR, emu_test::give_state(machine, last_byte));
	EXPECT_EQ("Save state entry " + offset + " holds the buffer's last byte for a 16-bit data port", machine.save().last_error());
	emu_test::poke_state(last_byte, machine.save(), emu_test::entry_name(rig.drive(0), "m_8bit_mode"), 1, 1);
	ASSERT_EQ(STATERR_NONE, emu_test::give_state(machine, last_byte));
	// Byte 511 of block 0 is 511 mod 256 = 0xff. Reading it ends the only block, so DRQ drops.
	EXPECT_EQ(0xff, rig.cs0_r(0));
	EXPECT_FALSE(rig.drive(0).status() & DRQ);
}
