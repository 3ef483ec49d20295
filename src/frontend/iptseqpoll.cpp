#include "iptseqpoll.h"

#include "input/input.h"

namespace {

// the sequence's last code, the end marker when it is empty
input_code last_code(const input_seq &seq)
{
	const int length = seq.length();
	return length ? seq[length - 1] : input_seq::end_code;
}

} // anonymous namespace

void input_sequence_poller::start(input_item_class itemclass)
{
	m_sequence.reset();
	begin(itemclass);
}

void input_sequence_poller::start(input_item_class itemclass, const input_seq &startseq)
{
	m_sequence = startseq;
	if (!m_sequence.empty())
		m_sequence += input_seq::or_code;
	begin(itemclass);
}

void input_sequence_poller::begin(input_item_class itemclass)
{
	m_item_class = itemclass;
	m_last_ticks = 0;
	m_modified = false;

	// what is already held or moving (the key that chose the entry) is never recorded
	m_manager.reset_polling();
	if (itemclass == ITEM_CLASS_SWITCH)
		while (m_manager.poll_switches() != input_code()) { }
	else
		while (m_manager.poll_axes() != input_code()) { }
}

bool input_sequence_poller::poll()
{
	return (m_item_class == ITEM_CLASS_SWITCH) ? poll_switch() : poll_axis();
}

bool input_sequence_poller::poll_switch()
{
	const input_code last = last_code(m_sequence);
	const input_code newcode = m_manager.poll_switches();
	if (newcode == input_code())
		return timed_out();

	const osd_ticks_t now = osd_ticks();
	if ((newcode == last) && !m_sequence.empty())
	{
		// the same switch again toggles its negation
		m_sequence.backspace();
		if (last_code(m_sequence) == input_seq::not_code)
			m_sequence.backspace();
		else
			m_sequence += input_seq::not_code;
	}
	m_sequence += newcode;
	return added(now);
}

bool input_sequence_poller::poll_axis()
{
	const input_code last = last_code(m_sequence);
	const bool after_or = (last == input_seq::or_code);
	const input_code previous = after_or
			? ((m_sequence.length() >= 2) ? m_sequence[m_sequence.length() - 2] : input_seq::end_code)
			: last;

	input_code newcode = m_manager.poll_axes();
	if (newcode == input_code())
		return timed_out();
	// an absolute axis is only followed by absolute ones, a relative by relative ones
	const input_item_class previous_class = previous.item_class();
	if (((previous_class == ITEM_CLASS_ABSOLUTE) || (previous_class == ITEM_CLASS_RELATIVE))
			&& (newcode.item_class() != previous_class))
		return timed_out();

	input_code previous_whole = previous;
	previous_whole.set_item_modifier(ITEM_MODIFIER_NONE);
	const osd_ticks_t now = osd_ticks();
	if (!m_sequence.empty() && (newcode.item_class() == ITEM_CLASS_ABSOLUTE) && (previous_whole == newcode))
	{
		// the same axis again: whole, positive half, negative half, whole
		switch (previous.item_modifier())
		{
		case ITEM_MODIFIER_NONE:
			newcode.set_item_modifier(ITEM_MODIFIER_POS);
			break;
		case ITEM_MODIFIER_POS:
			newcode.set_item_modifier(ITEM_MODIFIER_NEG);
			break;
		default:
			break;
		}
		m_sequence.backspace();
		if (after_or)
			m_sequence.backspace();
	}
	m_sequence += newcode;
	return added(now);
}

bool input_sequence_poller::added(osd_ticks_t when)
{
	// the end cannot come in the poll that added a code
	m_last_ticks = when;
	m_modified = true;
	return false;
}

bool input_sequence_poller::timed_out()
{
	if (m_last_ticks == 0)
		return false;
	const osd_ticks_t pause = (osd_ticks_per_second() * 2) / 3;
	if ((m_last_ticks + pause) >= osd_ticks())
		return false;
	m_item_class = ITEM_CLASS_INVALID;
	return true;
}
