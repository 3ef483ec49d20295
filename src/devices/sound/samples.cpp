// The sample player and its WAV and FLAC loader.
#include "samples.h"

#include "flac.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"

#include "osdcore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Plays recorded sounds on a set of channels, each with a mono output stream of its own. At start
// the named WAV or FLAC files are decoded into m_sample, then the channels are made. A control
// call points a channel at loaded or caller-owned data and sets its step; the stream callback
// walks that data with a fixed-point position, interpolates, and halts a one-shot sound at its
// end. Channels hold bare pointers into m_sample, so the loaded data must stay put while they
// play, and after a state load those pointers are rebuilt from the saved sample number.
DEFINE_DEVICE_TYPE(SAMPLES, samples_device, "samples", "Samples")

namespace {

// more than anyone records for a sound effect (25 minutes at 44.1 kHz),
// and a bound on what a damaged FLAC stream may ask for
constexpr u64 MAX_SAMPLE_VALUES = u64(1) << 26;

// Assembled byte by byte, so neither host byte order nor alignment matters: 10 00 00 00 in hex
// gives 16. Each byte is widened to u32 first, since shifting an int of 0x80 or more by 24 would
// reach the sign bit.
u32 le32(const u8 *bytes)
{
	return u32(bytes[0]) | (u32(bytes[1]) << 8) | (u32(bytes[2]) << 16) | (u32(bytes[3]) << 24);
}

u16 le16(const u8 *bytes)
{
	return u16(bytes[0] | (bytes[1] << 8));
}

// The chunks of a RIFF file, read with every length held to the bytes the
// file really has left. An odd-length chunk is followed by a pad byte.
class riff_reader
{
public:
	// The offset starts at 4 because read_sample() has already taken the four magic bytes; the
	// file must stand there when the reader is made. The file is only borrowed and has to outlive
	// the reader.
	explicit riff_reader(emu_file &file) : m_file(file), m_size(file.size()), m_offset(4) { }

	u32 offset() const { return m_offset; }
	u32 bytes_left() const { return (m_size > m_offset) ? u32(std::min<u64>(m_size - m_offset, 0xffffffffU)) : 0; }

	// all or nothing
	bool read(void *buffer, u32 length)
	{
		u32 const got = m_file.read(buffer, length);
		// Counted even when short, so m_offset keeps matching the file position and bytes_left()
		// stays right.
		m_offset += got;
		return got == length;
	}

	// the bytes read count even when they are too few
	u32 read_u32(u32 &value)
	{
		u8 bytes[4] = { 0, 0, 0, 0 };
		u32 const got = m_file.read(bytes, 4);
		m_offset += got;
		value = le32(bytes);
		return got;
	}

	bool skip(u32 length)
	{
		// Stopping at the end of the file lets a last chunk that lacks its pad byte still be
		// skipped successfully.
		u32 const amount = std::min(length, bytes_left());
		if (m_file.seek(s64(amount), SEEK_CUR) != 0)
			return false;
		m_offset += amount;
		return true;
	}

	// Finds the chunk with that tag, leaving the file at its data; the
	// length is held to the bytes left. False once the RIFF size is reached
	// or the file ends.
	bool find_chunk(const char *tag, u32 riff_size, u32 &length)
	{
		for (;;)
		{
			u8 header[8];
			if (!read(header, 8))
				return false;
			// A chunk that claims 1000 bytes with 600 left is reported as 600, so a truncated
			// recording yields what it has and the claimed length never sizes a buffer.
			length = std::min(le32(header + 4), bytes_left());
			if (!std::memcmp(header, tag, 4))
				return true;
			if (!skip(padded(length)))
				return false;
			if (m_offset >= riff_size)
				return false;
		}
	}

	static u32 padded(u32 length) { return (length & 1) ? length + 1 : length; }

private:
	emu_file &m_file;
	u64 const m_size;
	u32 m_offset;
};

} // anonymous namespace


samples_device::samples_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: samples_device(mconfig, SAMPLES, tag, owner, clock)
{
}

