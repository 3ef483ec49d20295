// The IDT7200 FIFO: flags and their active-low lines at the half-full and
// full thresholds, overflow and underflow, pointer wrap and debugger reads.
#include "machine/7200fifo.h"

#include "emu_test_support.h"
#include "line_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using emu_test::mini_machine;
using machine_test::line_recorder_device;

namespace {

enum { EF_LINE, FF_LINE, HF_LINE };

class fifo_machine
{
public:
	fifo_machine()
		: m_machine([] (machine_config &config, device_t &) {
			auto &lines = static_cast<line_recorder_device &>(config.device_add("lines", machine_test::LINE_RECORDER_record, 0));
			auto &fifo = config.device_add<idt7200_device>("fifo", IDT7200, 0);
			fifo.ef_handler().set(lines, &line_recorder_device::line_w<EF_LINE>, "ef");
			fifo.ff_handler().set(lines, &line_recorder_device::line_w<FF_LINE>, "ff");
			fifo.hf_handler().set(lines, &line_recorder_device::line_w<HF_LINE>, "hf");
		})
	{
		m_machine.start();
		m_machine.enable_logging();
		m_machine.reset();
	}

	fifo7200_device &fifo() { return m_machine.device<fifo7200_device>("fifo"); }
	std::vector<std::pair<int, int>> &events() { return m_machine.device<line_recorder_device>("lines").events; }
	const std::vector<std::string> &log() const { return m_machine.log(); }
	mini_machine &machine() { return m_machine; }

	// a registered int by item name
	int item(const char *name)
	{
		for (const emu_test::saved_item &i : emu_test::saved_items(fifo()))
			if (i.item == name)
				return *static_cast<int *>(i.data);
		throw std::logic_error(name);
	}

private:
	mini_machine m_machine;
};

} // anonymous namespace

TEST(Idt7200, FlagsAndLinesThroughFillingAndDraining)
{
	fifo_machine m;
	EXPECT_EQ((std::vector<std::pair<int, int>>{ { EF_LINE, 0 }, { FF_LINE, 1 }, { HF_LINE, 1 } }), m.events()) << "reset drives EF, FF, HF in order";
	EXPECT_EQ(0, m.fifo().empty_line_r());

	struct step
	{
		const char *what;
		int writes;        // words written, counting on from the last
		int reads;         // words read after the writes
		std::vector<std::pair<int, int>> lines;   // the line changes these caused
		int empty_line;
	};
	const step steps[] = {
		{ "the first word clears EF", 1, 0, { { EF_LINE, 1 } }, 1 },
		{ "128 words are half, not more", 127, 0, { }, 1 },
		{ "the 129th drops HF", 1, 0, { { HF_LINE, 0 } }, 1 },
		{ "back to 128 raises HF", 0, 1, { { HF_LINE, 1 } }, 1 },
		{ "up to 255 drops HF again", 127, 0, { { HF_LINE, 0 } }, 1 },
		{ "the 256th drops FF", 1, 0, { { FF_LINE, 0 } }, 1 },
		{ "a read from full raises FF and keeps HF", 0, 1, { { FF_LINE, 1 } }, 1 },
		{ "down to 128 raises HF", 0, 127, { { HF_LINE, 1 } }, 1 },
		{ "the last read drops EF", 0, 128, { { EF_LINE, 0 } }, 0 },
	};
	u16 next_write = 0;
	u16 next_read = 0;
	for (const step &s : steps)
	{
		SCOPED_TRACE(s.what);
		m.events().clear();
		for (int i = 0; i < s.writes; ++i)
			m.fifo().fifo_write(next_write++ & 0x1ff);
		for (int i = 0; i < s.reads; ++i)
			ASSERT_EQ(next_read++ & 0x1ff, m.fifo().fifo_read());
		EXPECT_EQ(s.lines, m.events());
		EXPECT_EQ(s.empty_line, m.fifo().empty_line_r());
	}
	EXPECT_EQ(m.item("m_read_ptr"), m.item("m_write_ptr"));
	EXPECT_TRUE(m.log().empty());
}

TEST(Idt7200, OverflowUnderflowMaskAndWrap)
{
	fifo_machine m;
	for (int i = 0; i < 257; ++i)
		m.fifo().fifo_write(u16(i));
	EXPECT_EQ(std::vector<std::string>{ "[:fifo] IDT7200 :fifo fifo_write overflow!\n" }, m.machine().log());
	for (int i = 0; i < 256; ++i)
		ASSERT_EQ(u16(i) & 0x1ff, m.fifo().fifo_read()) << "the 257th word was dropped";

	EXPECT_EQ(0x1ff, m.fifo().fifo_read());
	address_space &space = m.machine().machine().dummy_space();
	EXPECT_EQ(0xff, m.fifo().data_byte_r(space, 0, 0xff));
	EXPECT_EQ(3u, m.log().size());
	EXPECT_EQ("[:fifo] IDT7200 :fifo fifo_read underflow!\n", m.log().back());

	m.fifo().fifo_write(0x3ff);
	m.fifo().data_byte_w(space, 0, 0x80, 0xff);
	{
		auto const suppressed = m.machine().machine().disable_side_effects();
		EXPECT_EQ(0x1ff, m.fifo().fifo_read());
		EXPECT_EQ(0x1ff, m.fifo().fifo_read()) << "a debugger read takes nothing";
	}
	EXPECT_EQ(0x1ff, m.fifo().fifo_read());
	EXPECT_EQ(0x80, m.fifo().data_byte_r(space, 0, 0xff));
	{
		auto const suppressed = m.machine().machine().disable_side_effects();
		EXPECT_EQ(0x1ff, m.fifo().fifo_read());
	}
	EXPECT_EQ(3u, m.log().size()) << "a suppressed underflow is silent";

	m.machine().reset();
	for (int i = 0; i < 300; ++i)
	{
		m.fifo().fifo_write(u16(i));
		ASSERT_EQ(u16(i) & 0x1ff, m.fifo().fifo_read());
	}
	EXPECT_EQ(44, m.item("m_write_ptr"));
	EXPECT_EQ(44, m.item("m_read_ptr"));
	EXPECT_EQ(0, m.fifo().empty_line_r());
}
