// Reading the key map file line by line.
#include "keymap.h"

#include "osdcore.h"
#include "textline.h"
#include "unicode.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

// One row of the lookup table: the enumerator's spelling as text beside its value, since C++ keeps
// no enumerator names at run time.
struct scancode_name
{
	const char *name;
	SDL_Scancode scancode;
};

// Builds text and value from one suffix, so the two can't disagree: SCANCODE_NAME(A) becomes {
// "SDL_SCANCODE_A", SDL_SCANCODE_A }. As operands of # and ##, the suffixes are not macro-expanded
// first, so a macro named like one of them changes nothing here.
#define SCANCODE_NAME(suffix) { "SDL_SCANCODE_" #suffix, SDL_SCANCODE_##suffix }

// every SDL 2 scancode from UNKNOWN to APP2, named by its enumerator
const scancode_name s_scancode_names[] =
{
	SCANCODE_NAME(UNKNOWN), SCANCODE_NAME(A), SCANCODE_NAME(B), SCANCODE_NAME(C), SCANCODE_NAME(D),
	SCANCODE_NAME(E), SCANCODE_NAME(F), SCANCODE_NAME(G), SCANCODE_NAME(H), SCANCODE_NAME(I), SCANCODE_NAME(J),
	SCANCODE_NAME(K), SCANCODE_NAME(L), SCANCODE_NAME(M), SCANCODE_NAME(N), SCANCODE_NAME(O), SCANCODE_NAME(P),
	SCANCODE_NAME(Q), SCANCODE_NAME(R), SCANCODE_NAME(S), SCANCODE_NAME(T), SCANCODE_NAME(U), SCANCODE_NAME(V),
	SCANCODE_NAME(W), SCANCODE_NAME(X), SCANCODE_NAME(Y), SCANCODE_NAME(Z), SCANCODE_NAME(1), SCANCODE_NAME(2),
	SCANCODE_NAME(3), SCANCODE_NAME(4), SCANCODE_NAME(5), SCANCODE_NAME(6), SCANCODE_NAME(7), SCANCODE_NAME(8),
	SCANCODE_NAME(9), SCANCODE_NAME(0), SCANCODE_NAME(RETURN), SCANCODE_NAME(ESCAPE), SCANCODE_NAME(BACKSPACE),
	SCANCODE_NAME(TAB), SCANCODE_NAME(SPACE), SCANCODE_NAME(MINUS), SCANCODE_NAME(EQUALS),
	SCANCODE_NAME(LEFTBRACKET), SCANCODE_NAME(RIGHTBRACKET), SCANCODE_NAME(BACKSLASH), SCANCODE_NAME(NONUSHASH),
	SCANCODE_NAME(SEMICOLON), SCANCODE_NAME(APOSTROPHE), SCANCODE_NAME(GRAVE), SCANCODE_NAME(COMMA),
	SCANCODE_NAME(PERIOD), SCANCODE_NAME(SLASH), SCANCODE_NAME(CAPSLOCK), SCANCODE_NAME(F1), SCANCODE_NAME(F2),
	SCANCODE_NAME(F3), SCANCODE_NAME(F4), SCANCODE_NAME(F5), SCANCODE_NAME(F6), SCANCODE_NAME(F7),
	SCANCODE_NAME(F8), SCANCODE_NAME(F9), SCANCODE_NAME(F10), SCANCODE_NAME(F11), SCANCODE_NAME(F12),
	SCANCODE_NAME(PRINTSCREEN), SCANCODE_NAME(SCROLLLOCK), SCANCODE_NAME(PAUSE), SCANCODE_NAME(INSERT),
	SCANCODE_NAME(HOME), SCANCODE_NAME(PAGEUP), SCANCODE_NAME(DELETE), SCANCODE_NAME(END),
	SCANCODE_NAME(PAGEDOWN), SCANCODE_NAME(RIGHT), SCANCODE_NAME(LEFT), SCANCODE_NAME(DOWN), SCANCODE_NAME(UP),
	SCANCODE_NAME(NUMLOCKCLEAR), SCANCODE_NAME(KP_DIVIDE), SCANCODE_NAME(KP_MULTIPLY), SCANCODE_NAME(KP_MINUS),
	SCANCODE_NAME(KP_PLUS), SCANCODE_NAME(KP_ENTER), SCANCODE_NAME(KP_1), SCANCODE_NAME(KP_2),
	SCANCODE_NAME(KP_3), SCANCODE_NAME(KP_4), SCANCODE_NAME(KP_5), SCANCODE_NAME(KP_6), SCANCODE_NAME(KP_7),
	SCANCODE_NAME(KP_8), SCANCODE_NAME(KP_9), SCANCODE_NAME(KP_0), SCANCODE_NAME(KP_PERIOD),
	SCANCODE_NAME(NONUSBACKSLASH), SCANCODE_NAME(APPLICATION), SCANCODE_NAME(POWER), SCANCODE_NAME(KP_EQUALS),
	SCANCODE_NAME(F13), SCANCODE_NAME(F14), SCANCODE_NAME(F15), SCANCODE_NAME(F16), SCANCODE_NAME(F17),
	SCANCODE_NAME(F18), SCANCODE_NAME(F19), SCANCODE_NAME(F20), SCANCODE_NAME(F21), SCANCODE_NAME(F22),
	SCANCODE_NAME(F23), SCANCODE_NAME(F24), SCANCODE_NAME(EXECUTE), SCANCODE_NAME(HELP), SCANCODE_NAME(MENU),
	SCANCODE_NAME(SELECT), SCANCODE_NAME(STOP), SCANCODE_NAME(AGAIN), SCANCODE_NAME(UNDO), SCANCODE_NAME(CUT),
	SCANCODE_NAME(COPY), SCANCODE_NAME(PASTE), SCANCODE_NAME(FIND), SCANCODE_NAME(MUTE),
	SCANCODE_NAME(VOLUMEUP), SCANCODE_NAME(VOLUMEDOWN), SCANCODE_NAME(KP_COMMA), SCANCODE_NAME(KP_EQUALSAS400),
	SCANCODE_NAME(INTERNATIONAL1), SCANCODE_NAME(INTERNATIONAL2), SCANCODE_NAME(INTERNATIONAL3),
	SCANCODE_NAME(INTERNATIONAL4), SCANCODE_NAME(INTERNATIONAL5), SCANCODE_NAME(INTERNATIONAL6),
	SCANCODE_NAME(INTERNATIONAL7), SCANCODE_NAME(INTERNATIONAL8), SCANCODE_NAME(INTERNATIONAL9),
	SCANCODE_NAME(LANG1), SCANCODE_NAME(LANG2), SCANCODE_NAME(LANG3), SCANCODE_NAME(LANG4),
	SCANCODE_NAME(LANG5), SCANCODE_NAME(LANG6), SCANCODE_NAME(LANG7), SCANCODE_NAME(LANG8),
	SCANCODE_NAME(LANG9), SCANCODE_NAME(ALTERASE), SCANCODE_NAME(SYSREQ), SCANCODE_NAME(CANCEL),
	SCANCODE_NAME(CLEAR), SCANCODE_NAME(PRIOR), SCANCODE_NAME(RETURN2), SCANCODE_NAME(SEPARATOR),
	SCANCODE_NAME(OUT), SCANCODE_NAME(OPER), SCANCODE_NAME(CLEARAGAIN), SCANCODE_NAME(CRSEL),
	SCANCODE_NAME(EXSEL), SCANCODE_NAME(KP_00), SCANCODE_NAME(KP_000), SCANCODE_NAME(THOUSANDSSEPARATOR),
	SCANCODE_NAME(DECIMALSEPARATOR), SCANCODE_NAME(CURRENCYUNIT), SCANCODE_NAME(CURRENCYSUBUNIT),
	SCANCODE_NAME(KP_LEFTPAREN), SCANCODE_NAME(KP_RIGHTPAREN), SCANCODE_NAME(KP_LEFTBRACE),
	SCANCODE_NAME(KP_RIGHTBRACE), SCANCODE_NAME(KP_TAB), SCANCODE_NAME(KP_BACKSPACE), SCANCODE_NAME(KP_A),
	SCANCODE_NAME(KP_B), SCANCODE_NAME(KP_C), SCANCODE_NAME(KP_D), SCANCODE_NAME(KP_E), SCANCODE_NAME(KP_F),
	SCANCODE_NAME(KP_XOR), SCANCODE_NAME(KP_POWER), SCANCODE_NAME(KP_PERCENT), SCANCODE_NAME(KP_LESS),
	SCANCODE_NAME(KP_GREATER), SCANCODE_NAME(KP_AMPERSAND), SCANCODE_NAME(KP_DBLAMPERSAND),
	SCANCODE_NAME(KP_VERTICALBAR), SCANCODE_NAME(KP_DBLVERTICALBAR), SCANCODE_NAME(KP_COLON),
	SCANCODE_NAME(KP_HASH), SCANCODE_NAME(KP_SPACE), SCANCODE_NAME(KP_AT), SCANCODE_NAME(KP_EXCLAM),
	SCANCODE_NAME(KP_MEMSTORE), SCANCODE_NAME(KP_MEMRECALL), SCANCODE_NAME(KP_MEMCLEAR),
	SCANCODE_NAME(KP_MEMADD), SCANCODE_NAME(KP_MEMSUBTRACT), SCANCODE_NAME(KP_MEMMULTIPLY),
	SCANCODE_NAME(KP_MEMDIVIDE), SCANCODE_NAME(KP_PLUSMINUS), SCANCODE_NAME(KP_CLEAR),
	SCANCODE_NAME(KP_CLEARENTRY), SCANCODE_NAME(KP_BINARY), SCANCODE_NAME(KP_OCTAL), SCANCODE_NAME(KP_DECIMAL),
	SCANCODE_NAME(KP_HEXADECIMAL), SCANCODE_NAME(LCTRL), SCANCODE_NAME(LSHIFT), SCANCODE_NAME(LALT),
	SCANCODE_NAME(LGUI), SCANCODE_NAME(RCTRL), SCANCODE_NAME(RSHIFT), SCANCODE_NAME(RALT), SCANCODE_NAME(RGUI),
	SCANCODE_NAME(MODE), SCANCODE_NAME(AUDIONEXT), SCANCODE_NAME(AUDIOPREV), SCANCODE_NAME(AUDIOSTOP),
	SCANCODE_NAME(AUDIOPLAY), SCANCODE_NAME(AUDIOMUTE), SCANCODE_NAME(MEDIASELECT), SCANCODE_NAME(WWW),
	SCANCODE_NAME(MAIL), SCANCODE_NAME(CALCULATOR), SCANCODE_NAME(COMPUTER), SCANCODE_NAME(AC_SEARCH),
	SCANCODE_NAME(AC_HOME), SCANCODE_NAME(AC_BACK), SCANCODE_NAME(AC_FORWARD), SCANCODE_NAME(AC_STOP),
	SCANCODE_NAME(AC_REFRESH), SCANCODE_NAME(AC_BOOKMARKS), SCANCODE_NAME(BRIGHTNESSDOWN),
	SCANCODE_NAME(BRIGHTNESSUP), SCANCODE_NAME(DISPLAYSWITCH), SCANCODE_NAME(KBDILLUMTOGGLE),
	SCANCODE_NAME(KBDILLUMDOWN), SCANCODE_NAME(KBDILLUMUP), SCANCODE_NAME(EJECT), SCANCODE_NAME(SLEEP),
	SCANCODE_NAME(APP1), SCANCODE_NAME(APP2),
};

