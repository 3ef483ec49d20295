// The listing verbs and the XML description as the built program prints
// them over the ZN systems: formats, order, patterns and failures, and a
// document xmllint validates against its own type.
#include "program_run.h"

#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using frontend_test::run_program;

namespace {

std::vector<std::string> lines_of(const std::string &text)
{
	std::vector<std::string> lines;
	std::istringstream stream(text);
	for (std::string line; std::getline(stream, line); )
		lines.push_back(line);
	return lines;
}

// The program's systems, the empty one left out, from the generator of its
// driver list run over the same sources.
std::vector<std::string> program_systems(const vexo_test::temp_dir &folder)
{
	const std::filesystem::path root = std::filesystem::path(vexo_test::source_file("listing_test.cpp")).parent_path().parent_path().parent_path();
	std::string sources = vexo_test::quote((root / "src/vexo/drivers/zn/zn_systems.cpp").string());
	for (const auto &entry : std::filesystem::directory_iterator(root / "src/emu/drivers"))
	{
		if (entry.path().extension() == ".cpp")
			sources += " " + vexo_test::quote(entry.path().string());
	}
	const std::string list = folder / "drivlist.cpp";
	EXPECT_EQ(0, vexo_test::run("python3 " + vexo_test::quote((root / "scripts/mkdrivlist.py").string()) + " " + vexo_test::quote(list) + " " + sources).status);
	std::vector<std::string> names;
	const std::string entry = "\t&driver_";
	for (const std::string &line : lines_of(frontend_test::read_file(list)))
	{
		if ((line.compare(0, entry.size(), entry) != 0) || (line.back() != ','))
			continue;
		std::string name = line.substr(entry.size(), line.size() - entry.size() - 1);
		if (name != "___empty")
			names.push_back(std::move(name));
	}
	return names;
}

// the name attributes of the entries, systems and device types
std::vector<std::string> entry_names(const std::string &xml)
{
	std::vector<std::string> names;
	const std::string entry = "\t<machine name=\"";
	for (const std::string &line : lines_of(xml))
	{
		if (line.compare(0, entry.size(), entry) == 0)
			names.push_back(line.substr(entry.size(), line.find('"', entry.size()) - entry.size()));
	}
	return names;
}

} // anonymous namespace


TEST(ListxmlVerb, writes_a_valid_document_of_every_system_and_device_type)
{
	if (!vexo_test::have_command("xmllint"))
		GTEST_SKIP() << "xmllint is missing";
	vexo_test::temp_dir folder("listxml");
	const auto piped = run_program(folder.path(), "-listxml | xmllint --valid --noout - 2>&1");
	EXPECT_EQ(0, piped.status) << piped.out.substr(0, 2000);

	const auto bare = run_program(folder.path(), "-listxml -nodtd");
	ASSERT_EQ(0, bare.status) << bare.err;
	EXPECT_EQ("<vexo build=\"0.221 (vexo0221-dirty)\" debug=\"no\" vexoconfig=\"10\">", bare.out.substr(0, bare.out.find('\n')));
	folder.write("bare.xml", bare.out);
	const std::vector<std::string> systems = program_systems(folder);
	ASSERT_FALSE(systems.empty());
	const auto count = vexo_test::run("xmllint --xpath 'count(/vexo/machine[not(@isdevice)])' " + vexo_test::quote(folder / "bare.xml"));
	EXPECT_EQ(std::to_string(systems.size()) + "\n", count.output);

	const std::vector<std::string> names = entry_names(bare.out);
	ASSERT_GT(names.size(), systems.size());
	EXPECT_EQ(systems, std::vector<std::string>(names.begin(), names.begin() + std::ptrdiff_t(systems.size())));

	// a ZN record's source is a folder: its last piece is the file name; a
	// BIOS root parent gives romof alone
	EXPECT_NE(std::string::npos, bare.out.find("\t<machine name=\"doapp\" sourcefile=\"zn\" romof=\"coh1002m\">\n"));
	EXPECT_NE(std::string::npos, bare.out.find("\t<machine name=\"coh1002m\" sourcefile=\"zn\" isbios=\"yes\">\n"));
}

