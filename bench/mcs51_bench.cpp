// The MCS-51 core: machine cycles per host second on the sdcc CRC-16 program
// with timer 0 running and the serial port idle (debugger off), beside a bare
// interpreter of the same bytes: a plain switch over its opcodes, RAM and SFRs
// in host arrays, no peripherals.
#include "cpu/mcs51/mcs51.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Machine cycles asked for in one benchmark pass. The program carries on from one slice to the
// next and isn't restarted.
constexpr int SLICE = 100000;
// RESULT and ROUNDS must match the __at addresses in mcs51_bench_crc.c. The result takes two
// bytes, low byte first, and the round count follows it.
constexpr u32 RESULT = 0x4000;
constexpr u32 ROUNDS = 0x4002;

std::vector<u8> program()
{
	// A file that can't be opened gives an empty image. The program then never writes its results,
	// and the check after the timed loop reports the error. The extra parentheses below stop the
	// line from being parsed as a function declaration.
	std::ifstream in(MCS51_BENCH_CRC, std::ios::binary);
	return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Declared ahead of the class because the constructor names the type, while the definition further
// down needs the complete class.
DECLARE_DEVICE_TYPE(MCS51_BENCH_CPU, bench_mcs51_device)

// an AT89C4051 in all but its type record: 4 KB of ROM, 128 bytes of RAM, CMOS
class bench_mcs51_device : public i80c51_device
{
public:
	// The last two arguments are address widths: 12 bits reach 4096 bytes of ROM and 7 bits reach
	// 128 bytes of RAM.
	bench_mcs51_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: i80c51_device(mconfig, MCS51_BENCH_CPU, tag, owner, clock, 12, 7)
	{
	}

	// Runs the core directly, without the scheduler. The return value is what is left of the
	// budget, and it is negative when the last instruction ran past the end.
	int run(int cycles)
	{
		m_icount = cycles;
		execute_run();
		return m_icount;
	}
};

DEFINE_DEVICE_TYPE(MCS51_BENCH_CPU, bench_mcs51_device, "mcs51_bench_cpu", "MCS-51 benchmark")

class bench_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override
	{
		// This tag is also used for the device lookup and the ROM region in mcs51_system, so the
		// three must change together.
		config.device_add<bench_mcs51_device>("audiocpu", MCS51_BENCH_CPU, 12'000'000);
	}
};

DEFINE_DRIVER_TYPE(MCS51_BENCH_DRIVER, bench_driver, "mcs51bench", "MCS-51 Benchmark System")

struct mcs51_system
{
	// Member order matters from here on: the manager and the configuration take the options, the
	// machine takes both of them, and cpu refers to a device that the configuration owns.
	game_driver driver{ MCS51_BENCH_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "mcs51bench" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
	bench_mcs51_device &cpu;
	// Host memory behind the external data space. The checks read results straight from it, and it
	// must not be resized once its address is installed.
	std::vector<u8> xram = std::vector<u8>(0x10000, 0);

	mcs51_system()
		: cpu(dynamic_cast<bench_mcs51_device &>(*config.root_device().subdevice("audiocpu")))
	{
		const std::vector<u8> image = program();
		// The region has to exist before the machine starts. The RAM is mapped after the start,
		// and the reset comes last so that the program begins with everything in place.
		memory_region *const rom = machine.memory().region_alloc(":audiocpu", 4096, 1, ENDIANNESS_LITTLE);
		// The smaller size wins: a short image leaves the rest of the region as allocated, and a
		// long one is cut at 4096 bytes.
		std::memcpy(rom->base(), image.data(), std::min<size_t>(image.size(), 4096));
		emu_test::machine_access::start(machine);
		cpu.space(AS_IO).install_ram_generic(0, 0xffff, 0, read_or_write::READWRITE, xram.data());
		emu_test::machine_access::reset(machine);
	}
	// Stopping in the destructor body means that xram and the other members still exist while the
	// machine shuts down.
	~mcs51_system() { emu_test::machine_access::stop(machine); }
};

// the same bytes with the flag rules of the instruction set and nothing else
struct bare_interpreter
{
	// The full 64 KB lets a 16-bit pc or data pointer index the arrays without a range check.
	u8 code[0x10000]{ };
	u8 xram[0x10000]{ };
	u8 ram[0x100]{ };
	u8 sfr[0x100]{ };
	u16 pc = 0;

