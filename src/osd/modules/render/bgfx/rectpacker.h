// Packs rectangles into square bins, largest first, by guillotine splits.
#ifndef VEXO_OSD_MODULES_RENDER_BGFX_RECTPACKER_H
#define VEXO_OSD_MODULES_RENDER_BGFX_RECTPACKER_H

#include "bitmap.h"

#include <cstdint>
#include <vector>

// Describes rectangles by size, format and pixel source, and hands them back in nested lists with
// a position added. Private working entries repeat that data beside two child numbers and a packed
// flag.
class rectangle_packer
{
public:
	struct packable_rectangle
	{
		std::uint32_t hash;
		std::uint32_t format;
		int width;
		int height;
		int rowpixels;
		const rgb_t *palette;
		void *base;
	};

	// Size and position start at -1, so a default-built entry differs from one placed at 0,0.
	struct packed_rectangle
	{
		std::uint32_t hash = 0;
		std::uint32_t format = 0;
		int width = -1;
		int height = -1;
		int x = -1;
		int y = -1;
		int rowpixels = 0;
		const rgb_t *palette = nullptr;
		void *base = nullptr;
	};

	bool pack(const std::vector<packable_rectangle> &rectangles, std::vector<std::vector<packed_rectangle>> &packs, int pack_size);
	void clear();

private:
	struct rectangle
	{
		int x, y, width, height;
		std::uint32_t hash;
		std::uint32_t format;
		int rowpixels;
		const rgb_t *palette;
		void *base;
		int children[2];
		bool packed;
	};

	// Equal sides count as fitting and a is not turned: 16x8 fits into 16x16, but 8x17 does not.
	static bool fits(const rectangle &a, const rectangle &b) { return a.width <= b.width && a.height <= b.height; }
	bool fill(int node);
	void split(int node, int rect);
	void add_pack_to_array(int node, std::vector<packed_rectangle> &list) const;

	int m_pack_size = 0;
	int m_num_packed = 0;
	std::vector<rectangle> m_rects;
	std::vector<rectangle> m_nodes;
	std::vector<int> m_roots;
};

#endif // VEXO_OSD_MODULES_RENDER_BGFX_RECTPACKER_H
