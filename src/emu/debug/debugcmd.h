// The console's command set and the disassembly buffer the debugger steps
// and shows code through.
#ifndef VEXO_EMU_DEBUG_DEBUGCMD_H
#define VEXO_EMU_DEBUG_DEBUGCMD_H

#include "debugbuf.h"

#include "coretypes.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class address_space;
class debugger_console;
class debugger_cpu;
class device_image_interface;
class device_t;
class parsed_expression;
class replacing_file;
class running_machine;

class debugger_commands
{
public:
	// the save-state item indexes the globals are looked for in
	static constexpr std::size_t MAX_GLOBALS = 1000;

	debugger_commands(running_machine &machine, debugger_cpu &cpu, debugger_console &console);
	~debugger_commands();
	debugger_commands(const debugger_commands &) = delete;
	debugger_commands &operator=(const debugger_commands &) = delete;

	// Parameter validators: each prints its own report on the console and
	// gives false on failure; a null CPU or command is one left out.
	bool validate_boolean_parameter(const std::string &param, bool &result);
	bool validate_number_parameter(const std::string &param, u64 &result);
	// a number of its own width: outside minimum to maximum it is refused,
	// shown as typed
	bool validate_number_parameter(const std::string &param, u64 &result, u64 minimum, u64 maximum);
	// an address the space's logical addresses hold
	bool validate_address_parameter(const std::string &param, const address_space &space, u64 &result);
	// an address of the device's program space, or of 32 bits without one
	bool validate_program_address_parameter(const std::string &param, device_t &device, u64 &result);
	// An address and a length of at least one address that ends inside the
	// space: no range wraps past the top. Gives the first and last address.
	bool validate_range_parameters(const std::string &address, const std::string &length, const address_space &space, u64 &first, u64 &last);
	// The checks behind the two above, for numbers already read (the GDB
	// stub's packets go through them too): an address the space's logical
	// addresses hold, and a count of at least one from it that ends inside
	// the space.
	static bool address_in_space(u64 address, const address_space &space);
	static bool range_in_space(u64 start, u64 count, const address_space &space);
	bool validate_cpu_parameter(const char *param, device_t *&result);
	bool validate_cpu_space_parameter(const char *param, int spacenum, address_space *&result);

	// The checks behind the validators, for values already read (a script's
	// arguments go through them too); each reports as the validator does,
	// the value shown as given.
	// a number as the console shows one typed: hexadecimal in lower case
	// (the console lowers what it is given), its sign kept
	static std::string number_text(s64 value);
	bool number_in_range(const std::string &shown, u64 value, u64 minimum, u64 maximum);
	// A value given where a number belongs that is none (a fraction, NaN,
	// a text of no number): said as the console says the text typed, with
	// the expression's own reason when it cannot be read at all.
	void refuse_number(const std::string &shown);
	// the most a step counter runs down from; below one it would never stop
	static constexpr u64 MAX_STEP_COUNT = 0x7fffffff;
	bool step_count_fits(const std::string &shown, u64 count);
	bool program_address_fits(const std::string &shown, device_t &device, u64 address);
	bool range_fits(const std::string &shown_length, u64 start, u64 count, const address_space &space);
	// one the debugger can stop in, step and hold still
	bool validate_executing_device(device_t &device);
	bool debug_command_parameter_expression(const std::string &param, parsed_expression &result);
	bool debug_command_parameter_command(const char *param);

	// formats values into a buffer of MAX_PRINTF_LENGTH + 1 characters;
	// false after "Not enough parameters for format!" was printed
	static constexpr int MAX_PRINTF_LENGTH = 1023;
	bool mini_printf(char *buffer, const char *format, int params, u64 *param);

private:
	struct global_entry
	{
		void *base = nullptr;
		u32 size = 0;
	};

	// one candidate of a cheat search
	struct cheat_map
	{
		u64 address;
		u64 start_value;
		u64 last_value;
		// the search step that dropped it, whatever the number of steps
		u32 removed_at;
		bool active;
	};

