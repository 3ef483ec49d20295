// The Yamaha YMZ280B PCMD8 sample player.
#include "ymz280b.h"

#include "machine/schedule.h"

#include <algorithm>

// Turns register writes into voice state and renders the voices on demand into a stereo stream.
// The host latches a register number, then writes data to one voice or to the chip-wide controls;
// the stream is brought up to date first, so a change starts at the sample where it was made. For
// each voice, rendering has a decoder supply the source samples the output span needs and
// interpolates between them. A voice that reaches its stop address arms a zero-delay timer, whose
// callback sets the status bit and works the interrupt line.
DEFINE_DEVICE_TYPE(YMZ280B, ymz280b_device, "ymz280b", "Yamaha YMZ280B PCMD8")

// step scale x 256, by the low three bits of the nibble
const s32 ymz280b_device::index_scale[8] = { 230, 230, 230, 230, 307, 409, 512, 614 };
// Filled by device_start: the odd multiples 1 to 15 for nibbles 0 to 7 and their negatives for 8
// to 15, in eighths of the current step.
s32 ymz280b_device::diff_lookup[16];

namespace {

constexpr s32 STEP_MIN = 127;
constexpr s32 STEP_MAX = 24576;
constexpr u32 EXT_ADDRESS_MASK = 0xffffff;

// one step of the fade a voice's end leaves in its last chunk
inline s16 fade(s32 t)
{
	// Works on the magnitude, so both signs round toward zero: 16 gives 15 and -1 gives 0.
	// Shifting the negative product itself would stick at -1, and the voice would never go idle.
	return s16((t >= 0) ? ((t * 15) >> 4) : -((-t * 15) >> 4));
}

} // anonymous namespace

ymz280b_device::ymz280b_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, YMZ280B, tag, owner, clock)
	, device_sound_interface(mconfig, *this)
	, device_rom_interface(mconfig, *this, 24)
	, m_current_register(0)
	, m_status_register(0)
	, m_irq_state(0)
	, m_irq_mask(0)
	, m_irq_enable(0)
	, m_keyon_enable(0)
	, m_ext_mem_enable(0)
	, m_ext_readlatch(0)
	, m_ext_mem_address_hi(0)
	, m_ext_mem_address_mid(0)
	, m_ext_mem_address(0)
	, irq_callback(*this)
	, master_clock(0)
	, stream(nullptr)
{
}

