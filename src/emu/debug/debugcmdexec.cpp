// The console's execution, machine state, breakpoint, watchpoint and
// registerpoint commands.
#include "debugcmd.h"

#include "debugcon.h"
#include "debugcpu.h"
#include "express.h"

#include "device/device.h"
#include "device/diexec.h"
#include "device/dimemory.h"
#include "device/distate.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "machine/rewind.h"
#include "machine/save.h"
#include "render/render.h"
#include "video/screen.h"
#include "video/video.h"

#include "openflags.h"
#include "osdcore.h"

#include <cstdlib>
#include <functional>
#include <limits>
#include <thread>

namespace {

// the largest hotspot table a command may ask for: beyond it a typed count
// would make gigabytes of entries
constexpr u64 MAX_HOTSPOT_SLOTS = 65536;

// "wplist"'s type names, by the watchpoint's read_or_write value
const char *const s_watchpoint_type_names[] = { "unkn ", "read ", "write", "r/w  " };

// Only the success of the interface lookup matters here; the pointer it fills in is dropped. A
// true result says nothing about a debug state, so executing_devices() tests debug() as well.
bool executes(device_t &device)
{
	device_execute_interface *exec;
	return device.interface(exec);
}

// each device of the tree that has a debug state, in the tree's order
void for_each_debug(running_machine &machine, const std::function<void (device_t &, device_debug &)> &action)
{
	// Executing is not required here, unlike in executing_devices(), so a device that merely has a
	// debug state is visited too. Devices whose debug() is null are passed over, which is why the
	// action can take a reference.
	for (device_t &device : device_iterator(machine.root_device()))
		if (device_debug *const debug = device.debug())
			action(device, *debug);
}

// the executing devices, in the tree's order
std::vector<device_t *> executing_devices(running_machine &machine)
{
	// The pointers are to devices the machine's tree owns. Both conditions are tested before a
	// device goes in, so the callers use debug() on each result without a null check of their own.
	std::vector<device_t *> result;
	for (device_t &device : device_iterator(machine.root_device()))
		if (executes(device) && device.debug())
			result.push_back(&device);
	return result;
}

// the executing devices in a state, as one line: the head with the first
// one's tag, then the others, or the "none" text
std::string device_list_line(running_machine &machine, bool (device_debug::*state)() const, bool wanted, const char *head, const char *none)
{
	// The text also serves as the "nothing found yet" flag: while it is empty the next match is
	// formatted with the head, afterwards with the comma form. Ignored devices ":maincpu" and
	// ":audiocpu" give "Currently ignoring device ':maincpu'" and then ", ':audiocpu'" on the same
	// line.
	std::string line;
	for (device_t *const device : executing_devices(machine))
	{
		// Comparing with a wanted value lets one query serve opposite lists: observing() against
		// false picks the ignored devices, against true the observed ones.
		if ((device->debug()->*state)() != wanted)
			continue;
		line += line.empty() ? util::string_format(head, device->tag()) : util::string_format(", '%s'", device->tag());
	}
	return line.empty() ? std::string(none) : line;
}

// whether an executing device other than this one is in the state
bool another_device(running_machine &machine, const device_t &device, bool (device_debug::*state)() const, bool wanted)
{
	// The states are read afresh on every call, so a change already made to an earlier device of
	// the same command counts when the next one is judged.
	for (device_t *const other : executing_devices(machine))
		if ((other != &device) && ((other->debug()->*state)() == wanted))
			return true;
	return false;
}

// Visited PCs and tracked writes describe the machine before a load or a
// rewind: every device's debug state forgets them.
void forget_tracking(running_machine &machine)
{
	for_each_debug(machine, [] (device_t &, device_debug &debug)
	{
		debug.clear_pc_tracking();
		debug.clear_memory_tracking();
	});
}

// the lines of a point's condition and action after its head
std::string condition_and_action(const char *condition, const std::string &action, bool always_condition)
{
	// The condition must not be null, since a std::string is built from it. A condition of "1"
	// always holds and is left out unless always_condition is set: "1" with no action gives an
	// empty text, while "a==5" with the action "g" gives " if a==5 do g".
	std::string text;
	if (always_condition || (std::string(condition) != "1"))
		text += util::string_format(" if %s", condition);
	if (!action.empty())
		text += util::string_format(" do %s", action);
	return text;
}

// the visible CPU's debug state, or false after the validator's report
bool visible_debug(debugger_commands &commands, debugger_console &console, device_debug *&debug)
{
	// The null parameter stands for the visible CPU. The caller's debug pointer is not written at
	// all when validation fails, so it may be used only after a true result.
	device_t *device;
	if (!commands.validate_cpu_parameter(nullptr, device))
		return false;
	debug = device->debug();
	if (!debug)
	{
		console.printf("No valid CPU is currently selected\n");
		return false;
	}
	return true;
}

// A snapshot's name inside the snapshot folder: an absolute name and one
// climbing out with ".." both stay below it, their folders kept in order.
std::string snapshot_name(const std::string &name)
{
	// Parts are copied one by one and ".." is dropped, not resolved against the folder before it:
	// "/a/../b\c.png" splits into "", "a", "..", "b" and "c.png", and comes out as "a/b/c.png". A
	// name made only of separators and dots gives an empty result, which the caller has to refuse.
	std::string result;
	std::size_t start = 0;
	while (start <= name.size())
	{
		// After the last separator the search returns npos; taking the minimum with the length
		// turns that into the end of the name, so the final part needs no code of its own.
		std::size_t const end = std::min(name.find_first_of("/\\", start), name.size());
		std::string const part = name.substr(start, end - start);
		if (!part.empty() && (part != ".") && (part != ".."))
			result += (result.empty() ? "" : "/") + part;
		// This steps over the separator. After the final part it makes start one more than the
		// length, which is what ends the loop: a start equal to the length still gets a pass,
		// yielding an empty part that is skipped.
		start = end + 1;
	}
	return result;
}

// While it lives, the errors the machine reports are said on the console
// as well: a state save's reason for failing would otherwise reach only
// the standard error and a popup the user may never see.
class console_error_echo : public osd_output
{
public:
	// Both members are initialized before the object joins the output chain, because a message may
	// reach output_callback() as soon as it is pushed.
	explicit console_error_echo(debugger_console &console) : m_console(console), m_thread(std::this_thread::get_id()) { osd_output::push(this); }
	// Leaving the chain on destruction means the object's scope decides how long errors are
	// echoed, and no later message is sent to an object that is gone.
	~console_error_echo() override { osd_output::pop(this); }

