// MIDI byte streams and the 32-bit event words of the host MIDI library:
// outgoing bytes assembled into whole messages, incoming events split back
// into bytes. Neither side allocates or touches the library.
#ifndef VEXO_OSD_MODULES_MIDI_MIDI_PACKETS_H
#define VEXO_OSD_MODULES_MIDI_MIDI_PACKETS_H

#include <cstdint>

// bytes of a message that begins with the status byte, or 0 for data and for
// the start of a system-exclusive message
int midi_message_length(std::uint8_t status) noexcept;

// Assembles written bytes into event words (first byte in bits 0-7). Real-time
// bytes go out alone at once, wherever they fall; a status byte always begins
// a new message, dropping an unfinished one; system messages end running
// status; system-exclusive data goes out four bytes to a word.
class midi_output_assembler
{
public:
	static constexpr int OVERFLOW = -1;

	// Takes one byte and stores the words it completes in events (room for
	// two); their number, or OVERFLOW when the byte could not be placed.
	int write(std::uint8_t data, std::uint32_t *events) noexcept;

	// the last channel status, or 0xf0 inside a system-exclusive message, or 0
	std::uint8_t running_status() const noexcept { return m_status; }
	int pending() const noexcept { return m_count; }

private:
	std::uint32_t take_packet() noexcept;
	int start_message(std::uint8_t status, std::uint32_t *events) noexcept;

	std::uint8_t m_packet[4] = { };
	int m_count = 0;
	std::uint8_t m_status = 0;
};

// Splits event words into bytes: appends the bytes of the events to out,
// which must hold 4 per event, and gives their number. in_sysex carries a
// system-exclusive message from one call to the next.
int midi_split_events(const std::uint32_t *events, int count, bool &in_sysex, std::uint8_t *out) noexcept;

#endif // VEXO_OSD_MODULES_MIDI_MIDI_PACKETS_H
