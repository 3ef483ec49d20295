// Tile layers: the index tables, the cache refresh and its triggers, the pen
// tables, save state; the machine's list and the device form.
#include "tilemap_rig.h"

#include "fatal_error_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace emu_test {

DEFINE_DEVICE_TYPE(TILEMAP_TEST_PALETTE, tilemap_test_palette_device, "tilemap_test_palette", "Tile Layer Test Palette")

} // namespace emu_test

using emu_test::test_tile;
using emu_test::tile_pens;
using emu_test::tilemap_rig;
using vexo_test::fatal_text;

namespace {

std::vector<u32> iota(u32 count, u32 first = 0)
{
	std::vector<u32> result;
	for (u32 i = 0; i < count; i++)
		result.push_back(first + i);
	return result;
}

//**************************************************************************
//  INDEX TABLES AND REFRESH
//**************************************************************************

TEST(Tilemap, FreshLayerAsksForEveryTileOnceInLogicalOrder)
{
	tilemap_rig rig;
	tilemap_t &tmap = rig.create(4, 2);

	for (u32 i = 0; i < 8; i++)
		EXPECT_EQ(i, tmap.memory_to_logical(i));
	for (int group : { 0, 17, 255 })
		for (u32 pen : { 0U, 1U, 255U })
			EXPECT_EQ(TILEMAP_PIXEL_LAYER0, tmap.pen_flags(group, pen));
	EXPECT_EQ(32U, tmap.width());
	EXPECT_EQ(16U, tmap.height());

	tmap.pixmap_update();
	EXPECT_EQ(iota(8), rig.take_calls());
	tmap.pixmap_update();
	EXPECT_TRUE(rig.take_calls().empty());
}

TEST(Tilemap, GlobalFlipMirrorsPositionsAndPixels)
{
	tilemap_rig rig;
	rig.tiles[0].pens = tile_pens(8, 8, [] (int x, int y) { return u8(x + 8 * y); });
	tilemap_t &tmap = rig.create(4, 2);
	tmap.pixmap_update();
	rig.take_calls();

	tmap.set_flip(TILEMAP_FLIPX);
	EXPECT_EQ(3U, tmap.memory_to_logical(0));
	EXPECT_EQ(0U, tmap.logical_to_memory(3));
	tmap.pixmap_update();
	EXPECT_EQ(8U, rig.take_calls().size());
	for (int y = 0; y < 8; y++)
		for (int x = 0; x < 8; x++)
			ASSERT_EQ(x + 8 * y, tmap.pixmap().pix(y, 24 + 7 - x)) << x << "," << y;

	tmap.set_flip(TILEMAP_FLIPX);
	tmap.pixmap_update();
	EXPECT_TRUE(rig.take_calls().empty());
}

TEST(Tilemap, DirtyingAnUnmappedIndexDoesNothing)
{
	tilemap_rig rig;
	// positions 4 and 5 share memory index 4; nothing maps to 5
	tilemap_t &tmap = rig.machine().tilemap().create(rig.gfxdecode(), rig.get_info(),
			rig.mapper([] (u32 col, u32 row, u32 cols, u32) { u32 const i = row * cols + col; return (i == 5) ? 4 : i; }), 8, 8, 4, 2);
	tmap.pixmap_update();
	rig.take_calls();

	tmap.mark_tile_dirty(5);
	tmap.mark_tile_dirty(8);
	tmap.mark_tile_dirty(0xffffffff);
	tmap.pixmap_update();
	EXPECT_TRUE(rig.take_calls().empty());

	tmap.mark_tile_dirty(6);
	tmap.pixmap_update();
	EXPECT_EQ(std::vector<u32>{ 6 }, rig.take_calls());
}

TEST(Tilemap, PenMaskAndPaletteBaseShapeThePixel)
{
	struct pen_case { u8 pen; u8 pen_mask; u32 palette_base; u16 pixel; u8 flags; };
	static const pen_case cases[] = {
		{ 0x1f, 0x0f, 0x0000, 0x000f, 0x40 },     // the masked pen picks the table entry too
		{ 0x20, 0xff, 0xfff0, 0x0010, 0x10 },     // the sum keeps 16 bits
		{ 0x05, 0xff, 0x0100, 0x0105, 0x10 },
	};
	for (pen_case const &c : cases)
	{
		tilemap_rig rig;
		rig.tiles[0] = test_tile{ tile_pens(8, 8, [&] (int, int) { return c.pen; }), {}, c.palette_base, 2, 0, 0, c.pen_mask, 0xff };
		tilemap_t &tmap = rig.create(1, 1);
		tmap.map_pen_to_layer(0, 0x0f, TILEMAP_PIXEL_LAYER2);
		tmap.pixmap_update();
		EXPECT_EQ(c.pixel, tmap.pixmap().pix(3, 5)) << int(c.pen);
		EXPECT_EQ(c.flags | 2, tmap.flagsmap().pix(3, 5)) << int(c.pen);
		EXPECT_EQ(0, tmap.tile_flags(0)) << "uniform tile";
	}
}

TEST(Tilemap, CoverageMaskAndForcedLayers)
{
	tilemap_rig rig;
	// 12 × 12: the mask runs on across rows, most significant bit first
	std::vector<u8> mask((12 * 12 + 7) / 8, 0);
	mask[12 / 8] = 0x80 >> (12 % 8);          // bit 12: the first pixel of the second row
	rig.tiles[0] = test_tile{ tile_pens(12, 12, [] (int, int) { return 1; }), mask, 0, 3 };
	rig.tiles[1] = test_tile{ tile_pens(12, 12, [] (int, int) { return 1; }), mask, 0, 3, 0, TILE_FORCE_LAYER1 };
	tilemap_t &tmap = rig.create(2, 1, 12, 12);
	tmap.pixmap_update();

	bitmap_ind8 &flags = tmap.flagsmap();
	EXPECT_EQ(0x13, flags.pix(1, 0));
	EXPECT_EQ(0x03, flags.pix(0, 0));
	EXPECT_EQ(0x03, flags.pix(1, 1));
	EXPECT_EQ(0x03, flags.pix(11, 11));
	EXPECT_EQ(TILEMAP_PIXEL_LAYER0, tmap.tile_flags(0));

	// a forced layer joins every pixel and the mask is ignored
	for (int y = 0; y < 12; y++)
		for (int x = 12; x < 24; x++)
			ASSERT_EQ(0x33, flags.pix(y, x)) << x << "," << y;
	EXPECT_EQ(0, tmap.tile_flags(1));
}

TEST(Tilemap, PenTables)
{
	tilemap_rig rig;
	tilemap_t &tmap = rig.create(1, 1);

	tmap.set_transmask(3, 1, 0);
	EXPECT_EQ(0x20, tmap.pen_flags(3, 0));
	EXPECT_EQ(0x30, tmap.pen_flags(3, 1));
	EXPECT_EQ(0x30, tmap.pen_flags(3, 31));
	EXPECT_EQ(0x10, tmap.pen_flags(3, 32));
	EXPECT_EQ(0x10, tmap.pen_flags(3, 255));

	tmap.map_pens_to_layer(1, 0x02, 0x0f, 0x40);   // every pen whose low nibble is 2
	EXPECT_EQ(0x40, tmap.pen_flags(1, 0x02));
	EXPECT_EQ(0x40, tmap.pen_flags(1, 0xf2));
	EXPECT_EQ(0x10, tmap.pen_flags(1, 0x03));

	tmap.map_pen_to_layer(0, 7, 0);
	tmap.set_transparent_pen(300);
	for (u32 pen : { 0U, 7U, 255U })
		EXPECT_EQ(0x10, tmap.pen_flags(0, pen)) << pen;

	tmap.map_pen_to_layer(1, 5, 0x40);
	tmap.set_transparent_pen(5);
	EXPECT_EQ(0x00, tmap.pen_flags(0, 5));
	EXPECT_EQ(0x10, tmap.pen_flags(0, 4));
	EXPECT_EQ(0x40, tmap.pen_flags(1, 5));
}

TEST(Tilemap, OnlyPenEditsThatChangeSomethingRedraw)
{
	tilemap_rig rig;
	tilemap_t &tmap = rig.create(2, 2);
	tmap.set_transparent_pen(5);
	tmap.set_transmask(2, 0x0f, 0xf0);
	tmap.pixmap_update();
	rig.take_calls();

	tmap.set_transparent_pen(5);
	tmap.set_transmask(2, 0x0f, 0xf0);
	tmap.map_pens_to_layer(7, 0, 0, 0x10);
	tmap.pixmap_update();
	EXPECT_TRUE(rig.take_calls().empty());

	tmap.map_pen_to_layer(7, 9, 0x20);
	tmap.pixmap_update();
	EXPECT_EQ(iota(4), rig.take_calls());
}

TEST(Tilemap, ChangedElementRedrawsEveryTile)
{
	tilemap_rig rig;
	rig.tiles[1].gfxnum = 2;
	tilemap_t &tmap = rig.create(2, 2);
	tmap.pixmap_update();
	rig.take_calls();
	EXPECT_EQ(1U, rig.gfxdecode().gfx(2)->dirty_sequence());

	rig.gfxdecode().gfx(0)->mark_all_dirty();    // no cached tile uses it
	tmap.pixmap_update();
	EXPECT_TRUE(rig.take_calls().empty());

	rig.gfxdecode().gfx(2)->mark_all_dirty();
	tmap.pixmap_update();
	EXPECT_EQ(iota(4), rig.take_calls());
	tmap.pixmap_update();
	EXPECT_TRUE(rig.take_calls().empty());
}

TEST(Tilemap, DebugInfoReportsTheUnflippedTileAndItsColour)
{
	tilemap_rig rig;
	gfx_element &gfx = *rig.gfxdecode().gfx(1);
	rig.tiles[0] = test_tile{ {}, {}, gfx.color_base() + 3 * gfx.color_granularity(), 0, 0, 0, 0xff, 1 };
	tilemap_t &tmap = rig.create(4, 2);
	tmap.set_flip(TILEMAP_FLIPX | TILEMAP_FLIPY);

	u8 gfxnum = 0;
	u32 code = 99, color = 99;
	tmap.get_info_debug(0, 0, gfxnum, code, color);
	EXPECT_EQ(std::vector<u32>{ 0 }, rig.take_calls());
	EXPECT_EQ(1, gfxnum);
	EXPECT_EQ(0U, code);
	EXPECT_EQ(3U, color);
}

TEST(Tilemap, TileFromAnElementTakesItsColourBase)
{
	tilemap_rig rig;
	tile_data tile{};
	tile.decoder = &rig.gfxdecode();
	tile.set(1, 5, 3, TILE_FLIPX);
	EXPECT_EQ(0x100U + 3 * 16, tile.palette_base);
	EXPECT_EQ(1, tile.gfxnum);
	EXPECT_EQ(5U, tile.code);
	EXPECT_EQ(TILE_FLIPX, tile.flags);
}

TEST(Tilemap, SaveStateItemsAndLoadedFlip)
{
	tilemap_rig rig;
	tilemap_t &tmap = rig.create(4, 2);
	std::vector<std::string> names;
	std::vector<u32> counts;
	u8 *attributes = nullptr;
	for (emu_test::saved_item const &item : emu_test::saved_items(rig.machine().save()))
	{
		if (item.name.rfind("tilemap/1/", 0) != 0)
			continue;
		names.push_back(item.name.substr(10));
		counts.push_back(item.size * item.count);
		if (item.name == "tilemap/1/m_attributes")
			attributes = static_cast<u8 *>(item.data);
	}
	EXPECT_EQ((std::vector<std::string>{ "m_enable", "m_attributes", "m_palette_offset", "m_scrollrows", "m_scrollcols",
			"m_rowscroll", "m_colscroll", "m_dx", "m_dx_flipped", "m_dy", "m_dy_flipped" }), names);
	EXPECT_EQ((std::vector<u32>{ 1, 1, 4, 4, 4, 16 * 4, 32 * 4, 4, 4, 4, 4 }), counts);

	ASSERT_NE(nullptr, attributes);
	tmap.pixmap_update();
	rig.take_calls();
	*attributes = TILEMAP_FLIPX;
	rig.machine().save().dispatch_postload();
	EXPECT_EQ(3U, tmap.memory_to_logical(0));
	tmap.pixmap_update();
	EXPECT_EQ(8U, rig.take_calls().size());
}

TEST(Tilemap, UnknownStandardMapperIsFatal)
{
	tilemap_rig rig;
	EXPECT_EQ("Tilemap init unknown mapper 8", fatal_text([&] { rig.create(2, 2, 8, 8, TILEMAP_STANDARD_COUNT); }));
	EXPECT_EQ(0, rig.machine().tilemap().count());
}

TEST(Tilemap, StandardMappers)
{
	struct mapper_case { tilemap_standard_mapper mapper; u32 memindex; };
	// the memory index of position (1, 0) of a 4 × 2 layer
	static const mapper_case cases[] = {
		{ TILEMAP_SCAN_ROWS, 1 }, { TILEMAP_SCAN_ROWS_FLIP_X, 2 }, { TILEMAP_SCAN_ROWS_FLIP_Y, 5 }, { TILEMAP_SCAN_ROWS_FLIP_XY, 6 },
		{ TILEMAP_SCAN_COLS, 2 }, { TILEMAP_SCAN_COLS_FLIP_X, 4 }, { TILEMAP_SCAN_COLS_FLIP_Y, 3 }, { TILEMAP_SCAN_COLS_FLIP_XY, 5 },
	};
	tilemap_rig rig;
	for (mapper_case const &c : cases)
	{
		tilemap_t &tmap = rig.create(4, 2, 8, 8, c.mapper);
		EXPECT_EQ(c.memindex, tmap.logical_to_memory(1)) << int(c.mapper);
	}
}


//**************************************************************************
//  MANAGER AND DEVICE
//**************************************************************************

// creates two plain layers when it starts, before the layer device
DECLARE_DEVICE_TYPE(TILEMAP_TEST_MAKER, layer_maker_device)

class layer_maker_device : public device_t
{
public:
	layer_maker_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TILEMAP_TEST_MAKER, tag, owner, clock)
	{
	}