	void output_callback(osd_output_channel channel, const util::detail::format_argument_pack<std::ostream> &args) override
	{
		// Other threads may report errors during the same period. Only those of the thread that
		// built the echo are printed, so the console is not written to from a thread other than
		// the one running the command.
		if ((channel == OSD_OUTPUT_CHANNEL_ERROR) && (std::this_thread::get_id() == m_thread))
			m_console.printf("%s", util::string_format(args));
		// Each message goes on down the chain, whatever its channel or thread: the echo adds a
		// copy and withholds nothing.
		pass_down(channel, args);
	}

private:
	debugger_console &m_console;
	std::thread::id const m_thread;
};

// A state's name ends in a name of its own: an empty one, or a folder's,
// would make a file named only by its extension.
bool state_name(debugger_console &console, const std::string &name)
{
	// The test for a non-blank character comes first, so size() - 1 is never computed for an empty
	// name, where it would wrap around. For "saves/" the last separator is at 5 and size() - 1 is
	// 5, so it is refused; for "saves/a" it is 5 against 6, so it passes. Without a separator npos
	// differs from the last index.
	if ((name.find_first_not_of(' ') != std::string::npos) && (name.find_last_of("/\\") != name.size() - 1))
		return true;
	console.printf("Invalid state name '%s'\n", name);
	return false;
}

// A step count is at least one instruction and fits the count the debug
// state runs down: 0, or one cast to a negative count, would never stop.
bool step_count(debugger_commands &commands, const std::vector<std::string> &params, u64 &steps)
{
	// Without a parameter steps is left untouched, so the caller must set its default beforehand.
	// The upper bound is what lets the callers cast the count to int afterwards.
	return params.empty() || commands.validate_number_parameter(params[0], steps, 1, debugger_commands::MAX_STEP_COUNT);
}

// every parameter resolved first: one that names nothing changes nothing
bool device_list(debugger_commands &commands, const std::vector<std::string> &params, std::vector<device_t *> &devices)
{
	// On failure the list may already hold the devices resolved before the bad parameter, so a
	// caller must not use it after a false result.
	devices.clear();
	for (const std::string &param : params)
	{
		device_t *device;
		if (!commands.validate_cpu_parameter(param.c_str(), device))
			return false;
		// one without a debug state would be said changed and left as it was
		if (!commands.validate_executing_device(*device))
			return false;
		// Duplicates are kept: a device named twice is changed and reported twice, in the order
		// typed.
		devices.push_back(device);
	}
	return true;
}

// "ignore", "observe", "suspend" and "resume": the state they list and
// change, their texts, and whether they refuse the last device in the state
struct device_command
{
	// The query that both the listing and the refusal test read; the opposite command shares it
	// and differs in the values it is compared with.
	bool (device_debug::*state)() const;
	// The query result that puts a device in the list printed when the command has no parameters.
	bool listed;
	// A format with one %s for the first device's tag; device_list_line() appends the others
	// itself.
	const char *head;
	const char *none;
	// Takes a flag, so one member function serves a command and its opposite: ignore(true) ignores
	// and ignore(false) observes again.
	void (device_debug::*change)(bool);
	bool value;
	// the refusal when no other executing device keeps the state, or null
	const char *refusal;
	// The query result that at least one other executing device must have for the change to go
	// ahead. It is read only when there is a refusal text, so its value has no effect for
	// "observe" and "resume".
	bool kept;
	const char *done;
};

// Ignoring is the negative of observing(), hence listed is false while kept is true: the list
// shows devices that are not observed, and the change needs another one that still is.
const device_command s_ignore{ &device_debug::observing, false, "Currently ignoring device '%s'", "Not currently ignoring any devices",
		&device_debug::ignore, true, "Can't ignore all devices!\n", true, "Now ignoring device '%s'\n" };
const device_command s_observe{ &device_debug::observing, true, "Currently observing CPU '%s'", "Not currently observing any devices",
		&device_debug::ignore, false, nullptr, false, "Now observing device '%s'\n" };
// Here the query is suspended() itself, so the two flags are the other way round from "ignore":
// the list shows devices for which it is true, and another one must still be false.
const device_command s_suspend{ &device_debug::suspended, true, "Currently suspended device '%s'", "No currently suspended devices",
		&device_debug::suspend, true, "Can't suspend all devices!\n", false, "Suspended device '%s'\n" };
const device_command s_resume{ &device_debug::suspended, true, "Currently suspended device '%s'", "No currently suspended devices",
		&device_debug::suspend, false, nullptr, false, "Resumed device '%s'\n" };

// Lists the devices in the command's state when there are no parameters, else changes the named
// ones in order. Names are all resolved before the first change, but the refusal is judged device
// by device during the changes.
void device_state_command(debugger_commands &commands, running_machine &machine, debugger_console &console, const std::vector<std::string> &params, const device_command &cmd)
{
	if (params.empty())
	{
		console.printf("%s\n", device_list_line(machine, cmd.state, cmd.listed, cmd.head, cmd.none));
		return;
	}
	std::vector<device_t *> devices;
	if (!device_list(commands, params, devices))
		return;
	for (device_t *const device : devices)
	{
		// With only A and B executing and both observed, "ignore A,B" ignores A because B still
		// observes, then refuses B because A no longer does. The command stops there and A stays
		// ignored.
		if (cmd.refusal && !another_device(machine, *device, cmd.state, cmd.kept))
		{
			console.printf("%s", cmd.refusal);
			return;
		}
		if (device->debug())
			(device->debug()->*cmd.change)(cmd.value);
		console.printf(cmd.done, device->tag());
	}
}

// one kind of point: its names and the debug state's operations on it
struct point_kind
{
	// Lower case, for use inside a message; the console texts add an "s" to it for the plural.
	const char *noun;
	// The same name capitalized, for messages that begin with it.
	const char *title;
	const char *enabled_all;
	// The operations on all points return nothing, while the two that take a number return whether
	// the device had that point; points_command() builds its "Invalid number" report on that.
	void (device_debug::*clear_all)();
	bool (device_debug::*clear)(int);
	void (device_debug::*enable_all)(bool);
	bool (device_debug::*enable)(int, bool);
};

const point_kind s_breakpoints{ "breakpoint", "Breakpoint", "Enabled all breakpoints\n",
		&device_debug::breakpoint_clear_all, &device_debug::breakpoint_clear, &device_debug::breakpoint_enable_all, &device_debug::breakpoint_enable };
const point_kind s_watchpoints{ "watchpoint", "Watchpoint", "Enabled all watchpoints\n",
		&device_debug::watchpoint_clear_all, &device_debug::watchpoint_clear, &device_debug::watchpoint_enable_all, &device_debug::watchpoint_enable };
const point_kind s_registerpoints{ "registerpoint", "Registerpoint", "Enabled all registerpoints\n",
		&device_debug::registerpoint_clear_all, &device_debug::registerpoint_clear, &device_debug::registerpoint_enable_all, &device_debug::registerpoint_enable };

// Clears, or with enable set switches, all the points of a kind without a
// parameter, else the one of that number in whichever device has it.
void points_command(debugger_commands &commands, running_machine &machine, debugger_console &console, const std::vector<std::string> &params,
		const point_kind &kind, bool clear, bool enable)
{
	// The clear flag takes precedence: when it is set, enable is not looked at. This word is used
	// only in the report for a single point.
	char const *const done = clear ? "cleared" : enable ? "enabled" : "disabled";
	if (params.empty())
	{
		for_each_debug(machine, [&] (device_t &, device_debug &debug) { clear ? (debug.*kind.clear_all)() : (debug.*kind.enable_all)(enable); });
		if (clear)
			console.printf("Cleared all %ss\n", kind.noun);
		else if (enable)
			console.printf("%s", kind.enabled_all);
		else
			console.printf("Disabled all %ss\n", kind.noun);
		return;
	}
	u64 number;
	// The limit keeps the number within int, which the debug state's operations take, so the cast
	// below cannot turn a large typed value into a negative index.
	if (!commands.validate_number_parameter(params[0], number, 0, u64(std::numeric_limits<s32>::max())))
		return;
	int const index = int(number);
	bool found = false;
	// The call stands before "|| found" on purpose. The other way round, a first success would
	// short-circuit the rest; as written, each debug state is asked and a later false does not
	// erase an earlier true.
	for_each_debug(machine, [&] (device_t &, device_debug &debug) { found = (clear ? (debug.*kind.clear)(index) : (debug.*kind.enable)(index, enable)) || found; });
	if (found)
		console.printf("%s %X %s\n", kind.title, u32(index), done);
	else
		console.printf("Invalid %s number %X\n", kind.noun, u32(index));
}

} // anonymous namespace


