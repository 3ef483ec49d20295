// The debugger console: command registry, parsing and running of command
// lines, scripts, and the console and error-log buffers.
#include "debugcon.h"

#include "debugcpu.h"
#include "debugger.h"
#include "debugvw.h"
#include "express.h"
#include "textbuf.h"

#include "corestr.h"
#include "device/gamedrv.h"
#include "emucore.h"
#include "emuinfo.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "video/video.h"

#include "osdexit.h"
#include "osdfile.h"

#include <cctype>
#include <cerrno>
#include <cstring>

namespace {

constexpr u32 CONSOLE_BUFFER_BYTES = 0x100000;
constexpr u32 CONSOLE_BUFFER_LINES = 52428;

bool is_blank(const char *text)
{
	for (; *text; ++text)
		if (!std::isspace(u8(*text)))
			return false;
	return true;
}

// The closing quote of the double-quoted text that opens at quote, a
// backslash taking the character after it as it is; the end of the text
// when it has none.
template <typename Char>
Char *closing_quote(Char *quote)
{
	Char *p = quote + 1;
	for ( ; *p && (*p != '"'); ++p)
		if ((*p == '\\') && p[1])
			++p;
	return p;
}

// where a script line's comment begins: the first "//" outside double quotes
std::string::size_type comment_start(const std::string &line)
{
	for (const char *p = line.c_str(); *p; ++p)
	{
		if (*p == '"')
		{
			p = closing_quote(p);
			if (!*p)
				break;
		}
		else if ((p[0] == '/') && (p[1] == '/'))
		{
			return std::string::size_type(p - line.c_str());
		}
	}
	return std::string::npos;
}

} // anonymous namespace

debugger_console::debug_command::debug_command(const char *name, u32 flags, int ref, int minparams, int maxparams, handler_func &&handler)
	: m_handler(std::move(handler))
	, m_flags(flags)
	, m_ref(ref)
	, m_minparams(minparams)
	, m_maxparams(maxparams)
{
	std::strncpy(m_name, name, MAX_COMMAND_NAME);
	m_name[MAX_COMMAND_NAME] = 0;
}

debugger_console::debugger_console(running_machine &machine)
	: m_machine(machine)
{
	m_console_textbuf = text_buffer_alloc(CONSOLE_BUFFER_BYTES, CONSOLE_BUFFER_LINES);
	if (!m_console_textbuf)
		return;
	m_errorlog_textbuf = text_buffer_alloc(CONSOLE_BUFFER_BYTES, CONSOLE_BUFFER_LINES);
	if (!m_errorlog_textbuf)
		return;

	printf("%s debugger version %s\n", emulator_info::get_appname(), emulator_info::get_build_version());
	printf("Currently targeting %s (%s)\n", machine.system().name, machine.root_device().type().fullname());

	// the machine keeps its callbacks after a start that fails later and
	// drops the console: they find it gone
	machine.add_notifier(MACHINE_NOTIFY_EXIT, machine_notify_delegate([alive = m_alive] { if (*alive) (*alive)->exit(); }));
	machine.add_logerror_callback([alive = m_alive] (const char *line) { if (*alive) (*alive)->errorlog_write_line(line); });

	register_command("helpcustom", 0, 0, 0, 0, [this] (int ref, const std::vector<std::string> &params) { execute_help_custom(ref, params); });
}

debugger_console::~debugger_console()
{
	*m_alive = nullptr;
	exit();
}

void debugger_console::exit()
{
	text_buffer_free(m_console_textbuf);
	m_console_textbuf = nullptr;
	text_buffer_free(m_errorlog_textbuf);
	m_errorlog_textbuf = nullptr;
	// unlinked one at a time, so a long registry does not recurse deeply
	while (m_commandlist)
		m_commandlist = std::move(m_commandlist->m_next);
}

void debugger_console::register_command(const char *name, u32 flags, int ref, int minparams, int maxparams, handler_func &&handler)
{
	if (m_machine.phase() != machine_phase::INIT)
		throw emu_fatalerror("Can only call debugger_console::register_command() at init time!");
	if (!(m_machine.debug_flags & DEBUG_FLAG_ENABLED))
		throw emu_fatalerror("Cannot call debugger_console::register_command() when debugger is not running");

	auto command = std::make_unique<debug_command>(name, flags, ref, minparams, maxparams, std::move(handler));
	command->m_next = std::move(m_commandlist);
	m_commandlist = std::move(command);
}

void debugger_console::execute_help_custom(int, const std::vector<std::string> &)
{
	for (const debug_command *cmd = m_commandlist.get(); cmd; cmd = cmd->next())
	{
		if (cmd->flags() & CMD_CUSTOM_HELP)
		{
			std::string line = util::string_format("%s help", cmd->name());
			char *params[1] = { line.data() };
			internal_execute_command(true, 1, params);
		}
	}
}

