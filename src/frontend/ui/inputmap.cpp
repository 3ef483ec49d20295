/*
 * Shows input assignments as menu rows and lets the user record, clear or restore the sequence
 * behind each one. A first menu picks a group and pushes a list of that group's general input
 * types, while a separate menu lists the enabled fields of the running machine. Both lists fill
 * the shared vector of records and write a changed sequence back in their own way, and the common
 * base turns records into rows, runs the recording and draws the hint below the menu. Rows and the
 * recording state hold pointers into that vector, so it is built once and later populates only
 * refresh the sequences inside it.
 */
#include "ui/inputmap.h"

#include "ui/menurows.h"
#include "ui/ui.h"

#include "language.h"

#include "emucore.h"
#include "input/input.h"
#include "input/ioport.h"
#include "input/ioport_field.h"
#include "input/uiinput.h"
#include "machine/machine.h"
#include "render/render.h"

#include "strformat.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace ui {

namespace {

constexpr rgb_t ERROR_COLOR = rgb_t(0xf0601010);

// the groups' references: the group number plus one
constexpr std::uintptr_t USER_INTERFACE_REF = IPG_UI + 1;
// The added one keeps a group numbered zero from becoming a null reference, which the handler
// would take for a row without one.
constexpr std::uintptr_t OTHER_REF = IPG_OTHER + 1;

// Both bounds are exclusive: the two marker values do not count as analog types.
constexpr bool is_analog_type(ioport_type type) { return (type > IPT_ANALOG_FIRST) && (type < IPT_ANALOG_LAST); }

// Indexed by a record's type: an analog input named "Dial" gives the rows "Dial Analog", "Dial
// Analog Inc" and "Dial Analog Dec", and any other input keeps its plain name.
constexpr const char *entry_formats[] = { "%s", "%s Analog", "%s Analog Inc", "%s Analog Dec" };

// the records of one input: the standard sequence, and for an analog input
// the increment and decrement ones after it, each shown as its own kind
template <typename Record, typename SeqOf, typename DefseqOf, typename Add>
void append_records(Record item, bool analog, SeqOf &&seq_of, DefseqOf &&defseq_of, Add &&add)
{
	// The loop counts through the sequence types, so they must stay consecutive with the decrement
	// one last.
	const int last = analog ? SEQ_TYPE_DECREMENT : SEQ_TYPE_STANDARD;
	for (int seqtype = SEQ_TYPE_STANDARD; seqtype <= last; ++seqtype)
	{
		item.seqtype = input_seq_type(seqtype);
		item.seq = seq_of(item.seqtype);
		item.defseq = defseq_of(item.seqtype);
		// Zero marks a digital input; an analog one gets its sequence type plus one. The result
		// must stay within entry_formats.
		item.type = u8(analog ? (1 + seqtype) : 0);
		add(item);
	}
}

} // anonymous namespace


//**************************************************************************
//  GROUPS
//**************************************************************************

menu_input_groups::menu_input_groups(vexo_ui_manager &mui, render_container &container)
	: menu(mui, container)
{
}

void menu_input_groups::populate(float &, float &)
{
	item_append(TR("User Interface"), std::string(), 0, reinterpret_cast<void *>(USER_INTERFACE_REF));
	// Player 1 gets reference 2, which the handler turns back into group 1, so the players' groups
	// must be numbered 1 to 10.
	for (int player = 1; player <= 10; ++player)
		item_append(util::string_format("Player %d Controls", player), std::string(), 0, reinterpret_cast<void *>(std::uintptr_t(player + 1)));
	item_append(TR("Other Controls"), std::string(), 0, reinterpret_cast<void *>(OTHER_REF));
}

void menu_input_groups::handle()
{
	const event *const ev = process(0);
	if (ev && (ev->iptkey == IPT_UI_SELECT) && ev->itemref)
		stack_push<menu_input_general>(ui(), container(), int(reinterpret_cast<std::uintptr_t>(ev->itemref)) - 1);
}


//**************************************************************************
//  COMMON
//**************************************************************************

menu_input::menu_input(vexo_ui_manager &mui, render_container &container)
	: menu(mui, container)
	, seq_poll(mui.machine().input())
{
}

menu_input::~menu_input() = default;

