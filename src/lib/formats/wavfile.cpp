#include "wavfile.h"

#include <algorithm>
#include <cstring>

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

// Walks the chunks, filling opts from the "fmt " chunk and, when asked,
// putting the frames of every "data" chunk on the tape from time 0.
cassette_error wavfile_process(cassette_image *cassette, CassetteOptions *opts, bool read_samples)
{
	u8 header[12];
	cassette_image_read(cassette, header, 0, sizeof(header));
	if (std::memcmp(header, magic1, 4) || std::memcmp(header + 8, magic2, 4))
		return CASSETTE_INVALID_IMAGE;

	// A writer that did not know the length when it began leaves 0 or all
	// ones for the RIFF size: the chunks then run to the end of the file.
	const u32 riff_size = get_u32(header + 4);
	const u64 file_size = cassette_image_size(cassette);
	const bool riff_size_unknown = (riff_size == 0) || (riff_size == 0xffffffffU);
	const u64 end = riff_size_unknown ? file_size : std::min<u64>(u64(riff_size) + 8, file_size);
	if (end <= 12)
		return CASSETTE_SUCCESS;

	bool format_seen = false;
	int waveform_flags = 0;
	u64 offset = 12;
	for (;;)
	{
		u8 chunk[8];
		cassette_image_read(cassette, chunk, offset, sizeof(chunk));
		offset += 8;
		const u32 size = get_u32(chunk + 4);

		if (!std::memcmp(chunk, format_tag_id, 4))
		{
			if ((size < 16) || format_seen)
				return CASSETTE_INVALID_IMAGE;
			u8 fmt[16];
			cassette_image_read(cassette, fmt, offset, sizeof(fmt));
			const u16 format_tag = get_u16(fmt);
			opts->channels = get_u16(fmt + 2);
			opts->sample_frequency = get_u32(fmt + 4);
			const u32 bytes_per_second = get_u32(fmt + 8);
			opts->bits_per_sample = get_u16(fmt + 14);
			if (format_tag != 1)
				return CASSETTE_INVALID_IMAGE;
			if (bytes_per_second != ((u32(opts->bits_per_sample) * u32(opts->channels) * opts->sample_frequency) >> 3))
				return CASSETTE_INVALID_IMAGE;
			switch (opts->bits_per_sample)
			{
			case 8: waveform_flags = CASSETTE_WAVEFORM_8BIT_UNSIGNED; break;
			case 16: waveform_flags = CASSETTE_WAVEFORM_16BITLE; break;
			case 32: waveform_flags = CASSETTE_WAVEFORM_32BITLE; break;
			default: return CASSETTE_INVALID_IMAGE;
			}
			// no channels, no rate, or frames the transfer buffer cannot hold
			if ((opts->channels == 0) || (opts->sample_frequency == 0) || ((opts->channels * (opts->bits_per_sample / 8)) > 8192))
				return CASSETTE_INVALID_IMAGE;
			format_seen = true;
		}
		else if (!std::memcmp(chunk, data_tag_id, 4))
		{
			if (!format_seen)
				return CASSETTE_INVALID_IMAGE;
			if (read_samples && (offset < file_size))
			{
				// the chunk holds the frames its own size gives, as far as the file goes
				const u64 available = std::min<u64>(size, file_size - std::min(offset, file_size));
				const std::size_t frames = std::size_t(available / u64(opts->bits_per_sample / 8) / u64(opts->channels));
				const cassette_error err = cassette_read_samples(cassette, opts->channels, 0.0,
						double(frames) / double(opts->sample_frequency), frames, offset, waveform_flags);
				if (err != CASSETTE_SUCCESS)
					return err;
			}
		}

		// a chunk of odd size is followed by a pad byte
		offset += u64(size) + (size & 1);
		if (offset >= end)
			return CASSETTE_SUCCESS;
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
