// The sound mix-ins: routes, input numbering, connections and mixing.
#include "disound.h"

#include "emucore.h"
#include "machine/machine.h"
#include "mconfig.h"
#include "sound/speaker.h"

#include "osdcore.h"

#include <algorithm>

//**************************************************************************
//  SOUND INTERFACE
//**************************************************************************

device_sound_interface::device_sound_interface(const machine_config &mconfig, device_t &device)
	: device_interface(device, "sound")
{
	(void)mconfig;
}

device_sound_interface::~device_sound_interface() = default;

device_sound_interface &device_sound_interface::add_route(u32 output, const char *target, double gain, u32 input, u32 mixoutput)
{
	// outside a configuration function the tag is relative to this device
	device_t *const current = device().mconfig().current_device();
	// Within a configuration function the tag is resolved from the device being configured, so a
	// card or driver can name its own subdevices.
	return add_route(output, current ? *current : device(), target, gain, input, mixoutput);
}

device_sound_interface &device_sound_interface::add_route(u32 output, device_t &base, const char *target, double gain, u32 input, u32 mixoutput)
{
	if (!target)
		throw emu_fatalerror("Sound route from '%s' names no target\n", device().tag());
	// Only the base and the tag are stored; route_target resolves them on use, so the target need
	// not exist yet. Input and mixoutput go ahead of the gain here, unlike in the parameter list.
	m_route_list.emplace_back(output, input, mixoutput, float(gain), base, target);
	return *this;
}

device_sound_interface &device_sound_interface::add_route(u32 output, device_sound_interface &target, double gain, u32 input, u32 mixoutput)
{
	// The target itself becomes the base, so no tag search depends on where either device sits in
	// the tree.
	return add_route(output, target.device(), DEVICE_SELF, gain, input, mixoutput);
}

device_sound_interface &device_sound_interface::add_route(u32 output, speaker_device &target, double gain, u32 input, u32 mixoutput)
{
	return add_route(output, static_cast<device_t &>(target), DEVICE_SELF, gain, input, mixoutput);
}

sound_stream *device_sound_interface::stream_alloc(int inputs, int outputs, int sample_rate)
{
	return device().machine().sound().stream_alloc(device(), inputs, outputs, sample_rate);
}

// Sums over the streams this device owns, so it is 0 until they are allocated. That is why
// interface_pre_start waits for its sources before it counts their outputs.
int device_sound_interface::inputs() const
{
	int result = 0;
	for (const auto &stream : device().machine().sound().streams())
		if (&stream->device() == &device())
			result += stream->input_count();
	return result;
}

int device_sound_interface::outputs() const
{
	int result = 0;
	for (const auto &stream : device().machine().sound().streams())
		if (&stream->device() == &device())
			result += stream->output_count();
	return result;
}

// Maps a device-wide input number to a stream and the input within it, counting through the
// device's streams in list order. With streams of 2 and 3 inputs, number 3 becomes input 1 of the
// second stream. The out parameter is written only on success, so callers check the pointer first.
sound_stream *device_sound_interface::input_to_stream_input(int inputnum, int &stream_inputnum) const
{
	if (inputnum < 0)
		return nullptr;
	for (const auto &stream : device().machine().sound().streams())
	{
		if (&stream->device() != &device())
			continue;
		if (inputnum < stream->input_count())
		{
			stream_inputnum = inputnum;
			return stream.get();
		}
		inputnum -= stream->input_count();
	}
	return nullptr;
}

sound_stream *device_sound_interface::output_to_stream_output(int outputnum, int &stream_outputnum) const
{
	if (outputnum < 0)
		return nullptr;
	for (const auto &stream : device().machine().sound().streams())
	{
		if (&stream->device() != &device())
			continue;
		if (outputnum < stream->output_count())
		{
			stream_outputnum = outputnum;
			return stream.get();
		}
		outputnum -= stream->output_count();
	}
	return nullptr;
}

// A number that matches no stream reads as gain 0; the setters ignore such a number.
float device_sound_interface::input_gain(int inputnum) const
{
	int stream_inputnum;
	sound_stream *const stream = input_to_stream_input(inputnum, stream_inputnum);
	return stream ? stream->input_gain(stream_inputnum) : 0.0f;
}

float device_sound_interface::output_gain(int outputnum) const
{
	int stream_outputnum;
	sound_stream *const stream = output_to_stream_output(outputnum, stream_outputnum);
	return stream ? stream->output_gain(stream_outputnum) : 0.0f;
}

