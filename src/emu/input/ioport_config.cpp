// The input settings kept in the configuration XML: default sequences of the
// type table in the defaults file, the system's own sequences, switch values,
// toggles and analog settings in its file, and a controller file's remaps and
// device assignments.
#include "ioport_field.h"

#include "input.h"
#include "machine/config.h"
#include "machine/machine.h"
#include "problemtally.h"
#include "strformat.h"
#include "unicode.h"
#include "xmlfile.h"

#include "osdcore.h"

#include <array>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {

using seq_set = std::array<input_seq, SEQ_TYPE_TOTAL>;

// Marks a sequence the file did not set. NONE stores an empty input_seq() instead, which keeps
// clearing a sequence apart from leaving it alone.
constexpr input_seq s_unset_seq{ input_code() };

bool seq_given(const input_seq &seq)
{
	return seq[0] != input_code();
}

// Says what in the file being loaded is passed over, with its line; a file
// of many such says the first few and the count of the rest.
class file_problems
{
public:
	// The file name is taken once, at construction, so the object has to be made while that file
	// is still being read.
	explicit file_problems(running_machine &machine) : m_file(machine.configuration().file_being_read())
	{
		if (!m_file.empty())
			m_file += ": ";
	}
	// The closing count is printed on destruction, so one object should span the whole load; a new
	// one for every node would start the tally afresh.
	~file_problems()
	{
		if (m_tally.unsaid())
			osd_printf_warning("Input: %s%u more problems not shown\n", m_file, m_tally.unsaid());
	}

	void warn(const util::xml::data_node *node, const std::string &message)
	{
		// Every call is counted, including those the tally then keeps quiet.
		if (m_tally.count())
			osd_printf_warning("Input: %sline %d: %s\n", m_file, node->get_line(), message);
	}

private:
	std::string m_file;
	util::problem_tally m_tally;
};

std::string port_name(const util::xml::data_node *portnode)
{
	// Both parts go through shown_token because they are raw text from the file and end up in a
	// message.
	std::string name = input_manager::shown_token(portnode->get_attribute_string("type", ""));
	if (const char *const tag = portnode->get_attribute_string("tag", nullptr))
		name += ' ' + input_manager::shown_token(tag);
	return name;
}

} // anonymous namespace

bool ioport_manager::save_this_input_field_type(ioport_type type)
{
	// Both savers skip these types, so no node is written for them.
	switch (type)
	{
	case IPT_UNUSED:
	case IPT_END:
	case IPT_UNKNOWN:
	case IPT_PORT:
		return false;
	default:
		return true;
	}
}

