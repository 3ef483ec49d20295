/*
 * Formats the current part's time and the total of all parts into strings for the UI. Both methods
 * count whole seconds of machine time and return the caller's own string after filling it.
 */
#include "timecode.h"

#include "machine/machine.h"
#include "ui/uimain.h"

#include "strformat.h"

attotime input_timecode::elapsed() const
{
	return m_machine.time() - m_timecode_start;
}

std::string &input_timecode::timecode_text(std::string &str) const
{
	s64 const seconds = s64(elapsed().seconds());
	str = util::string_format(" %s%s%02d:%02d %s",
			m_timecode_text,
			m_timecode_text.empty() ? "" : " ",
			int((seconds / 60) % 60),
			int(seconds % 60),
			m_machine.paused() ? "[paused] " : "");
	return str;
}

std::string &input_timecode::timecode_total_text(std::string &str) const
{
	attotime total = m_timecode_total;
	if (m_machine.ui() && m_machine.ui()->show_timecode_counter())
		total += elapsed();
	// Minutes wrap at the hour, so 3725 seconds show as 02:05.
	s64 const seconds = s64(total.seconds());
	str = util::string_format("TOTAL %02d:%02d ", int((seconds / 60) % 60), int(seconds % 60));
	return str;
}