void device_sound_interface::set_input_gain(int inputnum, float gain)
{
	int stream_inputnum;
	sound_stream *const stream = input_to_stream_input(inputnum, stream_inputnum);
	if (stream)
		stream->set_input_gain(stream_inputnum, gain);
}

void device_sound_interface::set_output_gain(int outputnum, float gain)
{
	// ALL_OUTPUTS is a marker rather than an output number, so it is handled before the numeric
	// lookup.
	if (outputnum == int(ALL_OUTPUTS))
	{
		for (const auto &stream : device().machine().sound().streams())
			if (&stream->device() == &device())
				for (int i = 0; i < stream->output_count(); ++i)
					stream->set_output_gain(i, gain);
		return;
	}

	int stream_outputnum;
	sound_stream *const stream = output_to_stream_output(outputnum, stream_outputnum);
	if (stream)
		stream->set_output_gain(stream_outputnum, gain);
}

int device_sound_interface::inputnum_from_device(device_t &source, int outputnum) const
{
	int overall = 0;
	for (const auto &stream : device().machine().sound().streams())
	{
		if (&stream->device() != &device())
			continue;
		// The overall number also advances over inputs that do not match, which keeps it in the
		// numbering of input_to_stream_input. The first match wins if the source feeds several
		// inputs.
		for (int i = 0; i < stream->input_count(); ++i, ++overall)
			if ((stream->input_source_device(i) == &source) && (stream->input_source_outputnum(i) == outputnum))
				return overall;
	}
	return -1;
}

// An empty tag means the base itself; a tag that names no device gives null.
device_t *device_sound_interface::route_target(const sound_route &route)
{
	if (route.m_target.empty())
		return &route.m_base;
	return route.m_base.subdevice(route.m_target.c_str());
}

// Routes are stored at their source, so a target has to search the whole device tree to find those
// that lead to it.
device_interface_iterator<device_sound_interface> device_sound_interface::sound_devices() const
{
	return device_interface_iterator<device_sound_interface>(device().machine().root_device());
}

void device_sound_interface::interface_validity_check(validity_checker &valid) const
{
	(void)valid;
	for (const sound_route &route : m_route_list)
	{
		device_t *const target = route_target(route);
		if (!target)
		{
			osd_printf_error("Attempting to route sound to non-existent device '%s'\n", route.m_base.subtag(route.m_target));
			continue;
		}
		// A speaker is accepted as a target by its type, before the test for the sound interface.
		if (target->type() == SPEAKER)
			continue;
		device_sound_interface *sound;
		if (!target->interface(sound))
			osd_printf_error("Attempting to route sound to a non-sound device '%s' (%s)\n", target->tag(), target->name());
	}
}

// Numbers the automatically allocated inputs of this device. The missing dependency is thrown
// before any route is changed, so a later attempt at starting begins from untouched input numbers.
void device_sound_interface::interface_pre_start()
{
	// every source starts first, so that its streams exist
	for (device_sound_interface &sound : sound_devices())
		for (const sound_route &route : sound.m_route_list)
			if ((route_target(route) == &device()) && !sound.device().started())
				throw device_missing_dependencies();

	m_auto_allocated_inputs = 0;
	for (device_sound_interface &sound : sound_devices())
	{
		for (sound_route &route : sound.m_route_list)
		{
			if ((route_target(route) != &device()) || (route.m_input != AUTO_ALLOC_INPUT))
				continue;
			// The number is written into the source's own route, where interface_post_start and
			// the mixer read it. A route of all outputs from a stereo source takes inputs 0 and 1,
			// and the next single route takes 2. Routes with an explicit input are not counted.
			route.m_input = u32(m_auto_allocated_inputs);
			m_auto_allocated_inputs += (route.m_output == ALL_OUTPUTS) ? sound.outputs() : 1;
		}
	}
}

// Connects the routes once this device has its own streams, which the input lookup below needs.
void device_sound_interface::interface_post_start()
{
	for (device_sound_interface &sound : sound_devices())
	{
		for (const sound_route &route : sound.m_route_list)
		{
			if (route_target(route) != &device())
				continue;

			int const count = sound.outputs();
			// Each connected output takes the next input: all outputs of a stereo source routed to
			// input 4 land on 4 and 5. A single output uses the route's input alone.
			int inputnum = int(route.m_input);
			for (int outputnum = 0; outputnum < count; ++outputnum)
			{
				if ((route.m_output != ALL_OUTPUTS) && (route.m_output != u32(outputnum)))
					continue;

				int stream_outputnum;
				sound_stream *const source = sound.output_to_stream_output(outputnum, stream_outputnum);
				if (!source)
					throw emu_fatalerror("Sound device '%s' specifies route for nonexistent output #%d\n", sound.device().tag(), outputnum);

				int stream_inputnum;
				sound_stream *const target = input_to_stream_input(inputnum, stream_inputnum);
				// An input beyond those of the device's streams stops the machine here.
				if (!target)
					throw emu_fatalerror("Sound device '%s' targeted output #%d to nonexistent device '%s' input %d\n", sound.device().tag(), outputnum, device().tag(), inputnum);

				target->set_input(stream_inputnum, source, stream_outputnum, route.m_gain);
				++inputnum;
			}
		}
	}
}