// Strips spaces and enclosing braces, and the quotes of a quoted argument
// unless the command keeps them; a quoted argument ends the stripping.
void debugger_console::trim_parameter(char **paramptr, bool keep_quotes)
{
	char *param = *paramptr;
	std::size_t len = std::strlen(param);
	bool repeat;
	do
	{
		repeat = false;
		while (*param == ' ')
		{
			++param;
			--len;
		}
		while ((len > 0) && (param[len - 1] == ' '))
			param[--len] = 0;
		if ((len >= 2) && (param[0] == '{') && (param[len - 1] == '}'))
		{
			param[--len] = 0;
			++param;
			--len;
			repeat = true;
		}
		else if ((len >= 2) && (param[0] == '"') && (param[len - 1] == '"'))
		{
			if (!keep_quotes)
			{
				param[--len] = 0;
				++param;
				--len;
			}
		}
	}
	while (repeat);
	*paramptr = param;
}

u32 debugger_console::internal_execute_command(bool execute, int params, char **param)
{
	if (params == 0)
		return 0;

	// the name, and the first argument after the white space that ends it
	char *command = param[0];
	while (std::isspace(u8(*command)))
		++command;
	char *end = command;
	while (*end && !std::isspace(u8(*end)))
		++end;
	if (*end)
	{
		*end = 0;
		char *rest = end + 1;
		if (!is_blank(rest))
			param[0] = rest;
		else
			params = 0;
	}
	else
	{
		params = 0;
	}

	int candidates;
	const debug_command *const found = find_command(command, candidates);
	if (candidates == 0)
		return make_cmderr(CE_UNKNOWN_COMMAND, 0);
	if (candidates > 1)
		return make_cmderr(CE_AMBIGUOUS_COMMAND, 0);

	// the commas between the arguments end them
	for (int i = 1; i < params; ++i)
		param[i][-1] = 0;
	for (int i = 0; i < params; ++i)
		trim_parameter(&param[i], found->flags() & CMD_KEEP_QUOTES);

	if (params < found->minparams())
		return make_cmderr(CE_NOT_ENOUGH_PARAMS, 0);
	if (params > found->maxparams())
		return make_cmderr(CE_TOO_MANY_PARAMS, 0);

	bool const checked = m_remote && m_remote_check;
	if (execute || checked)
	{
		std::vector<std::string> args(param, param + params);
		if (checked && !m_remote_check(found->name(), args))
			return CMDERR_REFUSED;
		if (execute)
			found->handler()(found->ref(), args);
	}
	return 0;
}

// The command a name selects, the one of that whole name or else the only
// one it begins, with the number of candidates: with none, or more than one
// and no whole name among them, nothing is selected.
const debugger_console::debug_command *debugger_console::find_command(std::string_view name, int &candidates) const
{
	const debug_command *found = nullptr;
	candidates = 0;
	for (const debug_command *cmd = m_commandlist.get(); cmd; cmd = cmd->next())
	{
		std::string_view const candidate(cmd->name());
		if (candidate.substr(0, name.size()) != name)
			continue;
		found = cmd;
		if (candidate.size() == name.size())
		{
			candidates = 1;
			return found;
		}
		++candidates;
	}
	return (candidates == 1) ? found : nullptr;
}

