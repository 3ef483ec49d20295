// Icon and cursor files from outside, through the directory count and the
// three loaders, from memory and opened by path from disk: each leaves a
// bitmap that is either reset or fully sized, every entry the directory
// lists can be asked for by index, and no read changes the file's size.
#include "fuzz_support.h"

#include "ui/icorender.h"

#include "corefile.h"

#include <algorithm>
#include <string>

namespace {

// Asking for more entries by index adds little once the first few are done.
constexpr int MAX_INDEXED_ENTRIES = 8;

void check_bitmap(const bitmap_argb32 &bitmap)
{
	if (bitmap.valid())
		VEXO_FUZZ_CHECK((bitmap.width() > 0) && (bitmap.height() > 0));
	else
		VEXO_FUZZ_CHECK((bitmap.width() == 0) && (bitmap.height() == 0));
}

void exercise(util::core_file &file, std::size_t size)
{
	int const count = ui::images_in_ico(file);
	VEXO_FUZZ_CHECK((count >= -1) && (count <= 65535));

	bitmap_argb32 bitmap;
	ui::render_load_ico_highest_detail(file, bitmap);
	check_bitmap(bitmap);
	VEXO_FUZZ_CHECK(file.size() == size);
	bool const any = bitmap.valid();
	ui::render_load_ico_first(file, bitmap);
	check_bitmap(bitmap);
	VEXO_FUZZ_CHECK(file.size() == size);
	if (count <= 0)
		VEXO_FUZZ_CHECK(!any && !bitmap.valid());

	for (int index = 0; index < std::min(count, MAX_INDEXED_ENTRIES); ++index)
	{
		ui::render_load_ico(file, unsigned(index), bitmap);
		check_bitmap(bitmap);
	}
	// beyond the directory: always reset
	ui::render_load_ico(file, unsigned(std::max(count, 0)), bitmap);
	VEXO_FUZZ_CHECK(!bitmap.valid());
	VEXO_FUZZ_CHECK(file.size() == size);
}

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	util::core_file::ptr file;
	VEXO_FUZZ_CHECK(util::core_file::open_ram(data, size, OPEN_FLAG_READ, file) == osd_file::error::NONE);
	exercise(*file, size);

	// the selection lists open icon files by name
	std::string const path = vexo_fuzz::write_scratch_file("input.ico", data, size);
	VEXO_FUZZ_CHECK(util::core_file::open(path, OPEN_FLAG_READ, file) == osd_file::error::NONE);
	exercise(*file, size);
	return 0;
}
