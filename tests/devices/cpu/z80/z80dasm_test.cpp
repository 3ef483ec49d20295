// The disassembler: the examples and step flags, then a sweep over every
// first byte, every CB, ED, DD and FD second byte and every DD CB / FD CB
// sub-opcode at a few displacements, compared with the cross toolchain's
// objdump and with z80dasm after normalising case, numbers and spacing; the
// lines that differ by intent are named in one table, and every other line
// reassembles to its bytes.
#include "cpu/z80/z80dasm.h"
#include "z80_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks the disassembler against fixed examples and then against two other disassemblers and an
// assembler. The sweep lays its cases out in one image, has the external tools list it, and
// compares line by line through normalise(), which removes differences of case, spacing and number
// style. The rules in s_intended rewrite or exempt the lines that differ on purpose. Lines no rule
// covers, relative jumps aside, are assembled again and compared byte for byte. The external
// programs have to be installed, and their results pass through files in a scratch folder.
class byte_buffer : public util::disasm_interface::data_buffer
{
public:
	explicit byte_buffer(const std::vector<u8> &bytes, offs_t base = 0) : m_bytes(bytes), m_base(base) { }
	// Reads outside the vector give 0. An address below the base wraps to a huge unsigned index
	// and takes the same way out. The wider reads are put together from this one, low byte first.
	u8 r8(offs_t pc) const override { offs_t const i = pc - m_base; return (i < m_bytes.size()) ? m_bytes[i] : 0; }
	u16 r16(offs_t pc) const override { return u16(r8(pc) | (r8(pc + 1) << 8)); }
	u32 r32(offs_t pc) const override { return r16(pc) | (u32(r16(pc + 2)) << 16); }
	u64 r64(offs_t pc) const override { return r32(pc) | (u64(r32(pc + 4)) << 32); }

private:
	// Only a reference is kept, so the vector must outlive the buffer.
	const std::vector<u8> &m_bytes;
	offs_t m_base;
};

struct listing_line
{
	std::string text;
	u32 result;
};

listing_line disassemble(const std::vector<u8> &bytes, offs_t pc, offs_t base = 0)
{
	z80_disassembler dasm;
	byte_buffer buffer(bytes, base);
	std::ostringstream text;
	// One buffer serves as both opcodes and operands. The result packs the length and the step
	// flags into one word, which callers take apart with the masks.
	u32 const result = dasm.disassemble(text, pc, buffer, buffer);
	return { text.str(), result };
}

