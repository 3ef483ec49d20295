// The natural keyboard over a small emulated keyboard whose capitals need
// the first shift key: what each character presses and when, alternates,
// escapes, the driver callback and the queue's growth.
#include "ioport_test_support.h"

#include "input/natkeyboard.h"

#include "unicode.h"

#include "osdfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using emu_test::port_rig;

// One row per field. The mask is both the field's bit in the port and the handle by which the
// tests look it up again, so no two rows may share one. A shifted value of 0 means that the key
// has no second character.
struct key_def
{
	ioport_value mask;
	const char *name;
	char32_t plain;
	char32_t shifted;
};

// The Shift row carries UCHAR_SHIFT_1 as its own character; that marks it as the key to hold for
// the second character of the others. No row has é, © or þ, which is what lets the tests below
// reach the alternates.
constexpr key_def s_keys[] = {
	{ 0x001, "Shift", UCHAR_SHIFT_1, 0 },
	{ 0x002, "A", 'a', 'A' },
	{ 0x004, "E", 'e', 'E' },
	{ 0x008, "C", 'c', 'C' },
	{ 0x010, "9", '9', '(' },
	{ 0x020, "0", '0', ')' },
	{ 0x040, "Return", '\r', 0 },
};

void keyboard_ports(ioport_configurer &ports)
{
	ports.port_alloc("KBD");
	for (const key_def &key : s_keys)
	{
		// The order of the field_add_char calls gives the shift level: the first character needs
		// no shift, the second needs the first shift key. Swapping them would make 'a' the shifted
		// one.
		ports.field_alloc(IPT_KEYBOARD, 0, key.mask, key.name).field_add_char({ key.plain });
		if (key.shifted)
			ports.field_add_char({ key.shifted });
	}
}

class keyboard_rig
{
public:
	// The options go in before open(), because the keyboard reads OPTION_NATURAL_KEYBOARD when the
	// machine starts.
	keyboard_rig(emu_test::option_list options = {}) : m_rig(keyboard_ports, nullptr, options) { m_rig.open(); }

	natural_keyboard &kbd() { return m_rig.ioport().natkeyboard(); }
	port_rig &rig() { return m_rig; }
	bool down(ioport_value mask) { return m_rig.field(":dev1:KBD", mask).digital_value(); }
	void advance_ms(int ms) { m_rig.advance(attotime::from_msec(ms)); }

	// takes every character it is offered unless told otherwise
	void capture(const std::u32string &refused = U"")
	{
		// The queue callback returns how many characters it took. Returning 0 leaves them queued
		// to be offered again, and refuse_next clears itself so that only one offer fails. The
		// accept callback holds its own copy of the refused set, since the argument may be a
		// temporary, while the queue callback points back at this rig.
		kbd().configure(
				natural_keyboard::queue_chars_delegate([this] (const char32_t *chars, std::size_t count) { ++calls; if (refuse_next) { refuse_next = false; return 0; } typed.append(chars, count); return int(count); }),
				natural_keyboard::accept_char_delegate([refused] (char32_t ch) { return refused.find(ch) == std::u32string::npos; }),
				natural_keyboard::charqueue_empty_delegate());
	}

	std::u32string typed;
	int calls = 0;
	bool refuse_next = false;

private:
	port_rig m_rig;
};

// These repeat masks from s_keys and have to change with them.
constexpr ioport_value SHIFT = 0x001;
constexpr ioport_value KEY_A = 0x002;
constexpr ioport_value KEY_E = 0x004;
constexpr ioport_value RETURN = 0x040;

// Without a callback the fields themselves are pressed, one step per 50 ms tick. 'a' goes down at
// 50 and up at 100. 'A' takes three ticks: Shift at 50, Shift with A at 100, both up at 150.
TEST(NaturalKeyboard, ALetterPressesItsFieldAndACapitalTheShiftFirst)
{
	keyboard_rig rig;
	natural_keyboard &kbd = rig.kbd();
	ASSERT_TRUE(kbd.find_code('a'));
	EXPECT_EQ(0U, kbd.find_code('a')->shift);
	EXPECT_EQ(1U, kbd.find_code('A')->shift);

	kbd.post_char('a');
	// Stopping 1 ms short and then stepping over the edge pins the tick to exactly 50 ms.
	rig.advance_ms(49);
	EXPECT_FALSE(rig.down(KEY_A));
	rig.advance_ms(1);
	EXPECT_TRUE(rig.down(KEY_A));
	EXPECT_FALSE(rig.down(SHIFT));
	rig.advance_ms(50);
	EXPECT_FALSE(rig.down(KEY_A));
	EXPECT_TRUE(kbd.empty());

	kbd.post_char('A');
	rig.advance_ms(50);
	EXPECT_TRUE(rig.down(SHIFT));
	EXPECT_FALSE(rig.down(KEY_A));
	rig.advance_ms(50);
	EXPECT_TRUE(rig.down(SHIFT));
	EXPECT_TRUE(rig.down(KEY_A));
	rig.advance_ms(50);
	EXPECT_FALSE(rig.down(SHIFT));
	EXPECT_FALSE(rig.down(KEY_A));
	EXPECT_TRUE(kbd.empty());
}

