// MIDI bytes through the message assembly and a fake PortMidi stream.
#include "midi_packets.h"
#include "pm_midi.h"

#include "osdplaceholders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace {

using events = std::vector<std::uint32_t>;

// the words the assembly gives for the bytes, with -1 where a byte overflowed
events assemble(const std::vector<std::uint8_t> &bytes)
{
	// A new assembler for each call keeps running status or an open system exclusive from leaking
	// into the next case.
	midi_output_assembler assembler;
	events sent;
	for (const std::uint8_t data : bytes)
	{
		// One byte can complete two words: in 0xf0, 1, 0xf6 the last byte flushes the held data as
		// 0x01f0 and then goes out itself as 0xf6.
		std::uint32_t words[2];
		const int count = assembler.write(data, words);
		// No case in the table expects a word of all ones, so an overflow shows as a mismatch.
		if (count == midi_output_assembler::OVERFLOW)
			sent.push_back(~0U);
		for (int index = 0; index < count; ++index)
			sent.push_back(words[index]);
	}
	return sent;
}

struct assembly_case
{
	const char *what;
	std::vector<std::uint8_t> bytes;
	events expected;
};

TEST(MidiOutputAssembly, MessagesFromBytes)
{
	// The first byte sits in the lowest eight bits, so 0x90, 0x40, 0x7f reads 0x7f4090. System
	// exclusive fills a word with four bytes before it goes out, and its last word may be shorter,
	// with zeros above.
	const assembly_case cases[] =
	{
		{ "note on", { 0x90, 0x40, 0x7f }, { 0x7f4090 } },
		{ "running status", { 0x90, 0x40, 0x7f, 0x3c, 0x00 }, { 0x7f4090, 0x003c90 } },
		{ "data before any status", { 0x40, 0x7f }, { } },
		{ "system exclusive in words of four", { 0xf0, 1, 2, 3, 4, 5, 6, 0xf7 }, { 0x030201f0, 0xf7060504 } },
		{ "song select", { 0xf3, 0x05 }, { 0x05f3 } },
		{ "program change", { 0xc5, 0x10 }, { 0x10c5 } },
		{ "real time inside a note on goes out alone first", { 0x90, 0x40, 0xf8, 0x7f }, { 0xf8, 0x7f4090 } },
		{ "real time inside system exclusive", { 0xf0, 1, 0xf8, 2, 3, 0xf7 }, { 0xf8, 0x030201f0, 0xf7 } },
		{ "a status byte drops the unfinished message", { 0x90, 0x40, 0x80, 0x40, 0x00 }, { 0x004080 } },
		{ "system messages end running status", { 0x90, 0x40, 0x7f, 0xf6, 0x40, 0x7f, 0x40 }, { 0x7f4090, 0xf6 } },
		{ "data after a one-byte status is dropped for good", { 0xf4, 1, 2, 3, 4, 5, 6, 0x90, 1, 2 }, { 0xf4, 0x020190 } },
		{ "a status byte ends system exclusive after its data", { 0xf0, 1, 2, 0x90, 0x40, 0x7f }, { 0x0201f0, 0x7f4090 } },
		{ "a one-byte status ends system exclusive", { 0xf0, 1, 0xf6 }, { 0x01f0, 0xf6 } },
		{ "an end marker alone", { 0xf7 }, { 0xf7 } },
	};
	for (const assembly_case &test : cases)
		EXPECT_EQ(assemble(test.bytes), test.expected) << test.what;
}

TEST(MidiOutputAssembly, NoByteSequenceOverflows)
{
	// every pair of bytes after every status: nothing ever piles up
	for (int status = 0x80; status < 0x100; ++status)
		for (int first = 0; first < 0x100; first += 7)
			for (int second = 0; second < 0x100; second += 13)
			{
				// The steps of 7 and 13 reach status bytes as well as data: second takes the value
				// 247, the end marker 0xf7. The four data bytes behind them give every combination
				// something to pile up if the assembler kept bytes it cannot send.
				const events sent = assemble({ std::uint8_t(status), std::uint8_t(first), std::uint8_t(second), 0x11, 0x22, 0x33, 0x44 });
				for (const std::uint32_t word : sent)
					ASSERT_NE(word, ~0U) << std::hex << status << ' ' << first << ' ' << second;
			}
}

