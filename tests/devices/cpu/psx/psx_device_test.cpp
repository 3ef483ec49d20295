// The CPU device as a machine configuration places it: the six variants,
// the subdevices and their wiring, the internal map, the debugger's
// delayed-load text, the save items and a state saved mid-program.
#include "psx_zn_test_support.h"

#include "memory/addrmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using psx_test::zn1_machine;
using psx_test::zn1_setup;

struct variant { device_type type; const char *shortname; const char *fullname; };
const variant variants[] = {
	{ CXD8530AQ, "cxd8530aq", "Sony CXD8530AQ" },
	{ CXD8530BQ, "cxd8530bq", "Sony CXD8530BQ" },
	{ CXD8530CQ, "cxd8530cq", "Sony CXD8530CQ" },
	{ CXD8661R, "cxd8661r", "Sony CXD8661R" },
	{ CXD8606BQ, "cxd8606bq", "Sony CXD8606BQ" },
	{ CXD8606CQ, "cxd8606cq", "Sony CXD8606CQ" },
};

// what a variant shows of itself besides its names
std::vector<std::string> shape_of(psxcpu_device &cpu)
{
	// Subdevices are put in first, and the test below relies on that when it takes the leading
	// entries as the subdevice list.
	std::vector<std::string> shape;
	for (device_t &sub : cpu.subdevices())
		shape.push_back(std::string("sub ") + sub.basetag() + " " + sub.shortname());
	for (const auto &entry : cpu.state_entries())
		shape.push_back("state " + std::to_string(entry->index()) + " " + entry->symbol());
	// A map built afresh from the device's own description, so ranges and handler names are
	// compared without any access to the bus.
	address_map map(cpu, AS_PROGRAM);
	for (const address_map_entry &entry : map.entries())
		shape.push_back(util::string_format("map %08x-%08x %s %s", entry.m_start, entry.m_end,
				entry.m_read.m_name ? entry.m_read.m_name : "-", entry.m_write.m_name ? entry.m_write.m_name : "-"));
	for (const emu_test::saved_item &item : emu_test::saved_items(cpu))
		shape.push_back("save " + item.item);
	return shape;
}

TEST(PsxDevice, TheSixVariantsDifferOnlyInTheirNames)
{
	std::vector<std::string> first;
	for (const variant &v : variants)
	{
		zn1_setup setup;
		setup.cpu_type = &v.type;
		zn1_machine m(setup);
		EXPECT_STREQ(v.shortname, m.cpu().shortname());
		EXPECT_STREQ(v.fullname, m.cpu().name());
		const std::vector<std::string> shape = shape_of(m.cpu());
		// The first variant becomes the reference and the others are compared with it, entry by
		// entry and in order.
		if (first.empty())
			first = shape;
		else
			EXPECT_EQ(first, shape) << v.shortname;
	}
	const std::vector<std::string> subdevices(first.begin(), first.begin() + 7);
	const std::vector<std::string> expected = {
		"sub irq psxirq", "sub dma psxdma", "sub mdec psxmdec", "sub rcnt psxrcnt", "sub sio0 psxsio0", "sub sio1 psxsio1", "sub ram ram" };
	EXPECT_EQ(expected, subdevices);
}

TEST(PsxDevice, PeripheralsAreWiredToTheController)
{
	zn1_machine m;
	psxirq_device &irq = *m.cpu().subdevice<psxirq_device>("irq");
	address_space &space = m.program();
	// counter 0 at its target raises input 4; DMA 6 completion raises input 3
	space.write_dword(0x1f801104, 0x0058);
	// A target of 10 is reached well within the 100 microseconds that pass below.
	space.write_dword(0x1f801108, 10);
	space.write_dword(0x1f801100, 0);
	// Bit 22 enables the interrupt of channel 6 and bit 23 the controller's interrupt as a whole;
	// the next write turns channel 6 itself on with bit 27.
	space.write_dword(0x1f8010f4, 0x00c00000);
	space.write_dword(0x1f8010f0, 0x08000000);
	// Channel 6 builds a linked list downwards from this address, two entries long. The entry at
	// 0x100 points to the word before it, which is the 0x0fc checked below.
	space.write_dword(0x1f8010e0, 0x100);
	space.write_dword(0x1f8010e4, 2);
	space.write_dword(0x1f8010e8, 0x11000002);
	m.mini().advance(attotime::from_usec(100));
	// Inputs 3 and 4 are bits 0x08 and 0x10, so 0x18 shows that both requests arrived. The mask
	// register plays no part yet: requests are latched without it.
	EXPECT_EQ(0x00000018U, irq.read(space, 0) & 0x18);
	EXPECT_EQ(0x0fcU, m.ram_word(0x100)) << "the DMA reaches the RAM device";

	// the controller's output is the CPU's interrupt line 0
	auto cause_ip2 = [&m] () { return m.cpu().state_int(psxcpu_device::PSXCPU_CP0R0 + psxcpu_device::CP0_CAUSE) & 0x400; };
	// Input 4 is already latched, so unmasking it is enough to raise the output. A short time then
	// passes for the change of the line to reach the CPU.
	space.write_dword(0x1f801074, 0x10);
	m.mini().advance(attotime::from_nsec(100));
	EXPECT_EQ(0x400U, cause_ip2());
	space.write_dword(0x1f801074, 0);
	// Writing zeros acknowledges the latched requests, so the line has no reason left to stay up.
	space.write_dword(0x1f801070, 0);
	m.mini().advance(attotime::from_nsec(100));
	EXPECT_EQ(0U, cause_ip2());
}

