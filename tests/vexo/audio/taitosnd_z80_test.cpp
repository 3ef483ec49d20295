// The TC0140SYT between a master and a Z80 running tc0140syt_slave.asm
// (assembled by z80asm when the test runs): the master's four nibbles reach
// the Z80 through one NMI, its four answers come back with the status bits,
// and a non-zero master register 4 holds the Z80 where it is.
#include "audio/taitosnd.h"

#include "emu_test_support.h"
#include "test_command.h"
#include "test_z80asm.h"
#include "toy_cpu.h"

#include "cpu/z80/z80.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using emu_test::mini_machine;

namespace {

constexpr u32 Z80_CLOCK = 4000000;
// Places in the Z80's RAM where its program leaves results: a count of NMIs, the four nibbles
// taken (0xc001 to 0xc004) and a count of idle loop turns. They must agree with the assembly
// source, and lie inside the RAM mapped at 0xc000 to 0xdfff.
constexpr offs_t NMI_COUNT = 0xc000;
constexpr offs_t TAKEN = 0xc001;
constexpr offs_t IDLE_TURNS = 0xc010;

// Owns the machine and plays the master's side of the mailbox by calling the device directly,
// while the Z80 reaches the same device through its memory map at 0xe200 and 0xe201.
class mailbox_machine
{
public:
	explicit mailbox_machine(std::vector<u8> const &program)
		: m_machine([] (machine_config &config, device_t &)
		{
			config.device_add("maincpu", emu_test::TOY_CPU, 1'000'000);
			auto &cpu = config.device_add<z80_device>("audiocpu", Z80, Z80_CLOCK);
			cpu.set_addrmap(AS_PROGRAM, address_map_constructor([] (address_map &map)
			{
				map(0x0000, 0x3fff).rom();
				map(0xc000, 0xdfff).ram();
				map(0xe200, 0xe200).w(":tc0140syt", FUNC(tc0140syt_device::slave_port_w));
				map(0xe201, 0xe201).r(":tc0140syt", FUNC(tc0140syt_device::slave_comm_r)).w(":tc0140syt", FUNC(tc0140syt_device::slave_comm_w));
			}, "mailbox slave map"));
			tc0140syt_device &syt = config.device_add<tc0140syt_device>("tc0140syt", TC0140SYT, 0);
			syt.set_master_tag("maincpu");
			syt.set_slave_tag("audiocpu");
		})
	{
		// The region carries the Z80's own tag, which is where the rom() range of its map looks
		// for its bytes, and it has to exist before the machine starts. The program must fit in
		// its 0x4000 bytes.
		u8 *const rom = m_machine.machine().memory().region_alloc(":audiocpu", 0x4000, 1, ENDIANNESS_LITTLE)->base();
		// Zero is the Z80's NOP, so the space around the program holds harmless instructions.
		std::fill(rom, rom + 0x4000, 0);
		std::copy(program.begin(), program.end(), rom);
		m_machine.enable_logging();
		m_machine.start();
		m_machine.reset();
	}

	tc0140syt_device &syt() { return m_machine.device<tc0140syt_device>("tc0140syt"); }
	z80_device &z80() { return m_machine.device<z80_device>("audiocpu"); }
	// This is a real bus read with its side effects, so it suits RAM; at 0xe201 it would take a
	// nibble from the mailbox.
	u8 ram(offs_t address) { return z80().space(AS_PROGRAM).read_byte(address); }
	void run_ms(int ms) { m_machine.advance(attotime::from_msec(ms)); }
	const std::vector<std::string> &log() const { return m_machine.log(); }

	// Emulated time moves in run_ms, not here, so the Z80 gets to run when the whole command is
	// already in the mailbox.
	void send(std::vector<u8> const &nibbles)
	{
		syt().master_port_w(0);
		for (u8 n : nibbles)
			syt().master_comm_w(n);
	}

