// The graphics viewer's fixture systems: "uigfx" with a palette of 256 pens
// over 16 indirect colours, a palette over palette memory (300 entries), a
// decoder with an 8 x 8 and a 16 x 16 set and two 512 x 256 tilemaps whose
// tiles carry categories; "uigfxnp" with the same sets and tilemaps but no
// palette at all.
#include "viewgfx_fixture.h"

#include "device/digfx.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "emucore.h"
#include "input/ioport.h"
#include "input/ioport_field.h"
#include "machine/machine.h"
#include "media/romentry.h"
#include "memory/emumem.h"
#include "video/drawgfx.h"
#include "video/emupal.h"
#include "video/rawcolor.h"
#include "video/screen.h"
#include "video/tilemap.h"

#include <array>

namespace ui_test {

// The arithmetic is done in int and the mask keeps the low 15 bits, so words wrap: index 0 gives
// 0x0421, a 1 in each channel, and index 109 gives 32776 & 0x7fff = 8.
u16 gfx_palette_word(int index)
{
	return u16((index * 0x0123 + 0x0421) & 0x7fff);
}

// y counts double, so swapped coordinates show: code 1 gives 5 at (2, 1) and 6 at (1, 2). Codes 16
// apart look the same.
u8 gfx_small_pixel(int code, int x, int y)
{
	return u8((code + x + 2 * y) & 15);
}

// x * y is symmetric, so this set cannot reveal swapped axes; its twelve codes do differ in the
// first pixel, as 3 has no factor in common with 16.
u8 gfx_large_pixel(int code, int x, int y)
{
	return u8((code * 3 + x * y) & 15);
}

} // namespace ui_test

namespace {

// the palette's memory, made before the palette starts and looks for it
class uigfx_palmem_device : public device_t
{
public:
	uigfx_palmem_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

protected:
	void device_start() override
	{
		// The size is in bytes, 600 for 300 words. The share's tag is the full path of the palette
		// added in uigfx, and its storage stays in this device.
		machine().memory().share_alloc(":palette", 16, sizeof(m_words), ENDIANNESS_LITTLE, m_words.data());
	}

private:
	std::array<u16, ui_test::GFX_MEMORY_ENTRIES> m_words{};
};

DECLARE_DEVICE_TYPE(UIGFX_PALMEM, uigfx_palmem_device)
DEFINE_DEVICE_TYPE(UIGFX_PALMEM, uigfx_palmem_device, "uigfx_palmem", "UI Graphics Test Palette Memory")

uigfx_palmem_device::uigfx_palmem_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, UIGFX_PALMEM, tag, owner, clock)
{
}

// packed 4-bit pixels, the left one in the high nibble
constexpr gfx_layout small_layout =
{
	8, 8, ui_test::GFX_SMALL_CODES, 4,
	{ 0, 1, 2, 3 },
	{ 0, 4, 8, 12, 16, 20, 24, 28 },
	{ 0 * 32, 1 * 32, 2 * 32, 3 * 32, 4 * 32, 5 * 32, 6 * 32, 7 * 32 },
	8 * 32, nullptr, nullptr
};

// A row is 16 pixels of 4 bits, 64 bits, and an element 1024 bits or 128 bytes, the size pack
// writes and m_large reserves per code.
constexpr gfx_layout large_layout =
{
	16, 16, ui_test::GFX_LARGE_CODES, 4,
	{ 0, 1, 2, 3 },
	{ 0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60 },
	{ 0 * 64, 1 * 64, 2 * 64, 3 * 64, 4 * 64, 5 * 64, 6 * 64, 7 * 64,
		8 * 64, 9 * 64, 10 * 64, 11 * 64, 12 * 64, 13 * 64, 14 * 64, 15 * 64 },
	16 * 64, nullptr, nullptr
};

// No region is named, so the sets have no pixels until machine_start sets their source. Sixteen
// colour codes of 16 pens use 256 palette entries, within the 300 there are. The entry with the
// null layout ends the table.
const gfx_decode_entry uigfx_decode[] =
{
	{ nullptr, 0, &small_layout, 0x00, 16, 0 },
	{ nullptr, 0, &large_layout, 0x00, 16, 0 },
	{ nullptr, 0, nullptr, 0, 0, 0 }
};