TEST(ListxmlVerb, patterns_that_match_nothing_fail_with_five)
{
	vexo_test::temp_dir folder("listxmlpat");
	const auto alone = run_program(folder.path(), "-listxml nosuch");
	EXPECT_EQ(5, alone.status);
	EXPECT_EQ("", alone.out);
	EXPECT_EQ("No matching machines found for 'nosuch'\n", alone.err);

	const auto mixed = run_program(folder.path(), "-listxml -nodtd doapp nosuch");
	EXPECT_EQ(5, mixed.status);
	EXPECT_EQ("No matching machines found for 'nosuch'\n", mixed.err);
	EXPECT_EQ("doapp", entry_names(mixed.out).front());
	EXPECT_EQ("</vexo>\n", mixed.out.substr(mixed.out.size() - 8));
}

// a plain text as the XML description writes it
static std::string xml_text(const std::string &text)
{
	std::string result;
	for (char c : text)
	{
		switch (c)
		{
		case '"': result += "&quot;"; break;
		case '&': result += "&amp;"; break;
		case '<': result += "&lt;"; break;
		case '>': result += "&gt;"; break;
		default: result += c; break;
		}
	}
	return result;
}

TEST(ListfullVerb, lists_the_systems_then_the_device_types)
{
	vexo_test::temp_dir folder("listfull");
	const auto full = run_program(folder.path(), "-listfull");
	ASSERT_EQ(0, full.status) << full.err;
	const std::vector<std::string> lines = lines_of(full.out);
	ASSERT_FALSE(lines.empty());
	EXPECT_EQ("Name:             Description:", lines[0]);

	// the same entries as the description, in its order, with their full names
	const std::string xml = run_program(folder.path(), "-listxml -nodtd").out;
	const std::vector<std::string> names = entry_names(xml);
	ASSERT_EQ(names.size() + 1, lines.size());
	for (std::size_t index = 0; index < names.size(); ++index)
	{
		// the short name padded to 17 columns, a blank, the quoted full name
		const std::string &line = lines[index + 1];
		const std::size_t quote = std::max<std::size_t>(17, names[index].size()) + 1;
		EXPECT_EQ(names[index], line.substr(0, line.find(' '))) << line;
		EXPECT_EQ(quote, line.find('"')) << line;
		EXPECT_EQ('"', line.back()) << line;
		const std::size_t entry = xml.find("\t<machine name=\"" + names[index] + "\"");
		// the description holds the name as XML text: a quote in it is an entity there
		const std::string description = "\n\t\t<description>" + xml_text(line.substr(quote + 1, line.size() - quote - 2)) + "</description>\n";
		EXPECT_EQ(xml.find('\n', entry), xml.find(description, entry)) << line;
	}
	EXPECT_EQ(0U, lines[1].find("1on1gov           \"1on1gov (Tecmo 2000)\""));
}

// The whole list: the 108 ZN systems on lines 2-109 in byte order, then the
// device types; the clones are the 60 systems whose parent is a game, each
// agreeing with the description's cloneof.
TEST(ListfullVerb, lists_every_zn_system_in_byte_order_and_their_clones)
{
	vexo_test::temp_dir folder("listwhole");
	const std::vector<std::string> systems = program_systems(folder);
	ASSERT_EQ(108U, systems.size());
	const auto full = run_program(folder.path(), "-listfull");
	ASSERT_EQ(0, full.status) << full.err;
	const std::vector<std::string> lines = lines_of(full.out);
	ASSERT_LT(systems.size() + 1, lines.size());
	std::string names;
	for (std::size_t index = 0; index < systems.size(); ++index)
	{
		EXPECT_EQ(systems[index], lines[index + 1].substr(0, lines[index + 1].find(' '))) << "line " << index + 2;
		names += lines[index + 1] + "\n";
	}
	EXPECT_EQ(0U, lines[1].find("1on1gov "));
	EXPECT_EQ(0U, lines[2].find("aerofgts "));
	const std::string listed = folder / "listfull.txt";
	std::ofstream(listed, std::ios::binary) << names;
	EXPECT_EQ(0, vexo_test::run("LC_ALL=C sort -c " + vexo_test::quote(listed)).status) << "lines 2-109 out of byte order";

	const auto clones = run_program(folder.path(), "-listclones");
	ASSERT_EQ(0, clones.status) << clones.err;
	const std::vector<std::string> clone_lines = lines_of(clones.out);
	ASSERT_FALSE(clone_lines.empty());
	EXPECT_EQ("Name:            Clone of:", clone_lines[0]);
	EXPECT_EQ(61U, clone_lines.size());
	const std::string xml = run_program(folder.path(), "-listxml -nodtd").out;
	for (std::size_t index = 1; index < clone_lines.size(); ++index)
	{
		std::istringstream fields(clone_lines[index]);
		std::string clone, parent;
		fields >> clone >> parent;
		EXPECT_NE(std::string::npos, xml.find("\t<machine name=\"" + clone + "\" sourcefile=\"zn\" cloneof=\"" + parent + "\"")) << clone_lines[index];
		EXPECT_NE(std::string::npos, xml.find("\t<machine name=\"" + parent + "\" sourcefile=\"zn\" romof=")) << parent << " is not a game";
	}
}

