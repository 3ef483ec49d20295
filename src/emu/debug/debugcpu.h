// The debugger's global state and every device's debug state: stepping and
// stop requests, the instruction hook and its stopped loop, breakpoints,
// watchpoints and registerpoints, tracing, PC and memory tracking, comments.
#ifndef VEXO_EMU_DEBUG_DEBUGCPU_H
#define VEXO_EMU_DEBUG_DEBUGCPU_H

#include "express.h"

#include "attotime.h"
#include "bitmap.h"
#include "coretypes.h"
#include "memory/emumem.h"
#include "strformat.h"

#include <cstdio>
#include <array>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class device_t;
class device_execute_interface;
class device_memory_interface;
class device_state_interface;
class device_disasm_interface;
class running_machine;
class emu_file;
class screen_device;
class debugger_cpu;
class debug_disasm_buffer;
namespace util::xml { class data_node; }

constexpr int EXEC_STOPPED = 0;
constexpr int EXEC_RUNNING = 1;

class device_debug
{
public:
	using instruction_hook_func = int (*)(device_t &device, offs_t curpc);

	class breakpoint
	{
		friend class device_debug;

	public:
		breakpoint(device_debug *debugInterface, symbol_table &symbols, int index, offs_t address, const char *condition, const char *action);

		const breakpoint *next() const { return m_next.get(); }
		int index() const { return m_index; }
		bool enabled() const { return m_enabled; }
		offs_t address() const { return m_address; }
		const char *condition() const { return m_condition.original_string(); }
		const std::string &action() const { return m_action; }
		device_debug *debugInterface() const { return m_debugInterface; }

		bool hit(offs_t pc);

	private:
		device_debug *m_debugInterface;
		std::unique_ptr<breakpoint> m_next;
		int m_index;
		bool m_enabled;
		offs_t m_address;
		parsed_expression m_condition;
		std::string m_action;
		// set by a remote client's line: its action runs as one
		bool m_remote = false;
	};

	class registerpoint
	{
		friend class device_debug;

	public:
		registerpoint(symbol_table &symbols, int index, const char *condition, const char *action);

		const registerpoint *next() const { return m_next.get(); }
		int index() const { return m_index; }
		bool enabled() const { return m_enabled; }
		const char *condition() const { return m_condition.original_string(); }
		const std::string &action() const { return m_action; }

		bool hit();

	private:
		std::unique_ptr<registerpoint> m_next;
		int m_index;
		bool m_enabled;
		parsed_expression m_condition;
		std::string m_action;
		bool m_remote = false;
	};

	class watchpoint
	{
		friend class device_debug;

	public:
		watchpoint(device_debug *debugInterface, symbol_table &symbols, int index, address_space &space, read_or_write type, offs_t address, offs_t length, const char *condition, const char *action);
		~watchpoint();
		watchpoint(const watchpoint &) = delete;
		watchpoint &operator=(const watchpoint &) = delete;

		device_debug *debugInterface() const { return m_debugInterface; }
		address_space &space() const { return m_space; }
		int index() const { return m_index; }
		read_or_write type() const { return m_type; }
		bool enabled() const { return m_enabled; }
		offs_t address() const { return m_address; }
		offs_t length() const { return m_length; }
		const char *condition() const { return m_condition.original_string(); }
		const std::string &action() const { return m_action; }

		void setEnabled(bool value);
		void install(read_or_write mode);
		void triggered(read_or_write type, offs_t address, u64 data, u64 mem_mask);

		// the tapped ranges: start, inclusive end and the watched lanes
		offs_t range_start(int i) const { return m_start_address[i]; }
		offs_t range_end(int i) const { return m_end_address[i]; }
		u64 range_mask(int i) const { return m_masks[i]; }

	private:
		template <typename T> void install_width(read_or_write mode);

