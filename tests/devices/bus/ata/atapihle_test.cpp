// The packet layer on the real scheduler: a small test drive over the
// multimedia command set behind the plain bus, driven through the task-file
// registers as a host does: the packet request, the chunk sizes the
// byte-count limit gives, data out, status, and the ATA commands an ATAPI
// device answers itself.
#include "bus/ata/ataintf.h"
#include "bus/ata/atapihle.h"
#include "machine/t10mmc.h"

#include "emu_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

extern emu::detail::device_type_impl_base TEST_ATAPI_DRIVE_record;

// Vendor commands of the test drive, lengths in bytes 2-4: F1h reads that
// many bytes (byte i is i & FFh), F2h takes them, F3h reads them but fails
// the first block as unreadable. Everything else goes to the command set,
// which has no disc.
class test_atapi_drive_device : public atapi_hle_device, public t10mmc
{
public:
	test_atapi_drive_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: atapi_hle_device(mconfig, TEST_ATAPI_DRIVE_record, tag, owner, clock)
	{
	}

	u16 identify_word0 = 0x8500;
	int identifies = 0;
	std::vector<u8> written;

	u8 status() const { return m_status; }
	u8 error() const { return m_error; }
	void set_status(u8 status) { m_status = status; }

	void ExecCommand() override
	{
		int const length = (command[2] << 16) | (command[3] << 8) | command[4];
		switch (command[0])
		{
		case 0xf1:
		case 0xf3:
			m_phase = T10_PHASE_DATA_IN;
			m_status_code = T10_STATUS_GOOD;
			m_transfer_length = length;
			m_offset = 0;
			break;
		case 0xf2:
			m_phase = T10_PHASE_DATA_OUT;
			m_status_code = T10_STATUS_GOOD;
			m_transfer_length = length;
			break;
		default:
			t10mmc::ExecCommand();
			break;
		}
	}
	void ReadData(u8 *data, int length) override
	{
		if (command[0] != 0xf1 && command[0] != 0xf3)
		{
			t10mmc::ReadData(data, length);
			return;
		}
		for (int i = 0; i < length; i++)
			data[i] = u8(m_offset + i);
		if (command[0] == 0xf3 && m_offset == 0)
		{
			set_sense(SCSI_SENSE_KEY_MEDIUM_ERROR, SCSI_SENSE_ASC_ASCQ_UNRECOVERED_READ_ERROR);
			m_status_code = T10_STATUS_CHECK_CONDITION;
		}
		m_offset += length;
	}
	void WriteData(u8 *data, int length) override
	{
		if (command[0] == 0xf2)
			written.insert(written.end(), data, data + length);
		else
			t10mmc::WriteData(data, length);
	}

protected:
	void device_start() override
	{
		atapi_hle_device::device_start();
	}
	void device_reset() override
	{
		m_identify_buffer[0] = identify_word0;
		atapi_hle_device::device_reset();
	}
	void perform_diagnostic() override { m_error = IDE_ERROR_DIAGNOSTIC_PASSED; }
	void identify_packet_device() override
	{
		identifies++;
		m_identify_buffer[0] = identify_word0;
		m_identify_buffer[1] = 0x1234;
	}

private:
	int m_offset = 0;
};

constinit emu::detail::device_type_impl_base TEST_ATAPI_DRIVE_record{
		emu::detail::device_tag_struct<test_atapi_drive_device>{}, "test_atapi_drive", "Test ATAPI drive", __FILE__ };

extern emu::detail::device_type_impl_base ATAPI_LINES_record;

class atapi_lines_device : public device_t
{
public:
	atapi_lines_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, ATAPI_LINES_record, tag, owner, clock)
	{
	}

	void irq_w(int state) { irq = state; }
	void dmarq_w(int state) { dmarq = state; }

	int irq = 0;
	int dmarq = 0;

protected:
	void device_start() override { }
};

constinit emu::detail::device_type_impl_base ATAPI_LINES_record{
		emu::detail::device_tag_struct<atapi_lines_device>{}, "atapi_lines", "ATAPI host lines", __FILE__ };

