/*
 * Draws a viewer for a machine's palettes, graphics sets and tilemaps, and lets keys move through
 * them. ui_gfx_init resets the shared state in ui_gfx, the devices are counted on the first query
 * after it, and ui_gfx_ui_handler then runs one of three view handlers per call. A handler draws
 * first and reads its keys afterwards, so a key's effect shows on the next call. The graphics set
 * and tilemap views share one bitmap and texture, repainted when bitmap_dirty is set. ui_gfx_exit
 * frees both when the machine exits.
 */
#include "ui/viewgfx.h"

#include "ui/ui.h"
#include "ui/moptions.h"
#include "language.h"

#include "bitmap.h"
#include "device/device.h"
#include "device/digfx.h"
#include "device/dipalette.h"
#include "device/gamedrv.h"
#include "input/input.h"
#include "input/inputcode.h"
#include "input/inputtype.h"
#include "input/uiinput.h"
#include "machine/machine.h"
#include "render/render.h"
#include "render/rendfont.h"
#include "video/drawgfx.h"
#include "video/emupal.h"
#include "video/screen.h"
#include "video/tilemap.h"

#include "strformat.h"
#include "unicode.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// These two size the record arrays below. The matching counts are kept in u8 fields, so neither
// limit may pass 255.
constexpr int MAX_GFX_DEVICES = 8;
constexpr int MAX_GFX_SETS = 32;

struct ui_gfx_state
{
	// False until count_devices has run; setting it back to false makes the next relevance query
	// count the devices again.
	bool started = false;
	// 0 shows the palettes, 1 the graphics sets and 2 the tilemaps; the handler steps over a view
	// that has nothing to show.
	u8 mode = 0;
	// Tells the graphics set and tilemap views to repaint the shared bitmap. Whatever changes
	// their picture has to set it, or the old pixels stay on screen while the machine is paused.
	bool bitmap_dirty = false;
	bitmap_rgb32 bitmap;
	render_texture *texture = nullptr;

	struct
	{
		// The palette at device_index, null when the machine has none. The two change together, so
		// that the pointer and the index name the same device.
		device_palette_interface *interface = nullptr;
		int device_count = 0;
		int device_index = 0;
		// 0 lists the pens, 1 the indirect colors behind them; 1 is set only for a palette that
		// has indirect entries.
		u8 show_colors = 0;
		u8 columns = 16;
		int offset = 0;
	} palette_view;

	struct
	{
		u8 device_count = 0;
		u8 device_index = 0;
		u8 set = 0;
	} gfxset_view;

	// View settings are held per set, so going to another set and back finds its rotation,
	// columns, offset and color again.
	struct gfx_device
	{
		device_gfx_interface *interface = nullptr;
		u8 set_count = 0;
		u8 rotate[MAX_GFX_SETS] = { };
		u8 columns[MAX_GFX_SETS] = { };
		int offset[MAX_GFX_SETS] = { };
		int color[MAX_GFX_SETS] = { };
		device_palette_interface *palette[MAX_GFX_SETS] = { };
		int color_count[MAX_GFX_SETS] = { };
	} gfx_devices[MAX_GFX_DEVICES];

	struct
	{
		int which = 0;
		int x_offset = 0;
		int y_offset = 0;
		// 0 picks the scale automatically from the room on screen; 1 to 8 are fixed scales.
		int zoom = 0;
		u8 rotate = 0;
		u32 categories = 512;
	} tilemap_view;
};

ui_gfx_state ui_gfx;

// Fills the device records once per machine. The palettes come first because the graphics sets
// below borrow the viewed palette when they have none of their own.
void count_devices(running_machine &machine)
{
	ui_gfx.palette_view.device_count = 0;
	for (device_palette_interface &palette : device_interface_iterator<device_palette_interface>(machine.root_device()))
	{
		if (ui_gfx.palette_view.device_count == ui_gfx.palette_view.device_index)
			ui_gfx.palette_view.interface = &palette;
		++ui_gfx.palette_view.device_count;
	}

	ui_gfx.gfxset_view.device_count = 0;
	for (device_gfx_interface &interface : device_interface_iterator<device_gfx_interface>(machine.root_device()))
	{
		int count = 0;
		// Sets are counted up to the first empty slot, so one after a gap is not shown.
		while ((count < MAX_GFX_SETS) && interface.gfx(count))
			++count;
		// Devices without sets get no record. The records stay dense, and each one counted has at
		// least one set to draw.
		if (count == 0)
			continue;
		ui_gfx_state::gfx_device &record = ui_gfx.gfx_devices[ui_gfx.gfxset_view.device_count];
		record.interface = &interface;
		record.set_count = u8(count);
		for (int set = 0; set < count; ++set)
		{
			gfx_element &element = *interface.gfx(set);
			if (element.palette())
			{
				record.palette[set] = element.palette();
				record.color_count[set] = int(element.color_count());
			}
			else
			{
				record.palette[set] = ui_gfx.palette_view.interface;
				const u32 granularity = element.color_granularity();
				const u32 entries = ui_gfx.palette_view.interface ? ui_gfx.palette_view.interface->entries() : 0;
				// The palette is divided into groups of the element's granularity: 256 entries at
				// 16 each give 16 colors. A missing palette or a zero granularity gives 1, so that
				// color 0 can still be chosen.
				const u32 groups = granularity ? (entries / granularity) : 0;
				record.color_count[set] = groups ? int(groups) : 1;
			}
		}
		// Stopping at the limit keeps the next record from being written past the end of the
		// array.
		if (++ui_gfx.gfxset_view.device_count == MAX_GFX_DEVICES)
			break;
	}
	ui_gfx.started = true;
}

