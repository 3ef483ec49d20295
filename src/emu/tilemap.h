// The machine's tile layers, as far as the driver base meets them: a flip
// applied to all of them at once.
#ifndef VEXO_EMU_TILEMAP_H
#define VEXO_EMU_TILEMAP_H

#include "coretypes.h"

class running_machine;

// flip bits of a tile layer
constexpr u32 TILEMAP_FLIPX = 0x1;
constexpr u32 TILEMAP_FLIPY = 0x2;

class tilemap_manager
{
public:
	explicit tilemap_manager(running_machine &machine) : m_machine(machine) { }

	running_machine &machine() const { return m_machine; }

	// Flips every tile layer. There are no layers yet; the manager keeps
	// the last flip it was given and how many it was given.
	void set_flip_all(u32 attributes) { m_flip_all = attributes; ++m_flip_all_count; }
	u32 flip_all() const { return m_flip_all; }
	u32 flip_all_count() const { return m_flip_all_count; }

private:
	running_machine &m_machine;
	u32 m_flip_all = 0;
	u32 m_flip_all_count = 0;
};

#endif // VEXO_EMU_TILEMAP_H
