// The empty system started without a window, with the UI font and the UI
// container, for the tests of the drawing pieces that need no UI manager.
#ifndef VEXO_TESTS_FRONTEND_UI_FONT_RIG_H
#define VEXO_TESTS_FRONTEND_UI_FONT_RIG_H

#include "machine/emuopts.h"
#include "machine/main.h"
#include "render/render.h"
#include "render/rendfont.h"

#include "machine_access.h"
#include "video_rig.h"

#include <vector>

namespace ui_test {

class font_rig
{
public:
	font_rig()
	{
		m_osd.with_window = false;
		emu_test::machine_access::start(m_machine);
		m_font = m_machine.render().font_alloc();
	}
	~font_rig()
	{
		m_machine.render().font_free(m_font);
		emu_test::machine_access::stop(m_machine);
	}
	font_rig(const font_rig &) = delete;
	font_rig &operator=(const font_rig &) = delete;

	running_machine &machine() { return m_machine; }
	render_font &font() { return *m_font; }
	render_container &container() { return m_machine.render().ui_container(); }
	// the font characters drawn so far, in drawing order
	std::vector<const render_container::item *> chars()
	{
		std::vector<const render_container::item *> result;
		for (const render_container::item &i : container().items())
			if (i.is_char())
				result.push_back(&i);
		return result;
	}

private:
	emu_options m_options;
	emu_test::window_osd m_osd;
	machine_manager m_manager{ m_options, m_osd };
	machine_config m_config{ driver____empty, m_options };
	running_machine m_machine{ m_config, m_manager };
	render_font *m_font = nullptr;
};

} // namespace ui_test

#endif // VEXO_TESTS_FRONTEND_UI_FONT_RIG_H