	u32 share_bits = 16;
	const char *share_name = ":layer";

protected:
	void device_start() override
	{
		gfxdecode_device &gfx = *siblingdevice<gfxdecode_device>("gfxdecode");
		tilemap_get_info_delegate info(*this);
		info.set([] (tilemap_t &, tile_data &, tilemap_memory_index) { }, "layer_maker_device::info");
		machine().tilemap().create(gfx, info, TILEMAP_SCAN_ROWS, 8, 8, 2, 2);
		machine().tilemap().create(gfx, info, TILEMAP_SCAN_COLS, 8, 8, 2, 2);
		if (share_name)
			machine().memory().share_alloc(share_name, u8(share_bits), 64, ENDIANNESS_LITTLE, m_share_data);
	}

private:
	u32 m_share_data[16] = { };
};

DEFINE_DEVICE_TYPE(TILEMAP_TEST_MAKER, layer_maker_device, "tilemap_test_maker", "Tile Layer Test Maker")

// the calls of the layer device's get-info callback
std::vector<u32> g_device_calls;

struct layer_setup
{
	int bytes_per_entry = 2;
	u32 share_bits = 16;
	const char *share_name = ":layer";
	bool info = true;
	bool mapper = false;
	tilemap_standard_mapper standard = TILEMAP_SCAN_ROWS;
	bool transparent_pen = false;
};

