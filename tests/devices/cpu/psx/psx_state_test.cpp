// Save states of the CPU with its peripherals: a state with a value its
// device cannot take fails to load, naming the entry, and changes nothing;
// a state taken while a program keeps every peripheral busy runs on exactly
// as the machine it came from, loaded back into it or into a new one.
#include "psx_state_test_support.h"
#include "psx_zn_test_support.h"
#include "psxcpu_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using psx_test::close_registration;
using psx_test::first_difference;
using psx_test::load_state;
using psx_test::saved_value;
using psx_test::set_value;
using psx_test::take_state;
using psx_test::with_value;
using psx_test::zn1_machine;
using psx_test::zn1_setup;

zn1_setup busy_setup()
{
	zn1_setup setup;
	setup.rom = psx_test::program_bytes("busy");
	setup.sio0_loopback = true;
	return setup;
}

std::unique_ptr<zn1_machine> busy_machine()
{
	auto m = std::make_unique<zn1_machine>(busy_setup());
	close_registration(m->machine());
	return m;
}

struct bad_value
{
	const char *entry;
	u32 element;
	s64 value;
	const char *range;
};

// One value per class of fault, each the first past an end of its range.
const bad_value BAD_VALUES[] = {
	{ "cxd8530cq/:maincpu/0/m_delayr", 0, 34, "0 to 33" },
	{ "cxd8530cq/:maincpu/0/m_input.m_event_count", 0, 33, "0 to 32" },
	{ "cxd8530cq/:maincpu/0/m_input.m_event_count", 66, -1, "0 to 32" },
	{ "psxmdec/:maincpu:mdec/0/p_n_cos", 5, 32768, "-32768 to 32767" },
	{ "psxmdec/:maincpu:mdec/0/p_n_cos", 63, -32769, "-32768 to 32767" },
	{ "psxmdec/:maincpu:mdec/0/p_n_quantize_y", 3, 256, "0 to 255" },
	{ "psxmdec/:maincpu:mdec/0/p_n_quantize_uv", 63, -1, "0 to 255" },
	{ "psxmdec/:maincpu:mdec/0/p_n_unpacked", 383, 256, "-256 to 255" },
	{ "psxmdec/:maincpu:mdec/0/p_n_unpacked", 0, -257, "-256 to 255" },
	{ "psxmdec/:maincpu:mdec/0/n_decoded", 0, 193, "0 to 192" },
	{ "psxmdec/:maincpu:mdec/0/n_offset", 0, 769, "0 to 768" },
	{ "psxdma/:maincpu:dma/0/dma->b_running", 6, 2, "0 to 1" },
	{ "psxsio0/:maincpu:sio0/0/m_tx_bits", 0, 9, "0 to 8" },
	{ "psxsio0/:maincpu:sio0/0/m_rx_bits", 0, 9, "0 to 8" },
	{ "psxsio1/:maincpu:sio1/0/m_baud", 0, 0x10000, "0 to 65535" },
	{ "psxsio0/:maincpu:sio0/0/m_rxd", 0, 2, "0 to 1" },
	{ "psxsio1/:maincpu:sio1/0/m_rxd", 0, -1, "0 to 1" },
};

TEST(PsxState, OutOfRangeValuesFailNamingTheEntryAndChangeNothing)
{
	std::unique_ptr<zn1_machine> m = busy_machine();
	m->mini().advance(attotime::from_msec(3));
	save_manager &save = m->machine().save();
	const std::vector<u8> good = take_state(m->machine());
	for (const bad_value &c : BAD_VALUES)
	{
		SCOPED_TRACE(std::string(c.entry) + "[" + std::to_string(c.element) + "] = " + std::to_string(c.value));
		const std::vector<u8> bad = with_value(good, save, c.entry, c.element, c.value);
		// the machine has moved on, so that a partial load would show
		m->mini().advance(attotime::from_usec(300));
		const std::vector<u8> before = take_state(m->machine());

		EXPECT_EQ(STATERR_READ_ERROR, load_state(m->machine(), bad));
		EXPECT_EQ(std::string("Save state entry ") + c.entry + " holds a value outside " + c.range, save.last_error());
		EXPECT_EQ("", first_difference(save, before, take_state(m->machine())));
	}
	EXPECT_EQ(STATERR_NONE, load_state(m->machine(), good));
}

