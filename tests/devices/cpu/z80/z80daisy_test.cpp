// The daisy chain with fake peripherals: the priority walk, acknowledge,
// RETI, the verbose listing and the configuration errors; and the NSC800's
// restart inputs.
#include "z80_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace z80_test;

namespace {

// Tests a Z80 with two scripted peripherals in its daisy chain, then the restart inputs of the
// NSC800. The fake devices answer with the status and vector the test sets and count the calls
// that reach them, so each test sees both where the CPU went and which device was told. RAM is
// zero apart from what a test stores, so code addresses hold NOPs and PC ends one past the
// handler.
DECLARE_DEVICE_TYPE(FAKE_DAISY, fake_daisy_device)
DECLARE_DEVICE_TYPE(PLAIN, plain_device)

// a chain participant whose status and vector the test sets
class fake_daisy_device : public device_t, public device_z80daisy_interface
{
public:
	fake_daisy_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	int status = 0;
	int vector = 0;
	int acknowledged = 0;
	int retis = 0;
	int resets = 0;

	// In these tests bit 0 of the status requests an interrupt and bit 1 blocks the devices
	// further down the chain.
	int z80daisy_status() override { return status; }
	int z80daisy_acknowledge() override { ++acknowledged; return vector; }
	void z80daisy_on_reti() override { ++retis; }
	void set_last_opcode(u8 value) { m_last_opcode = value; }

protected:
	void device_start() override { }
	void device_reset() override { ++resets; }
};

DEFINE_DEVICE_TYPE(FAKE_DAISY, fake_daisy_device, "fake_daisy", "Daisy-chain participant under test")

fake_daisy_device::fake_daisy_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, FAKE_DAISY, tag, owner, clock)
	, device_z80daisy_interface(mconfig, *this)
{
}

// a device without the participant interface
class plain_device : public device_t
{
public:
	plain_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, PLAIN, tag, owner, clock) { }

protected:
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(PLAIN, plain_device, "plain", "Device outside the chain")

const z80_daisy_config s_chain[] = { { "a" }, { "b" }, { nullptr } };

// the CPU with fake peripherals "a" and "b" beside it, chained a then b
struct chain_machine
{
	chain_machine()
		: m([] {
			machine_setup setup;
			setup.configure = [] (machine_config &config, z80_device &cpu)
			{
				config.device_add<fake_daisy_device>("a", FAKE_DAISY, 0);
				config.device_add<fake_daisy_device>("b", FAKE_DAISY, 0);
				// The order of s_chain sets the priority, here the same as the order in which the
				// devices are added.
				cpu.set_daisy_config(s_chain);
			};
			return setup;
		}())
		, a(m.mini().device<fake_daisy_device>("a"))
		, b(m.mini().device<fake_daisy_device>("b"))
	{
		auto &cpu = m.cpu();
		cpu.PC.w.l = 0x0100;
		cpu.SP.w.l = 0xf000;
		cpu.m_im = 2;
		cpu.m_i = 0x80;
		cpu.m_iff1 = cpu.m_iff2 = 1;
		m.ram()[0x8010] = 0x00;
		m.ram()[0x8011] = 0x30;
		m.ram()[0x8012] = 0x00;
		m.ram()[0x8013] = 0x40;
	}
	z80_machine m;
	fake_daisy_device &a;
	fake_daisy_device &b;
};

// the peripherals write the line as clear: only the chain's own request holds it
struct chain_case
{
	const char *name;
	int a_status, b_status;
	int line_written;
	bool taken;
	u16 handler;      // IM 2 through vectors 0x10 (a) and 0x12 (b)
};