emu_test::config_function layer_device(layer_setup setup)
{
	return [setup] (machine_config &config, device_t &)
	{
		auto &maker = config.device_add<layer_maker_device>("maker", TILEMAP_TEST_MAKER, 0);
		maker.share_bits = setup.share_bits;
		maker.share_name = setup.share_name;
		auto &layer = config.device_add<tilemap_device>("layer", TILEMAP, 0);
		layer.set_gfxdecode_tag("gfxdecode");
		if (setup.info)
			layer.set_info_callback([] (tilemap_t &, tile_data &, tilemap_memory_index index) { g_device_calls.push_back(index); }, "info");
		if (setup.mapper)
			layer.set_layout([] (u32 col, u32 row, u32 cols, u32) { return row * cols + col; }, "mapper", 8, 4);
		if (!setup.mapper || setup.standard != TILEMAP_SCAN_ROWS)
			layer.set_layout(setup.standard, 8, 4);
		layer.set_bytes_per_entry(setup.bytes_per_entry);
		if (setup.transparent_pen)
			layer.set_transparent_pen(3);
	};
}

std::unique_ptr<tilemap_rig> layer_rig(layer_setup setup)
{
	g_device_calls.clear();
	return std::make_unique<tilemap_rig>(256, 256, rectangle(0, 255, 0, 255), layer_device(setup));
}