		device_debug *m_debugInterface;
		memory_passthrough_handler *m_phr = nullptr;
		memory_passthrough_handler *m_phw = nullptr;
		address_space &m_space;
		int m_index;
		bool m_enabled = true;
		read_or_write m_type;
		offs_t m_address;
		offs_t m_length;
		parsed_expression m_condition;
		std::string m_action;
		bool m_remote = false;
		int m_notifier = -1;
		offs_t m_start_address[3] = { 0, 0, 0 };
		offs_t m_end_address[3] = { 0, 0, 0 };
		u64 m_masks[3] = { 0, 0, 0 };
		bool m_installing = false;
	};

	explicit device_debug(device_t &device);
	~device_debug();
	device_debug(const device_debug &) = delete;
	device_debug &operator=(const device_debug &) = delete;

	device_t &device() const { return m_device; }
	symbol_table &symtable() { return m_symtable; }
	u32 flags() const { return m_flags; }
	bool observing() const { return m_flags & DFLAG_OBSERVING; }
	bool suspended() const { return m_flags & DFLAG_SUSPENDED; }
	u64 total_cycles() const { return m_total_cycles; }

	// hooks
	void start_hook(const attotime &endtime);
	void stop_hook();
	void interrupt_hook(int irqline);
	void exception_hook(int exception);
	void privilege_hook();

	// Before each instruction while the machine's hook flag is set: the
	// history and the cycles, then the checks only when something asks
	// for them.
	void instruction_hook(offs_t curpc)
	{
		m_pc_history[m_pc_history_index++ % HISTORY_SIZE] = curpc;
		if (m_exec)
			update_cycles();
		if (!instruction_hook_unchecked(curpc))
			instruction_hook_checked(curpc);
	}

	// The running case alone, for a core's fast loop: false when the
	// instruction must go through instruction_hook (the loop writes its
	// cached registers back first); else the history and the cycles left
	// before the instruction, which the next full hook counts from.
	bool instruction_hook_running(offs_t curpc, int cycles_left)
	{
		if (!instruction_hook_unchecked(curpc))
			return false;
		m_pc_history[m_pc_history_index++ % HISTORY_SIZE] = curpc;
		m_running_cycles_left = cycles_left;
		return true;
	}

	// nothing for the hook to check but the breakpoints' addresses:
	// running, not stepping, no registerpoints, no trace or PC tracking
	bool instruction_hook_running_only() const
	{
		return !m_each_instruction && (*m_running != EXEC_STOPPED) && !(m_flags & (DFLAG_CHECKED & ~DFLAG_LIVE_BP));
	}

	// the same, and no breakpoint at the address; with nothing set the
	// flags alone decide
	bool instruction_hook_unchecked(offs_t curpc) const
	{
		if (m_each_instruction || (*m_running == EXEC_STOPPED))
			return false;
		u32 const checked = m_flags & DFLAG_CHECKED;
		if (!checked) [[likely]]
			return true;
		return (checked == DFLAG_LIVE_BP) && !breakpoint_address(curpc);
	}

	// whether an enabled breakpoint sits at the address; most addresses
	// leave at the filter's bit, and the index is looked up out of line
	// so that the cores' loops stay small
	bool breakpoint_address(offs_t pc) const
	{
		return (m_flags & DFLAG_LIVE_BP) && ((m_bp_filter[(pc >> 6) & 63] >> (pc & 63)) & 1) && breakpoint_indexed(pc);
	}

	void set_instruction_hook(instruction_hook_func hook);

	// execution requests
	void single_step(int numsteps = 1);
	void single_step_over(int numsteps = 1);
	void single_step_out();
	void go(offs_t targetpc = ~offs_t(0));
	void go_vblank();
	void go_interrupt(int irqline = -1);
	void go_exception(int exception);
	void go_milliseconds(u64 milliseconds);
	void go_privilege(const std::string &condition);
	void go_next_device();