constexpr u32 BLEND_ALPHA = PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA);
constexpr float DOT_WIDTH = 0.002f;
// Lies outside the 0 to 15 that the category keys step through. The initial values of
// tilemap_view.categories repeat the number, so all of them have to change together.
constexpr u32 ALL_CATEGORIES = 512;
constexpr input_code LSHIFT_CODE(DEVICE_CLASS_KEYBOARD, 0, ITEM_CLASS_SWITCH, ITEM_MODIFIER_NONE, ITEM_ID_LSHIFT);
constexpr input_code LCONTROL_CODE(DEVICE_CLASS_KEYBOARD, 0, ITEM_CLASS_SWITCH, ITEM_MODIFIER_NONE, ITEM_ID_LCONTROL);

// Walks the palettes in the same order as count_devices, so an index below device_count finds its
// palette and anything else gives null.
device_palette_interface *palette_at(running_machine &machine, int index)
{
	for (device_palette_interface &palette : device_interface_iterator<device_palette_interface>(machine.root_device()))
		if (index-- == 0)
			return &palette;
	return nullptr;
}

// the font measures taken once a frame
struct metrics
{
	metrics(vexo_ui_manager &ui, render_container &container)
		: font(*ui.get_font())
		, aspect(container.manager().ui_aspect(&container))
		, chheight(ui.get_line_height())
		, chwidth(font.char_width(chheight, aspect, U'0'))
	{
	}

	float char_width(char32_t ch) const { return font.char_width(chheight, aspect, ch); }
	void draw_char(render_container &container, float x, float y, char32_t ch) const
	{
		container.add_char(x, y, chheight, aspect, rgb_t(0xff, 0xff, 0xff, 0xff), font, u16(ch));
	}

	render_font &font;
	float aspect;
	float chheight;
	float chwidth;
};

// the pointer mapped into the container, when it lies inside the bounds
bool pointer_inside(running_machine &machine, render_container &container, const render_bounds &bounds, float &x, float &y)
{
	s32 targx, targy;
	bool button;
	render_target *const target = machine.ui_input().find_mouse(&targx, &targy, &button);
	// x and y hold a position only when the result is true. The right and bottom edges count as
	// outside, so that a pointer on them is not taken for a cell past the last column or row.
	return target && target->map_point_container(targx, targy, container, x, y)
			&& (bounds.x0 <= x) && (x < bounds.x1) && (bounds.y0 <= y) && (y < bounds.y1);
}

// the outer box, widened for a long title, and the title over it
void draw_box_and_title(vexo_ui_manager &ui, render_container &container, const metrics &m, render_bounds box, const std::string &title)
{
	const float titlewidth = m.font.utf8string_width(m.chheight, m.aspect, title.c_str());
	// The box is a copy, so widening it leaves the caller's cell layout alone. A title 0.9 wide
	// with a character width of 0.02 gives a box from 0.04 to 0.96, centered like the title
	// itself.
	if ((titlewidth + m.chwidth) > box.width())
	{
		box.x0 = 0.5f - 0.5f * (titlewidth + m.chwidth);
		box.x1 = box.x0 + titlewidth + m.chwidth;
	}
	ui.draw_outlined_box(container, box.x0, box.y0, box.x1, box.y1, ui.colors().gfxviewer_bg_color());
	float x = 0.5f - 0.5f * titlewidth;
	const float y = box.y0 + 0.5f * m.chheight;
	const char *text = title.c_str();
	std::size_t left = title.size();
	while (left)
	{
		char32_t ch;
		const int used = uchar_from_utf8(&ch, text, left);
		// A sequence that does not decode ends the title here; without the break, text would not
		// advance and the loop would not end.
		if (used <= 0)
			break;
		m.draw_char(container, x, y, ch);
		x += m.char_width(ch);
		text += used;
		left -= std::size_t(used);
	}
}

void draw_dot(render_container &container, float x, float y)
{
	container.add_line(x, y, x, y, DOT_WIDTH, rgb_t(0xff, 0xff, 0xff, 0xff), BLEND_ALPHA);
}

// column digits over the cells and the first index of each row beside them
void draw_headers(render_container &container, const metrics &m, const render_bounds &box, const render_bounds &cellbox,
		float cellwidth, float cellheight, int columns, int rows, int offset, int items)
{
	static const char HEX[] = "0123456789ABCDEF";
	const float header_y = box.y0 + 2.0f * m.chheight;
	// When a digit is wider than a cell, columns are left out: a character 0.020 wide over cells
	// 0.015 wide gives a skip of 1, so every second column is labelled, and a dot ties the digit
	// to its column.
	const int skip = int(m.chwidth / cellwidth);
	for (int c = 0; c < columns; c += 1 + skip)
	{
		const float x = cellbox.x0 + float(c) * cellwidth;
		// Shows the last hex digit of the column number, so the digits start over at 0 after 16
		// columns.
		m.draw_char(container, x + 0.5f * (cellwidth - m.chwidth), header_y, char32_t(HEX[c & 15]));
		if (skip > 0)
			draw_dot(container, x + 0.5f * cellwidth, (header_y + m.chheight + cellbox.y0) * 0.5f);
	}

	const int rowskip = int(m.chheight / cellheight);
	const float right = box.x0 + 5.5f * m.chwidth;
	for (int r = 0; r < rows; r += 1 + rowskip)
	{
		const int first = offset + r * columns;
		if (first >= items)
			continue;
		char buffer[10];
		// The width of 5 pads short numbers with spaces, so the five characters read below are
		// present even for index 0.
		std::snprintf(buffer, sizeof(buffer), "%5X", unsigned(first));
		const float y = cellbox.y0 + float(r) * cellheight;
		float x = right;
		// Drawn from the last character to the first, each placed left of the one before, so the
		// numbers line up on the right in a font of uneven widths.
		for (int i = 4; i >= 0; --i)
		{
			x -= m.char_width(char32_t(buffer[i]));
			m.draw_char(container, x, y + 0.5f * (cellheight - m.chheight), char32_t(buffer[i]));
		}
		if (rowskip > 0)
			draw_dot(container, (right + cellbox.x0) * 0.5f, y + 0.5f * cellheight);
	}
}

