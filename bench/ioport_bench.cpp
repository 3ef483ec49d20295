// Input ports: a read of a digital port beside a plain function that combines
// the same two words, of a port with two callback fields and of an
// interpolated analog field; the read through the CPU's memory path; a whole
// frame update of a ZN-sized machine; and start-up collapsing 100 ports.
#include "device/dimemory.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "input/ioport_field.h"
#include "machine/config.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "machine/schedule.h"
#include "memory/addrmap.h"
#include "memory/emumem.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Times port reads at several depths, from two combined words up to a bus access, along with whole
// frame updates and machine start-up. A bench_system passes a port constructor to the driver
// record; starting the machine runs it, and the benchmarks then look ports up by tag or read
// through the CPU device, whose address map leads to the DIGITAL port. Both port constructors
// therefore have to create that port. The start-up benchmark passes its port count through a
// global, since a port constructor is a plain function with fixed parameters.
constexpr offs_t PORT_ADDRESS = 0x1000;

DECLARE_DEVICE_TYPE(PORTBENCH_CPU, portbench_cpu_device)

class portbench_cpu_device : public device_t, public device_memory_interface
{
public:
	// The space is little-endian with 32 data bits and 32 address bits, so a dword read covers
	// exactly one bus unit.
	portbench_cpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, PORTBENCH_CPU, tag, owner, clock)
		, device_memory_interface(mconfig, *this)
		, m_program_config("program", ENDIANNESS_LITTLE, 32, 32, 0, address_map_constructor(&portbench_cpu_device::map, "portbench_cpu_device::map", this))
	{
	}

protected:
	space_config_vector memory_space_config() const override { return { { AS_PROGRAM, &m_program_config } }; }
	void device_start() override { }

private:
	// The end address is inclusive, so 0x1000 to 0x1003 forms one 32-bit unit. The leading colon
	// makes the tag absolute; without it the port would be looked up below the CPU device.
	void map(address_map &map) { map(PORT_ADDRESS, PORT_ADDRESS + 3).portr(":DIGITAL"); }

	address_space_config m_program_config;
};

DEFINE_DEVICE_TYPE(PORTBENCH_CPU, portbench_cpu_device, "portbench_cpu", "Port Benchmark CPU")

class portbench_driver : public driver_device
{
public:
	using driver_device::driver_device;

	// Each call advances the counter, so successive port reads give changing values. With the
	// counter at 5 it returns 5, and a read_high call after it sees 6 and returns 6 & 3 = 2. Both
	// return plain low-order values, although read_high serves the field at mask 0x0300.
	ioport_value read_low() { return m_counter++ & 0x0f; }
	ioport_value read_high() { return m_counter & 0x03; }

protected:
	void device_add_mconfig(machine_config &config) override { config.device_add("cpu", PORTBENCH_CPU, 0); }

private:
	ioport_value m_counter = 0;
};

DEFINE_DRIVER_TYPE(PORTBENCH_DRIVER, portbench_driver, "portbench", "Port Benchmark System")

input_code key(int itemid)
{
	return input_code(DEVICE_CLASS_KEYBOARD, 0, ITEM_CLASS_SWITCH, ITEM_MODIFIER_NONE, input_item_id(itemid));
}