TEST(TilemapManager, NumbersAndListsLayersInCreationOrder)
{
	auto rig = layer_rig({ .transparent_pen = true });
	tilemap_manager &manager = rig->machine().tilemap();
	tilemap_device &layer = rig->device<tilemap_device>("layer");

	ASSERT_EQ(3, manager.count());
	EXPECT_EQ(2U, manager.find(0)->cols());
	EXPECT_EQ(2U, manager.find(1)->rows());
	EXPECT_EQ(static_cast<tilemap_t *>(&layer), manager.find(2));
	EXPECT_EQ(nullptr, manager.find(3));
	EXPECT_EQ(&layer, layer.tilemap_t::device());
	EXPECT_EQ(nullptr, manager.first()->device());

	std::vector<std::string> enables;
	for (emu_test::saved_item const &item : emu_test::saved_items(rig->machine().save()))
		if (item.name.rfind("tilemap/", 0) == 0 && item.name.find("/m_enable") != std::string::npos)
			enables.push_back(item.name);
	EXPECT_EQ((std::vector<std::string>{ "tilemap/1/m_enable", "tilemap/2/m_enable", "tilemap/3/m_enable" }), enables);
	EXPECT_EQ(0x00, layer.pen_flags(0, 3));
	EXPECT_EQ(64U, layer.width());
}

