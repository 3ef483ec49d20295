// The disassembly view.
#include "dvdisasm.h"

#include "debugcmd.h"
#include "debugcpu.h"

#include "device/device.h"
#include "device/didisasm.h"
#include "device/dimemory.h"
#include "device/distate.h"
#include "emucore.h"
#include "machine/machine.h"
#include "memory/emumem.h"

#include "disasmintf.h"
#include "strformat.h"

#include <algorithm>
#include <cstring>

// Lists instructions around the program counter or from an expression's address, and draws them
// with their bytes or comments. Each update runs in a fixed order: generate_dasm picks the start
// and rebuilds m_dasm, complete_information fills in the texts and marks of the lines, and redraw
// copies the visible part into the cells. The lines, PC and scroll position left by one update
// decide whether the next can keep the listing's start. Keys, clicks and setters change their
// state and mark an update as pending.
debug_view_disasm_source::debug_view_disasm_source(std::string &&name, device_t &device)
	: debug_view_source(std::move(name), &device)
	, m_space(dynamic_cast<device_memory_interface &>(device).space(AS_PROGRAM))
	, m_decrypted_space(dynamic_cast<device_memory_interface &>(device).has_space(AS_OPCODES)
			? dynamic_cast<device_memory_interface &>(device).space(AS_OPCODES) : m_space)
{
}


debug_view_disasm::debug_view_disasm(running_machine &machine, debug_view_osd_update_func osdupdate, void *osdprivate)
	: debug_view(machine, VIEW_TYPE_DISASSEMBLY, osdupdate, osdprivate)
	, m_expression(machine)
{
	// Runs in this constructor's body, not in the base's, so virtual calls made while the first
	// source is selected reach this class.
	enumerate_sources();
	if (m_source_list.empty())
		throw std::bad_alloc();
	m_total.y = DEFAULT_DASM_LINES;
	m_supports_cursor = true;
}

debug_view_disasm::~debug_view_disasm() = default;

// every device with a disassembler and a program space
void debug_view_disasm::enumerate_sources()
{
	m_source_list.clear();
	for (device_disasm_interface &dasm : device_interface_iterator<device_disasm_interface>(machine().root_device()))
	{
		device_t &device = dasm.device();
		device_memory_interface *memory;
		// The source's constructor casts to the memory interface by reference and takes the
		// program space at once, so devices without them must be dropped here; without the
		// interface the cast would throw.
		if (!device.interface(memory) || !memory->space_config(AS_PROGRAM))
			continue;
		m_source_list.push_back(std::unique_ptr<const debug_view_source>(
				new debug_view_disasm_source(util::string_format("%s '%s'", device.name(), device.tag()), device)));
	}
	if (!m_source_list.empty())
		set_source(*m_source_list.front());
}

// A source change empties the lines and asks for an update, so that the
// next bracket lists afresh before anyone reads a line.
void debug_view_disasm::set_source(const debug_view_source &source)
{
	if (&source == m_source)
		return;
	debug_view::set_source(source);
	m_dasm.clear();
	m_update_pending = true;
}

void debug_view_disasm::view_notify(debug_view_notification type)
{
	if (type == VIEW_NOTIFY_CURSOR)
	{
		if (m_cursor_visible)
			adjust_visible_y_for_cursor();
	}
	else if (type == VIEW_NOTIFY_SOURCE)
	{
		const auto &source = static_cast<const debug_view_disasm_source &>(*m_source);
		m_expression.set_context(&source.device()->debug()->symtable());
		// Sets how bare digits are read: 100 means 64 in an octal space and 256 elsewhere.
		m_expression.set_base(source.space().is_octal() ? 8 : 16);
	}
}

offs_t debug_view_disasm::current_pc() const
{
	const auto &source = static_cast<const debug_view_disasm_source &>(*m_source);
	device_state_interface *state;
	if (!source.device()->interface(state))
		return 0;
	return offs_t(state->state_int(STATE_GENERIC_PCBASE)) & source.space().logaddrmask();
}

