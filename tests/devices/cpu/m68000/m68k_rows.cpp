// The opcode row file's reader and objdump's listing as the tests read them.
#include "m68k_rows.h"

namespace m68k_test {

// Text after a # is dropped and a line left without a first field is skipped, but it still counts,
// so an error gives the line's true place in the file. Fields past the eighth cycle value are
// ignored.
std::vector<opcode_row> read_opcode_rows()
{
	std::ifstream file(opcode_rows_file);
	if (!file)
		throw std::runtime_error(std::string("cannot read ") + opcode_rows_file);
	std::vector<opcode_row> rows;
	std::string line;
	int number = 0;
	while (std::getline(file, line))
	{
		number++;
		line = line.substr(0, line.find('#'));
		std::istringstream fields(line);
		opcode_row r;
		std::string match, mask;
		if (!(fields >> r.name))
			continue;
		if (!(fields >> match >> mask))
			throw std::runtime_error("row file line " + std::to_string(number) + ": no match and mask");
		r.match = u32(std::stoul(match, nullptr, 16));
		r.mask = u32(std::stoul(mask, nullptr, 16));
		for (u8 &c : r.cycles)
		{
			std::string value;
			if (!(fields >> value))
				throw std::runtime_error("row file line " + std::to_string(number) + ": fewer than 8 cycle values");
			// A dash becomes 0xff, the value has_column() takes as absent, so a written 255 would
			// read as absent too.
			c = (value == "-") ? 0xff : u8(std::stoul(value));
		}
		rows.push_back(r);
	}
	return rows;
}

void sort_dispatch_order(std::vector<opcode_row> &rows)
{
	// Mask 0xf1f8 has 10 bits set and so sorts before 0xffff with 16; rows equal in all four keys
	// keep their file order.
	std::stable_sort(rows.begin(), rows.end(), [] (const opcode_row &a, const opcode_row &b) {
		return std::make_tuple(std::popcount(a.mask), a.mask, a.match, a.first_column())
				< std::make_tuple(std::popcount(b.mask), b.mask, b.match, b.first_column());
	});
}

std::map<u32, objdump_line> objdump_lines(const std::string &bin, const char *machine)
{
	vexo_test::command_result const r = vexo_test::run(std::string(objdump_program) + " -D -b binary -m " + machine
			+ " --insn-width=32 " + vexo_test::quote(bin));
	if (!r.ok())
		throw std::runtime_error("objdump failed on " + bin + ": " + r.output);
	std::map<u32, objdump_line> lines;
	std::istringstream text(r.output);
	std::string line;
	while (std::getline(text, line))
	{
		// Only lines with a hex offset, a colon and a tab are instructions; headings and blank
		// lines fail one of the two tests.
		std::size_t const colon = line.find(":\t");
		u32 offset;
		if ((colon == std::string::npos) || (std::sscanf(line.c_str(), " %x:", &offset) != 1))
			continue;
		std::size_t const tab = line.find('\t', colon + 2);
		// With no second tab the count wraps to a huge value and substr stops at the line's end.
		std::istringstream words(line.substr(colon + 2, tab - colon - 2));
		std::string word;
		objdump_line entry;
		while (words >> word)
			entry.length += u32(word.size() / 2);
		if (tab != std::string::npos)
			std::istringstream(line.substr(tab + 1)) >> entry.mnemonic;
		lines[offset] = entry;
	}
	return lines;
}

} // namespace m68k_test
