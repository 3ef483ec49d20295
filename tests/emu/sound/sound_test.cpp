// The sound graph end to end: resampling streams, rate changes and second
// boundaries, the manager's final mix, mute and attenuation, the "mixer"
// node, and a WAV recording checked by sox and ffprobe.
#include "emu_test_support.h"
#include "state_buffer.h"

#include "device/disound.h"
#include "sound/sound.h"
#include "sound/soundresample.h"
#include "sound/speaker.h"

#include "machine/config.h"
#include "corefile.h"
#include "machine/emuopts.h"
#include "xmlfile.h"
#include "strformat.h"

#include "fatal_error_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

// Runs small machines whose sound graph is made of test sources, copying reader streams and
// speakers, then compares the samples, indexes and gains with numbers worked out by hand. A
// configuration function adds the devices, start() allocates their streams, and advance() moves
// emulated time, with the manager mixing once in 20 ms. Readers are allocated and wired after the
// start, and show what resampling made of a source. The rigs put a recording OS layer under the
// machine, so that the mixed blocks and volumes can be inspected. The state tests take a machine's
// state as bytes, alter some of them or not, and load them again.
DECLARE_DEVICE_TYPE(SOUND_GRAPH_SOURCE, graph_source_device)

// A source of one stream: value(output, n) for its n-th sample overall.
class graph_source_device : public device_t, public device_sound_interface
{
public:
	graph_source_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, SOUND_GRAPH_SOURCE, tag, owner, clock)
		, device_sound_interface(mconfig, *this)
	{
	}

	// Read once, by device_start(): a test changes the rate or the number of outputs in its
	// configuration function, before the stream exists.
	int rate = 48000;
	int outputs = 1;
	std::function<stream_sample_t (int, u64)> value = [] (int, u64) { return 0; };
	// Null until device_start() has run, so tests take it after the machine's start.
	sound_stream *stream = nullptr;
	// Samples made so far on each output. It is saved, so after a load the signal goes on from the
	// sample where the state was taken.
	u64 generated = 0;
	// Counts callbacks for the test alone; it is not part of the state.
	int calls = 0;

protected:
	void device_start() override
	{
		stream = stream_alloc(0, outputs, rate);
		// Without this a loaded machine would play the right history and then go on with the wrong
		// part of the signal.
		save_item(generated, "generated");
	}

	void sound_stream_update(sound_stream &, stream_sample_t **, stream_sample_t **out, int samples) override
	{
		++calls;
		// All outputs of one call see the same n, so the count moves on after both loops. With 480
		// samples done, the next call starts at n = 480 for output 0 and output 1 alike.
		for (int o = 0; o < outputs; ++o)
			for (int s = 0; s < samples; ++s)
				out[o][s] = value(o, generated + u64(s));
		generated += u64(samples);
	}
};

// Comes after the class, which must be complete here, while the constructor already needs the name
// declared above the class.
DEFINE_DEVICE_TYPE(SOUND_GRAPH_SOURCE, graph_source_device, "sound_graph_source", "Sound Graph Source")

namespace sound_checks {
// Gives the device back so that the caller can set its outputs and chain add_route() on it. The
// cast to a reference throws if the tag's device is of another type.
graph_source_device &add_source(machine_config &config, const char *tag, int rate, std::function<stream_sample_t (int, u64)> value)
{
	graph_source_device &source = dynamic_cast<graph_source_device &>(config.device_add(tag, SOUND_GRAPH_SOURCE, 0));
	source.rate = rate;
	source.value = std::move(value);
	return source;
}

// The sign of x picks the side: negative feeds the left channel, positive the right, and zero
// both. The other two coordinates stay fixed, as the tests vary nothing but the side.
speaker_device &add_speaker(machine_config &config, const char *tag, double x)
{
	return dynamic_cast<speaker_device &>(config.device_add(tag, SPEAKER, 0)).set_position(x, 0.0, 1.0);
}

// An OS layer that keeps what the sound manager hands it.
class sound_osd : public emu_test::null_osd
{
public:
	bool nosound = false;
	// Each volume in the order it was set, so back() is the one in force.
	std::vector<int> volumes;
	std::vector<std::vector<s16> > blocks;
	int recorded_frames = 0;
	std::vector<std::vector<s16> > recorded;

	// A frame is a left and a right sample side by side, hence 2 * frames values. They are copied,
	// so that a test can look at them after the call.
	void update_audio_stream(const s16 *buffer, int frames) override { blocks.emplace_back(buffer, buffer + 2 * frames); }
	void set_mastervolume(int attenuation) override { volumes.push_back(attenuation); }
	bool no_sound() override { return nosound; }
	// Kept apart from the played blocks because recording goes on when no sound is played, and
	// then this is the one place where the mix can be seen.
	void add_audio_to_recording(const s16 *buffer, int frames) override
	{
		recorded_frames += frames;
		recorded.emplace_back(buffer, buffer + 2 * frames);
	}
};

// A mini machine over the recording OS layer.
struct sound_rig
{
	explicit sound_rig(emu_test::config_function configure) : m(std::move(configure)) { }

	// options first, then this
	running_machine &start()
	{
		// The machine is created with this rig's manager, which is what links it to osd and lets
		// the overrides above receive its sound.
		running_machine &machine = m.machine(manager);
		m.start();
		return machine;
	}