void debug_view_disasm::view_char(int chval)
{
	s32 row = m_cursor.y;
	switch (chval)
	{
	case VIEW_KEY_UP:
		if (row > 0)
			--row;
		break;
	case VIEW_KEY_DOWN:
		if (row < m_total.y - 1)
			++row;
		break;
	case VIEW_KEY_PAGE_UP:
		// A page is three rows less than the window: with 20 rows visible, row 30 goes to row 13.
		row = std::max(row - m_visible.y + 3, 0);
		break;
	case VIEW_KEY_PAGE_DOWN:
		row += m_visible.y - 3;
		if (row >= m_total.y)
			row = m_total.y - 1;
		break;
	case VIEW_KEY_HOME:
	{
		offs_t const pc = current_pc();
		for (std::size_t i = 0; i < m_dasm.size(); ++i)
		{
			if (m_dasm[i].m_address == pc)
				row = s32(i);
		}
		break;
	}
	case VIEW_KEY_CTRL_HOME:
		row = 0;
		break;
	case VIEW_KEY_CTRL_END:
		row = m_total.y - 1;
		break;
	default:
		break;
	}
	if (row == m_cursor.y)
		return;
	begin_update();
	m_cursor.y = row;
	// m_cursor was set directly, so the notification is sent by hand, and before the bracket
	// closes, so that the scroll is adjusted when the lines are drawn.
	view_notify(VIEW_NOTIFY_CURSOR);
	m_update_pending = true;
	end_update();
}

void debug_view_disasm::view_click(const int, const debug_view_xy &pos)
{
	debug_view_xy const previous = m_cursor;
	m_cursor = pos;
	// Compares rows only: a second click on the cursor's row hides it, while a click on another
	// row shows it. Must be set before the notification, which tests it.
	m_cursor_visible = (pos.y == previous.y) ? !m_cursor_visible : true;
	begin_update();
	view_notify(VIEW_NOTIFY_CURSOR);
	m_update_pending = true;
	end_update();
}

// one more line, of the instruction at the address; gives the next address
offs_t debug_view_disasm::append_line(debug_disasm_buffer &buffer, offs_t address)
{
	std::string text;
	offs_t next, size;
	u32 info;
	buffer.disassemble(address, text, next, size, info);
	m_dasm.emplace_back(address, size, std::move(text));
	return next;
}

void debug_view_disasm::generate_from_address(debug_disasm_buffer &buffer, offs_t address)
{
	// The address has to be a copy: generate_dasm passes that of the first line, which this clear
	// destroys.
	m_dasm.clear();
	for (s32 i = 0; i < m_total.y; ++i)
		address = append_line(buffer, address);
}

// Walks forward from a few 64-byte steps below the PC; the walk must land
// on the PC, or the lines above it are abandoned.
bool debug_view_disasm::generate_with_pc(debug_disasm_buffer &buffer, offs_t pc)
{
	const auto &source = static_cast<const debug_view_disasm_source &>(*m_source);
	address_space &space = source.space();
	m_dasm.clear();

	int const shift = space.addr_shift();
	offs_t const step = (shift > 0) ? (offs_t(64) << shift) : (shift < 0) ? (offs_t(64) >> -shift) : offs_t(64);
	// With 3 backward steps of 64, a PC of 0x1000 starts the walk at 0xF40. Near zero the
	// subtraction wraps to a high address, which the next test turns into 0.
	offs_t start = (pc - step * m_backwards_steps) & space.logaddrmask();
	if (start > pc)
		start = 0;

	util::disasm_interface &dasm = dynamic_cast<device_disasm_interface &>(*source.device()).get_disassembler();
	bool const linear = dasm.interface_flags() & util::disasm_interface::PC_NEEDS_CONVERSION;
	auto const order = [&dasm, linear] (offs_t address) { return linear ? dasm.pc_real_to_linear(address) : address; };

	while (order(start) < order(pc))
	{
		offs_t const next = append_line(buffer, start);
		if (order(next) < order(start))
			return false;
		start = next;
	}
	// The walk stepped over the PC, for example from 0xFFF to 0x1002 with the PC at 0x1000. The
	// caller then lists from the PC itself, replacing these lines.
	if (start != pc)
		return false;

	// Leaves at most m_backwards_steps lines above the PC: with 60 walked and 3 steps, 57 go and
	// the PC comes at row 3.
	if (m_dasm.size() > m_backwards_steps)
		m_dasm.erase(m_dasm.begin(), m_dasm.end() - m_backwards_steps);

	// start equals the PC here, so the first line added is the PC's own. The max keeps a negative
	// total from becoming a huge size.
	while (m_dasm.size() < std::size_t(std::max(m_total.y, 0)))
		start = append_line(buffer, start);
	return true;
}

