// The debugger's global state and the per-device debug states.
#include "debugcpu.h"

#include "debugcon.h"
#include "debugger.h"
#include "debugvw.h"

#include "corestr.h"
#include "problemtally.h"
#include "device/devcpu.h"
#include "device/device.h"
#include "device/didisasm.h"
#include "device/diexec.h"
#include "device/dimemory.h"
#include "device/distate.h"
#include "emucore.h"
#include "emuinfo.h"
#include "input/inputtype.h"
#include "machine/machine.h"
#include "osdepend.h"
#include "osdcore.h"
#include "video/screen.h"
#include "sound/sound.h"
#include "input/uiinput.h"

#include "debugbuf.h"
#include "debugcmd.h"

#include "device/gamedrv.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/replacefile.h"
#include "unicode.h"
#include "xmlfile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#include <sys/stat.h>

namespace {

// the state a debug state without a debugger reads: always running
const int s_always_running = EXEC_RUNNING;

// stopped_loop passes this value both when it mutes the sound and when it turns it back on, so the
// two calls speak for the same reason.
constexpr u8 DEBUGGER_MUTE_REASON = 4;

// after a stop message whose point its own action removed
constexpr const char *CLEARED_BY_ACTION = " (cleared by its action)";

// Lets a unique_ptr own a C stream. The result of fclose is dropped here, which is why
// tracer::finish takes the stream out and closes it itself when the outcome matters.
struct file_closer
{
	void operator()(std::FILE *file) const { std::fclose(file); }
};

// May give null, so callers test the result before they update views.
debug_view_manager *views_of(running_machine &machine)
{
	return machine.debug_view();
}

// A comment's address in each form a number is written in: signed or
// unsigned decimal, "#" decimal, "$" or "0x" hexadecimal, or bare digits
// that only hexadecimal reads; false for none of them, or one past 32 bits.
bool comment_address(std::string_view text, offs_t &address)
{
	// The sign is taken off before the base is chosen, so "-$10" is minus 16. comment_export
	// writes addresses as signed 32-bit numbers, so negative text is ordinary input here.
	bool const negative = !text.empty() && (text.front() == '-');
	if (!text.empty() && ((text.front() == '-') || (text.front() == '+')))
		text.remove_prefix(1);
	int base = 10;
	if (!text.empty() && ((text.front() == '#') || (text.front() == '$')))
	{
		base = (text.front() == '$') ? 16 : 10;
		text.remove_prefix(1);
	}
	else if ((text.size() > 1) && (text[0] == '0') && ((text[1] == 'x') || (text[1] == 'X')))
	{
		base = 16;
		text.remove_prefix(2);
	}
	else if (text.find_first_not_of("0123456789") != std::string_view::npos)
	{
		// Bare digits are decimal unless one of them cannot be: "1000" is one thousand, while
		// "1A00" is 0x1A00.
		base = 16;
	}
	u64 value = 0;
	// from_chars takes neither blanks nor a sign for an unsigned value, so a second sign fails.
	// Comparing the end pointer with the end of the text refuses trailing characters that
	// from_chars would leave unread, as in "12 x".
	auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
	if (text.empty() || (error != std::errc()) || (end != text.data() + text.size()))
		return false;
	// A negative number may go down to -2147483648, the lowest that a signed 32-bit attribute
	// holds; a positive one may use all 32 bits.
	if (negative ? (value > u64(1) << 31) : (value > u64(std::numeric_limits<u32>::max())))
		return false;
	// The negation is done in 64 bits and cut to the address width: "-65536" becomes 0xFFFF0000,
	// the address comment_export wrote that way.
	address = offs_t(negative ? (u64(0) - value) : value);
	return true;
}

} // anonymous namespace


//**************************************************************************
//  GLOBAL STATE
//**************************************************************************

debugger_cpu::debugger_cpu(running_machine &machine)
	: m_machine(machine)
	, m_symtable(std::make_unique<symbol_table>())
	, m_tempvar(std::make_unique<u64[]>(NUM_TEMP_VARIABLES))
{
	for (int i = 0; i < NUM_TEMP_VARIABLES; ++i)
		m_tempvar[i] = 0;

	// Gives the global table the memory callbacks, so expressions read through it can reach the
	// machine's spaces and regions.
	configure_memory(*m_symtable);

	// The table keeps the addresses of these two members, so a condition reads what they hold when
	// it runs. watchpoint::triggered therefore stores both before it evaluates its condition.
	m_symtable->add("wpaddr", symbol_table::RW_READ_ONLY, &m_wpaddr);
	m_symtable->add("wpdata", symbol_table::RW_READ_ONLY, &m_wpdata);
	m_symtable->add("cpunum", [this] () { return get_cpunum(); });

	// The screens are gathered before any symbol is added because the names depend on how many
	// there are: one screen gives "beamx", two give "beamx0" and "beamx1".
	std::vector<screen_device *> screens;
	for (device_t &device : device_iterator(machine.root_device()))
		if (screen_device *const screen = dynamic_cast<screen_device *>(&device))
			screens.push_back(screen);
	for (std::size_t i = 0; i < screens.size(); ++i)
	{
		screen_device *const screen = screens[i];
		std::string const suffix = (screens.size() == 1) ? std::string() : util::string_format("%d", int(i));
		// The step through s64 widens a negative position with its sign instead of turning it into
		// a large 32-bit value.
		m_symtable->add(("beamx" + suffix).c_str(), [screen] () { return u64(s64(screen->hpos())); });
		m_symtable->add(("beamy" + suffix).c_str(), [screen] () { return u64(s64(screen->vpos())); });
		m_symtable->add(("frame" + suffix).c_str(), [screen] () { return screen->frame_number(); });
		screen->register_vblank_callback(screen_device::vblank_state_delegate(&debugger_cpu::on_vblank, this));
	}

	// Each symbol points into the m_tempvar array, so the array must keep its place for as long as
	// the table is used.
	for (int i = 0; i < NUM_TEMP_VARIABLES; ++i)
		m_symtable->add(util::string_format("temp%d", i).c_str(), symbol_table::RW_READ_WRITE, &m_tempvar[i]);

	// The first CPU in device order is the visible one at the outset; stopped_loop makes the
	// device that stopped the visible one later.
	for (device_t &device : device_iterator(machine.root_device()))
	{
		if (dynamic_cast<cpu_device *>(&device))
		{
			m_visiblecpu = &device;
			break;
		}
	}

	// one error-log listener for the whole debugger, reaching the debug states
	// alive now; a machine without the debugger has none, and a listener would
	// have every logged line formatted for nothing
	if (machine.debug_flags & DEBUG_FLAG_ENABLED)
		machine.add_logerror_callback([alive = m_alive] (const char *line) { if (*alive) (*alive)->forward_log_line(line); });
}

// The log callback shares m_alive and can still be called after this object is gone. Emptying the
// pointer makes such a call do nothing.
debugger_cpu::~debugger_cpu()
{
	*m_alive = nullptr;
}

// Passes the line to each device's debug state, which writes it into its trace if that trace was
// started with error logging.
void debugger_cpu::forward_log_line(const char *line)
{
	for (device_t &device : device_iterator(m_machine.root_device()))
		if (device_debug *const debug = device.debug())
			debug->errorlog_write_line(line);
}

void debugger_cpu::configure_memory(symbol_table &table)
{
	// The three callbacks hold this object, so a table set up here must not evaluate memory
	// expressions after the object is destroyed.
	table.configure_memory(
			[this] (const char *name, expression_space space) { return expression_validate(name, space); },
			[this] (const char *name, expression_space space, u32 address, int size, bool disable_se) { return expression_read_memory(name, space, address, size, disable_se); },
			[this] (const char *name, expression_space space, u32 address, int size, u64 data, bool disable_se) { expression_write_memory(name, space, address, size, data, disable_se); });
}

symbol_table &debugger_cpu::visible_symtable()
{
	// a machine without CPUs has only the global table to show
	if (!m_visiblecpu || !m_visiblecpu->debug())
		return *m_symtable;
	return m_visiblecpu->debug()->symtable();
}

void debugger_cpu::on_vblank(screen_device &, bool vblank_state)
{
	// The end of the blanking period is ignored. The flag is merely noted here, and start_hook
	// acts on it at the next time slice, where execution can be stopped. With several screens, the
	// vblank of whichever comes first sets it.
	if (vblank_state)
		m_vblank_occurred = true;
}

// Counts the devices with an execute interface in device order until the visible one: if it is the
// third of them, the result is 2. All ones means that it is not among them, for instance when
// there is no visible CPU.
u64 debugger_cpu::get_cpunum()
{
	u64 index = 0;
	for (device_t &device : device_iterator(m_machine.root_device()))
	{
		if (device.interfaces().execute())
		{
			if (&device == m_visiblecpu)
				return index;
			++index;
		}
	}
	return ~u64(0);
}

void debugger_cpu::halt_on_next_instruction(device_t *device, const util::detail::format_argument_pack<std::ostream> &args)
{
	// A break already waiting for this device is not asked for again, and its message is not
	// printed twice.
	if (device == m_breakcpu)
		return;

	m_machine.debugger()->console().vprintf(args);
	// The device running now can stop at once, and its flags are worked out again so that the
	// instruction hook gets called. Another device has no slice in progress, so it is noted in
	// m_breakcpu and start_hook stops it when its next slice begins.
	if (device == m_livecpu)
	{
		m_execution_state = EXEC_STOPPED;
		if (m_livecpu && m_livecpu->debug())
			m_livecpu->debug()->compute_debug_flags();
	}
	else
	{
		m_breakcpu = device;
	}
}

// Runs as a device begins its time slice. The device is recorded as live first, because the break
// request at the end takes a different path for the live device than for others.
void debugger_cpu::start_hook(device_t *device, bool stop_on_vblank)
{
	m_livecpu = device;

	// Set by go_next_device: the first slice belonging to a different device ends the wait. The
	// transient flags go as well, so nothing left over from earlier commands stops the machine a
	// second time.
	if (m_stop_when_not_device && (m_stop_when_not_device != device))
	{
		m_stop_when_not_device = nullptr;
		m_execution_state = EXEC_STOPPED;
		reset_transient_flags();
	}

	if (m_execution_state != EXEC_STOPPED)
	{
		// The views are refreshed while the machine runs at most four times a second of host time,
		// and just on slices of the visible CPU, whose state they show.
		osd_ticks_t const now = osd_ticks();
		if (device == m_breakcpu)
		{
			m_execution_state = EXEC_STOPPED;
			m_breakcpu = nullptr;
		}
		else if ((device == m_visiblecpu) && (now > m_last_periodic_update_time + osd_ticks_per_second() / 4))
		{
			if (debug_view_manager *const views = views_of(m_machine))
			{
				views->update_all();
				views->flush_osd_updates();
			}
			m_last_periodic_update_time = now;
		}

		if (m_vblank_occurred)
		{
			// The note is dropped even when this device does not stop on vblank; kept, it would
			// stop a later device for a blanking period long past.
			m_vblank_occurred = false;
			if (stop_on_vblank)
			{
				m_execution_state = EXEC_STOPPED;
				m_machine.debugger()->console().printf("Stopped at VBLANK\n");
			}
		}

		// The visible CPU need not be the one starting its slice. If it is another, the break
		// waits in m_breakcpu until that CPU's own slice.
		if (m_visiblecpu && m_machine.ui_input().pressed(IPT_UI_DEBUG_BREAK))
			halt_on_next_instruction(m_visiblecpu, util::make_format_argument_pack("User-initiated break\n"));
	}
}

void debugger_cpu::stop_hook(device_t *)
{
	// Between slices no device is live, so a break asked for then is left pending instead of
	// stopping at once.
	m_livecpu = nullptr;
}

void debugger_cpu::go_vblank()
{
	// A vblank that passed before the command must not count, or the machine would stop at the
	// next slice instead of the next blanking period.
	m_vblank_occurred = false;
	m_execution_state = EXEC_RUNNING;
}

void debugger_cpu::go_next_device(device_t *device)
{
	// start_hook compares this with each device that begins a slice and stops at the first that
	// differs.
	m_stop_when_not_device = device;
	m_execution_state = EXEC_RUNNING;
}

void debugger_cpu::flush_traces()
{
	for (device_t &device : device_iterator(m_machine.root_device()))
		if (device_debug *const debug = device.debug())
			debug->trace_flush();
}

void debugger_cpu::reset_transient_flags()
{
	// Every device is cleared, not just the one that stopped, since the steps and temporary stops
	// of the others end with the same stop.
	for (device_t &device : device_iterator(m_machine.root_device()))
		if (device_debug *const debug = device.debug())
			debug->clear_transient();
	m_stop_when_not_device = nullptr;
}


//**************************************************************************
//  DEBUGGER MEMORY ACCESS
//**************************************************************************

namespace {

// the address an access with apply_translation reaches, or false when the
// space's translation refuses it
bool debug_address(address_space &space, offs_t &address, bool apply_translation, int intention)
{
	if (!apply_translation)
		return true;
	// The bits above the logical width go before translation: with 16 logical bits, 0x12345 is
	// looked up as 0x2345. translate then rewrites the address in place, so the caller's variable
	// holds the translated address afterwards.
	address &= space.logaddrmask();
	return space.memory().translate(space.spacenum(), intention, address);
}

} // anonymous namespace

