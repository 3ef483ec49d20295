// The GPU device: variants, VRAM, the registers and the GP0 packet parser,
// image transfers, and the display copied into the screen bitmap.
#include "psxgpu.h"

#include "emucore.h"
#include "machine/machine.h"
#include "video/drawgfx.h"
#include "video/screen.h"

#include "cpu/psx/psx.h"

#include "invariant.h"

#include <algorithm>

#include <cstdarg>
#include <cstdio>
#include <iterator>

// Runs the GPU as a state machine fed with 32-bit words, whether they come one at a time through
// the register handlers or in blocks from DMA. Port 0 collects words in one packet buffer until
// the command in the top byte of its first word is complete, then calls a drawing method or
// changes drawing state; port 1 acts at once on display and status. Image transfers keep their
// packet open until image_advance has moved the last pixel. The status word ties the halves
// together, since its bits decide what a read returns, the screen mode and the pixel format. VRAM
// is sized and its row table built at start, which transfers and redraws rely on.
DEFINE_DEVICE_TYPE(CXD8514Q, cxd8514q_device, "cxd8514q", "CXD8514Q GPU")
DEFINE_DEVICE_TYPE(CXD8538Q, cxd8538q_device, "cxd8538q", "CXD8538Q GPU")
DEFINE_DEVICE_TYPE(CXD8561Q, cxd8561q_device, "cxd8561q", "CXD8561Q GPU")
DEFINE_DEVICE_TYPE(CXD8561BQ, cxd8561bq_device, "cxd8561bq", "CXD8561BQ GPU")
DEFINE_DEVICE_TYPE(CXD8561CQ, cxd8561cq_device, "cxd8561cq", "CXD8561CQ GPU")
DEFINE_DEVICE_TYPE(CXD8654Q, cxd8654q_device, "cxd8654q", "CXD8654Q GPU")

namespace {

constexpr int VERBOSE_LEVEL = 0;

// Has the display-off bit set and the mode bits 16-22 clear, so a reset gives a blank 256 by 240
// NTSC picture until GP1 commands 0x03 and 0x08 change it.
constexpr u32 STATUS_RESET = 0x14802000;
constexpr u32 STATUS_DISPLAY_OFF = 1U << 23;
// Set when a 0xc0 packet has its size, cleared when the last pixel is read; in between, gpu_read
// returns VRAM pixels instead of n_gpuinfo.
constexpr u32 STATUS_STORE_PENDING = 1U << 27;
constexpr u32 STATUS_ODD_FRAME = 1U << 31;

// Frame periods in attoseconds, 10^-18 s: about 59.83 Hz for 240 lines, 59.94 Hz for 480 and 50 Hz
// for PAL.
constexpr attoseconds_t PERIOD_NTSC_240 = 16'715'113'233'669'674;
constexpr attoseconds_t PERIOD_NTSC_480 = 16'683'335'451'858'734;
constexpr attoseconds_t PERIOD_PAL = 20'000'000'000'000'000;

} // anonymous namespace

// Only level 0 is ever emitted, and nothing is formatted with logging off.
[[gnu::format(printf, 3, 4)]] static void verboselog(device_t &device, int n_level, const char *s_fmt, ...)
{
	if ((VERBOSE_LEVEL < n_level) || !device.machine().allow_logging())
		return;
	char buf[32768];
	va_list v;
	va_start(v, s_fmt);
	// Bounded by the buffer size, so a longer message is cut short rather than written past the
	// end.
	std::vsnprintf(buf, sizeof(buf), s_fmt, v);
	va_end(v);
	device.logerror("%s: %s", device.machine().describe_context(), buf);
}


//**************************************************************************
//  CONSTRUCTION
//**************************************************************************

psxgpu_device::psxgpu_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, type, tag, owner, clock)
	, device_video_interface(mconfig, *this, true)
	, device_palette_interface(mconfig, *this)
	, m_vblank_cb(*this)
{
}

psxgpu_device::psxgpu_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock, u32 vram_size, psxcpu_device *cpu)
	: psxgpu_device(mconfig, type, tag, owner, clock)
{
	// Only stored here; psx_gpu_init checks it at start. A size of 2 GB or more turns negative in
	// the conversion and is refused there.
	m_vram_size = s32(vram_size);
	// Without a CPU the registers, DMA and interrupt stay unconnected, and the configuration has
	// to wire them itself.
	if (!cpu)
		return;
	// binding again, as a board that replaces its GPU does, replaces these
	cpu->gpu_read().set(*this, FUNC(psxgpu_device::read));
	cpu->gpu_write().set(*this, FUNC(psxgpu_device::write));
	psxdma_device *const dma = cpu->subdevice<psxdma_device>("dma");
	psxirq_device *const irq = cpu->subdevice<psxirq_device>("irq");
	if (!dma || !irq)
		throw emu_fatalerror("%s: CPU '%s' has no DMA or interrupt controller", this->tag(), cpu->tag());
	// Channel 2 is used in both directions: the read handler takes words out of the GPU into RAM,
	// the write handler feeds RAM to the packet parser.
	dma->install_read_handler(2, psxdma_device::handler(&psxgpu_device::dma_read, this));
	dma->install_write_handler(2, psxdma_device::handler(&psxgpu_device::dma_write, this));
	m_vblank_cb.bind().set(*irq, FUNC(psxirq_device::intin0));
}

