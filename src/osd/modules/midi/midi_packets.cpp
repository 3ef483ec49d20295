// MIDI message assembly and splitting.
#include "midi_packets.h"

namespace {

constexpr std::uint8_t SYSEX_START = 0xf0;
constexpr std::uint8_t SYSEX_END = 0xf7;
constexpr std::uint8_t REALTIME_FIRST = 0xf8;

constexpr bool is_status(std::uint8_t data) { return data >= 0x80; }

std::uint32_t pack(const std::uint8_t *bytes, int count)
{
	std::uint32_t word = 0;
	for (int index = 0; index < count; ++index)
		word |= std::uint32_t(bytes[index]) << (8 * index);
	return word;
}

// appends the bytes of a run of system-exclusive bytes up to and including
// its end marker, which clears in_sysex
int append_sysex(const std::uint8_t *bytes, bool &in_sysex, std::uint8_t *out)
{
	int stored = 0;
	for (int index = 0; index < 4; ++index)
	{
		out[stored++] = bytes[index];
		if (bytes[index] == SYSEX_END)
		{
			in_sysex = false;
			break;
		}
	}
	return stored;
}

int append(const std::uint8_t *bytes, int count, std::uint8_t *out)
{
	for (int index = 0; index < count; ++index)
		out[index] = bytes[index];
	return count;
}

} // anonymous namespace

int midi_message_length(std::uint8_t status) noexcept
{
	if (status < 0x80)
		return 0;
	if (status < 0xc0)
		return 3;
	if (status < 0xe0)
		return 2;
	if (status < 0xf0)
		return 3;
	switch (status)
	{
	case SYSEX_START: return 0;
	case 0xf1: case 0xf3: return 2;
	case 0xf2: return 3;
	default: return 1;
	}
}

std::uint32_t midi_output_assembler::take_packet() noexcept
{
	const std::uint32_t word = pack(m_packet, m_count);
	m_count = 0;
	return word;
}

int midi_output_assembler::start_message(std::uint8_t status, std::uint32_t *events) noexcept
{
	m_count = 0;
	m_packet[m_count++] = status;
	// system messages end running status; the start of system-exclusive data
	// stands for the whole message until its end marker
	m_status = (status <= SYSEX_START) ? status : 0;
	if (midi_message_length(status) != 1)
		return 0;
	events[0] = take_packet();
	return 1;
}

int midi_output_assembler::write(std::uint8_t data, std::uint32_t *events) noexcept
{
	if (data >= REALTIME_FIRST)
	{
		events[0] = data;
		return 1;
	}

	if (m_status == SYSEX_START)
	{
		if (!is_status(data) || (data == SYSEX_END))
		{
			m_packet[m_count++] = data;
			if (data == SYSEX_END)
				m_status = 0;
			if ((m_count < 4) && (data != SYSEX_END))
				return 0;
			events[0] = take_packet();
			return 1;
		}
		// any other status byte ends the message: what it had pending goes first
		int sent = 0;
		if (m_count > 0)
			events[sent++] = take_packet();
		return sent + start_message(data, events + sent);
	}

	if (is_status(data))
		return start_message(data, events);

	if (m_count == 0)
	{
		if (m_status == 0)
			return 0;
		m_packet[m_count++] = m_status;
	}
	if (m_count >= 4)
	{
		m_count = 0;
		return OVERFLOW;
	}
	m_packet[m_count++] = data;
	if (m_count != midi_message_length(m_packet[0]))
		return 0;
	events[0] = take_packet();
	return 1;
}

int midi_split_events(const std::uint32_t *events, int count, bool &in_sysex, std::uint8_t *out) noexcept
{
	int stored = 0;
	for (int index = 0; index < count; ++index)
	{
		const std::uint32_t word = events[index];
		const std::uint8_t bytes[4] = { std::uint8_t(word), std::uint8_t(word >> 8), std::uint8_t(word >> 16), std::uint8_t(word >> 24) };
		const std::uint8_t status = bytes[0];
		std::uint8_t *const dest = out + stored;

		if (in_sysex)
		{
			if (!is_status(status))
			{
				stored += append_sysex(bytes, in_sysex, dest);
				continue;
			}
			// a status byte inside system-exclusive data: system common
			// messages keep their data bytes, anything else stands alone
			const int length = (status >= 0xf1 && status <= 0xf3) ? midi_message_length(status) : 1;
			if (status == SYSEX_END)
				in_sysex = false;
			stored += append(bytes, length, dest);
			continue;
		}

		if (status == SYSEX_START)
		{
			in_sysex = true;
			stored += append_sysex(bytes, in_sysex, dest);
			continue;
		}
		// a data byte where a status belongs is taken as a three-byte message
		const int length = is_status(status) ? midi_message_length(status) : 3;
		stored += append(bytes, length, dest);
	}
	return stored;
}
