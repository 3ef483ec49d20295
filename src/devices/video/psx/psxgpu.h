// The graphics processor of the ZN boards: 1 or 2 MB of VRAM, command
// packets from the CPU and DMA channel 2, flat, shaded and textured
// primitives drawn by table lookup, and the display area shown on its screen.
#ifndef VEXO_DEVICES_VIDEO_PSX_PSXGPU_H
#define VEXO_DEVICES_VIDEO_PSX_PSXGPU_H

#include "device/devcb.h"
#include "device/device.h"
#include "device/dipalette.h"
#include "device/divideo.h"
#include "memory/emumem.h"

#include "bitmap.h"

#include <memory>

class psxcpu_device;
class psxdma_ram;
class screen_device;

DECLARE_DEVICE_TYPE(CXD8514Q, cxd8514q_device)
DECLARE_DEVICE_TYPE(CXD8538Q, cxd8538q_device)
DECLARE_DEVICE_TYPE(CXD8561Q, cxd8561q_device)
DECLARE_DEVICE_TYPE(CXD8561BQ, cxd8561bq_device)
DECLARE_DEVICE_TYPE(CXD8561CQ, cxd8561cq_device)
DECLARE_DEVICE_TYPE(CXD8654Q, cxd8654q_device)

// The colour lookups every primitive draws with, built once at start. A level
// is a 5-bit component, a shade an 8-bit channel.
struct psxgpu_tables
{
	// index (level << 8) | shade
	u16 m_p_n_modulate_r[8192];
	u16 m_p_n_modulate_g[8192];
	u16 m_p_n_modulate_b[8192];
	u16 m_p_n_fg_full[8192];
	u16 m_p_n_fg_half[8192];
	u16 m_p_n_fg_quarter[8192];
	// index: a whole pixel word
	u16 m_p_n_mod_index_r[65536];
	u16 m_p_n_mod_index_g[65536];
	u16 m_p_n_mod_index_b[65536];
	u16 m_p_n_bg_full_r[65536];
	u16 m_p_n_bg_full_g[65536];
	u16 m_p_n_bg_full_b[65536];
	u16 m_p_n_bg_half_r[65536];
	u16 m_p_n_bg_half_g[65536];
	u16 m_p_n_bg_half_b[65536];
	// index (background << 5) | foreground
	u16 m_p_n_blend_add_r[1024];
	u16 m_p_n_blend_add_g[1024];
	u16 m_p_n_blend_add_b[1024];
	u16 m_p_n_blend_sub_r[1024];
	u16 m_p_n_blend_sub_g[1024];
	u16 m_p_n_blend_sub_b[1024];
	// 24-bit display: two pixels from three words
	u32 m_rgb24_r0g0[65536];
	u32 m_rgb24_b0[65536];
	u32 m_rgb24_r1[65536];
	u32 m_rgb24_g1b1[65536];

	void build();
};

// bits 0-10 as a signed 11-bit number
constexpr s32 psxgpu_sext11(u32 value) { return s32(value << 21) >> 21; }

class psxgpu_device : public device_t, public device_video_interface, public device_palette_interface
{
public:
	static constexpr feature_type imperfect_features() { return feature::GRAPHICS; }

	void lightgun_set(int x, int y)
	{
		n_lightgun_x = u32(x);
		n_lightgun_y = u32(y);
	}

	u32 read(address_space &space, offs_t offset, u32 mem_mask = ~0U);
	void write(address_space &space, offs_t offset, u32 data, u32 mem_mask = ~0U);
	void gpu_write(const u32 *words, int count);
	void gpu_read(u32 *words, int count);
	// DMA channel 2: memory to device and device to memory
	void dma_write(const psxdma_ram &ram, u32 address, u32 count);
	void dma_read(const psxdma_ram &ram, u32 address, u32 count);

	u32 update_screen(screen_device &screen, bitmap_rgb32 &bitmap, const rectangle &cliprect);
	void vblank(screen_device &screen, bool vblank_state);

	// inspection: the VRAM row table and the colour tables
	u16 *vram_row(u32 row) const { return m_vram_rows[row & 1023]; }
	u32 vram_words() const { return m_vram_words; }
	const psxgpu_tables &tables() const { return *m_tables; }
	int gpu_type() const { return m_gpu_type; }

protected:
	psxgpu_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock);
	psxgpu_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock, u32 vram_size, psxcpu_device *cpu);

	void device_config_complete() override;
	void device_start() override;
	void device_reset() override;
	void device_post_load() override;

	u32 palette_entries() const override { return 0x10000; }

