// The save-state layout of "coh1002m" as a committed list: every entry's
// name, value size, count, block count and stride, in the order a state
// holds them. A state file is only loadable by a build whose list matches,
// so any change to the list shows up here and in review.
//
// After adding, removing or resizing an entry on purpose, write the list
// anew and commit it with the change:
//   VEXO_WRITE_STATE_ENTRIES=1 ctest --test-dir build/test -R Coh1002mStateEntries
#include "emu_test_support.h"

#include "test_source.h"
#include "test_tempdir.h"

#include "machine/config.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/save.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char *ENTRY_LIST = "drivers/zn/coh1002m_state_entries.txt";

// the host's sound as "-sound" and "-samplerate" set it
struct host_sound
{
	bool output = true;
	const char *rate = "48000";
	// a WAV file keeps the rate when there is no sound output
	bool wav = false;
};

// an OS layer that plays sound or, as "-sound none", does not
class sound_osd : public emu_test::null_osd
{
public:
	explicit sound_osd(bool output) : m_output(output) { }
	bool no_sound() override { return !m_output; }

private:
	bool m_output;
};

// the board's root set: no BIOS has to run for the entries to be registered
class coh1002m_machine
{
public:
	explicit coh1002m_machine(const host_sound &sound = host_sound())
		: m_dir("zn_entries")
		, m_osd(sound.output)
	{
		std::filesystem::create_directories(m_dir.file("coh1002m"));
		m_dir.write("coh1002m/m534002c-61.ic353", std::string(0x80000, '\0'));
		m_dir.write("coh1002m/mg01.ic652", std::string(8, '\0'));
		m_options.set_value(OPTION_MEDIAPATH, m_dir.path().c_str(), 100);
		m_options.set_value(OPTION_NVRAM_DIRECTORY, m_dir.file("nvram").c_str(), 100);
		m_options.set_value(OPTION_CFG_DIRECTORY, m_dir.file("cfg").c_str(), 100);
		m_options.set_value(OPTION_SAMPLERATE, sound.rate, 100);
		if (sound.wav)
			m_options.set_value(OPTION_WAVWRITE, m_dir.file("run.wav").c_str(), 100);
		int const index = driver_list::find("coh1002m");
		if (index < 0)
			throw std::logic_error("no system coh1002m");
		m_config = std::make_unique<machine_config>(driver_list::driver(std::size_t(index)), m_options);
		m_machine = std::make_unique<running_machine>(*m_config, m_manager);
		// as the run does: start, the settings, then registration closes
		emu_test::machine_access::start(*m_machine);
		m_machine->configuration().load_settings();
		m_machine->save().allow_registration(false);
	}
	~coh1002m_machine() { emu_test::machine_access::stop(*m_machine); }

	running_machine &machine() { return *m_machine; }

private:
	vexo_test::temp_dir m_dir;
	emu_options m_options;
	sound_osd m_osd;
	machine_manager m_manager{ m_options, m_osd };
	std::unique_ptr<machine_config> m_config;
	std::unique_ptr<running_machine> m_machine;
};

std::string entry_list(const save_manager &save)
{
	std::ostringstream list;
	for (const emu_test::saved_item &item : emu_test::saved_items(save))
		list << item.name << ' ' << item.size << ' ' << item.count << ' ' << item.blockcount << ' ' << item.stride << '\n';
	return list.str();
}

std::vector<std::string> lines_of(const std::string &text)
{
	std::vector<std::string> result;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line); )
		result.push_back(line);
	return result;
}

TEST(Coh1002mStateEntries, MatchTheCommittedList)
{
	coh1002m_machine system;
	std::string const current = entry_list(system.machine().save());
	std::string const path = vexo_test::source_file(ENTRY_LIST);
	if (std::getenv("VEXO_WRITE_STATE_ENTRIES"))
	{
		std::ofstream(path, std::ios::binary) << current;
		GTEST_SKIP() << "wrote " << path;
	}

	std::ifstream file(path, std::ios::binary);
	ASSERT_TRUE(file) << "no " << path;
	std::string const committed((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	if (committed == current)
		return;

	// name what came and what went, rather than two walls of text
	std::vector<std::string> const now = lines_of(current), before = lines_of(committed);
	std::set<std::string> const now_set(now.begin(), now.end()), before_set(before.begin(), before.end());
	std::string diff;
	for (const std::string &line : before)
		if (!now_set.count(line))
			diff += "- " + line + '\n';
	for (const std::string &line : now)
		if (!before_set.count(line))
			diff += "+ " + line + '\n';
	ADD_FAILURE() << "the state entries differ from " << ENTRY_LIST << " (regenerate it with VEXO_WRITE_STATE_ENTRIES=1 if the change is meant):\n"
			<< (diff.empty() ? std::string("(the same lines in another order)\n") : diff);
}

// The host's sound is no part of the machine: its output rate and whether
// it plays at all leave the layout, and so the signature, as they were.
TEST(Coh1002mStateEntries, TheSameWhateverTheHostsSound)
{
	coh1002m_machine reference;
	std::string const expected = entry_list(reference.machine().save());
	u32 const signature = reference.machine().save().signature();
	struct sound_case
	{
		const char *what;
		host_sound sound;
	};
	for (const sound_case &c : { sound_case{ "22050 Hz", { true, "22050", false } }, sound_case{ "11025 Hz", { true, "11025", false } },
			sound_case{ "192000 Hz", { true, "192000", false } }, sound_case{ "no sound", { false, "48000", false } },
			sound_case{ "no sound into a WAV file", { false, "22050", true } } })
	{
		SCOPED_TRACE(c.what);
		coh1002m_machine system(c.sound);
		EXPECT_EQ(expected, entry_list(system.machine().save()));
		EXPECT_EQ(signature, system.machine().save().signature());
	}
}

// Names are "module/tag/index/item". A device's own entries carry its type's
// short name; the core's services name themselves, also for a device's
// memory, timers and streams.
TEST(Coh1002mStateEntries, DevicesNameTheirOwnType)
{
	static const std::set<std::string> s_services = { "global", "memory", "timer", "stream", "output" };
	coh1002m_machine system;
	std::map<std::string, std::string> type_of_tag;
	for (device_t &device : device_iterator(system.machine().root_device()))
		type_of_tag[device.tag()] = device.shortname();
	// the machine's own device for unmapped accesses, outside the tree
	device_t &dummy = system.machine().dummy_space().device();
	type_of_tag[dummy.tag()] = dummy.shortname();

	int checked = 0;
	for (const emu_test::saved_item &item : emu_test::saved_items(system.machine().save()))
	{
		std::string const module = item.name.substr(0, item.name.find('/'));
		if (s_services.count(module))
			continue;
		std::string const rest = item.name.substr(module.size() + 1);
		std::string const tag = rest.substr(0, rest.find('/'));
		auto const device = type_of_tag.find(tag);
		if (device == type_of_tag.end())
		{
			ADD_FAILURE() << item.name << ": module " << module << " is no service and " << tag << " no device";
			continue;
		}
		EXPECT_EQ(device->second, module) << item.name;
		++checked;
	}
	EXPECT_GT(checked, 0) << "no device entries seen";
}

} // anonymous namespace
