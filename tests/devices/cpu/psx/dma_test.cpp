// The DMA controller with handlers that record their calls, over a RAM
// array of the test's own: start values, sizes, completion times, the
// interrupt register, linked lists and ordering-table clears.
#include "cpu/psx/dma.h"
#include "cpu/psx/psxperiph.h"

#include "psx_periph_test_support.h"
#include "psx_state_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace dma_checks {

using emu_test::mini_machine;
using psx_test::PSX_LINE_PROBE;
using psx_test::line_probe_device;

// Smaller than the 24-bit address range on purpose, so that tests can see addresses wrap: 0x123458
// lands at 0x23458.
constexpr u32 RAM_BYTES = 0x100000;
// Word offsets. Channel n has its base, block and control registers at 4n, 4n + 1 and 4n + 2, so
// these two follow the seven channels at 4 * 7.
constexpr offs_t DPCP = 28, DICR = 29;

// One handler call as it was received. first_word is read through the RAM view during the call, so
// it shows what the handler would have found at that address then.
struct transfer
{
	int channel;
	bool to_ram;
	u32 address;
	u32 count;
	u32 first_word;
};

// Wires the controller's interrupt to a probe that records line changes, and gives channels 0 to 5
// handlers that append to transfers. Tests write registers, move time forward with ticks and
// compare what was recorded.
class DmaFixture : public ::testing::Test
{
protected:
	mini_machine m{ [] (machine_config &config, device_t &)
	{
		config.device_add("probe", PSX_LINE_PROBE, 0);
		config.device_add<psxdma_device>("dma", PSX_DMA, 0).irq().set(":probe", FUNC(line_probe_device::line0));
	} };
	psxdma_device *dma = nullptr;
	line_probe_device *probe = nullptr;
	// The controller works on this vector's storage after set_ram, so a test may change its words
	// but must not resize it.
	std::vector<u32> ram = std::vector<u32>(RAM_BYTES / 4, 0);
	std::vector<transfer> transfers;

	void SetUp() override
	{
		dma = &m.device<psxdma_device>("dma");
		// Channel 6 gets no handler: it clears ordering tables in RAM by itself, and its results
		// are read from ram.
		for (int n = 0; n < 6; n++)
		{
			dma->install_read_handler(n, [this, n] (const psxdma_ram &r, u32 address, u32 count) {
				transfers.push_back(transfer{ n, true, address, count, r.read_word(address) });
			});
			dma->install_write_handler(n, [this, n] (const psxdma_ram &r, u32 address, u32 count) {
				transfers.push_back(transfer{ n, false, address, count, r.read_word(address) });
			});
		}
		m.enable_logging();
		m.start();
		m.reset();
		emu_test::disarm_timers(m.machine());
		dma->set_ram(ram.data(), RAM_BYTES);
		probe = &m.device<line_probe_device>("probe");
	}

	address_space &space() { return m.machine().dummy_space(); }
	u32 reg(offs_t offset) { return dma->read(space(), offset); }
	void set(offs_t offset, u32 data, u32 mem_mask = ~0U) { dma->write(space(), offset, data, mem_mask); }
	// Each channel has four bits here, and the top one of the four enables it. 0x08808888
	// therefore leaves channel 4 off and the others on.
	void enable_all() { set(DPCP, 0x08888888); }
	// The control word goes last because its bit 24 starts the transfer, which uses the base and
	// block registers as they stand at that moment.
	void start(int n, u32 base, u32 bc, u32 control)
	{
		set(4 * n + 0, base);
		set(4 * n + 1, bc);
		set(4 * n + 2, control);
	}
	bool busy(int n) { return (reg(4 * n + 2) & 0x01000000) != 0; }
	void ticks(u32 count) { m.advance(psx_ticks(count)); }
};