void ymz280b_device::device_start()
{
	for (int nib = 0; nib < 16; ++nib)
		diff_lookup[nib] = ((nib & 7) * 2 + 1) * ((nib & 8) ? -1 : 1);

	// A 16,934,400 Hz clock gives 44,100 here and an 88,200 Hz output stream.
	master_clock = double(clock()) / 384.0;
	irq_callback.resolve();
	for (int j = 0; j < VOICES; ++j)
	{
		m_voice[j].voice_timer = timer_alloc(u32(j));
		update_step(m_voice[j]);
	}
	stream = stream_alloc(0, 2, int(master_clock * 2.0));
	scratch = std::make_unique<s16[]>(MAX_SAMPLE_CHUNK);

	save_item(m_current_register, "m_current_register");
	save_item(m_status_register, "m_status_register");
	save_item(m_irq_state, "m_irq_state").range(0, 1);
	save_item(m_irq_mask, "m_irq_mask");
	save_item(m_irq_enable, "m_irq_enable");
	save_item(m_keyon_enable, "m_keyon_enable");
	save_item(m_ext_mem_enable, "m_ext_mem_enable");
	save_item(m_ext_mem_address, "m_ext_mem_address").range(0, EXT_ADDRESS_MASK);
	save_item(m_ext_readlatch, "m_ext_readlatch");
	save_item(m_ext_mem_address_hi, "m_ext_mem_address_hi").range(0, 0xff0000);
	save_item(m_ext_mem_address_mid, "m_ext_mem_address_mid").range(0, 0xff00);
	// the ranges keep a loaded state's arithmetic inside its integers
	for (int j = 0; j < VOICES; ++j)
	{
		YMZ280BVoice &voice = m_voice[j];
		save_item(voice.playing, "m_voice[j].playing", j).range(0, 1);
		save_item(voice.ended, "m_voice[j].ended", j);
		save_item(voice.keyon, "m_voice[j].keyon", j).range(0, 1);
		save_item(voice.looping, "m_voice[j].looping", j).range(0, 1);
		save_item(voice.mode, "m_voice[j].mode", j).range(0, 3);
		save_item(voice.fnum, "m_voice[j].fnum", j).range(0, 0x1ff);
		save_item(voice.level, "m_voice[j].level", j);
		save_item(voice.pan, "m_voice[j].pan", j).range(0, 15);
		save_item(voice.start, "m_voice[j].start", j);
		save_item(voice.stop, "m_voice[j].stop", j);
		save_item(voice.loop_start, "m_voice[j].loop_start", j);
		save_item(voice.loop_end, "m_voice[j].loop_end", j);
		save_item(voice.position, "m_voice[j].position", j);
		save_item(voice.signal, "m_voice[j].signal", j).range(-32768, 32767);
		save_item(voice.step, "m_voice[j].step", j).range(0, STEP_MAX);
		save_item(voice.loop_signal, "m_voice[j].loop_signal", j).range(-32768, 32767);
		save_item(voice.loop_step, "m_voice[j].loop_step", j).range(0, STEP_MAX);
		save_item(voice.loop_count, "m_voice[j].loop_count", j);
		save_item(voice.output_left, "m_voice[j].output_left", j).range(0, 255);
		save_item(voice.output_right, "m_voice[j].output_right", j).range(0, 255);
		save_item(voice.output_pos, "m_voice[j].output_pos", j).range(0, FRAC_ONE);
		save_item(voice.last_sample, "m_voice[j].last_sample", j);
		save_item(voice.curr_sample, "m_voice[j].curr_sample", j);
		save_item(voice.irq_schedule, "m_voice[j].irq_schedule", j).range(0, 1);
	}
}

void ymz280b_device::device_reset()
{
	// 0xFF first: the enables drop before the voices are written
	for (int reg = 0xff; reg >= 0; --reg)
	{
		// The zero to 0xFF also closes the external memory, so the later zero to 0x87 stores
		// nothing there.
		m_current_register = u8(reg);
		write_to_register(0);
	}
	m_current_register = 0;
	m_status_register = 0;
	m_ext_mem_address = 0;
	for (YMZ280BVoice &voice : m_voice)
	{
		voice.curr_sample = 0;
		voice.last_sample = 0;
		voice.output_pos = FRAC_ONE;
		voice.playing = 0;
	}
}

void ymz280b_device::device_post_load()
{
	for (YMZ280BVoice &voice : m_voice)
	{
		// pos_step is not a saved item; it follows from mode and fnum.
		update_step(voice);
		// An end still waiting for its timer when the state was saved is delivered by arming the
		// timer again.
		if (voice.irq_schedule)
			voice.voice_timer->adjust(attotime::zero);
	}
}

void ymz280b_device::device_clock_changed()
{
	// The voices' pos_step values are ratios to the output rate, so a new clock changes only the
	// stream's rate.
	master_clock = double(clock()) / 384.0;
	if (stream)
		stream->set_sample_rate(int(master_clock * 2.0));
}

void ymz280b_device::rom_bank_updated()
{
	if (stream)
		stream->update();
}

void ymz280b_device::device_timer(emu_timer &timer, u32 id, int param, void *ptr)
{
	(void)timer;
	(void)param;
	(void)ptr;
	if (id >= u32(VOICES))
		fatalerror("Unknown id in ymz280b_device::device_timer");
	update_irq_state_timer_common(int(id));
}


//**************************************************************************
//  VOICE PARAMETERS AND INTERRUPTS
//**************************************************************************

