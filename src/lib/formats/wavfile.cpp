#include "wavfile.h"

#include "strformat.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr char magic1[4] = { 'R', 'I', 'F', 'F' };
constexpr char magic2[4] = { 'W', 'A', 'V', 'E' };
constexpr char format_tag_id[4] = { 'f', 'm', 't', ' ' };
constexpr char data_tag_id[4] = { 'd', 'a', 't', 'a' };

constexpr std::size_t WAV_HEADER_SIZE = 44;

u16 get_u16(const u8 *p) { return u16(p[0] | (p[1] << 8)); }
u32 get_u32(const u8 *p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }
void put_u16(u8 *p, u16 value) { p[0] = u8(value); p[1] = u8(value >> 8); }
void put_u32(u8 *p, u32 value) { put_u16(p, u16(value)); put_u16(p + 2, u16(value >> 16)); }

// a chunk's tag as text, its bytes outside printable ASCII in hex
std::string tag_text(const u8 *tag)
{
	std::string text;
	for (int i = 0; i < 4; ++i)
		text += ((tag[i] >= 0x20) && (tag[i] < 0x7f) && (tag[i] != '"')) ? std::string(1, char(tag[i])) : util::string_format("\\x%02x", unsigned(tag[i]));
	return text;
}

template <typename... Params>
cassette_error refuse(cassette_image *cassette, const char *format, Params &&... args)
{
	cassette->notice = util::string_format(format, std::forward<Params>(args)...);
	return CASSETTE_INVALID_IMAGE;
}

// A walk that meets no "fmt " chunk gives a tape of no channels at 0 Hz,
// which can neither play nor record.
cassette_error without_format(cassette_image *cassette)
{
	cassette->notice = "no \"fmt \" chunk: the tape is empty, with no channels and no sample rate";
	return CASSETTE_SUCCESS;
}