TEST(Z80Disassembler, ExamplesAndStepFlags)
{
	using util::disasm_interface;
	struct example
	{
		std::vector<u8> bytes;
		offs_t pc;
		const char *text;
		u32 length;
		u32 flags;
	};
	// Relative jumps print their target wrapped to 16 bits: 18 FE at 0x0100 is 0x0102 - 2 = $0100,
	// and 18 00 at 0xffff is $0001. Displacements are signed, so 0xfe prints as -$02 and 0x80 as
	// -$80. A prefix that does not belong to what follows is given as a one-byte db, and the
	// listing goes on at the next byte.
	example const examples[] =
	{
		{ { 0x00 }, 0, "nop", 1, 0 },
		{ { 0x3e, 0x12 }, 0, "ld   a,$12", 2, 0 },
		{ { 0x18, 0xfe }, 0x0100, "jr   $0100", 2, 0 },
		{ { 0x18, 0x00 }, 0xffff, "jr   $0001", 2, 0 },
		{ { 0xdd, 0x36, 0x05, 0x20 }, 0, "ld   (ix+$05),$20", 4, 0 },
		{ { 0xfd, 0xcb, 0xfe, 0x46 }, 0, "bit  0,(iy-$02)", 4, 0 },
		{ { 0xdd, 0xcb, 0x80, 0x00 }, 0, "rlc  b=(ix-$80)", 4, 0 },
		{ { 0xfd, 0xcb, 0xfe, 0x9f }, 0, "res  a=3,(iy-$02)", 4, 0 },
		{ { 0xdd, 0xcb, 0x05, 0x40 }, 0, "bit  b=0,(ix+$05)", 4, 0 },
		{ { 0xdd, 0x00 }, 0, "db   $dd", 1, 0 },
		{ { 0xdd, 0xdd, 0x21, 0x34, 0x12 }, 0, "db   $dd", 1, 0 },
		{ { 0xdd, 0xed, 0xb0 }, 0, "db   $dd", 1, 0 },
		{ { 0xed, 0x00 }, 0, "db   $ed", 1, 0 },
		{ { 0xed, 0x77 }, 0, "db   $ed", 1, 0 },
		{ { 0xed, 0x4c }, 0, "neg  *", 2, 0 },
		{ { 0xed, 0x44 }, 0, "neg", 2, 0 },
		{ { 0xff }, 0, "rst  $38", 1, disasm_interface::STEP_OVER },
		{ { 0xc0 }, 0, "ret  nz", 1, disasm_interface::STEP_OUT },
		{ { 0xc3, 0x34, 0x12 }, 0, "jp   $1234", 3, 0 },
		{ { 0xc4, 0x34, 0x12 }, 0, "call nz,$1234", 3, disasm_interface::STEP_OVER },
		{ { 0xed, 0xb0 }, 0, "ldir", 2, disasm_interface::STEP_OVER },
		{ { 0x76 }, 0, "halt", 1, disasm_interface::STEP_OVER },
		{ { 0xed, 0x4d }, 0, "reti", 2, disasm_interface::STEP_OUT },
	};
	for (const example &e : examples)
	{
		// The address doubles as the base, so the first byte of the example lies exactly at pc.
		listing_line const line = disassemble(e.bytes, e.pc, e.pc);
		EXPECT_EQ(line.text, e.text);
		EXPECT_EQ(line.result & disasm_interface::RESULT_LENGTH_MASK, e.length) << e.text;
		// Both flags are masked together, so a wrong extra flag fails as well as a missing one.
		EXPECT_EQ(line.result & (disasm_interface::STEP_OVER | disasm_interface::STEP_OUT), e.flags) << e.text;
		EXPECT_TRUE(line.result & disasm_interface::SUPPORTED) << e.text;
	}
	// the chain's next item at the next address
	std::vector<u8> const chain = { 0xdd, 0xdd, 0x21, 0x34, 0x12 };
	EXPECT_EQ(disassemble(chain, 1).text, "ld   ix,$1234");
}

// lower case, no spaces, every number as decimal: "$1234", "0x1234", "1234h"
// and "12" alike; z80dasm's "$+n" becomes the address it stands for
std::string normalise(const std::string &text, long address = -1)
{
	std::string out;
	std::size_t i = 0;
	// Takes hex digits from the given position and leaves it behind the last one, which is how the
	// callers below move on.
	auto const hex = [&text] (std::size_t &at) -> long
	{
		long value = 0;
		while ((at < text.size()) && std::isxdigit(static_cast<unsigned char>(text[at])))
			value = value * 16 + std::stol(std::string(1, text[at++]), nullptr, 16);
		return value;
	};
	while (i < text.size())
	{
		char const c = char(std::tolower(static_cast<unsigned char>(text[i])));
		if (std::isspace(static_cast<unsigned char>(c)))
		{
			i++;
		}
		else if ((c == '$') && (address >= 0) && (i + 1 < text.size()) && ((text[i + 1] == '+') || (text[i + 1] == '-')))
		{
			int const sign = (text[i + 1] == '-') ? -1 : 1;
			i += 2;
			long value = 0;
			while ((i < text.size()) && std::isdigit(static_cast<unsigned char>(text[i])))
				value = value * 10 + (text[i++] - '0');
			out += std::to_string((address + sign * value) & 0xffff);
		}
		else if (c == '$')
		{
			i++;
			out += std::to_string(hex(i));
		}
		else if (std::isdigit(static_cast<unsigned char>(c)))
		{
			if ((c == '0') && (i + 1 < text.size()) && (std::tolower(static_cast<unsigned char>(text[i + 1])) == 'x'))
			{
				i += 2;
				out += std::to_string(hex(i));
				continue;
			}
			// A number without a prefix shows its base only at its end, so the scan looks ahead
			// over hex digits for a closing h. "01234h" becomes 4660, as "$1234" does, while "12"
			// stays decimal.
			std::size_t end = i;
			while ((end < text.size()) && std::isxdigit(static_cast<unsigned char>(text[end])))
				end++;
			if ((end < text.size()) && (std::tolower(static_cast<unsigned char>(text[end])) == 'h'))
			{
				out += std::to_string(hex(i));
				i = end + 1;
			}
			else
			{
				long value = 0;
				while ((i < text.size()) && std::isdigit(static_cast<unsigned char>(text[i])))
					value = value * 10 + (text[i++] - '0');
				out += std::to_string(value);
			}
		}
		else if (std::isalpha(static_cast<unsigned char>(c)))
		{
			// A word is taken whole, with digits and the apostrophe of af', so register names such
			// as de or a are never read as hex numbers.
			while ((i < text.size()) && (std::isalnum(static_cast<unsigned char>(text[i])) || (text[i] == '\'')))
				out += char(std::tolower(static_cast<unsigned char>(text[i++])));
		}
		else
		{
			out += c;
			i++;
		}
	}
	return out;
}

