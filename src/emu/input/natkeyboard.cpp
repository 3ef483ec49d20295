/*
 * Turns text into key presses on the emulated keyboard. The constructor maps each character the
 * keys can produce to the fields that must go down for it. Text posted as UTF-32, UTF-8 or with
 * {NAME} codes comes together in post_char, which puts characters, or a plainer spelling of them,
 * into a ring queue. A timer empties the queue, either into a callback set by configure or by
 * pressing and releasing fields one step at a time. The pace, the queue position and the press
 * state are shared by all posts, so a later post affects what is still waiting.
 */
#include "natkeyboard.h"

#include "input.h"
#include "ioport_field.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/schedule.h"

#include "corestr.h"
#include "strformat.h"
#include "unicode.h"

#include "osdfile.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <sstream>

namespace {

// the priority the command line sets options at
constexpr int COMMAND_LINE_PRIORITY = 151;

// Places an input item above UCHAR_VEXOKEY_BEGIN, where it can travel through the queue as a
// character. unicode_to_string undoes this by subtracting the same base.
constexpr char32_t special_key(input_item_id itemid) { return UCHAR_VEXOKEY_BEGIN + itemid; }

// sorted by character, searched by halves
constexpr natural_keyboard::char_info s_charinfo[] = {
	{ 0x0009, "    " }, { 0x0061, "A" }, { 0x0062, "B" }, { 0x0063, "C" }, { 0x0064, "D" },
	{ 0x0065, "E" }, { 0x0066, "F" }, { 0x0067, "G" }, { 0x0068, "H" }, { 0x0069, "I" },
	{ 0x006a, "J" }, { 0x006b, "K" }, { 0x006c, "L" }, { 0x006d, "M" }, { 0x006e, "N" },
	{ 0x006f, "O" }, { 0x0070, "P" }, { 0x0071, "Q" }, { 0x0072, "R" }, { 0x0073, "S" },
	{ 0x0074, "T" }, { 0x0075, "U" }, { 0x0076, "V" }, { 0x0077, "W" }, { 0x0078, "X" },
	{ 0x0079, "Y" }, { 0x007a, "Z" }, { 0x00a0, " " }, { 0x00a1, "!" }, { 0x00a6, "|" },
	{ 0x00a9, "(c)" }, { 0x00ab, "<<" }, { 0x00ae, "(r)" }, { 0x00bb, ">>" }, { 0x00bc, "1/4" },
	{ 0x00bd, "1/2" }, { 0x00be, "3/4" }, { 0x00bf, "?" }, { 0x00c0, "A" }, { 0x00c1, "A" },
	{ 0x00c2, "A" }, { 0x00c3, "A" }, { 0x00c4, "A" }, { 0x00c5, "A" }, { 0x00c6, "AE" },
	{ 0x00c7, "C" }, { 0x00c8, "E" }, { 0x00c9, "E" }, { 0x00ca, "E" }, { 0x00cb, "E" },
	{ 0x00cc, "I" }, { 0x00cd, "I" }, { 0x00ce, "I" }, { 0x00cf, "I" }, { 0x00d0, "D" },
	{ 0x00d1, "N" }, { 0x00d2, "O" }, { 0x00d3, "O" }, { 0x00d4, "O" }, { 0x00d5, "O" },
	{ 0x00d6, "O" }, { 0x00d7, "X" }, { 0x00d8, "O" }, { 0x00d9, "U" }, { 0x00da, "U" },
	{ 0x00db, "U" }, { 0x00dc, "U" }, { 0x00dd, "Y" }, { 0x00df, "SS" }, { 0x00e0, "a" },
	{ 0x00e1, "a" }, { 0x00e2, "a" }, { 0x00e3, "a" }, { 0x00e4, "a" }, { 0x00e5, "a" },
	{ 0x00e6, "ae" }, { 0x00e7, "c" }, { 0x00e8, "e" }, { 0x00e9, "e" }, { 0x00ea, "e" },
	{ 0x00eb, "e" }, { 0x00ec, "i" }, { 0x00ed, "i" }, { 0x00ee, "i" }, { 0x00ef, "i" },
	{ 0x00f0, "d" }, { 0x00f1, "n" }, { 0x00f2, "o" }, { 0x00f3, "o" }, { 0x00f4, "o" },
	{ 0x00f5, "o" }, { 0x00f6, "o" }, { 0x00f8, "o" }, { 0x00f9, "u" }, { 0x00fa, "u" },
	{ 0x00fb, "u" }, { 0x00fc, "u" }, { 0x00fd, "y" }, { 0x00ff, "y" }, { 0x2010, "-" },
	{ 0x2011, "-" }, { 0x2012, "-" }, { 0x2013, "-" }, { 0x2014, "-" }, { 0x2015, "-" },
	{ 0x2018, "'" }, { 0x2019, "'" }, { 0x201a, "'" }, { 0x201b, "'" }, { 0x201c, "\"" },
	{ 0x201d, "\"" }, { 0x201e, "\"" }, { 0x201f, "\"" }, { 0x2024, "." }, { 0x2025, ".." },
	{ 0x2026, "..." }, { 0x2047, "??" }, { 0x2048, "?!" }, { 0x2049, "!?" }, { 0xff01, "!" },
	{ 0xff02, "\"" }, { 0xff03, "#" }, { 0xff04, "$" }, { 0xff05, "%" }, { 0xff06, "&" },
	{ 0xff07, "'" }, { 0xff08, "(" }, { 0xff09, ")" }, { 0xff0a, "*" }, { 0xff0b, "+" },
	{ 0xff0c, "," }, { 0xff0d, "-" }, { 0xff0e, "." }, { 0xff0f, "/" }, { 0xff10, "0" },
	{ 0xff11, "1" }, { 0xff12, "2" }, { 0xff13, "3" }, { 0xff14, "4" }, { 0xff15, "5" },
	{ 0xff16, "6" }, { 0xff17, "7" }, { 0xff18, "8" }, { 0xff19, "9" }, { 0xff1a, ":" },
	{ 0xff1b, ";" }, { 0xff1c, "<" }, { 0xff1d, "=" }, { 0xff1e, ">" }, { 0xff1f, "?" },
	{ 0xff20, "@" }, { 0xff21, "A" }, { 0xff22, "B" }, { 0xff23, "C" }, { 0xff24, "D" },
	{ 0xff25, "E" }, { 0xff26, "F" }, { 0xff27, "G" }, { 0xff28, "H" }, { 0xff29, "I" },
	{ 0xff2a, "J" }, { 0xff2b, "K" }, { 0xff2c, "L" }, { 0xff2d, "M" }, { 0xff2e, "N" },
	{ 0xff2f, "O" }, { 0xff30, "P" }, { 0xff31, "Q" }, { 0xff32, "R" }, { 0xff33, "S" },
	{ 0xff34, "T" }, { 0xff35, "U" }, { 0xff36, "V" }, { 0xff37, "W" }, { 0xff38, "X" },
	{ 0xff39, "Y" }, { 0xff3a, "Z" }, { 0xff3b, "[" }, { 0xff3c, "\\" }, { 0xff3d, "]" },
	{ 0xff3e, "^" }, { 0xff3f, "_" }, { 0xff40, "`" }, { 0xff41, "a" }, { 0xff42, "b" },
	{ 0xff43, "c" }, { 0xff44, "d" }, { 0xff45, "e" }, { 0xff46, "f" }, { 0xff47, "g" },
	{ 0xff48, "h" }, { 0xff49, "i" }, { 0xff4a, "j" }, { 0xff4b, "k" }, { 0xff4c, "l" },
	{ 0xff4d, "m" }, { 0xff4e, "n" }, { 0xff4f, "o" }, { 0xff50, "p" }, { 0xff51, "q" },
	{ 0xff52, "r" }, { 0xff53, "s" }, { 0xff54, "t" }, { 0xff55, "u" }, { 0xff56, "v" },
	{ 0xff57, "w" }, { 0xff58, "x" }, { 0xff59, "y" }, { 0xff5a, "z" }, { 0xff5b, "{" },
	{ 0xff5c, "|" }, { 0xff5d, "}" }, { 0xff5e, "~" }, { 0xff5f, "((" }, { 0xff60, "))" },
	{ 0xffe0, "\xc2\xa2" }, { 0xffe1, "\xc2\xa3" }, { 0xffe4, "\xc2\xa4" }, { 0xffe5, "\xc2\xa5" },
	{ 0xffe6, "\xe2\x82\xa9" }, { 0xffe9, "\xe2\x86\x90" }, { 0xffea, "\xe2\x86\x91" },
	{ 0xffeb, "\xe2\x86\x92" }, { 0xffec, "\xe2\x86\x93" }, { 0xffed, "\xe2\x96\xaa" },
	{ 0xffee, "\xe2\x97\xa6" }, { 0x10003b, "\x1b" }, { 0x10004d, "\x08" }, { 0x10004e, "\x0c" },
	{ 0x100056, "0" }, { 0x100057, "1" }, { 0x100058, "2" }, { 0x100059, "3" }, { 0x10005a, "4" },
	{ 0x10005b, "5" }, { 0x10005c, "6" }, { 0x10005d, "7" }, { 0x10005e, "8" }, { 0x10005f, "9" },
	{ 0x100060, "/" }, { 0x100061, "*" }, { 0x100062, "-" }, { 0x100063, "+" }, { 0x100064, "." },
	{ 0x100065, "\r" }, { 0x100066, "\x08" }, { 0x100067, "\t" }, { 0x100068, "00" },
	{ 0x100069, "000" }, { 0x10006a, "," }, { 0x10006b, "=" },
};
// A row added or removed must be matched by a change of this count.
static_assert(std::size(s_charinfo) == 251);

// Equal neighbours fail too, so each character has one row at most. The lower_bound in
// char_info::find relies on this order.
constexpr bool charinfo_sorted()
{
	for (std::size_t index = 1; index < std::size(s_charinfo); ++index)
		if (s_charinfo[index - 1].ch >= s_charinfo[index].ch)
			return false;
	return true;
}
static_assert(charinfo_sorted());

// A name that post_coded accepts between braces, and the character it posts. Names are kept in
// upper case because the comparison raises only the typed text.
struct coded_key
{
	const char *name;
	char32_t ch;
};

// tried in this order; names compare without regard to case
constexpr coded_key s_codes[] = {
	{ "BACKSPACE", 8 }, { "BS", 8 }, { "BKSP", 8 },
	{ "DEL", special_key(ITEM_ID_DEL) }, { "DELETE", special_key(ITEM_ID_DEL) },
	{ "END", special_key(ITEM_ID_END) },
	{ "ENTER", 13 },
	{ "ESC", 27 },
	{ "HOME", special_key(ITEM_ID_HOME) },
	{ "INS", special_key(ITEM_ID_INSERT) }, { "INSERT", special_key(ITEM_ID_INSERT) },
	{ "PGDN", special_key(ITEM_ID_PGDN) },
	{ "PGUP", special_key(ITEM_ID_PGUP) },
	{ "SPACE", 32 },
	{ "TAB", 9 },
	{ "F1", special_key(ITEM_ID_F1) }, { "F2", special_key(ITEM_ID_F2) }, { "F3", special_key(ITEM_ID_F3) },
	{ "F4", special_key(ITEM_ID_F4) }, { "F5", special_key(ITEM_ID_F5) }, { "F6", special_key(ITEM_ID_F6) },
	{ "F7", special_key(ITEM_ID_F7) }, { "F8", special_key(ITEM_ID_F8) }, { "F9", special_key(ITEM_ID_F9) },
	{ "F10", special_key(ITEM_ID_F10) }, { "F11", special_key(ITEM_ID_F11) }, { "F12", special_key(ITEM_ID_F12) },
	{ "QUOTE", 34 }
};
static_assert(std::size(s_codes) == 28);

// Reads length characters of both strings without looking for an end, so the caller must know that
// both are that long. "bksp" matches "BKSP", but a name with lower-case letters would match
// nothing.
bool same_ignoring_case(const char *text, const char *name, std::size_t length)
{
	for (std::size_t index = 0; index < length; ++index)
		if (std::toupper(u8(text[index])) != u8(name[index]))
			return false;
	return true;
}

// one code point of UTF-8 text; an undecodable byte is "?" and takes one byte
std::size_t decode_or_question(const char *text, std::size_t remaining, char32_t &ch)
{
	int const used = uchar_from_utf8(&ch, text, remaining);
	if (used > 0)
		return std::size_t(used);
	// Using up one byte even on failure keeps the loops of the callers moving forward.
	ch = '?';
	return 1;
}

} // anonymous namespace

