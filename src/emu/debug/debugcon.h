// The debugger's command line: the command registry, the parser and runner
// of command lines, the console and error-log text buffers, and command
// scripts read while the debugger is stopped.
#ifndef VEXO_EMU_DEBUG_DEBUGCON_H
#define VEXO_EMU_DEBUG_DEBUGCON_H

#include "coretypes.h"
#include "strformat.h"
#include "textline.h"

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class running_machine;
struct text_buffer;

// command flags
constexpr u32 CMD_KEEP_QUOTES = 0x1;
constexpr u32 CMD_CUSTOM_HELP = 0x2;

// command error classes, in the upper 16 bits of an error value
constexpr u32 CMDERR_CLASS_SHIFT = 16;
enum
{
	CE_NONE = 0,
	CE_UNKNOWN_COMMAND = 1,
	CE_AMBIGUOUS_COMMAND = 2,
	CE_UNBALANCED_PARENS = 3,
	CE_UNBALANCED_QUOTES = 4,
	CE_NOT_ENOUGH_PARAMS = 5,
	CE_TOO_MANY_PARAMS = 6,
	CE_EXPRESSION_ERROR = 7,
	CE_EMPTY_COMMAND = 8
};

constexpr u32 make_cmderr(u32 errclass, u32 low) { return (errclass << CMDERR_CLASS_SHIFT) | (low & 0xffff); }
constexpr u32 cmderr_class(u32 error) { return error >> CMDERR_CLASS_SHIFT; }
constexpr u32 cmderr_position(u32 error) { return error & 0xffff; }

class debugger_console
{
public:
	using handler_func = std::function<void (int ref, const std::vector<std::string> &params)>;

	static constexpr int MAX_COMMAND_LENGTH = 4095;
	static constexpr int MAX_COMMAND_PARAMS = 128;
	static constexpr int MAX_COMMAND_NAME = 31;

	// the value a line over the length limit fails with
	static constexpr u32 CMDERR_LINE_TOO_LONG = make_cmderr(CE_NONE, 0xffff);
	// the value a remote line fails with when its check refuses a command
	static constexpr u32 CMDERR_REFUSED = make_cmderr(CE_NONE, 0xfffe);

	// what a remote client's line may run: the command's name and its
	// parameters as its handler gets them; false refuses it, and the check
	// has printed why
	using remote_check = std::function<bool (const char *name, const std::vector<std::string> &params)>;

	class debug_command
	{
	public:
		debug_command(const char *name, u32 flags, int ref, int minparams, int maxparams, handler_func &&handler);

		const char *name() const { return m_name; }
		u32 flags() const { return m_flags; }
		int ref() const { return m_ref; }
		int minparams() const { return m_minparams; }
		int maxparams() const { return m_maxparams; }
		const handler_func &handler() const { return m_handler; }
		debug_command *next() const { return m_next.get(); }

	private:
		friend class debugger_console;
		char m_name[MAX_COMMAND_NAME + 1];
		handler_func m_handler;
		u32 m_flags;
		int m_ref;
		int m_minparams;
		int m_maxparams;
		std::unique_ptr<debug_command> m_next;
	};

	explicit debugger_console(running_machine &machine);
	~debugger_console();
	debugger_console(const debugger_console &) = delete;
	debugger_console &operator=(const debugger_console &) = delete;

	running_machine &machine() const { return m_machine; }

	void register_command(const char *name, u32 flags, int ref, int minparams, int maxparams, handler_func &&handler);
	const debug_command *first_command() const { return m_commandlist.get(); }

	// A remote line runs only when the check lets every command of it run;
	// the points and traces it sets and the scripts it sources keep its
	// origin for the lines they run later. Other lines run as the line that
	// runs them does, local at the outset.
	u32 execute_command(const std::string &command, bool echo, bool remote = false);
	u32 validate_command(const char *command);
	void set_remote_check(remote_check &&check) { m_remote_check = std::move(check); }
	bool remote_line() const { return m_remote; }
	// the command running had capitals outside double quotes, made lower case
	bool lowered_case() const { return m_lowered_case; }

	// A script sourced while another runs runs first, then the other goes on
	// after its line; scripts nest to MAX_SOURCE_DEPTH.
	void source_script(const char *file);
	void process_source_file();
	// the user or the machine asked for the end: long commands stop early
	bool exit_requested() const;

	template <typename Format, typename... Params>
	void printf(Format &&fmt, Params &&...args)
	{
		vprintf(util::make_format_argument_pack(std::forward<Format>(fmt), std::forward<Params>(args)...));
	}
	template <typename Format, typename... Params>
	void printf_wrap(int wrapcol, Format &&fmt, Params &&...args)
	{
		vprintf_wrap(wrapcol, util::make_format_argument_pack(std::forward<Format>(fmt), std::forward<Params>(args)...));
	}
	void vprintf(const util::detail::format_argument_pack<std::ostream> &args);
	void vprintf_wrap(int wrapcol, const util::detail::format_argument_pack<std::ostream> &args);

	// While it lives, what the console prints goes into the text instead:
	// a script's call is refused in the words the console would have said.
	class capture
	{
	public:
		capture(debugger_console &console, std::string &text) : m_console(console), m_outer(console.m_capture) { console.m_capture = &text; }
		~capture() { m_console.m_capture = m_outer; }
		capture(const capture &) = delete;
		capture &operator=(const capture &) = delete;

	private:
		debugger_console &m_console;
		std::string *const m_outer;
	};

	text_buffer *get_console_textbuf() const { return m_console_textbuf; }
	text_buffer *get_errorlog_textbuf() const { return m_errorlog_textbuf; }

	static std::string cmderr_to_string(u32 error);

private:
	void exit();
	void errorlog_write_line(const char *line);
	void print_text(const std::string &text, int wrapcol);
	void update_views(int type);

	u32 internal_parse_command(const std::string &original, bool execute);
	u32 internal_execute_command(bool execute, int params, char **param);
	const debug_command *find_command(std::string_view name, int &candidates) const;
	void execute_help_custom(int ref, const std::vector<std::string> &params);
	static void trim_parameter(char **paramptr, bool keep_quotes);

	running_machine &m_machine;
	// the console while it lives, for the machine's callbacks, which outlive it
	std::shared_ptr<debugger_console *> m_alive = std::make_shared<debugger_console *>(this);
	text_buffer *m_console_textbuf = nullptr;
	text_buffer *m_errorlog_textbuf = nullptr;
	std::unique_ptr<debug_command> m_commandlist;
	struct source_file
	{
		util::core_file::ptr file;
		std::unique_ptr<util::text_line_reader> reader;
		std::string name;
		// its lines run as remote lines
		bool remote;
		bool flood_said = false;
	};
	// far past the longest command: such a line is passed over unheld
	static constexpr std::size_t MAX_SCRIPT_LINE = 0x10000;
	static constexpr std::size_t MAX_SOURCE_DEPTH = 16;
	// the innermost last
	std::vector<source_file> m_source_files;
	remote_check m_remote_check;
	// the line running comes from a remote client, and so did the script
	bool m_remote = false;
	// where the caret of the last failed line goes
	int m_error_column = 0;
	// "script.cmd: line 2: " while a script's line runs, for its errors
	std::string m_script_place;
	bool m_lowered_case = false;
	std::string *m_capture = nullptr;
};

#endif // VEXO_EMU_DEBUG_DEBUGCON_H
