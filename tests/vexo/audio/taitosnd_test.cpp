// The TC0140SYT mailbox between two toy CPUs: the register pointers, the
// status bits, the slave's NMI and RESET lines and the error lines, each
// case a script of accesses and the lines and values seen on the way.
#include "audio/taitosnd.h"

#include "emu_test_support.h"
#include "toy_cpu.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using emu_test::mini_machine;
using emu_test::toy_cpu_device;

namespace {

// The kinds of step a script can hold. Port, write and read steps call the device, and the reads
// also compare what comes back. The nmi and reset steps touch nothing and check a line of the
// slave CPU.
enum class op
{
	master_port, master_write, master_read,
	slave_port, slave_write, slave_read,
	nmi,    // the slave's NMI line is in this state
	reset,  // the slave's RESET line is in this state
	machine_reset
};

// What value means depends on the op: the byte written, the byte a read must return, or the line
// state expected. A machine_reset ignores it, so the default of 0 lets that step be written with
// its op alone.
struct step
{
	op what;
	int value = 0;
};

step mp(int v) { return { op::master_port, v }; }
step mw(int v) { return { op::master_write, v }; }
step mr(int v) { return { op::master_read, v }; }
step sp(int v) { return { op::slave_port, v }; }
step sw(int v) { return { op::slave_write, v }; }
step sr(int v) { return { op::slave_read, v }; }
step nmi(int state) { return { op::nmi, state }; }
step rst(int state) { return { op::reset, state }; }

struct mailbox_case
{
	const char *name;
	std::vector<step> steps;
	std::vector<std::string> log;
};

void PrintTo(const mailbox_case &c, std::ostream *os) { *os << c.name; }

// Port 0 sets the pointer and the device then steps it after each write, so the four nibbles land
// in registers 0 to 3 and both status bits for the slave come up (0x03). It has to stay above
// s_cases, whose initializer copies it while the file's globals are being set up in order.
const std::vector<step> master_sends_all = { mp(0), mw(0x1), mw(0x2), mw(0x3), mw(0x4) };

// The left operand is taken by value, so master_sends_all is copied and stays unchanged however
// many cases build on it.
std::vector<step> operator+(std::vector<step> a, const std::vector<step> &b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

// An empty last list means the script must log nothing. In the register 4 case the slave's first
// four writes fill both halves for the master, giving 0x0c, and the fifth lands on register 4 and
// changes nothing. The master's reads of 0x1 and 0x2 free the first half and leave 0x08. After
// mp(2) the reads of 0x3 and 0x4 free the second half and step the pointer to 4, so the next two
// reads return the status, now 0x00.
const mailbox_case s_cases[] = {
	{ "no NMI until the slave enables it, then at once",
		master_sends_all + std::vector<step>{ nmi(LINE_CLEAR), sp(4), sr(0x03), nmi(LINE_CLEAR), sp(6), sw(0), nmi(LINE_ASSERT) }, {} },
	{ "slave reads clear bit 0 after the second read and bit 1 after the fourth",
		master_sends_all + std::vector<step>{ sp(6), sw(0), sp(0), sr(0x1), mp(4), mr(0x03), sr(0x2), mr(0x02), nmi(LINE_ASSERT),
			sr(0x3), mr(0x02), nmi(LINE_ASSERT), sr(0x4), mr(0x00), nmi(LINE_CLEAR) }, {} },
	{ "with only the first half sent the NMI drops after the second read",
		{ mp(0), mw(0x7), mw(0x8), sp(6), sw(0), nmi(LINE_ASSERT), sp(0), sr(0x7), nmi(LINE_ASSERT), sr(0x8), nmi(LINE_CLEAR) }, {} },
	{ "register 5 drops the line with both halves full, register 6 raises it again",
		master_sends_all + std::vector<step>{ sp(6), sw(0), nmi(LINE_ASSERT), sp(5), sw(0x9), nmi(LINE_CLEAR), sp(4), sr(0x03),
			nmi(LINE_CLEAR), sp(6), sw(0x9), nmi(LINE_ASSERT) }, {} },
	{ "master register 4 drives the slave's RESET line by its low nibble",
		{ mp(4), mw(0x1), rst(LINE_ASSERT), mw(0x0), rst(LINE_CLEAR), mw(0xf0), rst(LINE_CLEAR), mw(0x12), rst(LINE_ASSERT), mw(0x00), rst(LINE_CLEAR) }, {} },
	{ "register 4 reads the whole status on either side and stays",
		{ sp(0), sw(0x1), sw(0x2), sw(0x3), sw(0x4), sw(0x5), sr(0x0c), sr(0x0c), mp(4), mr(0x0c), mr(0x0c),
			mp(0), mr(0x1), mr(0x2), mp(4), mr(0x08), mp(2), mr(0x3), mr(0x4), mr(0x00), mr(0x00) }, {} },
	{ "only the low nibble of a written byte is stored",
		{ mp(0), mw(0xa5), mw(0x3c), sp(0), sr(0x5), sr(0xc), sp(0), sw(0xff), sw(0x10), mp(0), mr(0xf), mr(0x0) }, {} },
	{ "a master port of 5 logs and its comm register reads 0 and stores nothing",
		{ mp(0x15), mr(0x00), mw(0x7), mr(0x00), sp(0), sr(0x0), mp(4), mr(0x00) },
		{ "[:tc0140syt] tc0140syt : error Master entering unknown mode[05]\n" } },
	{ "a slave port of 7 logs and its comm register reads 0 and stores nothing",
		{ sp(7), sr(0x00), sw(0x3), sw(0x3), sr(0x00), mp(4), mr(0x00), sp(6) },
		{ "[:tc0140syt] tc0140syt error : Slave cpu unknown mode[07]\n" } },
	{ "a reset empties the mailbox and disables the NMI again",
		master_sends_all + std::vector<step>{ sp(6), sw(0), nmi(LINE_ASSERT), sp(0), sw(0x9), { op::machine_reset },
			sp(4), sr(0x00), mp(0), mr(0x0), sp(0), sr(0x0), sr(0x0), sr(0x0), sr(0x0) }, {} },
};

// Builds a new machine for each test, with two toy CPUs that the device finds by the tags given to
// it. The accesses come from the test itself, and the slave CPU is there to have its lines looked
// at.
class Tc0140sytTest : public ::testing::TestWithParam<mailbox_case>
{
protected:
	void SetUp() override
	{
		m = std::make_unique<mini_machine>([] (machine_config &config, device_t &)
		{
			config.device_add("master", emu_test::TOY_CPU, 1'000'000);
			config.device_add("slave", emu_test::TOY_CPU, 1'000'000);
			tc0140syt_device &syt = config.device_add<tc0140syt_device>("tc0140syt", TC0140SYT, 0);
			syt.set_master_tag("master");
			syt.set_slave_tag("slave");
		});
		m->enable_logging();
		m->start();
		m->reset();
	}

	tc0140syt_device &syt() { return m->device<tc0140syt_device>("tc0140syt"); }
	toy_cpu_device &slave() { return m->device<toy_cpu_device>("slave"); }
	// line changes reach the CPU at the next synchronisation point
	void sync() { m->advance(attotime::zero); }

	std::unique_ptr<mini_machine> m;
};

TEST_P(Tc0140sytTest, MailboxScript)
{
	const mailbox_case &c = GetParam();
	int index = 0;
	for (const step &s : c.steps)
	{
		// Names the failing step in the output, counted from 0 within the script.
		SCOPED_TRACE("step " + std::to_string(index++));
		switch (s.what)
		{
		case op::master_port: syt().master_port_w(u8(s.value)); break;
		case op::master_write: syt().master_comm_w(u8(s.value)); break;
		case op::master_read: EXPECT_EQ(s.value, syt().master_comm_r()); break;
		case op::slave_port: syt().slave_port_w(u8(s.value)); break;
		case op::slave_write: syt().slave_comm_w(u8(s.value)); break;
		case op::slave_read: EXPECT_EQ(s.value, syt().slave_comm_r()); break;
		case op::nmi: EXPECT_EQ(s.value, slave().line_state(LINE_NMI)); break;
		case op::reset: EXPECT_EQ(s.value, slave().line_state(LINE_RESET)); break;
		case op::machine_reset: m->reset(); break;
		}
		// Runs after reads as well as writes, because a read can drop the NMI too: the next step
		// may check a line, and would otherwise see its state from before this access.
		sync();
	}
	// The whole log is compared, so a message too many fails the case just as a missing one does.
	EXPECT_EQ(c.log, m->log());
}

// GoogleTest accepts letters, digits and underscores in a parameter's name and needs the names to
// be unique. Two case names that differ in punctuation alone would therefore clash.
INSTANTIATE_TEST_SUITE_P(Cases, Tc0140sytTest, ::testing::ValuesIn(s_cases),
	[] (const ::testing::TestParamInfo<mailbox_case> &info)
	{
		std::string name = info.param.name;
		for (char &c : name)
		{
			// The cast matters because isalnum is undefined for a negative char.
			if (!std::isalnum(static_cast<unsigned char>(c)))
				c = '_';
		}
		return name;
	});

// Shares the fixture but is a TEST_F, so it has no parameter and must not call GetParam. It saves
// in the middle of a transfer, resets, restores, and then finishes the transfer to show that
// nothing was lost.
TEST_F(Tc0140sytTest, StateKeepsBothModesTheStatusAndTheNibbles)
{
	// mid-transfer each way: master pointer at 3, slave pointer at 2, NMIs on
	syt().master_port_w(0);
	syt().master_comm_w(0x9);
	syt().master_comm_w(0x6);
	syt().master_comm_w(0x3);
	syt().slave_port_w(0);
	syt().slave_comm_w(0xb);
	syt().slave_comm_w(0xd);
	syt().slave_port_w(6);
	syt().slave_comm_w(0);
	syt().slave_port_w(0);
	// Takes the 0x9, which is why the reads after the restore begin with 0x6.
	syt().slave_comm_r();
	save_manager &save = m->machine().save();
	save.allow_registration(false);
	std::vector<u8> state(save.state_size());
	ASSERT_EQ(STATERR_NONE, save.write_buffer(state.data(), state.size()));

	// The reset empties the mailbox, so the nibbles and modes seen below can have come from
	// nowhere but the buffer.
	m->reset();
	ASSERT_EQ(STATERR_NONE, save.read_buffer(state.data(), state.size()));
	syt().master_comm_w(0xe);   // master register 3: the second half, and the NMI
	sync();
	EXPECT_EQ(LINE_ASSERT, slave().line_state(LINE_NMI));
	EXPECT_EQ(0x6, syt().slave_comm_r());
	EXPECT_EQ(0x3, syt().slave_comm_r());
	EXPECT_EQ(0xe, syt().slave_comm_r());
	EXPECT_EQ(0x04, syt().slave_comm_r()) << "the status: both halves taken, the answer's first half waiting";
	syt().master_port_w(0);
	EXPECT_EQ(0xb, syt().master_comm_r());
	EXPECT_EQ(0xd, syt().master_comm_r());
}

// The device is created as a pc060ha_device but held and looked up as its base class, and driven
// through the base's methods. Two nibbles are enough here, since the first half alone raises the
// NMI once register 6 has enabled it.
TEST(Tc0140syt, Pc060haIsTheSameChip)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		config.device_add("master", emu_test::TOY_CPU, 1'000'000);
		config.device_add("slave", emu_test::TOY_CPU, 1'000'000);
		tc0140syt_device &ciu = config.device_add<pc060ha_device>("ciu", PC060HA, 0);
		ciu.set_master_tag("master");
		ciu.set_slave_tag("slave");
	});
	m.start();
	m.reset();
	tc0140syt_device &ciu = m.device<tc0140syt_device>("ciu");
	EXPECT_STREQ("pc060ha", ciu.shortname());
	ciu.master_port_w(0);
	ciu.master_comm_w(0x6);
	ciu.master_comm_w(0xb);
	ciu.slave_port_w(6);
	ciu.slave_comm_w(0);
	m.advance(attotime::zero);
	EXPECT_EQ(LINE_ASSERT, m.device<toy_cpu_device>("slave").line_state(LINE_NMI));
}

} // anonymous namespace