const natural_keyboard::char_info *natural_keyboard::char_info::find(char32_t target)
{
	auto const found = std::lower_bound(std::begin(s_charinfo), std::end(s_charinfo), target,
			[] (const char_info &row, char32_t ch) { return row.ch < ch; });
	// lower_bound stops at the first row not below the target, which may belong to another
	// character: 0x0041 lands on the row of 0x0061 and must give null.
	return ((found != std::end(s_charinfo)) && (found->ch == target)) ? found : nullptr;
}

natural_keyboard::natural_keyboard(running_machine &machine)
	: m_machine(machine)
	, m_rate(attotime::zero)
{
	build_codes();
	// The queue and the timer come into being together, and only if some key yields a character.
	// internal_post takes a queue of size zero as the sign that there is no timer to start either.
	if (!m_keycode_map.empty())
	{
		m_queue.resize(QUEUE_GROWTH);
		m_timer = machine.scheduler().timer_alloc(timer_expired_delegate(FUNC(natural_keyboard::timer), this));
	}
	set_in_use(machine.options().int_value(OPTION_NATURAL_KEYBOARD) != 0);
}

// Works in two passes, because a key may be listed before the shift keys it is combined with.
// Where several fields carry the same shift code, the last one found is used.
void natural_keyboard::build_codes()
{
	std::array<ioport_field *, 2> shift{};
	u32 available = 0;
	for (auto &entry : m_machine.ioport().ports())
	{
		for (ioport_field &field : entry.second->fields())
		{
			if (field.type() != IPT_KEYBOARD)
				continue;
			for (char32_t const code : field.keyboard_codes(0))
			{
				if (code == UCHAR_SHIFT_1)
				{
					shift[0] = &field;
					available |= 1;
				}
				else if (code == UCHAR_SHIFT_2)
				{
					shift[1] = &field;
					available |= 2;
				}
			}
		}
	}

	for (auto &entry : m_machine.ioport().ports())
	{
		for (ioport_field &field : entry.second->fields())
		{
			if (field.type() != IPT_KEYBOARD)
				continue;
			// The state is a bit mask: 0 is the bare key, 1 adds the first shift, 2 the second, 3
			// both. A state that needs an absent shift is skipped: with only the first available,
			// 3 & ~1 leaves 2, so state 3 is passed over.
			for (u32 state = 0; state < 4; ++state)
			{
				if (state & ~available)
					continue;
				for (char32_t const code : field.keyboard_codes(int(state)))
				{
					if ((code == UCHAR_SHIFT_1) || (code == UCHAR_SHIFT_2) || (code == 0))
						continue;
					keycode_map_entry newcode;
					std::size_t slot = 0;
					// Shift fields fill the first slots and the key comes after them, since
					// type_into_fields presses the slots in order. State 2 gives the second shift,
					// then the key; state 3 takes three slots.
					for (u32 bit = 0; bit < 2; ++bit)
						if (state & (1U << bit))
							newcode.field[slot++] = shift[bit];
					newcode.field[slot] = &field;
					newcode.shift = state;

					// fewer shift keys win; among equals the first found
					auto const [found, added] = m_keycode_map.emplace(code, newcode);
					// States are compared as numbers, so a key under the first shift (1) also
					// replaces one found earlier under the second (2).
					if (!added && (found->second.shift > state))
						found->second = newcode;
				}
			}
		}
	}
}