void debug_view_disasm::generate_dasm(debug_disasm_buffer &buffer, offs_t pc)
{
	const auto &source = static_cast<const debug_view_disasm_source &>(*m_source);
	bool const pc_changed = pc != m_previous_pc;
	m_previous_pc = pc;

	// Only the exact text curpc follows the PC; any other expression starts the listing at its own
	// value, wherever the PC is.
	if (std::strcmp(m_expression.string(), "curpc") != 0)
	{
		if (m_expression.dirty())
			m_topleft = debug_view_xy(0, 0);
		m_expression.recompute();
		generate_from_address(buffer, offs_t(m_expression.value()) & source.space().logaddrmask());
		return;
	}

	if (address_position(pc) != -1)
	{
		// the listing keeps its start while the PC stays in it comfortably
		generate_from_address(buffer, m_dasm.front().m_address);
		// Looked up again, because changed code can disassemble to other instruction boundaries
		// and no longer have a line at the PC.
		int const pos = address_position(pc);
		if (pos != -1)
		{
			if (!pc_changed)
				return;
			// The last two rows are a margin: a top row of 10 with 20 visible accepts rows 10 to
			// 27.
			if ((pos >= m_topleft.y) && (pos < m_topleft.y + m_visible.y - 2))
				return;
			if (pos < m_total.y - m_visible.y)
			{
				// Puts the PC m_backwards_steps rows below the top: row 50 with 3 steps gives a
				// top row of 47. A PC too near the end of the listing falls through to a new one.
				m_topleft = debug_view_xy(0, std::max(pos - s32(m_backwards_steps), 0));
				return;
			}
		}
	}

	m_topleft = debug_view_xy(0, 0);
	if (!generate_with_pc(buffer, pc))
		generate_from_address(buffer, pc);
}

void debug_view_disasm::complete_information(const debug_view_disasm_source &source, debug_disasm_buffer &buffer, offs_t pc)
{
	device_debug &debug = *source.device()->debug();
	offs_t const mask = source.space().logaddrmask();

	// one sorted list of the breakpoints' addresses serves every line
	std::vector<offs_t> breakpoints;
	for (const device_debug::breakpoint *bp = debug.breakpoint_first(); bp; bp = bp->next())
		breakpoints.push_back(bp->address() & mask);
	std::sort(breakpoints.begin(), breakpoints.end());

	// comments are looked up by the code's CRC: only when there are any
	bool const comments = debug.comment_count() != 0;
	for (dasm_line &line : m_dasm)
	{
		line.m_adr = buffer.pc_to_string(line.m_address);
		line.m_rawdata = buffer.data_to_string(line.m_address, line.m_size, true);
		line.m_encdata = buffer.data_to_string(line.m_address, line.m_size, false);
		line.m_is_pc = line.m_address == pc;
		line.m_is_bp = std::binary_search(breakpoints.begin(), breakpoints.end(), line.m_address);
		line.m_is_visited = debug.track_pc_visited(line.m_address);
		// Nothing is reset when there is no comment, since every path of generate_dasm builds new
		// lines.
		if (const char *const comment = comments ? debug.comment_text(line.m_address) : nullptr)
			line.m_comment = comment;
	}
}

void debug_view_disasm::view_update()
{
	const auto &source = static_cast<const debug_view_disasm_source &>(*m_source);
	debug_disasm_buffer buffer(*source.device());
	offs_t const pc = current_pc();
	generate_dasm(buffer, pc);
	complete_information(source, buffer, pc);
	redraw();
}

void debug_view_disasm::print(u32 row, std::string text, s32 start, s32 end, u8 attrib)
{
	debug_view_char *const dest = &m_viewdata[std::size_t(row) * std::size_t(m_visible.x)];
	for (s32 col = start; col < end; ++col)
	{
		// start and end are text columns: scrolled right by 10, column 12 lands in cell 2. Columns
		// past the text become blanks, which wipes what was there.
		s32 const screen = col - m_topleft.x;
		if ((screen < 0) || (screen >= m_visible.x))
			continue;
		std::size_t const index = std::size_t(col - start);
		dest[screen].byte = (index < text.size()) ? u8(text[index]) : u8(' ');
		dest[screen].attrib = attrib;
	}
}