void ymz280b_device::update_step(YMZ280BVoice &voice)
{
	// ADPCM uses eight bits of fnum, the PCM modes nine. 0xFF in ADPCM gives 256 * 32 = 8192, one
	// source sample per two outputs; 0x1FF in PCM gives 16384, one per output and the highest
	// pitch.
	int const f = (voice.mode == 1) ? (voice.fnum & 0xff) : (voice.fnum & 0x1ff);
	// in effect (f + 1) * 32, whatever the clock
	double const frequency = double(f + 1) * master_clock * (1.0 / 256.0) * 16384.0;
	voice.pos_step = (master_clock > 0) ? s32(frequency / (master_clock + master_clock)) : (f + 1) * 32;
}

// A pan below 8 lowers the right side in sevenths, one above 8 the left. At level 255, pan 4 gives
// right 255 * 3 / 7 = 109 and pan 12 gives left 109. Pan 0 has its own case because the formula
// would go negative there.
void ymz280b_device::update_volumes(YMZ280BVoice &voice)
{
	s32 const level = voice.level;
	if (voice.pan == 8)
	{
		voice.output_left = level;
		voice.output_right = level;
	}
	else if (voice.pan < 8)
	{
		voice.output_left = level;
		voice.output_right = (voice.pan == 0) ? 0 : level * (voice.pan - 1) / 7;
	}
	else
	{
		voice.output_left = level * (15 - voice.pan) / 7;
		voice.output_right = level;
	}
}

// Calls back only when the line changes, so it may follow any change to the status, mask or
// enable.
void ymz280b_device::update_irq_state()
{
	u8 const bits = m_irq_enable ? u8(m_status_register & m_irq_mask) : 0;
	u8 state;
	if (bits && !m_irq_state)
		state = 1;
	else if (!bits && m_irq_state)
		state = 0;
	else
		return;

	m_irq_state = state;
	if (irq_callback.isnull())
		logerror("YMZ280B: IRQ generated, but no callback specified!\n");
	else
		irq_callback(state);
}

void ymz280b_device::update_irq_state_timer_common(int voicenum)
{
	YMZ280BVoice &voice = m_voice[voicenum];
	// A key off or a new key on clears irq_schedule, and a timer still pending from the old note
	// then does nothing.
	if (!voice.irq_schedule)
		return;
	voice.playing = 0;
	m_status_register |= u8(1 << voicenum);
	update_irq_state();
	voice.irq_schedule = 0;
}

u8 ymz280b_device::compute_status()
{
	stream->update();
	u8 const result = m_status_register;
	// Reading clears all the status bits, so the update that follows also drops the line.
	m_status_register = 0;
	update_irq_state();
	return result;
}


//**************************************************************************
//  HOST INTERFACE
//**************************************************************************

u8 ymz280b_device::read(offs_t offset)
{
	if (offset & 1)
		return compute_status();
	if (!m_ext_mem_enable)
		return 0xff;
	// The host gets the latch, which is then refilled from the current address before that
	// advances. After 0x86 sets address 0x100 with memory enabled, reads return the bytes at
	// 0x100, 0x100 and 0x101.
	u8 const result = m_ext_readlatch;
	m_ext_readlatch = read_byte(m_ext_mem_address);
	m_ext_mem_address = (m_ext_mem_address + 1) & EXT_ADDRESS_MASK;
	return result;
}

void ymz280b_device::write(offs_t offset, u8 data)
{
	if (!(offset & 1))
	{
		m_current_register = data;
		return;
	}
	stream->update();
	write_to_register(data);
}