// the top-left index kept so that the last rows are full
int clamp_offset(int offset, int items, int columns, int rows)
{
	// The item count rounded up to whole rows. With 100 items in 16 columns and 4 rows it is 112,
	// so an offset of 60 comes back to 48 and the page ends with the last row. Fewer items than a
	// page would give a negative start, which the last line raises to 0.
	const int limit = columns * ((items + columns - 1) / columns);
	if ((offset + columns * rows) > limit)
		offset = limit - columns * rows;
	return std::max(offset, 0);
}

// Returns the offset unchecked, possibly negative or past the end; both callers pass it straight
// to clamp_offset.
int scroll_offset(ui_input_manager &input, int offset, int line, int page, int items)
{
	if (input.pressed_repeat(IPT_UI_UP, 4))
		offset -= line;
	if (input.pressed_repeat(IPT_UI_DOWN, 4))
		offset += line;
	if (input.pressed_repeat(IPT_UI_PAGE_UP, 6))
		offset -= page;
	if (input.pressed_repeat(IPT_UI_PAGE_DOWN, 6))
		offset += page;
	if (input.pressed_repeat(IPT_UI_HOME, 4))
		offset = 0;
	// One past the last item on purpose: clamp_offset pulls it back to the start of the last page.
	if (input.pressed_repeat(IPT_UI_END, 4))
		offset = items;
	return offset;
}

int palette_items(const device_palette_interface &palette)
{
	return int(ui_gfx.palette_view.show_colors ? palette.indirect_entries() : palette.entries());
}

// Shows one palette as a square grid with as many rows as columns. It needs view.interface to be
// set, which holds while device_count is above 0.
void palette_handler(vexo_ui_manager &ui, render_container &container)
{
	running_machine &machine = ui.machine();
	auto &view = ui_gfx.palette_view;
	device_palette_interface &palette = *view.interface;
	const palette_device *const device = dynamic_cast<const palette_device *>(&palette.device());
	const bool indirect = palette.indirect_entries() != 0;
	int items = palette_items(palette);
	const int columns = view.columns;
	const metrics m(ui, container);

	render_bounds box{ 0.5f * m.chwidth, 0.5f * m.chheight, 1.0f - 0.5f * m.chwidth, 1.0f - 0.5f * m.chheight };
	// Room is left for the row numbers, six characters on the left, and for the title and column
	// digits, three and a half lines at the top.
	const render_bounds cellbox{ box.x0 + 6.0f * m.chwidth, box.y0 + 0.5f * m.chheight + 3.0f * m.chheight,
			box.x1 - 0.5f * m.chwidth, box.y1 - 0.5f * m.chheight };
	const float cellwidth = cellbox.width() / float(columns);
	const float cellheight = cellbox.height() / float(columns);

	std::string title = util::string_format("'%s'", palette.device().tag());
	if (indirect)
		title += TR(view.show_colors ? " COLORS" : " PENS");

	float x, y;
	if (pointer_inside(machine, container, cellbox, x, y))
	{
		// The column and row under the pointer become an index: with 16 columns and an offset of
		// 32, column 3 of row 2 is 32 + 3 + 2 * 16 = 67, shown as #43.
		const int index = view.offset + int((x - cellbox.x0) / cellwidth) + int((y - cellbox.y0) / cellheight) * columns;
		if (index < items)
		{
			title += util::string_format(" #%X", index);
			// An indirect pen shows the color it points to. Otherwise the raw value in palette
			// memory is shown, read only when the device is a palette_device with memory behind
			// it.
			if (indirect && !view.show_colors)
				title += util::string_format(" => %X", palette.pen_indirect(index));
			else if (device && device->basemem().base())
				title += util::string_format(" = %X", device->basemem().read(index));
			const rgb_t color = view.show_colors ? palette.indirect_color(index) : palette.pen_color(index);
			title += util::string_format(" (A:%X R:%X G:%X B:%X)", color.a(), color.r(), color.g(), color.b());
		}
	}

	draw_box_and_title(ui, container, m, box, title);
	draw_headers(container, m, box, cellbox, cellwidth, cellheight, columns, columns, view.offset, items);

	for (int r = 0; r < columns; ++r)
	{
		const float y0 = cellbox.y0 + float(r) * cellheight;
		for (int c = 0; c < columns; ++c)
		{
			const int index = view.offset + r * columns + c;
			if ((index < 0) || (index >= items))
				continue;
			const rgb_t color = view.show_colors ? palette.indirect_color(index) : palette.pen_color(index);
			const float x0 = cellbox.x0 + float(c) * cellwidth;
			// The alpha is forced to full, so a color with low alpha still fills its cell; the
			// title shows its real alpha.
			container.add_quad(x0, y0, x0 + cellwidth, y0 + cellheight, rgb_t(u32(color) | 0xff000000U), nullptr, BLEND_ALPHA);
		}
	}

	ui_input_manager &input = machine.ui_input();
	int newcolumns = view.columns;
	if (input.pressed(IPT_UI_ZOOM_OUT))
		newcolumns /= 2;
	if (input.pressed(IPT_UI_ZOOM_IN))
		newcolumns *= 2;
	// Starting from 16, halving and doubling move through 4, 8, 16, 32 and 64, and the limit keeps
	// the value within a u8.
	view.columns = u8(std::clamp(newcolumns, 4, 64));

	// The group keys walk one sequence: the pens of a palette, then its indirect colors if it has
	// them, then the next palette. Going back therefore enters the previous palette at its colors,
	// the last page it has.
	if (input.pressed(IPT_UI_PREV_GROUP))
	{
		if (view.show_colors)
			view.show_colors = 0;
		else if (view.device_index > 0)
		{
			view.interface = palette_at(machine, --view.device_index);
			view.show_colors = view.interface->indirect_entries() ? 1 : 0;
		}
	}
	if (input.pressed(IPT_UI_NEXT_GROUP))
	{
		if (!view.show_colors && view.interface->indirect_entries())
			view.show_colors = 1;
		else if (view.device_index < (view.device_count - 1))
		{
			view.interface = palette_at(machine, ++view.device_index);
			view.show_colors = 0;
		}
	}

	// Counted again because the keys above may have changed the palette or the page, and the
	// offset has to be held within the new list.
	items = palette_items(*view.interface);
	const int shown = view.columns;
	view.offset = clamp_offset(scroll_offset(input, view.offset, shown, shown * shown, items), items, shown, shown);
}

