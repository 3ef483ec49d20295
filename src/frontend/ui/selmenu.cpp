/*
 * Launches a chosen system or software item, and draws and drives the frame that the choosers
 * share. A launch may pass through a BIOS menu and a part menu before launch_system writes the
 * options and schedules the reset; a menu step that returns false has opened nothing and leaves
 * the launch to its caller. In the frame, draw works out the visible rows and what lies under the
 * mouse, and handle_events and handle_keys act on those results, so they depend on the latest
 * draw. Pictures and textures come from a cache shared by the choosers of one machine.
 */
#include "ui/selmenu.h"

#include "ui/info.h"
#include "ui/inifile.h"
#include "ui/ui.h"

#include "cheat.h"
#include "language.h"
#include "vexomain.h"

#include "device/diimage.h"
#include "device/mconfig.h"
#include "emuinfo.h"
#include "input/inputtype.h"
#include "input/ioport.h"
#include "input/uiinput.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "media/romentry.h"
#include "media/softlist.h"
#include "media/softlist_dev.h"
#include "render/render.h"

#include "corestr.h"
#include "osdcore.h"
#include "strformat.h"
#include "unicode.h"

#include "osdoptions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace ui {

namespace {

using text_justify = text_layout::text_justify;
using word_wrapping = text_layout::word_wrapping;
using draw_mode = vexo_ui_manager::draw_mode;

constexpr u32 BLEND_ALPHA = 0x100;
constexpr u32 TEXTURED_BOX_FLAGS = BLEND_ALPHA | PRIMFLAG_TEXWRAP_MASK;
constexpr u32 ARROW_UP = 0, ARROW_DOWN = 2;
constexpr float LINE_WIDTH = 0.002f;
constexpr rgb_t TITLE_BOX_COLOR(0xef106010);
constexpr rgb_t STRIP_COLOR(0xef12477b);
constexpr rgb_t ERROR_COLOR(0xf0601010);
constexpr rgb_t SELECTED_FG(0xffffff00), SELECTED_BG(0xffffffff), SELECTED_CLONE_FG(0xffcccc00);
constexpr rgb_t SELECTED_BORDER(0xff2b2b2b);
constexpr rgb_t BUTTON_COLOR(0xefefefef), BUTTON_HOVER_COLOR(0xffffffff);
constexpr rgb_t YELLOW_BOX(0xef606010), GREEN_BOX(0xef106010);

// Indexed by toolbar position, 0 to 2. The same index picks the painted button and is added to
// TOOL_FAVORITE for the hover code, so these orders have to change together.
const char *const hover_msg[] = {
	"Add or remove favorites",
	"Export displayed list to file",
	"Show DATs view"
};

// The title box of the BIOS and part menus: the title centred in a box at
// least as wide as the menu, above it.
void draw_choice_title(menu &m, vexo_ui_manager &mui, render_container &container, const char *title,
		float top, float x1, float y1, float x2)
{
	// The first drawing call only measures, with draw mode NONE. A menu 0.4 wide and a title 0.5
	// wide with lr 0.01 give a box of 0.52 starting at 0.24, so a long title widens the box past
	// the menu on both sides. Both menus ask for a top of one line and three borders: two borders
	// lie inside the box and one is the gap above y1.
	const float tb = mui.box_tb_border();
	const float lr = tb * m.machine().render().ui_aspect(&container);
	float width = 0.0f;
	mui.draw_text_full(container, title, 0.0f, 0.0f, 1.0f, text_justify::CENTER, word_wrapping::TRUNCATE,
			draw_mode::NONE, mui.colors().text_color(), mui.colors().text_bg_color(), &width, nullptr);
	const float maxwidth = std::max(x2 - x1, width + 2.0f * lr);
	const float left = 0.5f * (1.0f - maxwidth);
	mui.draw_outlined_box(container, left, y1 - top, left + maxwidth, y1 - tb, TITLE_BOX_COLOR);
	mui.draw_text_full(container, title, left + lr, y1 - top + tb, maxwidth - 2.0f * lr, text_justify::CENTER,
			word_wrapping::TRUNCATE, draw_mode::NORMAL, mui.colors().text_color(), mui.colors().text_bg_color(),
			nullptr, nullptr);
}

// whether the system has a media device of that instance name
bool has_image_instance(const game_driver &driver, emu_options &options, const std::string &instance)
{
	machine_config config(driver, options);
	for (device_image_interface &image : device_interface_iterator<device_image_interface>(config.root_device()))
	{
		if (image.instance_name() == instance)
			return true;
	}
	return false;
}

} // anonymous namespace


//**************************************************************************
//  LAUNCHING
//**************************************************************************

void menu_select_launch::reselect_last::reset()
{
	s_driver.clear();
	s_software.clear();
	s_swlist.clear();
	s_reselect = false;
}

void menu_select_launch::reselect_last::set_driver(const std::string &name)
{
	s_driver = name;
	s_software.clear();
	s_swlist.clear();
}

// Starting empty is stored as a bracketed marker without a list name, which keeps it apart from a
// real item, stored as a pair of short name and list name.
void menu_select_launch::reselect_last::set_software(const game_driver &driver, const ui_software_info &swinfo)
{
	s_driver = driver.name;
	if (swinfo.start_empty)
	{
		s_software = "[Start empty]";
		s_swlist.clear();
	}
	else
	{
		s_software = swinfo.short_name;
		s_swlist = swinfo.list_name;
	}
}

// Every check comes before the first option is written, so a false return leaves the options, the
// remembered selection and the menu stack as they were. A null swinfo means the system alone; a
// record with start_empty mounts nothing either, but is remembered through set_software. part and
// bios are optional and are read during the call, so pointers to locals will do.
bool menu_select_launch::launch_system(vexo_ui_manager &mui, const game_driver &driver, const ui_software_info *swinfo,
		const std::string *part, const int *bios)
{
	running_machine &machine = mui.machine();
	emu_options &options = machine.options();
	const bool with_software = swinfo && !swinfo->start_empty;

	// the names go into an option and a snapshot folder: only plain names of
	// a media device the system has
	if (with_software)
	{
		if (!is_plain_path_name(swinfo->list_name) || !is_plain_path_name(swinfo->short_name)
				|| (part && !is_plain_path_name(*part)))
			return false;
		if (swinfo->instance_name.empty() || !has_image_instance(driver, options, swinfo->instance_name))
			return false;
	}

	options.set_system_name(driver.name);
	if (with_software)
	{
		// For list abc, item game and part flop1 the value is abc:game:flop1, without a part it is
		// abc:game, and the snapshot name is abc/game.
		std::string value = part
				? util::string_format("%s:%s:%s", swinfo->list_name, swinfo->short_name, *part)
				: util::string_format("%s:%s", swinfo->list_name, swinfo->short_name);
		options.set_value(swinfo->instance_name, std::move(value), OPTION_PRIORITY_CMDLINE);
		options.set_value(OPTION_SNAPNAME, util::string_format("%s%s%s", swinfo->list_name, "/", swinfo->short_name),
				OPTION_PRIORITY_CMDLINE);
	}

	if (swinfo)
		reselect_last::set_software(driver, *swinfo);
	else
		reselect_last::set_driver(driver.name);

	if (bios)
		options.set_value(OPTION_BIOS, *bios, OPTION_PRIORITY_CMDLINE);

	vexo_machine_manager::instance()->schedule_new_driver(driver);
	machine.schedule_hard_reset();
	menu::get_global_state(machine)->stack_reset();
	return true;
}

// Adds one entry per system BIOS, pairing its description with a number counted from 0, and puts
// the default first. Entries A, B and C flagged 1, 2 and 3 with B as the default come out as B 1,
// A 0, C 2; the number, not the row position, later goes into the BIOS option. The vector is not
// cleared first, so callers pass an empty one. A single BIOS is listed too but gives false, as
// there is nothing to choose.
bool menu_select_launch::has_multiple_bios(const game_driver &driver, bios_vector &biosname)
{
	if (!driver.rom)
		return false;

	// The default is looked up in a pass of its own, so its entry may stand before or after the
	// BIOS it names. Without one the name stays empty and the table order is kept.
	std::string default_name;
	for (const tiny_rom_entry *rom = driver.rom; rom->type() != ROMENTRYTYPE_END; ++rom)
	{
		if (rom->type() == ROMENTRYTYPE_DEFAULT_BIOS)
			default_name = rom->name ? rom->name : "";
	}

	for (const tiny_rom_entry *rom = driver.rom; rom->type() != ROMENTRYTYPE_END; ++rom)
	{
		if (rom->type() != ROMENTRYTYPE_SYSTEM_BIOS)
			continue;
		std::string text = rom->hashdata ? rom->hashdata : "";
		const int number = int(rom_entry_bios(rom->flags)) - 1;
		if (!default_name.empty() && rom->name && (default_name == rom->name))
		{
			text.append(TR(" (default)"));
			biosname.emplace(biosname.begin(), std::move(text), number);
		}
		else
		{
			biosname.emplace_back(std::move(text), number);
		}
	}
	return biosname.size() > 1;
}

bool menu_select_launch::has_multiple_bios(const ui_software_info &swinfo, bios_vector &biosname)
{
	return swinfo.driver && has_multiple_bios(*swinfo.driver, biosname);
}

