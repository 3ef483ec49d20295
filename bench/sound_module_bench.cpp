// The host sound rings and the output server against what they stand on:
// each ring's append and pop of one frame's block beside two copies of the
// same bytes, attenuation beside a plain scaling loop, the audio callbacks
// checked to allocate nothing, and the output server's notify beside
// formatting its line alone.
#include "bench_allocations.h"

#include "output_network.h"
#include "pa_sound.h"
#include "sdl_sound.h"

#include "strformat.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// a 60 Hz frame at 48 kHz
constexpr int FRAME_FRAMES = 800;
constexpr int FRAME_SAMPLES = FRAME_FRAMES * 2;
constexpr int FRAME_BYTES = FRAME_SAMPLES * 2;

std::vector<std::int16_t> block_of_samples()
{
	std::vector<std::int16_t> samples(FRAME_SAMPLES);
	for (int index = 0; index < FRAME_SAMPLES; ++index)
		samples[index] = std::int16_t(index * 37 - 20000);
	return samples;
}

// the baseline of both rings: the block copied in, and out again
void BM_RingBaselineMemcpy(benchmark::State &state)
{
	const std::vector<std::int16_t> source = block_of_samples();
	std::vector<std::int16_t> ring(48000), out(FRAME_SAMPLES);
	std::size_t at = 0;
	for (auto _ : state)
	{
		std::memcpy(ring.data() + at, source.data(), FRAME_BYTES);
		std::memcpy(out.data(), ring.data() + at, FRAME_BYTES);
		benchmark::DoNotOptimize(out.data());
		at = (at + FRAME_SAMPLES) % (ring.size() - FRAME_SAMPLES);
	}
	state.SetBytesProcessed(state.iterations() * FRAME_BYTES);
}
BENCHMARK(BM_RingBaselineMemcpy);

