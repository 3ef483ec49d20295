/*
 * Exercises the output handler stack, the console handler, the clock with its sleep, and the
 * copying of the command line. The stack tests install handlers, print through the osd_printf
 * functions and then read what each handler counted or recorded. A message starts at the top
 * handler and reaches the one below only if it is passed down, so the order in which handlers are
 * installed decides the result. The stack outlives a single test, so handlers pushed by hand are
 * popped again before they go out of scope. The clock tests use CLOCK_MONOTONIC as their
 * reference.
 */
#include "osdcore.h"
#include "osdconsole.h"
#include "osd_output_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

#include <pthread.h>

namespace {

// As a capture's mask this records info messages; a channel outside the mask is passed down to the
// handler below.
constexpr unsigned INFO_ONLY = osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_INFO);
// With an empty mask a capture records nothing and passes every message on, so it is a mere link
// in the chain.
constexpr unsigned NOTHING = 0;

// Receives every message, counts it and passes it on, so a whole chain can be
// checked with one message.
class counting_output : public osd_output
{
public:
	void output_callback(osd_output_channel channel, const util::detail::format_argument_pack<std::ostream> &args) override
	{
		// Relaxed order is enough, as the count stands alone and no other data is published
		// through it.
		m_count.fetch_add(1, std::memory_order_relaxed);
		pass_down(channel, args);
	}

	int count() const { return m_count.load(std::memory_order_relaxed); }

private:
	std::atomic<int> m_count = 0;
};

// Counts how often it is written, to prove that a dropped message is never formatted.
struct format_counter
{
	static inline std::atomic<int> s_writes = 0;
};

// Runs when the argument is really written to a stream, so the counter shows whether formatting
// took place, not whether a message was sent.
std::ostream &operator<<(std::ostream &stream, const format_counter &)
{
	format_counter::s_writes.fetch_add(1);
	return stream << "counted";
}

// Ends the chain without touching the arguments: they arrive unformatted, and neither formatting
// nor pass_down happens here.
class dropping_output : public osd_output
{
public:
	void output_callback(osd_output_channel, const util::detail::format_argument_pack<std::ostream> &) override
	{
	}
};

} // anonymous namespace


//============================================================
//  Output stack
//============================================================