TEST(Z80Daisy, PriorityAndAcknowledge)
{
	// The walk goes from a to b and stops at the first device that requests or blocks. In one
	// device a request counts before its own block, so b at 0x03 is still acknowledged.
	chain_case const cases[] =
	{
		{ "blocking A hides requesting B", 0x02, 0x01, LINE_CLEAR, false, 0 },
		{ "requesting A wins over blocking B", 0x01, 0x02, LINE_CLEAR, true, 0x3000 },
		{ "B at 0x03 behind idle A", 0x00, 0x03, LINE_CLEAR, true, 0x4000 },
		{ "INT written clear with a requester stays asserted", 0x00, 0x01, LINE_CLEAR, true, 0x4000 },
		{ "nobody requests", 0x00, 0x00, LINE_CLEAR, false, 0 },
	};
	for (const chain_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		chain_machine cm;
		cm.a.status = c.a_status;
		cm.b.status = c.b_status;
		cm.a.vector = 0x10;
		cm.b.vector = 0x12;
		cm.m.cpu().set_input(0, c.line_written);
		cm.m.cpu().run(1);
		// Without an interrupt the step is the NOP at 0x0100. With one, the handler's first NOP
		// runs in the same slice.
		EXPECT_EQ(cm.m.cpu().PC.w.l, c.taken ? u16(c.handler + 1) : 0x0101);
		EXPECT_EQ(cm.a.acknowledged, (c.taken && (c.handler == 0x3000)) ? 1 : 0);
		EXPECT_EQ(cm.b.acknowledged, (c.taken && (c.handler == 0x4000)) ? 1 : 0);
	}
}

TEST(Z80Daisy, RetiReachesOnlyTheFirstBlockingDevice)
{
	struct reti_case
	{
		const char *name;
		int a_status, b_status;
		u8 a_last;
		int a_retis, b_retis;
		u8 a_last_after;
	};
	// The search for a device to tell ends at the first one that blocks, even when that device
	// holds the opcode back. With 0xdd as its last opcode a is not told and ends at 0x4d, and b
	// hears nothing although it blocks too.
	reti_case const cases[] =
	{
		{ "both block: only A", 0x02, 0x02, 0x00, 1, 0, 0x00 },
		{ "A idle, B blocks", 0x00, 0x02, 0x00, 0, 1, 0x00 },
		{ "A mid-prefix (0xdd) is not told", 0x02, 0x02, 0xdd, 0, 0, 0x4d },
	};
	for (const reti_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		chain_machine cm;
		cm.a.status = c.a_status;
		cm.b.status = c.b_status;
		cm.a.set_last_opcode(c.a_last);
		cm.m.load(0x0100, { 0xed, 0x4d });
		// The return address 0x1234 lies at SP, low byte first.
		cm.m.ram()[0xf000] = 0x34;
		cm.m.ram()[0xf001] = 0x12;
		// IFF2 is still 1 from the constructor, so the 1 found in IFF1 afterwards was copied by
		// RETI.
		cm.m.cpu().m_iff1 = 0;
		cm.m.cpu().run(1);
		EXPECT_EQ(cm.m.cpu().PC.w.l, 0x1234);
		EXPECT_EQ(cm.m.cpu().m_iff1, 1);
		EXPECT_EQ(cm.a.retis, c.a_retis);
		EXPECT_EQ(cm.b.retis, c.b_retis);
		EXPECT_EQ(cm.a.last_opcode(), c.a_last_after);
	}
}

TEST(Z80Daisy, ResettingTheProcessorResetsItsChain)
{
	chain_machine c;
	// Building the machine has already reset the devices, so the test compares against the counts
	// so far.
	int const a_before = c.a.resets, b_before = c.b.resets;
	// Only the CPU is reset. The peripherals stand beside it and not below it, so their extra
	// reset can come only through the chain.
	c.m.cpu().reset_alone();
	EXPECT_EQ(c.a.resets, a_before + 1);
	EXPECT_EQ(c.b.resets, b_before + 1);
}

TEST(Z80Daisy, ListsTheChainVerbosely)
{
	// The capture has to exist before the machine does, because the chain is listed while the
	// machine is being built.
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	chain_machine cm;
	EXPECT_THAT(capture.text(OSD_OUTPUT_CHANNEL_VERBOSE), testing::HasSubstr("\nDaisy chain = :a -> :b\n"));
}

