// The disassembly view over a PSX CPU running the mipsel test program: its
// address and opcode columns against objdump's.
#include "debug/dvdisasm.h"

#include "dbg_view_machine.h"
#include "mipsel_program.h"

#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

using namespace emu_test::dbg;

std::string lower_case_text(std::string text)
{
	for (char &c : text)
		c = char(std::tolower(static_cast<unsigned char>(c)));
	return text;
}

TEST(PsxDisasmView, AddressAndOpcodeColumnsMatchObjdump)
{
	mipsel_program const program("debug_walk");
	vexo_test::temp_dir dir("psx_dvdisasm");
	mipsel_system system(program, dir.path());

	auto &dasm = dynamic_cast<debug_view_disasm &>(*system.machine().debug_view()->alloc_view(VIEW_TYPE_DISASSEMBLY, nullptr, nullptr));
	dasm.set_source(*dasm.source_for_device(&system.cpu()));
	int const rows = int(program.bytes().size() / 4) + 3;
	dasm.set_visible_size(debug_view_xy(dasm.total_size().x, rows));
	dasm.set_expression("curpc");
	draw(dasm);
	ASSERT_EQ(3, dasm.address_position(mipsel_program::BASE)) << "three instructions above the PC";

	// " 80010000  lui ...  3C088001": the address, then the bus word past the second divider
	int const opcodes = 8 + 2 + dasm.disasm_width() + 2;
	int compared = 0;
	for (const mipsel_program::line &line : program.disassembly())
	{
		int const row = dasm.address_position(line.address);
		ASSERT_GE(row, 0) << line.text;
		ASSERT_LT(row, rows);
		std::string const text = row_text(dasm, row);
		EXPECT_EQ(util::string_format(" %08x ", line.address), lower_case_text(text.substr(0, 10))) << line.text;
		EXPECT_EQ(util::string_format(" %08x", line.word), lower_case_text(text.substr(opcodes, 9))) << line.text;
		++compared;
	}
	EXPECT_GE(compared, 15);
}

} // anonymous namespace