	template <typename Format, typename... Params>
	void halt_on_next_instruction(Format &&fmt, Params &&...args)
	{
		halt_on_next_instruction_impl(util::make_format_argument_pack(std::forward<Format>(fmt), std::forward<Params>(args)...));
	}
	void halt_on_next_instruction_impl(const util::detail::format_argument_pack<std::ostream> &args);

	void ignore(bool ignore = true);
	void suspend(bool suspend = true);
	void compute_debug_flags();

	offs_t history_pc(int index) const;
	// how many instructions have passed the hook
	u32 history_count() const { return m_pc_history_index; }

	// breakpoints
	const breakpoint *breakpoint_first() const { return m_bplist.get(); }
	int breakpoint_set(offs_t address, const char *condition = nullptr, const char *action = nullptr);
	bool breakpoint_clear(int index);
	void breakpoint_clear_all();
	bool breakpoint_enable(int index, bool enable = true);
	void breakpoint_enable_all(bool enable = true);
	breakpoint *breakpoint_find(offs_t address);
	const breakpoint *triggered_breakpoint() const { return m_triggered_breakpoint; }
	void triggered_breakpoint_reset() { m_triggered_breakpoint = nullptr; }

	// watchpoints
	int watchpoint_space_count() const { return int(m_wplist.size()); }
	const std::vector<std::unique_ptr<watchpoint>> &watchpoint_vector(int spacenum) const { return m_wplist[spacenum]; }
	int watchpoint_set(address_space &space, read_or_write type, offs_t address, offs_t length, const char *condition = nullptr, const char *action = nullptr);
	bool watchpoint_clear(int wpnum);
	void watchpoint_clear_all();
	bool watchpoint_enable(int index, bool enable = true);
	void watchpoint_enable_all(bool enable = true);
	const watchpoint *triggered_watchpoint() const { return m_triggered_watchpoint; }
	void triggered_watchpoint_reset() { m_triggered_watchpoint = nullptr; }

	// registerpoints
	const registerpoint *registerpoint_first() const { return m_rplist.get(); }
	int registerpoint_set(const char *condition, const char *action = nullptr);
	bool registerpoint_clear(int index);
	void registerpoint_clear_all();
	bool registerpoint_enable(int index, bool enable = true);
	void registerpoint_enable_all(bool enable = true);

	// hotspots
	bool hotspot_tracking_enabled() const { return !m_hotspots.empty(); }
	void hotspot_track(int numspots, int threshhold);
	void hotspot_check(address_space &space, offs_t address);

	void reinstall(address_space &space, read_or_write mode);
	void reinstall_all(read_or_write mode);

	// tracing
	class tracer;
	// name is the file's, for the message of a failed write
	void trace(FILE *file, bool trace_over, bool detect_loops, bool logerror, const char *action, const std::string &name = std::string());
	template <typename Format, typename... Params>
	void trace_printf(Format &&fmt, Params &&...args)
	{
		if (m_trace)
			trace_vprintf(util::make_format_argument_pack(std::forward<Format>(fmt), std::forward<Params>(args)...));
	}
	void trace_vprintf(const util::detail::format_argument_pack<std::ostream> &args);
	void trace_flush();
	// the file the trace writes to, if one does
	std::FILE *trace_file() const;
	void errorlog_write_line(const char *line);

	// the CRC-32 of the opcode bytes of the instruction at an address
	u32 compute_opcode_crc32(offs_t address) const;

	// PC tracking
	bool track_pc_visited(offs_t pc) const;
	void set_track_pc_visited(offs_t pc);
	void set_pc_tracking(bool value) { m_track_pc = value; update_each_instruction(); }
	bool pc_tracking() const { return m_track_pc; }
	void clear_pc_tracking();

	// memory tracking
	offs_t track_mem_pc_from_space_address_data(int space, offs_t address, u64 data) const;
	void set_memory_tracking(bool value);
	bool memory_tracking() const { return m_track_mem; }
	void clear_memory_tracking() { m_track_mem_set.clear(); }
	void write_tracking(address_space &space, offs_t address, u64 data);

