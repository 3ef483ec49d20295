// The console's command set: the command table, the globals and functions
// it publishes as symbols, and the parameter validators every handler
// shares; and the disassembly buffer.
#include "debugcmd.h"

#include "debugcon.h"
#include "debugcpu.h"
#include "express.h"

#include "device.h"
#include "didisasm.h"
#include "dimemory.h"
#include "distate.h"
#include "machine.h"
#include "save.h"

#include "corestr.h"
#include "disasmintf.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace {

// one line of the command table: every name of it registers the same row
struct command_row
{
	const char *names[2];
	u32 flags;
	int ref;
	int minparams;
	int maxparams;
};

} // anonymous namespace

debugger_commands::debugger_commands(running_machine &machine, debugger_cpu &cpu, debugger_console &console)
	: m_machine(machine)
	, m_cpu(cpu)
	, m_console(console)
	, m_global_array(std::make_unique<global_entry []>(MAX_GLOBALS))
	, m_cheat()
{
	symbol_table &symtable = cpu.global_symtable();
	symtable.add("min", 2, 2, [this] (int params, const u64 *param) { return execute_min(params, param); });
	symtable.add("max", 2, 2, [this] (int params, const u64 *param) { return execute_max(params, param); });
	symtable.add("if", 3, 3, [this] (int params, const u64 *param) { return execute_if(params, param); });

	// the save-state items of the system's globals, each one value of one block
	for (int itemnum = 0; itemnum < int(MAX_GLOBALS); ++itemnum)
	{
		void *base;
		u32 valsize, valcount, blockcount, stride;
		const char *const name = machine.save().indexed_item(itemnum, base, valsize, valcount, blockcount, stride);
		if (!name)
			break;
		if ((valcount != 1) || (blockcount != 1) || !std::strstr(name, "/globals/"))
			continue;
		const char *const last = std::strrchr(name, '/') + 1;
		// the name would not fit the symbol's name
		if (std::strlen(last) > 98)
			continue;
		char symname[100];
		std::snprintf(symname, sizeof(symname), ".%s", last);
		global_entry *const entry = &m_global_array[itemnum];
		entry->base = base;
		entry->size = valsize;
		symtable.add(symname,
				[this, entry] () { return global_get(entry); },
				[this, entry] (u64 value) { global_set(entry, value); },
				std::string());
	}

	struct handler_row
	{
		command_row row;
		handler execute;
	};
	static const handler_row s_table[] = {
		{ { { "help" }, 0, 0, 0, 1 }, &debugger_commands::execute_help },
		{ { { "print" }, 0, 0, 1, 128 }, &debugger_commands::execute_print },
		{ { { "printf" }, 0, 0, 1, 128 }, &debugger_commands::execute_printf },
		{ { { "logerror" }, 0, 0, 1, 128 }, &debugger_commands::execute_logerror },
		{ { { "tracelog" }, 0, 0, 1, 128 }, &debugger_commands::execute_tracelog },
		{ { { "tracesym" }, 0, 0, 1, 128 }, &debugger_commands::execute_tracesym },
		{ { { "quit", "exit" }, 0, 0, 0, 0 }, &debugger_commands::execute_quit },
		{ { { "do" }, 0, 0, 1, 1 }, &debugger_commands::execute_do },
		{ { { "step", "s" }, 0, 0, 0, 1 }, &debugger_commands::execute_step },
		{ { { "over", "o" }, 0, 0, 0, 1 }, &debugger_commands::execute_over },
		{ { { "out" }, 0, 0, 0, 0 }, &debugger_commands::execute_out },
		{ { { "go", "g" }, 0, 0, 0, 1 }, &debugger_commands::execute_go },
		{ { { "gvblank", "gv" }, 0, 0, 0, 0 }, &debugger_commands::execute_go_vblank },
		{ { { "gint", "gi" }, 0, 0, 0, 1 }, &debugger_commands::execute_go_interrupt },
		{ { { "gex", "ge" }, 0, 0, 0, 1 }, &debugger_commands::execute_go_exception },
		{ { { "gtime", "gt" }, 0, 0, 0, 1 }, &debugger_commands::execute_go_time },
		{ { { "gp" }, 0, 0, 0, 1 }, &debugger_commands::execute_go_privilege },
		{ { { "next", "n" }, 0, 0, 0, 0 }, &debugger_commands::execute_next },
		{ { { "focus" }, 0, 0, 1, 1 }, &debugger_commands::execute_focus },
		{ { { "ignore" }, 0, 0, 0, 128 }, &debugger_commands::execute_ignore },
		{ { { "observe" }, 0, 0, 0, 128 }, &debugger_commands::execute_observe },
		{ { { "suspend" }, 0, 0, 0, 128 }, &debugger_commands::execute_suspend },
		{ { { "resume" }, 0, 0, 0, 128 }, &debugger_commands::execute_resume },
		{ { { "cpulist" }, 0, 0, 0, 0 }, &debugger_commands::execute_cpulist },
		{ { { "comadd", "//" }, 0, 0, 1, 2 }, &debugger_commands::execute_comment_add },
		{ { { "comdelete" }, 0, 0, 1, 1 }, &debugger_commands::execute_comment_del },
		{ { { "comsave" }, 0, 0, 0, 0 }, &debugger_commands::execute_comment_save },
		{ { { "comlist" }, 0, 0, 0, 0 }, &debugger_commands::execute_comment_list },
		{ { { "commit", "/*" }, 0, 0, 1, 2 }, &debugger_commands::execute_comment_commit },
		{ { { "bpset", "bp" }, 0, 0, 1, 3 }, &debugger_commands::execute_bpset },
		{ { { "bpclear" }, 0, 0, 0, 1 }, &debugger_commands::execute_bpclear },
		{ { { "bpdisable" }, 0, 0, 0, 1 }, &debugger_commands::execute_bpdisenable },
		{ { { "bpenable" }, 0, 1, 0, 1 }, &debugger_commands::execute_bpdisenable },
		{ { { "bplist" }, 0, 0, 0, 0 }, &debugger_commands::execute_bplist },
		{ { { "wpset", "wp" }, 0, 0, 3, 5 }, &debugger_commands::execute_wpset },
		{ { { "wpdset", "wpd" }, 0, 1, 3, 5 }, &debugger_commands::execute_wpset },
		{ { { "wpiset", "wpi" }, 0, 2, 3, 5 }, &debugger_commands::execute_wpset },
		{ { { "wposet", "wpo" }, 0, 3, 3, 5 }, &debugger_commands::execute_wpset },
		{ { { "wpclear" }, 0, 0, 0, 1 }, &debugger_commands::execute_wpclear },
		{ { { "wpdisable" }, 0, 0, 0, 1 }, &debugger_commands::execute_wpdisenable },
		{ { { "wpenable" }, 0, 1, 0, 1 }, &debugger_commands::execute_wpdisenable },
		{ { { "wplist" }, 0, 0, 0, 0 }, &debugger_commands::execute_wplist },
		{ { { "rpset", "rp" }, 0, 0, 1, 2 }, &debugger_commands::execute_rpset },
		{ { { "rpclear" }, 0, 0, 0, 1 }, &debugger_commands::execute_rpclear },
		{ { { "rpdisable" }, 0, 0, 0, 1 }, &debugger_commands::execute_rpdisenable },
		{ { { "rpenable" }, 0, 1, 0, 1 }, &debugger_commands::execute_rpdisenable },
		{ { { "rplist" }, 0, 0, 0, 0 }, &debugger_commands::execute_rplist },
		{ { { "hotspot" }, 0, 0, 0, 3 }, &debugger_commands::execute_hotspot },
		{ { { "statesave", "ss" }, 0, 0, 1, 1 }, &debugger_commands::execute_statesave },
		{ { { "stateload", "sl" }, 0, 0, 1, 1 }, &debugger_commands::execute_stateload },
		{ { { "rewind", "rw" }, 0, 0, 0, 0 }, &debugger_commands::execute_rewind },
		{ { { "save" }, 0, 0, 3, 4 }, &debugger_commands::execute_save },
		{ { { "saved" }, 0, 1, 3, 4 }, &debugger_commands::execute_save },
		{ { { "savei" }, 0, 2, 3, 4 }, &debugger_commands::execute_save },
		{ { { "saveo" }, 0, 3, 3, 4 }, &debugger_commands::execute_save },
		{ { { "load" }, 0, 0, 2, 4 }, &debugger_commands::execute_load },
		{ { { "loadd" }, 0, 1, 2, 4 }, &debugger_commands::execute_load },
		{ { { "loadi" }, 0, 2, 2, 4 }, &debugger_commands::execute_load },
		{ { { "loado" }, 0, 3, 2, 4 }, &debugger_commands::execute_load },
		{ { { "dump" }, 0, 0, 3, 7 }, &debugger_commands::execute_dump },
		{ { { "dumpd" }, 0, 1, 3, 7 }, &debugger_commands::execute_dump },
		{ { { "dumpi" }, 0, 2, 3, 7 }, &debugger_commands::execute_dump },
		{ { { "dumpo" }, 0, 3, 3, 7 }, &debugger_commands::execute_dump },
		{ { { "cheatinit", "ci" }, 0, 0, 0, 4 }, &debugger_commands::execute_cheatinit },
		{ { { "cheatrange", "cr" }, 0, 1, 2, 2 }, &debugger_commands::execute_cheatinit },
		{ { { "cheatnext", "cn" }, 0, 0, 1, 2 }, &debugger_commands::execute_cheatnext },
		{ { { "cheatnextf", "cnf" }, 0, 1, 1, 2 }, &debugger_commands::execute_cheatnext },
		{ { { "cheatlist", "cl" }, 0, 0, 0, 1 }, &debugger_commands::execute_cheatlist },
		{ { { "cheatundo", "cu" }, 0, 0, 0, 0 }, &debugger_commands::execute_cheatundo },
		{ { { "f", "find" }, CMD_KEEP_QUOTES, 0, 3, 128 }, &debugger_commands::execute_find },
		{ { { "fd", "findd" }, CMD_KEEP_QUOTES, 1, 3, 128 }, &debugger_commands::execute_find },
		{ { { "fi", "findi" }, CMD_KEEP_QUOTES, 2, 3, 128 }, &debugger_commands::execute_find },
		{ { { "fo", "findo" }, CMD_KEEP_QUOTES, 3, 3, 128 }, &debugger_commands::execute_find },
		{ { { "dasm" }, 0, 0, 3, 5 }, &debugger_commands::execute_dasm },
		{ { { "trace" }, 0, 0, 1, 4 }, &debugger_commands::execute_trace },
		{ { { "traceover" }, 0, 0, 1, 4 }, &debugger_commands::execute_traceover },
		{ { { "traceflush" }, 0, 0, 0, 0 }, &debugger_commands::execute_traceflush },
		{ { { "history" }, 0, 0, 0, 2 }, &debugger_commands::execute_history },
		{ { { "trackpc" }, 0, 0, 0, 3 }, &debugger_commands::execute_trackpc },
		{ { { "trackmem" }, 0, 0, 0, 3 }, &debugger_commands::execute_trackmem },
		{ { { "pcatmemp" }, 0, 0, 1, 2 }, &debugger_commands::execute_pcatmem },
		{ { { "pcatmemd" }, 0, 1, 1, 2 }, &debugger_commands::execute_pcatmem },
		{ { { "pcatmemi" }, 0, 2, 1, 2 }, &debugger_commands::execute_pcatmem },
		{ { { "pcatmemo" }, 0, 3, 1, 2 }, &debugger_commands::execute_pcatmem },
		{ { { "snap" }, 0, 0, 0, 2 }, &debugger_commands::execute_snap },
		{ { { "source" }, 0, 0, 1, 1 }, &debugger_commands::execute_source },
		{ { { "map" }, 0, 0, 1, 1 }, &debugger_commands::execute_map },
		{ { { "mapd" }, 0, 1, 1, 1 }, &debugger_commands::execute_map },
		{ { { "mapi" }, 0, 2, 1, 1 }, &debugger_commands::execute_map },
		{ { { "mapo" }, 0, 3, 1, 1 }, &debugger_commands::execute_map },
		{ { { "memdump" }, 0, 0, 0, 1 }, &debugger_commands::execute_memdump },
		{ { { "symlist" }, 0, 0, 0, 1 }, &debugger_commands::execute_symlist },
		{ { { "softreset" }, 0, 0, 0, 1 }, &debugger_commands::execute_softreset },
		{ { { "hardreset" }, 0, 0, 0, 1 }, &debugger_commands::execute_hardreset },
		{ { { "images" }, 0, 0, 0, 0 }, &debugger_commands::execute_images },
		{ { { "mount" }, 0, 0, 2, 2 }, &debugger_commands::execute_mount },
		{ { { "unmount" }, 0, 0, 1, 1 }, &debugger_commands::execute_unmount },
		{ { { "input" }, 0, 0, 1, 1 }, &debugger_commands::execute_input },
		{ { { "dumpkbd" }, 0, 0, 0, 1 }, &debugger_commands::execute_dumpkbd },
	};
	for (const handler_row &entry : s_table)
	{
		for (const char *name : entry.row.names)
		{
			if (!name)
				continue;
			handler const execute = entry.execute;
			console.register_command(name, entry.row.flags, entry.row.ref, entry.row.minparams, entry.row.maxparams,
					[this, execute] (int ref, const std::vector<std::string> &params) { (this->*execute)(ref, params); });
		}
	}

	// no cheat search yet
	m_cheat.cpu_selector[0] = m_cheat.cpu_selector[1] = 0;
}