// Sequences for a SYSTEM configuration go to single fields through load_game_config; those of the
// other kinds go to rows of the type table through load_default_config. A bad node is reported and
// skipped, and the loop goes on with the next, so one mistake does not cost the rest of the file.
void ioport_manager::load_config(config_type cfg_type, const util::xml::data_node *parentnode)
{
	if (cfg_type == config_type::FINAL)
	{
		// This comes before the null check below because the final call has to open the ports for
		// reading even when it brings no node. The frame update samples the controls at once, so
		// that the first read does not see a state that was never updated.
		m_safe_to_read = true;
		frame_update();
	}
	if (!parentnode || !m_types)
		return;

	file_problems problems(m_machine);
	bool const controller = cfg_type == config_type::CONTROLLER;
	// This pass loads nothing. It only names elements that the lookups by name further down would
	// pass by in silence.
	for (const util::xml::data_node *child = parentnode->get_first_child(); child; child = child->get_next())
	{
		std::string const name(child->get_name() ? child->get_name() : "");
		if ((name == "remap") || (name == "mapdevice"))
		{
			if (!controller)
				problems.warn(child, util::string_format("<%s> is read from a controller file only; it is passed over", name));
		}
		else if (name != "port")
			problems.warn(child, util::string_format("<%s> is no input setting; it is passed over", utf8_escaped(name)));
	}
	if (controller)
	{
		// Remaps rewrite the table before the port nodes are read, so sequences given by the same
		// controller file stand as written and are not remapped.
		load_remap_table(parentnode);
		// each entry on its own, so that a bad one is named and keeps no other from its device
		devicemap_table_type devicemap;
		for (const util::xml::data_node *mapdevice = parentnode->get_child("mapdevice"); mapdevice; mapdevice = mapdevice->get_next_sibling("mapdevice"))
		{
			const char *const devicename = mapdevice->get_attribute_string("device", nullptr);
			const char *const controllername = mapdevice->get_attribute_string("controller", nullptr);
			if (!devicename || !controllername)
			{
				problems.warn(mapdevice, "<mapdevice> needs both \"device\" and \"controller\"; it is passed over");
				continue;
			}
			// The first entry for a device wins.
			if (devicemap.count(devicename))
			{
				problems.warn(mapdevice, util::string_format("device \"%s\" is mapped already; this <mapdevice> is passed over", utf8_escaped(devicename)));
				continue;
			}
			// The device is noted before its controller is tried, so a later entry for it is
			// refused even if this one turns out to name no controller.
			devicemap.emplace(devicename, controllername);
			devicemap_table_type const entry{ { devicename, controllername } };
			if (!m_machine.input().map_device_to_controller(&entry))
			{
				problems.warn(mapdevice, util::string_format("<mapdevice> of \"%s\" names no controller (such as JOYCODE_1) in \"%s\"; it is passed over",
						utf8_escaped(devicename), input_manager::shown_token(controllername)));
			}
		}
	}

	for (const util::xml::data_node *portnode = parentnode->get_child("port"); portnode; portnode = portnode->get_next_sibling("port"))
	{
		int player;
		// The token carries the player as well, and the two together pick the row or field.
		ioport_type const type = token_to_input_type(portnode->get_attribute_string("type", ""), player);
		// a type this build does not know would make unused bits answer to keys
		if (type == IPT_UNKNOWN)
		{
			problems.warn(portnode, util::string_format("port type \"%s\" is unknown; the port is passed over", port_name(portnode)));
			continue;
		}

		// Every slot needs the marker written out. A slot left off this list would be
		// value-initialized to an empty sequence, and that stands for a cleared one rather than
		// one not mentioned.
		seq_set newseq{ s_unset_seq, s_unset_seq, s_unset_seq };
		for (const util::xml::data_node *seqnode = portnode->get_child("newseq"); seqnode; seqnode = seqnode->get_next_sibling("newseq"))
		{
			const char *const kind = seqnode->get_attribute_string("type", "");
			input_seq_type const seqtype = input_type_table::token_to_seq_type(kind);
			const char *const text = seqnode->get_value();
			// This test has to come before newseq is indexed with the type.
			if (seqtype == SEQ_TYPE_INVALID)
			{
				problems.warn(seqnode, util::string_format("sequence type \"%s\" of port %s is unknown; it is passed over", input_manager::shown_token(kind), port_name(portnode)));
				continue;
			}
			if (!text || !*text)
			{
				problems.warn(seqnode, util::string_format("the %s sequence of port %s is empty (NONE clears one); it is passed over", kind, port_name(portnode)));
				continue;
			}
			if (!std::strcmp(text, "NONE"))
			{
				newseq[seqtype] = input_seq();
				continue;
			}

			input_manager::seq_reading reading;
			// The result tells whether the text fitted; the words that were dropped and any
			// tidying come back in the reading.
			bool const fitted = m_machine.input().seq_from_tokens(newseq[seqtype], text, &reading);
			for (const std::string &word : reading.dropped)
				problems.warn(seqnode, util::string_format("dropping invalid input token %s from the %s sequence of port %s", input_manager::shown_token(word), kind, port_name(portnode)));
			// nothing whole is no setting: the port keeps what it had
			bool const kept = newseq[seqtype].length() != 0;
			// Without the marker, a line of nothing but unknown tokens would clear the sequence
			// just as NONE does.
			if (!kept)
				newseq[seqtype] = s_unset_seq;
			// At most one of these three messages is given, the gravest first. Tidying is
			// mentioned only when no word was dropped, since dropped words have been reported one
			// by one above.
			if (!fitted)
			{
				problems.warn(seqnode, util::string_format("the %s sequence of port %s holds more than %d codes; %s", kind, port_name(portnode), input_seq::MAX_SIZE,
						kept ? "it is cut after its last whole alternative" : "it is ignored"));
			}
			else if (!kept)
				problems.warn(seqnode, util::string_format("the %s sequence of port %s names no input; the port keeps its setting", kind, port_name(portnode)));
			else if (reading.cleaned && reading.dropped.empty())
			{
				problems.warn(seqnode, util::string_format("the %s sequence of port %s holds an empty alternative or a dangling OR or NOT; it is read as %s",
						kind, port_name(portnode), m_machine.input().seq_to_tokens(newseq[seqtype])));
			}
		}

		if (cfg_type != config_type::SYSTEM)
		{
			std::string unread;
			// Attributes that only a system's own file uses are collected into one message. With
			// tag and mask present the list reads "tag", "mask", and its comma selects "are" over
			// "is".
			for (const char *attribute : { "tag", "mask", "defvalue", "value", "toggle", "keydelta", "centerdelta", "sensitivity", "reverse" })
				if (portnode->get_attribute_string(attribute, nullptr))
					unread += std::string(unread.empty() ? "" : ", ") + '"' + attribute + '"';
			if (!unread.empty())
			{
				problems.warn(portnode, util::string_format("port %s sets the defaults of its input type here, for every field of it; its %s %s passed over",
						port_name(portnode), unread, (unread.find(',') == std::string::npos) ? "is" : "are"));
			}
		}

		if (cfg_type == config_type::SYSTEM)
		{
			// a number read in part would set what the file does not say ("1.5" as 1)
			bool unread = false;
			for (const char *attribute : { "mask", "defvalue", "value", "keydelta", "centerdelta", "sensitivity" })
				if (std::string const problem = portnode->attribute_int_problem(attribute); !problem.empty())
				{
					problems.warn(portnode, util::string_format("port %s: %s; the port is passed over", port_name(portnode), utf8_escaped(problem)));
					// A flag is needed because a continue here would only move on to the next
					// attribute. This way each bad number is reported before the port is skipped.
					unread = true;
				}
			if (unread)
				continue;
			if (!load_game_config(portnode, type, player, newseq.data()))
				problems.warn(portnode, util::string_format("no field of this system matches port %s with its mask and default value; it is passed over", port_name(portnode)));
		}
		else if (!load_default_config(portnode, type, player, newseq.data()))
			problems.warn(portnode, util::string_format("port %s names no row of the input type table; it is passed over", port_name(portnode)));
	}

	// the controller file is the baseline the defaults file is compared against
	if (cfg_type == config_type::CONTROLLER)
		for (input_type_entry &entry : m_types->rows())
			for (int seqtype = 0; seqtype < SEQ_TYPE_TOTAL; ++seqtype)
				entry.defseq(input_seq_type(seqtype)) = entry.seq(input_seq_type(seqtype));
}

