// The media auditor over the fixture systems: summaries, records and report
// lines of ROM, disk and sample sets in folders and archives.
#include "audit_support.h"

#include "audit.h"

#include "device/device.h"
#include "device/mconfig.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "media/softlist.h"
#include "media/softlist_dev.h"

#include "osd_output_capture.h"
#include "test_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

using audit_test::point_options_at;
using audit_test::write_files;

namespace {

// Each test builds a media tree in a temporary folder, points the options at it, steps a driver
// enumerator to one system and audits that system's configuration with a new media_auditor. The
// audit call returns a summary and leaves records behind, and summarize() then turns those records
// into report text, so it has to come after the audit. Expected values stand in tables, and a
// row's files are made by make_set(), write_files(), write_chd() or write_text() before its audit
// runs. The software name test goes further: it runs its own program again under strace and reads
// which paths the audit opened.
enum class store { FOLDER, ZIP, SEVENZIP };

// One row of the ROM table: the files to lay out, the system to audit over them, and what the
// audit must give. An empty list of sets lays out nothing at all, so even the roms folder is
// missing then.
struct rom_case
{
	const char *what;
	const char *system;
	// set name: files, for each set of the case
	std::vector<std::pair<std::string, std::vector<std::string> > > sets;
	// This holds for every set of the row, so a clone and its parent are stored the same way.
	store how;
	media_auditor::summary summary;
	// The size of the auditor's record list after the audit. The rows that expect
	// SUMMARY_NOT_FOUND expect 0 here, not one record per missing file.
	std::size_t records;
	const char *report;
};

// Puts one set below roms, as a folder or as an archive named after the set. Archive members are
// first written to a staging folder beside roms, not in it, so the audit cannot find them as loose
// files and has to read the archive.
void make_set(const vexo_test::temp_dir &folder, const std::string &set, const std::vector<std::string> &files, store how)
{
	const std::string roms = folder / "roms";
	if (how == store::FOLDER)
	{
		write_files(roms + "/" + set, files);
		return;
	}
	const std::string staging = folder / ("staging_" + set);
	write_files(staging, files);
	// The command changes into the staging folder before it archives ".", which gives members such
	// as a1.bin with no leading folder. This path must therefore hold from there too, not just
	// from the test's working directory.
	const std::string archive = roms + "/" + set + ((how == store::ZIP) ? ".zip" : ".7z");
	const std::string command = (how == store::ZIP)
			? "cd " + vexo_test::quote(staging) + " && zip -q -r " + vexo_test::quote(archive) + " ."
			: "cd " + vexo_test::quote(staging) + " && 7zz a -bso0 -bsp0 " + vexo_test::quote(archive) + " .";
	// Nothing earlier on the archive branch makes the roms folder, and the archiver is about to
	// write into it. For the second set of a row the folder is already there and the call changes
	// nothing.
	std::filesystem::create_directories(roms);
	EXPECT_EQ(0, vexo_test::run(command).status) << command;
}

} // anonymous namespace