	// Leaves the master's pointer on register 4, where it stays. That is why send and receive both
	// begin by setting it back to 0.
	u8 status()
	{
		syt().master_port_w(4);
		return syt().master_comm_r();
	}

	// The four reads also free both halves of the answer, taking the status from 0x0c to 0x00.
	std::vector<u8> receive()
	{
		syt().master_port_w(0);
		std::vector<u8> result;
		for (int i = 0; i < 4; ++i)
			result.push_back(syt().master_comm_r());
		return result;
	}

private:
	mini_machine m_machine;
};

class Tc0140sytZ80 : public ::testing::Test
{
protected:
	// A missing assembler skips the test, while a source that does not assemble fails it with the
	// assembler's message. In both cases the test body does not run.
	void SetUp() override
	{
		if (!vexo_test::have_command("z80asm"))
			GTEST_SKIP() << "needs z80asm";
		std::string error;
		m_program = vexo_test::assemble_z80("audio/tc0140syt_slave.asm", error);
		ASSERT_FALSE(m_program.empty()) << error;
	}

	std::vector<u8> m_program;
};

// The same machine serves both commands, so the NMI count must go 1, then 2. A line that stayed up
// or fired twice for the two halves would show there.
TEST_F(Tc0140sytZ80, FourNibblesEachWayOneNmiPerCommand)
{
	mailbox_machine m(m_program);
	m.run_ms(1);
	ASSERT_GT(m.ram(IDLE_TURNS), 0) << "the program reached its idle loop";
	EXPECT_EQ(0, m.ram(NMI_COUNT));
	EXPECT_EQ(0x00, m.status());

	const std::vector<std::vector<u8>> commands = { { 0x3, 0xa, 0x5, 0xc }, { 0xe, 0x0, 0x9, 0x1 } };
	int sent = 0;
	for (const std::vector<u8> &command : commands)
	{
		SCOPED_TRACE("command " + std::to_string(sent));
		m.send(command);
		m.run_ms(1);
		++sent;
		EXPECT_EQ(sent, m.ram(NMI_COUNT)) << "one NMI per command";
		for (int i = 0; i < 4; ++i)
			EXPECT_EQ(command[i], m.ram(TAKEN + offs_t(i)));
		EXPECT_EQ(LINE_CLEAR, m.z80().line_state(LINE_NMI)) << "the fourth read dropped the line";

		EXPECT_EQ(0x0c, m.status()) << "both halves of the answer full, the master's taken";
		// The program answers each nibble plus one, so 3 a 5 c comes back as 4 b 6 d, and e 0 9 1
		// as f 1 a 2.
		std::vector<u8> expected;
		for (u8 n : command)
			expected.push_back(u8((n + 1) & 0x0f));
		EXPECT_EQ(expected, m.receive());
		EXPECT_EQ(0x00, m.status());
	}
	EXPECT_TRUE(m.log().empty());
}

TEST_F(Tc0140sytZ80, MasterRegister4HoldsTheZ80)
{
	mailbox_machine m(m_program);
	m.run_ms(1);

	m.syt().master_port_w(4);
	m.syt().master_comm_w(0x1);
	m.run_ms(1);
	// Sampled after a millisecond with the line already held, so the comparison two milliseconds
	// later is between two moments when the Z80 should be standing still.
	const offs_t held_pc = m.z80().pcbase();
	const u8 held_turns = m.ram(IDLE_TURNS);
	m.run_ms(2);
	EXPECT_EQ(held_pc, m.z80().pcbase());
	EXPECT_EQ(held_turns, m.ram(IDLE_TURNS));

	// released, it starts over from its reset and runs again
	m.syt().master_comm_w(0x0);
	m.run_ms(1);
	EXPECT_GT(m.ram(IDLE_TURNS), 0);
	m.send({ 0x1, 0x2, 0x3, 0x4 });
	m.run_ms(1);
	EXPECT_EQ(1, m.ram(NMI_COUNT));
}

} // anonymous namespace