samples_device::samples_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, type, tag, owner, clock)
	, device_sound_interface(mconfig, *this)
	, m_channels(0)
	, m_names(nullptr)
	, m_samples_start_cb(*this)
{
}


//**************************************************************************
//  CHANNEL CONTROL
//**************************************************************************

u32 samples_device::step_of(u32 frequency) const
{
	// With no output rate there is nothing to divide by; a step of 0 leaves the position standing
	// still.
	int const rate = machine().sample_rate();
	if (rate <= 0)
		return 0;
	// Source values per output value, with 24 fraction bits: 22,050 Hz into 44,100 Hz gives
	// 0x800000, half a value each time. The product needs 64 bits, as a frequency of 256 already
	// shifts out of 32; the result holds ratios below 256.
	return u32((u64(frequency) << 24) / u64(rate));
}

void samples_device::start(u8 channel, u32 samplenum, bool loop)
{
	// An unknown number leaves the channel playing whatever it had, whereas a known sample with no
	// data makes it idle further down.
	if (m_sample.empty() || samplenum >= m_sample.size())
		return;

	channel_t &chan = m_channel[channel];
	// Output up to this moment has to be generated from the old source before any of the fields
	// change.
	chan.stream->update();
	const sample_t &sample = m_sample[samplenum];
	chan.source = sample.data.empty() ? nullptr : sample.data.data();
	chan.source_length = s32(sample.data.size());
	chan.source_num = chan.source ? s32(samplenum) : -1;
	// Clearing the raw pair marks the channel as playing a loaded sample, so device_post_load()
	// cannot take it for a raw one.
	chan.raw_source = nullptr;
	chan.raw_length = 0;
	chan.pos = 0;
	chan.frac = 0;
	chan.basefreq = sample.frequency;
	chan.loop = loop;
	chan.step = step_of(sample.frequency);
}

// The data is not copied: the caller's buffer must stay valid for as long as the channel may play
// it. The length is limited to what the signed source_length can hold.
void samples_device::start_raw(u8 channel, const s16 *sampledata, u32 samples, u32 frequency, bool loop)
{
	channel_t &chan = m_channel[channel];
	chan.stream->update();
	// nothing to play is an idle channel, not a read past the data
	bool const usable = sampledata && samples && samples <= 0x7fffffffU;
	chan.source = usable ? sampledata : nullptr;
	chan.source_length = usable ? s32(samples) : 0;
	chan.source_num = -1;
	chan.raw_source = chan.source;
	chan.raw_length = chan.source_length;
	chan.pos = 0;
	chan.frac = 0;
	chan.basefreq = frequency;
	chan.loop = loop;
	chan.step = step_of(frequency);
}

void samples_device::set_frequency(u8 channel, u32 frequency)
{
	channel_t &chan = m_channel[channel];
	chan.stream->update();
	// Only the step changes; basefreq keeps the rate given at the start, so base_frequency() still
	// reports that one.
	chan.step = step_of(frequency);
}

void samples_device::set_volume(u8 channel, float volume)
{
	m_channel[channel].stream->set_output_gain(0, volume);
}

void samples_device::pause(u8 channel, bool pause)
{
	m_channel[channel].paused = pause;
}

void samples_device::stop(u8 channel)
{
	halt(m_channel[channel]);
}

void samples_device::stop_all()
{
	for (channel_t &chan : m_channel)
		halt(chan);
}

u32 samples_device::base_frequency(u8 channel)
{
	channel_t &chan = m_channel[channel];
	chan.stream->update();
	return chan.basefreq;
}

bool samples_device::playing(u8 channel)
{
	// A one-shot sound ends inside the stream callback, so without catching up first a finished
	// sound could still be reported as playing.
	channel_t &chan = m_channel[channel];
	chan.stream->update();
	return chan.source != nullptr;
}


//**************************************************************************
//  DEVICE HOOKS
//**************************************************************************

