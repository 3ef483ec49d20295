// Program images made by real cross tools, assembled or compiled when the
// test runs, read back through spaces of the shapes those CPUs have; the
// expected words come from the tools' own disassembler and from od.
#include "emu_test_support.h"

#include "device/dimemory.h"
#include "memory/addrmap.h"
#include "memory/emumem.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using emu_test::mini_machine;

namespace {

// Checks address spaces against images made by external tools: each test builds an image in a
// temporary directory, has objdump or od print it, parses the text and compares the values with
// what the space returns. The device gets its space configuration and map from the test while the
// machine is being configured, so one class serves each bus shape used here. The MIPS and 68000
// images are read as ROM from a region that is filled before the machine starts; the Z80 image is
// read that way and then again through an 8-bit handler. A test is skipped when one of its tools
// is not found.
DECLARE_DEVICE_TYPE(TOOLS_BUS, tools_bus_device)

// A bus master over a program image: as ROM from its own region, or behind
// an 8-bit member handler.
class tools_bus_device : public device_t, public device_memory_interface
{
public:
	using map_function = std::function<void (address_map &)>;

	tools_bus_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TOOLS_BUS, tag, owner, clock)
		, device_memory_interface(mconfig, *this)
	{
	}

	// Called from the machine configuration callback, so that the width, byte order and map are in
	// place before the machine starts and the space is used.
	void configure(const address_space_config &config, map_function map)
	{
		// The copy has to come first: the internal map is added to the member below, and a later
		// assignment would wipe it out.
		m_config = config;
		m_map = std::move(map);
		// The lambda captures only this and calls m_map when the map is built, so the function has
		// to be kept in the member and not in the parameter.
		m_config.m_internal_map = address_map_constructor([this] (address_map &map) { m_map(map); }, "tools map");
	}

	// On one lane of a 32-bit bus the offset is the number of the bus word, so address 4 * i +
	// lane arrives here as offset i. An offset past the end of the image reads as 0xff.
	u8 image_r(offs_t offset) { return (offset < image.size()) ? image[offset] : 0xff; }

	// Filled by the lane test alone; the ROM machines read a memory region instead.
	std::vector<u8> image;

protected:
	// The list holds a pointer to the member, so the config has to live as long as the device.
	space_config_vector memory_space_config() const override { return { { AS_PROGRAM, &m_config } }; }
	void device_start() override { }

private:
	address_space_config m_config;
	map_function m_map;
};

DEFINE_DEVICE_TYPE(TOOLS_BUS, tools_bus_device, "tools_bus", "Real Tools Bus Device")

void write_text(const std::string &path, const std::string &text)
{
	// The stream is a temporary, so the file is flushed and closed at the end of this statement,
	// before a tool is run on it.
	std::ofstream(path) << text;
}

