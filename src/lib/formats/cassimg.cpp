/*
 * Keeps a tape as sparse blocks of samples addressed by time, and moves samples between it,
 * callers' buffers and the tape's file. compute_range turns seconds into sample indexes; writes
 * then go through put_range, write_block and store_run, while reads find their blocks directly and
 * never create one. Opening lets a format identify the file, sets channels and frequency, and then
 * has it load; these two must stand before samples are put, since block numbers and sizes depend
 * on them. File transfers, modulated bits and legacy converters all end in cassette_put_samples,
 * which also raises the length and sets the dirty flag that closing looks at.
 */
#include "cassimg.h"

#include "wavfile.h"

#include "osdfile.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr std::size_t BLOCK_BYTES = cassette_image::SAMPLE_BLOCK * sizeof(s32);

} // anonymous namespace

// The length unmapped is fixed at BLOCK_BYTES, so mapped may be set only on a block of exactly
// that size, as allocate_block does.
void cassette_sample_block_free::operator()(u8 *block) const
{
#if defined(__linux__)
	if (mapped)
	{
		if (block)
			::munmap(block, BLOCK_BYTES);
		return;
	}
#endif
	std::free(block);
}

s32 cassette_sample_block::get(std::size_t position) const
{
	// Each width holds the top bits of the value, so they are shifted back up and the lower bits
	// read as 0: an 8-bit 0x7f gives 0x7f000000, and 0x80 gives the most negative value. The
	// caller keeps position inside the block and makes sure that the block has data.
	switch (width_code)
	{
	case 0:
		return s32(u32(data[position]) << 24);
	case 1:
		return s32(u32(reinterpret_cast<const u16 *>(data.get())[position]) << 16);
	default:
		return reinterpret_cast<const s32 *>(data.get())[position];
	}
}

const CassetteOptions default_options = { 1, 16, 44100 };

const CassetteFormat *const cassette_default_formats[] = { &wavfile_format, nullptr };