// Brings the streams up to date before the reset, so that sound from before it is generated from
// the old state.
void device_sound_interface::interface_pre_reset()
{
	for (const auto &stream : device().machine().sound().streams())
		if (&stream->device() == &device())
			stream->update();
}


//**************************************************************************
//  MIXER INTERFACE
//**************************************************************************

device_mixer_interface::device_mixer_interface(const machine_config &mconfig, device_t &device, int outputs)
	: device_sound_interface(mconfig, device)
	, m_outputs(u8(outputs))
{
}

device_mixer_interface::~device_mixer_interface() = default;

// Builds the map from mixer input to mixer output and allocates the stream. The base call has to
// come first, as it resolves the input numbers that index the map. The stream must exist by
// interface_post_start, which connects the sources to it.
void device_mixer_interface::interface_pre_start()
{
	device_sound_interface::interface_pre_start();

	// Without automatic inputs no stream is made, which is why interface_post_load tests the
	// pointer.
	if (!m_auto_allocated_inputs)
	{
		device().logerror("Warning: mixer \"%s\" has no inputs\n", device().tag());
		return;
	}

	m_outputmap.resize(std::size_t(m_auto_allocated_inputs));
	for (device_sound_interface &sound : sound_devices())
	{
		for (const sound_route &route : sound.routes())
		{
			// The map covers only the automatically allocated inputs; an explicit route beyond
			// them is left to the lookup in interface_post_start.
			if ((route_target(route) != &device()) || (route.m_input >= u32(m_auto_allocated_inputs)))
				continue;

			// the update adds each input into the output its entry names
			if (route.m_mixoutput >= m_outputs)
				throw emu_fatalerror("Mixer '%s' has no output #%u (%d outputs) for a route from '%s'\n", device().tag(), route.m_mixoutput, int(m_outputs), sound.device().tag());

			// Narrowed only after the range check, so a large number cannot turn into a valid
			// output by losing its upper bits.
			u8 const mixoutput = u8(route.m_mixoutput);
			if (route.m_output != ALL_OUTPUTS)
			{
				m_outputmap[route.m_input] = mixoutput;
				continue;
			}
			std::size_t const first = route.m_input;
			// An explicit input can start a range that runs past the map: first 2 with two outputs
			// and a map of 3 gives min(4, 3) = 3. A negative output count is raised to 0 before
			// the cast, which would make it huge.
			std::size_t const last = std::min(first + std::size_t(std::max(sound.outputs(), 0)), m_outputmap.size());
			std::fill(m_outputmap.begin() + first, m_outputmap.begin() + last, mixoutput);
		}
	}

	m_mixer_stream = device().machine().sound().output_stream_alloc(device(), m_auto_allocated_inputs, m_outputs);
}

void device_mixer_interface::interface_post_load()
{
	// The machine's sample rate is applied again after a load.
	if (m_mixer_stream)
		m_mixer_stream->set_sample_rate(device().machine().sample_rate());
	device_sound_interface::interface_post_load();
}

void device_mixer_interface::sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples)
{
	(void)stream;
	if (samples <= 0)
		return;

	// Cleared first because the inputs are added in; an output without inputs is silent.
	for (int output = 0; output < m_outputs; ++output)
		std::fill_n(outputs[output], samples, 0);

	// One input at a time over all samples: each output sample still takes
	// its inputs in input order. The sums wrap like two's complement adds.
	for (std::size_t input = 0; input < m_outputmap.size(); ++input)
	{
		// The index is below m_outputs because interface_pre_start rejects any other route.
		// Several inputs may share one output.
		stream_sample_t *const dest = outputs[m_outputmap[input]];
		const stream_sample_t *const src = inputs[input];
		for (int sample = 0; sample < samples; ++sample)
			dest[sample] = stream_sample_t(u32(dest[sample]) + u32(src[sample]));
	}
}
