// The configuration XML: files checked with xmllint, which system elements
// each file applies, controller files, ignored files and kept files.
#include "emu_test_support.h"

#include "file_size_limit.h"
#include "machine/config.h"
#include "named_machine.h"

#include "osd_output_capture.h"
#include "fatal_error_capture.h"
#include "temporaries.h"
#include "test_command.h"
#include "test_tempdir.h"
#include "strformat.h"
#include "xmlfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using emu_test::named_machine;
using vexo_test::fatal_text;

// Registers sections with a machine's configuration_manager, then checks the files that
// save_settings writes and the calls that load_settings makes. cfgpar and cfggrand exist to give
// the machine cfgkid a parent and a grandparent, which the controller file test matches by name.
// Most tests go through config_rig, which owns a folder, the machine and the sections; each
// section notes its load calls in one shared journal, so the order across phases and sections can
// be compared as a list. Messages and fatal errors are captured as text, and written files are
// queried with xmllint or compared byte for byte.
SYSTEM_DRIVER(cfgpar, cfggrand, "2024", "Vexo", emu_test::test_driver_device, configure, nullptr, empty_init, nullptr,
		machine_flags::NONE, "Configuration Parent", __FILE__)
SYSTEM_DRIVER(cfggrand, 0, "2024", "Vexo", emu_test::test_driver_device, configure, nullptr, empty_init, nullptr,
		machine_flags::NONE, "Configuration Grandparent", __FILE__)

namespace {

const char *phase_name(config_type which)
{
	// Indexed by the enumerator's value, so the names must stay in the order in which config_type
	// declares them; the journal and the "phase" attributes both depend on it.
	static const char *const names[] = { "INIT", "CONTROLLER", "DEFAULT", "SYSTEM", "FINAL" };
	return names[int(which)];
}

// A section that notes each call with the node's "v" attribute, and saves
// what the test gives it.
class section
{
public:
	explicit section(std::vector<std::string> &journal, std::string name) : m_journal(journal), m_name(std::move(name)) { }

	void load(config_type which, const util::xml::data_node *node)
	{
		// The notes read "alpha DEFAULT v=d" with a node, "gamma DEFAULT none" without one, and
		// plain "alpha INIT" or "alpha FINAL", where having no node is the normal case.
		std::string note = m_name + ' ' + phase_name(which);
		if (node)
			note += std::string(" v=") + node->get_attribute_string("v", "");
		else if ((which != config_type::INIT) && (which != config_type::FINAL))
			note += " none";
		m_journal.push_back(note);
	}

	void save(config_type which, util::xml::data_node *node)
	{
		// A save without a node has nowhere to put anything and is passed over.
		if (!node)
			return;
		if (text)
			node->set_value(text);
		// The child carries the phase it was saved in, which lets a test tell which of the two
		// files a node was written for.
		if (child)
			node->add_child(child, nullptr)->set_attribute("phase", phase_name(which));
		if (attribute)
			node->set_attribute("only", attribute);
	}

	// Null means the part is left out. The strings are not copied here, so they must live until
	// the save; the tests use literals.
	const char *text = nullptr;
	const char *child = nullptr;
	const char *attribute = nullptr;

private:
	// Shared by the sections of a rig, so calls to different sections are kept in the order they
	// happen.
	std::vector<std::string> &m_journal;
	std::string m_name;
};

// A machine named cfgkid, child of cfgpar, with its files in a folder of its own.
class config_rig
{
public:
	// The options and the controller folder are in place before the machine starts.
	config_rig() : m_machine("cfgkid", "cfgpar")
	{
		m_machine.options().set_value(OPTION_CFG_DIRECTORY, m_dir.path(), 151);
		m_machine.options().set_value(OPTION_CTRLRPATH, m_dir / "ctrlr", 151);
		std::filesystem::create_directories(m_dir / "ctrlr");
		m_machine.start();
	}

