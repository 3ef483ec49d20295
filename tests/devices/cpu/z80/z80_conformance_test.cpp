// The public Z80 single-step data, read in place: each file's tests load
// their state on the test machine, run one instruction and must leave every
// register, every listed byte, every port access and the cycle count the
// data gives.
#include "z80_test_support.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using z80_test::port_access;
using z80_test::z80_machine;

namespace {

// what the harness does not compare, and why
struct left_out
{
	const char *field;
	const char *reason;
};

// Printed once before the suite's first test, so the log of a passing run also states what was not
// compared.
const left_out s_left_out[] =
{
	{ "cycles: the address, data and pins of each T-state", "the core has no bus-cycle model; only the count of entries (the T-states) is compared" },
	{ "pc after HALT", "the core keeps PC on the HALT opcode for the debugger while the data holds the next address; PC + m_halt is compared" },
};

std::vector<std::string> conformance_files()
{
	namespace fs = std::filesystem;
	// A missing directory sets the error code instead of throwing, and the list stays empty.
	std::vector<std::string> names;
	std::error_code error;
	for (fs::directory_iterator it(z80_test::conformance_directory, error), end; !error && (it != end); it.increment(error))
	{
		std::string const name = it->path().filename().string();
		// The length test keeps size() - 8 from wrapping on short names. It also drops a file
		// called just .json.gz, which would leave file_test_name an empty name.
		if ((name.size() > 8) && (name.compare(name.size() - 8, 8, ".json.gz") == 0))
			names.push_back(name);
	}
	// Directory order is unspecified; sorting keeps the order of the tests the same from run to
	// run.
	std::sort(names.begin(), names.end());
	return names;
}

// Appends to text, so the caller passes an empty string. On false, text may hold the part read
// before the error.
bool read_gzip(const std::string &path, std::string &text)
{
	gzFile const file = gzopen(path.c_str(), "rb");
	if (!file)
		return false;
	char buffer[65536];
	int got;
	while ((got = gzread(file, buffer, sizeof(buffer))) > 0)
		text.append(buffer, std::size_t(got));
	// gzread gives 0 at the end of the data and a negative value on an error, so the last count
	// tells the two apart.
	bool const ok = got == 0;
	gzclose(file);
	return ok;
}

// The member must exist and hold an unsigned number; there is no default for an absent one.
unsigned field(const rapidjson::Value &state, const char *name)
{
	return state[name].GetUint();
}

// The parameter is a file name without its directory. All files share one machine, so whatever
// load_state does not set carries over from the test before.
class Z80Conformance : public testing::TestWithParam<std::string>
{
public:
	static void SetUpTestSuite()
	{
		std::printf("not compared:\n");
		for (const left_out &item : s_left_out)
			std::printf("  %s: %s\n", item.field, item.reason);
		s_machine = new z80_machine();
	}
	static void TearDownTestSuite()
	{
		delete s_machine;
		s_machine = nullptr;
	}

protected:
	static z80_machine *s_machine;
};

z80_machine *Z80Conformance::s_machine = nullptr;

void load_state(z80_machine &m, const rapidjson::Value &s)
{
	auto &cpu = m.cpu();
	cpu.PC.d = field(s, "pc");
	cpu.SP.d = field(s, "sp");
	// Pairs are joined high byte first: a = 0x12 and f = 0x34 give 0x1234.
	cpu.AF.d = (field(s, "a") << 8) | field(s, "f");
	cpu.BC.d = (field(s, "b") << 8) | field(s, "c");
	cpu.DE.d = (field(s, "d") << 8) | field(s, "e");
	cpu.HL.d = (field(s, "h") << 8) | field(s, "l");
	cpu.IX.d = field(s, "ix");
	cpu.IY.d = field(s, "iy");
	cpu.WZ.d = field(s, "wz");
	cpu.m_af2.d = field(s, "af_");
	cpu.m_bc2.d = field(s, "bc_");
	cpu.m_de2.d = field(s, "de_");
	cpu.m_hl2.d = field(s, "hl_");
	cpu.m_i = u8(field(s, "i"));
	cpu.m_r = u8(field(s, "r"));
	// Bit 7 of R is also kept apart in m_r2, and compare takes it from there.
	cpu.m_r2 = u8(field(s, "r") & 0x80);
	cpu.m_iff1 = u8(field(s, "iff1"));
	cpu.m_iff2 = u8(field(s, "iff2"));
	cpu.m_im = u8(field(s, "im"));
	cpu.m_after_ei = field(s, "ei") != 0;
	cpu.m_after_ldair = field(s, "p") != 0;
	cpu.m_q = u8(field(s, "q"));
	// The state read here has no entries for these four, so they are cleared by hand; a HALT in
	// one test would otherwise leave m_halt set for the next.
	cpu.m_halt = 0;
	cpu.m_pending_prefix = 0;
	cpu.m_irq_state = 0;
	cpu.m_nmi_pending = 0;
	for (const rapidjson::Value &pair : s["ram"].GetArray())
		m.ram()[pair[0].GetUint()] = u8(pair[1].GetUint());
}

// the differences from the data's final state, empty when none
std::string compare(z80_machine &m, const rapidjson::Value &test, int cycles_used)
{
	std::ostringstream text;
	auto &cpu = m.cpu();
	const rapidjson::Value &f = test["final"];
	// Adds a piece to text only on a mismatch, and switches the stream back to decimal so that the
	// cycle counts further down do not print in hex.
	auto const check = [&] (const char *name, unsigned got)
	{
		unsigned const want = field(f, name);
		if (got != want)
			text << " " << name << "=" << std::hex << got << " want " << want << std::dec;
	};
	// With PC at 0x0100 and m_halt at 1 this compares 0x0101. The u16 wraps a sum of 0x10000 to 0.
	check("pc", u16(cpu.PC.w.l + cpu.m_halt));
	check("sp", cpu.SP.w.l);
	check("a", cpu.AF.b.h);
	check("f", cpu.AF.b.l);
	check("b", cpu.BC.b.h);
	check("c", cpu.BC.b.l);
	check("d", cpu.DE.b.h);
	check("e", cpu.DE.b.l);
	check("h", cpu.HL.b.h);
	check("l", cpu.HL.b.l);
	check("i", cpu.m_i);
	// Joins the low seven bits of m_r to bit 7 of m_r2: m_r at 0x80 and m_r2 at 0 read as 0x00, so
	// a carry out of the low seven bits does not reach bit 7.
	check("r", (cpu.m_r & 0x7f) | (cpu.m_r2 & 0x80));
	check("wz", cpu.WZ.w.l);
	check("ix", cpu.IX.w.l);
	check("iy", cpu.IY.w.l);
	check("af_", cpu.m_af2.w.l);
	check("bc_", cpu.m_bc2.w.l);
	check("de_", cpu.m_de2.w.l);
	check("hl_", cpu.m_hl2.w.l);
	check("iff1", cpu.m_iff1);
	check("iff2", cpu.m_iff2);
	check("im", cpu.m_im);
	check("ei", cpu.m_after_ei);
	check("p", cpu.m_after_ldair);
	check("q", cpu.m_q);
	for (const rapidjson::Value &pair : f["ram"].GetArray())
	{
		unsigned const address = pair[0].GetUint();
		if (m.ram()[address] != pair[1].GetUint())
			text << " ram[" << std::hex << address << "]=" << unsigned(m.ram()[address]) << " want " << pair[1].GetUint() << std::dec;
	}

	// Stays empty when the test lists no ports, so an access the data does not expect shows up as
	// a difference.
	std::vector<port_access> want_ports;
	if (test.HasMember("ports"))
	{
		for (const rapidjson::Value &p : test["ports"].GetArray())
			want_ports.push_back({ u16(p[0].GetUint()), u8(p[1].GetUint()), p[2].GetString()[0] });
	}
	if (m.ports != want_ports)
	{
		text << " ports";
		for (const port_access &p : m.ports)
			text << " " << p.kind << std::hex << p.port << "=" << unsigned(p.value) << std::dec;
	}

	unsigned const want_cycles = test["cycles"].Size();
	if (unsigned(cycles_used) != want_cycles)
		text << " cycles " << cycles_used << " want " << want_cycles;
	return text.str();
}

TEST_P(Z80Conformance, EveryTestOfTheFile)
{
	std::string const path = std::string(z80_test::conformance_directory) + "/" + GetParam();
	std::string text;
	ASSERT_TRUE(read_gzip(path, text)) << "cannot read " << path;
	rapidjson::Document document;
	document.Parse(text.c_str(), text.size());
	ASSERT_FALSE(document.HasParseError()) << path << " is not JSON";
	ASSERT_TRUE(document.IsArray());
	// EXPECT rather than ASSERT: a file of another length is reported, but its tests still run.
	EXPECT_EQ(document.Size(), 100U);

	z80_machine &m = *s_machine;
	int failed = 0;
	for (const rapidjson::Value &test : document.GetArray())
	{
		load_state(m, test["initial"]);
		// The values to be read, queued by port in the order of the data. Entries of other kinds
		// are left to compare, which checks the whole log.
		std::map<u16, std::vector<u8> > reads;
		if (test.HasMember("ports"))
		{
			for (const rapidjson::Value &p : test["ports"].GetArray())
			{
				if (p[2].GetString()[0] == 'r')
					reads[u16(p[0].GetUint())].push_back(u8(p[1].GetUint()));
			}
		}
		// The log must be emptied before each run, or compare would see the accesses of earlier
		// tests.
		m.ports.clear();
		// Holds a reference to reads, which lives for one pass of the loop, so it has to be set
		// anew before each run.
		m.port_reader = [&reads] (u16 port) -> u8
		{
			// A port that is not listed, or whose values are used up, reads as 0xff.
			auto found = reads.find(port);
			if ((found == reads.end()) || found->second.empty())
				return 0xff;
			u8 const value = found->second.front();
			found->second.erase(found->second.begin());
			return value;
		};

		// One cycle is asked for so that a single instruction runs, and the return is taken as the
		// cycles left: -3 gives 1 - (-3) = 4 used.
		int const cycles_used = 1 - m.cpu().run(1);
		std::string const difference = compare(m, test, cycles_used);
		// failed goes up for each test with a difference, but only the first three are printed;
		// the check after the loop gives the total.
		if (!difference.empty() && (++failed <= 3))
			ADD_FAILURE() << GetParam() << " " << test["name"].GetString() << ":" << difference;
	}
	EXPECT_EQ(failed, 0) << GetParam();
}

std::string file_test_name(const testing::TestParamInfo<std::string> &info)
{
	// Cuts off the eight characters of .json.gz, which conformance_files guarantees. googletest
	// takes only letters, digits and underscores in a name, so "ed 40.json.gz" becomes ed_40.
	std::string name = info.param.substr(0, info.param.size() - 8);
	for (char &c : name)
	{
		// The cast matters because std::isalnum is undefined for negative char values.
		if (!std::isalnum(static_cast<unsigned char>(c)))
			c = '_';
	}
	return name;
}

INSTANTIATE_TEST_SUITE_P(Files, Z80Conformance, testing::ValuesIn(conformance_files()), file_test_name);

// A clone without the public data instantiates no file: say where the data
// was looked for, as a skip, rather than fail on an empty suite.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Z80Conformance);

// A plain TEST, so it is registered even when the list of files is empty.
TEST(Z80ConformanceData, IsThere)
{
	if (conformance_files().empty())
		GTEST_SKIP() << "no Z80 single-step tests (*.json.gz) at " << z80_test::conformance_directory
				<< "; set VEXO_Z80_CONFORMANCE_DIR to their folder to run them";
}

} // anonymous namespace
