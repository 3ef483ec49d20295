// The 680x0 disassembler against the cross toolchain: every first word on
// every CPU type against objdump's line for the matching machine, and short
// programs of every family assembled by gas against the lengths of their
// listing. The differences meant are the rows of
// m68kdasm_objdump_differences.txt.
#include "cpu/m68000/m68kdasm.h"
#include "m68kdasm_test_support.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct machine
{
	u32 type;
	const char *name;
	const char *objdump_machine;
};

machine const machines[] =
{
	{ 1, "68000", "68000" },
	{ 2, "68008", "68008" },
	{ 4, "68010", "68010" },
	{ 8, "68020", "68020" },
	{ 16, "68030", "68030" },
	{ 32, "68040", "68040" },
	{ 64, "cpu32", "cpu32" },
	{ 128, "coldfire", "5206e" },
};

// a big-endian image of bytes
class image_buffer : public util::disasm_interface::data_buffer
{
public:
	explicit image_buffer(const std::vector<u8> &bytes) : m_bytes(bytes) { }
	u8 r8(offs_t pc) const override { return (pc < m_bytes.size()) ? m_bytes[pc] : 0; }
	u16 r16(offs_t pc) const override { return u16((r8(pc) << 8) | r8(pc + 1)); }
	u32 r32(offs_t pc) const override { return (u32(r16(pc)) << 16) | r16(pc + 2); }
	u64 r64(offs_t pc) const override { return (u64(r32(pc)) << 32) | r32(pc + 4); }

private:
	const std::vector<u8> &m_bytes;
};

// One row of the table of intended differences: the opcode words it covers
// (a pattern of 0, 1 and x from bit 15 down), optionally the words that
// follow them (a second pattern behind a "/"), the types and why.
struct difference_row
{
	u16 mask = 0;
	u16 match = 0;
	u16 next_mask = 0;
	u16 next_match = 0;
	u32 types = 0;
	std::string reason;
	unsigned used = 0;

	bool covers(u32 type, u16 word, u16 next) const
	{
		return (types & type) && ((word & mask) == match) && ((next & next_mask) == next_match);
	}
};

// a pattern of 0, 1 and x over 16 bits as a mask and its match
bool read_pattern(const std::string &pattern, u16 &mask, u16 &match)
{
	if (pattern.size() != 16)
		return false;
	for (char const c : pattern)
	{
		mask <<= 1;
		match <<= 1;
		if (c == 'x')
			continue;
		if (c != '0' && c != '1')
			return false;
		mask |= 1;
		match |= (c == '1');
	}
	return true;
}

std::vector<difference_row> read_differences(const std::string &path)
{
	std::vector<difference_row> rows;
	std::ifstream in(path);
	std::string line;
	while (std::getline(in, line))
	{
		if (line.empty() || line[0] == '#')
			continue;
		std::istringstream fields(line);
		std::string pattern, types;
		fields >> pattern >> types;
		difference_row row;
		std::size_t const slash = pattern.find('/');
		if (!read_pattern(pattern.substr(0, slash), row.mask, row.match)
				|| ((slash != std::string::npos) && !read_pattern(pattern.substr(slash + 1), row.next_mask, row.next_match)))
			throw std::runtime_error("bad pattern in " + path + ": " + line);
		std::istringstream names(types);
		std::string name;
		while (std::getline(names, name, ','))
		{
			bool found = name == "all";
			for (const machine &m : machines)
				if (name == "all" || name == m.name)
				{
					row.types |= m.type;
					found = true;
				}
			if (!found)
				throw std::runtime_error("unknown type in " + path + ": " + line);
		}
		std::getline(fields >> std::ws, row.reason);
		rows.push_back(std::move(row));
	}
	return rows;
}

std::string source_file(const char *name)
{
	const char *const folder = std::getenv("VEXO_TEST_SOURCE_DIR");
	return std::string(folder ? folder : ".") + "/" + name;
}

// objdump's lines at the starts of the slots: the bytes they cover and their
// text, read as the listing streams by (the whole of it runs to tens of MB)
struct reference_line
{
	unsigned length;
	std::string text;
};

constexpr unsigned SLOT = 40;

