// Test support for host input: a fake OS input module whose getters read a
// struct and count their calls, over a started mini machine.
#ifndef VEXO_TESTS_EMU_INPUT_TEST_SUPPORT_H
#define VEXO_TESTS_EMU_INPUT_TEST_SUPPORT_H

#include "emu_test_support.h"
#include "input/input.h"

#include <deque>
#include <initializer_list>
#include <utility>

namespace emu_test {

// one host item's raw state and how often the core asked for it
struct fake_item
{
	s32 value = 0;
	int calls = 0;
};

inline s32 fake_getstate(void *device_internal, void *item_internal)
{
	(void)device_internal;
	fake_item &item = *static_cast<fake_item *>(item_internal);
	++item.calls;
	return item.value;
}

using option_list = std::initializer_list<std::pair<const char *, const char *> >;

// the priority of options given on the command line
constexpr int COMMAND_LINE_PRIORITY = 151;

// A started machine whose input manager takes devices from the test, as an
// OS input module gives them in the init phase.
class fake_input_host
{
public:
	explicit fake_input_host(option_list options = {})
		: m_machine([] (machine_config &, device_t &) { })
	{
		for (const auto &[name, value] : options)
			m_machine.options().set_value(name, value, COMMAND_LINE_PRIORITY);
		m_machine.start();
	}

	running_machine &machine() { return m_machine.machine(); }
	input_manager &input() { return machine().input(); }

	input_device &add_device(input_device_class devclass, const char *name = "dev", const char *id = "")
	{
		return *input().device_class(devclass).add_device(name, id, nullptr);
	}

	// the state behind a new item; the id the device gave it goes to *actual
	fake_item &add_item(input_device &device, input_item_id itemid, const char *name = "item", input_item_id *actual = nullptr)
	{
		fake_item &state = m_items.emplace_back();
		input_item_id const used = device.add_item(name, itemid, &fake_getstate, &state);
		if (actual)
			*actual = used;
		return state;
	}

	// leaves the init phase, as start-up does
	void run() { machine_access::set_phase(machine(), machine_phase::RUNNING); }

private:
	mini_machine m_machine;
	std::deque<fake_item> m_items;
};

constexpr input_code switch_code(input_device_class devclass, int devindex, input_item_id itemid, input_item_modifier modifier = ITEM_MODIFIER_NONE)
{
	return input_code(devclass, devindex, ITEM_CLASS_SWITCH, modifier, itemid);
}

constexpr input_code key_code(input_item_id itemid, int devindex = 0)
{
	return switch_code(DEVICE_CLASS_KEYBOARD, devindex, itemid);
}

constexpr input_code axis_code(input_device_class devclass, int devindex, input_item_id itemid, input_item_modifier modifier = ITEM_MODIFIER_NONE, input_item_class itemclass = ITEM_CLASS_ABSOLUTE)
{
	return input_code(devclass, devindex, itemclass, modifier, itemid);
}

} // namespace emu_test

#endif // VEXO_TESTS_EMU_INPUT_TEST_SUPPORT_H