void ymz280b_device::write_to_register(u8 data)
{
	u8 const reg = m_current_register;
	if (reg < 0x80)
	{
		// Bits 2 to 4 select the voice and the others the function: register 0x2D is voice 3,
		// function 0x21, the top byte of loop_start.
		write_voice_register(m_voice[(reg >> 2) & 7], reg & 0xe3, data);
		return;
	}

	switch (reg)
	{
	case 0x80: case 0x81: case 0x82:
		logerror("YMZ280B: DSP register write %02X = %02X\n", reg, data);
		break;

	case 0x84:
		m_ext_mem_address_hi = u32(data) << 16;
		break;

	case 0x85:
		m_ext_mem_address_mid = u32(data) << 8;
		break;

	case 0x86:
		m_ext_mem_address = m_ext_mem_address_hi | m_ext_mem_address_mid | data;
		if (m_ext_mem_enable)
			m_ext_readlatch = read_byte(m_ext_mem_address);
		break;

	case 0x87:
		if (m_ext_mem_enable)
		{
			space(0).write_byte(m_ext_mem_address, data);
			m_ext_mem_address = (m_ext_mem_address + 1) & EXT_ADDRESS_MASK;
		}
		break;

	case 0xfe:
		m_irq_mask = data;
		update_irq_state();
		break;

	case 0xff:
		m_irq_enable = (data >> 4) & 1;
		m_ext_mem_enable = (data >> 6) & 1;
		update_irq_state();
		write_keyon_enable(data);
		break;

	default:
		// Zeros pass silently because device_reset writes one to every register.
		if (data)
			logerror("YMZ280B: unknown register write %02X = %02X\n", reg, data);
		break;
	}
}

// Register-set addresses have bit 0 clear: they name the high nibble of a byte.
void ymz280b_device::write_voice_register(YMZ280BVoice &voice, int function, u8 data)
{
	// Each mask keeps the other two bytes of a 24-bit byte address held one bit up. Bytes 0x12,
	// 0x34 and 0x56 make 0x123456, held as nibble address 0x2468AC.
	static constexpr u32 HIGH_KEEP = 0x001fffe;
	static constexpr u32 MID_KEEP = 0x1fe01fe;
	static constexpr u32 LOW_KEEP = 0x1fffe00;
	u32 *const addresses[4] = { &voice.start, &voice.loop_start, &voice.loop_end, &voice.stop };
	u32 &address = *addresses[function & 3];

	switch (function & 0xe0)
	{
	case 0x00:
		switch (function)
		{
		case 0x00:
			voice.fnum = u16((voice.fnum & 0x100) | data);
			update_step(voice);
			break;
		case 0x01:
			write_control(voice, data);
			break;
		case 0x02:
			voice.level = data;
			update_volumes(voice);
			break;
		default:
			voice.pan = data & 0x0f;
			update_volumes(voice);
			break;
		}
		break;

	case 0x20:
		address = (address & HIGH_KEEP) | (u32(data) << 17);
		break;

	case 0x40:
		address = (address & MID_KEEP) | (u32(data) << 9);
		break;

	default:
		address = (address & LOW_KEEP) | (u32(data) << 1);
		break;
	}
}

void ymz280b_device::write_control(YMZ280BVoice &voice, u8 data)
{
	voice.fnum = u16((voice.fnum & 0xff) | ((data & 0x01) << 8));
	voice.looping = (data >> 4) & 1;
	u8 const mode = (data >> 5) & 3;
	// mode 0 keeps the mode and reads as a key off
	u8 keyon = (data >> 7) & 1;
	if (mode == 0)
		keyon = 0;
	else
		voice.mode = mode;

	// Only a rising key bit starts a note, and only while key ons are enabled. One that rises
	// while they are disabled is still kept in keyon, where write_keyon_enable finds it if the
	// voice loops.
	if (!voice.keyon && keyon && m_keyon_enable)
	{
		voice.playing = 1;
		voice.position = voice.start;
		// The loop state needs these values too: generate_adpcm tests for loop_start only after
		// advancing, so a loop back to the very start is never captured and uses what is set here.
		voice.signal = voice.loop_signal = 0;
		voice.step = voice.loop_step = STEP_MIN;
		voice.loop_count = 0;
		voice.irq_schedule = 0;
	}
	else if (voice.keyon && !keyon)
	{
		// The two held samples stay, so update_voice glides from them to zero.
		voice.playing = 0;
		voice.irq_schedule = 0;
	}
	voice.keyon = keyon;
	update_step(voice);
}

