// The SCSI target inside a small device: the primary commands, fixed and short
// sense data (the fixed bytes checked by sg_decode_sense), the phases, the
// refusal of unknown commands and of over-long blocks, and the log texts.
#include "machine/t10spc.h"

#include "emu_test_support.h"
#include "test_command.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

// Declared before the class because the constructor passes this record to device_t, while the
// definition names the class as a template argument and therefore has to follow it.
extern emu::detail::device_type_impl_base SCSI_TARGET_record;

// A device with just enough around t10spc to run it: start and reset are forwarded to t10_start
// and t10_reset. A test stores a block and executes it through command(), reads phase, status and
// transfer length, and moves the data separately with ReadData or WriteData.
class scsi_target_device : public device_t, public t10spc
{
public:
	scsi_target_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, SCSI_TARGET_record, tag, owner, clock)
	{
	}

	// The pointer is kept and handed back as it is; this class neither dereferences nor frees it.
	void SetDevice(void *device) override { m_medium = device; }
	void GetDevice(void **device) override { *device = m_medium; }

	// one command from the initiator: the block, its execution
	void command(std::vector<u8> block)
	{
		// SetCommand has to come first, since ExecCommand takes no arguments and works on the
		// stored block. No data moves here, so a data-in command leaves its bytes to a later
		// ReadData.
		SetCommand(block.data(), int(block.size()));
		ExecCommand();
	}
	void sense(sense_key_t key, sense_asc_ascq_t code, u32 information = 0)
	{
		set_sense(key, code);
		// set_sense takes only the key and the code, so the information field is written directly,
		// and after it, so that this value is the one that stands. The default of 0 also clears
		// what an earlier call left.
		m_sense_information = information;
	}

protected:
	void device_start() override { t10_start(*this); }
	void device_reset() override { t10_reset(); }

private:
	void *m_medium = nullptr;
};

// constinit makes the compiler reject anything but constant initialisation, so the record is ready
// before any dynamic initialiser could use it.
constinit emu::detail::device_type_impl_base SCSI_TARGET_record{
		emu::detail::device_tag_struct<scsi_target_device>{}, "scsi_target", "SCSI target", __FILE__ };

// Builds a machine whose one added device is the target, and brings it to the state after reset.
// Each test makes its own rig, so sense data and log lines do not leak between tests.
class target_rig
{
public:
	target_rig()
		: m([] (machine_config &config, device_t &) {
			config.device_add<scsi_target_device>("target", SCSI_TARGET_record, 0);
		})
	{
		m.start();
		// Logging is on before the reset, and the tests that count log lines rely on the reset
		// adding none.
		m.enable_logging();
		m.reset();
	}

	scsi_target_device &target() { return m.device<scsi_target_device>("target"); }

	// the bytes a data-in chunk of the given size receives, guarded by a canary
	std::vector<u8> read(int length, int buffer_size = 64)
	{
		// Every byte starts as 0xa5, so one that ReadData leaves alone is still 0xa5 afterwards.
		// The length is not checked against buffer_size: callers must keep it at or below 64 or
		// pass a larger size.
		std::vector<u8> buffer(size_t(buffer_size), 0xa5);
		target().ReadData(buffer.data(), length);
		return buffer;
	}

	mini_machine m;
};

TEST(T10spcTest, ResetPutsTheTargetOnBusFreeWithGoodStatusAndNoSense)
{
	target_rig rig;
	auto &t = rig.target();
	t.sense(t10spc::SCSI_SENSE_KEY_UNIT_ATTENTION, t10spc::SCSI_SENSE_ASC_ASCQ_NOT_READY_TO_READY_CHANGE_MEDIUM_MAY_HAVE_CHANGED, 7);
	t.command({ 0x46 });
	// Makes sure that there is something to clear; without a failed command first, the checks
	// below would also pass on a reset that does nothing.
	ASSERT_EQ(t.status_code(), t10spc::T10_STATUS_CHECK_CONDITION);

	t.t10_reset();
	EXPECT_EQ(t.phase(), t10spc::T10_PHASE_BUS_FREE);
	EXPECT_EQ(t.status_code(), t10spc::T10_STATUS_GOOD);
	EXPECT_EQ(t.sense_key(), 0);
	EXPECT_EQ(t.sense_asc(), 0);
	EXPECT_EQ(t.sense_ascq(), 0);
	EXPECT_EQ(t.sense_information(), 0u);
}

