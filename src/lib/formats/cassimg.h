// The in-memory tape: channels of signed 32-bit samples at one sample
// frequency, its length the sample count over the frequency. Samples live in
// blocks of SAMPLE_BLOCK values; block (index / SAMPLE_BLOCK) x channels +
// channel holds a channel's value at index, and a value never stored reads
// as 0.
#ifndef VEXO_LIB_FORMATS_CASSIMG_H
#define VEXO_LIB_FORMATS_CASSIMG_H

#include "coretypes.h"

#include <cstddef>
#include <memory>
#include <vector>

struct CassetteFormat;

// what a caller asks of a new tape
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

// the image flag word
enum : int
{
	CASSETTE_FLAG_READONLY = 1,
	CASSETTE_FLAG_SAVEONEXIT = 2,
	CASSETTE_FLAG_DIRTY = 0x10000
};

struct cassette_image
{
	static constexpr std::size_t SAMPLE_BLOCK = 0x40000;

	const CassetteFormat *format = nullptr;
	int channels = 0;
	int flags = 0;
	u32 sample_frequency = 0;
	std::vector<std::unique_ptr<std::vector<s32>>> blocks;
	// one past the highest index ever stored
	std::size_t sample_count = 0;
};

// 1 channel, 16 bits, 44100 Hz
extern const CassetteOptions cassette_default_options;

// an empty tape of the options' channels and frequency (the defaults when null)
std::unique_ptr<cassette_image> cassette_create_empty(const CassetteOptions *options, int flags);
// bits per sample is not kept by the tape and reads as 16
void cassette_get_info(const cassette_image *cassette, CassetteInfo *info);
// 16-bit values as the top half of the 32-bit samples, from index first on
void cassette_put_pcm16(cassette_image *cassette, int channel, std::size_t first, const s16 *values, std::size_t count);
// the value at index; 0 where nothing was stored
s32 cassette_sample_at(const cassette_image *cassette, int channel, std::size_t index);

#endif // VEXO_LIB_FORMATS_CASSIMG_H