// An address the translation refuses reads as all ones, here and in the wider reads below. The
// caller cannot tell that from memory that really holds all ones.
u8 debugger_cpu::read_byte(address_space &space, offs_t address, bool apply_translation)
{
	if (!debug_address(space, address, apply_translation, TRANSLATE_READ_DEBUG))
		return 0xff;
	return space.read_byte(address);
}

u16 debugger_cpu::read_word(address_space &space, offs_t address, bool apply_translation)
{
	if (!debug_address(space, address, apply_translation, TRANSLATE_READ_DEBUG))
		return 0xffff;
	return space.read_word_unaligned(address);
}

u32 debugger_cpu::read_dword(address_space &space, offs_t address, bool apply_translation)
{
	if (!debug_address(space, address, apply_translation, TRANSLATE_READ_DEBUG))
		return 0xffffffff;
	return space.read_dword_unaligned(address);
}

u64 debugger_cpu::read_qword(address_space &space, offs_t address, bool apply_translation)
{
	if (!debug_address(space, address, apply_translation, TRANSLATE_READ_DEBUG))
		return ~u64(0);
	return space.read_qword_unaligned(address);
}

// Picks the reader for 1, 2, 4 or 8 bytes; another size reads nothing and gives the all-ones value
// of size_mask, like a refused address.
u64 debugger_cpu::read_memory(address_space &space, offs_t address, int size, bool apply_translation)
{
	switch (size)
	{
	case 1: return read_byte(space, address, apply_translation);
	case 2: return read_word(space, address, apply_translation);
	case 4: return read_dword(space, address, apply_translation);
	case 8: return read_qword(space, address, apply_translation);
	default: return size_mask(size);
	}
}

// A write that translation refuses is dropped without a word. m_memory_modified is set just for
// writes that went through, and stopped_loop uses it to decide whether the disassembly must be
// drawn again.
void debugger_cpu::write_byte(address_space &space, offs_t address, u8 data, bool apply_translation)
{
	if (!debug_address(space, address, apply_translation, TRANSLATE_WRITE_DEBUG))
		return;
	space.write_byte(address, data);
	m_memory_modified = true;
}

void debugger_cpu::write_word(address_space &space, offs_t address, u16 data, bool apply_translation)
{
	if (!debug_address(space, address, apply_translation, TRANSLATE_WRITE_DEBUG))
		return;
	space.write_word_unaligned(address, data);
	m_memory_modified = true;
}

void debugger_cpu::write_dword(address_space &space, offs_t address, u32 data, bool apply_translation)
{
	if (!debug_address(space, address, apply_translation, TRANSLATE_WRITE_DEBUG))
		return;
	space.write_dword_unaligned(address, data);
	m_memory_modified = true;
}

void debugger_cpu::write_qword(address_space &space, offs_t address, u64 data, bool apply_translation)
{
	if (!debug_address(space, address, apply_translation, TRANSLATE_WRITE_DEBUG))
		return;
	space.write_qword_unaligned(address, data);
	m_memory_modified = true;
}

void debugger_cpu::write_memory(address_space &space, offs_t address, u64 data, int size, bool apply_translation)
{
	// Data is cut to the width written, and a size other than these four writes nothing.
	switch (size)
	{
	case 1: write_byte(space, address, u8(data), apply_translation); break;
	case 2: write_word(space, address, u16(data), apply_translation); break;
	case 4: write_dword(space, address, u32(data), apply_translation); break;
	case 8: write_qword(space, address, data, apply_translation); break;
	default: break;
	}
}

u64 debugger_cpu::read_opcode(address_space &space, offs_t address, int size)
{
	// Logical mask, fetch translation and physical mask must come in this order: translation
	// expects a logical address and yields one that is then cut to the physical width. The read
	// that follows therefore applies no translation of its own.
	address &= space.logaddrmask();
	if (!space.memory().translate(space.spacenum(), TRANSLATE_FETCH_DEBUG, address))
		return size_mask(size);
	address &= space.addrmask();
	// a six-byte opcode comes from a qword
	return read_raw(space, address, (size == 6) ? 8 : size);
}

u64 debugger_cpu::read_raw(address_space &space, offs_t address, int size)
{
	switch (size)
	{
	case 1: return space.read_byte(address);
	case 2: return space.read_word_unaligned(address);
	case 4: return space.read_dword_unaligned(address);
	case 8: return space.read_qword_unaligned(address);
	default: return size_mask(size);
	}
}


//**************************************************************************
//  EXPRESSION MEMORY
//**************************************************************************

device_t *debugger_cpu::expression_get_device(const char *tag)
{
	// Device tags are looked up in lower case, so a name in an expression may be typed in
	// capitals.
	std::string path(tag);
	strmakelower(path);
	return m_machine.root_device().subdevice(path.c_str());
}

// Checks a memory reference before it is read or written: that the named device or region exists
// and that the device has the space. Without a name the visible CPU is meant, but a region has to
// be named.
expression_error::error_code debugger_cpu::expression_validate(const char *name, expression_space space)
{
	device_memory_interface *memory;
	switch (space)
	{
	case XSPACE_PROGRAM_LOGICAL:
	case XSPACE_DATA_LOGICAL:
	case XSPACE_IO_LOGICAL:
	case XSPACE_SPACE3_LOGICAL:
	case XSPACE_PROGRAM_PHYSICAL:
	case XSPACE_DATA_PHYSICAL:
	case XSPACE_IO_PHYSICAL:
	case XSPACE_SPACE3_PHYSICAL:
	{
		device_t *device = m_visiblecpu;
		if (name)
		{
			device = expression_get_device(name);
			if (!device)
				return expression_error::XERR_MEMORY_NAME;
		}
		if (!device || !(memory = device->interfaces().memory()))
			return expression_error::XERR_NO_SUCH_SPACE;
		// The subtraction turns the expression's space into a space number. It counts on the
		// enumeration keeping the logical kinds together, then the physical kinds, each group in
		// space-number order; a new value put between them would shift the result.
		int const spacenum = (space <= XSPACE_SPACE3_LOGICAL) ? (space - XSPACE_PROGRAM_LOGICAL) : (space - XSPACE_PROGRAM_PHYSICAL);
		if ((spacenum >= memory->max_space_count()) || !memory->has_space(spacenum))
			return expression_error::XERR_NO_SUCH_SPACE;
		return expression_error::XERR_NONE;
	}

	case XSPACE_OPCODE:
	case XSPACE_PROGRAM_DIRECT:
	{
		int const spacenum = (space == XSPACE_OPCODE) ? AS_OPCODES : AS_PROGRAM;
		device_t *device = m_visiblecpu;
		// A named device without memory is reported as a bad name, while a visible CPU without
		// memory is reported as a missing space, since no name was given that could be wrong.
		if (name)
		{
			device = expression_get_device(name);
			if (!device || !(memory = device->interfaces().memory()))
				return expression_error::XERR_MEMORY_NAME;
		}
		else if (!device || !(memory = device->interfaces().memory()))
		{
			return expression_error::XERR_NO_SUCH_SPACE;
		}
		if ((spacenum >= memory->max_space_count()) || !memory->has_space(spacenum))
			return expression_error::XERR_NO_SUCH_SPACE;
		return expression_error::XERR_NONE;
	}

	case XSPACE_REGION:
	{
		if (!name)
			return expression_error::XERR_MISSING_MEMORY_NAME;
		memory_region *const region = m_machine.root_device().memregion(name);
		// A region without any data behind it counts as not found.
		if (!region || !region->base())
			return expression_error::XERR_MEMORY_NAME;
		return expression_error::XERR_NONE;
	}

	default:
		return expression_error::XERR_NO_SUCH_SPACE;
	}
}

device_memory_interface *debugger_cpu::memory_of(const char *name)
{
	// the devices' cached interface pointers: expressions of scripts run this per access
	device_t *device = name ? expression_get_device(name) : nullptr;
	// A name that finds no device, or one without memory, falls through to the visible CPU here;
	// refusing a wrong name is the work of expression_validate.
	if (device && device->interfaces().memory())
		return device->interfaces().memory();
	return m_visiblecpu ? m_visiblecpu->interfaces().memory() : nullptr;
}

u64 debugger_cpu::expression_read_memory(const char *name, expression_space space, u32 address, int size, bool disable_se)
{
	// The range test relies on the program-logical kind being the first and the region kind the
	// last of the enumeration.
	if ((space < XSPACE_PROGRAM_LOGICAL) || (space > XSPACE_REGION))
		return 0;
	if (space == XSPACE_REGION)
		return name ? expression_read_memory_region(name, address, size) : 0;

	device_memory_interface *const memory = memory_of(name);
	if (!memory)
		return 0;
	// Matched by the enable call below, so no return may be put between the two, or the count
	// would stay raised. While it is raised, watchpoints, hotspots and write tracking ignore the
	// access.
	if (disable_se)
		m_machine.disable_side_effects_count();
	u64 result = 0;
	if (space <= XSPACE_SPACE3_PHYSICAL)
	{
		// Logical kinds come first, so one comparison tells both which base to subtract and
		// whether read_memory has to translate the address.
		bool const logical = space <= XSPACE_SPACE3_LOGICAL;
		int const spacenum = logical ? (space - XSPACE_PROGRAM_LOGICAL) : (space - XSPACE_PROGRAM_PHYSICAL);
		if ((spacenum < memory->max_space_count()) && memory->has_space(spacenum))
			result = read_memory(memory->space(spacenum), address, size, logical);
	}
	else
	{
		// Opcode and direct kinds go to the memory behind the space, not through its handlers, so
		// nothing is triggered by reading them.
		int const spacenum = (space == XSPACE_OPCODE) ? AS_OPCODES : AS_PROGRAM;
		if ((spacenum < memory->max_space_count()) && memory->has_space(spacenum))
			result = expression_read_program_direct(memory->space(spacenum), (space == XSPACE_OPCODE) ? 1 : 0, address, size);
	}
	if (disable_se)
		m_machine.enable_side_effects_count();
	return result;
}

void debugger_cpu::expression_write_memory(const char *name, expression_space space, u32 address, int size, u64 data, bool disable_se)
{
	if ((space < XSPACE_PROGRAM_LOGICAL) || (space > XSPACE_REGION))
		return;
	if (space == XSPACE_REGION)
	{
		if (name)
			expression_write_memory_region(name, address, size, data);
		return;
	}

	device_memory_interface *const memory = memory_of(name);
	if (!memory)
		return;
	// As in the read, the count raised here has to be lowered before leaving, whichever branch
	// runs and even if the space does not exist.
	if (disable_se)
		m_machine.disable_side_effects_count();
	if (space <= XSPACE_SPACE3_PHYSICAL)
	{
		bool const logical = space <= XSPACE_SPACE3_LOGICAL;
		int const spacenum = logical ? (space - XSPACE_PROGRAM_LOGICAL) : (space - XSPACE_PROGRAM_PHYSICAL);
		if ((spacenum < memory->max_space_count()) && memory->has_space(spacenum))
			write_memory(memory->space(spacenum), address, data, size, logical);
	}
	else
	{
		int const spacenum = (space == XSPACE_OPCODE) ? AS_OPCODES : AS_PROGRAM;
		if ((spacenum < memory->max_space_count()) && memory->has_space(spacenum))
			expression_write_program_direct(memory->space(spacenum), (space == XSPACE_OPCODE) ? 1 : 0, address, size, data);
	}
	if (disable_se)
		m_machine.enable_side_effects_count();
}

u64 debugger_cpu::expression_read_program_direct(address_space &space, int opcode, offs_t address, int size)
{
	// The bit of value 2 says that the address is already in bytes. The recursive calls set it, so
	// the conversion is done once. With an address shift of -1, address 0x100 becomes byte 0x200;
	// with a shift of 3, it becomes byte 0x20.
	if (!(opcode & 2))
	{
		int const shift = space.addr_shift();
		address = (shift < 0) ? (address << -shift) : (address >> shift);
	}
	if (size > 1)
	{
		// Wider reads are split in halves down to single bytes and put together in the space's
		// byte order. Bytes 11 22 33 44 read as 0x44332211 from a little-endian space and as
		// 0x11223344 from a big-endian one.
		int const half = size / 2;
		u64 const first = expression_read_program_direct(space, opcode | 2, address, half);
		u64 const second = expression_read_program_direct(space, opcode | 2, address + half, half);
		if (space.endianness() == ENDIANNESS_LITTLE)
			return first | (second << (8 * half));
		return second | (first << (8 * half));
	}
	offs_t const lowmask = space.data_width() / 8 - 1;
	const u8 *const base = static_cast<const u8 *>(space.get_read_ptr(address & ~lowmask));
	// Addresses with no memory directly behind them, such as those served by handlers, read as 0.
	if (!base)
		return 0;
	// Bytes of a big-endian space lie reversed within each data word. With 16-bit data, address
	// 0x101 gives (0x101 ^ 7) & 1 = 0, so the odd byte is the first one stored.
	offs_t const index = (space.endianness() == ENDIANNESS_BIG) ? (address ^ 7) : address;
	return base[index & lowmask];
}