// A rate of zero selects the defaults; any other rate replaces them, even the longer one for a
// carriage return. The key is held for one more tick of the same length, so a plain '\r' is down
// from 200 to 400 ms and one at 20 ms from 20 to 40.
TEST(NaturalKeyboard, TicksAre50MsA200MsCarriageReturnOrThePostsRate)
{
	struct tick_case
	{
		const char *text;
		int rate_ms;
		ioport_value mask;
		int tick_ms;
	};
	static constexpr tick_case s_cases[] = {
		{ "a", 0, KEY_A, 50 },
		{ "\r", 0, RETURN, 200 },
		{ "a", 20, KEY_A, 20 },
		{ "\r", 20, RETURN, 20 },
	};
	for (const tick_case &c : s_cases)
	{
		keyboard_rig rig;
		// A length of 0 stands for the whole string, not for an empty post.
		rig.kbd().post_utf8(c.text, 0, attotime::from_msec(c.rate_ms));
		rig.advance_ms(c.tick_ms - 1);
		EXPECT_FALSE(rig.down(c.mask)) << c.rate_ms;
		rig.advance_ms(1);
		EXPECT_TRUE(rig.down(c.mask)) << c.rate_ms;
		rig.advance_ms(c.tick_ms - 1);
		EXPECT_TRUE(rig.down(c.mask)) << c.rate_ms;
		rig.advance_ms(1);
		EXPECT_FALSE(rig.down(c.mask)) << c.rate_ms;
	}
}

TEST(NaturalKeyboard, AlternatesFoldingAndEscapes)
{
	// é goes through its alternate onto the E key
	{
		keyboard_rig rig;
		rig.kbd().post_char(0xe9);
		rig.advance_ms(50);
		EXPECT_TRUE(rig.down(KEY_E));
	}

	struct post_case
	{
		enum { CHAR, UTF8, CODED } how;
		const char *text;        // UTF-8 or coded text; for CHAR its first code point
		const char32_t *refused; // what the keyboard cannot take
		std::u32string typed;
	};
	// An alternate is typed whole or not at all: with ')' refused as well, © gives nothing rather
	// than "(c". Only the pair "\r\n" folds into one return, so "\n\r" gives two, and coded text
	// is not folded. Names in braces match in either case, while unknown or unclosed ones stay as
	// literal text. F12 lies 11 above F1: 0x100027 + 11 = 0x100032. The literal "a\xff" is split
	// because the b would otherwise be read as a hex digit.
	const post_case s_cases[] = {
		{ post_case::CHAR, "\xc2\xa9", U"\u00a9", U"(c)" },
		{ post_case::CHAR, "\xc2\xa9", U"\u00a9)", U"" },
		{ post_case::CHAR, "\xc3\xbe", U"", U"\u00fe" },  // taken as it is when the driver accepts it
		{ post_case::CHAR, "\xc3\xbe", U"\u00fe", U"" },  // and no alternate has it
		{ post_case::UTF8, "\r\n", U"", U"\r" },
		{ post_case::UTF8, "\n\n", U"", U"\r\r" },
		{ post_case::UTF8, "\n\r", U"", U"\r\r" },
		{ post_case::UTF8, "a\xff" "b", U"", U"a?b" },
		{ post_case::CODED, "{enter}{ENTER}{F1}", U"", U"\r\r\U00100027" },
		{ post_case::CODED, "{nope}", U"", U"{nope}" },
		{ post_case::CODED, "x{ENTER", U"", U"x{ENTER" },
		{ post_case::CODED, "{Quote}{f12}{space}", U"", U"\"\U00100032 " },
		{ post_case::CODED, "\r\n\xc3\xa9\xff", U"", U"\r\n\u00e9?" },
	};
	for (const post_case &c : s_cases)
	{
		// A fresh rig for each case keeps characters, rate and refusals from carrying over.
		keyboard_rig rig;
		rig.capture(c.refused);
		switch (c.how)
		{
		case post_case::CHAR:
		{
			char32_t ch;
			// A result of zero or less means that nothing was decoded, and ch would be posted
			// unset.
			ASSERT_GT(uchar_from_utf8(&ch, c.text, std::strlen(c.text)), 0);
			rig.kbd().post_char(ch);
			break;
		}
		case post_case::UTF8:
			rig.kbd().post_utf8(std::string(c.text));
			break;
		case post_case::CODED:
			rig.kbd().post_coded(std::string(c.text));
			break;
		}
		// With a callback the first offer comes after 10 ms instead of the 50 ms of a key press.
		rig.advance_ms(10);
		EXPECT_EQ(c.typed, rig.typed) << c.text;
		EXPECT_TRUE(rig.kbd().empty()) << c.text;
	}
}