// True means that the BIOS menu has been pushed and takes over the launch. False means that the
// menu is turned off in the options or that there is no choice, and the caller goes on itself.
template <typename T>
bool menu_select_launch::select_bios(const T &driver, bool inlist)
{
	if (ui().options().skip_bios_menu())
		return false;
	bios_vector biosname;
	if (!has_multiple_bios(driver, biosname))
		return false;
	menu::stack_push<bios_selection>(ui(), container(), std::move(biosname), driver, inlist);
	return true;
}

// The template is defined in this source file, so each type that other sources call it with needs
// an explicit instantiation here, or the program does not link.
template bool menu_select_launch::select_bios<game_driver>(const game_driver &driver, bool inlist);
template bool menu_select_launch::select_bios<ui_software_info>(const ui_software_info &driver, bool inlist);

// Lists the parts that fit the record's interface. On false, with the menu turned off or no choice
// of parts, the caller launches without naming a part. A part_id feature only changes the text
// shown, in brackets; the key stays the part's name, which launch_system needs.
bool menu_select_launch::select_part(vexo_ui_manager &mui, render_container &container, const software_info &info,
		const ui_software_info &swinfo, const int *bios)
{
	if (mui.options().skip_parts_menu())
		return false;
	const char *const interface = swinfo.interface_name.c_str();
	if (!info.has_multiple_parts(interface))
		return false;

	software_parts::parts_map parts;
	for (const software_part &part : info.parts())
	{
		if (!part.matches_interface(interface))
			continue;
		std::string text = part.name();
		if (const char *const id = part.feature("part_id"))
			text = std::string("(") + id + ")";
		parts.emplace(part.name(), std::move(text));
	}
	menu::stack_push<software_parts>(mui, container, std::move(parts), swinfo, bios);
	return true;
}

bool menu_select_launch::select_part(const software_info &info, const ui_software_info &swinfo)
{
	return select_part(ui(), container(), info, swinfo);
}


menu_select_launch::bios_selection::bios_selection(vexo_ui_manager &mui, render_container &container, bios_vector &&biosname,
		const game_driver &driver, bool inlist)
	: bios_selection(mui, container, std::move(biosname), static_cast<const void *>(&driver), false, inlist)
{
}

menu_select_launch::bios_selection::bios_selection(vexo_ui_manager &mui, render_container &container, bios_vector &&biosname,
		const ui_software_info &swinfo, bool inlist)
	: bios_selection(mui, container, std::move(biosname), static_cast<const void *>(&swinfo), true, inlist)
{
}

// Both other constructors end here with the target's address stripped of its type. m_is_software
// records which type handle casts it back to, so the two must agree. Only the address is kept: the
// target has to stay alive and in place while the menu is open.
menu_select_launch::bios_selection::bios_selection(vexo_ui_manager &mui, render_container &container, bios_vector &&biosname,
		const void *driver, bool software, bool inlist)
	: menu(mui, container)
	, m_target(driver)
	, m_is_software(software)
	, m_in_list(inlist)
	, m_bios(std::move(biosname))
{
}

menu_select_launch::bios_selection::~bios_selection() = default;

void menu_select_launch::bios_selection::populate(float &customtop, float &custombottom)
{
	(void)custombottom;
	// Each row's reference is the address of its entry in m_bios, and handle looks for that
	// address, so the vector must not grow or be reordered while the rows exist.
	for (auto &entry : m_bios)
		item_append(entry.first, std::string(), 0, &entry);
	item_append(menu_item_type::SEPARATOR);
	customtop = ui().get_line_height() + 3.0f * ui().box_tb_border();
}

// A chosen BIOS leads to one of three results: a system is launched, a software record with a
// choice of parts opens the part menu with the BIOS passed along, and any other record is launched
// directly. When the record's system or list entry is not found, or its launch is refused, the
// menu closes and the one below returns.
void menu_select_launch::bios_selection::handle()
{
	const event *const menu_event = process(0);
	if (!menu_event || (menu_event->iptkey != IPT_UI_SELECT) || !menu_event->itemref)
		return;
	const auto found = std::find_if(m_bios.begin(), m_bios.end(),
			[ref = menu_event->itemref] (const auto &entry) { return &entry == ref; });
	if (found == m_bios.end())
		return;
	const int bios = found->second;

	if (m_is_software)
	{
		const ui_software_info &swinfo = *static_cast<const ui_software_info *>(m_target);
		if (!swinfo.driver)
		{
			stack_pop();
			return;
		}
		// the system as the driver list holds it, with its configuration
		driver_enumerator drivlist(machine().options(), swinfo.driver->name);
		if (!drivlist.next())
		{
			stack_pop();
			return;
		}
		software_list_device *const swlist = software_list_device::find_by_name(*drivlist.config(), swinfo.list_name);
		const software_info *const info = swlist ? swlist->find(swinfo.short_name) : nullptr;
		if (!info)
		{
			// the record no longer matches its list: back to the chooser
			stack_pop();
			return;
		}
		if (!select_part(ui(), container(), *info, swinfo, &bios))
		{
			reselect_last::set(true);
			if (!launch_system(ui(), drivlist.driver(), &swinfo, nullptr, &bios))
				stack_pop();
		}
	}
	else
	{
		const game_driver &driver = *static_cast<const game_driver *>(m_target);
		if (m_in_list)
		{
			// With m_in_list set the system goes in as a record instead of null, so that
			// launch_system remembers it through set_software and not set_driver.
			const ui_software_info empty(driver);
			launch_system(ui(), driver, &empty, nullptr, &bios);
		}
		else
		{
			reselect_last::set(true);
			launch_system(ui(), driver, nullptr, nullptr, &bios);
		}
	}
}

void menu_select_launch::bios_selection::custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2)
{
	(void)selectedref;
	(void)bottom;
	(void)y2;
	draw_choice_title(*this, ui(), container(), TR("BIOS selection:"), top, x1, y1, x2);
}


// The BIOS number is copied because the BIOS menu passes the address of a local. m_has_bios tells
// BIOS 0 from no BIOS at all. The record is kept by address and must outlive the menu.
menu_select_launch::software_parts::software_parts(vexo_ui_manager &mui, render_container &container, parts_map &&parts,
		const ui_software_info &swinfo, const int *bios)
	: menu(mui, container)
	, m_record(&swinfo)
	, m_parts(std::move(parts))
	, m_has_bios(bios != nullptr)
	, m_bios(bios ? *bios : 0)
{
}

menu_select_launch::software_parts::~software_parts() = default;

void menu_select_launch::software_parts::populate(float &customtop, float &custombottom)
{
	(void)custombottom;
	// Sorting pointers leaves the map untouched and lets each row carry the address of its own
	// entry, which handle looks for. The order follows the part names and ignores case.
	std::vector<parts_map::value_type *> sorted;
	sorted.reserve(m_parts.size());
	for (auto &entry : m_parts)
		sorted.push_back(&entry);
	std::stable_sort(sorted.begin(), sorted.end(),
			[] (const parts_map::value_type *a, const parts_map::value_type *b) { return core_stricmp(a->first.c_str(), b->first.c_str()) < 0; });
	for (parts_map::value_type *entry : sorted)
		item_append(entry->first, entry->second, 0, entry);
	item_append(menu_item_type::SEPARATOR);
	customtop = ui().get_line_height() + 3.0f * ui().box_tb_border();
}

// Selecting does nothing when the record has no system. Otherwise the key of the matching entry,
// not the text shown beside it, becomes the part name, and a refused launch closes the menu.
void menu_select_launch::software_parts::handle()
{
	const event *const menu_event = process(0);
	if (!menu_event || (menu_event->iptkey != IPT_UI_SELECT) || !menu_event->itemref || !m_record->driver)
		return;
	for (auto &entry : m_parts)
	{
		if (&entry != menu_event->itemref)
			continue;
		if (!launch_system(ui(), *m_record->driver, m_record, &entry.first, m_has_bios ? &m_bios : nullptr))
			stack_pop();
		return;
	}
}

void menu_select_launch::software_parts::custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2)
{
	(void)selectedref;
	(void)bottom;
	(void)y2;
	draw_choice_title(*this, ui(), container(), TR("Software part selection:"), top, x1, y1, x2);
}

//**************************************************************************
//  BUILT-IN PICTURES
//**************************************************************************

namespace {

constexpr u32 TRANSPARENT = 0x00000000;

// whether (x, y) lies inside a five-pointed star centred at (cx, cy)
bool in_star(float x, float y, float cx, float cy, float outer, float inner)
{
	// Ten corners alternate between the outer and the inner radius, 36 degrees apart, beginning at
	// -90 degrees, which points up because y grows downwards.
	float px[10], py[10];
	for (int i = 0; i < 10; ++i)
	{
		const float r = (i & 1) ? inner : outer;
		const float a = float(M_PI) * (-0.5f + float(i) / 5.0f);
		px[i] = cx + r * std::cos(a);
		py[i] = cy + r * std::sin(a);
	}
	// Even-odd rule: each edge that a ray to the right crosses flips the result. The first test
	// wants the edge's two ends on different sides of y, so horizontal edges are passed over and
	// the division never meets equal heights.
	bool inside = false;
	for (int i = 0, j = 9; i < 10; j = i++)
	{
		if (((py[i] > y) != (py[j] > y)) && (x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i]))
			inside = !inside;
	}
	return inside;
}