	// The order of these members matters: the manager is built from the two before it, and the
	// machine, declared last, is destroyed first, while its manager and OS layer still exist.
	sound_osd osd;
	emu_options manager_options;
	machine_manager manager{ manager_options, osd };
	mini_machine m;
};

// a stream of the given device that plays its input 0
sound_stream &add_reader(running_machine &machine, device_t &owner, int rate)
{
	// One input, one output. The callback copies unchanged, so the output holds just what the
	// resampler delivered at the reader's rate. The caller still has to wire input 0.
	return *machine.sound().stream_alloc(owner, 1, 1, rate,
			stream_update_delegate([] (sound_stream &, stream_sample_t **in, stream_sample_t **out, int samples)
			{
				std::copy_n(in[0], samples, out[0]);
			}));
}

// The samples start at the manager's last mix, not at the last call: reading after 1 ms and again
// after 2 ms at 48000 gives 48 and then 96 samples. A count of zero gives an empty vector.
std::vector<stream_sample_t> since_last_update(sound_stream &stream, int output = 0)
{
	int count = 0;
	const stream_sample_t *const data = stream.output_since_last_update(output, count);
	return std::vector<stream_sample_t>(data, data + count);
}

// Reads a gain as the state holds it, an 8.8 fixed-point number where 0x100 is 1.0. The tag is the
// stream's number in order of allocation, so a lone source is "0" and a reader added after the
// start is "1". A wrong item name throws rather than giving a value that might pass.
s16 raw_gain(running_machine &machine, const char *tag, const char *item, u32 index = 0)
{
	for (const emu_test::saved_item &saved : emu_test::saved_items(machine.save(), "stream", tag))
		if ((saved.item == item) && (saved.index == index))
			return *static_cast<const s16 *>(saved.data);
	throw std::logic_error(std::string("no saved ") + item);
}


TEST(SoundStreamResample, ShapesAcrossRates)
{
	// One pair of rates with the signal and its expected outcome. In the 4x row, reader sample n
	// averages source samples 4(n-1) to 4(n-1)+3: for n = 8 these are 28 to 31, mean 29.5, times
	// the ramp's 8 gives 236. The tolerance of 8 allows a shift of one source sample.
	struct shape
	{
		const char *name;
		int source_rate;
		int reader_rate;
		std::function<stream_sample_t (int, u64)> value;
		// the reader's sample n, from the source's samples
		std::function<double (int)> expected;
		double tolerance;
	};
	auto const ramp = [] (int, u64 n) { return stream_sample_t(n * 8); };
	std::vector<shape> const shapes{
		{ "equal rates copy", 48000, 48000, ramp, [] (int n) { return n * 8.0; }, 0.0 },
		{ "2x up of a constant", 24000, 48000, [] (int, u64) { return 1234; }, [] (int) { return 1234.0; }, 0.0 },
		// groups of four, a little behind by the input's latency
		{ "4x down of a ramp", 48000, 12000, ramp, [] (int n) { return ((n - 1) * 4 + 1.5) * 8; }, 8.0 } };
	for (const shape &c : shapes)
	{
		SCOPED_TRACE(c.name);
		mini_machine m([&c] (machine_config &config, device_t &)
		{
			add_source(config, "src", c.source_rate, c.value);
		});
		m.start();
		graph_source_device &src = m.device<graph_source_device>("src");
		sound_stream &reader = add_reader(m.machine(), src, c.reader_rate);
		reader.set_input(0, src.stream);
		// Stays short of the first mix at 20 ms, so everything since time 0 is still counted as
		// since the last update: 480 samples at 48000, 120 at 12000.
		m.advance(attotime::from_msec(10));
		std::vector<stream_sample_t> const got = since_last_update(reader);
		ASSERT_EQ(std::size_t(c.reader_rate / 100), got.size());
		// the first few read the silence before time 0
		for (std::size_t n = 8; n < got.size(); ++n)
			ASSERT_NEAR(c.expected(int(n)), got[n], c.tolerance) << n;
	}
}

// The straddling average in a double division equals the integer one over
// the whole sample range and every ratio below one.
TEST(SoundStreamResample, UpsamplingQuotientsAreExact)
{
	// The fixed seed gives the same samples on each run, so a failure can be repeated.
	std::mt19937 random(99);
	std::uniform_int_distribution<s32> value(std::numeric_limits<s32>::min(), std::numeric_limits<s32>::max());
	// Steps are fractions of 0x400000, which stands for one source sample. 1023 and 1024 lie
	// around the 10 bits dropped before dividing, 0x200000 is a half, 3853516 is 44100 / 48000
	// rounded down, and 0x3fffff is the largest step below one.
	for (u32 step : { 1U, 1023U, 1024U, 0x1fffffU, 0x200000U, 3853516U, 0x3fffffU })
	{
		// With a step below one, 2000 outputs move on by at most 2000 source samples and look one
		// further, so the reads stay well inside 4100.
		std::vector<s32> src(4100);
		for (s32 &v : src)
			v = value(random);
		u32 const samples = 2000;
		std::vector<s32> got(samples);
		u32 const first_frac = u32(random()) & emu::detail::RESAMPLE_FRAC_MASK;
		emu::detail::resample_up(got.data(), src.data(), samples, first_frac, step, 0x100);

		u32 frac = first_frac;
		const s32 *p = src.data();
		for (u32 i = 0; i < samples; ++i)
		{
			// An output sample covers the span from frac to next. While that ends below one it
			// lies within p[0] and copies it.
			u32 const next = frac + step;
			s64 expected = p[0];
			if (next >= emu::detail::RESAMPLE_FRAC_ONE)
			{
				// The span crosses into p[1], so each sample weighs as much as its part of the
				// span. With frac 0x300000 and a half step, startfrac is 3072 and endfrac 5120:
				// both weigh 1024 of 2048, a plain mean. The divisor is at least 1, since
				// startfrac is below 4096 and endfrac is not. The products need 64 bits.
				s64 const startfrac = frac >> 10, endfrac = next >> 10;
				expected = (s64(p[0]) * (4096 - startfrac) + s64(p[1]) * (endfrac - 4096)) / (endfrac - startfrac);
				frac = next & emu::detail::RESAMPLE_FRAC_MASK;
				++p;
			}
			else
				frac = next;
			ASSERT_EQ(s32(expected), got[i]) << step << ' ' << i;
		}
	}
}

TEST(SoundStreamResample, GainsCombineInEightEight)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add_source(config, "src", 48000, [] (int, u64) { return 1000; });
	});
	m.start();
	graph_source_device &src = m.device<graph_source_device>("src");
	sound_stream &reader = add_reader(m.machine(), src, 48000);
	reader.set_input(0, src.stream);
	// The reader was allocated after the source and is therefore stream "1"; its input starts at a
	// gain of 1.0.
	EXPECT_EQ(0x100, raw_gain(m.machine(), "1", "m_input[inputnum].m_gain"));

	m.advance(attotime::from_msec(1));
	EXPECT_EQ(std::vector<stream_sample_t>(48, 1000), since_last_update(reader));

	reader.set_user_gain(0, 0.5f);
	EXPECT_EQ(0x80, raw_gain(m.machine(), "1", "m_input[inputnum].m_user_gain"));
	EXPECT_FLOAT_EQ(0.5f, reader.user_gain(0));
	// at or past 128 the gain stays at the top of its field rather than wrap
	src.stream->set_output_gain(0, 200.0f);
	// 200 * 256 is 51200, beyond the 32767 that the signed 16-bit field can hold.
	EXPECT_EQ(0x7fff, raw_gain(m.machine(), "0", "m_output[outputnum].m_gain"));
	src.stream->set_output_gain(0, 0.5f);
	m.advance(attotime::from_msec(1));
	// Both milliseconds precede the first mix, so 96 samples come back and the older 48 were made
	// at the former gains. The last one has passed both halves: 1000 * 0.5 * 0.5 = 250.
	std::vector<stream_sample_t> const got = since_last_update(reader);
	ASSERT_EQ(96U, got.size());
	EXPECT_EQ(250, got.back());

	// wiring an input again gives its user gain back
	reader.set_input(0, src.stream);
	EXPECT_FLOAT_EQ(1.0f, reader.user_gain(0));
}

