// The remembered filter of "last_used_filter", any text: a text that loads
// leaves a configuration string that loads again to the same string.
#include "fuzz_support.h"

#include "ui/filter.h"
#include "vexomain.h"

#include <string>
#include <string_view>

// no machine manager runs here, so the category filters see no index
vexo_machine_manager *vexo_machine_manager::m_manager = nullptr;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	auto const fill = [] (ui::machine_filter_data &filters)
			{
				for (const char *maker : { "Acclaim", "Namco" })
					filters.add_manufacturer(maker);
				for (const char *year : { "1995", "1996" })
					filters.add_year(year);
				filters.finalise();
			};
	ui::machine_filter_data first;
	fill(first);
	std::string_view const text(reinterpret_cast<const char *>(data), size);
	if (!ui::load_last_used_filter(first, text))
	{
		VEXO_FUZZ_CHECK(first.get_current_filter_type() == ui::machine_filter::UNFILTERED);
		return 0;
	}
	std::string const remembered = first.get_config_string();
	ui::machine_filter_data second;
	fill(second);
	VEXO_FUZZ_CHECK(ui::load_last_used_filter(second, remembered));
	VEXO_FUZZ_CHECK(second.get_config_string() == remembered);
	return 0;
}