void ioport_manager::load_remap_table(const util::xml::data_node *parentnode)
{
	// the first pair for an original code is the one that counts
	file_problems problems(m_machine);
	std::unordered_map<u32, input_code> remaps;
	for (const util::xml::data_node *remapnode = parentnode->get_child("remap"); remapnode; remapnode = remapnode->get_next_sibling("remap"))
	{
		const char *const origtoken = remapnode->get_attribute_string("origcode", "");
		const char *const newtoken = remapnode->get_attribute_string("newcode", "");
		// An input_code() result is how an unrecognized or absent token shows up.
		input_code const origcode = m_machine.input().code_from_token(origtoken);
		input_code const newcode = m_machine.input().code_from_token(newtoken);
		if ((origcode == input_code()) || (newcode == input_code()))
		{
			problems.warn(remapnode, util::string_format("<remap> from \"%s\" to \"%s\" names no input code; it is passed over",
					input_manager::shown_token(origtoken), input_manager::shown_token(newtoken)));
			continue;
		}
		// emplace leaves an existing entry alone and reports false, which is how the first pair
		// wins.
		if (!remaps.emplace(origcode.raw(), newcode).second)
		{
			problems.warn(remapnode, util::string_format("\"%s\" is remapped already; this <remap> to \"%s\" is passed over",
					input_manager::shown_token(origtoken), input_manager::shown_token(newtoken)));
		}
	}
	if (remaps.empty())
		return;

	// every code is mapped from what it was, all at once, so that a swap swaps
	for (input_type_entry &entry : m_types->rows())
	{
		for (int seqtype = 0; seqtype < SEQ_TYPE_TOTAL; ++seqtype)
		{
			// The new sequence is built apart and stored only once complete, because before refers
			// to the row's own sequence. With A to B and B to C, an A becomes B and stays B, as
			// each slot is looked up once.
			input_seq const &before = entry.seq(input_seq_type(seqtype));
			input_seq after;
			for (int slot = 0; slot < before.length(); ++slot)
			{
				auto const found = remaps.find(before[slot].raw());
				after += (found != remaps.end()) ? found->second : before[slot];
			}
			// Only the current sequence changes here; load_config copies it to the default at its
			// end, so save_default_inputs does not take a remap for a user's change.
			entry.set_seq(input_seq_type(seqtype), after);
		}
	}
}