// Once queue_chars is set, characters go to it and the key fields are no longer pressed.
// accept_char is asked only in that case, and without it every character is accepted. The queue
// itself still depends on the key codes found by the constructor.
void natural_keyboard::configure(queue_chars_delegate queue_chars, accept_char_delegate accept_char, charqueue_empty_delegate charqueue_empty)
{
	m_queue_chars_cb = std::move(queue_chars);
	m_accept_char_cb = std::move(accept_char);
	m_queue_empty_cb = std::move(charqueue_empty);
}

void natural_keyboard::set_in_use(bool usage)
{
	if (m_in_use == usage)
		return;
	// The option is written back so that it agrees with the member. A call that changes nothing
	// has already returned, and touches neither the option nor the fields.
	m_in_use = usage;
	m_machine.options().set_value(OPTION_NATURAL_KEYBOARD, usage ? 1 : 0, COMMAND_LINE_PRIORITY);

	for (auto &entry : m_machine.ioport().ports())
	{
		for (ioport_field &field : entry.second->fields())
		{
			if ((field.type() != IPT_KEYBOARD) || !field.has_live())
				continue;
			field.live().lockout = usage;
			// Typing may have left a field pressed. Clearing it as the lockout ends keeps that key
			// from staying down.
			if (!usage)
				field.set_value(0);
		}
	}
}