// The table mixes folders, zip and 7z archives, so one missing archiver skips all of it, not just
// the rows that need it.
TEST(MediaAuditor, rom_sets_give_their_summaries_and_reports)
{
	if (!vexo_test::have_command("zip") || !vexo_test::have_command("7zz"))
		GTEST_SKIP() << "zip or 7zz is missing";
	using S = media_auditor::summary;
	// The seed and length after a file name choose the failure. a2.bin is 4096 bytes, so
	// a2.bin=99:0x1000 has the right length and other bytes and gives INCORRECT CHECKSUM, while
	// a2.bin=2:0x800 has 2048 bytes and gives INCORRECT LENGTH with no checksum lines. An empty
	// a2.bin counts as NOT FOUND. For clones, a file shared with the parent does not make the set
	// found: aclone with just a1.bin is SUMMARY_NOT_FOUND, but with just c1.bin it is SUMMARY_BAD
	// and the missing a1.bin is reported with its parent's name.
	static const rom_case s_cases[] = {
		{ "no ROMs", "aunone", { }, store::FOLDER, S::SUMMARY_NONE_NEEDED, 0, "" },
		{ "good in a zip", "agood", { { "agood", { "a1.bin", "a2.bin" } } }, store::ZIP, S::SUMMARY_GOOD, 2, "" },
		{ "good in a 7z", "agood", { { "agood", { "a1.bin", "a2.bin" } } }, store::SEVENZIP, S::SUMMARY_GOOD, 2, "" },
		{ "another CRC", "agood", { { "agood", { "a1.bin", "a2.bin=99:0x1000" } } }, store::FOLDER, S::SUMMARY_BAD, 2,
			"agood       : a2.bin (4096 bytes) - INCORRECT CHECKSUM:\n"
			"EXPECTED: CRC(ab8057df) SHA1(224cca6d756c45f3151ad7a8cb1d27b75381ee75)\n"
			"   FOUND: CRC(4692e89e) SHA1(85904285dc09417330d5a59ea6d26384aaef8701)\n" },
		{ "another length", "agood", { { "agood", { "a1.bin", "a2.bin=2:0x800" } } }, store::ZIP, S::SUMMARY_BAD, 2,
			"agood       : a2.bin (4096 bytes) - INCORRECT LENGTH: 2048 bytes\n" },
		{ "an empty file", "agood", { { "agood", { "a1.bin", "a2.bin=" } } }, store::FOLDER, S::SUMMARY_BAD, 2,
			"agood       : a2.bin (4096 bytes) - NOT FOUND\n" },
		{ "nothing required, all missing", "aoptnd", { }, store::FOLDER, S::SUMMARY_BEST_AVAILABLE, 2,
			"aoptnd      : opt.bin (2048 bytes) - NOT FOUND BUT OPTIONAL\n"
			"aoptnd      : nd.bin (2048 bytes) - NOT FOUND - NO GOOD DUMP KNOWN\n" },
		{ "an undumped ROM present", "aoptnd", { { "aoptnd", { "opt.bin", "nd.bin" } } }, store::FOLDER, S::SUMMARY_BEST_AVAILABLE, 2,
			"aoptnd      : nd.bin (2048 bytes) - NO GOOD DUMP KNOWN\n" },
		{ "an undumped ROM of another size", "aoptnd", { { "aoptnd", { "nd.bin=0:0x400" } } }, store::ZIP, S::SUMMARY_BAD, 2,
			"aoptnd      : opt.bin (2048 bytes) - NOT FOUND BUT OPTIONAL\n"
			"aoptnd      : nd.bin (2048 bytes) - INCORRECT LENGTH: 1024 bytes\n" },
		{ "a bad dump", "abaddump", { { "abaddump", { "bd.bin" } } }, store::FOLDER, S::SUMMARY_BEST_AVAILABLE, 1,
			"abaddump    : bd.bin (2048 bytes) - NEEDS REDUMP\n" },
		{ "a clone with only its shared ROM", "aclone", { { "aclone", { "a1.bin" } } }, store::FOLDER, S::SUMMARY_NOT_FOUND, 0, "" },
		{ "a clone over its parent's set", "aclone", { { "agood", { "a1.bin", "a2.bin" } }, { "aclone", { "c1.bin" } } }, store::ZIP, S::SUMMARY_GOOD, 2, "" },
		{ "a clone missing its shared ROM", "aclone", { { "aclone", { "c1.bin" } } }, store::FOLDER, S::SUMMARY_BAD, 2,
			"aclone      : a1.bin (4096 bytes) - NOT FOUND (agood)\n" },
		{ "a subdevice's ROM missing", "adevsys", { { "adevsys", { "s1.bin", "d2.bin" } } }, store::FOLDER, S::SUMMARY_BAD, 3,
			"adevsys     : d1.bin (2048 bytes) - NOT FOUND (auditromdev)\n" },
		{ "a subdevice's ROM under its type's name", "adevsys", { { "adevsys", { "s1.bin" } }, { "auditromdev", { "d1.bin", "d2.bin" } } }, store::ZIP, S::SUMMARY_GOOD, 3, "" },
		{ "a wrong file", "agood", { { "agood", { "a1.bin", "a2.bin=3:0x1000" } } }, store::FOLDER, S::SUMMARY_BAD, 2,
			"agood       : a2.bin (4096 bytes) - INCORRECT CHECKSUM:\n"
			"EXPECTED: CRC(ab8057df) SHA1(224cca6d756c45f3151ad7a8cb1d27b75381ee75)\n"
			"   FOUND: CRC(33fe8165) SHA1(959e469c74d00693fbd2206a9075cf42f5cca08e)\n" },
		{ "a clone's only file being its parent's ROM", "aclone", { { "aclone", { "c1.bin=1:0x1000" } } }, store::FOLDER, S::SUMMARY_NOT_FOUND, 0, "" },
		// without checksums the files are taken as they are, their lengths still checked
		{ "files without checksums", "anohash", { { "anohash", { "n1.bin", "n2.bin=1:0x800" } } }, store::ZIP, S::SUMMARY_BEST_AVAILABLE, 2,
			"anohash     : n1.bin (2048 bytes) - NO GOOD DUMP KNOWN\n"
			"anohash     : n2.bin (2048 bytes) - NO GOOD DUMP KNOWN\n" },
		{ "a file without a checksum of another length", "anohash", { { "anohash", { "n1.bin", "n2.bin=14:0x400" } } }, store::FOLDER, S::SUMMARY_BAD, 2,
			"anohash     : n1.bin (2048 bytes) - NO GOOD DUMP KNOWN\n"
			"anohash     : n2.bin (2048 bytes) - INCORRECT LENGTH: 1024 bytes\n" },
		{ "a clone without checksums over its parent's set only", "anohashc", { { "anohash", { "n1.bin", "n2.bin" } } }, store::ZIP, S::SUMMARY_NOT_FOUND, 0, "" },
		{ "a clone without checksums with its own file", "anohashc", { { "anohash", { "n1.bin", "n2.bin" } }, { "anohashc", { "nc.bin" } } }, store::ZIP,
			S::SUMMARY_BEST_AVAILABLE, 2,
			"anohashc    : n1.bin (2048 bytes) - NO GOOD DUMP KNOWN\n"
			"anohashc    : nc.bin (2048 bytes) - NO GOOD DUMP KNOWN\n" },
		{ "a clone without checksums missing its parent's file", "anohashc", { { "anohashc", { "nc.bin" } } }, store::FOLDER, S::SUMMARY_BAD, 2,
			"anohashc    : n1.bin (2048 bytes) - NOT FOUND (anohash)\n"
			"anohashc    : nc.bin (2048 bytes) - NO GOOD DUMP KNOWN\n" },
	};
	for (const rom_case &c : s_cases)
	{
		SCOPED_TRACE(c.what);
		// A new folder for each row keeps one row's sets out of the next row's search; several
		// rows use the same set names.
		vexo_test::temp_dir folder("audit");
		for (const auto &[set, files] : c.sets)
			make_set(folder, set, files, c.how);
		emu_options options;
		point_options_at(options, folder);
		driver_enumerator drivlist(options, c.system);
		// The enumerator must have stepped onto the system before the auditor uses it. A failure
		// here ends the whole test, so the rows after it do not run.
		ASSERT_TRUE(drivlist.next());
		media_auditor auditor(drivlist);
		EXPECT_EQ(c.summary, auditor.audit_media(util::hash_collection::HASH_TYPES_CRC));
		EXPECT_EQ(c.records, auditor.records().size());
		std::ostringstream report;
		// summarize() judges by the records alone. A set that was not found leaves none, which
		// looks the same as a system that needs no files, so SUMMARY_NONE_NEEDED is expected from
		// it. The two cases can be told apart just by what audit_media() returned above.
		EXPECT_EQ(c.summary == S::SUMMARY_NOT_FOUND ? S::SUMMARY_NONE_NEEDED : c.summary, auditor.summarize(c.system, &report));
		EXPECT_EQ(c.report, report.str());
	}
}