// Each variant gets a constructor without wiring and one that takes a VRAM size and CPU. The
// variants differ only in the device type they pass on, which device_start turns into the GPU
// type.
#define VEXO_PSXGPU_VARIANT(Class, Type) \
	Class::Class(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock) \
		: psxgpu_device(mconfig, Type, tag, owner, clock) { } \
	Class::Class(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock, u32 vram_size, psxcpu_device *cpu) \
		: psxgpu_device(mconfig, Type, tag, owner, clock, vram_size, cpu) { }

VEXO_PSXGPU_VARIANT(cxd8514q_device, CXD8514Q)
VEXO_PSXGPU_VARIANT(cxd8538q_device, CXD8538Q)
VEXO_PSXGPU_VARIANT(cxd8561q_device, CXD8561Q)
VEXO_PSXGPU_VARIANT(cxd8561bq_device, CXD8561BQ)
VEXO_PSXGPU_VARIANT(cxd8561cq_device, CXD8561CQ)
VEXO_PSXGPU_VARIANT(cxd8654q_device, CXD8654Q)

#undef VEXO_PSXGPU_VARIANT

void psxgpu_device::device_config_complete()
{
	screen_device *const scr = screen();
	if (!scr)
		return;

	// Placeholder timing for a screen that was given none, so that it is complete before start;
	// gpu_reset later configures the real mode.
	if (!scr->refresh_attoseconds())
	{
		scr->set_refresh_period(16'666'666'666'666'666);
		scr->set_vblank_duration(2'500'000'000'000'000);
		scr->set_total_size(1024, 1024);
		scr->set_default_visible_area(0, 639, 0, 479);
	}

	// Installed only when the configuration chose no update function of either pixel format, so a
	// board can put its own in front and call update_screen from it.
	if (scr->screen_update_ind16().isnull() && scr->screen_update_rgb32().isnull())
		scr->set_screen_update([this] (screen_device &s, bitmap_rgb32 &bitmap, const rectangle &clip) { return update_screen(s, bitmap, clip); },
				"psxgpu_device::update_screen");
}


//**************************************************************************
//  LIFE CYCLE
//**************************************************************************

void psxgpu_device::device_start()
{
	m_vblank_cb.resolve_safe();

	screen()->register_vblank_callback(screen_device::vblank_state_delegate(&psxgpu_device::vblank, this));

	// One pen for each 16-bit VRAM word, so display code can index pens with the raw word. Bit 15
	// takes no part in the colour: pens n and n + 0x8000 are equal.
	for (u32 n = 0; n < 0x10000; ++n)
	{
		// Repeats the top three bits at the bottom so that the 5-bit range fills 8 bits: 0x1f
		// gives 0xff and 0x10 gives 0x84.
		auto const widen = [] (u32 c) { return u8((c << 3) | (c >> 2)); };
		set_pen_color(n, rgb_t(widen(n & 0x1f), widen((n >> 5) & 0x1f), widen((n >> 10) & 0x1f)));
	}

	// Type 1 and type 2 place the fields of several commands at different bits, so this choice
	// steers the parser from here on.
	psx_gpu_init(type() == CXD8538Q ? 1 : 2);
}

void psxgpu_device::psx_gpu_init(int type)
{
	m_gpu_type = type;
	n_lightgun_y = 0;
	b_reverseflag = 0;
	n_gpustatus = STATUS_RESET;
	n_gpuinfo = 0;
	n_gpu_buffer_offset = 0;
	n_lightgun_x = 0;

	// without a size there is no VRAM to address; more than 1024 lines no row reaches
	s32 const lines = (m_vram_size / 1024) / 2;
	// A line is 1024 words of two bytes, so 1 MB gives 512 lines. The check comes before the
	// allocation and keeps the modulo by m_vram_lines below from dividing by zero.
	if ((m_vram_size <= 0) || (lines < 1) || (lines > 1024))
		throw emu_fatalerror("%s: GPU started without a usable VRAM size (%d bytes)", tag(), m_vram_size);

	m_vram_lines = u32(lines);
	m_vram_words = m_vram_lines * 1024;
	p_vram = std::make_unique<u16[]>(m_vram_words);
	m_vram_rows = std::make_unique<u16 *[]>(1024);
	for (u32 row = 0; row < 1024; ++row)
		m_vram_rows[row] = &p_vram[(row % m_vram_lines) * 1024];

	m_tables = std::make_unique<psxgpu_tables>();
	m_tables->build();

	// A loaded state holds every value a command can set and no other: the
	// offset indexes the packet, a transfer position stays below its 16-bit
	// size, the window, page and drawing area address VRAM, the display
	// range and start place the picture.
	save_pointer(p_vram, "p_vram", m_vram_words);
	save_item(m_packet.n_entry, "m_packet.n_entry");
	save_item(n_gpu_buffer_offset, "n_gpu_buffer_offset").index(std::size(m_packet.n_entry));
	// The limit is 0xfffe because image_advance wraps a position as soon as it reaches the size,
	// and the largest size is 0xffff.
	save_item(n_vramx, "n_vramx").range(0, 0xfffe);
	save_item(n_vramy, "n_vramy").range(0, 0xfffe);
	save_item(n_twy, "n_twy").range(0, 0xff);
	save_item(n_twx, "n_twx").range(0, 0xff);
	save_item(n_twh, "n_twh").range(0, 0xff);
	save_item(n_tww, "n_tww").range(0, 0xff);
	save_item(n_drawarea_x1, "n_drawarea_x1").index(1024);
	save_item(n_drawarea_y1, "n_drawarea_y1").index(1024);
	save_item(n_drawarea_x2, "n_drawarea_x2").index(1024);
	save_item(n_drawarea_y2, "n_drawarea_y2").index(1024);
	save_item(n_horiz_disstart, "n_horiz_disstart").range(0, 0xfff);
	save_item(n_horiz_disend, "n_horiz_disend").range(0, 0xfff);
	save_item(n_vert_disstart, "n_vert_disstart").range(0, 0x3ff);
	save_item(n_vert_disend, "n_vert_disend").range(0, 0x7ff);
	save_item(b_reverseflag, "b_reverseflag").range(0, 1);
	save_item(n_drawoffset_x, "n_drawoffset_x").range(-1024, 1023);
	save_item(n_drawoffset_y, "n_drawoffset_y").range(-1024, 1023);
	save_item(m_n_displaystartx, "m_n_displaystartx").index(1024);
	save_item(n_displaystarty, "n_displaystarty").index(1024);
	save_item(n_gpustatus, "n_gpustatus");
	save_item(n_gpuinfo, "n_gpuinfo");
	save_item(n_lightgun_x, "n_lightgun_x");
	save_item(n_lightgun_y, "n_lightgun_y");
	// The largest values decode_tpage produces: 15 * 64 = 960 across, and 3 * 256 or 256 + 512 =
	// 768 down.
	save_item(m_n_tx, "m_n_tx").range(0, 960);
	save_item(m_n_ty, "m_n_ty").range(0, 768);
	save_item(n_abr, "n_abr").range(0, 3);
	save_item(n_tp, "n_tp").range(0, 3);
	save_item(n_ix, "n_ix").range(0, 1);
	save_item(n_iy, "n_iy").range(0, 1);
	save_item(n_ti, "n_ti").range(0, 1);
	save_item(m_draw_stp, "m_draw_stp");
	save_item(m_check_stp, "m_check_stp");
}

void psxgpu_device::device_reset()
{
	gpu_reset();
}

// Runs on a device reset and on GP1 command 0x00. Clearing the packet offset, the transfer
// position and, with the status word, the pending store abandons a packet or transfer in progress;
// the contents of VRAM stay.
void psxgpu_device::gpu_reset()
{
	n_vramx = 0;
	n_vramy = 0;
	n_twy = 0;
	n_twx = 0;
	// As masks, 255 keeps each texture coordinate bit, which together with the zero offsets means
	// no texture window.
	n_twh = 255;
	n_tww = 255;
	n_gpu_buffer_offset = 0;
	n_drawarea_x1 = 0;
	n_drawarea_y1 = 0;
	n_drawarea_x2 = 1023;
	n_drawarea_y2 = 1023;
	// The ranges cover the picture exactly: 0xc60 - 0x260 is 2560 clocks, which update_screen
	// scales to the full width, and 0x100 - 0x010 is 240 lines. The starts equal its NTSC origins,
	// so there is no border.
	n_horiz_disstart = 0x260;
	n_horiz_disend = 0xc60;
	n_vert_disstart = 0x010;
	n_vert_disend = 0x100;
	n_drawoffset_x = 0;
	n_drawoffset_y = 0;
	m_n_displaystartx = 0;
	n_displaystarty = 0;
	n_gpustatus = STATUS_RESET;
	m_screen_width = 256;
	m_screen_height = 240;
	screen()->configure(256, 240, rectangle(0, 255, 0, 239), PERIOD_NTSC_240);
}

// The screen width and height are not saved; they are derived again from the restored status word,
// even when the screen itself needs no new configuration.
void psxgpu_device::device_post_load()
{
	// The load held every value to its range; the screen restored its own
	// raster and timers, and configuring it again to the same mode would
	// re-arm them and could restart its partial updates.
	updatevisiblearea(true);
}


//**************************************************************************
//  REGISTERS
//**************************************************************************

u32 psxgpu_device::read(address_space &space, offs_t offset, u32 mem_mask)
{
	(void)space;
	switch (offset)
	{
	case 0:
	{
		u32 data;
		// Reading has an effect while a store is pending: each read takes up to two pixels and
		// moves the transfer on.
		gpu_read(&data, 1);
		return data;
	}
	case 1:
		return n_gpustatus;
	default:
		verboselog(*this, 0, "gpu_r( %08x, %08x ) unknown register\n", u32(offset), mem_mask);
		return 0;
	}
}

void psxgpu_device::write(address_space &space, offs_t offset, u32 data, u32 mem_mask)
{
	(void)space;
	switch (offset)
	{
	case 0:
		gpu_write(&data, 1);
		break;
	case 1:
		gp1_write(data);
		break;
	default:
		verboselog(*this, 0, "gpu_w( %08x, %08x, %08x ) unknown register\n", u32(offset), data, mem_mask);
		break;
	}
}

void psxgpu_device::dma_write(const psxdma_ram &ram, u32 address, u32 count)
{
	// the block in at most two runs: one that ends at the end of RAM and the
	// rest from its start
	if (ram.empty())
		return;
	u32 const index = (address & ram.mask()) / 4;
	// Words left before the end of RAM. With 16 words of RAM, index 14 and count 4, two words come
	// from the end and two from the start; when nothing wraps, the second call gets a count of 0
	// and does nothing.
	u32 const first = std::min(count, ram.words() - index);
	gpu_write(ram.base() + index, int(first));
	gpu_write(ram.base(), int(count - first));
}

void psxgpu_device::dma_read(const psxdma_ram &ram, u32 address, u32 count)
{
	if (ram.empty())
		return;
	u32 const index = (address & ram.mask()) / 4;
	u32 const first = std::min(count, ram.words() - index);
	gpu_read(ram.base() + index, int(first));
	gpu_read(ram.base(), int(count - first));
}

// The top byte selects the command and the low 24 bits are its argument. Nothing is collected, so
// these commands work in the middle of a GP0 packet too.
void psxgpu_device::gp1_write(u32 data)
{
	switch (data >> 24)
	{
	case 0x00:
		gpu_reset();
		break;
	case 0x01:
		// Drops the words collected so far; the next GP0 word is taken as the start of a new
		// packet.
		n_gpu_buffer_offset = 0;
		break;
	// Accepted without effect, which keeps them out of the log of unknown commands.
	case 0x02:
	case 0x09:
	case 0x20:
		break;
	case 0x03:
		n_gpustatus = (n_gpustatus & ~STATUS_DISPLAY_OFF) | ((data & 1) << 23);
		break;
	case 0x04:
	{
		u32 const direction = data & 3;
		// The direction is kept in bits 29-30. Bit 25 is cleared with it first, so it stays set
		// only for directions 1 and 2.
		n_gpustatus &= ~((3U << 29) | (1U << 25));
		n_gpustatus |= direction << 29;
		if ((direction == 1) || (direction == 2))
			n_gpustatus |= 1U << 25;
		break;
	}
	case 0x05:
		m_n_displaystartx = data & 0x3ff;
		// The vertical field starts at bit 12 on type 1 and at bit 10 on type 2, the same split as
		// in the drawing area commands.
		n_displaystarty = (data >> (m_gpu_type == 1 ? 12 : 10)) & 0x3ff;
		break;
	case 0x06:
		n_horiz_disstart = data & 0xfff;
		n_horiz_disend = (data >> 12) & 0xfff;
		break;
	case 0x07:
		n_vert_disstart = data & 0x3ff;
		n_vert_disend = (data >> 10) & 0x7ff;
		break;
	case 0x08:
		// Data bits 0-5 go to status bits 17-22 and data bit 6 to bit 16, which makes bits 16-18
		// the width index of updatevisiblearea. Data 0x01 sets bit 17, index 2, and so a width of
		// 320.
		n_gpustatus = (n_gpustatus & ~(0x7fU << 16)) | ((data & 0x3f) << 17) | (((data >> 6) & 1) << 16);
		if (m_gpu_type == 1)
			b_reverseflag = (data >> 7) & 1;
		// Has to follow the status change, because the new mode is read from the status word.
		updatevisiblearea();
		break;
	case 0x0d:
		n_lightgun_x = 0;
		n_lightgun_y = 0;
		break;
	case 0x10:
		gpu_info(data);
		break;
	default:
		verboselog(*this, 0, "gpu_w( %08x ) unknown GPU command\n", data);
		break;
	}
}

// Leaves the answer in n_gpuinfo, where gpu_read finds it once no store is pending. Values are
// packed in the layout of the GP0 command that set them, so the shifts depend on the GPU type.
void psxgpu_device::gpu_info(u32 data)
{
	bool const type1 = m_gpu_type == 1;
	switch (data & 0xff)
	{
	case 3:
		n_gpuinfo = n_drawarea_x1 | (n_drawarea_y1 << (type1 ? 12 : 10));
		break;
	case 4:
		n_gpuinfo = n_drawarea_x2 | (n_drawarea_y2 << (type1 ? 12 : 10));
		break;
	case 5:
		if (type1)
			n_gpuinfo = (u32(n_drawoffset_x) & 0x7ff) | ((u32(n_drawoffset_y) << 12) & 0x7ff000);
		else
			n_gpuinfo = (u32(n_drawoffset_x) & 0x7ff) | ((u32(n_drawoffset_y) << 11) & 0x3ff800);
		break;
	case 7:
		n_gpuinfo = u32(m_gpu_type);
		break;
	case 8:
		n_gpuinfo = (n_lightgun_y << 16) | n_lightgun_x;
		break;
	default:
		verboselog(*this, 0, "GPU Info - unknown request (%08x)\n", data);
		n_gpuinfo = 0;
		break;
	}
}


//**************************************************************************
//  COMMAND STREAM
//**************************************************************************

namespace {

// the number of words of each GP0 packet, 0 for the commands the parser logs
constexpr u8 gp0_length(u32 command)
{
	if (command <= 0x01) return 1;
	if (command == 0x02) return 3;
	if (command < 0x20) return 0;
	if (command < 0x80)
	{
		// Counts include the command word. For polylines only being non-zero matters, since
		// gpu_write handles them before it compares lengths; the same holds for 0xa0 and 0xc0
		// below.
		constexpr u8 words[0x60] = {
			4, 4, 4, 4, 7, 7, 7, 7, 5, 5, 5, 5, 9, 9, 9, 9,         // 0x20 flat polygons
			6, 6, 6, 6, 9, 9, 9, 9, 8, 8, 8, 8, 12, 12, 12, 12,     // 0x30 shaded polygons
			3, 3, 3, 3, 0, 0, 0, 0, 3, 0, 3, 0, 3, 0, 3, 0,         // 0x40 lines
			4, 4, 4, 4, 0, 0, 0, 0, 4, 0, 4, 0, 4, 0, 4, 0,         // 0x50 shaded lines
			3, 3, 3, 3, 4, 4, 4, 4, 2, 2, 2, 2, 3, 3, 3, 3,         // 0x60 rectangles and dots
			2, 2, 2, 2, 3, 3, 3, 3, 2, 2, 2, 2, 3, 3, 3, 3 };       // 0x70 fixed sizes
		return words[command - 0x20];
	}
	if ((command == 0x80) || (command == 0xa0)) return command == 0x80 ? 4 : 3;
	if (command == 0xc0) return 3;
	if ((command >= 0xe1) && (command <= 0xe6)) return 1;
	return 0;
}

// Only the top four bits of each half are compared, so 0x55555555 and 0x50005000 both end a
// polyline.
constexpr bool polyline_terminator(u32 word) { return (word & 0xf000f000) == 0x50005000; }

} // anonymous namespace

// Takes any number of words, and a packet may be split over several calls, because
// n_gpu_buffer_offset and m_packet carry the state between them. Word 0 stays in place while a
// packet is open, so each later word is judged by the same command.
void psxgpu_device::gpu_write(const u32 *words, int count)
{
	for (int i = 0; i < count; ++i)
	{
		u32 const w = words[i];
		u32 const offset = n_gpu_buffer_offset;
		VEXO_HOT_ASSERT(offset < 16, "the parser's offset stays inside the packet");
		m_packet.n_entry[offset] = w;
		u32 const first = m_packet.n_entry[0];
		u32 const command = first >> 24;
		u32 const length = (first > 0xe6ffffff) ? 0 : gp0_length(command);
		if (!length)
		{
			verboselog(*this, 0, "unknown GPU packet %08x (%08x)\n", first, w);
			// The offset is left alone, so the next word overwrites this one and is tried as a new
			// command.
			continue;
		}

		// polylines, image transfers: the packets that outlive their header
		if ((command & 0xf9) == 0x48)
		{
			// Segments are drawn one word late: the word after two vertices either ends the line
			// or becomes the next vertex. For A, B, C and a terminator, C draws A-B and the
			// terminator draws B-C.
			if (offset < 3)
			{
				n_gpu_buffer_offset = offset + 1;
				continue;
			}
			MonochromeLine();
			if (polyline_terminator(w))
			{
				n_gpu_buffer_offset = 0;
			}
			else
			{
				// The old end becomes the new start and the offset stays at 3, so a polyline of
				// any length fits in the packet.
				m_packet.n_entry[1] = m_packet.n_entry[2];
				m_packet.n_entry[2] = w;
				n_gpu_buffer_offset = 3;
			}
			continue;
		}
		if ((command & 0xf9) == 0x58)
		{
			if (offset < 4)
			{
				n_gpu_buffer_offset = offset + 1;
			}
			else if (offset == 4)
			{
				// Entries 0-3 hold a colour and a vertex for both ends. The fifth word is the
				// terminator or the next colour; a colour waits in entry 4 for its vertex before
				// the stored segment is drawn.
				if (polyline_terminator(w))
				{
					GouraudLine();
					n_gpu_buffer_offset = 0;
				}
				else
				{
					n_gpu_buffer_offset = 5;
				}
			}
			else
			{
				m_packet.n_entry[5] = w;
				GouraudLine();
				// The second colour moves to the front, but the command byte is kept, since the
				// words that follow are still recognised by it.
				m_packet.n_entry[0] = (m_packet.n_entry[0] & 0xff000000) | (m_packet.n_entry[2] & 0x00ffffff);
				m_packet.n_entry[1] = m_packet.n_entry[3];
				m_packet.n_entry[2] = m_packet.n_entry[4];
				m_packet.n_entry[3] = m_packet.n_entry[5];
				n_gpu_buffer_offset = 4;
			}
			continue;
		}
		if (command == 0xa0)
		{
			// Command, position and size fill entries 0-2. After that the offset rests at 3 and
			// each word is pixel data until image_advance sets it back to 0.
			if (offset < 3)
				n_gpu_buffer_offset = offset + 1;
			else
				image_load_word(w);
			continue;
		}
		if (command == 0xc0)
		{
			if (offset < 2)
			{
				n_gpu_buffer_offset = offset + 1;
			}
			else
			{
				// With the size known the transfer is ready to be read. The offset stays at 2
				// until gpu_read has taken the last pixel, when image_advance clears it.
				m_packet.n_entry[2] = w;
				n_gpu_buffer_offset = 2;
				n_gpustatus |= STATUS_STORE_PENDING;
			}
			continue;
		}

		if (offset + 1 < length)
		{
			n_gpu_buffer_offset = offset + 1;
			continue;
		}
		// Cleared before the command runs; the words themselves stay in m_packet, which is where
		// the drawing methods and MoveImage find their arguments.
		n_gpu_buffer_offset = 0;

		switch (command)
		{
		case 0x00: case 0x01:
			break;
		case 0x02:
			FrameBufferRectangleDraw();
			break;
		case 0x20: case 0x21: case 0x22: case 0x23:
			FlatPolygon(3);
			break;
		case 0x24: case 0x25: case 0x26: case 0x27:
			FlatTexturedPolygon(3);
			break;
		case 0x28: case 0x29: case 0x2a: case 0x2b:
			FlatPolygon(4);
			break;
		case 0x2c: case 0x2d: case 0x2e: case 0x2f:
			FlatTexturedPolygon(4);
			break;
		case 0x30: case 0x31: case 0x32: case 0x33:
			GouraudPolygon(3);
			break;
		case 0x34: case 0x35: case 0x36: case 0x37:
			GouraudTexturedPolygon(3);
			break;
		case 0x38: case 0x39: case 0x3a: case 0x3b:
			GouraudPolygon(4);
			break;
		case 0x3c: case 0x3d: case 0x3e: case 0x3f:
			GouraudTexturedPolygon(4);
			break;
		case 0x40: case 0x41: case 0x42: case 0x43:
			MonochromeLine();
			break;
		case 0x50: case 0x51: case 0x52: case 0x53:
			GouraudLine();
			break;
		case 0x60: case 0x61: case 0x62: case 0x63:
			FlatRectangle();
			break;
		case 0x64: case 0x65: case 0x66: case 0x67:
			FlatTexturedRectangle();
			break;
		case 0x68: case 0x69: case 0x6a: case 0x6b:
			Dot();
			break;
		case 0x6c: case 0x6d: case 0x6e: case 0x6f:
			TexturedDot();
			break;
		case 0x70: case 0x71: case 0x72: case 0x73:
			FlatRectangle8x8();
			break;
		case 0x74: case 0x75: case 0x76: case 0x77:
			Sprite8x8();
			break;
		case 0x78: case 0x79: case 0x7a: case 0x7b:
			FlatRectangle16x16();
			break;
		case 0x7c: case 0x7d: case 0x7e: case 0x7f:
			Sprite16x16();
			break;
		case 0x80:
			MoveImage();
			break;
		case 0xe1:
			decode_tpage(w & 0x00ffffff);
			break;
		case 0xe2:
			// Offsets and masks come in units of 8 texels, and the masks are stored inverted,
			// ready to be ANDed. A width field of 0x1c becomes ~0xe0 & 0xff = 0x1f, a window 32
			// texels wide; a field of 0 gives 255, no window.
			n_twy = (w >> 12) & 0xf8;
			n_twx = (w >> 7) & 0xf8;
			n_twh = ~((w >> 5) << 3) & 0xff;
			n_tww = ~(w << 3) & 0xff;
			break;
		case 0xe3:
			n_drawarea_x1 = w & 0x3ff;
			n_drawarea_y1 = (w >> (m_gpu_type == 1 ? 12 : 10)) & 0x3ff;
			break;
		case 0xe4:
			n_drawarea_x2 = w & 0x3ff;
			n_drawarea_y2 = (w >> (m_gpu_type == 1 ? 12 : 10)) & 0x3ff;
			break;
		case 0xe5:
			n_drawoffset_x = psxgpu_sext11(w);
			n_drawoffset_y = psxgpu_sext11(w >> (m_gpu_type == 1 ? 12 : 11));
			break;
		case 0xe6:
			// Kept apart for the pixel code and also copied to status bits 11-12. The first forces
			// bit 15 on in written pixels, the second protects pixels that already have it.
			m_draw_stp = w & 1;
			m_check_stp = (w >> 1) & 1;
			n_gpustatus = (n_gpustatus & ~(3U << 11)) | ((w & 3) << 11);
			break;
		default:
			VEXO_UNREACHABLE("every command with a length has a case");
		}
	}
}

// Moves the transfer position on by one pixel; true when the transfer ended.
bool psxgpu_device::image_advance()
{
	// Width in the low half, height in the high half. The position moves before it is compared, so
	// a size of 0 transfers as 1.
	u32 const size = m_packet.n_entry[2];
	++n_vramx;
	if (u16(n_vramx) < u16(size))
		return false;
	n_vramx = 0;
	++n_vramy;
	if (u16(n_vramy) < u16(size >> 16))
		return false;
	n_vramx = 0;
	n_vramy = 0;
	// Closes the 0xa0 or 0xc0 packet, so the next GP0 word starts a new command.
	n_gpu_buffer_offset = 0;
	return true;
}

// Stores the low half first, then the high half. When the transfer ends on the low half, as with
// an odd number of pixels, the high half is dropped.
void psxgpu_device::image_load_word(u32 data)
{
	u32 const position = m_packet.n_entry[1];
	u16 const set = m_draw_stp ? 0x8000 : 0;
	u16 const check = m_check_stp ? 0x8000 : 0;
	for (int half = 0; half < 2; ++half)
	{
		// Both coordinates wrap at 1024, so a rectangle that crosses the right or bottom edge goes
		// on at the opposite one.
		u16 &target = m_vram_rows[((position >> 16) + n_vramy) & 1023][((position & 0xffff) + n_vramx) & 1023];
		if (!(target & check))
			target = u16(data >> (half * 16)) | set;
		if (image_advance())
			return;
	}
}

u16 psxgpu_device::image_store_pixel()
{
	u32 const position = m_packet.n_entry[1];
	return m_vram_rows[((position >> 16) + n_vramy) & 1023][((position & 0xffff) + n_vramx) & 1023];
}

void psxgpu_device::gpu_read(u32 *words, int count)
{
	for (int i = 0; i < count; ++i)
	{
		// Tested for each word, so a block longer than the transfer gets n_gpuinfo for the words
		// after its end.
		if (!(n_gpustatus & STATUS_STORE_PENDING))
		{
			words[i] = n_gpuinfo;
			continue;
		}
		u32 data = image_store_pixel();
		bool ended = image_advance();
		// If the first pixel was the last of the transfer, the upper half stays 0 and no pixel
		// beyond the rectangle is read.
		if (!ended)
		{
			data |= u32(image_store_pixel()) << 16;
			ended = image_advance();
		}
		if (ended)
			n_gpustatus &= ~STATUS_STORE_PENDING;
		words[i] = data;
	}
}

// Takes the texture page bits as the GPU type lays them out. On type 2, 0x9a means x = 10 * 64 =
// 640, y = 256, n_abr 0 and n_tp 1.
void psxgpu_device::decode_tpage(u32 w)
{
	m_n_tx = s32(w & 0xf) * 64;
	if (m_gpu_type == 2)
	{
		m_n_ty = s32((w >> 4) & 1) * 256 + s32((w >> 11) & 1) * 512;
		n_abr = s32((w >> 5) & 3);
		n_tp = s32((w >> 7) & 3);
		n_ix = s32((w >> 12) & 1);
		n_iy = s32((w >> 13) & 1);
		n_ti = 0;
		// Bits 0-10 are copied as they are and bit 11 goes to status bit 15, because bits 11-12
		// hold the mask settings of command 0xe6 and must survive.
		n_gpustatus = (n_gpustatus & ~0x87ffU) | (w & 0x7ff) | (((w >> 11) & 1) << 15);
	}
	else
	{
		m_n_ty = s32((w >> 5) & 3) * 256;
		n_abr = s32((w >> 7) & 3);
		n_tp = s32((w >> 9) & 3);
		n_ix = 0;
		n_iy = 0;
		n_ti = s32((w >> 13) & 1);
		n_gpustatus = (n_gpustatus & ~0x1fffU) | (w & 0x1fff);
	}

	if (n_tp == 3)
		verboselog(*this, 0, "not handled: tp == 3\n");
	if ((m_gpu_type == 1) && (n_tp == 2) && n_ti)
		verboselog(*this, 0, "not handled: interleaved 15 bit texture\n");
}


//**************************************************************************
//  DISPLAY
//**************************************************************************

void psxgpu_device::updatevisiblearea(bool unless_current)
{
	// Indexed by status bits 16-18. Bit 16 is the lowest, so the odd entries are those chosen by
	// data bit 6 of GP1 command 0x08.
	static constexpr u32 s_widths[8] = { 256, 368, 320, 384, 512, 512, 640, 640 };
	m_screen_width = s_widths[(n_gpustatus >> 16) & 7];

	bool const pal = n_gpustatus & (1U << 20);
	bool const doubled = n_gpustatus & (1U << 19);
	attoseconds_t period;
	if (pal)
	{
		m_screen_height = doubled ? 512 : 256;
		period = PERIOD_PAL;
	}
	else
	{
		m_screen_height = doubled ? 480 : 240;
		period = doubled ? PERIOD_NTSC_480 : PERIOD_NTSC_240;
	}

	screen_device &scr = *screen();
	int const width = int(m_screen_width);
	int const height = int(m_screen_height);
	rectangle const visible(0, width - 1, 0, height - 1);
	if (unless_current && (scr.width() == width) && (scr.height() == height) && (scr.visible_area() == visible) && (scr.frame_period_attoseconds() == period))
		return;
	scr.configure(width, height, visible, period);
}

// The VRAM words of one display line in buffer order from (row, column),
// the column possibly negative or past the line; outside the buffer the
// index wraps at its size.
namespace {

const u16 *display_words(u16 *const *rows, const u16 *base, u32 words, u32 row, s32 column, u32 count, u16 *scratch)
{
	// A signed 64-bit index from the start of the buffer, so a negative column or a run past the
	// end shows up as a value out of range. A run past column 1023 goes on into the next line.
	s64 const start = s64(rows[row & 1023] - base) + column;
	// The usual case returns a pointer straight into VRAM without copying. Otherwise the words are
	// gathered in scratch, which must have room for count words.
	if ((start >= 0) && (start + count <= words))
		return base + start;
	s64 index = start % s64(words);
	// The remainder keeps the sign of start. With 524288 words, row 0 and column -2 give -2, which
	// becomes 524286; the run then passes 524287 and goes on at 0.
	if (index < 0)
		index += words;
	for (u32 i = 0; i < count; ++i)
	{
		scratch[i] = base[index];
		if (++index == s64(words))
			index = 0;
	}
	return scratch;
}

} // anonymous namespace

void psxgpu_device::draw_15bit(bitmap_rgb32 &bitmap, int dest_y, int dest_x, int columns, u32 row, int column)
{
	// Large enough because update_screen limits columns to the screen width, at most 640.
	u16 scratch[1024];
	const u16 *const src = display_words(m_vram_rows.get(), p_vram.get(), m_vram_words, row, column, u32(columns), scratch);
	draw_scanline16(bitmap, dest_x, dest_y, columns, src, pens());
}

void psxgpu_device::draw_24bit(bitmap_rgb32 &bitmap, int dest_y, int dest_x, int columns, u32 row, int column)
{
	u16 scratch[1024 * 3 / 2 + 2];
	// Two pixels take three words and an odd last one takes two: 3 columns need (9 + 1) / 2 = 5
	// words.
	u32 const words = (u32(columns) * 3 + 1) / 2;
	const u16 *src = display_words(m_vram_rows.get(), p_vram.get(), m_vram_words, row, column, words, scratch);
	psxgpu_tables const &t = *m_tables;
	u32 *dest = &bitmap.pix(dest_y, dest_x);
	int n = columns;
	// The middle word is shared, holding the blue of the first pixel and the red of the second.
	// Each table places its part of the colour, so OR is enough to join them.
	for (; n >= 2; n -= 2, src += 3)
	{
		*dest++ = t.m_rgb24_r0g0[src[0]] | t.m_rgb24_b0[src[1]];
		*dest++ = t.m_rgb24_r1[src[1]] | t.m_rgb24_g1b1[src[2]];
	}
	if (n)
		*dest = t.m_rgb24_r0g0[src[0]] | t.m_rgb24_b0[src[1]];
}

u32 psxgpu_device::update_screen(screen_device &screen, bitmap_rgb32 &bitmap, const rectangle &cliprect)
{
	(void)screen;
	if (n_gpustatus & STATUS_DISPLAY_OFF)
	{
		bitmap.fill(0, cliprect);
		return 0;
	}

	s32 const width = s32(m_screen_width);
	s32 const height = s32(m_screen_height);
	s32 sx = s32(m_n_displaystartx);
	// Counts the start from the right end of the 1024-word line. It can go negative, as with start
	// 1023 and width 256, which gives -255; display_words accepts that.
	if (b_reverseflag)
		sx = 1024 - s32(m_n_displaystartx) - width;

	bool const pal = n_gpustatus & (1U << 20);
	// The line and clock at which the picture begins in each standard; display ranges are measured
	// from here.
	s32 const top = pal ? 0x23 : 0x10;
	s32 const left = pal ? 0x27e : 0x260;

	s32 const ytop = s32(n_vert_disstart) - top;
	s32 skip;
	s32 lines;
	if (ytop < 0)
	{
		// The range begins above the screen, so that many VRAM lines are passed over and the
		// picture starts at row 0.
		skip = -ytop;
		lines = s32(n_vert_disend) - top;
	}
	else
	{
		bitmap.fill(0, rectangle(cliprect.min_x, cliprect.max_x, cliprect.min_y, ytop));
		skip = 0;
		lines = s32(n_vert_disend) - s32(n_vert_disstart);
	}
	if (n_gpustatus & (1U << 22))
		lines *= 2;

	// the first picture row is never above row 0; a start below the screen
	// leaves no room rather than a negative one
	s32 const y0 = ytop + skip;
	s32 room = std::min(height, bitmap.height()) - y0;
	if (room < 0)
		room = 0;
	// Compared unsigned, so a negative count, from an end before the start, takes the whole room
	// like one that is too large. Otherwise the rows below the picture are cleared.
	if (u32(room) < u32(lines))
		lines = room;
	else
		bitmap.fill(0, rectangle(cliprect.min_x, cliprect.max_x, y0 + lines, cliprect.max_y));

	// 2560 clocks span the full width. On NTSC at width 320, a start of 0x360 is 256 clocks past
	// the origin and gives 256 * 320 / 2560 = 32 pixels of border.
	s32 const xleft = ((s32(n_horiz_disstart) - left) * width) / 2560;
	// Done unsigned, so an end before the start gives a very large count, which the room limit
	// below cuts to the screen edge.
	s32 columns = s32((u32(s32(n_horiz_disend) - s32(n_horiz_disstart)) * u32(width)) / 2560U);
	s32 xskip;
	s32 x0;
	if (xleft < 0)
	{
		xskip = -xleft;
		columns += xleft;
		x0 = 0;
	}
	else
	{
		bitmap.fill(0, rectangle(cliprect.min_x, xleft, cliprect.min_y, cliprect.max_y));
		xskip = 0;
		x0 = xleft;
	}
	s32 roomc = std::min(width, bitmap.width()) - x0;
	if (roomc < 0)
		roomc = 0;
	if (u32(roomc) < u32(columns))
		columns = roomc;
	else
		bitmap.fill(0, rectangle(x0 + columns, cliprect.max_x, cliprect.min_y, cliprect.max_y));

	// The borders are already cleared by now, so an empty picture needs no further work.
	if ((lines <= 0) || (columns <= 0))
		return 0;

	bool const rgb24 = n_gpustatus & (1U << 21);
	for (s32 i = 0; i < lines; ++i)
	{
		// May run past 1023; display_words masks it, so the picture continues from the top of
		// VRAM.
		u32 const row = n_displaystarty + u32(skip + i);
		if (rgb24)
			draw_24bit(bitmap, y0 + i, x0, columns, row, sx + 3 * xskip);
		else
			draw_15bit(bitmap, y0 + i, x0, columns, row, sx + xskip);
	}
	return 0;
}

void psxgpu_device::vblank(screen_device &screen, bool vblank_state)
{
	(void)screen;
	if (!vblank_state)
		return;
	// Flips once per frame, because the end of blanking has returned above; software can tell odd
	// frames from even ones by it. It changes before the callback, so a handler sees the new
	// value.
	n_gpustatus ^= STATUS_ODD_FRAME;
	m_vblank_cb(1);
}
