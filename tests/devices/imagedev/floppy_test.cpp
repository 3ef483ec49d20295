// The floppy drive as an image device over the fixture formats: the format
// list and the extensions it registers, identification by path (through an
// archive made by zip, and a raw image made by dd), choosing by score,
// loading, creating and writing back through the write format, and host
// objects refused as what they are.
#include "floppy_fixture.h"

#include "emu_test_support.h"
#include "named_machine.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

using emu_test::mini_machine;
using vexo_test::quote;

namespace {

std::string file_bytes(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// a handler that gives every file the same score
template <int Score, char Id>
class scored_format : public floppy_image_format_t
{
public:
	int identify(io_generic *, u32) override { return Score; }
	bool load(io_generic *, u32, floppy_image *) override { return true; }
	const char *name() const override { return m_name; }
	const char *description() const override { return "Scored"; }
	const char *extensions() const override { return "sc"; }
	bool supports_save() const override { return false; }

private:
	const char m_name[2] = { Id, '\0' };
};

class FloppyDriveTest : public ::testing::Test
{
protected:
	explicit FloppyDriveTest(const floppy_format_type *formats = floppy_fixture::all_formats)
		: m_mini([formats] (machine_config &config, device_t &) {
			dynamic_cast<floppy_image_device &>(config.device_add("flop", FIXTURE_FLOPPY, 0)).set_formats(formats);
		})
		, m_manager(m_mini.options(), m_osd)
	{
		// started, then running: mounts finish at once
		m_mini.machine(m_manager);
		m_mini.start();
		emu_test::machine_access::set_phase(m_mini.machine(m_manager), machine_phase::RUNNING);
	}

	floppy_image_device &drive() { return m_mini.device<floppy_image_device>("flop"); }
	std::string put(const std::string &name, const std::string &bytes)
	{
		const std::string path = m_dir.path() + "/" + name;
		std::ofstream(path, std::ios::binary) << bytes;
		return path;
	}
	// a raw high-density image, as dd makes it
	std::string raw_image(const std::string &name)
	{
		const std::string path = m_dir.path() + "/" + name;
		EXPECT_TRUE(vexo_test::run("dd if=/dev/zero of=" + quote(path) + " bs=512 count=2880 2>/dev/null").ok());
		return path;
	}

	vexo_test::temp_dir m_dir;
	mini_machine m_mini;
	emu_test::null_osd m_osd;
	emu_test::popup_manager m_manager;
};

} // anonymous namespace

TEST_F(FloppyDriveTest, the_format_list_is_registered_in_order_with_each_extension_once)
{
	std::vector<std::string> names;
	for (floppy_image_format_t *format = drive().get_formats(); format; format = format->next)
		names.push_back(format->name());
	EXPECT_EQ((std::vector<std::string>{ "fixraw", "fixsig", "fixro" }), names);

	std::vector<std::string> registered;
	for (const auto &format : drive().formats())
		registered.push_back(format->name() + "|" + format->description() + "|" + format->optspec());
	EXPECT_EQ((std::vector<std::string>{ "fixraw|Fixture raw image|", "fixsig|Fixture signed image|", "fixro|Fixture read-only image|" }), registered);
	EXPECT_STREQ("img,ima,fix,ro", drive().file_extensions());

	EXPECT_EQ(IO_FLOPPYDISK, drive().image_type());
	EXPECT_TRUE(drive().is_creatable());
	EXPECT_FALSE(drive().must_be_loaded());
	EXPECT_EQ(floppy_image::FORM_35, drive().get_form_factor());
	EXPECT_EQ(nullptr, drive().get_load_format());
	EXPECT_EQ(0U, drive().get_variant());
}

TEST_F(FloppyDriveTest, identify_finds_the_format_by_path_also_inside_an_archive)
{
	const std::string raw = raw_image("disk.img");
	ASSERT_EQ(floppy_fixture::RAW_IMAGE_SIZE, std::filesystem::file_size(raw));
	ASSERT_NE(nullptr, drive().identify(raw));
	EXPECT_STREQ("fixraw", drive().identify(raw)->name());
	put("signed.fix", "FIXDISK1 and the rest");
	EXPECT_STREQ("fixsig", drive().identify(m_dir.path() + "/signed.fix")->name());

	if (vexo_test::have_command("zip"))
	{
		ASSERT_TRUE(vexo_test::run("cd " + quote(m_dir.path()) + " && zip -q disks.zip signed.fix").ok());
		floppy_image_format_t *const in_zip = drive().identify(m_dir.path() + "/disks.zip/signed.fix");
		ASSERT_NE(nullptr, in_zip);
		EXPECT_STREQ("fixsig", in_zip->name());
	}

	// a file no format knows leaves the error as it was; a missing one sets it
	drive().seterror(IMAGE_ERROR_UNSPECIFIED, "earlier");
	EXPECT_EQ(nullptr, drive().identify(put("other.img", "neither")));
	EXPECT_STREQ("earlier", drive().error());
	EXPECT_EQ(nullptr, drive().identify(m_dir.path() + "/missing.img"));
	EXPECT_EQ(IMAGE_ERROR_INVALID_IMAGE, drive().error_code());
	EXPECT_STREQ("Unable to open the image file", drive().error());
	EXPECT_EQ(nullptr, drive().get_image());
}

namespace {

const floppy_format_type tied_formats[] = {
	&floppy_image_format_creator<scored_format<0, 'a'> >,
	&floppy_image_format_creator<scored_format<50, 'b'> >,
	&floppy_image_format_creator<scored_format<50, 'c'> >,
	&floppy_image_format_creator<scored_format<20, 'd'> >,
	nullptr
};

const floppy_format_type zero_formats[] = {
	&floppy_image_format_creator<scored_format<0, 'a'> >,
	&floppy_image_format_creator<scored_format<-5, 'b'> >,
	nullptr
};

class TiedDriveTest : public FloppyDriveTest
{
protected:
	TiedDriveTest() : FloppyDriveTest(tied_formats) { }
};

class ZeroDriveTest : public FloppyDriveTest
{
protected:
	ZeroDriveTest() : FloppyDriveTest(zero_formats) { }
};

} // anonymous namespace

TEST_F(TiedDriveTest, the_first_of_equal_best_scores_wins)
{
	const std::string path = put("any.sc", "x");
	ASSERT_NE(nullptr, drive().identify(path));
	EXPECT_STREQ("b", drive().identify(path)->name());
	ASSERT_EQ(image_init_result::PASS, drive().load(path));
	EXPECT_STREQ("b", drive().get_load_format()->name());
	EXPECT_STREQ("sc", drive().file_extensions());
}

TEST_F(ZeroDriveTest, no_score_above_zero_identifies_nothing_and_fails_the_load)
{
	const std::string path = put("any.sc", "x");
	EXPECT_EQ(nullptr, drive().identify(path));
	// the image interface reports a failed mount with its own code, keeping the text
	EXPECT_EQ(image_init_result::FAIL, drive().load(path));
	EXPECT_STREQ("Unable to identify the image format", drive().error());
	EXPECT_FALSE(drive().exists());
}

TEST_F(FloppyDriveTest, loading_builds_the_flux_image_and_writes_back_only_through_the_write_format)
{
	const std::string raw = raw_image("disk.img");
	ASSERT_EQ(image_init_result::PASS, drive().load(raw));
	ASSERT_NE(nullptr, drive().get_image());
	EXPECT_STREQ("fixraw", drive().get_load_format()->name());
	EXPECT_EQ(floppy_image::DSHD, drive().get_variant());
	int tracks = 0, heads = 0;
	drive().get_image()->get_maximal_geometry(tracks, heads);
	EXPECT_EQ(80, tracks);
	EXPECT_EQ(2, heads);

	// no write format: nothing is written
	drive().setup_write(nullptr);
	drive().commit_image();
	EXPECT_EQ(std::string(floppy_fixture::RAW_IMAGE_SIZE, '\0'), file_bytes(raw));

	// a format that saves writes the image at once, over the whole file
	floppy_image_format_t *const fixsig = drive().get_formats()->next;
	drive().setup_write(fixsig);
	EXPECT_EQ(floppy_fixture::saved_text("fixsig"), file_bytes(raw));
	drive().unload();
	EXPECT_EQ(nullptr, drive().get_image());
	EXPECT_EQ(floppy_fixture::saved_text("fixsig"), file_bytes(raw));
}

TEST_F(FloppyDriveTest, a_format_that_fails_to_load_frees_the_image_and_says_so)
{
	EXPECT_EQ(image_init_result::FAIL, drive().load(put("short.ro", "FIXRO short")));
	EXPECT_STREQ("Incompatible image format or corrupted data (read as Fixture read-only image)", drive().error());
	EXPECT_EQ(nullptr, drive().get_image());

	ASSERT_EQ(image_init_result::PASS, drive().load(put("long.ro", "FIXRO and enough bytes")));
	EXPECT_STREQ("fixro", drive().get_load_format()->name());
	// a format that cannot save never writes, whatever is asked
	drive().setup_write(drive().get_load_format());
	drive().unload();
	EXPECT_EQ("FIXRO and enough bytes", file_bytes(m_dir.path() + "/long.ro"));
}

// A folder, a FIFO and a link loop named as a disk are refused with what
// they are, never waited on or handed to a format.
TEST_F(FloppyDriveTest, host_objects_are_refused_as_what_they_are)
{
	const std::string folder = m_dir.path() + "/folder.mfi", fifo = m_dir.path() + "/fifo.mfi", loop = m_dir.path() + "/loop.mfi";
	std::filesystem::create_directory(folder);
	ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
	std::filesystem::create_symlink(m_dir.path() + "/loop2.mfi", loop);
	std::filesystem::create_symlink(loop, m_dir.path() + "/loop2.mfi");
	for (const auto &[path, reason] : { std::pair<std::string, const char *>{ folder, "folder" }, { fifo, "FIFO" }, { loop, "Too many levels of symbolic links" } })
	{
		SCOPED_TRACE(path);
		EXPECT_EQ(image_init_result::FAIL, drive().load(path));
		EXPECT_EQ(nullptr, drive().get_image());
		EXPECT_NE(std::string::npos, std::string(drive().error()).find(reason)) << drive().error();
	}
}

TEST_F(FloppyDriveTest, create_takes_the_first_saving_format_whose_extension_matches)
{
	struct { const char *name; image_init_result result; const char *written; } const cases[] = {
		{ "new.img", image_init_result::PASS, "fixraw" },
		{ "new.fix", image_init_result::PASS, "fixsig" },
		{ "new.IMG", image_init_result::PASS, "fixsig" },   // fixsig lists IMG, compared as bytes
		{ "new.ro", image_init_result::FAIL, nullptr },     // fixro cannot save
		{ "new.dsk", image_init_result::FAIL, nullptr },
	};
	for (const auto &c : cases)
	{
		const std::string path = m_dir.path() + "/" + c.name;
		EXPECT_EQ(c.result, drive().create(path)) << c.name;
		if (!c.written)
		{
			EXPECT_STREQ("Unable to identify the image format", drive().error()) << c.name;
			continue;
		}
		// the file gets the image when it is written back
		drive().commit_image();
		drive().unload();
		EXPECT_EQ(floppy_fixture::saved_text(c.written), file_bytes(path)) << c.name;
	}
}

namespace {

// a handler that counts the live ones of its kind
class counted_format : public scored_format<0, 'n'>
{
public:
	counted_format() { ++s_live; }
	~counted_format() override { --s_live; }

	static inline int s_live = 0;
};

const floppy_format_type counted_formats[] = { &floppy_image_format_creator<counted_format>, &floppy_image_format_creator<counted_format>, nullptr };

} // anonymous namespace

TEST(FloppyFormatList, a_list_given_again_frees_the_one_before_and_the_drive_frees_the_last)
{
	{
		mini_machine mini([] (machine_config &config, device_t &) {
			floppy_image_device &drive = dynamic_cast<floppy_image_device &>(config.device_add("flop", FIXTURE_FLOPPY, 0));
			drive.set_formats(counted_formats);
			drive.set_formats(counted_formats);
		});
		EXPECT_EQ(2, counted_format::s_live);
		floppy_image_format_t *const head = mini.device<floppy_image_device>("flop").get_formats();
		ASSERT_NE(nullptr, head);
		ASSERT_NE(nullptr, head->next);
		EXPECT_EQ(nullptr, head->next->next);
	}
	EXPECT_EQ(0, counted_format::s_live);
}
