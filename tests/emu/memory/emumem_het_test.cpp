// Passthrough handlers and taps: what a tap sees and changes, the order of
// stacked taps, removal of a group from a chain, a tap whose function
// removes its own group, and the reference audit.
#include "memory_test_support.h"

#include "memory/emumem_hem.h"
#include "memory/emumem_het.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using emu_test::mini_machine;

using memory_test::LE;
using read_handler = handler_entry_read<2, 0, LE>;
using write_handler = handler_entry_write<2, 0, LE>;
using read_tap = handler_entry_read_tap<2, 0, LE>;
using write_tap = handler_entry_write_tap<2, 0, LE>;
using read_passthrough = handler_entry_read_passthrough<2, 0, LE>;
using write_passthrough = handler_entry_write_passthrough<2, 0, LE>;

// One table slot over RAM at [0x1000, 0x1fff], holding one reference to
// whatever it holds, as the dispatch tables do.
class tap_rig
{
public:
	tap_rig()
		: m(memory_test::machine_of(memory_test::program(32, 0)))
	{
		m.machine().memory().allocate(memory_test::cpu(m));
		m_space = &memory_test::space_of(m);
		for (u32 i = 0; i < memory.size(); ++i)
			memory[i] = 0x100 + i;
		ram_r = new handler_entry_read_memory<2, 0, LE>(m_space);
		ram_w = new handler_entry_write_memory<2, 0, LE>(m_space);
		ram_r->set_base(memory.data());
		ram_w->set_base(memory.data());
		ram_r->set_address_info(0x1000, 0xfff);
		ram_w->set_address_info(0x1000, 0xfff);
		slot_r = ram_r;
		slot_w = ram_w;
		// the slots' references; the rig keeps the ones it was made with
		ram_r->ref();
		ram_w->ref();
	}

	~tap_rig()
	{
		slot_r->unref();
		slot_w->unref();
		ram_r->unref();
		ram_w->unref();
	}

	address_space &space() { return *m_space; }

	// a tap group that outlives the taps the slots still hold at the end, as
	// a space's groups outlive its tables
	memory_passthrough_handler &group()
	{
		m_groups.push_back(std::make_unique<memory_passthrough_handler>(*m_space));
		return *m_groups.back();
	}

	// a tap over the slot, as a tap installer and the slot's patch make it
	void tap_read(memory_passthrough_handler &mph, std::string name, memory_tap_function<u32> tap)
	{
		auto *const prototype = new read_tap(m_space, mph, std::move(name), std::move(tap));
		read_handler *const instance = prototype->instantiate(slot_r);
		slot_r->unref();
		slot_r = instance;
		prototype->unref();
	}

	void tap_write(memory_passthrough_handler &mph, std::string name, memory_tap_function<u32> tap)
	{
		auto *const prototype = new write_tap(m_space, mph, std::move(name), std::move(tap));
		write_handler *const instance = prototype->instantiate(slot_w);
		slot_w->unref();
		slot_w = instance;
		prototype->unref();
	}

	// what the tables do for a group's removal, slot by slot
	void remove(memory_passthrough_handler &mph)
	{
		const std::unordered_set<handler_entry *> &handlers = mph.handlers();
		detach_slot<read_passthrough>(slot_r, handlers);
		detach_slot<write_passthrough>(slot_w, handlers);
	}

	template <typename Passthrough, typename Handler>
	static void detach_slot(Handler *&slot, const std::unordered_set<handler_entry *> &handlers)
	{
		if (!slot->is_passthrough())
			return;
		auto *const passthrough = static_cast<Passthrough *>(slot);
		if (!handlers.contains(passthrough))
		{
			passthrough->detach(handlers);
			return;
		}
		slot = passthrough->get_subhandler();
		slot->ref();
		passthrough->unref();
	}

	// the audit of a space: the slots and the rig's own references
	void audit() const
	{
		handler_entry::reflist refs;
		refs.add(slot_r);
		refs.add(slot_w);
		refs.add(ram_r);
		refs.add(ram_w);
		refs.propagate();
		refs.check();
	}

	mini_machine m;
	std::vector<u32> memory = std::vector<u32>(0x400);
	handler_entry_read_memory<2, 0, LE> *ram_r;
	handler_entry_write_memory<2, 0, LE> *ram_w;
	read_handler *slot_r;
	write_handler *slot_w;

private:
	address_space *m_space;
	std::vector<std::unique_ptr<memory_passthrough_handler> > m_groups;
};