bool ioport_manager::load_default_config(const util::xml::data_node *portnode, int type, int player, const input_seq *newseq)
{
	(void)portnode;
	// The first row with this type and player takes the sequences, and those not given keep their
	// setting. A match counts as success even when the node held no usable sequence.
	for (input_type_entry &entry : m_types->rows())
	{
		if ((entry.type() != ioport_type(type)) || (entry.player() != player))
			continue;
		for (int seqtype = 0; seqtype < SEQ_TYPE_TOTAL; ++seqtype)
			if (seq_given(newseq[seqtype]))
				entry.set_seq(input_seq_type(seqtype), newseq[seqtype]);
		return true;
	}
	return false;
}

bool ioport_manager::load_game_config(const util::xml::data_node *portnode, int type, int player, const input_seq *newseq)
{
	const char *const tag = portnode->get_attribute_string("tag", nullptr);
	// A missing mask reads as 0, which then matches only a field whose mask is 0.
	ioport_value const mask = ioport_value(portnode->get_attribute_int("mask", 0));
	ioport_value const defvalue = ioport_value(portnode->get_attribute_int("defvalue", 0));

	for (auto &entry : m_portlist)
	{
		// Without a tag every port is tried, in the string order of the list.
		if (tag && (entry.first != tag))
			continue;
		for (ioport_field &field : entry.second->fields())
		{
			// The defaults are compared under the mask: with mask 0x0f, a saved 0x05 matches a
			// field whose default is 0xf5. A field whose default has changed since the save no
			// longer matches, so the old setting is not applied to it.
			if ((field.type() != ioport_type(type)) || (field.player() != player) || (field.mask() != mask) || ((field.defvalue() & mask) != (defvalue & mask)))
				continue;

			ioport_field_live &live = field.live();
			for (int seqtype = 0; seqtype < SEQ_TYPE_TOTAL; ++seqtype)
				if (seq_given(newseq[seqtype]))
					live.seq[seqtype] = newseq[seqtype];

			if (analog_field *const analog = live.analog)
			{
				// A number missing from the node falls back to the field's own default, which is
				// what save_game_inputs relies on when it leaves out unchanged ones. A missing
				// reverse or toggle leaves the live state as it is.
				analog->set_delta(portnode->get_attribute_int("keydelta", field.delta()));
				analog->set_centerdelta(portnode->get_attribute_int("centerdelta", field.centerdelta()));
				// a divisor: the setter keeps it at 1 or more
				analog->set_sensitivity(portnode->get_attribute_int("sensitivity", field.sensitivity()));
				if (const char *const reverse = portnode->get_attribute_string("reverse", nullptr))
					analog->set_reverse(!std::strcmp(reverse, "yes"));
			}
			else
			{
				live.value = ioport_value(portnode->get_attribute_int("value", int(field.defvalue())));
				if (const char *const toggle = portnode->get_attribute_string("toggle", nullptr))
					live.toggle = !std::strcmp(toggle, "yes");
			}
			// One node sets one field at most; later matches are not looked at.
			return true;
		}
	}
	return false;
}

void ioport_manager::save_config(config_type cfg_type, util::xml::data_node *parentnode)
{
	if (!parentnode)
		return;
	// This mirrors load_config: the type table goes to the defaults file, the fields to any other.
	if (cfg_type == config_type::DEFAULT)
		save_default_inputs(*parentnode);
	else
		save_game_inputs(*parentnode);
}

void ioport_manager::save_sequence(util::xml::data_node &parentnode, input_seq_type type, ioport_type porttype, const input_seq &seq)
{
	(void)porttype;
	// An empty sequence has to be spelled NONE, since load_config passes over a node without text.
	std::string const text = (seq.length() == 0) ? std::string("NONE") : m_machine.input().seq_to_tokens(seq);
	if (util::xml::data_node *const seqnode = parentnode.add_child("newseq", text.c_str()))
		seqnode->set_attribute("type", input_type_table::seqtypestrings[type]);
}