std::map<u32, reference_line> objdump_slot_lines(const std::string &command, int &status)
{
	std::map<u32, reference_line> lines;
	std::FILE *const pipe = ::popen(command.c_str(), "r");
	status = -1;
	if (!pipe)
		return lines;
	char buffer[1024];
	while (std::fgets(buffer, sizeof(buffer), pipe))
	{
		std::string_view const line(buffer);
		std::size_t const colon = line.find(":\t");
		if (colon == std::string_view::npos)
			continue;
		std::size_t const tab = line.find('\t', colon + 2);
		if (tab == std::string_view::npos)
			continue;
		u32 const address = u32(std::strtoul(buffer, nullptr, 16));
		if (address % SLOT)
			continue;
		std::istringstream words(std::string(line.substr(colon + 2, tab - colon - 2)));
		std::string word;
		unsigned length = 0;
		while (words >> word)
			length += unsigned(word.size() / 2);
		std::string_view text = line.substr(tab + 1);
		if (!text.empty() && text.back() == '\n')
			text.remove_suffix(1);
		lines[address] = { length, std::string(text) };
	}
	status = ::pclose(pipe);
	return lines;
}

std::string lower(std::string text)
{
	for (char &c : text)
		c = char(std::tolower(static_cast<unsigned char>(c)));
	return text;
}

// the mnemonic without its size dot: "move.l  D0, D1" gives "movel"
std::string our_mnemonic(const std::string &text)
{
	std::string mnemonic;
	for (char const c : text)
	{
		if (c == ' ' || c == ';')
			break;
		if (c != '.')
			mnemonic += char(std::tolower(static_cast<unsigned char>(c)));
	}
	return mnemonic;
}

std::string objdump_mnemonic(const std::string &text)
{
	return lower(text.substr(0, text.find(' ')));
}

// objdump spells the size of branches and a few others that we leave bare
bool same_mnemonic(const std::string &ours, const std::string &theirs)
{
	if (ours == theirs)
		return true;
	if (theirs.size() == ours.size() + 1 && theirs.compare(0, ours.size(), ours) == 0)
		return std::string("bswlx").find(theirs.back()) != std::string::npos;
	return false;
}

// Slots of SLOT bytes, each an opcode word, the words that follow it, then
// NOPs up to the next slot; written where objdump reads them.
class slot_image
{
public:
	void add(u16 word, const std::vector<u16> &following)
	{
		std::size_t const at = m_bytes.size();
		m_bytes.resize(at + SLOT);
		for (unsigned i = 0; i < SLOT / 2; i++)
		{
			u16 const value = (i == 0) ? word : (i <= following.size()) ? following[i - 1] : u16(0x4e71);
			m_bytes[at + i * 2] = u8(value >> 8);
			m_bytes[at + i * 2 + 1] = u8(value);
		}
	}
	u32 slots() const { return u32(m_bytes.size() / SLOT); }
	u16 word(u32 slot, unsigned i) const { return u16((m_bytes[slot * SLOT + 2 * i] << 8) | m_bytes[slot * SLOT + 2 * i + 1]); }
	const std::vector<u8> &bytes() const { return m_bytes; }

private:
	std::vector<u8> m_bytes;
};

// Every slot's first line against objdump's on each type: the same length and
// mnemonic, or a row of the differences that covers the slot's first two
// words. Returns the lines compared per type; a line that differs without a
// row fails, one failure for each kind of difference.
std::map<std::string, unsigned> sweep(const slot_image &slots, std::vector<difference_row> &rows, const std::vector<const machine *> &types)
{
	vexo_test::temp_dir const folder("m68kdasm");
	std::string const path = folder.file("words.bin");
	std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(slots.bytes().data()), std::streamsize(slots.bytes().size()));
	image_buffer const buffer(slots.bytes());

	std::map<std::string, unsigned> counts;
	for (const machine *m : types)
	{
		int status;
		std::map<u32, reference_line> const reference = objdump_slot_lines(std::string(M68K_OBJDUMP) + " -D -b binary -m m68k:"
				+ m->objdump_machine + " --insn-width=32 " + vexo_test::quote(path), status);
		EXPECT_EQ(0, status) << "objdump for " << m->name;
		if (status)
			continue;

		auto const dasm = std::make_unique<m68k_disassembler>(m->type);
		std::map<std::string, std::pair<unsigned, u32>> unexplained;
		unsigned &compared = counts[m->name];
		for (u32 slot = 0; slot < slots.slots(); slot++)
		{
			offs_t const pc = slot * SLOT;
			std::ostringstream text;
			unsigned const length = dasm->disassemble(text, pc, buffer, buffer) & 0xffff;
			std::string const ours = text.str();
			if (ours.compare(0, 4, "dc.w") == 0)
				continue;
			auto const found = reference.find(pc);
			if (found == reference.end())
			{
				ADD_FAILURE() << m->name << " no objdump line at slot " << std::hex << slots.word(slot, 0) << " " << slots.word(slot, 1);
				continue;
			}
			std::string const theirs = objdump_mnemonic(found->second.text);
			compared++;
			if ((length == found->second.length) && same_mnemonic(our_mnemonic(ours), theirs))
				continue;
			auto const row = std::find_if(rows.begin(), rows.end(), [&] (const difference_row &r) { return r.covers(m->type, slots.word(slot, 0), slots.word(slot, 1)); });
			if (row != rows.end())
			{
				row->used++;
				continue;
			}
			std::ostringstream key;
			key << our_mnemonic(ours) << " " << length << " / " << theirs << " " << found->second.length;
			auto &entry = unexplained[key.str()];
			if (!entry.first++)
				entry.second = slot;
		}
		for (const auto &[key, entry] : unexplained)
		{
			std::ostringstream text;
			dasm->disassemble(text, entry.second * SLOT, buffer, buffer);
			ADD_FAILURE() << m->name << ": " << key << " (" << entry.first << " slots, first " << std::hex << slots.word(entry.second, 0)
					<< " " << slots.word(entry.second, 1) << ": \"" << text.str() << "\" / \"" << reference.at(entry.second * SLOT).text << "\")";
		}
	}
	return counts;
}