struct split_case
{
	const char *what;
	events input;
	std::vector<std::uint8_t> expected;
	bool in_sysex_after;
};

TEST(MidiInputSplit, BytesFromEvents)
{
	// Bytes leave an event from the lowest up, and the status decides how many count: 0x10c5 gives
	// two, 0x7f4090 three. In system exclusive the end marker stops the output, so the zero above
	// 0xf7 in 0x00f77ef0 is not given out. In the last case only 0x90 comes through, and the
	// system exclusive stays open.
	const split_case cases[] =
	{
		{ "whole system exclusive in one event", { 0xf7017ef0 }, { 0xf0, 0x7e, 0x01, 0xf7 }, false },
		{ "end marker third", { 0x00f77ef0 }, { 0xf0, 0x7e, 0xf7 }, false },
		{ "program change", { 0x10c5 }, { 0xc5, 0x10 }, false },
		{ "note on", { 0x7f4090 }, { 0x90, 0x40, 0x7f }, false },
		{ "pitch bend", { 0x4000e3 }, { 0xe3, 0x00, 0x40 }, false },
		{ "song position and real time", { 0x2010f2, 0xf8 }, { 0xf2, 0x10, 0x20, 0xf8 }, false },
		{ "system exclusive over three events",
			{ 0x030201f0, 0x07060504, 0xf7 }, { 0xf0, 1, 2, 3, 4, 5, 6, 7, 0xf7 }, false },
		{ "real time inside system exclusive keeps it open",
			{ 0x030201f0, 0xf8, 0x00f70504 }, { 0xf0, 1, 2, 3, 0xf8, 4, 5, 0xf7 }, false },
		{ "an open system exclusive stays open", { 0x030201f0 }, { 0xf0, 1, 2, 3 }, true },
		{ "a channel status inside system exclusive stands alone", { 0x030201f0, 0x7f4090 }, { 0xf0, 1, 2, 3, 0x90 }, true },
	};
	for (const split_case &test : cases)
	{
		// The split reads and updates this flag. It starts false for each case, so the value
		// checked afterwards comes from that case's events alone.
		bool in_sysex = false;
		// An event gives at most four bytes and the longest input has three events, so 12 bytes
		// would do.
		std::uint8_t out[64];
		const int count = midi_split_events(test.input.data(), int(test.input.size()), in_sysex, out);
		EXPECT_EQ(std::vector<std::uint8_t>(out, out + count), test.expected) << test.what;
		EXPECT_EQ(in_sysex, test.in_sysex_after) << test.what;
	}
}


// One stream behind the port's calls: what was written and what waits to be read.
struct fake_stream
{
	static inline std::vector<PmEvent> written;
	static inline std::deque<PmEvent> pending;
	static inline int closes = 0;
	static inline bool fail_reads = false;

	static PmError close(PortMidiStream *) { ++closes; return pmNoError; }
	static PmError poll(PortMidiStream *) { return pending.empty() ? pmNoData : pmGotData; }
	// Takes events from the front and leaves what does not fit for the next read. A failure is a
	// negative PmError in place of the count, and the queue stays as it was.
	static int read(PortMidiStream *, PmEvent *buffer, std::int32_t length)
	{
		if (fail_reads)
			return pmHostError;
		int count = 0;
		for (; count < length && !pending.empty(); ++count)
		{
			buffer[count] = pending.front();
			pending.pop_front();
		}
		return count;
	}
	static PmError write(PortMidiStream *, PmEvent *buffer, std::int32_t length)
	{
		written.insert(written.end(), buffer, buffer + length);
		return pmNoError;
	}

	static void reset() { written.clear(); pending.clear(); closes = 0; fail_reads = false; }
};

// The initialisers go by position, so their order has to follow the members of pm_stream_calls.
const pm_stream_calls s_fake_calls = { &fake_stream::close, &fake_stream::poll, &fake_stream::read, &fake_stream::write };

class PmPortTest : public testing::Test
{
protected:
	// The port of the test before closes its stream when it is destroyed and so raises the count
	// of closes; this sets it back to zero.
	PmPortTest() { fake_stream::reset(); }

	// Only the address matters, as a handle that is not null; the fake calls never look behind it.
	int m_stream_token = 0;
	osd_midi_device_pm m_port{ reinterpret_cast<PortMidiStream *>(&m_stream_token), s_fake_calls };
};

