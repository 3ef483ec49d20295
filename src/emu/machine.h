// The running machine, as the device model meets it: its managers, the error
// log, the debugger flags, and the device life-cycle passes over the tree.
#ifndef VEXO_EMU_MACHINE_H
#define VEXO_EMU_MACHINE_H

#include "dimemory.h"

#include "coretypes.h"

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class device_scheduler;
class device_t;
class emu_options;
class image_manager;
class ioport_manager;
class machine_config;
class memory_manager;
class output_manager;
class parameters_manager;
class resource_pool;
class save_manager;
class sound_manager;
class tilemap_manager;
struct game_driver;

constexpr u32 DEBUG_FLAG_ENABLED = 0x00000001;

// where a machine is in its life
enum class machine_phase
{
	PREINIT = 0,
	INIT = 1,
	RESET = 2,
	RUNNING = 3,
	EXIT = 4
};


// The space handed to handlers when no bus is involved; every access to it
// is a fatal error.
DECLARE_DEVICE_TYPE(DUMMY_SPACE, dummy_space_device)

class dummy_space_device : public device_t, public device_memory_interface
{
public:
	dummy_space_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	u8 read(address_space &space, offs_t offset, u8 mem_mask);
	void write(address_space &space, offs_t offset, u8 data, u8 mem_mask);

protected:
	void device_start() override;
	space_config_vector memory_space_config() const override;

private:
	void dummy(address_map &map);

	const address_space_config m_space_config;
};

// A moment of host time with its calendar fields, in local time and in UTC.
struct system_time
{
	struct full_time
	{
		u8 second;
		u8 minute;
		u8 hour;
		u8 mday;     // 1-31
		u8 month;    // 0-11
		s32 year;    // the full year
		u8 weekday;  // 0 = Sunday
		u16 day;     // day of the year, 0-365
		bool is_dst;

		void set(const std::tm &t);
	};

	system_time();
	explicit system_time(std::time_t t);
	void set(std::time_t t);

	std::time_t time;
	full_time local_time;
	full_time utc_time;
};

class running_machine
{
	friend class memory_manager;

public:
	using logerror_callback = std::function<void (const char *)>;

	// creates the managers and binds every device of the tree to the machine
	explicit running_machine(const machine_config &config);
	running_machine(const running_machine &) = delete;
	running_machine &operator=(const running_machine &) = delete;
	~running_machine();

	const machine_config &config() const { return m_config; }
	emu_options &options() const;
	device_t &root_device() const;
	const game_driver &system() const;

	device_scheduler &scheduler() const { return *m_scheduler; }
	save_manager &save() const { return *m_save; }
	memory_manager &memory() const { return *m_memory; }
	ioport_manager &ioport() const { return *m_ioport; }
	output_manager &output() const { return *m_output; }
	parameters_manager &parameters() const { return *m_parameters; }
	sound_manager &sound() const { return *m_sound; }
	image_manager &image() const { return *m_image; }
	tilemap_manager &tilemap() const { return *m_tilemap; }
	resource_pool &respool() const { return *m_respool; }

	// the output sample rate, from "samplerate" when the machine is built
	int sample_rate() const { return m_sample_rate; }

	machine_phase phase() const { return m_current_phase; }
	// the dummy device's program space, valid once memory is initialised
	address_space &dummy_space() const { return m_dummy_space->space(AS_PROGRAM); }

	// the executing CPU and its program counter, for messages
	std::string describe_context() const;

	// Reads that must not disturb the machine (the debugger's) raise the count while they run.
	bool side_effects_disabled() const { return m_side_effects_disabled != 0; }
	void disable_side_effects_count() { ++m_side_effects_disabled; }
	void enable_side_effects_count() { --m_side_effects_disabled; }

	// the error log: lines reach every registered callback
	bool allow_logging() const { return !m_logerror_list.empty(); }
	void add_logerror_callback(logerror_callback callback) { m_logerror_list.push_back(std::move(callback)); }
	void strlog(const char *text) const;

	// the device passes of a run, in the order a run makes them
	void start();
	void start_all_devices();
	void reset_all_devices();
	void presave_all_devices();
	void postload_all_devices();
	void stop_all_devices();

	// Non-volatile contents: loaded once a run has started every device, and
	// saved at exit when "nvram_save" is on.
	void nvram_load();
	void nvram_save();
	std::string nvram_filename(device_t &device) const;
	// sets every battery-backed real-time clock
	void set_rtc_datetime(const system_time &systime);

	u32 debug_flags = 0;

private:
	const machine_config &m_config;
	std::unique_ptr<resource_pool> m_respool;
	std::unique_ptr<save_manager> m_save;
	std::unique_ptr<memory_manager> m_memory;
	std::unique_ptr<ioport_manager> m_ioport;
	std::unique_ptr<output_manager> m_output;
	std::unique_ptr<parameters_manager> m_parameters;
	std::unique_ptr<device_scheduler> m_scheduler;
	std::unique_ptr<sound_manager> m_sound;
	std::unique_ptr<image_manager> m_image;
	std::unique_ptr<tilemap_manager> m_tilemap;
	int m_sample_rate;
	std::vector<logerror_callback> m_logerror_list;
	machine_phase m_current_phase = machine_phase::PREINIT;
	u32 m_side_effects_disabled = 0;
	// destroyed first; not a node of the device tree
	std::unique_ptr<dummy_space_device> m_dummy_space;
};

#endif // VEXO_EMU_MACHINE_H
