#include "cassimg.h"

#include <algorithm>

const CassetteOptions cassette_default_options = { 1, 16, 44100 };

std::unique_ptr<cassette_image> cassette_create_empty(const CassetteOptions *options, int flags)
{
	if (!options)
		options = &cassette_default_options;
	auto cassette = std::make_unique<cassette_image>();
	cassette->channels = options->channels;
	cassette->flags = flags;
	cassette->sample_frequency = options->sample_frequency;
	return cassette;
}

void cassette_get_info(const cassette_image *cassette, CassetteInfo *info)
{
	info->channels = cassette->channels;
	info->bits_per_sample = 16;
	info->sample_frequency = cassette->sample_frequency;
	info->sample_count = cassette->sample_count;
}

void cassette_put_pcm16(cassette_image *cassette, int channel, std::size_t first, const s16 *values, std::size_t count)
{
	constexpr std::size_t block_size = cassette_image::SAMPLE_BLOCK;
	std::size_t done = 0;
	while (done < count)
	{
		const std::size_t index = first + done;
		const std::size_t number = (index / block_size) * std::size_t(cassette->channels) + std::size_t(channel);
		if (cassette->blocks.size() <= number)
			cassette->blocks.resize(number + 1);
		if (!cassette->blocks[number])
			cassette->blocks[number] = std::make_unique<std::vector<s32>>();
		std::vector<s32> &block = *cassette->blocks[number];
		const std::size_t offset = index % block_size;
		const std::size_t run = std::min(count - done, block_size - offset);
		if (block.size() < offset + run)
			block.resize(block_size, 0);
		for (std::size_t i = 0; i < run; ++i)
			block[offset + i] = s32(u32(u16(values[done + i])) << 16);
		done += run;
	}
	if (count)
	{
		cassette->sample_count = std::max(cassette->sample_count, first + count);
		cassette->flags |= CASSETTE_FLAG_DIRTY;
	}
}

s32 cassette_sample_at(const cassette_image *cassette, int channel, std::size_t index)
{
	constexpr std::size_t block_size = cassette_image::SAMPLE_BLOCK;
	const std::size_t number = (index / block_size) * std::size_t(cassette->channels) + std::size_t(channel);
	if ((number >= cassette->blocks.size()) || !cassette->blocks[number])
		return 0;
	const std::vector<s32> &block = *cassette->blocks[number];
	const std::size_t offset = index % block_size;
	return (offset < block.size()) ? block[offset] : 0;
}
