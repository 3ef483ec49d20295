// Geometry engine commands per second, and rtpt and ncdt against plain
// functions that compute the same outputs and flags from local integers.
#include "cpu/psx/gte.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Times one geometry engine command, or its plain counterpart, per iteration on a fixed scene.
// load writes the scene into the engine's registers, while plain_rtpt and plain_ncdt read the
// scene directly and gather their flag bits in a plain_flags. run_command and run_plain both start
// with check_plain_functions, which compares the two sides once per process and aborts on a
// difference, so the timings compare equal work. The register move benchmark stands apart and
// drives the registers without commands. SF is the command bit that asks for results shifted right
// by 12, which the plain functions apply throughout.
constexpr int SF = 1 << 19;

// a scene as a game sets it up: a rotation with a translation in front of
// the camera, three lights, a background and a far colour
struct scene
{
	// Matrix entries have 12 fraction bits, so 0x1000 is 1.0 and 0x0f80 is 0.96875.
	s16 rotation[9] = { 0x0f80, -0x0200, 0x0100, 0x0200, 0x0f60, -0x0300, -0x0100, 0x0300, 0x0f90 };
	s32 translation[3] = { 0x40, -0x80, 0x1000 };
	s16 light[9] = { 0x0800, 0x0400, -0x0200, -0x0300, 0x0900, 0x0100, 0x0200, -0x0100, 0x0a00 };
	s16 light_colour[9] = { 0x0c00, 0x0100, 0x0080, 0x0100, 0x0b00, 0x0100, 0x0080, 0x0100, 0x0a00 };
	s32 background[3] = { 0x20, 0x18, 0x10 };
	s32 far_colour[3] = { 0x40, 0x50, 0x60 };
	// Screen offsets have 16 fraction bits: 0xa00000 is 160 and 0x780000 is 120.
	s32 ofx = 0xa00000, ofy = 0x780000;
	u16 h = 0x200;
	s16 dqa = -0x80;
	// With this dqa, the depth cue is 5120 - q / 32 after the shift by 12. It stays above the
	// 0x1000 limit until q reaches 0x8000, so this scene, with q near 8040 for the last vertex,
	// also covers the ir[0] saturation and its flag.
	s32 dqb = 0x1400000;
	s16 vertex[3][3] = { { 0x100, -0x80, 0x40 }, { -0x120, 0x60, -0x30 }, { 0x50, 0x110, 0x20 } };
	u32 rgb = 0x30806040;
	s16 ir0 = 0x0800;
};

// The low half is masked because a negative value would otherwise spread its sign bits over the
// high half: pack(-0x120, 0x60) gives 0x0060fee0.
u32 pack(s32 low, s32 high) { return (u32(low) & 0xffff) | (u32(high) << 16); }

// Fills the inputs and leaves the depth and colour FIFOs alone, so on a fresh engine they match
// the zeros that check_plain_functions passes as previous contents.
void load(gte &g, const scene &s)
{
	// Nine matrix entries go into five registers: four pairs here, the ninth alone below.
	for (int k = 0; k < 4; k++)
	{
		g.setcp2cr(0, k, pack(s.rotation[2 * k], s.rotation[2 * k + 1]));
		g.setcp2cr(0, 8 + k, pack(s.light[2 * k], s.light[2 * k + 1]));
		g.setcp2cr(0, 16 + k, pack(s.light_colour[2 * k], s.light_colour[2 * k + 1]));
	}
	g.setcp2cr(0, 4, u32(s.rotation[8]));
	g.setcp2cr(0, 12, u32(s.light[8]));
	g.setcp2cr(0, 20, u32(s.light_colour[8]));
	for (int i = 0; i < 3; i++)
	{
		g.setcp2cr(0, 5 + i, u32(s.translation[i]));
		g.setcp2cr(0, 13 + i, u32(s.background[i]));
		g.setcp2cr(0, 21 + i, u32(s.far_colour[i]));
		// Vertex i takes data registers 2i and 2i + 1: x and y packed, then z.
		g.setcp2dr(0, 2 * i, pack(s.vertex[i][0], s.vertex[i][1]));
		g.setcp2dr(0, 2 * i + 1, u32(s.vertex[i][2]));
	}
	g.setcp2cr(0, 24, u32(s.ofx));
	g.setcp2cr(0, 25, u32(s.ofy));
	g.setcp2cr(0, 26, s.h);
	g.setcp2cr(0, 27, u32(s.dqa));
	g.setcp2cr(0, 28, u32(s.dqb));
	// The depth averaging factor, used by avsz3. It is not part of the scene because neither plain
	// function needs it.
	g.setcp2cr(0, 29, 0x155);
	g.setcp2dr(0, 6, s.rgb);
	g.setcp2dr(0, 8, u32(s.ir0));
}