void samples_device::device_start()
{
	load_samples();

	// Sized once, before the members are registered for saving: a later resize could move the
	// channels away from the addresses registered below.
	m_channel.resize(m_channels);
	for (int c = 0; c < int(m_channels); ++c)
	{
		channel_t &chan = m_channel[std::size_t(c)];
		chan.stream = stream_alloc(0, 1, machine().sample_rate());
		chan.source = nullptr;
		chan.source_num = -1;
		chan.step = 0;
		chan.loop = false;
		chan.paused = false;

		save_item(chan.source_length, "chan.source_length", c);
		save_item(chan.source_num, "chan.source_num", c);
		save_item(chan.pos, "chan.pos", c);
		save_item(chan.frac, "chan.frac", c);
		save_item(chan.step, "chan.step", c);
		save_item(chan.loop, "chan.loop", c);
		save_item(chan.paused, "chan.paused", c);
	}

	// Called last, so the callback finds samples loaded and channels ready and may start sounds
	// itself.
	m_samples_start_cb.resolve();
	if (!m_samples_start_cb.isnull())
		m_samples_start_cb();
}

void samples_device::device_reset()
{
	stop_all();
}

// The state names a sample and a position; the data behind them is ours.
// A raw channel keeps the length it was started with, and a channel whose
// sample is not loaded stops.
void samples_device::device_post_load()
{
	for (channel_t &chan : m_channel)
	{
		if (chan.source_num >= 0)
		{
			std::size_t const num = std::size_t(chan.source_num);
			if (num < m_sample.size() && !m_sample[num].data.empty())
			{
				chan.source = m_sample[num].data.data();
				chan.source_length = s32(m_sample[num].data.size());
			}
			else
			{
				halt(chan);
			}
		}
		else if (chan.source && (chan.source == chan.raw_source))
		{
			// The loaded state has overwritten source_length, perhaps with the length of another
			// buffer; raw_length is not part of the state and still fits the data.
			chan.source_length = chan.raw_length;
		}
		else
		{
			halt(chan);
		}

		// Keeps the fraction below one whole value, which the interpolation weights rely on.
		chan.frac &= 0xffffff;
		// The stream callback reads at pos before it tests it, so pos must be inside the data
		// here. Position 1200 in 1000 values becomes 200 when looping.
		if (chan.source && (chan.pos >= u32(chan.source_length)))
		{
			if (chan.loop)
				chan.pos %= u32(chan.source_length);
			else
				halt(chan);
		}
	}
}

void samples_device::sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples)
{
	(void)inputs;
	auto const found = std::find_if(m_channel.begin(), m_channel.end(), [&stream] (const channel_t &chan) { return chan.stream == &stream; });
	if (found == m_channel.end())
		return;
	channel_t &chan = *found;
	stream_sample_t *const buffer = outputs[0];
	int const count = std::max(samples, 0);

	// A paused channel gives silence without moving pos, so it resumes where it stopped.
	if (!chan.source || chan.paused)
	{
		std::fill_n(buffer, count, 0);
		return;
	}

	const s16 *const source = chan.source;
	u32 const length = u32(chan.source_length);
	u32 pos = chan.pos;
	u32 frac = chan.frac;
	u32 const step = chan.step;
	for (int i = 0; i < count; ++i)
	{
		// the last value's partner is the first, also when not looping
		s32 const f = s32(frac >> 10);
		s32 const next = source[(pos + 1) % length];
		// The top 14 fraction bits weigh the two neighbours, and the weights add up to 0x4000.
		// Halfway between 100 and 200, f is 0x2000 and the result is 150.
		buffer[i] = (s32(source[pos]) * (0x4000 - f) + next * f) >> 14;

		// Summed in 64 bits because fraction plus step can pass 32; the bits above 24 are the
		// whole values to advance.
		u64 const advanced = u64(frac) + step;
		pos += u32(advanced >> 24);
		frac = u32(advanced) & 0xffffff;
		if (pos >= length)
		{
			if (chan.loop)
			{
				// A remainder rather than one subtraction, as a large step can pass a short loop
				// several times: position 7 in 3 values becomes 1.
				pos %= length;
			}
			else
			{
				halt(chan);
				// The value at i is already written; the rest of the buffer must be silenced since
				// the loop ends here.
				std::fill(buffer + i + 1, buffer + count, 0);
				break;
			}
		}
	}
	chan.pos = pos;
	chan.frac = frac;
}