//**************************************************************************
//  EXECUTION CONTROL
//**************************************************************************



void debugger_commands::execute_step(int, const std::vector<std::string> &params)
{
	u64 steps = 1;
	device_debug *debug;
	// The count is checked before the CPU, so a bad count is reported first and nothing runs
	// unless both are good.
	if (step_count(*this, params, steps) && visible_debug(*this, m_console, debug))
		debug->single_step(int(steps));
}

void debugger_commands::execute_over(int, const std::vector<std::string> &params)
{
	u64 steps = 1;
	device_debug *debug;
	if (step_count(*this, params, steps) && visible_debug(*this, m_console, debug))
		debug->single_step_over(int(steps));
}

void debugger_commands::execute_out(int, const std::vector<std::string> &)
{
	device_debug *debug;
	if (visible_debug(*this, m_console, debug))
		debug->single_step_out();
}

void debugger_commands::execute_go(int, const std::vector<std::string> &params)
{
	// With no parameter the all-ones value goes to go() in place of an address, and it is still
	// all ones after the cast to offs_t.
	u64 address = ~u64(0);
	device_debug *debug;
	if (!visible_debug(*this, m_console, debug))
		return;
	// an address past the space's own would stop at another
	if (params.empty() || validate_program_address_parameter(params[0], debug->device(), address))
		debug->go(offs_t(address));
}

