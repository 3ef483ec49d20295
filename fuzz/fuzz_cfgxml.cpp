// Configuration files read from arbitrary bytes as the system's file, as
// "default.cfg" and as a controller file, with sections that look at every
// node they are given.
#include "fuzz_emu_support.h"
#include "fuzz_support.h"

#include "emucore.h"
#include "machine/config.h"
#include "xmlfile.h"

#include <filesystem>
#include <string>

namespace {

struct config_fixture
{
	config_fixture()
	{
		empty.options.set_value(OPTION_CFG_DIRECTORY, vexo_fuzz::scratch_directory(), 151);
		empty.options.set_value(OPTION_CTRLRPATH, vexo_fuzz::scratch_directory(), 151);
		for (const char *name : { "counters", "input", "counters" })
		{
			empty.machine->configuration().config_register(name,
					configuration_manager::load_delegate(&config_fixture::load, "config_fixture::load", this),
					configuration_manager::save_delegate(&config_fixture::save, "config_fixture::save", this));
		}
	}

	void load(config_type which, const util::xml::data_node *node)
	{
		VEXO_FUZZ_CHECK(!node || ((which != config_type::INIT) && (which != config_type::FINAL)));
		for (; node; node = node->get_next())
			seen += node->count_children() + node->get_attribute_int("value", 0);
	}

	void save(config_type which, util::xml::data_node *node)
	{
		(void)which;
		if (node)
			node->set_attribute_int("value", int(seen & 0xff));
	}

	vexo_fuzz::empty_machine empty;
	unsigned seen = 0;
};

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	static config_fixture fixture;
	configuration_manager &configuration = fixture.empty.machine->configuration();

	// a damaged file is moved aside, to the first free of ten names
	for (const char *name : { "___empty.cfg", "default.cfg" })
		for (const char *suffix : { ".bad", ".bad1" })
			std::filesystem::remove(std::filesystem::path(vexo_fuzz::scratch_directory()) / (std::string(name) + suffix));
	vexo_fuzz::write_scratch_file("___empty.cfg", data, size);
	vexo_fuzz::write_scratch_file("default.cfg", data, size);
	fixture.empty.options.set_value(OPTION_CTRLR, "", 151);
	(void)configuration.load_settings();

	// a controller file that gives nothing is fatal, and only that
	vexo_fuzz::write_scratch_file("pad.cfg", data, size);
	fixture.empty.options.set_value(OPTION_CTRLR, "pad", 151);
	try
	{
		(void)configuration.load_settings();
	}
	catch (const emu_fatalerror &err)
	{
		// the file is named with what was wrong with it
		const std::string text = err.what();
		VEXO_FUZZ_CHECK(text.compare(0, 30, "Could not load controller file") == 0);
		VEXO_FUZZ_CHECK(text.find("pad.cfg") != std::string::npos);
	}
	return 0;
}