namespace {

// one cycle each
const s8 sine_wave[16] = { 0, 48, 89, 117, 127, 117, 89, 48, 0, -48, -89, -117, -127, -117, -89, -48 };
const s8 square_wave[2] = { -128, 127 };

// times and durations below 0 count as 0
u64 map_time(const cassette_image *cassette, double time)
{
	// Written as a negated comparison so that a NaN also ends up as 0 and never reaches the
	// conversion to u64.
	if (!(time > 0.0))
		return 0;
	// Rounds to the nearest sample: at 44100 Hz, 0.00001 s is 0.441 samples and maps to 0, while
	// 0.00002 s is 0.882 and maps to 1.
	return u64((time * double(cassette->sample_frequency)) + 0.5);
}

// Both ends are inclusive. first is never above last as compute_range builds it, so a range spans
// at least one sample; emptiness shows only in the channels, as with channel 2 of a stereo tape,
// which gives channel_first 2 and channel_last 1.
struct sample_range { u64 first; u64 last; int channel_first; int channel_last; };

sample_range compute_range(const cassette_image *cassette, int channel, double time_index, double duration)
{
	sample_range range;
	if (time_index < 0.0)
		time_index = 0.0;
	if (duration < 0.0)
		duration = 0.0;
	// Both ends are rounded from absolute times, not from a rounded length, so an interval that
	// starts where another ended takes up at the next sample without a gap or overlap.
	range.first = map_time(cassette, time_index);
	const u64 end = map_time(cassette, time_index + duration);
	// At 44100 Hz, 0.5 s from 1.0 s gives first 44100, end 66150 and last 66149. A duration too
	// short to reach another sample leaves end equal to first, and the range still covers that one
	// sample.
	range.last = (end > range.first) ? (end - 1) : end;
	if (channel < 0)
	{
		range.channel_first = 0;
		range.channel_last = cassette->channels - 1;
	}
	else
	{
		// a channel the tape lacks is an empty range
		range.channel_first = channel;
		range.channel_last = (channel < cassette->channels) ? channel : (channel - 1);
	}
	return range;
}

// a channel's block of a tape of that many channels: 2^shift samples
unsigned block_shift(int channels)
{
	// bit_width of channels - 1 is the base-2 logarithm rounded up: 1 channel gives shift 19, 2
	// give 18, and 3 or 4 give 17. The max keeps a count of 0 from wrapping round, and the min
	// keeps the shift from going below 0.
	const unsigned above = unsigned(std::max(channels, 1)) - 1;
	return cassette_image::SAMPLE_BLOCK_SHIFT - std::min<unsigned>(unsigned(std::bit_width(above)), cassette_image::SAMPLE_BLOCK_SHIFT);
}

#if defined(__linux__)
// Zeroed memory for a whole mono block, on a boundary of its own size: twice
// the size is mapped and what lies outside the block is given back. The
// system is asked for large pages there (it may refuse; the block works
// either way).
u8 *map_block()
{
	void *const mapped = ::mmap(nullptr, 2 * BLOCK_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	if (mapped == MAP_FAILED)
		return nullptr;
	const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(mapped);
	// Rounds up to the next multiple of the block size, which works because that size is a power
	// of two. With a block of 0x200000, a start ending in 0x300000 gives a block at 0x400000;
	// 0x100000 bytes go back in front of it and 0x100000 behind.
	const std::uintptr_t block = (start + BLOCK_BYTES - 1) & ~std::uintptr_t(BLOCK_BYTES - 1);
	// A start already on the boundary leaves nothing in front, and munmap rejects a length of 0,
	// hence the test.
	if (block > start)
		::munmap(mapped, block - start);
	const std::uintptr_t tail = block + BLOCK_BYTES, end = start + (2 * BLOCK_BYTES);
	if (end > tail)
		::munmap(reinterpret_cast<void *>(tail), end - tail);
	::madvise(reinterpret_cast<void *>(block), BLOCK_BYTES, MADV_HUGEPAGE);
	return reinterpret_cast<u8 *>(block);
}
#endif

using block_storage = std::unique_ptr<u8[], cassette_sample_block_free>;

// zeroed room for 2^shift samples of 1 << width_code bytes
block_storage allocate_block(unsigned shift, unsigned width_code)
{
	const std::size_t bytes = std::size_t(1) << (shift + width_code);
#if defined(__linux__)
	// Reached only by shift 19 with width code 2, a mono block of 32-bit samples. A mono 16-bit
	// block or a stereo 32-bit one takes 1 MiB and comes from calloc. The flag handed to the
	// deleter must match the source of the memory.
	if (bytes == BLOCK_BYTES)
		return block_storage(map_block(), cassette_sample_block_free{ true });
#endif
	return block_storage(static_cast<u8 *>(std::calloc(bytes, 1)), cassette_sample_block_free{ false });
}

// The block holding index, created or widened to hold samples of width_code
// for writing; null when out of memory.
cassette_sample_block *write_block(cassette_image *cassette, int channel, u64 index, unsigned shift, unsigned width_code)
{
	// The blocks of one stretch lie side by side, one per channel. On a stereo tape the shift is
	// 18, so index 300000 of channel 1 is in stretch 1 and block 1 x 2 + 1 = 3.
	const std::size_t number = std::size_t(index >> shift) * std::size_t(cassette->channels) + std::size_t(channel);
	// Growing fills any gap with empty entries, which read as 0 and hold no sample memory. It may
	// also move the entries, so a pointer returned by an earlier call must not be used after this.
	if (cassette->blocks.size() <= number)
		cassette->blocks.resize(number + 1);
	cassette_sample_block &block = cassette->blocks[number];
	if (!block)
	{
		block.data = allocate_block(shift, width_code);
		block.width_code = width_code;
	}
	else if (block.width_code < width_code)
	{
		// The wider copy is finished before the old data is let go, so running out of memory here
		// leaves the block readable at its former width. A narrower request never shrinks a block.
		block_storage wider = allocate_block(shift, width_code);
		if (!wider)
			return nullptr;
		const std::size_t samples = std::size_t(1) << shift;
		for (std::size_t i = 0; i < samples; ++i)
		{
			// get returns the value at full scale, so the new width just takes its top bits: an
			// 8-bit 0x7f becomes 0x7f000000 and then 0x7f00 in 16 bits.
			const s32 value = block.get(i);
			if (width_code == 1)
				reinterpret_cast<u16 *>(wider.get())[i] = u16(u32(value) >> 16);
			else
				reinterpret_cast<s32 *>(wider.get())[i] = value;
		}
		// The move frees the old memory with its own deleter and brings over the new one, so the
		// mapped flag stays with the memory it describes.
		block.data = std::move(wider);
		block.width_code = width_code;
	}
	// When a new block could not be allocated its entry stays empty, and a later write to the same
	// stretch tries again.
	return block ? &block : nullptr;
}

// stores value(r) for r below run from position on, at the block's width
template <typename Value>
void store_run(cassette_sample_block &block, u64 position, u64 run, Value value)
{
	// value(r) is always at 32-bit scale and is cut to the block's width. write_block has made the
	// block at least as wide as the source, so no source bits are lost. The whole run must fit in
	// the block from position on.
	switch (block.width_code)
	{
	case 0:
	{
		u8 *const dest = block.data.get() + position;
		for (u64 r = 0; r < run; ++r)
			dest[r] = u8(u32(value(r)) >> 24);
		break;
	}
	case 1:
	{
		u16 *const dest = reinterpret_cast<u16 *>(block.data.get()) + position;
		for (u64 r = 0; r < run; ++r)
			dest[r] = u16(u32(value(r)) >> 16);
		break;
	}
	default:
	{
		s32 *const dest = reinterpret_cast<s32 *>(block.data.get()) + position;
		for (u64 r = 0; r < run; ++r)
			dest[r] = value(r);
		break;
	}
	}
}

u16 swap16(u16 value) { return u16((value >> 8) | (value << 8)); }
u32 swap32(u32 value)
{
	return (value >> 24) | ((value >> 8) & 0x0000ff00U) | ((value << 8) & 0x00ff0000U) | (value << 24);
}

s32 convert_in(const u8 *source, int waveform_flags)
{
	// Bits 1 and 2 of the flags are the width code. The wider cases copy through memcpy because an
	// element may lie at any address in the caller's buffer.
	switch ((waveform_flags >> 1) & 3)
	{
	case 0:
		if (waveform_flags & CASSETTE_WAVEFORM_UNSIGNED)
			return s32(u32(int(*source) - 128) << 24);
		return s32(u32(*source) << 24);
	case 1:
	{
		u16 value;
		std::memcpy(&value, source, 2);
		if (waveform_flags & CASSETTE_WAVEFORM_ENDIAN_FLIP)
			value = swap16(value);
		return s32(u32(value) << 16);
	}
	default:
	{
		u32 value;
		std::memcpy(&value, source, 4);
		if (waveform_flags & CASSETTE_WAVEFORM_ENDIAN_FLIP)
			value = swap32(value);
		return s32(value);
	}
	}
}

void convert_out(u8 *dest, s32 value, int waveform_flags)
{
	// Narrower widths drop the low bits without rounding: 0x12345678 goes out as 0x1234 in 16
	// bits.
	switch ((waveform_flags >> 1) & 3)
	{
	case 0:
		*dest = u8(value >> 24);
		break;
	case 1:
	{
		u16 out = u16(value >> 16);
		if (waveform_flags & CASSETTE_WAVEFORM_ENDIAN_FLIP)
			out = swap16(out);
		std::memcpy(dest, &out, 2);
		break;
	}
	case 2:
	{
		u32 out = u32(value);
		if (waveform_flags & CASSETTE_WAVEFORM_ENDIAN_FLIP)
			out = swap32(out);
		std::memcpy(dest, &out, 4);
		break;
	}
	default:
		break;
	}
}

// Stores the source elements over the range of every channel; each tape
// sample takes the nearest lower element, which is the element of the same
// place when the counts match. Elements of width_code keep their bits in a
// block of that width.
template <typename Convert>
bool put_range(cassette_image *cassette, const sample_range &range, std::size_t sample_count, std::size_t spacing, const u8 *source,
		unsigned width_code, Convert convert)
{
	// spacing counts bytes from one source element to the next, not elements, so one channel can
	// be picked out of interleaved frames.
	const u64 n = range.last - range.first + 1;
	const bool one_to_one = n == sample_count;
	const unsigned shift = block_shift(cassette->channels);
	const u64 block_samples = u64(1) << shift;
	for (int c = range.channel_first; c <= range.channel_last; ++c)
	{
		u64 j = range.first;
		while (j <= range.last)
		{
			const u64 offset = j & (block_samples - 1);
			// A run stops at the end of the block or of the range, whichever is nearer. On a mono
			// tape, samples 524280 to 524299 are stored as 8 at offset 524280 of block 0 and then
			// 12 at offset 0 of block 1.
			const u64 run = std::min<u64>(block_samples - offset, range.last - j + 1);
			cassette_sample_block *const block = write_block(cassette, c, j, shift, width_code);
			if (!block)
				return false;
			if (one_to_one)
			{
				const u8 *const element = source + ((j - range.first) * spacing);
				store_run(*block, offset, run, [&] (u64 r) { return convert(element + (r * spacing)); });
			}
			else
			{
				store_run(*block, offset, run, [&] (u64 r)
				{
					// The place within the range is scaled to the source and rounded down: 4 tape
					// samples from 2 elements take 0, 0, 1, 1, and 3 tape samples from 6 elements
					// take 0, 2, 4. Nothing is interpolated.
					const u64 k = u64((double(j + r - range.first) * double(sample_count)) / double(n));
					return convert(source + (k * spacing));
				});
			}
			j += run;
		}
	}
	return true;
}

cassette_image *new_image(const CassetteFormat *format, void *file, const io_procs *procs, int flags)
{
	cassette_image *const cassette = new (std::nothrow) cassette_image;
	if (!cassette)
		return nullptr;
	cassette->format = format;
	cassette->io.procs = procs;
	cassette->io.file = file;
	cassette->io.filler = 0;
	cassette->flags = flags;
	return cassette;
}

void free_image(cassette_image *cassette)
{
	delete cassette;
}

cassette_error perform_save(cassette_image *cassette)
{
	if (!cassette->format || !cassette->format->save)
		return CASSETTE_UNSUPPORTED;
	CassetteInfo info;
	cassette_get_info(cassette, &info);
	const cassette_error err = cassette->format->save(cassette, &info);
	// The flag goes only once the save has succeeded, so after a failure the image still counts as
	// changed and closing can try again.
	if (err == CASSETTE_SUCCESS)
		cassette->flags &= ~CASSETTE_FLAG_DIRTY;
	return err;
}

const s8 *choose_wave(const CassetteModulation *modulation, std::size_t *wave_bytes_length)
{
	// The length returned is the number of signed 8-bit steps in one cycle, 16 or 2; callers
	// spread them over the period of one bit.
	if (modulation->flags & CASSETTE_MODULATION_SINEWAVE)
	{
		*wave_bytes_length = std::size(sine_wave);
		return sine_wave;
	}
	*wave_bytes_length = std::size(square_wave);
	return square_wave;
}

// the bits of bytes from the least significant up; on an error the
// displacement so far is stored
cassette_error put_bytes(cassette_image *cassette, double time_index, const u8 *data, std::size_t length,
		const CassetteModulation *modulation, double *total)
{
	std::size_t wave_length;
	const s8 *const wave = choose_wave(modulation, &wave_length);
	for (std::size_t i = 0; i < length; ++i)
	{
		const u8 byte = data[i];
		for (int bit = 0; bit < 8; ++bit)
		{
			// Each bit lasts one period of its own frequency, so bytes differ in length. With ones
			// at 2400 Hz and zeros at 1200 Hz, byte 0x01 puts one short cycle and then seven long
			// ones, 6.25 ms in all.
			const double period = 1.0 / ((byte & (1 << bit)) ? modulation->one_frequency_canonical : modulation->zero_frequency_canonical);
			// With a null cassette nothing is stored but the time is still added up, which gives
			// the length of the data without a tape.
			if ((period != 0.0) && cassette)
			{
				const cassette_error err = cassette_put_samples(cassette, 0, time_index, period, wave_length, 1, wave, CASSETTE_WAVEFORM_8BIT);
				// Returns before the period is added, so the total covers only the bits stored in
				// full.
				if (err != CASSETTE_SUCCESS)
					return err;
			}
			time_index += period;
			*total += period;
		}
	}
	return CASSETTE_SUCCESS;
}

} // anonymous namespace


//  opening and closing

cassette_error cassette_open_choices(void *file, const io_procs *procs, const char *extension,
		const CassetteFormat *const *formats, int flags, cassette_image **outcassette, std::string *notice)
{
	if (outcassette)
		*outcassette = nullptr;
	if (notice)
		notice->clear();
	if (!formats)
		formats = cassette_default_formats;

	// The image exists before a format is chosen because identify gets the file through it.
	cassette_image *const cassette = new_image(nullptr, file, procs, flags);
	if (!cassette)
		return CASSETTE_OUT_OF_MEMORY;

	CassetteOptions opts = { 0, 0, 0 };
	const CassetteFormat *accepted = nullptr;
	for (int i = 0; formats[i] && !accepted; ++i)
	{
		// A null or empty extension skips this filter and lets every format in the list look at
		// the file.
		if (extension && *extension && !image_find_extension(formats[i]->extensions, extension))
			continue;
		// Cleared for each format so that the guesses and notice of one that refused do not pass
		// to the next. If none accepts, the notice left is that of the last one tried.
		opts = CassetteOptions{ 0, 0, 0 };
		cassette->notice.clear();
		const cassette_error err = formats[i]->identify(cassette, &opts);
		// Only this result means that the next format may try; any other error ends the whole
		// open.
		if (err == CASSETTE_INVALID_IMAGE)
			continue;
		if (err != CASSETTE_SUCCESS)
		{
			if (notice)
				*notice = cassette->notice;
			free_image(cassette);
			return err;
		}
		accepted = formats[i];
	}
	cassette_error err = CASSETTE_SUCCESS;
	if (!accepted)
		err = CASSETTE_INVALID_IMAGE;
	else if (!(flags & CASSETTE_FLAG_READONLY) && !accepted->save)
		err = CASSETTE_READ_WRITE_UNSUPPORTED;
	if (err == CASSETTE_SUCCESS)
	{
		// These must be in place before load, as compute_range needs both to place samples and
		// write_block numbers its blocks by the channel count.
		cassette->format = accepted;
		cassette->channels = opts.channels;
		cassette->sample_frequency = opts.sample_frequency;
		err = accepted->load(cassette);
	}
	// Copied before the image can be freed, and on success as well, since a tape may load with
	// something lacking.
	if (notice)
		*notice = cassette->notice;
	if (err != CASSETTE_SUCCESS)
	{
		free_image(cassette);
		return err;
	}
	// Loading puts samples, which marks the image dirty. Without this reset, a tape opened with
	// save on exit would be written back at close with no change made to it.
	cassette->flags &= ~CASSETTE_FLAG_DIRTY;
	if (outcassette)
		*outcassette = cassette;
	else
		cassette_close(cassette);
	return CASSETTE_SUCCESS;
}

cassette_error cassette_open(void *file, const io_procs *procs, const CassetteFormat *format, int flags, cassette_image **outcassette)
{
	// A list of one with an empty extension, so the format is tried whatever the file is called. A
	// null format makes the list empty and the result CASSETTE_INVALID_IMAGE.
	const CassetteFormat *const formats[2] = { format, nullptr };
	return cassette_open_choices(file, procs, "", formats, flags, outcassette);
}

cassette_error cassette_create(void *file, const io_procs *procs, const CassetteFormat *format,
		const CassetteOptions *opts, int flags, cassette_image **outcassette)
{
	if (outcassette)
		*outcassette = nullptr;
	// A new tape has to be writable in the end, so a read-only request or a format without save is
	// refused before anything is allocated.
	if ((flags & CASSETTE_FLAG_READONLY) || !format || !format->save)
		return CASSETTE_INVALID_IMAGE;
	if (!opts)
		opts = &default_options;
	cassette_image *const cassette = new_image(format, file, procs, flags);
	if (!cassette)
		return CASSETTE_OUT_OF_MEMORY;
	cassette->channels = opts->channels;
	cassette->sample_frequency = opts->sample_frequency;
	if (outcassette)
		*outcassette = cassette;
	else
		cassette_close(cassette);
	return CASSETTE_SUCCESS;
}

cassette_error cassette_save(cassette_image *cassette)
{
	return perform_save(cassette);
}

void cassette_close(cassette_image *cassette)
{
	if (!cassette)
		return;
	// The image is freed whatever the save returns, so a caller who needs the result calls
	// cassette_save first.
	if ((cassette->flags & CASSETTE_FLAG_SAVEONEXIT) && (cassette->flags & CASSETTE_FLAG_DIRTY))
		perform_save(cassette);
	free_image(cassette);
}

void cassette_change(cassette_image *cassette, void *file, const io_procs *procs, const CassetteFormat *format, int flags)
{
	// The new file does not hold the samples yet, so a writable image becomes dirty and save on
	// exit will write it. Nothing is saved to the former file here, and flags replaces the old
	// word entirely, save on exit included.
	if (!(flags & CASSETTE_FLAG_READONLY))
		flags |= CASSETTE_FLAG_DIRTY;
	cassette->io.file = file;
	cassette->io.procs = procs;
	cassette->format = format;
	cassette->flags = flags;
}

void cassette_get_info(cassette_image *cassette, CassetteInfo *info)
{
	info->channels = cassette->channels;
	// Always 16, whatever width the blocks keep their values at.
	info->bits_per_sample = 16;
	info->sample_frequency = cassette->sample_frequency;
	info->sample_count = cassette->sample_count;
}

void cassette_dump(cassette_image *cassette, const char *filename)
{
	std::FILE *const f = osd_file::open_stream(filename, "wb", OPEN_FLAG_DEVICE);
	if (!f)
		return;
	// The image is lent to the WAV format for one save and gets its own file and format back
	// before the stream is closed. Calling save directly, not through perform_save, leaves the
	// dirty flag alone, as the tape's own file is still behind.
	const io_generic saved_io = cassette->io;
	const CassetteFormat *const saved_format = cassette->format;
	cassette->io.procs = &stdio_ioprocs_noclose;
	cassette->io.file = f;
	cassette->format = &wavfile_format;
	CassetteInfo info;
	cassette_get_info(cassette, &info);
	wavfile_format.save(cassette, &info);
	cassette->io = saved_io;
	cassette->format = saved_format;
	std::fclose(f);
}


//  file access

void cassette_image_read(cassette_image *cassette, void *buffer, u64 offset, std::size_t length)
{
	io_generic_read(&cassette->io, buffer, offset, length);
}

void cassette_image_write(cassette_image *cassette, const void *buffer, u64 offset, std::size_t length)
{
	io_generic_write(&cassette->io, buffer, offset, length);
}

u64 cassette_image_size(cassette_image *cassette)
{
	return io_generic_size(&cassette->io);
}


//  samples

s32 cassette_sample_at(const cassette_image *cassette, int channel, std::size_t index)
{
	if ((channel < 0) || (channel >= cassette->channels))
		return 0;
	const unsigned shift = block_shift(cassette->channels);
	const std::size_t number = (index >> shift) * std::size_t(cassette->channels) + std::size_t(channel);
	// A block number past the end or an empty entry is a stretch never written, which is silence
	// and not an error.
	if ((number >= cassette->blocks.size()) || !cassette->blocks[number])
		return 0;
	return cassette->blocks[number].get(index & ((std::size_t(1) << shift) - 1));
}

cassette_error cassette_get_samples(cassette_image *cassette, int channel, double time_index, double sample_period,
		std::size_t sample_count, std::size_t sample_spacing, void *samples, int waveform_flags)
{
	if (!cassette)
		return CASSETTE_SUCCESS;
	const sample_range range = compute_range(cassette, channel, time_index, sample_period);
	// Must come before the scaling below, which divides by sample_count.
	if (sample_count == 0)
		return CASSETTE_SUCCESS;
	const double n = double(range.last - range.first + 1);
	const s64 channels = s64(range.channel_last) - s64(range.channel_first) + 1;
	u8 *const dest = static_cast<u8 *>(samples);
	if (channels == 1)
	{
		// one channel, as a deck plays it: each block is looked up once
		const unsigned shift = block_shift(cassette->channels);
		const std::size_t position_mask = (std::size_t(1) << shift) - 1;
		// No block has this number, so the first pass always looks its block up.
		std::size_t current = ~std::size_t(0);
		const cassette_sample_block *block = nullptr;
		for (std::size_t i = 0; i < sample_count; ++i)
		{
			// Takes the tape sample at or below each place, with no averaging over time: 5 samples
			// out of 10 read places 0, 2, 4, 6 and 8.
			const std::size_t s = std::size_t(u64((n * double(i)) / double(sample_count)) + range.first);
			const std::size_t number = (s >> shift) * std::size_t(cassette->channels) + std::size_t(range.channel_first);
			if (number != current)
			{
				current = number;
				// An absent block is remembered as null, so a silent stretch is looked up only
				// once too. The pointer stays good through the loop because reading never resizes
				// blocks.
				block = ((number < cassette->blocks.size()) && cassette->blocks[number]) ? &cassette->blocks[number] : nullptr;
			}
			convert_out(dest + (i * sample_spacing), block ? block->get(s & position_mask) : 0, waveform_flags);
		}
		return CASSETTE_SUCCESS;
	}
	for (std::size_t i = 0; i < sample_count; ++i)
	{
		const u64 s = u64((n * double(i)) / double(sample_count)) + range.first;
		// 64 bits wide so that adding up full-scale channels cannot overflow.
		s64 sum = 0;
		for (int c = range.channel_first; c <= range.channel_last; ++c)
			sum += cassette_sample_at(cassette, c, std::size_t(s));
		// A channel the tape lacks makes the count 0; the test avoids the division and yields
		// silence.
		const s32 value = (channels > 0) ? s32(sum / channels) : 0;
		convert_out(dest + (i * sample_spacing), value, waveform_flags);
	}
	return CASSETTE_SUCCESS;
}

cassette_error cassette_put_samples(cassette_image *cassette, int channel, double time_index, double sample_period,
		std::size_t sample_count, std::size_t sample_spacing, const void *samples, int waveform_flags)
{
	// Unlike a read, a put with no positive duration stores nothing; the negated test stops a NaN
	// as well.
	if (!cassette || !(sample_period > 0.0))
		return CASSETTE_SUCCESS;
	if (((waveform_flags >> 1) & 3) == 3)
		return CASSETTE_INTERNAL_ERROR;
	const sample_range range = compute_range(cassette, channel, time_index, sample_period);
	// A channel the tape lacks is skipped with success, before the length or the dirty flag can
	// change.
	if (range.channel_last < range.channel_first)
		return CASSETTE_SUCCESS;
	// The maximum keeps a put in the middle of the tape from shortening it. last is inclusive,
	// hence the 1 added.
	cassette->sample_count = std::max<std::size_t>(cassette->sample_count, std::size_t(range.last + 1));
	cassette->flags |= CASSETTE_FLAG_DIRTY;

	const u8 *const source = static_cast<const u8 *>(samples);
	bool ok;
	switch ((waveform_flags >> 1) & 3)
	{
	// Every conversion here returns the value at 32-bit scale, and the number before it is the
	// width code the block needs. Offset binary has its middle at 128: 128 becomes 0, 255 becomes
	// 0x7f000000 and 0 becomes the most negative value.
	case 0:
		if (waveform_flags & CASSETTE_WAVEFORM_UNSIGNED)
			ok = put_range(cassette, range, sample_count, sample_spacing, source, 0, [] (const u8 *p) { return s32(u32(int(*p) - 128) << 24); });
		else
			ok = put_range(cassette, range, sample_count, sample_spacing, source, 0, [] (const u8 *p) { return s32(u32(*p) << 24); });
		break;
	// Unflipped bytes are joined low byte first on any host: 0x34, 0x12 gives 0x1234 and is stored
	// at scale 0x12340000.
	case 1:
		if (waveform_flags & CASSETTE_WAVEFORM_ENDIAN_FLIP)
			ok = put_range(cassette, range, sample_count, sample_spacing, source, 1, [] (const u8 *p) { return convert_in(p, CASSETTE_WAVEFORM_16BIT | CASSETTE_WAVEFORM_ENDIAN_FLIP); });
		else
			ok = put_range(cassette, range, sample_count, sample_spacing, source, 1, [] (const u8 *p) { return s32(u32(p[0] | (p[1] << 8)) << 16); });
		break;
	default:
		if (waveform_flags & CASSETTE_WAVEFORM_ENDIAN_FLIP)
			ok = put_range(cassette, range, sample_count, sample_spacing, source, 2, [] (const u8 *p) { return convert_in(p, CASSETTE_WAVEFORM_32BIT | CASSETTE_WAVEFORM_ENDIAN_FLIP); });
		else
			ok = put_range(cassette, range, sample_count, sample_spacing, source, 2, [] (const u8 *p) { return s32(u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24)); });
		break;
	}
	return ok ? CASSETTE_SUCCESS : CASSETTE_OUT_OF_MEMORY;
}