TEST(SoundStream, RateZeroNeverCallsBackAndReadsAsSilence)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add_source(config, "src", 0, [] (int, u64) { return 77; });
	});
	m.start();
	graph_source_device &src = m.device<graph_source_device>("src");
	sound_stream &reader = add_reader(m.machine(), src, 1000);
	reader.set_input(0, src.stream);
	// The reader has a rate of its own and so still produces 5 samples, all zero, although its
	// input never generates.
	m.advance(attotime::from_msec(5));
	EXPECT_EQ(std::vector<stream_sample_t>(5, 0), since_last_update(reader));
	EXPECT_EQ(0, src.calls);
	EXPECT_EQ(0, src.stream->max_samples_per_update());
	// its own output, which has no buffer, is read as no samples
	EXPECT_TRUE(since_last_update(*src.stream).empty());
}

TEST(SoundStream, SamplesPerUpdateRoundUp)
{
	struct rate { int hz; s32 samples; };
	// The length of a sample is held in whole attoseconds. At 1000 and 50 Hz it is exact and 20 ms
	// holds just 20 and 1 samples. At 48000 it is cut down from 20833333333333.3, so 20 ms holds a
	// trifle more than 960 and rounds up to 961; 44100 goes the same way.
	for (const rate &c : { rate{ 48000, 961 }, rate{ 44100, 883 }, rate{ 1000, 20 }, rate{ 50, 1 } })
	{
		mini_machine m([&c] (machine_config &config, device_t &)
		{
			add_source(config, "src", c.hz, [] (int, u64) { return 0; });
		});
		m.start();
		EXPECT_EQ(c.samples, m.device<graph_source_device>("src").stream->max_samples_per_update()) << c.hz;
	}
}

TEST(SoundStream, RateChangeWaitsForTheManagerAndRescalesIndexes)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add_source(config, "src", 48000, [] (int, u64) { return 5; });
	});
	m.start();
	sound_stream &stream = *m.device<graph_source_device>("src").stream;
	// Leaves the time between the mixes at 20 and 40 ms, so a change asked for now has a mix still
	// ahead of it.
	m.advance(attotime::from_msec(30));

	// the current rate, then the pending one, change nothing
	stream.set_sample_rate(48000);
	m.advance(attotime::from_msec(10));
	EXPECT_EQ(48000, stream.sample_rate());
	// 40 ms at 48000.
	EXPECT_EQ(1920, stream.output_sampindex());

	stream.set_sample_rate(24000);
	stream.set_sample_rate(24000);
	// Bringing the stream up to date does not apply the pending rate; the next mix does.
	stream.update();
	EXPECT_EQ(48000, stream.sample_rate());
	m.advance(attotime::from_msec(20));
	EXPECT_EQ(24000, stream.sample_rate());
	// The indexes now count in the new rate: 60 ms at 24000 is 1440, where the old rate would give
	// 2880. The base lies one update's worth of samples, 481, below, which is the history carried
	// over.
	EXPECT_EQ(1440, stream.output_sampindex());
	EXPECT_EQ(1440, stream.output_update_sampindex());
	EXPECT_EQ(1440 - 481, stream.output_base_sampindex());
	EXPECT_EQ(481, stream.max_samples_per_update());
}

TEST(SoundStream, SecondBoundaryLowersEveryIndexByTheRate)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add_source(config, "src", 48000, [] (int, u64 n) { return stream_sample_t(n); });
	});
	m.start();
	graph_source_device &src = m.device<graph_source_device>("src");
	sound_stream &reader = add_reader(m.machine(), src, 48000);
	reader.set_input(0, src.stream);

	// The last mix was at 980 ms; the explicit update below then takes the stream 10 ms past it,
	// which sets its index and its update index apart.
	m.advance(attotime::from_msec(990));
	sound_stream &stream = *src.stream;
	stream.update();
	s32 const index = stream.output_sampindex();
	s32 const update_index = stream.output_update_sampindex();
	s32 const base = stream.output_base_sampindex();
	EXPECT_EQ(attotime::from_msec(980), m.machine().sound().last_update());

	m.advance(attotime::from_msec(10));
	EXPECT_EQ(attotime(1, 0), m.machine().sound().last_update());
	// Indexes count within the current second. 990 ms stands at 47520, and 480 more samples reach
	// 48000, which becomes 0 as the second turns. The update index moves by a whole mix of 960
	// from 47040 and also ends at 0.
	EXPECT_EQ(index + 480 - 48000, stream.output_sampindex());
	EXPECT_EQ(update_index + 960 - 48000, stream.output_update_sampindex());
	// No samples were dropped from the buffer here, so the base moves by the rate alone and
	// becomes negative.
	EXPECT_EQ(base - 48000, stream.output_base_sampindex());

	// the ramp reads on unbroken across the boundary
	m.advance(attotime::from_msec(5));
	std::vector<stream_sample_t> const got = since_last_update(reader);
	ASSERT_EQ(240U, got.size());
	// The source's own count is not lowered with the indexes, so the first sample of the new
	// second carries 48000.
	for (std::size_t i = 0; i < got.size(); ++i)
		ASSERT_EQ(stream_sample_t(48000 + i), got[i]) << i;
}

TEST(SoundStream, FatalTextsOfBadGraphs)
{
	vexo_test::expected_fatal_errors quiet;
	mini_machine m([] (machine_config &config, device_t &)
	{
		add_source(config, "fast", 48000, [] (int, u64) { return 0; });
		add_source(config, "cd", 44100, [] (int, u64) { return 0; });
	});
	m.start();
	graph_source_device &fast = m.device<graph_source_device>("fast");
	graph_source_device &cd = m.device<graph_source_device>("cd");
	// A rate of -1 asks for a synchronous stream. It has no rate until an input gives it one,
	// hence the 0 below and then 44100 from the first source wired.
	sound_stream &sync = *m.machine().sound().stream_alloc(fast, 2, 1, -1);
	EXPECT_TRUE(sync.synchronous());
	EXPECT_EQ(0, sync.sample_rate());
	sync.set_input(0, cd.stream);
	EXPECT_EQ(44100, sync.sample_rate());
	// The second input must run at the rate taken from the first. The two later messages give the
	// number of inputs or outputs as "max", so the highest valid index is one less.
	EXPECT_EQ("Incompatible sample rates as input of a synchronous stream: 44100 and 48000\n",
			vexo_test::fatal_text([&] { sync.set_input(1, fast.stream); }));
	EXPECT_EQ("stream_set_input attempted to configure nonexistent input 2 (2 max)\n",
			vexo_test::fatal_text([&] { sync.set_input(2, cd.stream); }));
	EXPECT_EQ("stream_set_input attempted to use a nonexistent output 1 (1 max)\n",
			vexo_test::fatal_text([&] { sync.set_input(0, cd.stream, 1); }));
}

