// The sound mix-ins and the streams under them: routes, input numbering,
// connections, gains, mixing and updates.
#include "emu_test_support.h"

#include "device/disound.h"
#include "sound/sound.h"
#include "sound/speaker.h"

#include "fatal_error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

DECLARE_DEVICE_TYPE(SOUND_TEST_TONE, tone_device)
DECLARE_DEVICE_TYPE(SOUND_TEST_MIXER, test_mixer_device)
DECLARE_DEVICE_TYPE(SOUND_TEST_PLAIN, plain_device)

// A source: one stream per entry of stream_outputs. Device-wide output o
// plays (o + 1) * 100, or with ramp set the stream's count of samples made.
class tone_device : public device_t, public device_sound_interface
{
public:
	tone_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, SOUND_TEST_TONE, tag, owner, clock)
		, device_sound_interface(mconfig, *this)
	{
	}

	// Read once in device_start, so a test must set it, like rate and ramp, while the
	// configuration is built.
	std::vector<int> stream_outputs{ 2 };
	// 0 takes the machine's sample rate. Any other value, negative ones included, goes to
	// stream_alloc as it is.
	int rate = 0;
	bool ramp = false;
	// In allocation order, which is also the order in which device-wide output numbers are given
	// out. The sound manager owns the streams.
	std::vector<sound_stream *> streams;
	// Samples made so far, counted for each stream apart, since streams of one device may be
	// updated at different times.
	std::map<const sound_stream *, u64> generated;
	// Runs at the head of device_start, which lets a test record the order in which devices start.
	std::function<void ()> on_start;

	using device_sound_interface::interface_pre_start;

protected:
	void device_start() override
	{
		if (on_start)
			on_start();
		for (int outputs : stream_outputs)
			streams.push_back(stream_alloc(0, outputs, rate ? rate : machine().sample_rate()));
		save_item(m_state, "m_state");
	}

	void sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples) override
	{
		(void)inputs;
		// Counts the outputs of the streams before this one. With stream_outputs { 2, 2 } the
		// second stream starts at 2, so its outputs play 300 and 400.
		int first_output = 0;
		for (sound_stream *own : streams)
		{
			if (own == &stream)
				break;
			first_output += own->output_count();
		}
		// The first access creates the count at 0, so a ramp starts from 0.
		u64 &made = generated[&stream];
		for (int o = 0; o < stream.output_count(); ++o)
			for (int s = 0; s < samples; ++s)
				outputs[o][s] = ramp ? stream_sample_t(made + u64(s)) : (first_output + o + 1) * 100;
		// Added only after all outputs are filled, so every output of the stream plays the same
		// stretch of the ramp.
		made += u64(samples);
	}

private:
	u8 m_state = 0;
};

// A mixer whose insides a test can see and drive.
class test_mixer_device : public device_t, public device_mixer_interface
{
public:
	test_mixer_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, SOUND_TEST_MIXER, tag, owner, clock)
		, device_mixer_interface(mconfig, *this, 2)
	{
	}

	std::function<void ()> on_start;

	// Replaces the two outputs given to the constructor. It has to be called before the start,
	// when the mixer's stream is made.
	void set_outputs(u8 outputs) { m_outputs = outputs; }
	const std::vector<u8> &outputmap() const { return m_outputmap; }
	sound_stream *mixer_stream() const { return m_mixer_stream; }
	int auto_allocated_inputs() const { return m_auto_allocated_inputs; }
	// Changes the map and the input count together, as each input needs one entry in the map.
	void set_outputmap(std::vector<u8> map) { m_outputmap = std::move(map); m_auto_allocated_inputs = int(m_outputmap.size()); }

	using device_mixer_interface::interface_pre_start;
	using device_mixer_interface::sound_stream_update;

protected:
	void device_start() override
	{
		if (on_start)
			on_start();
		save_item(m_state, "m_state");
	}

private:
	u8 m_state = 0;
};

class plain_device : public device_t
{
public:
	plain_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, SOUND_TEST_PLAIN, tag, owner, clock)
	{
	}

protected:
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(SOUND_TEST_TONE, tone_device, "sound_test_tone", "Sound Test Tone")
DEFINE_DEVICE_TYPE(SOUND_TEST_MIXER, test_mixer_device, "sound_test_mixer", "Sound Test Mixer")
DEFINE_DEVICE_TYPE(SOUND_TEST_PLAIN, plain_device, "sound_test_plain", "Sound Test Plain Device")

tone_device &add_tone(machine_config &config, const char *tag, std::vector<int> stream_outputs = { 2 })
{
	tone_device &tone = dynamic_cast<tone_device &>(config.device_add(tag, SOUND_TEST_TONE, 0));
	// Works because the device is only configured here and has not started, so stream_outputs has
	// not been read.
	tone.stream_outputs = std::move(stream_outputs);
	return tone;
}