void debugger_commands::execute_go_vblank(int, const std::vector<std::string> &)
{
	device_debug *debug;
	if (visible_debug(*this, m_console, debug))
		debug->go_vblank();
}

void debugger_commands::execute_go_interrupt(int, const std::vector<std::string> &params)
{
	// Without a parameter this becomes -1 in the cast to int. Typed numbers are held to 0 and
	// above within the positive int range, so -1 cannot be typed and remains distinct from a real
	// line.
	u64 line = ~u64(0);
	device_debug *debug;
	if ((params.empty() || validate_number_parameter(params[0], line, 0, u64(std::numeric_limits<s32>::max()))) && visible_debug(*this, m_console, debug))
		debug->go_interrupt(int(line));
}

void debugger_commands::execute_go_exception(int, const std::vector<std::string> &params)
{
	// As with the interrupt line, -1 is reached only by giving no parameter, since a typed number
	// stays within the non-negative int range.
	u64 exception = ~u64(0);
	device_debug *debug;
	if ((params.empty() || validate_number_parameter(params[0], exception, 0, u64(std::numeric_limits<s32>::max()))) && visible_debug(*this, m_console, debug))
		debug->go_exception(int(exception));
}

void debugger_commands::execute_go_time(int, const std::vector<std::string> &params)
{
	// past the longest time the machine can hold, the stop would never come
	u64 milliseconds = ~u64(0);
	device_debug *debug;
	if (((params.empty() || validate_number_parameter(params[0], milliseconds, 0, u64(ATTOTIME_MAX_SECONDS) * 1000 - 1)))
			&& visible_debug(*this, m_console, debug))
		debug->go_milliseconds(milliseconds);
}