TEST(SoundStream, SynchronousStreamKeepsUpSampleBySample)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add_source(config, "src", 1000, [] (int, u64 n) { return stream_sample_t(n + 1); });
	});
	m.start();
	graph_source_device &src = m.device<graph_source_device>("src");
	int calls = 0;
	sound_stream &sync = *m.machine().sound().stream_alloc(src, 1, 1, -1,
			stream_update_delegate([&calls] (sound_stream &, stream_sample_t **in, stream_sample_t **out, int samples)
			{
				++calls;
				std::copy_n(in[0], samples, out[0]);
			}));
	// Wiring gives the stream its source's rate of 1000, and with it the pace of its timer.
	sync.set_input(0, src.stream);
	m.advance(attotime::from_msec(10));
	// its timer brought it up to date at each sample boundary
	EXPECT_GE(calls, 9);
	// Read without an update() first: 10 ms at 1000 Hz are already done. A stream that waited to
	// be asked would not have been called sample by sample.
	EXPECT_EQ(10, sync.output_sampindex());
}

TEST(SoundStream, SynchronousStreamReadByAFasterStreamFromTheStart)
{
	// the reader's latency reaches back before the synchronous stream's first
	// sample, into the history it keeps below it
	mini_machine m([] (machine_config &config, device_t &)
	{
		add_source(config, "src", 1000, [] (int, u64 n) { return stream_sample_t(100 * (n + 1)); });
	});
	m.start();
	graph_source_device &src = m.device<graph_source_device>("src");
	sound_stream &sync = *m.machine().sound().stream_alloc(src, 1, 1, -1,
			stream_update_delegate([] (sound_stream &, stream_sample_t **in, stream_sample_t **out, int samples)
			{
				std::copy_n(in[0], samples, out[0]);
			}));
	sync.set_input(0, src.stream);
	std::vector<stream_sample_t> got;
	// It has no outputs, so what it reads is caught in the callback and gathered in got over all
	// its updates.
	sound_stream &reader = *m.machine().sound().stream_alloc(src, 1, 0, 48000,
			stream_update_delegate([&got] (sound_stream &, stream_sample_t **in, stream_sample_t **, int samples)
			{
				got.insert(got.end(), in[0], in[0] + samples);
			}));
	reader.set_input(0, &sync);
	// Before any time has passed, the stream already keeps 20 samples below its index, one 20 ms
	// update at 1000 Hz.
	EXPECT_EQ(sync.output_sampindex() - sync.output_base_sampindex(), 20);
	// Small steps make the reader cross the synchronous stream's sample boundaries one at a time,
	// with 48 samples read in each step.
	for (int ms = 0; ms < 10; ++ms)
	{
		m.advance(attotime::from_msec(1));
		reader.update();
	}
	ASSERT_EQ(480U, got.size());
	// silence first, then the source's steps of 100 in order
	EXPECT_EQ(0, got.front());
	stream_sample_t last = 0;
	// An upsampled value lies between its two neighbours, so a rising source must never fall. A
	// drop would mean that samples were read out of order or from the wrong place.
	for (stream_sample_t v : got)
	{
		ASSERT_GE(v, last);
		last = v;
	}
	// The source reaches 1000 with its tenth sample; the reader may lag behind by two steps of
	// 100.
	EXPECT_GE(last, 800);
}

TEST(SoundStream, InputNameNamesTheFeedingChannel)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		graph_source_device &chip = add_source(config, "chip", 48000, [] (int, u64) { return 0; });
		chip.outputs = 2;
		// Routes output 1 and leaves output 0 unconnected, so a name that counted the speaker's
		// inputs instead of the source's outputs would read Ch.0.
		chip.add_route(1, "lspeaker", 1.0);
		add_speaker(config, "lspeaker", -0.2);
	});
	m.start();
	int inputnum = -1;
	sound_stream &stream = *m.device<speaker_device>("lspeaker").input_to_stream_input(0, inputnum);
	EXPECT_EQ("Speaker ':lspeaker': Sound Graph Source ':chip' Ch.1", stream.input_name(0));
}


// sources of fixed values into the speakers the table names
struct speaker_case
{
	// Positions and values go in pairs, one source and one speaker for each, so both lists need
	// the same length. The last two fields are the expected samples of a frame after all speakers
	// are mixed.
	const char *name;
	std::vector<double> positions;
	std::vector<stream_sample_t> values;
	s16 left;
	s16 right;
};

TEST(SoundManager, SpeakersMixIntoTheirSides)
{
	std::vector<speaker_case> const cases{
		{ "centre", { 0.0 }, { 1000 }, 1000, 1000 },
		{ "left", { -0.2 }, { 1000 }, 1000, 0 },
		{ "right", { 0.2 }, { 1000 }, 0, 1000 },
		{ "pair", { -0.2, 0.2 }, { 300, -400 }, 300, -400 },
		{ "clamped high", { 0.0, 0.0 }, { 20000, 20000 }, 32767, 32767 },
		{ "clamped low", { 0.0, 0.0 }, { -20000, -20000 }, -32768, -32768 } };
	for (const speaker_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		sound_rig rig([&c] (machine_config &config, device_t &)
		{
			for (std::size_t i = 0; i < c.positions.size(); ++i)
			{
				std::string const source = "src" + std::to_string(i), speaker = "speaker" + std::to_string(i);
				// Copied into the source's function, which is called long after this loop has
				// moved on.
				stream_sample_t const value = c.values[i];
				add_source(config, source.c_str(), 48000, [value] (int, u64) { return value; }).add_route(0, speaker.c_str(), 1.0);
				add_speaker(config, speaker.c_str(), c.positions[i]);
			}
		});
		rig.start();
		rig.m.advance(attotime::from_msec(40));
		ASSERT_EQ(2U, rig.osd.blocks.size());
		// The second of the two blocks, mixed at 40 ms, lies clear of the start. Even positions
		// are left and odd ones right, so 100 and 101 are both sides of frame 50. In the clamped
		// rows the sum of 40000 is held at 32767.
		std::vector<s16> const &block = rig.osd.blocks[1];
		ASSERT_EQ(2U * 960, block.size());
		EXPECT_EQ(c.left, block[100]);
		EXPECT_EQ(c.right, block[101]);
		EXPECT_EQ(1920, rig.osd.recorded_frames);
	}
}

TEST(SoundManager, NoSpeakersStillAccountsTheStreams)
{
	sound_rig rig([] (machine_config &config, device_t &)
	{
		add_source(config, "src", 48000, [] (int, u64) { return 9; });
	});
	running_machine &machine = rig.start();
	rig.m.advance(attotime::from_msec(20));
	EXPECT_TRUE(rig.osd.blocks.empty());
	EXPECT_EQ(0, rig.osd.recorded_frames);
	EXPECT_EQ(attotime::from_msec(20), machine.sound().last_update());
	// The manager still brings the streams up to its own time, 20 ms or 960 samples, though there
	// is nothing to mix. Otherwise their indexes would fall behind the clock.
	EXPECT_EQ(960, rig.m.device<graph_source_device>("src").stream->output_update_sampindex());
}