//**************************************************************************
//  LOADING
//**************************************************************************

bool samples_device::load_samples()
{
	// With samples switched off m_sample stays empty, and start() then returns without touching
	// the channel.
	if (!machine().options().int_value(OPTION_SAMPLES))
		return false;

	const char *const *names = m_names;
	const char *altpath = nullptr;
	// A leading entry with an asterisk names a fallback directory and is stepped over, so it takes
	// no sample number: with "*alt", "boom", "crash", sample 0 is boom.
	if (names && names[0] && (names[0][0] == '*'))
		altpath = names++[0] + 1;
	std::size_t count = 0;
	while (names && names[count])
		++count;
	m_sample.clear();
	m_sample.resize(count);
	if (!count)
		return true;

	const char *const searchpath = machine().options().value(OPTION_SAMPLEPATH);
	std::string const &basename = machine().basename();
	bool ok = true;
	for (std::size_t index = 0; index < count; ++index)
	{
		emu_file file(searchpath ? searchpath : "", OPEN_FLAG_READ);
		osd_file::error filerr = osd_file::error::NOT_FOUND;
		for (const char *extension : { "flac", "wav" })
		{
			// The extension is the outer choice: a FLAC in the fallback directory is taken before
			// a WAV in the machine's own.
			filerr = file.open(util::string_format("%s/%s.%s", basename, names[index], extension));
			if ((filerr != osd_file::error::NONE) && altpath)
				filerr = file.open(util::string_format("%s/%s.%s", altpath, names[index], extension));
			if (filerr == osd_file::error::NONE)
				break;
		}

		if (filerr == osd_file::error::NONE)
		{
			// A failed reader may leave a frequency or half-filled data behind; the entry is
			// emptied so that starting it gives an idle channel. The numbering of the other
			// samples is kept.
			if (!read_sample(file, m_sample[index]))
				m_sample[index] = sample_t();
		}
		else if (filerr == osd_file::error::NOT_FOUND)
		{
			logerror("%s: Sample '%s' NOT FOUND\n", tag(), names[index]);
			ok = false;
		}
	}
	return ok;
}

bool samples_device::read_sample(emu_file &file, sample_t &sample)
{
	char magic[4];
	if (file.read(magic, 4) < 4)
	{
		osd_printf_warning("Unable to read %s, 0-byte file?\n", file.filename());
		return false;
	}
	if (!std::memcmp(magic, "RIFF", 4))
		return read_wav_sample(file, sample);
	if (!std::memcmp(magic, "fLaC", 4))
		return read_flac_sample(file, sample);
	osd_printf_warning("Unable to read %s, corrupt file?\n", file.filename());
	return false;
}

