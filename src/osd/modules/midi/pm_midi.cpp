// PortMidi ports: opening by name, and the bytes of each direction through
// the message assembly.
#include "pm_midi.h"

#include "alsa_messages.h"

#include "osdcore.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Connects MIDI devices to PortMidi streams and registers the provider module that creates them.
// The module starts PortMidi in init and ends it in exit, so finding, listing and opening ports
// belong between the two. Opening looks up a device id by name and keeps the stream; read then
// splits received events into bytes, while write feeds single bytes to an assembler and sends
// every finished packet as one event. Stream calls after opening go through a table of function
// pointers, so the same code can run on a fake stream. Without a stream nothing is polled, read or
// sent.
constexpr int TX_BUFFER_EVENTS = 100;

const pm_stream_calls s_portmidi_calls = { &Pm_Close, &Pm_Poll, &Pm_Read, &Pm_Write };

// the first device of the direction with exactly that name, or its default; -1 for none
PmDeviceID find_device(const char *devname, bool input)
{
	// PortMidi answers pmNoDevice, which is -1, when a direction has no default, so callers catch
	// that with the same id < 0 test as an unknown name.
	if (!std::strcmp(devname, "default"))
		return input ? Pm_GetDefaultInputDeviceID() : Pm_GetDefaultOutputDeviceID();
	const int count = Pm_CountDevices();
	for (PmDeviceID id = 0; id < count; ++id)
	{
		const PmDeviceInfo *const info = Pm_GetDeviceInfo(id);
		// The record, the direction and the name are tested before strcmp, which must not be given
		// a null name.
		if (info && (input ? info->input : info->output) && info->name && !std::strcmp(info->name, devname))
			return id;
	}
	return -1;
}

void list_direction(bool input)
{
	const int count = Pm_CountDevices();
	const PmDeviceID preferred = input ? Pm_GetDefaultInputDeviceID() : Pm_GetDefaultOutputDeviceID();
	for (PmDeviceID id = 0; id < count; ++id)
	{
		const PmDeviceInfo *const info = Pm_GetDeviceInfo(id);
		// An unnamed port is listed with an empty name, although find_device cannot match it.
		if (info && (input ? info->input : info->output))
			std::printf("%s %s\n", info->name ? info->name : "", (id == preferred) ? "(default)" : "");
	}
}

class pm_module : public osd_module, public midi_module
{
public:
	pm_module() : osd_module("midiprovider", "pm") { }

	int init(const osd_options &) override
	{
		alsa_messages::install();
		// The watch must exist before Pm_Initialize runs, because it collects what goes wrong
		// during that call. init returns 0 in either case, so a host without MIDI does not stop
		// the start.
		alsa_messages::watch const watch;
		Pm_Initialize();
		// said once a process, however many machines start
		const std::string reason = watch.first_reason();
		static std::atomic<bool> s_said{ false };
		// The flag is touched only when there is a reason, so a clean first start does not use up
		// the one warning. exchange lets a single caller through even if two threads arrive
		// together.
		if (!reason.empty() && !s_said.exchange(true))
			osd_printf_warning("MIDI devices are not available: the host's MIDI system did not open (%s)\n", reason);
		return 0;
	}
	void exit() override { Pm_Terminate(); }

	std::unique_ptr<osd_midi_device> create_midi_device() override { return std::make_unique<osd_midi_device_pm>(); }
	void list_midi_devices() override { pm_list_midi_devices(); }
};

} // anonymous namespace

const osd_module_creator MIDI_PM = &module_creator<pm_module>;

// PortMidi keeps the names of its default devices for the whole process,
// fontconfig (behind the font module) and libasound (behind PortMidi,
// PortAudio and SDL's ALSA driver) their first configuration, so every
// program with these modules would fail the leak check. Weak: a program with
// suppressions of its own keeps them.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXO_PM_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VEXO_PM_ASAN)
extern "C" __attribute__((weak, visibility("default"), used)) const char *__lsan_default_suppressions()
{
	return "leak:libportmidi\nleak:libfontconfig\nleak:libasound\n";
}