constexpr u8 DRQ = 0x08;
constexpr u8 ERR = 0x01;

class atapi_rig
{
public:
	explicit atapi_rig(u16 word0 = 0x8500)
		: m([] (machine_config &config, device_t &) {
			auto &lines = config.device_add<atapi_lines_device>("lines", ATAPI_LINES_record, 0);
			auto &bus = config.device_add<ata_interface_device>("ata", ATA_INTERFACE, 0);
			bus.irq_out.bind().set(lines, FUNC(atapi_lines_device::irq_w));
			bus.dmarq_out.bind().set(lines, FUNC(atapi_lines_device::dmarq_w));
			bus.slot(0).option_add("drive", TEST_ATAPI_DRIVE_record);
			bus.slot(0).set_default_option("drive");
			bus.slot(1).set_default_option(nullptr);
		})
	{
		m.start();
		drive().identify_word0 = word0;
		m.reset();
		m.advance(attotime::from_msec(10));
	}

	test_atapi_drive_device &drive() { return m.device<test_atapi_drive_device>("ata:0:drive"); }
	ata_interface_device &bus() { return m.device<ata_interface_device>("ata"); }
	int irq() { return m.device<atapi_lines_device>("lines").irq; }

	u16 cs0_r(offs_t offset) { return bus().cs0_r(m.machine().dummy_space(), offset, 0xffff); }
	void cs0_w(offs_t offset, u16 data) { bus().cs0_w(m.machine().dummy_space(), offset, data, 0xffff); }
	u16 byte_count() { return u16(cs0_r(4) | (cs0_r(5) << 8)); }
	u8 reason() { return u8(cs0_r(2)); }
	// reading the status register acknowledges the interrupt
	u8 status() { return u8(cs0_r(7)); }

	// the PACKET command with a byte-count limit, up to the packet request
	void packet(u16 limit, u8 features = 0)
	{
		cs0_w(1, features);
		cs0_w(4, limit & 0xff);
		cs0_w(5, limit >> 8);
		cs0_w(7, 0xa0);
	}
	void send_packet(std::vector<u8> block, int length = 12)
	{
		block.resize(size_t(length), 0);
		for (int i = 0; i < length; i += 2)
			cs0_w(0, u16(block[size_t(i)] | (block[size_t(i + 1)] << 8)));
	}
	std::vector<u8> read_chunk(int bytes)
	{
		std::vector<u8> out;
		for (int i = 0; i < bytes; i += 2)
		{
			u16 const w = cs0_r(0);
			out.push_back(u8(w));
			out.push_back(u8(w >> 8));
		}
		return out;
	}
	// the chunk sizes of a data-in command, read to the end
	std::vector<int> chunks(u16 limit, int length)
	{
		packet(limit);
		send_packet({ 0xf1, 0, u8(length >> 16), u8(length >> 8), u8(length) });
		std::vector<int> sizes;
		while (reason() == 2 && sizes.size() < 64)
		{
			EXPECT_TRUE(status() & DRQ);
			int const n = byte_count();
			sizes.push_back(n);
			read_chunk(n);
		}
		return sizes;
	}

	mini_machine m;
};

std::vector<u8> request_sense(atapi_rig &rig)
{
	rig.packet(18);
	rig.send_packet({ 0x03, 0, 0, 0, 18 });
	return rig.read_chunk(rig.byte_count());
}

} // anonymous namespace