// Walks the chunks, filling opts from the "fmt " chunk and, when asked,
// putting the frames of every "data" chunk on the tape from time 0. A chunk
// runs within the file: one whose size passes the file's end is refused, the
// file being cut or the size wrong, but for a "data" chunk of all ones,
// left by a writer that did not know the length, which runs to the end.
cassette_error wavfile_process(cassette_image *cassette, CassetteOptions *opts, bool read_samples)
{
	u8 header[12];
	cassette_image_read(cassette, header, 0, sizeof(header));
	if (std::memcmp(header, magic1, 4) || std::memcmp(header + 8, magic2, 4))
		return refuse(cassette, "it begins with no RIFF WAVE header");

	// A writer that did not know the length when it began leaves 0 or all
	// ones for the RIFF size: the chunks then run to the end of the file.
	const u32 riff_size = get_u32(header + 4);
	const u64 file_size = cassette_image_size(cassette);
	const bool riff_size_unknown = (riff_size == 0) || (riff_size == 0xffffffffU);
	const u64 end = riff_size_unknown ? file_size : std::min<u64>(u64(riff_size) + 8, file_size);
	if (end <= 12)
		return without_format(cassette);

	bool format_seen = false;
	int waveform_flags = 0;
	u64 offset = 12;
	for (;;)
	{
		u8 chunk[8];
		cassette_image_read(cassette, chunk, offset, sizeof(chunk));
		const u64 chunk_offset = offset;
		offset += 8;
		const u32 size = get_u32(chunk + 4);
		const bool data = !std::memcmp(chunk, data_tag_id, 4);
		const u64 content = (data && (size == 0xffffffffU)) ? (file_size - std::min(offset, file_size)) : u64(size);
		if (offset > file_size)
			return refuse(cassette, "the file ends at %u bytes, inside the header of the chunk at offset %u", file_size, chunk_offset);
		if (content > (file_size - offset))
			return refuse(cassette, "the \"%s\" chunk at offset %u says %u bytes, which run past the end of the file (%u bytes): the file is cut or the size is wrong",
					tag_text(chunk), chunk_offset, size, file_size);

		if (!std::memcmp(chunk, format_tag_id, 4))
		{
			if (size < 16)
				return refuse(cassette, "the \"fmt \" chunk at offset %u holds %u bytes, fewer than 16", chunk_offset, size);
			if (format_seen)
				return refuse(cassette, "a second \"fmt \" chunk at offset %u", chunk_offset);
			u8 fmt[16];
			cassette_image_read(cassette, fmt, offset, sizeof(fmt));
			const u16 format_tag = get_u16(fmt);
			opts->channels = get_u16(fmt + 2);
			opts->sample_frequency = get_u32(fmt + 4);
			const u32 bytes_per_second = get_u32(fmt + 8);
			opts->bits_per_sample = get_u16(fmt + 14);
			if (format_tag != 1)
				return refuse(cassette, "format %u: only PCM samples (format 1) are read", format_tag);
			const u32 expected = (u32(opts->bits_per_sample) * u32(opts->channels) * opts->sample_frequency) >> 3;
			if (bytes_per_second != expected)
				return refuse(cassette, "a byte rate of %u where %u channels of %u bits at %u Hz make %u",
						bytes_per_second, opts->channels, opts->bits_per_sample, opts->sample_frequency, expected);
			switch (opts->bits_per_sample)
			{
			case 8: waveform_flags = CASSETTE_WAVEFORM_8BIT_UNSIGNED; break;
			case 16: waveform_flags = CASSETTE_WAVEFORM_16BITLE; break;
			case 32: waveform_flags = CASSETTE_WAVEFORM_32BITLE; break;
			default: return refuse(cassette, "%u bits per sample: only 8, 16 and 32 are read", opts->bits_per_sample);
			}
			// no channels, no rate, or frames the transfer buffer cannot hold
			if (opts->channels == 0)
				return refuse(cassette, "the \"fmt \" chunk gives no channels");
			if (opts->sample_frequency == 0)
				return refuse(cassette, "the \"fmt \" chunk gives a sample rate of 0 Hz");
			if ((opts->channels * (opts->bits_per_sample / 8)) > 8192)
				return refuse(cassette, "frames of %u channels of %u bits, more than 8192 bytes", opts->channels, opts->bits_per_sample);
			format_seen = true;
		}
		else if (data)
		{
			if (!format_seen)
				return refuse(cassette, "the \"data\" chunk at offset %u comes before any \"fmt \" chunk", chunk_offset);
			if (read_samples)
			{
				const std::size_t frames = std::size_t(content / u64(opts->bits_per_sample / 8) / u64(opts->channels));
				const cassette_error err = cassette_read_samples(cassette, opts->channels, 0.0,
						double(frames) / double(opts->sample_frequency), frames, offset, waveform_flags);
				if (err != CASSETTE_SUCCESS)
					return err;
			}
		}

		// a chunk of odd size is followed by a pad byte
		offset += content + (content & 1);
		if (offset >= end)
			return format_seen ? CASSETTE_SUCCESS : without_format(cassette);
	}
}

cassette_error wavfile_identify(cassette_image *cassette, CassetteOptions *opts)
{
	return wavfile_process(cassette, opts, false);
}

cassette_error wavfile_load(cassette_image *cassette)
{
	CassetteOptions opts = { 0, 0, 0 };
	return wavfile_process(cassette, &opts, true);
}

cassette_error wavfile_save(cassette_image *cassette, const CassetteInfo *info)
{
	const u32 channels = u32(info->channels);
	const u32 data_size = u32(info->sample_count) * channels * 2;
	u8 header[WAV_HEADER_SIZE];
	std::memcpy(header, magic1, 4);
	put_u32(header + 4, data_size + 36);
	std::memcpy(header + 8, magic2, 4);
	std::memcpy(header + 12, format_tag_id, 4);
	put_u32(header + 16, 16);
	put_u16(header + 20, 1);
	put_u16(header + 22, u16(channels));
	put_u32(header + 24, info->sample_frequency);
	put_u32(header + 28, info->sample_frequency * channels * 2);
	put_u16(header + 32, u16(channels * 2));
	put_u16(header + 34, 16);
	std::memcpy(header + 36, data_tag_id, 4);
	put_u32(header + 40, data_size);
	cassette_image_write(cassette, header, 0, sizeof(header));

	const double length = info->sample_frequency ? (double(info->sample_count) / double(info->sample_frequency)) : 0.0;
	return cassette_write_samples(cassette, info->channels, 0.0, length, info->sample_count, WAV_HEADER_SIZE, CASSETTE_WAVEFORM_16BITLE);
}

} // anonymous namespace

const CassetteFormat wavfile_format = { "wav", wavfile_identify, wavfile_load, wavfile_save };