// the bitmap and its texture kept at the size asked for; true when they were remade
bool ensure_bitmap(running_machine &machine, int width, int height, texture_format format)
{
	// The format is not compared, so a bitmap of the right size is kept when the view changes. The
	// callers then set the texture again with their own format, since a change of view also marks
	// the bitmap dirty.
	if (ui_gfx.bitmap.valid() && ui_gfx.texture && (ui_gfx.bitmap.width() == width) && (ui_gfx.bitmap.height() == height))
		return false;
	render_manager &render = machine.render();
	// The texture was set to the bitmap, so it goes before the bitmap's pixels are replaced.
	render.texture_free(ui_gfx.texture);
	ui_gfx.bitmap.reset();
	ui_gfx.bitmap.allocate(width, height);
	ui_gfx.bitmap.fill(0, ui_gfx.bitmap.cliprect());
	ui_gfx.texture = render.texture_alloc();
	ui_gfx.texture->set_bitmap(ui_gfx.bitmap, ui_gfx.bitmap.cliprect(), format);
	// A new bitmap is blank, so the caller has to paint it before it is shown.
	ui_gfx.bitmap_dirty = true;
	return true;
}

// one element into the cell whose top-left pixel is (destx, desty)
void draw_element(gfx_element &element, u32 code, u8 rotate, const device_palette_interface *palette, u32 pen_base, int destx, int desty)
{
	const int width = element.width();
	const int height = element.height();
	const u32 rowbytes = element.row_stride();
	const u8 *const source = element.element_pixels(code);
	// Zero entries for a missing palette make the pen test below fail before the palette pointer
	// is used.
	const u32 entries = palette ? palette->entries() : 0;
	const bool flipx = rotate & ORIENTATION_FLIP_X;
	const bool flipy = rotate & ORIENTATION_FLIP_Y;
	const bool swap = rotate & ORIENTATION_SWAP_XY;
	const int dwidth = swap ? height : width;
	const int dheight = swap ? width : height;
	for (int dy = 0; dy < dheight; ++dy)
	{
		u32 *const dest = &ui_gfx.bitmap.pix(desty + dy, destx);
		for (int dx = 0; dx < dwidth; ++dx)
		{
			int sx, sy;
			if (swap)
			{
				// The loops run over the turned cell and look up the source pixel. With the axes
				// swapped and X flipped, the top-left destination pixel of an 8x8 element reads sx
				// 0, sy 7, the bottom-left source pixel: a clockwise quarter turn.
				sx = flipy ? (width - 1 - dy) : dy;
				sy = flipx ? (height - 1 - dx) : dx;
			}
			else
			{
				sx = flipx ? (width - 1 - dx) : dx;
				sy = flipy ? (height - 1 - dy) : dy;
			}
			const u32 pen = pen_base + source[u32(sx) + u32(sy) * rowbytes];
			// without a palette (or past its end) the pen shows black
			dest[dx] = (pen < entries) ? (u32(palette->pen_color(pen)) | 0xff000000U) : 0xff000000U;
		}
	}
}