TEST_F(DmaFixture, StartValuesPickTheHandlerAndTheSize)
{
	struct row { const char *what; u32 control; u32 bc; bool to_ram; u32 count; };
	// The control value decides how the block register is read. With 0x11400100, 0x00030004 is 3
	// blocks of 4 words, so 12; with 0x11050100, 0x00020008 is taken whole as the count. With
	// 0x01000201 a block number of 0 stands for 0x10000, while 0xffff times 0xffff is cut to the
	// 0x40000 words of RAM.
	const row rows[] = {
		{ "plain read",               0x01000000, 0x00000010, true,  0x10 },
		{ "0 blocks count as 0x10000", 0x01000201, 0x00000001, false, 0x10000 },
		{ "0 blocks count as 1",      0x11000000, 0x00000010, true,  0x10 },
		{ "blocks times words",       0x11400100, 0x00030004, true,  12 },
		{ "blocked write",            0x11050100, 0x00020008, false, 0x00020008 },
		{ "past RAM clips to RAM",    0x01000201, 0xffffffff, false, RAM_BYTES / 4 },
		{ "a negative count is none", 0x01000000, 0x80000000, true,  0 },
	};
	enable_all();
	for (const row &r : rows)
	{
		transfers.clear();
		// Address bits above the RAM size are dropped, so 0x80123458 reaches the handler as
		// 0x23458.
		start(3, 0x00123458 | 0x80000000, r.bc, r.control);
		ASSERT_EQ(1U, transfers.size()) << r.what;
		EXPECT_EQ(r.to_ram, transfers[0].to_ram) << r.what;
		EXPECT_EQ(0x23458U, transfers[0].address) << r.what;
		EXPECT_EQ(r.count, transfers[0].count) << r.what;
		EXPECT_FALSE(busy(3)) << r.what;
	}
}

TEST_F(DmaFixture, DisabledChannelsAndUnlistedValuesStayBusy)
{
	set(DPCP, 0x08808888);
	start(4, 0x1000, 0x10, 0x01000000);
	EXPECT_EQ(0x01000000U, reg(4 * 4 + 2));
	// Enabling channel 4 after its start was written does not run the transfer it missed; it is
	// still busy at the end.
	enable_all();
	start(5, 0x1000, 0x10, 0x01000100);
	// 0x11000002 is the value that starts a clear on channel 6. On channel 2 it is just another
	// unlisted value.
	start(2, 0x1000, 0x10, 0x11000002);
	EXPECT_TRUE(transfers.empty());
	ticks(100000);
	EXPECT_TRUE(busy(4));
	EXPECT_TRUE(busy(5));
	EXPECT_TRUE(busy(2));
	EXPECT_EQ(0U, reg(DICR) >> 24);
}

TEST_F(DmaFixture, DecoderOutputCompletesAfter26000TicksOnChannelOne)
{
	enable_all();
	set(DICR, 0x00830000);
	start(1, 0x2000, 0x00010020, 0x01000200);
	// The same start value on channel 0 completes at once, which shows that the delay belongs to
	// channel 1 and not to the control word.
	start(0, 0x3000, 0x00010020, 0x01000200);
	ASSERT_EQ(2U, transfers.size());
	EXPECT_EQ(0x20U, transfers[0].count);
	EXPECT_FALSE(busy(0));
	EXPECT_TRUE(busy(1));
	ticks(25999);
	EXPECT_TRUE(busy(1));
	ticks(1);
	EXPECT_FALSE(busy(1));
	// Bit 24 + n flags channel n, so 0x83 is the flags of channels 0 and 1 plus the master bit 31.
	EXPECT_EQ(0x83U, reg(DICR) >> 24);
}

TEST_F(DmaFixture, InterruptRegisterFlagsAndMasterBit)
{
	enable_all();
	set(DICR, 0x00840000);
	start(4, 0x1000, 0x10, 0x01000000);
	EXPECT_EQ(0x00840000U, reg(DICR)) << "a disabled channel leaves no flag";
	EXPECT_TRUE(probe->events.empty());

	start(2, 0x1000, 0x10, 0x01000201);
	// 0x00840000 enables channel 2 (bit 18) and the master switch (bit 23). The completion adds
	// flag bit 26 and the master flag, bit 31.
	EXPECT_EQ(0x84840000U, reg(DICR));
	EXPECT_EQ(1, probe->last(0));

	set(DICR, 0x04840000);
	// Writing a 1 to flag bit 26 clears it, and bit 31 goes with the last flag.
	EXPECT_EQ(0x00840000U, reg(DICR));
	EXPECT_EQ(1U, probe->of(0).size()) << "the line is never driven low";

	set(DICR, 0x0000abcd, 0x0000ffff);
	EXPECT_EQ(0x0084abcdU, reg(DICR));
}