	bare_interpreter()
	{
		const std::vector<u8> image = program();
		std::memcpy(code, image.data(), std::min<size_t>(image.size(), sizeof(code)));
		// Reset values of the chip: the stack pointer at 0x81 starts at 7, so the first push lands
		// at RAM address 8, and the four port latches start at 0xff.
		sfr[0x81] = 7;
		sfr[0x80] = sfr[0x90] = sfr[0xa0] = sfr[0xb0] = 0xff;
	}

	u8 &a() { return sfr[0xe0]; }
	u8 &psw() { return sfr[0xd0]; }
	// Bits 3 and 4 of PSW select the register bank and are already in place as an address. With
	// PSW = 0x08, r(2) is RAM address 0x0a.
	u8 &r(int n) { return ram[(sfr[0xd0] & 0x18) | n]; }
	u8 fetch() { return code[pc++]; }
	u16 dptr() const { return u16((sfr[0x83] << 8) | sfr[0x82]); }
	// Direct addressing: RAM below 0x80, SFRs above. The parity bit is worked out only here, when
	// a program reads PSW, so the arithmetic needn't maintain it. With A = 0x07, three bits are
	// set and parity becomes 1. Code that calls psw() directly must not rely on bit 0.
	u8 rd(u8 d)
	{
		if (d < 0x80)
			return ram[d];
		if (d == 0xd0)
			sfr[0xd0] = u8((sfr[0xd0] & 0xfe) | (std::popcount(sfr[0xe0]) & 1));
		return sfr[d];
	}
	void wr(u8 d, u8 v) { (d < 0x80 ? ram[d] : sfr[d]) = v; }
	// Indirect addresses from 0x80 up have no RAM behind them on a 128-byte part. They read as
	// 0xff and writes are dropped; they never reach the SFRs.
	u8 ird(u8 d) { return (d < 0x80) ? ram[d] : 0xff; }
	void iwr(u8 d, u8 v) { if (d < 0x80) ram[d] = v; }
	// Bit addresses below 0x80 lie in RAM bytes 0x20 to 0x2f, and the others in the SFR whose
	// address has its low three bits clear. Bit 0x0d is bit 5 of byte 0x21, and bit 0xd7 is the
	// carry in PSW.
	int bit(u8 b) { return (rd((b < 0x80) ? u8(0x20 + (b >> 3)) : u8(b & 0xf8)) >> (b & 7)) & 1; }
	void setbit(u8 b, int v)
	{
		const u8 d = (b < 0x80) ? u8(0x20 + (b >> 3)) : u8(b & 0xf8);
		const u8 m = u8(1 << (b & 7));
		wr(d, u8((rd(d) & ~m) | (v ? m : 0)));
	}
	// v must be 0 or 1, since it is shifted straight into bit 7.
	void cy(int v) { psw() = u8((psw() & 0x7f) | (v << 7)); }
	// The mask 0x3b clears carry, auxiliary carry and overflow, which are then rebuilt from the
	// unsigned sum, the low nibbles and the signed sum. For 0x7f + 0x01 the carry stays 0, the
	// nibbles give 0x10 and so 0x40, and the signed sum of 128 sets 4. A becomes 0x80.
	void add(u8 s, int c)
	{
		const int x = a();
		const int sum = x + s + c;
		const int ss = s8(x) + s8(s) + c;
		psw() = u8((psw() & 0x3b) | ((sum >> 1) & 0x80) | ((((x & 15) + (s & 15) + c) & 0x10) << 2) | ((ss < -128 || ss > 127) ? 4 : 0));
		a() = u8(sum);
	}
	// The carry is taken as a borrow on every subtraction, so programs clear it first for a plain
	// one. For 0 - 1 the difference is -1, which sets carry and auxiliary carry but not overflow,
	// and A becomes 0xff.
	void subb(u8 s)
	{
		const int x = a(), c = psw() >> 7;
		const int diff = x - s - c;
		const int ss = s8(x) - s8(s) - c;
		psw() = u8((psw() & 0x3b) | (diff < 0 ? 0x80 : 0) | ((((x & 15) - (s & 15) - c) & 0x10) << 2) | ((ss < -128 || ss > 127) ? 4 : 0));
		a() = u8(diff);
	}
	// The displacement is fetched even when the jump isn't taken, or pc would stop on it. It
	// counts from the next instruction, so 0xfe in a two-byte jump loops to itself.
	void jump(bool taken) { const s8 d = s8(fetch()); if (taken) pc = u16(pc + d); }
	// The pointer moves up before the write, and pop reads before moving it down.
	void push(u8 v) { sfr[0x81]++; iwr(sfr[0x81], v); }
	u8 pop() { return ird(sfr[0x81]--); }

