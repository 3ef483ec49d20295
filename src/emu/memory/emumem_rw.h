// Splitting one access of any width at any address into the masked native
// accesses of a bus. Every accessor of a space and of an access cache runs
// through here, so everything is resolved at compile time (the shape, the
// masks, the number of native units) but the position of the address inside
// its native unit.
#ifndef VEXO_EMU_EMUMEM_RW_H
#define VEXO_EMU_EMUMEM_RW_H

#include "coretypes.h"

#include <cstddef>
#include <type_traits>
#include <utility>

// Defined with its enumerators in emumem.h, which includes this file.
enum endianness_t : int;
using offs_t = u32;

namespace emu::detail {

// The unsigned type of a value 1 << Width bytes wide.
template <int Width> struct handler_entry_size {};
template <> struct handler_entry_size<0> { using uX = u8; };
template <> struct handler_entry_size<1> { using uX = u16; };
template <> struct handler_entry_size<2> { using uX = u32; };
template <> struct handler_entry_size<3> { using uX = u64; };
template <int Width> using handler_entry_size_t = typename handler_entry_size<Width>::uX;

// The fixed quantities of one access: bus shape and target width.
template <int Width, int AddrShift, endianness_t Endian, int TargetWidth>
struct memory_access_shape
{
	static_assert((Width >= 0) && (Width <= 3), "bus width out of range");
	static_assert((TargetWidth >= 0) && (TargetWidth <= 3), "target width out of range");
	static_assert((AddrShift >= -3) && (AddrShift <= 3), "address shift out of range");

	using native_t = handler_entry_size_t<Width>;
	using target_t = handler_entry_size_t<TargetWidth>;

	static constexpr bool big_endian = int(Endian) == 1;
	static constexpr u32 native_bytes = 1U << Width;
	static constexpr u32 native_bits = 8 * native_bytes;
	static constexpr offs_t native_step = (AddrShift >= 0) ? (native_bytes << AddrShift) : (native_bytes >> -AddrShift);
	static constexpr offs_t native_mask = (Width + AddrShift >= 0) ? ((offs_t(1) << (Width + AddrShift)) - 1) : 0;
	static constexpr u32 target_bytes = 1U << TargetWidth;
	static constexpr u32 target_bits = 8 * target_bytes;

	static constexpr offs_t byte_address(offs_t address)
	{
		if constexpr (AddrShift >= 0)
			return address >> AddrShift;
		else
			return address << -AddrShift;
	}
	static constexpr u32 byte_offset(offs_t address) { return byte_address(address) & (native_bytes - 1); }
};

// Shifts done at least at 32 bits and unsigned, so that narrow values never
// go through int; the result is cut to R.
template <typename A, typename B> using memory_shift_t = std::conditional_t<(sizeof(A) > sizeof(B)), A, B>;
template <typename T> using memory_wide_t = std::conditional_t<(sizeof(T) < sizeof(u32)), u32, T>;

template <typename R, typename V>
constexpr R memory_shl(V value, u32 bits)
{
	return R(memory_wide_t<memory_shift_t<R, V>>(value) << bits);
}

template <typename R, typename V>
constexpr R memory_shr(V value, u32 bits)
{
	return R(memory_wide_t<memory_shift_t<R, V>>(value) >> bits);
}

template <std::size_t... I, typename F>
constexpr void memory_unroll(std::index_sequence<I...>, F &&step)
{
	(((void)I, step()), ...);
}

} // namespace emu::detail