void ioport_manager::save_default_inputs(util::xml::data_node &parentnode)
{
	for (const input_type_entry &entry : types())
	{
		if (!save_this_input_field_type(entry.type()))
			continue;
		// Only rows that differ from their baseline are written, so an untouched row follows the
		// built-in or controller file's sequence at the next start.
		bool changed = false;
		for (int seqtype = 0; seqtype < SEQ_TYPE_TOTAL; ++seqtype)
			changed = changed || (entry.seq(input_seq_type(seqtype)) != entry.defseq(input_seq_type(seqtype)));
		if (!changed)
			continue;

		util::xml::data_node *const portnode = parentnode.add_child("port", nullptr);
		if (!portnode)
			continue;
		portnode->set_attribute("type", input_type_to_token(entry.type(), entry.player()).c_str());
		// Sequences equal to the baseline are left out one by one too; the loader then finds them
		// unset and keeps what the row has.
		for (int seqtype = 0; seqtype < SEQ_TYPE_TOTAL; ++seqtype)
			if (entry.seq(input_seq_type(seqtype)) != entry.defseq(input_seq_type(seqtype)))
				save_sequence(*portnode, input_seq_type(seqtype), entry.type(), entry.seq(input_seq_type(seqtype)));
	}
}

void ioport_manager::save_game_inputs(util::xml::data_node &parentnode)
{
	for (auto &entry : m_portlist)
	{
		for (ioport_field &field : entry.second->fields())
		{
			// The live state is tested before live() dereferences it below.
			if (!save_this_input_field_type(field.type()) || !field.has_live())
				continue;
			const ioport_field_live &live = field.live();
			// Null for a digital field. It decides which settings are compared: deltas,
			// sensitivity and reverse for analog fields, toggle and value for the others.
			const analog_field *const analog = live.analog;

			std::array<bool, SEQ_TYPE_TOTAL> seqchanged{};
			bool changed = false;
			for (int seqtype = 0; seqtype < SEQ_TYPE_TOTAL; ++seqtype)
			{
				seqchanged[seqtype] = field.seq(input_seq_type(seqtype)) != field.defseq(input_seq_type(seqtype));
				changed = changed || seqchanged[seqtype];
			}
			bool const deltachanged = analog && (analog->delta() != field.delta());
			bool const centerchanged = analog && (analog->centerdelta() != field.centerdelta());
			bool const sensitivitychanged = analog && (analog->sensitivity() != field.sensitivity());
			bool const reversechanged = analog && (analog->reverse() != field.analog_reverse());
			bool const togglechanged = !analog && (live.toggle != field.toggle());
			// Bits outside the mask are no part of this field. With mask 0x04 and default 0x04, a
			// live value of 0x0c counts as unchanged.
			bool const valuechanged = !analog && ((live.value & field.mask()) != (field.defvalue() & field.mask()));
			changed = changed || deltachanged || centerchanged || sensitivitychanged || reversechanged || togglechanged || valuechanged;
			if (!changed)
				continue;

			util::xml::data_node *const portnode = parentnode.add_child("port", nullptr);
			if (!portnode)
				continue;
			// Tag, type, mask and masked default are the key load_game_config finds the field by,
			// so a change to what is written here needs the same change there.
			portnode->set_attribute("tag", entry.first.c_str());
			portnode->set_attribute("type", input_type_to_token(field.type(), field.player()).c_str());
			// A mask with its top bit set passes through int as a negative number, and the
			// loader's cast to ioport_value restores the bits.
			portnode->set_attribute_int("mask", int(field.mask()));
			portnode->set_attribute_int("defvalue", int(field.defvalue() & field.mask()));
			// From here on only what differs is written.
			for (int seqtype = 0; seqtype < SEQ_TYPE_TOTAL; ++seqtype)
				if (seqchanged[seqtype])
					save_sequence(*portnode, input_seq_type(seqtype), field.type(), field.seq(input_seq_type(seqtype)));

			if (deltachanged)
				portnode->set_attribute_int("keydelta", analog->delta());
			if (centerchanged)
				portnode->set_attribute_int("centerdelta", analog->centerdelta());
			if (sensitivitychanged)
				portnode->set_attribute_int("sensitivity", analog->sensitivity());
			// The loader takes "yes" as true and any other text as false. The "no" is still
			// written, because a missing attribute would not turn off a reverse that the field has
			// by default.
			if (reversechanged)
				portnode->set_attribute("reverse", analog->reverse() ? "yes" : "no");
			if (valuechanged)
				portnode->set_attribute_int("value", int(live.value & field.mask()));
			if (togglechanged)
				portnode->set_attribute("toggle", live.toggle ? "yes" : "no");
		}
	}
}