cassette_error cassette_get_sample(cassette_image *cassette, int channel, double time_index, double sample_period, s32 *sample)
{
	const sample_range range = compute_range(cassette, channel, time_index, sample_period);
	s64 sum = 0;
	// Only the sample at the start of the interval is read, one from each channel; the duration
	// has no effect on the value.
	for (int c = range.channel_first; c <= range.channel_last; ++c)
		sum += cassette_sample_at(cassette, c, std::size_t(range.first));
	const s64 channels = s64(range.channel_last) - s64(range.channel_first) + 1;
	*sample = (channels > 0) ? s32(sum / channels) : 0;
	return CASSETTE_SUCCESS;
}

cassette_error cassette_put_sample(cassette_image *cassette, int channel, double time_index, double sample_period, s32 sample)
{
	// One element with a spacing of 0 is repeated over the whole interval. It counts as a 32-bit
	// sample, so the blocks it touches are widened to 32 bits.
	return cassette_put_samples(cassette, channel, time_index, sample_period, 1, 0, &sample, CASSETTE_WAVEFORM_32BIT);
}

namespace {

// Frames between the file at offset and the tape, in chunks of whole frames
// through one 64 KiB buffer (frames of up to 8192 bytes); each channel's
// samples are put or got with the frame size as their spacing.
cassette_error transfer_samples(cassette_image *cassette, int channels, double time_index, double sample_period,
		std::size_t sample_count, u64 offset, int waveform_flags, bool to_tape)
{
	constexpr std::size_t MAX_FRAME = 8192, BUFFER = 0x10000;
	const std::size_t bytes_per_sample = std::size_t(1) << ((waveform_flags >> 1) & 3);
	const std::size_t frame_size = bytes_per_sample * std::size_t(channels);
	if (sample_count == 0)
		return CASSETTE_SUCCESS;
	// Keeps the division below from meeting a 0 and makes sure that at least 8 frames fit in the
	// buffer.
	if ((frame_size == 0) || (frame_size > MAX_FRAME))
		return CASSETTE_INVALID_IMAGE;
	const std::unique_ptr<u8[]> storage(new (std::nothrow) u8[BUFFER]);
	if (!storage)
		return CASSETTE_OUT_OF_MEMORY;
	u8 *const buffer = storage.get();
	// Stereo 16-bit frames take 4 bytes, which gives 16384 frames to a chunk.
	const std::size_t frames_per_chunk = BUFFER / frame_size;
	std::size_t done = 0;
	while (done < sample_count)
	{
		const std::size_t chunk = std::min(frames_per_chunk, sample_count - done);
		// Worked out anew from the frames done, not added up chunk by chunk, so rounding errors do
		// not pile up along a long tape.
		const double chunk_time = time_index + ((double(done) * sample_period) / double(sample_count));
		const double chunk_period = (double(chunk) * sample_period) / double(sample_count);
		if (to_tape)
			cassette_image_read(cassette, buffer, offset, chunk * frame_size);
		for (int i = 0; i < channels; ++i)
		{
			// The channel's sample in the first frame; stepping by frame_size from there meets
			// only this channel.
			u8 *const samples = buffer + (std::size_t(i) * bytes_per_sample);
			const cassette_error err = to_tape
					? cassette_put_samples(cassette, i, chunk_time, chunk_period, chunk, frame_size, samples, waveform_flags)
					: cassette_get_samples(cassette, i, chunk_time, chunk_period, chunk, frame_size, samples, waveform_flags);
			if (err != CASSETTE_SUCCESS)
				return err;
		}
		if (!to_tape)
			cassette_image_write(cassette, buffer, offset, chunk * frame_size);
		done += chunk;
		offset += chunk * frame_size;
	}
	return CASSETTE_SUCCESS;
}

} // anonymous namespace