std::vector<u8> read_binary(const std::string &path)
{
	// Binary mode keeps bytes such as 0x0d and 0x0a from being translated on hosts that treat text
	// files differently.
	std::ifstream file(path, std::ios::binary);
	// A file that could not be opened gives an empty vector and no error.
	return std::vector<u8>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// One value the disassembler printed: its byte offset and the hex digits.
struct printed_value
{
	u32 offset;
	u32 value;
	// The tests check this width, 8 digits for MIPS and 4 for the 68000, because any other count
	// would mean that the listing is grouped in units they do not compare.
	int digits;
};

bool is_hex(const std::string &text)
{
	// The empty string needs its own test, since find_first_not_of returns npos for it too. Only
	// lower-case digits pass, which is how objdump prints them.
	return !text.empty() && (text.find_first_not_of("0123456789abcdef") == std::string::npos);
}

// "   1c:\tdeadbeef \tld ..." or "   0:\t203c 1234 5678 \tmovel ...": the
// offset, then groups of hex digits up to the mnemonic
std::vector<printed_value> parse_objdump(const std::string &text)
{
	std::vector<printed_value> result;
	std::istringstream lines(text);
	std::string current;
	while (std::getline(lines, current))
	{
		// Headings such as "00000000 <.data>:" end in a colon without a tab and are passed over
		// here.
		std::size_t const colon = current.find(":\t");
		if (colon == std::string::npos)
			continue;
		// Cuts off the leading spaces: in "   1c:" the colon is at 5 and the first digit at 3,
		// which leaves the two characters "1c".
		std::string const address = current.substr(current.find_first_not_of(' '), colon - current.find_first_not_of(' '));
		// Keeps other text away from stoul, which throws when it finds no digits.
		if (!is_hex(address))
			continue;
		std::size_t const bytes_start = colon + 2;
		// The second tab ends the bytes. Without this limit a mnemonic made of hex letters, such
		// as "add", would be taken for a value. A line that has no second tab is read to its end.
		std::size_t const bytes_end = current.find('\t', bytes_start);
		std::istringstream groups(current.substr(bytes_start, (bytes_end == std::string::npos) ? std::string::npos : bytes_end - bytes_start));
		u32 offset = u32(std::stoul(address, nullptr, 16));
		std::string group;
		while ((groups >> group) && is_hex(group))
		{
			result.push_back({ offset, u32(std::stoul(group, nullptr, 16)), int(group.size()) });
			// Two digits make a byte, so "203c 1234 5678" at offset 0 gives values at offsets 0, 2
			// and 4.
			offset += u32(group.size() / 2);
		}
	}
	return result;
}

// Every token must be a hex byte, so od has to be run without its address column: "31 00 f0" gives
// 0x31, 0x00, 0xf0.
std::vector<u8> parse_od(const std::string &text)
{
	std::vector<u8> result;
	std::istringstream tokens(text);
	std::string token;
	while (tokens >> token)
		result.push_back(u8(std::stoul(token, nullptr, 16)));
	return result;
}

// A machine whose one device reads the image as ROM from its own region.
struct rom_machine
{
	// The image must not be empty, because the map ends at size - 1 and that would wrap around.
	// Callers either pad the image or first assert a minimum length.
	rom_machine(const std::vector<u8> &image, u8 width, endianness_t endian, bool swap_words)
		: m([width, endian, size = offs_t(image.size())] (machine_config &config, device_t &)
		{
			static_cast<tools_bus_device &>(config.device_add("tools", TOOLS_BUS, 0)).configure(
					address_space_config("program", endian, width, 24),
					[size] (address_map &map) { map(0, size - 1).rom(); });
		})
	{
		// The region bears the full tag of the device, which is where a rom() entry without a
		// region name looks. It is allocated and filled before m.start(), when the map's memory is
		// looked up.
		memory_region &region = *m.machine().memory().region_alloc(":tools", u32(image.size()), width / 8, endian);
		if (swap_words)
		{
			// 16-bit words in host order, as the ROM loader lays them
			for (std::size_t i = 0; i + 1 < image.size(); i += 2)
			{
				// Bytes 20 3c make the word 0x203c, which a little-endian host stores as 3c 20, so
				// a native 16-bit read gives 0x203c again.
				u16 const word = u16((image[i] << 8) | image[i + 1]);
				std::memcpy(region.base() + i, &word, 2);
			}
		}
		else
		{
			std::memcpy(region.base(), image.data(), image.size());
		}
		m.start();
		space = &m.device<tools_bus_device>("tools").space(AS_PROGRAM);
		// The accessors are a second route to the same data; the tests read through both and
		// expect equal results.
		space->accessors(acc);
	}

	mini_machine m;
	// Points into the device owned by m, so it is valid only while this object lives.
	address_space *space = nullptr;
	data_accessors acc{};
};

// pads the image with zeros to a whole number of units
std::vector<u8> padded(std::vector<u8> image, std::size_t unit)
{
	// With a unit of 4, six bytes grow to eight, eight stay as they are and an empty image becomes
	// four zeros. The unit must not be zero.
	while (image.empty() || (image.size() % unit))
		image.push_back(0);
	return image;
}

// The noreorder setting keeps the assembler from moving instructions around the branches. The data
// at the end tests packing: the two half words read as the dword 0xabcd1234 and the four bytes as
// 0x04030201.
const char s_mips_assembly[] = R"(
	.set noreorder
	.text
start:
	lui $t0, 0x1f80
	ori $t0, $t0, 0x1040
	lw $t1, 0($t0)
	lhu $t2, 6($t0)
	lb $t3, -1($t0)
	addiu $t1, $t1, 1
	sw $t1, 4($t0)
	sh $t2, 8($t0)
	sb $t3, 10($t0)
	mult $t1, $t2
	mflo $v0
	beq $v0, $zero, start
	nop
	jal 0x80010000
	srl $v1, $v0, 7
	jr $ra
	nop
	.word 0xdeadbeef, 0x00000001, 0x80000000, 0x7fffffff
	.half 0x1234, 0xabcd
	.byte 1, 2, 3, 4
)";