// Adds a mixer with a chosen number of outputs to the configuration. The reference stays usable
// for further settings such as on_start.
test_mixer_device &add_mixer(machine_config &config, const char *tag, u8 outputs = 2)
{
	test_mixer_device &mixer = dynamic_cast<test_mixer_device &>(config.device_add(tag, SOUND_TEST_MIXER, 0));
	mixer.set_outputs(outputs);
	return mixer;
}

// Finds the stream through the speaker's first input, so the machine must have started and
// something must be routed to the speaker.
sound_stream &speaker_stream(mini_machine &m)
{
	int stream_inputnum = -1;
	sound_stream *const stream = m.device<speaker_device>("speaker").input_to_stream_input(0, stream_inputnum);
	if (!stream)
		throw std::logic_error("the speaker has no stream");
	return *stream;
}

std::vector<stream_sample_t> since_last_update(sound_stream &stream)
{
	int count = 0;
	// Asking for the output also brings the stream up to the current time. The span begins at the
	// sound manager's last update, not at the last call of update().
	const stream_sample_t *const data = stream.output_since_last_update(0, count);
	// Copied, so the result does not depend on the stream's own buffer when time moves on.
	return std::vector<stream_sample_t>(data, data + count);
}

// the mixer's sums as the loop over samples, then inputs, makes them
void reference_mix(const std::vector<u8> &map, int outputs, const std::vector<std::vector<stream_sample_t> > &in, std::vector<std::vector<stream_sample_t> > &out, int samples)
{
	// Outputs that no input maps to must come out as silence, so all are cleared first.
	for (int o = 0; o < outputs; ++o)
		std::fill_n(out[o].begin(), samples, 0);
	// The sum is made in unsigned arithmetic, where overflow wraps; adding signed samples directly
	// would be undefined past the range.
	for (int s = 0; s < samples; ++s)
		for (std::size_t j = 0; j < map.size(); ++j)
			out[map[j]][s] = stream_sample_t(u32(out[map[j]][s]) + u32(in[j][s]));
}


TEST(SoundRoutes, StereoChipToSpeakerTakesInputsInWalkOrder)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		tone_device &chip = add_tone(config, "chip");
		chip.add_route(0, "speaker", 1.0);
		chip.add_route(1, "speaker", 0.5);
		config.device_add("speaker", SPEAKER, 0);
	});
	tone_device &chip = m.device<tone_device>("chip");
	// Until the start the route only holds the marker. The real input number is written into it
	// when the target counts its sources.
	EXPECT_EQ(AUTO_ALLOC_INPUT, chip.routes()[0].m_input);
	m.start();

	speaker_device &speaker = m.device<speaker_device>("speaker");
	ASSERT_EQ(2U, chip.routes().size());
	EXPECT_EQ(0U, chip.routes()[0].m_input);
	EXPECT_EQ(1U, chip.routes()[1].m_input);
	// A route given by tag is looked up from the root here, the chip's owner, so "speaker" names
	// the chip's sibling.
	EXPECT_EQ(&m.root(), &chip.routes()[0].m_base);
	// Each of the two routes takes an input of its own, even though both end in the same speaker.
	EXPECT_EQ(2, speaker.inputs());
	EXPECT_EQ(1, speaker.outputs());
	EXPECT_TRUE(speaker.issound());

	sound_stream &stream = speaker_stream(m);
	for (int i = 0; i < 2; ++i)
	{
		EXPECT_EQ(&chip, stream.input_source_device(i));
		EXPECT_EQ(i, stream.input_source_outputnum(i));
	}
	EXPECT_FLOAT_EQ(1.0f, speaker.input_gain(0));
	EXPECT_FLOAT_EQ(0.5f, speaker.input_gain(1));
	EXPECT_EQ(0, speaker.inputnum_from_device(chip, 0));
	EXPECT_EQ(1, speaker.inputnum_from_device(chip, 1));
	// The chip has outputs 0 and 1 only. The next line asks for a device that is not among the
	// sources, with the same answer.
	EXPECT_EQ(-1, speaker.inputnum_from_device(chip, 2));
	EXPECT_EQ(-1, speaker.inputnum_from_device(speaker, 0));
}

TEST(SoundRoutes, AllOutputsTakesConsecutiveInputsMappedToItsMixerOutput)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add_tone(config, "mono", { 1 }).add_route(0, "mix", 1.0, AUTO_ALLOC_INPUT, 0);
		// One route stands for all four outputs. The tone before it has taken input 0, so these
		// get inputs 1 to 4.
		add_tone(config, "quad", { 4 }).add_route(ALL_OUTPUTS, "mix", 1.0, AUTO_ALLOC_INPUT, 1);
		add_mixer(config, "mix", 2);
	});
	m.start();

	test_mixer_device &mix = m.device<test_mixer_device>("mix");
	tone_device &quad = m.device<tone_device>("quad");
	EXPECT_EQ(5, mix.auto_allocated_inputs());
	// A route for several outputs records the first of its consecutive inputs.
	EXPECT_EQ(1U, quad.routes()[0].m_input);
	// One entry per mixer input, holding the mixer output it is added to: the mono tone goes to
	// output 0, the four of the other to output 1.
	EXPECT_EQ(std::vector<u8>({ 0, 1, 1, 1, 1 }), mix.outputmap());
	ASSERT_NE(nullptr, mix.mixer_stream());
	EXPECT_EQ(5, mix.mixer_stream()->input_count());
	EXPECT_EQ(2, mix.mixer_stream()->output_count());
	EXPECT_EQ(m.machine().sample_rate(), mix.mixer_stream()->sample_rate());
	for (int o = 0; o < 4; ++o)
	{
		EXPECT_EQ(&quad, mix.mixer_stream()->input_source_device(1 + o));
		EXPECT_EQ(o, mix.mixer_stream()->input_source_outputnum(1 + o));
		// The lookup works back from source output to mixer input, so output 3 is found at input
		// 4.
		EXPECT_EQ(1 + o, mix.inputnum_from_device(quad, o));
	}
	EXPECT_EQ(&m.device("mono"), mix.mixer_stream()->input_source_device(0));
}

