// Texts from outside as a data plugin hands them over: the input, cut at NUL
// bytes, gives the kind names, revisions and texts a stand-in plugin answers
// (its first byte the number of kinds). The empty system's UI draws every page
// of the selection frame's information panel over them, then the DAT view of
// the running system and of a software item whose usage text is the last
// piece, stepping through their tabs.
#include "fuzz_support.h"

#include "../tests/frontend/ui/fixed_chooser.h"
#include "../tests/frontend/ui/menu_steps.h"

#include "ui/datmenu.h"
#include "ui/selmenu.h"
#include "ui/utils.h"

#include "luaengine.h"
#include "vexomain.h"

#include "machine/drivenum.h"

#include <string>
#include <vector>

namespace {

// the bytes as a Lua string literal, every byte escaped
std::string lua_literal(std::string_view bytes)
{
	std::string literal("\"");
	for (const char ch : bytes)
		literal.append("\\").append(std::to_string(unsigned(static_cast<unsigned char>(ch))));
	return literal.append("\"");
}

std::string lua_table(const std::vector<std::string_view> &values)
{
	std::string table("{");
	for (const std::string_view value : values)
		table.append(lua_literal(value)).append(",");
	return table.append("}");
}

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	if (size < 1)
		return 0;
	const std::size_t kinds = data[0];
	const std::string_view rest(reinterpret_cast<const char *>(data + 1), size - 1);
	std::vector<std::string_view> pieces;
	for (std::size_t start = 0; start <= rest.size(); )
	{
		const std::size_t end = std::min(rest.find('\0', start), rest.size());
		pieces.push_back(rest.substr(start, end - start));
		start = end + 1;
	}
	// names, revisions and texts take the pieces in turn, from the start again
	// when they run out
	std::vector<std::string_view> names, revisions, texts;
	for (std::size_t i = 0; i < kinds; ++i)
	{
		names.push_back(pieces[(3 * i) % pieces.size()]);
		revisions.push_back(pieces[(3 * i + 1) % pieces.size()]);
		texts.push_back(pieces[(3 * i + 2) % pieces.size()]);
	}
	const std::string plugin = "local names = " + lua_table(names) + "\nlocal revisions = " + lua_table(revisions)
			+ "\nlocal texts = " + lua_table(texts) + "\n"
			R"lua(
emu.register_callback(function (entry) return names end, 'data_list')
emu.register_callback(function (i) return revisions[i + 1] end, 'data_version')
emu.register_callback(function (i) return texts[i + 1] end, 'data')
)lua";

	ui_test::ui_run run("___empty");
	ui_software_info item;
	item.short_name = "item";
	item.list_name = "list";
	item.usage = std::string(pieces.back());
	item.driver = &driver_list::driver(std::size_t(driver_list::find("___empty")));

	std::vector<ui_test::menu_step> steps;
	const std::size_t pages = std::min<std::size_t>(names.size(), 8) + 1;
	for (std::size_t page = 1; page < pages; ++page)
		steps.push_back([page] (ui::menu &) { ui_globals::curdats_view = std::uint16_t(page); });
	steps.push_back([] (ui::menu &top) { dynamic_cast<ui_test::fixed_chooser &>(top).set_info_top_line(1000); });
	steps.push_back([] (ui::menu &top) { ui::menu::stack_push<ui::menu_dats_view>(top.ui(), top.container()); });
	for (std::size_t page = 1; page < pages; ++page)
		steps.push_back([&run] (ui::menu &) { run.tap(IPT_UI_RIGHT); });
	steps.push_back([&item] (ui::menu &top) {
		ui::menu::stack_push<ui::menu_dats_view>(top.ui(), top.container(), &item, item.driver);
	});
	for (std::size_t page = 0; page < pages; ++page)
		steps.push_back([&run] (ui::menu &) { run.tap(IPT_UI_RIGHT); });
	steps.push_back([] (ui::menu &) { });

	const bool ran = ui_test::run_menu_steps_over(run, [&plugin] (vexo_ui_manager &mui, render_container &container) {
		lua_engine &lua = *vexo_machine_manager::instance()->lua();
		lua.initialize();
		lua.load_string(plugin.c_str());
		ui_globals::panels_status = 0;
		ui_globals::rpanel = 1;
		ui_globals::curdats_view = 0;
		ui::menu::stack_push<ui_test::fixed_chooser>(mui, container, std::vector<std::string>{ "___empty" });
	}, steps);
	VEXO_FUZZ_CHECK(ran);
	VEXO_FUZZ_CHECK(ui_globals::curdats_total == std::min<std::size_t>(names.size(), ui::MAX_DAT_KINDS) + 1);
	return 0;
}
