// The AT28C16 EEPROM: write cycles with data polling, chip erase, the
// identification window, and its 2080-byte NVRAM file.
#include "machine/at28c16.h"

#include "emu_test_support.h"
#include "file_size_limit.h"

#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

class eeprom_machine
{
public:
	explicit eeprom_machine(const std::string &nvram_dir = "", const std::string &region = "")
		: m_machine([] (machine_config &config, device_t &) { config.device_add<at28c16_device>("eeprom", AT28C16, 0); })
	{
		if (!nvram_dir.empty())
			m_machine.config().options().set_value(OPTION_NVRAM_DIRECTORY, nvram_dir, 151);
		if (!region.empty())
		{
			memory_region *const r = m_machine.machine().memory().region_alloc(":eeprom", u32(region.size()), 1, ENDIANNESS_BIG);
			std::copy(region.begin(), region.end(), r->base());
		}
		m_machine.start();
		m_machine.machine().nvram_load();
	}

	at28c16_device &eeprom() { return m_machine.device<at28c16_device>("eeprom"); }
	mini_machine &machine() { return m_machine; }
	void save() { m_machine.machine().nvram_save(); }

	// every cell, read around the window through the device's own space
	std::string cells()
	{
		std::string result;
		for (offs_t address = 0; address < at28c16_device::TOTAL_SIZE; ++address)
			result += char(eeprom().space(0).read_byte(address));
		return result;
	}

private:
	mini_machine m_machine;
};

