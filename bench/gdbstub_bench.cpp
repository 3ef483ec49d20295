// The GDB remote stub over a Z80 on 64 KiB of RAM with the debugger on,
// packets fed byte by byte to its reader and replies kept in memory: 16 KiB
// "M" packets per second and 8192-byte "m" replies per second.
// BM_GdbMemoryReply's counter "ratio": a table hex encoder over a host copy of
// the same 8192 bytes, over the "m" reply through the space, one run; at
// least 0.25 means the reply is within four times a plain encode.
#include "debuggdbstub.h"

#include "cpu/z80/z80.h"
#include "debug/debugcpu.h"
#include "debug/debugger.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

namespace {
namespace gdbstub_bench {

class z80_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override { config.device_add("maincpu", Z80, 4'000'000); }
};

DEFINE_DRIVER_TYPE(GDB_Z80_DRIVER, z80_driver, "gdbbench", "Benchmark GDB Stub System")

std::string framed(const std::string &text)
{
	u8 sum = 0;
	for (char ch : text)
		sum += u8(ch);
	static const char digits[] = "0123456789abcdef";
	return "$" + text + "#" + digits[sum >> 4] + digits[sum & 15];
}

struct stub_system
{
	stub_system()
	{
		machine.debug_flags = DEBUG_FLAG_ENABLED | DEBUG_FLAG_CALL_HOOK;
		emu_test::machine_access::start(machine);
		cpu().space(AS_PROGRAM).install_ram_generic(0x0000, 0xffff, 0, read_or_write::READWRITE, ram.data());
		emu_test::machine_access::reset(machine);
		emu_test::machine_access::set_phase(machine, machine_phase::RUNNING);
		u32 state = 0x2468ace1;
		for (u8 &byte : ram)
		{
			state = state * 1664525 + 1013904223;
			byte = u8(state >> 24);
		}
		stub.set_reply_sink(&replies);
		stub.init_debugger(machine);
		stub.bind_cpu(cpu(), gdb_register_maps.at("z80"));
	}
	~stub_system() { emu_test::machine_access::stop(machine); }

	z80_device &cpu() { return *config.root_device().subdevice<z80_device>("maincpu"); }
	void feed(const std::string &bytes)
	{
		for (char ch : bytes)
			stub.handle_character(ch);
	}

	game_driver driver{ GDB_Z80_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "gdbbench" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
	std::array<u8, 0x10000> ram{};
	debug_gdbstub stub;
	std::string replies;
};

void BM_GdbMemoryWrite16K(benchmark::State &state)
{
	stub_system system;
	// "M0,1ffa:" and its data fill the 16384-byte packet buffer to 16380
	std::string text = "M0,1ffa:";
	for (int i = 0; i < 0x1ffa; ++i)
		text += "a5";
	std::string const packet = framed(text);
	for (auto _ : state)
	{
		system.replies.clear();
		system.feed(packet);
	}
	if (system.replies != "+$OK#9a")
		state.SkipWithError("the write was not answered OK");
	state.SetItemsProcessed(state.iterations());
	state.SetBytesProcessed(state.iterations() * s64(packet.size()));
}
BENCHMARK(BM_GdbMemoryWrite16K)->Unit(benchmark::kMicrosecond);

void BM_GdbMemoryRead8K(benchmark::State &state)
{
	stub_system system;
	std::string const packet = framed("m0,2000");
	for (auto _ : state)
	{
		system.replies.clear();
		system.feed(packet);
	}
	if (system.replies.size() != 1 + 1 + 16384 + 3)
		state.SkipWithError("the reply is not 8192 bytes");
	state.SetItemsProcessed(state.iterations());
	state.SetBytesProcessed(state.iterations() * 0x2000);
}
BENCHMARK(BM_GdbMemoryRead8K)->Unit(benchmark::kMicrosecond);

void BM_GdbMemoryReply(benchmark::State &state)
{
	stub_system system;
	std::vector<u8> const host(system.ram.begin(), system.ram.begin() + 0x2000);
	std::string const packet = framed("m0,2000");
	static const char digits[] = "0123456789abcdef";
	std::string encoded;
	encoded.reserve(2 * host.size());
	for (auto _ : state)
	{
		auto const start = std::chrono::steady_clock::now();
		encoded.clear();
		for (u8 byte : host)
		{
			encoded.push_back(digits[byte >> 4]);
			encoded.push_back(digits[byte & 15]);
		}
		benchmark::DoNotOptimize(encoded.data());
		auto const middle = std::chrono::steady_clock::now();
		system.replies.clear();
		system.feed(packet);
		auto const end = std::chrono::steady_clock::now();
		double const plain = std::chrono::duration<double>(middle - start).count();
		double const reply = std::chrono::duration<double>(end - middle).count();
		state.counters["ratio"] = (reply > 0) ? (plain / reply) : 0.0;
	}
	if (system.replies.find(encoded) == std::string::npos)
		state.SkipWithError("the reply differs from the host copy");
}
BENCHMARK(BM_GdbMemoryReply)->Iterations(1)->Unit(benchmark::kMicrosecond);

} // namespace gdbstub_bench
} // anonymous namespace