debugger_commands::~debugger_commands() = default;


//**************************************************************************
//  GLOBALS AND FUNCTIONS
//**************************************************************************

u64 debugger_commands::global_get(global_entry *global)
{
	switch (global->size)
	{
	case 1: { u8 value; std::memcpy(&value, global->base, 1); return value; }
	case 2: { u16 value; std::memcpy(&value, global->base, 2); return value; }
	case 4: { u32 value; std::memcpy(&value, global->base, 4); return value; }
	case 8: { u64 value; std::memcpy(&value, global->base, 8); return value; }
	default: return ~u64(0);
	}
}

void debugger_commands::global_set(global_entry *global, u64 value)
{
	switch (global->size)
	{
	case 1: { u8 const narrow = u8(value); std::memcpy(global->base, &narrow, 1); break; }
	case 2: { u16 const narrow = u16(value); std::memcpy(global->base, &narrow, 2); break; }
	case 4: { u32 const narrow = u32(value); std::memcpy(global->base, &narrow, 4); break; }
	case 8: std::memcpy(global->base, &value, 8); break;
	default: break;
	}
}

u64 debugger_commands::execute_min(int, const u64 *param)
{
	return std::min(param[0], param[1]);
}

u64 debugger_commands::execute_max(int, const u64 *param)
{
	return std::max(param[0], param[1]);
}