TEST(SoundRoutes, RouteToAnOutputTheSourceLacksConnectsNothing)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		// The tone has outputs 0 and 1. The route to output 5 still claims a speaker input, which
		// is then left without a source.
		add_tone(config, "chip").add_route(5, "speaker", 1.0);
		// A target that does not exist does not stop the start. Its route gets no input number and
		// keeps the marker.
		add_tone(config, "nowhere").add_route(0, "absent", 1.0);
		config.device_add("speaker", SPEAKER, 0);
	});
	m.start();

	speaker_device &speaker = m.device<speaker_device>("speaker");
	// The unusable route counts here, which is why the speaker has an input and a stream at all.
	EXPECT_EQ(1, speaker.inputs());
	EXPECT_EQ(nullptr, speaker_stream(m).input_source_device(0));
	EXPECT_EQ(-1, speaker_stream(m).input_source_outputnum(0));
	EXPECT_EQ(AUTO_ALLOC_INPUT, m.device<tone_device>("nowhere").routes()[0].m_input);
}

TEST(SoundRoutes, TargetWaitsUntilItsSourcesHaveStarted)
{
	std::vector<std::string> order;
	mini_machine m([&order] (machine_config &config, device_t &)
	{
		// the mixer comes first in the tree, so its first start must fail
		add_mixer(config, "mix", 1).on_start = [&order] { order.push_back("mix"); };
		tone_device &chip = add_tone(config, "chip");
		chip.on_start = [&order] { order.push_back("chip"); };
		chip.add_route(ALL_OUTPUTS, "mix", 1.0);
	});
	// Makes the machine available without the start that follows, so that the mixer's first
	// attempt can be provoked by hand.
	m.machine();
	// The mixer needs the number of outputs of each source, which is known only after the source
	// has made its streams. Until then it asks to be started later by throwing.
	EXPECT_THROW(m.device<test_mixer_device>("mix").interface_pre_start(), device_missing_dependencies);
	// The failed attempt must not have numbered any route, as the same step is run again on the
	// next try.
	EXPECT_EQ(AUTO_ALLOC_INPUT, m.device<tone_device>("chip").routes()[0].m_input);

	m.start();
	// The mixer's own device_start ran once, after the chip's, although it comes first in the
	// tree.
	EXPECT_EQ(std::vector<std::string>({ "chip", "mix" }), order);
	EXPECT_EQ(2, m.device<test_mixer_device>("mix").inputs());
}

TEST(SoundRoutes, MixerWithoutInputsWarnsAndRunsWithoutAStream)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add_mixer(config, "mix", 2);
	});
	// Has to come before the start, when the warning is logged.
	m.enable_logging();
	m.start();

	test_mixer_device &mix = m.device<test_mixer_device>("mix");
	EXPECT_NE(std::find(m.log().begin(), m.log().end(), "[:mix] Warning: mixer \":mix\" has no inputs\n"), m.log().end());
	EXPECT_EQ(nullptr, mix.mixer_stream());
	EXPECT_TRUE(mix.outputmap().empty());
	EXPECT_TRUE(m.machine().sound().streams().empty());
	// Loading a state reaches the mixer too, and must cope with the missing stream without
	// creating one.
	m.postload();
	EXPECT_TRUE(m.machine().sound().streams().empty());
	EXPECT_EQ(0, mix.inputs());
	// Outputs are counted over the device's streams, so a mixer without a stream reports none,
	// although it was set up for two.
	EXPECT_EQ(0, mix.outputs());
}