u32 debugger_console::internal_parse_command(const std::string &original, bool execute)
{
	m_error_column = 0;
	if (original.length() > MAX_COMMAND_LENGTH)
		return CMDERR_LINE_TOO_LONG;

	std::string buffer = original;
	char *const base = buffer.data();
	char *const lineend = base + buffer.length();
	char *command_start = base;
	while (command_start < lineend)
	{
		char *params[MAX_COMMAND_PARAMS];
		int paramcount = 1;
		params[0] = command_start;
		// an assignment, or an increment or decrement, in the first parameter
		bool assigns = false, steps = false;
		std::string stack;
		char *p = command_start;
		bool lowered = false;
		for ( ; *p; ++p)
		{
			char const c = *p;
			if (c == '"')
			{
				char *const quote = p;
				p = closing_quote(p);
				if (!*p)
				{
					m_error_column = int(quote - base);
					return make_cmderr(CE_UNBALANCED_QUOTES, m_error_column);
				}
			}
			else if ((c == '(') || (c == '[') || (c == '{'))
			{
				stack.push_back(c);
			}
			else if ((c == ')') || (c == ']') || (c == '}'))
			{
				char const open = (c == ')') ? '(' : (c == ']') ? '[' : '{';
				if (stack.empty() || (stack.back() != open))
				{
					m_error_column = int(p - base);
					return make_cmderr(CE_UNBALANCED_PARENS, m_error_column);
				}
				stack.pop_back();
			}
			else if ((c == ',') && stack.empty())
			{
				if (paramcount >= MAX_COMMAND_PARAMS)
				{
					m_error_column = int(command_start - base);
					return make_cmderr(CE_TOO_MANY_PARAMS, m_error_column);
				}
				params[paramcount++] = p + 1;
			}
			else if ((c == ';') && stack.empty())
			{
				break;
			}
			else if ((c == '=') && stack.empty() && (paramcount == 1))
			{
				assigns = true;
			}
			else if (((c == '+') || (c == '-')) && (p[1] == c) && stack.empty() && (paramcount == 1))
			{
				steps = true;
				*++p = c;
			}
			else
			{
				*p = char(std::tolower(u8(c)));
				lowered = lowered || (*p != c);
			}
		}
		if (execute)
			m_lowered_case = lowered;
		if (!stack.empty())
		{
			m_error_column = int(lineend - base);
			return make_cmderr(CE_UNBALANCED_PARENS, m_error_column);
		}
		bool const last = !*p;
		char *const next = *p ? (p + 1) : p;
		*p = 0;

		// nothing after the last ';' is no command; nothing before one is a mistake
		if ((paramcount == 1) && is_blank(command_start))
		{
			if (last)
				break;
			m_error_column = int(p - base);
			return make_cmderr(CE_EMPTY_COMMAND, m_error_column);
		}

		char *word = command_start;
		while (std::isspace(u8(*word)))
			++word;
		bool isexpr = assigns;
		if ((word[0] == 'd') && (word[1] == 'o') && std::isspace(u8(word[2])))
		{
			// right at the start the console evaluates it; after spaces (print 1; do x=1) the do command does
			isexpr = (word == command_start);
			if (isexpr)
			{
				command_start = word + 3;
				params[0] = command_start;
			}
		}
		else if (steps && !assigns)
		{
			// a command's own argument may count up or down: print temp0++
			char *end = word;
			while (*end && !std::isspace(u8(*end)))
				++end;
			int candidates;
			isexpr = !find_command(std::string_view(word, std::size_t(end - word)), candidates);
		}

		if (isexpr && (paramcount == 1))
		{
			try
			{
				debugger_cpu &cpu = m_machine.debugger()->cpu();
				parsed_expression expr(cpu.visible_symtable(), command_start);
				if (execute)
					expr.execute_tokens();
			}
			catch (const expression_error &err)
			{
				m_error_column = int(command_start - base) + err.offset();
				return make_cmderr(CE_EXPRESSION_ERROR, err.code());
			}
		}
		else
		{
			u32 const result = internal_execute_command(execute, paramcount, params);
			if (result == CMDERR_REFUSED)
				return result;
			if (result != 0)
			{
				m_error_column = int(command_start - base);
				return make_cmderr(cmderr_class(result), m_error_column);
			}
		}
		command_start = next;
	}
	return 0;
}

u32 debugger_console::execute_command(const std::string &command, bool echo, bool remote)
{
	if (echo)
		printf(">%s\n", command);

	// a remote line is looked through whole first: nothing of it runs when
	// the check refuses a part
	struct origin_scope
	{
		bool &current;
		bool const outer;
		~origin_scope() { current = outer; }
	} const scope{ m_remote, m_remote };
	m_remote = scope.outer || remote;
	u32 result = m_remote ? internal_parse_command(command, false) : 0;
	if (result != CMDERR_REFUSED)
		result = internal_parse_command(command, true);
	if ((result != 0) && (result != CMDERR_REFUSED))
	{
		if (!echo)
			printf(">%s\n", command);
		printf(" %*s^\n", m_error_column, "");
		printf("%s%s\n", m_script_place, cmderr_to_string(result));
	}

	if (echo)
	{
		update_views(VIEW_TYPE_NONE);
		if (debugger_manager *const debugger = m_machine.debugger())
			debugger->refresh_display();
	}
	return result;
}

u32 debugger_console::validate_command(const char *command)
{
	return internal_parse_command(command, false);
}

