// The boot ROM's service-call logger: the prototypes filled in with
// argument values read from registers and memory, the console echo on
// standard output, and the system calls.
#include "psx_zn_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using psx_test::zn1_machine;
using psx_test::zn1_setup;

// Drives the CPU's service-call logger and compares the log line and the console echo with fixed
// texts. Arguments go into a0 to a3, RAM and the stack first; call() then sets the program
// counter, t1 and ra, and runs log_bioscall() directly, without executing an instruction.
// Registers and memory persist between calls within one test, so a later call sees what an earlier
// one left. The last test runs a real program instead, to show that the core reaches both loggers
// by itself.
constexpr int A0 = 4, A1 = 5, A2 = 6, A3 = 7, T1 = 9, SP = 29, RA = 31;
// The logger reports the call's own address, eight bytes back past the delay slot: 0x80012348
// gives "80012340".
constexpr u32 RETURN_ADDRESS = 0x80012348;

class BiosFixture : public ::testing::Test
{
protected:
	// Both switches have to be set before the machine is built, hence the lambda in the
	// initializer. The kept log is what call() reads back.
	zn1_machine m{ [] { zn1_setup setup; setup.bios_logging = true; setup.logging = true; return setup; }() };

	void reg(int n, u32 value) { m.cpu().set_state_int(psxcpu_device::PSXCPU_R0 + n, value); }
	// The loop runs one step past the last character to write the terminating zero, so "abc" takes
	// four bytes.
	void text(u32 address, const std::string &bytes)
	{
		for (size_t k = 0; k <= bytes.size(); k++)
			m.program().write_byte(address + u32(k), k < bytes.size() ? u8(bytes[k]) : 0);
	}
	// the text of one call at pc with function number f, and what it echoed
	std::string call(u32 pc, u32 f, std::string *echoed = nullptr)
	{
		m.cpu().set_state_int(psxcpu_device::PSXCPU_PC, pc);
		reg(T1, f);
		reg(RA, RETURN_ADDRESS);
		// The count taken beforehand tells a call that logs nothing from one whose predecessor
		// left a line at the back.
		const size_t before = m.mini().log().size();
		::testing::internal::CaptureStdout();
		m.cpu().log_bioscall();
		const std::string out = ::testing::internal::GetCapturedStdout();
		if (echoed)
			*echoed = out;
		if (m.mini().log().size() == before)
			return "";
		const std::string &line = m.mini().log().back();
		const std::string mark = "80012340: bioscall ";
		// Without the mark the whole line comes back, so a failed comparison shows what was really
		// logged.
		const size_t at = line.find(mark);
		return (at == std::string::npos) ? line : line.substr(at + mark.size());
	}
};

TEST_F(BiosFixture, PrototypesWithTheirArguments)
{
	text(0x1000, "abc");
	text(0x1100, "n=%d s=%s%%\n");
	text(0x1200, "hi");
	text(0x1300, std::string("\t\n\x80", 3));
	reg(SP, 0x80002000);
	// The fifth argument lies at sp + 16, above the four words the calling convention reserves for
	// a0 to a3.
	m.program().write_dword(0x80002010, 0x44);

	struct row { const char *what; u32 pc; u32 f; u32 a0, a1, a2, a3; const char *text; };
	// The program counter picks the table (0xa4, 0xb4 or 0xc4) and t1 the entry. In the printf row
	// %d takes a1 = 5, %s takes the pointer in a2, and %% takes no argument.
	const row rows[] = {
		{ "string and hex",      0xa4, 0x00, 0x1000, 2, 0, 0, "int open( \"abc\", 0x00000002 )\n" },
		{ "null string",         0xa4, 0x00, 0, 2, 0, 0, "int open( NULL, 0x00000002 )\n" },
		{ "format expansion",    0xa4, 0x3f, 0x1100, 5, 0x1200, 0, "int printf( \"n=%d s=%s%%\\n\", 0x00000005, \"hi\" )\n" },
		{ "character",           0xa4, 0x09, 'A', 1, 0, 0, "void putc( 'A', 0x00000001 )\n" },
		{ "line feed as hex",    0xa4, 0x09, 0x0a, 1, 0, 0, "void putc( 0x0a, 0x00000001 )\n" },
		{ "escapes",             0xa4, 0x3e, 0x1300, 0, 0, 0, "void puts( \"\\t\\n\\200\" )\n" },
		{ "fifth from the stack", 0xa4, 0x46, 1, 2, 3, 4, "GPU_dw( 0x00000001, 0x00000002, 0x00000003, 0x00000004, 0x00000044 )\n" },
		{ "function pointer",    0xb4, 0x08, 1, 2, 3, 4, "long OpenEvent( 0x00000001, 0x00000002, 0x00000003, 0x00000004 )\n" },
		{ "void list",           0xb4, 0x13, 0, 0, 0, 0, "int StartPAD()\n" },
		{ "empty list",          0xa4, 0x85, 0, 0, 0, 0, "_96_CdStop()\n" },
		{ "placeholder",         0xa4, 0x07, 0, 0, 0, 0, "sys_a0_07()\n" },
		{ "not in the table",    0xb4, 0x30, 0, 0, 0, 0, "unknown_b0_30\n" },
		{ "third table",         0xc4, 0x19, 0x1000, 0, 0, 0, "ioabort( \"abc\" )\n" },
	};
	for (const row &r : rows)
	{
		reg(A0, r.a0);
		reg(A1, r.a1);
		reg(A2, r.a2);
		reg(A3, r.a3);
		EXPECT_EQ(r.text, call(r.pc, r.f)) << r.what;
	}
	// Entry 0x3c does log at 0xa4, as the next test shows, so the empty result here comes from the
	// address alone.
	EXPECT_EQ("", call(0xa0, 0x3c)) << "other addresses log nothing";
}