	section &add(const char *name)
	{
		// Each section is held by pointer because the delegates and the returned reference keep
		// its address, which must not move when the vector grows.
		m_sections.push_back(std::make_unique<section>(journal, name));
		section &result = *m_sections.back();
		// The order of add() calls matters: sections are called, and their elements written, in
		// the order they were registered.
		m_machine.machine().configuration().config_register(name,
				configuration_manager::load_delegate(&section::load, "section::load", &result),
				configuration_manager::save_delegate(&section::save, "section::save", &result));
		return result;
	}

	configuration_manager &configuration() { return m_machine.machine().configuration(); }
	emu_options &options() { return m_machine.options(); }
	const vexo_test::temp_dir &dir() const { return m_dir; }

	// Declared ahead of the sections, which hold a reference to it, so it is destroyed after them.
	std::vector<std::string> journal;

private:
	// Declared before m_machine, so the folder exists when the constructor hands its path to the
	// machine's options, and is destroyed after the machine.
	vexo_test::temp_dir m_dir{ "config" };
	named_machine m_machine;
	std::vector<std::unique_ptr<section> > m_sections;
};

std::string xpath(const std::string &file, const std::string &expression)
{
	// Error output is joined to the result, so a query that fails shows xmllint's message in the
	// failed comparison.
	std::string result = vexo_test::run_command("xmllint --xpath " + vexo_test::quote(expression) + ' ' + vexo_test::quote(file) + " 2>&1");
	if (!result.empty() && (result.back() == '\n'))
		result.pop_back();
	return result;
}

std::string config_file(const std::string &systems)
{
	return "<?xml version=\"1.0\"?>\n<vexoconfig version=\"10\">\n" + systems + "</vexoconfig>\n";
}

std::string file_bytes(const std::string &path)
{
	// Binary mode keeps the bytes as they are, for exact comparison. A file that cannot be opened
	// gives an empty string.
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // anonymous namespace


TEST(ConfigurationXml, WrittenFilesAreValidAndDropEmptySections)
{
	config_rig rig;
	// The four sections cover what decides whether an element is kept: alpha has a child, beta an
	// attribute alone, gamma text and an attribute, and delta nothing. An attribute by itself does
	// not save beta, but it stays on gamma, whose text keeps the element.
	rig.add("alpha").child = "item";
	rig.add("beta").attribute = "ignored";
	section &gamma = rig.add("gamma");
	gamma.text = "some & <text>";
	gamma.attribute = "kept";
	rig.add("delta");
	rig.configuration().save_settings();

	struct file_case
	{
		const char *file;
		const char *name;
		const char *phase;
	};
	for (const file_case &c : { file_case{ "default.cfg", "default", "DEFAULT" }, file_case{ "cfgkid.cfg", "cfgkid", "SYSTEM" } })
	{
		std::string const path = rig.dir() / c.file;
		ASSERT_TRUE(std::filesystem::exists(path)) << c.file;
		EXPECT_TRUE(vexo_test::run("xmllint --noout " + vexo_test::quote(path) + " 2>&1").ok()) << file_bytes(path);
		EXPECT_EQ("10", xpath(path, "string(/vexoconfig/@version)"));
		EXPECT_EQ("1", xpath(path, "count(/vexoconfig/system)"));
		EXPECT_EQ(c.name, xpath(path, "string(/vexoconfig/system/@name)"));
		EXPECT_EQ(c.phase, xpath(path, "string(/vexoconfig/system/alpha/item/@phase)"));
		// normalize-space takes off whitespace around the text, so the layout of the file does not
		// matter. xmllint gives the text back with its entities resolved, so this is the string
		// the section set.
		EXPECT_EQ("some & <text>", xpath(path, "normalize-space(/vexoconfig/system/gamma)"));
		EXPECT_EQ("kept", xpath(path, "string(/vexoconfig/system/gamma/@only)"));
		EXPECT_EQ("0", xpath(path, "count(//beta)"));
		EXPECT_EQ("0", xpath(path, "count(//delta)"));
		// The kept elements follow the order of registration.
		EXPECT_EQ("alpha,gamma", xpath(path, "concat(name(/vexoconfig/system/*[1]), ',', name(/vexoconfig/system/*[2]))"));
		EXPECT_EQ(vexo_test::NO_TEMPORARIES, vexo_test::temporaries_beside(path));
	}
}

TEST(ConfigurationXml, FilesReadBackThroughTheSections)
{
	config_rig rig;
	rig.add("alpha");
	rig.add("gamma");
	vexo_test::temp_dir const &dir = rig.dir();
	// Each file also holds an element under the other file's name, which has to be passed over:
	// default.cfg applies "default" and cfgkid.cfg applies "cfgkid".
	dir.write("default.cfg", config_file(
			"<system name=\"cfgkid\"><alpha v=\"not in default\"/></system>\n"
			"<system name=\"default\"><alpha v=\"d\"/></system>\n"));
	// Two elements for the same system are applied one after the other, not merged. Each makes a
	// full round of the sections, so alpha gets "none" in the first round and "s2" in the second.
	dir.write("cfgkid.cfg", config_file(
			"<system name=\"default\"><alpha v=\"not in system\"/></system>\n"
			"<system name=\"cfgkid\"><gamma v=\"s\"/></system>\n"
			"<system name=\"cfgkid\"><alpha v=\"s2\"/></system>\n"));
	EXPECT_TRUE(rig.configuration().load_settings());
	EXPECT_EQ((std::vector<std::string>{
			"alpha INIT", "gamma INIT",
			"alpha DEFAULT v=d", "gamma DEFAULT none",
			"alpha SYSTEM none", "gamma SYSTEM v=s",
			"alpha SYSTEM v=s2", "gamma SYSTEM none",
			"alpha FINAL", "gamma FINAL" }), rig.journal);
}

TEST(ConfigurationXml, UnusableFilesAreIgnored)
{
	struct ignored_case
	{
		const char *what;
		std::string contents;
	};
	ignored_case const cases[] = {
		{ "version 9", "<vexoconfig version=\"9\"><system name=\"cfgkid\"><alpha v=\"x\"/></system></vexoconfig>" },
		{ "no version", "<vexoconfig><system name=\"cfgkid\"><alpha v=\"x\"/></system></vexoconfig>" },
		{ "other root", "<config version=\"10\"><system name=\"cfgkid\"><alpha v=\"x\"/></system></config>" },
		{ "malformed", "<vexoconfig version=\"10\"><system name=\"cfgkid\"><alpha v=\"x\"></system>" },
		{ "empty", "" },
		{ "other system", config_file("<system name=\"cfgpar\"><alpha v=\"x\"/></system>") },
	};
	// The same contents go into both files, so neither can load and the result is false. INIT and
	// FINAL still reach the section, with nothing in between.
	for (const ignored_case &c : cases)
	{
		config_rig rig;
		rig.add("alpha");
		rig.dir().write("cfgkid.cfg", c.contents);
		rig.dir().write("default.cfg", c.contents);
		EXPECT_FALSE(rig.configuration().load_settings()) << c.what;
		EXPECT_EQ((std::vector<std::string>{ "alpha INIT", "alpha FINAL" }), rig.journal) << c.what;
	}
}

// A file that is there but does not load is named with its line and cause
// and moved aside before a new one is written; one that cannot even be
// opened as a file is left where it is and never written over.
TEST(ConfigurationXml, DamagedFilesAreSaidAndKeptAside)
{
	std::string const good = config_file("<system name=\"cfgkid\"><alpha v=\"x\"/></system>\n");
	struct damaged_case
	{
		const char *what;
		std::string contents;
		const char *problem;
	};
	damaged_case const cases[] = {
		{ "cut short", good.substr(0, good.size() - 20), "line 3: unclosed token" },
		{ "version 11", "<vexoconfig version=\"11\">\n</vexoconfig>\n", "line 1: version \"11\", where 10 is read" },
		{ "version with junk", "<vexoconfig version=\"10junk\">\n</vexoconfig>\n", "line 1: version \"10junk\", where 10 is read" },
		{ "no version", "\n<vexoconfig/>\n", "line 2: no version" },
		{ "other root", "<config version=\"10\"/>", "line 1: the root element is <config>, not <vexoconfig>" },
		{ "0xFF byte", config_file("<system name=\"cfgkid\">\xff</system>\n"), "line 3: not well-formed (invalid token)" },
		{ "NUL byte", config_file(std::string("<system name=\"cfgkid\">\0</system>\n", 33)), "line 3: not well-formed (invalid token)" },
		{ "empty", "", "line 1: no element found" },
		{ "another system's only", config_file("<system name=\"cfgpar\"><alpha v=\"x\"/></system>\n"), "it holds settings for \"cfgpar\" only, not for \"cfgkid\"" },
	};
	for (const damaged_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		// A new rig, and so a new folder, for each case: the expected name is plain ".bad", which
		// must not be taken already.
		config_rig rig;
		rig.add("alpha").child = "kid";
		rig.dir().write("cfgkid.cfg", c.contents);
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		EXPECT_FALSE(rig.configuration().load_settings());
		std::string const path = rig.dir() / "cfgkid.cfg";
		EXPECT_EQ("Configuration file " + path + " is damaged: " + c.problem + "\n"
				"Kept it as " + path + ".bad; a new cfgkid.cfg is written at exit\n", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
		// Checked before the save, as moving the file aside is part of loading. The copy has to
		// hold the damaged bytes unchanged.
		EXPECT_EQ(c.contents, file_bytes(path + ".bad"));
		rig.configuration().save_settings();
		EXPECT_EQ("SYSTEM", xpath(path, "string(/vexoconfig/system/alpha/kid/@phase)"));
	}

	// a second damaged file does not take the first one's place
	config_rig rig;
	// With ".bad" already taken, the newly damaged file goes to ".bad1" and the older copy keeps
	// its contents.
	rig.dir().write("default.cfg.bad", "first");
	rig.dir().write("default.cfg", "second");
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	(void)rig.configuration().load_settings();
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_ERROR).find("Kept it as " + (rig.dir() / "default.cfg.bad1"))) << capture.text(OSD_OUTPUT_CHANNEL_ERROR);
	EXPECT_EQ("first", file_bytes(rig.dir() / "default.cfg.bad"));
	EXPECT_EQ("second", file_bytes(rig.dir() / "default.cfg.bad1"));
}

TEST(ConfigurationXml, AFileThatIsNoRegularFileIsLeftAlone)
{
	config_rig rig;
	rig.add("alpha").child = "kid";
	std::string const path = rig.dir() / "default.cfg";
	// A FIFO has the right name but no contents to read, and a plain blocking open for reading
	// would wait for a writer; the load has to come back and say what it found.
	ASSERT_EQ(0, vexo_test::run("mkfifo " + vexo_test::quote(path)).status);
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	EXPECT_FALSE(rig.configuration().load_settings());
	EXPECT_EQ("Could not read configuration file " + path + ": not a regular file (a FIFO); it is left as it is\n", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	// The save must neither replace the FIFO nor let it stop the other file from being written.
	rig.configuration().save_settings();
	EXPECT_TRUE(std::filesystem::is_fifo(path));
	EXPECT_EQ("SYSTEM", xpath(rig.dir() / "cfgkid.cfg", "string(/vexoconfig/system/alpha/kid/@phase)"));
}

TEST(ConfigurationXml, ControllerFilesApplyTheSystemsFamilyInOrder)
{
	config_rig rig;
	rig.add("alpha");
	// The elements stand out of family order on purpose. They are applied as they come in the
	// file, so the parent comes before the default and the grandparent after the source file's
	// name; "other" and "testsys" match nothing and are skipped.
	rig.dir().write("ctrlr/pad.cfg", config_file(
			"<system name=\"cfgpar\"><alpha v=\"parent\"/></system>\n"
			"<system name=\"default\"><alpha v=\"default\"/></system>\n"
			"<system name=\"other\"><alpha v=\"other\"/></system>\n"
			"<system name=\"emu_test_support.cpp\"><alpha v=\"source\"/></system>\n"
			"<system name=\"cfggrand\"><alpha v=\"grandparent\"/></system>\n"
			"<system name=\"cfgkid\"><alpha v=\"system\"/></system>\n"
			"<system name=\"testsys\"><alpha v=\"unrelated\"/></system>\n"));
	rig.options().set_value(OPTION_CTRLR, "pad", 151);
	// Neither default.cfg nor cfgkid.cfg is there, so the result is false although the controller
	// file was applied.
	EXPECT_FALSE(rig.configuration().load_settings());
	EXPECT_EQ((std::vector<std::string>{ "alpha INIT",
			"alpha CONTROLLER v=parent", "alpha CONTROLLER v=default", "alpha CONTROLLER v=source",
			"alpha CONTROLLER v=grandparent", "alpha CONTROLLER v=system", "alpha FINAL" }), rig.journal);
}

// A controller file sets inputs alone: what else it holds is said with its
// line, and the inputs it holds still load.
TEST(ConfigurationXml, WhatAControllerFileHoldsBesideInputsIsSaid)
{
	config_rig rig;
	rig.add("input");
	rig.dir().write("ctrlr/pad.cfg", config_file(
			"<video/>\n"
			"<system name=\"default\"><input v=\"default\"/>\n<video/></system>\n"));
	rig.options().set_value(OPTION_CTRLR, "pad", 151);
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
	EXPECT_FALSE(rig.configuration().load_settings());
	std::string const path = rig.dir() / "ctrlr/pad.cfg";
	EXPECT_EQ("Controller file " + path + ": line 3: <video> is not read from a controller file; it is passed over\n"
			"Controller file " + path + ": line 5: <video> in <system name=\"default\"> is not read from a controller file; it is passed over\n",
			capture.text(OSD_OUTPUT_CHANNEL_WARNING));
	// The <video> elements stop nothing: the input that stands beside one of them still arrives.
	EXPECT_EQ((std::vector<std::string>{ "input INIT", "input CONTROLLER v=default", "input FINAL" }), rig.journal);
}

// A controller file that does not load ends the start, saying where it was
// looked for and what is wrong with it.
TEST(ConfigurationXml, ANamedControllerFileMustApply)
{
	struct ctrlr_case
	{
		const char *what;
		const char *contents;
		const char *reason;     // after the path; "%s" stands for the folder searched
	};
	ctrlr_case const cases[] = {
		{ "missing", nullptr, "pad.cfg: not found in the folders \"%s\" (ctrlrpath)" },
		{ "nothing for the system", "<vexoconfig version=\"10\"><system name=\"other\"/></vexoconfig>", "%s/pad.cfg: it holds settings for \"other\" only, not for \"cfgkid\"" },
		{ "a name with a control character", "<vexoconfig version=\"10\"><system name=\"o\xc2\x85x\"/></vexoconfig>", "%s/pad.cfg: it holds settings for \"o\\xC2\\x85x\" only, not for \"cfgkid\"" },
		{ "no system", "<vexoconfig version=\"10\"></vexoconfig>", "%s/pad.cfg: it holds settings for no system, where one for \"default\" or this system is read" },
		{ "version 9", "<vexoconfig version=\"9\"><system name=\"default\"/></vexoconfig>", "%s/pad.cfg: line 1: version \"9\", where 10 is read" },
		{ "garbage", "\x89PNG\r\n\x1a\n", "%s/pad.cfg: line 1: " },
	};
	for (const ctrlr_case &c : cases)
	{
		config_rig rig;
		// Null contents mean that no file is written, which is the "missing" case.
		if (c.contents)
			rig.dir().write("ctrlr/pad.cfg", c.contents);
		rig.options().set_value(OPTION_CTRLR, "pad", 151);
		std::string const expected = "Could not load controller file " + util::string_format(c.reason, rig.dir() / "ctrlr");
		std::string const text = fatal_text([&rig] { (void)rig.configuration().load_settings(); });
		// Compares just the start of the message, as long as the expected text, so whatever
		// follows it may vary.
		EXPECT_EQ(expected, text.substr(0, expected.size())) << c.what;
	}
}

TEST(ConfigurationXml, AFailedWriteKeepsThePreviousFile)
{
	config_rig rig;
	// The text alone is 49 characters, and the root's opening tag adds 25 more, so the file cannot
	// fit in the 60 bytes allowed below.
	rig.add("alpha").text = "a long enough text for the file to pass the limit";
	std::string const previous = config_file("<system name=\"cfgkid\"/>");
	rig.dir().write("cfgkid.cfg", previous);
	rig.dir().write("default.cfg", previous);
	{
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
		{
			// The limit covers the save alone and ends with the inner block, before the captured
			// text is looked at.
			emu_test::file_size_limit const limit(60);
			rig.configuration().save_settings();
		}
		EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_WARNING).find("cfgkid.cfg")) << capture.text(OSD_OUTPUT_CHANNEL_WARNING);
	}
	// Both earlier files must be whole, not cut at the limit, and no half-written temporary may be
	// left beside them.
	EXPECT_EQ(previous, file_bytes(rig.dir() / "cfgkid.cfg"));
	EXPECT_EQ(previous, file_bytes(rig.dir() / "default.cfg"));
	EXPECT_EQ(vexo_test::NO_TEMPORARIES, vexo_test::temporaries_beside(rig.dir() / "default.cfg"));
}