TEST(NaturalKeyboard, TheQueueCallbackTakesAllAtOnceOrOnePerTickAndRetries)
{
	keyboard_rig rig;
	rig.capture();
	rig.kbd().post_utf8("abc");
	rig.advance_ms(9);
	EXPECT_EQ(U"", rig.typed);
	rig.advance_ms(1);
	EXPECT_EQ(U"abc", rig.typed);

	rig.typed.clear();
	rig.kbd().post_utf8("abc", 0, attotime::from_msec(5));
	rig.advance_ms(5);
	EXPECT_EQ(U"a", rig.typed);
	rig.advance_ms(5);
	EXPECT_EQ(U"ab", rig.typed);

	// a refusal stops the tick; the next one comes after the rate, or 10 ms without one
	rig.refuse_next = true;
	// The 'c' is offered and refused at 15 ms, then the same character is offered again at 20 ms.
	rig.advance_ms(5);
	EXPECT_EQ(U"ab", rig.typed);
	rig.advance_ms(5);
	EXPECT_EQ(U"abc", rig.typed);

	rig.typed.clear();
	rig.refuse_next = true;
	rig.kbd().post_utf8("e");
	rig.advance_ms(10);
	EXPECT_EQ(U"", rig.typed);
	rig.advance_ms(9);
	EXPECT_EQ(U"", rig.typed);
	rig.advance_ms(1);
	EXPECT_EQ(U"e", rig.typed);
}

TEST(NaturalKeyboard, PasteTypesTheClipboardWithFoldingAtTheDefaultRate)
{
	keyboard_rig rig;
	rig.capture();
	osd_set_clipboard_text_hook([] { return std::string("a\r\nb\n\xff"); });
	rig.kbd().post_utf8("e", 0, attotime::from_msec(5));
	rig.advance_ms(5);
	rig.kbd().paste();
	// The hook is shared by the whole process, so it must not outlast the test. It can go before
	// the text is typed because paste() has already read the clipboard.
	osd_set_clipboard_text_hook(nullptr);
	// The earlier post left a 5 ms rate. Nothing new after 9 ms, then everything at 10, shows that
	// paste() went back to the default.
	rig.advance_ms(9);
	EXPECT_EQ(U"e", rig.typed);
	rig.advance_ms(1);
	EXPECT_EQ(U"ea\rb\r?", rig.typed);

	// an empty clipboard posts nothing and keeps the rate
	rig.kbd().paste();
	EXPECT_TRUE(rig.kbd().empty());
}

TEST(NaturalKeyboard, InUseLocksTheKeysOutOnceAndTheOptionFollows)
{
	keyboard_rig rig;
	natural_keyboard &kbd = rig.kbd();
	ioport_field &key = rig.rig().field(":dev1:KBD", KEY_A);
	EXPECT_FALSE(kbd.in_use());
	kbd.set_in_use(true);
	EXPECT_TRUE(key.live().lockout);
	EXPECT_EQ(1, rig.rig().machine().options().int_value(OPTION_NATURAL_KEYBOARD));

	// Undoing the lockout and the option by hand makes a second set_in_use(true) visible if it
	// acted. Both stay as set here, since the state does not change.
	key.live().lockout = false;
	rig.rig().machine().options().set_value(OPTION_NATURAL_KEYBOARD, 0, emu_test::COMMAND_LINE_PRIORITY);
	kbd.set_in_use(true);
	EXPECT_FALSE(key.live().lockout);
	EXPECT_EQ(0, rig.rig().machine().options().int_value(OPTION_NATURAL_KEYBOARD));

	// A key still down when the natural keyboard is switched off has to be released, or it would
	// stay pressed.
	key.set_value(1);
	kbd.set_in_use(false);
	EXPECT_FALSE(key.digital_value());
	EXPECT_EQ(0, rig.rig().machine().options().int_value(OPTION_NATURAL_KEYBOARD));

	// the option turns it on at start
	keyboard_rig natural({ { OPTION_NATURAL_KEYBOARD, "1" } });
	EXPECT_TRUE(natural.kbd().in_use());
	EXPECT_TRUE(natural.rig().field(":dev1:KBD", KEY_A).live().lockout);
}