std::vector<const machine *> every_machine()
{
	std::vector<const machine *> types;
	for (const machine &m : machines)
		types.push_back(&m);
	return types;
}

TEST(M68kDisassemblerObjdump, EveryFirstWordOnEveryType)
{
	std::vector<difference_row> rows = read_differences(source_file("m68kdasm_objdump_differences.txt"));
	ASSERT_FALSE(rows.empty());

	// each word and six fixed extension words
	slot_image slots;
	for (u32 word = 0; word < 0x10000; word++)
		slots.add(u16(word), { 0x0000, 0x0004, 0x0008, 0x000c, 0x0010, 0x0014 });
	for (const auto &[name, compared] : sweep(slots, rows, every_machine()))
		EXPECT_GT(compared, 40000u) << name;
	for (const difference_row &row : rows)
	{
		// a row over the words after the first is the other sweep's
		if (row.next_mask)
			continue;
		EXPECT_NE(0u, row.used) << "no word needs the difference \"" << row.reason << "\"";
	}
}

// the command words of the general FPU instruction (F200-F23F) that objdump
// decodes with a valid effective address
std::vector<u16> fpu_commands()
{
	std::vector<u16> commands;
	static u8 const opmodes[] = { 0x00, 0x01, 0x02, 0x03, 0x04, 0x06, 0x08, 0x09, 0x0a, 0x0c, 0x0d, 0x0e, 0x0f, 0x10, 0x11,
			0x12, 0x14, 0x15, 0x16, 0x18, 0x19, 0x1a, 0x1c, 0x1d, 0x1e, 0x1f, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27,
			0x28, 0x30, 0x33, 0x38, 0x3a, 0x41, 0x45, 0x58, 0x5a, 0x5c, 0x5e, 0x60, 0x62, 0x63, 0x64, 0x66, 0x67, 0x68, 0x6c };
	// register to register, FP1 to FP2, and from memory in every format
	for (u8 const opmode : opmodes)
		commands.push_back(u16((1 << 10) | (2 << 7) | opmode));
	for (u16 format = 0; format < 7; format++)
		for (u8 const opmode : { 0x00, 0x04, 0x22, 0x38, 0x3a, 0x33 })
			commands.push_back(u16(0x4000 | (format << 10) | (3 << 7) | opmode));
	// FMOVECR, FMOVE to memory in every format (packed with a static and a
	// dynamic k-factor), FMOVEM of the control registers and of FP registers
	commands.push_back(0x5c00 | (5 << 7) | 0x32);
	for (u16 format = 0; format < 8; format++)
		commands.push_back(u16(0x6000 | (format << 10) | (4 << 7) | ((format == 3) ? 0x7f : (format == 7) ? 0x30 : 0)));
	for (u16 registers : { 0x1000, 0x0800, 0x0400, 0x1c00 })
	{
		commands.push_back(u16(0x8000 | registers));
		commands.push_back(u16(0xa000 | registers));
	}
	for (u16 command : { 0xd0f0, 0xd830, 0xc0f0, 0xf00f, 0xe00f, 0xf830 })
		commands.push_back(command);
	return commands;
}