// Reads a value 1 << TargetWidth bytes wide at address through rop, which is
// called as rop(native address, native mask) and returns a native unit.
// Aligned accesses stay inside the native units that hold the value's aligned
// position; unaligned ones touch every unit the value straddles and skip the
// units their mask leaves out.
template <int Width, int AddrShift, endianness_t Endian, int TargetWidth, bool Aligned, typename T>
constexpr emu::detail::handler_entry_size_t<TargetWidth> memory_read_generic(T &&rop, offs_t address, emu::detail::handler_entry_size_t<TargetWidth> mask)
{
	using shape = emu::detail::memory_access_shape<Width, AddrShift, Endian, TargetWidth>;
	using native_t = typename shape::native_t;
	using target_t = typename shape::target_t;
	using emu::detail::memory_shl;
	using emu::detail::memory_shr;
	constexpr u32 NB = shape::native_bits;
	constexpr u32 TB = shape::target_bits;
	constexpr offs_t S = shape::native_step;

	offs_t const aaddress = address & ~shape::native_mask;

	if constexpr (TargetWidth == Width)
	{
		// Tested on the byte offset, not on the address bits below the unit: with
		// several addresses per byte, sub-byte bits alone still fit one unit.
		if (Aligned || !shape::byte_offset(address))
			return rop(aaddress, mask);
	}
	else if constexpr (TargetWidth < Width)
	{
		if constexpr (Aligned)
		{
			constexpr u32 lanes = shape::native_bytes - shape::target_bytes;
			u32 offsbits = 8 * (shape::byte_address(address) & lanes);
			if constexpr (shape::big_endian)
				offsbits = NB - TB - offsbits;
			return memory_shr<target_t>(rop(aaddress, memory_shl<native_t>(mask, offsbits)), offsbits);
		}
		else
		{
			u32 offsbits = 8 * shape::byte_offset(address);
			if (offsbits + TB <= NB)
			{
				if constexpr (shape::big_endian)
					offsbits = NB - TB - offsbits;
				return memory_shr<target_t>(rop(aaddress, memory_shl<native_t>(mask, offsbits)), offsbits);
			}
		}
	}

	if constexpr (TargetWidth <= Width && !Aligned)
	{
		// The value crosses into the next native unit, so offsbits is not 0.
		u32 const offsbits = 8 * shape::byte_offset(address);
		if constexpr (!shape::big_endian)
		{
			native_t result = 0;
			native_t const m0 = memory_shl<native_t>(mask, offsbits);
			if (m0)
				result = memory_shr<native_t>(rop(aaddress, m0), offsbits);
			u32 const upbits = NB - offsbits;
			native_t const m1 = memory_shr<native_t>(mask, upbits);
			if (m1)
				result |= memory_shl<native_t>(rop(aaddress + S, m1), upbits);
			return target_t(result);
		}
		else
		{
			constexpr u32 J = NB - TB;
			native_t const ljmask = memory_shl<native_t>(mask, J);
			native_t result = 0;
			native_t const m0 = memory_shr<native_t>(ljmask, offsbits);
			if (m0)
				result = memory_shl<native_t>(rop(aaddress, m0), offsbits);
			u32 const upbits = NB - offsbits;
			native_t const m1 = memory_shl<native_t>(ljmask, upbits);
			if (m1)
				result |= memory_shr<native_t>(rop(aaddress + S, m1), upbits);
			return memory_shr<target_t>(result, J);
		}
	}
	else if constexpr (TargetWidth > Width)
	{
		constexpr std::size_t K = (1U << (TargetWidth - Width)) - 1;
		u32 const offbytes = shape::byte_offset(address);
		offs_t naddress = aaddress;
		target_t result = 0;
		if constexpr (!shape::big_endian)
		{
			u32 offsbits = 8 * offbytes;
			native_t const m0 = memory_shl<native_t>(mask, offsbits);
			if (m0)
				result = memory_shr<target_t>(rop(naddress, m0), offsbits);
			offsbits = NB - offsbits;
			emu::detail::memory_unroll(std::make_index_sequence<K>(), [&] ()
			{
				naddress += S;
				native_t const m = memory_shr<native_t>(mask, offsbits);
				if (m)
					result |= memory_shl<target_t>(rop(naddress, m), offsbits);
				offsbits += NB;
			});
			if constexpr (!Aligned)
			{
				if (offsbits < TB)
				{
					native_t const m = memory_shr<native_t>(mask, offsbits);
					if (m)
						result |= memory_shl<target_t>(rop(naddress + S, m), offsbits);
				}
			}
		}
		else
		{
			u32 offsbits = TB - (NB - 8 * offbytes);
			native_t const m0 = memory_shr<native_t>(mask, offsbits);
			if (m0)
				result = memory_shl<target_t>(rop(naddress, m0), offsbits);
			emu::detail::memory_unroll(std::make_index_sequence<K>(), [&] ()
			{
				offsbits -= NB;
				naddress += S;
				native_t const m = memory_shr<native_t>(mask, offsbits);
				if (m)
					result |= memory_shl<target_t>(rop(naddress, m), offsbits);
			});
			if constexpr (!Aligned)
			{
				if (offsbits)
				{
					offsbits = NB - offsbits;
					native_t const m = memory_shl<native_t>(mask, offsbits);
					if (m)
						result |= memory_shr<target_t>(rop(naddress + S, m), offsbits);
				}
			}
		}
		return result;
	}
	else
	{
		// aligned in-unit accesses have returned above
		return 0;
	}
}