	// comments
	void comment_add(offs_t address, const char *comment, rgb_t color);
	bool comment_remove(offs_t address);
	const char *comment_text(offs_t address) const;
	u32 comment_count() const { return u32(m_comment_set.size()); }
	u32 comment_change() const { return m_comment_change; }
	bool comment_export(util::xml::data_node &node);
	bool comment_import(const util::xml::data_node &node, bool is_inline, const std::string &filename);

	static constexpr u32 DFLAG_OBSERVING = 0x00000001;
	static constexpr u32 DFLAG_HISTORY = 0x00000002;
	static constexpr u32 DFLAG_HOOKED = 0x00000010;
	static constexpr u32 DFLAG_STEPPING = 0x00000020;
	static constexpr u32 DFLAG_STEPPING_OVER = 0x00000040;
	static constexpr u32 DFLAG_STEPPING_OUT = 0x00000080;
	static constexpr u32 DFLAG_STEPPING_ANY = DFLAG_STEPPING | DFLAG_STEPPING_OVER | DFLAG_STEPPING_OUT;
	static constexpr u32 DFLAG_STOP_PC = 0x00000100;
	static constexpr u32 DFLAG_STOP_INTERRUPT = 0x00000400;
	static constexpr u32 DFLAG_STOP_EXCEPTION = 0x00000800;
	static constexpr u32 DFLAG_STOP_VBLANK = 0x00001000;
	static constexpr u32 DFLAG_STOP_TIME = 0x00002000;
	static constexpr u32 DFLAG_SUSPENDED = 0x00004000;
	static constexpr u32 DFLAG_LIVE_BP = 0x00010000;
	static constexpr u32 DFLAG_STOP_PRIVILEGE = 0x00020000;
	static constexpr u32 DFLAG_TRANSIENT = DFLAG_STEPPING_ANY | DFLAG_STOP_PC | DFLAG_STOP_INTERRUPT
			| DFLAG_STOP_EXCEPTION | DFLAG_STOP_VBLANK | DFLAG_STOP_TIME | DFLAG_STOP_PRIVILEGE;
	static constexpr u32 DFLAG_TRACING_ANY = DFLAG_HISTORY | DFLAG_HOOKED | DFLAG_STEPPING_ANY | DFLAG_STOP_PC | DFLAG_LIVE_BP;
	static constexpr u32 DFLAG_STOP_CHECKS = DFLAG_STOP_TIME | DFLAG_STOP_PC | DFLAG_LIVE_BP;
	// what sends the instruction hook past its history and cycles
	static constexpr u32 DFLAG_CHECKED = DFLAG_HOOKED | DFLAG_STEPPING_ANY | DFLAG_STOP_CHECKS;

	static constexpr int HISTORY_SIZE = 256;

	struct hotspot_entry
	{
		offs_t access;
		offs_t pc;
		address_space *space;
		u32 count;
	};

	// one executed instruction: its address and the CRC of its opcode bytes
	struct dasm_pc_tag
	{
		offs_t m_address;
		u32 m_crc;
		bool operator<(const dasm_pc_tag &other) const
		{
			return (m_address != other.m_address) ? (m_address < other.m_address) : (m_crc < other.m_crc);
		}
	};

	// one value written and the PC that wrote it last (not part of the key)
	struct dasm_memory_access
	{
		int m_address_space;
		offs_t m_address;
		u64 m_data;
		mutable offs_t m_pc;
		bool operator<(const dasm_memory_access &other) const
		{
			if (m_address_space != other.m_address_space)
				return m_address_space < other.m_address_space;
			if (m_address != other.m_address)
				return m_address < other.m_address;
			return m_data < other.m_data;
		}
	};