TEST(OsdOutputStack, PopOfBottomLeavesUpperHandlerAlone)
{
	// Takes warnings as well, so the warning that b does not record would be counted here if b
	// were still linked to it.
	osd_output_capture a(INFO_ONLY | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
	osd_output_capture b(INFO_ONLY);
	osd_output::pop(&a);

	osd_printf_info("%d apples\n", 3);
	osd_printf_warning("passed down\n");
	EXPECT_EQ("3 apples\n", b.text(OSD_OUTPUT_CHANNEL_INFO));
	// b's link to a is gone: what b passes down reaches nobody
	EXPECT_EQ(0, a.total());
	// Zero because the warning is outside b's mask, not because b missed the message.
	EXPECT_EQ(0, b.count(OSD_OUTPUT_CHANNEL_WARNING));
}

TEST(OsdOutputStack, PopFromMiddleRelinksChain)
{
	osd_output_capture a(osd_output_capture::ALL_CHANNELS);
	osd_output_capture b(osd_output_capture::ALL_CHANNELS);
	// Takes info alone, so the error has to travel past the place where b was and arrive at a.
	osd_output_capture c(INFO_ONLY);
	osd_output::pop(&b);

	osd_printf_info("top\n");
	osd_printf_error("error %s\n", "below");
	EXPECT_EQ("top\n", c.text(OSD_OUTPUT_CHANNEL_INFO));
	EXPECT_EQ("error below\n", a.text(OSD_OUTPUT_CHANNEL_ERROR));
	EXPECT_EQ(0, b.total());
}

TEST(OsdOutputStack, PopOfTopUncoversHandlerBelow)
{
	osd_output_capture a(osd_output_capture::ALL_CHANNELS);
	osd_output_capture b(INFO_ONLY);
	osd_output_capture c(osd_output_capture::ALL_CHANNELS);
	osd_output::pop(&c);

	osd_printf_info("info\n");
	osd_printf_verbose("verbose\n");
	EXPECT_EQ("info\n", b.text(OSD_OUTPUT_CHANNEL_INFO));
	EXPECT_EQ("verbose\n", a.text(OSD_OUTPUT_CHANNEL_VERBOSE));
	EXPECT_EQ(0, c.total());
}

TEST(OsdOutputStack, HoldsTenHandlersAndIgnoresEleventh)
{
	// The stack is given raw pointers; holding each handler by unique_ptr keeps its address fixed
	// while the vector grows.
	std::vector<std::unique_ptr<counting_output>> handlers;
	for (int i = 0; i < 11; ++i)
	{
		handlers.emplace_back(std::make_unique<counting_output>());
		osd_output::push(handlers.back().get());
	}

	osd_printf_info("one\n");
	// Each handler passes the message on, so a single print must raise all ten counts by exactly
	// one.
	for (int i = 0; i < 10; ++i)
		EXPECT_EQ(1, handlers[i]->count()) << "handler " << i;
	EXPECT_EQ(0, handlers[10]->count());

	// popping the ignored one, or one twice, changes nothing
	osd_output::pop(handlers[10].get());
	osd_printf_info("two\n");
	// Handler 0 is at the bottom, so its count reaches 2 only if the chain above it is still
	// whole.
	EXPECT_EQ(2, handlers[0]->count());

	// pop in a scrambled order; after each pop the rest must still form one chain
	const int order[] = { 4, 9, 0, 7, 2, 5, 8, 1, 6, 3 };
	std::vector<bool> present(10, true);
	for (const int victim : order)
	{
		osd_output::pop(handlers[victim].get());
		// The second pop names a handler that has already left and must not disturb the others.
		osd_output::pop(handlers[victim].get());
		present[victim] = false;

		// Counts are compared with a snapshot, as they differ once handlers leave. After popping
		// 4, the nine others go from 2 to 3 while handler 4 stays at 2.
		std::vector<int> before;
		for (auto &handler : handlers)
			before.push_back(handler->count());
		osd_printf_debug("probe\n");
		for (int i = 0; i < 10; ++i)
			EXPECT_EQ(before[i] + (present[i] ? 1 : 0), handlers[i]->count()) << "after popping " << victim << ", handler " << i;
	}

	// empty again: a fresh handler lands at the bottom and receives output
	counting_output last;
	osd_output::push(&last);
	osd_printf_error("last\n");
	EXPECT_EQ(1, last.count());
	osd_output::pop(&last);
}

TEST(OsdOutputStack, EmptyStackDropsMessages)
{
	// The counter is static and shared between tests, so it is cleared before each use.
	format_counter::s_writes = 0;
	osd_printf_info("%d %s\n", 42, format_counter());
	osd_printf_error("no handler\n");
	// A null pop on an empty stack has to return quietly.
	osd_output::pop(nullptr);
	EXPECT_EQ(0, format_counter::s_writes.load());
}

TEST(OsdOutputStack, EachFunctionUsesItsChannel)
{
	osd_output_capture capture;
	osd_printf_error("e%d", 0);
	osd_printf_warning("w%d", 1);
	osd_printf_info("i%d", 2);
	osd_printf_debug("d%d", 3);
	osd_printf_verbose("v%d", 4);
	EXPECT_EQ("e0", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	EXPECT_EQ("w1", capture.text(OSD_OUTPUT_CHANNEL_WARNING));
	EXPECT_EQ("i2", capture.text(OSD_OUTPUT_CHANNEL_INFO));
	EXPECT_EQ("d3", capture.text(OSD_OUTPUT_CHANNEL_DEBUG));
	EXPECT_EQ("v4", capture.text(OSD_OUTPUT_CHANNEL_VERBOSE));
	EXPECT_EQ(5, capture.total());
}

TEST(OsdOutputStack, DroppingHandlerFormatsNothing)
{
	dropping_output drop;
	osd_output::push(&drop);
	format_counter::s_writes = 0;
	osd_printf_info("%s and %s\n", format_counter(), format_counter());
	EXPECT_EQ(0, format_counter::s_writes.load());
	osd_output::pop(&drop);

	osd_output_capture capture;
	// The counterpart of the check above: a handler that records the text does format it, and
	// formats it once.
	osd_printf_info("%s\n", format_counter());
	EXPECT_EQ(1, format_counter::s_writes.load());
	EXPECT_EQ("counted\n", capture.text(OSD_OUTPUT_CHANNEL_INFO));
}

// Worker threads print while the main thread pushes and pops a handler above
// the one they end up in.
TEST(OsdOutputStack, ThreadsPrintWhileStackChanges)
{
	// Installed first and therefore lowest; it is the one handler here that records, so whatever
	// the printers send should end up in it.
	osd_output_capture bottom;
	osd_output_capture middle(NOTHING);
	osd_output_capture top(NOTHING);
	std::atomic<bool> stop = false;
	constexpr int PRINTERS = 4;

	std::vector<std::thread> printers;
	for (int t = 0; t < PRINTERS; ++t)
	{
		printers.emplace_back([&stop, t] ()
		{
			while (!stop.load())
				osd_printf_info("thread %d\n", t);
		});
	}
	// A limit of five seconds, so that the loop below ends even if the printers hardly get to run.
	const osd_ticks_t give_up = osd_ticks() + 5 * osd_ticks_per_second();
	// Runs at least 2000 rounds, then goes on until 200 messages have arrived or the time is up,
	// which gives slow-starting threads a chance to overlap with the changes.
	for (int i = 0; (i < 2000) || ((bottom.count(OSD_OUTPUT_CHANNEL_INFO) < 200) && (osd_ticks() < give_up)); ++i)
	{
		// Each round removes a handler from the middle twice. From bottom, middle, top, the first
		// pop and push give bottom, top, middle; the second pair takes top out from under middle
		// and restores the first order.
		osd_output::pop(&middle);
		osd_output::push(&middle);
		osd_output::pop(&top);
		osd_output::push(&top);
	}
	stop = true;
	// The printers use stop by reference and print into the captures, so they must end before the
	// counts are checked and the locals destroyed.
	for (auto &thread : printers)
		thread.join();

	// everything passed down through whichever handlers were on top
	EXPECT_GT(bottom.count(OSD_OUTPUT_CHANNEL_INFO), 0);
	EXPECT_EQ(0, middle.total());
	EXPECT_EQ(0, top.total());
}


//============================================================
//  Console output
//============================================================

TEST(OsdConsoleOutput, RoutesChannelsToStreams)
{
	// Expected text for one setting. Debug output appears in neither stream in either row, and
	// verbose output depends on the flag.
	struct row { bool verbose; const char *out; const char *err; };
	const row rows[] = {
		{ false, "info\nlog\n", "error 1\nwarning\n" },
		{ true, "info\nverbose\nlog\n", "error 1\nwarning\n" },
	};
	for (const row &r : rows)
	{
		osd_output_capture below;
		{
			osd_console_output console(r.verbose);
			testing::internal::CaptureStdout();
			testing::internal::CaptureStderr();
			osd_printf_error("error %d\n", 1);
			osd_printf_warning("warning\n");
			osd_printf_info("info\n");
			osd_printf_debug("debug\n");
			osd_printf_verbose("verbose\n");
			// None of the print functions used here writes to the log channel, so the handler is
			// called directly with a pack made by hand.
			console.output_callback(OSD_OUTPUT_CHANNEL_LOG, util::make_format_argument_pack("log\n"));
			// Pushes out what stdio still buffers before the captured text is collected.
			std::fflush(stdout);
			std::fflush(stderr);
			EXPECT_EQ(r.out, testing::internal::GetCapturedStdout()) << "verbose " << r.verbose;
			EXPECT_EQ(r.err, testing::internal::GetCapturedStderr()) << "verbose " << r.verbose;
		}
		// the console consumed everything while it stood, and popped itself when destroyed
		EXPECT_EQ(0, below.total());
		osd_printf_info("after\n");
		EXPECT_EQ("after\n", below.text(OSD_OUTPUT_CHANNEL_INFO));
	}
}

// A library's error handler prints through the console and then returns
// -errno: a message must leave errno as it found it, on either stream.
TEST(OsdConsoleOutput, PrintingKeepsTheCallersErrno)
{
	osd_console_output console(true);
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	// The unary plus turns each lambda into a plain function pointer; without it the three would
	// have different types and could not share one list.
	for (const auto print : { +[] { osd_printf_verbose("verbose\n"); }, +[] { osd_printf_info("info\n"); }, +[] { osd_printf_error("error\n"); } })
	{
		// Set anew for each print, so every message is checked by itself.
		errno = ENOENT;
		print();
		EXPECT_EQ(ENOENT, errno);
	}
	std::fflush(stdout);
	EXPECT_EQ("verbose\ninfo\n", testing::internal::GetCapturedStdout());
	EXPECT_EQ("error\n", testing::internal::GetCapturedStderr());
}


//============================================================
//  Clock and sleeping
//============================================================

namespace {

// Nanoseconds as one number: 2 s and 5 ns give 2'000'000'005. The seconds are converted before the
// multiplication, so it is done in osd_ticks_t.
osd_ticks_t monotonic_now()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return osd_ticks_t(now.tv_sec) * 1'000'000'000 + osd_ticks_t(now.tv_nsec);
}

std::atomic<int> s_alarms = 0;

// Runs as a signal handler, so it does nothing beyond one atomic add.
extern "C" void count_alarm(int)
{
	s_alarms.fetch_add(1);
}

} // anonymous namespace

TEST(OsdClock, TicksFollowMonotonicClockInNanoseconds)
{
	EXPECT_EQ(1'000'000'000U, osd_ticks_per_second());

	// The tick reading is bracketed by two direct ones; equality is allowed, as neighbouring
	// readings may be the same.
	const osd_ticks_t before = monotonic_now();
	const osd_ticks_t ticks = osd_ticks();
	const osd_ticks_t after = monotonic_now();
	EXPECT_LE(before, ticks);
	EXPECT_LE(ticks, after);

	const osd_ticks_t first = osd_ticks();
	// One 500th of a second, 2'000'000 ticks. The lower bound is strict, while the upper one of
	// five seconds leaves room for a loaded machine.
	osd_sleep(osd_ticks_per_second() / 500);
	const osd_ticks_t second = osd_ticks();
	EXPECT_GE(second - first, osd_ticks_per_second() / 500);
	EXPECT_LT(second - first, osd_ticks_per_second() * 5);
}

TEST(OsdClock, SleepOfZeroOrNegativeReturnsAtOnce)
{
	// Read as signed 64-bit values these are 0, -1 and the smallest number there is.
	for (const osd_ticks_t duration : { osd_ticks_t(0), ~osd_ticks_t(0), osd_ticks_t(1) << 63 })
	{
		const osd_ticks_t start = osd_ticks();
		osd_sleep(duration);
		// a sleep of the value taken as unsigned would not end; a busy machine may hold a thread for a while
		EXPECT_LT(osd_ticks() - start, osd_ticks_per_second() * 5) << duration;
	}
}

TEST(OsdClock, SleepLastsThroughSignal)
{
	struct sigaction action = {};
	struct sigaction previous = {};
	action.sa_handler = count_alarm;
	sigemptyset(&action.sa_mask);
	action.sa_flags = 0;    // no SA_RESTART: nanosleep really is interrupted
	ASSERT_EQ(0, sigaction(SIGALRM, &action, &previous));
	s_alarms = 0;

	// The signal is aimed at this thread; one sent to the process could be handled by the
	// signaller and leave the sleep undisturbed.
	const pthread_t sleeper = pthread_self();
	std::atomic<bool> sleeping = false;
	std::thread signaller([&] ()
	{
		while (!sleeping.load())
			std::this_thread::yield();
		// Gives the main thread time to enter its 10 ms sleep, so that the signal lands about 3 ms
		// into it.
		std::this_thread::sleep_for(std::chrono::milliseconds(3));
		pthread_kill(sleeper, SIGALRM);
	});

	// Taken before the flag is raised, so the measured span covers the whole sleep.
	const osd_ticks_t start = monotonic_now();
	sleeping = true;
	osd_sleep(osd_ticks_per_second() / 100);
	const osd_ticks_t elapsed = monotonic_now() - start;
	// The join comes before the old handler is restored; a late SIGALRM under the default action
	// would end the test program.
	signaller.join();
	sigaction(SIGALRM, &previous, nullptr);

	EXPECT_EQ(1, s_alarms.load());
	// At least 10'000'000 ns must have passed, so the sleep has to resume for the time left after
	// the interruption.
	EXPECT_GE(elapsed, osd_ticks_per_second() / 100);
	EXPECT_LT(elapsed, osd_ticks_per_second() * 5);
}


//============================================================
//  Command line
//============================================================

TEST(OsdCommandLine, CopiesArgumentsInOrder)
{
	// Writable arrays, because argv holds char pointers and a string literal is const.
	char prog[] = "prog";
	char option[] = "-x";
	char value[] = "y";
	char *argv[] = { prog, option, value, nullptr };

	const std::vector<std::string> args = osd_get_command_line(3, argv);
	EXPECT_EQ((std::vector<std::string>{ "prog", "-x", "y" }), args);
	EXPECT_TRUE(osd_get_command_line(0, argv).empty());
	// A negative count must give an empty list, not be turned into a huge unsigned size.
	EXPECT_TRUE(osd_get_command_line(-1, argv).empty());
}
