// Listing lines for the TMS57002 tests: words printed by the disassembler
// and lines encoded by tms_encode.py.
#ifndef VEXO_TESTS_DEVICES_CPU_TMS57002_TMS57002_LISTING_H
#define VEXO_TESTS_DEVICES_CPU_TMS57002_TMS57002_LISTING_H

#include "cpu/tms57002/tms57002dasm.h"

#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tms_listing {

// one word at every address
class word_buffer : public util::disasm_interface::data_buffer
{
public:
	explicit word_buffer(u32 word) : m_word(word) { }
	u8 r8(offs_t) const override { return u8(m_word); }
	u16 r16(offs_t) const override { return u16(m_word); }
	u32 r32(offs_t) const override { return m_word; }
	u64 r64(offs_t) const override { return m_word; }

private:
	u32 m_word;
};

inline std::string listing(u32 word, u32 *result = nullptr)
{
	tms57002_disassembler dasm;
	const word_buffer buffer(word);
	std::ostringstream text;
	const u32 r = dasm.disassemble(text, 0x12, buffer, buffer);
	if (result)
		*result = r;
	return text.str();
}

// the encoder's answer for each line: a word in hex or "error: ..."
inline std::vector<std::string> encode_lines(const std::vector<std::string> &texts)
{
	vexo_test::temp_dir dir;
	const std::string path = dir.path() + "/texts.txt";
	{
		std::ofstream out(path);
		for (const std::string &t : texts)
			out << t << '\n';
	}
	const vexo_test::command_result words = vexo_test::run("python3 "
			+ vexo_test::quote(vexo_test::source_file("tms_encode.py")) + " texts < " + vexo_test::quote(path));
	std::vector<std::string> lines;
	if (!words.ok())
		return lines;
	std::istringstream in(words.output);
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}

} // namespace tms_listing

#endif // VEXO_TESTS_DEVICES_CPU_TMS57002_TMS57002_LISTING_H
