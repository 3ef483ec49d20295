// The generic latches between two toy CPUs on the real scheduler: words land
// at the writer's time, the pending line follows the unread flag, overruns
// are logged.
#include "machine/gen_latch.h"

#include "emu_test_support.h"
#include "line_recorder.h"
#include "toy_cpu.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using emu_test::mini_machine;
using emu_test::toy_cpu_device;
using emu_test::TOY_CPU;

namespace {

using machine_test::line_recorder_device;

// Picks the device type that belongs to the latch class, so one machine template serves both
// widths. A class other than the 8-bit one gets the 16-bit type.
template <class Latch>
device_type latch_type()
{
	if constexpr (std::is_same_v<Latch, generic_latch_8_device>)
		return GENERIC_LATCH_8;
	else
		return GENERIC_LATCH_16;
}

template <class Latch>
class latch_machine
{
public:
	explicit latch_machine(bool separate_ack = false)
		: m_machine([separate_ack] (machine_config &config, device_t &) {
			// At 1 MHz a cycle lasts 1 us, so cycles_run in the hooks can be read as microseconds.
			config.device_add("writer", TOY_CPU, 1'000'000);
			config.device_add("reader", TOY_CPU, 1'000'000);
			auto &sink = static_cast<line_recorder_device &>(config.device_add("sink", machine_test::LINE_RECORDER_record, 0));
			auto &latch = static_cast<Latch &>(config.device_add("latch", latch_type<Latch>(), 0));
			latch.set_separate_acknowledge(separate_ack);
			latch.data_pending_callback().set(sink, &line_recorder_device::line_w<0>, "line_recorder_device::line_w");
		})
	{
		m_machine.start();
		// Unlike in a machine that logs from the start, messages from the start itself are not
		// collected here.
		m_machine.enable_logging();
	}

	Latch &latch() { return m_machine.device<Latch>("latch"); }
	toy_cpu_device &cpu(const char *tag) { return m_machine.device<toy_cpu_device>(tag); }
	std::vector<int> levels() { return m_machine.device<line_recorder_device>("sink").levels(0); }
	mini_machine &machine() { return m_machine; }
	// A write lands through the scheduler and not inside the call, so tests that write from
	// outside a CPU let a little time pass before they look at the flag or the line.
	void settle() { m_machine.advance(attotime::from_usec(1)); }

private:
	mini_machine m_machine;
};


} // anonymous namespace

TEST(GenLatch, ReaderRunningBehindTheWriterSeesTheOldWordUntilTheWriteTime)
{
	latch_machine<generic_latch_8_device> m;
	m.settle();
	ASSERT_EQ(std::vector<int>{ 0 }, m.levels()) << "the line is driven 0 once after start";

	int written = 0;
	std::vector<std::pair<u64, int>> seen;
	// The writer can have executed its cycle 10 before the reader gets to cycle 5, and the word
	// must still be absent there. The counter keeps the write to one, even if the hook meets cycle
	// 10 again.
	m.cpu("writer").on_instruction = [&] (toy_cpu_device &self) {
		if (self.cycles_run == 10 && !written++)
			m.latch().write(0x5a);
	};
	m.cpu("reader").on_instruction = [&] (toy_cpu_device &self) {
		// The flag is tested before the word is read, because the read clears it. It is packed in
		// as 0x100, so 0x15a means word 0x5a with the flag set.
		if (self.cycles_run == 5 || self.cycles_run == 30)
			seen.emplace_back(self.cycles_run, m.latch().pending_r() ? int(m.latch().read()) | 0x100 : int(m.latch().read()));
	};
	m.machine().advance(attotime::from_usec(50));
	// at 5 us the word is neither there nor pending; at 30 us it is both
	std::vector<std::pair<u64, int>> const expected{ { 5, 0x00 }, { 30, 0x15a } };
	EXPECT_EQ(expected, seen);
	// The line rises with the write at 10 us and falls with the read at 30 us. The early read at 5
	// us found nothing pending and drives nothing.
	EXPECT_EQ((std::vector<int>{ 0, 1, 0 }), m.levels());
}

