// The listing verbs over the fixture systems and device types: CRCs as zip
// and Python compute them, ROM blocks, samples, devices, slots and media.
#include "emuinfo.h"
#include "machine/emuopts.h"
#include "osdepend.h"

#include "osd_output_capture.h"
#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

class quiet_osd : public osd_interface
{
public:
	void init(running_machine &) override { }
	void update(bool) override { }
	void input_update() override { }
};

struct verb_result
{
	int status;
	std::string info;       // the info channel
	std::string out;        // C standard output
	std::string err;
};

verb_result run_verb(const std::vector<std::string> &words)
{
	vexo_test::temp_dir folder("listverb");
	emu_options options;
	options.set_default_value(OPTION_INIPATH, folder.path().c_str());
	quiet_osd osd;
	std::vector<std::string> args{ "vexo" };
	args.insert(args.end(), words.begin(), words.end());
	verb_result result;
	osd_output_capture capture;
	testing::internal::CaptureStdout();
	result.status = emulator_info::start_frontend(options, osd, args);
	result.out = testing::internal::GetCapturedStdout();
	result.info = capture.text(OSD_OUTPUT_CHANNEL_INFO);
	result.err = capture.text(OSD_OUTPUT_CHANNEL_ERROR);
	return result;
}

} // anonymous namespace


// Each listed file is made with the CRC the line names, zipped with zip;
// unzip -lv and zlib must find that CRC in it.
TEST(ListingVerbs, crcs_are_those_zip_and_python_compute)
{
	for (const char *tool : { "zip", "unzip", "python3" })
	{
		if (!vexo_test::have_command(tool))
			GTEST_SKIP() << tool << " is missing";
	}
	const verb_result result = run_verb({ "-listcrc", "xmlroms" });
	ASSERT_EQ(0, result.status) << result.err;
	EXPECT_EQ("", result.out);

	vexo_test::temp_dir folder("listcrc");
	std::map<std::string, std::string> listed;
	std::istringstream lines(result.info);
	for (std::string line; std::getline(lines, line); )
	{
		// "%08x %-32s\t%-16s\t%s": the CRC, the file, the device's short and full names
		ASSERT_EQ('\t', line[9 + 32]) << line;
		const std::string crc = line.substr(0, 8);
		const std::string name = line.substr(9, line.find(' ', 9) - 9);
		listed[name] = crc;
		ASSERT_EQ(0, vexo_test::run("python3 " + vexo_test::quote(vexo_test::source_file("forge_crc.py")) + " " + vexo_test::quote(folder / name) + " " + crc).status);
	}
	// the system's seven files with a CRC, the device's one; disks carry none
	EXPECT_EQ(7U, listed.size()) << result.info;
	EXPECT_NE(std::string::npos, result.info.find("22222222 plain.bin                       \txmlroms         \tFixture ROMs\n")) << result.info;
	EXPECT_NE(std::string::npos, result.info.find("33333333 common.bin                      \txmlromdev       \tFixture ROM Device\n")) << result.info;

	ASSERT_EQ(0, vexo_test::run("cd " + vexo_test::quote(folder.path()) + " && zip -q sets.zip *.bin").status);
	const auto unzipped = vexo_test::run("unzip -lv " + vexo_test::quote(folder / "sets.zip"));
	ASSERT_EQ(0, unzipped.status);
	std::map<std::string, std::string> zipped;
	std::istringstream table(unzipped.output);
	for (std::string line; std::getline(table, line); )
	{
		std::istringstream words(line);
		std::vector<std::string> columns;
		for (std::string word; words >> word; )
			columns.push_back(word);
		if ((columns.size() == 8) && listed.count(columns[7]))
			zipped[columns[7]] = columns[6];
	}
	EXPECT_EQ(listed, zipped);

	for (const auto &[name, crc] : listed)
	{
		const auto python = vexo_test::run("python3 -c 'import sys, zlib; print(\"%08x\" % zlib.crc32(open(sys.argv[1], \"rb\").read()))' " + vexo_test::quote(folder / name));
		EXPECT_EQ(crc + "\n", python.output) << name;
	}
}

TEST(ListingVerbs, fixture_texts)
{
	struct verb_case
	{
		std::vector<std::string> words;
		const char *info;
		const char *out;
	};
	static const verb_case s_cases[] =
	{
		// the shared set's '*' entry is no sample; a name given twice is listed twice
		{ { "-listsamples", "xmlav" }, "Samples required for driver \"xmlav\".\na\nb\na\nc&d\n", "" },
		{ { "-listsamples", "xmlroms" }, "", "" },
		// selectable options in name order; the fixed slot is not listed
		{ { "-listslots", "xmldevs" }, "",
				"SYSTEM           SLOT NAME        SLOT OPTIONS     SLOT DEVICE NAME\n"
				"---------------- ---------------- ---------------- ----------------------------\n"
				"xmldevs          slot             imperfect        Fixture Imperfect\n"
				"                                  long             Fixture Long-Named Device\n"
				"                                  path             Fixture \"Path\" <Device>\n"
				"\n" },
		// every piece between the commas, the empty ones too
		{ { "-listmedia", "xmldevs" }, "",
				"SYSTEM           MEDIA NAME       (brief)    IMAGE FILE EXTENSIONS SUPPORTED\n"
				"---------------- --------------------------- -------------------------------\n"
				"xmldevs          cartridge        (cart)     .a    .     .b    .     \n" },
		{ { "-listmedia", "xmlav" }, "",
				"SYSTEM           MEDIA NAME       (brief)    IMAGE FILE EXTENSIONS SUPPORTED\n"
				"---------------- --------------------------- -------------------------------\n"
				"xmlav            (none)\n" },
	};
	for (const verb_case &c : s_cases)
	{
		SCOPED_TRACE(c.words[0] + " " + c.words[1]);
		const verb_result result = run_verb(c.words);
		EXPECT_EQ(0, result.status) << result.err;
		EXPECT_EQ(c.info, result.info);
		EXPECT_EQ(c.out, result.out);
	}
}