u64 debugger_commands::execute_if(int, const u64 *param)
{
	return param[0] ? param[1] : param[2];
}


//**************************************************************************
//  PARAMETER VALIDATION
//**************************************************************************

// the text, a caret under the offending character, and the reason after it
void debugger_commands::print_expression_error(const std::string &param, int offset, const char *reason)
{
	m_console.printf("Error in expression: %s\n", param);
	m_console.printf("                     %*s^", offset, "");
	m_console.printf("%s\n", reason);
}

bool debugger_commands::validate_boolean_parameter(const std::string &param, bool &result)
{
	if (param.empty())
		return true;
	if (!core_stricmp(param.c_str(), "true") || (param == "1"))
	{
		result = true;
		return true;
	}
	if (!core_stricmp(param.c_str(), "false") || (param == "0"))
	{
		result = false;
		return true;
	}
	m_console.printf("Invalid boolean '%s'\n", param);
	return false;
}

bool debugger_commands::validate_number_parameter(const std::string &param, u64 &result)
{
	try
	{
		parsed_expression expression(m_cpu.visible_symtable(), param.c_str(), 16);
		result = expression.execute_tokens();
		return true;
	}
	catch (const expression_error &err)
	{
		print_expression_error(param, err.offset(), err.code_string());
		return false;
	}
}