// A sequence that was set becomes empty, and an empty one becomes the default, so repeated use
// alternates between the two. Both sequence references may name the same object, because the
// original is tested before anything is written.
void menu_input::toggle_none_default(input_seq &selected_seq, const input_seq &original_seq, const input_seq &selected_defseq)
{
	if (original_seq.empty())
		selected_seq = selected_defseq;
	else
		selected_seq.reset();
}

// Expects the records of one owner to be adjacent, since a heading is added whenever the owner
// differs from the last one seen. Records with a null owner get no heading.
void menu_input::populate_sorted(float &, float &custombottom)
{
	input_manager &input = machine().input();
	const char *prev_owner = nullptr;
	bool first_heading = true;
	for (input_item_data &item : data)
	{
		if (item.owner_name && (!prev_owner || std::strcmp(prev_owner, item.owner_name) != 0))
		{
			prev_owner = item.owner_name;
			append_device_heading(*this, item.owner_name, first_heading);
		}

		std::string text = util::string_format(entry_formats[item.type], item.name);
		if (item.is_optional)
			text = "(" + text + ")";

		std::string subtext;
		u32 flags = 0;
		if (&item == pollingitem)
		{
			subtext = "   ";
			flags = FLAG_LEFT_ARROW | FLAG_RIGHT_ARROW;
		}
		else
		{
			subtext = input.seq_name(item.seq);
			// A sequence that differs from its default is shown inverted.
			flags = (item.seq == *item.defseq) ? 0 : FLAG_INVERT;
		}
		// The row keeps the record's address, so the vector must not grow or be reordered once
		// rows exist.
		item_append(std::move(text), std::move(subtext), flags, &item);
	}

	// Room for one text line, a gap above the hint box, and the box's top and bottom borders.
	custombottom = ui().get_line_height() + (3.0f * ui().box_tb_border());
}

void menu_input::clear_error()
{
	errormsg.clear();
	erroritem = nullptr;
}

// While a recording runs, menu events are ignored and only the cancel key and the recorder count.
// Otherwise select starts a recording, clear toggles the sequence, and any other event on a new
// row drops the state tied to the old one.
void menu_input::handle()
{
	input_item_data *seqchangeditem = nullptr;
	bool invalidate = false;

	const event *const ev = process(pollingitem ? PROCESS_NOKEYS : 0);

	if (pollingitem)
	{
		input_item_data &item = *pollingitem;
		if (machine().ui_input().pressed(IPT_UI_CANCEL))
		{
			// nothing entered: toggle between empty and the default
			pollingitem = nullptr;
			invalidate = true;
			// Cancelling after something was entered drops the recording and leaves the stored
			// sequence as it was.
			if (!seq_poll.modified())
			{
				record_next = false;
				toggle_none_default(item.seq, starting_seq, *item.defseq);
				seqchangeditem = &item;
			}
		}
		else if (seq_poll.poll())
		{
			pollingitem = nullptr;
			invalidate = true;
			if (!seq_poll.valid())
			{
				// The record keeps its old sequence; the message is tied to this row and goes away
				// when another one is selected.
				errormsg = TR("Invalid sequence entered");
				erroritem = &item;
			}
			else
			{
				// Selecting the same row again now starts the recorder from this sequence instead
				// of from nothing.
				record_next = true;
				item.seq = seq_poll.sequence();
				seqchangeditem = &item;
			}
		}
	}
	else if (ev && ev->itemref)
	{
		input_item_data &item = *static_cast<input_item_data *>(ev->itemref);
		if (ev->iptkey == IPT_UI_SELECT)
		{
			clear_error();
			pollingitem = lastitem = &item;
			// A copy taken before recording, which a cancel without input uses to choose between
			// empty and default.
			starting_seq = item.seq;
			// Only the axis record of an analog input is polled as absolute; its increment and
			// decrement records take switches like digital inputs.
			const input_item_class itemclass = (item.type == INPUT_TYPE_ANALOG) ? ITEM_CLASS_ABSOLUTE : ITEM_CLASS_SWITCH;
			if (record_next)
				seq_poll.start(itemclass, item.seq);
			else
				seq_poll.start(itemclass);
			invalidate = true;
		}
		else if (ev->iptkey == IPT_UI_CLEAR)
		{
			clear_error();
			toggle_none_default(item.seq, item.seq, *item.defseq);
			record_next = false;
			lastitem = &item;
			seqchangeditem = &item;
			invalidate = true;
		}
		else if (&item != lastitem)
		{
			// the selection moved: the next recording starts afresh
			clear_error();
			record_next = false;
			lastitem = &item;
		}
	}

	// The change must be stored before the menu is populated again, as that reads each sequence
	// back from the ports and would overwrite it.
	if (seqchangeditem)
		update_input(*seqchangeditem);
	if (invalidate)
		reset(reset_options::REMEMBER_POSITION);
}