TEST(SoundManager, SystemMuteSilencesAndOtherReasonsOnlyLowerTheVolume)
{
	struct mute_case { u8 reason; s16 sample; };
	for (const mute_case &c : { mute_case{ sound_manager::MUTE_REASON_SYSTEM, 0 }, mute_case{ sound_manager::MUTE_REASON_PAUSE, 500 },
			mute_case{ sound_manager::MUTE_REASON_UI, 500 }, mute_case{ sound_manager::MUTE_REASON_DEBUGGER, 500 } })
	{
		SCOPED_TRACE(int(c.reason));
		sound_rig rig([] (machine_config &config, device_t &)
		{
			add_source(config, "src", 48000, [] (int, u64) { return 500; }).add_route(0, "speaker", 1.0);
			add_speaker(config, "speaker", 0.0);
		});
		running_machine &machine = rig.start();
		// Set before the first mix, so the one block checked below is mixed wholly under the mute.
		machine.sound().mute(true, c.reason);
		EXPECT_EQ(-32, rig.osd.volumes.back());
		rig.m.advance(attotime::from_msec(20));
		ASSERT_EQ(1U, rig.osd.blocks.size());
		// With the system reason the samples themselves are zero; with the others the mix keeps
		// its 500 and the volume of -32 does the muting.
		EXPECT_EQ(c.sample, rig.osd.blocks[0][500]);
		// the muted streams were consumed all the same
		EXPECT_EQ(960, rig.m.device<graph_source_device>("src").stream->output_update_sampindex());
	}
}

TEST(SoundManager, AttenuationWhileMutedWaitsForTheUnmute)
{
	sound_rig rig([] (machine_config &, device_t &) { });
	running_machine &machine = rig.start();
	ASSERT_FALSE(rig.osd.volumes.empty());
	EXPECT_EQ(0, rig.osd.volumes.back());
	machine.sound().ui_mute(true);
	machine.sound().debugger_mute(true);
	// Two reasons hold the mute at this point. The new attenuation is remembered, but the volume
	// stays at -32 until the last of them is gone: lifting the first changes nothing, lifting the
	// second sends -10.
	machine.sound().set_attenuation(-10);
	EXPECT_EQ(-32, rig.osd.volumes.back());
	machine.sound().ui_mute(false);
	EXPECT_EQ(-32, rig.osd.volumes.back());
	machine.sound().debugger_mute(false);
	EXPECT_EQ(-10, rig.osd.volumes.back());
	EXPECT_EQ(-10, machine.sound().attenuation());
}

TEST(SoundManager, PauseAndResumeNotifiersSetThePauseMute)
{
	sound_rig rig([] (machine_config &, device_t &) { });
	running_machine &machine = rig.start();
	machine.pause();
	// The equality covers the whole set of reasons, so the pause must be the single one.
	EXPECT_EQ(sound_manager::MUTE_REASON_PAUSE, machine.sound().muted());
	EXPECT_EQ(-32, rig.osd.volumes.back());
	machine.resume();
	EXPECT_EQ(0, machine.sound().muted());
	EXPECT_EQ(0, rig.osd.volumes.back());
}

TEST(SoundManager, SpeedStretchesOrSqueezesTheBlock)
{
	// Each mix takes 960 samples and steps through them by the speed, here in thousandths of a
	// sample. At 0.7 the first mix needs 1372 steps of 700 to pass 960000 and ends 400 over; the
	// second starts at 400, needs 1371 and ends 100 over, which is the leftover.
	struct speed_case { const char *speed; std::vector<std::size_t> frames; u32 leftover; };
	for (const speed_case &c : { speed_case{ "2.0", { 480, 480 }, 0 }, speed_case{ "0.5", { 1920, 1920 }, 0 },
			speed_case{ "0.7", { 1372, 1371 }, 100 }, speed_case{ "0.01", { 96000, 96000 }, 0 } })
	{
		SCOPED_TRACE(c.speed);
		sound_rig rig([] (machine_config &config, device_t &)
		{
			add_source(config, "src", 48000, [] (int, u64 n) { return stream_sample_t(n); }).add_route(0, "speaker", 1.0);
			add_speaker(config, "speaker", 0.0);
		});
		rig.m.options().set_value(OPTION_SPEED, c.speed, 151);
		running_machine &machine = rig.start();
		rig.m.advance(attotime::from_msec(40));
		ASSERT_EQ(c.frames.size(), rig.osd.blocks.size());
		for (std::size_t i = 0; i < c.frames.size(); ++i)
			EXPECT_EQ(2 * c.frames[i], rig.osd.blocks[i].size()) << i;
		EXPECT_EQ(c.leftover, machine.sound().finalmix_leftover());
		// Speed changes the block sent out, not the emulated side, which still makes 960 samples
		// per mix.
		EXPECT_EQ(960, machine.sound().samples_this_update());
	}
}

TEST(SoundManager, NoSoundRunsSlowAndSendsNothing)
{
	struct nosound_case { const char *wavwrite; int rate; };
	vexo_test::temp_dir dir("sound");
	std::string const wav = dir / "out.wav";
	// Without sound or a recording the low rate of 11025 is enough; a WAV file asks for the full
	// 48000.
	for (const nosound_case &c : { nosound_case{ "", 11025 }, nosound_case{ wav.c_str(), 48000 } })
	{
		SCOPED_TRACE(c.wavwrite);
		sound_rig rig([] (machine_config &config, device_t &)
		{
			add_source(config, "src", 48000, [] (int, u64) { return 100; }).add_route(0, "speaker", 1.0);
			add_speaker(config, "speaker", 0.0);
		});
		// Set before the start, where the manager picks its output rate.
		rig.osd.nosound = true;
		rig.m.options().set_value(OPTION_WAVWRITE, c.wavwrite, 151);
		running_machine &machine = rig.start();
		EXPECT_TRUE(machine.sound().nosound_mode());
		EXPECT_EQ(c.rate, machine.sample_rate());
		int inputnum;
		EXPECT_EQ(c.rate, rig.m.device<speaker_device>("speaker").input_to_stream_input(0, inputnum)->sample_rate());
		machine.sound().start_recording();
		rig.m.advance(attotime::from_msec(40));
		machine.sound().stop_recording();
		EXPECT_TRUE(rig.osd.blocks.empty());
		// Two mixes of 20 ms. Multiplying first matters at 11025: 22050 / 50 is 441, while one mix
		// covers 220.5 frames and rounding each down would give 440.
		EXPECT_EQ(2 * c.rate / 50, rig.osd.recorded_frames);
	}
	util::core_file::ptr file;
	ASSERT_EQ(osd_file::error::NONE, util::core_file::open(wav, OPEN_FLAG_READ, file));
	// A 44-byte header, then 1920 frames of two 16-bit samples, 7724 bytes together.
	EXPECT_EQ(44U + 2 * 2 * 1920, file->size());
}