//**************************************************************************
//  PLAIN FUNCTIONS
//**************************************************************************

// the accumulator checks of the chains these scenes run: no sum nears 2^43
// before its last term
struct plain_flags
{
	// Bits are only ever added, so the flags of all three vertices end up in one word. A new
	// command needs a new plain_flags.
	u32 flag = 0;

	// Tests the sum against the signed 44-bit range before shifting, and reports without wrapping
	// the value. The shift rounds towards minus infinity, so -1 becomes -1 and not 0.
	s64 accumulate(s64 value, u32 over, u32 under, int sf)
	{
		if (value > 0x7ffffffffffLL)
			flag |= over;
		if (value < -0x80000000000LL)
			flag |= under;
		return sf ? value >> 12 : value;
	}

	// Both ends report the same bits, so the flag tells that a value was out of range but not on
	// which side.
	s32 clamp(s32 value, s32 min, s32 max, u32 report)
	{
		if (value > max)
		{
			flag |= report;
			return max;
		}
		if (value < min)
		{
			flag |= report;
			return min;
		}
		return value;
	}
};

// Indexed by component. Each mask joins the component's own bit with bit 31, the error summary:
// 0xc0000000 is bits 31 and 30.
constexpr u32 ACC_OVER[3] = { 0xc0000000, 0xa0000000, 0x90000000 };
constexpr u32 ACC_UNDER[3] = { 0x88000000, 0x84000000, 0x82000000 };
// The third mask lacks bit 31, as do the colour masks below: these saturations are recorded
// without raising the error summary.
constexpr u32 IR_SAT[3] = { 0x81000000, 0x80800000, 0x00400000 };
constexpr u32 COLOUR_SAT[3] = { 0x00200000, 0x00100000, 0x00080000 };

// Index 0 of ir and mac holds the depth cue; 1 to 3 hold the last vertex's x, y and z. sz[0] is
// the depth left from before the command.
struct rtpt_result
{
	u32 sxy[3];
	u16 sz[4];
	s16 ir[4];
	s32 mac[4];
	u32 flag;
};