// The descriptor limit brought down, for the scope, to leave only so many
// descriptors free (they go lowest first).
class spare_descriptors
{
public:
	explicit spare_descriptors(int spare)
	{
		getrlimit(RLIMIT_NOFILE, &m_limit);
		// open() gives the lowest free number, so every number below it is in use. It is closed
		// again at once, as just the number is needed.
		int const lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
		::close(lowest);
		rlimit lowered = m_limit;
		// The limit is one above the highest number that may be handed out. If the lowest free
		// number is 5, a spare of 1 sets the limit to 6 and leaves 5 usable, while a spare of 0
		// sets it to 5 and leaves none. The hard limit is kept, so the destructor can raise the
		// soft one again.
		lowered.rlim_cur = rlim_t(lowest + spare);
		setrlimit(RLIMIT_NOFILE, &lowered);
	}
	~spare_descriptors() { setrlimit(RLIMIT_NOFILE, &m_limit); }

private:
	rlimit m_limit;
};

// One free descriptor writes both files (the written file is read back
// through its own); with none, the failure says the host's reason.
TEST(ConfigurationXml, ASaveNeedsOneDescriptorAndSaysWhyWithoutIt)
{
	for (int const spare : { 1, 0 })
	{
		config_rig rig;
		rig.add("alpha").text = "kept";
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		{
			// Held for the save alone: reading the files back for the checks needs descriptors
			// too.
			spare_descriptors const limit(spare);
			rig.configuration().save_settings();
		}
		std::string const said = capture.text(OSD_OUTPUT_CHANNEL_WARNING) + capture.text(OSD_OUTPUT_CHANNEL_ERROR);
		if (spare)
		{
			// With a single descriptor there is no message, so the two files must have been
			// written in turn, each giving its descriptor back.
			EXPECT_EQ("", said);
			for (const char *name : { "default.cfg", "cfgkid.cfg" })
				EXPECT_NE(std::string::npos, file_bytes(rig.dir() / name).find("<vexoconfig")) << name;
		}
		else
		{
			for (const char *name : { "default.cfg", "cfgkid.cfg" })
			{
				// Both names are expected, so failing on the first file does not keep the save
				// from trying the second.
				EXPECT_NE(std::string::npos, said.find("Could not write configuration file " + std::string(name) + "\n")) << said;
				// The host's text for having no descriptor left follows the file's path; matching
				// from the last slash leaves the folder out of the comparison.
				EXPECT_NE(std::string::npos, said.find("/" + std::string(name) + ": Too many open files\n")) << said;
			}
		}
		EXPECT_EQ(vexo_test::NO_TEMPORARIES, vexo_test::temporaries_beside(rig.dir() / "default.cfg"));
	}
}