// A node's header holds its word count in the top byte and the address of the next node in the low
// 24 bits; the data starts 4 bytes after it. The handler is called even for a node with a count of
// 0.
TEST_F(DmaFixture, LinkedLists)
{
	enable_all();
	// a lone end marker
	ram[0x100 / 4] = 0x00ffffff;
	start(2, 0x100, 0, 0x01000401);
	ASSERT_EQ(1U, transfers.size());
	EXPECT_EQ(0x104U, transfers[0].address);
	EXPECT_EQ(0U, transfers[0].count);
	// The base register follows the list, so after the last node it holds the end marker.
	EXPECT_EQ(0xffffffU, reg(8));
	ticks(499);
	EXPECT_TRUE(busy(2));
	ticks(1);
	EXPECT_FALSE(busy(2));

	// a node that points at itself ends at once
	transfers.clear();
	ram[0x200 / 4] = 0x03000200;
	start(2, 0x200, 0, 0x01000401);
	ASSERT_EQ(1U, transfers.size());
	EXPECT_EQ(3U, transfers[0].count);
	EXPECT_FALSE(busy(2));
	EXPECT_EQ(0x200U, reg(8));

	// a ring of 256-word nodes goes in slices 16,000 ticks apart
	transfers.clear();
	for (u32 node = 0; node < 512; node++)
	{
		const u32 address = 0x10000 + node * 0x404;
		const u32 next = 0x10000 + ((node + 1) % 512) * 0x404;
		// A count of 0xff plus the header makes 256 words, so 256 nodes reach 65,536 and end the
		// slice. The ring ends at 0x10000 + 512 * 0x404 = 0x90800, inside the RAM.
		ram[address / 4] = 0xff000000 | next;
	}
	start(2, 0x10000, 0, 0x01000401);
	EXPECT_EQ(256U, transfers.size()) << "the node taking the total past 65,535 ends a slice";
	ticks(15999);
	EXPECT_EQ(256U, transfers.size());
	ticks(1);
	EXPECT_EQ(512U, transfers.size());
	EXPECT_TRUE(busy(2));
}

TEST_F(DmaFixture, ListNodesAtTheEndOfRamWrap)
{
	enable_all();
	// The header is the last word of RAM, so its data address is RAM_BYTES and wraps to 0.
	ram.back() = 0x02ffffff;
	ram[0] = 0xaaaa5555;
	start(2, RAM_BYTES - 4, 0, 0x01000401);
	ASSERT_EQ(1U, transfers.size());
	EXPECT_EQ(0U, transfers[0].address);
	EXPECT_EQ(0xaaaa5555U, transfers[0].first_word);
}

TEST_F(DmaFixture, OrderingTableClear)
{
	enable_all();
	// Four words are written downwards from 0x1000, each linking to the one below. The end marker
	// is the fourth of them, so 0xff0 stays untouched.
	start(6, 0x1000, 4, 0x11000002);
	EXPECT_EQ(0xffcU, ram[0x1000 / 4]);
	EXPECT_EQ(0xff8U, ram[0xffc / 4]);
	EXPECT_EQ(0xff4U, ram[0xff8 / 4]);
	EXPECT_EQ(0xffffffU, ram[0xff4 / 4]);
	EXPECT_EQ(0U, ram[0xff0 / 4]);
	ticks(2149);
	EXPECT_TRUE(busy(6));
	ticks(1);
	EXPECT_FALSE(busy(6));

	// longer than RAM: every word is rewritten and the last pass is what stays
	std::vector<u32> expected(ram.size());
	const u32 count = RAM_BYTES / 4 + 5;
	u32 cur = 0x40;
	for (u32 k = 0; k + 1 < count; k++)
	{
		// Links keep 24 bits although storage wraps at the RAM size. The word at 0x40 first gets
		// 0x3c; one RAM length later the address is 0xf00040, so it ends up holding 0xf0003c.
		const u32 link = (cur - 4) & 0xffffff;
		expected[(cur % RAM_BYTES) / 4] = link;
		cur = link;
	}
	expected[(cur % RAM_BYTES) / 4] = 0xffffff;
	start(6, 0x40, count, 0x11000002);
	EXPECT_EQ(expected, ram);
}