// Pixels are sampled at their centres. At 32 pixels the star is centred at (16, 17) with radii
// 15.36 and 6.4, so it reaches from y = 1.64 to about 29.4; without the shift of one it would sit
// too high, as its lower points reach less far than the top one. Only the width is read, so the
// bitmap must be square.
void paint_star(bitmap_argb32 &bitmap)
{
	const int size = bitmap.width();
	const float c = 0.5f * float(size);
	for (int y = 0; y < size; ++y)
		for (int x = 0; x < size; ++x)
			bitmap.pix(y, x) = in_star(float(x) + 0.5f, float(y) + 0.5f, c, c + 1.0f, 0.48f * size, 0.2f * size)
					? 0xfff8b818 : TRANSPARENT;
}

// Later tests win over earlier ones: shutter and label lie over the body, the cut corner over
// everything. The corner takes just the pixels (3, 3), (4, 3) and (3, 4), the only ones in range
// whose coordinates add up to less than 8.
void paint_floppy(bitmap_argb32 &bitmap)
{
	bitmap.fill(TRANSPARENT, bitmap.cliprect());
	for (int y = 3; y < 29; ++y)
		for (int x = 3; x < 29; ++x)
		{
			u32 pixel = 0xff2050a0;
			if ((y >= 4) && (y < 12) && (x >= 9) && (x < 23))
				pixel = 0xffc8c8c8;   // the shutter
			if ((y >= 17) && (y < 28) && (x >= 7) && (x < 25))
				pixel = 0xfff0f0f0;   // the label
			if ((x + y < 8))
				pixel = TRANSPARENT;  // the cut corner
			bitmap.pix(y, x) = pixel;
		}
}

// The lines of text fall on rows 8, 12, 16, 20 and 24. The disc is painted after the page because
// it covers the page's lower right corner; with radius 8 around (23, 23) it reaches pixel 31, the
// last of the 32.
void paint_page(bitmap_argb32 &bitmap)
{
	bitmap.fill(TRANSPARENT, bitmap.cliprect());
	for (int y = 2; y < 30; ++y)
		for (int x = 5; x < 25; ++x)
			bitmap.pix(y, x) = (((y % 4) == 0) && (y > 4) && (y < 26) && (x > 7) && (x < 22)) ? 0xff606060 : 0xfff4f4f4;
	for (int y = 0; y < 32; ++y)
		for (int x = 0; x < 32; ++x)
		{
			const int dx = x - 23, dy = y - 23;
			if ((dx * dx + dy * dy) > 64)
				continue;
			const bool mark = (x >= 22) && (x <= 23) && (((y >= 18) && (y <= 24)) || ((y >= 26) && (y <= 27)));
			bitmap.pix(y, x) = mark ? 0xffffffff : 0xff1868e0;
		}
}

// the placeholder: a camera outline on dark grey, a caption below
void paint_missing(bitmap_argb32 &bitmap)
{
	bitmap.fill(0xff303030, bitmap.cliprect());
	const u32 white = 0xffffffff;
	const auto frame_rect = [&bitmap] (int x0, int y0, int x1, int y1, int t) {
		for (int y = y0; y < y1; ++y)
			for (int x = x0; x < x1; ++x)
				if ((x < x0 + t) || (x >= x1 - t) || (y < y0 + t) || (y >= y1 - t))
					bitmap.pix(y, x) = 0xffffffff;
	};
	frame_rect(48, 64, 208, 168, 6);   // the body
	frame_rect(80, 48, 128, 64, 6);    // the viewfinder
	// The lens is centred on the body, (48 + 208) / 2 = 128 and (64 + 168) / 2 = 116. Squared
	// distances are compared, which needs no square root.
	for (int y = 0; y < 256; ++y)
		for (int x = 0; x < 256; ++x)
		{
			const int dx = x - 128, dy = y - 116, d = dx * dx + dy * dy;
			if ((d <= 36 * 36) && (d >= 30 * 30))
				bitmap.pix(y, x) = white;
		}

	// "NO IMAGE" in a 3 x 5 cell font, each cell 6 pixels
	struct glyph { char ch; const char *rows[5]; };
	static const glyph letters[] = {
		{ 'N', { "X.X", "XXX", "XXX", "X.X", "X.X" } },
		{ 'O', { "XXX", "X.X", "X.X", "X.X", "XXX" } },
		{ 'I', { "XXX", ".X.", ".X.", ".X.", "XXX" } },
		{ 'M', { "X.X", "XXX", "X.X", "X.X", "X.X" } },
		{ 'A', { ".X.", "X.X", "XXX", "X.X", "X.X" } },
		{ 'G', { "XXX", "X..", "X.X", "X.X", "XXX" } },
		{ 'E', { "XXX", "X..", "XX.", "X..", "XXX" } },
	};
	const char *const caption = "NO IMAGE";
	// Each character takes three cells and a blank one, 24 pixels, and the last blank is taken off
	// again: 8 * 24 - 6 = 186, so the caption starts at (256 - 186) / 2 = 35. The space has no
	// glyph and only advances.
	const int cell = 6, advance = 4 * cell;
	const int width = int(std::strlen(caption)) * advance - cell;
	int left = (256 - width) / 2;
	for (const char *c = caption; *c; ++c, left += advance)
	{
		for (const glyph &g : letters)
		{
			if (g.ch != *c)
				continue;
			for (int row = 0; row < 5; ++row)
				for (int col = 0; col < 3; ++col)
					if (g.rows[row][col] == 'X')
						for (int y = 0; y < cell; ++y)
							for (int x = 0; x < cell; ++x)
								bitmap.pix(192 + row * cell + y, left + col * cell + x) = white;
		}
	}
}

// a picture of ARGB pixels, row after row, as a painter draws it
template <std::size_t Count>
std::array<u32, Count> painted(int width, int height, std::initializer_list<void (*)(bitmap_argb32 &)> painters)
{
	// Each painter draws straight into the array through a bitmap wrapped around its part, one
	// picture further on each time. Count must cover width * height for every painter, as 3 * 1024
	// does for the three 32 by 32 buttons, or the last one writes past the end.
	std::array<u32, Count> pixels{ };
	u32 *base = pixels.data();
	for (void (*const paint)(bitmap_argb32 &) : painters)
	{
		bitmap_argb32 view(base, width, height, width);
		paint(view);
		base += std::size_t(width) * std::size_t(height);
	}
	return pixels;
}

// the bitmap, at its allocated size, takes the picture's rows
void copy_picture(bitmap_argb32 &bitmap, const u32 *pixels)
{
	// Copied row by row, because a bitmap's rows may lie further apart than its width, while the
	// picture's rows follow each other directly. The picture must have the bitmap's width and
	// height.
	const int width = bitmap.width();
	for (int y = 0; y < bitmap.height(); ++y)
		std::copy_n(pixels + std::size_t(y) * std::size_t(width), width, &bitmap.pix(y));
}

} // anonymous namespace


//**************************************************************************
//  THE FRAME
//**************************************************************************

std::map<running_machine *, std::shared_ptr<menu_select_launch::cache> > menu_select_launch::s_caches;
std::mutex menu_select_launch::s_cache_guard;

menu_select_launch::system_flags::system_flags(const machine_static_info &info)
	: machine_flags(info.flags())
	, unemulated_features(info.unemulated_features())
	, imperfect_features(info.imperfect_features())
	, has_keyboard(info.with_keyboard())
	, has_analog(info.with_analog())
	, status_color(info.status_color())
{
}

// Runs for the first chooser of a machine. The painted pixels are shared by all machines, but the
// bitmaps and textures belong to this cache, as the textures come from one machine's render
// manager.
menu_select_launch::cache::cache(running_machine &machine)
	: m_machine(machine)
	, m_art_bitmap(std::make_unique<bitmap_argb32>(0, 0))
	, m_missing_art_bitmap(256, 256)
	, m_favorite_bitmap(32, 32)
{
	// the built-in pictures, painted once and shared by every machine's cache
	static const std::array<u32, 256 * 256> no_avail_bmp = painted<256 * 256>(256, 256, { paint_missing });
	static const std::array<u32, 32 * 32> favorite_star_bmp = painted<32 * 32>(32, 32, { paint_star });
	// the toolbar's buttons one after the other: favourites, export, DATs
	constexpr std::size_t BUTTON_PIXELS = 32 * 32;
	static const std::array<u32, 3 * BUTTON_PIXELS> toolbar_bitmap_bmp = painted<3 * BUTTON_PIXELS>(32, 32, { paint_star, paint_floppy, paint_page });

	render_manager &render = machine.render();
	m_art_texture = render.texture_alloc(render_texture::hq_scale);

	copy_picture(m_missing_art_bitmap, no_avail_bmp.data());
	copy_picture(m_favorite_bitmap, favorite_star_bmp.data());
	m_favorite_texture = render.texture_alloc();
	m_favorite_texture->set_bitmap(m_favorite_bitmap, m_favorite_bitmap.cliprect(), TEXFORMAT_ARGB32);

	// The software set leaves slot 1 unallocated instead of closing the gap, so a button has the
	// same index in both sets; draw_toolbar skips bitmaps that are not valid.
	for (std::size_t i = 0; i < 3; ++i)
	{
		m_tool_bitmaps[i].allocate(32, 32);
		copy_picture(m_tool_bitmaps[i], toolbar_bitmap_bmp.data() + i * BUTTON_PIXELS);
		// the software chooser exports nothing
		if (i == 1)
			continue;
		m_software_tool_bitmaps[i].allocate(32, 32);
		copy_picture(m_software_tool_bitmaps[i], toolbar_bitmap_bmp.data() + i * BUTTON_PIXELS);
	}

	// Every slot gets a texture, even the one without a bitmap, so the destructor can free them
	// all without a test.
	for (std::size_t i = 0; i < 3; ++i)
	{
		m_tool_textures[i] = render.texture_alloc();
		if (m_tool_bitmaps[i].valid())
			m_tool_textures[i]->set_bitmap(m_tool_bitmaps[i], m_tool_bitmaps[i].cliprect(), TEXFORMAT_ARGB32);
		m_software_tool_textures[i] = render.texture_alloc();
		if (m_software_tool_bitmaps[i].valid())
			m_software_tool_textures[i]->set_bitmap(m_software_tool_bitmaps[i], m_software_tool_bitmaps[i].cliprect(), TEXFORMAT_ARGB32);
	}
}

