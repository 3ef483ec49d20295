// A validity checker over option defaults of its own that also keeps what it
// captures in the order it was printed, errors, warnings and verbose text
// together, as the tests of single checks read it.
#ifndef VEXO_TESTS_EMU_VALIDITY_CAPTURE_H
#define VEXO_TESTS_EMU_VALIDITY_CAPTURE_H

#include "machine/emuopts.h"
#include "machine/validity.h"

#include <string>

namespace emu_test {

namespace detail {

// built before the checker that reads it
struct checker_options
{
	emu_options options;
};

} // namespace detail

class capturing_checker : private detail::checker_options, public validity_checker
{
public:
	capturing_checker() : validity_checker(detail::checker_options::options) { }

	const std::string &report() const { return m_report; }

	void output_callback(osd_output_channel channel, const util::detail::format_argument_pack<std::ostream> &args) override
	{
		std::string::size_type const errors = error_text().size();
		std::string::size_type const warnings = warning_text().size();
		std::string::size_type const verbose = verbose_text().size();
		validity_checker::output_callback(channel, args);
		m_report += grown(error_text(), errors);
		m_report += grown(warning_text(), warnings);
		m_report += grown(verbose_text(), verbose);
	}

private:
	static std::string grown(const std::string &text, std::string::size_type before)
	{
		return (text.size() > before) ? text.substr(before) : std::string();
	}

	std::string m_report;
};

} // namespace emu_test

#endif // VEXO_TESTS_EMU_VALIDITY_CAPTURE_H