void menu_input::draw_hint(const std::string &text, rgb_t backcolor, float bottom, float x1, float x2, float y2)
{
	vexo_ui_manager &mui = ui();
	const float lr = mui.box_lr_border(container());
	const float tb = mui.box_tb_border();
	float width = 0.0f;
	// This first call draws nothing and only measures the text.
	mui.draw_text_full(container(), text.c_str(), 0.0f, 0.0f, 1.0f, text_layout::text_justify::CENTER, text_layout::word_wrapping::NEVER,
			vexo_ui_manager::draw_mode::NONE, rgb_t(0xffffffff), rgb_t(0xff000000), &width, nullptr);
	width = std::max(width + (2.0f * lr), x2 - x1);
	const float left = (1.0f - width) * 0.5f;
	const float right = left + width;
	mui.draw_outlined_box(container(), left, y2 + tb, right, y2 + bottom, backcolor);
	mui.draw_text_full(container(), text.c_str(), left + lr, y2 + (2.0f * tb), width - (2.0f * lr), text_layout::text_justify::CENTER,
			text_layout::word_wrapping::NEVER, vexo_ui_manager::draw_mode::NORMAL, mui.colors().text_color(), mui.colors().text_bg_color());
}

// One hint at most is shown: the sequence being recorded comes first, then the error of the
// selected row, then whether the selected input is pressed.
void menu_input::custom_render(void *selectedref, float, float bottom, float x1, float, float x2, float y2)
{
	input_manager &input = machine().input();
	const rgb_t background = ui().colors().background_color();
	if (pollingitem)
	{
		draw_hint(input.seq_name(seq_poll.sequence()), background, bottom, x1, x2, y2);
		return;
	}
	if (erroritem)
	{
		if (selectedref == erroritem)
		{
			draw_hint(errormsg, ERROR_COLOR, bottom, x1, x2, y2);
			return;
		}
		clear_error();
	}
	if (!selectedref)
		return;
	const input_item_data &selected = *static_cast<const input_item_data *>(selectedref);
	// An analog axis is left out; its increment and decrement rows are still tested.
	if ((selected.type != INPUT_TYPE_ANALOG) && input.seq_pressed(selected.seq))
		draw_hint(TR("Pressed"), background, bottom, x1, x2, y2);
}


//**************************************************************************
//  GENERAL
//**************************************************************************

menu_input_general::menu_input_general(vexo_ui_manager &mui, render_container &container, int group)
	: menu_input(mui, container)
	, group(group)
{
}

void menu_input_general::populate(float &customtop, float &custombottom)
{
	ioport_manager &ports = machine().ioport();
	// Later populates keep the records in place, because the polled, last and failed items point
	// at them.
	if (data.empty())
	{
		for (const input_type_entry &entry : ports.types())
		{
			if ((int(entry.group()) != group) || !entry.name() || !*entry.name())
				continue;
			input_item_data item;
			item.ref = &entry;
			item.group = entry.group();
			item.is_optional = false;
			item.name = entry.name();
			item.owner_name = nullptr;
			// The default is kept as a pointer into the entry, so the port manager's types must
			// outlive this menu.
			append_records(item, is_analog_type(entry.type()),
					[&] (input_seq_type seqtype) { return ports.type_seq(entry.type(), entry.player(), seqtype); },
					[&] (input_seq_type seqtype) { return &entry.defseq(seqtype); },
					[this] (const input_item_data &record) { data.push_back(record); });
		}
	}
	else
	{
		for (input_item_data &item : data)
		{
			const input_type_entry &entry = *static_cast<const input_type_entry *>(item.ref);
			item.seq = ports.type_seq(entry.type(), entry.player(), item.seqtype);
		}
	}
	populate_sorted(customtop, custombottom);
}