// Runs a shell command and returns what it wrote to standard output. A pipe that does not open
// gives an empty string and the exit status is not passed on, so callers judge by the text.
std::string run_program(const std::string &command)
{
	std::string output;
	FILE *const pipe = popen(command.c_str(), "r");
	if (!pipe)
		return output;
	char buffer[4096];
	std::size_t got;
	while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		output.append(buffer, got);
	pclose(pipe);
	return output;
}

// VEXO_TEST_TMPDIR takes the place of the system's temporary folder when it is set. The subfolder
// has a fixed name, so a later run writes over the same files.
std::filesystem::path scratch_folder()
{
	char const *const tmp = std::getenv("VEXO_TEST_TMPDIR");
	std::filesystem::path const folder = std::filesystem::path(tmp ? tmp : std::filesystem::temp_directory_path().string()) / "z80dasm_sweep";
	std::filesystem::create_directories(folder);
	return folder;
}

// one line of a reference listing: its text and the bytes it covered
struct reference_line
{
	std::string text;
	unsigned length;
};

// "   1a:\tdd cb 05 00 \trlc (ix+5),b"
std::map<u32, reference_line> objdump_lines(const std::string &output)
{
	std::map<u32, reference_line> lines;
	std::istringstream in(output);
	std::string line;
	while (std::getline(in, line))
	{
		// Headings have no colon followed by a tab and are skipped. The sample line above gives
		// address 0x1a, four bytes and the text "rlc (ix+5),b".
		std::size_t const colon = line.find(":\t");
		if (colon == std::string::npos)
			continue;
		std::size_t const tab = line.find('\t', colon + 2);
		if (tab == std::string::npos)
			continue;
		u32 const address = u32(std::stoul(line.substr(0, colon), nullptr, 16));
		std::istringstream bytes(line.substr(colon + 2, tab - colon - 2));
		std::string byte;
		unsigned length = 0;
		// The length is the number of byte groups in the middle column.
		while (bytes >> byte)
			length++;
		lines[address] = { line.substr(tab + 1), length };
	}
	return lines;
}

// "\tld bc,01234h\t\t;0001\t01 34 12 \t. 4 ."
std::map<u32, reference_line> z80dasm_lines(const std::string &output)
{
	std::map<u32, reference_line> lines;
	std::istringstream in(output);
	std::string line;
	while (std::getline(in, line))
	{
		if (line.empty() || (line[0] != '\t'))
			continue;
		std::size_t const semicolon = line.rfind(";");
		// The address is expected as four hex digits behind the last semicolon; lines too short
		// for that are skipped.
		if ((semicolon == std::string::npos) || (semicolon + 5 > line.size()) || !std::isxdigit(static_cast<unsigned char>(line[semicolon + 1])))
			continue;
		u32 const address = u32(std::stoul(line.substr(semicolon + 1, 4), nullptr, 16));
		std::string text = line.substr(1, line.find('\t', 1) - 1);
		std::size_t const comment = text.find(';');
		if (comment != std::string::npos)
			text.resize(comment);
		// The length is stored as 0 because the sweep compares only the text with this listing.
		lines[address] = { text, 0 };
	}
	return lines;
}

