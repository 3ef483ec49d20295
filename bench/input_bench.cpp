// Host input on the frame path: code values over one and eight merged
// keyboards against calling the same item getters directly, sequences that
// fail early and late, and the UI's key checks of one frame.
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "input/input.h"
#include "input/inputtype.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <array>
#include <deque>
#include <optional>
#include <vector>

extern const game_driver driver____empty;

namespace {

struct host_item
{
	s32 value = 0;
};

s32 read_host_item(void *device_internal, void *item_internal)
{
	(void)device_internal;
	return static_cast<host_item *>(item_internal)->value;
}

// the empty system in its init phase, with keyboards of every standard key
struct input_rig
{
	explicit input_rig(int keyboards)
	{
		emu_test::machine_access::start(machine);
		for (int index = 0; index < keyboards; ++index)
		{
			input_device &keyboard = *machine.input().device_class(DEVICE_CLASS_KEYBOARD).add_device("keyboard", "", nullptr);
			for (int id = ITEM_ID_FIRST_VALID; id <= ITEM_ID_CANCEL; ++id)
				keyboard.add_item("key", input_item_id(id), &read_host_item, &items.emplace_back());
		}
		types.emplace(machine.input());
		types->init_port_types(osd);
	}
	~input_rig() { emu_test::machine_access::stop(machine); }

	host_item &key(int keyboard, input_item_id id) { return items[keyboard * ITEM_ID_CANCEL + (id - ITEM_ID_FIRST_VALID)]; }

	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver____empty, options };
	running_machine machine{ config, manager };
	std::deque<host_item> items;
	// made once start-up has made the input manager
	std::optional<input_type_table> types;
};

constexpr input_code key_code(input_item_id id)
{
	return input_code(DEVICE_CLASS_KEYBOARD, 0, ITEM_CLASS_SWITCH, ITEM_MODIFIER_NONE, id);
}

void BM_CodeValue(benchmark::State &state)
{
	input_rig rig(int(state.range(0)));
	rig.key(int(state.range(0)) - 1, ITEM_ID_A).value = 1;
	input_manager &input = rig.machine.input();
	for (auto _ : state)
		benchmark::DoNotOptimize(input.code_value(key_code(ITEM_ID_A)));
}
BENCHMARK(BM_CodeValue)->Arg(1)->Arg(8);

// what code_value does at the least: the same getters of the same items
void BM_CodeValueGettersDirect(benchmark::State &state)
{
	input_rig rig(int(state.range(0)));
	rig.key(int(state.range(0)) - 1, ITEM_ID_A).value = 1;
	std::vector<input_device_item *> items;
	input_class &keyboards = rig.machine.input().device_class(DEVICE_CLASS_KEYBOARD);
	for (int index = 0; index <= keyboards.maxindex(); ++index)
		items.push_back(keyboards.device(index)->item(ITEM_ID_A));
	item_get_state_func getter = &read_host_item;
	benchmark::DoNotOptimize(getter);
	for (auto _ : state)
	{
		s32 result = 0;
		for (input_device_item *const item : items)
			result |= getter(item->device().internal(), item->internal());
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_CodeValueGettersDirect)->Arg(1)->Arg(8);

// sixteen keys in one group: the first is up, or only the last is
void BM_SeqPressed(benchmark::State &state)
{
	input_rig rig(1);
	bool const late = state.range(0) != 0;
	input_seq seq;
	for (int slot = 0; slot < input_seq::max_size(); ++slot)
	{
		input_item_id const id = input_item_id(ITEM_ID_A + slot);
		seq += key_code(id);
		rig.key(0, id).value = (late && (slot != input_seq::max_size() - 1)) ? 1 : 0;
	}
	input_manager &input = rig.machine.input();
	for (auto _ : state)
		benchmark::DoNotOptimize(input.seq_pressed(seq));
}
BENCHMARK(BM_SeqPressed)->ArgName("late")->Arg(0)->Arg(1);

// the UI's 51 keys and the OS layer's 16, as one frame checks them
void BM_UiTypesPressedPerFrame(benchmark::State &state)
{
	input_rig rig(1);
	std::vector<ioport_type> checked;
	for (u32 type = IPT_UI_FIRST + 1; type < IPT_UI_LAST; ++type)
		checked.push_back(ioport_type(type));
	rig.key(0, ITEM_ID_LSHIFT).value = 1;
	for (auto _ : state)
	{
		int pressed = 0;
		for (ioport_type const type : checked)
			pressed += rig.types->type_pressed(type) ? 1 : 0;
		benchmark::DoNotOptimize(pressed);
	}
	state.counters["checks"] = double(checked.size());
}
BENCHMARK(BM_UiTypesPressedPerFrame);

} // anonymous namespace