// without a set name the report starts at the record; a device audit names
// no sharing device
TEST(MediaAuditor, device_audits_and_plain_heads)
{
	vexo_test::temp_dir folder("auditdev");
	// One of the device's two ROMs is there, under the device type's own name. That makes the
	// result SUMMARY_BAD with one line for d1.bin; with both files present there would be nothing
	// to report.
	write_files(folder / "roms/auditromdev", { "d2.bin" });
	emu_options options;
	point_options_at(options, folder);
	driver_enumerator drivlist(options, "adevsys");
	ASSERT_TRUE(drivlist.next());
	media_auditor auditor(drivlist);
	// The device comes from the system's configuration, by its tag below the root; no machine is
	// started for it.
	device_t *const device = drivlist.config()->root_device().subdevice("sub");
	ASSERT_NE(nullptr, device);
	EXPECT_EQ(media_auditor::SUMMARY_BAD, auditor.audit_device(*device, util::hash_collection::HASH_TYPES_CRC));
	std::ostringstream report;
	// In the audit of the whole system the same missing file reads "adevsys     : d1.bin (2048
	// bytes) - NOT FOUND (auditromdev)"; here both the head and the name in brackets are gone.
	auditor.summarize(nullptr, &report);
	EXPECT_EQ("d1.bin (2048 bytes) - NOT FOUND\n", report.str());
}

