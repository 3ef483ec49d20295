// The input manager: the host's input devices, the values of the codes they
// report, sequences of codes, polling for newly operated inputs, and the
// token and display forms of codes and sequences.
#ifndef VEXO_EMU_INPUT_H
#define VEXO_EMU_INPUT_H

#include "inputcode.h"
#include "inputdev.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class running_machine;

// host device id text to controller name (JOYCODE_2), sorted by device text
using devicemap_table_type = std::map<std::string, std::string>;

class input_manager
{
public:
	explicit input_manager(running_machine &machine);
	~input_manager();
	input_manager(const input_manager &) = delete;
	input_manager &operator=(const input_manager &) = delete;

	running_machine &machine() const { return m_machine; }
	input_class &device_class(input_device_class devclass) const;

	// values of codes
	s32 code_value(input_code code);
	bool code_pressed(input_code code) { return code_value(code) != 0; }
	// true once per press: false again until the code has been seen released
	bool code_pressed_once(input_code code);

	// the menus' polling for the next switch or axis the user operates
	void reset_polling();
	input_code poll_switches();
	input_code poll_keyboard_switches();
	input_code poll_axes();
	bool code_check_axis(input_device_item &item, input_code code);
	void reset_memory();

	input_device *device_from_code(input_code code) const;
	input_device_item *item_from_code(input_code code) const;
	input_code code_from_itemid(input_item_id itemid) const;

	// sequences
	bool seq_pressed(const input_seq &seq);
	s32 seq_axis_value(const input_seq &seq, input_item_class &itemclass);

	// token and display forms
	static const char *standard_token(input_item_id itemid);
	std::string code_to_token(input_code code) const;
	input_code code_from_token(std::string_view token) const;
	std::string seq_to_tokens(const input_seq &seq) const;
	// What a text lost on its way into a sequence; a caller that asks for it
	// says it itself, with where the text came from.
	struct seq_reading
	{
		std::vector<std::string> dropped;   // words that name no code, upper-cased
		bool cut = false;                   // more than a sequence takes
		bool cleaned = false;               // empty alternatives or a dangling OR or NOT removed
	};
	// false when the text holds more than a sequence takes: the sequence
	// then ends with the last alternative that fitted whole (empty if none);
	// the sequence read is always whole alternatives
	bool seq_from_tokens(input_seq &seq, std::string_view text, seq_reading *reading = nullptr) const;
	// a word from a file as a message shows it: escaped, and cut when long
	static std::string shown_token(std::string_view token);
	static input_seq whole_alternatives(const input_seq &seq);
	std::string code_name(input_code code) const;
	input_seq seq_clean(const input_seq &seq) const;
	std::string seq_name(const input_seq &seq) const;

	// moves the devices the table names to their controller numbers; false for a bad entry
	bool map_device_to_controller(const devicemap_table_type *devicemap_table = nullptr);

private:
	static constexpr int SWITCH_MEMORY_SLOTS = 64;

	input_code standard_code(const input_device &device, const input_device_item &item) const;
	input_code poll_switch_item(input_device &device, input_device_item &item);

	running_machine &m_machine;
	std::array<input_code, SWITCH_MEMORY_SLOTS> m_switch_memory;
	std::array<std::unique_ptr<input_class>, DEVICE_CLASS_MAXIMUM> m_class;
};

#endif // VEXO_EMU_INPUT_H