cassette_error cassette_read_samples(cassette_image *cassette, int channels, double time_index, double sample_period,
		std::size_t sample_count, u64 offset, int waveform_flags)
{
	return transfer_samples(cassette, channels, time_index, sample_period, sample_count, offset, waveform_flags, true);
}

cassette_error cassette_write_samples(cassette_image *cassette, int channels, double time_index, double sample_period,
		std::size_t sample_count, u64 offset, int waveform_flags)
{
	return transfer_samples(cassette, channels, time_index, sample_period, sample_count, offset, waveform_flags, false);
}


//  modulated data

cassette_error cassette_put_modulated_data(cassette_image *cassette, int channel, double time_index,
		const void *data, std::size_t data_length, const CassetteModulation *modulation, double *time_displacement)
{
	(void)channel;
	double total = 0.0;
	const cassette_error err = put_bytes(cassette, time_index, static_cast<const u8 *>(data), data_length, modulation, &total);
	// Stored on failure too, and then gives the time of the bits before the one that failed.
	if (time_displacement)
		*time_displacement = total;
	return err;
}

cassette_error cassette_put_modulated_filler(cassette_image *cassette, int channel, double time_index,
		u8 filler, std::size_t filler_length, const CassetteModulation *modulation, double *time_displacement)
{
	double total = 0.0;
	for (std::size_t i = 0; i < filler_length; ++i)
	{
		double delta = 0.0;
		// Each byte starts where the previous one ended. If one fails, the function returns
		// without touching time_displacement.
		const cassette_error err = cassette_put_modulated_data(cassette, channel, time_index + total, &filler, 1, modulation, &delta);
		if (err != CASSETTE_SUCCESS)
			return err;
		total += delta;
	}
	if (time_displacement)
		*time_displacement = total;
	return CASSETTE_SUCCESS;
}