TEST(PsxDevice, InternalMapWindows)
{
	zn1_setup setup;
	// With logging on, the comparison of the log's size below can notice a message.
	setup.logging = true;
	zn1_machine m(setup);
	address_space &space = m.program();

	EXPECT_EQ(0U, space.read_byte(0x1f801800)) << "nothing bound to the CD callbacks";
	space.write_byte(0x1f801800, 0x55);
	EXPECT_EQ(0U, space.read_byte(0x1f801800));

	// These three registers simply hold what was last written to them.
	for (offs_t address : { 0x1f801004U, 0x1f802020U, 0x1f802030U })
	{
		space.write_dword(address, 0xfeedf00d);
		EXPECT_EQ(0xfeedf00dU, space.read_dword(address)) << std::hex << address;
	}

	// Taken just before the write, because the accesses above may have logged something of their
	// own.
	const size_t before = m.mini().log().size();
	space.write_dword(0x1f802040, 1);
	EXPECT_EQ(before, m.mini().log().size()) << "a quiet write";

	// the GPU's window reaches the GPU through the 32-bit callbacks: the
	// display turned on and off shows in status bit 23
	EXPECT_EQ(0x00800000U, space.read_dword(0x1f801814) & 0x00800000);
	// Command 3 turns the display on with 0 and off with 1, while status bit 23 is set when it is
	// off. The bit is read before the first command, so its fall and its return are both seen.
	space.write_dword(0x1f801814, 0x03000000);
	EXPECT_EQ(0U, space.read_dword(0x1f801814) & 0x00800000);
	space.write_dword(0x1f801814, 0x03000001);
	EXPECT_EQ(0x00800000U, space.read_dword(0x1f801814) & 0x00800000);

	// the I/O windows are not mirrored into the cached segment
	space.write_dword(0x1f801074, 0x1);
	// The same physical address through the cached segment. If it reached the controller, the mask
	// would read back as 0x7fd and not as 1.
	space.write_dword(0x9f801074, 0x7fd);
	EXPECT_EQ(0x1U, space.read_dword(0x1f801074));
}

TEST(PsxDevice, DelayedLoadRegisterText)
{
	zn1_machine m;
	struct row { u32 reg; const char *text; };
	// The number is shown in hexadecimal before the name: 32 is "20" and stands for a delayed
	// branch to pc, and 40 is "28", which has no name.
	for (const row &r : { row{ 2, "02 v0 " }, row{ 0, "00    " }, row{ 32, "20 pc " }, row{ 40, "28 ---" } })
	{
		m.cpu().set_state_int(psxcpu_device::PSXCPU_DELAYR, r.reg);
		// the entry's format pads the text to eight characters
		EXPECT_EQ(std::string(r.text) + "  ", m.cpu().state_string(psxcpu_device::PSXCPU_DELAYR)) << r.reg;
	}
}

TEST(PsxDevice, PeripheralSaveItemsInOrder)
{
	zn1_machine m;
	struct row { const char *tag; std::vector<std::string> items; };
	// Names and order are both fixed here. The three root counters save their four fields one
	// counter after another, which is why the same four names come three times.
	const row rows[] = {
		{ "irq", { "n_irqdata", "n_irqmask" } },
		{ "mdec", { "n_0_command", "n_0_address", "n_0_size", "n_1_command", "n_1_status", "p_n_quantize_y", "p_n_quantize_uv", "p_n_cos",
				"p_n_unpacked", "p_n_output", "n_decoded", "n_offset" } },
		{ "dma", { "dma->n_base", "dma->n_blockcontrol", "dma->n_channelcontrol", "dma->n_ticks", "dma->b_running", "m_dpcp", "m_dicr" } },
		{ "rcnt", { "root_counter[ n ].n_count", "root_counter[ n ].n_mode", "root_counter[ n ].n_target", "root_counter[ n ].n_start",
				"root_counter[ n ].n_count", "root_counter[ n ].n_mode", "root_counter[ n ].n_target", "root_counter[ n ].n_start",
				"root_counter[ n ].n_count", "root_counter[ n ].n_mode", "root_counter[ n ].n_target", "root_counter[ n ].n_start" } },
		{ "sio0", { "m_status", "m_mode", "m_control", "m_baud", "m_rxd", "m_rx_data", "m_tx_data", "m_rx_shift", "m_tx_shift", "m_rx_bits", "m_tx_bits" } },
	};
	for (const row &r : rows)
	{
		std::vector<std::string> items;
		// the device's own items, before those every device saves
		for (const emu_test::saved_item &item : emu_test::saved_items(*m.cpu().subdevice(r.tag)))
		{
			// The first item common to every device marks the end of the device's own, so the
			// comparison does not depend on what the base class saves.
			if (item.item == "m_clock")
				break;
			items.push_back(item.item);
		}
		EXPECT_EQ(r.items, items) << r.tag;
	}
	for (const emu_test::saved_item &item : emu_test::saved_items(*m.cpu().subdevice("rcnt")))
	{
		if (item.item == "root_counter[ n ].n_start")
		{
			// The start value is saved in its full eight bytes.
			EXPECT_EQ(8U, item.size);
		}
	}
	for (const emu_test::saved_item &item : emu_test::saved_items(*m.cpu().subdevice("dma")))
	{
		if (item.item.rfind("dma->", 0) == 0)
		{
			// Each of these fields is saved as seven blocks, one per DMA channel.
			EXPECT_EQ(7U, item.blockcount) << item.item;
		}
	}
}

