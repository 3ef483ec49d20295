// The console sink at the bottom of the output stack.
#ifndef VEXO_OSD_OSDCONSOLE_H
#define VEXO_OSD_OSDCONSOLE_H

#include "osdcore.h"

#include <atomic>
#include <cstdio>
#include <streambuf>

// The one routing of the channels to the standard streams: errors and
// warnings to standard error, information and log text to standard output,
// verbose text there only when verbose; null for text that is dropped.
std::FILE *osd_console_destination(osd_output_channel channel, bool verbose) noexcept;

// While a verb writes a listing on standard output, verbose text goes to
// standard error instead, so that what a tool reads is the listing alone.
void osd_console_verbose_to_error(bool to_error) noexcept;

// Every write to standard output that must be checked goes through here: the
// first failure's errno is kept for the end of the program's output.
std::size_t osd_stdout_write(const void *data, std::size_t length) noexcept;

// Flushes standard output: 0 when everything written to it went out, else
// the errno of the first write that failed.
int osd_stdout_finish() noexcept;

// A buffer over osd_stdout_write for std::cout, which the program's entry
// installs so that what a stream writes is checked as well.
std::streambuf &osd_stdout_buffer();

// one write per message, so that lines from several threads do not interleave
void osd_console_write(std::FILE *destination, const util::detail::format_argument_pack<std::ostream> &args);

// Pushes itself on the output stack for its lifetime and writes errors and
// warnings to standard error, information (and channel 5) to standard output,
// verbose text to standard output only when verbose, and drops debug text.
class osd_console_output : public osd_output
{
public:
	explicit osd_console_output(bool verbose = false);
	~osd_console_output() override;

	void set_verbose(bool verbose) noexcept { m_verbose.store(verbose, std::memory_order_relaxed); }
	bool verbose() const noexcept { return m_verbose.load(std::memory_order_relaxed); }

	void output_callback(osd_output_channel channel, const util::detail::format_argument_pack<std::ostream> &args) override;

private:
	std::atomic<bool> m_verbose;
};

#endif // VEXO_OSD_OSDCONSOLE_H