#undef SCANCODE_NAME

// Catches a row dropped or doubled while editing the long list; the number has to change along
// with the rows.
static_assert(std::size(s_scancode_names) == 241);

// fields of a mapping line are cut at this many bytes, before a character
// that does not fit whole
constexpr std::size_t KEYMAP_FIELD_MAX = 40;
// a longer line is no mapping, and is refused whole
constexpr std::size_t KEYMAP_LINE_MAX = 4096;

// The cast matters for text beyond ASCII: where char is signed, a UTF-8 byte is negative, and
// std::isspace is undefined for negative values other than EOF.
bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The three fields as a scanner of "%40s %40s %40c" finds them; the count is
// -1 for a line of nothing but white space.
int split_fields(const char *line, std::string (&fields)[3])
{
	// The scan runs on one pointer through all three fields. "K SDL_SCANCODE_B Left key" gives
	// "K", "SDL_SCANCODE_B" and "Left key" and returns 3; "K" alone returns 1 and leaves the other
	// two strings untouched.
	const char *p = line;
	int found = 0;
	for (int field = 0; field < 3; ++field)
	{
		while (*p && is_space(*p))
			++p;
		if (!*p)
			return found ? found : -1;
		const char *const start = p;
		// The first two fields end at white space or at the limit. A word of 45 ASCII bytes is
		// therefore split: 40 go in this field, and the next one starts with the other 5.
		if (field < 2)
		{
			while (*p && !is_space(*p) && (std::size_t(p - start) < KEYMAP_FIELD_MAX))
				++p;
		}
		else
		{
			// The last field is a display name, so blanks inside it and at its end are kept; what
			// lies beyond the limit is dropped.
			while (*p && (std::size_t(p - start) < KEYMAP_FIELD_MAX))
				++p;
		}
		// a UTF-8 character cut short would be shown as garbage
		if (*p && (std::size_t(p - start) == KEYMAP_FIELD_MAX))
			while ((p > start) && ((static_cast<unsigned char>(*p) & 0xc0) == 0x80))
				--p;
		// By now p stands on a character boundary. With 39 ASCII bytes and then a two-byte
		// character, the scan stops at 40 on the continuation byte and steps back to 39, so the
		// field holds 39 bytes.
		fields[field].assign(start, p);
		++found;
	}
	return found;
}

} // anonymous namespace