TEST(MemoryLeafTap, ReadTapSeesAndChangesTheValue)
{
	tap_rig rig;
	memory_passthrough_handler &mph = rig.group();
	std::vector<std::string> seen;
	rig.tap_read(mph, "t", [&] (offs_t offset, u32 &data, u32 mask)
	{
		seen.push_back(util::string_format("%x %x %x", offset, data, mask));
		data += 1;
	});

	EXPECT_EQ(0x107U, rig.slot_r->read(0x1018, 0xffff));
	EXPECT_EQ(0x107U, rig.slot_r->read(0x3018, 0xffffffff));
	EXPECT_EQ((std::vector<std::string>{ "1018 106 ffff", "3018 106 ffffffff" }), seen);
	EXPECT_EQ(0x106U, rig.memory[6]);

	EXPECT_EQ(handler_entry::FLAG_PASSTHROUGH, rig.slot_r->flags());
	EXPECT_EQ("(t) memory@1000", rig.slot_r->name());
	EXPECT_EQ(rig.ram_r, static_cast<read_passthrough *>(rig.slot_r)->get_subhandler());
	// the prototype is gone; only the instance is in the group
	EXPECT_EQ((std::unordered_set<handler_entry *>{ rig.slot_r }), mph.handlers());
	EXPECT_EQ(2U, rig.ram_r->get_refcount());
	rig.audit();
}

TEST(MemoryLeafTap, WriteTapChangesTheDataBeforeItIsStored)
{
	tap_rig rig;
	memory_passthrough_handler &mph = rig.group();
	rig.tap_write(mph, "clear", [] (offs_t, u32 &data, u32) { data = 0; });
	EXPECT_EQ("(clear) memory@1000", rig.slot_w->name());
	rig.slot_w->write(0x1010, 0x12345678, 0xffffffff);
	EXPECT_EQ(0U, rig.memory[4]);
	rig.slot_w->write(0x1014, 0x12345678, 0x0000ff00);
	EXPECT_EQ(0x005U, rig.memory[5]);
	rig.audit();
}

TEST(MemoryLeafTap, StackedTapsRunInsideOut)
{
	tap_rig rig;
	memory_passthrough_handler &older = rig.group(), &newer = rig.group();
	std::vector<std::string> order;
	rig.tap_read(older, "old", [&] (offs_t, u32 &data, u32) { order.push_back(util::string_format("old r %x", data)); data += 0x10; });
	rig.tap_write(older, "old", [&] (offs_t, u32 &data, u32) { order.push_back(util::string_format("old w %x", data)); data += 0x10; });
	rig.tap_read(newer, "new", [&] (offs_t, u32 &data, u32) { order.push_back(util::string_format("new r %x", data)); data *= 2; });
	rig.tap_write(newer, "new", [&] (offs_t, u32 &data, u32) { order.push_back(util::string_format("new w %x", data)); data *= 2; });
	EXPECT_EQ("(new) (old) memory@1000", rig.slot_r->name());

	// reads: the older tap sees the memory first, the newer one what it left
	EXPECT_EQ((0x100U + 0x10) * 2, rig.slot_r->read(0x1000, 0xffffffff));
	// writes: the newer tap sees the data first
	rig.slot_w->write(0x1004, 1, 0xffffffff);
	EXPECT_EQ(0x12U, rig.memory[1]);
	EXPECT_EQ((std::vector<std::string>{ "old r 100", "new r 110", "new w 1", "old w 2" }), order);
	rig.audit();
}

TEST(MemoryLeafTap, RemovingOneOfTwoStackedTapsKeepsTheOther)
{
	for (bool inner : { true, false })
	{
		SCOPED_TRACE(inner ? "inner removed" : "outer removed");
		tap_rig rig;
		memory_passthrough_handler first(rig.space()), second(rig.space());
		rig.tap_read(first, "a", [] (offs_t, u32 &data, u32) { data |= 0x10000; });
		rig.tap_write(first, "a", [] (offs_t, u32 &data, u32) { data |= 0x10000; });
		rig.tap_read(second, "b", [] (offs_t, u32 &data, u32) { data |= 0x20000; });
		rig.tap_write(second, "b", [] (offs_t, u32 &data, u32) { data |= 0x20000; });
		EXPECT_EQ(0x30100U, rig.slot_r->read(0x1000, 0xffffffff));

		rig.remove(inner ? first : second);
		EXPECT_TRUE((inner ? first : second).handlers().empty());
		EXPECT_EQ(2U, (inner ? second : first).handlers().size());
		EXPECT_EQ(inner ? "(b) memory@1000" : "(a) memory@1000", rig.slot_r->name());
		EXPECT_EQ(inner ? "(b) memory@1000" : "(a) memory@1000", rig.slot_w->name());
		EXPECT_EQ(inner ? 0x20100U : 0x10100U, rig.slot_r->read(0x1000, 0xffffffff));
		rig.slot_w->write(0x1000, 0, 0xffffffff);
		EXPECT_EQ(inner ? 0x20000U : 0x10000U, rig.memory[0]);
		rig.audit();

		rig.remove(inner ? second : first);
		EXPECT_EQ(rig.ram_r, rig.slot_r);
		EXPECT_EQ(rig.ram_w, rig.slot_w);
		EXPECT_EQ(2U, rig.ram_r->get_refcount());
		rig.audit();
	}
}