void debugger_cpu::expression_write_program_direct(address_space &space, int opcode, offs_t address, int size, u64 data)
{
	if (!(opcode & 2))
	{
		int const shift = space.addr_shift();
		address = (shift < 0) ? (address << -shift) : (address >> shift);
	}
	if (size > 1)
	{
		int const half = size / 2;
		u64 const halfmask = size_mask(half);
		// The value is split the way the read joins it: a little-endian space gets its low half at
		// the lower address, a big-endian one its high half.
		u64 const low = data & halfmask;
		u64 const high = (data >> (8 * half)) & halfmask;
		bool const little = space.endianness() == ENDIANNESS_LITTLE;
		expression_write_program_direct(space, opcode | 2, address, half, little ? low : high);
		expression_write_program_direct(space, opcode | 2, address + half, half, little ? high : low);
		return;
	}
	offs_t const lowmask = space.data_width() / 8 - 1;
	// The byte goes to the same memory that the direct read uses, past the space's write handlers.
	u8 *const base = static_cast<u8 *>(space.get_read_ptr(address & ~lowmask));
	if (!base)
		return;
	offs_t const index = (space.endianness() == ENDIANNESS_BIG) ? (address ^ 7) : address;
	base[index & lowmask] = u8(data);
	m_memory_modified = true;
}

u64 debugger_cpu::expression_read_memory_region(const char *rgntag, offs_t address, int size)
{
	memory_region *const region = m_machine.root_device().memregion(rgntag);
	// A byte past the end of the region keeps the all-ones value. Since wide reads are made of
	// bytes, one across the end is partly real: four bytes at offset 4 of a six-byte little-endian
	// region holding AA BB there give 0xFFFFBBAA.
	u64 result = size_mask(size);
	if (!region)
		return result;
	if (size > 1)
	{
		int const half = size / 2;
		u64 const first = expression_read_memory_region(rgntag, address, half);
		u64 const second = expression_read_memory_region(rgntag, address + half, half);
		if (region->endianness() == ENDIANNESS_LITTLE)
			return first | (second << (8 * half));
		return second | (first << (8 * half));
	}
	if (address < region->bytes())
	{
		// The mask works because the region's width is a power of two. In a big-endian region two
		// bytes wide, offset 5 has the aligned part 4 and the index (5 ^ 7) & 1 = 0, so byte 4 is
		// read.
		offs_t const lowmask = region->bytewidth() - 1;
		offs_t const index = (region->endianness() == ENDIANNESS_BIG) ? (address ^ 7) : address;
		result = region->base()[(address & ~lowmask) + (index & lowmask)];
	}
	return result;
}

void debugger_cpu::expression_write_memory_region(const char *rgntag, offs_t address, int size, u64 data)
{
	memory_region *const region = m_machine.root_device().memregion(rgntag);
	if (!region)
		return;
	if (size > 1)
	{
		int const half = size / 2;
		u64 const halfmask = size_mask(half);
		u64 const low = data & halfmask;
		u64 const high = (data >> (8 * half)) & halfmask;
		bool const little = region->endianness() == ENDIANNESS_LITTLE;
		expression_write_memory_region(rgntag, address, half, little ? low : high);
		expression_write_memory_region(rgntag, address + half, half, little ? high : low);
		return;
	}
	// Bytes past the end are dropped one by one, so a wide write across the end still changes the
	// part inside the region.
	if (address < region->bytes())
	{
		offs_t const lowmask = region->bytewidth() - 1;
		offs_t const index = (region->endianness() == ENDIANNESS_BIG) ? (address ^ 7) : address;
		region->base()[(address & ~lowmask) + (index & lowmask)] = u8(data);
		m_memory_modified = true;
	}
}


//**************************************************************************
//  PER-DEVICE DEBUG STATE
//**************************************************************************

// A trace file and what writing it needs: the loop history, the call being
// stepped over, the action run before every line written.
class device_debug::tracer
{
public:
	// The tracer takes over the open file and closes it. A null action becomes an empty one, which
	// update takes as nothing to run.
	tracer(device_debug &debug, FILE &file, bool trace_over, bool detect_loops, bool logerror, const char *action, bool remote, const std::string &name)
		: m_debug(debug)
		, m_file(&file)
		, m_name(name)
		, m_action(action ? action : "")
		, m_remote(remote)
		, m_detect_loops(detect_loops)
		, m_logerror(logerror)
		, m_trace_over(trace_over)
	{
	}
	tracer(const tracer &) = delete;
	tracer &operator=(const tracer &) = delete;

	bool logerror() const { return m_logerror; }

	void update(offs_t pc)
	{
		// inside a stepped-over call nothing is written until it returns
		if (m_trace_over && (m_trace_over_target != ~offs_t(0)))
		{
			if (m_trace_over_target != pc)
				return;
			m_trace_over_target = ~offs_t(0);
		}

		if (m_detect_loops)
		{
			// the slots written so far, back from the last one
			int count = 0;
			// Slots never written hold 0 and would match a PC of 0, so the walk stops after
			// m_filled. Adding TRACE_LOOPS keeps the index from going negative, as i stays below
			// it.
			for (int i = 0; i < m_filled; ++i)
				if (m_history[(m_nextdex - i + TRACE_LOOPS) % TRACE_LOOPS] == pc)
					++count;
			// A PC found twice among the last 64 written lines is in a loop. A loop of three
			// instructions is written out for two passes, and every instruction after that is just
			// counted. Counted ones do not enter the history, so the loop stays recognized until a
			// different PC turns up.
			if (count > 1)
			{
				++m_loops;
				return;
			}
			if (m_loops != 0)
				std::fprintf(m_file.get(), "\n   (loops for %d instructions)\n\n", m_loops);
			check_written();
			m_loops = 0;
		}

		// The action runs before the line is written, so what it prints into the trace stands
		// above its instruction. It may also end this very trace; device_debug::trace then keeps
		// this object alive until update has returned.
		if (!m_action.empty())
			m_debug.m_device.machine().debugger()->console().execute_command(m_action, false, m_remote);

		debug_disasm_buffer buffer(m_debug.m_device);
		std::string text;
		offs_t next_pc, size;
		u32 info;
		buffer.disassemble(pc, text, next_pc, size, info);
		std::fprintf(m_file.get(), "%s: %s\n", buffer.pc_to_string(pc).c_str(), text.c_str());

		if (m_trace_over && (info & util::disasm_interface::RESULT_FLAGS_VALID) && (info & util::disasm_interface::RESULT_STEP_OVER))
		{
			// The extra steps are the instructions after the call that belong to it, such as delay
			// slots. With one of them, the trace resumes two instructions after the call, the
			// length of each being taken from the disassembler.
			int extraskip = (info & util::disasm_interface::RESULT_EXTRA_STEPS_MASK) >> 27;
			offs_t target = next_pc;
			while (extraskip-- > 0)
				target = buffer.next_pc_wrap(target, buffer.disassemble_info(target) & util::disasm_interface::RESULT_LENGTH_MASK);
			m_trace_over_target = target;
		}

		// The index moves before the slot is filled, so m_nextdex names the last line written,
		// which is where the loop search starts.
		m_nextdex = (m_nextdex + 1) % TRACE_LOOPS;
		m_history[m_nextdex] = pc;
		if (m_filled < TRACE_LOOPS)
			++m_filled;
		// Flushing after each line leaves the file complete up to this instruction and brings a
		// write error out where check_written can see it.
		std::fflush(m_file.get());
		check_written();
	}

	void vprintf(const util::detail::format_argument_pack<std::ostream> &args)
	{
		std::string const text = util::string_format(args);
		std::fwrite(text.data(), 1, text.size(), m_file.get());
		std::fflush(m_file.get());
		check_written();
	}

	void flush()
	{
		std::fflush(m_file.get());
		check_written();
	}

	std::FILE *file() const { return m_file.get(); }

	// closes the file at the end of the trace, saying whether all of it was written
	void finish()
	{
		// Some write errors show up only at the close, so its result is looked at. The pointer is
		// released first, or the deleter would close the stream again; afterwards the tracer has
		// no file and can just be destroyed.
		std::FILE *const raw = m_file.release();
		bool const closed = std::fclose(raw) == 0;
		if (!closed)
			report_failure();
	}

private:
	// a failed write is said once: the trace goes on, unwritten
	void check_written()
	{
		// The error mark of a stream stays set, so this is true again after each later write;
		// m_failed keeps the message to one.
		if (std::ferror(m_file.get()))
			report_failure();
	}

	void report_failure()
	{
		if (m_failed)
			return;
		m_failed = true;
		// An errno of 0 would be worded as a success, so a general input/output error stands in
		// for it.
		std::string const reason = std::strerror(errno ? errno : EIO);
		m_debug.print(util::string_format("Error writing the trace of CPU '%s': %s\n", m_debug.m_device.tag(), m_name.empty() ? reason : (m_name + ": " + reason)));
	}

	static constexpr int TRACE_LOOPS = 64;

	device_debug &m_debug;
	// closed with the tracer
	std::unique_ptr<std::FILE, file_closer> m_file;
	std::string m_name;
	std::string m_action;
	// started by a remote client's line: the action runs as one
	bool m_remote;
	// the PCs of the last lines written, the last in m_nextdex; m_filled
	// slots hold one
	offs_t m_history[TRACE_LOOPS] = { };
	int m_filled = 0;
	bool m_detect_loops;
	bool m_logerror;
	// Instructions left out since the last line written; the count is written into the trace when
	// the loop is left.
	int m_loops = 0;
	int m_nextdex = 0;
	bool m_trace_over;
	// All ones means that no call is being stepped over; otherwise it is the PC at which writing
	// resumes.
	offs_t m_trace_over_target = ~offs_t(0);
	bool m_failed = false;
};


namespace {

// Taps sit over the handlers beneath them, so a tap the debugger installs
// or removes leaves every other tap in place: while the debugger changes
// its own taps, the others are not installed again. Each watchpoint would
// otherwise reinstall all the others, and N of them would cost N squared.
thread_local int s_own_tap_changes = 0;

// Marks a stretch of code in which the debugger changes its own taps; the change notifiers ask
// active() and stay quiet meanwhile. A count is kept rather than a flag, so stretches may nest and
// the outer one still holds when the inner one ends.
class own_tap_change
{
public:
	own_tap_change() { ++s_own_tap_changes; }
	~own_tap_change() { --s_own_tap_changes; }
	own_tap_change(const own_tap_change &) = delete;
	own_tap_change &operator=(const own_tap_change &) = delete;

	static bool active() { return s_own_tap_changes != 0; }
};

} // anonymous namespace

// The state can be built on a machine without a debugger. m_cpu is then null and m_running points
// at a constant that says running, so the hot checks need no null test; methods that use m_cpu
// must test it or be called just with a debugger.
device_debug::device_debug(device_t &device)
	: m_device(device)
	, m_exec(device.interfaces().execute())
	, m_memory(device.interfaces().memory())
	, m_state(device.interfaces().state())
	, m_disasm(dynamic_cast<device_disasm_interface *>(&device))
	, m_cpu(device.machine().debugger() ? &device.machine().debugger()->cpu() : nullptr)
	, m_running(m_cpu ? m_cpu->execution_state_ptr() : &s_always_running)
	, m_symtable(m_cpu ? &m_cpu->global_symtable() : nullptr)
{
	if (m_memory)
	{
		int const count = m_memory->max_space_count();
		// The three arrays are indexed by space number, and a notifier of -1 marks a space that
		// does not exist, which the destructor passes over.
		m_phr.assign(count, nullptr);
		m_phw.assign(count, nullptr);
		m_notifiers.assign(count, -1);
		for (int spacenum = 0; spacenum < count; ++spacenum)
		{
			if (m_memory->has_space(spacenum))
			{
				address_space &space = m_memory->space(spacenum);
				// When the machine changes a space's mapping, the tracking taps have to be put
				// back on top of it. Changes that come from the debugger's own taps are ignored.
				m_notifiers[spacenum] = space.add_change_notifier([this, &space] (read_or_write mode)
				{
					if (!own_tap_change::active())
						reinstall(space, mode);
				});
			}
		}
	}

	if (m_state)
	{
		if (m_exec)
		{
			m_symtable.add("cycles", [this] () { return u64(s64(m_exec->cycles_remaining())); });
			m_symtable.add("totalcycles", symbol_table::RW_READ_ONLY, &m_total_cycles);
			// The difference of the two totals kept by update_cycles, so it holds the length of
			// the last instruction counted, not of the one about to run.
			m_symtable.add("lastinstructioncycles", [this] () { return m_total_cycles - m_last_total_cycles; });
		}
		if (m_memory)
		{
			// the program space's switch is "logunmap", the others' carry their number
			for (int spacenum = 0; spacenum < std::min(4, m_memory->max_space_count()); ++spacenum)
			{
				if (!m_memory->has_space(spacenum))
					continue;
				address_space &space = m_memory->space(spacenum);
				std::string const name = (spacenum == 0) ? std::string("logunmap") : util::string_format("logunmap%d", spacenum);
				m_symtable.add(name.c_str(),
						[&space] () { return u64(space.log_unmap() ? 1 : 0); },
						[&space] (u64 value) { space.set_log_unmap(value != 0); });
			}
		}
		for (const std::unique_ptr<device_state_entry> &entry : m_state->state_entries())
		{
			// Dividers and entries with an empty symbol have nothing an expression could name.
			if (entry->divider() || !entry->symbol()[0])
				continue;
			std::string name(entry->symbol());
			strmakelower(name);
			int const index = entry->index();
			device_state_interface *const state = m_state;
			m_symtable.add(name.c_str(),
					[state, index] () { return state->state_int(index); },
					[state, index] (u64 value) { state->set_state_int(index, value); },
					std::string());
		}
	}

	if (m_exec)
	{
		m_flags = DFLAG_OBSERVING | DFLAG_HISTORY;
		// Comes after the state entries, so a device that defines its own "curpc" keeps it and
		// this one fills in for the rest.
		if (m_state && !m_symtable.find("curpc"))
			m_symtable.add("curpc", [this] () { return u64(m_state->pcbase()); });
	}
}

