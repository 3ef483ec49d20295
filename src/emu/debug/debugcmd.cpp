// The console's command set: the command table, the globals and functions
// it publishes as symbols, and the parameter validators every handler
// shares; and the disassembly buffer.
#include "debugcmd.h"

#include "debugcon.h"
#include "debugcpu.h"
#include "debughlp.h"
#include "express.h"

#include "device/device.h"
#include "device/diimage.h"
#include "device/didisasm.h"
#include "device/diexec.h"
#include "device/dimemory.h"
#include "device/distate.h"
#include "input/ioport.h"
#include "machine/machine.h"
#include "machine/replacefile.h"
#include "input/natkeyboard.h"
#include "machine/save.h"

#include "osdcore.h"
#include "osdfile.h"

#include "corestr.h"
#include "disasmintf.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>

namespace {

// one line of the command table: every name of it registers the same row
struct command_row
{
	// A row with one name leaves the second pointer null through aggregate initialization; the
	// registration loop skips it.
	const char *names[2];
	u32 flags;
	// Handed back to the handler on each call, so one handler can serve several commands:
	// bpdisable passes 0 and bpenable passes 1 to execute_bpdisenable.
	int ref;
	// Handlers such as execute_source read params[0] without looking at the size, so the minimum
	// has to cover every parameter its handler reads unchecked.
	int minparams;
	// For print and the printf family this must stay within MAX_VALUES, since they store one value
	// per parameter in a fixed array.
	int maxparams;
};

} // anonymous namespace

// The callbacks registered here capture this, so the object must stay alive and in place for as
// long as the symbol table or the console can call them.
debugger_commands::debugger_commands(running_machine &machine, debugger_cpu &cpu, debugger_console &console)
	: m_machine(machine)
	, m_cpu(cpu)
	, m_console(console)
	, m_global_array(std::make_unique<global_entry []>(MAX_GLOBALS))
	, m_cheat()
{
	symbol_table &symtable = cpu.global_symtable();
	// The two counts are the least and most parameters the function takes; equal counts let
	// execute_min index param[0] and param[1] without a check.
	symtable.add("min", 2, 2, [this] (int params, const u64 *param) { return execute_min(params, param); });
	symtable.add("max", 2, 2, [this] (int params, const u64 *param) { return execute_max(params, param); });
	symtable.add("if", 3, 3, [this] (int params, const u64 *param) { return execute_if(params, param); });

	// the save-state items of the system's globals, each one value of one block
	for (int itemnum = 0; itemnum < int(MAX_GLOBALS); ++itemnum)
	{
		void *base;
		u32 valsize, valcount, blockcount, stride;
		// Items are fetched by index until a null name marks the end. The index also counts items
		// that are skipped below, so a global whose index reaches MAX_GLOBALS is not published.
		const char *const name = machine.save().indexed_item(itemnum, base, valsize, valcount, blockcount, stride);
		if (!name)
			break;
		// Arrays and multi-block items are passed over because a symbol stands for a single
		// number.
		if ((valcount != 1) || (blockcount != 1) || !std::strstr(name, "/globals/"))
			continue;
		// The "/globals/" test above guarantees a slash, so strrchr cannot return null here. An
		// item ending in "/globals/score" becomes the symbol ".score".
		const char *const last = std::strrchr(name, '/') + 1;
		// the name would not fit the symbol's name
		if (std::strlen(last) > 98)
			continue;
		// Room for the leading dot, up to 98 characters and the terminator: 1 + 98 + 1 = 100.
		char symname[100];
		std::snprintf(symname, sizeof(symname), ".%s", last);
		// The slot is chosen by item index, so slots of skipped items stay unused. The array is
		// allocated once and never resized here, which keeps the pointer held by the two callbacks
		// valid.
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
		// The names, limits and ref that the console needs, kept apart from the member function
		// that does the work.
		command_row row;
		handler execute;
	};
	// The table holds no pointer to any object, so one static copy serves; the loop below ties
	// each handler to this instance.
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
		{ { { "gtime", "gt" }, 0, 0, 1, 1 }, &debugger_commands::execute_go_time },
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
			// A member pointer needs an object to be called on: the callback copies the pointer
			// and applies it to the captured this.
			handler const execute = entry.execute;
			// Each name gets its own registration with the same ref and limits, so "step" and "s"
			// behave alike.
			console.register_command(name, entry.row.flags, entry.row.ref, entry.row.minparams, entry.row.maxparams,
					[this, execute] (int ref, const std::vector<std::string> &params) { (this->*execute)(ref, params); });
		}
	}

	// no cheat search yet
	m_cheat.cpu_selector.clear();
}

