// The NVRAM interface as the machine drives it: one of read or default per
// device at load, writes at exit only with "nvram_save", files along the
// search path.
#include "emu_test_support.h"

#include "device/dinvram.h"
#include "limited_child.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"

#include "osd_output_capture.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

DECLARE_DEVICE_TYPE(TEST_NVRAM, nvram_device)

// Keeps a few bytes; every call of the interface lands in a shared journal.
class nvram_device : public device_t, public device_nvram_interface
{
public:
	nvram_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_NVRAM, tag, owner, clock)
		, device_nvram_interface(mconfig, *this)
	{
	}

	// Stays null until nvram_machine sets it, which note() allows for.
	std::vector<std::string> *journal = nullptr;
	std::string contents;

protected:
	void device_add_mconfig(machine_config &config) override
	{
		// Only "a" gets a child. Its tag is "inner", so the condition fails there and the nesting
		// stops after one level, although the child has the same type.
		if (!std::strcmp(basetag(), "a"))
			config.device_add("inner", TEST_NVRAM, 0);
	}

	void device_start() override { }

	void nvram_default() override
	{
		note("default");
		// The tag in the text makes each device's defaults distinct, so a mix-up between devices
		// or files would show.
		contents = std::string("default ") + tag();
	}

	void nvram_read(emu_file &file) override
	{
		note("read");
		contents.assign(std::size_t(file.size()), '\0');
		// The buffer is sized to the file first and then cut to the number of bytes really read,
		// so a short read leaves no padding.
		contents.resize(file.read(contents.data(), u32(contents.size())));
	}

	void nvram_write(emu_file &file) override
	{
		note("write");
		file.write(contents.data(), u32(contents.size()));
	}

private:
	void note(const char *what)
	{
		if (journal)
			journal->push_back(std::string(what) + ' ' + tag());
	}
};

DEFINE_DEVICE_TYPE(TEST_NVRAM, nvram_device, "test_nvram", "Test NVRAM Device")

// A machine of three NVRAM devices, one of them inside another.
class nvram_machine
{
public:
	nvram_machine(const std::string &directory, std::vector<std::string> &journal)
		: m_machine([] (machine_config &config, device_t &)
			{
				config.device_add("a", TEST_NVRAM, 0);
				config.device_add("b", TEST_NVRAM, 0);
			})
	{
		// Set before the machine starts, so the whole run uses the test's own directory.
		m_machine.config().options().set_value(OPTION_NVRAM_DIRECTORY, directory, 151);
		// The inner device is listed by its path below the root, since it belongs to "a".
		for (char const *tag : { "a", "a:inner", "b" })
			device(tag).journal = &journal;
		m_machine.start();
	}

	nvram_device &device(const char *tag) { return m_machine.device<nvram_device>(tag); }
	running_machine &machine() { return m_machine.machine(); }
	emu_options &options() { return m_machine.config().options(); }

private:
	mini_machine m_machine;
};

