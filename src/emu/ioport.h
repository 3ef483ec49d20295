// The input system, as the device model meets it: the machine's I/O ports by
// full tag and the value a port reads.
#ifndef VEXO_EMU_IOPORT_H
#define VEXO_EMU_IOPORT_H

#include "coretypes.h"
#include "inputcode.h"
#include "standin.h"

#include <ctime>

#include <map>
#include <memory>
#include <string>

class device_t;
class running_machine;

class ioport_port
{
public:
	ioport_port(device_t &owner, std::string tag, ioport_value defvalue = 0)
		: m_device(owner), m_tag(std::move(tag)), m_live(defvalue)
	{
	}

	device_t &device() const { return m_device; }
	const char *tag() const { return m_tag.c_str(); }

	// the port's current value; a fatal error until the machine's input
	// system is ready to be read
	ioport_value read() const;
	void set_live_value(ioport_value value) { m_live = value; }

	// the output value: the bits in mask take the value's, the others stay
	void write(ioport_value value, ioport_value mask) { m_output = (m_output & ~mask) | (value & mask); }
	ioport_value output_value() const { return m_output; }

private:
	device_t &m_device;
	std::string m_tag;
	ioport_value m_live;
	ioport_value m_output = 0;
};

class ioport_list : public std::map<std::string, std::unique_ptr<ioport_port> >
{
};

// builds a device's input ports into the list; a problem goes into errorbuf
using ioport_constructor = void (*)(device_t &owner, ioport_list &portlist, std::string &errorbuf);

// defaults a device gives for the fields of its input ports
struct input_device_default
{
	const char *tag;
	ioport_value mask;
	ioport_value defvalue;
};

class ioport_manager
{
public:
	explicit ioport_manager(running_machine &machine) : m_machine(machine) { }

	running_machine &machine() const { return m_machine; }
	ioport_list &ports() { return m_portlist; }
	const ioport_list &ports() const { return m_portlist; }

	ioport_port *port(const std::string &tag) const
	{
		auto const found = m_portlist.find(tag);
		return (found != m_portlist.end()) ? found->second.get() : nullptr;
	}

	// Sets up the machine's ports; a nonzero result is a base time (seconds
	// since the epoch) that input playback asks for. No playback yet.
	std::time_t initialize() { emu::standin::note("ioport_manager::initialize"); return 0; }

	// ports may be read once the machine has started its devices
	bool safe_to_read() const { return m_safe_to_read; }
	void set_safe_to_read(bool safe) { m_safe_to_read = safe; }

private:
	running_machine &m_machine;
	ioport_list m_portlist;
	bool m_safe_to_read = false;
};

#endif // VEXO_EMU_IOPORT_H