TEST(SoundManager, MixerNodeKeepsUserGainsAwayFromUnity)
{
	vexo_test::temp_dir dir("mixer");
	sound_rig rig([] (machine_config &config, device_t &)
	{
		graph_source_device &chip = add_source(config, "chip", 48000, [] (int, u64) { return 0; });
		chip.outputs = 2;
		chip.add_route(0, "lspeaker", 1.0).add_route(1, "rspeaker", 1.0);
		add_speaker(config, "lspeaker", -0.2);
		add_speaker(config, "rspeaker", 0.2);
	});
	running_machine &machine = rig.start();
	sound_manager &sound = machine.sound();

	mixer_input info;
	// Mixer inputs are numbered across all speakers in order, so 1 is the right speaker's. Past
	// the end the call returns false and leaves the mixer pointer null.
	ASSERT_TRUE(sound.indexed_mixer_input(1, info));
	EXPECT_EQ(&rig.m.device<speaker_device>("rspeaker"), &info.stream->device());
	EXPECT_FALSE(sound.indexed_mixer_input(2, info));
	EXPECT_EQ(nullptr, info.mixer);

	util::xml::file::ptr root = util::xml::file::create();
	util::xml::data_node *const empty = root->add_child("mixer", nullptr);
	// Both gains are still 1.0, and a channel at unity is not written.
	sound.config_save(config_type::SYSTEM, empty);
	EXPECT_EQ(nullptr, empty->get_first_child());

	// a zero default would put an infinite gain in
	util::xml::file::ptr loaded = util::xml::file::create();
	util::xml::data_node *const node = loaded->add_child("mixer", nullptr);
	struct channel { int index; float newvol; float defvol; };
	// The gain is the new volume over the default: 0.5 / 1.0 for channel 1. The entry for channel
	// 0 would divide by zero, and 7 names no input; neither may change a gain.
	for (const channel &c : { channel{ 1, 0.5f, 1.0f }, channel{ 0, 3.0f, 0.0f }, channel{ 7, 0.25f, 1.0f } })
	{
		util::xml::data_node *const entry = node->add_child("channel", nullptr);
		entry->set_attribute_int("index", c.index);
		entry->set_attribute_float("newvol", c.newvol);
		entry->set_attribute_float("defvol", c.defvol);
	}
	// An entry with no volumes at all must also leave channel 0 at 1.0.
	node->add_child("channel", nullptr)->set_attribute_int("index", 0);
	// Channel settings belong to the system's own file, so the same node loaded as defaults has no
	// effect. Loading it as the system's then shows that the node itself was good.
	sound.config_load(config_type::DEFAULT, node);
	ASSERT_TRUE(sound.indexed_mixer_input(1, info));
	EXPECT_FLOAT_EQ(1.0f, info.stream->user_gain(info.inputnum));
	sound.config_load(config_type::SYSTEM, node);
	EXPECT_FLOAT_EQ(0.5f, info.stream->user_gain(info.inputnum));
	// The chip is stream "0" and the speakers follow in order, which makes the right speaker's
	// "2".
	EXPECT_EQ(0x80, raw_gain(machine, "2", "m_input[inputnum].m_user_gain"));
	ASSERT_TRUE(sound.indexed_mixer_input(0, info));
	EXPECT_FLOAT_EQ(1.0f, info.stream->user_gain(info.inputnum));

	util::xml::file::ptr saved = util::xml::file::create();
	util::xml::data_node *const out = saved->add_child("mixer", nullptr);
	sound.config_save(config_type::SYSTEM, out);
	util::xml::data_node const *const channel_node = out->get_child("channel");
	ASSERT_NE(nullptr, channel_node);
	EXPECT_EQ(1, channel_node->get_attribute_int("index", -1));
	EXPECT_FLOAT_EQ(0.5f, channel_node->get_attribute_float("newvol", 0.0f));
	// One entry in all: channel 0, still at unity, is left out.
	EXPECT_EQ(nullptr, channel_node->get_next_sibling("channel"));

	// the system's file as the configuration manager writes it
	machine.options().set_value(OPTION_CFG_DIRECTORY, dir.path(), 151);
	machine.configuration().save_settings();
	std::string const path = dir / "testsys.cfg";
	EXPECT_TRUE(vexo_test::run("xmllint --noout " + vexo_test::quote(path)).ok());
	std::string const text = vexo_test::run_command("xmllint --xpath 'string(//system/mixer/channel/@index)' " + vexo_test::quote(path));
	// run_command's text may end in a newline, so the comparison stops there; without one, substr
	// takes the whole text.
	EXPECT_EQ("1", text.substr(0, text.find('\n')));
}

TEST(SoundManager, WavRecordingOfASineReadsBackInSoxAndFfprobe)
{
	if (!vexo_test::have_command("sox") || !vexo_test::have_command("ffprobe"))
		GTEST_SKIP() << "needs sox and ffprobe";
	vexo_test::temp_dir dir("sine");
	std::string const wav = dir / "sine.wav";
	sound_rig rig([] (machine_config &config, device_t &)
	{
		// The 44100 in the formula has to match the source's rate, or the tone would not be 1000
		// Hz. Going into 48000, it passes through the resampler on its way to the file.
		auto const sine = [] (int, u64 n) { return stream_sample_t(std::lround(16000.0 * std::sin(2.0 * M_PI * 1000.0 * double(n) / 44100.0))); };
		graph_source_device &chip = add_source(config, "chip", 44100, sine);
		chip.outputs = 2;
		chip.add_route(0, "lspeaker", 1.0).add_route(1, "rspeaker", 1.0);
		add_speaker(config, "lspeaker", -0.2);
		add_speaker(config, "rspeaker", 0.2);
	});
	rig.m.options().set_value(OPTION_WAVWRITE, wav, 151);
	running_machine &machine = rig.start();
	// Starts before any time has passed, so that the full two seconds are recorded: 96000 frames
	// at 48000.
	machine.sound().start_recording();
	rig.m.advance(attotime::from_msec(2000));
	machine.sound().stop_recording();

	std::string const info = vexo_test::run_command("sox --i " + vexo_test::quote(wav));
	EXPECT_NE(std::string::npos, info.find("Sample Rate    : 48000")) << info;
	EXPECT_NE(std::string::npos, info.find("Channels       : 2")) << info;
	EXPECT_NE(std::string::npos, info.find("Precision      : 16-bit")) << info;
	EXPECT_NE(std::string::npos, info.find("= 96000 samples")) << info;

	// stat takes interleaved channels as one signal: it reads the left alone
	vexo_test::command_result const stat = vexo_test::run("sox " + vexo_test::quote(wav) + " -n remix 1 stat 2>&1");
	std::size_t const at = stat.output.find("Rough   frequency:");
	ASSERT_NE(std::string::npos, at) << stat.output;
	// The label is 18 characters long and stod skips the blanks after it. sox gives a rough
	// estimate, hence the margin of 30.
	EXPECT_NEAR(1000.0, std::stod(stat.output.substr(at + 18)), 30.0);

	std::string const probe = vexo_test::run_command("ffprobe -v error -show_entries stream=codec_name,channels -of default=nw=1 " + vexo_test::quote(wav));
	EXPECT_NE(std::string::npos, probe.find("codec_name=pcm_s16le")) << probe;
	EXPECT_NE(std::string::npos, probe.find("channels=2")) << probe;
}

//**************************************************************************
//  States
//**************************************************************************