// the CRC read from the archive directory is the one unzip lists
TEST(MediaAuditor, the_crc_of_a_zip_member_is_unzips)
{
	if (!vexo_test::have_command("zip") || !vexo_test::have_command("unzip"))
		GTEST_SKIP() << "zip or unzip is missing";
	vexo_test::temp_dir folder("auditcrc");
	// a2.bin gets a seed of its own, so its CRC has to come from the archive; one copied from the
	// system's ROM list would not be in the listing.
	make_set(folder, "agood", { "a1.bin", "a2.bin=7:0x1000" }, store::ZIP);
	const std::string listing = vexo_test::run_command("unzip -lv " + vexo_test::quote(folder / "roms/agood.zip"));
	emu_options options;
	point_options_at(options, folder);
	driver_enumerator drivlist(options, "agood");
	ASSERT_TRUE(drivlist.next());
	media_auditor auditor(drivlist);
	// The summary does not matter here. The audit is run for the records it leaves.
	auditor.audit_media(util::hash_collection::HASH_TYPES_CRC);
	// Without this check an audit that left no records would pass, as the loop below would have
	// nothing to test.
	ASSERT_EQ(2U, auditor.records().size());
	for (const media_auditor::audit_record &record : auditor.records())
	{
		u32 crc = 0;
		ASSERT_TRUE(record.actual_hashes().crc(crc));
		util::sha1_t sha1;
		// The loose files that fail their checksum in the table above are reported with a SHA1 as
		// well. For an archive member the CRC stands in the directory, and the record is expected
		// to hold no more than that, even for a2.bin, whose CRC is not the expected one.
		EXPECT_FALSE(record.actual_hashes().sha1(sha1)) << "only the CRC is asked for";
		// The CRC and the name stand side by side in the listing, so searching for both together
		// ties the CRC to the right member. The CRC is padded to eight lower-case digits: 0x1a2b
		// for a1.bin would be looked for as "00001a2b  a1.bin".
		const std::string line = util::string_format("%08x  %s", crc, record.name());
		EXPECT_NE(std::string::npos, listing.find(line)) << line << "\n" << listing;
	}
}

