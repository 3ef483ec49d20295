// The favourites file as the user may have edited it: whatever loads must be
// saved as a file that loads back to the same records, field for field. The
// file has no byte order mark, so the host's character set decodes it: it is
// taken to be UTF-8 here (in the C locale every byte above 0x7f reads as a
// replacement character, and text that is not ASCII grows at each save).
#include "fuzz_support.h"

#include "ui/inifile.h"
#include "ui/moptions.h"

#include "device/gamedrv.h"

#include <clocale>
#include <string>
#include <vector>

namespace {

struct scratch_options : ui_options
{
	scratch_options()
	{
		set_value("ui_path", vexo_fuzz::scratch_directory(), 200);
	}
};

std::vector<std::string> records(favorite_manager &favorites)
{
	std::vector<std::string> result;
	favorites.visit_sorted(
			[&result] (const ui_software_info &info)
			{
				std::string text;
				for (const std::string *field : { &info.short_name, &info.long_name, &info.parent_name, &info.year, &info.publisher,
						&info.part_name, &info.list_name, &info.interface_name, &info.instance_name, &info.parent_long_name, &info.usage,
						&info.device_type_name })
				{
					VEXO_FUZZ_CHECK(field->find_first_of("\r\n") == std::string::npos);
					text += *field;
					text += '|';
				}
				text += std::to_string(info.support) + '|' + std::to_string(info.start_empty) + '|' + (info.available ? '1' : '0') + '|' + info.driver->name;
				result.push_back(std::move(text));
			});
	return result;
}

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	static bool const utf8_host = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
	VEXO_FUZZ_CHECK(utf8_host);
	static scratch_options options;
	vexo_fuzz::write_scratch_file(favorite_manager::FAVORITE_FILENAME, data, size);

	favorite_manager loaded(options);
	std::vector<std::string> const first = records(loaded);
	loaded.save_favorites();
	favorite_manager reloaded(options);
	VEXO_FUZZ_CHECK(records(reloaded) == first);
	return 0;
}
