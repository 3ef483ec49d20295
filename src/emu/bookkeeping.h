// The bookkeeping manager: coin counters, coin lockouts and dispensed tickets.
#ifndef VEXO_EMU_BOOKKEEPING_H
#define VEXO_EMU_BOOKKEEPING_H

#include "standin.h"

class running_machine;

class bookkeeping_manager
{
public:
	explicit bookkeeping_manager(running_machine &machine) : m_machine(machine) { emu::standin::note("bookkeeping_manager"); }
	bookkeeping_manager(const bookkeeping_manager &) = delete;
	bookkeeping_manager &operator=(const bookkeeping_manager &) = delete;

	running_machine &machine() const { return m_machine; }

private:
	running_machine &m_machine;
};

#endif // VEXO_EMU_BOOKKEEPING_H
