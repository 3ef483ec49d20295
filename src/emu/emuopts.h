// The emulator's options; the machine configuration hands them to devices.
#ifndef VEXO_EMU_EMUOPTS_H
#define VEXO_EMU_EMUOPTS_H

#include "options.h"

class emu_options : public core_options
{
public:
	emu_options() = default;
};

#endif // VEXO_EMU_EMUOPTS_H
