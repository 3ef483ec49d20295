// Joystick map texts as the "joystick_map" option gives them. A text that
// parses prints a grid of nine rows of nine direction characters, and that
// grid, read back as a map, gives the same directions everywhere.
#include "fuzz_support.h"

#include "input/inputdev.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	const std::string text(reinterpret_cast<const char *>(data), size);
	joystick_map map;
	if (!map.parse(text.c_str()))
		return 0;

	// the grid rows of to_string, one after another with dots between them
	std::string const printed = map.to_string();
	std::string grid;
	for (std::size_t line = printed.find('\n'); line + 1 < printed.size(); line = printed.find('\n', line + 1))
	{
		VEXO_FUZZ_CHECK(printed.compare(line + 1, 2, "  ") == 0);
		grid += printed.substr(line + 3, 9);
		grid += '.';
	}
	VEXO_FUZZ_CHECK(grid.size() == 90);
	joystick_map reread;
	VEXO_FUZZ_CHECK(reread.parse(grid.c_str()));
	for (int row = 0; row < 9; ++row)
		for (int column = 0; column < 9; ++column)
			VEXO_FUZZ_CHECK(reread.cell(row, column) == map.cell(row, column));
	return 0;
}