debugger_commands::~debugger_commands() = default;


//**************************************************************************
//  GLOBALS AND FUNCTIONS
//**************************************************************************

u64 debugger_commands::global_get(global_entry *global)
{
	// The copy goes through a local of the item's exact width, so base needs no particular
	// alignment. The value is zero-extended: a byte holding FF reads as FF, not as -1.
	switch (global->size)
	{
	case 1: { u8 value; std::memcpy(&value, global->base, 1); return value; }
	case 2: { u16 value; std::memcpy(&value, global->base, 2); return value; }
	case 4: { u32 value; std::memcpy(&value, global->base, 4); return value; }
	case 8: { u64 value; std::memcpy(&value, global->base, 8); return value; }
	// A size other than 1, 2, 4 or 8 reads as all ones, while global_set ignores writes to it.
	default: return ~u64(0);
	}
}

void debugger_commands::global_set(global_entry *global, u64 value)
{
	// High bits that do not fit are dropped: writing 1234 (hex) to a one-byte global stores 34.
	// Only the item's own bytes are touched, so neighbouring data is left alone.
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
	// The comparison is unsigned, so a negative number counts as very large: the smaller of -1 and
	// 5 is 5.
	return std::min(param[0], param[1]);
}

u64 debugger_commands::execute_max(int, const u64 *param)
{
	return std::max(param[0], param[1]);
}

u64 debugger_commands::execute_if(int, const u64 *param)
{
	// Both alternatives arrive as finished values, so this only picks one; side effects in the
	// other expression have already happened.
	return param[0] ? param[1] : param[2];
}


//**************************************************************************
//  PARAMETER VALIDATION
//**************************************************************************

// the text, a caret under the offending character, and the reason after it
void debugger_commands::print_expression_error(const std::string &param, int offset, const char *reason)
{
	// The blanks on the next line are as wide as "Error in expression: ", which lines the caret up
	// with the text.
	m_console.printf("Error in expression: %s\n", param);
	// Printing an empty string in a field of offset characters yields that many blanks: offset 3
	// puts the caret under the fourth character.
	m_console.printf("                     %*s^", offset, "");
	m_console.printf("%s\n", reason);
}

// Returns an open stream that the caller must close, or null once the error has been printed.
std::FILE *debugger_commands::open_command_file(const std::string &name, const char *mode)
{
	// a device is the user's to name, as /dev/null is; a write makes its folders
	u32 const flags = OPEN_FLAG_DEVICE | ((mode[0] != 'r') ? OPEN_FLAG_CREATE_PATHS : 0);
	std::FILE *const file = osd_file::open_stream(name, mode, flags);
	if (file)
		return file;
	// what is in the way is named as the console names it: "a folder", "a FIFO"
	int const reason = errno;
	// The errno saved above is used from here on, since later calls may change it. An empty kind
	// falls back to the system's text for the error.
	std::string const kind = ((reason == ENXIO) || (reason == EISDIR)) ? osd_special_file_kind(name) : std::string();
	m_console.printf("Error opening file '%s': %s\n", name, kind.empty() ? std::string(std::strerror(reason)) : kind);
	note_lowered_name(name);
	return nullptr;
}

// Returns null once the error has been printed. Otherwise the caller writes through the returned
// object and finishes with commit_written_file, as execute_dumpkbd does.
std::unique_ptr<replacing_file> debugger_commands::open_written_file(const std::string &name)
{
	// a device is the user's to name, as /dev/null is
	auto file = std::make_unique<replacing_file>("", OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS | OPEN_FLAG_DEVICE | OPEN_FLAG_NO_BOM);
	if (file->open(name) == osd_file::error::NONE)
		return file;
	m_console.printf("Error opening file '%s': %s\n", name, file->reason());
	note_lowered_name(name);
	return nullptr;
}

// The last step for a file from open_written_file. False means the failure has already been
// printed, so callers need not report it again.
bool debugger_commands::commit_written_file(replacing_file &file, const std::string &name)
{
	if (file.commit())
		return true;
	file.discard();
	m_console.printf("Error writing file '%s': %s\n", name, file.reason_or(EIO));
	return false;
}