// The textures go back through the machine's render manager, so the last holder of the cache has
// to let go of it while the machine still exists.
menu_select_launch::cache::~cache()
{
	render_manager &render = m_machine.render();
	render.texture_free(m_art_texture);
	render.texture_free(m_favorite_texture);
	for (render_texture *texture : m_tool_textures)
		render.texture_free(texture);
	for (render_texture *texture : m_software_tool_textures)
		render.texture_free(texture);
}

// The first chooser of a machine creates the cache and registers the cleanup; later ones share the
// pointer found in the map, so the callback is added once per cache.
menu_select_launch::menu_select_launch(vexo_ui_manager &mui, render_container &container, bool is_swlist)
	: menu(mui, container)
	, m_software_mode(is_swlist)
	, m_flags_cache(256)
{
	running_machine &machine = mui.machine();
	std::lock_guard<std::mutex> guard(s_cache_guard);
	const auto found = s_caches.find(&machine);
	if (found != s_caches.end())
	{
		m_shared_cache = found->second;
	}
	else
	{
		m_shared_cache = std::make_shared<cache>(machine);
		s_caches.emplace(&machine, m_shared_cache);
		get_global_state(machine)->add_cleanup_callback(&menu_select_launch::exit);
	}
}

menu_select_launch::~menu_select_launch() = default;

// Drops only the map's share: a chooser that still exists keeps the cache until it is destroyed.
// Without the erase, a later machine at the same address would be given the cache of the old one.
void menu_select_launch::exit(running_machine &machine)
{
	std::lock_guard<std::mutex> guard(s_cache_guard);
	s_caches.erase(&machine);
}

void menu_select_launch::set_error(reset_options ropt, std::string &&message)
{
	reset(ropt);
	m_error_shown = true;
	m_error_message = std::move(message);
}

bool menu_select_launch::dismiss_error()
{
	if (!m_error_shown)
		return false;
	m_error_shown = false;
	m_error_message.clear();
	machine().ui_input().reset();
	return true;
}

bool menu_select_launch::draw_error_text()
{
	if (!m_error_shown)
		return false;
	ui().draw_text_box(container(), m_error_message.c_str(), text_justify::CENTER, 0.5f, 0.5f, ERROR_COLOR);
	return true;
}

// The configuration is built with default options, so the flags describe the system's default
// set-up and not the user's slot choices. Results are kept because draw asks again in every frame.
// The reference points into the cache: use it before asking for another system, whose entry may
// push this one out.
const menu_select_launch::system_flags &menu_select_launch::get_system_flags(const game_driver &driver)
{
	if (const system_flags *const found = m_flags_cache.find(&driver))
		return *found;
	emu_options options;
	machine_config config(driver, options);
	const machine_static_info info(ui().options(), config);
	system_flags &stored = m_flags_cache[&driver];
	stored = system_flags(info);
	return stored;
}

// Takes off the separator and the final row, and in the system chooser the command rows as well.
// 105 items with 3 command rows give 105 - 2 - 3 = 100, and index 100 is then the separator. With
// no items at all the result is negative, which draw allows for.
int menu_select_launch::list_item_count() const
{
	return int(m_items.size()) - 2 - (m_software_mode ? 0 : m_command_items);
}

void menu_select_launch::draw_star(float x0, float y0)
{
	const float lh = ui().get_line_height();
	const float aspect = machine().render().ui_aspect(&container());
	container().add_quad(x0, y0, x0 + lh * aspect, y0 + lh, rgb_t(0xffffffff), m_shared_cache->favorite_texture(),
			BLEND_ALPHA | PRIMFLAG_PACKABLE);
}

void menu_select_launch::draw_toolbar(float x1, float y1, float x2, float y2)
{
	const float tb = ui().box_tb_border();
	const float aspect = machine().render().ui_aspect(&container());
	const float lr = tb * aspect;
	const float lh = ui().get_line_height();

	ui().draw_outlined_box(container(), x1, y1, x2, y2, STRIP_COLOR);
	y1 += tb;
	y2 -= tb;
	x1 += lr;
	x2 -= lr;

	const auto &bitmaps = m_shared_cache->tool_bitmaps(m_software_mode);
	const auto &textures = m_shared_cache->tool_textures(m_software_mode);
	// Only valid buttons count towards the centred width. The two of the software chooser take 2 *
	// width + 0.001, as the gap is added after every slot but the last. A skipped slot still keeps
	// its number, so the DATs button reports TOOL_FAVORITE + 2 in both choosers.
	const int count = int(std::count_if(bitmaps.begin(), bitmaps.end(), [] (const bitmap_argb32 &b) { return b.valid(); }));
	const float spacing = float(count - 1) * 0.001f;
	const float width = aspect * (y2 - y1);
	float x = x1 + 0.5f * ((x2 - x1) - (float(count) * width + spacing));
	for (int z = 0; z < 3; ++z)
	{
		if (!bitmaps[z].valid())
			continue;
		rgb_t color = BUTTON_COLOR;
		if (m_mouse_hit && (x <= m_mouse_x) && (m_mouse_x < x + width) && (y1 <= m_mouse_y) && (m_mouse_y < y2))
		{
			m_hover = TOOL_FAVORITE + z;
			color = BUTTON_HOVER_COLOR;
			ui().draw_text_box(container(), TR(hover_msg[z]), text_justify::CENTER, 0.5f, y2 + lh + 2.0f * tb,
					colors().background_color());
		}
		container().add_quad(x, y1, x + width, y2, color, textures[z], BLEND_ALPHA);
		x += width + ((z < 2) ? 0.001f : 0.0f);
	}
}

void menu_select_launch::draw_row_text(const menu_item &item, float x, float y, float width, rgb_t fgcolor, rgb_t bgcolor, bool centred)
{
	ui().draw_text_full(container(), item.text.c_str(), x, y, width, centred ? text_justify::CENTER : text_justify::LEFT,
			word_wrapping::TRUNCATE, draw_mode::NORMAL, fgcolor, bgcolor, nullptr, nullptr);
}

