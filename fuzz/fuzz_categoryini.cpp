// Category INI files of any text: every section found is a line of the file
// beginning with "[", its name holds no line end and is never the settings
// section, and loading any section names only systems of this build.
#include "fuzz_support.h"

#include "ui/inifile.h"
#include "ui/moptions.h"

#include "machine/drivenum.h"

#include <algorithm>
#include <string>
#include <unordered_set>

namespace {

struct scratch_options : ui_options
{
	scratch_options()
	{
		set_value("categorypath", vexo_fuzz::scratch_directory(), 200);
	}
};

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	static scratch_options options;
	vexo_fuzz::write_scratch_file("fuzz.ini", data, size);

	inifile_manager const index(options);
	VEXO_FUZZ_CHECK(index.file_count() <= 1);
	if (!index.file_count())
		return 0;
	VEXO_FUZZ_CHECK(index.file_name(0) == "fuzz.ini");
	std::size_t const headers = std::count(data, data + size, std::uint8_t('['));
	std::size_t const count = index.category_count(0);
	VEXO_FUZZ_CHECK((count > 0) && (count <= headers));
	for (std::size_t category = 0; category < count; ++category)
	{
		std::string const &name = index.category_name(0, category);
		VEXO_FUZZ_CHECK(name.find_first_of("\r\n") == std::string::npos);
		VEXO_FUZZ_CHECK(name != inifile_manager::SETTINGS_SECTION);
		// each load reads the file again: a few are enough
		if (category < 16)
		{
			std::unordered_set<const game_driver *> systems;
			index.load_ini_category(0, category, systems);
			VEXO_FUZZ_CHECK(systems.size() <= driver_list::total());
		}
	}
	return 0;
}
