// The serial ports with a probe on every output line: bit periods, the
// status and control bits, DSR, and a loopback of the first port's data
// output into its receive line.
#include "cpu/psx/psxperiph.h"
#include "cpu/psx/sio.h"

#include "psx_periph_test_support.h"
#include "psx_state_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using emu_test::mini_machine;
using psx_test::PSX_LINE_PROBE;
using psx_test::line_event;
using psx_test::line_probe_device;

// These numbers match line0 to line3 as the fixture binds them, so probe[n]->of(TXD) picks out the
// events of the data output. Change them together with the bindings.
constexpr int IRQ = 0, SCK = 1, TXD = 2, DTR = 3;

constexpr u32 STATUS_RX_RDY = 0x002;
constexpr u32 STATUS_OVERRUN = 0x010;
constexpr u32 STATUS_DSR = 0x080;
constexpr u32 STATUS_IRQ = 0x200;

class SioFixture : public ::testing::Test
{
protected:
	mini_machine m{ [] (machine_config &config, device_t &)
	{
		config.device_add("probe0", PSX_LINE_PROBE, 0);
		config.device_add("probe1", PSX_LINE_PROBE, 0);
		const char *const probes[2] = { ":probe0", ":probe1" };
		for (int n = 0; n < 2; n++)
		{
			psxsio_device &port = config.device_add<psxsio_device>(n ? "sio1" : "sio0", n ? PSX_SIO1 : PSX_SIO0, 0);
			port.irq_handler().set(probes[n], FUNC(line_probe_device::line0));
			port.sck_handler().set(probes[n], FUNC(line_probe_device::line1));
			port.txd_handler().set(probes[n], FUNC(line_probe_device::line2));
			port.dtr_handler().set(probes[n], FUNC(line_probe_device::line3));
		}
	} };
	psxsio_device *sio[2] = { nullptr, nullptr };
	line_probe_device *probe[2] = { nullptr, nullptr };
	attotime t0;

	void SetUp() override
	{
		m.enable_logging();
		m.start();
		m.reset();
		emu_test::disarm_timers(m.machine());
		sio[0] = &m.device<psxsio_device>("sio0");
		sio[1] = &m.device<psxsio_device>("sio1");
		probe[0] = &m.device<line_probe_device>("probe0");
		probe[1] = &m.device<line_probe_device>("probe1");
	}

	address_space &space() { return m.machine().dummy_space(); }
	// Offsets count 32-bit words, and mem_mask picks the half: control sits in the high half of
	// word 2 and the baud reload in the high half of word 3, so 0xffff0000 reaches either without
	// touching its neighbour.
	u32 reg(int port, offs_t offset, u32 mem_mask = ~0U) { return sio[port]->read(space(), offset, mem_mask); }
	void set(int port, offs_t offset, u32 data, u32 mem_mask = ~0U) { sio[port]->write(space(), offset, data, mem_mask); }
	// mode in the low half of word 2, control in the high half
	void configure(int port, u32 mode, u32 control, u32 baud = 0x88)
	{
		set(port, 3, baud << 16, 0xffff0000);
		set(port, 2, (control << 16) | mode);
	}
	// t0 is taken right after the byte is written, with no time advanced between, so bit k is
	// expected at t0 plus k + 1 periods.
	void send(int port, u8 byte)
	{
		set(port, 0, byte);
		t0 = m.machine().time();
	}
	void ticks(u32 count) { m.advance(psx_ticks(count)); }
	bool logged(const std::string &text) const
	{
		for (const std::string &line : m.log())
			if (line.find(text) != std::string::npos)
				return true;
		return false;
	}
};

TEST_F(SioFixture, BitPeriodsFollowThePrescalerAndReload)
{
	struct row { u32 mode; u32 period; };
	// configure() leaves the reload at 0x88, which is 136. Mode 1 multiplies it by 1 and mode 2 by
	// 16, giving 136 and 2176 ticks a bit.
	for (const row &r : { row{ 0x0001, 136 }, row{ 0x0002, 2176 } })
	{
		probe[0]->clear();
		configure(0, r.mode, 0x0401);
		send(0, 0x5a);
		// One tick beyond the eighth period, so that the last bit and the interrupt are inside the
		// window.
		ticks(8 * r.period + 1);
		const std::vector<line_event> bits = probe[0]->of(TXD);
		ASSERT_EQ(8U, bits.size()) << "mode " << r.mode;
		for (u32 k = 0; k < 8; k++)
		{
			EXPECT_EQ(t0 + psx_ticks((k + 1) * r.period), bits[k].when) << "bit " << k;
			// 0x5a is 01011010, so the line should carry 0, 1, 0, 1, 1, 0, 1, 0.
			EXPECT_EQ(int((0x5a >> k) & 1), bits[k].state) << "least significant bit first";
		}
		const std::vector<line_event> irqs = probe[0]->of(IRQ);
		ASSERT_EQ(1U, irqs.size());
		EXPECT_EQ(t0 + psx_ticks(8 * r.period), irqs[0].when);
		EXPECT_EQ(16U, probe[0]->of(SCK).size()) << "a falling and a rising edge per bit";
		set(0, 2, 0x0010 << 16, 0xffff0000);
	}
}

