// The host's keys: input item id, SDL scancode, character and display name of each.
#ifndef VEXO_OSD_MODULES_INPUT_KEYBOARD_TRANS_TABLE_H
#define VEXO_OSD_MODULES_INPUT_KEYBOARD_TRANS_TABLE_H

#include "input/inputcode.h"

#include <SDL2/SDL_scancode.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct key_trans_entry
{
	input_item_id vexo_key;
	SDL_Scancode sdl_scancode;
	std::int32_t character;
	const char *vexo_key_name;
	const char *ui_name;
};

class keyboard_trans_table
{
public:
	// rows of the built-in table, its terminator included
	static constexpr unsigned DEFAULT_ROW_COUNT = 128;

	keyboard_trans_table();
	keyboard_trans_table(std::unique_ptr<key_trans_entry[]> rows, unsigned count);

	static keyboard_trans_table &instance();

	int lookup_vexo_index(const char *name) const;
	input_item_id lookup_vexo_code(const char *name) const;

	// moves an owned row to another key under another name; the table keeps the name
	void remap(unsigned index, SDL_Scancode scancode, std::string_view ui_name);

	unsigned size() const { return m_count; }
	const key_trans_entry &operator[](unsigned index) const { return m_rows[index]; }

	static const key_trans_entry s_default_table[DEFAULT_ROW_COUNT];

private:
	std::unique_ptr<key_trans_entry[]> m_owned;
	const key_trans_entry *m_rows;
	unsigned m_count;
	// one name a row, however often the row is remapped
	std::unique_ptr<std::string[]> m_names;
};

#endif // VEXO_OSD_MODULES_INPUT_KEYBOARD_TRANS_TABLE_H