TEST(Z80Daisy, ConfigurationErrors)
{
	static const z80_daisy_config missing[] = { { "nowhere" }, { nullptr } };
	static const z80_daisy_config not_a_participant[] = { { "plain" }, { nullptr } };
	struct error_case
	{
		const z80_daisy_config *list;
		const char *message;
	};
	error_case const cases[] =
	{
		{ missing, "Unable to locate device 'nowhere'\n" },
		{ not_a_participant, "Device 'plain' does not implement the z80daisy interface!\n" },
	};
	for (const error_case &c : cases)
	{
		machine_setup setup;
		setup.configure = [&c] (machine_config &config, z80_device &cpu)
		{
			// The device exists in both cases, so the second error is about its missing interface
			// and not about an unknown tag.
			config.device_add<plain_device>("plain", PLAIN, 0);
			cpu.set_daisy_config(c.list);
		};
		try
		{
			// The chain is resolved during construction, so a bad list must throw here; getting
			// past this line is the failure.
			z80_machine m(setup);
			ADD_FAILURE() << "started with " << c.message;
		}
		catch (const emu_fatalerror &error)
		{
			EXPECT_STREQ(error.what(), c.message);
		}
	}
}


TEST(Nsc800, RestartsInPriorityGatedLikeInt)
{
	struct restart_case
	{
		const char *name;
		std::vector<int> lines;
		u16 target;
	};
	restart_case const cases[] =
	{
		{ "RSTA", { NSC800_LINE_RSTA }, 0x003c },
		{ "RSTB", { NSC800_LINE_RSTB }, 0x0034 },
		{ "RSTC", { NSC800_LINE_RSTC }, 0x002c },
		{ "RSTA over RSTB", { NSC800_LINE_RSTB, NSC800_LINE_RSTA }, 0x003c },
		{ "RSTB over RSTC and INT", { NSC800_LINE_RSTC, 0, NSC800_LINE_RSTB }, 0x0034 },
	};
	for (const restart_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		machine_setup setup;
		setup.nsc800 = true;
		nsc800_machine m(setup);
		auto &cpu = m.cpu();
		cpu.PC.w.l = 0x0100;
		cpu.SP.w.l = 0xf000;
		// IM 2 shows that a restart goes to its fixed address without looking at a vector table.
		cpu.m_im = 2;
		for (int const line : c.lines)
			cpu.set_input(line, LINE_ASSERT);
		// The lines are already up, but with IFF1 clear the NOP at 0x0100 runs instead. That makes
		// 0x0101 the address the restart pushes later.
		cpu.run(1);
		EXPECT_EQ(cpu.PC.w.l, 0x0101) << "nothing while IFF1 is clear";
		cpu.m_iff1 = cpu.m_iff2 = 1;
		// A restart costs 13 cycles, as IM 1 does, and the 4 are the NOP at the target.
		EXPECT_EQ(1 - cpu.run(1), 13 + 4);
		EXPECT_EQ(cpu.PC.w.l, c.target + 1);
		EXPECT_EQ(m.ram()[0xeffe] | (m.ram()[0xefff] << 8), 0x0101);
		EXPECT_EQ(cpu.m_iff1, 0);
	}
}

TEST(Nsc800, AssertedRestartBlocksIntAndResetClearsIt)
{
	machine_setup setup;
	setup.nsc800 = true;
	nsc800_machine m(setup);
	auto &cpu = m.cpu();
	cpu.PC.w.l = 0x0100;
	cpu.SP.w.l = 0xf000;
	cpu.m_im = 1;
	cpu.set_input(0, LINE_ASSERT);
	cpu.set_input(NSC800_LINE_RSTC, LINE_ASSERT);
	cpu.run(1);
	EXPECT_EQ(cpu.PC.w.l, 0x0101) << "INT is not looked at while a restart line is up";

	// Reset drops the latched restart but not the INT level, which nobody lowers. PC and the
	// flip-flops have to be set again afterwards.
	m.mini().reset();
	EXPECT_EQ(cpu.m_nsc800_irq_state[NSC800_LINE_RSTC], 0);
	cpu.PC.w.l = 0x0100;
	cpu.m_iff1 = cpu.m_iff2 = 1;
	cpu.run(1);
	// A restart still latched would have led to 0x002c and left PC at 0x002d.
	EXPECT_EQ(cpu.PC.w.l, 0x0039) << "INT, still asserted, after the reset cleared RSTC";
}

} // anonymous namespace