TEST(ListfullVerb, patterns_pick_systems_and_device_types)
{
	vexo_test::temp_dir folder("listfullpat");
	const auto type = run_program(folder.path(), "-listfull cat702");
	EXPECT_EQ(0, type.status);
	ASSERT_EQ(2U, lines_of(type.out).size()) << type.out;
	EXPECT_EQ(0U, lines_of(type.out)[1].find("cat702            \""));

	const auto system = run_program(folder.path(), "-listfull DOAPP");
	EXPECT_EQ("Name:             Description:\ndoapp             \"doapp (Tecmo 1998)\"\n", system.out);

	const auto mixed = run_program(folder.path(), "-listfull 'a*' nosuch");
	EXPECT_EQ(5, mixed.status);
	EXPECT_EQ("No matching systems found for 'nosuch'\n", mixed.err);
	const std::vector<std::string> lines = lines_of(mixed.out);
	ASSERT_GE(lines.size(), 2U);
	for (std::size_t index = 1; index < lines.size(); ++index)
		EXPECT_EQ('a', lines[index][0]) << lines[index];
	EXPECT_EQ(0U, mixed.out.find("Name:             Description:\naerofgts          \"Aero Fighters Special (Taiwan)\"\n"));

	const auto none = run_program(folder.path(), "-listfull nosuch");
	EXPECT_EQ(5, none.status);
	EXPECT_EQ("", none.out);
}

TEST(ListVerbs, source_clones_and_brothers)
{
	vexo_test::temp_dir folder("listsrc");
	struct verb_case { const char *words; int status; const char *out; const char *err; };
	static const verb_case s_cases[] =
	{
		{ "-listsource doapp", 0, "doapp            zn\n", "" },
		{ "-listsource nosuch", 5, "", "No matching systems found for 'nosuch'\n" },
		// clones of a system that is not a BIOS root; a BIOS root's games are none
		{ "-listclones glpracr2", 0, "Name:            Clone of:\nglpracr2j        glpracr2\nglpracr2l        glpracr2\n", "" },
		{ "-listclones 'glpracr3*'", 0, "Name:            Clone of:\nglpracr3j        glpracr3\n", "" },
		{ "-listclones coh1002m", 0, "Found 1 match(es) for 'coh1002m' but none were clones\n", "" },
		{ "-listclones nosuch", 5, "", "No matching systems found for 'nosuch'\n" },
		{ "-listbrothers nosuch", 5, "", "No matching systems found for 'nosuch'\n" },
	};
	for (const verb_case &c : s_cases)
	{
		SCOPED_TRACE(c.words);
		const auto result = run_program(folder.path(), c.words);
		EXPECT_EQ(c.status, result.status);
		EXPECT_EQ(c.out, result.out);
		EXPECT_EQ(c.err, result.err);
	}

	// every ZN system shares one source: with its parent, or alone for a root
	const auto brothers = run_program(folder.path(), "-listbrothers doapp");
	EXPECT_EQ(0, brothers.status);
	const std::vector<std::string> lines = lines_of(brothers.out);
	ASSERT_FALSE(lines.empty());
	EXPECT_EQ("Source file:         Name:            Parent:", lines[0]);
	std::vector<std::string> names;
	for (std::size_t index = 1; index < lines.size(); ++index)
	{
		const std::string &line = lines[index];
		EXPECT_EQ(0U, line.find("zn                   ")) << line;
		std::istringstream words(line.substr(21));
		std::string name, parent;
		words >> name >> parent;
		names.push_back(name);
		if (name == "doapp")
		{
			EXPECT_EQ("zn                   doapp            coh1002m", line);
		}
		if (name == "coh1002m")
		{
			EXPECT_EQ("zn                   coh1002m", line);
		}
	}
	std::vector<std::string> systems = program_systems(folder);
	systems.erase(std::remove_if(systems.begin(), systems.end(), [] (const std::string &name) { return name[0] == '_'; }), systems.end());
	EXPECT_EQ(systems, names);
}