// The decoder's delivery at the end of its output and its tables at the
// ends of their ranges: the post-load work and the program's transfers after
// it stay inside the arrays and within 32 bits.
TEST(PsxState, DecoderValuesAtTheEndsOfTheirRangesRunSafely)
{
	std::unique_ptr<zn1_machine> m = busy_machine();
	m->mini().advance(attotime::from_msec(3));
	save_manager &save = m->machine().save();
	std::vector<u8> state = take_state(m->machine());
	const std::string mdec = "psxmdec/:maincpu:mdec/0/";
	set_value(state, save, mdec + "n_offset", 0, 768);
	set_value(state, save, mdec + "n_decoded", 0, 192);
	for (u32 k = 0; k < 64; k++)
	{
		set_value(state, save, mdec + "p_n_cos", k, (k & 1) ? -32768 : 32767);
		set_value(state, save, mdec + "p_n_quantize_y", k, 255);
		set_value(state, save, mdec + "p_n_quantize_uv", k, 255);
	}
	for (u32 k = 0; k < 6 * 64; k++)
		set_value(state, save, mdec + "p_n_unpacked", k, (k & 1) ? -256 : 255);

	ASSERT_EQ(STATERR_NONE, load_state(m->machine(), state));
	psxmdec_device &decoder = *m->cpu().subdevice<psxmdec_device>("mdec");
	EXPECT_EQ(0U, saved_value(decoder, "n_decoded")) << "nothing is left past the output's end";
	const u64 reads = m->cpu().state_int(psxcpu_device::PSXCPU_R0 + 20);
	m->mini().advance(attotime::from_msec(5));
	EXPECT_GT(m->cpu().state_int(psxcpu_device::PSXCPU_R0 + 20), reads) << "the decoder's reads go on";
}

// What the test steps the machine to before it takes the state.
struct busy_moment
{
	bool load_pending;
	bool dma_waiting;
	bool mdec_mid_macroblock;
	bool sio_shifting;
	bool all() const { return load_pending && dma_waiting && mdec_mid_macroblock && sio_shifting; }
};

busy_moment moment_of(zn1_machine &m)
{
	psxcpu_device &cpu = m.cpu();
	const u32 delayr = u32(cpu.state_int(psxcpu_device::PSXCPU_DELAYR));
	busy_moment moment{};
	moment.load_pending = delayr >= 1 && delayr <= 31;
	moment.dma_waiting = (m.program().read_dword(0x1f801098) & 0x01000000) != 0;
	moment.mdec_mid_macroblock = saved_value(*cpu.subdevice("mdec"), "n_decoded") != 0;
	moment.sio_shifting = saved_value(*cpu.subdevice("sio0"), "m_tx_bits") != 0;
	return moment;
}

TEST(PsxState, ABusyMachineRunsOnExactlyFromItsState)
{
	std::unique_ptr<zn1_machine> a = busy_machine();
	a->mini().advance(attotime::from_msec(5));
	// a few cycles at a time, so that the slice ends inside the polling loop
	for (int step = 0; step < 20000 && !moment_of(*a).all(); step++)
		a->mini().advance(attotime::from_nsec(150));
	const busy_moment moment = moment_of(*a);
	ASSERT_TRUE(moment.all()) << moment.load_pending << moment.dma_waiting << moment.mdec_mid_macroblock << moment.sio_shifting;
	EXPECT_GT(a->ram_word(0x1000 + 0x04), 0U) << "counter 2 has interrupted";
	EXPECT_GT(a->ram_word(0x1000 + 0x08), 0U) << "bytes have gone round the serial port";

	save_manager &save = a->machine().save();
	const std::vector<u8> state = take_state(a->machine());
	const attotime run_on = attotime::from_msec(20);
	a->mini().advance(run_on);
	const std::vector<u8> straight = take_state(a->machine());
	ASSERT_NE("", first_difference(save, state, straight)) << "the machine moved on";

	ASSERT_EQ(STATERR_NONE, load_state(a->machine(), state));
	// the controller drives its line again on a load, a change applied at once
	a->mini().advance(attotime::zero);
	EXPECT_EQ("", first_difference(save, state, take_state(a->machine()))) << "loaded as saved";
	a->mini().advance(run_on);
	EXPECT_EQ("", first_difference(save, straight, take_state(a->machine()))) << "loaded back into the same machine";

	std::unique_ptr<zn1_machine> b = busy_machine();
	ASSERT_EQ(STATERR_NONE, load_state(b->machine(), state));
	b->mini().advance(run_on);
	EXPECT_EQ("", first_difference(save, straight, take_state(b->machine()))) << "loaded into a new machine";
}

} // anonymous namespace
