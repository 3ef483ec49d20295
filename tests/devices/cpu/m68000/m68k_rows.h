// The opcode row file as the tests read it, apart from the build's own
// reader: a name, a match, a mask and eight cycle values a line.
#ifndef VEXO_TESTS_DEVICES_CPU_M68000_M68K_ROWS_H
#define VEXO_TESTS_DEVICES_CPU_M68000_M68K_ROWS_H

#include "m68k_test_support.h"

#include "test_command.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <map>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace m68k_test {

struct opcode_row
{
	std::string name;
	u32 match = 0;
	u32 mask = 0;
	u8 cycles[8] = { };

	bool has_column(int k) const { return cycles[k] != 0xff; }
	int first_column() const { int k = 0; while ((k < 8) && !has_column(k)) k++; return k; }
	// the column digits a name ends in
	std::string column_digits() const
	{
		std::string digits;
		for (int k = 0; k < 8; k++)
			if (has_column(k))
				digits += "071234fc"[k];
		return digits;
	}
};

std::vector<opcode_row> read_opcode_rows();

// mask bits, mask, match, first column present
void sort_dispatch_order(std::vector<opcode_row> &rows);

// one instruction of objdump's listing of a binary
struct objdump_line
{
	u32 length = 0;
	std::string mnemonic;
};

// by offset; --insn-width=32 keeps every instruction on one line
std::map<u32, objdump_line> objdump_lines(const std::string &bin, const char *machine);

} // namespace m68k_test

#endif // VEXO_TESTS_DEVICES_CPU_M68000_M68K_ROWS_H