void BM_SdlRingAppendPop(benchmark::State &state)
{
	const std::vector<std::int16_t> source = block_of_samples();
	std::vector<std::int16_t> out(FRAME_SAMPLES);
	sound_sdl::ring_buffer ring(sound_sdl::ring_size(48000, 2));
	for (auto _ : state)
	{
		ring.append(source.data(), FRAME_BYTES);
		ring.pop(out.data(), FRAME_BYTES);
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(state.iterations() * FRAME_BYTES);
}
BENCHMARK(BM_SdlRingAppendPop);

void BM_PaRingWriteRead(benchmark::State &state)
{
	const std::vector<std::int16_t> source = block_of_samples();
	std::vector<std::int16_t> out(FRAME_SAMPLES);
	pa_sample_ring ring(48000 + 2);
	const int full_volume = sound_pa::attenuation_factor(0);
	for (auto _ : state)
	{
		ring.write_scaled(source.data(), FRAME_SAMPLES, full_volume);
		ring.read(out.data(), FRAME_SAMPLES);
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(state.iterations() * FRAME_BYTES);
}
BENCHMARK(BM_PaRingWriteRead);

template <int Shift>
void BM_ScaleBaselineLoop(benchmark::State &state)
{
	const std::vector<std::int16_t> source = block_of_samples();
	std::vector<std::int16_t> out(FRAME_SAMPLES);
	int factor = (Shift == 7) ? 64 : 16422;
	// a factor the compiler cannot fold into shifts, as the modules' is
	benchmark::DoNotOptimize(factor);
	for (auto _ : state)
	{
		for (int index = 0; index < FRAME_SAMPLES; ++index)
			out[index] = std::int16_t((source[index] * factor) >> Shift);
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(state.iterations() * FRAME_BYTES);
}
BENCHMARK(BM_ScaleBaselineLoop<7>);
BENCHMARK(BM_ScaleBaselineLoop<15>);

// the SDL callback's attenuation, in place over a copy of the block
void BM_SdlAttenuate(benchmark::State &state)
{
	const std::vector<std::int16_t> source = block_of_samples();
	std::vector<std::int16_t> out(source);
	const int factor = sound_sdl::attenuation_factor(-6);
	for (auto _ : state)
	{
		sound_sdl::attenuate(out.data(), FRAME_BYTES, factor);
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * FRAME_BYTES);
}
BENCHMARK(BM_SdlAttenuate);

// the PortAudio producer's scaling as the block enters the ring
void BM_PaScaleIntoRing(benchmark::State &state)
{
	const std::vector<std::int16_t> source = block_of_samples();
	pa_sample_ring ring(48000 + 2);
	const int factor = sound_pa::attenuation_factor(-6);
	for (auto _ : state)
	{
		ring.write_scaled(source.data(), FRAME_SAMPLES, factor);
		ring.skip(FRAME_SAMPLES);
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * FRAME_BYTES);
}
BENCHMARK(BM_PaScaleIntoRing);

// one callback's worth taken by each audio thread, with a block given first
void BM_SdlCallback(benchmark::State &state)
{
	const std::vector<std::int16_t> source = block_of_samples();
	std::vector<std::uint8_t> device(2048);
	sound_sdl sound;
	sound.m_sample_rate = 48000;
	sound.m_audio_latency = 2;
	sound.start_without_device();
	sound.set_mastervolume(-6);
	sound.update_audio_stream(true, source.data(), FRAME_FRAMES);
	const u64 before = vexo_bench::allocations();
	for (auto _ : state)
	{
		sound.fill(device.data(), int(device.size()));
		benchmark::DoNotOptimize(device.data());
		state.PauseTiming();
		if (sound.ring()->used_bytes() < device.size())
			sound.update_audio_stream(true, source.data(), FRAME_FRAMES);
		state.ResumeTiming();
	}
	vexo_bench::check_no_allocations(state, before);
	sound.exit();
}
BENCHMARK(BM_SdlCallback);

void BM_PaCallback(benchmark::State &state)
{
	const std::vector<std::int16_t> source = block_of_samples();
	std::vector<std::int16_t> device(1024);
	sound_pa sound;
	sound.m_sample_rate = 48000;
	sound.m_audio_latency = 2;
	sound.start_without_device(0.010);
	const u64 before = vexo_bench::allocations();
	for (auto _ : state)
	{
		state.PauseTiming();
		if (sound.ring()->count() < int(device.size()))
			sound.update_audio_stream(true, source.data(), FRAME_FRAMES);
		state.ResumeTiming();
		sound.callback(device.data(), device.size());
		benchmark::DoNotOptimize(device.data());
	}
	vexo_bench::check_no_allocations(state, before);
}
BENCHMARK(BM_PaCallback);


// The line as notify makes it, alone: the baseline of the emulation thread's cost.
void BM_OutputLineFormatted(benchmark::State &state)
{
	int value = 0;
	for (auto _ : state)
	{
		std::string line = util::string_format("%s = %d\r", "led0", ++value);
		benchmark::DoNotOptimize(line.data());
	}
}
BENCHMARK(BM_OutputLineFormatted);

// What notify costs the emulation thread with the server thread delivering
// beside it to one local client.
class local_client
{
public:
	explicit local_client(unsigned short port)
	{
		m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in address = { };
		address.sin_family = AF_INET;
		address.sin_port = htons(port);
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		if (::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0)
			return;
		m_reader = std::thread([this]
			{
				char buffer[65536];
				for (ssize_t got; (got = ::recv(m_fd, buffer, sizeof(buffer), 0)) > 0; )
					for (ssize_t index = 0; index < got; ++index)
						if (buffer[index] == '\r')
							m_lines.fetch_add(1, std::memory_order_relaxed);
			});
	}
	~local_client()
	{
		::shutdown(m_fd, SHUT_RDWR);
		if (m_reader.joinable())
			m_reader.join();
		::close(m_fd);
	}

	u64 lines() const { return m_lines.load(std::memory_order_relaxed); }

private:
	int m_fd = -1;
	std::thread m_reader;
	std::atomic<u64> m_lines{ 0 };
};

void BM_OutputNotify(benchmark::State &state)
{
	output_network server(0);
	osd_options options;
	server.init(options);
	local_client client(server.listening_port());
	while (client.lines() < 1)
		std::this_thread::yield();
	int value = 0;
	for (auto _ : state)
		server.notify("led0", ++value);
	server.exit();
}
BENCHMARK(BM_OutputNotify);

// lines a local client receives per second, each notified and delivered whole
void BM_OutputLinesToClient(benchmark::State &state)
{
	output_network server(0);
	osd_options options;
	server.init(options);
	local_client client(server.listening_port());
	while (client.lines() < 1)
		std::this_thread::yield();
	constexpr int BATCH = 10000;
	u64 expected = 1;
	for (auto _ : state)
	{
		for (int index = 0; index < BATCH; ++index)
			server.notify("led0", index);
		expected += BATCH;
		while (client.lines() < expected)
			std::this_thread::yield();
	}
	state.SetItemsProcessed(state.iterations() * BATCH);
	server.exit();
}
BENCHMARK(BM_OutputLinesToClient)->Unit(benchmark::kMillisecond)->UseRealTime();

} // anonymous namespace