// Rotates, translates and projects three vertices, then derives the depth cue from the last
// quotient. Vertex 0 becomes x 332, y -231, z 4118; q is then about 8148, and the point lands near
// (201, 91) on the screen.
rtpt_result plain_rtpt(const scene &s, const u16 (&previous_sz)[4])
{
	plain_flags f;
	rtpt_result out{};
	u16 sz[4] = { previous_sz[0], previous_sz[1], previous_sz[2], previous_sz[3] };
	u32 q = 0;
	for (int n = 0; n < 3; n++)
	{
		s64 mac[3];
		for (int i = 0; i < 3; i++)
		{
			// The translation is scaled by 4096 to match the 12 fraction bits of the products. For
			// vertex 0 the z sum is 16868352, and the shift by 12 gives 4118.
			mac[i] = s64(s.translation[i]) * 4096 + s64(s.rotation[3 * i]) * s.vertex[n][0]
					+ s64(s.rotation[3 * i + 1]) * s.vertex[n][1] + s64(s.rotation[3 * i + 2]) * s.vertex[n][2];
			out.mac[i + 1] = s32(f.accumulate(mac[i], ACC_OVER[i], ACC_UNDER[i], 1));
		}
		out.ir[1] = s16(f.clamp(out.mac[1], -0x8000, 0x7fff, IR_SAT[0]));
		out.ir[2] = s16(f.clamp(out.mac[2], -0x8000, 0x7fff, IR_SAT[1]));
		// The z range is tested on the 64-bit value, before it is narrowed. std::clamp then limits
		// it without reporting a second time.
		if ((mac[2] >> 12) < -0x8000 || (mac[2] >> 12) > 0x7fff)
			f.flag |= IR_SAT[2];
		out.ir[3] = s16(std::clamp<s32>(s32(mac[2] >> 12), -0x8000, 0x7fff));

		// Three pushes leave previous_sz[3] in sz[0] and the new depths behind it; the other
		// previous entries drop out.
		sz[0] = sz[1];
		sz[1] = sz[2];
		sz[2] = sz[3];
		// Depth has a wider range than ir[3]: a z of 0x9000 is kept here but saturates ir[3] to
		// 0x7fff.
		sz[3] = u16(f.clamp(s32(mac[2] >> 12), 0, 0xffff, 0x80040000));

		q = gte_divide(s.h, sz[3]);
		// All ones is the divider's overflow mark and raises a flag. A quotient that is merely
		// above 0x1ffff is limited without one.
		if (q == 0xffffffff)
		{
			f.flag |= 0x80020000;
			q = 0x1ffff;
		}
		else if (q > 0x1ffff)
		{
			q = 0x1ffff;
		}

		const s64 sx = s64(s.ofx) + s64(out.ir[1]) * q;
		const s64 sy = s64(s.ofy) + s64(out.ir[2]) * q;
		// x and y share the same overflow bits, so one loop can test both.
		for (s64 v : { sx, sy })
		{
			if (v > 0x7fffffffLL)
				f.flag |= 0x80010000;
			if (v < -0x80000000LL)
				f.flag |= 0x80008000;
		}
		const s32 x = f.clamp(s32(sx >> 16), -0x400, 0x3ff, 0x80004000);
		const s32 y = f.clamp(s32(sy >> 16), -0x400, 0x3ff, 0x80002000);
		out.sxy[n] = pack(x, y);
	}
	// q still holds the third vertex's quotient, so the loop must have finished.
	const s64 mac0 = s64(s.dqb) + s64(s.dqa) * q;
	if (mac0 > 0x7fffffffLL)
		f.flag |= 0x80010000;
	if (mac0 < -0x80000000LL)
		f.flag |= 0x80008000;
	out.mac[0] = s32(mac0);
	// The unsigned cast turns a negative value into a huge one, so one comparison catches both
	// ends of 0 to 0x1000.
	if (u64(mac0 >> 12) > 0x1000)
		f.flag |= 0x00001000;
	out.ir[0] = s16(std::clamp<s32>(s32(mac0 >> 12), 0, 0x1000));
	for (int k = 0; k < 4; k++)
		out.sz[k] = sz[k];
	out.flag = f.flag;
	return out;
}

struct ncdt_result
{
	s32 mac[3];
	s16 ir[3];
	u32 rgb[3];
	u32 flag;
};

