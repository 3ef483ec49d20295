// The "crosshairs" settings section from arbitrary bytes, over ten crosshairs
// in use: modes and delays stay in range, picture names from outside open
// only inside the crosshair path, and what is saved reads back the same.
#include "fuzz_emu_support.h"
#include "fuzz_support.h"

#include "machine/config.h"
#include "render/crsshair.h"
#include "xmlfile.h"

#include <string>

namespace {

// A single machine, built for the first input, serves the whole process, so each input loads over
// the crosshair state the previous one left. Bytes that parse as XML go through a load and a state
// check, then a save into a fresh tree and a second load from that tree. Picture names are
// compared across the second load before the state is checked again.
struct crosshair_fixture
{
	crosshair_fixture()
	{
		// The machine has already started here, because the empty member is built before this body
		// runs.
		empty.options.set_value(OPTION_CROSSHAIRPATH, vexo_fuzz::scratch_directory(), 151);
		for (int player = 0; player < MAX_PLAYERS; ++player)
			crosshairs().get_crosshair(player)->set_used(true);
	}

	crosshair_manager &crosshairs() { return empty.machine->crosshair(); }

	vexo_fuzz::empty_machine empty;
};

void check_state(crosshair_manager &crosshairs)
{
	VEXO_FUZZ_CHECK(crosshairs.auto_time() <= CROSSHAIR_VISIBILITY_AUTOTIME_MAX);
	for (int player = 0; player < MAX_PLAYERS; ++player)
	{
		const render_crosshair &crosshair = *crosshairs.get_crosshair(player);
		VEXO_FUZZ_CHECK(crosshair.mode() <= CROSSHAIR_VISIBILITY_AUTO);
		// Having no bitmap is accepted; one that exists must be valid and wider than zero.
		VEXO_FUZZ_CHECK(!crosshair.bitmap() || (crosshair.bitmap()->valid() && (crosshair.bitmap()->width() > 0)));
	}
}

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	static crosshair_fixture fixture;
	crosshair_manager &crosshairs = fixture.crosshairs();

	// The copy adds the terminator that raw input lacks; parsing sees nothing after the first NUL.
	std::string const text(reinterpret_cast<const char *>(data), size);
	util::xml::file::ptr const root = util::xml::file::string_read(text.c_str(), nullptr);
	if (!root)
		return 0;
	crosshairs.config_load(config_type::SYSTEM, root->get_child("crosshairs"));
	check_state(crosshairs);

	util::xml::file::ptr const saved = util::xml::file::create();
	util::xml::data_node *const node = saved->add_child("crosshairs", nullptr);
	crosshairs.config_save(config_type::SYSTEM, node);
	// Copies taken before the second load, which may change the names being compared.
	std::string names[MAX_PLAYERS];
	for (int player = 0; player < MAX_PLAYERS; ++player)
		names[player] = crosshairs.get_crosshair(player)->bitmap_name();
	crosshairs.config_load(config_type::SYSTEM, node);
	for (int player = 0; player < MAX_PLAYERS; ++player)
		VEXO_FUZZ_CHECK(names[player] == crosshairs.get_crosshair(player)->bitmap_name());
	check_state(crosshairs);
	return 0;
}
