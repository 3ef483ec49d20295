// The interrupt controller between a probe on its output and its eleven
// inputs: latching, masking, acknowledging and its log lines.
#include "cpu/psx/irq.h"

#include "psx_periph_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using emu_test::mini_machine;
using psx_test::PSX_LINE_PROBE;
using psx_test::line_probe_device;

class IrqFixture : public ::testing::Test
{
protected:
	mini_machine m{ [] (machine_config &config, device_t &)
	{
		config.device_add("probe", PSX_LINE_PROBE, 0);
		config.device_add<psxirq_device>("irq", PSX_IRQ, 0).irq().set(":probe", FUNC(line_probe_device::line0));
	} };
	psxirq_device *irq = nullptr;
	line_probe_device *probe = nullptr;

	void SetUp() override
	{
		m.enable_logging();
		m.start();
		m.reset();
		irq = &m.device<psxirq_device>("irq");
		probe = &m.device<line_probe_device>("probe");
		// Drops the levels recorded during start and reset, so a test sees only what it causes.
		probe->clear();
	}

	address_space &space() { return m.machine().dummy_space(); }
	u32 status() { return irq->read(space(), 0); }
	u32 mask() { return irq->read(space(), 1); }
	void write(offs_t offset, u32 data, u32 mem_mask = ~0U) { irq->write(space(), offset, data, mem_mask); }
	void raise(int line, int state = 1)
	{
		switch (line)
		{
		case 0: irq->intin0(state); break;
		case 1: irq->intin1(state); break;
		case 2: irq->intin2(state); break;
		case 3: irq->intin3(state); break;
		case 4: irq->intin4(state); break;
		case 5: irq->intin5(state); break;
		case 6: irq->intin6(state); break;
		case 7: irq->intin7(state); break;
		case 8: irq->intin8(state); break;
		case 9: irq->intin9(state); break;
		// Any number outside 0 to 9 lands on input 10, so callers keep to 0 to 10.
		default: irq->intin10(state); break;
		}
	}
	bool logged(const std::string &text) const
	{
		// A substring match, so whatever the logger puts before the text does not matter.
		for (const std::string &line : m.log())
			if (line.find(text) != std::string::npos)
				return true;
		return false;
	}
};

TEST_F(IrqFixture, EachInputLatchesItsOwnBitOnce)
{
	for (int line = 0; line <= 10; line++)
	{
		// Writing 0 acknowledges the bit left by the previous input; without it the bits would add
		// up.
		write(0, 0);
		raise(line, 0);
		EXPECT_EQ(0U, status()) << "input " << line;
		raise(line);
		raise(line);
		EXPECT_EQ(1U << line, status()) << "input " << line;
	}
}

TEST_F(IrqFixture, TheLineFollowsEnabledPendingRequests)
{
	// A raise of -1 skips the input and an offset of 2 skips the write; status and line are the
	// values expected afterwards.
	struct step { const char *what; int raise; offs_t offset; u32 data; u32 mem_mask; u32 status; int line; };
	const step steps[] = {
		{ "masked request",         4, 2, 0, 0,           0x010, 0 },
		{ "mask enables it",       -1, 1, 0x010, ~0U,     0x010, 1 },
		{ "writing 1 keeps it",    -1, 0, 0x010, ~0U,     0x010, 1 },
		{ "disabled request",       0, 2, 0, 0,           0x011, 1 },
		{ "all ones drops masked", -1, 0, ~0U, ~0U,       0x010, 1 },
		{ "new masked request",     9, 2, 0, 0,           0x210, 1 },
		{ "upper half untouched",  -1, 0, 0, 0xffff0000,  0x210, 1 },
		{ "acknowledge with 0",    -1, 0, 0, 0x0000ffff,  0x000, 0 },
	};
	for (const step &s : steps)
	{
		if (s.raise >= 0)
			raise(s.raise);
		// A status write keeps a bit only if data and mask both have it: 0x011 written with all
		// ones under mask 0x010 leaves 0x010. Bits outside mem_mask stay as they were.
		if (s.offset < 2)
			write(s.offset, s.data, s.mem_mask);
		EXPECT_EQ(s.status, status()) << s.what;
		EXPECT_EQ(s.line, probe->last(0)) << s.what;
	}
	// every update drives the line, also when its level stays
	raise(3);
	raise(3);
	EXPECT_EQ(0, probe->last(0));
	// Eight steps with one update each and the two raises above make at least ten recorded levels.
	EXPECT_GE(probe->of(0).size(), 10U);
}

TEST_F(IrqFixture, UnknownSourcesAndRegistersAreLogged)
{
	// Enabling bit 1 is logged as unknown, yet the mask still takes it.
	write(1, 0x002);
	EXPECT_EQ(0x002U, mask());
	EXPECT_TRUE(logged("psx_irq_w( 00000001, 00000002, ffffffff ) unknown irq\n"));

	EXPECT_EQ(0U, irq->read(space(), 2));
	EXPECT_TRUE(logged("psx_irq_r unknown register 2\n"));

	write(3, 0x1234, 0xffff);
	EXPECT_TRUE(logged("psx_irq_w( 00000003, 00001234, 0000ffff ) unknown register\n"));
	EXPECT_EQ(0x002U, mask());
	EXPECT_TRUE(logged("n_irqdata = 0\n, "));
}

TEST_F(IrqFixture, ResetClearsBothRegistersAndLowersTheLine)
{
	// Every input's bit except bit 1, which would be logged as unknown.
	write(1, 0x7fd);
	raise(0);
	EXPECT_EQ(1, probe->last(0));
	m.reset();
	EXPECT_EQ(0U, status());
	EXPECT_EQ(0U, mask());
	EXPECT_EQ(0, probe->last(0));
}

TEST_F(IrqFixture, AStateLoadDrivesTheLineFromTheRegisters)
{
	write(1, 0x001);
	raise(0);
	// Forgets the 1 that raise caused, so the 1 seen below can only come from the postload.
	probe->clear();
	m.postload();
	EXPECT_EQ(1, probe->last(0));
}

} // anonymous namespace