	// one comment, keyed like a PC tag; the text and colour are not part of the key
	struct dasm_comment
	{
		offs_t m_address;
		u32 m_crc;
		std::string m_text;
		rgb_t m_color;
		bool operator<(const dasm_comment &other) const
		{
			return (m_address != other.m_address) ? (m_address < other.m_address) : (m_crc < other.m_crc);
		}
	};

private:
	friend class debugger_cpu;

	void update_cycles();
	void settle_running_cycles();
	void instruction_hook_checked(offs_t curpc);
	void stopped_loop();
	void prepare_for_step_overout(offs_t pc);
	void breakpoint_update_flags();
	void breakpoint_live(const breakpoint &bp, bool live);
	void breakpoint_check(offs_t pc);
	bool breakpoint_indexed(offs_t pc) const;
	const breakpoint *breakpoint_by_index(int index) const;
	const watchpoint *watchpoint_by_index(int index) const;
	void clear_transient() { m_flags &= ~DFLAG_TRANSIENT; }
	void update_each_instruction() { m_each_instruction = m_trace || m_track_pc || m_live_registerpoints; }

	// The last instruction looked up in each slot of a small table: the same
	// bytes at the same address are the same instruction, whose CRC, step
	// flags (and whether it is recorded as visited) need no disassembly. The bytes are
	// read again every time, so other code there (a bank, a new program) is
	// seen.
	struct pc_crc_entry
	{
		offs_t address = ~offs_t(0);
		offs_t length = 0;
		// the disassembler's result: its length and step flags
		u32 info = 0;
		u32 crc = 0;
		bool recorded = false;
		u8 size = 0;          // the bytes held, 0 when too many to hold
		u8 bytes[16];
	};
	static constexpr std::size_t PC_CRC_SLOTS = 4096;
	pc_crc_entry &pc_crc(offs_t pc) const;
	// The disassembler's result for each address a step over or out has met
	// since the command began, so a long loop costs a table look-up per
	// instruction; the table is emptied at each such command.
	struct step_flags_entry
	{
		offs_t address = ~offs_t(0);
		u32 info = 0;
	};
	u32 step_flags(offs_t pc);
	void forget_step_flags();
	std::vector<step_flags_entry> m_step_flags;
	bool run_action(const std::string &action, bool remote);
	bool remote_line() const;
	void print(const std::string &text);
	void stop_execution();
	bool execution_stopped() const;

	device_t &m_device;
	device_execute_interface *m_exec;
	device_memory_interface *m_memory;
	device_state_interface *m_state;
	device_disasm_interface *m_disasm;
	debugger_cpu *m_cpu;
	// the global execution state; a constant running one without a debugger
	const int *m_running;

	u32 m_flags = 0;
	symbol_table m_symtable;
	instruction_hook_func m_instrhook = nullptr;

	offs_t m_stepaddr = 0;
	int m_stepsleft = 0;
	// delay slots still to run after the return that ends a step out
	int m_step_out_slots = 0;
	offs_t m_stopaddr = 0;
	attotime m_stoptime;
	int m_stopirq = 0;
	int m_stopexception = 0;
	std::unique_ptr<parsed_expression> m_privilege_condition;
	attotime m_endexectime;
	u64 m_total_cycles = 0;
	u64 m_last_total_cycles = 0;
	// the cycles left before the last instruction of the running case,
	// NO_RUNNING_CYCLES when the last one went through the full hook
	static constexpr int NO_RUNNING_CYCLES = -0x7fffffff - 1;
	int m_running_cycles_left = NO_RUNNING_CYCLES;

	offs_t m_pc_history[HISTORY_SIZE] = { };
	u32 m_pc_history_index = 0;