TEST(SoundRoutes, ValidityReportsMissingAndNonSoundTargets)
{
	mini_machine m([] (machine_config &config, device_t &root)
	{
		config.device_add("plain", SOUND_TEST_PLAIN, 0);
		config.device_add("speaker", SPEAKER, 0);
		add_mixer(config, "mix", 1);
		tone_device &chip = add_tone(config, "chip");
		chip.add_route(0, "nowhere", 1.0);
		chip.add_route(0, "plain", 1.0);
		chip.add_route(0, "speaker", 1.0);
		// This route and the one to the speaker are in order, so three of the five are left to be
		// reported.
		chip.add_route(1, "mix", 1.0);
		// The base is given explicitly, so the tag is looked up from the root and reported as
		// ":chip:deeper".
		chip.add_route(1, root, "chip:deeper", 1.0);
	});
	// The check works on the configuration alone; the machine is not started.
	emu_test::validation_result const result = emu_test::validate(m.config());
	EXPECT_EQ(3, result.errors);
	EXPECT_NE(std::string::npos, result.report.find("Attempting to route sound to non-existent device ':nowhere'\n"));
	EXPECT_NE(std::string::npos, result.report.find("Attempting to route sound to a non-sound device ':plain' (Sound Test Plain Device)\n"));
	EXPECT_NE(std::string::npos, result.report.find("Attempting to route sound to non-existent device ':chip:deeper'\n"));
}

TEST(SoundRoutes, AddRouteBases)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		speaker_device &speaker = dynamic_cast<speaker_device &>(config.device_add("speaker", SPEAKER, 0));
		test_mixer_device &mix = add_mixer(config, "mix", 1);
		tone_device &chip = add_tone(config, "chip");
		// Given a device and no tag, a route keeps that device as its base with an empty target,
		// so the base itself is the target.
		chip.add_route(0, speaker, 0.25).add_route(1, mix, 2.0);
	});
	tone_device &chip = m.device<tone_device>("chip");
	ASSERT_EQ(2U, chip.routes().size());
	EXPECT_EQ(&m.device("speaker"), &chip.routes()[0].m_base);
	EXPECT_TRUE(chip.routes()[0].m_target.empty());
	EXPECT_FLOAT_EQ(0.25f, chip.routes()[0].m_gain);
	EXPECT_EQ(&m.device("mix"), &chip.routes()[1].m_base);
	EXPECT_EQ(0, emu_test::validate(m.config()).errors);

	m.start();
	EXPECT_EQ(1, m.device<speaker_device>("speaker").inputs());
	// Output 1 of the chip is the only source of the mixer and so arrives at input 0, with the
	// route's gain.
	EXPECT_FLOAT_EQ(2.0f, m.device<test_mixer_device>("mix").input_gain(0));
}

TEST(SoundRoutes, PostStartFatalForAnInputTheTargetLacks)
{
	vexo_test::expected_fatal_errors quiet;
	mini_machine m([] (machine_config &config, device_t &)
	{
		tone_device &chip = add_tone(config, "chip");
		chip.add_route(0, "speaker", 1.0);
		// An explicit number is taken as it stands. The speaker has only the one input that the
		// automatic route asked for, so input 5 does not exist, which comes out when the
		// connections are made.
		chip.add_route(1, "speaker", 1.0, 5);
		config.device_add("speaker", SPEAKER, 0);
	});
	try
	{
		m.start();
		FAIL() << "started";
	}
	catch (emu_fatalerror &error)
	{
		EXPECT_STREQ("Sound device ':chip' targeted output #1 to nonexistent device ':speaker' input 5\n", error.what());
	}
}

TEST(SoundRoutes, MixerOutputBeyondTheMixerIsRefused)
{
	vexo_test::expected_fatal_errors quiet;
	// Outputs 0 and 1 exist, so 2 is the first one too many. 256 would become 0 in the 8-bit
	// output map, so it is refused only if the check is made before the value is narrowed.
	for (u32 mixoutput : { 2U, 256U })
	{
		SCOPED_TRACE(mixoutput);
		mini_machine m([mixoutput] (machine_config &config, device_t &)
		{
			add_tone(config, "chip").add_route(ALL_OUTPUTS, "mix", 1.0, AUTO_ALLOC_INPUT, mixoutput);
			add_mixer(config, "mix", 2);
		});
		try
		{
			m.start();
			FAIL() << "started";
		}
		catch (emu_fatalerror &error)
		{
			std::string const what = error.what();
			EXPECT_NE(std::string::npos, what.find("':mix'")) << what;
			EXPECT_NE(std::string::npos, what.find("#" + std::to_string(mixoutput))) << what;
		}
		// The error comes before the mixer's stream is made.
		EXPECT_EQ(nullptr, m.device<test_mixer_device>("mix").mixer_stream());
	}
}


