// Records an input sequence from what the user presses or moves on the
// host's devices: repeated presses of a switch negate it, repeated movements
// of an absolute axis select its halves, and the recording ends once the
// user has entered something and then nothing more for two thirds of a
// second. The input assignment menus and the scripting engine poll it once
// per frame.
#ifndef VEXO_FRONTEND_IPTSEQPOLL_H
#define VEXO_FRONTEND_IPTSEQPOLL_H

#include "input/inputcode.h"
#include "osdcore.h"

class input_manager;

class input_sequence_poller
{
public:
	// the input manager must outlive the poller
	explicit input_sequence_poller(input_manager &manager) noexcept : m_manager(manager) { }

	// a fresh recording of switches or axes
	void start(input_item_class itemclass);
	// a recording that becomes a further alternative of an existing sequence
	void start(input_item_class itemclass, const input_seq &startseq);

	// true exactly when the recording has just ended
	bool poll();

	const input_seq &sequence() const noexcept { return m_sequence; }
	bool valid() const noexcept { return m_sequence.is_valid(); }
	// something was entered since the last start
	bool modified() const noexcept { return m_modified; }

private:
	void begin(input_item_class itemclass);
	bool poll_switch();
	bool poll_axis();
	bool added(osd_ticks_t when);
	bool timed_out();

	input_manager &m_manager;
	input_seq m_sequence;
	input_item_class m_item_class = ITEM_CLASS_INVALID;
	osd_ticks_t m_last_ticks = 0;   // when the last code went in; 0 for none since the start
	bool m_modified = false;
};

#endif // VEXO_FRONTEND_IPTSEQPOLL_H
