// The interfaces of the OS module kinds, as the common OS layer uses them.
#ifndef VEXO_OSD_MODULES_LIB_OSDMODKINDS_H
#define VEXO_OSD_MODULES_LIB_OSDMODKINDS_H

#include "osdmodule.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class device_t;
class osd_font;
class osd_window;
class running_machine;
struct osd_rect;
class osd_monitor_info;

// A host MIDI port, opened once for input or for output: raw MIDI bytes go
// out one at a time and come in as runs of bytes.
class osd_midi_device
{
public:
	virtual ~osd_midi_device() = default;
	virtual bool open_input(const char *devname) = 0;
	virtual bool open_output(const char *devname) = 0;
	virtual void close() = 0;
	// whether input is waiting
	virtual bool poll() = 0;
	// the number of bytes stored; the buffer holds 2048
	virtual int read(std::uint8_t *pmsg) = 0;
	virtual void write(std::uint8_t data) = 0;
};

class font_module
{
public:
	virtual ~font_module() = default;
	virtual std::unique_ptr<osd_font> font_alloc() = 0;
	virtual bool get_font_families(const std::string &font_path, std::vector<std::pair<std::string, std::string> > &result) = 0;
};

class sound_module
{
public:
	virtual ~sound_module() = default;
	virtual void update_audio_stream(bool is_throttled, const std::int16_t *buffer, int samples_this_frame) = 0;
	virtual void set_mastervolume(int attenuation) = 0;

	int m_sample_rate = 0;
	int m_audio_latency = 1;
};

class debug_module
{
public:
	virtual ~debug_module() = default;
	virtual void init_debugger(running_machine &machine) = 0;
	virtual void wait_for_debugger(device_t &device, bool firststop) = 0;
	virtual void debugger_update() = 0;
};

class midi_module
{
public:
	virtual ~midi_module() = default;
	virtual std::unique_ptr<osd_midi_device> create_midi_device() = 0;
	virtual void list_midi_devices() = 0;
};

class output_module
{
public:
	virtual ~output_module() = default;
	virtual void notify(const char *outname, std::int32_t value) = 0;
	// once a frame on the emulation thread, paused or not
	virtual void frame_update() { }

	void set_machine(running_machine *machine) noexcept { m_machine = machine; }
	running_machine *machine() const noexcept { return m_machine; }

private:
	running_machine *m_machine = nullptr;
};

class netdev_module
{
public:
	virtual ~netdev_module() = default;
};

class input_module : public osd_module
{
public:
	virtual void input_init(running_machine &machine) = 0;
	virtual void poll_if_necessary(running_machine &machine) { (void)machine; }
	virtual void pause() { }
	virtual void resume() { }
	// every key or button of the module's devices reads as released
	virtual void reset_devices() { }

protected:
	using osd_module::osd_module;
};

class monitor_module : public osd_module
{
public:
	virtual std::shared_ptr<osd_monitor_info> monitor_from_handle(std::uint64_t handle) = 0;
	virtual std::shared_ptr<osd_monitor_info> monitor_from_rect(const osd_rect &rect) = 0;
	virtual std::shared_ptr<osd_monitor_info> monitor_from_window(const osd_window &window) = 0;
	virtual std::shared_ptr<osd_monitor_info> pick_monitor(osd_options &options, int index) = 0;

protected:
	using osd_module::osd_module;
};

// the kind of module another host platform has, never available here
class osd_foreign_module : public osd_module
{
public:
	bool probe() override { return false; }
	int init(const osd_options &) override { return -1; }

protected:
	using osd_module::osd_module;
};

#endif // VEXO_OSD_MODULES_LIB_OSDMODKINDS_H