void debugger_commands::execute_go_privilege(int, const std::vector<std::string> &params)
{
	device_debug *debug;
	if (!visible_debug(*this, m_console, debug))
		return;
	// The expression is tied to the visible device's symbol table, so the names in it are looked
	// up as that device's, and 16 makes plain numbers hexadecimal: "10" means sixteen.
	parsed_expression condition(debug->symtable(), nullptr, 16);
	if (!params.empty() && !debug_command_parameter_expression(params[0], condition))
		return;
	// An empty condition is replaced with "1", which is always true, so without a parameter any
	// privilege change qualifies.
	debug->go_privilege(condition.is_empty() ? std::string("1") : std::string(condition.original_string()));
}

void debugger_commands::execute_next(int, const std::vector<std::string> &)
{
	device_debug *debug;
	if (visible_debug(*this, m_console, debug))
		debug->go_next_device();
}

void debugger_commands::execute_focus(int, const std::vector<std::string> &params)
{
	device_t *device;
	if (!validate_cpu_parameter(params[0].c_str(), device))
		return;
	// a device that does not execute would leave none to stop in
	if (!validate_executing_device(*device))
		return;
	// The chosen device is observed before the others are ignored, so at no point during the
	// command are all of them ignored. "ignore" has a check against that state; this command
	// relies on the order instead.
	device->debug()->ignore(false);
	for (device_t *const other : executing_devices(m_machine))
		if (other != device)
			other->debug()->ignore(true);
	m_console.printf("Now focused on CPU '%s'\n", device->tag());
}


void debugger_commands::execute_ignore(int, const std::vector<std::string> &params)
{
	device_state_command(*this, m_machine, m_console, params, s_ignore);
}

void debugger_commands::execute_observe(int, const std::vector<std::string> &params)
{
	device_state_command(*this, m_machine, m_console, params, s_observe);
}

void debugger_commands::execute_suspend(int, const std::vector<std::string> &params)
{
	device_state_command(*this, m_machine, m_console, params, s_suspend);
}

void debugger_commands::execute_resume(int, const std::vector<std::string> &params)
{
	device_state_command(*this, m_machine, m_console, params, s_resume);
}

void debugger_commands::execute_cpulist(int, const std::vector<std::string> &)
{
	int index = 0;
	for (device_t &device : device_iterator(m_machine.root_device()))
	{
		device_state_interface *state;
		// A CPU is listed only if it executes and also exposes a program counter base among its
		// state entries. The state pointer is valid only after the interface test, so the order of
		// these conditions matters.
		if (!executes(device) || !device.interface(state) || !state->state_find_entry(STATE_GENERIC_PCBASE))
			continue;
		// The index advances only for a device that is printed, so the numbers run without gaps
		// from 0. The asterisk marks the visible CPU, the one commands use when no device is
		// named.
		m_console.printf("[%s%d] %s\n", (&device == m_cpu.visible_cpu()) ? "*" : "", index++, device.tag());
	}
}


//**************************************************************************
//  MACHINE STATE
//**************************************************************************

void debugger_commands::execute_statesave(int, const std::vector<std::string> &params)
{
	if (!state_name(m_console, params[0]))
		return;
	{
		// The inner block ends the echo right after the save, so errors are repeated on the
		// console only while the save itself runs, and the closing message is printed without it.
		console_error_echo const echo(m_console);
		m_machine.immediate_save(params[0].c_str());
	}
	m_console.printf("State save attempted.  Please refer to window message popup for results.\n");
}

void debugger_commands::execute_stateload(int, const std::vector<std::string> &params)
{
	if (!state_name(m_console, params[0]))
		return;
	{
		console_error_echo const echo(m_console);
		m_machine.immediate_load(params[0].c_str());
	}
	// No result of the load is examined here, so the tracking is dropped even when the load fails.
	// Keeping it after a successful load would mix visits and writes from two different machine
	// states.
	forget_tracking(m_machine);
	m_console.printf("State load attempted.  Please refer to window message popup for results.\n");
}

