// The soft renderer's four YUV converters over a 640 x 480 drawing, in
// drawing pixels per second.
#include "drawsdl.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {
namespace sdl_video_bench {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;

void convert(benchmark::State &state, yuv_converter converter, int width_factor, int height_factor)
{
	renderer_sdl1 renderer(nullptr, 0);
	renderer.yuv_init();
	std::vector<std::uint16_t> drawing(std::size_t(WIDTH) * HEIGHT);
	std::mt19937 random(3);
	for (std::uint16_t &pixel : drawing)
		pixel = std::uint16_t(random() & 0x7fff);
	const int pitch = WIDTH * width_factor * 2;
	// room for the planar layouts too: luma and two chroma planes
	std::vector<std::uint8_t> texture(std::size_t(pitch) * HEIGHT * height_factor * 2);
	for (auto _ : state)
	{
		converter(drawing.data(), texture.data(), (converter == yuv_RGB_to_YV12 || converter == yuv_RGB_to_YV12X2) ? WIDTH * width_factor : pitch,
				renderer.yuv_lookup(), WIDTH, HEIGHT);
		benchmark::DoNotOptimize(texture.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}

BENCHMARK_CAPTURE(convert, yv12, yuv_RGB_to_YV12, 1, 1);
BENCHMARK_CAPTURE(convert, yv12x2, yuv_RGB_to_YV12X2, 2, 2);
BENCHMARK_CAPTURE(convert, yuy2, yuv_RGB_to_YUY2, 1, 1);
BENCHMARK_CAPTURE(convert, yuy2x2, yuv_RGB_to_YUY2X2, 2, 1);

} // namespace sdl_video_bench
} // anonymous namespace