TEST(AtapiHle, ChunkSizesFollowTheByteCountLimit)
{
	struct chunk_case
	{
		u16 limit;
		int length;
		std::vector<int> sizes;
	};
	const chunk_case cases[] = {
		{ 0x0000, 0x10000, { 0xf800, 0x0800 } },
		{ 0xffff, 0x10000, { 0xf800, 0x0800 } },
		// a last chunk that fits the limit but not the buffer
		{ 0xffff, 0xfc00, { 0xf800, 0x0400 } },
		// odd limit loses a byte, then rounds to the 2048-byte block
		{ 0x0801, 4096, { 2048, 2048 } },
		{ 0x1800, 8192, { 6144, 2048 } },
		// the last chunk is never rounded
		{ 3000, 2500, { 2500 } },
		{ 0x0800, 0, {} },
	};
	for (const chunk_case &c : cases)
	{
		SCOPED_TRACE(c.limit);
		SCOPED_TRACE(c.length);
		atapi_rig rig;
		EXPECT_EQ(c.sizes, rig.chunks(c.limit, c.length));
		EXPECT_EQ(3, rig.reason());
		EXPECT_EQ(0, rig.byte_count());
		EXPECT_EQ(0, rig.status() & (DRQ | ERR));
	}
}

TEST(AtapiHle, DataInBytesArriveInOrderAcrossChunks)
{
	atapi_rig rig;
	rig.packet(2048);
	rig.send_packet({ 0xf1, 0, 0, 0x10, 0x00 });
	std::vector<u8> all;
	while (rig.reason() == 2)
	{
		auto chunk = rig.read_chunk(rig.byte_count());
		all.insert(all.end(), chunk.begin(), chunk.end());
	}
	ASSERT_EQ(4096u, all.size());
	for (size_t i = 0; i < all.size(); i++)
		ASSERT_EQ(u8(i), all[i]) << i;
}

TEST(AtapiHle, LimitBelowTheBlockLengthFailsWithInvalidField)
{
	for (u16 limit : { u16(1), u16(2), u16(0x07ff) })
	{
		SCOPED_TRACE(limit);
		atapi_rig rig;
		rig.packet(limit);
		rig.send_packet({ 0xf1, 0, 0, 0x10, 0x00 });
		EXPECT_EQ(3, rig.reason());
		EXPECT_EQ(0, rig.byte_count());
		EXPECT_EQ(ERR, rig.status() & (ERR | DRQ));
		// the sense, not the error register, says why
		EXPECT_EQ(0, rig.drive().error());
		auto sense = request_sense(rig);
		ASSERT_EQ(18u, sense.size());
		EXPECT_EQ(0x05, sense[2] & 0x0f);
		EXPECT_EQ(0x24, sense[12]);
		EXPECT_EQ(0x00, sense[13]);
	}
}

TEST(AtapiHle, MediumErrorInTheDataPhaseSetsErrAtItsEnd)
{
	atapi_rig rig;
	rig.packet(2048);
	rig.send_packet({ 0xf3, 0, 0, 0x10, 0x00 });
	ASSERT_EQ(2, rig.reason());
	EXPECT_FALSE(rig.status() & ERR);
	rig.read_chunk(2048);
	rig.read_chunk(2048);
	EXPECT_EQ(3, rig.reason());
	EXPECT_EQ(ERR, rig.status() & (ERR | DRQ));
	auto sense = request_sense(rig);
	EXPECT_EQ(0x03, sense[2] & 0x0f);
	EXPECT_EQ(0x11, sense[12]);
}

TEST(AtapiHle, DataOutChunksReachTheCommandSet)
{
	atapi_rig rig;
	rig.packet(0x0101);
	rig.send_packet({ 0xf2, 0, 0, 0x01, 0x2c });
	std::vector<int> sizes;
	std::vector<u8> sent;
	while (rig.reason() == 0 && sizes.size() < 8)
	{
		EXPECT_TRUE(rig.status() & DRQ);
		int const n = rig.byte_count();
		sizes.push_back(n);
		for (int i = 0; i < n; i += 2)
		{
			u8 const lo = u8(sent.size()), hi = u8(sent.size() + 1);
			sent.push_back(lo);
			sent.push_back(hi);
			rig.cs0_w(0, u16(lo | (hi << 8)));
		}
	}
	// an odd limit loses a byte; data out is not rounded to blocks
	EXPECT_EQ((std::vector<int>{ 256, 44 }), sizes);
	EXPECT_EQ(sent, rig.drive().written);
	EXPECT_EQ(3, rig.reason());
	EXPECT_FALSE(rig.status() & (ERR | DRQ));
}