// layers that count their deletions: a plain one, and one that is a device
int g_deleted_layers = 0;

class counted_tilemap : public tilemap_t
{
public:
	explicit counted_tilemap(device_t &owner) : tilemap_t(owner) { }
	~counted_tilemap() override { g_deleted_layers++; }
};

DECLARE_DEVICE_TYPE(TILEMAP_TEST_LAYER, counted_layer_device)

class counted_layer_device : public device_t, public tilemap_t
{
public:
	counted_layer_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TILEMAP_TEST_LAYER, tag, owner, clock)
		, tilemap_t(static_cast<device_t &>(*this))
	{
	}
	~counted_layer_device() override { g_deleted_layers++; }

	using device_t::machine;
	using device_t::next;

protected:
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(TILEMAP_TEST_LAYER, counted_layer_device, "tilemap_test_layer", "Tile Layer Test Device Layer")

TEST(TilemapManager, DestructionDeletesOnlyPlainLayers)
{
	tilemap_rig rig(256, 256, rectangle(0, 255, 0, 255), [] (machine_config &config, device_t &)
	{
		config.device_add("layer", TILEMAP_TEST_LAYER, 0);
	});
	counted_layer_device &layer = rig.device<counted_layer_device>("layer");
	g_deleted_layers = 0;
	{
		tilemap_manager manager(rig.machine());
		manager.create(rig.gfxdecode(), rig.get_info(), TILEMAP_SCAN_ROWS, 8, 8, 2, 2, new counted_tilemap(rig.machine().root_device()));
		manager.create(rig.gfxdecode(), rig.get_info(), TILEMAP_SCAN_ROWS, 8, 8, 8, 4, &layer);
		manager.create(rig.gfxdecode(), rig.get_info(), TILEMAP_SCAN_ROWS, 8, 8, 2, 2, new counted_tilemap(rig.machine().root_device()));
		EXPECT_EQ(3, manager.count());
		EXPECT_EQ(&layer, layer.tilemap_t::device());
	}
	EXPECT_EQ(2, g_deleted_layers);
	EXPECT_EQ(8U, layer.cols());
	layer.pixmap_update();
}