TEST(SoundNumbering, DeviceWideNumbersWalkStreamsInAllocationOrder)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add_tone(config, "a", { 2 });
		add_tone(config, "b", { 1 });
	});
	m.start();
	tone_device &a = m.device<tone_device>("a");
	tone_device &b = m.device<tone_device>("b");
	sound_manager &sound = m.machine().sound();
	// The two extra streams are allocated in the other order, b before a, so one device's streams
	// are not neighbours in the manager's list.
	sound_stream *const third = sound.stream_alloc(b, 1, 1, 1000);
	sound_stream *const fourth = sound.stream_alloc(a, 2, 3, 1000);

	ASSERT_EQ(4U, sound.streams().size());
	EXPECT_EQ(third, sound.streams()[2].get());
	EXPECT_EQ(&b, &sound.streams()[2]->device());
	// Counts are sums over the device's own streams: a has 2 and 3 outputs, and 0 and 2 inputs.
	EXPECT_EQ(5, a.outputs());
	EXPECT_EQ(2, a.inputs());
	EXPECT_EQ(2, b.outputs());

	struct lookup { int number; sound_stream *stream; int within; };
	// Number 2 is past the two outputs of a's first stream and so is output 0 of its second.
	// Numbers outside 0 to 4 give null, and the -7 set before each call must be left untouched.
	for (const lookup &c : { lookup{ 0, a.streams[0], 0 }, lookup{ 1, a.streams[0], 1 }, lookup{ 2, fourth, 0 }, lookup{ 4, fourth, 2 }, lookup{ 5, nullptr, -7 }, lookup{ -1, nullptr, -7 } })
	{
		int within = -7;
		EXPECT_EQ(c.stream, a.output_to_stream_output(c.number, within)) << c.number;
		EXPECT_EQ(c.within, within) << c.number;
	}
	int within = -7;
	// The first stream of a has no inputs, so device-wide input 1 is input 1 of the second stream.
	EXPECT_EQ(fourth, a.input_to_stream_input(1, within));
	EXPECT_EQ(1, within);
	within = -7;
	EXPECT_EQ(nullptr, a.input_to_stream_input(2, within));
	EXPECT_EQ(-7, within);

	// the source's output 0 feeds a's input 1
	fourth->set_input(1, third, 0, 1.0f);
	// The lookup compares the output's number within its own stream: the source is b's second
	// stream, and its output 0 is found as 0.
	EXPECT_EQ(1, a.inputnum_from_device(b, 0));
	EXPECT_EQ(-1, a.inputnum_from_device(b, 1));
	// A null source disconnects the input, and the lookup finds nothing again.
	fourth->set_input(1, nullptr);
	EXPECT_EQ(-1, a.inputnum_from_device(b, 0));
}

TEST(SoundNumbering, GainsAcrossTwoStreamsAndPastTheEnd)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add_tone(config, "chip", { 2, 2 });
		add_tone(config, "other", { 2 });
	});
	m.start();
	tone_device &chip = m.device<tone_device>("chip");
	tone_device &other = m.device<tone_device>("other");

	// Reaches every output of both streams of this device, but no other device.
	chip.set_output_gain(ALL_OUTPUTS, 0.5f);
	for (int o = 0; o < 4; ++o)
		EXPECT_FLOAT_EQ(0.5f, chip.output_gain(o)) << o;
	EXPECT_FLOAT_EQ(1.0f, other.output_gain(0));

	// Device-wide output 2 is the first output of the second stream.
	chip.set_output_gain(2, 0.25f);
	EXPECT_FLOAT_EQ(0.25f, chip.streams[1]->output_gain(0));
	EXPECT_FLOAT_EQ(0.5f, chip.streams[0]->output_gain(0));

	// The chip has outputs 0 to 3 and no inputs, so this call and the next change nothing. Reading
	// a gain that does not exist gives 0, not an error.
	chip.set_output_gain(4, 3.0f);
	chip.set_input_gain(0, 3.0f);
	EXPECT_FLOAT_EQ(0.0f, chip.output_gain(4));
	EXPECT_FLOAT_EQ(0.0f, chip.output_gain(-1));
	EXPECT_FLOAT_EQ(0.0f, chip.input_gain(chip.inputs()));
	EXPECT_FLOAT_EQ(0.5f, chip.output_gain(3));
}


TEST(SoundMixer, SumsEqualTheReferenceLoop)
{
	// The fixed seed gives the same sequence on each run, so a failure can be repeated.
	std::mt19937 random(20240611);
	std::uniform_int_distribution<stream_sample_t> sample_values(std::numeric_limits<stream_sample_t>::min(), std::numeric_limits<stream_sample_t>::max());
	mini_machine m([] (machine_config &config, device_t &)
	{
		// No routes lead here, so the mixer starts without a stream of its own and the test
		// supplies map and buffers itself.
		add_mixer(config, "mix", 3);
	});
	m.start();
	test_mixer_device &mix = m.device<test_mixer_device>("mix");
	// Serves only as the argument the update function asks for. It has no inputs or outputs, as
	// the buffers are passed separately.
	sound_stream &stream = *m.machine().sound().stream_alloc(mix, 0, 0, 1);

	for (int samples : { 1, 7, 257, 1000 })
	{
		SCOPED_TRACE(samples);
		// Eight inputs onto three outputs, so some outputs get several inputs and one may by
		// chance get none.
		std::vector<u8> map(8);
		for (u8 &entry : map)
			entry = u8(random() % 3);

		std::vector<std::vector<stream_sample_t> > in(8, std::vector<stream_sample_t>(samples));
		for (auto &buffer : in)
			for (stream_sample_t &value : buffer)
				value = sample_values(random);
		// the extremes wrap rather than saturate
		in[0][0] = std::numeric_limits<stream_sample_t>::max();
		// Two maximum samples meet at the first position. In 32 bits their sum is 0xfffffffe,
		// which reads as -2.
		in[1][0] = std::numeric_limits<stream_sample_t>::max();
		// Sends both extremes to the same output; otherwise they would not be added. This has to
		// happen before the map is handed to the mixer and the reference.
		map[1] = map[0];
		mix.set_outputmap(map);

		// The two result buffers are filled with different values, 99 here and 12345 below, so an
		// output that is not cleared cannot match by accident.
		std::vector<std::vector<stream_sample_t> > expected(3, std::vector<stream_sample_t>(samples, 99));
		reference_mix(map, 3, in, expected, samples);

		std::vector<std::vector<stream_sample_t> > out(3, std::vector<stream_sample_t>(samples, 12345));
		std::vector<stream_sample_t *> in_ptrs, out_ptrs;
		// The update takes arrays of plain pointers. They stay valid because the vectors behind
		// them are not resized afterwards.
		for (auto &buffer : in)
			in_ptrs.push_back(buffer.data());
		for (auto &buffer : out)
			out_ptrs.push_back(buffer.data());
		mix.sound_stream_update(stream, in_ptrs.data(), out_ptrs.data(), samples);
		EXPECT_EQ(expected, out);
	}
}

