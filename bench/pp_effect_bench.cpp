// The post-processing effects on the rendering layer's recording back end,
// which only counts the calls: an effect's submit with eight uniforms, with
// nothing allocated per submit; and the raw upload of a 640 x 480 rgb32
// screen texture with a new sequence id beside a memcpy of its rows.
#include "bench_allocations.h"

#include "bgfx_recording.h"

#include "effect.h"
#include "texturemanager.h"
#include "uniform.h"

#include <bgfx/bgfx.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

void BM_PpEffectSubmit(benchmark::State &state)
{
	vexo_test::bgfx_recording recording;
	recording.set_keeping(false);
	bgfx::init();
	std::vector<bgfx_uniform *> uniforms;
	for (int i = 0; i < 8; ++i)
	{
		const float values[4] = { float(i), 0.25f, 0.5f, 1.0f };
		uniforms.push_back((new bgfx_uniform("u_param" + std::to_string(i), bgfx::UniformType::Vec4))->set(values));
	}
	{
		bgfx_effect effect(BGFX_STATE_WRITE_RGB | BGFX_STATE_WRITE_A, { 0 }, { 1 }, uniforms);
		const u64 before = vexo_bench::allocations();
		for (auto _ : state)
			effect.submit(1, BGFX_STATE_BLEND_FUNC(BGFX_STATE_BLEND_SRC_ALPHA, BGFX_STATE_BLEND_INV_SRC_ALPHA));
		vexo_bench::check_no_allocations(state, before);
	}
	bgfx::shutdown();
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PpEffectSubmit);

// ratio: the rows' memcpy time over the upload's, both summed over the run
void BM_PpTextureRawVsMemcpy(benchmark::State &state)
{
	constexpr int WIDTH = 640, HEIGHT = 480;
	vexo_test::bgfx_recording recording;
	recording.set_keeping(false);
	bgfx::init();
	std::vector<std::uint32_t> texels(std::size_t(WIDTH) * HEIGHT), copy(texels.size());
	std::mt19937 random(640);
	for (std::uint32_t &texel : texels)
		texel = random();
	double memcpy_seconds = 0, upload_seconds = 0;
	{
		texture_manager textures;
		std::uint32_t seqid = 1;
		textures.create_or_update_vexo_texture(0x20, WIDTH, HEIGHT, WIDTH, nullptr, texels.data(), seqid, 0x54a, 1, ~u64(0));
		for (auto _ : state)
		{
			const auto start = std::chrono::steady_clock::now();
			for (int y = 0; y < HEIGHT; ++y)
				std::memcpy(&copy[std::size_t(y) * WIDTH], &texels[std::size_t(y) * WIDTH], WIDTH * 4);
			benchmark::DoNotOptimize(copy.data());
			const auto copied = std::chrono::steady_clock::now();
			textures.create_or_update_vexo_texture(0x20, WIDTH, HEIGHT, WIDTH, nullptr, texels.data(), ++seqid, 0x54a, 1, ~u64(0));
			const auto uploaded = std::chrono::steady_clock::now();
			memcpy_seconds += std::chrono::duration<double>(copied - start).count();
			upload_seconds += std::chrono::duration<double>(uploaded - copied).count();
		}
		if (recording.count() < std::uint64_t(state.iterations()))
			state.SkipWithError("the texture was not uploaded at every new sequence id");
	}
	bgfx::shutdown();
	state.counters["ratio"] = upload_seconds > 0 ? memcpy_seconds / upload_seconds : 0;
	state.SetBytesProcessed(state.iterations() * WIDTH * HEIGHT * 4);
}
BENCHMARK(BM_PpTextureRawVsMemcpy);

} // anonymous namespace