// The format is given one argument, the name, so it must hold exactly one %s.
void debugger_commands::report_file_error(const char *format, const std::string &name)
{
	m_console.printf(format, name);
	note_lowered_name(name);
}

void debugger_commands::note_lowered_name(const std::string &name)
{
	// The hint needs a lower-case letter in the name: "123" gets none, since lowering could not
	// have changed it. The cast to u8 matters because islower is undefined for negative char
	// values.
	if (m_console.lowered_case() && std::any_of(name.begin(), name.end(), [] (char c) { return std::islower(u8(c)); }))
		m_console.printf("The name was made lower case: the console lowers everything outside double quotes, so write \"%s\" with its capitals in double quotes\n", name);
}

// True means refused and already reported, the opposite sense of the validators below.
bool debugger_commands::refuse_traced_file(const std::string &name, const device_t *tracer)
{
	const device_t *const writer = m_cpu.trace_writing_to(name);
	// A tracer may name the file its own trace already writes. With a null tracer, any CPU tracing
	// to the file causes a refusal.
	if (!writer || (writer == tracer))
		return false;
	m_console.printf("File '%s' is written by the trace of CPU '%s'; choose another\n", name, writer->tag());
	return true;
}

bool debugger_commands::validate_boolean_parameter(const std::string &param, bool &result)
{
	// An empty parameter succeeds and leaves result as it was, so the caller sets the default
	// beforehand.
	if (param.empty())
		return true;
	// The words match in any letter case, but of the numbers only the exact texts "1" and "0"
	// count; "01" is refused.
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
		// Numbers without a prefix are read in base 16, so "10" means sixteen, and names are
		// looked up in the visible CPU's symbols.
		parsed_expression expression(m_cpu.visible_symtable(), param.c_str(), 16);
		// This runs the expression, so assignments in it take effect. If evaluation throws, result
		// keeps its old value.
		result = expression.execute_tokens();
		return true;
	}
	catch (const expression_error &err)
	{
		print_expression_error(param, err.offset(), err.code_string());
		return false;
	}
}

bool debugger_commands::validate_number_parameter(const std::string &param, u64 &result, u64 minimum, u64 maximum)
{
	// The value lands in a local first, so a number that is valid but out of range does not
	// overwrite the caller's result.
	u64 value;
	if (!validate_number_parameter(param, value) || !number_in_range(param, value, minimum, maximum))
		return false;
	result = value;
	return true;
}

std::string debugger_commands::number_text(s64 value)
{
	// Subtracting in unsigned arithmetic avoids the overflow that negating the lowest s64 would
	// cause: that value prints as -8000000000000000, and minus sixteen prints as -10.
	return (value < 0) ? util::string_format("-%x", u64(0) - u64(value)) : util::string_format("%x", u64(value));
}

// Both bounds are inclusive. The message quotes the text passed in shown, not the value, so the
// user sees what was typed.
bool debugger_commands::number_in_range(const std::string &shown, u64 value, u64 minimum, u64 maximum)
{
	if ((value >= minimum) && (value <= maximum))
		return true;
	m_console.printf("Value '%s' out of range (must be %X to %X)\n", shown, minimum, maximum);
	return false;
}

void debugger_commands::refuse_number(const std::string &shown)
{
	// parsed only: a text that assigns or reads memory does nothing here
	try
	{
		// Same symbols and base as validate_number_parameter, so the text is judged by the same
		// rules but without being run.
		parsed_expression expression(m_cpu.visible_symtable(), nullptr, 16);
		expression.parse(shown.c_str());
		expression.check_operands();
	}
	catch (const expression_error &err)
	{
		// The parser found the fault itself, so its position and reason are printed and the
		// general message below is skipped.
		print_expression_error(shown, err.offset(), err.code_string());
		return;
	}
	// The text is a well-formed expression and yet was not acceptable as a number, so there is no
	// better place for the caret than its start.
	print_expression_error(shown, 0, expression_error::code_string(expression_error::XERR_INVALID_NUMBER));
}

bool debugger_commands::step_count_fits(const std::string &shown, u64 count)
{
	// A count of zero is refused as well as one that is too large.
	return number_in_range(shown, count, 1, MAX_STEP_COUNT);
}