// The code for this depends on the installed compiler, so the test compares with the listing alone
// and expects no fixed words.
const char s_mips_c[] = R"(
struct entry { short key; unsigned char flags; int value; };
int scan(const struct entry *e, int n, int key)
{
	int total = 0;
	for (int i = 0; i < n; ++i)
		if (e[i].key == key && (e[i].flags & 0x80))
			total += e[i].value * 7 - (e[i].flags >> 2);
	return total;
}
unsigned checksum(const unsigned char *p, unsigned n)
{
	unsigned sum = 0x1234;
	while (n--)
		sum = (sum << 5) ^ (sum >> 27) ^ *p++;
	return sum;
}
)";

// The first instruction must stay first: it assembles to 203c 1234 5678, and the test checks the
// long word at offset 0 against that.
const char s_m68k_assembly[] = R"(
	.text
start:
	move.l #0x12345678, %d0
	lea 0x100000, %a0
	move.w %d0, (%a0)+
	move.b #0x7f, 3(%a0)
	addq.l #1, %d0
	cmpi.w #0xbeef, %d1
	bne.s start
	jsr 0x00fe0000
	movem.l %d0-%d7/%a0-%a6, -(%sp)
	rts
	.long 0xcafef00d
	.word 0x4e71, 0x8001
)";

// Mixes one-, two- and three-byte instructions, so values start at odd addresses too. The first
// one assembles to 31 00 f0.
const char s_z80_assembly[] = R"(
	org 0
start:
	ld sp, 0xf000
	ld a, 0x42
	ld (0x8000), a
	ld hl, 0x1234
	ld de, 0xabcd
	add hl, de
	ex de, hl
	inc hl
	djnz start
	out (0x10), a
	in a, (0x11)
	call 0x0100
	jp start
	db 0xde, 0xad, 0xbe, 0xef, 0x00, 0xff
)";