TEST(AtapiHle, PacketLengthAndDrqInterruptFollowIdentifyWordZero)
{
	struct packet_case
	{
		u16 word0;
		int length;
		bool irq;
	};
	const packet_case cases[] = {
		{ 0x8500, 12, false },
		{ 0x8501, 16, false },
		{ 0x85a0, 12, true },
		{ 0x85a1, 16, true },
	};
	for (const packet_case &c : cases)
	{
		SCOPED_TRACE(c.word0);
		atapi_rig rig(c.word0);
		rig.status();
		rig.packet(0x0800);
		EXPECT_EQ(1, rig.reason());
		EXPECT_EQ(c.irq ? 1 : 0, rig.irq());
		EXPECT_TRUE(rig.status() & DRQ);
		// one word short, the packet has not run
		std::vector<u8> block{ 0xf1, 0, 0, 0x08, 0x00 };
		block.resize(size_t(c.length), 0);
		for (int i = 0; i < c.length - 2; i += 2)
			rig.cs0_w(0, u16(block[size_t(i)] | (block[size_t(i + 1)] << 8)));
		EXPECT_EQ(1, rig.reason());
		rig.cs0_w(0, 0);
		EXPECT_EQ(2, rig.reason());
		EXPECT_EQ(0x0800, rig.byte_count());
		EXPECT_EQ(c.length, rig.drive().command_length());
	}
}

TEST(AtapiHle, FailedCommandWithoutDataEndsWithErrAndASilentErrorRegister)
{
	atapi_rig rig;
	rig.packet(0x0800);
	// GET CONFIGURATION, which the command set refuses
	rig.send_packet({ 0x46 });
	EXPECT_EQ(3, rig.reason());
	EXPECT_EQ(1, rig.irq());
	EXPECT_EQ(ERR, rig.status() & (ERR | DRQ));
	EXPECT_EQ(0, rig.cs0_r(1));
}

TEST(AtapiHle, AtaCommandsAnATAPIDeviceAnswers)
{
	atapi_rig rig;
	// CHECK POWER MODE clears whatever was set before (DF, DSC, ERR)
	rig.drive().set_status(0x30 | ERR);
	rig.cs0_w(7, 0xe5);
	EXPECT_EQ(0x40, rig.status());
	EXPECT_EQ(0xff, rig.reason());

	// IDENTIFY DEVICE is refused, leaving the signature
	rig.cs0_w(6, 0xaf);
	rig.cs0_w(7, 0xec);
	EXPECT_EQ(1, rig.irq());
	EXPECT_EQ(0x01, rig.cs0_r(2));
	EXPECT_EQ(0x01, rig.cs0_r(3));
	EXPECT_EQ(0x14, rig.cs0_r(4));
	EXPECT_EQ(0xeb, rig.cs0_r(5));
	EXPECT_EQ(0x00, rig.cs0_r(6) & 0x0f);
	EXPECT_EQ(0x04, rig.cs0_r(1));
	EXPECT_TRUE(rig.status() & ERR);

	// IDENTIFY PACKET DEVICE: 512 bytes, then status
	rig.cs0_w(7, 0xa1);
	EXPECT_EQ(1, rig.drive().identifies);
	EXPECT_EQ(0x0200, rig.byte_count());
	EXPECT_EQ(2, rig.reason());
	EXPECT_EQ(0, rig.cs0_r(1));
	EXPECT_EQ(DRQ, rig.status() & (DRQ | ERR));
	auto words = rig.read_chunk(512);
	EXPECT_EQ(0x00, words[0]);
	EXPECT_EQ(0x85, words[1]);
	EXPECT_EQ(0x34, words[2]);
	EXPECT_EQ(0x12, words[3]);
	EXPECT_EQ(3, rig.reason());
	EXPECT_EQ(0, rig.byte_count());
	EXPECT_FALSE(rig.status() & DRQ);
}