// A program in RAM counts in s0 while counter 2 and DMA 6 wait on their
// timers; the state is saved there, run on, loaded and run on again.
TEST(PsxDevice, AStateLoadedMidProgramRestoresEverything)
{
	zn1_machine m;
	address_space &space = m.program();
	// The branch offset is -2 words, counted from the delay slot at 0x80010008, and so leads back
	// to 0x80010000. The sum in s0 grows by one per round and tells how far the program has come.
	const u32 program[] = {
		0x26100001, // loop: addiu s0,s0,1
		0x1000fffe, //       b loop
		0x00000000, //       nop
	};
	for (u32 k = 0; k < 3; k++)
		space.write_dword(0x80010000 + 4 * k, program[k]);
	m.cpu().set_state_int(psxcpu_device::PSXCPU_PC, 0x80010000);
	space.write_dword(0x1f801124, 0x0058);
	// Long enough for the counter to be still waiting when the state is saved after 20
	// microseconds, yet due within the 5 milliseconds that follow the load.
	space.write_dword(0x1f801128, 50000);
	space.write_dword(0x1f801120, 0);
	space.write_dword(0x1f8010f0, 0x08000000);
	space.write_dword(0x1f8010e0, 0x200);
	space.write_dword(0x1f8010e4, 4);
	space.write_dword(0x1f8010e8, 0x11000002);
	m.mini().advance(attotime::from_usec(20));

	save_manager &save = m.machine().save();
	// The buffer has to be sized from the save manager before it is written.
	std::vector<u8> state(save.state_size());
	ASSERT_EQ(STATERR_NONE, save.write_buffer(state.data(), state.size()));
	const u64 s0 = m.cpu().state_int(psxcpu_device::PSXCPU_R0 + 16);
	const u32 pc = u32(m.cpu().state_int(psxcpu_device::PSXCPU_PC));
	EXPECT_NE(0U, s0);

	// Running on lets the program and both timers go past the saved point. The writes after it
	// change the RAM configuration and the counter's mode, so the load has real differences to
	// undo.
	m.mini().advance(attotime::from_msec(5));
	space.write_dword(0x1f801060, 0);    // RAM away
	space.write_dword(0x1f801124, 0x0001);
	ASSERT_EQ(STATERR_NONE, save.read_buffer(state.data(), state.size()));
	EXPECT_EQ(s0, m.cpu().state_int(psxcpu_device::PSXCPU_R0 + 16));
	EXPECT_EQ(pc, u32(m.cpu().state_int(psxcpu_device::PSXCPU_PC)));
	EXPECT_EQ(0x0058U, space.read_dword(0x1f801124));
	// Bit 24 was cleared when the transfer finished during those 5 milliseconds; seeing it set
	// shows that the load brought the unfinished transfer back.
	EXPECT_EQ(0x11000002U, space.read_dword(0x1f8010e8)) << "the channel is waiting again";
	// The RAM configuration was changed before the load, so this read works only if the mapping is
	// made again from the restored register as well as the memory's contents.
	EXPECT_EQ(program[0], space.read_dword(0x80010000)) << "the RAM window is rebuilt";

	// the program runs on from the loaded state, and both timers fire again
	m.mini().advance(attotime::from_msec(5));
	EXPECT_GT(m.cpu().state_int(psxcpu_device::PSXCPU_R0 + 16), s0);
	// Completion clears the start bit, so the restored channel must have had its timer set going
	// again and not just its registers filled in.
	EXPECT_EQ(0U, space.read_dword(0x1f8010e8) & 0x01000000) << "DMA 6 completed after the load";
	// The request latch is saved too, so a request from the run before the load is replaced, and
	// bit 6 here comes from a new expiry.
	EXPECT_EQ(0x40U, m.cpu().subdevice<psxirq_device>("irq")->read(space, 0) & 0x40) << "counter 2 expired after the load";
}

} // anonymous namespace
