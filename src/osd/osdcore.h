// Diagnostic output channels, the process clock, sleeping and the command line.
#ifndef VEXO_OSD_OSDCORE_H
#define VEXO_OSD_OSDCORE_H

#include "coretypes.h"
#include "strformat.h"

#include <atomic>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>


//============================================================
//  Output channels
//============================================================

enum osd_output_channel : int
{
	OSD_OUTPUT_CHANNEL_ERROR,
	OSD_OUTPUT_CHANNEL_WARNING,
	OSD_OUTPUT_CHANNEL_INFO,
	OSD_OUTPUT_CHANNEL_DEBUG,
	OSD_OUTPUT_CHANNEL_VERBOSE,
	OSD_OUTPUT_CHANNEL_LOG,     // accepted by sinks; nothing here emits it
	OSD_OUTPUT_CHANNEL_COUNT
};

// A handler of diagnostic output. Handlers form a stack of at most ten: only
// the top one is called, and it passes down whatever it does not consume.
// The stack holds plain pointers; whoever pushes a handler owns it.
class osd_output
{
public:
	osd_output() = default;
	osd_output(const osd_output &) = delete;
	osd_output &operator=(const osd_output &) = delete;
	virtual ~osd_output() = default;

	virtual void output_callback(osd_output_channel channel, const util::detail::format_argument_pack<std::ostream> &args) = 0;

	static void push(osd_output *output);
	static void pop(osd_output *output);

protected:
	void pass_down(osd_output_channel channel, const util::detail::format_argument_pack<std::ostream> &args);

private:
	// atomic because worker threads may pass output down while the main
	// thread pops a handler out of the middle of the stack
	std::atomic<osd_output *> m_below = nullptr;
};

void osd_vprintf_error(const util::detail::format_argument_pack<std::ostream> &args);
void osd_vprintf_warning(const util::detail::format_argument_pack<std::ostream> &args);
void osd_vprintf_info(const util::detail::format_argument_pack<std::ostream> &args);
void osd_vprintf_verbose(const util::detail::format_argument_pack<std::ostream> &args);
void osd_vprintf_debug(const util::detail::format_argument_pack<std::ostream> &args);

template <typename Format, typename... Params>
inline void osd_printf_error(Format &&fmt, Params &&...args)
{
	osd_vprintf_error(util::make_format_argument_pack(std::forward<Format>(fmt), std::forward<Params>(args)...));
}

template <typename Format, typename... Params>
inline void osd_printf_warning(Format &&fmt, Params &&...args)
{
	osd_vprintf_warning(util::make_format_argument_pack(std::forward<Format>(fmt), std::forward<Params>(args)...));
}

template <typename Format, typename... Params>
inline void osd_printf_info(Format &&fmt, Params &&...args)
{
	osd_vprintf_info(util::make_format_argument_pack(std::forward<Format>(fmt), std::forward<Params>(args)...));
}

template <typename Format, typename... Params>
inline void osd_printf_verbose(Format &&fmt, Params &&...args)
{
	osd_vprintf_verbose(util::make_format_argument_pack(std::forward<Format>(fmt), std::forward<Params>(args)...));
}

template <typename Format, typename... Params>
inline void osd_printf_debug(Format &&fmt, Params &&...args)
{
	osd_vprintf_debug(util::make_format_argument_pack(std::forward<Format>(fmt), std::forward<Params>(args)...));
}


//============================================================
//  Clock, sleeping, command line
//============================================================

// Nanoseconds of a monotonic clock: a change of the system time neither
// stalls nor rushes anything measured with it.
using osd_ticks_t = u64;

osd_ticks_t osd_ticks() noexcept;
osd_ticks_t osd_ticks_per_second() noexcept;

// Sleeps for the whole duration even when signals interrupt it; a duration
// that is zero or negative as a signed count returns at once.
void osd_sleep(osd_ticks_t duration) noexcept;

std::vector<std::string> osd_get_command_line(int argc, char **argv);

#endif // VEXO_OSD_OSDCORE_H
