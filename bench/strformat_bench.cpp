// Formatting throughput against the C library on a few typical lines.
#include "strformat.h"
#include "vecstream.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>


namespace {

// Formats the same lines through util::string_format and through snprintf, in pairs that both end
// with a std::string, so that the string's cost falls on each side. The last benchmark formats
// into a reused stream and so leaves that cost out. An argument changes on every pass.
char const *const s_tag = "maincpu";

void BM_StringFormatLogLine(benchmark::State &state)
{
	unsigned address = 0x1234U;
	for (auto _ : state)
	{
		// The first line reads "maincpu: 00001234 52", since 0x1234 & 0xff is 0x34, or 52.
		std::string line = util::string_format("%s: %08x %d\n", s_tag, address, int(address & 0xff));
		benchmark::DoNotOptimize(line);
		++address;
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StringFormatLogLine);

void BM_SnprintfLogLine(benchmark::State &state)
{
	unsigned address = 0x1234U;
	for (auto _ : state)
	{
		char buffer[64];
		int const length = std::snprintf(buffer, sizeof(buffer), "%s: %08x %d\n", s_tag, address, int(address & 0xff));
		// snprintf returns the length the whole line needs, even if it was cut short, so the
		// buffer must hold the longest line: here 22 characters and the terminator. A longer tag
		// or format may need a larger buffer.
		std::string line(buffer, std::size_t(length));
		benchmark::DoNotOptimize(line);
		++address;
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SnprintfLogLine);

void BM_StringFormatFloat(benchmark::State &state)
{
	double value = 3.14159;
	for (auto _ : state)
	{
		std::string line = util::string_format("%.3f", value);
		benchmark::DoNotOptimize(line);
		// Moves the last printed digit: 3.142, then 3.143.
		value += 0.001;
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StringFormatFloat);

void BM_SnprintfFloat(benchmark::State &state)
{
	double value = 3.14159;
	for (auto _ : state)
	{
		char buffer[64];
		int const length = std::snprintf(buffer, sizeof(buffer), "%.3f", value);
		std::string line(buffer, std::size_t(length));
		benchmark::DoNotOptimize(line);
		value += 0.001;
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SnprintfFloat);

void BM_StringFormatPositional(benchmark::State &state)
{
	int count = 0;
	for (auto _ : state)
	{
		std::string line = util::string_format("%2$s has %1$d items, %2$s", count, s_tag);
		benchmark::DoNotOptimize(line);
		++count;
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StringFormatPositional);

void BM_SnprintfPositional(benchmark::State &state)
{
	int count = 0;
	for (auto _ : state)
	{
		char buffer[64];
		// Numbered arguments such as %2$s are a POSIX extension to printf, so this pair needs a C
		// library that supports them.
		int const length = std::snprintf(buffer, sizeof(buffer), "%2$s has %1$d items, %2$s", count, s_tag);
		std::string line(buffer, std::size_t(length));
		benchmark::DoNotOptimize(line);
		++count;
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SnprintfPositional);

// the engine alone, onto a stream that is reused from line to line
void BM_StreamFormatLogLineReusedStream(benchmark::State &state)
{
	util::ovectorstream stream;
	stream.reserve(256);
	unsigned address = 0x1234U;
	for (auto _ : state)
	{
		// Goes back to the start so each line overwrites the last; otherwise the stream would grow
		// with every pass.
		stream.seekp(0);
		util::stream_format(stream, "%s: %08x %d\n", s_tag, address, int(address & 0xff));
		benchmark::DoNotOptimize(stream.rdbuf());
		++address;
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StreamFormatLogLineReusedStream);

} // anonymous namespace
