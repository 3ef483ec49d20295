// Test support for the device model.
#include "emu_test_support.h"

#include "debug/debugcpu.h"
#include "debug/debugcon.h"
#include "debug/debugger.h"
#include "debug/textbuf.h"

#include "emuinfo_stub.h"
#include "validity_capture.h"
#include "invariant.h"

namespace emu_test {

namespace {

// the function of the configuration being built on this thread
thread_local const config_function *t_configuring = nullptr;

// the record with the machine's own flags
game_driver with_flags(const game_driver &driver, machine_flags::type flags)
{
	// Works on a copy, so the flags of one machine do not reach the shared testsys record.
	game_driver result(driver);
	result.flags = flags;
	return result;
}

} // anonymous namespace

test_driver_device::test_driver_device(const machine_config &mconfig, device_type type, const char *tag)
	: driver_device(mconfig, type, tag)
{
}

// Runs while a mini_machine constructor builds its configuration and finds the test's function
// through the thread-local pointer. With no pointer or an empty function the root stays bare.
void test_driver_device::configure(machine_config &config)
{
	if (t_configuring && *t_configuring)
		(*t_configuring)(config, *this);
}

std::vector<running_machine *> &ui_chooser_requests()
{
	return emuinfo_stub::ui_chooser_requests();
}

// The driver record's configure callback has no room for a test's function, so the constructor
// passes it through t_configuring. The function has run to its end when the constructor returns.
mini_machine::mini_machine(config_function configure, machine_flags::type flags)
	: m_driver(with_flags(driver_testsys, flags))
	, m_manager(m_options, m_osd)
{
	// frames come as fast as the test drives them, paused (starting) or not
	m_options.set_value(OPTION_THROTTLE, "0", 100);
	m_options.set_value(OPTION_UPDATEINPAUSE, "1", 100);
	// Kept so that a mini machine built inside another's configuration function hands the outer
	// function back when it is done.
	const config_function *const previous = t_configuring;
	t_configuring = &configure;
	try
	{
		m_config = std::make_unique<machine_config>(m_driver, m_options);
	}
	catch (...)
	{
		// Tests provoke errors during configuration on purpose. Without this the pointer would go
		// on naming a parameter that no longer exists.
		t_configuring = previous;
		throw;
	}
	t_configuring = previous;
}

mini_machine::~mini_machine()
{
	// the devices keep pointers into the machine until they stop
	if (m_machine)
	{
		for (device_t &device : device_iterator(root()))
		{
			// One started device is enough to show that the machine still needs stopping. The stop
			// covers the whole machine, hence the break; a machine that a test already stopped is
			// not stopped again.
			if (device.started())
			{
				machine_access::stop(*m_machine);
				break;
			}
		}
	}
	m_machine.reset();
}

running_machine &mini_machine::machine()
{
	if (!m_machine)
		m_machine = std::make_unique<running_machine>(*m_config, m_manager);
	return *m_machine;
}

running_machine &mini_machine::machine(machine_manager &manager)
{
	if (!m_machine)
		m_machine = std::make_unique<running_machine>(*m_config, manager);
	// A machine made earlier over another manager is not rebuilt: the call trips this assertion
	// instead of returning it.
	VEXO_ASSERT(&m_machine->manager() == &manager, "the machine was made over another manager");
	return *m_machine;
}

// A timer at the target ends the last slice exactly there; a zero delta
// still runs one slice, which fires the timers already due.
void mini_machine::start()
{
	machine_access::start(machine());
	// The pointer is null unless enable_debugger was called before the machine was made.
	if (debugger_manager *const debugger = machine().debugger())
		debugger->cpu().resume_execution();
}

void mini_machine::enable_debugger()
{
	VEXO_ASSERT(!m_machine, "the debugger is switched on before the machine is made");
	m_options.set_value(OPTION_DEBUG, "1", 151);
}

std::vector<std::string> debugger_console_lines(running_machine &machine, u32 from)
{
	text_buffer *const text = machine.debugger()->console().get_console_textbuf();
	std::vector<std::string> result;
	u32 const count = text_buffer_num_lines(text);
	for (u32 i = from; i < count; ++i)
	{
		// The buffer hands out lines by sequence number, so the index has to be translated first.
		const char *const line = text_buffer_get_seqnum_line(text, text_buffer_line_index_to_seqnum(text, i));
		if (line && *line)
			result.emplace_back(line);
	}
	return result;
}

u32 debugger_console_end(running_machine &machine)
{
	// The last line is the one still being printed to. With 5 lines this gives 4, and passing 4 as
	// `from` later returns what was printed since.
	return text_buffer_num_lines(machine.debugger()->console().get_console_textbuf()) - 1;
}

void mini_machine::advance(const attotime &delta)
{
	device_scheduler &scheduler = machine().scheduler();
	// Fixed before the first slice, because the scheduler's time moves while the loop runs.
	attotime const target = scheduler.time() + delta;
	scheduler.timer_set(delta, timer_expired_delegate());
	do
		scheduler.timeslice();
	while (scheduler.time() < target);
}

void mini_machine::enable_logging()
{
	// The callback keeps a pointer to this object and copies each text into m_log. Asking for the
	// machine here creates it if needed.
	machine_access::listen(machine(), [this] (const char *text) { m_log.emplace_back(text); });
}

void recording_device::device_timer(emu_timer &timer, u32 id, int param, void *ptr)
{
	(void)timer;
	// Stores the emulated time of the call as an absolute time, not as a delay since the timer was
	// set.
	fired.push_back(fired_timer{ tag(), id, param, ptr, machine().scheduler().time() });
}

void disarm_timers(running_machine &machine)
{
	// Collected first and disabled afterwards, so the walk along next() does not depend on what
	// disabling does to the list.
	std::vector<emu_timer *> armed;
	for (emu_timer *timer = machine.scheduler().first_timer(); timer; timer = timer->next())
	{
		if (timer->enabled() && !timer->expire().is_never())
			armed.push_back(timer);
	}
	for (emu_timer *timer : armed)
		timer->enable(false);
}

std::vector<saved_item> saved_items(const save_manager &save)
{
	std::vector<saved_item> result;
	saved_item item{};
	// Each call fills the fields of the one shared item, which is then copied into the result. A
	// null name ends the list.
	for (int i = 0; const char *const name = save.indexed_item(i, item.data, item.size, item.count, item.blockcount, item.stride); ++i)
	{
		item.name = name;
		item.item = name;
		result.push_back(item);
	}
	return result;
}

std::vector<saved_item> saved_items(const save_manager &save, std::string_view module, std::string_view tag)
{
	std::string prefix(module);
	// The closing slash makes the tag match whole: a prefix ending in ":a/" does not pick up
	// entries of ":a:b".
	prefix.append("/").append(tag).append("/");
	std::vector<saved_item> result;
	for (saved_item &item : saved_items(save))
	{
		if (item.name.compare(0, prefix.size(), prefix))
			continue;
		std::string::size_type const slash = item.name.find('/', prefix.size());
		if (slash == std::string::npos)
			continue;
		// The index is written in hexadecimal: in "part/:a/1f/value" it reads as 31, and the item
		// name becomes "value".
		item.index = u32(std::stoul(item.name.substr(prefix.size(), slash - prefix.size()), nullptr, 16));
		item.item = item.name.substr(slash + 1);
		result.push_back(std::move(item));
	}
	return result;
}

std::vector<saved_item> saved_items(device_t &device)
{
	return saved_items(device.machine().save(), device.shortname(), device.tag());
}

validation_result validate(machine_config &config)
{
	capturing_checker checker;
	checker.validate_begin();
	checker.validate_devices(config.root_device());
	checker.validate_end();
	// The counts and the report are read after validate_end, so that whatever the closing step
	// adds is included.
	return validation_result{ checker.error_count(), checker.warning_count(), checker.report() };
}

std::string prefix_lines(std::string_view prefix, std::string_view text)
{
	std::string result;
	while (!text.empty())
	{
		std::string_view::size_type const newline = text.find('\n');
		// The newline stays with its line, and a last line without one is still prefixed. With the
		// prefix "P: ", "a\n\nb" becomes "P: a\nP: \nP: b"; empty text stays empty.
		std::string_view::size_type const length = (newline == std::string_view::npos) ? text.size() : (newline + 1);
		result.append(prefix);
		result.append(text.substr(0, length));
		text.remove_prefix(length);
	}
	return result;
}

} // namespace emu_test

SYSTEM_DRIVER(testsys, 0, "2024", "Vexo", emu_test::test_driver_device, configure, nullptr, empty_init, nullptr,
		machine_flags::NONE, "Test System", __FILE__)