// 10 ports, 100 fields: buttons, sticks, a switch, callbacks and an analog field
void zn_sized_ports(device_t &owner, ioport_list &portlist, std::string &errorbuf)
{
	// The hundred fields are 17 in DIGITAL, 3 in DYNAMIC, 10 in ANALOG and 70 in the seven ports
	// of the loop. Changing any group changes the load that the frame benchmark reports.
	ioport_configurer ports(owner, portlist, errorbuf);
	ports.port_alloc("DIGITAL");
	for (int bit = 0; bit < 16; ++bit)
		ports.field_alloc(ioport_type(IPT_BUTTON1 + bit), IP_ACTIVE_LOW, 1U << bit).field_add_code(SEQ_TYPE_STANDARD, key(ITEM_ID_A + bit));
	// Claims the upper half, so that all 32 bits of the port belong to a field and rest high.
	ports.field_alloc(IPT_UNUSED, IP_ACTIVE_LOW, 0xffff0000);

	ports.port_alloc("DYNAMIC")
			.field_alloc(IPT_SPECIAL, 0, 0x000f).field_set_dynamic_read(&portbench_driver::read_low, "read_low")
			.field_alloc(IPT_SPECIAL, 0, 0x0300).field_set_dynamic_read(&portbench_driver::read_high, "read_high");
	ports.field_alloc(IPT_DIPSWITCH, 0, 0x10000).setting_alloc(0, "Off").setting_alloc(0x10000, "On");

	ports.port_alloc("ANALOG").field_alloc(IPT_PADDLE, 0x80, 0xff).field_set_min_max(0, 0xff).field_set_sensitivity(100).field_set_delta(10)
			.field_add_code(SEQ_TYPE_INCREMENT, key(ITEM_ID_RIGHT)).field_add_code(SEQ_TYPE_DECREMENT, key(ITEM_ID_LEFT));
	// The paddle fills the low byte, so the nine buttons start at 0x100 and end at 0x10000.
	for (int bit = 0; bit < 9; ++bit)
		ports.field_alloc(ioport_type(IPT_BUTTON1 + bit), IP_ACTIVE_LOW, 0x100U << bit).field_set_player(1).field_add_code(SEQ_TYPE_STANDARD, key(ITEM_ID_0 + bit));

	// seven more ports of ten fields: a stick, six buttons
	static const char *const s_tags[] = { "P1", "P2", "P3", "P4", "SERVICE", "SYSTEM", "DSW" };
	// Counts up once per tag and is reduced modulo 4, so the seven ports get players 0, 1, 2, 3,
	// 0, 1, 2. All seven have the same layout whatever their tag: directions in bits 0 to 3,
	// buttons in bits 4 to 9.
	int player = 0;
	for (const char *tag : s_tags)
	{
		ports.port_alloc(tag);
		for (int dir = 0; dir < 4; ++dir)
			ports.field_alloc(ioport_type(IPT_JOYSTICK_UP + dir), IP_ACTIVE_LOW, 1U << dir).field_set_player(u8(player % 4)).field_set_way(8)
					.field_add_code(SEQ_TYPE_STANDARD, key(ITEM_ID_F1 + dir));
		for (int bit = 0; bit < 6; ++bit)
			ports.field_alloc(ioport_type(IPT_BUTTON1 + bit), IP_ACTIVE_LOW, 0x10U << bit).field_set_player(u8(player % 4))
					.field_add_code(SEQ_TYPE_STANDARD, key(ITEM_ID_Q + bit));
		++player;
	}
}

// as many ports of ten buttons as the count says, for the start-up measure
int s_collapse_ports = 100;

void many_ports(device_t &owner, ioport_list &portlist, std::string &errorbuf)
{
	ioport_configurer ports(owner, portlist, errorbuf);
	// Needed even though no benchmark here reads it by tag, because the CPU's address map names
	// this port.
	ports.port_alloc("DIGITAL").field_alloc(IPT_BUTTON1, IP_ACTIVE_LOW, 0x01);
	for (int index = 0; index < s_collapse_ports; ++index)
	{
		ports.port_alloc(("IN" + std::to_string(index)).c_str());
		// Runs downwards, so the fields are handed over from the highest mask, 0x200, to the
		// lowest, 0x01.
		for (int bit = 9; bit >= 0; --bit)
			ports.field_alloc(ioport_type(IPT_BUTTON1 + bit), IP_ACTIVE_LOW, 1U << bit);
	}
}

// One running machine per benchmark. The members are built in declaration order, each from those
// above it, so the driver record and options must come before the config, and the machine last.
struct bench_system
{
	explicit bench_system(ioport_constructor constructor)
		: driver{ PORTBENCH_DRIVER_device_type_record, "0", "", "", nullptr, constructor, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "portbench" }
	{
		emu_test::machine_access::start(machine);
		machine.ioport().load_config(config_type::FINAL, nullptr);
	}
	~bench_system() { emu_test::machine_access::stop(machine); }

	// The lookup result is dereferenced unchecked, so the tag must name an existing port, written
	// in full with its leading colon.
	ioport_port &port(const char *tag) { return *machine.ioport().port(tag); }

	game_driver driver;
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
};

