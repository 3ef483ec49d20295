// The SDL2 renderer's texture conversion kernels on 640 x 480 textures, each
// beside a plain loop doing the same per-pixel operation over the same rows
// (direct indexing, no stepping); the pass-through copy beside memcpy of the
// same bytes; the stepping kernels at prescales 1 to 3. Rates in pixels/s.
#include "blit13.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Times texture conversion kernels against simple loops over the same random texels. Static
// initialisation registers the benchmarks by name, and each one later takes its source from the
// shared fixture and its output from one reused buffer before its timed loop begins. The direct
// kernels are paired with a per-pixel loop, the pass-through copy with memcpy, and the stepping
// kernels run alone at several scales and once turned. Rates count pixels rather than bytes, so
// formats of different sizes can be compared.
constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;

// random source texels and a full-size palette, shared by every run
struct fixture
{
	// Sized for 32-bit texels; a 16-bit source reads just the first 614,400 of the 1,228,800
	// bytes.
	std::vector<std::uint32_t> texels = std::vector<std::uint32_t>(std::size_t(WIDTH) * HEIGHT);
	// 65,536 entries, so a 16-bit index cannot run past the end.
	std::vector<rgb_t> palette = std::vector<rgb_t>(0x10000);

	fixture()
	{
		// The fixed seed gives every run the same texels and palette. The palette continues the
		// same sequence, so changing the number of texels changes the palette as well.
		std::mt19937 random(7);
		for (std::uint32_t &texel : texels)
			texel = random();
		// palette entries shaped as every table kind expects: low byte luma, channel quarters
		for (std::size_t i = 0; i < palette.size(); i++)
			palette[i] = rgb_t(std::uint32_t(random()) & (i < 0x300 ? (0xffu << (8 * (i >> 8))) : 0xffffffffu));
	}

	// The result points into this fixture's vectors and owns nothing, so the fixture has to
	// outlive it.
	render_texinfo source() const
	{
		render_texinfo info;
		info.base = const_cast<std::uint32_t *>(texels.data());
		info.width = WIDTH;
		info.height = HEIGHT;
		info.rowpixels = WIDTH;
		info.palette = palette.data();
		return info;
	}
};

const fixture &shared_fixture()
{
	// Filled on the first call, which the runs make ahead of their timed loops, so generating the
	// data is not measured.
	static const fixture s_fixture;
	return s_fixture;
}

// One buffer serves all runs, at four bytes per pixel, the widest format here. A later call may
// reallocate it, so take data() after the call and do not keep it across another one.
std::vector<std::uint8_t> &destination_memory(int width, int height)
{
	static std::vector<std::uint8_t> s_memory;
	s_memory.resize(std::size_t(width) * height * 4);
	return s_memory;
}