TEST(SoundMixer, NoSamplesLeavesTheBuffersAlone)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add_mixer(config, "mix", 2);
	});
	m.start();
	test_mixer_device &mix = m.device<test_mixer_device>("mix");
	mix.set_outputmap({ 0, 1 });
	std::vector<stream_sample_t> in0(4, 5), in1(4, 6), out0(4, -1), out1(4, -2);
	stream_sample_t *in[] = { in0.data(), in1.data() };
	stream_sample_t *out[] = { out0.data(), out1.data() };
	sound_stream &stream = *m.machine().sound().stream_alloc(mix, 0, 0, 1);
	// For zero or a negative count the mixer must not even clear its outputs, so the marks -1 and
	// -2 stay in place.
	for (int samples : { 0, -3 })
	{
		mix.sound_stream_update(stream, in, out, samples);
		EXPECT_EQ(std::vector<stream_sample_t>(4, -1), out0);
		EXPECT_EQ(std::vector<stream_sample_t>(4, -2), out1);
	}
}


TEST(SoundStream, AllocationNeedsASoundDevice)
{
	vexo_test::expected_fatal_errors quiet;
	mini_machine m([] (machine_config &config, device_t &)
	{
		config.device_add("plain", SOUND_TEST_PLAIN, 0);
	});
	// the sound manager comes with the machine's start
	m.start();
	try
	{
		m.machine().sound().stream_alloc(m.device("plain"), 1, 1, 48000);
		FAIL() << "allocated";
	}
	catch (emu_fatalerror &error)
	{
		EXPECT_STREQ("Attempted to create a sound_stream with a non-sound device", error.what());
	}
	// The refusal comes before anything is added to the manager's list.
	EXPECT_TRUE(m.machine().sound().streams().empty());
}

TEST(SoundStream, SetInputRefusesWhatIsNotThere)
{
	vexo_test::expected_fatal_errors quiet;
	mini_machine m([] (machine_config &config, device_t &)
	{
		add_tone(config, "chip", { 2 });
	});
	m.start();
	tone_device &chip = m.device<tone_device>("chip");
	// Three inputs to connect against a source with two outputs, which sets the limits named in
	// the messages.
	sound_stream &target = *m.machine().sound().stream_alloc(chip, 3, 1, 48000);
	sound_stream &source = *chip.streams[0];

	struct fault { int input; int output; const char *text; };
	// The rows take the first number past each end. The figure in brackets is the count, so the
	// highest valid input is 2 and the highest valid output is 1.
	for (const fault &c : {
			fault{ 3, 0, "stream_set_input attempted to configure nonexistent input 3 (3 max)\n" },
			fault{ -1, 0, "stream_set_input attempted to configure nonexistent input -1 (3 max)\n" },
			fault{ 0, 2, "stream_set_input attempted to use a nonexistent output 2 (2 max)\n" },
			fault{ 0, -1, "stream_set_input attempted to use a nonexistent output -1 (2 max)\n" } })
	{
		try
		{
			target.set_input(c.input, &source, c.output, 1.0f);
			// Records the failure but goes on, so the remaining rows are still tried.
			ADD_FAILURE() << c.text;
		}
		catch (emu_fatalerror &error)
		{
			EXPECT_STREQ(c.text, error.what());
		}
	}
	// The last two rows named the valid input 0 with a bad output, and that must not leave a
	// connection behind.
	EXPECT_EQ(nullptr, target.input_source_device(0));
}