// Lights three normals, taken from the vertex array, and blends each lit colour towards the far
// colour by ir0. For the first normal, red goes from lit value 93 to mac 43 and is stored as 2.
ncdt_result plain_ncdt(const scene &s, const u32 (&previous_rgb)[3])
{
	plain_flags f;
	ncdt_result out{};
	u32 rgb[3] = { previous_rgb[0], previous_rgb[1], previous_rgb[2] };
	for (int n = 0; n < 3; n++)
	{
		s32 ir[3];
		for (int i = 0; i < 3; i++)
		{
			const s64 sum = s64(s.light[3 * i]) * s.vertex[n][0] + s64(s.light[3 * i + 1]) * s.vertex[n][1] + s64(s.light[3 * i + 2]) * s.vertex[n][2];
			ir[i] = f.clamp(s32(f.accumulate(sum, ACC_OVER[i], ACC_UNDER[i], 1)), -0x8000, 0x7fff, IR_SAT[i]);
		}
		s32 lit[3];
		// A separate loop, because each lit component reads all three ir values; writing back into
		// ir on the way would spoil the later ones.
		for (int i = 0; i < 3; i++)
		{
			const s64 sum = s64(s.background[i]) * 4096 + s64(s.light_colour[3 * i]) * ir[0]
					+ s64(s.light_colour[3 * i + 1]) * ir[1] + s64(s.light_colour[3 * i + 2]) * ir[2];
			lit[i] = f.clamp(s32(f.accumulate(sum, ACC_OVER[i], ACC_UNDER[i], 1)), -0x8000, 0x7fff, IR_SAT[i]);
		}
		for (int i = 0; i < 3; i++)
		{
			// Colour byte times 16 times light, with 12 fraction bits. For red, 0x40 * 16 * 93 is
			// 95232.
			const s64 p = s64((s.rgb >> (8 * i)) & 0xff) * 16 * lit[i];
			// The blend is p + ir0 * (far - p), with the difference shifted and limited before it
			// is multiplied. Red gives (262144 - 95232) >> 12 = 40, then (95232 + 0x800 * 40) >>
			// 12 = 43.
			const s32 t = s32(f.accumulate(s64(s.far_colour[i]) * 4096 - p, ACC_OVER[i], ACC_UNDER[i], 1));
			const s32 u = f.clamp(t, -0x8000, 0x7fff, IR_SAT[i]);
			out.mac[i] = s32(f.accumulate(p + s64(s.ir0) * u, ACC_OVER[i], ACC_UNDER[i], 1));
			out.ir[i] = s16(f.clamp(out.mac[i], -0x8000, 0x7fff, IR_SAT[i]));
		}
		// Three pushes replace the whole FIFO, so nothing of previous_rgb is left in the result.
		rgb[0] = rgb[1];
		rgb[1] = rgb[2];
		// The top byte is copied from the input colour; the channels drop four bits and are
		// limited to a byte.
		rgb[2] = (s.rgb & 0xff000000)
				| u32(f.clamp(out.mac[0] >> 4, 0, 0xff, COLOUR_SAT[0]))
				| (u32(f.clamp(out.mac[1] >> 4, 0, 0xff, COLOUR_SAT[1])) << 8)
				| (u32(f.clamp(out.mac[2] >> 4, 0, 0xff, COLOUR_SAT[2])) << 16);
	}
	for (int k = 0; k < 3; k++)
		out.rgb[k] = rgb[k];
	out.flag = f.flag;
	return out;
}

// the plain functions stand in for the engine only where they agree with it
void check_plain_functions()
{
	static bool checked = false;
	if (checked)
		return;
	checked = true;

	const scene s;
	gte g{};
	load(g, s);
	g.docop2(0, 0x30 | SF);
	const u16 zeros[4] = { 0, 0, 0, 0 };
	const rtpt_result r = plain_rtpt(s, zeros);
	bool same = (r.flag == g.getcp2cr(0, 31));
	for (int k = 0; k < 3; k++)
		same = same && r.sxy[k] == g.getcp2dr(0, 12 + k);
	for (int k = 0; k < 4; k++)
	{
		same = same && r.sz[k] == g.getcp2dr(0, 16 + k);
		// ir is signed and compared sign-extended: -231 must read back as 0xffffff19. The depths
		// above are compared as unsigned values.
		same = same && u32(s32(r.ir[k])) == g.getcp2dr(0, 8 + k);
		same = same && u32(r.mac[k]) == g.getcp2dr(0, 24 + k);
	}

	// A second engine, so that no FIFO entries or results from the first command reach this
	// comparison.
	gte c{};
	load(c, s);
	c.docop2(0, 0x16 | SF);
	const u32 no_rgb[3] = { 0, 0, 0 };
	const ncdt_result n = plain_ncdt(s, no_rgb);
	same = same && n.flag == c.getcp2cr(0, 31);
	for (int k = 0; k < 3; k++)
	{
		same = same && u32(n.mac[k]) == c.getcp2dr(0, 25 + k);
		same = same && u32(s32(n.ir[k])) == c.getcp2dr(0, 9 + k);
		same = same && n.rgb[k] == c.getcp2dr(0, 20 + k);
	}
	if (!same)
	{
		std::fprintf(stderr, "gte_bench: the plain functions disagree with the engine\n");
		std::abort();
	}
}


//**************************************************************************
//  BENCHMARKS
//**************************************************************************

void run_command(benchmark::State &state, int command)
{
	check_plain_functions();
	gte g{};
	// Loaded once, outside the timing; each later run starts from the registers the previous one
	// left.
	load(g, scene());
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(g.docop2(0, command));
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations());
}