bool samples_device::read_wav_sample(emu_file &file, sample_t &sample)
{
	riff_reader riff(file);
	std::string const &name = file.filename();

	u32 riff_size;
	riff.read_u32(riff_size);
	// read_u32() reports no failure here, but a short read leaves the offset under 8: four magic
	// bytes plus four of size.
	if (riff.offset() < 8)
	{
		osd_printf_warning("Unexpected size offset %u (%s)\n", riff.offset(), name);
		return false;
	}

	char wave[4] = { 0, 0, 0, 0 };
	riff.read(wave, 4);
	if (riff.offset() < 12)
	{
		osd_printf_warning("Unexpected WAVE offset %u (%s)\n", riff.offset(), name);
		return false;
	}
	if (std::memcmp(wave, "WAVE", 4))
	{
		osd_printf_warning("Could not find WAVE header (%s)\n", name);
		return false;
	}

	u32 length;
	if (!riff.find_chunk("fmt ", riff_size, length))
	{
		osd_printf_warning("Could not find fmt tag (%s)\n", name);
		return false;
	}
	u8 format[16];
	if ((length < sizeof(format)) || !riff.read(format, sizeof(format)))
	{
		osd_printf_warning("Unable to read %s, corrupt file?\n", name);
		return false;
	}
	u16 const format_tag = le16(format + 0);
	u16 const channels = le16(format + 2);
	u32 const rate = le32(format + 4);
	u16 const bits = le16(format + 14);
	if (format_tag != 1)
	{
		osd_printf_warning("unsupported format %u - only PCM is supported (%s)\n", format_tag, name);
		return false;
	}
	if (channels != 1)
	{
		osd_printf_warning("unsupported number of channels %u - only mono is supported (%s)\n", channels, name);
		return false;
	}
	if ((bits != 8) && (bits != 16))
	{
		osd_printf_warning("unsupported bits/sample %u - only 8 and 16 are supported (%s)\n", bits, name);
		return false;
	}
	// Passes over any extension of the format chunk together with its pad byte: a length of 17 is
	// padded to 18, leaving 2 bytes to skip.
	if (!riff.skip(riff_reader::padded(length) - u32(sizeof(format))))
	{
		osd_printf_warning("Unable to read %s, corrupt file?\n", name);
		return false;
	}

	if (!riff.find_chunk("data", riff_size, length))
	{
		osd_printf_warning("Could not find data tag (%s)\n", name);
		return false;
	}
	// a lone byte of a 16-bit chunk holds no value either
	u32 const values = (bits == 16) ? (length / 2) : length;
	if (values == 0)
	{
		osd_printf_warning("empty data block (%s)\n", name);
		return false;
	}

	sample.frequency = rate;
	if (bits == 16)
	{
		// little-endian in the file, as on the host
		sample.data.resize(values);
		if (!riff.read(sample.data.data(), u32(sample.data.size() * 2)))
		{
			osd_printf_warning("Unable to read %s, corrupt file?\n", name);
			return false;
		}
	}
	else
	{
		// unsigned bytes, widened from the end so that it can run in place
		sample.data.resize(length);
		// The bytes fill the first half of the 16-bit buffer they will be widened into.
		u8 *const bytes = reinterpret_cast<u8 *>(sample.data.data());
		if (!riff.read(bytes, length))
		{
			osd_printf_warning("Unable to read %s, corrupt file?\n", name);
			return false;
		}
		// Value i lands on bytes 2i and 2i+1, which going downwards have already been used; going
		// upwards would overwrite bytes still to be read. Byte 0x80 becomes 0, 0 becomes -32768
		// and 0xff becomes 32512.
		for (u32 index = length; index-- > 0; )
			sample.data[index] = s16((s32(bytes[index]) - 128) * 256);
	}
	return true;
}

bool samples_device::read_flac_sample(emu_file &file, sample_t &sample)
{
	// The decoder needs the stream from its marker on, which read_sample() has already consumed.
	file.seek(0, SEEK_SET);
	flac_decoder decoder(file);
	sample.frequency = decoder.stream_sample_rate();
	if ((decoder.stream_channels() != 1) || (decoder.stream_bits_per_sample() != 16))
	{
		osd_printf_warning("unsupported FLAC format: %u channels, %u bits/sample - only mono 16-bit is supported (%s)\n",
				decoder.stream_channels(), decoder.stream_bits_per_sample(), file.filename());
		return false;
	}
	u64 const total = decoder.stream_total_samples();
	// Tested before the resize, as the count comes straight from the file; the bound also makes
	// the u32 cast below lossless.
	if (total > MAX_SAMPLE_VALUES)
	{
		osd_printf_warning("Unable to read %s, corrupt file?\n", file.filename());
		return false;
	}

	// in one call: the rest of the last frame a call needs is dropped
	sample.data.resize(std::size_t(total));
	if (!decoder.decode_interleaved(sample.data.data(), u32(total)))
		return false;
	decoder.finish();
	return true;
}
