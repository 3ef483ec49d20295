#include "ui/export.h"

#include "ui/moptions.h"
#include "ui/ui.h"

#include "infoxml.h"
#include "language.h"

#include "device/gamedrv.h"
#include "input/inputtype.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "machine/replacefile.h"

#include "strformat.h"

#include <sstream>
#include <string_view>
#include <unordered_set>

namespace ui {

namespace {

void *ref_of(std::uintptr_t ref) { return reinterpret_cast<void *>(ref); }

// a file that could not be written whole is not left behind
// Writes the whole export or nothing; a failure is said on the terminal.
bool write_export(const char *searchpath, const std::string &name, const std::string &text, u32 openflags)
{
	std::string error;
	if (replacing_file::write_text(searchpath, openflags, name, text, error))
		return true;
	osd_printf_error("Could not write %s\n%s\n", name, error);
	return false;
}

} // anonymous namespace

menu_export::menu_export(vexo_ui_manager &mui, render_container &container, std::vector<const game_driver *> &&list)
	: menu(mui, container)
	, m_list(std::move(list))
{
}

menu_export::~menu_export() = default;

void menu_export::populate(float &, float &)
{
	item_append(TR("Export list in XML format (like -listxml)"), std::string(), 0, ref_of(XML_WITH_DEVICES));
	item_append(TR("Export list in XML format (like -listxml, but exclude devices)"), std::string(), 0, ref_of(XML_WITHOUT_DEVICES));
	item_append(TR("Export list in TXT format (like -listfull)"), std::string(), 0, ref_of(TEXT));
	item_append(menu_item_type::SEPARATOR);
}

void menu_export::handle()
{
	if (menu *const below = parent())
		below->process(PROCESS_NOINPUT);
	const event *const ev = process(PROCESS_NOIMAGE);
	if (!ev || (ev->iptkey != IPT_UI_SELECT))
		return;
	switch (reinterpret_cast<std::uintptr_t>(ev->itemref))
	{
	case XML_WITH_DEVICES:
		export_xml(true);
		break;
	case XML_WITHOUT_DEVICES:
		export_xml(false);
		break;
	case TEXT:
		export_text();
		break;
	default:
		break;
	}
}

std::string menu_export::free_name(const char *searchpath, const char *extension)
{
	std::string base = "exported";
	emu_file infile(searchpath, OPEN_FLAG_READ);
	if (infile.open(base + extension) == osd_file::error::NONE)
	{
		infile.close();
		for (int seq = 0; ; ++seq)
		{
			const std::string seqtext = util::string_format("%s_%04d", "exported", seq);
			if (infile.open(seqtext + extension) != osd_file::error::NONE)
			{
				base = seqtext;
				break;
			}
			infile.close();
		}
	}
	return base;
}

void menu_export::export_text()
{
	const char *const searchpath = ui().options().ui_path();
	const std::string base = free_name(searchpath, ".txt");

	std::string buffer = TR("Name:             Description:\n");
	driver_enumerator drvlist(machine().options());
	drvlist.exclude_all();
	for (const game_driver *driver : m_list)
	{
		const int index = driver_list::find(*driver);
		if (index >= 0)
			drvlist.include(index);
	}
	while (drvlist.next())
	{
		const game_driver &driver = drvlist.driver();
		buffer += util::string_format("%-18s\"%s\"\n", driver.name, driver.type.fullname());
	}

	// a text file starts with a byte order mark, which puts writes
	if (write_export(searchpath, base + ".txt", buffer, OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS))
		machine().popmessage(TR("%s.txt saved under ui folder."), base);
}

void menu_export::export_xml(bool include_devices)
{
	const char *const searchpath = ui().options().ui_path();
	const std::string base = free_name(searchpath, ".xml");
	std::unordered_set<std::string_view> names;
	for (const game_driver *driver : m_list)
		names.emplace(driver->name);
	std::ostringstream out;
	info_xml_creator creator(machine().options(), true);
	creator.output(out, [&names] (const char *shortname, bool &) { return names.count(shortname) != 0; }, include_devices);
	if (write_export(searchpath, base + ".xml", std::move(out).str(), OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS | OPEN_FLAG_NO_BOM))
		machine().popmessage(TR("%s.xml saved under ui folder."), base);
}

} // namespace ui