private:
	void psx_gpu_init(int type);
	void gpu_reset();
	void gp1_write(u32 data);
	void gpu_info(u32 data);
	// the screen mode of the status word; with unless_current a screen already in it is left alone
	void updatevisiblearea(bool unless_current = false);
	void decode_tpage(u32 w);
	void image_load_word(u32 data);
	u16 image_store_pixel();
	bool image_advance();

	void draw_15bit(bitmap_rgb32 &bitmap, int dest_y, int dest_x, int columns, u32 row, int column);
	void draw_24bit(bitmap_rgb32 &bitmap, int dest_y, int dest_x, int columns, u32 row, int column);

	// the primitives, each reading its packet from m_packet
	void FlatPolygon(int n_points);
	void GouraudPolygon(int n_points);
	void FlatTexturedPolygon(int n_points);
	void GouraudTexturedPolygon(int n_points);
	void MonochromeLine();
	void GouraudLine();
	void FlatRectangle();
	void FlatRectangle8x8();
	void FlatRectangle16x16();
	void FlatTexturedRectangle();
	void Sprite8x8();
	void Sprite16x16();
	void Dot();
	void TexturedDot();
	void FrameBufferRectangleDraw();
	void MoveImage();

	// what the inner loops draw with, set once per primitive
	struct raster_env;
	struct texture_setup;
	void set_raster_env(raster_env &env, bool blend) const;
	bool set_texture(texture_setup &setup, u32 clut) const;
	bool texture_reaches_last_line(u32 by, u32 max_column) const;
	template <bool Gouraud> void textured_polygon(int n_points, u32 tpage_word);
	template <bool Gouraud> void untextured_polygon(int n_points);
	void untextured_line(bool gouraud);
	void flat_rectangle(u32 width, u32 height);
	void textured_rectangle(s32 width, u32 height);

	s32 m_vram_size;
	s32 m_n_tx;
	s32 m_n_ty;
	s32 n_abr;
	s32 n_tp;
	s32 n_ix;
	s32 n_iy;
	s32 n_ti;
	std::unique_ptr<u16[]> p_vram;
	u32 n_vramx;
	u32 n_vramy;
	u32 n_twy;
	u32 n_twx;
	u32 n_twh;
	u32 n_tww;
	u32 n_drawarea_x1;
	u32 n_drawarea_y1;
	u32 n_drawarea_x2;
	u32 n_drawarea_y2;
	u32 n_horiz_disstart;
	u32 n_horiz_disend;
	u32 n_vert_disstart;
	u32 n_vert_disend;
	u32 b_reverseflag;
	s32 n_drawoffset_x;
	s32 n_drawoffset_y;
	u32 m_n_displaystartx;
	u32 n_displaystarty;
	s32 m_gpu_type;
	u32 n_gpustatus;
	u32 n_gpuinfo;
	u32 n_gpu_buffer_offset;
	u32 n_lightgun_x;
	u32 n_lightgun_y;
	u32 m_screen_width;
	u32 m_screen_height;
	bool m_draw_stp;
	bool m_check_stp;
	struct
	{
		u32 n_entry[16];
	} m_packet;
	// each of the 1024 row addresses a VRAM line (fewer lines repeat), made at start
	std::unique_ptr<u16 *[]> m_vram_rows;
	u32 m_vram_words;
	u32 m_vram_lines;
	std::unique_ptr<psxgpu_tables> m_tables;
	devcb_write_line m_vblank_cb;
};

class cxd8514q_device : public psxgpu_device
{
public:
	cxd8514q_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
	cxd8514q_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock, u32 vram_size, psxcpu_device *cpu);
};

class cxd8538q_device : public psxgpu_device
{
public:
	cxd8538q_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
	cxd8538q_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock, u32 vram_size, psxcpu_device *cpu);
};

class cxd8561q_device : public psxgpu_device
{
public:
	cxd8561q_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
	cxd8561q_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock, u32 vram_size, psxcpu_device *cpu);
};

class cxd8561bq_device : public psxgpu_device
{
public:
	cxd8561bq_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
	cxd8561bq_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock, u32 vram_size, psxcpu_device *cpu);
};

class cxd8561cq_device : public psxgpu_device
{
public:
	cxd8561cq_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
	cxd8561cq_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock, u32 vram_size, psxcpu_device *cpu);
};

class cxd8654q_device : public psxgpu_device
{
public:
	cxd8654q_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
	cxd8654q_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock, u32 vram_size, psxcpu_device *cpu);
};

#endif // VEXO_DEVICES_VIDEO_PSX_PSXGPU_H