TEST(ListVerbs, roms_crcs_devices_slots_media_and_samples_of_the_build)
{
	vexo_test::temp_dir folder("listroms");
	struct verb_case { const char *words; int status; const char *out; };
	static const verb_case s_cases[] =
	{
		// the build's one hashed file, on its device type
		{ "-listcrc qsound_hle", 0, "d6cf5ef5 dl-1425.bin                     \tqsound_hle      \tQSound (HLE)\n" },
		{ "-listslots doapp", 0, "SYSTEM           SLOT NAME        SLOT OPTIONS     SLOT DEVICE NAME\n"
				"---------------- ---------------- ---------------- ----------------------------\n"
				"doapp            (none)\n" },
		{ "-listmedia 'jdredd*'", 0, "SYSTEM           MEDIA NAME       (brief)    IMAGE FILE EXTENSIONS SUPPORTED\n"
				"---------------- --------------------------- -------------------------------\n"
				"jdredd           harddisk         (hard)     .chd  .hd   .hdv  .2mg  .hdi  \n"
				"jdreddb          harddisk         (hard)     .chd  .hd   .hdv  .2mg  .hdi  \n" },
		{ "-listsamples doapp", 0, "" },
	};
	for (const verb_case &c : s_cases)
	{
		SCOPED_TRACE(c.words);
		const auto result = run_program(folder.path(), c.words);
		EXPECT_EQ(c.status, result.status);
		EXPECT_EQ(c.out, result.out);
	}
	// a plain name picks the system of the slot and image options of these three first
	for (const char *words : { "listcrc nosuch", "listroms nosuch", "listsamples nosuch", "listdevices nos*", "listslots nos*", "listmedia nos*" })
	{
		const auto result = run_program(folder.path(), std::string("-") + words);
		EXPECT_EQ(5, result.status) << words;
		EXPECT_EQ(std::string("No matching systems found for '") + (std::strchr(words, ' ') + 1) + "'\n", result.err) << words;
	}
	// a plain name that is no system is the same status as a pattern that matches none
	for (const char *verb : { "-listdevices", "-listslots", "-listmedia", "-listsoftware" })
	{
		const auto unknown = run_program(folder.path(), std::string(verb) + " nosuch");
		EXPECT_EQ(5, unknown.status) << verb;
		EXPECT_EQ(0U, unknown.err.find("No matching systems found for 'nosuch'\n")) << verb << ": " << unknown.err;
	}

	// two blocks with a blank line between; a disk without a size or checksums
	const std::vector<std::string> roms = lines_of(run_program(folder.path(), "-listroms doapp jdredd").out);
	ASSERT_GE(roms.size(), 8U);
	EXPECT_EQ("ROMs required for driver \"doapp\".", roms[0]);
	EXPECT_EQ("Name                                   Size Checksum", roms[1]);
	EXPECT_EQ("78081g503.ic655                        8192 NO GOOD DUMP KNOWN", roms[4]);
	const auto blank = std::find(roms.begin(), roms.end(), "");
	ASSERT_NE(roms.end(), blank);
	EXPECT_EQ(1, std::count(roms.begin(), roms.end(), ""));
	EXPECT_EQ("ROMs required for driver \"jdredd\".", *(blank + 1));
	EXPECT_EQ(1, std::count(blank, roms.end(), "jdreddc                                     "));

	// the root, a first-level device padded to 28 after its indent, a clock of 33868800 Hz
	const std::vector<std::string> devices = lines_of(run_program(folder.path(), "-listdevices doapp").out);
	ASSERT_GE(devices.size(), 3U);
	EXPECT_EQ("Driver doapp (doapp (Tecmo 1998)):", devices[0]);
	EXPECT_EQ("   <root>                         doapp (Tecmo 1998)", devices[1]);
	EXPECT_NE(devices.end(), std::find(devices.begin(), devices.end(), "     spu                          PlayStation SPU @ 33.86 MHz"));
	EXPECT_NE(devices.end(), std::find(devices.begin(), devices.end(), "       dma                        Sony PSX DMA"));
}

