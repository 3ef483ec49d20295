// Input timecodes: the marks a user sets in an input recording to start a new
// part of it. The UI asks for a mark, the input recorder writes it at its next
// frame and records the part's label and start, and the UI shows the time of
// the current part and the total of all parts.
#ifndef VEXO_EMU_TIMECODE_H
#define VEXO_EMU_TIMECODE_H

#include "attotime.h"

#include <string>

class running_machine;

class input_timecode
{
public:
	explicit input_timecode(running_machine &machine) : m_machine(machine) { }
	input_timecode(const input_timecode &) = delete;
	input_timecode &operator=(const input_timecode &) = delete;

	// a mark is asked for only while a timecode file is being written
	void save_input_timecode() { if (m_timecode_enabled) m_timecode_write = true; }

	// for the input recorder
	void set_timecode_enabled(bool enabled) { m_timecode_enabled = enabled; }
	bool get_timecode_enabled() const { return m_timecode_enabled; }
	bool get_timecode_write() const { return m_timecode_write; }
	void set_timecode_write(bool write) { m_timecode_write = write; }
	void set_timecode_text(std::string text) { m_timecode_text = std::move(text); }
	void set_timecode_start(attotime start) { m_timecode_start = start; }
	void add_to_total_time(attotime duration) { m_timecode_total += duration; }

	// " <label> MM:SS [paused] "; hours are not shown
	std::string &timecode_text(std::string &str) const;
	// "TOTAL MM:SS ", counting the current part while the UI shows its counter
	std::string &timecode_total_text(std::string &str) const;

private:
	attotime elapsed() const;

	running_machine &m_machine;
	bool m_timecode_enabled = false;
	bool m_timecode_write = false;
	std::string m_timecode_text;
	attotime m_timecode_start;
	attotime m_timecode_total;
};

#endif // VEXO_EMU_TIMECODE_H