	struct cheat_system
	{
		// the CPU parameter of the cheatinit, whole; empty before any
		std::string cpu_selector;
		u8 width;
		std::vector<cheat_map> entries;
		u32 search_step;
		bool is_signed;
		bool is_swapped;
	};

	using handler = void (debugger_commands::*)(int ref, const std::vector<std::string> &params);

	u64 global_get(global_entry *global);
	void global_set(global_entry *global, u64 value);
	u64 execute_min(int params, const u64 *param);
	u64 execute_max(int params, const u64 *param);
	u64 execute_if(int params, const u64 *param);
	void print_expression_error(const std::string &param, int offset, const char *reason);
	// a file that did not open, saying so when the console lower-cased its name
	void report_file_error(const char *format, const std::string &name);
	void note_lowered_name(const std::string &name);
	// A file a command reads, or a trace writes as it goes, opened by the
	// file layer for an fopen mode; a write makes the folders on the way.
	// nullptr, the reason said, when it does not open.
	std::FILE *open_command_file(const std::string &name, const char *mode);
	// A file a command writes whole, under a temporary name until it is
	// stored, so that a failed write keeps what was there; a device is
	// written in place, and the folders on the way are made. nullptr, the
	// reason said, when it does not open.
	std::unique_ptr<replacing_file> open_written_file(const std::string &name);
	// true when stored; false, the reason said, when not
	bool commit_written_file(replacing_file &file, const std::string &name);
	// true, saying so, when a trace other than that of tracer writes to the file
	bool refuse_traced_file(const std::string &name, const device_t *tracer = nullptr);
	bool format_parameters(const std::vector<std::string> &params, char *buffer);
	device_image_interface *find_image(const std::string &name);

	// console output, help, scripts, symbols, input and images
	void execute_help(int ref, const std::vector<std::string> &params);
	void execute_print(int ref, const std::vector<std::string> &params);
	void execute_printf(int ref, const std::vector<std::string> &params);
	void execute_logerror(int ref, const std::vector<std::string> &params);
	void execute_quit(int ref, const std::vector<std::string> &params);
	void execute_do(int ref, const std::vector<std::string> &params);
	void execute_source(int ref, const std::vector<std::string> &params);
	void execute_symlist(int ref, const std::vector<std::string> &params);
	void execute_images(int ref, const std::vector<std::string> &params);
	void execute_mount(int ref, const std::vector<std::string> &params);
	void execute_unmount(int ref, const std::vector<std::string> &params);
	void execute_input(int ref, const std::vector<std::string> &params);
	void execute_dumpkbd(int ref, const std::vector<std::string> &params);

	// execution and machine state (debugcmdexec.cpp)
	void execute_step(int ref, const std::vector<std::string> &params);
	void execute_over(int ref, const std::vector<std::string> &params);
	void execute_out(int ref, const std::vector<std::string> &params);
	void execute_go(int ref, const std::vector<std::string> &params);
	void execute_go_vblank(int ref, const std::vector<std::string> &params);
	void execute_go_interrupt(int ref, const std::vector<std::string> &params);
	void execute_go_exception(int ref, const std::vector<std::string> &params);
	void execute_go_time(int ref, const std::vector<std::string> &params);
	void execute_go_privilege(int ref, const std::vector<std::string> &params);
	void execute_next(int ref, const std::vector<std::string> &params);
	void execute_focus(int ref, const std::vector<std::string> &params);
	void execute_ignore(int ref, const std::vector<std::string> &params);
	void execute_observe(int ref, const std::vector<std::string> &params);
	void execute_suspend(int ref, const std::vector<std::string> &params);
	void execute_resume(int ref, const std::vector<std::string> &params);
	void execute_cpulist(int ref, const std::vector<std::string> &params);
	void execute_statesave(int ref, const std::vector<std::string> &params);
	void execute_stateload(int ref, const std::vector<std::string> &params);
	void execute_rewind(int ref, const std::vector<std::string> &params);
	void execute_snap(int ref, const std::vector<std::string> &params);
	void execute_softreset(int ref, const std::vector<std::string> &params);
	void execute_hardreset(int ref, const std::vector<std::string> &params);

