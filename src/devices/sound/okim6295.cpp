// The OKI MSM6295 ADPCM player.
#include "okim6295.h"

#include "osdcore.h"

#include <algorithm>

// Decodes up to four ADPCM phrases from ROM and adds them into one mono stream. write collects a
// phrase number and then a start byte, start_phrase looks the phrase up and sets up the voices,
// and generate steps each playing voice until its codes run out. m_command holds the phrase number
// between the two bytes and is -1 otherwise. Whatever changes or reports the voices updates the
// stream first, so that it acts on the state of the present moment.
DEFINE_DEVICE_TYPE(OKIM6295, okim6295_device, "okim6295", "OKI MSM6295 ADPCM")

// about 3 dB a step; 9 to 15 play silently
const u8 okim6295_device::s_volume_table[16] =
{
	0x20, 0x16, 0x10, 0x0b, 0x08, 0x06, 0x04, 0x03,
	0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

okim6295_device::okim6295_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, OKIM6295, tag, owner, clock)
	, device_sound_interface(mconfig, *this)
	, device_rom_interface(mconfig, *this, 18)
	, m_command(-1)
	, m_stream(nullptr)
	, m_pin7_state(PIN7_UNSET)
{
}

void okim6295_device::device_validity_check(validity_checker &valid) const
{
	(void)valid;
	// Both configured states are below 2, so this catches PIN7_UNSET.
	if (m_pin7_state >= 2)
		osd_printf_error("Initial pin 7 state not configured\n");
}

void okim6295_device::device_start()
{
	// an unconfigured chip runs as pin 7 low
	if (m_pin7_state == PIN7_UNSET)
		m_pin7_state = PIN7_LOW;
	// At a clock of 1 MHz this gives 1000000 / 165 = 6060 Hz with pin 7 low and 1000000 / 132 =
	// 7575 Hz with it high.
	m_stream = stream_alloc(0, 1, int(clock() / u32(divisor())));

	save_item(m_command, "m_command");
	save_item(m_pin7_state, "m_pin7_state");
	for (int voicenum = 0; voicenum < OKIM6295_VOICES; ++voicenum)
	{
		okim_voice &voice = m_voice[voicenum];
		save_item(voice.m_playing, "m_voice[voicenum].m_playing", voicenum);
		save_item(voice.m_sample, "m_voice[voicenum].m_sample", voicenum);
		save_item(voice.m_count, "m_voice[voicenum].m_count", voicenum);
		save_item(voice.m_adpcm.m_signal, "m_voice[voicenum].m_adpcm.m_signal", voicenum);
		save_item(voice.m_adpcm.m_step, "m_voice[voicenum].m_adpcm.m_step", voicenum);
		save_item(voice.m_volume, "m_voice[voicenum].m_volume", voicenum);
		save_item(voice.m_base_offset, "m_voice[voicenum].m_base_offset", voicenum);
	}
}

// a pending phrase number survives
void okim6295_device::device_reset()
{
	m_stream->update();
	for (okim_voice &voice : m_voice)
		voice.m_playing = false;
}

void okim6295_device::device_post_load()
{
	for (okim_voice &voice : m_voice)
		voice.m_adpcm.clamp_restored();
	// The restored pin 7 state may call for another output rate.
	device_clock_changed();
}

void okim6295_device::device_clock_changed()
{
	// set_pin7 may run at configuration time, before device_start has made the stream.
	if (m_stream)
		m_stream->set_sample_rate(int(clock() / u32(divisor())));
}

void okim6295_device::rom_bank_updated()
{
	// codes due before the switch come from the old bank
	if (m_stream)
		m_stream->update();
}

void okim6295_device::set_pin7(int pin7)
{
	m_pin7_state = pin7 ? PIN7_HIGH : PIN7_LOW;
	device_clock_changed();
}


//**************************************************************************
//  HOST INTERFACE
//**************************************************************************