// A channel waiting for its completion timer completes when it would have
// without the load: the rest of the delay, not a new one from the load.
TEST_F(DmaFixture, AStateLoadKeepsTheCompletionTime)
{
	psx_test::close_registration(m.machine());
	set(DICR, 0x00c00000);
	enable_all();
	start(6, 0x1000, 4, 0x11000002);
	ticks(2000);
	// Taken 2000 ticks into a delay of 2150, so 150 remain both for the straight run and after the
	// load.
	const std::vector<u8> state = psx_test::take_state(m.machine());
	for (int pass = 0; pass < 2; pass++)
	{
		SCOPED_TRACE(pass ? "loaded" : "straight");
		probe->clear();
		ticks(149);
		EXPECT_TRUE(busy(6));
		ticks(1);
		EXPECT_FALSE(busy(6));
		ASSERT_EQ(1U, probe->of(0).size());
		EXPECT_EQ(0x80c00000U | (1U << 30), reg(DICR));
		// Puts the channel back to waiting, which sets up the second pass. The probe is cleared at
		// the top of the loop, so each pass counts its own interrupt.
		ASSERT_EQ(STATERR_NONE, psx_test::load_state(m.machine(), state));
		EXPECT_TRUE(busy(6));
	}
}

TEST_F(DmaFixture, RestartWhileWaitingRunsAgainAndRearms)
{
	enable_all();
	start(1, 0x2000, 0x10, 0x01000200);
	ticks(20000);
	set(4 + 2, 0x01000200);
	EXPECT_EQ(2U, transfers.size());
	// Counted from the second start: the first completion would have come 6000 ticks after it, so
	// a channel still busy here shows that the timer was set again.
	ticks(25999);
	EXPECT_TRUE(busy(1));
	// a value without the start bit does not cancel the completion
	set(4 + 2, 0x10000200);
	ticks(1);
	// Completion clears bit 28 along with the start bit, so 0x10000200 reads back as 0x200.
	EXPECT_EQ(0x00000200U, reg(4 + 2));
}

TEST_F(DmaFixture, UnknownRegistersAreLogged)
{
	// Offset 3 is the unused fourth word of channel 0; 30 and 31 lie past the two control
	// registers. Reads give 0 and leave a log line, as does the write.
	EXPECT_EQ(0U, reg(3));
	EXPECT_EQ(0U, reg(30));
	set(31, 5);
	const std::vector<std::string> &log = m.log();
	// Searches for the message inside each line, so text that the logger puts around it does not
	// matter.
	auto logged = [&log] (const std::string &text) {
		for (const std::string &line : log)
			if (line.find(text) != std::string::npos)
				return true;
		return false;
	};
	EXPECT_TRUE(logged("psx_dma_r( 00000003, ffffffff ) Unknown dma channel register\n"));
	EXPECT_TRUE(logged("psx_dma_r( 0000001e, ffffffff ) Unknown dma control register\n"));
	EXPECT_TRUE(logged("psx_dma_w( 001f, 00000005, ffffffff ) Unknown dma control register\n"));
}

TEST_F(DmaFixture, ResetKeepsChannelRegistersAndHandlers)
{
	enable_all();
	start(6, 0x1000, 4, 0x11000002);
	m.reset();
	ticks(5000);
	EXPECT_TRUE(busy(6)) << "a reset stops the completion";
	EXPECT_EQ(0x1000U, reg(24));
	EXPECT_EQ(0U, reg(DPCP));
	// The reset cleared the enable register, so channel 3 could not start without this. The one
	// recorded transfer then shows that the handlers survived.
	enable_all();
	start(3, 0x10, 1, 0x01000000);
	EXPECT_EQ(1U, transfers.size());
}

} // namespace dma_checks
} // anonymous namespace
