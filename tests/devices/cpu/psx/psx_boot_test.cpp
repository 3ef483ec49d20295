// A test boot ROM built here, run for one emulated second on the ZN-1-shaped
// machine: interrupts, DMA, the ordering table, the GPU list, the motion
// decoder, the counters and the serial port, checked from its results in RAM
// and from the GPU's VRAM.
#include "psx_zn_test_support.h"
#include "psxcpu_test_support.h"

#include "video/screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using psx_test::zn1_machine;
using psx_test::zn1_setup;

constexpr u32 RESULTS = 0x1000;
constexpr u32 OT_BASE = 0x2000;
constexpr u32 MDEC_OUT = 0x4000, QUANT = 0x5000, COSINE = 0x5100, STREAM = 0x5200;
constexpr u32 RAM_BYTES = 0x400000;
constexpr double TICKS_PER_SECOND = 33'868'800.0;

class BootFixture : public ::testing::Test
{
protected:
	std::unique_ptr<zn1_machine> m;
	attotime run_for = attotime::from_msec(1001);

	void SetUp() override
	{
		zn1_setup setup;
		setup.rom = psx_test::program_bytes("zn_boot");
		ASSERT_FALSE(setup.rom.empty());
		setup.sio0_loopback = true;
		m = std::make_unique<zn1_machine>(setup);
		m->mini().advance(run_for);
	}

	u32 result(u32 offset) const { return m->ram_word(RESULTS + offset); }
};

TEST_F(BootFixture, ResultsInRam)
{
	struct row { const char *what; u32 offset; u32 value; };
	const row rows[] = {
		{ "finished",                 0x20, 0x600d },
		{ "scratchpad word",          0x1c, 0x5c7a7c4d },
		{ "vertical blanks",          0x00, 59 }, // at 59.826 Hz, the GPU's rate once reset
		{ "counter 2 at 8 x 42,336",  0x04, 100 },
		{ "ordering-table entries",   0x08, 256 },
		{ "lowest entry",             0x0c, 0x80000000 | OT_BASE },
		{ "serial loopback",          0x10, 0xa5 },
		{ "list sent",                0x14, 1 },
		{ "macroblock decoded",       0x18, 1 },
	};
	for (const row &r : rows)
		EXPECT_EQ(r.value, result(r.offset)) << r.what;

	for (u32 k = 0; k < 256; k++)
		EXPECT_EQ(k ? OT_BASE + 4 * (k - 1) : 0xffffffU, m->ram_word(OT_BASE + 4 * k)) << "entry " << k;

	// The list's six words reach the GPU as an image load at (2, 0xa000), 3
	// wide: its rows are taken modulo 1024 and the three data words give the
	// first two rows two pixels each, the low half first.
	const u16 pixels[2][3] = { { 0x0004, 0xa000, 0x0005 }, { 0xa000, 0x0006, 0xa000 } };
	for (u32 y = 0; y < 2; y++)
		for (u32 x = 0; x < 3; x++)
			EXPECT_EQ(pixels[y][x], m->gpu().vram_row(y)[2 + x]) << "VRAM at " << 2 + x << ", " << y;
	EXPECT_EQ(0U, m->gpu().vram_row(2)[2]) << "the load goes on past the list";
	EXPECT_EQ(59U, m->mini().device<screen_device>("screen").frame_number()) << "the screen's frames";
}

TEST_F(BootFixture, TheMacroblockMatchesTheDecoderOnItsOwn)
{
	std::vector<u32> ram(RAM_BYTES / 4);
	std::memcpy(ram.data(), m->cpu().subdevice<ram_device>("ram")->pointer(), RAM_BYTES);
	std::vector<u32> expected(192);
	for (u32 k = 0; k < 192; k++)
	{
		expected[k] = ram[MDEC_OUT / 4 + k];
		ram[MDEC_OUT / 4 + k] = 0xcccccccc;
	}

	emu_test::mini_machine alone([] (machine_config &config, device_t &) { config.device_add("mdec", PSX_MDEC, 0); });
	alone.start();
	psxmdec_device &mdec = alone.device<psxmdec_device>("mdec");
	address_space &space = alone.machine().dummy_space();
	const psxdma_ram view(ram.data(), RAM_BYTES);
	mdec.write(space, 0, 0x40000001);
	mdec.dma_write(view, QUANT, 32);
	mdec.write(space, 0, 0x60000000);
	mdec.dma_write(view, COSINE, 32);
	mdec.write(space, 0, 0x30000000);
	mdec.dma_write(view, STREAM, 12);
	mdec.dma_read(view, MDEC_OUT, 192);

	const std::vector<u32> decoded(ram.begin() + MDEC_OUT / 4, ram.begin() + MDEC_OUT / 4 + 192);
	EXPECT_EQ(expected, decoded);
	EXPECT_NE(decoded.front(), decoded.back()) << "the blocks differ";
}

// Counters read the CPU's cycles x 2 but expire in ticks; at the ZN-1's
// clock a read runs ahead of the ticks by 29,635,202 x 2 / 33,868,800.
TEST_F(BootFixture, CountersReadAheadOfTheirTicks)
{
	const u32 count = m->program().read_dword(0x1f801110) & 0xffff;
	const double in_ticks = run_for.as_double() * TICKS_PER_SECOND / 2150.0;
	const double ratio = count / in_ticks;
	RecordProperty("counter1_read", int(count));
	RecordProperty("counter1_in_ticks", int(in_ticks));
	EXPECT_NEAR(2.0 * psx_test::ZN1_CPU_CLOCK / 4.0 / TICKS_PER_SECOND, ratio, 0.01);
	std::printf("counter 1 read %u after %.3f s; %0.f in ticks, %.3fx\n", count, run_for.as_double(), in_ticks, ratio);
}

} // anonymous namespace