device_debug::~device_debug()
{
	// Taking the head off one at a time keeps the destruction of a long list from recursing
	// through the chain of m_next pointers.
	while (m_bplist)
		m_bplist = std::move(m_bplist->m_next);
	m_wplist.clear();
	while (m_rplist)
		m_rplist = std::move(m_rplist->m_next);

	// the spaces outlive this state; their notifiers must not reach it
	for (std::size_t spacenum = 0; spacenum < m_notifiers.size(); ++spacenum)
	{
		if (m_notifiers[spacenum] < 0)
			continue;
		address_space &space = m_memory->space(int(spacenum));
		// The notifier goes before the taps, because removing a tap changes the space and would
		// otherwise call reinstall on a state being destroyed.
		space.remove_change_notifier(m_notifiers[spacenum]);
		if (m_phr[spacenum])
			m_phr[spacenum]->remove();
		if (m_phw[spacenum])
			m_phw[spacenum]->remove();
	}
}

bool device_debug::execution_stopped() const
{
	return *m_running == EXEC_STOPPED;
}

void device_debug::stop_execution()
{
	if (m_cpu)
		m_cpu->stop_execution();
}

void device_debug::print(const std::string &text)
{
	// The text is passed as an argument, not as the format, so a percent sign in it is printed as
	// it stands.
	if (m_cpu)
		m_device.machine().debugger()->console().printf("%s", text);
}

void device_debug::update_cycles()
{
	// The pending total has to be settled first, as it becomes the previous total on the next
	// line. The device must have an execute interface.
	settle_running_cycles();
	m_last_total_cycles = m_total_cycles;
	m_total_cycles = m_exec->total_cycles();
}

// The running case keeps no totals: the total when its last instruction
// began is the one now less what that instruction has run since.
void device_debug::settle_running_cycles()
{
	if (m_running_cycles_left == NO_RUNNING_CYCLES)
		return;
	// The cycles the instruction has used are those left when it began less those left now. With a
	// total of 1000 now, 50 left then and 46 left now, it has used 4, and the total at its start
	// was 996.
	if (m_exec->executing())
		m_total_cycles = m_exec->total_cycles() - u64(s64(m_running_cycles_left) - s64(m_exec->cycles_remaining()));
	m_running_cycles_left = NO_RUNNING_CYCLES;
}

void device_debug::compute_debug_flags()
{
	// without a debugger the machine's flags are the caller's
	if (!m_cpu)
		return;
	running_machine &machine = m_device.machine();
	// All flags but the OSD one are dropped and worked out again, so the request for the
	// instruction hook does not outlive its reason.
	machine.debug_flags &= DEBUG_FLAG_OSD_ENABLED;
	machine.debug_flags |= DEBUG_FLAG_ENABLED;

	// A device being ignored runs without the hook, and so does one whose slice is about to end
	// for a scheduled event or for a save or load.
	if (!(m_flags & DFLAG_OBSERVING) || machine.scheduled_event_pending() || machine.save_or_load_pending())
		return;

	if (execution_stopped() || (m_flags & DFLAG_TRACING_ANY) || m_trace
			|| ((m_flags & DFLAG_STOP_TIME) && (m_endexectime <= m_stoptime)))
		machine.debug_flags |= DEBUG_FLAG_CALL_HOOK;
}

void device_debug::start_hook(const attotime &endtime)
{
	// The debugger-wide hook comes first, since it may stop execution; the flags computed below
	// then already reflect that stop.
	if (m_cpu)
		m_cpu->start_hook(&m_device, (m_flags & DFLAG_STOP_VBLANK) != 0);
	m_endexectime = endtime;
	compute_debug_flags();
}

void device_debug::stop_hook()
{
	if (m_exec)
		settle_running_cycles();
	if (m_cpu)
		m_cpu->stop_hook(&m_device);
}

void device_debug::interrupt_hook(int irqline)
{
	// A stop line of -1 matches every interrupt line.
	if ((m_flags & DFLAG_STOP_INTERRUPT) && ((m_stopirq == -1) || (m_stopirq == irqline)))
	{
		stop_execution();
		print(util::string_format("Stopped on interrupt (CPU '%s', IRQ %d)\n", m_device.tag(), irqline));
		// Stopping just changes the state. With the flags worked out again, the hook is called
		// before the next instruction, and that is where the stopped loop is entered.
		compute_debug_flags();
	}
}

void device_debug::exception_hook(int exception)
{
	if ((m_flags & DFLAG_STOP_EXCEPTION) && ((m_stopexception == -1) || (m_stopexception == exception)))
	{
		stop_execution();
		print(util::string_format("Stopped on exception (CPU '%s', exception %d)\n", m_device.tag(), exception));
		compute_debug_flags();
	}
}

void device_debug::privilege_hook()
{
	if (!(m_flags & DFLAG_STOP_PRIVILEGE))
		return;
	if (m_privilege_condition && !m_privilege_condition->is_empty())
	{
		try
		{
			// A condition that comes out as zero lets the machine run on; an empty one, or none,
			// stops at each privilege change.
			if (m_privilege_condition->execute_tokens() == 0)
				return;
		}
		catch (const expression_error &)
		{
			// a condition that cannot be worked out stops
		}
	}
	stop_execution();
	print("Stopped due to privilege change\n");
	compute_debug_flags();
}

// Order matters here: tracking and tracing see each instruction, then the checks that may stop
// follow, each skipped once something has stopped, and the stopped loop runs last. Commands given
// in that loop set up the next step, which is why the step preparation comes after it.
void device_debug::instruction_hook_checked(offs_t curpc)
{
	if (!m_cpu)
		return;
	running_machine &machine = m_device.machine();
	// While this is set, watchpoints and hotspots ignore memory accesses, so those made by
	// conditions, actions and views do not set them off.
	m_cpu->set_within_instruction_hook(true);

	if (m_track_pc)
		set_track_pc_visited(curpc);
	if (m_trace)
	{
		// its action may end the trace: a tracer ended so goes once its line is written
		m_trace_updating = true;
		m_trace->update(curpc);
		m_trace_updating = false;
		if (m_trace_ended)
			m_trace_ended->finish();
		m_trace_ended.reset();
	}

	if (!execution_stopped() && (m_flags & DFLAG_HOOKED) && m_instrhook && (*m_instrhook)(m_device, curpc))
		m_cpu->stop_execution();

	// Without a step address each instruction counts as a step. With one, as when a call is
	// stepped over, nothing counts until that address is reached.
	if (!execution_stopped() && (m_flags & DFLAG_STEPPING_ANY) && ((m_stepaddr == ~offs_t(0)) || (curpc == m_stepaddr)))
	{
		// Going back to all ones also tells the end of this method to look at the current
		// instruction, which may be another call to step over.
		m_stepaddr = ~offs_t(0);
		--m_stepsleft;
		if (m_stepsleft == 0)
		{
			m_cpu->stop_execution();
		}
		else if (!(m_flags & DFLAG_STEPPING_OUT) && ((m_stepsleft < 200) || (m_stepsleft % 100 == 0)))
		{
			if (debug_view_manager *const views = views_of(machine))
			{
				// Long steps do not redraw the views each time: a step of 1000 shows up at 900,
				// 800 and so on down to 200, then at each of the last 199. Stepping out is left
				// alone, since its count is not a number of steps to go.
				views->update_all();
				views->flush_osd_updates();
			}
			machine.debugger()->refresh_display();
		}
	}

	if (!execution_stopped() && (m_flags & DFLAG_STOP_CHECKS))
	{
		// The tests exclude one another, so a stop by time or at the temporary address leaves a
		// breakpoint at the same place unchecked and its action unrun.
		if ((m_flags & DFLAG_STOP_TIME) && (machine.time() >= m_stoptime))
		{
			attotime const now = machine.time();
			print(util::string_format("Stopped at time interval %.1g\n", double(now.seconds()) + double(now.attoseconds()) * 1e-18));
			m_cpu->stop_execution();
		}
		else if ((m_flags & DFLAG_STOP_PC) && (m_stopaddr == curpc))
		{
			print(util::string_format("Stopped at temporary breakpoint %X on CPU '%s'\n", m_stopaddr, m_device.tag()));
			m_cpu->stop_execution();
		}
		else if (m_flags & DFLAG_LIVE_BP)
		{
			breakpoint_check(curpc);
		}
	}

	if (execution_stopped())
		stopped_loop();

	if ((m_flags & (DFLAG_STEPPING_OVER | DFLAG_STEPPING_OUT)) && (m_stepaddr == ~offs_t(0)))
		prepare_for_step_overout(m_state ? m_state->pcbase() : curpc);

	m_cpu->set_within_instruction_hook(false);
}

void device_debug::stopped_loop()
{
	running_machine &machine = m_device.machine();
	debugger_manager &debugger = *machine.debugger();

	m_cpu->ensure_comments_loaded();
	// This has to happen before the loop: the flags of the finished command go, and those set by
	// the next command, given inside the loop, stay.
	m_cpu->reset_transient_flags();
	// This stop also answers a break that was waiting for a device, so it must not stop the
	// machine again later.
	m_cpu->m_breakcpu = nullptr;
	m_cpu->set_visible_cpu(&m_device);

	debug_view_manager *const views = views_of(machine);
	if (views)
		views->update_all();
	debugger.refresh_display();
	machine.sound().mute(true, DEBUGGER_MUTE_REASON);

	bool firststop = true;
	while (m_cpu->execution_stopped())
	{
		if (views)
			views->flush_osd_updates();
		emulator_info::periodic_check();
		// Cleared before the wait, so that the test after it finds just the writes made during the
		// wait.
		m_cpu->set_memory_modified(false);
		if (machine.debug_flags & DEBUG_FLAG_OSD_ENABLED)
			machine.osd().wait_for_debugger(m_device, firststop);
		firststop = false;
		if (m_cpu->memory_modified())
		{
			if (views)
				views->update_all(VIEW_TYPE_DISASSEMBLY);
			debugger.refresh_display();
		}
		debugger.console().process_source_file();
		// A scheduled event cannot be handled while execution is held here, so it ends the stop.
		if (machine.scheduled_event_pending())
			m_cpu->resume_execution();
	}

	machine.sound().mute(false, DEBUGGER_MUTE_REASON);
	// A command may have made another device visible during the stop; the one about to run becomes
	// visible again.
	m_cpu->set_visible_cpu(&m_device);
}

void device_debug::prepare_for_step_overout(offs_t pc)
{
	// without a disassembler every step is a single step
	if (!m_disasm)
	{
		// With no way to recognize a return, stepping out ends at the next instruction.
		if (m_flags & DFLAG_STEPPING_OUT)
			m_stepsleft = 1;
		return;
	}
	// the delay slots of a return just executed: the count already ends
	// at the caller's next instruction
	if ((m_flags & DFLAG_STEPPING_OUT) && (m_step_out_slots > 0))
	{
		--m_step_out_slots;
		return;
	}

	// Flags come from the table kept by address, so stepping through a long loop does not
	// disassemble the same instructions over and over.
	u32 const dasmresult = step_flags(pc);
	bool const supported = dasmresult & util::disasm_interface::RESULT_FLAGS_VALID;
	int const extrasteps = (dasmresult & util::disasm_interface::RESULT_EXTRA_STEPS_MASK) >> 27;

	if (supported && (dasmresult & util::disasm_interface::RESULT_STEP_OVER))
	{
		debug_disasm_buffer buffer(m_device);
		int extraskip = extrasteps;
		pc = buffer.next_pc_wrap(pc, dasmresult & util::disasm_interface::RESULT_LENGTH_MASK);
		while (extraskip-- > 0)
			pc = buffer.next_pc_wrap(pc, buffer.disassemble_info(pc) & util::disasm_interface::RESULT_LENGTH_MASK);
		// Execution runs on until the instruction after the call and its extra steps. When
		// stepping out, this also passes over calls on the way, so their returns are not taken for
		// the return being waited for.
		m_stepaddr = pc;
	}

	if (m_flags & DFLAG_STEPPING_OUT)
	{
		if (!supported)
			m_stepsleft = 1;
		else if (!(dasmresult & util::disasm_interface::RESULT_ENDS_STEP_OUT))
			m_stepsleft = 100;
		else
		{
			// a return with delay slots stops after them, where the caller goes on
			m_stepsleft = 1 + extrasteps;
			m_step_out_slots = extrasteps;
		}
	}
}

void device_debug::set_instruction_hook(instruction_hook_func hook)
{
	// The flag mirrors the pointer, so the instruction hook tests a bit along with the others
	// before it looks at the function.
	m_instrhook = hook;
	if (hook)
		m_flags |= DFLAG_HOOKED;
	else
		m_flags &= ~DFLAG_HOOKED;
}

