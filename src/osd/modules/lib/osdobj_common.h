// The host-independent side of the OS interface: module selection, routing of
// the output channels, sound and debugger forwarding, the watchdog.
#ifndef VEXO_OSD_MODULES_LIB_OSDOBJ_COMMON_H
#define VEXO_OSD_MODULES_LIB_OSDOBJ_COMMON_H

#include "osdmodkinds.h"
#include "osdmodule.h"
#include "osdoptions.h"
#include "watchdog.h"

#include "osdcore.h"
#include "osdepend.h"

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The declaration is enough here, because a shared_ptr may be declared for a type that is still
// incomplete.
class osd_window;

// the output manager's notifier; param is the osd_common_t
void output_notifier_callback(const char *outname, std::int32_t value, void *param);

// Expects a fixed order of calls: register_options, then init, which sets the machine, then
// init_subsystems, which picks and starts the modules, then update for each frame. osd_exit
// follows through the machine's exit notifier. A host adapts it by overriding host_module and the
// video methods, whose versions here do nothing.
class osd_common_t : public osd_interface, public osd_output
{
public:
	explicit osd_common_t(osd_options &options);
	osd_common_t(const osd_common_t &) = delete;
	osd_common_t &operator=(const osd_common_t &) = delete;
	~osd_common_t() override;

	// osd_interface
	void init(running_machine &machine) override;
	void update(bool skip_redraw) override;
	// Relaxed order is enough because the flag stands alone and no other data is published through
	// it.
	void set_verbose(bool print_verbose) override { m_print_verbose.store(print_verbose, std::memory_order_relaxed); }
	void init_debugger() override;
	void wait_for_debugger(device_t &device, bool firststop) override;
	void update_audio_stream(const std::int16_t *buffer, int samples_this_frame) override;
	void set_mastervolume(int attenuation) override;
	bool no_sound() override;
	std::unique_ptr<osd_font> font_alloc() override;
	bool get_font_families(const std::string &font_path, std::vector<std::pair<std::string, std::string> > &result) override;
	std::vector<ui::menu_item> get_slider_list() override;
	bool execute_command(const char *command) override;
	// a new port of the selected MIDI module
	virtual std::unique_ptr<osd_midi_device> create_midi_device();

	virtual void register_options();
	virtual void debugger_update();
	virtual void init_subsystems();
	// Returning false makes init_subsystems call video_exit and throw a fatal error.
	virtual bool video_init() { return true; }
	virtual void video_register() { }
	virtual bool window_init() { return true; }
	virtual void input_resume();
	virtual void exit_subsystems() { video_exit(); }
	virtual void video_exit() { }
	virtual void window_exit() { }
	virtual void osd_exit();
	virtual void video_options_add(const char *name, void *type);
	virtual osd_options &options() { return m_options; }

	// osd_output
	void output_callback(osd_output_channel channel, const util::detail::format_argument_pack<std::ostream> &args) override;

	virtual bool input_init();
	virtual void input_pause();
	// Nothing in this class calls it; an override that fills m_sliders has to arrange that itself,
	// for example from update_slider_list.
	virtual void build_slider_list() { }
	virtual void update_slider_list() { }

	bool verbose() const noexcept { return m_print_verbose.load(std::memory_order_relaxed); }
	// Valid only after init, as the pointer is not checked; has_machine tells whether that has
	// happened.
	running_machine &machine() const { return *m_machine; }
	bool has_machine() const noexcept { return m_machine != nullptr; }

	// completes the help text of an option with the module names
	void update_option(const std::string &key, std::vector<const char *> &values);
	osd_module *select_module_by_option(const osd_options &options, const char *opt_name);

	// Static, so it is shared by all instances and not emptied by the destructor.
	static std::list<std::shared_ptr<osd_window> > s_window_list;

	// the registration table, in order; a null creator is the host's to give
	struct module_entry
	{
		// Used only when creator is null, as the key handed to host_module.
		const char *creator_name;
		osd_module_creator creator;
	};
	static const module_entry s_module_table[];
	static const std::size_t s_module_table_size;

protected:
	// the creator of a module the host implements, by creator name; null when it has none
	virtual osd_module_creator host_module(const char *creator_name) const { (void)creator_name; return nullptr; }

	monitor_module *monitor() const noexcept { return m_monitor_module; }
	input_module *keyboard_input() const noexcept { return m_keyboard_input; }
	input_module *mouse_input() const noexcept { return m_mouse_input; }
	input_module *lightgun_input() const noexcept { return m_lightgun_input; }
	input_module *joystick_input() const noexcept { return m_joystick_input; }
	// Null when the watchdog option is 0 or init has not run yet.
	osd_watchdog *watchdog() const noexcept { return m_watchdog.get(); }

	// get_slider_list hands out a copy, so callers cannot change this list.
	std::vector<ui::menu_item> m_sliders;

private:
	friend void output_notifier_callback(const char *outname, std::int32_t value, void *param);

	running_machine *m_machine = nullptr;
	// Held by reference, so the options have to outlive this object.
	osd_options &m_options;
	// Atomic so that one thread can print while another changes the setting.
	std::atomic<bool> m_print_verbose{ false };
	// Owns every registered module. The module pointers below only refer to them and must not be
	// deleted.
	osd_module_manager m_mod_man;

	// This and the pointers after it stay null until init_subsystems, and also afterwards if no
	// module of the kind was found.
	font_module *m_font_module = nullptr;
	sound_module *m_sound = nullptr;
	debug_module *m_debugger = nullptr;
	midi_module *m_midi = nullptr;
	input_module *m_keyboard_input = nullptr;
	input_module *m_mouse_input = nullptr;
	input_module *m_lightgun_input = nullptr;
	input_module *m_joystick_input = nullptr;
	output_module *m_output = nullptr;
	monitor_module *m_monitor_module = nullptr;
	std::unique_ptr<osd_watchdog> m_watchdog;

	std::vector<const char *> m_video_names;
	// Owns the completed help texts, by option name, that the options point to.
	std::map<std::string, std::string> m_option_descs;
};

#endif // VEXO_OSD_MODULES_LIB_OSDOBJ_COMMON_H