void BM_PortReadDigital(benchmark::State &state)
{
	bench_system system(&zn_sized_ports);
	ioport_port &port = system.port(":DIGITAL");
	for (auto _ : state)
		benchmark::DoNotOptimize(port.read());
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PortReadDigital);

// what a digital read does at the least: two words of a struct combined
struct plain_port
{
	ioport_value digital;
	ioport_value defvalue;
};

// Kept out of line so that the baseline pays for a call, as a port read would; inlined, it could
// shrink to almost nothing.
[[gnu::noinline]] ioport_value plain_read(const plain_port &port)
{
	return port.digital ^ port.defvalue;
}

void BM_PlainReadDigital(benchmark::State &state)
{
	// Mirrors an active-low port at rest with one bit active: 0x00000004 ^ 0xffffffff =
	// 0xfffffffb.
	plain_port port{ 0x00000004, 0xffffffff };
	// Lets the address escape, so the compiler must assume the words can change and load them
	// again on each pass.
	benchmark::DoNotOptimize(&port);
	for (auto _ : state)
		benchmark::DoNotOptimize(plain_read(port));
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainReadDigital);

void BM_PortReadDynamic(benchmark::State &state)
{
	bench_system system(&zn_sized_ports);
	ioport_port &port = system.port(":DYNAMIC");
	for (auto _ : state)
		benchmark::DoNotOptimize(port.read());
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PortReadDynamic);

void BM_PortReadAnalogInterpolated(benchmark::State &state)
{
	bench_system system(&zn_sized_ports);
	ioport_manager &ioport = system.machine.ioport();
	// a frame 1/60 s after the first, then reads part way into the next frame
	device_scheduler &scheduler = system.machine.scheduler();
	attotime const target = scheduler.time() + attotime::from_hz(60);
	// The timer has no callback; it is there to give the scheduler an event at the target time,
	// one sixtieth of a second ahead.
	scheduler.timer_set(attotime::from_hz(60), timer_expired_delegate());
	while (scheduler.time() < target)
		scheduler.timeslice();
	ioport.frame_update();
	// A zero delta would leave no interval to interpolate over. After the error is set, the loop
	// below runs no iterations, so falling through is harmless.
	if (ioport.last_delta_nsec() == 0)
		state.SkipWithError("no time passed between the frames");
	ioport_port &port = system.port(":ANALOG");
	for (auto _ : state)
		benchmark::DoNotOptimize(port.read());
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PortReadAnalogInterpolated);

void BM_PortReadThroughMemory(benchmark::State &state)
{
	bench_system system(&zn_sized_ports);
	// The lookup returns a plain device_t, so the cast to the concrete class is what gives access
	// to its memory interface. The dword read then ends at the same port as BM_PortReadDigital,
	// and the gap between the two is the cost of the memory path.
	address_space &space = static_cast<portbench_cpu_device &>(*system.config.root_device().subdevice("cpu")).space(AS_PROGRAM);
	for (auto _ : state)
		benchmark::DoNotOptimize(space.read_dword(PORT_ADDRESS));
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PortReadThroughMemory);

void BM_FrameUpdateZnSized(benchmark::State &state)
{
	bench_system system(&zn_sized_ports);
	ioport_manager &ioport = system.machine.ioport();
	int fields = 0;
	// Counted before timing, from the ports as they stand after start-up, and reported beside the
	// result.
	for (auto const &entry : ioport.ports())
		fields += entry.second->fields().count();
	for (auto _ : state)
		ioport.frame_update();
	state.counters["ports"] = double(ioport.ports().size());
	state.counters["fields"] = double(fields);
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameUpdateZnSized)->Unit(benchmark::kMicrosecond);

// start-up, where every port is collapsed again after each device
void BM_StartCollapsingPorts(benchmark::State &state)
{
	// Must be set before the system is built, since many_ports reads it while the machine starts.
	s_collapse_ports = int(state.range(0));
	for (auto _ : state)
	{
		// Building and stopping the whole machine is timed. The fixed part is the same for both
		// arguments, so the growth from 11 ports (101 fields) to 101 ports (1,001 fields) shows
		// what the ports cost.
		bench_system system(&many_ports);
		benchmark::DoNotOptimize(system.machine.ioport().ports().size());
	}
}
BENCHMARK(BM_StartCollapsingPorts)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

} // anonymous namespace