std::string file_contents(const std::string &path)
{
	// Binary mode keeps bytes such as \r\n as they are. A file that cannot be opened reads as an
	// empty string.
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(NvramInterface, WithoutFilesEveryDeviceTakesItsDefaults)
{
	vexo_test::temp_dir dir;
	std::vector<std::string> journal;
	nvram_machine machine(dir.path(), journal);
	machine.machine().nvram_load();
	// An owner comes before its child, and the child before the next sibling.
	EXPECT_EQ((std::vector<std::string>{ "default :a", "default :a:inner", "default :b" }), journal);
	EXPECT_EQ("default :a:inner", machine.device("a:inner").contents);
}

TEST(NvramInterface, SavedContentsComeBackThroughReadInTheNextRun)
{
	vexo_test::temp_dir dir;
	std::vector<std::string> journal;
	{
		nvram_machine first(dir.path(), journal);
		first.machine().nvram_load();
		// The text begins with a zero byte, so the length is given. The bytes would also show up
		// any text conversion or early end on the way to disk and back.
		first.device("a").contents = std::string("\x00\x01\xff\r\n", 5);
		first.device("b").contents = "battery";
		// Drops the entries of the load, so that only the writes are compared.
		journal.clear();
		first.machine().nvram_save();
		EXPECT_EQ((std::vector<std::string>{ "write :a", "write :a:inner", "write :b" }), journal);
	}

	// the files sit in a folder named after the system, made on the way
	EXPECT_EQ(std::string("\x00\x01\xff\r\n", 5), file_contents(dir / "testsys/a"));
	// The colon of the tag becomes an underscore in the file name. This device's contents were not
	// touched, so its defaults are what was saved.
	EXPECT_EQ("default :a:inner", file_contents(dir / "testsys/a_inner"));
	EXPECT_EQ("battery", file_contents(dir / "testsys/b"));

	// a search path of several folders is tried in order
	journal.clear();
	// The first folder does not exist, so each file has to be found through the second one.
	nvram_machine second((dir / "absent") + ";" + dir.path(), journal);
	second.machine().nvram_load();
	EXPECT_EQ((std::vector<std::string>{ "read :a", "read :a:inner", "read :b" }), journal);
	EXPECT_EQ(std::string("\x00\x01\xff\r\n", 5), second.device("a").contents);
	EXPECT_EQ("battery", second.device("b").contents);
}

TEST(NvramInterface, SaveOptionOffWritesNothing)
{
	vexo_test::temp_dir dir;
	std::vector<std::string> journal;
	nvram_machine machine(dir.path(), journal);
	// Changed after the start and still obeyed, so the option is looked up when saving.
	machine.options().set_value(OPTION_NVRAM_SAVE, 0, 151);
	machine.machine().nvram_load();
	journal.clear();
	machine.machine().nvram_save();
	EXPECT_TRUE(journal.empty());
	// The folder for the system is not made either.
	EXPECT_FALSE(std::filesystem::exists(dir / "testsys"));
}

TEST(NvramInterface, FileThatCannotBeMadeIsReportedWithTheReason)
{
	vexo_test::temp_dir dir;
	// A plain file stands where the path needs a folder, so nothing can be created below it and
	// the host answers ENOTDIR.
	std::string const blocker = dir.write("plain", "not a folder");
	std::vector<std::string> journal;
	nvram_machine machine(blocker + "/nvram", journal);
	osd_output_capture capture;
	machine.machine().nvram_load();
	journal.clear();
	machine.machine().nvram_save();
	// The file is opened before the device is asked for its contents, so a failure means
	// nvram_write() is never called.
	EXPECT_TRUE(journal.empty());
	// each of the three devices says so
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_WARNING).find("Could not write NVRAM file testsys/b\n"));
	std::string const reason = "Error creating " + blocker + "/nvram/testsys/b: " + std::strerror(ENOTDIR) + "\n";
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_ERROR).find(reason)) << capture.text(OSD_OUTPUT_CHANNEL_ERROR);
	// The capture began before the load, so the count also shows that files missing at load are
	// not reported as errors.
	EXPECT_EQ(3, capture.count(OSD_OUTPUT_CHANNEL_ERROR));
}

TEST(NvramInterface, AFileTheHostRefusesKeepsThePreviousOneAndSaysWhy)
{
	vexo_test::temp_dir dir;
	std::filesystem::create_directory(dir / "testsys");
	dir.write("testsys/b", "battery");
	std::vector<std::string> journal;
	nvram_machine machine(dir.path(), journal);
	machine.machine().nvram_load();
	// Twice the limit of 4,096 bytes set below, while the default texts of the other devices fit
	// easily.
	machine.device("b").contents = std::string(8192, 'n');

	emu_test::child_report const report = emu_test::run_with_file_size_limit(4096, [&machine] {
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		machine.machine().nvram_save();
		// The text is returned because it is all the parent looks at. The warning comes first
		// through this concatenation, whatever order the messages were issued in.
		return capture.text(OSD_OUTPUT_CHANNEL_WARNING) + capture.text(OSD_OUTPUT_CHANNEL_ERROR);
	});
	ASSERT_TRUE(report.exited) << report.text;
	EXPECT_EQ("Could not write NVRAM file testsys/b\nError writing " + (dir / "testsys/b") + ": " + std::strerror(EFBIG) + "\n", report.text);
	// The failed write neither cuts short nor replaces the earlier file, and no temporary file
	// stays behind.
	EXPECT_EQ("battery", file_contents(dir / "testsys/b"));
	EXPECT_FALSE(std::filesystem::exists(dir / "testsys/b.tmp"));
	// the files that fit are written as ever
	EXPECT_EQ("default :a", file_contents(dir / "testsys/a"));
}

} // anonymous namespace