bool debugger_commands::validate_cpu_parameter(const char *param, device_t *&result)
{
	if (!param)
	{
		result = m_cpu.visible_cpu();
		if (!result)
		{
			m_console.printf("No valid CPU is currently selected\n");
			return false;
		}
		return true;
	}

	result = m_machine.root_device().subdevice(param);
	if (result)
		return true;

	u64 cpunum;
	try
	{
		parsed_expression expression(m_cpu.visible_symtable(), param, 16);
		cpunum = expression.execute_tokens();
	}
	catch (const expression_error &)
	{
		m_console.printf("Unable to find CPU '%s'\n", param);
		return false;
	}

	// the devices that show a current PC, in tree order
	u64 index = 0;
	for (device_t &device : device_iterator(m_machine.root_device(), 255))
	{
		device_state_interface *state;
		if (!device.interface(state) || !state->state_find_entry(STATE_GENERIC_PCBASE))
			continue;
		if (index++ == cpunum)
		{
			result = &device;
			return true;
		}
	}
	m_console.printf("Invalid CPU index %d\n", int(u32(cpunum)));
	return false;
}

bool debugger_commands::validate_cpu_space_parameter(const char *param, int spacenum, address_space *&result)
{
	device_t *device;
	if (!validate_cpu_parameter(param, device))
		return false;
	device_memory_interface *memory;
	if ((spacenum >= 0) && device->interface(memory) && (spacenum < memory->max_space_count()) && memory->has_space(spacenum))
	{
		result = &memory->space(spacenum);
		return true;
	}
	m_console.printf("No matching memory space found for CPU '%s'\n", device->tag());
	return false;
}

