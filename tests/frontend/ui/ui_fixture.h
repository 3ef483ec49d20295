// The UI tests' own systems, "uitest" (one 320 x 240 screen at 60 Hz, a
// joystick) and "uitestkb" (keyboard fields), and a run of one system under
// the frontend's UI: a host with one window, a full keyboard and two
// joysticks (the second with three buttons) that hands each frame to the
// test's script after the UI has drawn it, on a clock that moves only when
// asked.
#ifndef VEXO_TESTS_FRONTEND_UI_UI_FIXTURE_H
#define VEXO_TESTS_FRONTEND_UI_UI_FIXTURE_H

#include "input_test_support.h"
#include "video_rig.h"

#include "input/inputtype.h"
#include "machine/emuopts.h"
#include "osdepend.h"
#include "render/render.h"

#include "test_tempdir.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class render_font;
class running_machine;
class vexo_machine_manager;
class vexo_ui_manager;

namespace ui_test {

class ui_host : public osd_interface
{
public:
	using step = std::function<void (running_machine &machine, int frame)>;

	void init(running_machine &machine) override;
	void update(bool skip_redraw) override;
	void input_update() override { }
	// the volume the sound manager last asked for, in decibels
	void set_mastervolume(int attenuation) override { m_attenuation = attenuation; }
	int attenuation() const { return m_attenuation; }
	// the host's own sliders, as its renderers would offer them
	std::vector<ui::menu_item> get_slider_list() override { return os_sliders; }
	std::vector<ui::menu_item> os_sliders;
	// the host's font families: those of the font source when one is set (a
	// font module), else the fixed list; none by default
	using font_list = std::vector<std::pair<std::string, std::string> >;
	bool get_font_families(const std::string &font_path, font_list &result) override
	{
		asked_font_path = font_path;
		if (font_source)
			return font_source(font_path, result);
		result = font_families;
		return !font_families.empty();
	}
	font_list font_families;
	std::function<bool (const std::string &, font_list &)> font_source;
	std::string asked_font_path;

	emu_test::fake_item &item(input_code code) { return m_items[code.raw()]; }
	void set(input_item_id key, bool down) { item(emu_test::key_code(key)).value = down ? 1 : 0; }

	// a key down for one frame: released before the next frame's script
	void tap(input_item_id key) { set(key, true); m_taps.push_back(key); }

	void set_script(step s) { m_script = std::move(s); }
	// frames drawn before the machine runs (the start-up texts and screens)
	// go to the script too; by default frame 0 is the first running one and
	// the host answers the start-up boxes itself
	void set_startup_frames(bool with) { m_startup_frames = with; }
	int frames() const { return m_frame; }
	render_target *window() const { return m_window; }

private:
	step m_script;
	int m_frame = 0;
	bool m_startup_frames = false;
	render_target *m_window = nullptr;
	std::map<u32, emu_test::fake_item> m_items;
	std::vector<input_item_id> m_taps;
	emu_test::fake_item m_answer;   // the key of a second keyboard that answers start-up boxes
	int m_attenuation = 0;
};

// One system run under the UI, in a folder of its own, with options the test
// may change before run(). Without a script the first frame ends the run.
class ui_run
{
public:
	explicit ui_run(const char *system);
	~ui_run();
	ui_run(const ui_run &) = delete;
	ui_run &operator=(const ui_run &) = delete;

	emu_options &options() { return m_options; }
	ui_host &host() { return m_host; }
	emu_test::fake_clock &clock() { return m_clock; }
	vexo_test::temp_dir &folder() { return m_folder; }
	// the machine manager's exit code
	int run(ui_host::step script = nullptr);
	vexo_ui_manager &ui();
	// moves the host clock on
	void advance_seconds(double seconds);
	// a UI input type on a letter key of its own, pressed for one frame
	// (seen by the next frame's handler) or held
	void tap(ioport_type type);
	void hold(ioport_type type, bool down);
	input_item_id key_of(ioport_type type);

private:
	vexo_test::temp_dir m_folder;
	emu_test::fake_clock m_clock;
	emu_options m_options;
	ui_host m_host;
	vexo_machine_manager *m_manager = nullptr;
	std::map<ioport_type, input_item_id> m_keys;
};

// the container's items of one kind that are not glyphs, in drawing order
std::vector<const render_container::item *> items_of(const render_container &container, u8 type);
// the characters drawn, one string per row of glyphs with the same top edge,
// top to bottom; glyphs are told apart by their textures in the font
std::vector<std::string> text_rows(const render_container &container, render_font &font);

} // namespace ui_test

#endif // VEXO_TESTS_FRONTEND_UI_UI_FIXTURE_H
