// The disassembly view: one device's instructions from an expression's
// address, or around its program counter, with breakpoints, visited code,
// opcode bytes or comments.
#ifndef VEXO_EMU_DEBUG_DVDISASM_H
#define VEXO_EMU_DEBUG_DVDISASM_H

#include "debugvw.h"

#include "disasmintf.h"

#include <string>
#include <vector>

// Declares a source that ties one device to two address spaces, and a view that keeps decoded
// instructions as a vector of line records. The generating methods borrow a debug_disasm_buffer
// from their caller for each run, whereas redraw takes none and has just the view's own state to
// work from. Settings, expression and line records live in the view and last from one update to
// the next.
class address_space;
class debug_disasm_buffer;

enum disasm_right_column
{
	DASM_RIGHTCOL_NONE,
	DASM_RIGHTCOL_RAW,
	DASM_RIGHTCOL_ENCRYPTED,
	DASM_RIGHTCOL_COMMENTS
};

// The private constructor and the friend declaration leave creation to the view. Both spaces are
// references bound at construction, so a source cannot be pointed at other spaces or assigned
// later.
class debug_view_disasm_source : public debug_view_source
{
	friend class debug_view_disasm;

public:
	address_space &space() const { return m_space; }

private:
	debug_view_disasm_source(std::string &&name, device_t &device);

	address_space &m_space;
	address_space &m_decrypted_space;
};

class debug_view_disasm : public debug_view
{
public:
	debug_view_disasm(running_machine &machine, debug_view_osd_update_func osdupdate, void *osdprivate);
	virtual ~debug_view_disasm();

	const char *expression() const { return m_expression.string(); }
	disasm_right_column right_column() const { return m_right_column; }
	u32 backward_steps() const { return m_backwards_steps; }
	u32 disasm_width() const { return m_dasm_width; }
	offs_t selected_address();
	int address_position(offs_t address) const;

	void set_expression(const std::string &expression);
	void set_right_column(disasm_right_column contents);
	void set_backward_steps(u32 steps);
	void set_disasm_width(u32 width);
	void set_selected_address(offs_t address);
	virtual void set_source(const debug_view_source &source) override;

	// text from start to end (total-area columns) on a visible row, spaces past its end
	void print(u32 row, std::string text, s32 start, s32 end, u8 attrib);

	static constexpr int DASM_MAX_BYTES = 16;
	static constexpr int DEFAULT_DASM_WIDTH = 50;
	static constexpr int DEFAULT_DASM_LINES = 1000;

protected:
	virtual void view_update() override;
	virtual void view_notify(debug_view_notification type) override;
	virtual void view_char(int chval) override;
	virtual void view_click(const int button, const debug_view_xy &pos) override;

private:
	// The constructor takes what decoding yields: address, size and the text, which is moved in.
	// The other strings start empty and the flags false, so a later step has to fill them in
	// before the line is complete.
	struct dasm_line
	{
		dasm_line(offs_t address, offs_t size, std::string &&dasm) : m_address(address), m_size(size), m_dasm(std::move(dasm)) { }

		offs_t m_address;
		offs_t m_size;
		std::string m_adr;
		std::string m_dasm;
		std::string m_rawdata;
		std::string m_encdata;
		std::string m_comment;
		bool m_is_pc = false;
		bool m_is_bp = false;
		bool m_is_visited = false;
	};

	void enumerate_sources();
	offs_t current_pc() const;
	void generate_dasm(debug_disasm_buffer &buffer, offs_t pc);
	bool generate_with_pc(debug_disasm_buffer &buffer, offs_t pc);
	void generate_from_address(debug_disasm_buffer &buffer, offs_t address);
	offs_t append_line(debug_disasm_buffer &buffer, offs_t address);
	void complete_information(const debug_view_disasm_source &source, debug_disasm_buffer &buffer, offs_t pc);
	void redraw();
	// Only declared here, so calls compile just where the template's body is visible. The flag is
	// passed per call, letting each setter say whether its change needs a recompute.
	template <typename T> void change_setting(T &field, const T &value, bool recompute);

	disasm_right_column m_right_column = DASM_RIGHTCOL_RAW;
	u32 m_backwards_steps = 3;
	u32 m_dasm_width = DEFAULT_DASM_WIDTH;
	offs_t m_previous_pc = 1;
	debug_view_expression m_expression;
	std::vector<dasm_line> m_dasm;
};

#endif // VEXO_EMU_DEBUG_DVDISASM_H
