// The sound mix-ins: routes from a device's outputs to other devices' inputs,
// the streams they become at start, and mixers that sum their inputs into a
// few outputs.
#ifndef VEXO_EMU_DISOUND_H
#define VEXO_EMU_DISOUND_H

#include "device.h"
#include "sound/sound.h"

#include "coretypes.h"

#include <string>
#include <vector>

class speaker_device;

// a route's output: every output of the routing device
constexpr u32 ALL_OUTPUTS = 0xffff;
// a route's input: numbered by the target when it starts
constexpr u32 AUTO_ALLOC_INPUT = 0xffff;


class device_sound_interface : public device_interface
{
	friend class sound_stream;

public:
	// One of the device's outputs (or all of them) into an input of the
	// target, resolved from the base device by a relative tag.
	class sound_route
	{
	public:
		sound_route(u32 output, u32 input, u32 mixoutput, float gain, device_t &base, const char *target)
			: m_output(output), m_input(input), m_mixoutput(mixoutput), m_gain(gain), m_base(base), m_target(target)
		{
		}

		u32 m_output;
		u32 m_input;
		u32 m_mixoutput;
		float m_gain;
		device_t &m_base;
		std::string m_target;
	};

	device_sound_interface(const machine_config &mconfig, device_t &device);
	~device_sound_interface() override;

	const std::vector<sound_route> &routes() const { return m_route_list; }

	// Configuration: the tag is relative to the device being configured, or
	// to the base given.
	device_sound_interface &add_route(u32 output, const char *target, double gain, u32 input = AUTO_ALLOC_INPUT, u32 mixoutput = 0);
	device_sound_interface &add_route(u32 output, device_t &base, const char *target, double gain, u32 input = AUTO_ALLOC_INPUT, u32 mixoutput = 0);
	device_sound_interface &add_route(u32 output, device_sound_interface &target, double gain, u32 input = AUTO_ALLOC_INPUT, u32 mixoutput = 0);
	device_sound_interface &add_route(u32 output, speaker_device &target, double gain, u32 input = AUTO_ALLOC_INPUT, u32 mixoutput = 0);
	// drops every route so far, for a configuration that reroutes a device it inherited
	device_sound_interface &reset_routes() { m_route_list.clear(); return *this; }

	// a stream whose updates call sound_stream_update
	sound_stream *stream_alloc(int inputs, int outputs, int sample_rate);

	// Inputs and outputs are numbered across all the device's streams, in the
	// sound manager's allocation order.
	int inputs() const;
	int outputs() const;
	sound_stream *input_to_stream_input(int inputnum, int &stream_inputnum) const;
	sound_stream *output_to_stream_output(int outputnum, int &stream_outputnum) const;
	float input_gain(int inputnum) const;
	float output_gain(int outputnum) const;
	void set_input_gain(int inputnum, float gain);
	// ALL_OUTPUTS sets every output of every stream
	void set_output_gain(int outputnum, float gain);
	// the first input fed from that output of a stream of the source, or -1
	int inputnum_from_device(device_t &source, int outputnum = 0) const;

	virtual bool issound() { return true; }

protected:
	void interface_validity_check(validity_checker &valid) const override;
	void interface_pre_start() override;
	void interface_post_start() override;
	void interface_pre_reset() override;

	virtual void sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples) = 0;

	// the route's target, or null when the tag names no device
	static device_t *route_target(const sound_route &route);
	// every sound device of the machine, parents before children
	device_interface_iterator<device_sound_interface> sound_devices() const;

	std::vector<sound_route> m_route_list;
	s32 m_auto_allocated_inputs = 0;
};


class device_mixer_interface : public device_sound_interface
{
public:
	device_mixer_interface(const machine_config &mconfig, device_t &device, int outputs = 1);
	~device_mixer_interface() override;

protected:
	void interface_pre_start() override;
	void interface_post_load() override;

	// each output the plain sum of the inputs mapped to it
	void sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples) override;

	u8 m_outputs;
	std::vector<u8> m_outputmap;
	sound_stream *m_mixer_stream = nullptr;
};

#endif // VEXO_EMU_DISOUND_H
