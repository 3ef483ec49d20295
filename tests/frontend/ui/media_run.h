// The steps of a media menu test: a run of a media fixture with the fixture
// software lists along "hashpath", one step every SPACING frames, and the
// helpers that read a menu's rows, choose one and type into it.
#ifndef VEXO_TESTS_FRONTEND_UI_MEDIA_RUN_H
#define VEXO_TESTS_FRONTEND_UI_MEDIA_RUN_H

#include "ui_fixture.h"

#include "ui/imgcntrl.h"
#include "ui/menu.h"
#include "ui/ui.h"

#include "device/diimage.h"
#include "input/uiinput.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "render/render.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace media_test {

namespace fs = std::filesystem;
using ui_test::ui_run;
using step = std::function<void (running_machine &)>;

// a step a frame apart from the next would miss typed text: the menus take
// one character a frame
constexpr int SPACING = 32;

inline ui::menu *top_menu(running_machine &machine)
{
	return ui::menu::get_global_state(machine)->stack_top();
}

inline std::vector<std::string> item_texts(const ui::menu &m)
{
	std::vector<std::string> texts;
	for (const ui::menu_item &item : m.items())
		texts.push_back(item.text);
	return texts;
}

inline std::vector<std::string> row_subtexts(const ui::menu &m)
{
	std::vector<std::string> texts;
	for (const ui::menu_item &item : m.items())
		texts.push_back(item.subtext);
	return texts;
}

inline std::string selected_text(const ui::menu &m)
{
	const int index = m.selected_index();
	return ((index >= 0) && (index < int(m.items().size()))) ? m.items()[index].text : std::string("(none)");
}

inline void touch(const fs::path &path, const std::string &bytes = "x")
{
	std::ofstream(path, std::ios::binary) << bytes;
}

// a run of a media fixture, with the fixture lists along "hashpath" and one
// step of the test every few frames; the run ends after the last step
class media_run
{
public:
	explicit media_run(const char *system = "uimedia")
		: m_run(system)
	{
		m_run.options().set_default_value(OPTION_HASHPATH, VEXO_UI_TEST_DIR "/media");
		m_run.options().set_default_value(OPTION_MEDIAPATH, VEXO_UI_TEST_DIR "/media/roms");
		m_files = fs::path(m_run.folder().path()) / "files";
		fs::create_directories(m_files);
	}

	ui_run &run() { return m_run; }
	const fs::path &files() const { return m_files; }

	int play(std::vector<step> steps)
	{
		return m_run.run([steps = std::move(steps)] (running_machine &machine, int frame) {
			if ((frame % SPACING) == 0)
			{
				const std::size_t index = std::size_t(frame / SPACING);
				if (index < steps.size())
					steps[index](machine);
				else
					machine.schedule_exit();
			}
		});
	}

	// the row with this text selected and chosen
	void choose(running_machine &machine, const std::string &text)
	{
		if (!top_menu(machine))
		{
			ADD_FAILURE() << "no menu to choose " << text << " in";
			return;
		}
		ui::menu &m = *top_menu(machine);
		const std::vector<std::string> texts = item_texts(m);
		for (std::size_t i = 0; i < texts.size(); ++i)
			if (texts[i] == text)
			{
				m.set_selected_index(int(i));
				m_run.tap(IPT_UI_SELECT);
				return;
			}
		std::string all;
		for (const std::string &t : texts)
			all += "|" + t;
		ADD_FAILURE() << "no row " << text << " in " << all;
	}

	void type(running_machine &machine, const std::string &text)
	{
		for (char ch : text)
			machine.ui_input().push_char_event(m_run.host().window(), char32_t(u8(ch)));
	}
	// the new-image name menu starts from the name typed last
	void retype(running_machine &machine, const std::string &text)
	{
		for (int i = 0; i < 10; ++i)
			type(machine, char32_t(8));
		type(machine, text);
	}
	void type(running_machine &machine, char32_t ch) { machine.ui_input().push_char_event(m_run.host().window(), ch); }

	template <class Menu, typename... Params>
	Menu &push(running_machine &machine, Params &&... args)
	{
		m_run.ui().show_menu();
		auto made = std::make_unique<Menu>(m_run.ui(), machine.render().ui_container(), std::forward<Params>(args)...);
		Menu &result = *made;
		ui::menu::stack_push(std::move(made));
		return result;
	}

	device_image_interface &image(running_machine &machine, const char *tag)
	{
		device_t *const device = machine.root_device().subdevice(tag);
		return dynamic_cast<device_image_interface &>(*device);
	}

	// the file manager opened over an empty stack, its device row chosen
	void control(running_machine &machine, const char *tag)
	{
		device_image_interface &img = image(machine, tag);
		img.set_working_directory(m_files.string());
		push<ui::menu_control_device_image>(machine, img);
	}

private:
	ui_run m_run;
	fs::path m_files;
};

inline std::string poptext() { return vexo_ui_manager::messagebox_poptext; }

} // namespace media_test

#endif // VEXO_TESTS_FRONTEND_UI_MEDIA_RUN_H