// A length of zero means the text runs to its terminating zero. The rate replaces the one in
// force, also for characters still queued from earlier posts; zero leaves the pace to
// choose_delay.
void natural_keyboard::post(const char32_t *text, std::size_t length, const attotime &rate)
{
	if (!text)
		return;
	m_rate = rate;
	if (length == 0)
		length = std::char_traits<char32_t>::length(text);
	for (std::size_t index = 0; index < length; ++index)
		post_char(text[index], true);
}

void natural_keyboard::post_utf8(const char *text, std::size_t length, const attotime &rate)
{
	if (!text)
		return;
	m_rate = rate;
	if (length == 0)
		length = std::strlen(text);
	for (std::size_t index = 0; index < length; )
	{
		char32_t ch;
		index += decode_or_question(text + index, length - index, ch);
		post_char(ch, true);
	}
}

// Empty text returns before the rate is touched, so the pace of what is still queued does not
// change.
void natural_keyboard::post_utf8(const std::string &text, const attotime &rate)
{
	if (!text.empty())
		post_utf8(text.c_str(), text.size(), rate);
}

// Posts text in which a key can be written as {NAME}. "{enter}" posts 13 and uses up 7 bytes. A
// brace that starts no known name is posted as a plain character, and the text after it is read as
// usual. Line ends are not normalized here, so a line feed stays a line feed.
void natural_keyboard::post_coded(const char *text, std::size_t length, const attotime &rate)
{
	if (!text)
		return;
	m_rate = rate;
	if (length == 0)
		length = std::strlen(text);
	for (std::size_t pos = 0; pos < length; )
	{
		// Without the cast a signed char above 0x7f would become a huge value instead of a lead
		// byte.
		char32_t ch = u8(text[pos]);
		std::size_t step = 1;
		if (ch == '{')
		{
			for (const coded_key &code : s_codes)
			{
				std::size_t const namelength = std::strlen(code.name);
				// The length test comes first and keeps the other two within the text. The closing
				// brace must follow at once, so "{F10}" does not match "F1".
				if ((pos + namelength + 2 <= length) && same_ignoring_case(text + pos + 1, code.name, namelength) && (text[pos + namelength + 1] == '}'))
				{
					ch = code.ch;
					step = namelength + 2;
					break;
				}
			}
		}
		else if (ch >= 0x80)
		{
			step = decode_or_question(text + pos, length - pos, ch);
		}
		if (ch != 0)
			post_char(ch, false);
		pos += step;
	}
}

