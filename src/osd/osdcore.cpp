// Diagnostic output channels, the process clock, sleeping and the command line.
#include "osdcore.h"
#include "osdclock.h"

#include <cerrno>
#include <chrono>
#include <ctime>

namespace {

// A push onto a full stack is dropped without a report, and the later pop of that handler finds
// nothing and changes nothing.
constexpr int MAXSTACK = 10;

// Changed only from the main thread, read from any thread without a lock:
// each slot and the top index are atomic so that a reader sees whole values.
std::atomic<osd_output *> m_stack[MAXSTACK];
// Index of the top handler, from 0 to MAXSTACK - 1, or -1 while the stack is empty.
std::atomic<s32> m_ptr = -1;

std::atomic<osd_clock_override *> s_clock_override = nullptr;

// Only the top handler is called; lower ones get the message when it calls pass_down. The index
// and the slot are two separate loads, so a pop between them can leave a null slot, and the
// message is then dropped.
inline void dispatch(osd_output_channel channel, const util::detail::format_argument_pack<std::ostream> &args)
{
	const s32 top = m_ptr.load(std::memory_order_acquire);
	if (top < 0)
		return;
	osd_output *const output = m_stack[top].load(std::memory_order_acquire);
	if (output)
		output->output_callback(channel, args);
}

} // anonymous namespace


//============================================================
//  osd_output
//============================================================

void osd_output::push(osd_output *output)
{
	const s32 top = m_ptr.load(std::memory_order_relaxed);
	if (top >= MAXSTACK - 1)
		return;
	// The link and the slot are stored before the index, so a thread that reads the new index also
	// finds the handler and its link in place.
	output->m_below.store((top >= 0) ? m_stack[top].load(std::memory_order_relaxed) : nullptr, std::memory_order_release);
	m_stack[top + 1].store(output, std::memory_order_release);
	m_ptr.store(top + 1, std::memory_order_release);
}

void osd_output::pop(osd_output *output)
{
	const s32 top = m_ptr.load(std::memory_order_relaxed);
	int found = 0;
	while ((found <= top) && (m_stack[found].load(std::memory_order_relaxed) != output))
		++found;
	if (found > top)
		return;

	// the handler above takes over the removed one's link, so the chain skips it
	if (found < top)
		m_stack[found + 1].load(std::memory_order_relaxed)->m_below.store(output->m_below.load(std::memory_order_relaxed), std::memory_order_release);

	// The index drops before the slots move, so a new reader does not land on the top slot as it
	// is cleared. Popping B from A, B, C links C to A, lowers the index from 2 to 1, moves C to
	// slot 1 and clears slot 2. B keeps its own link, so a thread still inside B's callback can
	// pass down to A.
	m_ptr.store(top - 1, std::memory_order_release);
	for (int i = found; i < top; ++i)
		m_stack[i].store(m_stack[i + 1].load(std::memory_order_relaxed), std::memory_order_release);
	m_stack[top].store(nullptr, std::memory_order_release);
}

void osd_output::pass_down(osd_output_channel channel, const util::detail::format_argument_pack<std::ostream> &args)
{
	osd_output *const below = m_below.load(std::memory_order_acquire);
	if (below)
		below->output_callback(channel, args);
}


//============================================================
//  Output functions
//============================================================

void osd_vprintf_error(const util::detail::format_argument_pack<std::ostream> &args)
{
	dispatch(OSD_OUTPUT_CHANNEL_ERROR, args);
}

void osd_vprintf_warning(const util::detail::format_argument_pack<std::ostream> &args)
{
	dispatch(OSD_OUTPUT_CHANNEL_WARNING, args);
}

void osd_vprintf_info(const util::detail::format_argument_pack<std::ostream> &args)
{
	dispatch(OSD_OUTPUT_CHANNEL_INFO, args);
}

void osd_vprintf_verbose(const util::detail::format_argument_pack<std::ostream> &args)
{
	dispatch(OSD_OUTPUT_CHANNEL_VERBOSE, args);
}

void osd_vprintf_debug(const util::detail::format_argument_pack<std::ostream> &args)
{
	dispatch(OSD_OUTPUT_CHANNEL_DEBUG, args);
}


//============================================================
//  Clock and sleeping
//============================================================

void osd_set_clock_override(osd_clock_override *clock) noexcept
{
	s_clock_override.store(clock, std::memory_order_release);
}

osd_ticks_t osd_ticks() noexcept
{
	if (osd_clock_override *const clock = s_clock_override.load(std::memory_order_acquire))
		return clock->ticks();
	const auto now = std::chrono::steady_clock::now().time_since_epoch();
	return osd_ticks_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

osd_ticks_t osd_ticks_per_second() noexcept
{
	// The override is not asked for its rate, so its ticks must be nanoseconds too.
	return 1'000'000'000;
}

void osd_sleep(osd_ticks_t duration) noexcept
{
	// An override gets the duration unfiltered, zero and wrapped values included.
	if (osd_clock_override *const clock = s_clock_override.load(std::memory_order_acquire))
		return clock->sleep(duration);
	// A deadline already past wraps when subtracted unsigned: 100 - 150 reads as -50 here and
	// returns at once.
	const s64 signed_duration = s64(duration);
	if (signed_duration <= 0)
		return;

	timespec sleep_time;
	// 2'500'000'000 becomes 2 s and 500'000'000 ns; nanosleep rejects a nanosecond part of a full
	// second or more.
	sleep_time.tv_sec = time_t(signed_duration / 1'000'000'000);
	sleep_time.tv_nsec = long(signed_duration % 1'000'000'000);

	// on EINTR nanosleep leaves what remains in the same record
	while (nanosleep(&sleep_time, &sleep_time) != 0)
	{
		if (errno != EINTR)
			return;
	}
}


//============================================================
//  Command line
//============================================================

std::vector<std::string> osd_get_command_line(int argc, char **argv)
{
	std::vector<std::string> results;
	if ((argc <= 0) || !argv)
		return results;
	results.reserve(argc);
	// A null entry becomes an empty string, which keeps the indices equal to those of argv.
	for (int i = 0; i < argc; ++i)
		results.emplace_back(argv[i] ? argv[i] : "");
	return results;
}