	// breakpoints, watchpoints and registerpoints (debugcmdexec.cpp)
	void execute_bpset(int ref, const std::vector<std::string> &params);
	void execute_bpclear(int ref, const std::vector<std::string> &params);
	void execute_bpdisenable(int ref, const std::vector<std::string> &params);
	void execute_bplist(int ref, const std::vector<std::string> &params);
	void execute_wpset(int ref, const std::vector<std::string> &params);
	void execute_wpclear(int ref, const std::vector<std::string> &params);
	void execute_wpdisenable(int ref, const std::vector<std::string> &params);
	void execute_wplist(int ref, const std::vector<std::string> &params);
	void execute_hotspot(int ref, const std::vector<std::string> &params);
	void execute_rpset(int ref, const std::vector<std::string> &params);
	void execute_rpclear(int ref, const std::vector<std::string> &params);
	void execute_rpdisenable(int ref, const std::vector<std::string> &params);
	void execute_rplist(int ref, const std::vector<std::string> &params);

	// cheat search values (debugcmdmem.cpp)
	struct search_region;
	u64 cheat_sign_extend(u64 value) const;
	u64 cheat_byte_swap(u64 value) const;
	u64 cheat_read_extended(address_space &space, u64 address);
	void cheat_add_regions(address_space &space, const std::vector<search_region> &regions, bool count_only, u64 &count);

	// memory, code, traces and cheat searches (debugcmdmem.cpp)
	void execute_save(int ref, const std::vector<std::string> &params);
	void execute_load(int ref, const std::vector<std::string> &params);
	void execute_dump(int ref, const std::vector<std::string> &params);
	void execute_memdump(int ref, const std::vector<std::string> &params);
	void execute_comment_add(int ref, const std::vector<std::string> &params);
	void execute_comment_del(int ref, const std::vector<std::string> &params);
	void execute_comment_save(int ref, const std::vector<std::string> &params);
	void execute_comment_list(int ref, const std::vector<std::string> &params);
	void execute_comment_commit(int ref, const std::vector<std::string> &params);
	void execute_dasm(int ref, const std::vector<std::string> &params);
	void execute_trace(int ref, const std::vector<std::string> &params);
	void execute_trace_internal(int ref, const std::vector<std::string> &params, bool trace_over);
	void execute_traceover(int ref, const std::vector<std::string> &params);
	void execute_traceflush(int ref, const std::vector<std::string> &params);
	void execute_history(int ref, const std::vector<std::string> &params);
	void execute_tracelog(int ref, const std::vector<std::string> &params);
	void execute_tracesym(int ref, const std::vector<std::string> &params);
	void execute_cheatinit(int ref, const std::vector<std::string> &params);
	void execute_cheatnext(int ref, const std::vector<std::string> &params);
	void execute_cheatlist(int ref, const std::vector<std::string> &params);
	void execute_cheatundo(int ref, const std::vector<std::string> &params);
	void execute_find(int ref, const std::vector<std::string> &params);
	void execute_trackpc(int ref, const std::vector<std::string> &params);
	void execute_trackmem(int ref, const std::vector<std::string> &params);
	void execute_pcatmem(int ref, const std::vector<std::string> &params);
	void execute_map(int ref, const std::vector<std::string> &params);

	running_machine &m_machine;
	debugger_cpu &m_cpu;
	debugger_console &m_console;
	std::unique_ptr<global_entry []> m_global_array;
	cheat_system m_cheat;
};

#endif // VEXO_EMU_DEBUG_DEBUGCMD_H
