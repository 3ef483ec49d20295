// The in-memory tape: channels of signed 32-bit samples at one sample
// frequency, its length the sample count over the frequency, read and written
// by time in seconds. Samples live in blocks of SAMPLE_BLOCK values; block
// (index / SAMPLE_BLOCK) x channels + channel holds a channel's value at
// index, and a value never stored reads as 0. Formats reach the tape's file
// only through its io_generic handle. A plain function set over plain
// records: the caller owns an image from open or create until close.
#ifndef VEXO_LIB_FORMATS_CASSIMG_H
#define VEXO_LIB_FORMATS_CASSIMG_H

#include "coretypes.h"
#include "imageutl.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// results of every operation that can fail
enum cassette_error : int
{
	CASSETTE_SUCCESS = 0,
	CASSETTE_INTERNAL_ERROR = 1,         // an invalid waveform width code
	CASSETTE_UNSUPPORTED = 2,            // saving without a save procedure
	CASSETTE_OUT_OF_MEMORY = 3,
	CASSETTE_INVALID_IMAGE = 4,          // no format accepts the file; bad creation parameters
	CASSETTE_READ_WRITE_UNSUPPORTED = 5  // the accepting format cannot save a writable image
};

// the image flag word
enum : int
{
	CASSETTE_FLAG_READONLY = 1,
	CASSETTE_FLAG_SAVEONEXIT = 2,
	CASSETTE_FLAG_DIRTY = 0x10000
};

// waveform flags of a caller's sample buffer: bit 0 byte-swapped, bits 1-2
// the width code (bytes per sample 1 << code), bit 3 8-bit offset binary
enum : int
{
	CASSETTE_WAVEFORM_8BIT = 0,
	CASSETTE_WAVEFORM_16BIT = 2,
	CASSETTE_WAVEFORM_32BIT = 4,
	CASSETTE_WAVEFORM_ENDIAN_FLIP = 1,
	CASSETTE_WAVEFORM_UNSIGNED = 8,
	CASSETTE_WAVEFORM_16BITLE = CASSETTE_WAVEFORM_16BIT,
	CASSETTE_WAVEFORM_32BITLE = CASSETTE_WAVEFORM_32BIT,
	CASSETTE_WAVEFORM_8BIT_UNSIGNED = CASSETTE_WAVEFORM_8BIT | CASSETTE_WAVEFORM_UNSIGNED
};

struct cassette_image;

struct CassetteOptions
{
	int channels;
	int bits_per_sample;
	u32 sample_frequency;
};

struct CassetteInfo
{
	int channels;
	int bits_per_sample;
	u32 sample_frequency;
	std::size_t sample_count;
};

struct CassetteFormat
{
	const char *extensions;
	cassette_error (*identify)(cassette_image *cassette, CassetteOptions *opts);
	cassette_error (*load)(cassette_image *cassette);
	// null when the format cannot write
	cassette_error (*save)(cassette_image *cassette, const CassetteInfo *info);
};

// The samples of one channel over one stretch of the tape, zero until
// written. The blocks of all channels of a stretch hold SAMPLE_BLOCK samples
// together, so that a tape of many channels keeps small blocks and its
// memory follows the samples it holds. A block keeps the top 8, 16 or all 32
// bits of its values, as wide as the widest sample put into it, so that a
// tape loaded from a file takes the memory the file's samples do; a wider
// sample widens the block. A mono block of 32-bit samples is one large page
// of the system (2 MiB), mapped on its own boundary where the system maps
// them, so that a long recording is written through a few hundred page
// faults rather than one per small page; other blocks come zeroed from the
// heap.
struct cassette_sample_block_free
{
	bool mapped = false;
	void operator()(u8 *block) const;
};

struct cassette_sample_block
{
	std::unique_ptr<u8[], cassette_sample_block_free> data;
	// bytes per sample 1 << width_code, as in the waveform flags
	unsigned width_code = 0;

	explicit operator bool() const { return bool(data); }
	s32 get(std::size_t position) const;
};

struct cassette_image
{
	static constexpr unsigned SAMPLE_BLOCK_SHIFT = 19;
	static constexpr std::size_t SAMPLE_BLOCK = std::size_t(1) << SAMPLE_BLOCK_SHIFT;

	const CassetteFormat *format = nullptr;
	io_generic io = { nullptr, nullptr, 0 };
	int channels = 0;
	int flags = 0;
	u32 sample_frequency = 0;
	std::vector<cassette_sample_block> blocks;
	// one past the highest index ever stored
	std::size_t sample_count = 0;
	// what the format found wrong with the file: why it refused it, or what
	// the tape it loaded lacks; empty when nothing was
	std::string notice;
};

// one bit is one cycle of the wave at the nominal frequency of its value
struct CassetteModulation
{
	int flags;                 // bit 0: sine wave, else square wave
	double zero_frequency_low;
	double zero_frequency_canonical;
	double zero_frequency_high;
	double one_frequency_low;
	double one_frequency_canonical;
	double one_frequency_high;
};