namespace {

// the listing verbs a tool reads, each with the word it takes
const char *const s_listing_verbs[] = { "-listxml", "-listfull", "-listsource", "-listclones", "-listbrothers", "-listcrc",
		"-listroms", "-listsamples", "-listdevices", "-listslots", "-listmedia", "-listsoftware", "-getsoftlist", "-verifyroms" };

} // anonymous namespace

// A listing that does not reach its reader is a failed verb, said with the
// host's reason: output closed, or a disk that is full.
TEST(ListingVerbs, output_that_cannot_be_written_fails)
{
	vexo_test::temp_dir folder("listclosed");
	struct place { const char *redirect; const char *reason; };
	static const place s_places[] = { { ">&-", "Bad file descriptor" }, { ">/dev/full", "No space left on device" } };
	for (const place &where : s_places)
	{
		for (const char *verb : { "-listxml", "-listfull", "-listroms", "-listcrc", "-listdevices", "-listsource", "-showconfig", "-version" })
		{
			SCOPED_TRACE(std::string(verb) + " " + where.redirect);
			const auto result = run_program(folder.path(), std::string(verb) + " " + where.redirect);
			EXPECT_EQ(3, result.status);
			EXPECT_NE(std::string::npos, result.err.find(std::string("Could not write standard output: ") + where.reason + "\n")) << result.err;
		}
	}
	// a closed output is not handed to the next file opened: the INI it writes stays whole
	const auto created = run_program(folder.path(), "-createconfig >&-");
	EXPECT_EQ(0, created.status) << created.err;
	EXPECT_EQ(0U, frontend_test::read_file(folder / "vexo.ini").find("#\n# CORE CONFIGURATION OPTIONS\n#\n"));
}

// No pattern, an empty one and "*" are the same listing; the document's
// device references all name entries it has; -verbose keeps it clean.
TEST(ListingVerbs, no_pattern_an_empty_one_and_a_star_agree)
{
	if (!vexo_test::have_command("xmllint"))
		GTEST_SKIP() << "xmllint is missing";
	vexo_test::temp_dir folder("listall");
	for (const char *verb : s_listing_verbs)
	{
		SCOPED_TRACE(verb);
		const auto none = run_program(folder.path(), std::string(verb) + " -nodtd");
		const auto empty = run_program(folder.path(), std::string(verb) + " -nodtd ''");
		const auto star = run_program(folder.path(), std::string(verb) + " -nodtd '*'");
		EXPECT_EQ(none.status, empty.status);
		EXPECT_EQ(none.status, star.status);
		EXPECT_EQ(none.err, empty.err);
		if (std::strcmp(verb, "-listxml") == 0)
		{
			std::vector<std::string> all = entry_names(none.out), blank = entry_names(empty.out), starred = entry_names(star.out);
			std::sort(all.begin(), all.end());
			std::sort(blank.begin(), blank.end());
			std::sort(starred.begin(), starred.end());
			EXPECT_EQ(all, blank);
			EXPECT_EQ(all, starred);
		}
		else
		{
			EXPECT_EQ(none.out, empty.out);
			// one pattern of sets that are all missing is a missing set for the audit
			if (std::strcmp(verb, "-verifyroms") != 0)
			{
				EXPECT_EQ(none.out, star.out);
			}
		}
	}

	const auto listed = run_program(folder.path(), "-listxml -verbose");
	ASSERT_EQ(0, listed.status);
	EXPECT_EQ(0U, listed.out.find("<?xml version=\"1.0\"?>\n"));
	EXPECT_NE(std::string::npos, listed.err.find("Attempting load of vexo.ini\n"));
	folder.write("all.xml", listed.out);
	const auto dangling = vexo_test::run("xmllint --xpath 'count(//device_ref[not(@name = /vexo/machine/@name)])' " + vexo_test::quote(folder / "all.xml"));
	EXPECT_EQ("0\n", dangling.output);
	for (const char *chip : { "ym2610b", "ymf271", "ymz280b", "zsg2" })
		EXPECT_NE(std::string::npos, listed.out.find(std::string("\t<machine name=\"") + chip + "\" ")) << chip;
	for (const char *verb : { "-listfull", "-verifyroms", "-showconfig" })
	{
		const auto result = run_program(folder.path(), std::string(verb) + " -verbose");
		EXPECT_EQ(std::string::npos, result.out.find("Attempting load")) << verb;
		EXPECT_NE(std::string::npos, result.err.find("Attempting load of vexo.ini\n")) << verb;
	}
}