TEST(TilemapManager, FlipAllRebuildsOnlyLayersWhoseFlipDiffers)
{
	tilemap_rig rig;
	tilemap_manager &manager = rig.machine().tilemap();
	tilemap_t &flipped = rig.create(2, 1);
	flipped.set_flip(TILEMAP_FLIPY);
	tilemap_t &plain = rig.create(2, 1);
	flipped.pixmap_update();
	plain.pixmap_update();
	rig.take_calls();

	manager.set_flip_all(TILEMAP_FLIPY);
	EXPECT_EQ(TILEMAP_FLIPY, plain.flip());
	flipped.pixmap_update();
	EXPECT_TRUE(rig.take_calls().empty());
	plain.pixmap_update();
	EXPECT_EQ(2U, rig.take_calls().size());

	manager.set_flip_all(TILEMAP_FLIPY);
	plain.pixmap_update();
	flipped.pixmap_update();
	EXPECT_TRUE(rig.take_calls().empty());

	manager.mark_all_dirty();
	plain.pixmap_update();
	flipped.pixmap_update();
	EXPECT_EQ(4U, rig.take_calls().size());
}

TEST(TilemapDevice, WritesDirtyTheTilesTheirEntrySpans)
{
	struct write_case { int bytes_per_entry; u32 share_bits; int width; offs_t offset; std::vector<u32> dirtied; };
	static const write_case cases[] = {
		{ 2, 16, 16, 5, { 5 } },
		{ 1, 16, 16, 5, { 10, 11 } },
		{ 4, 16, 16, 5, { 2 } },
		{ 1, 32, 32, 3, { 12, 13, 14, 15 } },
		{ 2, 32, 32, 3, { 6, 7 } },
		{ 1, 8, 8, 9, { 9 } },
	};
	for (write_case const &c : cases)
	{
		auto rig = layer_rig({ .bytes_per_entry = c.bytes_per_entry, .share_bits = c.share_bits });
		tilemap_device &layer = rig->device<tilemap_device>("layer");
		ASSERT_NE(nullptr, layer.basemem().base());
		layer.pixmap_update();
		g_device_calls.clear();

		// the whole entry is dirtied even when the mask keeps the value
		if (c.width == 8)
			layer.write8(c.offset, 0x12);
		else if (c.width == 16)
			layer.write16(c.offset, 0x1234, 0x00ff);
		else
			layer.write32(c.offset, 0, 0);
		layer.pixmap_update();
		EXPECT_EQ(c.dirtied, g_device_calls) << c.bytes_per_entry << " " << c.width;
	}
}

TEST(TilemapDevice, WritesStoreIntoTheShare)
{
	auto rig = layer_rig({});
	tilemap_device &layer = rig->device<tilemap_device>("layer");
	layer.write16(3, 0xabcd, 0xff00);
	layer.write16(3, 0x1234, 0x00ff);
	EXPECT_EQ(0xab34, layer.basemem().read16(3));
	EXPECT_EQ(nullptr, layer.extmem().base());
}

TEST(TilemapDevice, ExtensionShareAloneBindsNothing)
{
	auto rig = layer_rig({ .share_name = ":layer_ext" });
	tilemap_device &layer = rig->device<tilemap_device>("layer");
	EXPECT_EQ(nullptr, layer.basemem().base());
	EXPECT_EQ(nullptr, layer.extmem().base());
	layer.pixmap_update();
	g_device_calls.clear();
	layer.write16(1, 0xffff);
	layer.write16_ext(1, 0xffff);
	layer.write8(0, 1);
	layer.write32_ext(0, 1);
	layer.pixmap_update();
	EXPECT_TRUE(g_device_calls.empty());
}

TEST(TilemapDevice, StandardMapperWinsOverACallback)
{
	auto rig = layer_rig({ .mapper = true, .standard = TILEMAP_SCAN_ROWS_FLIP_Y });
	tilemap_device &layer = rig->device<tilemap_device>("layer");
	EXPECT_EQ(3U * 8, layer.logical_to_memory(0));
}

TEST(TilemapDevice, MissingCallbacksAreFatal)
{
	EXPECT_EQ("Tilemap device ':layer' has no get info callback!", fatal_text([] { layer_rig({ .info = false }); }));
	EXPECT_EQ("Tilemap device ':layer' has no mapper callback!", fatal_text([]
	{
		tilemap_rig rig(256, 256, rectangle(0, 255, 0, 255), [] (machine_config &config, device_t &)
		{
			auto &layer = config.device_add<tilemap_device>("layer", TILEMAP, 0);
			layer.set_gfxdecode_tag("gfxdecode");
			layer.set_info_callback([] (tilemap_t &, tile_data &, tilemap_memory_index) { }, "info");
		});
	}));
}

} // anonymous namespace