cassette_error cassette_read_modulated_data(cassette_image *cassette, int channel, double time_index,
		u64 offset, u64 length, const CassetteModulation *modulation, double *time_displacement)
{
	if (length == 0)
	{
		if (time_displacement)
			*time_displacement = 0.0;
		return CASSETTE_SUCCESS;
	}
	u8 local[1024];
	std::unique_ptr<u8[]> heap;
	u8 *buffer = local;
	std::size_t buffer_size = sizeof(local);
	if (length > sizeof(local))
	{
		// Short data uses the local array; longer data gets a heap buffer of at most 100000 bytes,
		// so memory does not grow with the length asked for.
		buffer_size = std::size_t(std::min<u64>(length, 100000));
		heap.reset(new (std::nothrow) u8[buffer_size]);
		if (!heap)
			return CASSETTE_OUT_OF_MEMORY;
		buffer = heap.get();
	}
	double total = 0.0;
	while (length > 0)
	{
		const std::size_t chunk = std::size_t(std::min<u64>(buffer_size, length));
		cassette_image_read(cassette, buffer, offset, chunk);
		double delta = 0.0;
		const cassette_error err = cassette_put_modulated_data(cassette, channel, time_index, buffer, chunk, modulation, &delta);
		if (err != CASSETTE_SUCCESS)
			return err;
		// The next chunk must start where this one's last bit ended, and only delta tells that,
		// since the time depends on the bits themselves.
		time_index += delta;
		total += delta;
		offset += chunk;
		length -= chunk;
	}
	if (time_displacement)
		*time_displacement = total;
	return CASSETTE_SUCCESS;
}