TEST(ListingVerbs, showconfig_shows_what_the_system_runs_with)
{
	vexo_test::temp_dir folder("showconfig");
	folder.write("coh1002m.ini", "snapname                  mine/%i\n");
	const auto named = run_program(folder.path(), "coh1002m -showconfig");
	EXPECT_EQ(0, named.status) << named.err;
	EXPECT_NE(std::string::npos, named.out.find("\nsnapname                  mine/%i\n"));
	const auto plain = run_program(folder.path(), "-showconfig");
	EXPECT_NE(std::string::npos, plain.out.find("\nsnapname                  %g/%i\n"));
	const auto unknown = run_program(folder.path(), "-showconfig zzzz");
	EXPECT_EQ(5, unknown.status);
	EXPECT_EQ(0U, unknown.err.find("Unknown system 'zzzz'\n"));
}

// One line per device type's own ROM, a list asked for by name that no
// system has, a loose file that matches by CRC alone, and archive members
// named with their archive.
TEST(ListingVerbs, crcs_soft_lists_and_checksums_a_tool_can_trust)
{
	vexo_test::temp_dir folder("listcrc");
	const std::vector<std::string> crcs = lines_of(run_program(folder.path(), "-listcrc").out);
	EXPECT_EQ(1, std::count_if(crcs.begin(), crcs.end(), [] (const std::string &line) { return line.find("dl-1425.bin") != std::string::npos; }));
	EXPECT_EQ(5, run_program(folder.path(), "-getsoftlist zz").status);

	// 8 KiB of zeros but for one byte, and four bytes that bring its CRC back to the stand-in's
	const std::string forge = "python3 -c 'import zlib,struct,sys\n"
			"n=0x2000; d=bytearray(n); d[0]=1; t=zlib.crc32(bytes(n))\n"
			"def crc(b,c=0): return zlib.crc32(bytes(b),c)\n"
			"# the CRC of the last four bytes is linear in them: solve bit by bit\n"
			"base=crc(d); cols=[]\n"
			"for i in range(32):\n"
			"  e=bytearray(n); e[n-4+i//8]=1<<(i%8); cols.append(crc(e)^crc(bytes(n)))\n"
			"want=t^base; x=0; rows=list(zip(cols,[1<<i for i in range(32)]))\n"
			"for bit in range(32):\n"
			"  m=1<<bit; p=next((k for k in range(bit,32) if rows[k][0]&m),None)\n"
			"  rows[bit],rows[p]=rows[p],rows[bit]\n"
			"  for k in range(32):\n"
			"    if k!=bit and rows[k][0]&m: rows[k]=(rows[k][0]^rows[bit][0],rows[k][1]^rows[bit][1])\n"
			"for bit in range(32):\n"
			"  if want&(1<<bit): x^=rows[bit][1]\n"
			"d[n-4:]=struct.pack(\"<I\",x); assert crc(d)==t\n"
			"open(sys.argv[1],\"wb\").write(d)' ";
	std::filesystem::create_directories(folder / "roms/qsound_hle");
	ASSERT_EQ(0, vexo_test::run(forge + vexo_test::quote(folder / "roms/qsound_hle/dl-1425.bin")).status);
	const auto forged = run_program(folder.path(), "-verifyroms qsound_hle -rompath roms");
	EXPECT_EQ(2, forged.status);
	EXPECT_NE(std::string::npos, forged.out.find("INCORRECT CHECKSUM")) << forged.out;

	if (!vexo_test::have_command("zip"))
		GTEST_SKIP() << "zip is missing";
	ASSERT_EQ(0, vexo_test::run("cd " + vexo_test::quote(folder / "roms/qsound_hle") + " && zip -q ../set.zip dl-1425.bin").status);
	const auto named = run_program(folder.path(), "-romident roms");
	EXPECT_NE(std::string::npos, named.out.find("set.zip/dl-1425.bin")) << named.out;
}