enum : int { CASSETTE_MODULATION_SQUAREWAVE = 0, CASSETTE_MODULATION_SINEWAVE = 1 };

// a converter of file bytes to 16-bit samples, chunk by chunk
struct CassetteLegacyWaveFiller
{
	// source is a chunk of file bytes, or CASSETTE_LEGACY_HEADER or _TRAILER
	int (*fill_wave)(s16 *buffer, int length, const u8 *bytes);
	int chunk_size;            // 0 means 1, negative the whole file
	int chunk_samples;
	int (*chunk_sample_calc)(const u8 *bytes, int length);
	u32 sample_frequency;
	int header_samples;        // negative: what chunk_sample_calc returned
	int trailer_samples;
};

#define CASSETTE_LEGACY_HEADER (reinterpret_cast<const u8 *>(std::intptr_t(-1)))
#define CASSETTE_LEGACY_TRAILER (reinterpret_cast<const u8 *>(std::intptr_t(-2)))

// 1 channel, 16 bits, 44100 Hz
extern const CassetteOptions default_options;
// the formats tried when a caller gives none, null-terminated
extern const CassetteFormat *const cassette_default_formats[];

// opening and closing; notice, when given, takes what the format found wrong
// with the file, whether it opened or not
cassette_error cassette_open_choices(void *file, const io_procs *procs, const char *extension,
		const CassetteFormat *const *formats, int flags, cassette_image **outcassette, std::string *notice = nullptr);
cassette_error cassette_open(void *file, const io_procs *procs, const CassetteFormat *format, int flags, cassette_image **outcassette);
cassette_error cassette_create(void *file, const io_procs *procs, const CassetteFormat *format,
		const CassetteOptions *opts, int flags, cassette_image **outcassette);
cassette_error cassette_save(cassette_image *cassette);
// saves first when opened with save on exit and dirty; the file stays open
void cassette_close(cassette_image *cassette);
void cassette_change(cassette_image *cassette, void *file, const io_procs *procs, const CassetteFormat *format, int flags);
void cassette_get_info(cassette_image *cassette, CassetteInfo *info);
// the tape as a WAV file at path; nothing when it cannot be opened
void cassette_dump(cassette_image *cassette, const char *filename);

// file access for formats
void cassette_image_read(cassette_image *cassette, void *buffer, u64 offset, std::size_t length);
void cassette_image_write(cassette_image *cassette, const void *buffer, u64 offset, std::size_t length);
u64 cassette_image_size(cassette_image *cassette);

// samples over time intervals; channel -1 is every channel (averaged on reads)
cassette_error cassette_get_samples(cassette_image *cassette, int channel, double time_index, double sample_period,
		std::size_t sample_count, std::size_t sample_spacing, void *samples, int waveform_flags);
cassette_error cassette_put_samples(cassette_image *cassette, int channel, double time_index, double sample_period,
		std::size_t sample_count, std::size_t sample_spacing, const void *samples, int waveform_flags);
cassette_error cassette_get_sample(cassette_image *cassette, int channel, double time_index, double sample_period, s32 *sample);
cassette_error cassette_put_sample(cassette_image *cassette, int channel, double time_index, double sample_period, s32 sample);

// interleaved frames between the file at offset and the tape
cassette_error cassette_read_samples(cassette_image *cassette, int channels, double time_index, double sample_period,
		std::size_t sample_count, u64 offset, int waveform_flags);
cassette_error cassette_write_samples(cassette_image *cassette, int channels, double time_index, double sample_period,
		std::size_t sample_count, u64 offset, int waveform_flags);

// modulated data, one wave cycle per bit, always on channel 0
cassette_error cassette_put_modulated_data(cassette_image *cassette, int channel, double time_index,
		const void *data, std::size_t data_length, const CassetteModulation *modulation, double *time_displacement);
cassette_error cassette_put_modulated_filler(cassette_image *cassette, int channel, double time_index,
		u8 filler, std::size_t filler_length, const CassetteModulation *modulation, double *time_displacement);
cassette_error cassette_read_modulated_data(cassette_image *cassette, int channel, double time_index,
		u64 offset, u64 length, const CassetteModulation *modulation, double *time_displacement);
cassette_error cassette_put_modulated_data_bit(cassette_image *cassette, int channel, double time_index,
		u8 data, const CassetteModulation *modulation, double *time_displacement);
cassette_error cassette_modulation_identify(cassette_image *cassette, const CassetteModulation *modulation, CassetteOptions *opts);

// legacy converters
cassette_error cassette_legacy_identify(cassette_image *cassette, CassetteOptions *opts, const CassetteLegacyWaveFiller *legacy_args);
cassette_error cassette_legacy_construct(cassette_image *cassette, const CassetteLegacyWaveFiller *legacy_args);

// the stored value at index; 0 where nothing was stored (creates no block)
s32 cassette_sample_at(const cassette_image *cassette, int channel, std::size_t index);

#endif // VEXO_LIB_FORMATS_CASSIMG_H
