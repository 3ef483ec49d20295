// The running machine's managers and device passes.
#include "machine.h"

#include "device.h"
#include "diexec.h"
#include "dinvram.h"
#include "dirtc.h"
#include "distate.h"
#include "emualloc.h"
#include "emumem.h"
#include "emuopts.h"
#include "fileio.h"
#include "gamedrv.h"
#include "image.h"
#include "ioport.h"
#include "mconfig.h"
#include "output.h"
#include "parameters.h"
#include "save.h"
#include "schedule.h"
#include "sound.h"
#include "tilemap.h"

#include "osdcore.h"

#include <algorithm>

// Values keep std::tm's conventions except for the year: tm_year 124 becomes 2024, while month
// runs from 0 to 11 and day counts from 0 at the start of the year.
void system_time::full_time::set(const std::tm &t)
{
	second = u8(t.tm_sec);
	minute = u8(t.tm_min);
	hour = u8(t.tm_hour);
	mday = u8(t.tm_mday);
	month = u8(t.tm_mon);
	year = t.tm_year + 1900;
	weekday = u8(t.tm_wday);
	day = u16(t.tm_yday);
	// A negative tm_isdst means that the C library does not know, and counts as no daylight
	// saving.
	is_dst = t.tm_isdst > 0;
}

system_time::system_time()
{
	set(std::time(nullptr));
}

system_time::system_time(std::time_t t)
{
	set(t);
}

// Breaks a single instant down twice, as the host's local time and as UTC, so that both describe
// the same moment.
void system_time::set(std::time_t t)
{
	time = t;
	std::tm parts{};
	localtime_r(&t, &parts);
	local_time.set(parts);
	parts = std::tm{};
	gmtime_r(&t, &parts);
	utc_time.set(parts);
}

namespace {

// the rate when the options have no "samplerate"
constexpr int DEFAULT_SAMPLE_RATE = 48000;

int configured_sample_rate(const core_options &options)
{
	return options.get_entry("samplerate") ? options.int_value("samplerate") : DEFAULT_SAMPLE_RATE;
}

} // anonymous namespace

running_machine::running_machine(const machine_config &config)
	: m_config(config)
	, m_respool(std::make_unique<resource_pool>(193))
	, m_save(std::make_unique<save_manager>(*this))
	, m_memory(std::make_unique<memory_manager>(*this))
	, m_ioport(std::make_unique<ioport_manager>(*this))
	, m_output(std::make_unique<output_manager>(*this))
	, m_parameters(std::make_unique<parameters_manager>(*this))
	, m_scheduler(std::make_unique<device_scheduler>(*this))
	, m_sound(std::make_unique<sound_manager>(*this))
	, m_image(std::make_unique<image_manager>(*this))
	, m_tilemap(std::make_unique<tilemap_manager>(*this))
	, m_sample_rate(configured_sample_rate(config.options()))
{
	// a member of the machine, not a subdevice of the root
	std::unique_ptr<device_t> dummy = DUMMY_SPACE.create(config, "dummy_space", &config.root_device(), 0);
	// The cast relies on DUMMY_SPACE being the device type defined below for dummy_space_device.
	m_dummy_space.reset(static_cast<dummy_space_device *>(dummy.release()));
	// The device walks start at the root and do not reach this device, so its set-up is done by
	// hand here and its start in start_all_devices.
	m_dummy_space->set_machine(*this);
	m_dummy_space->config_complete();

	for (device_t &device : device_iterator(root_device()))
		device.set_machine(*this);
}

// Defined here, where the managers' headers are included, because std::unique_ptr needs the
// complete type to delete what it owns.
running_machine::~running_machine() = default;

device_t &running_machine::root_device() const
{
	return m_config.root_device();
}

const game_driver &running_machine::system() const
{
	return m_config.gamedrv();
}

emu_options &running_machine::options() const
{
	return m_config.options();
}

void running_machine::strlog(const char *text) const
{
	for (const logerror_callback &callback : m_logerror_list)
		callback(text);
}

// Each pass covers the whole device tree before the next step begins: all devices are through
// resolve_pre_map before the memory manager initializes, and through resolve_post_map before the
// first one starts. A device that reads a port while starting gets the fatal error from
// ioport_port::read.
void running_machine::start()
{
	m_current_phase = machine_phase::INIT;
	for (device_t &device : device_iterator(root_device()))
		device.resolve_pre_map();
	m_memory->initialize();
	for (device_t &device : device_iterator(root_device()))
		device.resolve_post_map();
	start_all_devices();
	// the ports are all there now; device start is still init time
	m_ioport->set_safe_to_read(true);
}

// Starts devices in repeated passes, so they need not be ordered by dependency. A device throws
// device_missing_dependencies to be tried again in the next pass, after others have had their
// turn. If three devices fail in the first pass, one in the second and none in the third, the
// start is complete.
void running_machine::start_all_devices()
{
	if (!m_dummy_space->started())
		m_dummy_space->start();

	int last_failed = -1;
	for (;;)
	{
		int failed = 0;
		for (device_t &device : device_iterator(root_device()))
		{
			if (device.started())
				continue;
			// A device that joined the tree after the constructor's walk has no machine yet and
			// needs one before it starts.
			if (!device.has_running_machine())
				device.set_machine(*this);
			osd_printf_verbose("Starting %s '%s'\n", device.name(), device.tag());
			try
			{
				device.start();
			}
			catch (device_missing_dependencies &)
			{
				osd_printf_verbose("  (missing dependencies; rescheduling)\n");
				++failed;
			}
		}
		if (!failed)
			return;
		// The same number of failures twice running is taken as no progress, which ends the loop
		// instead of retrying forever. The initial -1 can never match, so there are at least two
		// passes before this error.
		if (failed == last_failed)
			throw emu_fatalerror("Circular dependency in device startup!");
		last_failed = failed;
	}
}