// 44,100 Hz into the speaker's 48,000, so that each mix reads back into the
// source's history, at a speed whose final mix carries part of a frame over
void state_graph(machine_config &config, device_t &)
{
	// Runs over -10000 to 10000 and repeats only after 20001 samples, so a history shifted by a
	// few samples can't pass for the right one. The cast comes before the subtraction because n is
	// unsigned and a value below 10000 would wrap.
	add_source(config, "src", 44100, [] (int, u64 n) { return stream_sample_t((n * 7919) % 20001) - 10000; }).add_route(0, "speaker", 1.0);
	add_speaker(config, "speaker", 0.0);
}

struct state_rig : sound_rig
{
	state_rig() : sound_rig(state_graph)
	{
		// The base class has not started the machine yet, so the option still counts. Registration
		// is closed after the start, once the streams and devices have registered their items.
		m.options().set_value(OPTION_SPEED, "0.7", 151);
		start().save().allow_registration(false);
	}

	running_machine &machine() { return m.machine(); }
	sound_stream &source() { return *m.device<graph_source_device>("src").stream; }

	// the blocks handed to the OS layer over the next span
	std::vector<std::vector<s16> > blocks_over(const attotime &span)
	{
		// Remembers how many blocks were there, as osd keeps adding to the same list for the rig's
		// whole life.
		std::size_t const before = osd.blocks.size();
		m.advance(span);
		return std::vector<std::vector<s16> >(osd.blocks.begin() + std::ptrdiff_t(before), osd.blocks.end());
	}

	// The state's name for one of the source's items: stream 0, then the index in hexadecimal,
	// then the item.
	std::string entry(const char *item, u32 index = 0) { return "stream/0/" + util::string_format("%X", index) + "/" + item; }
};

// Saved between two mixes with the source generated past the last one: the
// mixes after a load hold the samples of the run that saved, in a machine
// that never ran and in the saving one.
TEST(SoundState, SamplesPastTheLastMixAndTheHistoryResume)
{
	state_rig saver;
	saver.m.advance(attotime::from_msec(50));
	// The last mix was at 40 ms, sample 1764. This takes the source on to 50 ms, sample 2205, so
	// the state must hold samples that no mix has used yet.
	saver.source().update();
	ASSERT_GT(saver.source().output_sampindex(), saver.source().output_update_sampindex());
	// Guards the test itself: with nothing left over, a load that lost the leftover would go
	// unnoticed.
	ASSERT_NE(0U, saver.machine().sound().finalmix_leftover());
	std::vector<u8> const state = emu_test::take_state(saver.machine());
	std::vector<std::vector<s16> > const first = saver.blocks_over(attotime::from_msec(60));
	// From 50 to 110 ms there are mixes at 60, 80 and 100.
	ASSERT_EQ(3U, first.size());

	state_rig loader;
	ASSERT_EQ(STATERR_NONE, emu_test::give_state(loader.machine(), state));
	EXPECT_EQ(first, loader.blocks_over(attotime::from_msec(60)));
	// The saving machine is now at 110 ms with later samples in its buffers, so this load must
	// replace them and take time back to 50 ms.
	ASSERT_EQ(STATERR_NONE, emu_test::give_state(saver.machine(), state));
	EXPECT_EQ(first, saver.blocks_over(attotime::from_msec(60)));
}

// The state graph at normal speed with the host's sound as "-samplerate"
// and "-sound none" set it.
struct host_sound_rig : sound_rig
{
	host_sound_rig(const char *rate, bool output) : sound_rig(state_graph)
	{
		// Both settings have to be in place before start(), which fixes the output rate.
		osd.nosound = !output;
		m.options().set_value(OPTION_SAMPLERATE, rate, 151);
		start().save().allow_registration(false);
	}

	running_machine &machine() { return m.machine(); }

	// saved between two mixes with the source generated past the last one
	void run_up()
	{
		m.advance(attotime::from_msec(50));
		m.device<graph_source_device>("src").stream->update();
	}

	// the blocks the recorders took over the next span
	std::vector<std::vector<s16> > recorded_over(const attotime &span)
	{
		// Uses the recorded blocks and not the played ones, which stay empty in the rows without
		// sound.
		std::size_t const before = osd.recorded.size();
		m.advance(span);
		return std::vector<std::vector<s16> >(osd.recorded.begin() + std::ptrdiff_t(before), osd.recorded.end());
	}
};

// The output rate and whether sound plays are the host's: the state is the
// same whatever they are, and a state taken with one loads with another
// and runs on as a run that was never interrupted, its mixes and its state.
TEST(SoundState, AStateLoadsWithOtherHostSoundAsIfNeverInterrupted)
{
	struct host { const char *rate; bool output; };
	struct row { host saving, loading; };
	for (const row &c : { row{ { "48000", true }, { "22050", true } }, row{ { "22050", true }, { "48000", true } },
			row{ { "48000", true }, { "48000", false } }, row{ { "48000", false }, { "48000", true } },
			row{ { "192000", true }, { "8000", true } } })
	{
		SCOPED_TRACE(std::string(c.saving.output ? c.saving.rate : "no sound") + " to " + (c.loading.output ? c.loading.rate : "no sound"));
		host_sound_rig saver(c.saving.rate, c.saving.output);
		saver.run_up();
		std::vector<u8> const state = emu_test::take_state(saver.machine());

		// The reference run: it has the loading side's host settings throughout and is never
		// loaded into.
		host_sound_rig whole(c.loading.rate, c.loading.output);
		whole.run_up();
		// Compares the raw bytes, so an output rate or a resampled buffer that found its way into
		// the state would show here.
		ASSERT_EQ(state, emu_test::take_state(whole.machine()));
		std::vector<std::vector<s16> > const expected = whole.recorded_over(attotime::from_msec(60));
		ASSERT_EQ(3U, expected.size());

		host_sound_rig loader(c.loading.rate, c.loading.output);
		ASSERT_EQ(STATERR_NONE, emu_test::give_state(loader.machine(), state)) << loader.machine().save().last_error();
		EXPECT_EQ(expected, loader.recorded_over(attotime::from_msec(60)));
		// Equal mixes could still hide a difference that is heard later, so the states after them
		// are compared too.
		EXPECT_EQ(emu_test::take_state(whole.machine()), emu_test::take_state(loader.machine()));
	}
}