void device_debug::single_step(int numsteps)
{
	m_device.machine().rewind_capture();
	// a count run down from below one would never reach its stop
	m_stepsleft = std::max(numsteps, 1);
	// All ones makes each instruction count as a step, whatever address an earlier step over left
	// here.
	m_stepaddr = ~offs_t(0);
	m_flags |= DFLAG_STEPPING;
	if (m_cpu)
		m_cpu->resume_execution();
}

u32 device_debug::step_flags(offs_t pc)
{
	if (m_step_flags.empty())
		m_step_flags.resize(PC_CRC_SLOTS);
	// The product's top 12 bits pick one of 4096 slots, so PC_CRC_SLOTS must be at least that. Two
	// addresses may share a slot: the newer one takes it over, and the older is worked out again
	// when it comes back.
	step_flags_entry &entry = m_step_flags[(u32(pc) * 0x9e3779b1U) >> 20];
	if (entry.address != pc)
	{
		entry.address = pc;
		entry.info = pc_crc(pc).info;
	}
	return entry.info;
}

// code the machine or the user changed since the last command is looked at anew
void device_debug::forget_step_flags()
{
	for (step_flags_entry &entry : m_step_flags)
		entry.address = ~offs_t(0);
}

void device_debug::single_step_over(int numsteps)
{
	// The table is checked by address alone and would not notice changed code, so each command
	// starts with it emptied.
	forget_step_flags();
	m_device.machine().rewind_capture();
	// a count run down from below one would never reach its stop
	m_stepsleft = std::max(numsteps, 1);
	m_stepaddr = ~offs_t(0);
	m_flags |= DFLAG_STEPPING_OVER;
	if (m_cpu)
		m_cpu->resume_execution();
}

void device_debug::single_step_out()
{
	forget_step_flags();
	m_device.machine().rewind_capture();
	// Any count above the delay slots would do as a start, since prepare_for_step_overout sets it
	// again at each instruction until it finds a return.
	m_stepsleft = 100;
	m_step_out_slots = 0;
	m_stepaddr = ~offs_t(0);
	m_flags |= DFLAG_STEPPING_OUT;
	if (m_cpu)
		m_cpu->resume_execution();
}

void device_debug::go(offs_t targetpc)
{
	m_device.machine().rewind_invalidate();
	// all ones is no address: nothing to compare before every instruction
	m_stopaddr = targetpc;
	if (targetpc != ~offs_t(0))
		m_flags |= DFLAG_STOP_PC;
	if (m_cpu)
		m_cpu->resume_execution();
}

void device_debug::go_vblank()
{
	m_device.machine().rewind_invalidate();
	// start_hook passes this flag to the debugger as its wish to stop on vblank; go_vblank below
	// drops a vblank already noted.
	m_flags |= DFLAG_STOP_VBLANK;
	if (m_cpu)
		m_cpu->go_vblank();
}

void device_debug::go_interrupt(int irqline)
{
	m_device.machine().rewind_invalidate();
	m_stopirq = irqline;
	m_flags |= DFLAG_STOP_INTERRUPT;
	if (m_cpu)
		m_cpu->resume_execution();
}

void device_debug::go_exception(int exception)
{
	m_device.machine().rewind_invalidate();
	m_stopexception = exception;
	m_flags |= DFLAG_STOP_EXCEPTION;
	if (m_cpu)
		m_cpu->resume_execution();
}

void device_debug::go_milliseconds(u64 milliseconds)
{
	m_device.machine().rewind_invalidate();
	// past what the time can hold the stop is never
	attotime const delta = (milliseconds >= u64(ATTOTIME_MAX_SECONDS) * 1000) ? attotime::never : attotime::from_msec(s64(milliseconds));
	// The stop is kept as an absolute machine time, which the instruction hook compares with the
	// time now.
	m_stoptime = m_device.machine().time() + delta;
	m_flags |= DFLAG_STOP_TIME;
	if (m_cpu)
		m_cpu->resume_execution();
}

void device_debug::go_privilege(const std::string &condition)
{
	m_device.machine().rewind_invalidate();
	// The condition is parsed into a local first, so if parsing throws, the former condition and
	// the flags stay as they were and execution is not resumed.
	auto parsed = std::make_unique<parsed_expression>(m_symtable, condition.c_str());
	m_privilege_condition = std::move(parsed);
	m_flags |= DFLAG_STOP_PRIVILEGE;
	if (m_cpu)
		m_cpu->resume_execution();
}

void device_debug::go_next_device()
{
	if (m_cpu)
		m_cpu->go_next_device(&m_device);
}

void device_debug::halt_on_next_instruction_impl(const util::detail::format_argument_pack<std::ostream> &args)
{
	if (m_cpu)
		m_cpu->halt_on_next_instruction(&m_device, args);
}

void device_debug::ignore(bool ignore)
{
	if (ignore)
	{
		m_flags &= ~DFLAG_OBSERVING;
		// Ignoring the device that is running would leave the debugger on it, so execution goes on
		// until another device gets its slice.
		if (m_cpu && (m_cpu->live_cpu() == &m_device))
			m_cpu->go_next_device(&m_device);
	}
	else
	{
		m_flags |= DFLAG_OBSERVING;
	}
}

void device_debug::suspend(bool suspend)
{
	if (!m_exec)
		return;
	if (suspend)
	{
		m_flags |= DFLAG_SUSPENDED;
		// Suspending the running device likewise moves the debugger on to the next one, since this
		// one will not execute again until it is resumed.
		m_exec->suspend(SUSPEND_REASON_HALT, true);
		if (m_cpu && (m_cpu->live_cpu() == &m_device))
			m_cpu->go_next_device(&m_device);
	}
	else
	{
		m_flags &= ~DFLAG_SUSPENDED;
		m_exec->resume(SUSPEND_REASON_HALT);
	}
}

// Index 0 is the newest PC and negative ones go back in time. Out-of-range values are pulled to
// the nearest end, which also keeps the sum below from going negative. With m_pc_history_index at
// 5, index 0 reads slot 4 and index -1 slot 3.
offs_t device_debug::history_pc(int index) const
{
	if (index > 0)
		index = 0;
	if (index <= -HISTORY_SIZE)
		index = -HISTORY_SIZE + 1;
	return m_pc_history[(m_pc_history_index + index + HISTORY_SIZE - 1) % HISTORY_SIZE];
}

void device_debug::hotspot_track(int numspots, int threshhold)
{
	m_hotspots.clear();
	if (numspots > 0)
	{
		// Unused entries have a null space, so no access matches them, and they leave the list
		// without a report.
		m_hotspots.assign(numspots, hotspot_entry{ ~offs_t(0), ~offs_t(0), nullptr, 0 });
		m_hotspot_threshhold = threshhold;
	}
	// The list has to be set first: reinstall puts the read taps in place if it has entries and
	// just removes them if it is empty.
	reinstall_all(read_or_write::READ);
}

void device_debug::hotspot_check(address_space &space, offs_t address)
{
	// only the CPU's own reads count: the debugger's reads its views and
	// commands make come with side effects off or from within the hook
	running_machine &machine = space.machine();
	if (machine.side_effects_disabled() || machine.debugger()->cpu().within_instruction_hook())
		return;
	offs_t const curpc = m_state ? m_state->pcbase() : 0;
	std::size_t const count = m_hotspots.size();
	for (std::size_t i = 0; i < count; ++i)
	{
		hotspot_entry &spot = m_hotspots[i];
		// A hotspot is the address, the PC and the space together, so two instructions reading one
		// address have an entry each.
		if ((spot.access == address) && (spot.pc == curpc) && (spot.space == &space))
		{
			++spot.count;
			// The entry moves to the front and those before it slide down one place, so the list
			// stays in order of last use and the busiest reads are found early.
			if (i > 0)
				std::rotate(m_hotspots.begin(), m_hotspots.begin() + i, m_hotspots.begin() + i + 1);
			return;
		}
	}

	// The tap exists just while the list has entries, so there is a last one. It is the entry
	// unused the longest, and it gives way to the new access, reported first if it passed the
	// threshold.
	hotspot_entry &bottom = m_hotspots.back();
	if (bottom.space && (bottom.count > u32(m_hotspot_threshhold)))
		print(util::string_format("Hotspot @ %s %08X (PC=%08X) hit %d times (fell off bottom)\n", space.name(), bottom.access, bottom.pc, int(bottom.count)));
	std::rotate(m_hotspots.begin(), m_hotspots.end() - 1, m_hotspots.end());
	m_hotspots.front() = hotspot_entry{ address, curpc, &space, 1 };
}


//**************************************************************************
//  BREAKPOINTS AND REGISTERPOINTS
//**************************************************************************

device_debug::breakpoint::breakpoint(device_debug *debugInterface, symbol_table &symbols, int index, offs_t address, const char *condition, const char *action)
	: m_debugInterface(debugInterface)
	, m_index(index)
	, m_enabled(true)
	, m_address(address)
	, m_condition(symbols, condition ? condition : "1")
	, m_action(action ? action : "")
{
}

// The cheap tests come first, so the condition is evaluated just at the breakpoint's own address.
// A condition that fails to evaluate counts as not hit, unlike that of privilege_hook, which
// stops.
bool device_debug::breakpoint::hit(offs_t pc)
{
	if (!m_enabled || (m_address != pc))
		return false;
	if (m_condition.is_empty())
		return true;
	try
	{
		return m_condition.execute_tokens() != 0;
	}
	catch (const expression_error &)
	{
		return false;
	}
}

device_debug::registerpoint::registerpoint(symbol_table &symbols, int index, const char *condition, const char *action)
	: m_index(index)
	, m_enabled(true)
	, m_condition(symbols, condition ? condition : "1")
	, m_action(action ? action : "")
{
}

// There is no address to narrow it down: an enabled registerpoint evaluates its condition each
// time it is asked, until one is hit.
bool device_debug::registerpoint::hit()
{
	if (!m_enabled)
		return false;
	if (m_condition.is_empty())
		return true;
	try
	{
		return m_condition.execute_tokens() != 0;
	}
	catch (const expression_error &)
	{
		return false;
	}
}

// Runs an action, as a remote client's line when one set its point; true
// when execution is still stopped after it.
bool device_debug::run_action(const std::string &action, bool remote)
{
	// The action runs with execution already stopped, so a command in it that resumes makes the
	// result false, and the callers then print no stop message.
	if (!action.empty())
		m_device.machine().debugger()->console().execute_command(action, false, remote);
	return execution_stopped();
}

// A point or trace set while a remote client's line runs keeps that origin
// for the lines it runs later.
bool device_debug::remote_line() const
{
	debugger_manager *const debugger = m_device.machine().debugger();
	return debugger && debugger->console().remote_line();
}

// Needs a debugger, as the number comes from m_cpu. The new breakpoint is entered into the address
// index and put at the head of the list, so newer ones are checked first.
int device_debug::breakpoint_set(offs_t address, const char *condition, const char *action)
{
	int const bpnum = m_cpu->next_breakpoint_index();
	auto bp = std::make_unique<breakpoint>(this, m_symtable, bpnum, address, condition, action);
	bp->m_remote = remote_line();
	breakpoint_live(*bp, true);
	bp->m_next = std::move(m_bplist);
	m_bplist = std::move(bp);
	breakpoint_update_flags();
	return bpnum;
}

bool device_debug::breakpoint_clear(int index)
{
	// Walking the owning pointers instead of the nodes lets the head and a middle entry be
	// unlinked by the same assignment.
	for (std::unique_ptr<breakpoint> *link = &m_bplist; *link; link = &(*link)->m_next)
	{
		if ((*link)->m_index == index)
		{
			// The pointer to the last breakpoint hit has to go before its object does.
			if (m_triggered_breakpoint == link->get())
				m_triggered_breakpoint = nullptr;
			// A disabled breakpoint was taken out of the index when it was disabled; taking it out
			// twice would spoil the count.
			if ((*link)->m_enabled)
				breakpoint_live(**link, false);
			*link = std::move((*link)->m_next);
			breakpoint_update_flags();
			return true;
		}
	}
	return false;
}

void device_debug::breakpoint_clear_all()
{
	m_triggered_breakpoint = nullptr;
	while (m_bplist)
		m_bplist = std::move(m_bplist->m_next);
	// With no breakpoint left, the index, the filter and the count are emptied outright instead of
	// being worked down one by one.
	m_bp_addresses.clear();
	m_bp_filter.fill(0);
	m_bp_filter_stale = false;
	m_live_breakpoint_count = 0;
	breakpoint_update_flags();
}

bool device_debug::breakpoint_enable(int index, bool enable)
{
	for (breakpoint *bp = m_bplist.get(); bp; bp = bp->m_next.get())
	{
		if (bp->m_index == index)
		{
			// The index changes just when the state does, since enabling twice would count the
			// breakpoint twice.
			if (bp->m_enabled != enable)
				breakpoint_live(*bp, enable);
			bp->m_enabled = enable;
			breakpoint_update_flags();
			return true;
		}
	}
	return false;
}

void device_debug::breakpoint_enable_all(bool enable)
{
	for (breakpoint *bp = m_bplist.get(); bp; bp = bp->m_next.get())
	{
		if (bp->m_enabled != enable)
			breakpoint_live(*bp, enable);
		bp->m_enabled = enable;
	}
	breakpoint_update_flags();
}

