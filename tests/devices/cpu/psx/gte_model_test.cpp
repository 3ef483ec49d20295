// The geometry engine against gte_model.py, an independent model in Python's
// exact integers: seeded random register files drawn to reach every limiter
// and both branches of the division, through every command code with its sf
// and lm forms, and every register read and write. All 64 registers (the flag
// register among them) are compared after each.
#include "cpu/psx/gte.h"

#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Indexed by register number. compare() prints names by position, so the order has to match the
// engine's register file.
const char *const data_register_names[32] = {
	"vxy0", "vz0", "vxy1", "vz1", "vxy2", "vz2", "rgb", "otz",
	"ir0", "ir1", "ir2", "ir3", "sxy0", "sxy1", "sxy2", "sxyp",
	"sz0", "sz1", "sz2", "sz3", "rgb0", "rgb1", "rgb2", "res1",
	"mac0", "mac1", "mac2", "mac3", "irgb", "orgb", "lzcs", "lzcr" };

const char *const control_register_names[32] = {
	"r11r12", "r13r21", "r22r23", "r31r32", "r33", "trx", "try", "trz",
	"l11l12", "l13l21", "l22l23", "l31l32", "l33", "rbk", "gbk", "bbk",
	"lr1lr2", "lr3lg1", "lg2lg3", "lb1lb2", "lb3", "rfc", "gfc", "bfc",
	"ofx", "ofy", "h", "dqa", "dqb", "zsf3", "zsf4", "flag" };

// Names the low six bits of a command word. 0x00 and 0x01 share a name, as do 0x1a and 0x29, so
// their cases are counted together; the codes without a command all fall into "undefined".
const char *mnemonic(int code)
{
	switch (code)
	{
	case 0x00: case 0x01: return "rtps";
	case 0x06: return "nclip";
	case 0x0c: return "op";
	case 0x10: return "dpcs";
	case 0x11: return "intpl";
	case 0x12: return "mvmva";
	case 0x13: return "ncds";
	case 0x14: return "cdp";
	case 0x16: return "ncdt";
	case 0x1a: case 0x29: return "dpcl";
	case 0x1b: return "nccs";
	case 0x1c: return "cc";
	case 0x1e: return "ncs";
	case 0x20: return "nct";
	case 0x28: return "sqr";
	case 0x2a: return "dpct";
	case 0x2d: return "avsz3";
	case 0x2e: return "avsz4";
	case 0x30: return "rtpt";
	case 0x3d: return "gpf";
	case 0x3e: return "gpl";
	case 0x3f: return "ncct";
	default: return "undefined";
	}
}

// These numbers are a file format: gte_model.py writes them as the first word of each record, so a
// change here needs the same change there.
enum record_kind : u32 { COMMAND = 0, WRITE_DATA = 1, READ_DATA = 2, WRITE_CONTROL = 3, READ_CONTROL = 4 };

// one case as gte_model.py writes it: the access, the registers before, the
// model's result and its registers after
struct model_record
{
	u32 kind;
	// The full command word for COMMAND, otherwise a register number.
	u32 argument;
	u32 value;
	u32 dr_before[32];
	u32 cr_before[32];
	// A read's value, or 1 or 0 for whether a command was accepted. Writes are compared against 0,
	// because check() leaves its result at that.
	u32 result;
	u32 dr_after[32];
	u32 cr_after[32];
};
// Three words, two files of 32, the result and two more files of 32 make 132. The test copies file
// bytes straight over these structs, so padding or an extra field would shift the records after
// the first.
static_assert(sizeof(model_record) == 132 * sizeof(u32));

std::string hex(u32 value)
{
	char text[16];
	std::snprintf(text, sizeof(text), "0x%08x", value);
	return text;
}

std::string describe(const model_record &record)
{
	std::ostringstream text;
	switch (record.kind)
	{
	case COMMAND:
		text << mnemonic(record.argument & 0x3f) << " code " << hex(record.argument & 0x3f) << " word " << hex(record.argument)
			<< " sf " << ((record.argument >> 19) & 1) << " lm " << ((record.argument >> 10) & 1);
		// The matrix, vector and translation fields are printed for mvmva alone, since it is the
		// command that selects by them.
		if ((record.argument & 0x3f) == 0x12)
			text << " mx " << ((record.argument >> 17) & 3) << " v " << ((record.argument >> 15) & 3) << " cv " << ((record.argument >> 13) & 3);
		break;
	case WRITE_DATA: text << "write " << hex(record.value) << " to " << data_register_names[record.argument & 31]; break;
	case READ_DATA: text << "read of " << data_register_names[record.argument & 31]; break;
	case WRITE_CONTROL: text << "write " << hex(record.value) << " to " << control_register_names[record.argument & 31]; break;
	default: text << "read of " << control_register_names[record.argument & 31]; break;
	}
	return text.str();
}