TEST(MemoryRealTools, MipselImagesReadAsObjdumpPrintsThem)
{
	for (const char *tool : { "mipsel-linux-gnu-as", "mipsel-linux-gnu-gcc", "mipsel-linux-gnu-objcopy", "mipsel-linux-gnu-objdump" })
	{
		if (!vexo_test::have_command(tool))
			GTEST_SKIP() << tool << " is not installed";
	}
	vexo_test::temp_dir dir("vexo-mipsel");
	ASSERT_TRUE(dir.valid());
	write_text(dir.file("prog.s"), s_mips_assembly);
	write_text(dir.file("prog.c"), s_mips_c);

	struct build { const char *name; std::string command; };
	build const builds[] = {
		{ "assembled", "mipsel-linux-gnu-as -EL -march=r3000 -o " + dir.file("as.o") + " " + dir.file("prog.s") },
		{ "compiled", "mipsel-linux-gnu-gcc -O2 -march=r3000 -mfp32 -msoft-float -fno-pic -mno-abicalls -G0 -c -o " + dir.file("gcc.o") + " " + dir.file("prog.c") },
	};
	for (const build &b : builds)
	{
		SCOPED_TRACE(b.name);
		// The first letter of the name picks the object file, which has to be the one that the
		// command writes with -o.
		std::string const object = dir.file(b.name[0] == 'a' ? "as.o" : "gcc.o");
		std::string const image_path = object + ".bin";
		// Error output is joined to the normal output so that a failed assertion can show the
		// tool's message.
		auto const built = vexo_test::run(b.command + " 2>&1");
		ASSERT_TRUE(built.ok()) << built.output;
		// Writes the bare bytes of the section without an object header, so file offset 0 is
		// address 0 in both the listing and the space.
		auto const copied = vexo_test::run("mipsel-linux-gnu-objcopy -O binary -j .text " + object + " " + image_path + " 2>&1");
		ASSERT_TRUE(copied.ok()) << copied.output;
		std::vector<u8> const image = padded(read_binary(image_path), 4);
		// The -D option lists data as well as code, and -z keeps runs of zeros, which objdump
		// would otherwise skip; a MIPS nop is a zero word. Error output is not joined here because
		// the text is parsed.
		auto const listing = vexo_test::run("mipsel-linux-gnu-objdump -D -z -b binary -m mips -EL " + image_path);
		ASSERT_TRUE(listing.ok()) << listing.output;
		std::vector<printed_value> const words = parse_objdump(listing.output);
		// Without this a listing that could not be parsed would leave the loop below empty and the
		// test would pass.
		ASSERT_GE(words.size(), 8U) << listing.output;

		rom_machine rom(image, 32, ENDIANNESS_LITTLE, false);
		for (const printed_value &word : words)
		{
			ASSERT_EQ(8, word.digits) << std::hex << word.offset;
			EXPECT_EQ(word.value, rom.space->read_dword(word.offset)) << std::hex << word.offset;
			EXPECT_EQ(word.value, rom.acc.read_dword(*rom.space, word.offset)) << std::hex << word.offset;
			// The bus is little-endian: for 0xdeadbeef at offset 0x1c the word at 0x1e is 0xdead
			// and the byte at 0x1c is 0xef.
			EXPECT_EQ(u16(word.value >> 16), rom.space->read_word(word.offset + 2)) << std::hex << word.offset;
			EXPECT_EQ(u8(word.value), rom.space->read_byte(word.offset)) << std::hex << word.offset;
		}
	}
}

TEST(MemoryRealTools, M68kImageReadsAsObjdumpPrintsItOnABigEndianWordBus)
{
	for (const char *tool : { "m68k-linux-gnu-as", "m68k-linux-gnu-objcopy", "m68k-linux-gnu-objdump" })
	{
		if (!vexo_test::have_command(tool))
			GTEST_SKIP() << tool << " is not installed";
	}
	vexo_test::temp_dir dir("vexo-m68k");
	ASSERT_TRUE(dir.valid());
	write_text(dir.file("prog.s"), s_m68k_assembly);
	auto const built = vexo_test::run("m68k-linux-gnu-as -m68000 -o " + dir.file("prog.o") + " " + dir.file("prog.s") + " 2>&1");
	ASSERT_TRUE(built.ok()) << built.output;
	auto const copied = vexo_test::run("m68k-linux-gnu-objcopy -O binary -j .text " + dir.file("prog.o") + " " + dir.file("prog.bin") + " 2>&1");
	ASSERT_TRUE(copied.ok()) << copied.output;
	std::vector<u8> const image = padded(read_binary(dir.file("prog.bin")), 4);
	auto const listing = vexo_test::run("m68k-linux-gnu-objdump -D -z -b binary -m m68k " + dir.file("prog.bin"));
	ASSERT_TRUE(listing.ok()) << listing.output;
	std::vector<printed_value> const words = parse_objdump(listing.output);
	ASSERT_GE(words.size(), 16U) << listing.output;

	rom_machine rom(image, 16, ENDIANNESS_BIG, true);
	// Holds the words by position, so that the long word loop below can pair neighbours.
	std::vector<u16> by_offset(image.size() / 2);
	for (const printed_value &word : words)
	{
		ASSERT_EQ(4, word.digits) << std::hex << word.offset;
		by_offset[word.offset / 2] = u16(word.value);
		EXPECT_EQ(word.value, rom.space->read_word(word.offset)) << std::hex << word.offset;
		EXPECT_EQ(word.value, rom.acc.read_word(*rom.space, word.offset)) << std::hex << word.offset;
		// On a big-endian bus the high byte has the lower address: 0x203c gives 0x20 at the word's
		// offset and 0x3c one byte on.
		EXPECT_EQ(u8(word.value >> 8), rom.space->read_byte(word.offset)) << std::hex << word.offset;
		EXPECT_EQ(u8(word.value), rom.space->read_byte(word.offset + 1)) << std::hex << word.offset;
	}
	// long words span two bus words, the first one high
	for (u32 offset = 0; offset + 4 <= words.back().offset + 2; offset += 4)
		EXPECT_EQ((u32(by_offset[offset / 2]) << 16) | by_offset[offset / 2 + 1], rom.space->read_dword(offset)) << std::hex << offset;
	// A fixed value that does not pass through the parser, so a mistake there cannot hide an equal
	// one in the reads.
	EXPECT_EQ(0x203c1234U, rom.space->read_dword(0)) << "move.l #imm, d0";
}