device_debug::breakpoint *device_debug::breakpoint_find(offs_t address)
{
	// Disabled breakpoints are found too, and of several at one address the newest.
	for (breakpoint *bp = m_bplist.get(); bp; bp = bp->m_next.get())
		if (bp->m_address == address)
			return bp;
	return nullptr;
}

// An enabled breakpoint counted into the address index, or out of it.
void device_debug::breakpoint_live(const breakpoint &bp, bool live)
{
	if (live)
	{
		// Enabled breakpoints are counted per address, so with two at one address the entry stays
		// until both are gone.
		++m_bp_addresses[bp.m_address];
		// The low 12 address bits choose one of 4096 bits: 0x1234 sets bit 52 of word 8. Addresses
		// 0x1000 apart share a bit, so a set bit means there may be a breakpoint and a clear one
		// that there is none.
		m_bp_filter[(bp.m_address >> 6) & 63] |= u64(1) << (bp.m_address & 63);
		++m_live_breakpoint_count;
		return;
	}
	auto const found = m_bp_addresses.find(bp.m_address);
	if ((found != m_bp_addresses.end()) && !--found->second)
	{
		m_bp_addresses.erase(found);
		// The bit cannot simply be cleared, because another address may share it;
		// breakpoint_update_flags builds the filter anew.
		m_bp_filter_stale = true;
	}
	--m_live_breakpoint_count;
}

// Has to be called after each change to the breakpoints or registerpoints; it brings the filter,
// the live flag and the hook flags in line with the new counts.
void device_debug::breakpoint_update_flags()
{
	// a bit left by an address gone costs a look-up there until it is rebuilt
	if (m_bp_filter_stale)
	{
		m_bp_filter.fill(0);
		for (auto const &[address, count] : m_bp_addresses)
			m_bp_filter[(address >> 6) & 63] |= u64(1) << (address & 63);
		m_bp_filter_stale = false;
	}
	m_live_registerpoints = m_live_registerpoint_count != 0;
	// One flag stands for both kinds, and breakpoint_check looks at both when it is set.
	if (m_live_breakpoint_count || m_live_registerpoints)
		m_flags |= DFLAG_LIVE_BP;
	else
		m_flags &= ~DFLAG_LIVE_BP;
	update_each_instruction();

	// The hook flags belong to the machine and describe the device running now, which may not be
	// the one whose breakpoint changed.
	if (m_cpu && m_cpu->live_cpu() && m_cpu->live_cpu()->debug())
		m_cpu->live_cpu()->debug()->compute_debug_flags();
}

bool device_debug::breakpoint_indexed(offs_t pc) const
{
	return m_bp_addresses.find(pc) != m_bp_addresses.end();
}

void device_debug::breakpoint_check(offs_t pc)
{
	// the filter and the address index spare the walk at every address
	// without a breakpoint
	if (breakpoint_address(pc))
	{
		for (breakpoint *bp = m_bplist.get(); bp; bp = bp->m_next.get())
		{
			if (bp->hit(pc))
			{
				// the action may clear the breakpoint: keep what the report needs
				int const index = bp->m_index;
				std::string const action = bp->m_action;
				bool const remote = bp->m_remote;
				// Execution stops before the action runs, so the action can resume it; stopping
				// afterwards would undo a "go" in the action.
				m_cpu->stop_execution();
				if (run_action(action, remote))
				{
					// The breakpoint is looked up again by its number, as the action may have
					// removed it. Null then means so, and the message says it.
					m_triggered_breakpoint = breakpoint_by_index(index);
					print(util::string_format("Stopped at breakpoint %X%s\n", index, m_triggered_breakpoint ? "" : CLEARED_BY_ACTION));
				}
				// One hit ends the walk, so of several breakpoints at one address the first hit
				// acts, and bp, which the action may have freed, is not used again.
				break;
			}
		}
	}

	// Registerpoints are tested even when a breakpoint was hit above, each time from the head of
	// the list, because an action may have changed it.
	for (registerpoint *rp = m_rplist.get(); rp; rp = rp->m_next.get())
	{
		if (rp->hit())
		{
			int const index = rp->m_index;
			std::string const action = rp->m_action;
			bool const remote = rp->m_remote;
			m_cpu->stop_execution();
			if (run_action(action, remote))
			{
				bool kept = false;
				for (const registerpoint *left = m_rplist.get(); left && !kept; left = left->m_next.get())
					kept = left->m_index == index;
				print(util::string_format("Stopped at registerpoint %X%s\n", index, kept ? "" : CLEARED_BY_ACTION));
			}
			break;
		}
	}
}

const device_debug::breakpoint *device_debug::breakpoint_by_index(int index) const
{
	for (const breakpoint *bp = m_bplist.get(); bp; bp = bp->m_next.get())
		if (bp->m_index == index)
			return bp;
	return nullptr;
}

int device_debug::registerpoint_set(const char *condition, const char *action)
{
	int const index = m_cpu->next_registerpoint_index();
	auto rp = std::make_unique<registerpoint>(m_symtable, index, condition, action);
	rp->m_remote = remote_line();
	rp->m_next = std::move(m_rplist);
	m_rplist = std::move(rp);
	// Counts the enabled registerpoints; when it is zero and no breakpoint is live, the hook skips
	// breakpoint_check.
	++m_live_registerpoint_count;
	breakpoint_update_flags();
	return index;
}

bool device_debug::registerpoint_clear(int index)
{
	for (std::unique_ptr<registerpoint> *link = &m_rplist; *link; link = &(*link)->m_next)
	{
		if ((*link)->m_index == index)
		{
			// A disabled registerpoint has already left the count.
			if ((*link)->m_enabled)
				--m_live_registerpoint_count;
			*link = std::move((*link)->m_next);
			breakpoint_update_flags();
			return true;
		}
	}
	return false;
}

void device_debug::registerpoint_clear_all()
{
	while (m_rplist)
		m_rplist = std::move(m_rplist->m_next);
	m_live_registerpoint_count = 0;
	breakpoint_update_flags();
}

bool device_debug::registerpoint_enable(int index, bool enable)
{
	for (registerpoint *rp = m_rplist.get(); rp; rp = rp->m_next.get())
	{
		if (rp->m_index == index)
		{
			if (rp->m_enabled && !enable)
				--m_live_registerpoint_count;
			else if (!rp->m_enabled && enable)
				++m_live_registerpoint_count;
			rp->m_enabled = enable;
			breakpoint_update_flags();
			return true;
		}
	}
	return false;
}

void device_debug::registerpoint_enable_all(bool enable)
{
	// Counted afresh, so it does not matter which ones were enabled before.
	m_live_registerpoint_count = 0;
	for (registerpoint *rp = m_rplist.get(); rp; rp = rp->m_next.get())
	{
		rp->m_enabled = enable;
		m_live_registerpoint_count += enable ? 1 : 0;
	}
	breakpoint_update_flags();
}


//**************************************************************************
//  WATCHPOINTS
//**************************************************************************

device_debug::watchpoint::watchpoint(device_debug *debugInterface, symbol_table &symbols, int index, address_space &space, read_or_write type, offs_t address, offs_t length, const char *condition, const char *action)
	: m_debugInterface(debugInterface)
	, m_space(space)
	, m_index(index)
	, m_type(type)
	, m_address(address & space.addrmask())
	, m_length(length)
	, m_condition(symbols, condition ? condition : "1")
	, m_action(action ? action : "")
{
	int const shift = space.addr_shift();
	int const width = space.data_width();
	// Bits held by one address: 8 with no shift, 16 with a shift of -1, 1 with a shift of 3. units
	// is how many addresses one data word covers: a 32-bit word with a shift of -1 covers 2.
	u32 const unit_bits = (shift <= 0) ? (8u << -shift) : (8u >> shift);
	offs_t const units = (shift > 0) ? ((width / 8) << shift) : ((width / 8) >> -shift);
	offs_t const submask = units - 1;
	// Shifting a 64-bit value by 64 is undefined, so a mask of all bits is given directly.
	auto bits = [] (u64 n) { return (n >= 64) ? ~u64(0) : ((u64(1) << n) - 1); };

	offs_t const start = m_address;
	offs_t end = (start + length - 1) & space.addrmask();
	// A range that runs past the top of the space ends at the top instead of wrapping round to 0.
	if (end < start)
		end = space.addrmask();
	offs_t rstart = start & ~submask;
	offs_t const rend = end | submask;
	u64 const full = bits(width);
	bool const little = space.endianness() == ENDIANNESS_LITTLE;

	// Taps cover whole data words, so the masks tell which part of the first and of the last word
	// is watched. With little-endian 32-bit data, 0x102 to 0x105 gives 0xFFFF0000 for the word at
	// 0x100 and 0x0000FFFF for the one at 0x104.
	u64 smask = full;
	u64 emask = full;
	if (start != rstart)
		smask = little ? (full & ~bits(u64(start - rstart) * unit_bits)) : (full & bits(u64(rstart + submask + 1 - start) * unit_bits));
	if (end != rend)
		emask = little ? (full & bits(u64(submask + 1 + end - rend) * unit_bits)) : (full & ~bits(u64(rend - end) * unit_bits));

	// One range is enough when both ends fall on word borders or lie in the same word. For 0x101
	// to 0x102 the masks 0xFFFFFF00 and 0x00FFFFFF combine to 0x00FFFF00.
	if ((smask == emask) || (rend == (rstart | submask)))
	{
		m_start_address[0] = rstart;
		m_end_address[0] = rend;
		m_masks[0] = smask & emask;
	}
	else
	{
		int slot = 0;
		// Otherwise the range is cut into a partial first word, the whole words between and a
		// partial last word, three pieces at most, which install_width walks. Once the first word
		// is stored, rstart moves past it.
		if (smask != full)
		{
			m_start_address[slot] = rstart;
			m_end_address[slot] = rstart | submask;
			m_masks[slot++] = smask;
			rstart += units;
		}
		if (emask == full)
		{
			m_start_address[slot] = rstart;
			m_end_address[slot] = rend;
			m_masks[slot++] = emask;
		}
		else
		{
			// Two partial words side by side have no whole words between them, and that piece is
			// left out.
			if (rstart < rend - submask)
			{
				m_start_address[slot] = rstart;
				m_end_address[slot] = rend - submask - 1;
				m_masks[slot++] = full;
			}
			m_start_address[slot] = rend - submask;
			m_end_address[slot] = rend;
			m_masks[slot++] = emask;
		}
	}

	install(read_or_write::READWRITE);
	// When the machine maps something new over the range, the taps are put back. The notifier
	// holds this object, so the destructor has to remove it.
	m_notifier = m_space.add_change_notifier([this] (read_or_write mode)
	{
		if (m_enabled && !own_tap_change::active())
			install(mode);
	});
}

device_debug::watchpoint::~watchpoint()
{
	// The notifier goes first, so that the removal of the taps below does not call back into an
	// object being destroyed.
	m_space.remove_change_notifier(m_notifier);
	own_tap_change const own;
	if (m_phr)
		m_phr->remove();
	if (m_phw)
		m_phw->remove();
}

// Disabling takes the taps out altogether, so accesses no longer pass through a disabled
// watchpoint. A call that changes nothing returns early.
void device_debug::watchpoint::setEnabled(bool value)
{
	if (m_enabled == value)
		return;
	m_enabled = value;
	if (value)
	{
		install(read_or_write::READWRITE);
	}
	else
	{
		m_installing = true;
		own_tap_change const own;
		if (m_phr)
			m_phr->remove();
		if (m_phw)
			m_phw->remove();
		m_installing = false;
	}
}

template <typename T>
void device_debug::watchpoint::install_width(read_or_write mode)
{
	std::string const name = util::string_format("wp@%x", m_address);
	bool const reading = (u32(mode) & u32(read_or_write::READ)) != 0;
	bool const writing = (u32(mode) & u32(read_or_write::WRITE)) != 0;
	if (sizeof(T) == 1)
	{
		if (reading)
			m_phr = m_space.install_read_tap(m_start_address[0], m_end_address[0], 0, name,
					memory_tap_function<T>([this] (offs_t offset, T &data, T mem_mask) { triggered(read_or_write::READ, offset, data, mem_mask); }), m_phr);
		if (writing)
			m_phw = m_space.install_write_tap(m_start_address[0], m_end_address[0], 0, name,
					memory_tap_function<T>([this] (offs_t offset, T &data, T mem_mask) { triggered(read_or_write::WRITE, offset, data, mem_mask); }), m_phw);
		return;
	}
	for (int i = 0; i < 3; ++i)
	{
		// Pieces the constructor did not need have an empty mask.
		if (!m_masks[i])
			continue;
		T const lanes = T(m_masks[i]);
		// Each installation is handed the handle of the one before, so one handle stands for all
		// the pieces and one remove takes them out together.
		if (reading)
			m_phr = m_space.install_read_tap(m_start_address[i], m_end_address[i], 0, name,
					memory_tap_function<T>([this, lanes] (offs_t offset, T &data, T mem_mask)
					{
						// The tap fires for each access to the word. A byte access with mask
						// 0x000000FF is passed over when 0xFFFF0000 is watched.
						if (mem_mask & lanes)
							triggered(read_or_write::READ, offset, data, mem_mask);
					}), m_phr);
		if (writing)
			m_phw = m_space.install_write_tap(m_start_address[i], m_end_address[i], 0, name,
					memory_tap_function<T>([this, lanes] (offs_t offset, T &data, T mem_mask)
					{
						if (mem_mask & lanes)
							triggered(read_or_write::WRITE, offset, data, mem_mask);
					}), m_phw);
	}
}