std::string file_contents(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // anonymous namespace

TEST(At28c16, WriteCyclesPollingEraseAndTheIdentificationWindow)
{
	struct step
	{
		const char *what;
		std::function<void (at28c16_device &)> action;
		int advance_us;
		offs_t offset;
		u8 expected;
	};
	const step steps[] = {
		{ "a new chip without a file or region is blank", [] (at28c16_device &) { }, 0, 0x123, 0xff },
		{ "a changed byte polls inverted", [] (at28c16_device &e) { e.write(0x123, 0x5a); }, 0, 0x123, 0xda },
		{ "polling answers at any address", [] (at28c16_device &) { }, 199, 0x000, 0xda },
		{ "the cycle ends after 200 us", [] (at28c16_device &) { }, 1, 0x123, 0x5a },
		{ "an unchanged byte starts no cycle", [] (at28c16_device &e) { e.write(0x123, 0x5a); }, 0, 0x123, 0x5a },
		{ "a write during a cycle is lost", [] (at28c16_device &e) { e.write(0x10, 0x11); e.write(0x10, 0x22); }, 200, 0x10, 0x11 },
		{ "A9 at 12 V: 0x7df is still data", [] (at28c16_device &e) { e.write(0x7df, 0x33); }, 200, 0x7df, 0x33 },
		{ "A9 at 12 V: 0x7e0 is identification byte 0", [] (at28c16_device &e) { e.set_a9_12v(3); e.write(0x7e0, 0x44); }, 200, 0x7e0, 0x44 },
		{ "A9 back at 0 V: 0x7e0 is data again", [] (at28c16_device &e) { e.set_a9_12v(2); }, 0, 0x7e0, 0xff },
		{ "OE at 12 V: any write erases, polling 0x7f", [] (at28c16_device &e) { e.set_oe_12v(1); e.write(0x555, 0x00); }, 0, 0x123, 0x7f },
		{ "after the erase the byte is blank", [] (at28c16_device &e) { e.set_oe_12v(0); }, 200, 0x123, 0xff },
		{ "and so is the identification area", [] (at28c16_device &e) { e.set_a9_12v(1); }, 0, 0x7e0, 0xff },
	};
	eeprom_machine m;
	for (const step &s : steps)
	{
		SCOPED_TRACE(s.what);
		s.action(m.eeprom());
		if (s.advance_us)
			m.machine().advance(attotime::from_usec(s.advance_us));
		EXPECT_EQ(s.expected, m.eeprom().read(s.offset));
	}
	EXPECT_EQ(std::string(at28c16_device::TOTAL_SIZE, '\xff'), m.cells());
}

TEST(At28c16, NvramFileRoundTripsAndDefaults)
{
	vexo_test::temp_dir dir;
	std::string const path = dir / "testsys/eeprom";
	{
		eeprom_machine m(dir.path());
		m.save();
	}
	// no file and no region: 2080 bytes of 0xff, as outside tools see them
	EXPECT_EQ("2080\n", vexo_test::run_command("stat -c %s " + vexo_test::quote(path)));
	EXPECT_EQ("ff\n", vexo_test::run_command("xxd -p -c 1 " + vexo_test::quote(path) + " | sort -u"));

	std::string first;
	{
		eeprom_machine m(dir.path());
		m.eeprom().write(0x001, 0x12);
		m.machine().advance(attotime::from_usec(200));
		m.eeprom().set_a9_12v(1);
		m.eeprom().write(0x7ff, 0x34);
		m.save();
		first = file_contents(path);
	}
	ASSERT_EQ(at28c16_device::TOTAL_SIZE, first.size());
	EXPECT_EQ('\x12', first[0x001]);
	EXPECT_EQ('\x34', first[0x81f]);

	// loading and saving again gives the same file
	std::filesystem::copy_file(path, dir / "first");
	{
		eeprom_machine m(dir.path());
		m.save();
	}
	EXPECT_TRUE(vexo_test::run("cmp " + vexo_test::quote(path) + " " + vexo_test::quote(dir / "first")).ok());

	// a 2048-byte file restores the data area and zeros the identification area
	dir.write("testsys/eeprom", std::string(at28c16_device::DATA_SIZE, '\x5a'));
	{
		eeprom_machine m(dir.path());
		EXPECT_EQ(std::string(at28c16_device::DATA_SIZE, '\x5a') + std::string(at28c16_device::ID_SIZE, '\0'), m.cells());
	}
}

TEST(At28c16, DefaultRegionFillsTheDataAreaOnlyWhenItHasTheRightLength)
{
	std::string region;
	for (int i = 0; i < 0x800; ++i)
		region += char(i * 7);
	{
		eeprom_machine m("", region);
		EXPECT_EQ(region + std::string(at28c16_device::ID_SIZE, '\xff'), m.cells());
	}
	{
		eeprom_machine m("", region.substr(0, 0x400));
		EXPECT_EQ(std::string(at28c16_device::TOTAL_SIZE, '\xff'), m.cells());
	}
}

TEST(At28c16, FailedSaveWarnsNamingTheFileAndKeepsThePreviousOne)
{
	vexo_test::temp_dir dir;
	std::string const previous(at28c16_device::TOTAL_SIZE, '\x42');
	std::filesystem::create_directories(dir / "testsys");
	std::string const path = dir.write("testsys/eeprom", previous);
	eeprom_machine m(dir.path());
	m.eeprom().write(0, 0x00);
	osd_output_capture capture;
	{
		emu_test::file_size_limit const limit(1000);
		m.save();
	}
	std::string const warnings = capture.text(OSD_OUTPUT_CHANNEL_WARNING);
	EXPECT_NE(std::string::npos, warnings.find("the EEPROM's contents could not be written\n")) << warnings;
	EXPECT_NE(std::string::npos, warnings.find("Could not write NVRAM file testsys/eeprom\n")) << warnings;
	EXPECT_EQ(previous, file_contents(path));
}

// Saved 50 us into a write cycle: the loaded chip polls the same byte, ends
// the cycle at the same moment and holds the same cells.
TEST(At28c16, StateTakenDuringAWriteCycleResumesExactly)
{
	eeprom_machine m;
	save_manager &save = m.machine().machine().save();
	save.allow_registration(false);
	m.eeprom().write(0x321, 0x6b);
	m.machine().advance(attotime::from_usec(50));
	std::vector<u8> state(save.state_size());
	ASSERT_EQ(STATERR_NONE, save.write_buffer(state.data(), state.size()));

	auto const run = [&m] {
		std::string seen;
		for (int step = 0; step < 8; ++step)
		{
			m.eeprom().write(0x100 + step, u8(step));
			seen += char(m.eeprom().read(0x321));
			m.machine().advance(attotime::from_usec(40));
		}
		return seen + m.cells();
	};
	std::string const first = run();
	ASSERT_EQ(STATERR_NONE, save.read_buffer(state.data(), state.size()));
	EXPECT_EQ(first, run());
}