// Lays out one frame and on the way sets m_hover, m_top_line, m_visible_lines and m_visible_items,
// on which the key and mouse handling relies. Hovering is decided here because the position of
// each row is known only while it is drawn.
void menu_select_launch::draw(u32 flags)
{
	const ui_colors &c = colors();
	const float tb = ui().box_tb_border();
	const float aspect = machine().render().ui_aspect(&container());
	const float lr = tb * aspect;
	const float lh = ui().get_line_height();
	const float ud_arrow_width = lh * aspect;
	const float gutter_width = 0.52f * lh * aspect;
	const float icon_offset = m_icons_found ? (1.5f * lh * aspect) : 0.0f;
	// Bit 1 of panels_status hides the right panel and bit 0 the left one, so 0 shows both and 3
	// neither. A hidden right panel still takes a strip of 2 * lr.
	const float right_panel_size = ((ui_globals::panels_status == 2) || (ui_globals::panels_status == 3)) ? (2.0f * lr) : 0.3f;
	float visible_width = 1.0f - 4.0f * lr;
	const float full_width = visible_width;
	const float primary_left = (1.0f - visible_width) * 0.5f;

	draw_background();
	const int count = int(m_items.size());
	m_hover = count + 1;

	const int listed = list_item_count();
	const float extra_height = m_software_mode ? (2.0f * lh) : (float(m_command_items + 2) * lh);
	const float extra_menu_height = m_customtop + m_custombottom + extra_height;

	if (flags & PROCESS_NOINPUT)
		ignore_mouse();
	else
		map_mouse();

	// Whole lines only: with lh 0.04, tb 0.005 and 0.3 taken by the extras, (1 - 0.01 - 0.3) /
	// 0.04 = 17.25 gives 17 lines. visible_top then splits the remainder evenly above and below.
	m_visible_lines = int((1.0f - 2.0f * tb - extra_menu_height) / lh);
	if (m_software_mode)
		ui_globals::visible_sw_lines = m_visible_lines;
	else
		ui_globals::visible_main_lines = m_visible_lines;
	const float main_height = float(m_visible_lines) * lh;
	const float visible_top = m_customtop + (1.0f - (main_height + extra_menu_height)) * 0.5f;
	const float bottom_items_top = visible_top + main_height;

	// the filter panel, then the list box beside it
	const float y2 = visible_top + main_height + tb + extra_height;
	const float visible_left = draw_left_panel(primary_left - lr, visible_top - tb, primary_left + lr, y2);
	visible_width -= right_panel_size + visible_left - 2.0f * lr;
	const float x1 = visible_left - lr;
	const float x2 = visible_left + visible_width + lr;
	const float y1 = visible_top - tb;
	ui().draw_outlined_box(container(), x1, y1, x2, y2, c.background_color());

	// Shortened only after the box and the bottom rows have been placed, so a short list leaves
	// blank lines instead of shrinking the box.
	if (listed < m_visible_lines)
		m_visible_lines = std::max(listed, 0);
	if ((m_top_line < 0) || (m_selected == 0))
		m_top_line = 0;
	// Pulls the window back when it runs past the end; page_list and the mouse wheel count on
	// this, as they move m_top_line without an upper limit. The remembered row is dropped once the
	// list has the focus again, since it marks the place to return to from elsewhere.
	if ((m_selected >= 0) && (m_selected < listed))
	{
		if (m_top_line + m_visible_lines >= listed)
			m_top_line = std::max(listed - m_visible_lines, 0);
		if (m_focus == focus_area::LIST)
			m_remembered_item = nullptr;
	}

	const float effective_left = visible_left + gutter_width;
	const float effective_width = visible_width - 2.0f * gutter_width;
	const float hx1 = x1 + 0.001f;
	const float hx2 = x2 - 0.001f;
	const auto hovered = [this, hx1, hx2] (float top, float bottom) {
		return m_mouse_hit && (hx1 <= m_mouse_x) && (m_mouse_x < hx2) && (top <= m_mouse_y) && (m_mouse_y < bottom);
	};
	const auto hoverable = [] (const menu_item &item) {
		return !(item.flags & (FLAG_DISABLED | FLAG_MULTILINE)) && (item.type != menu_item_type::SEPARATOR);
	};
	const auto selected_box = [this, hx1, hx2] (float top, float bottom, rgb_t bg) {
		ui().draw_textured_box(container(), hx1 + 0.01f, top, hx2 - 0.01f, bottom, bg, SELECTED_BORDER,
				get_global_state(machine())->hilight_main_texture(), TEXTURED_BOX_FLAGS);
	};

	for (int line = 0; line < m_visible_lines; ++line)
	{
		const int itemnum = m_top_line + line;
		if ((itemnum < 0) || (itemnum >= count))
			break;
		const menu_item &item = m_items[itemnum];
		const float line_y0 = visible_top + float(line) * lh;
		const float line_y1 = line_y0 + lh;
		rgb_t fgcolor = c.text_color();
		rgb_t bgcolor = c.text_bg_color();
		rgb_t fgcolor3 = c.clone_color();

		if (hovered(line_y0, line_y1) && hoverable(item))
			m_hover = itemnum;

		// The selected row comes first, then the row under the mouse, then the remembered row
		// while the focus is elsewhere. fgcolor3 is used for rows with FLAG_INVERT, so each case
		// has to set it along with fgcolor.
		if ((itemnum == m_selected) && (m_focus == focus_area::LIST))
		{
			fgcolor = SELECTED_FG;
			bgcolor = SELECTED_BG;
			fgcolor3 = SELECTED_CLONE_FG;
			selected_box(line_y0, line_y1, bgcolor);
		}
		else if (itemnum == m_hover)
		{
			fgcolor = fgcolor3 = c.mouseover_color();
			bgcolor = c.mouseover_bg_color();
			highlight(hx1, line_y0, hx2, line_y1, bgcolor);
		}
		else if (item.ref && (item.ref == m_remembered_item))
		{
			fgcolor = fgcolor3 = c.mouseover_color();
			bgcolor = c.mouseover_bg_color();
			selected_box(line_y0, line_y1, bgcolor);
		}

		const float centre = 0.5f * (x1 + x2);
		// When more rows lie beyond an edge, the line there shows an arrow in place of its row.
		// With m_top_line 10, 20 visible lines and 100 rows, the arrows stand on rows 10 and 29
		// and only rows 11 to 28 can be read. The hover code changes as well, so a click turns the
		// page instead of selecting the covered row.
		if ((line == 0) && (m_top_line != 0))
		{
			draw_arrow(centre - 0.5f * ud_arrow_width, line_y0 + 0.25f * lh, centre + 0.5f * ud_arrow_width, line_y0 + 0.75f * lh,
					fgcolor, ARROW_UP);
			if (m_hover == itemnum)
				m_hover = LIST_PAGE_UP;
		}
		else if ((line == m_visible_lines - 1) && (itemnum != listed - 1))
		{
			draw_arrow(centre - 0.5f * ud_arrow_width, line_y0 + 0.25f * lh, centre + 0.5f * ud_arrow_width, line_y0 + 0.75f * lh,
					fgcolor, ARROW_DOWN);
			if (m_hover == itemnum)
				m_hover = LIST_PAGE_DOWN;
		}
		else if (item.type == menu_item_type::SEPARATOR)
		{
			const float mid = line_y0 + 0.5f * lh;
			container().add_line(visible_left, mid, visible_left + visible_width, mid, LINE_WIDTH, c.text_color(), BLEND_ALPHA);
		}
		else
		{
			const rgb_t color = (item.flags & FLAG_INVERT) ? fgcolor3 : fgcolor;
			if (m_icons_found)
				draw_icon(line, item.ref, effective_left, line_y0);
			if (item.subtext.empty())
			{
				draw_row_text(item, effective_left + icon_offset, line_y0, effective_width - icon_offset, color, bgcolor, false);
			}
			else
			{
				// The subtext is measured first and the text cut to leave room for it. The subtext
				// then gets all the space right of the text as drawn and is set against the right
				// edge.
				const float sub_width = ui().get_string_width(item.subtext.c_str()) + gutter_width;
				float drawn = 0.0f;
				ui().draw_text_full(container(), item.text.c_str(), effective_left + icon_offset, line_y0,
						effective_width - icon_offset - sub_width, text_justify::LEFT, word_wrapping::TRUNCATE, draw_mode::NORMAL,
						color, bgcolor, &drawn, nullptr);
				ui().draw_text_full(container(), item.subtext.c_str(), effective_left + icon_offset + drawn, line_y0,
						effective_width - icon_offset - drawn, text_justify::RIGHT, word_wrapping::NEVER, draw_mode::NORMAL,
						color, bgcolor, nullptr, nullptr);
			}
		}
	}

	// the separator, the command rows and the final row, at the bottom of the box
	for (int itemnum = std::max(listed, 0), line = 0; itemnum < count; ++itemnum, ++line)
	{
		const menu_item &item = m_items[itemnum];
		const float line_y0 = bottom_items_top + float(line) * lh;
		const float line_y1 = line_y0 + lh;
		rgb_t fgcolor = c.text_color();
		rgb_t bgcolor = c.text_bg_color();
		if (hovered(line_y0, line_y1) && hoverable(item))
			m_hover = itemnum;
		if ((itemnum == m_selected) && (m_focus == focus_area::LIST))
		{
			fgcolor = SELECTED_FG;
			bgcolor = SELECTED_BG;
			selected_box(line_y0, line_y1, bgcolor);
		}
		else if (itemnum == m_hover)
		{
			fgcolor = c.mouseover_color();
			bgcolor = c.mouseover_bg_color();
			highlight(hx1, line_y0, hx2, line_y1, bgcolor);
		}
		if (item.type == menu_item_type::SEPARATOR)
		{
			const float mid = line_y0 + 0.5f * lh;
			container().add_line(visible_left, mid, visible_left + visible_width, mid, LINE_WIDTH, c.text_color(), BLEND_ALPHA);
		}
		else
		{
			draw_row_text(item, effective_left, line_y0, effective_width, fgcolor, bgcolor, true);
		}
	}

	draw_right_panel(x2, y1, x2 + right_panel_size, y2);

	void *const selectedref = ((m_selected >= 0) && (m_selected < count)) ? m_items[m_selected].ref : nullptr;
	custom_render(selectedref, m_customtop, m_custombottom, primary_left - lr, y1, primary_left + full_width + lr, y2);

	// The rows that can be read, without the lines given to arrows: 20 lines leave 18 in the
	// middle of a longer list and 19 at either end. Paging and scrolling count with this number.
	m_visible_items = m_visible_lines - ((m_top_line != 0) ? 1 : 0) - ((m_top_line + m_visible_lines != listed) ? 1 : 0);

	if (flags & PROCESS_NOINPUT)
	{
		// A frame drawn without input is darkened: a pause brightness of 0.65 gives an alpha of
		// 89.
		int alpha = int(255.0f * (1.0f - machine().options().float_value(OPTION_PAUSE_BRIGHTNESS)));
		if (alpha > 255)
			alpha = 255;
		if (alpha >= 0)
			container().add_quad(0.0f, 0.0f, 1.0f, 1.0f, rgb_t(u8(alpha), 0, 0, 0), nullptr, BLEND_ALPHA);
	}
}