void ymz280b_device::write_keyon_enable(u8 data)
{
	u8 const enable = (data >> 7) & 1;
	// The keyon bits survive a disable, which is how the enabling edge knows the voices to resume;
	// a one-shot voice stays silent until keyed again.
	if (m_keyon_enable && !enable)
	{
		for (YMZ280BVoice &voice : m_voice)
		{
			voice.playing = 0;
			voice.irq_schedule = 0;
		}
	}
	else if (!m_keyon_enable && enable)
	{
		// looping voices resume where they stand
		for (YMZ280BVoice &voice : m_voice)
			if (voice.keyon && voice.looping)
				voice.playing = 1;
	}
	m_keyon_enable = enable;
}


//**************************************************************************
//  SAMPLE GENERATION
//**************************************************************************

// each returns the number of requested samples it could not produce
int ymz280b_device::generate_adpcm(YMZ280BVoice &voice, s16 *buffer, int samples)
{
	u32 position = voice.position;
	s32 signal = voice.signal;
	s32 step = voice.step;
	// both nibbles of a byte come from one read
	u32 byte_address = position >> 1;
	u8 byte = read_byte(byte_address);
	while (samples > 0)
	{
		int const nibble = (position & 1) ? (byte & 0x0f) : (byte >> 4);

		// From signal 0 and step 127, nibble 7 adds 127 * 15 / 8 = 238 and raises the step to (127
		// * 614) >> 8 = 304. Nibble 0 adds 15 and would cut the step to 114, so STEP_MIN holds it
		// at 127.
		signal = std::clamp(signal + step * diff_lookup[nibble] / 8, -32768, 32767);
		step = std::clamp((step * index_scale[nibble & 7]) >> 8, STEP_MIN, STEP_MAX);
		*buffer++ = s16(signal);
		--samples;
		++position;

		if (voice.looping)
		{
			// ADPCM can only be decoded from the state that belongs to a position, so that state
			// is captured on the first pass and restored at each jump. Without it each pass would
			// start from the state at the loop's end and drift.
			if (position == voice.loop_start && voice.loop_count == 0)
			{
				voice.loop_signal = signal;
				voice.loop_step = step;
			}
			if (position >= voice.loop_end && voice.keyon)
			{
				position = voice.loop_start;
				signal = voice.loop_signal;
				step = voice.loop_step;
				++voice.loop_count;
			}
		}
		if (position >= voice.stop)
		{
			// The flag is needed besides the return value, which is 0 when the last requested
			// sample is the one that reaches stop.
			voice.ended = true;
			break;
		}
		if ((position >> 1) != byte_address)
		{
			byte_address = position >> 1;
			byte = read_byte(byte_address);
		}
	}
	voice.position = position;
	voice.signal = signal;
	voice.step = step;
	return samples;
}

// PCM8 is signed and shifted up; in PCM16 the byte at the higher address is the high byte
template <bool Wide>
int ymz280b_device::generate_pcm(YMZ280BVoice &voice, s16 *buffer, int samples)
{
	u32 position = voice.position;
	bool const loops = voice.looping && voice.keyon;
	while (samples > 0)
	{
		offs_t const address = position >> 1;
		if constexpr (Wide)
			*buffer++ = s16(u16((read_byte(address + 1) << 8) | read_byte(address)));
		else
			*buffer++ = s16(u16(read_byte(address)) << 8);
		--samples;
		// Positions count nibbles, four to a 16-bit sample and two to an 8-bit one.
		position += Wide ? 4 : 2;
		if (loops && position >= voice.loop_end)
			position = voice.loop_start;
		if (position >= voice.stop)
		{
			voice.ended = true;
			break;
		}
	}
	voice.position = position;
	return samples;
}

int ymz280b_device::generate_pcm8(YMZ280BVoice &voice, s16 *buffer, int samples)
{
	return generate_pcm<false>(voice, buffer, samples);
}

int ymz280b_device::generate_pcm16(YMZ280BVoice &voice, s16 *buffer, int samples)
{
	return generate_pcm<true>(voice, buffer, samples);
}

