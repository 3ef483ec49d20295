// The input assignment menus: the input groups, the default sequences of
// every input type of one group, and the running system's own inputs. An
// entry is reassigned by selecting it and pressing what it should answer to.
#ifndef VEXO_FRONTEND_UI_INPUTMAP_H
#define VEXO_FRONTEND_UI_INPUTMAP_H

#include "ui/menu.h"

#include "iptseqpoll.h"

#include "input/inputcode.h"
#include "input/inputtype.h"

#include <string>
#include <vector>

namespace ui {

class menu_input_groups : public menu
{
public:
	menu_input_groups(vexo_ui_manager &mui, render_container &container);

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;
};

class menu_input : public menu
{
public:
	~menu_input() override;

protected:
	// what an entry's text says of its sequence
	enum : u8 { INPUT_TYPE_DIGITAL = 0, INPUT_TYPE_ANALOG = 1, INPUT_TYPE_ANALOG_INC = 2, INPUT_TYPE_ANALOG_DEC = 3 };

	struct input_item_data
	{
		const void *ref = nullptr;              // the input type entry or the ioport_field
		input_seq_type seqtype = SEQ_TYPE_INVALID;
		input_seq seq;                          // as assigned now
		const input_seq *defseq = nullptr;
		const char *name = nullptr;
		const char *owner_name = nullptr;       // the owning device's tag; none in the general menu
		ioport_group group = IPG_INVALID;
		u8 type = INPUT_TYPE_DIGITAL;
		bool is_optional = false;
	};

	menu_input(vexo_ui_manager &mui, render_container &container);

	void populate_sorted(float &customtop, float &custombottom);
	void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2) override;
	void handle() override;
	virtual void update_input(input_item_data &seqchangeditem) = 0;

	static void toggle_none_default(input_seq &selected_seq, const input_seq &original_seq, const input_seq &selected_defseq);

	// filled once per menu; the entries point into it, so it never grows afterwards
	std::vector<input_item_data> data;

private:
	void clear_error();
	void draw_hint(const std::string &text, rgb_t backcolor, float bottom, float x1, float x2, float y2);

	input_item_data *pollingitem = nullptr;
	input_sequence_poller seq_poll;
	std::string errormsg;
	input_item_data *erroritem = nullptr;
	input_item_data *lastitem = nullptr;
	bool record_next = false;
	input_seq starting_seq;
};

class menu_input_general : public menu_input
{
public:
	menu_input_general(vexo_ui_manager &mui, render_container &container, int group);

protected:
	void populate(float &customtop, float &custombottom) override;
	void update_input(input_item_data &seqchangeditem) override;

private:
	const int group;
};

class menu_input_specific : public menu_input
{
public:
	menu_input_specific(vexo_ui_manager &mui, render_container &container);

protected:
	void populate(float &customtop, float &custombottom) override;
	void update_input(input_item_data &seqchangeditem) override;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_INPUTMAP_H