TEST(MediaAuditor, disks_through_compressed_images)
{
	// A negative seed means that no image is written. A null report means that the expected text
	// is put together in the loop, because it holds a SHA1 that the script works out.
	struct disk_case { const char *what; int seed; media_auditor::summary summary; const char *report; };
	static const disk_case s_cases[] = {
		{ "the image", 10, media_auditor::SUMMARY_GOOD, "" },
		{ "another image", 11, media_auditor::SUMMARY_BAD, nullptr },
		{ "no image", -1, media_auditor::SUMMARY_BAD, "adisk       : adisk - NOT FOUND\n" },
	};
	for (const disk_case &c : s_cases)
	{
		SCOPED_TRACE(c.what);
		vexo_test::temp_dir folder("auditdisk");
		// The system's ROM is present in every row, so the disk alone decides the summary. It also
		// makes the set count as found, which is why a missing image gives SUMMARY_BAD and not
		// SUMMARY_NOT_FOUND.
		write_files(folder / "roms/adisk", { "k1.bin" });
		if (c.seed >= 0)
			audit_test::write_chd(folder / "roms/adisk/adisk.chd", c.seed, 0x4000);
		emu_options options;
		point_options_at(options, folder);
		driver_enumerator drivlist(options, "adisk");
		ASSERT_TRUE(drivlist.next());
		media_auditor auditor(drivlist);
		EXPECT_EQ(c.summary, auditor.audit_media(util::hash_collection::HASH_TYPES_CRC));
		std::ostringstream report;
		auditor.summarize("adisk", &report);
		if (c.report)
		{
			EXPECT_EQ(c.report, report.str());
			continue;
		}
		// The seed and length repeat those of the "another image" row and the write_chd() call,
		// and must change with them. The first 40 characters of the output are the SHA1's digits;
		// what follows, such as a line end, is cut off below.
		const std::string found = audit_test::sets_script("chdsha1 11 0x4000");
		// Disks are compared by SHA1 although the audit was asked for CRCs, so neither line has a
		// CRC part.
		EXPECT_EQ("adisk       : adisk - INCORRECT CHECKSUM:\n"
				"EXPECTED: SHA1(ef23e543b632a2a5db6755e44f00af5b48d6246b)\n"
				"   FOUND: SHA1(" + found.substr(0, 40) + ")\n", report.str());
	}
}

// A sample is looked for under the system's name, then the base set's; the
// first place holding it decides, and it counts once.
TEST(MediaAuditor, samples_under_the_system_or_the_base_set)
{
	struct sample_case { const char *what; const char *system; std::vector<std::string> files; media_auditor::summary summary; const char *report; };
	// With just asamp/boom.wav present, boom is found under the system's name and zap in neither
	// place, so the summary is SUMMARY_BAD with one line for zap. With no sample found the summary
	// is SUMMARY_NOT_FOUND and the report stays empty. The derived type's row has a file in place
	// and still expects SUMMARY_NONE_NEEDED.
	static const sample_case s_cases[] = {
		{ "both in the base set", "asamp", { "abase/boom.wav", "abase/zap.flac" }, media_auditor::SUMMARY_GOOD, "" },
		{ "one under the system's name only", "asamp", { "asamp/boom.wav" }, media_auditor::SUMMARY_BAD, "asamp       : zap - NOT FOUND\n" },
		{ "none", "asamp", { }, media_auditor::SUMMARY_NOT_FOUND, "" },
		{ "a derived samples type", "asampder", { "asampder/boom.wav" }, media_auditor::SUMMARY_NONE_NEEDED, "" },
		// a clone's sample its parent names too does not make the clone found
		{ "a clone's shared sample in its parent's set only", "asampcl", { "asamp/boom.wav", "asamp/zap.wav" }, media_auditor::SUMMARY_NOT_FOUND, "" },
		{ "a clone's shared sample in its own set only", "asampcl", { "asampcl/boom.wav" }, media_auditor::SUMMARY_NOT_FOUND, "" },
		{ "a clone's own sample beside its parent's", "asampcl", { "asamp/boom.wav", "asampcl/bang.flac" }, media_auditor::SUMMARY_GOOD, "" },
		{ "a clone's own sample alone", "asampcl", { "asampcl/bang.wav" }, media_auditor::SUMMARY_BAD, "asampcl     : boom - NOT FOUND\n" },
	};
	for (const sample_case &c : s_cases)
	{
		SCOPED_TRACE(c.what);
		vexo_test::temp_dir folder("auditsamp");
		for (const std::string &file : c.files)
		{
			// The same four bytes go into .wav and .flac files alike. They hold no sound, yet rows
			// with them expect SUMMARY_GOOD, so the audit must go by a file's presence and not by
			// its contents.
			audit_test::write_text(folder, "samples/" + file, "RIFF");
		}
		emu_options options;
		point_options_at(options, folder);
		driver_enumerator drivlist(options, c.system);
		ASSERT_TRUE(drivlist.next());
		media_auditor auditor(drivlist);
		EXPECT_EQ(c.summary, auditor.audit_samples());
		std::ostringstream report;
		auditor.summarize(c.system, &report);
		EXPECT_EQ(c.report, report.str());
	}
}

