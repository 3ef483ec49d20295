// MIDI bytes both ways. Written bytes: every word the output assembly sends
// starts with a status byte, holds no status byte after it unless it is
// system-exclusive data, real-time bytes go out alone, and nothing ever
// overflows. Read events: the bytes split from them never exceed four per
// event.
#include "fuzz_support.h"

#include "midi_packets.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	midi_output_assembler assembler;
	for (std::size_t index = 0; index < size; ++index)
	{
		std::uint32_t events[2];
		const int count = assembler.write(data[index], events);
		VEXO_FUZZ_CHECK(count >= 0 && count <= 2);
		for (int event = 0; event < count; ++event)
		{
			const std::uint8_t first = std::uint8_t(events[event]);
			const bool sysex = (first == 0xf0) || (first < 0x80);
			if (first >= 0xf8)
				VEXO_FUZZ_CHECK(events[event] == first);
			if (!sysex)
			{
				const int length = midi_message_length(first);
				VEXO_FUZZ_CHECK(length >= 1 && length <= 3);
				for (int byte = 1; byte < 4; ++byte)
				{
					const std::uint8_t value = std::uint8_t(events[event] >> (8 * byte));
					VEXO_FUZZ_CHECK(byte < length ? value < 0x80 : value == 0);
				}
			}
		}
		VEXO_FUZZ_CHECK(assembler.pending() <= 4);
	}

	const std::size_t count = size / 4;
	std::vector<std::uint32_t> events(count);
	if (count)
		std::memcpy(events.data(), data, count * 4);
	std::vector<std::uint8_t> out(count * 4 + 1);
	bool in_sysex = (size % 4) & 1;
	const int stored = midi_split_events(events.data(), int(count), in_sysex, out.data());
	VEXO_FUZZ_CHECK(stored >= 0 && std::size_t(stored) <= count * 4);
	return 0;
}