	std::unique_ptr<breakpoint> m_bplist;
	// the enabled breakpoints at each address, kept up as each one changes,
	// so that setting one costs the same however many there are
	std::unordered_map<offs_t, u32> m_bp_addresses;
	// one bit per value of an address's low 12 bits, set where some live
	// breakpoint has them: most instructions leave at the bit test; an
	// address gone leaves its bit until the next update of the flags
	std::array<u64, 64> m_bp_filter{};
	bool m_bp_filter_stale = false;
	u32 m_live_breakpoint_count = 0;
	u32 m_live_registerpoint_count = 0;
	std::vector<std::vector<std::unique_ptr<watchpoint>>> m_wplist;
	std::unique_ptr<registerpoint> m_rplist;
	// an enabled registerpoint tests its condition before every instruction
	bool m_live_registerpoints = false;
	const breakpoint *m_triggered_breakpoint = nullptr;
	const watchpoint *m_triggered_watchpoint = nullptr;

	std::unique_ptr<tracer> m_trace;
	std::unique_ptr<tracer> m_trace_ended;
	bool m_trace_updating = false;

	std::vector<hotspot_entry> m_hotspots;
	int m_hotspot_threshhold = 0;

	std::vector<memory_passthrough_handler *> m_phr;
	std::vector<memory_passthrough_handler *> m_phw;
	std::vector<int> m_notifiers;
	bool m_reinstalling = false;

	std::set<dasm_pc_tag> m_track_pc_set;
	bool m_track_pc = false;
	mutable std::vector<pc_crc_entry> m_pc_crcs;
	mutable std::unique_ptr<debug_disasm_buffer> m_pc_buffer;
	mutable std::vector<u8> m_pc_bytes;
	std::set<dasm_comment> m_comment_set;
	u32 m_comment_change = 0;
	std::set<dasm_memory_access> m_track_mem_set;
	bool m_track_mem = false;
	// a trace, PC tracking or a live registerpoint sends every instruction
	// past the hook's fast path
	bool m_each_instruction = false;

};


class debugger_cpu
{
public:
	static constexpr int NUM_TEMP_VARIABLES = 10;

	explicit debugger_cpu(running_machine &machine);
	~debugger_cpu();
	debugger_cpu(const debugger_cpu &) = delete;
	debugger_cpu &operator=(const debugger_cpu &) = delete;

	running_machine &machine() const { return m_machine; }
	symbol_table &global_symtable() { return *m_symtable; }
	symbol_table &visible_symtable();
	void configure_memory(symbol_table &table);

	device_t *live_cpu() { return m_livecpu; }
	device_t *visible_cpu() { return m_visiblecpu; }
	void set_visible_cpu(device_t *visiblecpu) { m_visiblecpu = visiblecpu; }

	bool within_instruction_hook() const { return m_within_instruction_hook; }
	void set_within_instruction_hook(bool within) { m_within_instruction_hook = within; }
	bool memory_modified() const { return m_memory_modified; }
	void set_memory_modified(bool modified) { m_memory_modified = modified; }

	bool execution_stopped() const { return m_execution_state == EXEC_STOPPED; }
	void stop_execution() { m_execution_state = EXEC_STOPPED; }
	void resume_execution() { m_execution_state = EXEC_RUNNING; }
	const int *execution_state_ptr() const { return &m_execution_state; }

	int next_breakpoint_index() { return m_bpindex++; }
	int next_watchpoint_index() { return m_wpindex++; }
	int next_registerpoint_index() { return m_rpindex++; }

	void set_watchpoint_data(u64 data) { m_wpdata = data; }
	void set_watchpoint_address(u64 address) { m_wpaddr = address; }

	void halt_on_next_instruction(device_t *device, const util::detail::format_argument_pack<std::ostream> &args);
	// resumes, to stop when the device next starts a slice: at the first
	// instruction after a load that waits for the pass in progress to end
	void stop_at_next_slice(device_t &device)
	{
		m_breakcpu = &device;
		m_execution_state = EXEC_RUNNING;
	}
	void start_hook(device_t *device, bool stop_on_vblank);
	void stop_hook(device_t *device);
	void go_vblank();
	void go_next_device(device_t *device);
	void reset_transient_flags();
	void flush_traces();
	// the device whose trace writes to the file named path, if any
	device_t *trace_writing_to(const std::string &path) const;
	u64 get_cpunum();