// the kernel's texop through its base, as the renderer calls it
void kernel_run(benchmark::State &state, const blit_base *kernel)
{
	const render_texinfo source = shared_fixture().source();
	std::vector<std::uint8_t> &memory = destination_memory(WIDTH, HEIGHT);
	texture_info texture;
	texture.pixels = memory.data();
	// The pitch is in bytes: 2,560 for a four-byte format, 1,280 for a two-byte one.
	texture.pitch = WIDTH * kernel->bytes_per_pixel;
	for (auto _ : state)
	{
		kernel->texop(&texture, &source);
		benchmark::DoNotOptimize(memory.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}

// the same operation in one loop over the whole texture
template <typename Src, typename Dst, typename Op, int N>
void plain_run(benchmark::State &state)
{
	const fixture &data = shared_fixture();
	const Src *const src = reinterpret_cast<const Src *>(data.texels.data());
	// Reads the palette as raw 32-bit words, which relies on rgb_t being exactly one such word.
	const std::uint32_t *const pal = reinterpret_cast<const std::uint32_t *>(data.palette.data());
	std::vector<std::uint8_t> &memory = destination_memory(WIDTH, HEIGHT);
	Dst *const dst = reinterpret_cast<Dst *>(memory.data());
	const Op op;
	// One Src element covers N pixels. With N = 2 a row has 320 elements and the loop makes
	// 153,600 steps, yet the item count below stays at 307,200 pixels, so the rate compares
	// directly with the kernel's.
	const std::size_t count = std::size_t(WIDTH / N) * HEIGHT;
	for (auto _ : state)
	{
		for (std::size_t i = 0; i < count; i++)
			dst[i] = Dst(op(src[i], pal));
		benchmark::DoNotOptimize(memory.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}

void passthrough_run(benchmark::State &state, const blit_base *kernel)
{
	const render_texinfo source = shared_fixture().source();
	std::vector<std::uint8_t> &memory = destination_memory(WIDTH, HEIGHT);
	texture_info texture;
	texture.pixels = memory.data();
	texture.pitch = WIDTH * kernel->bytes_per_pixel;
	for (auto _ : state)
	{
		// Calls the row copy directly instead of the kernel's texop; the kernel supplies only its
		// pixel size.
		blit_passthrough_rows(&texture, &source, kernel->bytes_per_pixel);
		benchmark::DoNotOptimize(memory.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}

void memcpy_run(benchmark::State &state, int bytes_per_pixel)
{
	const fixture &data = shared_fixture();
	std::vector<std::uint8_t> &memory = destination_memory(WIDTH, HEIGHT);
	// At most four bytes per pixel fit: that is already the full size of both the texels and the
	// destination.
	const std::size_t bytes = std::size_t(WIDTH) * HEIGHT * bytes_per_pixel;
	for (auto _ : state)
	{
		std::memcpy(memory.data(), data.texels.data(), bytes);
		benchmark::DoNotOptimize(memory.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}

// a stepping kernel enlarging by prescale, or turning a quarter at prescale 1
void stepping_run(benchmark::State &state, const blit_base *kernel, int prescale, bool turned)
{
	const render_texinfo source = shared_fixture().source();
	// A quarter turn swaps the sides, so the 640 x 480 source fills a 480 x 640 destination.
	const int width = (turned ? HEIGHT : WIDTH) * prescale, height = (turned ? WIDTH : HEIGHT) * prescale;
	std::vector<std::uint8_t> &memory = destination_memory(width, height);
	texture_info texture;
	texture.pixels = memory.data();
	texture.pitch = width * kernel->bytes_per_pixel;
	quad_setup_data &setup = texture.setup;
	setup.width = width;
	setup.height = height;
	// Source steps in 16.16 fixed point. Prescale 3 truncates to 21,845, which errs low: the last
	// of 1,920 columns samples at 10,922 + 1,919 * 21,845 = 41,931,477, still inside texel 639.
	const std::int32_t step = 65536 / prescale;
	if (turned)
	{
		// Moving right in the destination goes down the source, and moving down goes left.
		// Starting at the centre of column 639, the last of the 640 rows lands on the centre of
		// column 0.
		setup.dvdx = step;
		setup.dudy = -step;
		setup.startu = (WIDTH - 1) * 65536 + 32768;
		setup.startv = step / 2;
	}
	else
	{
		setup.dudx = step;
		setup.dvdy = step;
		// Half a step in, so samples fall inside texels and not on their edges: at prescale 2,
		// columns 0 and 1 sample at 16,384 and 49,152, both texel 0, and column 2 at 81,920, texel
		// 1.
		setup.startu = step / 2;
		setup.startv = step / 2;
	}
	for (auto _ : state)
	{
		kernel->texop(&texture, &source);
		benchmark::DoNotOptimize(memory.data());
		benchmark::ClobberMemory();
	}
	// Counts destination pixels, so prescale 2 scores 1,228,800 per pass, four times prescale 1.
	state.SetItemsProcessed(state.iterations() * std::int64_t(width) * height);
}

template <typename Src, typename Dst, typename Op, int N>
void register_pair(const char *name, const blit_texcopy<Src, Dst, Op, N> &kernel)
{
	// Only the kernel's address is kept until the benchmark runs, so the kernel must live as long
	// as the program. The template arguments deduced from it give the plain loop the same Op.
	benchmark::RegisterBenchmark((std::string("texcopy/") + name + "/kernel").c_str(), kernel_run, &kernel);
	benchmark::RegisterBenchmark((std::string("texcopy/") + name + "/plain").c_str(), plain_run<Src, Dst, Op, N>);
}

void register_stepping(const char *name, const blit_base &kernel)
{
	for (int prescale : { 1, 2, 3 })
		benchmark::RegisterBenchmark((std::string("texrot/") + name + "/prescale" + std::to_string(prescale)).c_str(), stepping_run, &kernel, prescale, false);
	benchmark::RegisterBenchmark((std::string("texrot/") + name + "/turned").c_str(), stepping_run, &kernel, 1, true);
}

void register_passthrough(const char *name, const blit_base &kernel)
{
	benchmark::RegisterBenchmark((std::string("texpass/") + name + "/rows").c_str(), passthrough_run, &kernel);
	// The pixel size is read here, during registration, so the kernel must already be initialised
	// by then.
	benchmark::RegisterBenchmark((std::string("texpass/") + name + "/memcpy").c_str(), memcpy_run, kernel.bytes_per_pixel);
}

// Initialising this constant runs the registrations before main; the value itself carries no
// information.
const bool s_registered = [] {
// The kernel's identifier doubles as its benchmark name, as in texcopy/texcopy_rgb15_argb32/plain.
#define PAIR(name) register_pair(#name, name)
	PAIR(texcopy_rgb32_argb32);
	PAIR(texcopy_rgb32pal_argb32);
	PAIR(texcopy_pal16_argb32);
	PAIR(texcopy_pal16a_argb32);
	PAIR(texcopy_rgb15_argb32);
	PAIR(texcopy_rgb15pal_argb32);
	PAIR(texcopy_pal16_argb1555);
	PAIR(texcopy_rgb15_argb1555);
	PAIR(texcopy_rgb15pal_argb1555);
	PAIR(texcopy_argb32_rgb32);
	PAIR(texcopy_pal16a_rgb32);
	PAIR(texcopy_yuv16_argb32);
	PAIR(texcopy_yuv16pal_argb32);
	PAIR(texcopy_yuv16pal_uyvy);
	PAIR(texcopy_yuv16_yuy2);
	PAIR(texcopy_yuv16pal_yuy2);
	PAIR(texcopy_yuv16_yvyu);
	PAIR(texcopy_yuv16pal_yvyu);
#undef PAIR
#define PASS(name) register_passthrough(#name, name)
	PASS(texcopy_argb32_argb32);
	PASS(texcopy_rgb32_rgb32);
	PASS(texcopy_yuv16_uyvy);
	PASS(texcopy_rgb15_rgb555);
#undef PASS
#define STEP(name) register_stepping(#name, name)
	STEP(texcopy_rot_argb32_argb32);
	STEP(texcopy_rot_rgb32_argb32);
	STEP(texcopy_rot_rgb32pal_argb32);
	STEP(texcopy_rot_pal16_argb32);
	STEP(texcopy_rot_pal16_rgb32);
	STEP(texcopy_rot_pal16a_argb32);
	STEP(texcopy_rot_rgb15_argb32);
	STEP(texcopy_rot_rgb15pal_argb32);
	STEP(texcopy_rot_pal16_argb1555);
	STEP(texcopy_rot_rgb15_argb1555);
	STEP(texcopy_rot_rgb15pal_argb1555);
	STEP(texcopy_rot_argb32_rgb32);
	STEP(texcopy_rot_pal16a_rgb32);
	STEP(texcopy_rot_yuv16_argb32rot);
	STEP(texcopy_rot_yuv16pal_argb32rot);
#undef STEP
	return true;
}();

} // namespace
