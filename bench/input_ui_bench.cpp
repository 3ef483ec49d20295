// The UI input manager's frame update (67 UI types asked of the port
// manager), a frame of a ZN-sized machine with and without an input
// recording beside deflating the same record bytes with zlib directly, and
// posting a 100,000-character paste to the natural keyboard.
#include "bench_allocations.h"

#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "input/ioport_field.h"
#include "input/natkeyboard.h"
#include "input/uiinput.h"
#include "machine/config.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "video/video.h"

#include "strformat.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Starts a machine from a driver record built in memory and times input work on it one frame, or
// one paste, per iteration. Each benchmark owns a bench_system, whose constructor applies option
// overrides, starts the machine with the ports of zn_sized_ports and loads the port configuration
// before timing begins; its destructor stops the machine. The deflate benchmark writes out a
// frame's port state by hand, so its record_bytes counter can be checked against the size
// BM_FrameUpdate computes from the port list.
class inputui_driver : public driver_device
{
public:
	using driver_device::driver_device;
};

DEFINE_DRIVER_TYPE(INPUTUI_DRIVER, inputui_driver, "inputuibench", "Input UI Benchmark System")

input_code key(int itemid)
{
	return input_code(DEVICE_CLASS_KEYBOARD, 0, ITEM_CLASS_SWITCH, ITEM_MODIFIER_NONE, input_item_id(itemid));
}

// ten ports of a stick and six buttons, a DIP switch, two analog fields and a keyboard
void zn_sized_ports(device_t &owner, ioport_list &portlist, std::string &errorbuf)
{
	// The configurer keeps the port and field made last as its current ones, so a later statement
	// such as field_set_way still applies to the field allocated just before it.
	ioport_configurer ports(owner, portlist, errorbuf);
	for (int index = 0; index < 10; ++index)
	{
		ports.port_alloc(util::string_format("PLAYER%d", index).c_str());
		// Ten ports share four player numbers, so ports 0, 4 and 8 all belong to player 0.
		u8 const player = u8(index % 4);
		for (int bit = 0; bit < 10; ++bit)
		{
			bool const stick = bit < 4;
			// Bits 0 to 3 become the four stick directions and bits 4 to 9 become buttons 1 to 6.
			// Subtracting 4 from the base cancels the bit offset: bit 6 gives IPT_BUTTON1 + 2 with
			// mask 0x40 and key ITEM_ID_Q + 2.
			ioport_type const type = ioport_type((stick ? IPT_JOYSTICK_UP : IPT_BUTTON1 - 4) + bit);
			ports.field_alloc(type, IP_ACTIVE_LOW, 1U << bit).field_set_player(player)
					.field_add_code(SEQ_TYPE_STANDARD, key((stick ? ITEM_ID_F1 : ITEM_ID_Q - 4) + bit));
			if (stick)
				ports.field_set_way(8);
		}
	}
	ports.port_alloc("DSW").field_alloc(IPT_DIPSWITCH, 0, 0x0f).setting_alloc(0, "Off").setting_alloc(0x0f, "On");
	// The paddle takes the low byte and rests at 0x80, its middle. The pedal takes the byte above,
	// yet its limits are given as 0 to 0xff, not shifted to match its mask.
	ports.port_alloc("ANALOG")
			.field_alloc(IPT_PADDLE, 0x80, 0xff).field_set_min_max(0, 0xff).field_set_sensitivity(100).field_set_delta(10)
			.field_add_code(SEQ_TYPE_INCREMENT, key(ITEM_ID_RIGHT)).field_add_code(SEQ_TYPE_DECREMENT, key(ITEM_ID_LEFT))
			.field_alloc(IPT_PEDAL, 0, 0xff00).field_set_min_max(0, 0xff).field_set_sensitivity(100).field_set_delta(10)
			.field_add_code(SEQ_TYPE_INCREMENT, key(ITEM_ID_UP));
	ports.port_alloc("KEYS");
	ports.field_alloc(IPT_KEYBOARD, 0, 0x01, "Shift").field_add_char({ UCHAR_SHIFT_1 });
	// Shift holds bit 0, so the letters start at bit 1: 'a' gets 0x02 and 'z' gets 2 << 25, or
	// 0x04000000, which still fits a 32-bit port. The second character of each field is the one
	// typed with Shift held.
	for (int letter = 0; letter < 26; ++letter)
		ports.field_alloc(IPT_KEYBOARD, 0, 2U << letter).field_add_char({ char32_t('a' + letter) }).field_add_char({ char32_t('A' + letter) });
	ports.port_alloc("KEYS2").field_alloc(IPT_KEYBOARD, 0, 0x01, "Space").field_add_char({ ' ' })
			.field_alloc(IPT_KEYBOARD, 0, 0x02, "Return").field_add_char({ '\r' });
}

struct bench_system
{
	explicit bench_system(std::initializer_list<std::pair<const char *, std::string> > settings = {})
		: driver{ INPUTUI_DRIVER_device_type_record, "0", "", "", nullptr, &zn_sized_ports, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "inputuibench" }
	{
		for (const auto &[name, value] : settings)
			options.set_value(name, value, 151);
		// The machine is a pointer, not a plain member, so that it can be built here, after the
		// option overrides are in place. As a plain member it would be constructed before the loop
		// above ran.
		machine = std::make_unique<running_machine>(config, manager);
		emu_test::machine_access::start(*machine);
		machine->ioport().load_config(config_type::FINAL, nullptr);
	}
	~bench_system() { emu_test::machine_access::stop(*machine); }