TEST(T10spcTest, PrimaryCommandsEndInTheirPhases)
{
	struct row { std::vector<u8> block; int phase; int transfer; };
	// Byte 4 of REQUEST SENSE (0x03) is the allocation length: 0 selects the 4-byte short form,
	// and 0xff is cut to the 18 bytes that exist. SEND DIAGNOSTIC (0x1d) has a big-endian length
	// in bytes 3 and 4, so 0x01, 0x02 gives 0x102, or 258 bytes to receive.
	const row rows[] = {
		{ { 0x00, 0, 0, 0, 0, 0 }, t10spc::T10_PHASE_STATUS, 0 },
		{ { 0x01, 0, 0, 0, 0, 0 }, t10spc::T10_PHASE_STATUS, 0 },
		{ { 0x1b, 0, 0, 0, 1, 0 }, t10spc::T10_PHASE_STATUS, 0 },
		{ { 0x03, 0, 0, 0, 0, 0 }, t10spc::T10_PHASE_DATA_IN, 4 },
		{ { 0x03, 0, 0, 0, 10, 0 }, t10spc::T10_PHASE_DATA_IN, 10 },
		{ { 0x03, 0, 0, 0, 18, 0 }, t10spc::T10_PHASE_DATA_IN, 18 },
		{ { 0x03, 0, 0, 0, 0xff, 0 }, t10spc::T10_PHASE_DATA_IN, 18 },
		{ { 0x1d, 0, 0, 0x01, 0x02, 0 }, t10spc::T10_PHASE_DATA_OUT, 0x102 },
	};
	target_rig rig;
	auto &t = rig.target();
	// The rows share one target, so each command must also replace the phase and length left by
	// the row before.
	for (const row &r : rows)
	{
		SCOPED_TRACE(testing::Message() << "opcode " << int(r.block[0]) << " byte 4 " << int(r.block[4]));
		t.command(r.block);
		EXPECT_EQ(t.phase(), r.phase);
		EXPECT_EQ(t.status_code(), t10spc::T10_STATUS_GOOD);
		EXPECT_EQ(t.transfer_length(), r.transfer);
	}
	EXPECT_TRUE(rig.m.log().empty());
}

TEST(T10spcTest, RequestSenseMovesWhatTheLengthAllowsAndReportsTheSenseOnce)
{
	struct row { u8 allocation; int expected_transfer; };
	const row rows[] = { { 0, 4 }, { 10, 10 }, { 18, 18 }, { 200, 18 } };
	target_rig rig;
	auto &t = rig.target();
	for (const row &r : rows)
	{
		SCOPED_TRACE(testing::Message() << "allocation " << int(r.allocation));
		// The sense is set again for each row because the REQUEST SENSE commands of the previous
		// row have used it up.
		t.sense(t10spc::SCSI_SENSE_KEY_NOT_READY, t10spc::SCSI_SENSE_ASC_ASCQ_MEDIUM_NOT_PRESENT, 0x12345678);
		t.command({ 0x03, 0, 0, 0, r.allocation, 0 });
		ASSERT_EQ(t.transfer_length(), r.expected_transfer);
		std::vector<u8> const data = rig.read(t.transfer_length());
		for (size_t i = size_t(r.expected_transfer); i < data.size(); i++)
			ASSERT_EQ(data[i], 0xa5) << "byte " << i << " written past the length";
		if (r.allocation == 0)
		{
			// short form: ASC and the low 21 bits of the information field
			EXPECT_EQ(data[0], 0x3a);
			// The top three bits of this byte are dropped: 0x34 & 0x1f is 0x14, so 0x12345678
			// arrives as 0x145678.
			EXPECT_EQ(data[1], 0x14);
			EXPECT_EQ(data[2], 0x56);
			EXPECT_EQ(data[3], 0x78);
		}
		else
		{
			// Response code 0x70, the key in byte 2, the information big-endian in bytes 3 to 6,
			// and in byte 7 the count of bytes that follow it, 18 - 8 = 0x0a. ASC and ASCQ are in
			// bytes 12 and 13, so an allocation of 10 ends before them.
			const std::array<u8, 18> fixed = { 0x70, 0, 0x02, 0x12, 0x34, 0x56, 0x78, 0x0a, 0, 0, 0, 0, 0x3a, 0x00, 0, 0, 0, 0 };
			for (int i = 0; i < r.expected_transfer; i++)
				EXPECT_EQ(data[size_t(i)], fixed[size_t(i)]) << "byte " << i;
		}

		// the sense was reported: the next one is empty
		t.command({ 0x03, 0, 0, 0, 18, 0 });
		std::vector<u8> const again = rig.read(18);
		// Key, ASC and ASCQ are all zero, which is how an empty sense reads.
		EXPECT_EQ(again[2], 0x00);
		EXPECT_EQ(again[12], 0x00);
		EXPECT_EQ(again[13], 0x00);
	}
}