void device_debug::watchpoint::install(read_or_write mode)
{
	// Installing changes the space, whose notifier may call here again; the flag ends that at
	// once.
	if (m_installing)
		return;
	m_installing = true;
	own_tap_change const own;
	// The old taps of this direction have to go before new ones are put in, or one access could
	// trigger the watchpoint twice.
	if ((u32(mode) & u32(read_or_write::READ)) && m_phr)
		m_phr->remove();
	if ((u32(mode) & u32(read_or_write::WRITE)) && m_phw)
		m_phw->remove();

	// Just the directions the watchpoint asks for are installed: a write change on a read
	// watchpoint leaves nothing to do.
	read_or_write const todo = read_or_write(u32(mode) & u32(m_type));
	switch (m_space.data_width())
	{
	case 8: install_width<u8>(todo); break;
	case 16: install_width<u16>(todo); break;
	case 32: install_width<u32>(todo); break;
	case 64: install_width<u64>(todo); break;
	default: break;
	}
	m_installing = false;
}

void device_debug::watchpoint::triggered(read_or_write type, offs_t address, u64 data, u64 mem_mask)
{
	running_machine &machine = m_space.machine();
	debugger_cpu &cpu = machine.debugger()->cpu();
	// a pass that ends for a load runs on unwatched, as it does unhooked
	if (cpu.within_instruction_hook() || machine.side_effects_disabled() || machine.save_or_load_pending())
		return;

	// the access in address units: its first unit and how many it covers
	int const shift = m_space.addr_shift();
	int const width = m_space.data_width();
	u32 const unit_bits = (shift <= 0) ? (8u << -shift) : (8u >> shift);
	// An access that brings no mask is taken as one to the lowest byte, which also lets the loop
	// below end.
	if (!mem_mask)
		mem_mask = 0xff;
	offs_t size = 1;
	offs_t offset = 0;
	// Finds the accessed part of the word. With 32-bit data and mask 0xFFFF0000, data 0x12340000
	// is shifted down to 0x1234, at offset 2 with size 2. A 64-bit unit is left out, because its
	// mask could not be built by shifting.
	if (unit_bits < 64)
	{
		u64 const unit_mask = (u64(1) << unit_bits) - 1;
		while (!(mem_mask & unit_mask))
		{
			mem_mask >>= unit_bits;
			data >>= unit_bits;
			++offset;
		}
		size = 0;
		for (u64 mask = mem_mask; mask; mask >>= unit_bits)
			++size;
		if (size * unit_bits < 64)
			data &= (u64(1) << (size * unit_bits)) - 1;
	}
	offs_t const units = offs_t(width) / unit_bits;
	// The same access at word address 0x100 starts at 0x102 in a little-endian space, and at 0x100
	// + 4 - 2 - 2 = 0x100 in a big-endian one, where the high half comes first.
	if (m_space.endianness() == ENDIANNESS_LITTLE)
		address += offset;
	else
		address += units - size - offset;

	// Both have to be set before the condition runs, since "wpaddr" and "wpdata" read them.
	cpu.set_watchpoint_data(data);
	cpu.set_watchpoint_address(address);
	// Keeps the accesses of the condition and of the action from setting off watchpoints in turn.
	// Each way out of the method below has to clear it again.
	cpu.set_within_instruction_hook(true);

	if (!m_condition.is_empty())
	{
		try
		{
			if (!m_condition.execute_tokens())
			{
				cpu.set_within_instruction_hook(false);
				return;
			}
		}
		catch (const expression_error &)
		{
			// A condition that cannot be evaluated counts as false, as with breakpoints.
			cpu.set_within_instruction_hook(false);
			return;
		}
	}

	// the action may clear this watchpoint: keep what the report needs
	device_t &device = m_space.device();
	int const index = m_index;
	std::string const action = m_action;
	bool const remote = m_remote;
	device_debug *const owner = m_debugInterface;
	cpu.stop_execution();
	if (!action.empty())
		machine.debugger()->console().execute_command(action, false, remote);

	// If the action cleared the watchpoint, this object is gone. The report therefore uses local
	// copies and the owning device state, and no members.
	if (cpu.execution_stopped())
	{
		device_state_interface *const state = device.interfaces().state();
		offs_t const pc = state ? offs_t(state->state_int(STATE_GENERIC_PCBASE)) : 0;
		// The data is printed with one digit for each four bits accessed, so a two-byte access
		// shows four digits.
		std::string const text = (type == read_or_write::READ)
				? util::string_format("Stopped at watchpoint %X reading %0*X from %08X (PC=%X)", index, int(size * unit_bits / 4), data, address, pc)
				: util::string_format("Stopped at watchpoint %X writing %0*X to %08X (PC=%X)", index, int(size * unit_bits / 4), data, address, pc);
		owner->m_triggered_watchpoint = owner->watchpoint_by_index(index);
		machine.debugger()->console().printf("%s%s\n", text, owner->m_triggered_watchpoint ? "" : CLEARED_BY_ACTION);
		// The access happened in the middle of an instruction. The new flags bring the hook in
		// before the next one, and that is where the machine really waits.
		owner->compute_debug_flags();
	}
	cpu.set_within_instruction_hook(false);
}

const device_debug::watchpoint *device_debug::watchpoint_by_index(int index) const
{
	for (const auto &list : m_wplist)
		for (const auto &wp : list)
			if (wp->m_index == index)
				return wp.get();
	return nullptr;
}

int device_debug::watchpoint_set(address_space &space, read_or_write type, offs_t address, offs_t length, const char *condition, const char *action)
{
	// There is one list for each space number, and the outer vector grows when a space gets its
	// first watchpoint.
	if (space.spacenum() >= int(m_wplist.size()))
		m_wplist.resize(space.spacenum() + 1);
	int const wpnum = m_cpu->next_watchpoint_index();
	auto wp = std::make_unique<watchpoint>(this, m_symtable, wpnum, space, type, address, length, condition, action);
	wp->m_remote = remote_line();
	m_wplist[space.spacenum()].push_back(std::move(wp));
	return wpnum;
}

bool device_debug::watchpoint_clear(int index)
{
	for (auto &list : m_wplist)
	{
		for (auto it = list.begin(); it != list.end(); ++it)
		{
			if ((*it)->m_index == index)
			{
				// Erasing the entry destroys the watchpoint, so the pointer to the last one hit is
				// dropped first. The destructor takes out its taps.
				if (m_triggered_watchpoint == it->get())
					m_triggered_watchpoint = nullptr;
				list.erase(it);
				return true;
			}
		}
	}
	return false;
}

void device_debug::watchpoint_clear_all()
{
	m_triggered_watchpoint = nullptr;
	for (auto &list : m_wplist)
		list.clear();
}

bool device_debug::watchpoint_enable(int index, bool enable)
{
	for (auto &list : m_wplist)
	{
		for (auto &wp : list)
		{
			if (wp->m_index == index)
			{
				wp->setEnabled(enable);
				return true;
			}
		}
	}
	return false;
}

void device_debug::watchpoint_enable_all(bool enable)
{
	for (auto &list : m_wplist)
		for (auto &wp : list)
			wp->setEnabled(enable);
}


//**************************************************************************
//  THE STATE'S OWN TAPS
//**************************************************************************

void device_debug::reinstall(address_space &space, read_or_write mode)
{
	// installing a tap changes the space, which calls here again
	if (m_reinstalling)
		return;
	m_reinstalling = true;
	own_tap_change const own;
	int const id = space.spacenum();
	if (u32(mode) & u32(read_or_write::READ))
	{
		if (m_phr[id])
			m_phr[id]->remove();
		// The old tap is gone by now, so an empty hotspot list means that read tracking is off and
		// nothing replaces it.
		if (!m_hotspots.empty())
		{
			// The argument serves just to carry the data type: the tap's function has to match the
			// width of the space.
			auto install = [&] (auto type)
			{
				using T = decltype(type);
				m_phr[id] = space.install_read_tap(0, space.addrmask(), 0, "hotspot",
						memory_tap_function<T>([this, &space] (offs_t address, T &, T) { hotspot_check(space, address); }), m_phr[id]);
			};
			switch (space.data_width())
			{
			case 8: install(u8()); break;
			case 16: install(u16()); break;
			case 32: install(u32()); break;
			case 64: install(u64()); break;
			default: break;
			}
		}
	}
	if (u32(mode) & u32(read_or_write::WRITE))
	{
		if (m_phw[id])
			m_phw[id]->remove();
		// Writes follow the same pattern, with m_track_mem as the switch.
		if (m_track_mem)
		{
			auto install = [&] (auto type)
			{
				using T = decltype(type);
				m_phw[id] = space.install_write_tap(0, space.addrmask(), 0, "track_mem",
						memory_tap_function<T>([this, &space] (offs_t address, T &data, T) { write_tracking(space, address, data); }), m_phw[id]);
			};
			switch (space.data_width())
			{
			case 8: install(u8()); break;
			case 16: install(u16()); break;
			case 32: install(u32()); break;
			case 64: install(u64()); break;
			default: break;
			}
		}
	}
	m_reinstalling = false;
}

void device_debug::reinstall_all(read_or_write mode)
{
	if (!m_memory)
		return;
	for (int id = 0; id < m_memory->max_space_count(); ++id)
		if (m_memory->has_space(id))
			reinstall(m_memory->space(id), mode);
}


//**************************************************************************
//  TRACING
//**************************************************************************

void device_debug::trace(FILE *file, bool trace_over, bool detect_loops, bool logerror, const char *action, const std::string &name)
{
	// A trace ended by its own action is still inside update, so it is parked and the instruction
	// hook closes it once its line is written. If the same action then starts and ends another
	// trace, that one is not being updated and is closed right here.
	if (m_trace_updating && m_trace && !m_trace_ended)
		m_trace_ended = std::move(m_trace);
	if (m_trace)
		m_trace->finish();
	m_trace.reset();
	// A null file just ends the trace. A new tracer takes over the file and keeps the origin of
	// the line that started it.
	if (file)
		m_trace = std::make_unique<tracer>(*this, *file, trace_over, detect_loops, logerror, action, remote_line(), name);
	update_each_instruction();
}

void device_debug::trace_vprintf(const util::detail::format_argument_pack<std::ostream> &args)
{
	if (m_trace)
		m_trace->vprintf(args);
}

void device_debug::trace_flush()
{
	if (m_trace)
		m_trace->flush();
}

std::FILE *device_debug::trace_file() const
{
	return m_trace ? m_trace->file() : nullptr;
}

void device_debug::errorlog_write_line(const char *line)
{
	// The line is passed as an argument, so percent signs in logged text are not read as a format.
	if (m_trace && m_trace->logerror())
		trace_printf("%s", line);
}


//**************************************************************************
//  PC AND MEMORY TRACKING
//**************************************************************************

u32 device_debug::compute_opcode_crc32(offs_t address) const
{
	debug_disasm_buffer buffer(m_device);
	u32 const info = buffer.disassemble_info(address);
	std::vector<u8> opbuf;
	buffer.data_get(address, info & util::disasm_interface::RESULT_LENGTH_MASK, true, opbuf);
	return core_crc32(0, opbuf.data(), u32(opbuf.size()));
}

// Gives the CRC and disassembly flags of the code at this PC from a table of one entry per slot.
// The reference holds until the next lookup, which may refill the same slot.
device_debug::pc_crc_entry &device_debug::pc_crc(offs_t pc) const
{
	if (m_pc_crcs.empty())
	{
		m_pc_crcs.resize(PC_CRC_SLOTS);
		m_pc_buffer = std::make_unique<debug_disasm_buffer>(m_device);
	}
	// the buffer keeps what it read: the bytes must be memory's of now
	m_pc_buffer->discard_cache();
	pc_crc_entry &entry = m_pc_crcs[(u32(pc) * 0x9e3779b1U) >> 20];
	// An entry serves again just if memory still holds the bytes it was made from, so changed code
	// is noticed. A size of 0 marks an opcode too long to keep, which is worked out each time.
	if ((entry.address == pc) && entry.size)
	{
		m_pc_buffer->data_get(pc, entry.length, true, m_pc_bytes);
		if ((m_pc_bytes.size() == entry.size) && !std::memcmp(m_pc_bytes.data(), entry.bytes, entry.size))
			return entry;
	}

	// as compute_opcode_crc32 works it out
	u32 const info = m_pc_buffer->disassemble_info(pc);
	entry.address = pc;
	entry.info = info;
	entry.length = info & util::disasm_interface::RESULT_LENGTH_MASK;
	m_pc_buffer->data_get(pc, entry.length, true, m_pc_bytes);
	entry.crc = core_crc32(0, m_pc_bytes.data(), u32(m_pc_bytes.size()));
	// The slot now describes other code, which set_track_pc_visited has not recorded yet as far as
	// the table knows; recording it twice does no harm in a set.
	entry.recorded = false;
	entry.size = (m_pc_bytes.size() <= sizeof(entry.bytes)) ? u8(m_pc_bytes.size()) : 0;
	if (entry.size)
		std::memcpy(entry.bytes, m_pc_bytes.data(), entry.size);
	return entry;
}

