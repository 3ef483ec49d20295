// The Zoom sound board in a machine of its own: the host registers, the DSP
// control port and the shared RAM, then the board's test program running on
// its MN10200 with the DSP and the ZSG-2 behind it.
#include "audio/taito_zm.h"

#include "../../devices/sound/sound_test_reader.h"

#include "emu_test_support.h"
#include "machine/machine.h"
#include "named_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using emu_test::mini_machine;

constexpr u32 PROGRAM_BYTES = 0x80000;
constexpr u32 SAMPLE_WORDS = 0x4000;
// where the board program finds the DSP image, as an offset into its ROM
constexpr u32 DSP_IMAGE_OFFSET = 0x10000;
// the square wave the program plays: blocks 0x100-0x107 high, 0x108-0x10f low
constexpr u32 WAVE_BLOCK = 0x100;
// a stream holds its output gains in steps of 1/256
constexpr float GAIN_STEP = 1.0f / 256;

std::vector<u8> program_image(const char *name)
{
	const std::string path = std::string(ZN_SOUND_PROGRAM_DIR) + "/" + name;
	std::ifstream file(path, std::ios::binary);
	if (!file)
		throw std::runtime_error("cannot open " + path);
	return std::vector<u8>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// four samples of one value, shift 0: s0-s2 in bits 8-14, 16-22, 24-30, s3 split
u32 flat_block(int s)
{
	const u32 v = u32(s) & 0x7f;
	return (v & 0x0f) | (v << 8) | ((v & 0x40) << 9) | (v << 16) | ((v & 0x20) << 18) | (v << 24) | ((v & 0x10) << 27);
}

class zoom_board
{
public:
	// program: the board's test program and its DSP image, or a ROM of zeros
	explicit zoom_board(bool program = false)
		: m_mini([] (machine_config &config, device_t &) { config.device_add("taito_zoom", TAITO_ZOOM, 0); })
		, m_manager(m_mini.options(), m_osd)
	{
		running_machine &machine = m_mini.machine(m_manager);
		u8 *const rom = machine.memory().region_alloc(":taito_zoom:mn10200", PROGRAM_BYTES, 2, ENDIANNESS_LITTLE)->base();
		std::fill_n(rom, PROGRAM_BYTES, u8(0));
		if (program)
		{
			const std::vector<u8> code = program_image("zoom.bin");
			const std::vector<u8> dsp = program_image("zoom_dsp.bin");
			std::copy(code.begin(), code.end(), rom);
			std::copy(dsp.begin(), dsp.end(), rom + DSP_IMAGE_OFFSET);
		}
		u32 *const samples = reinterpret_cast<u32 *>(machine.memory().region_alloc(":taito_zoom:zsg2", SAMPLE_WORDS * 4, 4, ENDIANNESS_LITTLE)->base());
		std::fill_n(samples, SAMPLE_WORDS, 0U);
		for (u32 b = 0; b < 16; b++)
			samples[WAVE_BLOCK + b] = flat_block(b < 8 ? 0x3f : 0x40);
		m_mini.enable_logging();
		m_mini.start();
		m_mini.reset();
		int stream_output;
		sound_stream *const out = zoom().output_to_stream_output(0, stream_output);
		if (!out)
			throw std::logic_error("the board has no output stream");
		m_out = sound_test::capture(zoom(), *out);
	}

	taito_zoom_device &zoom() { return m_mini.device<taito_zoom_device>("taito_zoom"); }
	tms57002_device &dsp() { return m_mini.device<tms57002_device>("taito_zoom:tms57002"); }
	mn10200_device &cpu() { return m_mini.device<mn10200_device>("taito_zoom:mn10200"); }
	address_space &cpu_space() { return cpu().space(AS_PROGRAM); }
	const std::vector<std::string> &popups() { return m_manager.ui->popups; }
	mini_machine &mini() { return m_mini; }
	// in steps of 1 ms, the capture kept up to date: sources keep their
	// samples only until the sound manager's next update
	void advance(const attotime &delta)
	{
		const attotime step = attotime::from_msec(1);
		for (attotime left = delta; left > attotime::zero; left -= std::min(left, step))
		{
			m_mini.advance(std::min(left, step));
			if (m_out)
				m_out->read();
		}
	}

	void reg(u16 address, u16 data)
	{
		zoom().reg_address_w(address);
		zoom().reg_data_w(data);
	}
	float gain_l() { return dsp().output_gain(2); }
	float gain_r() { return dsp().output_gain(3); }

	// the largest magnitude on either output from sample `from` on
	stream_sample_t peak(std::size_t from) { return m_out->peak(from); }
	std::size_t samples() { return m_out->read()[0].size(); }

private:
	mini_machine m_mini;
	emu_test::null_osd m_osd;
	emu_test::popup_manager m_manager;
	std::unique_ptr<sound_test::captured> m_out;
};

TEST(TaitoZoom, GainRegistersScaleTheDspOutputs)
{
	struct gain_case
	{
		const char *name;
		u16 address;
		u16 data;
		float left;
		float right;
		const char *popup;
	};
	const gain_case cases[] = {
		{ "an address keeps its low byte only", 0x1234, 0x0000, 1.0f, 1.0f, nullptr },
		{ "0x3f is full gain", 0x0004, 0x003f, 1.0f, 1.0f, nullptr },
		{ "0x20 is 32/63", 0x0004, 0x0020, float(32 / 63.0), 1.0f, nullptr },
		{ "0 mutes", 0x0004, 0x0000, 0.0f, 1.0f, nullptr },
		{ "a register above 5 changes nothing", 0x0006, 0x0000, 1.0f, 1.0f, nullptr },
		{ "unknown bits: the popup, then the low six bits", 0x0005, 0x0140, 1.0f, 0.0f, "ZOOM gain R 0140, contact Vexodev" },
		{ "the same on the left", 0x0104, 0x8021, float(33 / 63.0), 1.0f, "ZOOM gain L 8021, contact Vexodev" },
	};
	for (const gain_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		zoom_board board;
		board.reg(c.address, c.data);
		EXPECT_NEAR(c.left, board.gain_l(), GAIN_STEP);
		EXPECT_NEAR(c.right, board.gain_r(), GAIN_STEP);
		EXPECT_EQ(c.popup ? std::vector<std::string>({ c.popup }) : std::vector<std::string>(), board.popups());
		EXPECT_EQ(0, board.zoom().sound_irq_r());
	}
}

TEST(TaitoZoom, DataBeforeAnyAddressAndAfterAResetChangesNothing)
{
	zoom_board board;
	board.zoom().reg_data_w(0x0000);
	EXPECT_FLOAT_EQ(1.0f, board.gain_l());
	EXPECT_FLOAT_EQ(1.0f, board.gain_r());

	// the gains outlive a reset, the address does not
	board.reg(5, 0x0010);
	board.mini().reset();
	board.zoom().reg_data_w(0x0000);
	EXPECT_NEAR(float(16 / 63.0), board.gain_r(), GAIN_STEP);
	EXPECT_FLOAT_EQ(1.0f, board.gain_l());
}

TEST(TaitoZoom, ControlPortDrivesTheDspLoadPins)
{
	zoom_board board;
	tms57002_device &dsp = board.dsp();
	board.zoom().tms_ctrl_w(0xfe);
	EXPECT_TRUE(dsp.sti & tms57002_device::STI_PLOAD);
	EXPECT_FALSE(dsp.sti & tms57002_device::STI_CLOAD);
	EXPECT_EQ(0xfe, board.zoom().tms_ctrl_r());

	board.zoom().tms_ctrl_w(0x05);
	EXPECT_FALSE(dsp.sti & tms57002_device::STI_PLOAD);
	EXPECT_TRUE(dsp.sti & tms57002_device::STI_CLOAD);
	EXPECT_EQ(0x05, board.zoom().tms_ctrl_r());

	// through the CPU's port 1: written as outputs, read back as inputs
	address_space &space = board.cpu_space();
	space.write_byte(0xffe1, 0xff);
	space.write_byte(0xfe64, 0x03);
	EXPECT_FALSE(dsp.sti & (tms57002_device::STI_PLOAD | tms57002_device::STI_CLOAD));
	space.write_byte(0xffe1, 0x00);
	EXPECT_EQ(0x03, space.read_byte(0xffd1));
}

TEST(TaitoZoom, SharedRamBothWaysAndKeptOverAReset)
{
	zoom_board board;
	address_space &space = board.cpu_space();
	for (offs_t offset = 0; offset < taito_zoom_device::SHARED_RAM_BYTES; offset++)
		ASSERT_EQ(0, board.zoom().shared_ram_r(offset)) << offset;
	board.zoom().shared_ram_w(0x10, 0xa5);
	EXPECT_EQ(0xa5, space.read_byte(0xe00010));
	space.write_byte(0xe000ff, 0x3c);
	EXPECT_EQ(0x3c, board.zoom().shared_ram_r(0xff));
	board.mini().reset();
	EXPECT_EQ(0xa5, board.zoom().shared_ram_r(0x10));
	EXPECT_EQ(0x3c, space.read_byte(0xe000ff));
}

TEST(TaitoZoom, SetsTheMachineQuantum)
{
	zoom_board board;
	EXPECT_EQ(attotime::from_hz(60000), board.mini().config().maximum_quantum(attotime::from_hz(60)));
}

TEST(TaitoZoom, ProgramTakesEachCommandOnceAndPlaysThroughTheDsp)
{
	zoom_board board(true);
	address_space &space = board.cpu_space();
	board.advance(attotime::from_msec(5));
	// loaded and running: PLOAD and CLOAD back high, the voice not keyed yet
	EXPECT_EQ(0xff, board.zoom().tms_ctrl_r());
	EXPECT_EQ(0, space.read_word(0x400000));
	const std::size_t quiet_from = board.samples();
	board.advance(attotime::from_msec(20));
	EXPECT_EQ(0, board.peak(quiet_from));

	const u8 commands[] = { 0x07, 0x01, 0x09 };
	for (int n = 0; n < 3; n++)
	{
		board.zoom().shared_ram_w(0x10, commands[n]);
		board.zoom().sound_irq_w(0);
		board.advance(attotime::from_msec(1));
		EXPECT_EQ(n + 1, space.read_word(0x400000)) << n;
		EXPECT_EQ(commands[n], space.read_byte(0x400002)) << n;
	}

	// the voice ramps up; past it the square wave reaches both outputs
	board.advance(attotime::from_msec(100));
	const std::size_t loud_from = board.samples();
	board.advance(attotime::from_msec(200));
	EXPECT_GT(board.peak(loud_from), stream_sample_t(0.01 * 32768));

	board.reg(4, 0);
	board.reg(5, 0);
	board.advance(attotime::from_msec(10));
	const std::size_t muted_from = board.samples();
	board.advance(attotime::from_msec(200));
	EXPECT_LT(board.peak(muted_from), stream_sample_t(0.001 * 32768));
	EXPECT_EQ(3, space.read_word(0x400000));
}

} // anonymous namespace
