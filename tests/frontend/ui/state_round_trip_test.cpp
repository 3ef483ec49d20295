// coh1002m on the test BIOS, saved through the save menu's K in one process
// and loaded through the load menu's K in another: after the same number of
// frames both show the same frame, hold the same main RAM and end their
// sound the same way. Each half is this program run again with only the
// disabled half test, told its folder and part through the environment.
#include "ui_fixture.h"

#include "ui/menu.h"
#include "ui/state.h"
#include "ui/ui.h"

#include "machine/emuopts.h"
#include "machine/machine.h"
#include "render/render.h"
#include "video/video.h"

#include "machine/ram.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using ui_test::ui_run;

// frames run before saving, and after the save or load before comparing
constexpr int BOOT_FRAMES = 120;
constexpr int AFTER_FRAMES = 120;

std::vector<char> file_bytes(const std::filesystem::path &path)
{
	std::ifstream file(path, std::ios::binary);
	return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// the samples of a WAV file the sound manager wrote, what follows the "data"
// tag, and the bytes of one second of them
struct wav_data
{
	std::vector<char> samples;
	std::size_t second = 0;
};

wav_data wav_samples(const std::filesystem::path &path)
{
	const std::vector<char> bytes = file_bytes(path);
	const std::string text(bytes.begin(), bytes.end());
	const std::size_t data = text.find("data");
	wav_data result;
	if ((bytes.size() < 44) || (data == std::string::npos))
		return result;
	auto word = [&bytes] (std::size_t at, int count) {
		u32 value = 0;
		for (int i = count - 1; i >= 0; --i)
			value = (value << 8) | u8(bytes[at + i]);
		return value;
	};
	result.samples.assign(bytes.begin() + data + 8, bytes.end());
	result.second = std::size_t(word(24, 4)) * word(32, 2);
	return result;
}

// One half: "save" boots and saves, "load" loads at once; both then run
// AFTER_FRAMES frames and leave the frame, the RAM and the sound in the folder.
TEST(StateRoundTripHalf, DISABLED_run)
{
	const char *const folder_text = std::getenv("VEXO_ROUND_TRIP_FOLDER");
	const char *const part_text = std::getenv("VEXO_ROUND_TRIP_PART");
	ASSERT_TRUE(folder_text && part_text);
	const std::filesystem::path folder(folder_text);
	const std::string part(part_text);
	const bool saving = part == "save";

	ui_run run("coh1002m");
	run.options().set_value(OPTION_STATE_DIRECTORY, (folder / "sta").string(), 151);
	run.options().set_value(OPTION_SNAPSHOT_DIRECTORY, (folder / part).string(), 151);
	run.options().set_value(OPTION_WAVWRITE, (folder / (part + ".wav")).string(), 151);
	ui::menu_load_save_state_base::reset_last_file_selected();
	const int open_frame = saving ? BOOT_FRAMES : 0;
	int done_frame = -1;
	run.run([&] (running_machine &machine, int frame) {
		if (frame == open_frame)
		{
			if (saving)
				run.ui().start_save_state();
			else
				run.ui().start_load_state();
		}
		else if (frame == open_frame + 3)
			run.host().tap(ITEM_ID_K);
		else if ((frame > open_frame + 3) && (done_frame < 0) && !ui::menu::get_global_state(machine)->stack_top())
			done_frame = frame;
		else if ((done_frame >= 0) && (frame == done_frame + AFTER_FRAMES))
		{
			machine.video().save_active_screen_snapshots();
			const ram_device &ram = *machine.root_device().subdevice<ram_device>("maincpu:ram");
			std::ofstream(folder / (part + ".ram"), std::ios::binary).write(reinterpret_cast<const char *>(ram.pointer()), ram.size());
			machine.schedule_exit();
		}
		if (frame > open_frame + AFTER_FRAMES + 60)
			machine.schedule_exit();
	});
	EXPECT_GE(done_frame, 0);
}

TEST(StateRoundTrip, coh1002m_through_the_slot_menus_in_two_processes)
{
#ifndef VEXO_UI_ZN_ROMS
	GTEST_SKIP() << "no ZN test BIOS";
#else
	vexo_test::temp_dir folder("roundtrip");
	const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
	for (const char *part : { "save", "load" })
	{
		// the half runs alone whatever this run's sharding or filter was
		const std::string command = "env -u GTEST_SHARD_INDEX -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_STATUS_FILE -u GTEST_FILTER -u GTEST_OUTPUT"
				" VEXO_ROUND_TRIP_FOLDER=" + vexo_test::quote(folder.path()) + " VEXO_ROUND_TRIP_PART=" + part + " "
				+ vexo_test::quote(self) + " --gtest_also_run_disabled_tests --gtest_filter=StateRoundTripHalf.DISABLED_run 2>&1";
		const vexo_test::command_result result = vexo_test::run(command);
		ASSERT_TRUE(result.ok()) << part << ":\n" << result.output;
	}
	const std::filesystem::path root(folder.path());
	ASSERT_TRUE(std::filesystem::exists(root / "sta" / "coh1002m" / "k.sta"));

	const std::filesystem::path saved_frame = root / "save" / "coh1002m" / "0000.png";
	const std::filesystem::path loaded_frame = root / "load" / "coh1002m" / "0000.png";
	ASSERT_TRUE(std::filesystem::exists(saved_frame) && std::filesystem::exists(loaded_frame));
	EXPECT_TRUE(file_bytes(saved_frame) == file_bytes(loaded_frame));
	const std::vector<char> saved_ram = file_bytes(root / "save.ram");
	EXPECT_FALSE(saved_ram.empty());
	EXPECT_TRUE(saved_ram == file_bytes(root / "load.ram"));

	// the loading run's sound before the load is its own; the last second of
	// each run comes after the same state
	const wav_data saved_sound = wav_samples(root / "save.wav");
	const wav_data loaded_sound = wav_samples(root / "load.wav");
	const std::size_t second = saved_sound.second;
	ASSERT_GT(second, 0U);
	EXPECT_EQ(second, loaded_sound.second);
	ASSERT_GE(saved_sound.samples.size(), second);
	ASSERT_GE(loaded_sound.samples.size(), second);
	EXPECT_TRUE(std::equal(saved_sound.samples.end() - second, saved_sound.samples.end(), loaded_sound.samples.end() - second));
#endif
}

} // anonymous namespace