void menu_input_general::update_input(input_item_data &seqchangeditem)
{
	const input_type_entry &entry = *static_cast<const input_type_entry *>(seqchangeditem.ref);
	machine().ioport().set_type_seq(entry.type(), entry.player(), seqchangeditem.seqtype, seqchangeditem.seq);
}


//**************************************************************************
//  SPECIFIC
//**************************************************************************

menu_input_specific::menu_input_specific(vexo_ui_manager &mui, render_container &container)
	: menu_input(mui, container)
{
}

namespace {

// a record with the keys of its field that the order needs, read once
struct sort_record
{
	bool has_code;
	char32_t code;
	ioport_type field_type;
};

} // anonymous namespace

// Fields are filtered and sorted on the first populate only, so one enabled afterwards does not
// appear while these records are kept.
void menu_input_specific::populate(float &customtop, float &custombottom)
{
	if (data.empty())
	{
		ioport_manager &ports = machine().ioport();
		std::vector<std::pair<sort_record, input_item_data> > records;
		for (const auto &[tag, port] : ports.ports())
		{
			for (ioport_field &field : port->fields())
			{
				const ioport_type_class typeclass = field.type_class();
				if (!field.enabled())
					continue;
				if ((typeclass != INPUT_CLASS_KEYBOARD) && (typeclass != INPUT_CLASS_CONTROLLER) && (typeclass != INPUT_CLASS_MISC))
					continue;
				const std::vector<char32_t> codes = field.keyboard_codes(0);
				// Fields without a keyboard code get a zero that is never compared, as has_code is
				// checked first.
				const sort_record keys{ !codes.empty(), codes.empty() ? char32_t(0) : codes[0], field.type() };
				input_item_data item;
				item.ref = &field;
				item.group = ports.type_group(field.type(), field.player());
				item.is_optional = field.optional();
				item.name = field.name();
				item.owner_name = field.port().device().tag();
				append_records(item, field.is_analog(),
						[&] (input_seq_type seqtype) { return field.seq(seqtype); },
						[&] (input_seq_type seqtype) { return &field.defseq(seqtype); },
						[&] (const input_item_data &record) { records.emplace_back(keys, record); });
			}
		}

		// The owner's tag must stay the first key, since the headings rely on each device's
		// records being adjacent. Within a device the order is group, field type, fields with a
		// keyboard code before those without, code, name, and last the kind, which puts an axis
		// before its increment and decrement.
		std::stable_sort(records.begin(), records.end(), [] (const auto &a, const auto &b) {
			const input_item_data &i1 = a.second, &i2 = b.second;
			if (const int cmp = std::strcmp(i1.owner_name, i2.owner_name))
				return cmp < 0;
			if (i1.group != i2.group)
				return i1.group < i2.group;
			if (a.first.field_type != b.first.field_type)
				return a.first.field_type < b.first.field_type;
			if (a.first.has_code != b.first.has_code)
				return a.first.has_code;
			if (a.first.has_code && (a.first.code != b.first.code))
				return a.first.code < b.first.code;
			if (const int cmp = std::strcmp(i1.name, i2.name))
				return cmp < 0;
			return i1.type < i2.type;
		});

		data.reserve(records.size());
		// The sort keys are dropped here; only the records themselves are kept.
		for (auto &record : records)
			data.push_back(record.second);
	}
	else
	{
		for (input_item_data &item : data)
			item.seq = static_cast<const ioport_field *>(item.ref)->seq(item.seqtype);
	}
	populate_sorted(customtop, custombottom);
}

void menu_input_specific::update_input(input_item_data &seqchangeditem)
{
	// The cast is sound because the reference was taken from a non-const field in populate.
	ioport_field &field = *const_cast<ioport_field *>(static_cast<const ioport_field *>(seqchangeditem.ref));
	ioport_field::user_settings settings;
	// The current settings are read first so that writing them back changes this one sequence and
	// keeps the rest.
	field.get_user_settings(settings);
	settings.seq[seqchangeditem.seqtype] = seqchangeditem.seq;
	field.set_user_settings(settings);
}

} // namespace ui
