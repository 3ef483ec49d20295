// The SDL2 renderer's candidate conversions: a fixed table of source format,
// SDL pixel format and kernel, expanded once into one list per source format
// and ranked by the throughput each candidate shows while the program runs.
#ifndef VEXO_OSD_MODULES_RENDER_COPYINFO13_H
#define VEXO_OSD_MODULES_RENDER_COPYINFO13_H

#include "blit13.h"

#include <cstdint>

enum texture_source_format
{
	SDL_TEXFORMAT_ARGB32 = 0,
	SDL_TEXFORMAT_RGB32,
	SDL_TEXFORMAT_RGB32_PALETTED,
	SDL_TEXFORMAT_YUY16,
	SDL_TEXFORMAT_YUY16_PALETTED,
	SDL_TEXFORMAT_PALETTE16,
	SDL_TEXFORMAT_RGB15,
	SDL_TEXFORMAT_RGB15_PALETTED,
	SDL_TEXFORMAT_PALETTE16A
};

// the SDL pixel formats and blend modes the table names, as SDL numbers them
namespace sdl13 {
constexpr std::uint32_t PIXELFORMAT_ARGB8888 = 0x16362004;
constexpr std::uint32_t PIXELFORMAT_RGB888 = 0x16161804;
constexpr std::uint32_t PIXELFORMAT_UYVY = 0x59565955;
constexpr std::uint32_t PIXELFORMAT_YUY2 = 0x32595559;
constexpr std::uint32_t PIXELFORMAT_YVYU = 0x55595659;
constexpr std::uint32_t PIXELFORMAT_RGB555 = 0x15130f02;
constexpr std::uint32_t PIXELFORMAT_ARGB1555 = 0x15331002;
constexpr int BLENDMODE_NONE = 0;
constexpr int BLENDMODE_BLEND = 1;
constexpr int BLENDMODE_ADD = 2;
constexpr int BLENDMODE_MOD = 4;
constexpr int BLENDMODE_ALL = -1;  // a table row standing for all four
} // namespace sdl13

struct copy_info_t
{
	std::int32_t source_format;  // -1 ends the default table
	std::uint32_t sdl_format;
	const blit_base *kernel;
	std::int32_t blend_mode;
	const char *source_name;
	const char *sdl_name;
	std::uint64_t pixel_count;
	std::int64_t time;           // osd_ticks spent converting, submitting and presenting
	std::int32_t samples;
	std::int32_t perf;           // KPixel/s; 0 not yet measured, -1 never chosen by ranking
	copy_info_t *next;
};

// 52 rows and the terminator; the expansion order of these rows decides every choice
extern const copy_info_t s_blit_info_default[53];

// one list per source format, shared by every window until released
class copy_info_lists
{
public:
	static constexpr int LIST_COUNT = 12;

	copy_info_lists() = default;
	~copy_info_lists() { release(); }
	copy_info_lists(const copy_info_lists &) = delete;
	copy_info_lists &operator=(const copy_info_lists &) = delete;

	void expand_copy_info(const copy_info_t *table);
	// frees every node and empties the heads
	void release();

	copy_info_t *head(int format) const { return m_heads[format]; }

private:
	void add_list(int format, const copy_info_t &row, std::int32_t blend_mode);

	copy_info_t *m_heads[LIST_COUNT] = {};
};

// The best candidate of a list for a record, or null. supported(sdl_format,
// sdl_name) answers whether the SDL renderer can create such textures.
template <typename Supported>
copy_info_t *compute_size_type(copy_info_t *list, bool is_rotated, std::int32_t sdl_blend_mode, Supported &&supported)
{
	copy_info_t *first = nullptr;
	copy_info_t *best = nullptr;
	std::uint32_t best_perf = 0;
	for (copy_info_t *node = list; node; node = node->next)
	{
		if (node->kernel->is_rotating != is_rotated || node->blend_mode != sdl_blend_mode || !supported(node->sdl_format, node->sdl_name))
			continue;
		if (node->perf == 0)
			return node;
		if (!first)
			first = node;
		// more than 2 % faster to win; -1 compares below every product
		if (std::int32_t((best_perf * 102) / 100) < node->perf)
		{
			best = node;
			best_perf = std::uint32_t(node->perf);
		}
	}
	return best ? best : first;
}

// Charges one drawn quad of texels render-texture pixels to its candidate,
// with its share of the last present.
void record_quad(copy_info_t &candidate, std::int64_t texels, std::int64_t last_blit_time, std::int64_t last_blit_pixels, std::int64_t ticks_per_second);

#endif // VEXO_OSD_MODULES_RENDER_COPYINFO13_H