void natural_keyboard::post_coded(const std::string &text, const attotime &rate)
{
	if (!text.empty())
		post_coded(text.c_str(), text.size(), rate);
}

// With normalize_crlf, a CR LF pair, a lone CR and a lone LF each become one CR. The flag for a
// preceding CR is a member, so a pair split over two posts still counts as one line end. A
// character that can be posted neither directly nor by its alternate is dropped silently.
void natural_keyboard::post_char(char32_t ch, bool normalize_crlf)
{
	if (normalize_crlf)
	{
		if ((ch == '\n') && m_last_was_cr)
		{
			m_last_was_cr = false;
			return;
		}
		// A converted LF leaves the flag clear, so "\n\n" gives two returns and the second is not
		// swallowed.
		if (ch == '\n')
			ch = '\r';
		else
			m_last_was_cr = ch == '\r';
	}

	if (can_post_directly(ch))
	{
		internal_post(ch);
		return;
	}
	// This check covers the whole alternate before any of it is queued, so half a spelling is
	// never typed. It also ensures that the lookup below finds a row and that each decoding step
	// moves forward. 0x00bd goes out as "1", "/", "2" if all three can be posted.
	if (!can_post_alternate(ch))
		return;
	const char *const alternate = char_info::find(ch)->alternate;
	for (std::size_t pos = 0, length = std::strlen(alternate); pos < length; )
	{
		char32_t altch;
		pos += std::size_t(uchar_from_utf8(&altch, alternate + pos, length - pos));
		internal_post(altch);
	}
}