// Gives the executing device's tag and program counter: ':maincpu' at 0x1F4 in a space with four
// address digits reads ':maincpu' (01F4). A space marked octal prints in octal, and a device
// without a program space gives its tag alone.
std::string running_machine::describe_context() const
{
	device_execute_interface *const executing = m_scheduler->currently_executing();
	if (!executing)
		return "(no context)";

	device_t &cpu = executing->device();
	device_memory_interface *const memory = cpu.interfaces().memory();
	device_state_interface *const state = cpu.interfaces().state();
	if (!memory || !memory->has_space(AS_PROGRAM))
		return util::string_format("'%s'", cpu.tag());

	address_space &space = memory->space(AS_PROGRAM);
	// Without a state interface the address is shown as zero.
	u64 const pc = state ? state->state_int(STATE_GENERIC_PC) : 0;
	return util::string_format(space.is_octal() ? "'%s' (%0*o)" : "'%s' (%0*X)", cpu.tag(), int(space.logaddrchars()), pc);
}

void running_machine::reset_all_devices()
{
	// Only the root is called here, whereas the passes below visit each device themselves.
	root_device().reset();
}

void running_machine::presave_all_devices()
{
	for (device_t &device : device_iterator(root_device()))
		device.pre_save();
}

void running_machine::postload_all_devices()
{
	for (device_t &device : device_iterator(root_device()))
		device.post_load();
}

void running_machine::stop_all_devices()
{
	for (device_t &device : device_iterator(root_device()))
		device.stop();
}

// For a system named "game", the root gives "game.nv" and a device tagged ":board:nvram" gives
// "game/board_nvram". Loading and saving both take the name from here, so changing the scheme
// orphans files already saved.
std::string running_machine::nvram_filename(device_t &device) const
{
	// the system's own file, and one per other device in a folder named after the system
	std::string result(system().name);
	if (&device == &root_device())
		return result + ".nv";
	std::string tag(device.tag());
	// The leading colon goes first, or it would turn into an underscore at the start of the name.
	tag.erase(0, 1);
	std::replace(tag.begin(), tag.end(), ':', '_');
	return result + '/' + tag;
}

void running_machine::nvram_load()
{
	for (device_nvram_interface &nvram : device_interface_iterator<device_nvram_interface>(root_device()))
	{
		emu_file file(options().nvram_directory(), OPEN_FLAG_READ);
		if (file.open(nvram_filename(nvram.device())) == osd_file::error::NONE)
		{
			nvram.nvram_read(file);
			file.close();
		}
		else
		{
			// With no file to open, as on a first run, the device fills in its own default
			// contents.
			nvram.nvram_default();
		}
	}
}

// Only with "nvram_save" on; a file that cannot be made is skipped quietly.
void running_machine::nvram_save()
{
	if (!options().nvram_save())
		return;
	for (device_nvram_interface &nvram : device_interface_iterator<device_nvram_interface>(root_device()))
	{
		// The path flag is there for the folder named after the system, which may not exist before
		// the first save.
		emu_file file(options().nvram_directory(), OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS);
		if (file.open(nvram_filename(nvram.device())) == osd_file::error::NONE)
		{
			nvram.nvram_write(file);
			file.close();
		}
	}
}

void running_machine::set_rtc_datetime(const system_time &systime)
{
	for (device_rtc_interface &rtc : device_interface_iterator<device_rtc_interface>(root_device()))
	{
		// Clocks without a battery are left alone; the others all receive the same time.
		if (rtc.rtc_battery_backed())
			rtc.set_current_time(systime);
	}
}


//**************************************************************************
//  DUMMY ADDRESS SPACE
//**************************************************************************

DEFINE_DEVICE_TYPE(DUMMY_SPACE, dummy_space_device, "dummy_space", "Dummy Space")

dummy_space_device::dummy_space_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, DUMMY_SPACE, tag, owner, clock)
	, device_memory_interface(mconfig, *this)
	, m_space_config("dummy", ENDIANNESS_LITTLE, 8, 32, 0, address_map_constructor(FUNC(dummy_space_device::dummy), this))
{
}

// Reading through this space is a fatal error that reports the offset, so no caller carries on
// with a made-up value.
u8 dummy_space_device::read(address_space &space, offs_t offset, u8 mem_mask)
{
	(void)space;
	(void)mem_mask;
	throw emu_fatalerror("Attempted to read from generic address space (offs %X)\n", offset);
}

void dummy_space_device::write(address_space &space, offs_t offset, u8 data, u8 mem_mask)
{
	(void)space;
	(void)mem_mask;
	throw emu_fatalerror("Attempted to write to generic address space (offs %X = %02X)\n", offset, data);
}

void dummy_space_device::device_start()
{
}

device_memory_interface::space_config_vector dummy_space_device::memory_space_config() const
{
	// The vector holds a pointer to a member, so it is valid only as long as this device exists.
	return space_config_vector{ std::make_pair(AS_PROGRAM, &m_space_config) };
}

void dummy_space_device::dummy(address_map &map)
{
	// The range spans all 32 address bits, so every access ends in one of the two throwing
	// handlers.
	map(0x00000000, 0xffffffff).r(FUNC(dummy_space_device::read)).w(FUNC(dummy_space_device::write));
}
