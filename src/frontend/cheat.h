// The cheat engine: cheats read from the running system's cheat files, each
// with up to four scripts of debugger expressions run against the machine's
// memory, an optional parameter chosen in the cheat menu, and the text lines
// their outputs print over the screen. The list is written back as output.xml.
#ifndef VEXO_FRONTEND_CHEAT_H
#define VEXO_FRONTEND_CHEAT_H

#include "language.h"

#include "debug/express.h"
#include "ui/text.h"

#include "machine/emuopts.h"
#include "machine/machine.h"

#include "vecstream.h"
#include "xmlfile.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class cheat_manager;
class debugger_cpu;
class emu_file;
class render_container;
class vexo_ui_manager;

// the states of a cheat and the slots of its scripts, as the "state" words name them
enum script_state
{
	SCRIPT_STATE_OFF = 0,
	SCRIPT_STATE_ON,
	SCRIPT_STATE_RUN,
	SCRIPT_STATE_CHANGE,
	SCRIPT_STATE_COUNT
};


// A value chosen in the cheat menu: a range walked by a step, or a list of items.
class cheat_parameter
{
public:
	cheat_parameter(cheat_manager &manager, symbol_table &symbols, const std::string &filename, const util::xml::data_node &paramnode);

	u64 value() const { return m_value; }
	bool has_itemlist() const { return !m_itemlist.empty(); }
	bool is_minimum() const { return m_value == (has_itemlist() ? m_itemlist.front().value.first : m_minval.first); }
	bool is_maximum() const { return m_value == (has_itemlist() ? m_itemlist.back().value.first : m_maxval.first); }

	const std::string &text();
	void save(emu_file &file) const;

	bool set_minimum_state();
	bool set_prev_state();
	bool set_next_state();

private:
	using number_and_format = std::pair<u64, util::xml::data_node::int_format>;

	struct item
	{
		std::string text;
		number_and_format value;
	};

	static std::string format_number(const number_and_format &number);

	number_and_format m_minval;
	number_and_format m_maxval;
	number_and_format m_stepval;
	u64 m_value = 0;
	std::string m_curtext;
	std::vector<item> m_itemlist;
};


// The entries of one state's script, run in order.
class cheat_script
{
public:
	class script_entry
	{
	public:
		static constexpr int MAX_ARGUMENTS = 32;
		// a field wider than this is wider than any line of the cheat's output shows
		static constexpr int MAX_FORMAT_WIDTH = 1023;

		script_entry(cheat_manager &manager, symbol_table &symbols, const std::string &filename, const util::xml::data_node &entrynode, bool isaction);

		void execute(cheat_manager &manager, u64 &argindex);
		void save(emu_file &file) const;

	private:
		class output_argument
		{
		public:
			output_argument(cheat_manager &manager, symbol_table &symbols, const std::string &filename, const util::xml::data_node &argnode);

			u64 count() const { return m_count; }
			u64 values(u64 &argindex, u64 *result);
			void save(emu_file &file) const;

		private:
			u64 m_count;
			parsed_expression m_expression;
		};

		void validate_format(const std::string &filename, int line);

		// what each frame reads comes first, in the order it reads it, up to
		// the expression's own tokens; a condition only where one is given
		std::unique_ptr<parsed_expression> m_condition;
		u32 m_argcount = 0;
		s8 m_line = 0;
		ui::text_layout::text_justify m_justify = ui::text_layout::text_justify::LEFT;
		std::string m_format;
		parsed_expression m_expression;
		std::vector<output_argument> m_arglist;
	};

	cheat_script(cheat_manager &manager, symbol_table &symbols, const std::string &filename, const util::xml::data_node &scriptnode);

	script_state state() const { return m_state; }
	void execute(cheat_manager &manager, u64 &argindex);
	void save(emu_file &file) const;

	// starts fetching the entries into the cache
	void prefetch_entries() const
	{
		const char *const begin = reinterpret_cast<const char *>(m_entrylist.data());
		const char *const end = reinterpret_cast<const char *>(m_entrylist.data() + m_entrylist.size());
		for (const char *line = begin; line < end; line += 64)
			__builtin_prefetch(line);
	}

private:
	// side by side, so that a frame walks them in one run of memory
	std::vector<script_entry> m_entrylist;
	script_state m_state;
};


// One cheat of the list: its scripts, parameter, temporaries and state.
class cheat_entry
{
public:
	cheat_entry(cheat_manager &manager, symbol_table &manager_symbols, const std::string &filename, const util::xml::data_node &cheatnode);
	~cheat_entry();
	cheat_entry(const cheat_entry &) = delete;
	cheat_entry &operator=(const cheat_entry &) = delete;

	cheat_manager &manager() const { return m_manager; }
	script_state state() const { return m_state; }
	const std::string &description() const { return m_description; }
	const std::string &comment() const { return m_comment; }
	const cheat_parameter *parameter() const { return m_parameter.get(); }

	bool has_run_script() const { return bool(m_run_script); }
	bool has_on_script() const { return bool(m_on_script); }
	bool has_off_script() const { return bool(m_off_script); }
	bool has_change_script() const { return bool(m_change_script); }

	void save(emu_file &file) const;

	bool set_state(script_state newstate);
	bool select_default_state();
	bool select_previous_state();
	bool select_next_state();
	bool activate();

	void menu_text(std::string &description, std::string &state, u32 &flags);
	bool is_duplicate() const;

