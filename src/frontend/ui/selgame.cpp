#include "ui/selgame.h"

#include "ui/filter.h"
#include "ui/moptions.h"
#include "ui/syslist.h"
#include "ui/ui.h"

#include "audit.h"
#include "drivenum.h"
#include "emuinfo.h"
#include "emuopts.h"
#include "language.h"
#include "machine.h"
#include "romentry.h"

#include "strformat.h"

#include <cstdint>
#include <sstream>

namespace ui {

namespace {

// true when the ROM definition holds a region of disk images
bool requires_chd(const game_driver &driver)
{
	if (!driver.rom)
		return false;
	for (const tiny_rom_entry *entry = driver.rom; rom_entry_type(entry->flags) != ROMENTRYTYPE_END; ++entry)
	{
		if ((rom_entry_type(entry->flags) == ROMENTRYTYPE_REGION) && (entry->flags & REGION_DISK_DATA))
			return true;
	}
	return false;
}

} // anonymous namespace


menu_select_game::menu_select_game(vexo_ui_manager &mui, render_container &container)
	: menu_select_launch(mui, container, false)
	, m_cache(persistent_data::instance())
{
	m_cache.start_caching();
}

bool menu_select_game::isfavorite() const
{
	return m_cache.system_filter_data().get_current_filter_type() == machine_filter::FAVORITES;
}

void menu_select_game::get_selection(const ui_software_info *&software, const game_driver *&driver) const
{
	// the command rows' references are the small numbers up to their count
	const void *ref = m_remembered_item;
	if ((m_selected >= 0) && (std::size_t(m_selected) < m_items.size()) && (std::uintptr_t(m_items[m_selected].ref) > std::uintptr_t(m_command_items)))
		ref = m_items[m_selected].ref;
	if (m_showing_favorites)
	{
		software = static_cast<const ui_software_info *>(ref);
		driver = software ? software->driver : nullptr;
	}
	else
	{
		software = nullptr;
		driver = static_cast<const game_driver *>(ref);
	}
}

void menu_select_game::change_info_pane(int step)
{
	const ui_software_info *software;
	const game_driver *driver;
	get_selection(software, driver);
	std::uint16_t *view;
	std::uint16_t total;
	if (software && (std::uintptr_t(software) > std::uintptr_t(m_command_items)))
	{
		view = software->start_empty ? &ui_globals::curdats_view : &ui_globals::cur_sw_dats_view;
		total = software->start_empty ? ui_globals::curdats_total : ui_globals::cur_sw_dats_total;
	}
	else if (!software && driver && (std::uintptr_t(driver) > std::uintptr_t(m_command_items)))
	{
		view = &ui_globals::curdats_view;
		total = ui_globals::curdats_total;
	}
	else
	{
		return;
	}

	if ((step < 0) && (-step > int(*view)))
		step = -int(*view);
	else if ((step > 0) && ((int(*view) + step) >= int(total)))
		step = int(total) - int(*view) - 1;
	if (step != 0)
	{
		*view = std::uint16_t(int(*view) + step);
		m_info_top_line = 0;
	}
}

void menu_select_game::general_info(const game_driver *driver, std::string &buffer)
{
	const system_flags &flags = get_system_flags(*driver);
	const u32 system = flags.machine_flags;
	const u32 unemulated = flags.unemulated_features;
	const u32 imperfect = flags.imperfect_features;

	buffer = "#j2\n";
	buffer += util::string_format(TR("Romset\t%1$-.100s\n"), driver->name);
	buffer += util::string_format(TR("Year\t%1$s\n"), driver->year);
	buffer += util::string_format(TR("Manufacturer\t%1$-.100s\n"), driver->manufacturer);

	const int own = driver_list::find(driver->name);
	const int parent = (own >= 0) ? driver_list::find(driver_list::driver(std::size_t(own)).parent) : -1;
	if ((parent < 0) || (driver_list::driver(std::size_t(parent)).flags & machine_flags::IS_BIOS_ROOT))
		buffer += TR("Driver is Parent\t\n");
	else
		buffer += util::string_format(TR("Driver is Clone of\t%1$-.100s\n"), driver_list::driver(std::size_t(parent)).type.fullname());

	if (flags.has_analog)
		buffer += TR("Analog Controls\tYes\n");
	if (flags.has_keyboard)
		buffer += TR("Keyboard Inputs\tYes\n");

	if (system & machine_flags::NOT_WORKING)
		buffer += TR("Overall\tNOT WORKING\n");
	else if ((unemulated | imperfect) & device_feature::PROTECTION)
		buffer += TR("Overall\tUnemulated Protection\n");
	else
		buffer += TR("Overall\tWorking\n");

	if (unemulated & device_feature::GRAPHICS)
		buffer += TR("Graphics\tUnimplemented\n");
	else if (unemulated & device_feature::PALETTE)
		buffer += TR("Graphics\tWrong Colors\n");
	else if (imperfect & device_feature::PALETTE)
		buffer += TR("Graphics\tImperfect Colors\n");
	else if (imperfect & device_feature::GRAPHICS)
		buffer += TR("Graphics\tImperfect\n");
	else
		buffer += TR("Graphics\tOK\n");

	if (system & machine_flags::NO_SOUND_HW)
		buffer += TR("Sound\tNone\n");
	else if (unemulated & device_feature::SOUND)
		buffer += TR("Sound\tUnimplemented\n");
	else if (imperfect & device_feature::SOUND)
		buffer += TR("Sound\tImperfect\n");
	else
		buffer += TR("Sound\tOK\n");

	// each line is a text of its own, so that it translates whole
	const struct { u32 feature; const char *unemulated; const char *imperfect; } feature_lines[] = {
		{ device_feature::CAPTURE, TR("Capture\tUnimplemented\n"), TR("Capture\tImperfect\n") },
		{ device_feature::CAMERA, TR("Camera\tUnimplemented\n"), TR("Camera\tImperfect\n") },
		{ device_feature::MICROPHONE, TR("Microphone\tUnimplemented\n"), TR("Microphone\tImperfect\n") },
		{ device_feature::CONTROLS, TR("Controls\tUnimplemented\n"), TR("Controls\tImperfect\n") },
		{ device_feature::KEYBOARD, TR("Keyboard\tUnimplemented\n"), TR("Keyboard\tImperfect\n") },
		{ device_feature::MOUSE, TR("Mouse\tUnimplemented\n"), TR("Mouse\tImperfect\n") },
		{ device_feature::MEDIA, TR("Media\tUnimplemented\n"), TR("Media\tImperfect\n") },
		{ device_feature::DISK, TR("Disk\tUnimplemented\n"), TR("Disk\tImperfect\n") },
		{ device_feature::PRINTER, TR("Printer\tUnimplemented\n"), TR("Printer\tImperfect\n") },
		{ device_feature::TAPE, TR("Mag. Tape\tUnimplemented\n"), TR("Mag. Tape\tImperfect\n") },
		{ device_feature::PUNCH, TR("Punch Tape\tUnimplemented\n"), TR("Punch Tape\tImperfect\n") },
		{ device_feature::DRUM, TR("Mag. Drum\tUnimplemented\n"), TR("Mag. Drum\tImperfect\n") },
		{ device_feature::ROM, TR("(EP)ROM\tUnimplemented\n"), TR("(EP)ROM\tImperfect\n") },
		{ device_feature::COMMS, TR("Communications\tUnimplemented\n"), TR("Communications\tImperfect\n") },
		{ device_feature::LAN, TR("LAN\tUnimplemented\n"), TR("LAN\tImperfect\n") },
		{ device_feature::WAN, TR("WAN\tUnimplemented\n"), TR("WAN\tImperfect\n") },
	};
	for (const auto &line : feature_lines)
	{
		if (unemulated & line.feature)
			buffer += line.unemulated;
		else if (imperfect & line.feature)
			buffer += line.imperfect;
	}

	if (unemulated & device_feature::TIMING)
		buffer += TR("Timing\tUnimplemented\n");
	else if (imperfect & device_feature::TIMING)
		buffer += TR("Timing\tImperfect\n");

	buffer += (system & machine_flags::MECHANICAL) ? TR("Mechanical Machine\tYes\n") : TR("Mechanical Machine\tNo\n");
	buffer += (system & machine_flags::REQUIRES_ARTWORK) ? TR("Requires Artwork\tYes\n") : TR("Requires Artwork\tNo\n");
	buffer += (system & machine_flags::CLICKABLE_ARTWORK) ? TR("Requires Clickable Artwork\tYes\n") : TR("Requires Clickable Artwork\tNo\n");
	buffer += (system & machine_flags::NO_COCKTAIL) ? TR("Support Cocktail\tNo\n") : TR("Support Cocktail\tYes\n");
	buffer += (system & machine_flags::IS_BIOS_ROOT) ? TR("Driver is BIOS\tYes\n") : TR("Driver is BIOS\tNo\n");
	buffer += (system & machine_flags::SUPPORTS_SAVE) ? TR("Support Save\tYes\n") : TR("Support Save\tNo\n");
	buffer += (system & machine_flags::SWAP_XY) ? TR("Screen Orientation\tVertical\n") : TR("Screen Orientation\tHorizontal\n");
	buffer += (requires_chd(*driver)) ? TR("Requires CHD\tYes\n") : TR("Requires CHD\tNo\n");

	if (ui().options().info_audit())
	{
		driver_enumerator enumerator(machine().options(), *driver);
		enumerator.next();
		media_auditor auditor(enumerator);
		const media_auditor::summary media = auditor.audit_media("R");
		const media_auditor::summary samples = auditor.audit_samples();
		if (media <= media_auditor::SUMMARY_BEST_AVAILABLE)
			buffer += TR("ROM Audit Result\tOK\n");
		else
			buffer += TR("ROM Audit Result\tBAD\n");
		if (samples == media_auditor::SUMMARY_NONE_NEEDED)
			buffer += TR("Samples Audit Result\tNone Needed\n");
		else if ((samples == media_auditor::SUMMARY_GOOD) || (samples == media_auditor::SUMMARY_BEST_AVAILABLE))
			buffer += TR("Samples Audit Result\tOK\n");
		else
			buffer += TR("Samples Audit Result\tBAD\n");
	}
	else
	{
		buffer += TR("ROM Audit \tDisabled\nSamples Audit \tDisabled\n");
	}
}

void menu_select_game::make_topbox_text(std::string &line0, std::string &line1, std::string &line2) const
{
	// the rows past the list are the separator, the command rows and the final row
	const int listed = int(items().size()) - 2 - m_command_items;
	const int bios = m_cache.bios_system_count();
	line0 = util::string_format(TR("%1$s %2$s ( %3$d / %4$d machines (%5$d BIOS) )"),
			emulator_info::get_appname(),
			emulator_info::get_bare_build_version(),
			(listed > 0) ? listed : 0,
			int(driver_list::total()) - 1,
			bios);

	if (m_showing_favorites)
	{
		line1.clear();
	}
	else
	{
		machine_filter_data &filter_data = m_cache.system_filter_data();
		const machine_filter *const filter = filter_data.get_current_filter();
		const char *const text = filter ? filter->filter_text() : nullptr;
		if (text)
			line1 = util::string_format(TR("%1$s: %2$s - Search: %3$s_"), filter->display_name(), text, m_search_text);
		else
			line1 = util::string_format(TR("Search: %1$s_"), m_search_text);
	}

	line2.clear();
}

std::string menu_select_game::make_driver_description(const game_driver &driver) const
{
	return util::string_format(TR("Romset: %1$-.100s"), driver.name);
}

std::string menu_select_game::make_software_description(const ui_software_info &software) const
{
	return util::string_format(TR("System: %1$-.100s"), software.driver->type.fullname());
}

std::string menu_select_game::make_error_text(bool summary, const media_auditor &auditor)
{
	std::ostringstream text;
	text << TR("The selected machine is missing one or more required ROM or CHD images. Please select a different machine.\n\n");
	if (summary)
	{
		auditor.summarize(nullptr, &text);
		text << "\n";
	}
	text << TR("Press any key to continue.");
	return std::move(text).str();
}

} // namespace ui