TEST(SoundState, RatesAndIndexesOutOfRangeAreRefused)
{
	state_rig rig;
	rig.m.advance(attotime::from_msec(30));
	save_manager &save = rig.machine().save();
	// Two seconds' worth at the fastest rate, on either side of zero; the rows go one step past
	// it.
	s64 const index_limit = 2 * s64(sound_stream::MAX_SAMPLE_RATE);
	struct row { const char *item; s64 value; };
	// rates below the slowest: a stream fed from this one would read before its history
	for (const row &c : { row{ "m_sample_rate", s64(sound_stream::MAX_SAMPLE_RATE) + 1 }, row{ "m_sample_rate", 0xffffffff },
			row{ "m_sample_rate", 2 }, row{ "m_sample_rate", s64(sound_stream::MIN_SAMPLE_RATE) - 1 },
			row{ "m_new_sample_rate", 2 }, row{ "m_new_sample_rate", 0xfffffffe },
			row{ "m_output_sampindex", index_limit + 1 }, row{ "m_output_update_sampindex", -index_limit - 1 },
			row{ "m_output_base_sampindex", s64(s32(0x80000000)) } })
	{
		// Taken anew for each row, to prove that a refused load leaves the machine as it was. That
		// is also what lets all rows share one rig.
		std::vector<u8> const before = emu_test::take_state(rig.machine());
		std::vector<u8> bad = before;
		// Overwrites the item's four bytes and leaves the rest of the state valid, so the refusal
		// can be put down to this value.
		emu_test::poke_state(bad, save, rig.entry(c.item), 4, c.value);
		EXPECT_EQ(STATERR_READ_ERROR, emu_test::give_state(rig.machine(), bad)) << c.item;
		// The message must name the entry, so that a refusal for some other reason does not count.
		EXPECT_NE(std::string::npos, save.last_error().find(rig.entry(c.item))) << save.last_error();
		EXPECT_EQ("", emu_test::differing_entries(save, before, emu_test::take_state(rig.machine()))) << c.item;
	}
}

// Each value in range, but not what the saving run had with the others: the
// stream starts again from the manager's time with silent history, and
// runs on within buffers of its rate.
TEST(SoundState, IndexesThatDoNotFitRestartTheStream)
{
	state_rig rig;
	rig.m.advance(attotime::from_msec(30));
	rig.source().update();
	// Each row starts from this state and not from what the row before left behind.
	std::vector<u8> const good = emu_test::take_state(rig.machine());
	save_manager &save = rig.machine().save();
	s32 const max_rate = s32(sound_stream::MAX_SAMPLE_RATE);
	struct poke { const char *item; s64 value; };
	struct row { const char *what; std::vector<poke> pokes; int rate; };
	for (const row &c : {
			// In the good state the source stands at 1323, 30 ms at 44100, and its last update at
			// 882, or 20 ms. The rows break the relation between these: a base of 1323 leaves no
			// sample below the index, and an update index of 1400 lies past the manager's last
			// mix.
			row{ "far behind the time", { { "m_output_sampindex", -max_rate }, { "m_output_update_sampindex", -max_rate }, { "m_output_base_sampindex", -max_rate - 2000 } }, 44100 },
			row{ "ahead of the time", { { "m_output_sampindex", 2 * max_rate }, { "m_output_update_sampindex", 2 * max_rate }, { "m_output_base_sampindex", 2 * max_rate - 4410 } }, 44100 },
			row{ "no history", { { "m_output_base_sampindex", 1323 } }, 44100 },
			row{ "more than the buffers hold", { { "m_output_base_sampindex", -max_rate } }, 44100 },
			row{ "the update after the time", { { "m_output_update_sampindex", 1400 }, { "m_output_sampindex", 1400 } }, 44100 },
			row{ "the fastest rate", { { "m_sample_rate", max_rate } }, max_rate },
			row{ "no rate", { { "m_sample_rate", 0 } }, 0 },
			row{ "the slowest rate", { { "m_sample_rate", sound_stream::MIN_SAMPLE_RATE } }, s32(sound_stream::MIN_SAMPLE_RATE) } })
	{
		SCOPED_TRACE(c.what);
		std::vector<u8> state = good;
		for (const poke &p : c.pokes)
			emu_test::poke_state(state, save, rig.entry(p.item), 4, p.value);
		ASSERT_EQ(STATERR_NONE, emu_test::give_state(rig.machine(), state));
		sound_stream &stream = rig.source();
		attoseconds_t const aps = stream.attoseconds_per_sample();
		// Where the restarted stream has to stand: 20 ms at 44100 is 882. Without a rate the
		// length of a sample is 0, so the division is skipped and 0 is expected.
		s32 const expected = aps ? s32(rig.machine().sound().last_update().attoseconds() / aps) : 0;
		EXPECT_EQ(expected, stream.output_update_sampindex());
		// Goes on to 75 ms, over the mixes at 40 and 60 and 15 ms beyond, so the bound below is
		// checked with samples waiting past a mix.
		rig.m.advance(attotime::from_msec(45));
		EXPECT_EQ(c.rate, stream.sample_rate());
		EXPECT_LE(stream.output_sampindex() - stream.output_base_sampindex(), sound_stream::OUTPUT_BUFFER_UPDATES * stream.max_samples_per_update() + 1);
	}
}


// The mix's timer and last update as a state may hold them: a period other
// than the update period, an expiry or a last update far from the time, and
// a timer firing more often than once a nanosecond are refused.
TEST(SoundState, UpdateTimesFarFromTheMachinesAreRefused)
{
	state_rig rig;
	rig.m.advance(attotime::from_msec(30));
	save_manager &save = rig.machine().save();
	std::string const timer = "timer/sound_manager::update/0/";
	struct row { std::string item; u32 size; s64 value; const char *message; };
	// The good period is 0 seconds and 20 ms of attoseconds. 2 attoseconds is far below a
	// nanosecond, and -1 second makes the sum negative; 1 second gives 1.02 s, long enough but not
	// the update period. The expiry moves from 40 ms to 3.04 s, far from the last update at 20 ms.
	row const rows[] = {
		{ timer + "m_period.attoseconds", 8, 2, "m_period is shorter than a nanosecond" },
		{ timer + "m_period.seconds", 4, -1, "m_period is shorter than a nanosecond" },
		{ timer + "m_period.seconds", 4, 1, "m_period is not the update period" },
		{ timer + "m_expire.seconds", 4, 3, "m_expire is more than an update period from global/0/m_last_update" },
		{ "global/0/m_last_update.seconds", 4, -16'000'000, "m_last_update is more than an update period from global/0/m_basetime" },
		{ "global/0/m_last_update.seconds", 4, 1, "m_last_update is more than an update period from global/0/m_basetime" },
	};
	for (const row &c : rows)
	{
		SCOPED_TRACE(c.item + " = " + std::to_string(c.value));
		std::vector<u8> const before = emu_test::take_state(rig.machine());
		std::vector<u8> bad = before;
		// The size must match the field: 8 bytes for attoseconds and 4 for seconds.
		emu_test::poke_state(bad, save, c.item, c.size, c.value);
		EXPECT_EQ(STATERR_READ_ERROR, emu_test::give_state(rig.machine(), bad));
		EXPECT_NE(std::string::npos, save.last_error().find(c.message)) << save.last_error();
		// An empty text means that no entry differs, so the refusal came without part of the state
		// being taken over.
		EXPECT_EQ("", emu_test::differing_entries(save, before, emu_test::take_state(rig.machine())));
	}

}

} // namespace sound_checks
} // anonymous namespace
