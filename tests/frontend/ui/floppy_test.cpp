// The floppy image controller over "uifloppy": the file manager opens it for
// floppy drives; a chosen file is identified (a raw image made by dd, a
// member of an archive made by zip) and opened in the access mode chosen;
// a new or copied image is written in the chosen format; and the format
// choice itself.
#include "media_run.h"

#include "floppy_fixture.h"

#include "ui/filecreate.h"
#include "ui/filemngr.h"
#include "ui/filesel.h"
#include "ui/floppycntrl.h"

#include "test_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
namespace floppy_checks {

using namespace media_test;

// Reads the whole file unchanged, in binary mode. A file that can't be opened gives an empty
// string, so a comparison with expected content fails instead of the test crashing.
std::string file_bytes(const fs::path &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Adds floppy helpers to the media run. Tests hand play() a list of steps; a menu choice made in
// one step shows its effect in the next, so results are gathered into locals by the steps and
// checked once play() has returned.
class floppy_run : public media_run
{
public:
	floppy_run() : media_run("uifloppy") { }

	floppy_image_device &drive(running_machine &machine, const char *tag = "flop")
	{
		// The cast to a reference throws std::bad_cast if the device under the tag is not a floppy
		// drive, so callers need no null check.
		return dynamic_cast<floppy_image_device &>(image(machine, tag));
	}
	// the floppy controller over an empty stack, in the files folder or another
	void control(running_machine &machine, const char *tag = "flop", const fs::path &folder = fs::path())
	{
		floppy_image_device &flop = drive(machine, tag);
		// The folder is set before the controller is pushed, since the file selector it opens
		// starts from the drive's working directory. An empty path stands for the files folder.
		flop.set_working_directory(folder.empty() ? files().string() : folder.string());
		push<ui::menu_control_floppy_image>(machine, flop);
	}
	// a raw high-density image, as dd makes it
	fs::path raw_image(const char *name)
	{
		const fs::path path = files() / name;
		// Writes 512 × 2880 = 1,474,560 zero bytes. EXPECT is used because ASSERT returns without
		// a value, which a function returning a path can't do.
		EXPECT_TRUE(vexo_test::run("dd if=/dev/zero of=" + vexo_test::quote(path.string()) + " bs=512 count=2880 2>/dev/null").ok());
		return path;
	}
	void rows_into(running_machine &machine, std::vector<std::string> &rows)
	{
		// With no menu open the rows stay as they were, so a test that starts with an empty vector
		// fails on its comparison rather than on a null menu.
		if (top_menu(machine))
			rows = item_texts(*top_menu(machine));
	}
};

// The two lists differ in the "Read-write" row alone, which is offered when the image can be
// written back where it is.
const std::vector<std::string> ALL_MODES = { "Select access mode", "Read-only", "Read-write", "Read this image, write to another image",
		"Read this image, write to diff", "Return to Previous Menu" };
const std::vector<std::string> NO_IN_PLACE = { "Select access mode", "Read-only", "Read this image, write to another image",
		"Read this image, write to diff", "Return to Previous Menu" };


TEST(MediaFloppyControl, the_file_manager_opens_the_floppy_controller_for_a_floppy_drive)
{
	floppy_run media;
	std::vector<std::string> rows;
	bool floppy_controller = false;
	media.play({
		[&] (running_machine &machine) {
			media.drive(machine).set_working_directory(media.files().string());
			media.push<ui::menu_file_manager>(machine, nullptr);
		},
		[&] (running_machine &machine) {
			media.rows_into(machine, rows);
			media.choose(machine, "floppydisk1 (flop1)");
		},
		[&] (running_machine &machine) {
			ui::menu *const selector = top_menu(machine);
			// The file selector lies on top of the controller that opened it, so the controller is
			// looked for as the selector's parent. The checks run left to right, and a missing
			// menu gives false.
			floppy_controller = selector && dynamic_cast<ui::menu_file_selector *>(selector)
					&& dynamic_cast<ui::menu_control_floppy_image *>(selector->parent());
		},
	});
	EXPECT_EQ((std::vector<std::string>{ "[root:]", "floppydisk1 (flop1)", "floppydisk2 (flop2)", "---", "Reset", "Return to Machine" }), rows);
	EXPECT_TRUE(floppy_controller);
}

// Mounts the same file twice. The read-only round must leave its bytes alone, even after a commit;
// the read-write round must replace them with what the fixraw fixture saves.
TEST(MediaFloppyControl, a_raw_image_is_identified_and_opened_read_only_or_read_write_in_its_format)
{
	floppy_run media;
	const fs::path disk = media.raw_image("disk.img");
	// Has to match the size raw_image() writes, or the comparisons below fail on length alone.
	const std::string zeros(floppy_fixture::RAW_IMAGE_SIZE, '\0');
	std::vector<std::string> modes, modes_again;
	std::string mounted, load_format, after_read_only, after_commit;
	media.play({
		[&] (running_machine &machine) { media.control(machine); },
		[&] (running_machine &machine) { media.choose(machine, "disk.img"); },
		[&] (running_machine &machine) {
			media.rows_into(machine, modes);
			media.choose(machine, "Read-only");
		},
		[&] (running_machine &machine) {
			floppy_image_device &flop = media.drive(machine);
			// The name and the format can both be null when nothing is mounted; the empty string
			// then fails the later comparison instead of constructing a string from null.
			mounted = flop.filename() ? flop.filename() : "";
			load_format = flop.get_load_format() ? flop.get_load_format()->name() : "";
			// Read before the commit, so that a change made by mounting can be told from one made
			// by committing.
			after_read_only = file_bytes(disk);
			// no write-back format is left set
			flop.commit_image();
			after_commit = file_bytes(disk);
			media.control(machine);
		},
		[&] (running_machine &machine) { media.choose(machine, "disk.img"); },
		[&] (running_machine &machine) {
			media.rows_into(machine, modes_again);
			media.choose(machine, "Read-write");
		},
		[&] (running_machine &) { },
	});
	EXPECT_EQ(ALL_MODES, modes);
	EXPECT_EQ(disk.string(), mounted);
	EXPECT_EQ("fixraw", load_format);
	// Comparing inside EXPECT_TRUE keeps a failure from printing two strings of over a million
	// bytes.
	EXPECT_TRUE(after_read_only == zeros);
	EXPECT_TRUE(after_commit == zeros);
	EXPECT_EQ(ALL_MODES, modes_again);
	// read-write writes back through the identified format, here at once
	EXPECT_EQ(floppy_fixture::saved_text("fixraw"), file_bytes(disk));
}

// Two separate reasons remove "Read-write": the file lies in an archive, or its format can't save.
// The archive member uses fixsig, which can save, so there the archive alone accounts for the
// missing row.
TEST(MediaFloppyControl, no_read_write_for_an_archive_member_or_a_format_that_cannot_save)
{
	if (!vexo_test::have_command("zip"))
		GTEST_SKIP() << "zip is needed";
	floppy_run media;
	touch(media.files() / "signed.fix", "FIXDISK1 in an archive");
	touch(media.files() / "plain.ro", "FIXRO long enough to load");
	// Changing into the folder first stores the member as plain "signed.fix" without a path, which
	// is the row chosen later. Without the archive the rest has no meaning, hence ASSERT.
	ASSERT_TRUE(vexo_test::run("cd " + vexo_test::quote(media.files().string()) + " && zip -q disks.zip signed.fix").ok());
	std::vector<std::string> zip_modes, ro_modes;
	std::string zip_mounted;
	media.play({
		[&] (running_machine &machine) { media.control(machine, "flop", media.files() / "disks.zip"); },
		[&] (running_machine &machine) { media.choose(machine, "signed.fix"); },
		[&] (running_machine &machine) {
			media.rows_into(machine, zip_modes);
			media.choose(machine, "Read-only");
		},
		[&] (running_machine &machine) {
			// A load format is set once an image has been loaded, so its name shows both that the
			// member was mounted and how it was identified.
			zip_mounted = media.drive(machine).get_load_format() ? media.drive(machine).get_load_format()->name() : "";
			// with the member mounted the selector would open in the archive
			media.drive(machine).unload();
			media.control(machine);
		},
		[&] (running_machine &machine) { media.choose(machine, "plain.ro"); },
		[&] (running_machine &machine) { media.rows_into(machine, ro_modes); },
	});
	EXPECT_EQ(NO_IN_PLACE, zip_modes);
	EXPECT_EQ("fixsig", zip_mounted);
	EXPECT_EQ(NO_IN_PLACE, ro_modes);
}

// Both refusals show a message and empty the menu stack, so the controller has to be pushed again
// between them.
TEST(MediaFloppyControl, an_unknown_file_and_a_diff_are_refused_and_close_the_controller)
{
	floppy_run media;
	touch(media.files() / "junk.img", "no format knows this");
	media.raw_image("disk.img");
	std::string unknown_popup, expected_unknown, diff_popup;
	// Each flag starts at the value that fails its check, so a step that doesn't run can't pass
	// for a success.
	bool closed_after_unknown = false, closed_after_diff = false, mounted_after_diff = true;
	media.play({
		[&] (running_machine &machine) {
			media.control(machine);
			// Built from the drive's own error text before a file is chosen, so the test fixes the
			// "Error: " prefix and the line end but not the wording between them.
			expected_unknown = std::string("Error: ") + media.drive(machine).error() + "\n";
		},
		[&] (running_machine &machine) { media.choose(machine, "junk.img"); },
		[&] (running_machine &machine) {
			unknown_popup = poptext();
			// No top menu means that the selector and the controller below it are both gone.
			closed_after_unknown = !top_menu(machine);
			media.control(machine);
		},
		[&] (running_machine &machine) { media.choose(machine, "disk.img"); },
		[&] (running_machine &machine) { media.choose(machine, "Read this image, write to diff"); },
		[&] (running_machine &machine) {
			diff_popup = poptext();
			closed_after_diff = !top_menu(machine);
			mounted_after_diff = media.drive(machine).exists();
		},
	});
	EXPECT_EQ(expected_unknown, unknown_popup);
	EXPECT_TRUE(closed_after_unknown);
	EXPECT_EQ("Sorry, diffs are not supported yet\n", diff_popup);
	EXPECT_TRUE(closed_after_diff);
	EXPECT_FALSE(mounted_after_diff);
}

// Follows a copy through the access choice, the name, "Create" and the format choice. Afterwards
// the drive must be on the new path, the copy must hold the chosen format's output and the source
// must still be all zeros.
TEST(MediaFloppyControl, writing_to_another_image_goes_on_at_the_new_path_in_the_chosen_format)
{
	floppy_run media;
	const fs::path disk = media.raw_image("disk.img");
	std::vector<std::string> formats;
	std::string mounted;
	media.play({
		[&] (running_machine &machine) { media.control(machine); },
		[&] (running_machine &machine) { media.choose(machine, "disk.img"); },
		[&] (running_machine &machine) { media.choose(machine, "Read this image, write to another image"); },
		[&] (running_machine &machine) { media.retype(machine, "copy.fix"); },
		[&] (running_machine &machine) { media.choose(machine, "Create"); },
		[&] (running_machine &machine) {
			media.rows_into(machine, formats);
			// Deliberately not the format that the .fix extension suggests: the saved bytes
			// checked below show that the choice decides, not the name.
			media.choose(machine, "Fixture raw image");
		},
		[&] (running_machine &machine) {
			const char *const name = media.drive(machine).filename();
			mounted = name ? name : "";
		},
	});
	// the name's extension matches fixsig; fixro cannot save
	EXPECT_EQ((std::vector<std::string>{ "Select image format", "Fixture signed image", "---", "Fixture raw image", "Return to Previous Menu" }), formats);
	EXPECT_EQ((media.files() / "copy.fix").string(), mounted);
	EXPECT_EQ(floppy_fixture::saved_text("fixraw"), file_bytes(media.files() / "copy.fix"));
	EXPECT_EQ(std::string(floppy_fixture::RAW_IMAGE_SIZE, '\0'), file_bytes(disk));
}

// Chooses disk.img, cancels at the access choice and then creates a new image. The file chosen
// earlier must be forgotten, or "Create" would copy it into fresh.img.
TEST(MediaFloppyControl, create_after_leaving_the_access_choice_creates_instead_of_copying_the_file_chosen_before)
{
	floppy_run media;
	media.raw_image("disk.img");
	std::vector<std::string> formats;
	bool loaded_anything = true;
	std::string created;
	media.play({
		[&] (running_machine &machine) { media.control(machine); },
		[&] (running_machine &machine) { media.choose(machine, "disk.img"); },
		[&] (running_machine &) { media.run().tap(IPT_UI_CANCEL); },
		[&] (running_machine &machine) { media.choose(machine, "[create]"); },
		[&] (running_machine &machine) { media.retype(machine, "fresh.img"); },
		[&] (running_machine &machine) { media.choose(machine, "Create"); },
		[&] (running_machine &machine) {
			media.rows_into(machine, formats);
			media.choose(machine, "Fixture raw image");
		},
		[&] (running_machine &machine) {
			floppy_image_device &flop = media.drive(machine);
			// A newly created image has not been loaded from anything, so a load format here would
			// mean that disk.img was read. The flag starts as true so that this step has to clear
			// it.
			loaded_anything = flop.get_load_format() != nullptr;
			created = flop.filename() ? flop.filename() : "";
		},
	});
	// Here .img matches fixraw, so the order is the reverse of the list for copy.fix: the matching
	// format, the separator, then the other one.
	EXPECT_EQ((std::vector<std::string>{ "Select image format", "Fixture raw image", "---", "Fixture signed image", "Return to Previous Menu" }), formats);
	EXPECT_FALSE(loaded_anything);
	EXPECT_EQ((media.files() / "fresh.img").string(), created);
	EXPECT_EQ(floppy_fixture::saved_text("fixraw"), file_bytes(media.files() / "fresh.img"));
}

TEST(MediaFloppyControl, the_format_choice_without_a_match_or_without_saving_formats_and_leaving_it)
{
	floppy_run media;
	std::vector<std::string> unmatched, none;
	bool selector_after_leaving = false;
	media.play({
		[&] (running_machine &machine) { media.control(machine); },
		[&] (running_machine &machine) { media.choose(machine, "[create]"); },
		[&] (running_machine &machine) { media.retype(machine, "new.dsk"); },
		[&] (running_machine &machine) { media.choose(machine, "Create"); },
		[&] (running_machine &machine) {
			media.rows_into(machine, unmatched);
			// Takes the format choice off the stack, so that the second controller is not opened
			// on top of it.
			top_menu(machine)->stack_pop();
			media.control(machine, "flopro");
		},
		[&] (running_machine &machine) { media.choose(machine, "[create]"); },
		[&] (running_machine &machine) { media.retype(machine, "new.img"); },
		[&] (running_machine &machine) { media.choose(machine, "Create"); },
		[&] (running_machine &machine) {
			media.rows_into(machine, none);
			// Cancelling the format choice must lead back to the file selector, not close the
			// whole stack as a refused file does.
			media.run().tap(IPT_UI_CANCEL);
		},
		[&] (running_machine &machine) { selector_after_leaving = dynamic_cast<ui::menu_file_selector *>(top_menu(machine)) != nullptr; },
	});
	// The .dsk extension matches neither saving format, so both are listed without a separator.
	EXPECT_EQ((std::vector<std::string>{ "Select image format", "Fixture raw image", "Fixture signed image", "Return to Previous Menu" }), unmatched);
	// With no format that can save, the heading and the way back are still shown, with nothing to
	// choose between them.
	EXPECT_EQ((std::vector<std::string>{ "Select image format", "Return to Previous Menu" }), none);
	EXPECT_TRUE(selector_after_leaving);
}


// A format with a name and a description but no behaviour: it identifies nothing and loads
// nothing. That is enough for the format menu, which is tested here without an image. The pointers
// are kept as given, so the texts must outlive the object; the test passes literals.
class listed_format : public floppy_image_format_t
{
public:
	listed_format(const char *name, const char *description) : m_name(name), m_description(description) { }
	int identify(io_generic *, u32) override { return 0; }
	bool load(io_generic *, u32, floppy_image *) override { return false; }
	const char *name() const override { return m_name; }
	const char *description() const override { return m_description; }
	const char *extensions() const override { return "x"; }
	bool supports_save() const override { return true; }

private:
	const char *m_name;
	const char *m_description;
};


TEST(MediaSelectFormat, two_matching_of_five_come_before_a_separator_and_the_first_answers_zero)
{
	floppy_run media;
	// The formats, the array and result are locals of the test, declared before play() because the
	// menu works on them through pointers while the steps run.
	listed_format a("a", "Format A"), b("b", "Format B"), c("c", "Format C"), d("d", "Format D"), e("e", "Format E");
	floppy_image_format_t *formats[] = { &a, &b, &c, &d, &e };
	// Starts at -1 because 0 is a real answer, the first format; a menu that never answered would
	// otherwise look right.
	int result = -1;
	std::vector<std::string> rows, subtexts;
	media.play({
		[&] (running_machine &machine) { media.push<ui::menu_select_format>(machine, formats, 2, 5, &result); },
		[&] (running_machine &machine) {
			rows = item_texts(*top_menu(machine));
			subtexts = row_subtexts(*top_menu(machine));
			media.choose(machine, "Format A");
		},
		[&] (running_machine &) { },
	});
	// The separator and heading shift rows against array places: "Format C" is at 2 in the array
	// but at 4 in this list. The last row reads "Return to Machine" because this menu was pushed
	// with no other below it.
	EXPECT_EQ((std::vector<std::string>{ "Select image format", "Format A", "Format B", "---", "Format C", "Format D", "Format E", "Return to Machine" }), rows);
	// The short name stands beside each format; the heading, the separator and the return row have
	// empty subtexts, which keeps both lists the same length.
	EXPECT_EQ((std::vector<std::string>{ "", "a", "b", "", "c", "d", "e", "" }), subtexts);
	EXPECT_EQ(0, result);
}

} // namespace floppy_checks
} // anonymous namespace