TEST_F(SioFixture, ByteWaitsForTransmitEnable)
{
	configure(0, 0x0001, 0x0000);
	send(0, 0xff);
	// 458 ticks go by with transmission disabled, three periods and 50 ticks of the fourth. After
	// the enable another 100 ticks reach 558, which takes in the boundary at 544 where the first
	// bit is due. A timer restarted by the enable would not send until 594.
	ticks(136 * 3 + 50);
	EXPECT_TRUE(probe[0]->of(TXD).empty());
	set(0, 2, (0x0001 << 16) | 0x0001);
	ticks(100);
	const std::vector<line_event> bits = probe[0]->of(TXD);
	ASSERT_EQ(1U, bits.size()) << "the timer kept its period while it waited";
	EXPECT_EQ(t0 + psx_ticks(136 * 4), bits[0].when);
}

TEST_F(SioFixture, LoopbackReceivesEachByteEightPeriodsLater)
{
	probe[0]->on_event = [this] (int line, int state) {
		if (line == TXD)
			sio[0]->write_rxd(state);
	};
	configure(0, 0x0001, 0x0801);
	for (u8 byte : { u8(0xa5), u8(0x01), u8(0x80) })
	{
		probe[0]->clear();
		send(0, byte);
		// At 1087 ticks the eighth bit is still one tick away, so the ready flag has to be clear;
		// the single tick that follows completes the byte.
		ticks(136 * 8 - 1);
		EXPECT_EQ(0U, reg(0, 1) & STATUS_RX_RDY);
		ticks(1);
		EXPECT_EQ(STATUS_RX_RDY | STATUS_IRQ, reg(0, 1) & (STATUS_RX_RDY | STATUS_IRQ));
		ASSERT_EQ(1U, probe[0]->of(IRQ).size());
		EXPECT_EQ(t0 + psx_ticks(136 * 8), probe[0]->of(IRQ)[0].when);
		EXPECT_EQ(u32(byte), reg(0, 0));
		EXPECT_EQ(0xffU, reg(0, 0)) << "a second read";
		set(0, 2, ((0x0801 | 0x0010) << 16) | 0x0001);
	}
}

TEST_F(SioFixture, OverrunKeepsTheFirstByte)
{
	// The receive line is held low for the first byte and high for the second. The bytes would
	// read 0x00 and 0xff, so the final read of 0 tells which one was kept. Nothing is read in
	// between, which is what makes the second an overrun.
	sio[0]->write_rxd(0);
	configure(0, 0x0001, 0x0001);
	send(0, 0);
	ticks(136 * 8);
	sio[0]->write_rxd(1);
	send(0, 0);
	ticks(136 * 8);
	EXPECT_EQ(STATUS_RX_RDY | STATUS_OVERRUN, reg(0, 1) & (STATUS_RX_RDY | STATUS_OVERRUN));
	EXPECT_EQ(0U, reg(0, 0));
}

TEST_F(SioFixture, TheSecondPortOnlySends)
{
	// The control value is the one that gives the first port a receive interrupt in the loopback
	// test. Here the eight data bits go out with no clock edges and no interrupt.
	configure(1, 0x0001, 0x0801);
	send(1, 0x33);
	ticks(136 * 10);
	EXPECT_EQ(8U, probe[1]->of(TXD).size());
	EXPECT_TRUE(probe[1]->of(SCK).empty());
	EXPECT_TRUE(probe[1]->of(IRQ).empty());
	EXPECT_EQ(0U, reg(1, 0));
	EXPECT_EQ(0xffU, reg(1, 0));
}

TEST_F(SioFixture, DsrFallingTwiceRaisesOneInterrupt)
{
	configure(0, 0x0001, 0x1000);
	sio[0]->write_dsr(0);
	// The line is already low, so this call is no falling edge. A further interrupt needs the line
	// raised first, as done below.
	sio[0]->write_dsr(0);
	EXPECT_EQ(1U, probe[0]->of(IRQ).size());
	EXPECT_EQ(STATUS_DSR | STATUS_IRQ, reg(0, 1) & (STATUS_DSR | STATUS_IRQ));
	sio[0]->write_dsr(1);
	EXPECT_EQ(0U, reg(0, 1) & STATUS_DSR);
	sio[0]->write_dsr(0);
	EXPECT_EQ(2U, probe[0]->of(IRQ).size());
}