// Lays out the cells for the selected set, names what is under the pointer, repaints the bitmap if
// needed and then handles the keys. It needs at least one graphics record.
void gfxset_handler(vexo_ui_manager &ui, render_container &container)
{
	running_machine &machine = ui.machine();
	render_manager &render = machine.render();
	auto &view = ui_gfx.gfxset_view;
	ui_gfx_state::gfx_device *record = &ui_gfx.gfx_devices[view.device_index];
	int set = view.set;
	gfx_element &element = *record->interface->gfx(set);
	const int count = int(element.element_count());
	const u8 rotate = record->rotate[set];
	const metrics m(ui, container);

	const render_target &target = *render.ui_target();
	const int targwidth = target.width();
	const int targheight = target.height();
	const bool swap = rotate & ORIENTATION_SWAP_XY;
	// The extra pixel is the gap between neighbouring cells. A quarter turn exchanges the
	// element's width and height, so the cell follows.
	const int cellxpix = 1 + (swap ? element.height() : element.width());
	const int cellypix = 1 + (swap ? element.width() : element.height());

	render_bounds box{ 0.5f * m.chwidth, 0.5f * m.chheight, 1.0f - 0.5f * m.chwidth, 1.0f - 0.5f * m.chheight };
	render_bounds cellbox{ box.x0 + 0.5f * m.chwidth + 5.5f * m.chwidth, box.y0 + 0.5f * m.chheight + 3.0f * m.chheight,
			box.x1 - 0.5f * m.chwidth, box.y1 - 0.5f * m.chheight };
	int cellboxwidth = int(cellbox.width() * float(targwidth));
	int cellboxheight = int(cellbox.height() * float(targheight));

	const ui_gfx_layout::cell_fit fit = ui_gfx_layout::fit_cells(cellboxwidth, cellboxheight, cellxpix, cellypix, record->columns[set]);
	const int xcells = fit.xcells;
	const int ycells = fit.ycells;
	// The columns that really fit are stored back, so a stored number that is too large does not
	// linger.
	record->columns[set] = u8(xcells);
	// The box shrinks to the pixels the cells use, as the scale is a whole number and seldom fills
	// the room exactly.
	cellboxwidth = std::min(cellboxwidth, xcells * fit.pixelscale * cellxpix);
	cellboxheight = std::min(cellboxheight, ycells * fit.pixelscale * cellypix);
	// A cell taller than the room gives no rows at all; the sizes then stay 0 and the hit test and
	// drawing, which would divide by them, are left out.
	const bool cells = (xcells > 0) && (ycells > 0);
	const float cellwidth = cells ? (float(cellboxwidth / xcells) / float(targwidth)) : 0.0f;
	const float cellheight = cells ? (float(cellboxheight / ycells) / float(targheight)) : 0.0f;

	const float fullwidth = float(cellboxwidth) / float(targwidth) + 6.5f * m.chwidth;
	const float fullheight = float(cellboxheight) / float(targheight) + 4.0f * m.chheight;
	// The frame is centered around the shrunken cells. The 6.5 characters and 4 lines added above
	// are the label and title space plus the half-character and half-line margins.
	box.x0 = (1.0f - fullwidth) * 0.5f;
	box.x1 = box.x0 + fullwidth;
	box.y0 = (1.0f - fullheight) * 0.5f;
	box.y1 = box.y0 + fullheight;
	cellbox.x0 = box.x0 + 6.0f * m.chwidth;
	cellbox.x1 = cellbox.x0 + float(cellboxwidth) / float(targwidth);
	cellbox.y0 = box.y0 + 3.5f * m.chheight;
	cellbox.y1 = cellbox.y0 + float(cellboxheight) / float(targheight);

	const int color = record->color[set];
	std::string title = util::string_format("'%s' %d/%d", record->interface->device().tag(), set, record->set_count - 1);
	float x, y;
	bool pixel_shown = false;
	if (cells && pointer_inside(machine, container, cellbox, x, y))
	{
		const int code = record->offset[set] + int((x - cellbox.x0) / cellwidth) + int((y - cellbox.y0) / cellheight) * xcells;
		int xpixel = int((x - cellbox.x0) / (cellwidth / float(cellxpix))) % cellxpix;
		int ypixel = int((y - cellbox.y0) / (cellheight / float(cellypix))) % cellypix;
		// The last pixel column and row of a cell are the gap, which belongs to no element.
		if ((code < count) && (xpixel < (cellxpix - 1)) && (ypixel < (cellypix - 1)))
		{
			if (rotate & ORIENTATION_FLIP_X)
				xpixel = cellxpix - 2 - xpixel;
			if (rotate & ORIENTATION_FLIP_Y)
				ypixel = cellypix - 2 - ypixel;
			// The flips are undone first, while the position is still in screen axes, and the swap
			// follows, as in draw_element. For an element 8 pixels wide cellxpix is 9, so a
			// flipped pixel 0 becomes 9 - 2 - 0 = 7.
			if (swap)
				std::swap(xpixel, ypixel);
			const u8 pixel = element.element_pixels(u32(code))[u32(xpixel) + u32(ypixel) * element.row_stride()];
			title += util::string_format(" #%X:%X @ %d,%d = %X", code, color, xpixel, ypixel,
					element.color_base() + u32(color) * element.color_granularity() + pixel);
			pixel_shown = true;
		}
	}
	if (!pixel_shown)
		title += util::string_format(" %dx%d COLOR %X/%X", element.width(), element.height(), color, record->color_count[set]);

	draw_box_and_title(ui, container, m, box, title);
	if (cells)
	{
		draw_headers(container, m, box, cellbox, cellwidth, cellheight, xcells, ycells, record->offset[set], count);

		ensure_bitmap(machine, xcells * cellxpix, ycells * cellypix, TEXFORMAT_ARGB32);
		if (ui_gfx.bitmap_dirty)
		{
			const u32 pen_base = element.color_base() + u32(color) * element.color_granularity();
			const int offset = record->offset[set];
			for (int row = 0; row < ycells; ++row)
			{
				rectangle rowrect(0, ui_gfx.bitmap.width() - 1, row * cellypix, row * cellypix + cellypix - 1);
				const int first = offset + row * xcells;
				if (first >= count)
				{
					// Rows past the last element are cleared, or elements from an earlier offset
					// would stay visible there.
					ui_gfx.bitmap.fill(0, rowrect);
					continue;
				}
				for (int column = 0; column < xcells; ++column)
				{
					const rectangle cellrect(column * cellxpix, column * cellxpix + cellxpix - 1, rowrect.top(), rowrect.bottom());
					// The whole cell is cleared to zero alpha, gap included, so the box shows
					// through around the opaque element and in unused cells of the last row.
					ui_gfx.bitmap.fill(0, cellrect);
					if ((first + column) < count)
						draw_element(element, u32(first + column), rotate, record->palette[set], pen_base, cellrect.left(), cellrect.top());
				}
			}
			ui_gfx.texture->set_bitmap(ui_gfx.bitmap, ui_gfx.bitmap.cliprect(), TEXFORMAT_ARGB32);
			ui_gfx.bitmap_dirty = false;
		}
		container.add_quad(cellbox.x0, cellbox.y0, cellbox.x1, cellbox.y1, rgb_t(0xff, 0xff, 0xff, 0xff), ui_gfx.texture, BLEND_ALPHA);
	}

	ui_input_manager &input = machine.ui_input();
	if (input.pressed(IPT_UI_PREV_GROUP))
	{
		if (view.set > 0)
			--view.set;
		else if (view.device_index > 0)
		{
			--view.device_index;
			// Going back to another device enters it at its last set, so the two keys run through
			// the same sequence in opposite directions.
			view.set = u8(ui_gfx.gfx_devices[view.device_index].set_count - 1);
		}
		ui_gfx.bitmap_dirty = true;
	}
	if (input.pressed(IPT_UI_NEXT_GROUP))
	{
		if (view.set < (ui_gfx.gfx_devices[view.device_index].set_count - 1))
			++view.set;
		else if (view.device_index < (view.device_count - 1))
		{
			++view.device_index;
			view.set = 0;
		}
		ui_gfx.bitmap_dirty = true;
	}

	// the keys below act on the set now selected, with this frame's cells
	record = &ui_gfx.gfx_devices[view.device_index];
	// The set is read again because the group keys may have changed it; the element above still
	// belongs to the set just drawn.
	set = view.set;
	const int selected_count = int(record->interface->gfx(set)->element_count());
	int columns = record->columns[set];
	if (input.pressed(IPT_UI_ZOOM_OUT))
	{
		// Counted from the columns on screen. One column too many for the room is taken back by
		// fit_cells on the next call.
		columns = xcells - 1;
		ui_gfx.bitmap_dirty = true;
	}
	if (input.pressed(IPT_UI_ZOOM_IN))
	{
		columns = xcells + 1;
		ui_gfx.bitmap_dirty = true;
	}
	record->columns[set] = u8(std::clamp(columns, 2, 128));
	if (input.pressed(IPT_UI_ROTATE))
	{
		record->rotate[set] = ui_gfx_layout::rotate_clockwise(record->rotate[set]);
		ui_gfx.bitmap_dirty = true;
	}
	const int before = record->offset[set];
	// Runs even when no key is pressed, so the offset is also corrected after the number of
	// columns or the selected set has changed.
	record->offset[set] = clamp_offset(scroll_offset(input, before, xcells, xcells * ycells, selected_count), selected_count, xcells, ycells);
	if (record->offset[set] != before)
		ui_gfx.bitmap_dirty = true;
	int newcolor = record->color[set];
	if (input.pressed_repeat(IPT_UI_LEFT, 4))
		--newcolor;
	if (input.pressed_repeat(IPT_UI_RIGHT, 4))
		++newcolor;
	if (newcolor >= record->color_count[set])
		newcolor = record->color_count[set] - 1;
	// Comes after the upper limit, so that a color count of 0, which gives -1 there, still ends at
	// color 0.
	newcolor = std::max(newcolor, 0);
	if (newcolor != record->color[set])
	{
		record->color[set] = newcolor;
		ui_gfx.bitmap_dirty = true;
	}
}