TEST(SoundStream, GainsKeepEightFractionBitsInSixteen)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add_tone(config, "chip", { 1 });
	});
	m.start();
	sound_stream &stream = *m.machine().sound().stream_alloc(m.device("chip"), 1, 1, 48000);
	struct gain { float given; float kept; };
	// Gains are kept as whole 256ths in a signed 16-bit number. 0.3 is 76.8 of them and is cut to
	// 76, and 1/512 is half of one and becomes 0. 1000 is held at 32767/256, just under 128, and
	// -1000 at -128.
	for (const gain &c : { gain{ 0.3f, 76.0f / 256 }, gain{ 1.0f, 1.0f }, gain{ -0.5f, -0.5f }, gain{ 2.999f, 767.0f / 256 },
			gain{ 1000.0f, 32767.0f / 256 }, gain{ -1000.0f, -128.0f }, gain{ 1.0f / 512, 0.0f } })
	{
		stream.set_input_gain(0, c.given);
		stream.set_output_gain(0, c.given);
		EXPECT_FLOAT_EQ(c.kept, stream.input_gain(0)) << c.given;
		EXPECT_FLOAT_EQ(c.kept, stream.output_gain(0)) << c.given;
	}
	// The stream has one input, numbered 0. Questions about any other get 0, null or -1.
	EXPECT_FLOAT_EQ(0.0f, stream.input_gain(1));
	EXPECT_EQ(nullptr, stream.input_source_device(-1));
	EXPECT_EQ(-1, stream.input_source_outputnum(1));
}

TEST(SoundStream, UpdateMixesSourcesUpToTheCurrentTime)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		tone_device &chip = add_tone(config, "chip", { 2 });
		chip.add_route(0, "speaker", 0.5);
		chip.add_route(1, "speaker", 1.0);
		config.device_add("speaker", SPEAKER, 0);
	});
	m.start();
	sound_stream &stream = speaker_stream(m);
	// At this rate each millisecond is 48 samples, which gives the counts below.
	EXPECT_EQ(48000, stream.sample_rate());

	m.advance(attotime::from_msec(1));
	stream.update();
	// 100 at half gain and 200 at full
	EXPECT_EQ(std::vector<stream_sample_t>(48, 250), since_last_update(stream));

	// the gain applies from the time it is set; what was due before keeps the old one
	m.advance(attotime::from_msec(1));
	// Setting the gain first brings the stream up to the present, so samples 48 to 95 are already
	// mixed with the old gain.
	m.device<speaker_device>("speaker").set_input_gain(0, 2.0f);
	m.advance(attotime::from_msec(1));
	stream.update();
	// 3 ms at 48 samples each.
	EXPECT_EQ(144, stream.output_sampindex());
	std::vector<stream_sample_t> const history = since_last_update(stream);
	// The whole 144 samples are there in spite of the updates in between, because the manager
	// itself has not updated yet. The ranges below rely on this size.
	ASSERT_EQ(history.size(), 144U);
	EXPECT_EQ(std::vector<stream_sample_t>(48, 250), std::vector<stream_sample_t>(history.begin() + 48, history.begin() + 96));
	// 100 at double gain now
	EXPECT_EQ(std::vector<stream_sample_t>(48, 400), std::vector<stream_sample_t>(history.end() - 48, history.end()));

	// a reset brings the streams up to date first
	m.advance(attotime::from_msec(1));
	// No update is asked for after the last step, so the index can reach 192, or 4 ms, only
	// through the reset.
	m.reset();
	EXPECT_EQ(192, stream.output_sampindex());
}

TEST(SoundStream, SampleRateChangesAtTheManagersNextUpdate)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		tone_device &chip = add_tone(config, "chip", { 1 });
		chip.rate = 8000;
		chip.ramp = true;
		chip.add_route(0, "speaker", 1.0);
		config.device_add("speaker", SPEAKER, 0);
	});
	m.start();
	sound_stream &stream = speaker_stream(m);
	// Only notes the new rate. The stream goes on at 48000 until the manager's update, even
	// through the update() call below.
	stream.set_sample_rate(16000);
	EXPECT_EQ(48000, stream.sample_rate());

	m.advance(attotime::from_msec(1));
	stream.update();
	EXPECT_EQ(48000, stream.sample_rate());
	EXPECT_EQ(48, stream.output_sampindex());

	// the manager's update at 20 ms switches it, the indexes scaled to the new rate
	m.advance(attotime::from_msec(19));
	EXPECT_EQ(16000, stream.sample_rate());
	// 20 ms are 960 samples at 48000 and 320 at 16000, so the index still stands for the same
	// moment.
	EXPECT_EQ(320, stream.output_sampindex());

	// each 8 kHz source sample plays twice at 16 kHz, two source samples behind
	m.advance(attotime::from_msec(1));
	// One millisecond past the switch is 16 samples at the new rate, made by this call.
	std::vector<stream_sample_t> const got = since_last_update(stream);
	std::vector<stream_sample_t> expected;
	// At 8 kHz the source had reached sample 160 at 20 ms, and two behind that is 158. Halving i
	// plays each twice, from 158 up to 165.
	for (int i = 0; i < 16; ++i)
		expected.push_back(158 + i / 2);
	EXPECT_EQ(expected, got);

	// loading a state asks the mixer's stream for the machine's rate again
	m.postload();
	// The request waits like any other rate change, so time has to pass the manager's next update.
	m.advance(attotime::from_msec(20));
	EXPECT_EQ(48000, stream.sample_rate());
}