void ymz280b_device::sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples)
{
	(void)stream;
	(void)inputs;
	stream_sample_t *const left = outputs[0];
	stream_sample_t *const right = outputs[1];
	samples = std::max(samples, 0);
	std::fill_n(left, samples, 0);
	std::fill_n(right, samples, 0);

	for (YMZ280BVoice &voice : m_voice)
		update_voice(voice, left, right, samples);

	// Removes the scale of the 8-bit volumes: one voice at 32767 and level 255 gives 32639. Eight
	// full voices sum to about 67 million before this, well inside 32 bits.
	for (int i = 0; i < samples; ++i)
	{
		left[i] /= 256;
		right[i] /= 256;
	}
}

void ymz280b_device::update_voice(YMZ280BVoice &voice, s32 *left, s32 *right, int samples)
{
	s32 prev = voice.last_sample;
	s32 curr = voice.curr_sample;
	if (!voice.playing && prev == 0 && curr == 0)
	{
		// Marks the held pair as used up, so the next key on fetches a sample at once.
		voice.output_pos = FRAC_ONE;
		return;
	}

	s32 const vol_left = voice.output_left;
	s32 const vol_right = voice.output_right;
	s32 const pos_step = voice.pos_step;
	s32 output_pos = voice.output_pos;
	int remaining = samples;

	// what is left between the two held samples
	while (remaining > 0 && output_pos < FRAC_ONE)
	{
		s32 const s = (prev * (FRAC_ONE - output_pos) + curr * output_pos) >> FRAC_BITS;
		*left++ += s * vol_left;
		*right++ += s * vol_right;
		output_pos += pos_step;
		--remaining;
	}
	if (output_pos < FRAC_ONE)
	{
		voice.output_pos = output_pos;
		return;
	}
	output_pos -= FRAC_ONE;

	// Counts the samples the last loop steps through plus the one loaded before it. From
	// output_pos 0, 100 outputs at pos_step 8192 need (819200 + 16384) >> 14 = 51. Adding FRAC_ONE
	// keeps the count at 1 or more, which the buffer accesses below rely on.
	u64 const needed = (u64(output_pos) + u64(remaining) * u64(pos_step) + u64(FRAC_ONE)) >> FRAC_BITS;
	int const count = int(std::min<u64>(needed, MAX_SAMPLE_CHUNK));
	s16 *const buffer = scratch.get();
	int left_over;
	// playing lands in bit 7, so a stopped voice matches no decoder, whatever its mode, and gets
	// silence.
	switch ((voice.playing << 7) | voice.mode)
	{
	case 0x81: left_over = generate_adpcm(voice, buffer, count); break;
	case 0x82: left_over = generate_pcm8(voice, buffer, count); break;
	case 0x83: left_over = generate_pcm16(voice, buffer, count); break;
	default:
		std::fill_n(buffer, count, s16(0));
		left_over = 0;
		break;
	}

	if (left_over > 0 || voice.ended)
	{
		voice.ended = false;
		// base counts the decoded samples; the rest of the chunk decays from the last of them,
		// 16000 to 15000 and so on, which avoids a sudden step.
		int const base = count - left_over;
		s32 t = (base == 0) ? curr : buffer[base - 1];
		for (int i = base; i < count; ++i)
		{
			t = fade(t);
			buffer[i] = s16(t);
		}
		if (base != 0)
		{
			voice.playing = 0;
			// Leaves the interrupt callback to the timer, so that it does not run in the middle of
			// rendering.
			voice.voice_timer->adjust(attotime::zero);
			voice.irq_schedule = 1;
		}
	}

	// a capped chunk holds at its last sample rather than read past it
	s16 const *next = buffer;
	s16 const *const last = buffer + (count - 1);
	prev = curr;
	curr = *next;
	for (; remaining > 0; --remaining)
	{
		s32 const s = (prev * (FRAC_ONE - output_pos) + curr * output_pos) >> FRAC_BITS;
		*left++ += s * vol_left;
		*right++ += s * vol_right;
		output_pos += pos_step;
		while (output_pos >= FRAC_ONE)
		{
			output_pos -= FRAC_ONE;
			prev = curr;
			if (next < last)
				++next;
			curr = *next;
		}
	}
	voice.output_pos = output_pos;
	voice.last_sample = s16(prev);
	voice.curr_sample = s16(curr);
}