void debug_view_disasm::redraw()
{
	s32 const addrlen = m_dasm.empty() ? 0 : s32(m_dasm.front().m_adr.size());
	// Leaves one blank on either side of the address: 8 digits put divider1 at 10, and a width of
	// 50 then puts divider2 at 62.
	s32 const divider1 = addrlen + 2;
	s32 const divider2 = divider1 + s32(m_dasm_width) + 2;
	m_total.x = divider2 + 1 + DEFAULT_DASM_WIDTH;

	for (s32 row = 0; row < m_visible.y; ++row)
	{
		u32 const index = u32(m_topleft.y + row);
		if (index >= m_dasm.size())
			continue;
		const dasm_line &line = m_dasm[index];

		// The PC hides the breakpoint mark on the same line; the selected and visited bits are
		// added to either.
		u8 attrib = line.m_is_pc ? VIEW_ATTR_CURRENT : line.m_is_bp ? VIEW_ATTR_CHANGED : VIEW_ATTR_PLAIN;
		if (m_cursor_visible && (s32(index) == m_cursor.y))
			attrib |= VIEW_ATTR_SELECTED;
		if (line.m_is_visited)
			attrib |= VIEW_ATTR_VISITED;

		print(row, " " + line.m_adr, 0, divider1, attrib | VIEW_ATTR_ANCILLARY);
		print(row, " " + line.m_dasm, divider1, divider2, attrib);
		if ((m_right_column == DASM_RIGHTCOL_RAW) || (m_right_column == DASM_RIGHTCOL_ENCRYPTED))
		{
			std::string const text = " " + ((m_right_column == DASM_RIGHTCOL_RAW) ? line.m_rawdata : line.m_encdata);
			print(row, text, divider2, m_visible.x, attrib | VIEW_ATTR_ANCILLARY);
			if (s32(text.size()) > m_visible.x - divider2)
				print(row, "...", std::max(divider2, m_total.x - 3), m_visible.x, attrib | VIEW_ATTR_ANCILLARY);
		}
		else
		{
			print(row, line.m_comment.empty() ? std::string() : " // " + line.m_comment, divider2, m_visible.x, attrib | VIEW_ATTR_COMMENT | VIEW_ATTR_ANCILLARY);
		}
	}
}

offs_t debug_view_disasm::selected_address()
{
	// The empty bracket lets a pending update happen first, so that the lines read below are
	// current.
	begin_update();
	end_update();
	if ((m_cursor.y >= 0) && (std::size_t(m_cursor.y) < m_dasm.size()))
		return m_dasm[m_cursor.y].m_address;
	return m_dasm.empty() ? 0 : m_dasm.front().m_address;
}

void debug_view_disasm::set_selected_address(offs_t address)
{
	const auto &source = static_cast<const debug_view_disasm_source &>(*m_source);
	address &= source.space().logaddrmask();
	// Searches the lines as last listed; an address not among them leaves the cursor alone.
	for (s32 row = 0; row < m_total.y && std::size_t(row) < m_dasm.size(); ++row)
	{
		if (m_dasm[row].m_address == address)
		{
			set_cursor_position(debug_view_xy(m_cursor.x, row));
			return;
		}
	}
}

int debug_view_disasm::address_position(offs_t address) const
{
	for (std::size_t i = 0; i < m_dasm.size(); ++i)
	{
		if (m_dasm[i].m_address == address)
			return int(i);
	}
	return -1;
}

// a setting changed inside a bracket; all but the width list afresh
template <typename T>
void debug_view_disasm::change_setting(T &field, const T &value, bool recompute)
{
	begin_update();
	field = value;
	m_update_pending = true;
	if (recompute)
		m_recompute = true;
	end_update();
}

void debug_view_disasm::set_expression(const std::string &expression)
{
	// set_string marks the expression dirty even when the text is the same, and generate_dasm then
	// scrolls back to the top unless the text is curpc.
	begin_update();
	m_expression.set_string(expression);
	m_update_pending = true;
	m_recompute = true;
	end_update();
}

void debug_view_disasm::set_right_column(disasm_right_column contents) { change_setting(m_right_column, contents, true); }
// This one number sets both how many steps the walk goes back and how many lines are kept above
// the PC.
void debug_view_disasm::set_backward_steps(u32 steps) { change_setting(m_backwards_steps, steps, true); }
void debug_view_disasm::set_disasm_width(u32 width) { change_setting(m_dasm_width, width, false); }
