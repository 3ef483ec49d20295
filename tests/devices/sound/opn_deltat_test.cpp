// The DELTA-T unit on a sample image of random bytes, sample for sample
// against opn_deltat_model.py, and its addressing edges.
#include "sound/opn_deltat.h"
#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct deltat_rig
{
	YM_DELTAT unit{};
	s32 out[4]{};
	std::vector<u8> memory;
	std::vector<u32> reads;
	int ends = 0;

	// The unit's callbacks are plain function pointers and can't capture the rig, so they reach it
	// through here. The rig built last owns it: finish running one before building the next.
	static deltat_rig *self;

	deltat_rig()
	{
		self = this;
		// A fixed seed, so every rig holds the same bytes.
		std::mt19937 random(2610);
		memory.resize(0x400);
		for (u8 &b : memory)
			b = u8(random());
		// Logs each address as the unit asked for it, then wraps it into the 0x400 bytes, so no
		// address reads outside the image.
		unit.read_mem = [](device_t *, u32 address) { self->reads.push_back(address); return self->memory[address % self->memory.size()]; };
		unit.on_status_set = [](void *, u8 bits) { self->ends += (bits & 0x80) != 0; };
		unit.status_owner = this;
		unit.eos_bit = 0x80;
		unit.out_base = out;
		// About 0.5, so with delta-N 0xffff the unit takes roughly one nibble every two samples,
		// and 1100 samples outlast the 510 nibbles of the block.
		unit.freq_base = 8000000.0 / 111111 / 144;
		unit.out_range = 1 << 23;
		// Address registers count units of 0x100 bytes: a start of 1 is address 0x100.
		unit.addr_shift = 8;
	}

	// runs a script of the model's form; gives what the model prints
	std::string run(std::string const &script)
	{
		std::ostringstream printed;
		std::istringstream in(script);
		for (std::string line; std::getline(in, line);)
		{
			std::istringstream words(line);
			std::string word;
			words >> word;
			if (word == "mode")
			{
				std::string m;
				words >> m;
				unit.emu_mode = (m == "2610") ? YM_DELTAT::EMULATION_MODE_YM2610 : YM_DELTAT::EMULATION_MODE_NORMAL;
			}
			else if (word == "reset")
			{
				int pan;
				words >> pan;
				unit.ADPCM_Reset(pan, unit.emu_mode, nullptr);
			}
			else if (word == "w")
			{
				std::string r, v;
				words >> r >> v;
				// Base 0 lets a script mix notations: register 10 is decimal and 0xff is
				// hexadecimal.
				unit.ADPCM_Write(std::stoi(r, nullptr, 0), std::stoi(v, nullptr, 0));
			}
			else if (word == "run")
			{
				int n;
				words >> n;
				for (int i = 0; i < n; i++)
				{
					// Cleared for every sample, so a stopped unit prints 0 and not its last value.
					// The sum printed below takes in whichever output the pan selects.
					out[1] = out[2] = out[3] = 0;
					if (unit.portstate & 0x80)
						unit.ADPCM_CALC();
					printed << out[1] + out[2] + out[3] << "\n";
				}
				printed << "portstate " << int(unit.portstate) << " ends " << ends << "\n";
			}
		}
		return printed.str();
	}
};

deltat_rig *deltat_rig::self = nullptr;

// block 1 as start and stop, level 0xff, centre, delta-N 0xffff
const char *const s_one_block =
		"mode 2610\nreset 3\nw 2 1\nw 3 0\nw 4 1\nw 5 0\nw 9 0xff\nw 10 0xff\nw 11 0xff\nw 1 0xc0\n";

TEST(OpnDeltaT, StartEqualsStopPlaysTheBlockButItsLastByte)
{
	deltat_rig rig;
	rig.run(std::string(s_one_block) + "w 0 0x80\nrun 1100\n");
	EXPECT_EQ(rig.ends, 1);
	EXPECT_EQ(rig.unit.portstate, 0);
	ASSERT_FALSE(rig.reads.empty());
	EXPECT_EQ(rig.reads.front(), 0x100u);
	// The reads run from 0x100 to 0x1fe, which is 0xff bytes; 0x1ff is never fetched.
	EXPECT_EQ(rig.reads.back(), 0x1feu);
	EXPECT_EQ(rig.reads.size(), 0xffu);
}