TEST(AtapiHle, OverlapRequestIsReportedAndIgnored)
{
	atapi_rig rig;
	::testing::internal::CaptureStdout();
	rig.packet(0x0800, 0x02);
	rig.send_packet({ 0xf1, 0, 0, 0x08, 0x00 });
	std::string const out = ::testing::internal::GetCapturedStdout();
	EXPECT_EQ("ATAPI_FEATURES_FLAG_OVL not supported\n", out);
	EXPECT_EQ(2, rig.reason());
	EXPECT_EQ(0x0800, rig.byte_count());
}

TEST(AtapiHle, DmaFeatureRequestsDmaInsteadOfAnInterrupt)
{
	atapi_rig rig;
	rig.packet(0x0800, 0x01);
	rig.status();
	rig.send_packet({ 0xf1, 0, 0, 0x08, 0x00 });
	EXPECT_EQ(2, rig.reason());
	EXPECT_EQ(1, rig.m.device<atapi_lines_device>("lines").dmarq);
	EXPECT_EQ(0, rig.irq());
}

TEST(AtapiHle, WritesInADataInPhaseNeverWidenTheTransfer)
{
	// the host writes the chunk it was offered to read: nothing is left to
	// move, so the command ends instead of offering a chunk past the buffer
	for (u8 const width : { u8(0x81), u8(0x01) })
	{
		SCOPED_TRACE(width);
		atapi_rig rig;
		rig.cs0_w(1, width);
		rig.cs0_w(7, 0xef);
		rig.m.advance(attotime::from_msec(1));
		rig.status();
		rig.packet(0x0100);
		if (width == 0x01)
		{
			for (u8 const byte : std::vector<u8>{ 0xf1, 0, 0, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0 })
				rig.cs0_w(0, byte);
		}
		else
			rig.send_packet({ 0xf1, 0, 0, 0x01, 0x00 });
		ASSERT_EQ(2, rig.reason());
		ASSERT_EQ(0x0100, rig.byte_count());
		for (int i = 0; i < 0x100; i += (width == 0x01) ? 1 : 2)
			rig.cs0_w(0, 0x5a5a);
		EXPECT_GE(0xf800, rig.byte_count());
		EXPECT_EQ(3, rig.reason());
		EXPECT_FALSE(rig.status() & DRQ);
	}
}

TEST(AtapiHle, EightBitTransfersEndWithEitherReset)
{
	enum class reset_kind { power, srst, device_reset };
	for (reset_kind const kind : { reset_kind::power, reset_kind::srst, reset_kind::device_reset })
	{
		SCOPED_TRACE(int(kind));
		atapi_rig rig;
		rig.cs0_w(1, 0x01);
		rig.cs0_w(7, 0xef);
		rig.m.advance(attotime::from_msec(1));
		rig.status();
		// IDENTIFY PACKET DEVICE, a byte at a time
		rig.cs0_w(7, 0xa1);
		EXPECT_EQ(0x00, rig.cs0_r(0));
		EXPECT_EQ(0x85, rig.cs0_r(0));

		switch (kind)
		{
		case reset_kind::power:
			rig.m.reset();
			break;
		case reset_kind::srst:
			rig.bus().cs1_w(rig.m.machine().dummy_space(), 6, 0x04, 0xffff);
			rig.bus().cs1_w(rig.m.machine().dummy_space(), 6, 0x00, 0xffff);
			break;
		case reset_kind::device_reset:
			// a command waits for the end of the transfer
			for (int i = 2; i < 512; i++)
				rig.cs0_r(0);
			rig.cs0_w(7, 0x08);
			break;
		}
		rig.m.advance(attotime::from_msec(10));
		rig.status();

		// a word at a time again
		rig.cs0_w(7, 0xa1);
		ASSERT_EQ(2, rig.reason());
		EXPECT_EQ(0x8500, rig.cs0_r(0));
		EXPECT_EQ(0x1234, rig.cs0_r(0));
	}
}
