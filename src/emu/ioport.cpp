// The input ports of the running machine.
#include "ioport.h"

#include "device.h"
#include "emucore.h"
#include "machine.h"

ioport_value ioport_port::read() const
{
	if (!m_device.has_running_machine() || !m_device.machine().ioport().safe_to_read()) [[unlikely]]
		throw emu_fatalerror("Input ports cannot be read at init time!");
	return m_live;
}