// one axis of the tilemap's scroll, a key each way
void scroll_axis(ui_input_manager &input, ioport_type back, ioport_type forward, int speed, int step, int &offset)
{
	if (input.pressed_repeat(back, speed))
	{
		offset -= step;
		ui_gfx.bitmap_dirty = true;
	}
	if (input.pressed_repeat(forward, speed))
	{
		offset += step;
		ui_gfx.bitmap_dirty = true;
	}
}

// Shows the part of one tilemap that starts at the scroll offsets. It needs at least one tilemap;
// the offsets are kept inside the map by the last lines, so the unsigned sums here see no negative
// values.
void tilemap_handler(vexo_ui_manager &ui, render_container &container)
{
	running_machine &machine = ui.machine();
	render_manager &render = machine.render();
	auto &view = ui_gfx.tilemap_view;
	tilemap_t *tilemap = machine.tilemap().find(view.which);
	const metrics m(ui, container);
	const render_target &target = *render.ui_target();
	const int targwidth = target.width();
	const int targheight = target.height();
	const bool swap = view.rotate & ORIENTATION_SWAP_XY;
	// Width and height as seen on screen, after the rotation; the tile lookup and the drawing go
	// back to the map's own axes.
	const int mapwidth = int(swap ? tilemap->height() : tilemap->width());
	const int mapheight = int(swap ? tilemap->width() : tilemap->height());

	render_bounds box{ 0.5f * m.chwidth, 0.5f * m.chheight, 1.0f - 0.5f * m.chwidth, 1.0f - 0.5f * m.chheight };
	render_bounds mapbox{ box.x0 + 0.5f * m.chwidth, box.y0 + 0.5f * m.chheight + 1.5f * m.chheight,
			box.x1 - 0.5f * m.chwidth, box.y1 - 0.5f * m.chheight };
	int mapboxwidth = int(mapbox.width() * float(targwidth));
	int mapboxheight = int(mapbox.height() * float(targheight));
	const int pixelscale = view.zoom ? view.zoom : ui_gfx_layout::auto_map_scale(mapwidth, mapheight, mapboxwidth, mapboxheight);
	mapboxwidth = std::min(mapboxwidth, mapwidth * pixelscale);
	mapboxheight = std::min(mapboxheight, mapheight * pixelscale);
	// Half the unused room goes on each side. The left edge is moved before the right one is set,
	// because the width read here must still be the full room.
	mapbox.x0 += 0.5f * (mapbox.width() - float(mapboxwidth) / float(targwidth));
	mapbox.x1 = mapbox.x0 + float(mapboxwidth) / float(targwidth);
	mapbox.y0 += 0.5f * (mapbox.height() - float(mapboxheight) / float(targheight));
	mapbox.y1 = mapbox.y0 + float(mapboxheight) / float(targheight);
	box = render_bounds{ mapbox.x0 - 0.5f * m.chwidth, mapbox.y0 - 2.0f * m.chheight, mapbox.x1 + 0.5f * m.chwidth, mapbox.y1 + 0.5f * m.chheight };

	std::string title = util::string_format("TILEMAP %d/%d", view.which + 1, machine.tilemap().count());
	float x, y;
	if ((mapboxwidth > 0) && (mapboxheight > 0) && pointer_inside(machine, container, mapbox, x, y))
	{
		int xpixel = int((x - mapbox.x0) * float(targwidth));
		int ypixel = int((y - mapbox.y0) * float(targheight));
		if (view.rotate & ORIENTATION_FLIP_X)
			xpixel = mapboxwidth - 1 - xpixel;
		if (view.rotate & ORIENTATION_FLIP_Y)
			ypixel = mapboxheight - 1 - ypixel;
		if (swap)
			std::swap(xpixel, ypixel);
		// Screen pixels become map pixels, then tiles, wrapping at the map's edge: pixel 50 at
		// scale 2 with offset 500 is 525, which at 8 pixels a tile is column 65, or column 1 of a
		// map with 64.
		const u32 col = ((u32(xpixel) / u32(pixelscale) + u32(view.x_offset)) / tilemap->tilewidth()) % tilemap->cols();
		const u32 row = ((u32(ypixel) / u32(pixelscale) + u32(view.y_offset)) / tilemap->tileheight()) % tilemap->rows();
		u8 gfxnum;
		u32 code, color;
		tilemap->get_info_debug(col, row, gfxnum, code, color);
		title += util::string_format(" @ %d,%d = GFX%d #%X:%X", col * tilemap->tilewidth(), row * tilemap->tileheight(), gfxnum, code, color);
	}
	else
		title += util::string_format(" %dx%d OFFS %d,%d", tilemap->width(), tilemap->height(), view.x_offset, view.y_offset);
	if (view.categories != ALL_CATEGORIES)
		title += util::string_format(" CAT %d", view.categories);

	draw_box_and_title(ui, container, m, box, title);

	// The bitmap holds unscaled map pixels in the map's own axes. The quad below does the scaling
	// and turning, unlike the graphics set view, which turns its elements pixel by pixel.
	int width = mapboxwidth / pixelscale;
	int height = mapboxheight / pixelscale;
	if (swap)
		std::swap(width, height);
	if ((width > 0) && (height > 0))
	{
		ensure_bitmap(machine, width, height, TEXFORMAT_RGB32);
		if (ui_gfx.bitmap_dirty)
		{
			ui_gfx.bitmap.fill(0, ui_gfx.bitmap.cliprect());
			// The drawing call needs a screen; on a machine without one the bitmap stays blank.
			if (screen_device *const screen = device_type_iterator<screen_device>(machine.root_device()).first())
				tilemap->draw_debug(*screen, ui_gfx.bitmap, u32(view.x_offset), u32(view.y_offset), view.categories);
			ui_gfx.texture->set_bitmap(ui_gfx.bitmap, ui_gfx.bitmap.cliprect(), TEXFORMAT_RGB32);
			ui_gfx.bitmap_dirty = false;
		}
		container.add_quad(mapbox.x0, mapbox.y0, mapbox.x1, mapbox.y1, rgb_t(0xff, 0xff, 0xff, 0xff), ui_gfx.texture,
				BLEND_ALPHA | PRIMFLAG_TEXORIENT(view.rotate));
	}

	ui_input_manager &input = machine.ui_input();
	if (input.pressed(IPT_UI_PREV_GROUP) && (view.which > 0))
	{
		--view.which;
		ui_gfx.bitmap_dirty = true;
	}
	if (input.pressed(IPT_UI_NEXT_GROUP) && (view.which < (machine.tilemap().count() - 1)))
	{
		++view.which;
		ui_gfx.bitmap_dirty = true;
	}
	// The keys may have chosen another tilemap, and the offsets at the end have to wrap at the
	// size of that one.
	tilemap = machine.tilemap().find(view.which);

	if (input.pressed(IPT_UI_ZOOM_OUT) && (view.zoom > 0))
	{
		if (--view.zoom == 0)
			machine.popmessage("Zoom Auto");
		else
			machine.popmessage("Zoom = %d", view.zoom);
		ui_gfx.bitmap_dirty = true;
	}
	if (input.pressed(IPT_UI_ZOOM_IN) && (view.zoom < 8))
	{
		machine.popmessage("Zoom = %d", ++view.zoom);
		ui_gfx.bitmap_dirty = true;
	}
	if (input.pressed(IPT_UI_ROTATE))
	{
		view.rotate = ui_gfx_layout::rotate_clockwise(view.rotate);
		ui_gfx.bitmap_dirty = true;
	}
	if (input.pressed(IPT_UI_HOME))
	{
		view.x_offset = view.y_offset = 0;
		ui_gfx.bitmap_dirty = true;
	}
	// The categories form a line: all, then 0 to 15. Page up from 0 returns to all and page down
	// from all starts at 0; neither end wraps round.
	if (input.pressed(IPT_UI_PAGE_UP) && (view.categories != ALL_CATEGORIES))
	{
		if (view.categories > 0)
			machine.popmessage("Category = %d", --view.categories);
		else
		{
			view.categories = ALL_CATEGORIES;
			machine.popmessage("Category All");
		}
		ui_gfx.bitmap_dirty = true;
	}
	if (input.pressed(IPT_UI_PAGE_DOWN) && (view.categories != 15))
	{
		view.categories = (view.categories == ALL_CATEGORIES) ? 0 : (view.categories + 1);
		machine.popmessage("Category = %d", view.categories);
		ui_gfx.bitmap_dirty = true;
	}

	input_manager &keys = machine.input();
	// Control scrolls by 64 pixels, shift by 1 and neither by 8; with both held, control wins.
	const int step = keys.code_value(LCONTROL_CODE) ? 64 : keys.code_value(LSHIFT_CODE) ? 1 : 8;
	// The keys follow the picture on screen. A flipped axis reverses the step, and with swapped
	// axes the vertical keys move the map's x offset.
	const int ystep = (view.rotate & ORIENTATION_FLIP_Y) ? -step : step;
	const int xstep = (view.rotate & ORIENTATION_FLIP_X) ? -step : step;
	scroll_axis(input, IPT_UI_UP, IPT_UI_DOWN, 4, ystep, swap ? view.x_offset : view.y_offset);
	scroll_axis(input, IPT_UI_LEFT, IPT_UI_RIGHT, 6, xstep, swap ? view.y_offset : view.x_offset);
	const int tw = int(tilemap->width());
	const int th = int(tilemap->height());
	// Brings the offset into 0 to tw - 1. The remainder of a negative number is negative in C++,
	// hence the added width: -8 on a map 512 wide becomes 504, and 520 becomes 8.
	if (tw > 0)
		view.x_offset = ((view.x_offset % tw) + tw) % tw;
	if (th > 0)
		view.y_offset = ((view.y_offset % th) + th) % th;
}

} // anonymous namespace