cassette_error cassette_put_modulated_data_bit(cassette_image *cassette, int channel, double time_index,
		u8 data, const CassetteModulation *modulation, double *time_displacement)
{
	(void)channel;
	std::size_t wave_length;
	const s8 *const wave = choose_wave(modulation, &wave_length);
	// Any data other than 0 counts as a one; this takes a single bit, not a byte.
	const double period = 1.0 / (data ? modulation->one_frequency_canonical : modulation->zero_frequency_canonical);
	if ((period != 0.0) && cassette)
	{
		const cassette_error err = cassette_put_samples(cassette, 0, time_index, period, wave_length, 1, wave, CASSETTE_WAVEFORM_8BIT);
		if (err != CASSETTE_SUCCESS)
		{
			if (time_displacement)
				*time_displacement = 0.0;
			return err;
		}
	}
	if (time_displacement)
		*time_displacement = period;
	return CASSETTE_SUCCESS;
}

cassette_error cassette_modulation_identify(cassette_image *cassette, const CassetteModulation *modulation, CassetteOptions *opts)
{
	(void)cassette;
	std::size_t wave_length;
	choose_wave(modulation, &wave_length);
	opts->channels = 1;
	opts->bits_per_sample = 8;
	// Gives each step of the wave two tape samples even at the highest frequency allowed: 2500 Hz
	// needs 2500 x 16 x 2 = 80000 with the sine wave and 10000 with the square one. The file
	// itself is not looked at.
	opts->sample_frequency = u32(std::max(modulation->zero_frequency_high, modulation->one_frequency_high) * double(wave_length) * 2.0);
	return CASSETTE_SUCCESS;
}