	// memory access as the debugger needs it
	u8 read_byte(address_space &space, offs_t address, bool apply_translation);
	u16 read_word(address_space &space, offs_t address, bool apply_translation);
	u32 read_dword(address_space &space, offs_t address, bool apply_translation);
	u64 read_qword(address_space &space, offs_t address, bool apply_translation);
	u64 read_memory(address_space &space, offs_t address, int size, bool apply_translation);
	void write_byte(address_space &space, offs_t address, u8 data, bool apply_translation);
	void write_word(address_space &space, offs_t address, u16 data, bool apply_translation);
	void write_dword(address_space &space, offs_t address, u32 data, bool apply_translation);
	void write_qword(address_space &space, offs_t address, u64 data, bool apply_translation);
	void write_memory(address_space &space, offs_t address, u64 data, int size, bool apply_translation);
	u64 read_opcode(address_space &space, offs_t address, int size);
	// size bytes (1, 2, 4 or 8) as the space holds them, untranslated,
	// unaligned ones in its byte order; all ones for another size
	static u64 read_raw(address_space &space, offs_t address, int size);
	// the bits of a value of size bytes, 1 to 8
	static constexpr u64 size_mask(int size) { return (size >= 8) ? ~u64(0) : ((u64(1) << (8 * size)) - 1); }

	device_t *expression_get_device(const char *tag);
	expression_error::error_code expression_validate(const char *name, expression_space space);
	u64 expression_read_memory(const char *name, expression_space space, u32 address, int size, bool disable_se);
	void expression_write_memory(const char *name, expression_space space, u32 address, int size, u64 data, bool disable_se);

	// the system's comment file
	bool comment_save();
	bool comment_load(bool is_inline);
	void ensure_comments_loaded();

private:
	friend class device_debug;

	void on_vblank(screen_device &device, bool vblank_state);
	device_memory_interface *memory_of(const char *name);
	u64 expression_read_program_direct(address_space &space, int opcode, offs_t address, int size);
	void expression_write_program_direct(address_space &space, int opcode, offs_t address, int size, u64 data);
	u64 expression_read_memory_region(const char *rgntag, offs_t address, int size);
	void expression_write_memory_region(const char *rgntag, offs_t address, int size, u64 data);
	void forward_log_line(const char *line);

	running_machine &m_machine;
	// the state while it lives, for the machine's log callback, which outlives it
	std::shared_ptr<debugger_cpu *> m_alive = std::make_shared<debugger_cpu *>(this);
	device_t *m_livecpu = nullptr;
	device_t *m_visiblecpu = nullptr;
	device_t *m_breakcpu = nullptr;
	std::unique_ptr<symbol_table> m_symtable;
	bool m_within_instruction_hook = false;
	bool m_vblank_occurred = false;
	bool m_memory_modified = false;
	int m_execution_state = EXEC_STOPPED;
	device_t *m_stop_when_not_device = nullptr;
	int m_bpindex = 1;
	int m_wpindex = 1;
	int m_rpindex = 1;
	u64 m_wpdata = 0;
	u64 m_wpaddr = 0;
	std::unique_ptr<u64[]> m_tempvar;
	u64 m_last_periodic_update_time = 0;
	bool m_comments_loaded = false;
	// the comment file was merged into the devices this run
	bool m_comment_file_merged = false;
	// a comment file that did not load and could not be kept aside is never written over
	bool m_comment_file_left = false;
	// says why the comment file did not load and keeps it aside; always false
	bool comment_file_damaged(emu_file &file, const std::string &problem);
};

#endif // VEXO_EMU_DEBUG_DEBUGCPU_H