namespace ui_gfx_layout {

// Gives up columns until a cell fits at a whole scale of at least 1. A box 300 wide with 16
// columns of 33 pixels ends at 9 columns, as 300 / 9 is 33, at scale 1; a height of 200 then holds
// 6 rows. With one column left the scale is 1 even if the cell is too wide, and the row count may
// be 0.
cell_fit fit_cells(int cell_box_width, int cell_box_height, int cell_xpix, int cell_ypix, int columns)
{
	int xcells = columns;
	int pixelscale = 0;
	while (xcells > 1)
	{
		pixelscale = (cell_box_width / xcells) / cell_xpix;
		if (pixelscale != 0)
			break;
		--xcells;
	}
	pixelscale = std::max(pixelscale, 1);
	return cell_fit{ xcells, cell_box_height / (pixelscale * cell_ypix), pixelscale };
}

// The scale at which both axes fit is the smaller of the two. An axis has to stay below the box:
// 256 in a box of 1024 gives 3, since 4 would fill it exactly. A map larger than the box still
// gets 1.
int auto_map_scale(int map_width, int map_height, int box_width, int box_height)
{
	const auto one_axis = [] (int size, int box) {
		int n = 1;
		while ((size * (n + 1)) < box)
			++n;
		return n;
	};
	return std::min(one_axis(map_width, box_width), one_axis(map_height, box_height));
}

} // namespace ui_gfx_layout