TEST(NaturalKeyboard, DumpAndCharacterNames)
{
	keyboard_rig rig;
	natural_keyboard &kbd = rig.kbd();
	std::string const dump = kbd.dump();
	EXPECT_NE(std::string::npos, dump.find("00000041 (A)            'Shift', 'A'\n")) << dump;
	EXPECT_NE(std::string::npos, dump.find("00000061 (a)            'A'\n")) << dump;
	EXPECT_NE(std::string::npos, dump.find("0000000D (\\r)           'Return'\n")) << dump;
	EXPECT_EQ(std::string::npos, dump.find("00100000")) << dump;

	EXPECT_EQ("U+00E9", kbd.unicode_to_string(0xe9));
	EXPECT_EQ("\\0", kbd.unicode_to_string(0));
	EXPECT_EQ("\\t", kbd.unicode_to_string('\t'));
	EXPECT_EQ("\\n", kbd.unicode_to_string('\n'));
	EXPECT_EQ("~", kbd.unicode_to_string('~'));
	input_code const key_a = emu_test::key_code(ITEM_ID_A);
	// The name of a host key comes from the input manager, so it is compared with code_name()
	// rather than a fixed string.
	EXPECT_EQ(rig.rig().machine().input().code_name(key_a), kbd.unicode_to_string(UCHAR_VEXOKEY_BEGIN + ITEM_ID_A));

	ASSERT_TRUE(natural_keyboard::char_info::find(0xff5e));
	EXPECT_STREQ("~", natural_keyboard::char_info::find(0xff5e)->alternate);
	EXPECT_STREQ("\xe2\x97\xa6", natural_keyboard::char_info::find(0xffee)->alternate);
	EXPECT_STREQ("000", natural_keyboard::char_info::find(UCHAR_VEXOKEY_BEGIN + ITEM_ID_000_PAD)->alternate);
	// No entry for þ is why the table above gets nothing once the driver refuses it.
	EXPECT_EQ(nullptr, natural_keyboard::char_info::find(0xfe));
	EXPECT_EQ(nullptr, natural_keyboard::char_info::find(0x100000));
}

TEST(NaturalKeyboard, A5000CharacterPostKeepsEveryCharacterInOrderWithTheHeadMidQueue)
{
	keyboard_rig rig;
	rig.capture();
	// Five characters are gone after 50 ms and 95 still wait, so the queue has to grow while its
	// head is not at the start. The next post brings the pending count to 5095 and, having no
	// rate, lets them all go at the next 10 ms tick.
	rig.kbd().post_utf8(std::string(100, 'a'), attotime::from_msec(10));
	rig.advance_ms(50);
	ASSERT_EQ(5U, rig.typed.size());

	std::string text;
	for (int index = 0; index < 5000; ++index)
		text.push_back("ace90"[index % 5]);
	rig.kbd().post_utf8(text);
	rig.advance_ms(10);
	std::u32string expected(100, U'a');
	for (char const ch : text)
		expected.push_back(char32_t(ch));
	EXPECT_EQ(expected, rig.typed);
	EXPECT_TRUE(rig.kbd().empty());
}

TEST(NaturalKeyboard, ASystemWithoutKeysQueuesNothing)
{
	// The plain port_rig is used because keyboard_rig always defines keys; a button alone gives
	// the keyboard nothing to type with.
	port_rig rig([] (ioport_configurer &ports) { ports.port_alloc("IN0").field_alloc(IPT_BUTTON1, 0, 1); });
	rig.open();
	natural_keyboard &kbd = rig.ioport().natkeyboard();
	int calls = 0;
	kbd.configure(natural_keyboard::queue_chars_delegate([&calls] (const char32_t *, std::size_t) { return ++calls; }),
			natural_keyboard::accept_char_delegate(), natural_keyboard::charqueue_empty_delegate());
	kbd.post_utf8("abc");
	EXPECT_TRUE(kbd.empty());
	rig.advance(attotime::from_msec(100));
	EXPECT_EQ(0, calls);
}

} // anonymous namespace