// The lines that differ from objdump by intent: each turns our text into
// what objdump prints, or says the pair is not compared; their lines are not
// reassembled either, nor are the long forms the assembler never picks.
struct intended_difference
{
	const char *name;
	// returns true when the rule covers the line (its bytes and our text),
	// with the text rewritten or compare cleared
	bool (*apply)(const u8 *bytes, std::string &text, bool &compare);
};

bool starts_with(const std::string &text, const char *prefix) { return text.compare(0, std::strlen(prefix), prefix) == 0; }

// The sweep offers a line to each rule in turn, and a later rule sees the text an earlier one
// rewrote. The undocumented "sll  b=(ix+$05)" needs that: one rule makes it "sli", the last one
// moves the register to the end.
const intended_difference s_intended[] =
{
	{ "\"db\" items, which objdump gives as \"defb\" with the bytes it takes", [] (const u8 *, std::string &text, bool &compare) {
		if (!starts_with(text, "db "))
			return false;
		// Our db takes one byte where objdump's defb may take more, so neither text nor length can
		// be compared.
		compare = false;
		return true; } },
	{ "\"neg  *\", the duplicate NEG encodings, which objdump gives as \"defb\"", [] (const u8 *, std::string &text, bool &compare) {
		if (text != "neg  *")
			return false;
		compare = false;
		return true; } },
	{ "the duplicate RETN, RETI and IM encodings, which objdump gives as \"defb\"", [] (const u8 *bytes, std::string &, bool &compare) {
		static const u8 duplicates[] = { 0x4e, 0x55, 0x5d, 0x65, 0x66, 0x6d, 0x6e, 0x75, 0x76, 0x7d, 0x7e };
		if ((bytes[0] != 0xed) || (std::find(std::begin(duplicates), std::end(duplicates), bytes[1]) == std::end(duplicates)))
			return false;
		compare = false;
		return true; } },
	{ "ED 63 and ED 6B, which print as objdump does but assemble to the short LD (nn),HL and LD HL,(nn)", [] (const u8 *bytes, std::string &, bool &) {
		// Text and comparison stay untouched; the match only keeps the line from being
		// reassembled, where the four-byte form would come back as the three-byte one.
		return (bytes[0] == 0xed) && ((bytes[1] == 0x63) || (bytes[1] == 0x6b)); } },
	{ "\"sll\" against \"sli\"", [] (const u8 *, std::string &text, bool &) {
		if (!starts_with(text, "sll "))
			return false;
		text.replace(0, 3, "sli");
		return true; } },
	{ "\"in   0,(c)\" against \"in f,(c)\"", [] (const u8 *, std::string &text, bool &) {
		if (text != "in   0,(c)")
			return false;
		text = "in f,(c)";
		return true; } },
	{ "\"rrd  (hl)\" and \"rld  (hl)\" against \"rrd\" and \"rld\"", [] (const u8 *, std::string &text, bool &) {
		if ((text != "rrd  (hl)") && (text != "rld  (hl)"))
			return false;
		text.resize(3);
		return true; } },
	{ "the register-copy DD CB forms, \"rlc  b=(ix+$05)\" against \"rlc (ix+5),b\"", [] (const u8 *, std::string &text, bool &) {
		std::size_t const equals = text.find('=');
		if (equals == std::string::npos)
			return false;
		// The single letter before the equals sign is the copy register. "res  a=3,(iy-$02)"
		// splits into "a" and "3,(iy-$02)" and becomes "res  3,(iy-$02),a". A BIT stores nothing,
		// so its register is dropped.
		std::string const reg = text.substr(equals - 1, 1);
		std::string const rest = text.substr(equals + 1);
		text = text.substr(0, equals - 1) + rest + (starts_with(text, "bit ") ? "" : ("," + reg));
		return true; } },
};