// The state is global and outlives a machine, so everything a former one left is reset here,
// device pointers included. This has to run before the first relevance query, which fills the
// records again.
void ui_gfx_init(running_machine &machine)
{
	machine.add_notifier(MACHINE_NOTIFY_EXIT, machine_notify_delegate(&ui_gfx_exit, &machine));
	// The low three bits are used as the starting orientation of all graphics sets and tilemaps;
	// the rotate key changes them later.
	const u8 rotate = u8(u32(machine.system().flags) & 7);
	ui_gfx.started = false;
	ui_gfx.mode = 0;
	ui_gfx.bitmap_dirty = false;
	ui_gfx.bitmap.reset();
	ui_gfx.texture = nullptr;
	ui_gfx.palette_view.columns = 16;
	ui_gfx.palette_view.show_colors = 0;
	ui_gfx.palette_view.device_count = 0;
	ui_gfx.palette_view.device_index = 0;
	ui_gfx.palette_view.interface = nullptr;
	ui_gfx.gfxset_view.device_count = 0;
	ui_gfx.gfxset_view.device_index = 0;
	ui_gfx.gfxset_view.set = 0;
	for (ui_gfx_state::gfx_device &record : ui_gfx.gfx_devices)
	{
		record.interface = nullptr;
		record.set_count = 0;
		for (int set = 0; set < MAX_GFX_SETS; ++set)
		{
			record.rotate[set] = rotate;
			record.columns[set] = 16;
			record.offset[set] = 0;
			record.color[set] = 0;
			record.palette[set] = nullptr;
			record.color_count[set] = 0;
		}
	}
	ui_gfx.tilemap_view.which = 0;
	ui_gfx.tilemap_view.x_offset = 0;
	ui_gfx.tilemap_view.y_offset = 0;
	ui_gfx.tilemap_view.zoom = 0;
	ui_gfx.tilemap_view.rotate = rotate;
	ui_gfx.tilemap_view.categories = 512;
}

void ui_gfx_exit(running_machine &machine)
{
	machine.render().texture_free(ui_gfx.texture);
	// Cleared so that a later call does not free the same texture again.
	ui_gfx.texture = nullptr;
	ui_gfx.bitmap.reset();
}

// Counts the devices on first use, so a query has a side effect. Tilemaps are asked for afresh
// each time and not remembered.
bool ui_gfx_is_relevant(running_machine &machine)
{
	if (!ui_gfx.started)
		count_devices(machine);
	return (ui_gfx.palette_view.device_count > 0) || (ui_gfx.gfxset_view.device_count != 0) || (machine.tilemap().count() > 0);
}

u32 ui_gfx_ui_handler(render_container &container, vexo_ui_manager &ui, bool uistate)
{
	running_machine &machine = ui.machine();
	if (ui_gfx_is_relevant(machine))
	{
		const bool running = (machine.phase() == machine_phase::RUNNING) && !machine.paused();
		// A running machine may change its graphics at any moment, so the picture is repainted on
		// each call; when paused, it is repainted after a change of view or settings.
		if (running)
			ui_gfx.bitmap_dirty = true;

		// Moves on from an empty view to the next. The loop ends because the relevance test above
		// found at least one of the three with something to show.
		for (bool shown = false; !shown; )
		{
			switch (ui_gfx.mode)
			{
			case 0:
				if (ui_gfx.palette_view.device_count > 0)
				{
					palette_handler(ui, container);
					shown = true;
				}
				else
					ui_gfx.mode = 1;
				break;
			case 1:
				if (ui_gfx.gfxset_view.device_count > 0)
				{
					gfxset_handler(ui, container);
					shown = true;
				}
				else
					ui_gfx.mode = 2;
				break;
			default:
				if (machine.tilemap().count() > 0)
				{
					tilemap_handler(ui, container);
					shown = true;
				}
				else
					ui_gfx.mode = 0;
				break;
			}
		}

		ui_input_manager &input = machine.ui_input();
		if (input.pressed(IPT_UI_SELECT))
		{
			// The next view may be empty; the loop above then passes over it on the next call.
			ui_gfx.mode = u8((ui_gfx.mode + 1) % 3);
			ui_gfx.bitmap_dirty = true;
		}
		if (input.pressed(IPT_UI_PAUSE))
		{
			if ((machine.phase() == machine_phase::RUNNING) && !machine.paused())
				machine.pause();
			else
				machine.resume();
		}
		// While the viewer stays open, uistate is handed back as 1 or 0.
		if (!input.pressed(IPT_UI_CANCEL) && !input.pressed(IPT_UI_SHOW_GFX))
			return uistate ? 1 : 0;
	}
	// Reached on a closing key, and at once when there is nothing to show. A false uistate resumes
	// the machine; a true one leaves its pause state alone.
	if (!uistate)
		machine.resume();
	// The viewer may be opened again after the machine has run on, so the old picture must not be
	// reused.
	ui_gfx.bitmap_dirty = true;
	return HANDLER_CANCEL;
}