// the command words of the general 68851 and 68030 MMU instruction (F000-F03F)
std::vector<u16> pmmu_commands()
{
	return {
		// PMOVE to and from TC, SRP, CRP, MMUSR, TT0 and TT1, PMOVEFD
		0x4000, 0x4200, 0x4800, 0x4a00, 0x4c00, 0x4e00, 0x6000, 0x6200, 0x0800, 0x0a00, 0x0c00, 0x0e00, 0x4100, 0x4900,
		// PFLUSHA, PFLUSH by function code and mask, with an address
		0x2400, 0x3010, 0x3058, 0x3810, 0x3808,
		// PLOADR and PLOADW, PTESTR and PTESTW with and without an address register
		0x2210, 0x2010, 0x2201, 0x8210, 0x9e10, 0x9f30, 0x8010, 0x8c08 };
}

TEST(M68kDisassemblerObjdump, FpuAndPmmuWordsWithValidCommandWords)
{
	std::vector<difference_row> rows = read_differences(source_file("m68kdasm_objdump_differences.txt"));
	// every effective address of the general forms with each command word,
	// and each condition of the conditional forms
	slot_image slots;
	for (u16 ea = 0; ea < 0x40; ea++)
	{
		for (u16 const command : fpu_commands())
			slots.add(u16(0xf200 | ea), { command, 0x0000, 0x0004, 0x0008, 0x000c, 0x0010 });
		for (u16 const command : pmmu_commands())
			slots.add(u16(0xf000 | ea), { command, 0x0000, 0x0004, 0x0008, 0x000c, 0x0010 });
		for (u16 condition = 0; condition < 0x20; condition++)
			slots.add(u16(0xf240 | ea), { condition, 0x0000, 0x0004, 0x0008, 0x000c });
		for (u16 condition = 0; condition < 0x10; condition++)
			slots.add(u16(0xf040 | ea), { condition, 0x0000, 0x0004, 0x0008, 0x000c });
	}
	std::vector<const machine *> types;
	for (const machine &m : machines)
		if ((m.type == 8) || (m.type == 16) || (m.type == 32))
			types.push_back(&m);
	for (const auto &[name, compared] : sweep(slots, rows, types))
		EXPECT_GT(compared, 5000u) << name;
}

} // namespace

