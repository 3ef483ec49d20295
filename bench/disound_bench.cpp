// Mixer updates: eight inputs summed into two outputs.
#include "device/device.h"
#include "device/disound.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "sound/sound.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int INPUTS = 8;
constexpr int OUTPUTS = 2;

// Its part is to give the mixer an input through a route; the samples mixed in the benchmarks come
// from mix_buffers instead.
class bench_source_device : public device_t, public device_sound_interface
{
public:
	bench_source_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

protected:
	void device_start() override;
	void sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples) override;

private:
	u8 m_state = 0;
};

class bench_mixer_device : public device_t, public device_mixer_interface
{
public:
	bench_mixer_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	// Opens up the interface's stream, and the line after it the update, so a benchmark can call
	// the mixer directly with its own buffers.
	sound_stream &stream() const { return *m_mixer_stream; }
	using device_mixer_interface::sound_stream_update;
	// One entry per input: the number of the output that input is summed into.
	const std::vector<u8> &outputmap() const { return m_outputmap; }

protected:
	void device_start() override;

private:
	u8 m_state = 0;
};

class bench_sound_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override;
};

DECLARE_DEVICE_TYPE(BENCH_SOUND_SOURCE, bench_source_device)
DECLARE_DEVICE_TYPE(BENCH_SOUND_MIXER, bench_mixer_device)
DEFINE_DEVICE_TYPE(BENCH_SOUND_SOURCE, bench_source_device, "bench_sound_source", "Benchmark Sound Source")
DEFINE_DEVICE_TYPE(BENCH_SOUND_MIXER, bench_mixer_device, "bench_sound_mixer", "Benchmark Sound Mixer")
DEFINE_DRIVER_TYPE(BENCH_SOUND_DRIVER, bench_sound_driver, "benchsnd", "Benchmark Sound System")

bench_source_device::bench_source_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, BENCH_SOUND_SOURCE, tag, owner, clock)
	, device_sound_interface(mconfig, *this)
{
}

void bench_source_device::device_start()
{
	stream_alloc(0, 1, machine().sample_rate());
	save_item(m_state, "m_state");
}

void bench_source_device::sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples)
{
	(void)stream;
	(void)inputs;
	std::fill_n(outputs[0], samples, 0);
}

bench_mixer_device::bench_mixer_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, BENCH_SOUND_MIXER, tag, owner, clock)
	, device_mixer_interface(mconfig, *this, OUTPUTS)
{
}

// Allocates no stream: the mixer's comes from its interface as m_mixer_stream.
void bench_mixer_device::device_start()
{
	save_item(m_state, "m_state");
}

void bench_sound_driver::device_add_mconfig(machine_config &config)
{
	// Routes name the mixer by tag, which lets them be added before the mixer itself.
	// AUTO_ALLOC_INPUT gives every source an input of its own, and i % OUTPUTS sends even sources
	// to output 0 and odd ones to output 1, four each.
	for (int i = 0; i < INPUTS; ++i)
	{
		std::string const tag = "src" + std::to_string(i);
		device_t &source = config.device_add(tag.c_str(), BENCH_SOUND_SOURCE, 0);
		dynamic_cast<bench_source_device &>(source).add_route(0, "mixer", 1.0, AUTO_ALLOC_INPUT, u32(i % OUTPUTS));
	}
	config.device_add("mixer", BENCH_SOUND_MIXER, 0);
}

// The constructor body starts the machine after the members are built, and the destructor stops it
// before they go, in reverse order. A member may use only those declared above it.
struct bench_sound_system
{
	game_driver driver{ BENCH_SOUND_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "benchsnd" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };

	bench_sound_system() { emu_test::machine_access::start(machine); }
	~bench_sound_system() { emu_test::machine_access::stop(machine); }

	bench_mixer_device &mixer() { return dynamic_cast<bench_mixer_device &>(*config.root_device().subdevice("mixer")); }
};

// The pointer arrays point into the vectors beside them. Resizing an inner vector, or copying the
// struct, would leave them aimed at the wrong storage.
struct mix_buffers
{
	std::vector<std::vector<stream_sample_t> > in;
	std::vector<std::vector<stream_sample_t> > out;
	std::vector<stream_sample_t *> in_ptrs;
	std::vector<stream_sample_t *> out_ptrs;

	explicit mix_buffers(int samples)
		: in(INPUTS, std::vector<stream_sample_t>(samples))
		, out(OUTPUTS, std::vector<stream_sample_t>(samples))
	{
		// A fixed seed gives the same samples in every run, so timings stay comparable.
		std::mt19937 random(1);
		for (auto &buffer : in)
		{
			// Keeps 16 random bits and centres them: 0 becomes -32768 and 0xffff becomes 32767.
			// Four such inputs per output stay within 131072 either way.
			for (stream_sample_t &value : buffer)
				value = stream_sample_t(random() & 0xffff) - 0x8000;
			in_ptrs.push_back(buffer.data());
		}
		for (auto &buffer : out)
			out_ptrs.push_back(buffer.data());
	}
};

void BM_MixerUpdate(benchmark::State &state)
{
	bench_sound_system system;
	bench_mixer_device &mixer = system.mixer();
	// Must be at least 1, since the loop reads element samples - 1.
	int const samples = int(state.range(0));
	mix_buffers buffers(samples);
	for (auto _ : state)
	{
		mixer.sound_stream_update(mixer.stream(), buffers.in_ptrs.data(), buffers.out_ptrs.data(), samples);
		benchmark::DoNotOptimize(buffers.out_ptrs[0][samples - 1]);
		benchmark::ClobberMemory();
	}
	// An item is one sample position, with all eight inputs and both outputs behind it.
	state.SetItemsProcessed(state.iterations() * samples);
}
BENCHMARK(BM_MixerUpdate)->Arg(64)->Arg(1024)->Arg(8192);

// The same sums taken sample by sample, every input per sample: the order the
// mixer avoids, kept for comparison.
void BM_MixerUpdateSamplesOuter(benchmark::State &state)
{
	bench_sound_system system;
	std::vector<u8> const map = system.mixer().outputmap();
	int const samples = int(state.range(0));
	mix_buffers buffers(samples);
	for (auto _ : state)
	{
		stream_sample_t **const outputs = buffers.out_ptrs.data();
		stream_sample_t *const *const inputs = buffers.in_ptrs.data();
		// The sums below add to what is already there, so without clearing, totals would grow from
		// one iteration to the next.
		for (int o = 0; o < OUTPUTS; ++o)
			std::fill_n(outputs[o], samples, 0);
		// Every sample visits all eight input buffers before moving on. The addition goes through
		// u32 so that an overflow wraps instead of being undefined signed arithmetic.
		for (int s = 0; s < samples; ++s)
			for (std::size_t j = 0; j < map.size(); ++j)
				outputs[map[j]][s] = stream_sample_t(u32(outputs[map[j]][s]) + u32(inputs[j][s]));
		benchmark::DoNotOptimize(outputs[0][samples - 1]);
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * samples);
}
BENCHMARK(BM_MixerUpdateSamplesOuter)->Arg(64)->Arg(1024)->Arg(8192);

} // anonymous namespace