TEST(GenLatch, OverrunsLogOnceWithOneRisingEdge)
{
	struct overrun
	{
		u32 first;
		u32 second;
		const char *expected_log;
	};
	{
		// The same word twice is no overrun worth a message, hence the null log in the second row.
		const overrun cases[] = {
			{ 0x12, 0x34, "[:latch] Warning: latch written before being read. Previous: 12, new: 34\n" },
			{ 0x12, 0x12, nullptr },
		};
		for (const overrun &c : cases)
		{
			latch_machine<generic_latch_8_device> m;
			m.settle();
			m.latch().write(u8(c.first));
			// Both writes are made before time moves on, so the second one lands on an unread
			// word. The line is high already and does not rise again.
			m.latch().write(u8(c.second));
			m.settle();
			EXPECT_EQ((std::vector<int>{ 0, 1 }), m.levels());
			EXPECT_EQ(c.second, m.latch().read());
			std::vector<std::string> const expected = c.expected_log ? std::vector<std::string>{ c.expected_log } : std::vector<std::string>{};
			EXPECT_EQ(expected, m.machine().log());
		}
	}
	latch_machine<generic_latch_16_device> m;
	m.settle();
	m.latch().write(0x1234);
	m.latch().write(0x00ab);
	m.settle();
	EXPECT_EQ(std::vector<std::string>{ "[:latch] Warning: latch written before being read. Previous: 1234, new: ab\n" }, m.machine().log());
	EXPECT_EQ(0x00ab, m.latch().read());
	EXPECT_EQ((std::vector<int>{ 0, 1, 0 }), m.levels());
}

TEST(GenLatch, AcknowledgeSuppressionPresetAndReset)
{
	{
		latch_machine<generic_latch_8_device> m(true);
		m.settle();
		m.latch().write(0x77);
		m.settle();
		EXPECT_EQ(0x77, m.latch().read());
		EXPECT_EQ(1, m.latch().pending_r()) << "separate acknowledge: a read leaves the flag";
		address_space &space = m.machine().machine().dummy_space();
		{
			// The guard works until the end of this block, which is why the block is there: the
			// same call after it has its effect.
			auto const suppressed = m.machine().machine().disable_side_effects();
			EXPECT_EQ(u8(space.unmap()), m.latch().acknowledge_r(space));
			EXPECT_EQ(1, m.latch().pending_r());
		}
		EXPECT_EQ(u8(space.unmap()), m.latch().acknowledge_r(space));
		EXPECT_EQ(0, m.latch().pending_r());
		m.latch().write(0x78);
		m.settle();
		m.latch().acknowledge_w(0);
		// Start, write, acknowledging read, write, acknowledging write: the plain read of 0x77
		// left no entry.
		EXPECT_EQ((std::vector<int>{ 0, 1, 0, 1, 0 }), m.levels());
	}
	{
		latch_machine<generic_latch_8_device> m;
		m.settle();
		m.latch().write(0x42);
		m.settle();
		{
			auto const suppressed = m.machine().machine().disable_side_effects();
			EXPECT_EQ(0x42, m.latch().read());
		}
		EXPECT_EQ(1, m.latch().pending_r()) << "a debugger read clears nothing";
		// The presets and the clear act at once, with no settling, and do not raise the line: the
		// level list further down has no entry for them.
		m.latch().preset(1);
		EXPECT_EQ(0xff, m.latch().read());
		m.latch().preset_w(0x10);
		EXPECT_EQ(0x10, m.latch().read());
		m.latch().clear(1);
		EXPECT_EQ(0x00, m.latch().read());

		// a reset while pending drops the line with the flag and keeps the word
		m.latch().write(0x99);
		m.settle();
		m.machine().reset();
		EXPECT_EQ(0, m.latch().pending_r());
		EXPECT_EQ(0x99, m.latch().read());
		// The entries are the start, 0x42 landing, the read after the preset, 0x99 landing and the
		// reset.
		EXPECT_EQ((std::vector<int>{ 0, 1, 0, 1, 0 }), m.levels());
		m.machine().reset();
		EXPECT_EQ(5u, m.levels().size()) << "a reset while idle drives nothing";
	}
	latch_machine<generic_latch_16_device> m;
	m.latch().preset(1);
	EXPECT_EQ(0xffff, m.latch().read());
	EXPECT_EQ(0, m.latch().pending_r());
}

TEST(GenLatch, WritesAtOneTimeLandInOrderAndStateItems)
{
	latch_machine<generic_latch_16_device> m;
	m.settle();
	for (u16 word : { 0x0001, 0x0002, 0xbeef })
		m.latch().write(word);
	m.settle();
	EXPECT_EQ(0xbeef, m.latch().read());
	// Three words make two overruns: 2 over 1 and beef over 2.
	EXPECT_EQ(2u, m.machine().log().size());

	std::vector<std::pair<std::string, u32>> items;
	for (const emu_test::saved_item &item : emu_test::saved_items(m.latch()))
		if (item.item.starts_with("m_latch"))
			items.emplace_back(item.item, item.size);
	// The flag is saved as one byte and the word as two. Items whose names begin otherwise were
	// filtered out above.
	std::vector<std::pair<std::string, u32>> const expected{ { "m_latch_written", 1 }, { "m_latched_value", 2 } };
	EXPECT_EQ(expected, items);
}
