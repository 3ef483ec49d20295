/*
 * Fills, loads and saves a block of memory that is provided from outside. nvram_default and
 * nvram_read start with determine_final_base, which settles the address and length. nvram_write
 * uses that pair as it stands, so one of them or set_base has to come first. A default region
 * takes precedence over the fill mode.
 */
#include "nvram.h"

#include "emucore.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "memory/emumem.h"

#include <cstring>

DEFINE_DEVICE_TYPE(NVRAM, nvram_device, "nvram", "NVRAM")

nvram_device::nvram_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, NVRAM, tag, owner, clock)
	, device_nvram_interface(mconfig, *this)
	, m_default_region(*this, DEVICE_SELF)
	, m_default_fill(FILL_ONES)
	, m_fill_handler(*this)
	, m_memory(nullptr)
	, m_memory_bytes(0)
{
}

void nvram_device::device_start()
{
	m_fill_handler.resolve();
}

void nvram_device::determine_final_base()
{
	// Memory from set_base, or found by an earlier call, is kept; the share is looked up just
	// once, among the owner's shares.
	if (!m_memory)
	{
		memory_share *const share = owner()->memshare(tag());
		if (!share)
			throw emu_fatalerror("NVRAM device '%s' has no corresponding share() region", tag());
		m_memory = share->ptr();
		m_memory_bytes = size_t(share->bytes());
	}
	// The sizes must match exactly, because nvram_default copies m_memory_bytes bytes out of the
	// region.
	if (m_default_region.found() && (u32(m_default_region->bytes()) != m_memory_bytes))
		throw emu_fatalerror("NVRAM device '%s' has a default region, but it should be 0x%X bytes", tag(), m_memory_bytes);
}

void nvram_device::nvram_default()
{
	determine_final_base();
	u8 *const memory = static_cast<u8 *>(m_memory);
	if (m_default_region.found())
	{
		std::memcpy(memory, m_default_region->base(), m_memory_bytes);
		return;
	}
	switch (m_default_fill)
	{
	case FILL_ZEROS:
		std::memset(memory, 0x00, m_memory_bytes);
		break;
	case FILL_RANDOM:
		// One rand() call per byte, of which the low 8 bits are kept.
		for (size_t index = 0; index < m_memory_bytes; ++index)
			memory[index] = u8(machine().rand());
		break;
	case FILL_CUSTOM:
		// with no handler the memory stays as it is
		if (!m_fill_handler.isnull())
			m_fill_handler(*this, m_memory, m_memory_bytes);
		break;
	case FILL_NONE:
		break;
	case FILL_ONES:
	default:
		std::memset(memory, 0xff, m_memory_bytes);
		break;
	}
}

void nvram_device::nvram_read(emu_file &file)
{
	determine_final_base();
	(void)file.read(m_memory, u32(m_memory_bytes));
}

void nvram_device::nvram_write(emu_file &file)
{
	(void)file.write(m_memory, u32(m_memory_bytes));
}