TEST(OpnDeltaT, RepeatLoopsAndTheLimitWrapsToZero)
{
	deltat_rig rig;
	rig.run(std::string(s_one_block) + "w 0 0x90\nrun 1100\n");
	EXPECT_EQ(rig.ends, 0);
	// The control byte 0x90 with bit 0x20 forced on, still playing after more samples than one
	// pass needs.
	EXPECT_EQ(rig.unit.portstate, 0xb0);
	auto const loop = std::find(rig.reads.begin(), rig.reads.end(), 0x1feu);
	ASSERT_NE(loop, rig.reads.end());
	ASSERT_NE(loop + 1, rig.reads.end());
	EXPECT_EQ(*(loop + 1), 0x100u);

	deltat_rig lim;
	// The stop block, 3, lies beyond the limit, 2, so the limit comes first: after 0x1ff the
	// address goes to 0 instead of 0x200.
	lim.run("mode 2610\nreset 3\nw 2 1\nw 3 0\nw 4 3\nw 5 0\nw 12 2\nw 13 0\nw 9 0xff\nw 10 0xff\nw 11 0xff\nw 0 0x80\nrun 1100\n");
	auto const wrap = std::find(lim.reads.begin(), lim.reads.end(), 0x1ffu);
	ASSERT_NE(wrap, lim.reads.end());
	ASSERT_NE(wrap + 1, lim.reads.end());
	EXPECT_EQ(*(wrap + 1), 0u);
}

TEST(OpnDeltaT, LevelChangeRescalesTheHeldOutput)
{
	deltat_rig rig;
	rig.run(std::string(s_one_block) + "w 0 0x80\nrun 300\n");
	s32 const held = rig.unit.adpcml;
	// A held value of 0 would pass any rescaling and prove nothing.
	ASSERT_NE(held, 0);
	rig.unit.ADPCM_Write(11, 0x80);
	// The old level was 0xff, so the output is scaled by 128 / 255. From level 0 there is no such
	// ratio, which is why the value set by hand below stays as it is.
	EXPECT_EQ(rig.unit.adpcml, s32(128.0 * (double(held) / 255.0)));
	rig.unit.ADPCM_Write(11, 0x00);
	EXPECT_EQ(rig.unit.adpcml, 0);
	rig.unit.adpcml = 1000;
	rig.unit.ADPCM_Write(11, 0x40);   // from level 0: kept
	EXPECT_EQ(rig.unit.adpcml, 1000);
}

TEST(OpnDeltaT, Ym2610ControlForcesMemoryPlayback)
{
	deltat_rig rig;
	rig.run("mode 2610\nreset 3\n");
	EXPECT_EQ(rig.unit.portstate, 0x20);
	rig.unit.ADPCM_Write(0, 0x80);
	EXPECT_EQ(rig.unit.portstate, 0xa0);
	// 0xc1 has both the start bit, 0x80, and the reset bit, 0x01.
	rig.unit.ADPCM_Write(0, 0xc1);   // reset wins over start
	EXPECT_EQ(rig.unit.portstate, 0);
	EXPECT_EQ(rig.unit.pcm_busy, 0);
	rig.unit.ADPCM_Write(0, 0x00);
	EXPECT_EQ(rig.unit.portstate, 0x20);
}

TEST(OpnDeltaT, PlaybackMatchesTheModel)
{
	if (!vexo_test::have_command("python3"))
		GTEST_SKIP() << "needs python3";
	// Each tail follows s_one_block: one pass, a repeat, level and delta-N changed while playing,
	// and a two-block run with another pan.
	static const char *const scripts[] = {
		"w 0 0x80\nrun 1100\n",
		"w 0 0x90\nrun 2500\n",
		"w 0 0x80\nrun 200\nw 11 0x60\nrun 200\nw 9 0x40\nw 10 0x20\nrun 2000\n",
		"w 1 0x40\nw 4 2\nw 0 0x80\nrun 3000\n",
	};
	vexo_test::temp_dir dir("opn_deltat");
	for (const char *tail : scripts)
	{
		deltat_rig rig;
		std::string const script = std::string(s_one_block) + tail;
		std::string const printed = rig.run(script);
		std::string const memory = dir / "memory.bin";
		std::string const script_file = dir / "script.txt";
		// Both files are written through temporaries, so they are closed before python3 opens
		// them.
		std::ofstream(memory, std::ios::binary).write(reinterpret_cast<const char *>(rig.memory.data()), std::streamsize(rig.memory.size()));
		// 17 significant digits bring a double back exactly, so the model steps at the very same
		// rate.
		std::ofstream(script_file) << std::setprecision(17) << "freqbase " << rig.unit.freq_base << "\n" << script;
		std::string const command = "python3 " + vexo_test::quote(vexo_test::source_file("opn_deltat_model.py")) + " "
				+ vexo_test::quote(memory) + " " + vexo_test::quote(script_file);
		vexo_test::command_result const r = vexo_test::run(command);
		ASSERT_TRUE(r.ok()) << command << "\n" << r.output;
		std::istringstream ours(printed), model(r.output);
		int line = 0;
		for (std::string a, b; std::getline(model, b); line++)
		{
			std::getline(ours, a);
			if (a != b)
			{
				ADD_FAILURE() << tail << "line " << line << ": " << a << ", model " << b;
				// One difference usually shifts every later sample, so only the first is reported
				// for each script.
				break;
			}
		}
	}
}

} // namespace
