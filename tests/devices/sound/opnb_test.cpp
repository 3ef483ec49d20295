// The YM2610/YM2610B chip level without a device: ports, status, ADPCM-A
// and the channels each type renders.
#include "emu_test_support.h"
#include "opn_test_support.h"
#include "sound/opnb.h"

#include <gtest/gtest.h>

#include <vector>

// A device that owns a YM2608 chip level, so that the chip's notices reach the log.
class opna_host_device : public device_t
{
public:
	opna_host_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	// Null until device_start() has run; the tests cast it to ym2610_state to look inside the
	// chip.
	void *chip = nullptr;

protected:
	void device_start() override
	{
		// Passing this device as the owner is what separates this host from opna_rig, which passes
		// null. The memory callbacks are stubs: reads give 0 and writes vanish. The output rate is
		// 8000000 / 144 = 55555 for the 8 MHz machine below.
		chip = opn::ym2608_init(this, int(clock()), int(clock() / 144), [](device_t *, u32) { return u8(0); },
				[](device_t *, u32) { return u8(0); }, [](device_t *, u32, u8) { }, nullptr, nullptr, nullptr);
	}
	void device_reset() override { opn::ym2608_reset_chip(chip); }
	void device_stop() override { opn::ym2608_shutdown(chip); }
};

DECLARE_DEVICE_TYPE(OPNA_HOST, opna_host_device)
DEFINE_DEVICE_TYPE(OPNA_HOST, opna_host_device, "opna_host", "YM2608 chip level host")

opna_host_device::opna_host_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, OPNA_HOST, tag, owner, clock)
{
}

namespace {

using namespace opn;

// A YM2610 with no device behind it. The captureless lambdas given to ym2610_init reach the ROM
// and the read log through the static self, so only the rig built last is served, and two must not
// render side by side.
struct opnb_rig
{
	void *chip = nullptr;
	ym2610_state *state = nullptr;
	// Every byte is the same, so a test can tell where the chip reads only from the addresses in
	// reads_a, not from the data. Addresses past 64 KB wrap around.
	std::vector<u8> rom_a = std::vector<u8>(0x10000, 0x17);
	// Filled by the first read callback alone; the second reads the same ROM without leaving a
	// trace here.
	std::vector<u32> reads_a;

	static opnb_rig *self;

	opnb_rig()
	{
		// Set before the init call, since the callbacks handed over there dereference it.
		self = this;
		chip = ym2610_init(nullptr, 8000000, 8000000 / 72,
				[](device_t *, u32 a) { self->reads_a.push_back(a); return self->rom_a[a % self->rom_a.size()]; },
				[](device_t *, u32 a) { return self->rom_a[a % self->rom_a.size()]; }, nullptr, nullptr, nullptr);
		state = static_cast<ym2610_state *>(chip);
		ym2610_reset_chip(chip);
	}
	~opnb_rig() { ym2610_shutdown(chip); }

	// Two port writes per register: the address on the bank's even port, then the data on the odd
	// port after it. Bank 1 thus uses ports 2 and 3.
	void write(int bank, int reg, int value)
	{
		ym2610_write(chip, bank * 2, u8(reg));
		ym2610_write(chip, bank * 2 + 1, u8(value));
	}

	void render(bool b, int samples, std::vector<s32> &left, std::vector<s32> &right)
	{
		// The buffers are sized before their data pointers are taken, as assign() may move the
		// storage.
		left.assign(std::size_t(samples), 0);
		right.assign(std::size_t(samples), 0);
		s32 *buffers[2] = { left.data(), right.data() };
		(b ? ym2610b_update_one : ym2610_update_one)(chip, buffers, samples);
	}