TEST_F(SioFixture, ResetAndAcknowledgeControls)
{
	sio[0]->write_rxd(1);
	configure(0, 0x0001, 0x1000);
	sio[0]->write_dsr(0);
	send(0, 0);
	probe[0]->clear();

	set(0, 2, 0x0040 << 16, 0xffff0000);
	// The mask covers bits 0, 1, 2, 4 and 9. After the reset bits 0 and 2 remain, while receive
	// ready, overrun and the interrupt flag are clear.
	EXPECT_EQ(0x005U, reg(0, 1) & 0x217);
	const std::vector<line_event> dtr = probe[0]->of(DTR);
	ASSERT_EQ(3U, dtr.size());
	EXPECT_EQ(0, dtr[0].state);
	EXPECT_EQ(1, dtr[1].state);
	EXPECT_EQ(1, dtr[2].state) << "DTR follows bit 13";
	EXPECT_EQ(1, probe[0]->last(TXD));
	EXPECT_EQ(0, probe[0]->last(IRQ));
	EXPECT_EQ(0x0040U, reg(0, 2) >> 16);

	// DSR was left low above; raising it makes the next write_dsr(0) a falling edge that can set
	// the interrupt flag again.
	sio[0]->write_dsr(1);
	set(0, 2, 0x1000 << 16, 0xffff0000);
	sio[0]->write_dsr(0);
	EXPECT_NE(0U, reg(0, 1) & STATUS_IRQ);
	set(0, 2, 0x3010 << 16, 0xffff0000);
	EXPECT_EQ(0U, reg(0, 1) & STATUS_IRQ);
	EXPECT_EQ(0x3000U, reg(0, 2) >> 16) << "the acknowledge bit is not stored";
	EXPECT_EQ(0, probe[0]->last(DTR));
	EXPECT_EQ(0x0001U, reg(0, 2) & 0xffff) << "a high-half write leaves the mode";
}

TEST_F(SioFixture, InvalidRatesAndIgnoredWordsAreLogged)
{
	// Mode 0 selects a multiplier of 0. The period would be 0 x 136, so no bit is sent and the
	// rate is logged instead.
	configure(0, 0x0000, 0x0001);
	send(0, 1);
	ticks(100000);
	EXPECT_TRUE(probe[0]->of(TXD).empty());
	EXPECT_TRUE(logged("sio_timer_adjust( :sio0 ) invalid baud rate ( 0 x 136 )\n"));

	set(0, 1, 0x12345678);
	EXPECT_TRUE(logged("psx_sio_w( 00000001, 12345678, ffffffff )\n"));
	reg(0, 1);
	EXPECT_TRUE(logged("psx_sio_r( 00000001, ffffffff ) 00000000\n"));
	EXPECT_EQ(0x00880000U, reg(0, 3, 0xffff0000));
}

// A byte saved part of the way through a bit period goes on from the state
// with the same bit times, sent and looped back.
TEST_F(SioFixture, AStateLoadKeepsThePhaseOfTheBits)
{
	psx_test::close_registration(m.machine());
	probe[0]->on_event = [this] (int line, int state) {
		if (line == TXD)
			sio[0]->write_rxd(state);
	};
	configure(0, 0x0001, 0x0c01);
	send(0, 0xa5);
	// Three bits have left at 136, 272 and 408 ticks, and 50 ticks of the fourth period are used.
	// The five still to come are due from 544 to 1088; run_on() goes on to 1274 and covers them.
	ticks(136 * 3 + 50);
	const std::vector<u8> state = psx_test::take_state(m.machine());

	auto run_on = [this] {
		probe[0]->clear();
		ticks(136 * 6);
		return probe[0]->events;
	};
	const std::vector<line_event> straight = run_on();
	// Read before the load, since the loaded state takes the port back to the middle of the byte
	// and the second run has to receive it anew.
	const u32 received = reg(0, 0);
	ASSERT_EQ(STATERR_NONE, psx_test::load_state(m.machine(), state));
	const std::vector<line_event> loaded = run_on();

	ASSERT_EQ(straight.size(), loaded.size());
	for (std::size_t k = 0; k < straight.size(); k++)
	{
		EXPECT_EQ(straight[k].line, loaded[k].line) << k;
		EXPECT_EQ(straight[k].state, loaded[k].state) << k;
		EXPECT_EQ(straight[k].when, loaded[k].when) << k;
	}
	EXPECT_EQ(0xa5U, received);
	EXPECT_EQ(0xa5U, reg(0, 0));
}

} // anonymous namespace