// Two speakers read the same source output at different times, so the source must hold its samples
// until the slower one has taken them. The ramp shows by value which samples arrive.
TEST(SoundStream, SourceKeepsWhatALaggingReaderStillNeeds)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		tone_device &chip = add_tone(config, "chip", { 1 });
		chip.ramp = true;
		chip.add_route(0, "left", 1.0);
		chip.add_route(0, "right", 1.0);
		config.device_add("left", SPEAKER, 0);
		config.device_add("right", SPEAKER, 0);
	});
	m.start();
	int unused;
	sound_stream &left = *m.device<speaker_device>("left").input_to_stream_input(0, unused);
	sound_stream &right = *m.device<speaker_device>("right").input_to_stream_input(0, unused);
	sound_stream &chip = *m.device<tone_device>("chip").streams[0];

	for (int ms = 1; ms <= 3; ++ms)
	{
		m.advance(attotime::from_msec(1));
		// Only the left speaker is moved on, which makes the chip produce 144 samples while the
		// right one has read none.
		left.update();
	}
	EXPECT_EQ(144, chip.output_sampindex());
	right.update();
	std::vector<stream_sample_t> ramp(144);
	for (int i = 0; i < 144; ++i)
		ramp[i] = i;
	// At gain 1.0 the ramp arrives unchanged. The right speaker gets it from sample 0 in one go,
	// the left one has it from three updates.
	EXPECT_EQ(ramp, since_last_update(right));
	EXPECT_EQ(ramp, since_last_update(left));

	// past the manager's update both read on from where it left them
	m.advance(attotime::from_msec(18));
	// The clock stands at 21 ms and the manager updated at 20 ms, so one millisecond is left,
	// starting at sample 20 * 48 = 960.
	std::vector<stream_sample_t> const tail = since_last_update(right);
	ASSERT_EQ(48U, tail.size());
	EXPECT_EQ(960, tail.front());
	EXPECT_EQ(tail, since_last_update(left));
}

TEST(SoundStream, BoundCallbackReplacesTheDeviceUpdate)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		add_tone(config, "chip", { 1 });
	});
	m.start();
	int calls = 0;
	// This stream belongs to the chip but has its own callback, which is called in place of the
	// chip's sound_stream_update. The chip would play a positive level, so -7 shows which one ran.
	sound_stream &stream = *m.machine().sound().stream_alloc(m.device("chip"), 0, 1, 1000,
			stream_update_delegate([&calls] (sound_stream &, stream_sample_t **, stream_sample_t **outputs, int samples)
			{
				++calls;
				std::fill_n(outputs[0], samples, -7);
			}));
	m.advance(attotime::from_msec(5));
	stream.update();
	// The 5 ms at 1000 Hz are made in a single call for five samples.
	EXPECT_EQ(1, calls);
	EXPECT_EQ(std::vector<stream_sample_t>(5, -7), since_last_update(stream));
}

TEST(SoundStream, ZeroRateStreamStaysSilent)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		// Being nonzero, -1 is passed on by device_start as it is and not replaced by the
		// machine's rate.
		add_tone(config, "chip", { 1 }).rate = -1;
	});
	m.start();
	sound_stream &silent = *m.device<tone_device>("chip").streams[0];
	sound_stream &reader = *m.machine().sound().stream_alloc(m.device("chip"), 1, 1, 1000,
			stream_update_delegate([] (sound_stream &, stream_sample_t **inputs, stream_sample_t **outputs, int samples)
			{
				std::copy_n(inputs[0], samples, outputs[0]);
			}));
	// Connecting to a source without a rate is allowed. The reader copies its input straight
	// through, so what the silent stream delivers can be seen in the reader's output.
	reader.set_input(0, &silent);
	m.advance(attotime::from_msec(3));
	reader.update();
	// a synchronous stream without inputs has no rate of its own
	EXPECT_EQ(0, silent.sample_rate());
	EXPECT_EQ(0, silent.output_sampindex());
	// The reader runs on at its own 1000 Hz and finds zeros on its input.
	EXPECT_EQ(std::vector<stream_sample_t>(3, 0), since_last_update(reader));

	// and a reader of rate 0 makes nothing, nor does the silent one get a rate
	reader.set_sample_rate(0);
	// Asked for like any other rate, but still 0 after the manager's update below.
	silent.set_sample_rate(1000);
	m.advance(attotime::from_msec(20));
	EXPECT_EQ(0, reader.sample_rate());
	EXPECT_EQ(0, silent.sample_rate());
	// Taken after the manager's update, when the rate is 0. The index need not be 0 itself; it
	// only must not move from here on, however much time passes.
	s32 const index = reader.output_sampindex();
	m.advance(attotime::from_msec(3));
	reader.update();
	EXPECT_EQ(index, reader.output_sampindex());
	EXPECT_EQ(0, silent.output_sampindex());
}

} // anonymous namespace