	void tone(int c)
	{
		opn_test::tone([this](int bank, int reg, int value) { write(bank, reg, value); }, c);
	}
};

opnb_rig *opnb_rig::self = nullptr;

TEST(OpnbAdpcmA, JediTableRowsAndGain)
{
	opnb_rig rig;
	// Rows hold 16 entries indexed by the ADPCM nibble, whose bit 3 is the sign. Magnitudes are
	// odd multiples of the first entry: in row 48, 194 * 3 = 582 and 194 * 15 = 2910.
	static const s32 row0[16] = { 2, 6, 10, 14, 18, 22, 26, 30, -2, -6, -10, -14, -18, -22, -26, -30 };
	static const s32 row48[8] = { 194, 582, 970, 1358, 1746, 2134, 2522, 2910 };
	for (int n = 0; n < 16; n++)
		EXPECT_EQ(jedi_table[n], row0[n]) << n;
	for (int n = 0; n < 8; n++)
	{
		EXPECT_EQ(jedi_table[48 * 16 + n], row48[n]) << n;
		EXPECT_EQ(jedi_table[48 * 16 + 8 + n], -row48[n]) << n;
	}
	// 65536 / 6 rounded down: with 16 fraction bits the channel takes one nibble about every six
	// output samples.
	EXPECT_EQ(rig.state->adpcm[0].step_rate, 10922u);

	// Both levels are stored inverted, as attenuation: total 0x3f and channel 0x1f (the low bits
	// of 0xdf) add up to 0, which gives multiplier 15 and shift 1.
	rig.write(1, 0x01, 0x3f);
	rig.write(1, 0x08, 0xdf);
	EXPECT_EQ(rig.state->adpcm[0].gain_mul, 15);
	EXPECT_EQ(rig.state->adpcm[0].gain_shift, 1);
	// With a nonzero accumulator, a zero output can't be put down to a silent sample.
	rig.state->adpcm[0].adpcm_acc = 1000;
	rig.write(1, 0x01, 0x00);   // 0x3f + 0: over 62
	EXPECT_EQ(rig.state->adpcm[0].gain_mul, 0);
	EXPECT_EQ(rig.state->adpcm[0].adpcm_out, 0);
	rig.write(1, 0x01, 0x01);   // 62: still sounds
	// Attenuation 62 is 7 * 8 + 6, so the multiplier is 15 - 6 = 9 and the shift 1 + 7 = 8.
	EXPECT_EQ(rig.state->adpcm[0].gain_mul, 9);
	EXPECT_EQ(rig.state->adpcm[0].gain_shift, 8);
}

TEST(OpnbAdpcmA, KeysEndAddressAndStatusMasks)
{
	opnb_rig rig;
	for (int c = 0; c < 6; c++)
	{
		rig.write(1, 0x08 + c, 0xdf);
		// Addresses count in blocks of 256 bytes, low byte here and high byte at 0x18. The end
		// block is inclusive, so start 1 and end 1 cover 0x100 to 0x1ff.
		rig.write(1, 0x10 + c, c + 1);   // start block c + 1
		rig.write(1, 0x18 + c, 0);
		rig.write(1, 0x20 + c, c + 1);   // one block long
		rig.write(1, 0x28 + c, 0);
	}
	rig.write(1, 0x00, 0x3f);
	for (ADPCM_CH const &ch : rig.state->adpcm)
		EXPECT_EQ(ch.flag, 1);
	// Bit 7 turns the same six channel bits from key-on into key-off.
	rig.write(1, 0x00, 0xbf);
	for (ADPCM_CH const &ch : rig.state->adpcm)
		EXPECT_EQ(ch.flag, 0);

	rig.reads_a.clear();
	rig.write(1, 0x00, 0x01);
	EXPECT_EQ(rig.state->adpcm[0].flag, 1);
	for (int c = 1; c < 6; c++)
		EXPECT_EQ(rig.state->adpcm[c].flag, 0) << c;
	std::vector<s32> l, r;
	// One block is 512 nibbles, about 3072 samples at six each, so 4000 samples run past the end
	// and the channel drops its own flag.
	rig.render(true, 4000, l, r);
	EXPECT_EQ(rig.state->adpcm[0].flag, 0);
	ASSERT_FALSE(rig.reads_a.empty());
	EXPECT_EQ(rig.reads_a.front(), 0x100u);
	EXPECT_EQ(rig.reads_a.back(), 0x1feu);   // the high nibble of 0x1ff ends it
	EXPECT_EQ(ym2610_read(rig.chip, 2), 0x01);

	// a flag-control 1 clears and masks; 0 unmasks
	rig.write(0, 0x1c, 0x01);
	EXPECT_EQ(ym2610_read(rig.chip, 2), 0x00);
	// The finished note has to be keyed again for another end to occur; under the mask that end
	// leaves no flag.
	rig.write(1, 0x00, 0x01);
	rig.render(true, 4000, l, r);
	EXPECT_EQ(ym2610_read(rig.chip, 2), 0x00);
	rig.write(0, 0x1c, 0x00);
	rig.write(1, 0x00, 0x01);
	rig.render(true, 4000, l, r);
	EXPECT_EQ(ym2610_read(rig.chip, 2), 0x01);
}

TEST(OpnbPorts, BanksIdentificationAndDeltaTControl)
{
	opnb_rig rig;
	ym2610_write(rig.chip, 0, 0xb1);   // bank 0 address, bank 1 data: dropped
	ym2610_write(rig.chip, 3, 0x07);
	EXPECT_EQ(rig.state->REGS[0x1b1], 0);
	EXPECT_EQ(rig.state->CH[1].algorithm, 0);
	ym2610_write(rig.chip, 2, 0xb1);
	ym2610_write(rig.chip, 1, 0x07);
	EXPECT_EQ(rig.state->CH[1].algorithm, 0);
	// The address latched through port 2 survives the refused write to port 1, so this data still
	// lands: register 0xb1 of bank 1 is channel index 3 + 1 = 4.
	ym2610_write(rig.chip, 3, 0x07);
	EXPECT_EQ(rig.state->CH[4].algorithm, 7);

	ym2610_write(rig.chip, 0, 0xff);
	EXPECT_EQ(ym2610_read(rig.chip, 1), 0x01);
	ym2610_write(rig.chip, 0, 0x10);
	EXPECT_EQ(ym2610_read(rig.chip, 1), 0x00);
	EXPECT_EQ(ym2610_read(rig.chip, 3), 0x00);

	rig.write(0, 0x10, 0x80);
	// Bit 5 is forced on whatever is written: 0x80 becomes 0xa0, and 0x00 becomes 0x20.
	EXPECT_EQ(rig.state->deltat.portstate, 0xa0);
	rig.write(0, 0x10, 0x00);
	EXPECT_EQ(rig.state->deltat.portstate, 0x20);
}

TEST(OpnbRender, Ym2610SoundsOnlyItsFourChannels)
{
	for (int c = 0; c < 6; c++)
	{
		for (bool b : { false, true })
		{
			opnb_rig rig;
			rig.tone(c);
			std::vector<s32> l, r;
			rig.render(b, 2000, l, r);
			bool const heard = std::any_of(l.begin(), l.end(), [](s32 v) { return v != 0; });
			// The YM2610 leaves out the first channel of each bank, indexes 0 and 3; the YM2610B
			// plays all six.
			bool const expected = b || (c != 0 && c != 3);
			EXPECT_EQ(heard, expected) << "channel index " << c << (b ? " on the YM2610B" : " on the YM2610");
			// tone() switches both sides on, so the outputs match sample for sample, silence
			// included.
			EXPECT_EQ(l, r);
		}
	}
}

// The YM2608 counterpart of opnb_rig, with the same single-instance rule for self. Its state is
// also a ym2610_state, and its output rate is clock / 144.
struct opna_rig
{
	void *chip = nullptr;
	ym2610_state *state = nullptr;
	std::vector<u8> rhythm = std::vector<u8>(0x2000, 0x35);