void BM_GteRtps(benchmark::State &state) { run_command(state, 0x01 | SF); }
void BM_GteRtpt(benchmark::State &state) { run_command(state, 0x30 | SF); }
void BM_GteNclip(benchmark::State &state) { run_command(state, 0x06); }
// Bit 17 selects the light matrix and bit 13 the background as the added vector; with bits 15 and
// 16 clear, the vertex is the first one.
void BM_GteMvmva(benchmark::State &state) { run_command(state, 0x12 | SF | (1 << 17) | (1 << 13)); }
void BM_GteNcdt(benchmark::State &state) { run_command(state, 0x16 | SF); }
void BM_GteNct(benchmark::State &state) { run_command(state, 0x20 | SF); }
void BM_GteAvsz3(benchmark::State &state) { run_command(state, 0x2d); }
void BM_GteGpf(benchmark::State &state) { run_command(state, 0x3d | SF); }
BENCHMARK(BM_GteRtps);
BENCHMARK(BM_GteRtpt);
BENCHMARK(BM_GteNclip);
BENCHMARK(BM_GteMvmva);
BENCHMARK(BM_GteNcdt);
BENCHMARK(BM_GteNct);
BENCHMARK(BM_GteAvsz3);
BENCHMARK(BM_GteGpf);

// the plain function's inputs kept opaque, its last output fed back
template <typename Step>
void run_plain(benchmark::State &state, Step &&step)
{
	check_plain_functions();
	scene s;
	for (auto _ : state)
	{
		// The compiler must assume s has changed here, so it cannot compute the result once and
		// reuse it.
		benchmark::DoNotOptimize(s);
		step(s);
	}
	state.SetItemsProcessed(state.iterations());
}

void BM_PlainRtpt(benchmark::State &state)
{
	u16 sz[4] = { 0, 0, 0, 0 };
	run_plain(state, [&sz] (const scene &s)
	{
		const rtpt_result r = plain_rtpt(s, sz);
		benchmark::DoNotOptimize(r);
		// Only the last depth survives the three pushes of the next call, so feeding back this
		// entry is enough to chain the iterations.
		sz[3] = r.sz[3];
	});
}
BENCHMARK(BM_PlainRtpt);

void BM_PlainNcdt(benchmark::State &state)
{
	u32 rgb[3] = { 0, 0, 0 };
	run_plain(state, [&rgb] (const scene &s)
	{
		const ncdt_result r = plain_ncdt(s, rgb);
		benchmark::DoNotOptimize(r);
		rgb[2] = r.rgb[2];
	});
}
BENCHMARK(BM_PlainNcdt);

// the moves of a vertex loop: three vertex loads, the colour, the FIFO and
// depth reads, a colour conversion and a flag check
void BM_GteRegisterMoves(benchmark::State &state)
{
	gte g{};
	load(g, scene());
	// Each read is added to value and value feeds the next writes, so the moves form one
	// dependency chain that cannot be dropped.
	u32 value = 0x00800100;
	for (auto _ : state)
	{
		g.setcp2dr(0, 0, value);
		g.setcp2dr(0, 1, value >> 3);
		g.setcp2dr(0, 6, value ^ 0x30000000);
		// Writing register 15 pushes the screen FIFO, so the read of 14 below returns this value.
		g.setcp2dr(0, 15, value);
		g.setcp2dr(0, 28, value & 0x7fff);
		value += g.getcp2dr(0, 14);
		value += g.getcp2dr(0, 19);
		value += g.getcp2dr(0, 29);
		value += g.getcp2dr(0, 15);
		g.setcp2cr(0, 31, value);
		value += g.getcp2cr(0, 31);
		// Register 31 then gives the count of leading bits equal to the sign of what is written
		// here.
		g.setcp2dr(0, 30, value);
		value += g.getcp2dr(0, 31);
		benchmark::DoNotOptimize(value);
	}
	// Seven writes and six reads per iteration.
	state.SetItemsProcessed(state.iterations() * 13);
}
BENCHMARK(BM_GteRegisterMoves);

} // anonymous namespace