bool debugger_commands::address_in_space(u64 address, const address_space &space)
{
	// The mask is itself the highest valid address: with a mask of FFFF, FFFF passes and 10000
	// does not.
	return address <= u64(space.logaddrmask());
}

bool debugger_commands::range_in_space(u64 start, u64 count, const address_space &space)
{
	// The order matters: the address test keeps the subtraction from wrapping, and the zero test
	// does the same for count - 1. Comparing against the room left avoids forming start + count,
	// which could overflow. With a mask of FFFF and start FFF0, a count of 10 (hex) passes and 11
	// fails.
	return address_in_space(start, space) && (count != 0) && (count - 1 <= u64(space.logaddrmask()) - start);
}

bool debugger_commands::validate_address_parameter(const std::string &param, const address_space &space, u64 &result)
{
	return validate_number_parameter(param, result, 0, space.logaddrmask());
}

bool debugger_commands::validate_program_address_parameter(const std::string &param, device_t &device, u64 &result)
{
	// Held locally until the range check has passed, so result is unchanged on failure.
	u64 value;
	if (!validate_number_parameter(param, value) || !program_address_fits(param, device, value))
		return false;
	result = value;
	return true;
}

bool debugger_commands::program_address_fits(const std::string &shown, device_t &device, u64 address)
{
	device_memory_interface *memory;
	// The device's program space sets the limit; a device without one is held to 32 bits. The
	// short-circuit keeps memory from being used before interface() has filled it in.
	u64 const top = (device.interface(memory) && memory->has_space(AS_PROGRAM)) ? u64(memory->space(AS_PROGRAM).logaddrmask()) : u64(std::numeric_limits<u32>::max());
	return number_in_range(shown, address, 0, top);
}

bool debugger_commands::validate_range_parameters(const std::string &address, const std::string &length, const address_space &space, u64 &first, u64 &last)
{
	u64 start, count;
	// The address is checked before the length, because range_fits needs a start that is already
	// inside the space.
	if (!validate_address_parameter(address, space, start) || !validate_number_parameter(length, count) || !range_fits(length, start, count, space))
		return false;
	first = start;
	// The last address is inclusive: start 100 and count 10 (hex) give 10F. The sum cannot wrap,
	// since range_fits has bounded it by the address mask.
	last = start + count - 1;
	return true;
}

bool debugger_commands::range_fits(const std::string &shown_length, u64 start, u64 count, const address_space &space)
{
	if (range_in_space(start, count, space))
		return true;
	// The number of addresses from start to the top, both included: with a mask of FFFF and start
	// FFF0 it is 10 (hex). A start outside the space would make the subtraction wrap, so callers
	// check it first.
	u64 const room = u64(space.logaddrmask()) - start + 1;
	m_console.printf("Invalid length '%s' (must be 1 to %X from address %X)\n", shown_length, room, start);
	return false;
}

bool debugger_commands::validate_executing_device(device_t &device)
{
	device_execute_interface *exec;
	// Both the execution interface and a debug object are required; lacking either gives the same
	// message.
	if (device.interface(exec) && device.debug())
		return true;
	m_console.printf("Device '%s' has no execution interface\n", device.tag());
	return false;
}

// Takes a tag, a CPU number or null for the visible CPU, tried in the order below. On failure
// result is null, unlike the number validators, which leave it untouched.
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

	// Tags are tried first, so a device tagged "dac" is found by name and the text is not read as
	// the hex number DAC.
	result = m_machine.root_device().subdevice(param);
	if (result)
		return true;

	u64 cpunum;
	try
	{
		// The index is a full expression in base 16, so a symbol works here and "10" asks for
		// index sixteen.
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
	// Only devices that pass the PC test below use up an index, so a sound chip without a current
	// PC does not shift the numbering.
	for (device_t &device : device_iterator(m_machine.root_device(), 255))
	{
		device_state_interface *state;
		if (!device.interface(state) || !state->state_find_entry(STATE_GENERIC_PCBASE))
			continue;
		// The comparison uses the index before it is incremented, so numbering starts at 0.
		if (index++ == cpunum)
		{
			result = &device;
			return true;
		}
	}
	m_console.printf("Invalid CPU index %s\n", param);
	return false;
}