TEST(MemoryRealTools, Z80ImageReadsAsOdShowsItOnByteBusAndEveryLane)
{
	for (const char *tool : { "z80asm", "od" })
	{
		if (!vexo_test::have_command(tool))
			GTEST_SKIP() << tool << " is not installed";
	}
	vexo_test::temp_dir dir("vexo-z80");
	ASSERT_TRUE(dir.valid());
	write_text(dir.file("prog.asm"), s_z80_assembly);
	auto const built = vexo_test::run("z80asm -o " + dir.file("prog.bin") + " " + dir.file("prog.asm") + " 2>&1");
	ASSERT_TRUE(built.ok()) << built.output;
	// The -An option drops the address column, and -v stops od from folding repeated lines into a
	// "*", on which parse_od would throw.
	auto const dumped = vexo_test::run("od -An -v -tx1 " + dir.file("prog.bin"));
	ASSERT_TRUE(dumped.ok()) << dumped.output;
	std::vector<u8> const bytes = parse_od(dumped.output);
	ASSERT_GE(bytes.size(), 20U);
	// Compares the parsed dump with the file itself, so the reads below are checked against bytes
	// known from two sources.
	ASSERT_EQ(read_binary(dir.file("prog.bin")), bytes);

	{
		rom_machine rom(bytes, 8, ENDIANNESS_LITTLE, false);
		for (offs_t i = 0; i < bytes.size(); ++i)
		{
			EXPECT_EQ(bytes[i], rom.space->read_byte(i)) << i;
			EXPECT_EQ(bytes[i], rom.acc.read_byte(*rom.space, i)) << i;
		}
		// The first instruction starts with 31 00, so the little-endian word is 0x0031.
		EXPECT_EQ(u16(bytes[0] | (bytes[1] << 8)), rom.space->read_word(0));
	}

	// the same bytes from an 8-bit device on one lane of a 32-bit bus
	for (int lane = 0; lane < 4; ++lane)
	{
		SCOPED_TRACE(lane);
		// Lane 2, for example, gives 0x00ff0000.
		u32 const unitmask = 0xffU << (8 * lane);
		// Each byte takes up a whole 32-bit word of addresses, so 20 bytes would end at address
		// 79.
		offs_t const end = offs_t(bytes.size() * 4 - 1);
		mini_machine m([unitmask, end] (machine_config &config, device_t &)
		{
			static_cast<tools_bus_device &>(config.device_add("tools", TOOLS_BUS, 0)).configure(
					address_space_config("program", ENDIANNESS_LITTLE, 32, 16),
					[unitmask, end] (address_map &map) { map(0, end).r(FUNC(tools_bus_device::image_r)).umask32(unitmask); });
		});
		m.device<tools_bus_device>("tools").image = bytes;
		m.start();
		address_space &space = m.device<tools_bus_device>("tools").space(AS_PROGRAM);
		for (offs_t i = 0; i < bytes.size(); ++i)
		{
			EXPECT_EQ(bytes[i], space.read_byte(4 * i + lane)) << i;
			// The three lanes without a handler read as zero, so on lane 2 a byte 0x31 gives the
			// dword 0x00310000.
			EXPECT_EQ(u32(bytes[i]) << (8 * lane), space.read_dword(4 * i)) << i;
		}
	}
}

} // anonymous namespace
