// MIDI ports through PortMidi, and the module that lists and creates them.
#ifndef VEXO_OSD_MODULES_MIDI_PM_MIDI_H
#define VEXO_OSD_MODULES_MIDI_PM_MIDI_H

#include "midi_packets.h"

#include "osdmodkinds.h"

#include <portmidi.h>

#include <array>

// The calls an open port makes on its stream; tests put a fake stream behind them.
struct pm_stream_calls
{
	PmError (*close)(PortMidiStream *stream);
	PmError (*poll)(PortMidiStream *stream);
	int (*read)(PortMidiStream *stream, PmEvent *buffer, std::int32_t length);
	PmError (*write)(PortMidiStream *stream, PmEvent *buffer, std::int32_t length);
};

class osd_midi_device_pm : public osd_midi_device
{
public:
	static constexpr int RX_EVENTS = 512;

	osd_midi_device_pm() noexcept;
	// a port already open on the stream, reached through the calls given
	osd_midi_device_pm(PortMidiStream *stream, const pm_stream_calls &calls) noexcept;
	~osd_midi_device_pm() override;

	bool open_input(const char *devname) override;
	bool open_output(const char *devname) override;
	void close() override;
	bool poll() override;
	int read(std::uint8_t *pmsg) override;
	void write(std::uint8_t data) override;

private:
	void send(std::uint32_t message);

	PortMidiStream *m_stream = nullptr;
	const pm_stream_calls *m_calls;
	std::array<PmEvent, RX_EVENTS> m_rx_events;
	midi_output_assembler m_tx;
	bool m_rx_in_sysex = false;
};

// the ports PortMidi knows, with the default of each direction marked
void pm_list_midi_devices();

extern const osd_module_creator MIDI_PM;

#endif // VEXO_OSD_MODULES_MIDI_PM_MIDI_H