void debugger_commands::execute_rewind(int, const std::vector<std::string> &)
{
	rewinder const &rewind = m_machine.save().rewind();
	// Having nothing to go back to is separated from a failed step, and the text tells a user with
	// rewinding turned off why no states exist.
	if (!rewind.can_step())
	{
		m_console.printf(rewind.enabled() ? "No rewind state to go back to\n" : "No rewind state to go back to: rewinding is off (the rewind option keeps states)\n");
		return;
	}
	if (!m_machine.rewind_step())
	{
		m_console.printf("Rewind error occured.  See error.log for details.\n");
		return;
	}
	// Reached only after a successful step: on the two earlier returns the machine has not gone
	// back, so its tracking still applies.
	forget_tracking(m_machine);
}

void debugger_commands::execute_snap(int, const std::vector<std::string> &params)
{
	// Without a name the video system saves the active screens on its own; the screen number and
	// the name handling below apply only when a name is given.
	if (params.empty())
	{
		m_machine.video().save_active_screen_snapshots();
		m_console.printf("Saved snapshot\n");
		return;
	}

	// the screen number is a number as every other, not read at another width
	u64 screen_number = 0;
	if ((params.size() > 1) && !validate_number_parameter(params[1], screen_number))
		return;
	screen_device *screen = nullptr;
	// Counted in 64 bits to match the parsed number, so an oversized one is not cut down to a
	// valid index. It matches no screen, the pointer stays null and the check after the loop
	// reports it.
	u64 index = 0;
	for (screen_device &candidate : device_type_iterator<screen_device>(m_machine.root_device()))
	{
		if (index++ == screen_number)
		{
			screen = &candidate;
			break;
		}
	}
	// The null test must come first, since is_live() gets the screen by reference. A screen that
	// exists but is not live is refused with the same message.
	if (!screen || !m_machine.render().is_live(*screen))
	{
		m_console.printf("Invalid screen number '%s'\n", (params.size() > 1) ? params[1] : std::string("0"));
		return;
	}

	// The name is cleaned before the extension is added. Otherwise a name such as ".." would
	// become a file called only ".png" instead of being refused as empty.
	std::string name = snapshot_name(params[0]);
	if (name.empty())
	{
		m_console.printf("Invalid snapshot name '%s'\n", params[0]);
		return;
	}
	if (name.find(".png") == std::string::npos)
		name += ".png";
	// Both strings are filled by the save: the success message shows the name actually written,
	// the failure message the reason.
	std::string written, error;
	if (m_machine.video().save_snapshot_as(screen, m_machine.options().snapshot_directory(), name, written, error) != osd_file::error::NONE)
	{
		m_console.printf("Could not save screen #%d snapshot: %s\n", int(screen_number), error);
		return;
	}
	m_console.printf("Saved screen #%d snapshot as '%s'\n", int(screen_number), written);
}

void debugger_commands::execute_softreset(int, const std::vector<std::string> &)
{
	m_machine.schedule_soft_reset();
}

void debugger_commands::execute_hardreset(int, const std::vector<std::string> &)
{
	m_machine.schedule_hard_reset();
}


//**************************************************************************
//  BREAKPOINTS
//**************************************************************************

void debugger_commands::execute_bpset(int, const std::vector<std::string> &params)
{
	device_debug *debug;
	if (!visible_debug(*this, m_console, debug))
		return;
	u64 address;
	if (!validate_program_address_parameter(params[0], debug->device(), address))
		return;
	// Kept alive until the breakpoint is set, because the text handed over below is obtained from
	// this object.
	parsed_expression condition(debug->symtable(), nullptr, 16);
	if ((params.size() > 1) && !debug_command_parameter_expression(params[1], condition))
		return;
	// Points into the parameter list, so it is usable for the duration of this call; null means no
	// action was typed.
	const char *const action = (params.size() > 2) ? params[2].c_str() : nullptr;
	if (!debug_command_parameter_command(action))
		return;
	// Address, condition and action have all been checked by now, so a bad parameter never leaves
	// a half-specified breakpoint behind. An empty condition is passed as null, not as an empty
	// text.
	int const index = debug->breakpoint_set(offs_t(address), condition.is_empty() ? nullptr : condition.original_string(), action);
	m_console.printf("Breakpoint %X set\n", index);
}


void debugger_commands::execute_bpclear(int, const std::vector<std::string> &params)
{
	points_command(*this, m_machine, m_console, params, s_breakpoints, true, false);
}

void debugger_commands::execute_bpdisenable(int ref, const std::vector<std::string> &params)
{
	// Enabling and disabling share this handler; the command's reference value tells them apart,
	// nonzero meaning enable.
	points_command(*this, m_machine, m_console, params, s_breakpoints, false, ref != 0);
}