namespace {

// a program of one family and the type that disassembles it
struct family_program
{
	const char *name;
	const char *as_flags;
	u32 type;
	const char *source;
};

family_program const programs[] =
{
	{ "68000", "-m68000", m68k_disassembler::TYPE_68000, R"(
start:	nop
	move.b %d1,%d2
	move.w #0x1234,%a0@(16)
	move.l %a0@+,%a1@-
	move.l #0x12345678,0x1000.l
	move.w %pc@(start),%d0
	move.b %a0@(4,%d1:w),%d3
	movea.l %a1,%a2
	moveq #-1,%d7
	movem.l %d0-%d7/%a0-%a6,%sp@-
	movem.w %sp@+,%d0/%a1
	movep.l %d1,%a0@(8)
	movep.w %a1@(-2),%d2
	lea %pc@(start),%a3
	pea 0x20.w
	link %a6,#-8
	unlk %a6
	exg %d1,%a2
	swap %d3
	ext.w %d4
	ext.l %d4
	clr.b %a0@
	tst.l 0x4000.l
	add.w %d1,%a0@
	adda.l #0x10000,%a0
	addi.b #0xff,%d0
	addq.l #8,%a1
	addx.l %a1@-,%a0@-
	subx.b %d1,%d2
	sub.l %a0@(8),%d3
	subi.w #0x100,%a0@+
	subq.b #1,%d0
	cmp.w %a1,%d0
	cmpa.l %d0,%a0
	cmpi.l #5,%a0@
	cmpm.b %a1@+,%a0@+
	neg.l %d0
	negx.w %a0@
	mulu.w #3,%d1
	muls.w %d2,%d3
	divu.w %a0@,%d4
	divs.w #-2,%d5
	and.l %d1,%a0@
	andi.w #0xff00,%d0
	or.b %a0@,%d1
	ori.l #0x80000000,%d2
	eor.w %d3,%a1@
	eori.b #1,%a0@(2)
	not.b %d0
	btst #3,%d0
	btst %d1,%a0@
	bchg #31,%d2
	bclr %d3,%a1@+
	bset #0,0x100.w
	tas %a0@
	asl.w #3,%d0
	asr.l %d1,%d2
	lsl.b #8,%d3
	lsr.w %a0@
	rol.l #1,%d4
	ror.w %d5,%d6
	roxl.w %a0@+
	roxr.b #2,%d7
	abcd %d1,%d2
	sbcd %a1@-,%a2@-
	nbcd %a0@
near:	bra.s near
	bra.w start
	bsr.s near
	bsr.w start
	beq.s near
	bne.w start
	dbf %d0,start
	dbne %d1,start
	seq %d0
	st %a0@
	jmp %a0@
	jsr 0x1000.l
	rts
	rtr
	rte
	trap #15
	trapv
	chk.w #100,%d0
	reset
	stop #0x2700
	andi.b #0x1f,%ccr
	ori.w #0x700,%sr
	eori.b #4,%ccr
	move.w #0,%ccr
	move.w %d0,%sr
	move.w %sr,%d1
	move.l %a0,%usp
	move.l %usp,%a1
)" },
	{ "68010", "-m68010", m68k_disassembler::TYPE_68010, R"(
	movec %vbr,%a0
	movec %d0,%sfc
	moves.l %a0@,%d1
	moves.w %d2,%a1@(4)
	rtd #8
	bkpt #3
	move.w %ccr,%d0
	move.b %a0@(2,%d1:l),%d0
)" },
	{ "68020", "-m68020", m68k_disassembler::TYPE_68020, R"(
start:	bra.l start
	bsr.l start
	bne.l start
	link.l %a6,#-0x10000
	extb.l %d0
	chk.l #0x10000,%d1
	tst.w %a0
	tst.l %pc@(start)
	tst.b #1
	cmpi.w #2,%pc@(start)
	trapeq
	trapne.w #1
	trapgt.l #2
	callm #3,%a0@
	rtm %a1
	bfextu %a0@{#4:#8},%d1
	bfins %d2,%d3{%d4:%d5}
	bftst %a1@(8){#0:#32}
	bfffo 0x1000.l{#1:#2},%d0
	cas.l %d0,%d1,%a0@
	cas2.w %d0:%d1,%d2:%d3,%a0@:%a1@
	chk2.b %a0@,%d1
	cmp2.l %pc@(start),%a2
	mulu.l %d0,%d1
	muls.l #5,%d2:%d3
	divu.l %d0,%d1
	divsl.l %a0@,%d2:%d3
	divs.l #7,%d4:%d5
	pack %d0,%d1,#0x3030
	unpk %a0@-,%a1@-,#0x1010
	move.l %a0@(0x12,%d1:w:4),%d0
	lea %a0@(0x12345678,%d1:l:8),%a1
	move.w ([0x1000,%a0],%d1.l*4,0x20),%d0
	move.l ([%a0,%d1.w],0x12345678),%d2
	move.l ([0x12345678]),%d3
	lea ([0x100,%pc],%d2.w*2),%a4
)" },
	{ "68040", "-m68040", m68k_disassembler::TYPE_68040, R"(
	move16 %a0@+,%a1@+
	move16 %a0@+,0x1000.l
	move16 0x2000.l,%a1@
	cinvl %ic,%a0@
	cinvp %ic,%a1@
	cinva %bc
	cpushl %dc,%a2@
	cpusha %ic
	pflush %a0@
	pflusha
	pflushan
	ptestr %a1@
	ptestw %a2@
	movec %urp,%d0
	movec %d1,%itt0
)" },
	{ "68881", "-m68020 -m68881", m68k_disassembler::TYPE_68020, R"(
start:	fmove.x %fp0,%fp1
	fadd.x %fp1,%fp0
	fadd.b #1,%fp0
	fadd.w #0x1234,%fp1
	fadd.l #0x10002,%fp2
	fadd.s #0r1.5,%fp3
	fadd.d #0r2.5,%fp4
	fadd.x #0r3.5,%fp5
	fadd.p %a0@,%fp6
	fmul.d %a0@,%fp0
	fsub.s %a0@(8),%fp1
	fdiv.l %d0,%fp2
	fsqrt.x %fp3
	fsin.x %fp4,%fp5
	fsincos.x %fp0,%fp1:%fp2
	fcmp.x %fp0,%fp1
	ftst.x %fp2
	fmovecr #0x32,%fp7
	fmove.l %fp0,%d0
	fmove.d %fp1,%a0@
	fmove.p %fp2,%a0@{#-1}
	fmove.p %fp2,%a0@{%d3}
	fmove.l %fpcr,%d0
	fmove.l %a0@,%fpsr
	fmovem.l %fpcr/%fpsr,%a0@
	fmovem.x %fp0-%fp3,%sp@-
	fmovem.x %sp@+,%fp0-%fp3
	fmovem.x %a0@,%d1
	fbeq start
	fbne.l start
	ftrapeq
	ftrapgt.l #2
	fsave %a0@
	frestore %a0@+
)" },
	{ "68851", "-m68020 -m68851", m68k_disassembler::TYPE_68020, R"(
start:	pmove %tc,%a0@
	pmove %a0@,%crp
	pmove %psr,%a1@
	pflusha
	pflush #1,#2
	pflush #1,#2,%a0@
	ptestr #1,%a0@,#2
	ptestw %d0,%a0@,#7,%a1
	ploadr #1,%a0@
	ploadw %sfc,%a1@
	pbbs start
	pbbc.w start
	pdbws %d0,start
)" },
};

// "   2 0002 23FC 1234 \t\tmove.l ..." and its continuation "   2      5678 0000"
std::map<unsigned, std::pair<u32, std::vector<u8>>> listing_lines(const std::string &listing)
{
	std::map<unsigned, std::pair<u32, std::vector<u8>>> lines;
	std::istringstream in(listing);
	std::string line;
	while (std::getline(in, line))
	{
		std::size_t pos = line.find_first_not_of(' ');
		if (pos == std::string::npos || !std::isdigit(static_cast<unsigned char>(line[pos])))
			continue;
		std::size_t end = line.find(' ', pos);
		if (end == std::string::npos)
			continue;
		unsigned const number = unsigned(std::stoul(line.substr(pos, end - pos)));
		bool const continuation = line.compare(end, 6, "      ") == 0;
		// the words stand between the number and the tab before the source
		std::istringstream fields(line.substr(end, line.find('\t', end) - end));
		std::string field;
		if (!continuation)
		{
			if (!(fields >> field) || field.size() != 4)
				continue;
			lines[number].first = u32(std::stoul(field, nullptr, 16));
		}
		auto &bytes = lines[number].second;
		while (fields >> field && field.size() == 4 && std::isxdigit(static_cast<unsigned char>(field[0])))
		{
			u32 const word = u32(std::stoul(field, nullptr, 16));
			bytes.push_back(u8(word >> 8));
			bytes.push_back(u8(word));
		}
	}
	return lines;
}

TEST(M68kDisassemblerObjdump, ProgramsOfEveryFamilyMatchTheirListing)
{
	vexo_test::temp_dir const folder("m68kdasm");
	for (const family_program &program : programs)
	{
		std::string const source = folder.write(std::string(program.name) + ".s", program.source);
		std::string const listing = folder.file(std::string(program.name) + ".lst");
		vexo_test::command_result const assembled = vexo_test::run(std::string(M68K_AS) + " " + program.as_flags + " -al=" + vexo_test::quote(listing)
				+ " -o " + vexo_test::quote(folder.file(std::string(program.name) + ".o")) + " " + vexo_test::quote(source) + " 2>&1");
		ASSERT_TRUE(assembled.ok()) << program.name << ": " << assembled.output;
		std::ifstream in(listing);
		std::string const text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		auto const lines = listing_lines(text);

		std::vector<u8> image;
		for (const auto &[number, line] : lines)
		{
			if (image.size() < line.first + line.second.size())
				image.resize(line.first + line.second.size());
			std::copy(line.second.begin(), line.second.end(), image.begin() + line.first);
		}
		image_buffer const buffer(image);
		auto const dasm = std::make_unique<m68k_disassembler>(program.type);
		unsigned instructions = 0;
		for (const auto &[number, line] : lines)
		{
			if (line.second.empty())
				continue;
			std::ostringstream ours;
			u32 const result = dasm->disassemble(ours, line.first, buffer, buffer);
			EXPECT_EQ(line.second.size(), result & 0xffff) << program.name << " line " << number << ": " << ours.str();
			EXPECT_NE(0, ours.str().compare(0, 4, "dc.w")) << program.name << " line " << number << ": " << ours.str();
			instructions++;
		}
		EXPECT_GT(instructions, 5u) << program.name;
	}
}

} // namespace
