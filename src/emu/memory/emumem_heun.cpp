// Unmapped and nop leaves.
#include "emumem_heun.h"

#include "device/device.h"
#include "machine/machine.h"

namespace {

// Both flags are checked before any text is built: a looping program may hit
// unmapped memory on every access.
bool should_log_unmapped(const address_space &space)
{
	// With logging off for the space, the machine is not consulted at all.
	if (!space.log_unmap())
		return false;
	running_machine &machine = space.machine();
	// An access made while side effects are disabled should leave no trace, so it adds no log line
	// either.
	return !machine.side_effects_disabled() && machine.allow_logging();
}

} // anonymous namespace

template <int Width, int AddrShift, endianness_t Endian>
typename handler_entry_read_unmapped<Width, AddrShift, Endian>::uX handler_entry_read_unmapped<Width, AddrShift, Endian>::read(offs_t offset, uX mem_mask) const
{
	const address_space &space = *this->m_space;
	if (should_log_unmapped(space)) [[unlikely]]
	{
		// Each * takes an int for the minimum digits before its u64 value, hence the casts. The
		// mask gets 2 << Width digits: 4 for a 16-bit bus, its exact hex length. In octal a longer
		// value simply runs past the minimum.
		space.device().logerror(space.is_octal() ? "%s: unmapped %s memory read from %0*o & %0*o\n" : "%s: unmapped %s memory read from %0*X & %0*X\n",
				space.machine().describe_context(), space.name(),
				int(space.addrchars()), u64(offset),
				int(2 << Width), u64(mem_mask));
	}
	// Cut to the bus width and returned whole: the mask has no effect on the value, so all lanes
	// carry unmap bits.
	return uX(space.unmap());
}

template <int Width, int AddrShift, endianness_t Endian>
std::string handler_entry_read_unmapped<Width, AddrShift, Endian>::name() const
{
	return "unmapped";
}

template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write_unmapped<Width, AddrShift, Endian>::write(offs_t offset, uX data, uX mem_mask) const
{
	const address_space &space = *this->m_space;
	if (should_log_unmapped(space)) [[unlikely]]
	{
		// Address, data and mask in that order, each preceded by its digit count; both format
		// strings must take the same arguments.
		space.device().logerror(space.is_octal() ? "%s: unmapped %s memory write to %0*o = %0*o & %0*o\n" : "%s: unmapped %s memory write to %0*X = %0*X & %0*X\n",
				space.machine().describe_context(), space.name(),
				int(space.addrchars()), u64(offset),
				int(2 << Width), u64(data),
				int(2 << Width), u64(mem_mask));
	}
}

template <int Width, int AddrShift, endianness_t Endian>
std::string handler_entry_write_unmapped<Width, AddrShift, Endian>::name() const
{
	return "unmapped";
}

// Gives the same value as the unmapped read but skips the logging check, so the running program
// cannot tell the two apart.
template <int Width, int AddrShift, endianness_t Endian>
typename handler_entry_read_nop<Width, AddrShift, Endian>::uX handler_entry_read_nop<Width, AddrShift, Endian>::read(offs_t, uX) const
{
	return uX(this->m_space->unmap());
}

template <int Width, int AddrShift, endianness_t Endian>
std::string handler_entry_read_nop<Width, AddrShift, Endian>::name() const
{
	return "nop";
}

template <int Width, int AddrShift, endianness_t Endian>
void handler_entry_write_nop<Width, AddrShift, Endian>::write(offs_t, uX, uX) const
{
}

template <int Width, int AddrShift, endianness_t Endian>
std::string handler_entry_write_nop<Width, AddrShift, Endian>::name() const
{
	return "nop";
}

// The header's extern declarations count on these definitions, so a class added to one list
// belongs in the other too.
#define VEXO_INSTANTIATE_HANDLER_ENTRY_UNMAPPED(W, S, E) \
	template class handler_entry_read_unmapped<W, S, E>; \
	template class handler_entry_write_unmapped<W, S, E>; \
	template class handler_entry_read_nop<W, S, E>; \
	template class handler_entry_write_nop<W, S, E>;
VEXO_MEMORY_SHAPES(VEXO_INSTANTIATE_HANDLER_ENTRY_UNMAPPED)
#undef VEXO_INSTANTIATE_HANDLER_ENTRY_UNMAPPED