// Compares exactly, case included, row by row. The -1 can't be mistaken for a key because
// scancodes start at 0: SDL_SCANCODE_UNKNOWN is found and returns 0, so callers must test for less
// than 0, not for zero.
int sdl_scancode_from_name(const char *name)
{
	for (const scancode_name &entry : s_scancode_names)
		if (!std::strcmp(name, entry.name))
			return entry.scancode;
	return -1;
}

// Key names are looked up in the default table while the changes go to the copy, so a mapping
// never alters what a later line finds. The result is never null: with no usable line it is a
// plain copy of the defaults.
std::unique_ptr<keyboard_trans_table> read_keymap(util::core_file &file, const std::string &path)
{
	const keyboard_trans_table &defaults = keyboard_trans_table::instance();
	// The copy has the same rows in the same order as the defaults, which is why an index found in
	// the one can be used on the other. The rows must be owned by the new table, as remap writes
	// to them.
	auto rows = std::make_unique<key_trans_entry[]>(defaults.size());
	for (unsigned i = 0; i < defaults.size(); ++i)
		rows[i] = defaults[i];
	auto table = std::make_unique<keyboard_trans_table>(std::move(rows), defaults.size());

	// The callback holds path by reference, which is sound because the reader doesn't outlive this
	// call.
	util::text_line_reader reader(file,
			[&path] (unsigned number, const std::string &what) { osd_printf_error("Keymap: Error on line %u of %s - the line %s\n", number, path, what); },
			KEYMAP_LINE_MAX);
	std::string text;
	bool in_section = false;
	while (reader.next(text))
	{
		const char *const line = text.c_str();
		const int this_line = int(reader.line_number());
		// Only a '#' in the very first column makes a comment; after a blank it is read as part of
		// a mapping.
		if ((line[0] == '#') || (line[0] == '\0'))
			continue;
		// a page break or a blank before it still opens the section
		if (!std::strncmp(line + std::strspn(line, " \t\f\v"), "[SDL2]", 6))
		{
			// Only the start of the heading is compared, so text after the bracket is ignored, and
			// a repeated heading does no harm. The flag is never cleared: the section runs to the
			// end of the file.
			in_section = true;
			continue;
		}
		// Lines ahead of the heading are passed over without a message and don't count as bad.
		if (!in_section)
			continue;

		// Declared inside the loop so that fields a short line doesn't fill are empty, not left
		// over from the line before.
		std::string fields[3];
		const int found = split_fields(line, fields);
		const int index = defaults.lookup_vexo_index(fields[0].c_str());
		const int scancode = sdl_scancode_from_name(fields[1].c_str());
		// a bad line counts once, whatever it says
		const bool bad = (found < 3) || (scancode < 0) || (index < 0);
		// The && keeps good lines from being counted, and the one stored answer governs every
		// message about this line. Calling count() again further down would count the line twice.
		const bool say = bad && reader.count();
		if (say && (found < 3))
			osd_printf_error("Keymap: Error on line %d of %s : Expected 3 parameters, got %d\n", this_line, path, found);
		// The scancode is tested first, so a line with both names unknown is reported once, as an
		// unknown SDL key.
		if (scancode < 0)
		{
			if (say)
				osd_printf_error("Keymap: Error on line %d of %s - %s key not found: %s\n", this_line, path, "sdl", utf8_escaped(line));
		}
		else if (index < 0)
		{
			if (say)
				osd_printf_error("Keymap: Error on line %d of %s - %s key not found: %s\n", this_line, path, "vexo", utf8_escaped(line));
		}
		else
		{
			// Both numbers are known to be 0 or more here, so the casts keep their values. When
			// two lines name the same key, the later one remaps the same row again and its mapping
			// holds.
			table->remap(unsigned(index), SDL_Scancode(scancode), fields[2]);
			osd_printf_verbose("Keymap: Mapped <%s> to <%s> with ui-text <%s>\n", fields[1].c_str(), fields[0].c_str(), fields[2].c_str());
		}
	}
	// Bad lines for which no message was printed are summed up here, once the whole file has been
	// read.
	if (reader.unsaid())
		osd_printf_error("Keymap: %u more bad lines of %s not shown\n", reader.unsaid(), path);
	if (!in_section)
		osd_printf_warning("Keymap: %s has no [SDL2] line, so nothing is mapped\n", path);
	osd_printf_verbose("Keymap: Processed %u lines\n", reader.line_number());
	return table;
}