bool debugger_commands::validate_cpu_space_parameter(const char *param, int spacenum, address_space *&result)
{
	device_t *device;
	if (!validate_cpu_parameter(param, device))
		return false;
	device_memory_interface *memory;
	// The tests run from cheap to dependent: the number is checked against both bounds before
	// has_space is asked about it, and memory is read only after interface() has set it.
	if ((spacenum >= 0) && device->interface(memory) && (spacenum < memory->max_space_count()) && memory->has_space(spacenum))
	{
		// The space belongs to the device; the caller gets a pointer to it and must not free it.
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
		// Only the text is given here, so names resolve through the symbol table the caller's
		// expression was built with. Nothing is executed.
		result.parse(param.c_str());
		// a condition that cannot evaluate is refused now, not at each test
		result.check_operands();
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
	// A null command means none was given, which is valid.
	if (!param)
		return true;
	// A nonzero code carries both the kind of error and its position in the text; cmderr_position
	// extracts the position for the caret below.
	u32 const err = m_console.validate_command(param);
	if (err == 0)
		return true;
	// a remote line's check has said why it refused the command
	if (err == debugger_console::CMDERR_REFUSED)
		return false;
	// The blanks on the following line match the width of "Error in command: ", so the caret
	// stands under the faulty character.
	m_console.printf("Error in command: %s\n", param);
	m_console.printf("                  %*s^", int(cmderr_position(err)), "");
	m_console.printf("%s\n", debugger_console::cmderr_to_string(err));
	return false;
}


//**************************************************************************
//  CONSOLE OUTPUT, HELP, SCRIPTS, SYMBOLS, INPUT AND IMAGES
//**************************************************************************

namespace {

// at most one value per parameter of a command
constexpr int MAX_VALUES = debugger_console::MAX_COMMAND_PARAMS;

// appends to a buffer of MAX_PRINTF_LENGTH characters and its terminator,
// dropping what would not fit
class bounded_text
{
public:
	// The limit does not count the terminator: the buffer must hold limit + 1 characters, and
	// m_end points at the one kept for the terminator.
	bounded_text(char *buffer, int limit) : m_next(buffer), m_end(buffer + limit) { }

	void put(char c) { if (m_next < m_end) *m_next++ = c; }
	void put(const std::string &text) { for (char c : text) put(c); }
	// right-aligned in the width; zero fill goes after a sign, as %0*d puts it
	void put_field(const std::string &text, u64 width, bool zerofill)
	{
		// Counts the characters of the sign already written, so the final substr does not repeat
		// it. With zero fill, "-5" in width 4 writes '-', two zeros and "5", giving "-005"; with
		// blanks it is "  -5".
		std::size_t sign = 0;
		if (zerofill && !text.empty() && (text[0] == '-'))
		{
			put('-');
			sign = 1;
		}
		// Padding starts from the full text length, sign included, and stops once the buffer is
		// full. Text longer than the width is not cut to it.
		for (u64 pad = text.size(); (pad < width) && (m_next < m_end); ++pad)
			put(zerofill ? '0' : ' ');
		put(text.substr(sign));
	}
	// This always has room, since put never moves m_next past m_end.
	void terminate() { *m_next = 0; }

private:
	char *m_next;
	char *const m_end;
};

} // anonymous namespace

// The buffer must hold MAX_PRINTF_LENGTH + 1 characters. It gets its terminator only on success,
// so after false the caller must not read it.
bool debugger_commands::mini_printf(char *buffer, const char *format, int params, u64 *param)
{
	bounded_text out(buffer, MAX_PRINTF_LENGTH);
	const char *f = format;
	while (*f)
	{
		if (*f == '\\')
		{
			char const escaped = *++f;
			if (!escaped)
				break;
			if ((escaped == '\\') || (escaped == '"'))
				out.put(escaped);
			else if (escaped == 'n')
				out.put('\n');
			++f;
			continue;
		}
		if (*f != '%')
		{
			out.put(*f++);
			continue;
		}

		++f;
		u64 width = 0;
		bool zerofill = false;
		for ( ; (*f >= '0') && (*f <= '9'); ++f)
		{
			// A zero counts as the fill flag only before any other digit: "%08X" fills with zeros
			// to width 8, while in "%10d" the zero is part of the width.
			if ((*f == '0') && (width == 0))
				zerofill = true;
			// any width past the buffer pads it full all the same
			width = std::min<u64>(width * 10 + u64(*f - '0'), MAX_PRINTF_LENGTH + 1);
		}
		// A format that ends after the percent sign or its width has no conversion; the text stops
		// there and still counts as a success.
		char const conversion = *f;
		if (!conversion)
			break;
		++f;

		// Decided before the switch so that one check covers every conversion that reads a value.
		// "%%" and unknown letters use none; unknown letters print nothing.
		bool const takes_value = (conversion == 'c') || (conversion == 'C') || (conversion == 'd') || (conversion == 'D')
				|| (conversion == 'x') || (conversion == 'X');
		if (takes_value && (params <= 0))
		{
			m_console.printf("Not enough parameters for format!\n");
			return false;
		}
		switch (conversion)
		{
		case '%':
			out.put('%');
			break;
		case 'c':
		case 'C':
			// Only the low byte of the value is used.
			out.put(char(u8(*param)));
			break;
		case 'd':
		case 'D':
			// Only the low 32 bits count, taken as signed: FFFFFFFF prints as -1.
			out.put_field(std::to_string(s32(u32(*param))), width, zerofill);
			break;
		case 'x':
		case 'X':
			// The whole 64-bit value is shown, in capitals for both %x and %X.
			out.put_field(util::string_format("%X", *param), width, zerofill);
			break;
		default:
			break;
		}
		if (takes_value)
		{
			// Moves on only after a conversion that used a value, so "%%" does not shift the ones
			// that follow.
			++param;
			--params;
		}
	}
	out.terminate();
	return true;
}

void debugger_commands::execute_help(int, const std::vector<std::string> &params)
{
	// With no parameter an empty topic is asked for. The notes below are added according to which
	// placeholders the help text mentions.
	std::string text = debug_get_help(params.empty() ? "" : params[0].c_str());
	// one rule for every range, said wherever one is taken
	if (text.find("<length>") != std::string::npos)
		text += "\nA <length> is at least 1, and the range it makes from <address> ends inside the space: no range wraps past the top.\n";
	// the console's lower-casing matters most to the names of files
	if (text.find("<filename>") != std::string::npos)
		text += "\nThe console makes everything outside double quotes lower case: write a file name that holds capitals in double quotes, as in \"Dumps/RAM.bin\".\n";
	m_console.printf_wrap(80, "%s\n", text);
}

void debugger_commands::execute_print(int, const std::vector<std::string> &params)
{
	u64 values[MAX_VALUES];
	// Every value is evaluated before the first is printed, so an error in a later parameter does
	// not leave half a line on the console.
	for (std::size_t i = 0; i < params.size(); ++i)
		if (!validate_number_parameter(params[i], values[i]))
			return;
	for (std::size_t i = 0; i < params.size(); ++i)
		m_console.printf("%X", values[i]);
	m_console.printf("\n");
}

// the values after the format, and the formatted text; false after a report
bool debugger_commands::format_parameters(const std::vector<std::string> &params, char *buffer)
{
	// params[0] is the format, so the value of params[i] goes to slot i - 1 and the count passed
	// on is one less than the size.
	u64 values[MAX_VALUES];
	for (std::size_t i = 1; i < params.size(); ++i)
		if (!validate_number_parameter(params[i], values[i - 1]))
			return false;
	return mini_printf(buffer, params[0].c_str(), int(params.size() - 1), values);
}

void debugger_commands::execute_printf(int, const std::vector<std::string> &params)
{
	// One more than the limit, for the terminator that mini_printf writes.
	char buffer[MAX_PRINTF_LENGTH + 1];
	if (format_parameters(params, buffer))
		m_console.printf("%s\n", buffer);
}

void debugger_commands::execute_logerror(int, const std::vector<std::string> &params)
{
	char buffer[MAX_PRINTF_LENGTH + 1];
	// The text goes through "%s" so that percent signs in it are not taken as conversions. No
	// newline is added here, unlike in execute_printf, so the format has to supply its own.
	if (format_parameters(params, buffer))
		m_machine.logerror("%s", buffer);
}

void debugger_commands::execute_quit(int, const std::vector<std::string> &)
{
	osd_printf_warning("Exited via the debugger\n");
	m_machine.schedule_exit();
}

void debugger_commands::execute_do(int, const std::vector<std::string> &params)
{
	u64 value;
	// The value is thrown away: the command exists for the side effects of evaluating the
	// expression, and the validator has already reported any error.
	validate_number_parameter(params[0], value);
}

void debugger_commands::execute_source(int, const std::vector<std::string> &params)
{
	m_console.source_script(params[0].c_str());
}

void debugger_commands::execute_symlist(int, const std::vector<std::string> &params)
{
	symbol_table *symtable;
	if (params.empty())
	{
		symtable = &m_cpu.global_symtable();
		m_console.printf("Global symbols:\n");
	}
	else
	{
		device_t *device;
		if (!validate_cpu_parameter(params[0].c_str(), device))
			return;
		// The symbols live in the device's debug object, so a device without one has nothing to
		// list.
		if (!device->debug())
		{
			m_console.printf("No valid CPU is currently selected\n");
			return;
		}
		symtable = &device->debug()->symtable();
		m_console.printf("CPU '%s' symbols:\n", device->tag());
	}

	// These point at the keys held by the table, not at copies, so the table must not change while
	// the list is in use.
	std::vector<const char *> names;
	for (const auto &[name, entry] : symtable->entries())
	{
		// Caps the list at MAX_GLOBALS names; functions do not count towards it.
		if (names.size() >= MAX_GLOBALS)
			break;
		if (!entry->is_function())
			names.push_back(name.c_str());
	}
	// A comparison function is needed because the default would order the pointers, not the text.
	std::sort(names.begin(), names.end(), [] (const char *a, const char *b) { return std::strcmp(a, b) < 0; });
	for (const char *name : names)
	{
		const symbol_entry *const entry = symtable->find(name);
		// The value is read as the line is printed, so the list shows current contents.
		m_console.printf("%s = %X", name, entry->value());
		if (!entry->is_lval())
			m_console.printf("  (read-only)");
		m_console.printf("\n");
	}
}

void debugger_commands::execute_input(int, const std::vector<std::string> &params)
{
	m_machine.ioport().natkeyboard().post_coded(params[0].c_str(), 0, attotime::zero);
}

void debugger_commands::execute_dumpkbd(int, const std::vector<std::string> &params)
{
	std::string const description = m_machine.ioport().natkeyboard().dump();
	if (params.empty())
	{
		m_console.printf("%s\n", description);
		return;
	}
	// Checked before the file is opened, so a file that a running trace is writing is left alone.
	if (refuse_traced_file(params[0]))
		return;
	std::unique_ptr<replacing_file> const file = open_written_file(params[0]);
	if (!file)
		return;
	// The newline is joined on first so that everything goes out in a single write; success or
	// failure is then reported by commit_written_file.
	std::string const text = description + '\n';
	(void)file->file().write(text.data(), u32(text.size()));
	(void)commit_written_file(*file, params[0]);
}

// the first media device of that brief name, in tree order
device_image_interface *debugger_commands::find_image(const std::string &name)
{
	// The match is exact, letter case included. When two devices share a brief name, only the
	// first can be reached.
	for (device_image_interface &image : device_interface_iterator<device_image_interface>(m_machine.root_device(), 255))
		if (image.brief_instance_name() == name)
			return &image;
	return nullptr;
}

void debugger_commands::execute_images(int, const std::vector<std::string> &)
{
	int count = 0;
	for (device_image_interface &image : device_interface_iterator<device_image_interface>(m_machine.root_device(), 255))
	{
		// A slot with no media is still listed, so the user can see the name that mount expects.
		m_console.printf("%s: %s\n", image.brief_instance_name(), image.exists() ? image.filename() : "[empty slot]");
		++count;
	}
	if (!count)
		m_console.printf("No image devices in this driver\n");
}

void debugger_commands::execute_mount(int, const std::vector<std::string> &params)
{
	device_image_interface *const image = find_image(params[0]);
	if (!image)
	{
		m_console.printf("There is no image device :%s\n", params[0]);
		return;
	}
	// Any result other than PASS is reported as a failure, without the reason.
	if (image->load(params[1]) == image_init_result::PASS)
		m_console.printf("File %s mounted on %s\n", params[1], params[0]);
	else
		m_console.printf("Unable to mount file %s on %s\n", params[1], params[0]);
}

void debugger_commands::execute_unmount(int, const std::vector<std::string> &params)
{
	device_image_interface *const image = find_image(params[0]);
	if (!image)
	{
		m_console.printf("There is no image device :%s\n", params[0]);
		return;
	}
	// Called whether or not the slot holds anything, so the message below also appears for a slot
	// that was already empty.
	image->unload();
	m_console.printf("Unmounted file from : %s\n", params[0]);
}

