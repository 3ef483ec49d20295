// The debugger's Z80 test system itself: what it is built of, and that both
// processors run the assembled program once the debugger lets them go.
#include "z80_test_system.h"

#include "input/natkeyboard.h"
#include "machine/save.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using emu_test::dbg::z80_test_system;

TEST(DebuggerZ80System, HoldsItsDevicesAndStartsStoppedOnTheMainCpu)
{
	z80_test_system sys;
	EXPECT_EQ(&sys.maincpu(), sys.cpu().visible_cpu());
	EXPECT_TRUE(sys.cpu().execution_stopped());
	EXPECT_STREQ(":subcpu", sys.subcpu().tag());
	EXPECT_EQ("flop", sys.floppy().brief_instance_name());
	EXPECT_EQ("cass", sys.cassette().brief_instance_name());
	EXPECT_EQ("hard", sys.harddisk().brief_instance_name());
	EXPECT_TRUE(sys.machine().ioport().natkeyboard().find_code('a'));
	EXPECT_TRUE(sys.machine().ioport().natkeyboard().find_code('\r'));

	// the first bytes z80asm made of "ld sp,0f000h"
	ASSERT_LE(3U, z80_test_system::program().size());
	// The instruction assembles to 31 00 F0, low byte first, so its operand's high byte is at
	// address 2. Reading one byte through each CPU's space shows that both were loaded.
	EXPECT_EQ(0x31, sys.maincpu().space(AS_PROGRAM).read_byte(0));
	EXPECT_EQ(0xf0, sys.subcpu().space(AS_PROGRAM).read_byte(2));
	EXPECT_EQ(0xcd, sys.main_ram()[z80_test_system::CALL_ADDRESS]) << "a call";
	EXPECT_EQ(0x21, sys.main_ram()[z80_test_system::SUB_ADDRESS]) << "ld hl";

	void *base;
	u32 size, count, blocks, stride;
	std::vector<std::string> globals;
	// The walk ends when the index runs past the last item and the name comes back null. Each
	// entry is the name cut to 40 characters, then element size and count, so the pair reads
	// "2x2".
	for (int item = 0; const char *const name = sys.machine().save().indexed_item(item, base, size, count, blocks, stride); ++item)
		if (std::string(name).find("/globals/") != std::string::npos)
			globals.push_back(std::string(name).substr(0, 40) + " " + std::to_string(size) + "x" + std::to_string(count));
	// The prefix has 18 characters, and 22 more make the 40 kept above, so the names of 98 and 99
	// characters look alike here.
	std::string const longname = "testsys/globals/0/" + std::string(22, 'n');
	EXPECT_EQ(std::vector<std::string>({ "testsys/globals/0/word 2x1", "testsys/globals/0/triple 3x1", "testsys/globals/0/pair 2x2",
			longname + " 1x1", longname + " 1x1" }), globals);
}

TEST(DebuggerZ80System, BothCpusCountOnceRunning)
{
	z80_test_system sys;
	// No lines are queued, so the front-end lets the machine go on from its starting stop.
	sys.run(attotime::from_msec(1));
	EXPECT_NE(0, sys.main_ram()[z80_test_system::COUNTER_ADDRESS]);
	EXPECT_NE(0, sys.sub_ram()[z80_test_system::COUNTER_ADDRESS]);
	// The subroutine begins with a load of HL, so this value shows that the main CPU got through
	// the call and not just to the counter.
	EXPECT_EQ(0x1234U, sys.maincpu().state_int(Z80_HL));
}

} // anonymous namespace