namespace {

// Items of the list alist whose ROM names would lead a search out of the
// media folders, each with a file planted where that search would reach;
// the item "nul" gets a name with a NUL once parsed, which no list file can
// hold. "fine" is found.
struct escaping_item { std::string item; std::string rom; std::string planted; int seed; };

// The folder is a parameter because the "absolute" item needs a real full path in its ROM name.
// The test and its traced run both pass the same folder and so get the same rows. For "updir", a
// search starting in roms/alist/updir climbs three levels to the test's folder and ends at
// outside_media/up.bin.
std::vector<escaping_item> escaping_items(const std::string &folder)
{
	return {
		{ "fine", "fine.bin", "roms/alist/fine/fine.bin", 40 },
		{ "updir", "../../../outside_media/up.bin", "outside_media/up.bin", 41 },
		{ "absolute", folder + "/outside_media/abs.bin", "outside_media/abs.bin", 42 },
		{ "drive", "c:outside_media.bin", "roms/alist/drive/c:outside_media.bin", 43 },
		{ "nul", "nul.bin", "roms/alist/nul/nul.bin", 44 },
	};
}

// The length is given because a string made from the literal alone would stop at the NUL after 7
// characters. It counts 7 for nul.bin, 1 for the NUL and 29 for the path after it, 37 in all, and
// must be changed along with the text.
const std::string NUL_NAME("nul.bin\0../../../outside_media/up.bin", 37);

// Audits every item of alist in the folder; the summaries by item, and
// what the audits printed on the verbose channel.
std::pair<std::map<std::string, media_auditor::summary>, std::string> audit_escaping_items(const std::string &folder)
{
	emu_options options;
	point_options_at(options, folder);
	driver_enumerator drivlist(options, "asoft");
	EXPECT_TRUE(drivlist.next());
	std::map<std::string, media_auditor::summary> summaries;
	// The capture must exist before the first audit, or the early messages are lost. Its text is
	// taken in the return statement, while it is still alive.
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	for (software_list_device &swlist : device_type_iterator<software_list_device>(drivlist.config()->root_device()))
	{
		// The system has other lists besides alist, and their items are not part of this test.
		if (swlist.list_name() != "alist")
			continue;
		for (const software_info &item : swlist.items())
		{
			if (item.short_name() == "nul")
			{
				// The parsed items are handed out as const, so the cast is what lets the test
				// change one in place. This has to happen before the item's audit, which reads the
				// same entries.
				std::vector<rom_entry> &entries = const_cast<software_part &>(item.parts().front()).rom_entries();
				for (rom_entry &entry : entries)
				{
					// Just the name changes: the hash, offset, length and flags are carried over.
					// The item's other entries are left as they were parsed.
					if (entry.name() == "nul.bin")
						entry = rom_entry(std::string(NUL_NAME), std::string(entry.hashdata()), entry.offset(), entry.length(), entry.flags());
				}
			}
			// A new auditor for each item keeps one item's records out of the next one's summary.
			media_auditor auditor(drivlist);
			summaries[item.short_name()] = auditor.audit_software(swlist, item, util::hash_collection::HASH_TYPES_CRC);
		}
	}
	return { summaries, capture.text(OSD_OUTPUT_CHANNEL_VERBOSE) };
}

// The loop runs over the expected items, so an item that was not audited at all fails too.
// ASSERT_NE returns from this function alone; the calling test goes on.
void expect_escaping_summaries(const std::string &folder, const std::map<std::string, media_auditor::summary> &summaries)
{
	for (const escaping_item &c : escaping_items(folder))
	{
		const auto found = summaries.find(c.item);
		ASSERT_NE(summaries.end(), found) << c.item;
		// "fine" is the control. If it were not found either, the other results would merely show
		// that the search finds nothing.
		EXPECT_EQ((c.item == "fine") ? media_auditor::SUMMARY_GOOD : media_auditor::SUMMARY_NOT_FOUND, found->second) << c.item;
	}
}

} // anonymous namespace