	// the engine's per-frame and enable-switch work
	void frame_update() { if (m_state == SCRIPT_STATE_RUN) execute_run_script(); }
	void execute_off_script() { if (m_off_script) m_off_script->execute(m_manager, m_argindex); }
	void execute_on_script() { if (m_on_script) m_on_script->execute(m_manager, m_argindex); }
	void execute_run_script() { if (m_run_script) m_run_script->execute(m_manager, m_argindex); }
	void execute_change_script() { if (m_change_script) m_change_script->execute(m_manager, m_argindex); }

	std::unique_ptr<cheat_script> &script_for_state(script_state state);

	// the stages of fetching what the coming cheats' run scripts read: the
	// script and temporaries (once the cheat itself is cached), then the
	// script's entries (once the script is)
	void prefetch_run_script() const
	{
		if (m_state == SCRIPT_STATE_RUN)
		{
			__builtin_prefetch(m_run_script.get());
			__builtin_prefetch(m_tempvar.get());
		}
	}
	void prefetch_run_entries() const
	{
		if ((m_state == SCRIPT_STATE_RUN) && m_run_script)
			m_run_script->prefetch_entries();
	}

private:
	bool is_text_only() const { return !m_parameter && !m_on_script && !m_off_script && !m_run_script; }
	bool is_oneshot() const { return !m_parameter && m_on_script && !m_off_script && !m_run_script; }
	bool is_onoff() const { return !m_parameter && (m_run_script || (m_off_script && m_on_script)); }
	bool is_value_parameter() const { return m_parameter && (m_run_script || m_off_script); }
	bool is_oneshot_parameter() const { return m_parameter && !m_run_script && !m_off_script; }

	// what each frame reads comes first
	cheat_manager &m_manager;
	script_state m_state = SCRIPT_STATE_OFF;
	int m_numtemp;
	std::unique_ptr<cheat_script> m_run_script;
	u64 m_argindex = 0;
	std::unique_ptr<u64[]> m_tempvar;
	std::unique_ptr<cheat_script> m_on_script;
	std::unique_ptr<cheat_script> m_off_script;
	std::unique_ptr<cheat_script> m_change_script;
	std::unique_ptr<cheat_parameter> m_parameter;
	std::string m_description;
	std::string m_comment;
	symbol_table m_symbols;
};


class cheat_manager
{
public:
	static constexpr int CHEAT_VERSION = 1;
	// the most temporaries one cheat may ask for
	static constexpr int MAX_TEMPVARIABLES = 1024;
	// a cheat file's text, before it is parsed
	static constexpr u64 CHEAT_MAX_FILE_BYTES = 32 << 20;

	explicit cheat_manager(running_machine &machine);
	~cheat_manager();
	cheat_manager(const cheat_manager &) = delete;
	cheat_manager &operator=(const cheat_manager &) = delete;

	running_machine &machine() const { return m_machine; }
	bool enabled() const { return !m_disabled; }
	bool cheats_enabled() const { return !m_disabled; }
	const std::vector<std::unique_ptr<cheat_entry>> &cheat_list() const { return m_cheatlist; }
	symbol_table &symbols() { return m_symtable; }
	u64 frame_count() const { return m_framecount; }

	void set_enable(bool enable);
	void reload();
	bool save_all(const std::string &filename);
	void load_cheats(const std::string &filename);

	std::string &get_output_string(int row, ui::text_layout::text_justify justify);
	// records one output line of a script for its slot; it is formatted when
	// the slot is read, so a later line into the same slot costs the earlier
	// one no formatting
	void defer_output(int row, ui::text_layout::text_justify justify, const std::string &format, const u64 *values, std::size_t count);
	void render_text(vexo_ui_manager &ui, render_container &container);

	static std::string quote_expression(const parsed_expression &expression);
	static u64 execute_frombcd(int params, const u64 *param);
	static u64 execute_tobcd(int params, const u64 *param);

private:
	// a slot's line waiting for its format: the values of a pack of 2, 8 or all
	struct deferred_line
	{
		const std::string *format = nullptr;
		std::size_t count = 0;
		std::array<u64, cheat_script::script_entry::MAX_ARGUMENTS> values;
	};

	// a slot's text as last laid out for drawing, kept while the text and the
	// UI's layout for it stay the same
	struct drawn_line
	{
		std::string text;
		std::optional<ui::text_layout> layout;
	};

	bool cheat_option() const { return m_machine.options().int_value(OPTION_CHEAT) != 0; }
	void frame_update();
	// the slot of a line, or -1 when no line is visible
	int output_index(int row, ui::text_layout::text_justify justify);
	void format_deferred(std::size_t slot);
	void format_all_deferred();
	ui::text_layout &drawn_layout(vexo_ui_manager &ui, render_container &container, std::size_t slot);

	running_machine &m_machine;
	std::vector<std::unique_ptr<cheat_entry>> m_cheatlist;
	u64 m_framecount = 0;
	std::vector<std::string> m_output;
	std::vector<deferred_line> m_deferred;
	std::vector<ui::text_layout::text_justify> m_justify;
	std::vector<drawn_line> m_drawn;
	u8 m_numlines = 0;
	s8 m_lastline = 0;
	bool m_disabled = true;
	symbol_table m_symtable;
	std::unique_ptr<debugger_cpu> m_cpu;
	std::string m_scratch;
	util::ovectorstream m_format_stream;
};

#endif // VEXO_FRONTEND_CHEAT_H