struct sweep_case
{
	std::vector<u8> bytes;
};

// every case in an 8-byte slot padded with NOPs, operands 0x34 0x12
std::vector<sweep_case> sweep_cases()
{
	std::vector<sweep_case> cases;
	for (int op = 0; op < 256; op++)
	{
		// The four prefixes get full second-byte tables of their own below.
		if ((op != 0xcb) && (op != 0xdd) && (op != 0xed) && (op != 0xfd))
			cases.push_back({ { u8(op), 0x34, 0x12 } });
	}
	for (int prefix : { 0xcb, 0xed, 0xdd, 0xfd })
	{
		for (int op = 0; op < 256; op++)
		{
			// DD CB and FD CB take a displacement before the sub-opcode, so the last loop builds
			// them.
			if (((prefix == 0xdd) || (prefix == 0xfd)) && (op == 0xcb))
				continue;
			cases.push_back({ { u8(prefix), u8(op), 0x34, 0x12 } });
		}
	}
	for (int prefix : { 0xdd, 0xfd })
	{
		// 5 and -2 are ordinary values; 0x80 and 0x7f are the ends of the signed range, -128 and
		// 127.
		for (int d : { 0x05, 0x80, 0x7f, 0xfe })
		{
			for (int op = 0; op < 256; op++)
				cases.push_back({ { u8(prefix), 0xcb, u8(d), u8(op) } });
		}
	}
	return cases;
}