void menu_select_launch::custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2)
{
	(void)selectedref;
	const ui_colors &c = colors();
	const float tb = ui().box_tb_border();
	const float lr = tb * machine().render().ui_aspect(&container());
	const float lh = ui().get_line_height();

	const auto measure = [&] (const std::string &line) {
		float width = 0.0f;
		ui().draw_text_full(container(), line.c_str(), 0.0f, 0.0f, 1.0f, text_justify::CENTER, word_wrapping::NEVER,
				draw_mode::NONE, c.text_color(), c.text_bg_color(), &width, nullptr);
		return width;
	};

	// the lines measured, then the box as wide as the widest, text scaled down
	// when that is wider than the middle part
	const auto box_width = [&] (const std::string *lines, int n, float &text_size) {
		// The width returned is that of the middle part in either case; a line that is too wide
		// shows in text_size instead. With 0.9 available and 1.2 needed, the text is scaled to
		// 0.75.
		float maxwidth = x2 - x1;
		for (int i = 0; i < n; ++i)
			maxwidth = std::max(maxwidth, measure(lines[i]) + 2.0f * lr);
		text_size = 1.0f;
		if (maxwidth > x2 - x1)
		{
			text_size = (x2 - x1) / maxwidth;
			maxwidth = x2 - x1;
		}
		return maxwidth;
	};
	const auto box_text = [&] (const std::string *lines, int n, float left, float width, float y, float text_size) {
		for (int i = 0; i < n; ++i, y += lh)
			ui().draw_text_full(container(), lines[i].c_str(), left + lr, y, width - 2.0f * lr, text_justify::CENTER,
					word_wrapping::NEVER, draw_mode::NORMAL, c.text_color(), c.text_bg_color(), nullptr, nullptr, text_size);
	};

	// A search too long for the box shows its end, where the typing goes on,
	// cut in front, so that the header keeps its text size however long it
	// grows; only the characters that fit are measured.
	const auto fit_search = [&] (std::string &line) {
		const std::size_t at = line.rfind(m_search_text);
		const float room = x2 - x1 - 2.0f * lr;
		if ((at == std::string::npos) || (measure(line) <= room))
			return;
		const std::string head = line.substr(0, at) + "...", tail = line.substr(at + m_search_text.size());
		const char *const begin = m_search_text.c_str();
		const char *const end = begin + m_search_text.size();
		// Walks back from the end by whole characters while there is room. With room for 0.5, a
		// head and tail of 0.19 and characters 0.02 wide, 0.31 is left and the last 15 characters
		// stay. Bytes that do not decode end the walk.
		const char *start = end;
		for (float left = room - measure(head + tail); start > begin; )
		{
			const char *const previous = utf8_previous_char(start);
			char32_t ch = 0;
			if ((uchar_from_utf8(&ch, previous, std::size_t(start - previous)) <= 0) || ((left -= ui().get_char_width(ch)) < 0.0f))
				break;
			start = previous;
		}
		line = head + std::string(start, end) + tail;
		// the glyphs' own measure has the last word
		while ((start < end) && (measure(line) > room))
		{
			char32_t ch = 0;
			// At least one byte is dropped in each round, so the loop also ends on text that does
			// not decode.
			start += std::max(1, uchar_from_utf8(&ch, start, std::size_t(end - start)));
			line = head + std::string(start, end) + tail;
		}
	};

	std::string tempbuf[5];
	make_topbox_text(tempbuf[0], tempbuf[1], tempbuf[2]);
	if (!m_search_text.empty())
	{
		for (int i = 2; i >= 0; --i)
			if (tempbuf[i].find(m_search_text) != std::string::npos)
			{
				fit_search(tempbuf[i]);
				break;
			}
	}
	float text_size = 1.0f;
	float maxwidth = box_width(tempbuf, 3, text_size);
	float left = 0.5f * (1.0f - maxwidth);
	ui().draw_outlined_box(container(), left, y1 - top, left + maxwidth, y1 - 3.0f * tb - lh, c.background_color());
	box_text(tempbuf, 3, left, maxwidth, y1 - top + tb, text_size);

	draw_toolbar(x1, y1 - 3.0f * tb - lh, x2, y1 - tb);

	const ui_software_info *software = nullptr;
	const game_driver *driver = nullptr;
	get_selection(software, driver);
	rgb_t color = c.background_color();
	bool favorite = false;
	favorite_manager *const favorites = vexo_machine_manager::instance() ? vexo_machine_manager::instance()->favorite() : nullptr;
	// The lower box tells about a system, also when the start-empty row of its software is
	// selected, else about a software item, else about the program. tempbuf still holds the header
	// lines, so each branch has to write all five entries.
	if (driver && (!software || software->start_empty))
	{
		favorite = favorites && favorites->is_favorite_system(*driver);
		tempbuf[0] = make_driver_description(*driver);
		tempbuf[1] = util::string_format(TR("%1$s, %2$-.100s"), driver->year, driver->manufacturer);
		// A parent counts only if the driver list has it and it is not a BIOS root: sharing a BIOS
		// set does not make a system a clone.
		const int parent = (driver->parent && *driver->parent) ? driver_list::find(driver->parent) : -1;
		if ((parent < 0) || (driver_list::driver(std::size_t(parent)).flags & machine_flags::IS_BIOS_ROOT))
			tempbuf[2] = TR("Driver is parent");
		else
			tempbuf[2] = util::string_format(TR("Driver is clone of: %1$-.100s"), driver_list::driver(std::size_t(parent)).type.fullname());

		const system_flags &flags = get_system_flags(*driver);
		const auto unemulated = [&flags] (device_feature::type f) { return (flags.unemulated_features & f) != 0; };
		const auto imperfect = [&flags] (device_feature::type f) { return (flags.imperfect_features & f) != 0; };
		if (flags.machine_flags & machine_flags::NOT_WORKING)
			tempbuf[3] = TR("Overall: NOT WORKING");
		else if (unemulated(device_feature::PROTECTION) || imperfect(device_feature::PROTECTION))
			tempbuf[3] = TR("Overall: Unemulated Protection");
		else
			tempbuf[3] = TR("Overall: Working");

		// Tested from worst to best. Once missing graphics are dealt with, the second test catches
		// a missing palette and imperfect graphics or palette, since its mask matches on either
		// bit.
		if (unemulated(device_feature::GRAPHICS))
			tempbuf[4] = TR("Graphics: Unimplemented, ");
		else if (unemulated(device_feature::GRAPHICS | device_feature::PALETTE) || imperfect(device_feature::GRAPHICS | device_feature::PALETTE))
			tempbuf[4] = TR("Graphics: Imperfect, ");
		else
			tempbuf[4] = TR("Graphics: OK, ");
		if (flags.machine_flags & machine_flags::NO_SOUND_HW)
			tempbuf[4].append(TR("Sound: None"));
		else if (unemulated(device_feature::SOUND))
			tempbuf[4].append(TR("Sound: Unimplemented"));
		else if (imperfect(device_feature::SOUND))
			tempbuf[4].append(TR("Sound: Imperfect"));
		else
			tempbuf[4].append(TR("Sound: OK"));
		color = flags.status_color;
	}
	else if (software)
	{
		favorite = favorites && favorites->is_favorite_system_software(*software);
		tempbuf[0] = make_software_description(*software);
		tempbuf[1] = util::string_format(TR("%1$s, %2$-.100s"), software->year, software->publisher);
		if (!software->parent_name.empty())
			tempbuf[2] = util::string_format(TR("Software is clone of: %1$-.100s"),
					software->parent_long_name.empty() ? software->parent_name : software->parent_long_name);
		else
			tempbuf[2] = TR("Software is parent");
		if (software->support == u8(SUPPORT_NO))
		{
			tempbuf[3] = TR("Supported: No");
			color = ERROR_COLOR;
		}
		else if (software->support == u8(SUPPORT_PARTIAL))
		{
			tempbuf[3] = TR("Supported: Partial");
			color = YELLOW_BOX;
		}
		else
		{
			tempbuf[3] = TR("Supported: Yes");
			color = GREEN_BOX;
		}
		tempbuf[4] = util::string_format(TR("romset: %1$-.100s"), software->short_name);
	}
	else
	{
		const std::string copyright = emulator_info::get_copyright();
		const std::size_t newline = copyright.find('\n');
		tempbuf[0].clear();
		tempbuf[1] = util::string_format(TR("%1$s %2$s"), emulator_info::get_appname(), emulator_info::get_build_version());
		tempbuf[2] = copyright.substr(0, newline);
		tempbuf[3] = (newline == std::string::npos) ? std::string() : copyright.substr(newline + 1);
		tempbuf[4].clear();
	}

	maxwidth = box_width(tempbuf, 5, text_size);
	left = 0.5f * (1.0f - maxwidth);
	ui().draw_outlined_box(container(), left, y2 + tb, left + maxwidth, y2 + bottom, color);
	box_text(tempbuf, 5, left, maxwidth, y2 + 2.0f * tb, text_size);

	if (favorite)
		draw_star(x1 + lr, y2 + 2.0f * tb);
}

//**************************************************************************
//  FOCUS, KEYS AND MOUSE
//**************************************************************************

void menu_select_launch::remember_selection()
{
	// A row without a reference is remembered as null, which reselect_remembered takes as nothing
	// remembered.
	m_remembered_item = ((m_selected >= 0) && (m_selected < int(m_items.size()))) ? m_items[m_selected].ref : nullptr;
}

// The list is rebuilt at once, so that the keys of the same frame act on the
// rows shown next, and the row to return to is one the new list holds: its
// first, now selected.
void menu_select_launch::rebuild_for_search()
{
	repopulate(reset_options::SELECT_FIRST);
	remember_selection();
}

void menu_select_launch::reselect_remembered()
{
	// With nothing remembered the first row is selected. A reference that no item carries any more
	// leaves the selection where it is.
	if (!m_remembered_item)
	{
		m_selected = 0;
		return;
	}
	for (int i = 0; i < int(m_items.size()); ++i)
	{
		if (m_items[i].ref == m_remembered_item)
		{
			m_selected = i;
			return;
		}
	}
}