bool device_debug::track_pc_visited(offs_t pc) const
{
	// the disassembly view asks for every line: nothing to work out while nothing is held
	if (m_track_pc_set.empty())
		return false;
	// The CRC is part of the key, so an address whose code has changed since the visit counts as
	// not visited.
	return m_track_pc_set.count(dasm_pc_tag{ pc, pc_crc(pc).crc }) != 0;
}

void device_debug::set_track_pc_visited(offs_t pc)
{
	pc_crc_entry &entry = pc_crc(pc);
	// Spares the set a lookup for code already recorded, the usual case in a loop.
	if (entry.recorded)
		return;
	m_track_pc_set.insert(dasm_pc_tag{ pc, entry.crc });
	entry.recorded = true;
}

void device_debug::clear_pc_tracking()
{
	m_track_pc_set.clear();
	// These marks have to go with the set, or code visited before would never be entered again.
	for (pc_crc_entry &entry : m_pc_crcs)
		entry.recorded = false;
}

offs_t device_debug::track_mem_pc_from_space_address_data(int space, offs_t address, u64 data) const
{
	// The PC given here does not matter: entries are matched by space, address and data, and the
	// PC is what the lookup is after. All ones means that no such write was recorded.
	auto const found = m_track_mem_set.find(dasm_memory_access{ space, address, data, 0 });
	return (found != m_track_mem_set.end()) ? found->m_pc : ~offs_t(0);
}

void device_debug::set_memory_tracking(bool value)
{
	m_track_mem = value;
	// The flag has to be set first, as reinstall reads it to decide between putting the write taps
	// in and just taking them out.
	reinstall_all(read_or_write::WRITE);
}

void device_debug::write_tracking(address_space &space, offs_t address, u64 data)
{
	// the debugger's own writes are not the program's
	if (m_device.machine().side_effects_disabled())
		return;
	offs_t const pc = m_state ? m_state->pcbase() : 0;
	auto const [entry, added] = m_track_mem_set.insert(dasm_memory_access{ space.spacenum(), address, data, pc });
	// When the same value was written to the same place before, the entry stays and takes the PC
	// of the latest write.
	if (!added)
		entry->m_pc = pc;
}


//**************************************************************************
//  COMMENTS
//**************************************************************************

void device_debug::comment_add(offs_t address, const char *comment, rgb_t color)
{
	// the CRCs come from the table the disassembly view's lines use as well
	dasm_comment entry{ address, pc_crc(address).crc, comment ? comment : "", color };
	// Inserting into a set does not replace an equal entry, and entries are equal by address and
	// CRC, so the old comment goes first to let the new text and color in.
	m_comment_set.erase(entry);
	m_comment_set.insert(std::move(entry));
	++m_comment_change;
}

bool device_debug::comment_remove(offs_t address)
{
	// Matched by address and the CRC of the code there now, so a comment made for other code at
	// this address is not removed.
	std::size_t const removed = m_comment_set.erase(dasm_comment{ address, pc_crc(address).crc, std::string(), rgb_t() });
	if (removed)
		++m_comment_change;
	return removed != 0;
}

const char *device_debug::comment_text(offs_t address) const
{
	if (m_comment_set.empty())
		return nullptr;
	// The pointer returned is into the stored comment and holds until that comment is replaced or
	// removed.
	auto const found = m_comment_set.find(dasm_comment{ address, pc_crc(address).crc, std::string(), rgb_t() });
	return (found != m_comment_set.end()) ? found->m_text.c_str() : nullptr;
}

bool device_debug::comment_export(util::xml::data_node &curnode)
{
	for (const dasm_comment &comment : m_comment_set)
	{
		// the file layer escapes the text as it writes it
		util::xml::data_node *const datanode = curnode.add_child("comment", comment.m_text.c_str());
		if (!datanode)
			return false;
		// Written as a signed number: address 0xFFFF0000 becomes -65536, which comment_address
		// turns back on loading.
		datanode->set_attribute_int("address", int(s32(comment.m_address)));
		datanode->set_attribute_int("color", int(s32(u32(comment.m_color))));
		datanode->set_attribute("crc", util::string_format("%08X", comment.m_crc).c_str());
	}
	return true;
}

// A comment at an address the device's code cannot have, or naming no code,
// is refused with its file and line, and the others are placed; false when one was
// refused.
bool device_debug::comment_import(const util::xml::data_node &cpunode, bool is_inline, const std::string &filename)
{
	device_memory_interface *memory;
	// The highest address the program space can have; without such a space any 32-bit address is
	// taken.
	u64 const top = (m_device.interface(memory) && memory->has_space(AS_PROGRAM)) ? u64(memory->space(AS_PROGRAM).logaddrmask()) : u64(std::numeric_limits<u32>::max());
	bool placed = true;
	util::problem_tally dropped;
	for (const util::xml::data_node *datanode = cpunode.get_child("comment"); datanode; datanode = datanode->get_next_sibling("comment"))
	{
		const char *const address_text = datanode->get_attribute_string("address", "0");
		offs_t address;
		if (!comment_address(address_text, address) || (address > top))
		{
			// The tally decides whether this problem is still printed; those it holds back are
			// summed up in one line after the loop.
			if (dropped.count())
				osd_printf_error("Comment at line %d of %s for CPU '%s': address \"%s\" is not one of its code (0 to %X)\n", datanode->get_line(), filename, m_device.tag(), address_text, top);
			placed = false;
			continue;
		}
		rgb_t const color = rgb_t(u32(datanode->get_attribute_int("color", 0)));
		// a comment that names no code cannot be placed: it is passed over
		const char *const crctext = datanode->get_attribute_string("crc", nullptr);
		u32 crc;
		if (!crctext || (std::sscanf(crctext, "%08X", &crc) != 1))
		{
			if (dropped.count())
				osd_printf_error("Comment at line %d of %s for CPU '%s': no checksum names the code it is on; it is passed over\n", datanode->get_line(), filename, m_device.tag());
			placed = false;
			continue;
		}
		const char *const text = datanode->get_value();
		// Merging leaves a comment this run already has at the same address and CRC as it is.
		// Without is_inline nothing is stored, and the comments are just listed on the console.
		if (is_inline)
			m_comment_set.insert(dasm_comment{ address, crc, text ? text : "", color });
		else
			m_device.machine().debugger()->console().printf(" %08X - %s\n", address, text ? text : "");
	}
	if (dropped.unsaid())
		osd_printf_error("%u more comments of %s for CPU '%s' passed over, not shown\n", dropped.unsaid(), filename, m_device.tag());
	return placed;
}


//**************************************************************************
//  THE COMMENT FILE
//**************************************************************************

bool debugger_cpu::comment_save()
{
	// a run that never stopped has not merged the file yet: keep its comments
	ensure_comments_loaded();

	util::xml::file::ptr const comment_doc = util::xml::file::create();
	if (!comment_doc)
		return false;
	util::xml::data_node *const root = comment_doc->add_child("vexocommentfile", nullptr);
	if (!root)
		return false;
	root->set_attribute_int("version", 1);
	util::xml::data_node *const systemnode = root->add_child("system", nullptr);
	if (!systemnode)
		return false;
	systemnode->set_attribute("name", m_machine.system().name);

	bool found_comments = false;
	bool changed = false;
	for (device_t &device : device_iterator(m_machine.root_device()))
	{
		device_debug *const debug = device.debug();
		if (!debug)
			continue;
		// A device may have no comments left and still have changed, when the last one was
		// deleted, so this is looked at before the device is passed over.
		if (debug->comment_change())
			changed = true;
		if (!debug->comment_count())
			continue;
		util::xml::data_node *const curnode = systemnode->add_child("cpu", nullptr);
		if (!curnode)
			return false;
		curnode->set_attribute("tag", device.tag());
		if (!debug->comment_export(*curnode))
			return false;
		found_comments = true;
	}

	// with none left the file is still written when this run read or changed
	// comments, or the deleted ones would come back next time
	if (!found_comments && !changed && !m_comment_file_merged)
		return false;

	// Set when loading met a file that could not be read and could not be put aside; writing now
	// would destroy what it holds.
	if (m_comment_file_left)
		return false;
	std::string const name = std::string(m_machine.system().name) + ".cmt";
	std::string error;
	if (replacing_file::write_with(m_machine.options().value(OPTION_COMMENT_DIRECTORY), OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS, name,
			[&comment_doc] (emu_file &file) { comment_doc->write(file); }, error))
		return true;
	osd_printf_error("Could not write comment file %s\n%s\n", name, error);
	return false;
}

bool debugger_cpu::comment_load(bool is_inline)
{
	emu_file file(m_machine.options().value(OPTION_COMMENT_DIRECTORY), OPEN_FLAG_READ);
	// Having no comment file is the ordinary case and is not reported.
	if (file.open(std::string(m_machine.system().name) + ".cmt") != osd_file::error::NONE)
		return false;
	// a folder opens, and reads as nothing: it is said as what it is, and kept
	if (std::string const kind = special_file_kind(file.fullpath()); !kind.empty())
	{
		osd_printf_error("Could not read comment file %s: not a regular file (%s); it is left as it is\n", file.fullpath(), kind);
		m_comment_file_left = true;
		return false;
	}

	util::xml::parse_error parseerr;
	util::xml::parse_options options;
	options.error = &parseerr;
	util::xml::file::ptr const comment_doc = util::xml::file::read(file, &options);
	if (!comment_doc)
		return comment_file_damaged(file, util::string_format("line %d: %s", parseerr.error_line, parseerr.error_message ? parseerr.error_message : "out of memory"));

	const util::xml::data_node *const root = comment_doc->get_child("vexocommentfile");
	if (!root)
		return comment_file_damaged(file, "its root element is not <vexocommentfile>");
	if (root->get_attribute_int("version", 0) != 1)
		return comment_file_damaged(file, util::string_format("version \"%s\", where 1 is read", root->get_attribute_string("version", "")));
	const util::xml::data_node *const systemnode = root->get_child("system");
	if (!systemnode)
		return comment_file_damaged(file, "it has no <system> element");
	// The file names the system its comments belong to, and one for another system is refused as a
	// whole, since its addresses would mean nothing here.
	if (std::strcmp(systemnode->get_attribute_string("name", ""), m_machine.system().name))
		return comment_file_damaged(file, util::string_format("it holds the comments of \"%s\"", systemnode->get_attribute_string("name", "")));

	bool refused = false;
	for (const util::xml::data_node *cpunode = systemnode->get_child("cpu"); cpunode; cpunode = cpunode->get_next_sibling("cpu"))
	{
		const char *const tag = cpunode->get_attribute_string("tag", "");
		device_t *const device = m_machine.root_device().subdevice(tag);
		// A device the file names but this machine lacks loses just its own comments; the loop
		// goes on with the others.
		if (!device || !device->debug())
		{
			osd_printf_error("Comment file %s: line %d: this system has no CPU '%s'; its comments are passed over\n", file.fullpath(), cpunode->get_line(), utf8_escaped(tag));
			refused = true;
			continue;
		}
		if (!is_inline)
			m_machine.debugger()->console().printf("@%s\n", tag);
		if (!device->debug()->comment_import(*cpunode, is_inline, file.fullpath()))
			refused = true;
	}
	// the refused comments stay in the file the exit does not write over
	if (refused && is_inline)
		return comment_file_damaged(file, "a comment could not be placed");
	return true;
}

// What does not load still holds the user's comments: the exit's save would
// write over it with only this run's.
bool debugger_cpu::comment_file_damaged(emu_file &file, const std::string &problem)
{
	// The path is taken and the file closed before it is put aside.
	std::string const path = file.fullpath();
	file.close();
	osd_printf_error("Comment file %s is damaged: %s\n", path, problem);
	std::string kept;
	if (replacing_file::keep_aside(path, kept))
	{
		osd_printf_error("Kept it as %s; a new %s.cmt is written at exit\n", kept, m_machine.system().name);
		return false;
	}
	// After a failure the string holds the reason, not the new name.
	osd_printf_error("Could not keep it aside (%s); it is left as it is and not written\n", kept);
	m_comment_file_left = true;
	return false;
}

// Two handles on one file write over each other's lines: the same file is
// known by its device and inode, whatever name reached it.
device_t *debugger_cpu::trace_writing_to(const std::string &path) const
{
	struct stat named;
	// A path that names no existing file cannot be one that a trace has open.
	if (::stat(path.c_str(), &named) != 0)
		return nullptr;
	for (device_t &device : device_iterator(m_machine.root_device()))
	{
		std::FILE *const file = device.debug() ? device.debug()->trace_file() : nullptr;
		struct stat open;
		if (file && (::fstat(::fileno(file), &open) == 0) && (open.st_dev == named.st_dev) && (open.st_ino == named.st_ino))
			return &device;
	}
	return nullptr;
}

void debugger_cpu::ensure_comments_loaded()
{
	if (m_comments_loaded)
		return;
	// Set before loading, so the file is read once even if the load fails. The result tells
	// comment_save whether the file was merged and must be written again even with no comment
	// left.
	m_comments_loaded = true;
	m_comment_file_merged = comment_load(true);
}
