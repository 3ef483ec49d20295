// The natural keyboard: host text typed on the emulated keyboard. Characters
// are queued and a timer presses and releases, one step per tick, the
// keyboard fields that produce them, shift keys first; a character the
// keyboard lacks is typed through a plain-text alternative, or dropped. A
// driver may take the characters itself through a callback instead.
#ifndef VEXO_EMU_NATKEYBOARD_H
#define VEXO_EMU_NATKEYBOARD_H

#include "attotime.h"
#include "coretypes.h"
#include "delegate.h"

#include <array>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <unordered_map>
#include <vector>

class emu_timer;
class ioport_field;
class running_machine;

class natural_keyboard
{
public:
	using queue_chars_delegate = delegate<int (const char32_t *, std::size_t)>;
	using accept_char_delegate = delegate<bool (char32_t)>;
	using charqueue_empty_delegate = delegate<bool ()>;

	// the fields to press in order: shift keys, then the character's own
	struct keycode_map_entry
	{
		std::array<ioport_field *, 3> field{};
		u32 shift = 0;
	};

	// what to type when the character itself cannot be
	struct char_info
	{
		char32_t ch;
		const char *alternate;

		static const char_info *find(char32_t target);
	};

	explicit natural_keyboard(running_machine &machine);
	natural_keyboard(const natural_keyboard &) = delete;
	natural_keyboard &operator=(const natural_keyboard &) = delete;

	running_machine &machine() const { return m_machine; }

	void configure(queue_chars_delegate queue_chars, accept_char_delegate accept_char, charqueue_empty_delegate charqueue_empty);

	bool in_use() const { return m_in_use; }
	// on, the keyboard fields answer only to what is typed here
	void set_in_use(bool usage);
	bool empty() const { return m_queue_head == m_queue_tail; }
	// a character queue to hand text to, or keyboard fields to type it into
	bool can_post() const { return !m_queue_chars_cb.isnull() || !m_keycode_map.empty(); }

	// A length of 0 means up to the terminator; a zero rate types at the
	// per-character defaults. The rate stays for every later character.
	void post(const char32_t *text, std::size_t length = 0, const attotime &rate = attotime::zero);
	void post_utf8(const char *text, std::size_t length = 0, const attotime &rate = attotime::zero);
	void post_utf8(const std::string &text, const attotime &rate = attotime::zero);
	// special keys as names in braces, such as {ENTER} or {F1}
	void post_coded(const char *text, std::size_t length = 0, const attotime &rate = attotime::zero);
	void post_coded(const std::string &text, const attotime &rate = attotime::zero);
	// with folding, CR LF and lone LF both type one CR
	void post_char(char32_t ch, bool normalize_crlf = false);
	void paste();

	const keycode_map_entry *find_code(char32_t ch) const;
	std::string unicode_to_string(char32_t ch) const;
	void dump(std::ostream &str) const;
	std::string dump() const;

private:
	static constexpr u32 QUEUE_GROWTH = 4096;

	void build_codes();
	bool can_post_directly(char32_t ch) const;
	bool can_post_alternate(char32_t ch) const;
	void internal_post(char32_t ch);
	attotime choose_delay(char32_t ch) const;
	void timer(void *ptr, s32 param);
	void type_into_fields();

	running_machine &m_machine;
	bool m_in_use = false;
	u32 m_queue_head = 0;
	u32 m_queue_tail = 0;
	std::vector<char32_t> m_queue;
	u32 m_field_index = 0;
	bool m_keys_down = false;
	bool m_last_was_cr = false;
	emu_timer *m_timer = nullptr;
	attotime m_rate;
	queue_chars_delegate m_queue_chars_cb;
	accept_char_delegate m_accept_char_cb;
	charqueue_empty_delegate m_queue_empty_cb;
	std::unordered_map<char32_t, keycode_map_entry> m_keycode_map;
};

#endif // VEXO_EMU_NATKEYBOARD_H
