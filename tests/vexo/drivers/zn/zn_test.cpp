// The ZN base board: its board byte, security select, serial receive line,
// logging registers, configurations and the GPU replacement of the 2 MB board.
#include "zn_rig.h"

#include "osd_output_capture.h"

#include <gtest/gtest.h>

namespace {

using zn_test::rig_setup;
using zn_test::zn_rig;

TEST(ZnBoard, BoardByteFollowsTheRamSize)
{
	struct ram_case { const char *ram; u8 expected; };
	static constexpr ram_case s_cases[] = { { nullptr, 0x61 }, { "8M", 0x62 }, { "16M", 0x63 }, { "2M", 0x60 } };
	for (const ram_case &c : s_cases)
	{
		rig_setup setup;
		setup.ram = c.ram;
		zn_rig rig(setup);
		rig.start();
		EXPECT_EQ(c.expected, rig.program().read_byte(0x1fa10200)) << (c.ram ? c.ram : "4M");
	}
}

TEST(ZnBoard, SecuritySelectDrivesTheActiveLowSelects)
{
	zn_rig rig;
	rig.start();
	address_space &program = rig.program();
	EXPECT_EQ(0x00U, program.read_byte(0x1fa10300)) << "before any write";

	struct select_case { u8 data; s32 cat702_1, cat702_2, znmcu; };
	static constexpr select_case s_cases[] = {
		{ 0x00, 0, 0, 1 }, { 0x8c, 1, 1, 0 }, { 0x84, 1, 0, 1 }, { 0x73, 0, 0, 1 }, { 0x88, 0, 1, 1 }, { 0x0c, 1, 1, 1 } };
	for (const select_case &c : s_cases)
	{
		program.write_byte(0x1fa10300, c.data);
		EXPECT_EQ(c.cat702_1, rig.saved_int(rig.device("cat702_1"), "m_select")) << std::hex << int(c.data);
		EXPECT_EQ(c.cat702_2, rig.saved_int(rig.device("cat702_2"), "m_select")) << std::hex << int(c.data);
		EXPECT_EQ(c.znmcu, rig.saved_int(rig.device("znmcu"), "m_select")) << std::hex << int(c.data);
		EXPECT_EQ(c.data, program.read_byte(0x1fa10300)) << "undriven bits read back too";
	}
}

TEST(ZnBoard, ReceiveLineIsTheWiredAndOfTheThreeDataOutLines)
{
	zn_rig rig;
	rig.start();
	zn_test::zn_test_state &state = rig.state();
	device_t &sio0 = rig.device("maincpu:sio0");
	auto rxd = [&] { return rig.saved_int(sio0, "m_rxd"); };
	EXPECT_EQ(1, state.cat702_line(0));
	EXPECT_EQ(1, state.cat702_line(1));
	EXPECT_EQ(1, state.znmcu_line());

	struct line_case { int line; int level; s32 expected_rxd; };
	static constexpr line_case s_cases[] = {
		{ 0, 0, 0 }, { 0, 1, 1 }, { 1, 2, 1 }, { 2, 0, 0 }, { 1, 0, 0 }, { 2, 1, 0 }, { 1, 1, 1 } };
	for (const line_case &c : s_cases)
	{
		if (c.line == 0)
			state.cat702_dataout<0>(c.level);
		else if (c.line == 1)
			state.cat702_dataout<1>(c.level);
		else
			state.znmcu_dataout(c.level);
		EXPECT_EQ(c.expected_rxd, rxd()) << "line " << c.line << " level " << c.level;
	}
	EXPECT_EQ(1, state.cat702_line(1)) << "levels are stored as driven";
	state.cat702_dataout<1>(2);
	EXPECT_EQ(2, state.cat702_line(1));
}

TEST(ZnBoard, CoinAndUnknownRegistersOnlyLog)
{
	zn_rig rig;
	rig.start();
	address_space &program = rig.program();
	rig.log().clear();
	program.write_byte(0x1fa20000, 0x23);
	EXPECT_EQ(0, rig.logged("coin_w")) << "bits 0, 1 and 5 are quiet";
	program.write_byte(0x1fa20000, 0x24);
	EXPECT_EQ(1, rig.logged(": coin_w 00000024"));

	rig.log().clear();
	EXPECT_EQ(0xffffffffU, program.read_dword(0x1fb20000));
	EXPECT_EQ(1, rig.logged("unknown_r( 00000000, 0000ffff )"));
	EXPECT_EQ(1, rig.logged("unknown_r( 00000001, 0000ffff )"));
	EXPECT_EQ(2U, rig.log().size());

	rig.log().clear();
	(void)program.read_dword(0x1fa40000);
	program.write_dword(0x1fa30000, 1);
	EXPECT_TRUE(rig.log().empty()) << "quiet ranges";
}

TEST(ZnBoard, SystemWithoutTheGameBoardChipDoesNotStart)
{
	rig_setup setup;
	setup.gameboard = false;
	zn_rig rig(setup);
	osd_output_capture output;
	EXPECT_ANY_THROW(rig.start());
	EXPECT_NE(std::string::npos, output.text(OSD_OUTPUT_CHANNEL_ERROR).find("Required device ':cat702_2' not found\n"))
			<< output.text(OSD_OUTPUT_CHANNEL_ERROR);
}

TEST(ZnBoard, BaseConfigurations)
{
	struct config_case
	{
		void (zn_state::*base)(machine_config &);
		device_type cpu;
		u32 cpu_clock;
		device_type gpu;
		u32 vram_bytes;
	};
	const config_case s_cases[] = {
		{ &zn_state::zn_1mb_vram, CXD8530CQ, 118'540'808, CXD8561Q, 0x100000 },
		{ &zn_state::zn_2mb_vram, CXD8530CQ, 118'540'808, CXD8561Q, 0x200000 },
		{ &zn_state::zn2, CXD8661R, 100'000'000, CXD8654Q, 0x200000 } };
	for (const config_case &c : s_cases)
	{
		rig_setup setup;
		setup.base = c.base;
		zn_rig rig(setup);
		const emu_test::validation_result result = emu_test::validate(rig.config());
		EXPECT_EQ(0, result.errors) << result.report;
		EXPECT_EQ(c.cpu, rig.device("maincpu").type());
		EXPECT_EQ(c.cpu_clock, rig.device("maincpu").clock());
		EXPECT_EQ(c.gpu, rig.device("gpu").type());
		EXPECT_EQ(53'693'175U, rig.device("gpu").clock());
		EXPECT_EQ(33'868'800U, rig.device("spu").clock());
		rig.start();
		EXPECT_EQ(c.vram_bytes / 2, rig.device<psxgpu_device>("gpu").vram_words());
		EXPECT_EQ(0x400000U, rig.device<ram_device>("maincpu:ram").size());
	}
}

// After the replacement the CPU's GPU window and DMA channel 2 must reach the
// new GPU: one still bound to the removed device would touch freed memory.
TEST(ZnBoard, TwoMegabyteBoardRebindsTheCpuToTheNewGpu)
{
	zn_rig rig;
	int gpus = 0;
	for (device_t &device : device_iterator(rig.config().root_device()))
		gpus += (device.type() == CXD8561Q) ? 1 : 0;
	EXPECT_EQ(1, gpus);
	rig.start();
	psxgpu_device &gpu = rig.device<psxgpu_device>("gpu");
	EXPECT_EQ(&gpu, &rig.state().gpu()) << "the finder reaches the new device";
	address_space &program = rig.program();

	// a fill through the GP0 port of the CPU's window
	program.write_dword(0x1f801810, 0x020000ff);
	program.write_dword(0x1f801810, 0x00000000);
	program.write_dword(0x1f801810, 0x00010010);
	EXPECT_EQ(0x001fU, gpu.vram_row(0)[0]);

	// the same fill one row down, from RAM over DMA channel 2
	const u32 words[] = { 0x02ff0000, 0x00010000, 0x00010010 };
	for (u32 i = 0; i < 3; ++i)
		program.write_dword(0x1000 + 4 * i, words[i]);
	program.write_dword(0x1f8010f0, 0x00000800);
	program.write_dword(0x1f8010a0, 0x1000);
	program.write_dword(0x1f8010a4, 0x00010003);
	program.write_dword(0x1f8010a8, 0x01000201);
	rig.advance(attotime::from_usec(100));
	EXPECT_EQ(0x7c00U, gpu.vram_row(1)[0]);
}

} // anonymous namespace
