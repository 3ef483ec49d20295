/*
 * Builds folders of ROM files, software lists and disk images, then runs the program's command
 * verbs over them and hands back status and output. File contents are made from small seed
 * numbers, by audit_sets.py for ROMs and by the same formula here for disk images, so hashes can
 * be worked out and not stored. A test fills a folder first and then calls run_verb, which points
 * a fresh set of options at it.
 */
#include "audit_support.h"

#include "memory_source.h"

#include "machine/emuopts.h"
#include "osdepend.h"
#include "emuinfo.h"

#include "osd_output_capture.h"
#include "test_command.h"
#include "test_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace audit_test {

namespace {

// Allocates no render target and handles no input; the frontend needs an OS layer to be passed in,
// and the verbs run here need nothing from it.
class quiet_osd : public osd_interface
{
public:
	void init(running_machine &) override { }
	void update(bool) override { }
	void input_update() override { }
};

// the bytes of SEED as audit_sets.py makes them
std::vector<u8> seed_bytes(int seed, unsigned length)
{
	std::vector<u8> bytes(length);
	// The formula must stay in step with the script, or recorded hashes stop matching. For seed 1,
	// byte 1 is 3 ^ 0 ^ 37 = 38. The i >> 8 term keeps blocks of 256 from repeating: byte 0 is 37,
	// byte 256 is 36.
	for (unsigned i = 0; i < length; ++i)
		bytes[i] = u8((i * unsigned(2 * seed + 1)) ^ (i >> 8) ^ unsigned(seed * 37));
	return bytes;
}

} // anonymous namespace

// The arguments join the command line as they stand, so callers quote names themselves. A failing
// script is recorded as a test failure, but its output is still returned.
std::string sets_script(const std::string &arguments)
{
	const auto result = vexo_test::run("python3 " + vexo_test::quote(vexo_test::source_file("audit_sets.py")) + " " + arguments);
	EXPECT_EQ(0, result.status) << arguments;
	return result.output;
}

void write_files(const std::string &folder, const std::vector<std::string> &files)
{
	std::filesystem::create_directories(folder);
	std::string words;
	for (const std::string &file : files)
	{
		// A trailing = asks for an empty file: "a1.bin=" creates a1.bin with no bytes. The empty()
		// test must come first, as back() on an empty string is undefined.
		if (!file.empty() && (file.back() == '='))
		{
			std::ofstream(folder + "/" + file.substr(0, file.size() - 1));
			continue;
		}
		words += " " + vexo_test::quote(file);
	}
	// The other files go to the script in a single run, which is skipped when there are none.
	if (!words.empty())
		sets_script("write " + vexo_test::quote(folder) + words);
}

void write_text(const vexo_test::temp_dir &folder, const std::string &name, const std::string &text)
{
	// The name may hold subfolders, which opening a file for writing would not create.
	std::filesystem::create_directories(std::filesystem::path(folder / name).parent_path());
	folder.write(name, text);
}

std::string software_list(const std::string &name, const std::string &items)
{
	return "<?xml version=\"1.0\"?>\n<softwarelist name=\"" + name + "\" description=\"" + name + "\">\n" + items + "</softwarelist>\n";
}

std::string software_item(const std::string &name, const std::string &rom, int seed)
{
	// The script's line has eight CRC digits, one separator and forty SHA-1 digits, hence the
	// offsets 0 and 9. The 0x800 here is the 2048 written in the XML, so the two must change
	// together.
	const std::string hashes = sets_script("hash " + std::to_string(seed) + " 0x800");
	return "\t<software name=\"" + name + "\">\n\t\t<description>Item " + name + "</description>\n\t\t<year>1990</year>\n\t\t<publisher>Fixture</publisher>\n"
			"\t\t<part name=\"cart\" interface=\"acart\">\n\t\t\t<dataarea name=\"rom\" size=\"2048\">\n"
			"\t\t\t\t<rom name=\"" + rom + "\" size=\"2048\" crc=\"" + hashes.substr(0, 8) + "\" sha1=\"" + hashes.substr(9, 40) + "\" offset=\"0\"/>\n"
			"\t\t\t</dataarea>\n\t\t</part>\n\t</software>\n";
}

void write_chd(const std::string &path, int seed, unsigned length, bool compressed)
{
	vexo_chd_test::memory_source chd(seed_bytes(seed, length));
	const chd_file::codec_list codecs{ compressed ? CHD_CODEC_ZLIB : CHD_CODEC_NONE };
	// ASSERT leaves only this function, so after a failure the caller carries on without a usable
	// image.
	ASSERT_EQ(CHDERR_NONE, chd.create(path.c_str(), length, 4096, 512, codecs));
	ASSERT_EQ(CHDERR_NONE, chd.compress_all());
}

void point_options_at(emu_options &options, const std::string &folder)
{
	// Set as defaults, so that an option among a verb's words can still override them.
	for (const char *name : { OPTION_INIPATH, OPTION_CFG_DIRECTORY, OPTION_NVRAM_DIRECTORY, OPTION_HOMEPATH, OPTION_PLUGINSPATH, OPTION_LANGUAGEPATH })
		options.set_default_value(name, folder.c_str());
	options.set_default_value(OPTION_MEDIAPATH, (folder + "/roms").c_str());
	options.set_default_value(OPTION_SAMPLEPATH, (folder + "/samples").c_str());
	options.set_default_value(OPTION_HASHPATH, (folder + "/hash").c_str());
}

verb_result run_verb(const vexo_test::temp_dir &folder, const std::vector<std::string> &words)
{
	emu_options options;
	point_options_at(options, folder);
	quiet_osd osd;
	// The first word stands for the program name, as in argv, and the verb follows it.
	std::vector<std::string> args{ "vexo" };
	args.insert(args.end(), words.begin(), words.end());
	verb_result result;
	{
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_INFO) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		result.status = emulator_info::start_frontend(options, osd, args);
		// The text has to be read while the capture is alive; the inner block ends it before the
		// result is returned.
		result.info = capture.text(OSD_OUTPUT_CHANNEL_INFO);
		result.error = capture.text(OSD_OUTPUT_CHANNEL_ERROR);
	}
	return result;
}

} // namespace audit_test