TEST(T10spcTest, FixedSenseDecodesWithSgDecodeSense)
{
	// The decoder is an external program, so a host without it skips the test instead of failing.
	if (!vexo_test::have_command("sg_decode_sense"))
		GTEST_SKIP() << "sg_decode_sense (sg3-utils) is not installed";
	struct row { t10spc::sense_key_t key; t10spc::sense_asc_ascq_t code; const char *key_text; const char *code_text; };
	// The two texts of a row are matched against the decoder's output, so they follow its spelling
	// and capitals.
	const row rows[] = {
		{ t10spc::SCSI_SENSE_KEY_NOT_READY, t10spc::SCSI_SENSE_ASC_ASCQ_MEDIUM_NOT_PRESENT, "Not Ready", "Medium not present" },
		{ t10spc::SCSI_SENSE_KEY_UNIT_ATTENTION, t10spc::SCSI_SENSE_ASC_ASCQ_NOT_READY_TO_READY_CHANGE_MEDIUM_MAY_HAVE_CHANGED, "Unit Attention", "Not ready to ready change, medium may have changed" },
		{ t10spc::SCSI_SENSE_KEY_ILLEGAL_REQUEST, t10spc::SCSI_SENSE_ASC_ASCQ_ILLEGAL_MODE_FOR_THIS_TRACK, "Illegal Request", "Illegal mode for this track" },
		{ t10spc::SCSI_SENSE_KEY_ILLEGAL_REQUEST, t10spc::SCSI_SENSE_ASC_ASCQ_INVALID_COMMAND_OPERATION_CODE, "Illegal Request", "Invalid command operation code" },
		{ t10spc::SCSI_SENSE_KEY_MEDIUM_ERROR, t10spc::SCSI_SENSE_ASC_ASCQ_UNRECOVERED_READ_ERROR, "Medium Error", "Unrecovered read error" },
		{ t10spc::SCSI_SENSE_KEY_NO_SENSE, t10spc::SCSI_SENSE_ASC_ASCQ_AUDIO_PLAY_OPERATION_SUCCESSFULLY_COMPLETED, "No Sense", "Audio play operation successfully completed" },
	};
	target_rig rig;
	auto &t = rig.target();
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.code_text);
		t.sense(r.key, r.code);
		t.command({ 0x03, 0, 0, 0, 18, 0 });
		std::vector<u8> const data = rig.read(18);
		std::string hex;
		for (int i = 0; i < 18; i++)
		{
			// Two hex digits, a space and the terminating zero fill the four characters exactly; a
			// u8 needs no more than two digits.
			char digits[4];
			std::snprintf(digits, sizeof(digits), "%02x ", data[size_t(i)]);
			hex += digits;
		}
		// Standard error is merged into the result so that a complaint from the tool shows up in
		// the failure message.
		std::string const decoded = vexo_test::run_command("sg_decode_sense " + hex + " 2>&1");
		EXPECT_NE(decoded.find("Fixed format, current;"), std::string::npos) << decoded;
		EXPECT_NE(decoded.find(std::string("Sense key: ") + r.key_text), std::string::npos) << decoded;
		EXPECT_NE(decoded.find(std::string("Additional sense: ") + r.code_text), std::string::npos) << decoded;
	}
}