void debugger_commands::execute_bplist(int, const std::vector<std::string> &)
{
	int printed = 0;
	for_each_debug(m_machine, [this, &printed] (device_t &device, device_debug &debug)
	{
		if (!debug.breakpoint_first())
			return;
		m_console.printf("Device '%s' breakpoints:\n", device.tag());
		device_memory_interface *memory;
		// Addresses are padded to the width of the program space, or to 8 digits for a device that
		// has none.
		int const digits = (device.interface(memory) && memory->has_space(AS_PROGRAM)) ? memory->space(AS_PROGRAM).logaddrchars() : 8;
		for (const device_debug::breakpoint *bp = debug.breakpoint_first(); bp; bp = bp->next())
		{
			// A leading D marks a disabled point. Breakpoint 1F, disabled, at 1A2B with six digits
			// prints as "D  1F @ 001A2B".
			std::string line = util::string_format("%c%4X @ %0*X", bp->enabled() ? ' ' : 'D', bp->index(), digits, bp->address());
			line += condition_and_action(bp->condition(), bp->action(), false);
			// The line is passed as an argument, not as the format, because a condition may itself
			// contain a percent sign.
			m_console.printf("%s\n", line);
			++printed;
		}
	});
	if (!printed)
		m_console.printf("No breakpoints currently installed\n");
}


//**************************************************************************
//  WATCHPOINTS AND HOTSPOTS
//**************************************************************************

void debugger_commands::execute_wpset(int ref, const std::vector<std::string> &params)
{
	address_space *space;
	// The command's reference value picks the address space, and the null parameter picks the
	// visible CPU, so one handler serves the watchpoint commands of the different spaces.
	if (!validate_cpu_space_parameter(nullptr, ref, space))
		return;
	u64 address, last;
	if (!validate_range_parameters(params[0], params[1], *space, address, last))
		return;
	read_or_write type;
	// The type is compared exactly, so upper case is refused, and this happens before the
	// condition and action are parsed.
	if (params[2] == "r")
		type = read_or_write::READ;
	else if (params[2] == "w")
		type = read_or_write::WRITE;
	else if ((params[2] == "rw") || (params[2] == "wr"))
		type = read_or_write::READWRITE;
	else
	{
		m_console.printf("Invalid watchpoint type: expected r, w, or rw\n");
		return;
	}
	// Taken from the space's own device, so the watchpoint, its space and the symbols of its
	// condition belong to the same device.
	device_debug *const debug = space->device().debug();
	if (!debug)
	{
		m_console.printf("No valid CPU is currently selected\n");
		return;
	}
	parsed_expression condition(debug->symtable(), nullptr, 16);
	if ((params.size() > 3) && !debug_command_parameter_expression(params[3], condition))
		return;
	const char *const action = (params.size() > 4) ? params[4].c_str() : nullptr;
	if (!debug_command_parameter_command(action))
		return;
	// The range is inclusive while the watchpoint wants a length, hence the added 1: 100 to 10F in
	// hexadecimal gives a length of 10.
	int const index = debug->watchpoint_set(*space, type, offs_t(address), offs_t(last - address + 1),
			condition.is_empty() ? nullptr : condition.original_string(), action);
	m_console.printf("Watchpoint %X set\n", index);
}

void debugger_commands::execute_wpclear(int, const std::vector<std::string> &params)
{
	points_command(*this, m_machine, m_console, params, s_watchpoints, true, false);
}

void debugger_commands::execute_wpdisenable(int ref, const std::vector<std::string> &params)
{
	points_command(*this, m_machine, m_console, params, s_watchpoints, false, ref != 0);
}

void debugger_commands::execute_wplist(int, const std::vector<std::string> &)
{
	int printed = 0;
	for_each_debug(m_machine, [this, &printed] (device_t &device, device_debug &debug)
	{
		for (int spacenum = 0; spacenum < debug.watchpoint_space_count(); ++spacenum)
		{
			const auto &list = debug.watchpoint_vector(spacenum);
			// Besides sparing an empty heading, this check is needed because the heading takes the
			// space's name from the list's first entry.
			if (list.empty())
				continue;
			m_console.printf("Device '%s' %s space watchpoints:\n", device.tag(), list.front()->space().name());
			for (const auto &wp : list)
			{
				int const digits = wp->space().addrchars();
				// The mask keeps the index inside the table's four names.
				int const type = int(wp->type()) & 3;
				// The stored length is turned back into an inclusive end: address 100 and length
				// 10 in hexadecimal print as 100-10F.
				std::string line = util::string_format("%c%4X @ %0*X-%0*X %s", wp->enabled() ? ' ' : 'D', wp->index(),
						digits, wp->address(), digits, offs_t(wp->address() + wp->length() - 1), s_watchpoint_type_names[type]);
				line += condition_and_action(wp->condition(), wp->action(), false);
				m_console.printf("%s\n", line);
				++printed;
			}
		}
	});
	if (!printed)
		m_console.printf("No watchpoints currently installed\n");
}