	int run(int cycles)
	{
		while (cycles > 0)
		{
			const u8 op = fetch();
			// The cost comes from the core's own table, so both benchmarks count the same cycles.
			// It is charged before the instruction runs, and the loop can end below zero.
			cycles -= mcs51_cpu_device::mcs51_cycles[op];
			const int n = op & 7, i = op & 1;
			switch (op)
			{
			case 0x00: case 0xa5: break;
			// The opcode's top three bits become address bits 8 to 10 within the 2 KB page of the
			// following instruction. Opcode 0x61 with operand 0x23 jumps to offset 0x323 of that
			// page.
			case 0x01: case 0x21: case 0x41: case 0x61: case 0x81: case 0xa1: case 0xc1: case 0xe1:
				{ const u8 lo = fetch(); pc = u16((pc & 0xf800) | ((op & 0xe0) << 3) | lo); break; }
			// The return address is pushed after the operand fetch, low byte first, so that it
			// points past the call. The return opcodes pop the high byte first.
			case 0x11: case 0x31: case 0x51: case 0x71: case 0x91: case 0xb1: case 0xd1: case 0xf1:
				{ const u8 lo = fetch(); push(u8(pc)); push(u8(pc >> 8)); pc = u16((pc & 0xf800) | ((op & 0xe0) << 3) | lo); break; }
			// The low byte is read without advancing pc, which is overwritten anyway.
			case 0x02: { const u8 h = fetch(); pc = u16((h << 8) | code[pc]); break; }
			case 0x12: { const u8 h = fetch(); const u8 l = fetch(); push(u8(pc)); push(u8(pc >> 8)); pc = u16((h << 8) | l); break; }
			case 0x22: case 0x32: { const u8 h = pop(); pc = u16((h << 8) | pop()); break; }
			case 0x03: a() = u8((a() >> 1) | (a() << 7)); break;
			// The old carry is saved before cy() replaces it, as it has to enter at the other end.
			// With A = 0x01 and carry 1, A becomes 0x80 and the carry stays 1.
			case 0x13: { const int c = psw() >> 7; cy(a() & 1); a() = u8((a() >> 1) | (c << 7)); break; }
			case 0x23: a() = u8((a() << 1) | (a() >> 7)); break;
			case 0x33: { const int c = psw() >> 7; cy(a() >> 7); a() = u8((a() << 1) | c); break; }
			case 0x04: a()++; break;
			case 0x14: a()--; break;
			case 0x05: { const u8 d = fetch(); wr(d, u8(rd(d) + 1)); break; }
			case 0x15: { const u8 d = fetch(); wr(d, u8(rd(d) - 1)); break; }
			case 0x06: case 0x07: iwr(r(i), u8(ird(r(i)) + 1)); break;
			case 0x16: case 0x17: iwr(r(i), u8(ird(r(i)) - 1)); break;
			case 0x08: case 0x09: case 0x0a: case 0x0b: case 0x0c: case 0x0d: case 0x0e: case 0x0f: r(n)++; break;
			case 0x18: case 0x19: case 0x1a: case 0x1b: case 0x1c: case 0x1d: case 0x1e: case 0x1f: r(n)--; break;
			// Both operands are fetched before the test, so pc is right whether or not the jump is
			// taken. The bit is cleared only when it was set.
			case 0x10: { const u8 b = fetch(); const s8 d = s8(fetch()); if (bit(b)) { pc = u16(pc + d); setbit(b, 0); } break; }
			// The bit address is fetched in its own statement because jump() fetches the
			// displacement that follows it.
			case 0x20: { const u8 b = fetch(); jump(bit(b)); break; }
			case 0x30: { const u8 b = fetch(); jump(!bit(b)); break; }
			case 0x40: jump(psw() & 0x80); break;
			case 0x50: jump(!(psw() & 0x80)); break;
			case 0x60: jump(a() == 0); break;
			case 0x70: jump(a() != 0); break;
			case 0x80: jump(true); break;
			case 0x24: add(fetch(), 0); break;
			case 0x25: add(rd(fetch()), 0); break;
			case 0x26: case 0x27: add(ird(r(i)), 0); break;
			case 0x28: case 0x29: case 0x2a: case 0x2b: case 0x2c: case 0x2d: case 0x2e: case 0x2f: add(r(n), 0); break;
			case 0x34: add(fetch(), psw() >> 7); break;
			case 0x35: add(rd(fetch()), psw() >> 7); break;
			case 0x36: case 0x37: add(ird(r(i)), psw() >> 7); break;
			case 0x38: case 0x39: case 0x3a: case 0x3b: case 0x3c: case 0x3d: case 0x3e: case 0x3f: add(r(n), psw() >> 7); break;
			case 0x94: subb(fetch()); break;
			case 0x95: subb(rd(fetch())); break;
			case 0x96: case 0x97: subb(ird(r(i))); break;
			case 0x98: case 0x99: case 0x9a: case 0x9b: case 0x9c: case 0x9d: case 0x9e: case 0x9f: subb(r(n)); break;
			case 0x42: { const u8 d = fetch(); wr(d, rd(d) | a()); break; }
			case 0x43: { const u8 d = fetch(); wr(d, rd(d) | fetch()); break; }
			case 0x44: a() |= fetch(); break;
			case 0x45: a() |= rd(fetch()); break;
			case 0x46: case 0x47: a() |= ird(r(i)); break;
			case 0x48: case 0x49: case 0x4a: case 0x4b: case 0x4c: case 0x4d: case 0x4e: case 0x4f: a() |= r(n); break;
			case 0x52: { const u8 d = fetch(); wr(d, rd(d) & a()); break; }
			case 0x53: { const u8 d = fetch(); wr(d, rd(d) & fetch()); break; }
			case 0x54: a() &= fetch(); break;
			case 0x55: a() &= rd(fetch()); break;
			case 0x56: case 0x57: a() &= ird(r(i)); break;
			case 0x58: case 0x59: case 0x5a: case 0x5b: case 0x5c: case 0x5d: case 0x5e: case 0x5f: a() &= r(n); break;
			case 0x62: { const u8 d = fetch(); wr(d, rd(d) ^ a()); break; }
			case 0x63: { const u8 d = fetch(); wr(d, rd(d) ^ fetch()); break; }
			case 0x64: a() ^= fetch(); break;
			case 0x65: a() ^= rd(fetch()); break;
			case 0x66: case 0x67: a() ^= ird(r(i)); break;
			case 0x68: case 0x69: case 0x6a: case 0x6b: case 0x6c: case 0x6d: case 0x6e: case 0x6f: a() ^= r(n); break;
			case 0x72: cy((psw() >> 7) | bit(fetch())); break;
			case 0xa0: cy((psw() >> 7) | !bit(fetch())); break;
			case 0x82: cy((psw() >> 7) & bit(fetch())); break;
			case 0xb0: cy((psw() >> 7) & !bit(fetch())); break;
			case 0xa2: cy(bit(fetch())); break;
			case 0x92: setbit(fetch(), psw() >> 7); break;
			case 0xb2: { const u8 b = fetch(); setbit(b, !bit(b)); break; }
			case 0xc2: setbit(fetch(), 0); break;
			case 0xd2: setbit(fetch(), 1); break;
			case 0xb3: psw() ^= 0x80; break;
			case 0xc3: psw() &= 0x7f; break;
			case 0xd3: psw() |= 0x80; break;
			case 0x73: pc = u16(dptr() + a()); break;
			case 0x74: a() = fetch(); break;
			case 0x75: { const u8 d = fetch(); wr(d, fetch()); break; }
			case 0x76: case 0x77: iwr(r(i), fetch()); break;
			case 0x78: case 0x79: case 0x7a: case 0x7b: case 0x7c: case 0x7d: case 0x7e: case 0x7f: r(n) = fetch(); break;
			// pc already points past this one-byte instruction, which is the base the table offset
			// counts from.
			case 0x83: a() = code[u16(pc + a())]; break;
			case 0x93: a() = code[u16(dptr() + a())]; break;
			// The source address comes first in the code and the destination second.
			case 0x85: { const u8 s = fetch(); wr(fetch(), rd(s)); break; }
			case 0x86: case 0x87: wr(fetch(), ird(r(i))); break;
			case 0x88: case 0x89: case 0x8a: case 0x8b: case 0x8c: case 0x8d: case 0x8e: case 0x8f: wr(fetch(), r(n)); break;
			case 0x90: sfr[0x83] = fetch(); sfr[0x82] = fetch(); break;
			case 0xa3: { const u16 v = u16(dptr() + 1); sfr[0x83] = u8(v >> 8); sfr[0x82] = u8(v); break; }
			case 0xa6: case 0xa7: iwr(r(i), rd(fetch())); break;
			case 0xa8: case 0xa9: case 0xaa: case 0xab: case 0xac: case 0xad: case 0xae: case 0xaf: r(n) = rd(fetch()); break;
			case 0xe5: a() = rd(fetch()); break;
			case 0xe6: case 0xe7: a() = ird(r(i)); break;
			case 0xe8: case 0xe9: case 0xea: case 0xeb: case 0xec: case 0xed: case 0xee: case 0xef: a() = r(n); break;
			case 0xf5: wr(fetch(), a()); break;
			case 0xf6: case 0xf7: iwr(r(i), a()); break;
			case 0xf8: case 0xf9: case 0xfa: case 0xfb: case 0xfc: case 0xfd: case 0xfe: case 0xff: r(n) = a(); break;
			case 0xe0: a() = xram[dptr()]; break;
			// Port 2 at 0xa0 supplies the high address byte: with 0x40 there and a register
			// holding 2, the access goes to 0x4002.
			case 0xe2: case 0xe3: a() = xram[(sfr[0xa0] << 8) | r(i)]; break;
			case 0xf0: xram[dptr()] = a(); break;
			case 0xf2: case 0xf3: xram[(sfr[0xa0] << 8) | r(i)] = a(); break;
			case 0x84:
				// The quotient waits in q because the remainder still needs the old A. A zero
				// divisor leaves A and the SFR at 0xf0 unchanged and sets overflow; the carry is
				// cleared either way.
				if (sfr[0xf0]) { const u8 q = u8(a() / sfr[0xf0]); sfr[0xf0] = u8(a() % sfr[0xf0]); a() = q; psw() &= 0x7b; }
				else psw() = u8((psw() & 0x7b) | 4);
				break;
			// 0x20 * 0x10 = 0x200 leaves 0 in A and 2 in the SFR at 0xf0, and sets overflow
			// because the product exceeds 0xff.
			case 0xa4: { const u16 p = u16(a() * sfr[0xf0]); a() = u8(p); sfr[0xf0] = u8(p >> 8); psw() = u8((psw() & 0x7b) | (p > 0xff ? 4 : 0)); break; }
			case 0xd4:
			{
				// t is wider than a byte so that the overflow of either correction can be seen.
				// From 0x9a, adding 6 gives 0xa0 and adding 0x60 gives 0x100, so A becomes 0 and
				// the carry is set. The carry is never cleared here.
				int t = a();
				if ((psw() & 0x40) || (t & 15) > 9) t += 6;
				if ((psw() & 0x80) || (t & 0xf0) > 0x90 || t > 0xff) { t += 0x60; if (t > 0xff) psw() |= 0x80; }
				a() = u8(t);
				break;
			}
			// The carry reports an unsigned A < s and is set whether or not the jump is taken.
			case 0xb4: { const u8 s = fetch(); cy(a() < s); jump(a() != s); break; }
			case 0xb5: { const u8 s = rd(fetch()); cy(a() < s); jump(a() != s); break; }
			case 0xb6: case 0xb7: { const u8 v = ird(r(i)); const u8 s = fetch(); cy(v < s); jump(v != s); break; }
			case 0xb8: case 0xb9: case 0xba: case 0xbb: case 0xbc: case 0xbd: case 0xbe: case 0xbf:
				{ const u8 s = fetch(); cy(r(n) < s); jump(r(n) != s); break; }
			case 0xd5: { const u8 d = fetch(); wr(d, u8(rd(d) - 1)); jump(rd(d) != 0); break; }
			case 0xd8: case 0xd9: case 0xda: case 0xdb: case 0xdc: case 0xdd: case 0xde: case 0xdf: jump(--r(n) != 0); break;
			case 0xc0: push(rd(fetch())); break;
			case 0xd0: { const u8 d = fetch(); wr(d, ird(sfr[0x81])); sfr[0x81]--; break; }
			case 0xc4: a() = u8((a() << 4) | (a() >> 4)); break;
			case 0xc5: { const u8 d = fetch(); const u8 t = rd(d); wr(d, a()); a() = t; break; }
			case 0xc6: case 0xc7: { const u8 t = ird(r(i)); iwr(r(i), a()); a() = t; break; }
			case 0xc8: case 0xc9: case 0xca: case 0xcb: case 0xcc: case 0xcd: case 0xce: case 0xcf: { const u8 t = r(n); r(n) = a(); a() = t; break; }
			// Only the low nibbles change places: A = 0x12 and memory 0x34 become 0x14 and 0x32.
			case 0xd6: case 0xd7: { const u8 t = ird(r(i)); iwr(r(i), u8((t & 0xf0) | (a() & 15))); a() = u8((a() & 0xf0) | (t & 15)); break; }
			case 0xe4: a() = 0; break;
			case 0xf4: a() = u8(~a()); break;
			}
		}
		return cycles;
	}
};

void report(benchmark::State &state, u64 cycles)
{
	state.SetItemsProcessed(s64(cycles));
	// kIsRate divides the total by the elapsed time, which gives millions of machine cycles per
	// host second.
	state.counters["Mcycles"] = benchmark::Counter(double(cycles) / 1e6, benchmark::Counter::kIsRate);
}

void BM_MCS51Crc(benchmark::State &state)
{
	mcs51_system system;
	u64 cycles = 0;
	// Subtracting what is left gives the cycles really run: a return of -1 counts as 100001.
	for (auto _ : state)
		cycles += u64(SLICE - system.cpu.run(SLICE));
	// The expected CRC is 0x8fdd, stored low byte first. Each round computes the same value, so a
	// slice that ends between the two byte stores still passes.
	if (system.xram[ROUNDS] == 0 || system.xram[RESULT] != 0xdd || system.xram[RESULT + 1] != 0x8f)
		state.SkipWithError("the CRC program did not run");
	report(state, cycles);
}
BENCHMARK(BM_MCS51Crc);

void BM_MCS51CrcBare(benchmark::State &state)
{
	// Allocated on the heap because the arrays take more than 128 KB.
	auto bare = std::make_unique<bare_interpreter>();
	u64 cycles = 0;
	for (auto _ : state)
		cycles += u64(SLICE - bare->run(SLICE));
	if (bare->xram[ROUNDS] == 0 || bare->xram[RESULT] != 0xdd || bare->xram[RESULT + 1] != 0x8f)
		state.SkipWithError("the CRC program did not run");
	report(state, cycles);
}
BENCHMARK(BM_MCS51CrcBare);

} // anonymous namespace