	static opna_rig *self;

	opna_rig()
	{
		self = this;
		chip = ym2608_init(nullptr, 8000000, 8000000 / 144,
				[](device_t *, u32 a) { return self->rhythm[a % self->rhythm.size()]; },
				[](device_t *, u32) { return u8(0x42); }, [](device_t *, u32, u8) { }, nullptr, nullptr, nullptr);
		state = static_cast<ym2610_state *>(chip);
		ym2608_reset_chip(chip);
	}
	~opna_rig() { ym2608_shutdown(chip); }

	void write(int bank, int reg, int value)
	{
		ym2608_write(chip, bank * 2, u8(reg));
		ym2608_write(chip, bank * 2 + 1, u8(value));
	}
};

opna_rig *opna_rig::self = nullptr;

TEST(Ym2608Chip, PortsModesRhythmAndFlags)
{
	opna_rig rig;
	EXPECT_EQ(rig.state->OPN.ST.timer_prescaler, 144);
	ym2608_write(rig.chip, 0, 0xb1);   // bank 0 address, bank 1 data: dropped
	ym2608_write(rig.chip, 3, 0x07);
	EXPECT_EQ(rig.state->CH[4].algorithm, 0);
	ym2608_write(rig.chip, 0, 0xff);
	EXPECT_EQ(ym2608_read(rig.chip, 1), 0x01);

	// three-channel mode after reset: bit 2 keys channel 1-3
	rig.write(0, 0x28, 0x14);
	EXPECT_EQ(rig.state->CH[0].SLOT[0].key_on, 1u);
	EXPECT_EQ(rig.state->CH[3].SLOT[0].key_on, 0u);
	// Bit 7 opens channels 4-6. The same 0x14 keys operator 1 again, but its channel field 4 now
	// means index 3 instead of falling back to 0.
	rig.write(0, 0x29, 0x80);
	rig.write(0, 0x28, 0x14);
	EXPECT_EQ(rig.state->CH[3].SLOT[0].key_on, 1u);

	// rhythm: levels, start and stop
	rig.write(0, 0x11, 0x3f);
	rig.write(0, 0x18, 0xdf);
	EXPECT_EQ(rig.state->adpcm[0].gain_mul, 15);
	EXPECT_EQ(rig.state->adpcm[0].gain_shift, 1);
	rig.write(0, 0x10, 0x21);
	EXPECT_EQ(rig.state->adpcm[0].flag, 1);
	EXPECT_EQ(rig.state->adpcm[5].flag, 1);
	// now_addr counts nibbles, hence twice the byte address 0x1f80.
	EXPECT_EQ(rig.state->adpcm[5].now_addr, 0x1f80u * 2);
	EXPECT_EQ(rig.state->adpcm[5].step_rate, rig.state->adpcm[0].step_rate);
	std::vector<s32> l(100), r(100);
	s32 *buffers[2] = { l.data(), r.data() };
	ym2608_update_one(rig.chip, buffers, 100);
	EXPECT_TRUE(std::any_of(l.begin(), l.end(), [](s32 v) { return v != 0; }));
	// Bit 7 stops only the sounds whose bits are set. The 100 samples rendered before must be too
	// few for the sixth sound to end by itself, or its flag would be 0 here.
	rig.write(0, 0x10, 0x81);
	EXPECT_EQ(rig.state->adpcm[0].flag, 0);
	EXPECT_EQ(rig.state->adpcm[5].flag, 1);

	// port 2: flags under the mask, bit 5 while the DELTA-T plays
	status_raise(&rig.state->OPN.ST, 0x04);
	EXPECT_EQ(ym2608_read(rig.chip, 2) & 0x04, 0);   // masked by the reset's 0x1c
	EXPECT_EQ(ym2608_read(rig.chip, 0) & 0x04, 0);
	// Opening the mask shows the flag raised earlier, without a second status_raise.
	rig.write(1, 0x10, 0x00);
	EXPECT_EQ(ym2608_read(rig.chip, 2) & 0x04, 0x04);
	rig.write(1, 0x00, 0xa0);
	EXPECT_EQ(ym2608_read(rig.chip, 2) & 0x20, 0x20);

	ym2608_write(rig.chip, 2, 0x0f);
	EXPECT_EQ(ym2608_read(rig.chip, 3), 0x80);
}

// The two functions the chip level leaves out: a DAC data write is noted and
// goes nowhere (not to the DELTA-T's register 14), an A/D read is noted and
// reads 0x80.
TEST(Ym2608Chip, DacAndAdConverterNotices)
{
	emu_test::mini_machine machine([] (machine_config &config, device_t &) { config.device_add("opna", OPNA_HOST, 8000000); });
	machine.enable_logging();
	machine.start();
	machine.reset();
	// Fetched after start(), because device_start() creates the chip.
	void *const chip = machine.device<opna_host_device>("opna").chip;
	auto *const F2608 = static_cast<ym2610_state *>(chip);
	// Counts the log lines holding the text at the moment of the call, so later calls include
	// earlier notices.
	auto logged = [&machine](std::string const &text) {
		auto const &log = machine.log();
		return std::count_if(log.begin(), log.end(), [&text](std::string const &line) { return line.find(text) != std::string::npos; });
	};

	ym2608_write(chip, 2, 0x0e);
	ym2608_write(chip, 3, 0x5a);
	EXPECT_EQ(logged("YM2608: write to DAC data (unimplemented) value=5a\n"), 1);
	// The value is still kept in the register file, although no sound unit receives it.
	EXPECT_EQ(F2608->REGS[0x10e], 0x5a);
	EXPECT_EQ(F2608->deltat.regs[14], 0);

	ym2608_write(chip, 2, 0x0f);
	EXPECT_EQ(ym2608_read(chip, 3), 0x80);
	EXPECT_EQ(ym2608_read(chip, 3), 0x80);
	EXPECT_EQ(logged("YM2608 A/D conversion is accessed but not implemented !\n"), 2);
	// neighbours of the two addresses say nothing
	ym2608_write(chip, 2, 0x0d);
	ym2608_write(chip, 3, 0x12);
	ym2608_write(chip, 2, 0x0c);
	EXPECT_EQ(ym2608_read(chip, 3), 0);
	EXPECT_EQ(F2608->deltat.regs[13], 0x12);
	// One DAC notice plus two A/D notices; the short search text would also catch an unexpected
	// one from the neighbours.
	EXPECT_EQ(logged("YM2608"), 3);
}

TEST(Ym2203Chip, BusyAfterDataWritesAndTheSum)
{
	void *const chip = ym2203_init(nullptr, 4000000, 4000000 / 72, nullptr, nullptr, nullptr);
	ym2203_reset_chip(chip);
	auto *const F2203 = static_cast<ym2203_state *>(chip);
	EXPECT_EQ(F2203->OPN.ST.timer_prescaler, 72);
	// The address write alone switches the prescaler; no data write follows.
	ym2203_write(chip, 0, 0x2f);
	EXPECT_EQ(F2203->OPN.ST.timer_prescaler, 24);
	// The bank can be ignored because channel index 2 lies in bank 0.
	opn_test::tone([chip](int, int reg, int value) { ym2203_write(chip, 0, u8(reg)); ym2203_write(chip, 1, u8(value)); }, 2);
	std::vector<s32> out(2000);
	ym2203_update_one(chip, out.data(), 2000);
	EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](s32 v) { return v != 0; }));
	EXPECT_EQ(F2203->OPN.lfo_am, 0u);
	ym2203_shutdown(chip);
}

} // namespace
