// Plugin descriptions and the plugin INI from outside: the input is read as
// a plugin.json, then as plugin INI text over what it described. A
// description that is taken names a plugin whose name is one INI word.
#include "fuzz_support.h"

#include "pluginopts.h"

#include "corefile.h"
#include "options.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();

	const std::string path = vexo_fuzz::write_scratch_file("plugin.json", data, size);
	plugin_options plugins;
	const bool loaded = plugins.load_plugin(path);
	VEXO_FUZZ_CHECK(loaded == (plugins.plugins().size() == 1));
	if (loaded)
	{
		const plugin_entry &entry = plugins.plugins().front();
		VEXO_FUZZ_CHECK(!entry.name.empty());
		VEXO_FUZZ_CHECK(plugins.find(entry.name) == &entry);
		// a name is one word of the plugin INI
		for (const char c : entry.name)
			VEXO_FUZZ_CHECK((static_cast<unsigned char>(c) > ' ') && (c != 0x7f) && (c != '#'));
	}
	// a second plugin of a fixed name, so that the INI text has lines to match
	plugins.plugins().push_back(plugin_entry{ "fixed", "", "plugin", ".", true });

	util::core_file::ptr ini;
	VEXO_FUZZ_CHECK(util::core_file::open_ram(data, size, OPEN_FLAG_READ, ini) == osd_file::error::NONE);
	try
	{
		plugins.parse_ini_file(*ini);
	}
	catch (const options_exception &)
	{
	}
	(void)plugins.output_ini();
	return 0;
}