bool debugger_commands::debug_command_parameter_expression(const std::string &param, parsed_expression &result)
{
	try
	{
		result.parse(param.c_str());
		return true;
	}
	catch (const expression_error &err)
	{
		print_expression_error(param, err.offset(), err.code_string());
		return false;
	}
}

bool debugger_commands::debug_command_parameter_command(const char *param)
{
	if (!param)
		return true;
	u32 const err = m_console.validate_command(param);
	if (err == 0)
		return true;
	m_console.printf("Error in command: %s\n", param);
	m_console.printf("                  %*s^", int(cmderr_position(err)), "");
	m_console.printf("%s\n", debugger_console::cmderr_to_string(err));
	return false;
}


//**************************************************************************
//  CONSOLE OUTPUT, HELP, SCRIPTS, SYMBOLS, INPUT AND IMAGES
//**************************************************************************

void debugger_commands::execute_help(int, const std::vector<std::string> &) { }
void debugger_commands::execute_print(int, const std::vector<std::string> &) { }
void debugger_commands::execute_printf(int, const std::vector<std::string> &) { }
void debugger_commands::execute_logerror(int, const std::vector<std::string> &) { }
void debugger_commands::execute_quit(int, const std::vector<std::string> &) { }
void debugger_commands::execute_do(int, const std::vector<std::string> &) { }
void debugger_commands::execute_source(int, const std::vector<std::string> &) { }
void debugger_commands::execute_symlist(int, const std::vector<std::string> &) { }
void debugger_commands::execute_images(int, const std::vector<std::string> &) { }
void debugger_commands::execute_mount(int, const std::vector<std::string> &) { }
void debugger_commands::execute_unmount(int, const std::vector<std::string> &) { }
void debugger_commands::execute_input(int, const std::vector<std::string> &) { }
void debugger_commands::execute_dumpkbd(int, const std::vector<std::string> &) { }

bool debugger_commands::mini_printf(char *buffer, const char *, int, u64 *)
{
	*buffer = 0;
	return true;
}