void debugger_commands::execute_hotspot(int, const std::vector<std::string> &params)
{
	if (params.empty())
	{
		// A bare command works as a toggle. If any device was tracking, all tracking stops and the
		// command ends; if none was, it falls through and starts tracking on the visible CPU with
		// the defaults.
		bool cleared = false;
		for_each_debug(m_machine, [this, &cleared] (device_t &device, device_debug &debug)
		{
			if (!debug.hotspot_tracking_enabled())
				return;
			debug.hotspot_track(0, 0);
			m_console.printf("Cleared hotspot tracking on CPU '%s'\n", device.tag());
			cleared = true;
		});
		if (cleared)
			return;
	}

	device_t *device;
	if (!validate_cpu_parameter(params.empty() ? nullptr : params[0].c_str(), device))
		return;
	u64 count = 64, threshold = 250;
	// Zero is allowed as a count, because it is how tracking is stopped on one named device; the
	// upper limit also makes the cast to int below lossless.
	if ((params.size() > 1) && !validate_number_parameter(params[1], count, 0, MAX_HOTSPOT_SLOTS))
		return;
	if ((params.size() > 2) && !validate_number_parameter(params[2], threshold, 0, u64(std::numeric_limits<s32>::max())))
		return;
	int const slots = int(count);
	device_memory_interface *memory;
	if (!device->interface(memory) || !device->debug())
	{
		m_console.printf("Device '%s' has no memory interface\n", device->tag());
		return;
	}
	// Handled apart from the call below only for the sake of the report: zero slots means tracking
	// ends.
	if (!slots)
	{
		device->debug()->hotspot_track(0, 0);
		m_console.printf("Cleared hotspot tracking on CPU '%s'\n", device->tag());
		return;
	}
	device->debug()->hotspot_track(slots, int(threshold));
	m_console.printf("Now tracking hotspots on CPU '%s' using %d slots with a threshold of %d\n", device->tag(), slots, int(threshold));
}


//**************************************************************************
//  REGISTERPOINTS
//**************************************************************************

void debugger_commands::execute_rpset(int, const std::vector<std::string> &params)
{
	device_debug *debug;
	if (!visible_debug(*this, m_console, debug))
		return;
	parsed_expression condition(debug->symtable(), nullptr, 16);
	if (!debug_command_parameter_expression(params[0], condition))
		return;
	// a registerpoint is nothing but its condition
	if (condition.is_empty())
	{
		m_console.printf("Error : registerpoint condition empty\n");
		return;
	}
	const char *const action = (params.size() > 1) ? params[1].c_str() : nullptr;
	if (!debug_command_parameter_command(action))
		return;
	// There is no address to give, and the condition is passed without a null alternative, since
	// an empty one has been turned away above.
	int const index = debug->registerpoint_set(condition.original_string(), action);
	m_console.printf("Registerpoint %X set\n", index);
}

void debugger_commands::execute_rpclear(int, const std::vector<std::string> &params)
{
	points_command(*this, m_machine, m_console, params, s_registerpoints, true, false);
}

void debugger_commands::execute_rpdisenable(int ref, const std::vector<std::string> &params)
{
	points_command(*this, m_machine, m_console, params, s_registerpoints, false, ref != 0);
}

void debugger_commands::execute_rplist(int, const std::vector<std::string> &)
{
	int printed = 0;
	for_each_debug(m_machine, [this, &printed] (device_t &device, device_debug &debug)
	{
		if (!debug.registerpoint_first())
			return;
		m_console.printf("Device '%s' registerpoints:\n", device.tag());
		for (const device_debug::registerpoint *rp = debug.registerpoint_first(); rp; rp = rp->next())
		{
			std::string line = util::string_format("%c%4X", rp->enabled() ? ' ' : 'D', rp->index());
			// The condition is forced into the line even when it is "1", as there is no address to
			// identify the point by.
			line += condition_and_action(rp->condition(), rp->action(), true);
			m_console.printf("%s\n", line);
			++printed;
		}
	});
	// The count covers all devices, so this text appears once, and only when no device printed a
	// registerpoint.
	if (!printed)
		m_console.printf("No registerpoints currently installed\n");
}