// the group a case is counted in: a command's mnemonic or the access and register
std::string group_of(const model_record &record)
{
	if (record.kind == COMMAND)
		return mnemonic(record.argument & 0x3f);
	const bool data = record.kind == WRITE_DATA || record.kind == READ_DATA;
	const bool write = record.kind == WRITE_DATA || record.kind == WRITE_CONTROL;
	return std::string(write ? "write " : "read ") + (data ? data_register_names : control_register_names)[record.argument & 31];
}

// what the engine does with the case, against the model: "" when they agree
std::string check(const model_record &record)
{
	gte g{};
	// The register files are copied in directly, because the setters extend, pack and shift values
	// and would alter the state the model started from.
	std::memcpy(g.m_cp2dr, record.dr_before, sizeof(g.m_cp2dr));
	std::memcpy(g.m_cp2cr, record.cr_before, sizeof(g.m_cp2cr));

	u32 result = 0;
	switch (record.kind)
	{
	case COMMAND: result = g.docop2(0, int(record.argument)) ? 1 : 0; break;
	case WRITE_DATA: g.setcp2dr(0, int(record.argument), record.value); break;
	case READ_DATA: result = g.getcp2dr(0, int(record.argument)); break;
	case WRITE_CONTROL: g.setcp2cr(0, int(record.argument), record.value); break;
	default: result = g.getcp2cr(0, int(record.argument)); break;
	}

	std::ostringstream differences;
	if (result != record.result)
		differences << "\n  result " << hex(result) << ", model " << hex(record.result);
	// Compares the stored words and not what a getter would return, so a wrong upper half that a
	// read would hide still shows.
	const auto compare = [&](const char *const (&names)[32], const u32 *before, const u32 *model, const u32 *engine) {
		for (int reg = 0; reg < 32; reg++)
			if (engine[reg] != model[reg])
				differences << "\n  " << names[reg] << " " << hex(engine[reg]) << ", model " << hex(model[reg]) << " (before " << hex(before[reg]) << ")";
	};
	compare(data_register_names, record.dr_before, record.dr_after, g.m_cp2dr);
	compare(control_register_names, record.cr_before, record.cr_after, g.m_cp2cr);
	// A put position of 0 means nothing was written, so the result and all 64 registers agree.
	if (differences.tellp() == 0)
		return std::string();

	std::ostringstream text;
	text << describe(record) << differences.str() << "\n  data registers before:";
	for (const u32 word : record.dr_before)
		text << ' ' << hex(word);
	text << "\n  control registers before:";
	for (const u32 word : record.cr_before)
		text << ' ' << hex(word);
	return text.str();
}

// The model writes its cases to a file and prints their number. The records are then replayed one
// by one, and mismatches are collected per group so that one broken command does not bury the
// others.
TEST(GteModel, EveryCommandAndRegisterAccessAgreesWithTheModel)
{
	const vexo_test::temp_dir dir("gte_model");
	const std::string cases = dir / "cases.bin";
	const std::string command = "python3 " + vexo_test::quote(vexo_test::source_file("gte_model.py")) + " " + vexo_test::quote(cases);
	const vexo_test::command_result model = vexo_test::run(command);
	ASSERT_TRUE(model.ok()) << command << "\n" << model.output;

	std::ifstream file(cases, std::ios::binary);
	const std::vector<char> bytes{ std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
	// A remainder means the model's record layout and model_record have come apart, and the copy
	// below would misread the data.
	ASSERT_EQ(0U, bytes.size() % sizeof(model_record));
	std::vector<model_record> records(bytes.size() / sizeof(model_record));
	std::memcpy(records.data(), bytes.data(), bytes.size());
	// Catches a file that was cut short at a record boundary, or an empty one; both would pass the
	// remainder check.
	ASSERT_EQ(std::stoul(model.output), records.size());

	std::map<std::string, int> checked, failed;
	for (const model_record &record : records)
	{
		const std::string group = group_of(record);
		checked[group]++;
		const std::string difference = check(record);
		// Agreeing cases have been counted in checked but make no entry in failed, so the summary
		// below lists just the groups with a mismatch.
		if (difference.empty())
			continue;
		// the first few cases of each group in full, the rest counted
		if (failed[group]++ < 3)
			ADD_FAILURE() << difference;
	}
	// With 10 mismatches in a group, three are printed in full and this line reports all 10 beside
	// the number checked.
	for (const auto &[group, count] : failed)
		ADD_FAILURE() << group << ": " << count << " of " << checked[group] << " cases differ from the model";
}

} // anonymous namespace