TEST_F(BiosFixture, ConsoleOutputGoesToStandardOutput)
{
	std::string echoed;
	// The value does not fit a character, so the log shows it in hex, while the echo writes its
	// low byte, 0x41.
	reg(A0, 0x141);
	EXPECT_EQ("void putchar( 0x141 )\n", call(0xa4, 0x3c, &echoed));
	EXPECT_EQ("A", echoed);

	text(0x1000, "hello");
	reg(A0, 1);
	reg(A1, 0x1000);
	// The count, not the terminator, ends the echo: four of the five characters come out.
	reg(A2, 4);
	call(0xb4, 0x35, &echoed);
	EXPECT_EQ("hell", echoed);
	reg(A0, 2);
	call(0xa4, 0x03, &echoed);
	EXPECT_EQ("", echoed) << "only descriptor 1 is the console";

	// the echo needs no log reader
	zn1_setup quiet;
	quiet.bios_logging = true;
	zn1_machine other(quiet);
	other.cpu().set_state_int(psxcpu_device::PSXCPU_PC, 0xa4);
	other.cpu().set_state_int(psxcpu_device::PSXCPU_R0 + T1, 0x3c);
	other.cpu().set_state_int(psxcpu_device::PSXCPU_R0 + A0, 'Q');
	::testing::internal::CaptureStdout();
	other.cpu().log_bioscall();
	EXPECT_EQ("Q", ::testing::internal::GetCapturedStdout());
}

TEST_F(BiosFixture, LongTextsStopAtTheirBuffers)
{
	// The 3,000 characters end at 0x1bb8, below the second text at 0x2000.
	text(0x1000, std::string(3000, 'x'));
	text(0x2000, std::string(3000, '%'));
	reg(A0, 0x1000);
	const std::string line = call(0xa4, 0x3e);
	EXPECT_LE(line.size(), 1024U) << "the 1,023 characters of the text and the line feed";
	EXPECT_EQ(0U, line.rfind("void puts( \"xxxx", 0));
	reg(A0, 0x2000);
	EXPECT_LE(call(0xa4, 0x3f).size(), 1024U);
}

TEST_F(BiosFixture, SystemCalls)
{
	struct row { u32 a0; const char *text; };
	for (const row &r : { row{ 0, "void Exception()" }, row{ 1, "void EnterCriticalSection()" }, row{ 2, "void ExitCriticalSection()" }, row{ 0x27, "unknown_27" } })
	{
		// System calls take their number from a0, not from t1.
		reg(A0, r.a0);
		reg(RA, RETURN_ADDRESS);
		m.cpu().log_syscall();
		EXPECT_NE(std::string::npos, m.mini().log().back().find(std::string("80012340: syscall ") + r.text + "\n")) << r.a0;
	}
}

// A program that calls the first table: the core asks the logger before
// each instruction, and again on the system call.
TEST_F(BiosFixture, TheCoreCallsTheLoggers)
{
	address_space &space = m.program();
	const u32 program[] = {
		0x2409003c, // li t1,0x3c
		0x24040052, // li a0,'R'
		0x240800a0, // li t0,0xa0
		0x0100f809, // jalr t0
		0x00000000, // nop
		0x24040001, // li a0,1
		0x0000000c, // syscall
		0x1000ffff, // b .
		0x00000000, // nop
	};
	for (u32 k = 0; k < sizeof(program) / 4; k++)
		space.write_dword(0x80010000 + 4 * k, program[k]);
	space.write_dword(0x000000a0, 0x03e00008); // jr ra
	// This nop is the delay slot of the jump at 0xa0, and 0xa4 is the address the logger answers
	// to.
	space.write_dword(0x000000a4, 0x00000000); // nop
	m.cpu().set_state_int(psxcpu_device::PSXCPU_PC, 0x80010000);
	::testing::internal::CaptureStdout();
	m.mini().advance(attotime::from_usec(10));
	EXPECT_EQ("R", ::testing::internal::GetCapturedStdout());
	bool bioscall = false, syscall = false;
	for (const std::string &line : m.mini().log())
	{
		// The jalr is the fourth word, at 0x8001000c; it leaves 0x80010014 in ra, and eight less
		// gives the logged address.
		bioscall |= line.find("8001000c: bioscall void putchar( 'R' )") != std::string::npos;
		syscall |= line.find(": syscall void EnterCriticalSection()") != std::string::npos;
	}
	EXPECT_TRUE(bioscall);
	EXPECT_TRUE(syscall);
}

} // anonymous namespace