TEST(MemoryLeafTap, GroupTappedTwiceInARowIsRemovedWhole)
{
	tap_rig rig;
	memory_passthrough_handler &outer = rig.group(), &twice = rig.group();
	rig.tap_read(twice, "x", [] (offs_t, u32 &data, u32) { data += 1; });
	rig.tap_read(twice, "y", [] (offs_t, u32 &data, u32) { data += 1; });
	rig.tap_read(outer, "o", [] (offs_t, u32 &data, u32) { data += 0x1000; });
	EXPECT_EQ("(o) (y) (x) memory@1000", rig.slot_r->name());
	rig.remove(twice);
	EXPECT_EQ("(o) memory@1000", rig.slot_r->name());
	EXPECT_TRUE(twice.handlers().empty());
	EXPECT_EQ(0x1100U, rig.slot_r->read(0x1000, 0xffffffff));
	rig.audit();
}

TEST(MemoryLeafTap, TapRemovingItsOwnGroupCompletesTheAccess)
{
	tap_rig rig;
	memory_passthrough_handler mph(rig.space());
	int calls = 0;
	rig.tap_read(mph, "once", [&] (offs_t, u32 &data, u32)
	{
		++calls;
		rig.remove(mph);
		data ^= 0xff000000;
	});
	rig.tap_write(mph, "once", [&] (offs_t, u32 &data, u32)
	{
		++calls;
		rig.remove(mph);
		data ^= 0xff000000;
	});

	EXPECT_EQ(0xff000102U, rig.slot_r->read(0x1008, 0xffffffff));
	EXPECT_EQ(rig.ram_r, rig.slot_r);
	// the read removed the write tap too
	EXPECT_EQ(rig.ram_w, rig.slot_w);
	EXPECT_TRUE(mph.handlers().empty());
	EXPECT_EQ(0x102U, rig.slot_r->read(0x1008, 0xffffffff));
	EXPECT_EQ(1, calls);
	EXPECT_EQ(2U, rig.ram_r->get_refcount());
	rig.audit();

	rig.tap_write(mph, "once", [&] (offs_t, u32 &data, u32)
	{
		++calls;
		rig.remove(mph);
		data ^= 0xff000000;
	});
	rig.slot_w->write(0x100c, 0x55, 0xffffffff);
	EXPECT_EQ(0xff000055U, rig.memory[3]);
	EXPECT_EQ(rig.ram_w, rig.slot_w);
	EXPECT_EQ(2, calls);
	rig.audit();
}

// the same through a started space: the group's removal goes through the tables
TEST(MemoryLeafTap, TapRemovingItsGroupThroughTheSpace)
{
	mini_machine m = memory_test::machine_of(memory_test::program(32, 0, [] (address_map &map) { map(0x1000, 0x1fff).ram(); }));
	m.start();
	address_space &space = memory_test::space_of(m);
	space.write_dword(0x1010, 0x600d);
	memory_passthrough_handler *mph = nullptr;
	int calls = 0;
	mph = space.install_read_tap(0x1000, 0x1fff, 0, "self", memory_tap_function<u32>([&] (offs_t, u32 &data, u32)
	{
		++calls;
		mph->remove();
		data += 1;
	}));
	EXPECT_EQ("(self) memory@1000", space.get_handler_string(read_or_write::READ, 0x1010));
	EXPECT_EQ(0x600eU, space.read_dword(0x1010));
	EXPECT_EQ(0x600dU, space.read_dword(0x1010));
	EXPECT_EQ(1, calls);
	EXPECT_TRUE(mph->handlers().empty());
	EXPECT_EQ("memory@1000", space.get_handler_string(read_or_write::READ, 0x1010));
	space.validate_reference_counts();
}

TEST(MemoryLeafPassthrough, PrototypeHoldsNothingAndIsNotRegistered)
{
	tap_rig rig;
	memory_passthrough_handler mph(rig.space());
	auto *const prototype = new read_tap(&rig.space(), mph, "p", [] (offs_t, u32 &, u32) { });
	EXPECT_EQ(nullptr, prototype->get_subhandler());
	EXPECT_TRUE(mph.handlers().empty());
	EXPECT_EQ("(p)", prototype->name());
	handler_entry::reflist refs;
	refs.add(prototype);
	refs.propagate();
	refs.check();
	// a detach over a prototype has nothing to do
	prototype->detach(mph.handlers());
	prototype->unref();
}

// The handler behind a tap carries one reference too many: the audit names
// it and stops the program.
void audit_with_extra_reference()
{
	tap_rig rig;
	memory_passthrough_handler mph(rig.space());
	rig.tap_read(mph, "t", [] (offs_t, u32 &, u32) { });
	rig.ram_r->ref();
	rig.audit();
}

TEST(MemoryLeafReflistDeathTest, ReportsAWrongCountAndAborts)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH(audit_with_extra_reference(), "Reference count error on handler \"memory@1000\" stored 3 real 2\\.\n");
}

} // anonymous namespace
