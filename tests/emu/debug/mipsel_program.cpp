// The mipsel test programs' loader, compiled once for each test program that
// reads them.
#include "mipsel_program.h"

namespace emu_test::dbg {

mipsel_program::mipsel_program(const std::string &name)
{
	std::string const base = std::string(mipsel_program_directory) + "/" + name;
	std::ifstream bin(base + ".bin", std::ios::binary);
	if (!bin)
		throw std::runtime_error("no program " + base + ".bin");
	m_bytes.assign(std::istreambuf_iterator<char>(bin), std::istreambuf_iterator<char>());

	// "80010000 T _start"
	std::ifstream nm(base + ".nm");
	for (std::string text; std::getline(nm, text); )
	{
		std::istringstream fields(text);
		std::string address, type, label;
		// Lines with fewer than three fields, such as an undefined symbol without an address, are
		// passed over. The line quoted above gives _start the value 0x80010000.
		if (fields >> address >> type >> label)
			m_labels[label] = offs_t(std::stoul(address, nullptr, 16));
	}

	// "80010000:\t3c088001 \tlui\tt0,0x8001"
	std::ifstream dis(base + ".dis");
	for (std::string text; std::getline(dis, text); )
	{
		// Keeps only lines whose text before the colon is blanks and hexadecimal digits, which
		// drops headings and labels.
		std::size_t const colon = text.find(":\t");
		if ((colon == std::string::npos) || (text.find_first_not_of(" 0123456789abcdef") != colon))
			continue;
		std::size_t const word_end = text.find(' ', colon + 2);
		if (word_end == std::string::npos)
			continue;
		line entry{ offs_t(std::stoul(text.substr(0, colon), nullptr, 16)), u32(std::stoul(text.substr(colon + 2, word_end - colon - 2), nullptr, 16)), { } };
		// In the line quoted above the word ends at its blank, and the text is what follows the
		// next tab: lui, a tab and its operands.
		std::size_t const tab = text.find('\t', word_end);
		if (tab != std::string::npos)
			entry.text = text.substr(tab + 1);
		m_lines.push_back(std::move(entry));
	}
	// An .nm or .dis file that did not open yields no lines, so it is caught here.
	if (m_labels.empty() || m_lines.empty())
		throw std::runtime_error("no nm or objdump output beside " + base + ".bin");
}

} // namespace emu_test::dbg
