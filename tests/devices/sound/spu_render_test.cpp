// What a player hears: a scripted register sequence (several voices, pitch
// modulation, noise, key-off in every envelope phase, loops shorter and longer
// than a loop cache, a voice through the "Room" reverb) rendered by the SPU and
// by spu_model.py, a model of the voice path of its own. Every sample and every
// register read must be equal: the model takes each float stage (envelope
// levels, rates and frame counts, reverb conversions) in the precision the
// device does, so no tolerance is needed.
#include "emu_test_support.h"

#include "sound/spu.h"

#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

void spu_render_rig(machine_config &config, device_t &)
{
	config.device_add<spu_device>("spu", SPU, 0);
}

// Runs the script on the device; the frames of every request, one after
// another, and the values read.
std::vector<s16> render_script(spu_device &spu, address_space &space, const std::string &path, std::vector<u16> &reads)
{
	std::ifstream script(path);
	EXPECT_TRUE(script.good()) << path;
	std::vector<s16> out;
	std::string line;
	while (std::getline(script, line))
	{
		std::istringstream words(line.substr(0, line.find('#')));
		std::string command;
		if (!(words >> command))
			continue;
		words >> std::hex;
		if (command == "ram")
		{
			u32 address;
			words >> address;
			std::string hex, part;
			while (words >> part)
				hex += part;
			std::vector<u32> data((hex.size() / 2 + 3) / 4);
			for (std::size_t i = 0; i < hex.size() / 2; i++)
				reinterpret_cast<u8 *>(data.data())[i] = u8(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
			spu.write(space, 0x1a6 / 2, u16(address / 8));
			spu.dma_write(data.data(), 0, u32(data.size()));
		}
		else if (command == "w")
		{
			u32 offset, value;
			words >> offset >> value;
			spu.write(space, offset / 2, u16(value));
		}
		else if (command == "render")
		{
			u32 frames;
			words >> frames;
			std::size_t const at = out.size();
			out.resize(at + 2 * frames);
			spu.generate(out.data() + at, frames * 4);
		}
		else if (command == "read")
		{
			u32 offset;
			words >> offset;
			reads.push_back(spu.read(space, offset / 2));
		}
		else
			ADD_FAILURE() << "unknown command: " << line;
	}
	return out;
}

TEST(SpuRender, ScriptedVoicesMatchTheModelSampleForSample)
{
	if (!vexo_test::have_command("python3"))
		GTEST_SKIP() << "needs python3";
	emu_test::mini_machine m{ spu_render_rig };
	m.start();
	m.reset();
	spu_device &spu = m.device<spu_device>("spu");
	std::string const script = vexo_test::source_file("spu_render_script.txt");
	std::vector<u16> reads;
	std::vector<s16> const frames = render_script(spu, m.machine().dummy_space(), script, reads);

	// the script sounds: most frames carry a voice, and the reverb's tail
	// outlives every voice
	std::size_t sounding = 0;
	for (std::size_t i = 0; i < frames.size(); i += 2)
		sounding += (frames[i] != 0) || (frames[i + 1] != 0);
	EXPECT_GT(sounding, frames.size() / 2 * 9 / 10);

	vexo_test::temp_dir dir("spu_render");
	std::string const rendered = dir / "rendered.raw";
	{
		std::ofstream f(rendered, std::ios::binary);
		f.write(reinterpret_cast<const char *>(frames.data()), std::streamsize(frames.size() * sizeof(s16)));
	}
	std::string const read = dir / "read.raw";
	{
		std::ofstream f(read, std::ios::binary);
		f.write(reinterpret_cast<const char *>(reads.data()), std::streamsize(reads.size() * sizeof(u16)));
	}
	std::string const command = "python3 " + vexo_test::quote(vexo_test::source_file("spu_model.py")) + " "
			+ vexo_test::quote(script) + " " + vexo_test::quote(rendered) + " " + vexo_test::quote(read);
	vexo_test::command_result const r = vexo_test::run(command);
	EXPECT_TRUE(r.ok()) << command << "\n" << r.output;
}

} // namespace
