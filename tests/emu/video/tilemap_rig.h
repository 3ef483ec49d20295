// Test support for tile layers: a running machine with a palette, a graphics
// decoder holding three element sets and a screen, and tile layers whose
// tiles come from pens the test builds.
#ifndef VEXO_TESTS_EMU_TILEMAP_RIG_H
#define VEXO_TESTS_EMU_TILEMAP_RIG_H

#include "video_rig.h"

#include "device/digfx.h"
#include "device/dipalette.h"
#include "video/drawgfx.h"
#include "video/tilemap.h"

#include <functional>
#include <map>
#include <vector>

namespace emu_test {

DECLARE_DEVICE_TYPE(TILEMAP_TEST_PALETTE, tilemap_test_palette_device)

class tilemap_test_palette_device : public device_t, public device_palette_interface
{
public:
	tilemap_test_palette_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TILEMAP_TEST_PALETTE, tag, owner, clock)
		, device_palette_interface(mconfig, *this)
	{
	}

protected:
	void device_start() override { }
	u32 palette_entries() const override { return 0x1000; }
};

// 8 × 8 at 4 bits per pixel: 16 entries between colours
inline constexpr gfx_layout tilemap_test_layout =
{
	8, 8, 16, 4,
	{ 0, 1, 2, 3 },
	{ 0, 4, 8, 12, 16, 20, 24, 28 },
	{ 0 * 32, 1 * 32, 2 * 32, 3 * 32, 4 * 32, 5 * 32, 6 * 32, 7 * 32 },
	256, nullptr, nullptr
};

// sets 0 to 2, filled later, colour bases 0, 0x100 and 0x200
inline const gfx_decode_entry tilemap_test_gfx[] =
{
	{ nullptr, 0, &tilemap_test_layout, 0x000, 16, 0 },
	{ nullptr, 0, &tilemap_test_layout, 0x100, 16, 0 },
	{ nullptr, 0, &tilemap_test_layout, 0x200, 16, 0 },
	{ nullptr, 0, nullptr, 0, 0, 0 }
};

// what a test layer's get-info callback hands over for one memory index
struct test_tile
{
	std::vector<u8> pens;
	std::vector<u8> mask;
	u32 palette_base = 0;
	u8 category = 0;
	u8 group = 0;
	u8 flags = 0;
	u8 pen_mask = 0xff;
	u8 gfxnum = 0xff;
};

class tilemap_rig
{
public:
	// more: extra devices, added after the palette, decoder and screen
	explicit tilemap_rig(int width = 256, int height = 256, rectangle visible = rectangle(0, 255, 0, 255), config_function more = nullptr)
		: m_rig([width, height, visible, more] (machine_config &config, device_t &root)
		{
			config.device_add("palette", TILEMAP_TEST_PALETTE, 0);
			auto &gfx = config.device_add<gfxdecode_device>("gfxdecode", GFXDECODE, 0);
			gfx.set_palette("palette");
			gfx.set_decode_table(tilemap_test_gfx);
			add_screen(config, "screen", width, height, visible, ATTOSECONDS_PER_SECOND / 60);
			if (more)
				more(config, root);
		})
	{
		m_rig.osd.with_window = false;
		m_rig.start();
	}

	running_machine &machine() { return m_rig.machine(); }
	screen_device &screen() { return m_rig.screen(); }
	gfxdecode_device &gfxdecode() { return m_rig.device<gfxdecode_device>("gfxdecode"); }
	device_palette_interface &palette() { return m_rig.device<tilemap_test_palette_device>("palette"); }
	template <class DeviceClass> DeviceClass &device(const char *tag) { return m_rig.device<DeviceClass>(tag); }

	// fills the record from tiles[memory index], or pen 0 where there is none
	tilemap_get_info_delegate get_info()
	{
		tilemap_get_info_delegate result(machine().root_device());
		result.set([this] (tilemap_t &, tile_data &tile, tilemap_memory_index index)
		{
			calls.push_back(index);
			auto const found = tiles.find(index);
			test_tile const &source = (found != tiles.end()) ? found->second : blank;
			tile.pen_data = source.pens.empty() ? nullptr : source.pens.data();
			tile.mask_data = source.mask.empty() ? nullptr : source.mask.data();
			tile.palette_base = source.palette_base;
			tile.category = source.category;
			tile.group = source.group;
			tile.flags = source.flags;
			tile.pen_mask = source.pen_mask;
			tile.gfxnum = source.gfxnum;
			tile.code = index;
		}, "tilemap_rig::get_info");
		return result;
	}

	tilemap_mapper_delegate mapper(std::function<u32 (u32, u32, u32, u32)> function)
	{
		tilemap_mapper_delegate result(machine().root_device());
		result.set([function] (u32 col, u32 row, u32 cols, u32 rows) { return function(col, row, cols, rows); }, "tilemap_rig::mapper");
		return result;
	}

	tilemap_t &create(u32 cols, u32 rows, u16 tilewidth = 8, u16 tileheight = 8, tilemap_standard_mapper mapper = TILEMAP_SCAN_ROWS)
	{
		return machine().tilemap().create(gfxdecode(), get_info(), mapper, tilewidth, tileheight, cols, rows);
	}

	// the memory indices asked for since the last call
	std::vector<u32> take_calls()
	{
		std::vector<u32> result;
		result.swap(calls);
		return result;
	}

	std::map<u32, test_tile> tiles;
	std::vector<u32> calls;

private:
	test_tile blank;
	video_rig m_rig;
};

// a tile of the given size whose pen at (x, y) is pen(x, y)
inline std::vector<u8> tile_pens(int width, int height, std::function<u8 (int, int)> pen)
{
	std::vector<u8> result;
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++)
			result.push_back(pen(x, y));
	return result;
}

} // namespace emu_test

#endif // VEXO_TESTS_EMU_TILEMAP_RIG_H