u8 okim6295_device::read()
{
	// A voice whose phrase has ended by now must not show as playing.
	m_stream->update();
	u8 result = 0xf0;
	for (int voicenum = 0; voicenum < OKIM6295_VOICES; ++voicenum)
		if (m_voice[voicenum].m_playing)
			result |= u8(1 << voicenum);
	return result;
}

void okim6295_device::write(u8 command)
{
	// With a phrase pending, the byte is a start byte whatever its top bit.
	if (m_command != -1)
	{
		start_phrase(command);
		return;
	}

	if (command & 0x80)
	{
		// the phrase waits for the start byte
		m_command = command & 0x7f;
		return;
	}

	m_stream->update();
	// Bits 3 to 6 stop voices 0 to 3: 0x28 stops voices 0 and 2.
	for (int voicenum = 0; voicenum < OKIM6295_VOICES; ++voicenum)
		if (command & (0x08 << voicenum))
			m_voice[voicenum].m_playing = false;
}

void okim6295_device::start_phrase(u8 command)
{
	m_stream->update();
	// The high nibble picks voices and the low one the volume: 0x21 starts voice 1 with multiplier
	// 0x16.
	int const voicemask = command >> 4;
	for (int voicenum = 0; voicenum < OKIM6295_VOICES; ++voicenum)
	{
		if (!(voicemask & (1 << voicenum)))
			continue;
		okim_voice &voice = m_voice[voicenum];
		// A playing voice is not restarted; the host has to stop it first.
		if (voice.m_playing)
		{
			logerror("Requested to play sample %02x on non-stopped voice\n", m_command);
			continue;
		}

		// the phrase table: a big-endian 18-bit start and end per 8 bytes
		offs_t const entry = offs_t(m_command) * 8;
		u32 start = 0;
		u32 end = 0;
		for (int i = 0; i < 3; ++i)
		{
			start = (start << 8) | read_byte(entry + offs_t(i));
			end = (end << 8) | read_byte(entry + 3 + offs_t(i));
		}
		start &= 0x3ffff;
		end &= 0x3ffff;
		// Equal addresses are refused too, so a phrase has at least two bytes.
		if (start >= end)
		{
			logerror("Requested to play invalid sample %02x\n", m_command);
			continue;
		}
		voice.m_playing = true;
		voice.m_base_offset = start;
		voice.m_sample = 0;
		// The end address is inclusive and each byte holds two codes: 0x400 to 0x4ff is 256 bytes,
		// or 512 codes.
		voice.m_count = 2 * (end - start + 1);
		voice.m_adpcm.reset();
		voice.m_volume = s_volume_table[command & 0x0f];
	}
	// The phrase number is used up even if no voice started, so the next byte is a new command.
	m_command = -1;
}


//**************************************************************************
//  SOUND GENERATION
//**************************************************************************

void okim6295_device::sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples)
{
	(void)stream;
	(void)inputs;
	stream_sample_t *const out = outputs[0];
	std::fill_n(out, std::max(samples, 0), 0);
	for (okim_voice &voice : m_voice)
		if (voice.m_playing)
			generate(voice, out, samples);
}

// the voices are summed unclamped: one at full volume peaks at +/-32752
void okim6295_device::generate(okim_voice &voice, stream_sample_t *out, int samples)
{
	s32 const volume = voice.m_volume;
	u32 sample = voice.m_sample;
	u32 const count = voice.m_count;
	for (int i = 0; i < samples; ++i)
	{
		u8 const byte = read_byte(voice.m_base_offset + sample / 2);
		u8 const code = (sample & 1) ? byte : u8(byte >> 4);
		out[i] += (s32(voice.m_adpcm.clock(code)) * volume) / 2;
		// A phrase may end inside the buffer; the samples after it keep what the other voices
		// added.
		if (++sample >= count)
		{
			voice.m_playing = false;
			break;
		}
	}
	voice.m_sample = sample;
}