void natural_keyboard::paste()
{
	std::string const text = osd_get_clipboard_text();
	if (!text.empty())
		post_utf8(text, attotime::zero);
}

bool natural_keyboard::can_post_directly(char32_t ch) const
{
	if (!m_queue_chars_cb.isnull())
		return m_accept_char_cb.isnull() || m_accept_char_cb(ch);
	const keycode_map_entry *const code = find_code(ch);
	return code && code->field[0];
}

bool natural_keyboard::can_post_alternate(char32_t ch) const
{
	const char_info *const info = char_info::find(ch);
	if (!info || !info->alternate)
		return false;
	// The alternate's characters must be directly postable; they are not replaced by alternates in
	// turn. One refusal rejects the whole text.
	for (std::size_t pos = 0, length = std::strlen(info->alternate); pos < length; )
	{
		char32_t altch;
		int const used = uchar_from_utf8(&altch, info->alternate + pos, length - pos);
		if ((used <= 0) || !can_post_directly(altch))
			return false;
		pos += std::size_t(used);
	}
	return true;
}

void natural_keyboard::internal_post(char32_t ch)
{
	// a system without keys has no queue to type from
	if (m_queue.empty())
		return;
	// Only the first character into an empty queue starts the timer. Later ones find it already
	// running, and restarting it would put off the step that is due and lose the place within the
	// current key.
	if (empty())
	{
		m_timer->adjust(choose_delay(ch));
		m_field_index = 0;
		m_keys_down = false;
	}

	m_queue[m_queue_tail] = ch;
	m_queue_tail = (m_queue_tail + 1) % u32(m_queue.size());

	// grow before the next post could fill the last slot; the order stays
	if ((m_queue_tail + 1) % u32(m_queue.size()) == m_queue_head)
	{
		// The gap opens at the tail, so a head behind it moves along with its characters. With the
		// tail at 4 and the head at 5, the head goes to 5 + QUEUE_GROWTH; with the head at 0 and
		// the tail on the last slot, it stays.
		m_queue.insert(m_queue.begin() + m_queue_tail, QUEUE_GROWTH, 0);
		if (m_queue_head > m_queue_tail)
			m_queue_head += QUEUE_GROWTH;
	}
}

// The wait comes before each step of a character, not once per character. At the default pace an
// unshifted letter needs a press and a release, 100 ms in all, and a return takes 400 ms.
attotime natural_keyboard::choose_delay(char32_t ch) const
{
	if (m_rate != attotime::zero)
		return m_rate;
	if (!m_queue_chars_cb.isnull())
		return attotime::from_msec(10);
	return attotime::from_msec((ch == '\r') ? 200 : 50);
}

