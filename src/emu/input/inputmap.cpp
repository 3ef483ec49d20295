// Joystick maps: the 9 x 9 grid of directions an analog stick is read
// through, parsed from its text form. Depends on nothing of the machine, so
// option texts can be checked on their own.
#include "inputdev.h"

#include <algorithm>

// Reads an analog stick position as a direction through a 9 x 9 grid spelled out from a compact
// text. The parser fills the grid row by row, completing short rows and short texts by repetition
// and mirroring, and the lookup scales raw x and y to a cell. Text and grid are kept side by side,
// so a map can print both what was written and what it became. The last direction that was not
// sticky is the one state carried between lookups.
const char input_class_joystick::map_8way[] = "7778...4445";
// This map has to spell out its lower rows: mirroring the upper left corner would give left again,
// while the map wants down there.
const char input_class_joystick::map_4way_diagonal[] = "4444s8888..444458888.444555888.ss5.222555666.222256666.2222s6666.2222s6666";

namespace {

u8 swap_left_right(u8 cell) noexcept
{
	if (cell == joystick_map::JOYSTICK_MAP_STICKY)
		return cell;
	// Each bit moves into the other's place and the vertical bits stay: up-left 0x05 becomes 0x04
	// | 0x02 = 0x06, up-right.
	return (cell & ~(joystick_map::JOYSTICK_MAP_LEFT | joystick_map::JOYSTICK_MAP_RIGHT))
		| ((cell & joystick_map::JOYSTICK_MAP_LEFT) << 1) | ((cell & joystick_map::JOYSTICK_MAP_RIGHT) >> 1);
}

u8 swap_up_down(u8 cell) noexcept
{
	if (cell == joystick_map::JOYSTICK_MAP_STICKY)
		return cell;
	return (cell & ~(joystick_map::JOYSTICK_MAP_UP | joystick_map::JOYSTICK_MAP_DOWN))
		| ((cell & joystick_map::JOYSTICK_MAP_UP) << 1) | ((cell & joystick_map::JOYSTICK_MAP_DOWN) >> 1);
}

// the cell of a map character, or -1
int map_cell(char ch) noexcept
{
	switch (ch)
	{
	case '7': return joystick_map::JOYSTICK_MAP_UP | joystick_map::JOYSTICK_MAP_LEFT;
	case '8': return joystick_map::JOYSTICK_MAP_UP;
	case '9': return joystick_map::JOYSTICK_MAP_UP | joystick_map::JOYSTICK_MAP_RIGHT;
	case '4': return joystick_map::JOYSTICK_MAP_LEFT;
	case '5': return joystick_map::JOYSTICK_MAP_NEUTRAL;
	case '6': return joystick_map::JOYSTICK_MAP_RIGHT;
	case '1': return joystick_map::JOYSTICK_MAP_DOWN | joystick_map::JOYSTICK_MAP_LEFT;
	case '2': return joystick_map::JOYSTICK_MAP_DOWN;
	case '3': return joystick_map::JOYSTICK_MAP_DOWN | joystick_map::JOYSTICK_MAP_RIGHT;
	case 's': return joystick_map::JOYSTICK_MAP_STICKY;
	default: return -1;
	}
}

char map_char(u8 cell) noexcept
{
	switch (cell)
	{
	case joystick_map::JOYSTICK_MAP_NEUTRAL: return '5';
	case joystick_map::JOYSTICK_MAP_LEFT: return '4';
	case joystick_map::JOYSTICK_MAP_RIGHT: return '6';
	case joystick_map::JOYSTICK_MAP_UP: return '8';
	case joystick_map::JOYSTICK_MAP_UP | joystick_map::JOYSTICK_MAP_LEFT: return '7';
	case joystick_map::JOYSTICK_MAP_UP | joystick_map::JOYSTICK_MAP_RIGHT: return '9';
	case joystick_map::JOYSTICK_MAP_DOWN: return '2';
	case joystick_map::JOYSTICK_MAP_DOWN | joystick_map::JOYSTICK_MAP_LEFT: return '1';
	case joystick_map::JOYSTICK_MAP_DOWN | joystick_map::JOYSTICK_MAP_RIGHT: return '3';
	case joystick_map::JOYSTICK_MAP_STICKY: return 's';
	default: return '?';
	}
}

// -65536..65536 onto 0..8; values beyond clamp to the edge cells
int map_index(s32 value) noexcept
{
	// The divisor is the count of values in the range, so the nine cells are equally wide: -65536
	// gives 0, 0 gives 589824 / 131073 = 4, and 65536 gives 8. The centre cell covers -7281..7282.
	// The product needs 64 bits for large inputs.
	s64 const index = (9 * s64(value) + 589824) / 131073;
	return int(std::clamp<s64>(index, 0, 8));
}

} // anonymous namespace


//**************************************************************************
//  JOYSTICK MAPS
//**************************************************************************

joystick_map::joystick_map()
{
	// Row 0, "7778", expands to 777888999 and rows 1 and 2 repeat it; "4445" gives 444555666 for
	// rows 3 and 4; rows 5 to 8 mirror upwards ones into 444555666 and 111222333.
	parse(input_class_joystick::map_8way);
}

bool joystick_map::parse(const char *mapstring)
{
	// The text is replaced even when the parse then fails. A null text counts as empty, which
	// fails at row 0.
	m_origstring = mapstring ? mapstring : "";
	const char *text = m_origstring.c_str();
	auto const row_continues = [&text] () { return (*text != 0) && (*text != '.'); };

	for (int row = 0; row < 9; ++row)
	{
		std::array<u8, 9> &cells = m_map[row];
		if (!row_continues())
		{
			// the bottom rows of a short text mirror the top ones
			if ((*text == 0) && (row >= 5))
			{
				for (int column = 0; column < 9; ++column)
					cells[column] = swap_up_down(m_map[8 - row][column]);
			}
			else if (row == 0)
				return false;
			else
				cells = m_map[row - 1];
		}
		else
		{
			for (int column = 0; column < 9; ++column)
			{
				if ((column == 0) || row_continues())
				{
					int const cell = map_cell(*text++);
					if (cell < 0)
						return false;
					// Columns left unwritten repeat the last cell up to the centre, then mirror
					// the left half.
					cells[column] = u8(cell);
				}
				else if (column < 5)
					cells[column] = cells[column - 1];
				else
					cells[column] = swap_left_right(cells[8 - column]);
			}
			// a row of more than nine cells means something else than was written
			if (row_continues())
				return false;
		}
		if (*text == '.')
			++text;
	}
	// and so does text past the nine rows
	return *text == 0;
}

std::string joystick_map::to_string() const
{
	std::string result = m_origstring;
	result += '\n';
	for (const std::array<u8, 9> &cells : m_map)
	{
		result += "  ";
		for (u8 const cell : cells)
			result += map_char(cell);
		result += '\n';
	}
	return result;
}

u8 joystick_map::update(s32 x, s32 y) noexcept
{
	u8 const cell = m_map[map_index(y)][map_index(x)];
	if (cell == JOYSTICK_MAP_STICKY)
		return m_lastmap;
	// Sticky cells never get here, so they keep answering with the direction held before them.
	m_lastmap = cell;
	return cell;
}

void joystick_map::copy_grid(const joystick_map &source)
{
	m_map = source.m_map;
	m_origstring = source.m_origstring;
	// A direction found through the old grid must not show through a sticky cell of the new one.
	m_lastmap = JOYSTICK_MAP_NEUTRAL;
}