//  legacy converters

cassette_error cassette_legacy_identify(cassette_image *cassette, CassetteOptions *opts, const CassetteLegacyWaveFiller *legacy_args)
{
	(void)cassette;
	opts->channels = 1;
	opts->bits_per_sample = 16;
	opts->sample_frequency = legacy_args->sample_frequency;
	return CASSETTE_SUCCESS;
}

cassette_error cassette_legacy_construct(cassette_image *cassette, const CassetteLegacyWaveFiller *legacy_args)
{
	const u64 size = cassette_image_size(cassette);
	s64 chunk_size = legacy_args->chunk_size;
	if (chunk_size == 0)
		chunk_size = 1;
	else if (chunk_size < 0)
		chunk_size = s64(size);
	int header_samples = legacy_args->header_samples;

	// total is the room set aside for samples, while done further down counts those really
	// produced; only the latter reach the tape.
	s64 total;
	if (legacy_args->chunk_sample_calc)
	{
		// chunk_sample_calc takes the length as an int, so a larger file cannot be passed to it.
		if (size > 0x7fffffffU)
			return CASSETTE_OUT_OF_MEMORY;
		std::vector<u8> bytes(static_cast<std::size_t>(size));
		cassette_image_read(cassette, bytes.data(), 0, bytes.size());
		const int count = legacy_args->chunk_sample_calc(bytes.data(), int(size));
		if (count < 0)
			return CASSETTE_INVALID_IMAGE;
		total = count;
		if (header_samples < 0)
			header_samples = count;
	}
	else
	{
		// Rounds up so that a last partial chunk has room: 10 bytes in chunks of 4 make 3 chunks.
		// An empty file taken whole has a chunk size of 0, which must not be divided by.
		total = (chunk_size > 0) ? s64((size + u64(chunk_size) - 1) / u64(chunk_size)) * legacy_args->chunk_samples : 0;
	}
	total += std::max(header_samples, 0) + std::max(legacy_args->trailer_samples, 0);
	if (total < 0)
		return CASSETTE_INVALID_IMAGE;
	std::vector<s16> samples(static_cast<std::size_t>(total), 0);
	std::vector<u8> chunk(static_cast<std::size_t>(std::max<s64>(chunk_size, 1)));

	s64 done = 0;
	if (header_samples > 0)
	{
		// The marker passed in place of file bytes is not a readable address; fill_wave has to
		// compare against it before using the pointer.
		const int produced = legacy_args->fill_wave(samples.data(), int(total), CASSETTE_LEGACY_HEADER);
		if (produced < 0)
			return CASSETTE_INVALID_IMAGE;
		done += produced;
	}
	u64 offset = 0;
	// Ends when the buffer is full, the file is used up or the converter returns 0. fill_wave must
	// not return more than the length it is given, as done moves on by the result unchecked.
	while ((done < total) && (offset < size))
	{
		// Asks for a full chunk even when the file ends inside it.
		cassette_image_read(cassette, chunk.data(), offset, std::size_t(chunk_size));
		offset += u64(chunk_size);
		const int produced = legacy_args->fill_wave(samples.data() + done, int(total - done), chunk.data());
		if (produced < 0)
			return CASSETTE_INVALID_IMAGE;
		if (produced == 0)
			break;
		done += produced;
	}
	if (legacy_args->trailer_samples > 0)
	{
		// Follows directly on the data, wherever that ended, and gets all the room left rather
		// than just trailer_samples.
		const int produced = legacy_args->fill_wave(samples.data() + done, int(total - done), CASSETTE_LEGACY_TRAILER);
		if (produced < 0)
			return CASSETTE_INVALID_IMAGE;
		done += produced;
	}
	const double frequency = legacy_args->sample_frequency ? double(legacy_args->sample_frequency) : 11025.0;
	// The duration is chosen so that samples made at the tape's own frequency are copied one to
	// one: 44100 of them at 44100 Hz fill exactly 1 s. At another frequency they are stretched or
	// thinned to fit.
	return cassette_put_samples(cassette, 0, 0.0, double(done) / frequency, std::size_t(done), 2, samples.data(), CASSETTE_WAVEFORM_16BIT);
}