class uigfx_state : public driver_device
{
public:
	uigfx_state(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

	void uigfx(machine_config &config)
	{
		palette_device &indirect = config.device_add<palette_device>("ipalette", PALETTE, 0);
		indirect.set_init([] (palette_device &palette) { indirect_init(palette); }, "uigfx_state::indirect_init");
		indirect.set_entries(256).set_indirect_entries(16);
		config.device_add("palmem", UIGFX_PALMEM, 0);
		config.device_add<palette_device>("palette", PALETTE, 0).set_format(xrgb_555_t(), ui_test::GFX_MEMORY_ENTRIES);
		common(config).set_palette("palette");
	}

	void uigfxnp(machine_config &config)
	{
		// No palette device is added, so machine_start finds none and skips writing the palette
		// words.
		common(config).set_palette_disable(true);
	}

	std::vector<std::string> searchpath() const override { return { }; }

protected:
	gfxdecode_device &common(machine_config &config)
	{
		screen_device &screen = config.device_add<screen_device>("screen", SCREEN, 0);
		screen.set_screen_type(SCREEN_TYPE_RASTER);
		screen.set_screen_update(&uigfx_state::screen_update, "uigfx_state::screen_update");
		screen.set_total_size(320, 240);
		screen.set_default_visible_area(0, 319, 0, 239);
		screen.set_refresh_rate(60);
		gfxdecode_device &decoder = config.device_add<gfxdecode_device>("gfxdecode", GFXDECODE, 0);
		decoder.set_decode_table(uigfx_decode);
		return decoder;
	}

	void machine_start() override
	{
		pack(m_small, ui_test::GFX_SMALL_CODES, 8, &ui_test::gfx_small_pixel);
		pack(m_large, ui_test::GFX_LARGE_CODES, 16, &ui_test::gfx_large_pixel);
		gfxdecode_device &decoder = *subdevice<gfxdecode_device>("gfxdecode");
		// the memory written through the palette, which sets the colours
		if (palette_device *const palette = subdevice<palette_device>("palette"))
			for (int index = 0; index < ui_test::GFX_MEMORY_ENTRIES; ++index)
				palette->write16(offs_t(index), ui_test::gfx_palette_word(index));
		decoder.gfx(0)->set_source(m_small.data());
		decoder.gfx(1)->set_source(m_large.data());
		for (int layer = 0; layer < 2; ++layer)
		{
			tilemap_get_info_delegate info(*this);
			// layer is captured by value, as the tilemap asks for tiles after this loop has ended.
			info.set([layer] (tilemap_t &, tile_data &tile, tilemap_memory_index index) {
				tile.set(layer, index % ui_test::GFX_SMALL_CODES, index % 16, 0);
				// A map row has 64 tiles, so the category is the row modulo 16: index 1100 lies in
				// row 17 and gets category 1.
				tile.category = u8((index / 64) % 16);
			}, "uigfx_state::tile_info");
			machine().tilemap().create(decoder, info, TILEMAP_SCAN_ROWS, 8, 8, 64, 32);
		}
	}

private:
	static void indirect_init(palette_device &palette)
	{
		for (int index = 0; index < 16; ++index)
			palette.set_indirect_color(index, rgb_t(u8(index * 16), u8(255 - index * 16), u8(index * 8)));
		// Each run of 16 pens visits all 16 colours, as 7 and 16 share no factor; pen 19 shows 133
		// % 16 = 5.
		for (int pen = 0; pen < 256; ++pen)
			palette.set_pen_indirect(pen_t(pen), u16(ui_test::gfx_indirect_of(pen)));
	}

	template <std::size_t N>
	static void pack(std::array<u8, N> &data, int codes, int size, u8 (*pixel)(int, int, int))
	{
		// Two pixels share a byte: 32 bytes for an 8 x 8 code and 128 for a 16 x 16 one. The sizes
		// of m_small and m_large must follow.
		const int bytes_per_code = size * size / 2;
		// In the small set, code 1 at (2, 1) lands in byte 32 + (8 + 2) / 2 = 37, high nibble. The
		// pixel functions must stay below 16, or the right pixel would spill into the left one.
		for (int code = 0; code < codes; ++code)
			for (int y = 0; y < size; ++y)
				for (int x = 0; x < size; x += 2)
					data[std::size_t(code * bytes_per_code + (y * size + x) / 2)] = u8((pixel(code, x, y) << 4) | pixel(code, x + 1, y));
	}

	u32 screen_update(screen_device &, bitmap_rgb32 &bitmap, const rectangle &cliprect)
	{
		bitmap.fill(rgb_t(0, 0, 0), cliprect);
		return 0;
	}

	std::array<u8, ui_test::GFX_SMALL_CODES * 32> m_small{};
	std::array<u8, ui_test::GFX_LARGE_CODES * 128> m_large{};
};

void construct_ioport_uigfx(device_t &owner, ioport_list &portlist, std::string &errorbuf)
{
	ioport_configurer ports(owner, portlist, errorbuf);
	ports.port_alloc("IN0");
	ports.field_alloc(IPT_BUTTON1, 1, 1);
}

const tiny_rom_entry uigfx_rom_none[] = {
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

} // anonymous namespace

// Both systems share the state class, ports and ROM list; besides their names, the configuration
// function sets them apart.
SYSTEM_DRIVER(uigfx, 0, "2026", "Fixture", uigfx_state, uigfx, construct_ioport_uigfx, empty_init, uigfx_rom_none,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "UI Graphics Test", __FILE__)
SYSTEM_DRIVER(uigfxnp, 0, "2026", "Fixture", uigfx_state, uigfxnp, construct_ioport_uigfx, empty_init, uigfx_rom_none,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "UI Graphics Test Without Palette", __FILE__)