TEST_F(PmPortTest, WritesOneEventPerMessageWithTimeZero)
{
	// The last two bytes have no status of their own and reuse 0x90, which makes the second
	// message.
	for (const std::uint8_t data : { 0x90, 0x40, 0x7f, 0x3c, 0x00 })
		m_port.write(data);
	ASSERT_EQ(fake_stream::written.size(), 2U);
	EXPECT_EQ(fake_stream::written[0].message, 0x7f4090);
	EXPECT_EQ(fake_stream::written[1].message, 0x003c90);
	EXPECT_EQ(fake_stream::written[1].timestamp, 0);
}

TEST_F(PmPortTest, ReadsKeepSystemExclusiveAcrossCalls)
{
	EXPECT_FALSE(m_port.poll());
	fake_stream::pending = { PmEvent{ 0x030201f0, 0 } };
	EXPECT_TRUE(m_port.poll());
	std::uint8_t buffer[2048];
	ASSERT_EQ(m_port.read(buffer), 4);
	// The first event opens with plain data bytes, which belong to a message only if the port
	// remembers the 0xf0 of the read before. It gives three bytes up to the end marker, and the
	// program change gives two more.
	fake_stream::pending = { PmEvent{ 0x00f70504, 0 }, PmEvent{ 0x10c5, 0 } };
	ASSERT_EQ(m_port.read(buffer), 5);
	EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 5), (std::vector<std::uint8_t>{ 4, 5, 0xf7, 0xc5, 0x10 }));
}

TEST_F(PmPortTest, ReadErrorsAndEmptyReadsGiveNothing)
{
	std::uint8_t buffer[2048];
	EXPECT_EQ(m_port.read(buffer), 0);
	fake_stream::fail_reads = true;
	// With an event waiting, the zero must come from the failed read and not from an empty queue.
	fake_stream::pending = { PmEvent{ 0x7f4090, 0 } };
	EXPECT_EQ(m_port.read(buffer), 0);
}

TEST_F(PmPortTest, AFullBufferOfEventsFitsTheCallersBuffer)
{
	// every event a four-byte system-exclusive run: the most one read can give
	fake_stream::pending.push_back(PmEvent{ 0x030201f0, 0 });
	// None of these bytes is a status, so each event continues the system exclusive and gives all
	// four of its bytes.
	for (int index = 1; index < 600; ++index)
		fake_stream::pending.push_back(PmEvent{ 0x04030201, 0 });
	std::uint8_t buffer[2048];
	EXPECT_EQ(m_port.read(buffer), 2048);
	// 2048 bytes hold 512 events of four bytes, so 88 of the 600 wait for the next read instead of
	// being lost.
	EXPECT_EQ(fake_stream::pending.size(), 88U);
}

TEST_F(PmPortTest, CloseClosesOnceAndLeavesThePortInert)
{
	m_port.close();
	m_port.close();
	EXPECT_EQ(fake_stream::closes, 1);
	{
		// a port let go of while open closes its stream
		osd_midi_device_pm open_port(reinterpret_cast<PortMidiStream *>(&m_stream_token), s_fake_calls);
	}
	EXPECT_EQ(fake_stream::closes, 2);
	// A real-time byte is a whole message and would go out at once, so an empty record means the
	// closed port held it back, not that the assembly was waiting for more.
	m_port.write(0xf8);
	EXPECT_TRUE(fake_stream::written.empty());
	EXPECT_FALSE(m_port.poll());
}

TEST(MidiPlaceholder, ItsPortsOpenNothingAndReadNothing)
{
	std::unique_ptr<osd_module> module(MIDI_NONE());
	midi_module *const midi = dynamic_cast<midi_module *>(module.get());
	ASSERT_TRUE(midi);
	const std::unique_ptr<osd_midi_device> port = midi->create_midi_device();
	ASSERT_TRUE(port);
	EXPECT_FALSE(port->open_input("default"));
	EXPECT_FALSE(port->open_output("default"));
	EXPECT_FALSE(port->poll());
	port->write(0x90);
	std::uint8_t buffer[2048];
	EXPECT_EQ(port->read(buffer), 0);
	port->close();
}

} // anonymous namespace
