// The debugger's per-device state. Empty until the debugger core exists: the
// device model creates and destroys it, and the hooks only record their calls.
#ifndef VEXO_EMU_DEBUG_DEBUGCPU_H
#define VEXO_EMU_DEBUG_DEBUGCPU_H

#include "attotime.h"
#include "coretypes.h"

#include <cstddef>
#include <vector>

class device_t;

class device_debug
{
public:
	explicit device_debug(device_t &device) : m_device(device) { }
	device_debug(const device_debug &) = delete;
	device_debug &operator=(const device_debug &) = delete;

	device_t &device() const { return m_device; }

	// stops when the debugger waits for this interrupt; nothing to stop yet,
	// so the lines taken are only recorded
	void interrupt_hook(int irqline) { m_interrupt_lines.push_back(irqline); }
	const std::vector<int> &interrupt_lines() const { return m_interrupt_lines; }

	// around each slice the device runs: the slice's end time, then a stop
	void start_hook(const attotime &endtime) { m_slice_ends.push_back(endtime); }
	void stop_hook() { ++m_stops; }
	const std::vector<attotime> &slice_ends() const { return m_slice_ends; }
	int stops() const { return m_stops; }

	// Before each instruction while hooks are on, and on a CPU's exceptions;
	// nothing stops yet, so the calls are only counted, with the last
	// address and the first exception codes.
	void instruction_hook(u32 pc) { ++m_instruction_hooks; m_last_hook_pc = pc; }
	void exception_hook(int exception)
	{
		if (m_exceptions.size() < MAX_RECORDED_EXCEPTIONS)
			m_exceptions.push_back(exception);
	}
	u64 instruction_hooks() const { return m_instruction_hooks; }

	// when a CPU enters supervisor mode from user mode; only counted yet
	void privilege_hook() { ++m_privilege_hooks; }
	u64 privilege_hooks() const { return m_privilege_hooks; }
	u32 last_hook_pc() const { return m_last_hook_pc; }
	const std::vector<int> &exceptions() const { return m_exceptions; }

private:
	device_t &m_device;
	std::vector<int> m_interrupt_lines;
	std::vector<attotime> m_slice_ends;
	int m_stops = 0;

	static constexpr std::size_t MAX_RECORDED_EXCEPTIONS = 4096;
	u64 m_instruction_hooks = 0;
	u64 m_privilege_hooks = 0;
	u32 m_last_hook_pc = 0;
	std::vector<int> m_exceptions;
};

#endif // VEXO_EMU_DEBUG_DEBUGCPU_H