// A list's ROM name that is no plain file name is reported as not found,
// with the reason in the verbose output, and no file it names is touched:
// strace shows the audits' file operations in a run of this test by itself.
TEST(MediaAuditor, software_names_stay_inside_the_media_path)
{
	// the run under strace: the audits alone, over the parent's folder
	if (const char *const traced = std::getenv("VEXO_AUDIT_TRACED_FOLDER"))
	{
		// The traced run must stop here. Going on would write the planted files, which would put
		// their paths into the trace, and would start strace once more. A failed check in this run
		// becomes the program's exit status, which the outer run tests.
		expect_escaping_summaries(traced, audit_escaping_items(traced).first);
		return;
	}

	vexo_test::temp_dir folder("auditescape");
	std::string items;
	for (const escaping_item &c : escaping_items(folder.path()))
	{
		items += audit_test::software_item(c.item, c.rom, c.seed);
		const std::filesystem::path planted = folder / c.planted;
		// The file is made from the seed and 0x800 bytes that the list states for the item, for
		// example up.bin=41:0x800. It would match if it were reached, so SUMMARY_NOT_FOUND cannot
		// come from wrong contents.
		write_files(planted.parent_path().string(), { planted.filename().string() + "=" + std::to_string(c.seed) + ":0x800" });
		// the item's own folder is there, as a search through it needs
		std::filesystem::create_directories(folder / ("roms/alist/" + c.item));
	}
	audit_test::write_text(folder, "hash/alist.xml", audit_test::software_list("alist", items));

	// This first audit runs untraced in the present process, because the messages can be captured
	// here; the traced run throws its own away.
	const auto [summaries, verbose] = audit_escaping_items(folder.path());
	expect_escaping_summaries(folder.path(), summaries);
	// The name with the NUL is expected to be printed as far as the NUL, so its message shows a
	// plain "nul.bin".
	for (const std::string &name : { std::string("updir: \"../../../outside_media/up.bin\""), "absolute: \"" + folder.path() + "/outside_media/abs.bin\"",
			std::string("drive: \"c:outside_media.bin\""), std::string("nul: \"nul.bin\"") })
		EXPECT_NE(std::string::npos, verbose.find("alist:" + name + " is not a plain file name and is not looked for\n")) << name << "\n" << verbose;

	// The summaries and messages have been checked by now; what the skip leaves out is the look at
	// the file operations.
	if (!vexo_test::have_command("strace"))
		GTEST_SKIP() << "strace is missing";
	const ::testing::TestInfo &test = *::testing::UnitTest::GetInstance()->current_test_info();
	const std::string trace = folder / "trace.txt";
	// (the leak check refuses to run under a tracer, so the traced run goes without it)
	const char *const asan = std::getenv("ASAN_OPTIONS");
	// Options already set are kept and the new one is added after a colon: "a=1" becomes
	// "a=1:detect_leaks=0", while an unset or empty variable gives just "detect_leaks=0".
	const std::string asan_options = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
	// The link is resolved here because /proc/self/exe would name another program inside the
	// started command. strace follows child processes with -f, records the calls that take a file
	// name, and writes to its own file, as the program's output is thrown away. The filter limits
	// the run to this one test.
	const std::string command = "ASAN_OPTIONS=" + vexo_test::quote(asan_options) + " VEXO_AUDIT_TRACED_FOLDER=" + vexo_test::quote(folder.path())
			+ " strace -f -qq -e trace=%file -o " + vexo_test::quote(trace) + " "
			+ vexo_test::quote(std::filesystem::read_symlink("/proc/self/exe").string())
			+ " --gtest_filter=" + test.test_suite_name() + "." + test.name() + " >/dev/null 2>&1";
	// strace ends with the status of the program it traced, so failed checks in the inner run show
	// up here.
	EXPECT_EQ(0, vexo_test::run(command).status) << command;
	// A trace file that is missing reads as an empty text. The search for fine.bin below then
	// fails, so the test cannot pass on a trace that was not made.
	std::ifstream in(trace);
	const std::string traced((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	// the trace holds the audits' own look-ups, and none of the planted files
	EXPECT_NE(std::string::npos, traced.find("/roms/alist/fine/fine.bin"));
	// The lines are checked one by one so that a failure prints just the call at fault, not the
	// whole trace.
	std::istringstream lines(traced);
	for (std::string line; std::getline(lines, line); )
		EXPECT_EQ(std::string::npos, line.find("outside_media")) << line;
}
