// The debugger's per-device state. Empty until the debugger core exists: the
// device model only creates and destroys it.
#ifndef VEXO_EMU_DEBUG_DEBUGCPU_H
#define VEXO_EMU_DEBUG_DEBUGCPU_H

class device_t;

class device_debug
{
public:
	explicit device_debug(device_t &device) : m_device(device) { }
	device_debug(const device_debug &) = delete;
	device_debug &operator=(const device_debug &) = delete;

	device_t &device() const { return m_device; }

	// stops when the debugger waits for this interrupt; nothing to stop yet
	void interrupt_hook(int irqline) { (void)irqline; }

private:
	device_t &m_device;
};

#endif // VEXO_EMU_DEBUG_DEBUGCPU_H