	// Members are constructed in this order and destroyed in reverse. The manager and config are
	// built from the options, osd and driver, so those must stay above them.
	game_driver driver;
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	std::unique_ptr<running_machine> machine;
};

void BM_UiInputFrameUpdate(benchmark::State &state)
{
	bench_system system;
	ui_input_manager &ui = system.machine->ui_input();
	// Taken after the system is built, so that start-up allocations don't count against the loop.
	u64 const before = vexo_bench::allocations();
	for (auto _ : state)
		ui.frame_update();
	vexo_bench::check_no_allocations(state, before);
	// Both ends of the range are markers, hence the extra 1 subtracted.
	state.counters["types"] = double(IPT_UI_LAST - IPT_UI_FIRST - 1);
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UiInputFrameUpdate);

std::string recording_directory()
{
	std::string const directory = (std::filesystem::temp_directory_path() / "vexo-input-bench").string();
	std::filesystem::create_directories(directory);
	return directory;
}

// the port manager's whole frame, without a recording and with one
void BM_FrameUpdate(benchmark::State &state)
{
	bool const recording = state.range(0) != 0;
	std::string const directory = recording_directory();
	// Both arms are temporaries of the same type, so the chosen one is built directly in system. A
	// real copy could not compile, since the machine is held by unique_ptr.
	bench_system system = recording
			? bench_system({ { OPTION_INPUT_DIRECTORY, directory }, { OPTION_RECORD, "bench.inp" } })
			: bench_system();
	ioport_manager &ioport = system.machine->ioport();
	for (auto _ : state)
		ioport.frame_update();
	// The 16 bytes are seconds (4), attoseconds (8) and speed (4). Each port adds two 4-byte
	// words, and each analog field adds three 4-byte values and one flag byte. Fourteen ports with
	// two analog fields make 16 + 112 + 26 = 154. The sum is reported without a recording too.
	std::size_t record = 16;
	for (auto const &entry : ioport.ports())
		record += 8 + 13 * entry.second->live().analoglist.count();
	state.counters["record_bytes"] = double(record);
	state.SetItemsProcessed(state.iterations());
	state.SetLabel(recording ? "recording" : "not recording");
}
BENCHMARK(BM_FrameUpdate)->Arg(0)->Arg(1);

template <typename Type>
void put_le(std::vector<u8> &bytes, Type value)
{
	// Going through the unsigned type makes the shifts independent of sign: s32(-2) becomes
	// 0xfffffffe and is stored as fe ff ff ff.
	auto const raw = std::make_unsigned_t<Type>(value);
	for (std::size_t index = 0; index < sizeof(Type); ++index)
		bytes.push_back(u8(raw >> (8 * index)));
}

// zlib at the recording's level, streamed over the bytes of the same frame's record
void BM_DeflateFrameRecord(benchmark::State &state)
{
	bench_system system;
	running_machine &machine = *system.machine;
	machine.ioport().frame_update();
	std::vector<u8> bytes;
	put_le(bytes, s32(machine.time().seconds()));
	put_le(bytes, s64(machine.time().attoseconds()));
	// Speed is stored as fixed point with 20 fractional bits, so 1.0 becomes 1048576.
	put_le(bytes, u32(machine.video().speed_percent() * 1048576.0));
	for (auto const &entry : machine.ioport().ports())
	{
		const ioport_port_live &live = entry.second->live();
		put_le(bytes, live.defvalue);
		put_le(bytes, live.digital);
		for (const analog_field &analog : live.analoglist)
		{
			put_le(bytes, analog.accum());
			put_le(bytes, analog.previous());
			put_le(bytes, analog.sensitivity());
			// The cast picks a one-byte integer, because make_unsigned_t does not accept bool.
			put_le(bytes, u8(analog.reverse()));
		}
	}
	std::vector<u8> out(65536);

	z_stream stream{};
	if (deflateInit(&stream, 6) != Z_OK)
		return state.SkipWithError("deflateInit failed");
	for (auto _ : state)
	{
		// The same input and output buffers are handed over again on each pass, while the stream
		// keeps its history. Without a flush zlib may hold input back, so output appears on some
		// calls and not others, and the time is an average over many records.
		stream.next_in = bytes.data();
		stream.avail_in = uInt(bytes.size());
		stream.next_out = out.data();
		stream.avail_out = uInt(out.size());
		deflate(&stream, Z_NO_FLUSH);
		benchmark::DoNotOptimize(stream.total_out);
	}
	deflateEnd(&stream);
	state.counters["record_bytes"] = double(bytes.size());
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeflateFrameRecord);

void BM_PostPaste100k(benchmark::State &state)
{
	bench_system system;
	std::string text;
	static const char s_words[] = "The quick brown fox\r\njumps over the lazy dog ";
	// The phrase is 45 bytes of ASCII, so 2,223 copies give 100,035 bytes, and the resize below
	// trims that to exactly 100,000.
	while (text.size() < 100'000)
		text += s_words;
	text.resize(100'000);
	for (auto _ : state)
	{
		state.PauseTiming();
		// a fresh queue each time: it never shrinks
		auto keyboard = std::make_unique<natural_keyboard>(*system.machine);
		state.ResumeTiming();
		keyboard->post_utf8(text);
		benchmark::DoNotOptimize(keyboard->empty());
		state.PauseTiming();
		// Destroyed by hand while the clock is stopped; left to the end of the loop body, the
		// destructor would be timed.
		keyboard.reset();
		state.ResumeTiming();
	}
	state.SetBytesProcessed(state.iterations() * s64(text.size()));
}
BENCHMARK(BM_PostPaste100k)->Unit(benchmark::kMillisecond);

} // anonymous namespace