void natural_keyboard::timer(void *ptr, s32 param)
{
	(void)ptr;
	(void)param;
	if (!m_queue_chars_cb.isnull())
	{
		while (!empty())
		{
			char32_t const ch = m_queue[m_queue_head];
			// A result of 0 means the receiver took nothing. The character stays at the head and
			// is offered again at the next tick.
			if (m_queue_chars_cb(&ch, 1) == 0)
				break;
			m_queue_head = (m_queue_head + 1) % u32(m_queue.size());
			// A given rate allows one character per tick; without one, the loop hands over as many
			// as the receiver takes.
			if (m_rate != attotime::zero)
				break;
		}
	}
	else
	{
		type_into_fields();
	}

	// The timer is set again only while characters remain. Once the queue has run dry,
	// internal_post has to start it anew.
	if (!empty())
		m_timer->adjust(choose_delay(m_queue[m_queue_head]));
}

// Does one step per tick for the character at the head: each tick presses one more field, and a
// final one releases them together and moves the head on. A shifted key thus takes three ticks:
// shift down, key down, both up.
void natural_keyboard::type_into_fields()
{
	if (empty())
		return;
	const keycode_map_entry *const code = find_code(m_queue[m_queue_head]);
	if (code && !m_keys_down)
	{
		if (ioport_field *const field = code->field[m_field_index])
		{
			// A toggle field changes state with each press, so its value is flipped here and left
			// alone by the release step.
			if (!field->live().toggle)
				field->set_value(1);
			else
				field->set_value(!field->digital_value());
		}
		++m_field_index;
		if ((m_field_index == code->field.size()) || !code->field[m_field_index])
		{
			m_field_index = 0;
			m_keys_down = true;
		}
		return;
	}
	if (code)
	{
		// m_field_index went back to 0 when the last field was pressed, so the release covers
		// every slot in use.
		for (u32 index = m_field_index; index < code->field.size(); ++index)
			if (ioport_field *const field = code->field[index]; field && !field->live().toggle)
				field->set_value(0);
	}

	m_field_index = 0;
	// A character with no code gets here without pressing anything. It flips the flag on one tick
	// and back on the next, and is then dropped from the queue, so it cannot block what follows.
	m_keys_down = !m_keys_down;
	if (!m_keys_down)
		m_queue_head = (m_queue_head + 1) % u32(m_queue.size());
}

const natural_keyboard::keycode_map_entry *natural_keyboard::find_code(char32_t ch) const
{
	auto const found = m_keycode_map.find(ch);
	return (found != m_keycode_map.end()) ? &found->second : nullptr;
}

// Gives a readable name for a character: an escape, the character itself, the input system's name
// for a special key, or the code point. A special key whose name comes back empty also falls
// through to the last form, as 0x00e9 does with "U+00E9".
std::string natural_keyboard::unicode_to_string(char32_t ch) const
{
	switch (ch)
	{
	case 0: return "\\0";
	case '\t': return "\\t";
	case '\n': return "\\n";
	case '\r': return "\\r";
	default: break;
	}
	if ((ch >= 0x20) && (ch <= 0x7f))
		return std::string(1, char(ch));
	if (ch >= UCHAR_VEXOKEY_BEGIN)
	{
		input_code const code(DEVICE_CLASS_KEYBOARD, 0, ITEM_CLASS_SWITCH, ITEM_MODIFIER_NONE, input_item_id((ch - UCHAR_VEXOKEY_BEGIN) & 0xfff));
		std::string name = m_machine.input().code_name(code);
		if (!name.empty())
			return name;
	}
	return util::string_format("U+%04X", unsigned(ch));
}

// Writes one line per mapped character, with its fields in the order they are pressed; the first
// empty slot ends the list. The line for "a" starts with "00000061 (a)", padded to 24 columns.
void natural_keyboard::dump(std::ostream &str) const
{
	for (const auto &[ch, code] : m_keycode_map)
	{
		util::stream_format(str, "%-*s", 24, util::string_format("%08X (%s) ", unsigned(ch), unicode_to_string(ch)));
		for (std::size_t index = 0; (index < code.field.size()) && code.field[index]; ++index)
			util::stream_format(str, "%s'%s'", index ? ", " : "", code.field[index]->name());
		str << '\n';
	}
}

std::string natural_keyboard::dump() const
{
	std::ostringstream buffer;
	dump(buffer);
	return std::move(buffer).str();
}