// and says nothing of them at exit
extern "C" __attribute__((weak, visibility("default"), used)) const char *__lsan_default_options()
{
	return "print_suppressions=0";
}
#endif

void pm_list_midi_devices()
{
	const int count = Pm_CountDevices();
	std::printf("\n");
	if (count <= 0)
	{
		std::printf("No MIDI ports were found\n");
		return;
	}
	std::printf("MIDI input ports:\n");
	list_direction(true);
	std::printf("\nMIDI output ports:\n");
	list_direction(false);
}


osd_midi_device_pm::osd_midi_device_pm() noexcept : m_calls(&s_portmidi_calls)
{
}

// The destructor closes the stream, so ownership passes to the device. Only a pointer to the call
// table is kept, so the table must outlive the device.
osd_midi_device_pm::osd_midi_device_pm(PortMidiStream *stream, const pm_stream_calls &calls) noexcept
	: m_stream(stream)
	, m_calls(&calls)
{
}

osd_midi_device_pm::~osd_midi_device_pm()
{
	close();
}

bool osd_midi_device_pm::open_input(const char *devname)
{
	const PmDeviceID id = find_device(devname, true);
	if (id < 0)
		return false;
	PortMidiStream *stream = nullptr;
	// PortMidi's queue gets the same length as m_rx_events, so one read can empty a full queue.
	if (Pm_OpenInput(&stream, id, nullptr, RX_EVENTS, nullptr, nullptr) != pmNoError)
	{
		std::printf("Couldn't open PM device\n");
		return false;
	}
	m_stream = stream;
	return true;
}

bool osd_midi_device_pm::open_output(const char *devname)
{
	const PmDeviceID id = find_device(devname, false);
	if (id < 0)
		return false;
	PortMidiStream *stream = nullptr;
	// The final 0 is the latency: PortMidi then ignores timestamps and sends at once, which is why
	// send can stamp its events with 0.
	if (Pm_OpenOutput(&stream, id, nullptr, TX_BUFFER_EVENTS, nullptr, nullptr, 0) != pmNoError)
	{
		std::printf("Couldn't open PM device\n");
		return false;
	}
	m_stream = stream;
	return true;
}

void osd_midi_device_pm::close()
{
	if (m_stream)
		m_calls->close(m_stream);
	// Clearing the pointer keeps the destructor from closing the stream again after an explicit
	// close.
	m_stream = nullptr;
}

bool osd_midi_device_pm::poll()
{
	// Pm_Poll can also return a negative error code, which counts as no data here.
	return m_stream && (m_calls->poll(m_stream) == pmGotData);
}

int osd_midi_device_pm::read(std::uint8_t *pmsg)
{
	if (!m_stream)
		return 0;
	const int count = m_calls->read(m_stream, m_rx_events.data(), RX_EVENTS);
	// Negative counts are PortMidi errors and end like an empty queue, with no bytes.
	if (count <= 0)
		return 0;
	std::uint32_t messages[RX_EVENTS];
	const int events = (count < RX_EVENTS) ? count : RX_EVENTS;
	for (int index = 0; index < events; ++index)
		messages[index] = std::uint32_t(m_rx_events[index].message);
	// The SysEx flag is a member because such a message can run over several events and so over
	// several reads.
	return midi_split_events(messages, events, m_rx_in_sysex, pmsg);
}

void osd_midi_device_pm::write(std::uint8_t data)
{
	std::uint32_t events[2];
	const int count = m_tx.write(data, events);
	if (count == midi_output_assembler::OVERFLOW)
	{
		std::printf("MIDI out: packet assembly overflow, contact VEXOdev!\n");
		return;
	}
	for (int index = 0; index < count; ++index)
		send(events[index]);
}

void osd_midi_device_pm::send(std::uint32_t message)
{
	if (!m_stream)
		return;
	PmEvent event;
	// PortMidi keeps the status in the lowest byte: the note-on 90 3C 40 travels as 0x00403C90.
	event.message = PmMessage(message);
	event.timestamp = 0;
	m_calls->write(m_stream, &event, 1);
}
