// The palette interface: devices that own a colour palette, with optional
// shadow and highlight groups, 15-bit shadow lookup tables and a second level
// of indirection through a smaller table of colours.
#ifndef VEXO_EMU_DIPALETTE_H
#define VEXO_EMU_DIPALETTE_H

#include "device.h"

#include "bitmap.h"
#include "coretypes.h"
#include "palette.h"

#include <vector>

class gfx_element;

// a colour as drawing code writes it: 0xAARRGGBB, laid out like rgb_t
using pen_t = u32;

constexpr float PALETTE_DEFAULT_SHADOW_FACTOR = 0.6f;
constexpr float PALETTE_DEFAULT_HIGHLIGHT_FACTOR = 1.0f / 0.6f;

class device_palette_interface : public device_interface
{
public:
	static constexpr int MAX_SHADOW_PRESETS = 4;
	static constexpr u32 MAX_COLORS = 65536;

	// one lookup table from a 15-bit colour to its shadowed or highlighted pen
	struct shadow_table_entry
	{
		pen_t *base;
		s16 delta_r;
		s16 delta_g;
		s16 delta_b;
		bool noclip;
	};

	device_palette_interface(const machine_config &mconfig, device_t &device);
	~device_palette_interface() override;

	// configuration as the device reports it
	u32 entries() const { return palette_entries(); }
	u32 indirect_entries() const { return palette_indirect_entries(); }

	// valid from pre-start until post-stop
	palette_t *palette() const { return m_palette; }
	const pen_t *pens() const { return m_pens; }
	pen_t pen(int index) const { return m_pens[index]; }
	pen_t black_pen() const { return m_black_pen; }
	pen_t white_pen() const { return m_white_pen; }
	pen_t *shadow_table() const { return m_shadow_table; }
	bool shadows_enabled() const { return m_shadow_group != 0; }
	bool hilights_enabled() const { return m_hilight_group != 0; }

	// raw colours of the entries; indices are the caller's responsibility
	rgb_t pen_color(pen_t index) const { return m_palette->entry_color(index); }
	void set_pen_color(pen_t index, rgb_t rgb) { m_palette->entry_set_color(index, rgb); }

	// shadows and highlights
	void set_shadow_mode(int mode);
	void set_shadow_factor(float factor);
	void set_highlight_factor(float factor);
	void set_shadow_dRGB32(int mode, int dr, int dg, int db, bool noclip);

	// indirection
	rgb_t indirect_color(int index) const { return m_indirect_colors[index]; }
	u16 pen_indirect(int pen) const { return m_indirect_pens[pen]; }
	void set_indirect_color(int index, rgb_t color);
	void set_pen_indirect(pen_t pen, u16 index);

	// Bit i is set when pen i of the colour code maps to the indirect colour
	// transcolor; pens past the 32nd are not represented.
	u32 transpen_mask(gfx_element &gfx, u32 color, u16 transcolor) const;

protected:
	virtual u32 palette_entries() const = 0;
	virtual u32 palette_indirect_entries() const { return 0; }
	virtual bool palette_shadows_enabled() const { return false; }
	virtual bool palette_hilights_enabled() const { return false; }

	void interface_validity_check(validity_checker &valid) const override;
	void interface_pre_start() override;
	void interface_post_start() override;
	void interface_post_stop() override;
	void interface_pre_save() override;
	void interface_post_load() override;

private:
	void allocate_palette(u32 numentries);
	void allocate_color_tables();
	void allocate_shadow_tables();
	void configure_rgb_shadows(int mode, float factor);
	void release_palette();

	palette_t *m_palette;
	const pen_t *m_pens;
	pen_t *m_shadow_table;
	int m_shadow_group;
	int m_hilight_group;
	pen_t m_white_pen;
	pen_t m_black_pen;
	std::vector<rgb_t> m_indirect_colors;
	std::vector<u16> m_indirect_pens;
	shadow_table_entry m_shadow_tables[MAX_SHADOW_PRESETS];
	std::vector<u32> m_save_pen;
	std::vector<float> m_save_contrast;
	std::vector<pen_t> m_shadow_array;
	std::vector<pen_t> m_hilight_array;
};

#endif // VEXO_EMU_DIPALETTE_H