TEST(T10spcTest, UnknownCommandsEndWithCheckConditionAndInvalidOpcode)
{
	target_rig rig;
	auto &t = rig.target();
	// 0x2b and 0xbe are real opcodes of other SCSI command sets, SEEK(10) and READ CD, but the
	// primary command layer has to refuse them like 0x46.
	for (u8 const opcode : { u8(0x46), u8(0x2b), u8(0xbe) })
	{
		SCOPED_TRACE(int(opcode));
		t.command({ opcode, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
		EXPECT_EQ(t.phase(), t10spc::T10_PHASE_STATUS);
		EXPECT_EQ(t.status_code(), t10spc::T10_STATUS_CHECK_CONDITION);
		EXPECT_EQ(t.transfer_length(), 0);
		EXPECT_EQ(t.sense_key(), 0x05);
		EXPECT_EQ(t.sense_asc(), 0x20);
		EXPECT_EQ(t.sense_ascq(), 0x00);
	}
	// Each refusal writes one line, with the opcode as two lower-case hex digits.
	ASSERT_EQ(rig.m.log().size(), 3u);
	EXPECT_EQ(rig.m.log()[0], "[:target] SCSIDEV unknown command 46\n");
	EXPECT_EQ(rig.m.log()[2], "[:target] SCSIDEV unknown command be\n");
}

TEST(T10spcTest, DataForACommandWithoutDataIsLoggedAndLeftAlone)
{
	target_rig rig;
	auto &t = rig.target();
	// TEST UNIT READY has no data phase, so both the read and the write after it are logged under
	// opcode 00, and the read must leave the whole buffer at 0xa5.
	t.command({ 0x00, 0, 0, 0, 0, 0 });
	std::vector<u8> const data = rig.read(16);
	EXPECT_EQ(data, std::vector<u8>(64, 0xa5));
	u8 out[4] = {};
	t.WriteData(out, 4);
	// SEND DIAGNOSTIC does expect data, here 4 bytes, so its write adds no line: three transfers,
	// two log entries.
	t.command({ 0x1d, 0, 0, 0, 4, 0 });
	t.WriteData(out, 4);
	ASSERT_EQ(rig.m.log().size(), 2u);
	EXPECT_EQ(rig.m.log()[0], "[:target] SCSIDEV unknown read 00\n");
	EXPECT_EQ(rig.m.log()[1], "[:target] SCSIDEV unknown write 00\n");
}

TEST(T10spcTest, SetCommandKeepsTheOldBlockForOverLongOrNegativeLengths)
{
	target_rig rig;
	auto &t = rig.target();
	// The bytes after the opcode equal their own index, which makes it plain later which of them
	// survived.
	std::vector<u8> first = { 0x28, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
	t.SetCommand(first.data(), int(first.size()));
	// A full 33 bytes, so the length of 33 stays inside the vector even if it were copied. A
	// copied byte would show as 0x77.
	std::vector<u8> other(33, 0x77);
	for (int const length : { 33, -1 })
	{
		t.SetCommand(other.data(), length);
		EXPECT_EQ(t.command_length(), 10);
		EXPECT_EQ(t.command_block()[0], 0x28);
		EXPECT_EQ(t.command_block()[9], 9);
	}
	// a shorter block rewrites only its own bytes
	std::vector<u8> second = { 0x00, 0, 0, 0, 0, 0 };
	t.SetCommand(second.data(), 6);
	EXPECT_EQ(t.phase(), t10spc::T10_PHASE_COMMAND);
	EXPECT_EQ(t.command_length(), 6);
	// Byte 6 still comes from the ten-byte block. Bytes at or beyond command_length are therefore
	// stale and must not be read as part of the command.
	EXPECT_EQ(t.command_block()[6], 6);
	// Starts at a value that is not the expected phase, so the check proves that GetPhase wrote
	// through the pointer.
	int phase = -1;
	t.GetPhase(&phase);
	EXPECT_EQ(phase, t10spc::T10_PHASE_COMMAND);
}

TEST(T10spcTest, SavedItemsCarryTheMemberNames)
{
	target_rig rig;
	std::vector<std::string> names;
	for (const auto &item : emu_test::saved_items(rig.target()))
		names.push_back(item.item);
	// Names and order both count: the list is compared element by element with the first items
	// saved for the device.
	const std::vector<std::string> expected = { "command", "commandLength", "m_transfer_length", "m_phase",
			"m_sense_key", "m_sense_asc", "m_sense_ascq", "m_sense_information" };
	ASSERT_GE(names.size(), expected.size());
	// Cuts off whatever is saved after these eight; the assertion before it ensures that resize
	// shortens the list and does not pad it with empty names.
	names.resize(expected.size());
	EXPECT_EQ(names, expected);
}

} // namespace