TEST(Z80Disassembler, SweepAgainstObjdumpAndZ80dasm)
{
	// The tools list the image in one run from the start. The NOPs filling each slot bring them
	// back into step, so that a line begins at the next multiple of 8.
	constexpr u32 SLOT = 8;
	std::vector<sweep_case> const cases = sweep_cases();
	std::vector<u8> image;
	for (const sweep_case &c : cases)
	{
		std::vector<u8> slot = c.bytes;
		slot.resize(SLOT, 0x00);
		image.insert(image.end(), slot.begin(), slot.end());
	}
	std::filesystem::path const folder = scratch_folder();
	std::string const bin = (folder / "sweep.bin").string();
	// The stream is a temporary, so the file is flushed and closed at the end of this statement,
	// before the tools open it.
	std::ofstream(bin, std::ios::binary).write(reinterpret_cast<const char *>(image.data()), std::streamsize(image.size()));

	auto const objdump = objdump_lines(run_program(std::string(z80_test::objdump_program) + " -D -b binary -m z80 '" + bin + "'"));
	auto const z80dasm = z80dasm_lines(run_program(std::string(z80_test::z80dasm_program) + " -a -t -g 0 '" + bin + "' 2>/dev/null"));
	ASSERT_FALSE(objdump.empty()) << "no listing from " << z80_test::objdump_program;
	ASSERT_FALSE(z80dasm.empty()) << "no listing from " << z80_test::z80dasm_program;

	std::map<std::string, int> covered;
	std::string assembly;
	std::vector<u8> assembled_bytes;
	std::vector<std::pair<std::string, u32> > assembled_lines;
	int objdump_differences = 0, z80dasm_differences = 0, z80dasm_compared = 0;
	for (std::size_t n = 0; n < cases.size(); n++)
	{
		u32 const address = u32(n * SLOT);
		listing_line const ours = disassemble(image, address);
		u32 const length = ours.result & util::disasm_interface::RESULT_LENGTH_MASK;
		std::string expected = ours.text;
		bool compare = true;
		bool in_table = false;
		// There is no break, because a line may need two rules.
		for (const intended_difference &d : s_intended)
		{
			if (d.apply(&image[address], expected, compare))
			{
				in_table = true;
				covered[d.name]++;
			}
		}

		auto const theirs = objdump.find(address);
		if (theirs == objdump.end())
		{
			ADD_FAILURE() << ours.text << " at " << address << ": objdump has no line there";
			continue;
		}
		if (compare)
		{
			if ((normalise(expected) != normalise(theirs->second.text)) || (length != theirs->second.length))
			{
				// The counter goes on, but only the first 20 differences are printed, so one
				// systematic fault does not flood the log.
				if (++objdump_differences <= 20)
					ADD_FAILURE() << "\"" << ours.text << "\" (" << length << ") against objdump's \"" << theirs->second.text << "\" (" << theirs->second.length << ")";
			}
		}
		else
		{
			// An exempted line must be one objdump does not decode. That keeps a rule from hiding
			// a real instruction.
			EXPECT_TRUE(starts_with(theirs->second.text, "defb")) << ours.text << " against " << theirs->second.text;
		}

		// z80dasm where it names an instruction
		auto const other = z80dasm.find(address);
		if (compare && (other != z80dasm.end()) && !starts_with(other->second.text, "defb"))
		{
			z80dasm_compared++;
			// The address is passed on because z80dasm writes relative targets as an offset from
			// the instruction.
			if (normalise(expected) != normalise(other->second.text, long(address)))
			{
				if (++z80dasm_differences <= 20)
					ADD_FAILURE() << "\"" << ours.text << "\" against z80dasm's \"" << other->second.text << "\"";
			}
		}

		// everything outside the table but relative jumps goes back through the assembler
		std::string const mnemonic = ours.text.substr(0, ours.text.find(' '));
		// Jumps are left out because their text names an absolute target, while the assembled
		// lines are packed without the slots and so lie at other addresses.
		if (!in_table && (mnemonic != "jr") && (mnemonic != "djnz"))
		{
			std::string line = ours.text;
			// The loop ends because the replacement holds no dollar sign.
			for (std::size_t at; (at = line.find('$')) != std::string::npos; )
				line.replace(at, 1, "0x");
			assembly += "\t" + line + "\n";
			// Text, length and bytes are appended together; the check below walks them with one
			// running offset.
			assembled_lines.push_back({ ours.text, length });
			assembled_bytes.insert(assembled_bytes.end(), image.begin() + address, image.begin() + address + length);
		}
	}
	// Without a floor, a listing that was parsed badly would compare almost nothing and still
	// pass.
	EXPECT_GT(z80dasm_compared, 500) << "z80dasm names too few of the lines";
	for (const intended_difference &d : s_intended)
		EXPECT_GT(covered[d.name], 0) << "no line needs: " << d.name;

	std::string const source = (folder / "sweep.s").string();
	std::string const object = (folder / "sweep.o").string();
	std::string const reassembled = (folder / "sweep_again.bin").string();
	std::ofstream(source) << assembly;
	// objcopy runs only if the assembler succeeds, and both send their error output into the pipe.
	// Anything printed, warnings included, fails the next check.
	std::string const errors = run_program(std::string(z80_test::assembler_program) + " -march=z80+full -o '" + object + "' '" + source + "' 2>&1 && "
			+ z80_test::objcopy_program + " -O binary -j .text '" + object + "' '" + reassembled + "' 2>&1");
	EXPECT_EQ(errors, "");
	std::ifstream again(reassembled, std::ios::binary);
	// The extra parentheses keep this from being parsed as a function declaration.
	std::vector<u8> const bytes((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
	std::size_t at = 0;
	for (const auto &[line, length] : assembled_lines)
	{
		if ((at + length > bytes.size()) || !std::equal(bytes.begin() + at, bytes.begin() + at + length, assembled_bytes.begin() + at))
		{
			ADD_FAILURE() << "\"" << line << "\" does not reassemble to its " << length << " bytes";
			// After one line of the wrong length the later bytes are shifted, so only the first
			// mismatch says anything.
			break;
		}
		at += length;
	}
	// The loop checks no further than the last expected line; this catches bytes left over behind
	// it.
	EXPECT_EQ(bytes.size(), assembled_bytes.size());
}

} // anonymous namespace