// Writes a value 1 << TargetWidth bytes wide at address through wop, called as
// wop(native address, native data, native mask), over the same native units,
// with the same masks and the same skipping as memory_read_generic.
template <int Width, int AddrShift, endianness_t Endian, int TargetWidth, bool Aligned, typename T>
constexpr void memory_write_generic(T &&wop, offs_t address, emu::detail::handler_entry_size_t<TargetWidth> data, emu::detail::handler_entry_size_t<TargetWidth> mask)
{
	using shape = emu::detail::memory_access_shape<Width, AddrShift, Endian, TargetWidth>;
	using native_t = typename shape::native_t;
	using emu::detail::memory_shl;
	using emu::detail::memory_shr;
	constexpr u32 NB = shape::native_bits;
	constexpr u32 TB = shape::target_bits;
	constexpr offs_t S = shape::native_step;

	offs_t const aaddress = address & ~shape::native_mask;

	if constexpr (TargetWidth == Width)
	{
		if (Aligned || !shape::byte_offset(address))
		{
			wop(aaddress, data, mask);
			return;
		}
	}
	else if constexpr (TargetWidth < Width)
	{
		if constexpr (Aligned)
		{
			constexpr u32 lanes = shape::native_bytes - shape::target_bytes;
			u32 offsbits = 8 * (shape::byte_address(address) & lanes);
			if constexpr (shape::big_endian)
				offsbits = NB - TB - offsbits;
			wop(aaddress, memory_shl<native_t>(data, offsbits), memory_shl<native_t>(mask, offsbits));
			return;
		}
		else
		{
			u32 offsbits = 8 * shape::byte_offset(address);
			if (offsbits + TB <= NB)
			{
				if constexpr (shape::big_endian)
					offsbits = NB - TB - offsbits;
				wop(aaddress, memory_shl<native_t>(data, offsbits), memory_shl<native_t>(mask, offsbits));
				return;
			}
		}
	}

	if constexpr (TargetWidth <= Width && !Aligned)
	{
		u32 const offsbits = 8 * shape::byte_offset(address);
		u32 const upbits = NB - offsbits;
		if constexpr (!shape::big_endian)
		{
			native_t const m0 = memory_shl<native_t>(mask, offsbits);
			if (m0)
				wop(aaddress, memory_shl<native_t>(data, offsbits), m0);
			native_t const m1 = memory_shr<native_t>(mask, upbits);
			if (m1)
				wop(aaddress + S, memory_shr<native_t>(data, upbits), m1);
		}
		else
		{
			constexpr u32 J = NB - TB;
			native_t const ljdata = memory_shl<native_t>(data, J);
			native_t const ljmask = memory_shl<native_t>(mask, J);
			native_t const m0 = memory_shr<native_t>(ljmask, offsbits);
			if (m0)
				wop(aaddress, memory_shr<native_t>(ljdata, offsbits), m0);
			native_t const m1 = memory_shl<native_t>(ljmask, upbits);
			if (m1)
				wop(aaddress + S, memory_shl<native_t>(ljdata, upbits), m1);
		}
	}
	else if constexpr (TargetWidth > Width)
	{
		constexpr std::size_t K = (1U << (TargetWidth - Width)) - 1;
		u32 const offbytes = shape::byte_offset(address);
		offs_t naddress = aaddress;
		if constexpr (!shape::big_endian)
		{
			u32 offsbits = 8 * offbytes;
			native_t const m0 = memory_shl<native_t>(mask, offsbits);
			if (m0)
				wop(naddress, memory_shl<native_t>(data, offsbits), m0);
			offsbits = NB - offsbits;
			emu::detail::memory_unroll(std::make_index_sequence<K>(), [&] ()
			{
				naddress += S;
				native_t const m = memory_shr<native_t>(mask, offsbits);
				if (m)
					wop(naddress, memory_shr<native_t>(data, offsbits), m);
				offsbits += NB;
			});
			if constexpr (!Aligned)
			{
				if (offsbits < TB)
				{
					native_t const m = memory_shr<native_t>(mask, offsbits);
					if (m)
						wop(naddress + S, memory_shr<native_t>(data, offsbits), m);
				}
			}
		}
		else
		{
			u32 offsbits = TB - (NB - 8 * offbytes);
			native_t const m0 = memory_shr<native_t>(mask, offsbits);
			if (m0)
				wop(naddress, memory_shr<native_t>(data, offsbits), m0);
			emu::detail::memory_unroll(std::make_index_sequence<K>(), [&] ()
			{
				offsbits -= NB;
				naddress += S;
				native_t const m = memory_shr<native_t>(mask, offsbits);
				if (m)
					wop(naddress, memory_shr<native_t>(data, offsbits), m);
			});
			if constexpr (!Aligned)
			{
				if (offsbits)
				{
					offsbits = NB - offsbits;
					native_t const m = memory_shl<native_t>(mask, offsbits);
					if (m)
						wop(naddress + S, memory_shl<native_t>(data, offsbits), m);
				}
			}
		}
	}
}

#endif // VEXO_EMU_EMUMEM_RW_H