void menu_select_launch::rotate_focus(int dir)
{
	// With both panels shown, forward goes through list rows, bottom rows, filters, tabs, view and
	// back to the list; backward is the reverse. A panels_status of 1 skips the filters, 2 skips
	// tabs and view, and 3 leaves only the two groups of rows. Both groups have the focus LIST, so
	// m_selected tells them apart: the separator sits at index listed and the bottom rows follow
	// it.
	const int listed = list_item_count();
	const u8 panels = ui_globals::panels_status;
	if (dir > 0)
	{
		switch (m_focus)
		{
		case focus_area::LIST:
			if (m_selected <= listed)
			{
				remember_selection();
				m_selected = first_bottom_item();
			}
			else if (panels == 3)
			{
				reselect_remembered();
			}
			else if (panels == 1)
			{
				m_focus = focus_area::TABS;
			}
			else
			{
				m_focus = focus_area::FILTERS;
			}
			break;
		case focus_area::FILTERS:
			if (panels == 2)
			{
				m_focus = focus_area::LIST;
				reselect_remembered();
			}
			else
			{
				m_focus = focus_area::TABS;
			}
			break;
		case focus_area::TABS:
			m_focus = focus_area::VIEW;
			break;
		case focus_area::VIEW:
			m_focus = focus_area::LIST;
			reselect_remembered();
			break;
		}
	}
	else
	{
		switch (m_focus)
		{
		case focus_area::LIST:
			if (m_selected <= listed)
			{
				remember_selection();
				if (panels == 3)
					m_selected = first_bottom_item();
				else if (panels == 2)
					m_focus = focus_area::FILTERS;
				else
					m_focus = focus_area::VIEW;
			}
			else
			{
				reselect_remembered();
			}
			break;
		case focus_area::FILTERS:
			m_focus = focus_area::LIST;
			m_selected = first_bottom_item();
			break;
		case focus_area::TABS:
			if (panels == 1)
			{
				m_focus = focus_area::LIST;
				m_selected = first_bottom_item();
			}
			else
			{
				m_focus = focus_area::FILTERS;
			}
			break;
		case focus_area::VIEW:
			m_focus = focus_area::TABS;
			break;
		}
	}
}

void menu_select_launch::set_pressed()
{
	// m_arrow_held is read before it is set, so the first repeat of a held arrow comes after half
	// a second and the later ones after a quarter.
	const osd_ticks_t now = osd_ticks();
	m_repeat_at = now + osd_ticks_per_second() / (m_arrow_held ? 4 : 2);
	m_arrow_held = true;
}

// a page of the list up (direction < 0) or down, as the page keys and arrows do
void menu_select_launch::page_list(int direction)
{
	const int listed = list_item_count();
	if (direction < 0)
	{
		// At the end of 100 rows with 20 lines the top is 80 and rows 81 to 99 are readable. The
		// top moves to 80 - 19 + 1 = 62, which shows rows 63 to 80, so no row is skipped; the
		// added 1 stands for the down arrow that was absent. A negative top is set to 0 by draw.
		m_selected = std::max(0, m_selected - m_visible_items);
		m_top_line = m_top_line - m_visible_items + ((m_top_line + m_visible_lines == listed) ? 1 : 0);
	}
	else
	{
		// With 20 lines a page is the 18 rows between two arrows. At row 0 there is no up arrow
		// yet, hence the extra 1: the selection goes to 19, the first readable row once the top is
		// 18.
		m_selected = std::min(listed - 1, m_selected + m_visible_lines - 2 + ((m_selected == 0) ? 1 : 0));
		m_top_line += m_visible_lines - 2;
	}
}

void menu_select_launch::handle_keys(u32 flags, int &iptkey)
{
	// Most tests below return on a match, so their order is their priority, and the key stays in
	// iptkey for the caller. Without items there is no row whose flags could be read.
	const int count = int(m_items.size());
	if (count == 0)
		return;
	const bool ignorepause = get_global_state(machine())->stack_has_special_main_menu();
	ui_input_manager &input = machine().ui_input();
	const int listed = list_item_count();
	const bool left_shown = (ui_globals::panels_status == 0) || (ui_globals::panels_status == 2);
	const bool right_shown = (ui_globals::panels_status == 0) || (ui_globals::panels_status == 1);

	if (exclusive_input_pressed(iptkey, IPT_UI_SELECT, 0))
	{
		// In the filter panel the key applies the highlighted filter, and the remembered row is
		// dropped first because the list is about to change. Selecting the final row means
		// leaving, so the caller is given cancel instead.
		if (!m_error_shown && (m_focus == focus_area::FILTERS))
		{
			m_remembered_item = nullptr;
			filter_selected();
		}
		if ((m_selected == count - 1) && (m_focus == focus_area::LIST))
		{
			iptkey = IPT_UI_CANCEL;
			stack_pop();
		}
		return;
	}

	if (exclusive_input_pressed(iptkey, IPT_UI_CANCEL, 0))
	{
		// While an error is shown the key is only reported. Otherwise a press clears the search if
		// there is one, and only a press without a search closes the menu.
		if (m_error_shown)
			return;
		if (!m_search_text.empty())
		{
			m_search_text.clear();
			rebuild_for_search();
		}
		else
		{
			stack_pop();
		}
		return;
	}

	// Has to come before m_selected is used as an index in the next line.
	validate_selection(1);
	const u32 item_flags = m_items[m_selected].flags;
	const bool left_arrow = (item_flags & FLAG_LEFT_ARROW) != 0;
	const bool right_arrow = (item_flags & FLAG_RIGHT_ARROW) != 0;
	const int lr_repeat = (flags & PROCESS_LR_REPEAT) ? 6 : 0;

	if ((left_arrow && exclusive_input_pressed(iptkey, IPT_UI_LEFT, lr_repeat))
			|| (right_arrow && exclusive_input_pressed(iptkey, IPT_UI_RIGHT, lr_repeat)))
	{
		if (m_focus == focus_area::TABS)
			ui_globals::rpanel = (iptkey == IPT_UI_LEFT) ? 0 : 1;
		return;
	}

	if (exclusive_input_pressed(iptkey, IPT_UI_UP, 6))
	{
		if (left_shown && (m_focus == focus_area::FILTERS))
			return;
		if (right_shown && (m_focus == focus_area::VIEW))
		{
			--m_info_top_line;
			return;
		}
		// The arrow keys stay within their group of rows: up stops at the first row of the list
		// and at the first bottom row, and down stops at the last of each.
		if ((m_selected == first_bottom_item()) || (m_selected == 0) || m_error_shown)
			return;
		--m_selected;
		// In a scrolled list the top line carries an arrow, so a selection landing on it scrolls
		// by one: going from row 11 to 10 with top 10 makes the top 9, and row 10 is readable on
		// the second line.
		if ((m_selected == m_top_line) && (m_top_line != 0))
			--m_top_line;
		return;
	}

	if (exclusive_input_pressed(iptkey, IPT_UI_DOWN, 6))
	{
		if (left_shown && (m_focus == focus_area::FILTERS))
			return;
		if (right_shown && (m_focus == focus_area::VIEW))
		{
			++m_info_top_line;
			return;
		}
		if ((m_selected == count - 1) || (m_selected == listed - 1) || m_error_shown)
			return;
		++m_selected;
		// The mirror case: with top 10 and 18 readable rows, 10 + 18 + 1 = 29 is the row under the
		// down arrow, so reaching it moves the top to 11.
		if (m_selected == m_top_line + m_visible_items + ((m_top_line != 0) ? 1 : 0))
			++m_top_line;
		return;
	}

	if (exclusive_input_pressed(iptkey, IPT_UI_PAGE_UP, 6))
	{
		// A page is one line less than the panel shows, so one line of the old page stays in view.
		if (right_shown && (m_focus == focus_area::VIEW))
			m_info_top_line -= m_info_visible_lines - 1;
		else if ((m_selected < listed) && !m_error_shown)
			page_list(-1);
		return;
	}

	if (exclusive_input_pressed(iptkey, IPT_UI_PAGE_DOWN, 6))
	{
		if (right_shown && (m_focus == focus_area::VIEW))
			m_info_top_line += m_info_visible_lines - 1;
		else if ((m_selected < listed) && !m_error_shown)
			page_list(1);
		return;
	}

	if (exclusive_input_pressed(iptkey, IPT_UI_HOME, 0))
	{
		if (left_shown && (m_focus == focus_area::FILTERS))
			return;
		if (right_shown && (m_focus == focus_area::VIEW))
			m_info_top_line = 0;
		else if ((m_selected < listed) && !m_error_shown)
			select_first_item();
		return;
	}

	if (exclusive_input_pressed(iptkey, IPT_UI_END, 0))
	{
		if (left_shown && (m_focus == focus_area::FILTERS))
			return;
		if (right_shown && (m_focus == focus_area::VIEW))
			m_info_top_line = m_info_total_lines;
		else if ((m_selected < listed) && !m_error_shown)
			m_top_line = m_selected = listed - 1;
		return;
	}

	if (exclusive_input_pressed(iptkey, IPT_UI_FOCUS_NEXT, 12))
	{
		if (!m_error_shown)
			rotate_focus(1);
		return;
	}
	if (exclusive_input_pressed(iptkey, IPT_UI_FOCUS_PREV, 12))
	{
		if (!m_error_shown)
			rotate_focus(-1);
		return;
	}

	// The tests above each look at m_error_shown themselves; from here on nothing runs while an
	// error is up.
	if (m_error_shown)
		return;

	if (!ignorepause && exclusive_input_pressed(iptkey, IPT_UI_PAUSE, 0))
	{
		if ((machine().phase() == machine_phase::RUNNING) && !machine().paused())
			machine().pause();
		else
			machine().resume();
	}
	if (input.pressed(IPT_UI_TOGGLE_CHEAT))
	{
		if (vexo_machine_manager *const manager = vexo_machine_manager::instance())
			if (cheat_manager *const cheat = manager->cheat())
				cheat->set_enable(!cheat->cheats_enabled());
	}

	// Any other UI key is reported to the caller, and the first one found wins. The focus keys are
	// left out because they were tested above with their own repeat. Left and right count only
	// when the selected row has that arrow.
	if (iptkey == 0)
	{
		for (int code = int(IPT_UI_CONFIGURE); code < int(IPT_UI_LAST); ++code)
		{
			if ((code == IPT_UI_FOCUS_NEXT) || (code == IPT_UI_FOCUS_PREV))
				continue;
			if (((code == IPT_UI_LEFT) && !left_arrow) || ((code == IPT_UI_RIGHT) && !right_arrow))
				continue;
			if ((code == IPT_UI_PAUSE) && ignorepause)
				continue;
			if (exclusive_input_pressed(iptkey, code, 0))
				break;
		}
	}
}

