// The key map file as the keyboard reads it. Whatever it holds, the table
// keeps its rows in order, every key on an SDL scancode and every name at
// most 40 characters.
#include "fuzz_support.h"

#include "keymap.h"

#include "corefile.h"
#include "osdcore.h"

#include <cstring>

namespace {

// the messages of bad lines are the point; nothing is printed
class silent_output : public osd_output
{
public:
	void output_callback(osd_output_channel, const util::detail::format_argument_pack<std::ostream> &) override { }
};

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	if (!size)
		return 0;
	util::core_file::ptr file;
	if (util::core_file::open_ram(data, size, OPEN_FLAG_READ, file) != osd_file::error::NONE)
		return 0;
	silent_output silent;
	osd_output::push(&silent);
	const std::unique_ptr<keyboard_trans_table> table = read_keymap(*file, "keymap.txt");
	osd_output::pop(&silent);

	const keyboard_trans_table &defaults = keyboard_trans_table::instance();
	VEXO_FUZZ_CHECK(table->size() == defaults.size());
	for (unsigned i = 0; i < table->size(); ++i)
	{
		VEXO_FUZZ_CHECK((*table)[i].vexo_key == defaults[i].vexo_key);
		VEXO_FUZZ_CHECK(((*table)[i].sdl_scancode >= 0) && ((*table)[i].sdl_scancode < SDL_NUM_SCANCODES));
		VEXO_FUZZ_CHECK(std::strlen((*table)[i].ui_name) <= 40);
	}
	return 0;
}