void debugger_console::source_script(const char *file)
{
	if (!file)
	{
		m_source_files.clear();
		return;
	}
	if (m_source_files.size() >= MAX_SOURCE_DEPTH)
	{
		printf("Cannot source '%s': scripts nest at most %d deep\n", file, int(MAX_SOURCE_DEPTH));
		return;
	}

	// a folder opens as a stream whose first read fails, and a FIFO or socket
	// would hold the program until a writer came; a device reads as it is
	std::string refused = special_file_kind(file);
	if (!refused.empty() && (refused.find("device") == std::string::npos))
		refused.insert(0, ": ");
	else
		refused.clear();
	util::core_file::ptr host;
	if (refused.empty() && (util::core_file::open(file, OPEN_FLAG_READ, host) != osd_file::error::NONE))
	{
		host.reset();
		refused = ": " + osd_open_failure_reason(file, errno);
	}
	if (!host)
	{
		if (m_machine.phase() != machine_phase::RUNNING)
			throw emu_fatalerror("Cannot open command file '%s'%s\n", file, refused);
		printf("Cannot open command file '%s'%s\n", file, refused);
		return;
	}
	// a line the console refuses as too long still runs to say so; one far
	// longer is passed over unheld
	std::string const name(file);
	auto reader = std::make_unique<util::text_line_reader>(*host,
			[this, name] (unsigned line, const std::string &what) { printf("%s: line %u %s\n", name, line, what); },
			MAX_SCRIPT_LINE);
	m_source_files.push_back(source_file{ std::move(host), std::move(reader), name, m_remote, false });
}

bool debugger_console::exit_requested() const
{
	return m_machine.exit_pending() || osd_exit_requested();
}

void debugger_console::process_source_file()
{
	debugger_manager *const debugger = m_machine.debugger();
	// the views are drawn again once the lines run now are done
	struct view_hold
	{
		debug_view_manager *const views;
		explicit view_hold(debug_view_manager *v) : views(v) { if (views) views->hold_updates(); }
		~view_hold() { if (views) views->release_updates(); }
	} const hold(m_source_files.empty() ? nullptr : m_machine.debug_view());
	while (!m_source_files.empty() && debugger && debugger->cpu().execution_stopped())
	{
		if (osd_exit_requested() && !m_machine.exit_pending())
			m_machine.schedule_exit();
		if (m_machine.exit_pending())
			break;

		source_file &script = m_source_files.back();
		bool const remote = script.remote;
		std::string line;
		if (!script.reader->next(line))
		{
			if (exit_requested())
				continue;
			if (script.reader->unsaid())
				printf("%s: %u more bad lines not shown\n", script.name, script.reader->unsaid());
			m_source_files.pop_back();
			continue;
		}

		std::string::size_type const comment = comment_start(line);
		if (comment != std::string::npos)
			line.erase(comment);
		strtrimrightspace(line);
		// of many lines that do not parse, the first few are said
		bool const run = !line.empty() && ((validate_command(line.c_str()) == 0) || script.reader->count());
		if (script.reader->unsaid() && !script.flood_said)
		{
			// the script may never end (its last line a go), and its count
			// with it: say now that lines go unsaid
			printf("%s: more bad lines follow, counted and not shown\n", script.name);
			script.flood_said = true;
		}
		// the line may source a script, which moves this one
		if (run)
		{
			m_script_place = util::string_format("%s: line %u: ", script.name, script.reader->line_number());
			execute_command(line, true, remote);
			m_script_place.clear();
		}
	}
}

std::string debugger_console::cmderr_to_string(u32 error)
{
	static const char *const texts[] = {
		"unknown error", "unknown command", "ambiguous command", "unbalanced parentheses",
		"unbalanced quotes", "not enough parameters for command", "too many parameters for command" };
	if (error == CMDERR_LINE_TOO_LONG)
		return util::string_format("line too long (at most %d characters)", MAX_COMMAND_LENGTH);
	u32 const errclass = cmderr_class(error);
	if (errclass == CE_EXPRESSION_ERROR)
		return util::string_format("error in assignment expression: %s", expression_error::code_string(int(cmderr_position(error))));
	if (errclass == CE_EMPTY_COMMAND)
		return "empty command (nothing before this ';')";
	if (errclass < CE_EXPRESSION_ERROR)
		return texts[errclass];
	return texts[CE_NONE];
}

void debugger_console::print_text(const std::string &text, int wrapcol)
{
	if (m_capture)
	{
		*m_capture += text;
		return;
	}
	// after the exit notification the buffers are gone and the text is dropped
	if (!m_console_textbuf)
		return;
	if (wrapcol > 0)
		text_buffer_print_wrap(m_console_textbuf, text.c_str(), wrapcol);
	else
		text_buffer_print(m_console_textbuf, text.c_str());
	update_views(VIEW_TYPE_CONSOLE);
}

void debugger_console::vprintf(const util::detail::format_argument_pack<std::ostream> &args)
{
	print_text(util::string_format(args), 0);
}

void debugger_console::vprintf_wrap(int wrapcol, const util::detail::format_argument_pack<std::ostream> &args)
{
	print_text(util::string_format(args), wrapcol);
}

void debugger_console::errorlog_write_line(const char *line)
{
	if (!m_errorlog_textbuf)
		return;
	text_buffer_print(m_errorlog_textbuf, line);
	update_views(VIEW_TYPE_LOG);
}

void debugger_console::update_views(int type)
{
	if (debug_view_manager *const views = m_machine.debug_view())
		views->update_all(debug_view_type(type));
}