void menu_select_launch::handle_events(u32 flags, event &ev)
{
	(void)flags;
	ui_input_manager &input = machine().ui_input();

	// A held page arrow repeats by queueing another press, which the loop below treats like a real
	// one and which sets the next time through set_pressed. Releasing the button or moving off the
	// arrow ends it.
	if (m_arrow_held)
	{
		s32 x = 0, y = 0;
		bool button = false;
		render_target *const target = input.find_mouse(&x, &y, &button);
		if (target && button && ((m_hover == LIST_PAGE_UP) || (m_hover == LIST_PAGE_DOWN)))
		{
			if (osd_ticks() >= m_repeat_at)
				input.push_mouse_down_event(target, x, y);
		}
		else
		{
			m_arrow_held = false;
			m_repeat_at = 0;
		}
	}

	const int count = int(m_items.size());
	const int listed = list_item_count();
	const auto on_list_item = [this, count] () { return (m_hover >= 0) && (m_hover < count - m_command_items - 1); };
	bool search_changed = false;
	bool stop = false;
	ui_event local;
	while (!stop && input.pop_event(&local))
	{
		switch (local.kind)
		{
		case ui_event_kind::MOUSE_DOWN:
			if (m_error_shown)
			{
				// The click is only reported, so that it does not reach the row or button under
				// the message.
				ev.iptkey = IPT_OTHER;
				stop = true;
			}
			else if ((m_hover >= 0) && (m_hover < count))
			{
				if ((m_hover >= listed - 1) && (m_selected < listed))
					remember_selection();
				m_selected = m_hover;
				m_focus = focus_area::LIST;
			}
			else
			{
				switch (m_hover)
				{
				case LIST_PAGE_UP:
					page_list(-1);
					set_pressed();
					break;
				case LIST_PAGE_DOWN:
					page_list(1);
					set_pressed();
					break;
				case VIEW_PREVIOUS:
					ev.iptkey = IPT_UI_LEFT;
					break;
				case VIEW_NEXT:
					ev.iptkey = IPT_UI_RIGHT;
					break;
				case INFO_PAGE_UP:
					m_info_top_line -= m_info_visible_lines - 1;
					break;
				case INFO_PAGE_DOWN:
					m_info_top_line += m_info_visible_lines - 1;
					break;
				case TOOL_FAVORITE:
					// The click is turned into the favourites key, so that both take the same way
					// through the caller.
					ev.iptkey = IPT_UI_FAVORITES;
					stop = true;
					break;
				case TOOL_EXPORT:
					inkey_export();
					stop = true;
					break;
				case TOOL_DATS:
					inkey_dats();
					stop = true;
					break;
				case RIGHT_PANEL_TOGGLE:
					// The focus must not stay in a panel that is about to be hidden, so it returns
					// to the list before the bit is flipped.
					if ((m_focus == focus_area::TABS) || (m_focus == focus_area::VIEW))
					{
						m_focus = focus_area::LIST;
						reselect_remembered();
					}
					ui_globals::panels_status ^= 2;
					break;
				case LEFT_PANEL_TOGGLE:
					if (m_focus == focus_area::FILTERS)
					{
						m_focus = focus_area::LIST;
						reselect_remembered();
					}
					ui_globals::panels_status ^= 1;
					break;
				default:
					// Tabs and filters use ranges of hover codes, and the distance from the first
					// code is the tab or filter meant.
					if ((m_hover >= TAB_FIRST) && (m_hover <= TAB_LAST))
					{
						ui_globals::rpanel = u8(m_hover - TAB_FIRST);
						stop = true;
					}
					else if ((m_hover >= FILTER_FIRST) && (m_hover <= FILTER_LAST))
					{
						m_highlighted_filter = m_hover - FILTER_FIRST;
						m_remembered_item = nullptr;
						filter_selected();
						stop = true;
					}
					break;
				}
			}
			break;

		case ui_event_kind::MOUSE_RDOWN:
			if (on_list_item())
			{
				// The row is selected and remembered first, so the caller that receives IPT_CUSTOM
				// and the mouse position finds the clicked row as the selection.
				m_selected = m_hover;
				remember_selection();
				m_focus = focus_area::LIST;
				ev.iptkey = IPT_CUSTOM;
				ev.mouse.x0 = float(local.mouse_x);
				ev.mouse.y0 = float(local.mouse_y);
				stop = true;
			}
			break;

		case ui_event_kind::MOUSE_DOUBLE_CLICK:
			if ((m_hover >= 0) && (m_hover < count))
			{
				m_selected = m_hover;
				ev.iptkey = IPT_UI_SELECT;
			}
			// The final row leaves the menu here as it does with the select key, and cancel
			// replaces the select set just above.
			if (m_selected == count - 1)
			{
				ev.iptkey = IPT_UI_CANCEL;
				stack_pop();
			}
			stop = true;
			break;

		case ui_event_kind::MOUSE_WHEEL:
			if (m_hover == INFO_TEXT)
			{
				if (local.wheel_delta > 0)
					m_info_top_line -= local.wheel_lines;
				else
					m_info_top_line += local.wheel_lines;
			}
			else if (on_list_item())
			{
				if (local.wheel_delta > 0)
				{
					if ((m_selected != 0) && (m_selected < listed) && !m_error_shown)
					{
						// both stop at the first row: the wheel must not leave the list
						m_selected = std::max(m_selected - local.wheel_lines, 0);
						if (m_selected < m_top_line + ((m_top_line != 0) ? 1 : 0))
							m_top_line = std::max(m_top_line - local.wheel_lines, 0);
					}
				}
				else if ((m_selected < listed - 1) && !m_error_shown)
				{
					// Limited to the last list row, so the wheel does not run into the separator
					// and the rows below it. The top line may overshoot, and draw pulls it back.
					m_selected = std::min(m_selected + local.wheel_lines, listed - 1);
					if (m_selected >= m_top_line + m_visible_items + ((m_top_line != 0) ? 1 : 0))
						m_top_line += local.wheel_lines;
				}
			}
			break;

		case ui_event_kind::CHAR:
			// the character of a focus key ends the events of this frame and
			// leaves the key to handle_keys, which moves the focus once over
			// the list as the characters before it made it (taking the press
			// here as well would let the key's repeat move it a second time)
			if (machine().ioport().type_pressed(IPT_UI_FOCUS_NEXT, 0) || machine().ioport().type_pressed(IPT_UI_FOCUS_PREV, 0))
			{
				stop = true;
			}
			else if (m_error_shown)
			{
				ev.iptkey = IPT_SPECIAL;
				stop = true;
			}
			else if (accept_search())
			{
				// Codes 8 and 127 are backspace and delete. The text is cut where its last UTF-8
				// character begins, so a letter of two bytes goes as a whole and no half character
				// is left.
				if ((local.ch == 8) || (local.ch == 127))
				{
					if (!m_search_text.empty())
					{
						const char *const end = m_search_text.c_str() + m_search_text.size();
						const char *const previous = utf8_previous_char(end);
						m_search_text.resize(std::size_t(previous - m_search_text.c_str()));
						search_changed = true;
					}
				}
				else if ((local.ch > 31) && uchar_is_printable(local.ch))
				{
					m_search_text.append(utf8_from_uchar(local.ch));
					search_changed = true;
				}
			}
			break;

		default:
			break;
		}

		// characters typed before a click rebuild the list before it acts
		if (!stop && search_changed)
		{
			// The mouse event is only peeked at and stays queued. It is handled in a later call,
			// after draw has set m_hover for the new rows; handled now, it would act on an index
			// into the old list.
			ui_event next;
			if (input.peek_event(&next))
			{
				switch (next.kind)
				{
				case ui_event_kind::MOUSE_DOWN:
				case ui_event_kind::MOUSE_RDOWN:
				case ui_event_kind::MOUSE_DOUBLE_CLICK:
				case ui_event_kind::MOUSE_WHEEL:
					stop = true;
					break;
				default:
					break;
				}
			}
		}
	}

	// The list is rebuilt once for all characters taken in this call, not once for each.
	if (search_changed)
		rebuild_for_search();
}

} // namespace ui
