/*
 * Edits one system's options on a private copy and reports the outcome when the menu closes. The
 * constructor completes the option set, parses the INI files into it and then turns the BIOS
 * entries of the ROM definition into a list with a current index. Submenus get a pointer to the
 * same set, so their changes land there too. Options are written out only through the save row,
 * while a favourite change waits for the destructor, which applies it and then calls the handler,
 * changed or not.
 */
#include "ui/machcfg.h"

#include "ui/inifile.h"
#include "ui/submenu.h"
#include "ui/ui.h"

#include "language.h"
#include "vexomain.h"
#include "vexoopts.h"

#include "device/gamedrv.h"
#include "input/inputtype.h"
#include "machine/machine.h"
#include "machine/replacefile.h"
#include "media/romentry.h"

#include "osdoptions.h"

#include <algorithm>
#include <sstream>

namespace ui {

namespace {

void *ref_of(std::uintptr_t ref) { return reinterpret_cast<void *>(ref); }

favorite_manager *favorites()
{
	vexo_machine_manager *const manager = vexo_machine_manager::instance();
	return manager ? manager->favorite() : nullptr;
}

} // anonymous namespace

menu_machine_configure::menu_machine_configure(vexo_ui_manager &mui, render_container &container, const game_driver &system,
		std::function<void (bool, bool)> &&handler, float x0, float y0)
	: menu(mui, container)
	, m_handler(std::move(handler))
	, m_drv(system)
	, m_opts(emu_options::option_support::with_system_and_software)
	, m_x0(x0)
	, m_y0(y0)
{
	const favorite_manager *const fav = favorites();
	// Both flags start equal, so the destructor can tell a net change from none: adding and then
	// removing in one visit leaves the favourites alone.
	m_fav_reset = m_want_favorite = fav && fav->is_favorite_system(system);
	// The order matters: the option set gets its added entries before the INI files are parsed
	// into it, and setup_bios reads the BIOS option that the parse may have set.
	osd_setup_osd_specific_emu_options(m_opts);
	ui_ini::add_missing_options(m_opts, mui.machine().options());
	std::ostringstream errors;
	vexo_options::parse_standard_inis(m_opts, errors, &m_drv);
	setup_bios();
}

menu_machine_configure::~menu_machine_configure()
{
	if (m_want_favorite != m_fav_reset)
	{
		if (favorite_manager *const fav = favorites())
		{
			if (m_want_favorite)
				fav->add_favorite_system(m_drv);
			else
				fav->remove_favorite_system(m_drv);
			// the change stays for this session; the user is told it will not outlast it
			if (!fav->save_error().empty() && m_want_favorite)
				machine().popmessage(TR("%s\n could not be added to the favorites file:\n%s"), m_drv.type.fullname(), fav->save_error());
			else if (!fav->save_error().empty())
				machine().popmessage(TR("%s\n could not be removed from the favorites file:\n%s"), m_drv.type.fullname(), fav->save_error());
		}
	}
	if (m_handler)
		m_handler(m_want_favorite, m_want_favorite != m_fav_reset);
}

void menu_machine_configure::setup_bios()
{
	if (!m_drv.rom)
		return;
	const char *const value = m_opts.value(OPTION_BIOS);
	const std::string specbios = value ? value : "";
	std::string default_name;
	// A pass of its own, because the default entry may stand after the BIOS entry it names; with
	// several, the last one counts.
	for (const tiny_rom_entry *rom = m_drv.rom; rom->type() != ROMENTRYTYPE_END; ++rom)
		if (rom->type() == ROMENTRYTYPE_DEFAULT_BIOS)
			default_name = rom->name ? rom->name : "";
	std::size_t k = 0;
	for (const tiny_rom_entry *rom = m_drv.rom; rom->type() != ROMENTRYTYPE_END; ++rom)
	{
		if (rom->type() != ROMENTRYTYPE_SYSTEM_BIOS)
			continue;
		const std::string name = rom->name ? rom->name : "";
		std::string text = rom->hashdata ? rom->hashdata : "";
		// The flags count BIOSes from 1 and the option from 0: an entry numbered 2 is stored and
		// matched as 1.
		const int number = int(rom_entry_bios(rom->flags)) - 1;
		// m_curbios is a position in m_bios, not a BIOS number. The option may hold either the
		// number or the name; a later match replaces an earlier one, and with no match the index
		// stays 0.
		if (specbios == std::to_string(number))
			m_curbios = k;
		else if (specbios == name)
			m_curbios = k;
		if (!default_name.empty() && (default_name == name))
		{
			text += TR(" (default)");
			if (specbios == "default")
				m_curbios = k;
		}
		m_bios.emplace_back(std::move(text), number);
		++k;
	}
}

void menu_machine_configure::populate(float &customtop, float &)
{
	item_append(TR("BIOS"), std::string(), FLAG_DISABLED | FLAG_HEADING, nullptr);
	if (m_bios.empty())
	{
		item_append(TR("This machine has no BIOS."), std::string(), FLAG_DISABLED, nullptr);
	}
	else
	{
		// With three entries, index 0 shows only the right arrow, 1 both and 2 only the left. The
		// subtraction can't wrap, since an empty list took the other branch.
		const u32 arrows = ((m_curbios != 0) ? FLAG_LEFT_ARROW : 0) | ((m_curbios < m_bios.size() - 1) ? FLAG_RIGHT_ARROW : 0);
		item_append(TR("Driver"), m_bios[m_curbios].first, arrows, ref_of(BIOS));
	}
	item_append(menu_item_type::SEPARATOR);
	item_append(lang_translate(submenu::advanced_options.front().description), std::string(), 0, ref_of(ADVANCED));
	item_append(lang_translate(submenu::video_options.front().description), std::string(), 0, ref_of(VIDEO));
	item_append(lang_translate(submenu::control_options.front().description), std::string(), 0, ref_of(CONTROLLER));
	item_append(menu_item_type::SEPARATOR);
	// The label follows the pending choice, not the stored favourites, which this menu updates
	// only when it goes.
	if (m_want_favorite)
		item_append(TR("Remove From Favorites"), std::string(), 0, ref_of(DELFAV));
	else
		item_append(TR("Add To Favorites"), std::string(), 0, ref_of(ADDFAV));
	item_append(menu_item_type::SEPARATOR);
	item_append(TR("Save machine configuration"), std::string(), 0, ref_of(SAVE));
	item_append(menu_item_type::SEPARATOR);
	// Room for custom_render's box: two text lines with a border above and below, and a third
	// border as the gap to the menu.
	customtop = (2.0f * ui().get_line_height()) + (3.0f * ui().box_tb_border());
}

// The system's own INI, a dump of the whole option set, in the first folder
// of the INI path that already exists; the old file stays unless the new one
// is complete.
void menu_machine_configure::save_configuration()
{
	std::string const name = std::string(m_drv.name) + ".ini";
	std::string error;
	// The folder comes from the running machine's options, the contents from the private set.
	if (replacing_file::write_text(machine().options().value(OPTION_INIPATH), OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_NO_BOM, name, m_opts.output_ini(), error, true))
		ui().popup_time_string(2, TR("\n    Configuration saved    \n\n"));
	else
		osd_printf_error("Could not write INI file %s\n%s\n", name, error);
}

void menu_machine_configure::handle()
{
	if (menu *const below = parent())
		below->process(PROCESS_NOINPUT);
	const event *const ev = process(PROCESS_NOIMAGE, m_x0, m_y0);
	if (!ev || !ev->itemref)
		return;
	const std::uintptr_t ref = reinterpret_cast<std::uintptr_t>(ev->itemref);
	if (ev->iptkey == IPT_UI_SELECT)
	{
		switch (ref)
		{
		case ADDFAV:
			m_want_favorite = true;
			// The row comes back as DELFAV, so the cursor is kept by position; its old reference
			// is gone.
			reset(reset_options::REMEMBER_POSITION);
			break;
		case DELFAV:
			m_want_favorite = false;
			reset(reset_options::REMEMBER_POSITION);
			break;
		case SAVE:
			save_configuration();
			break;
		case CONTROLLER:
			// The submenu works on m_opts itself, so this menu has to outlive it.
			stack_push<submenu>(ui(), container(), submenu::control_options, &m_drv, &m_opts);
			break;
		case VIDEO:
			stack_push<submenu>(ui(), container(), submenu::video_options, &m_drv, &m_opts);
			break;
		case ADVANCED:
			stack_push<submenu>(ui(), container(), submenu::advanced_options, &m_drv, &m_opts);
			break;
		default:
			break;
		}
	}
	else if ((ev->iptkey == IPT_UI_LEFT) || (ev->iptkey == IPT_UI_RIGHT))
	{
		if (m_bios.empty())
			return;
		// The index stops at both ends: left at 0 stays 0, and right at 2 of three entries stays
		// 2.
		if (ev->iptkey == IPT_UI_LEFT)
			m_curbios = (m_curbios > 0) ? (m_curbios - 1) : 0;
		else
			m_curbios = std::min(m_curbios + 1, m_bios.size() - 1);
		m_opts.set_value(OPTION_BIOS, m_bios[m_curbios].second, OPTION_PRIORITY_CMDLINE);
		reset(reset_options::REMEMBER_POSITION);
	}
}

void menu_machine_configure::custom_render(void *, float top, float, float x1, float y1, float x2, float)
{
	using draw_mode = vexo_ui_manager::draw_mode;
	const char *const lines[] = { TR("Configure machine:"), m_drv.type.fullname() };
	const float lr = ui().box_lr_border(container());
	float width = x2 - x1;
	for (const char *line : lines)
	{
		float w = 0.0f;
		// Drawing mode NONE only measures: the box must be made wide enough for the longer line
		// before it is drawn.
		ui().draw_text_full(container(), line, 0.0f, 0.0f, 1.0f, text_layout::text_justify::CENTER, text_layout::word_wrapping::TRUNCATE,
				draw_mode::NONE, colors().text_color(), colors().text_bg_color(), &w, nullptr);
		width = std::max(width, w + (2.0f * lr));
	}
	const float left = (1.0f - width) * 0.5f;
	const float boxtop = y1 - top;
	ui().draw_outlined_box(container(), left, boxtop, left + width, y1 - ui().box_tb_border(), rgb_t(0xef106010));
	float y = boxtop + ui().box_tb_border();
	for (const char *line : lines)
	{
		ui().draw_text_full(container(), line, left + lr, y, width - (2.0f * lr), text_layout::text_justify::CENTER,
				text_layout::word_wrapping::TRUNCATE, draw_mode::NORMAL, colors().text_color(), colors().text_bg_color(), nullptr, nullptr);
		y += ui().get_line_height();
	}
}

} // namespace ui
