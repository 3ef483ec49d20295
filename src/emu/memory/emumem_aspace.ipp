// The address space of one bus shape: its two decoding trees, the accessors
// that split every access into native ones, and the installers that put
// handlers into the trees. Included by the emumem_aspace*.cpp files, each of
// which instantiates a few shapes, so that they compile in parallel.
#ifndef VEXO_EMU_EMUMEM_ASPACE_IPP
#define VEXO_EMU_EMUMEM_ASPACE_IPP

#include "emumem.h"
#include "emumem_hedp.h"
#include "emumem_hedr.h"
#include "emumem_hedw.h"
#include "emumem_hem.h"
#include "emumem_hep.h"
#include "emumem_het.h"
#include "emumem_heu.h"
#include "emumem_heun.h"
#include "emumem_mud.h"

#include "addrmap.h"
#include "device/device.h"
#include "emucore.h"
#include "machine/machine.h"

#include "osdcore.h"

#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace emu::detail {

// the factory memory_manager::allocate calls, one instantiation per shape
template <int Width, int AddrShift, endianness_t Endian>
std::unique_ptr<address_space> make_address_space(memory_manager &manager, device_memory_interface &memory, int spacenum, int address_width);

// the value width in bits of a handler delegate
template <typename Delegate> struct memory_delegate_bits;
template <typename... Params> struct memory_delegate_bits<emu::device_delegate<u8 (Params...)> > { static constexpr int value = 8; };
template <typename... Params> struct memory_delegate_bits<emu::device_delegate<u16 (Params...)> > { static constexpr int value = 16; };
template <typename... Params> struct memory_delegate_bits<emu::device_delegate<u32 (Params...)> > { static constexpr int value = 32; };
template <typename... Params> struct memory_delegate_bits<emu::device_delegate<u64 (Params...)> > { static constexpr int value = 64; };
// a write delegate: its last parameter, the data or the mask, has the width
template <typename... Params> struct memory_delegate_bits<emu::device_delegate<void (Params...)> >
{
	static constexpr int value = 8 * int(sizeof(std::tuple_element_t<sizeof...(Params) - 1, std::tuple<Params...> >));
};

constexpr int memory_log2_bytes(int bits)
{
	return (bits == 8) ? 0 : (bits == 16) ? 1 : (bits == 32) ? 2 : 3;
}

// the installation range as the caller gave it, for messages
struct memory_install_range
{
	offs_t addrstart;
	offs_t addrend;
	offs_t addrmask;
	offs_t addrmirror;
	offs_t addrselect;
	u64 unitmask;
	int cswidth;
};

// the same after the range check
struct memory_install_normalised
{
	offs_t start;
	offs_t end;
	offs_t mask;
	offs_t mirror;
	u64 unitmask;
	int cswidth;
};

// Binds the installer's copy of a delegate to its device; a delegate of the
// wrong class for the device is reported with the range before it goes on.
template <typename Delegate>
void memory_resolve_delegate(Delegate &delegate, const char *direction, const memory_install_range &r)
{
	try
	{
		delegate.resolve();
	}
	catch (binding_type_exception &)
	{
		osd_printf_error("Binding error while installing %s handler %s for range 0x%X-0x%X mask 0x%X mirror 0x%X select 0x%X umask 0x%X\n",
				direction, delegate.name() ? delegate.name() : "", r.addrstart, r.addrend, r.addrmask, r.addrmirror, r.addrselect, r.unitmask);
		throw;
	}
}

} // namespace emu::detail


namespace {

using emu::detail::memory_install_normalised;
using emu::detail::memory_install_range;

template <int Width, int AddrShift, endianness_t Endian>
class address_space_specific : public address_space
{
	using uX = emu::detail::handler_entry_size_t<Width>;
	using shape = emu::detail::memory_access_shape<Width, AddrShift, Endian, Width>;
	using this_type = address_space_specific<Width, AddrShift, Endian>;
	using read_root = handler_entry_read<Width, AddrShift, Endian>;
	using write_root = handler_entry_write<Width, AddrShift, Endian>;

	static constexpr offs_t NATIVE_MASK = shape::native_mask;
	static constexpr int NATIVE_BITS = 8 << Width;

public:
	address_space_specific(memory_manager &manager, device_memory_interface &memory, int spacenum, int address_width)
		: address_space(manager, memory, spacenum)
		, m_alive(std::make_shared<int>(0))
	{
		if ((address_width < 1) || (address_width > 32))
			fatalerror("Unhandled address bus width %d\n", address_width);

		m_unmap_r = new handler_entry_read_unmapped<Width, AddrShift, Endian>(this);
		m_unmap_w = new handler_entry_write_unmapped<Width, AddrShift, Endian>(this);
		m_nop_r = new handler_entry_read_nop<Width, AddrShift, Endian>(this);
		m_nop_w = new handler_entry_write_nop<Width, AddrShift, Endian>(this);

		// An address bus narrower than one bus word still decodes a whole word:
		// the root's range covers it, or its map would never reach its end.
		handler_entry::range const r{ 0, offs_t(0xffffffffU >> (32 - address_width)) | NATIVE_MASK };
		make_roots(address_width, r, std::make_integer_sequence<int, 32>());
	}

	~address_space_specific() override
	{
		// the trees first, then what waits for its bank; the base drops the defaults
		m_root_read->unref();
		m_root_write->unref();
		for (handler_entry *handler : m_delayed_unrefs)
			handler->unref();
		m_delayed_unrefs.clear();
	}

	read_root *root_read() const { return m_root_read; }
	write_root *root_write() const { return m_root_write; }

	// inspection
	void validate_reference_counts() const override
	{
		handler_entry::reflist refs;
		refs.add(m_root_read);
		refs.add(m_root_write);
		refs.add(m_unmap_r);
		refs.add(m_unmap_w);
		refs.add(m_nop_r);
		refs.add(m_nop_w);
		for (handler_entry *handler : m_delayed_unrefs)
			refs.add(handler);
		refs.propagate();
		refs.check();
	}

	void remove_passthrough(std::unordered_set<handler_entry *> &handlers) override
	{
		invalidate_caches(read_or_write::READWRITE);
		m_root_read->detach(handlers);
		m_root_write->detach(handlers);
	}

	std::string get_handler_string(read_or_write readorwrite, offs_t address) const override
	{
		offs_t start, end;
		if (readorwrite == read_or_write::READ)
		{
			read_root *handler;
			m_root_read->lookup(address, start, end, handler);
			return handler->name();
		}
		write_root *handler;
		m_root_write->lookup(address, start, end, handler);
		return handler->name();
	}

	void dump_maps(std::vector<memory_entry> &read_map, std::vector<memory_entry> &write_map) const override
	{
		read_map.clear();
		write_map.clear();
		m_root_read->dump_map(read_map);
		m_root_write->dump_map(write_map);
	}

	// The table a core calls without a virtual call on the space. The static
	// qword writes split unaligned while the qword reads split aligned, so a
	// qword written and read back through it at an address that is not
	// bus-aligned comes back without its top part.
	void accessors(data_accessors &accessors) const override
	{
		accessors.read_byte = &read_byte_static;
		accessors.read_word = &read_word_static;
		accessors.read_word_masked = &read_word_masked_static;
		accessors.read_dword = &read_dword_static;
		accessors.read_dword_masked = &read_dword_masked_static;
		accessors.read_qword = &read_qword_static;
		accessors.read_qword_masked = &read_qword_masked_static;
		accessors.write_byte = &write_byte_static;
		accessors.write_word = &write_word_static;
		accessors.write_word_masked = &write_word_masked_static;
		accessors.write_dword = &write_dword_static;
		accessors.write_dword_masked = &write_dword_masked_static;
		accessors.write_qword = &write_qword_static;
		accessors.write_qword_masked = &write_qword_masked_static;
	}

	void *get_read_ptr(offs_t address) const override { return m_root_read->get_ptr(address); }
	const void *read_memory_window(offs_t address, offs_t &start, offs_t &end) const override
	{
		read_root *handler;
		m_root_read->lookup(address & this->addrmask(), start, end, handler);
		return emu::detail::memory_window_words(handler, start, end);
	}
	void *get_write_ptr(offs_t address) const override { return m_root_write->get_ptr(address); }

	// accesses
	u8 read_byte(offs_t address) override { return read<0, true>(address, 0xff); }
	u16 read_word(offs_t address) override { return read<1, true>(address, 0xffff); }
	u16 read_word(offs_t address, u16 mask) override { return read<1, true>(address, mask); }
	u16 read_word_unaligned(offs_t address) override { return read<1, false>(address, 0xffff); }
	u16 read_word_unaligned(offs_t address, u16 mask) override { return read<1, false>(address, mask); }
	u32 read_dword(offs_t address) override { return read<2, true>(address, 0xffffffff); }
	u32 read_dword(offs_t address, u32 mask) override { return read<2, true>(address, mask); }
	u32 read_dword_unaligned(offs_t address) override { return read<2, false>(address, 0xffffffff); }
	u32 read_dword_unaligned(offs_t address, u32 mask) override { return read<2, false>(address, mask); }
	u64 read_qword(offs_t address) override { return read<3, true>(address, ~u64(0)); }
	u64 read_qword(offs_t address, u64 mask) override { return read<3, true>(address, mask); }
	u64 read_qword_unaligned(offs_t address) override { return read<3, false>(address, ~u64(0)); }
	u64 read_qword_unaligned(offs_t address, u64 mask) override { return read<3, false>(address, mask); }

	void write_byte(offs_t address, u8 data) override { write<0, true>(address, data, 0xff); }
	void write_word(offs_t address, u16 data) override { write<1, true>(address, data, 0xffff); }
	void write_word(offs_t address, u16 data, u16 mask) override { write<1, true>(address, data, mask); }
	void write_word_unaligned(offs_t address, u16 data) override { write<1, false>(address, data, 0xffff); }
	void write_word_unaligned(offs_t address, u16 data, u16 mask) override { write<1, false>(address, data, mask); }
	void write_dword(offs_t address, u32 data) override { write<2, true>(address, data, 0xffffffff); }
	void write_dword(offs_t address, u32 data, u32 mask) override { write<2, true>(address, data, mask); }
	void write_dword_unaligned(offs_t address, u32 data) override { write<2, false>(address, data, 0xffffffff); }
	void write_dword_unaligned(offs_t address, u32 data, u32 mask) override { write<2, false>(address, data, mask); }
	void write_qword(offs_t address, u64 data) override { write<3, true>(address, data, ~u64(0)); }
	void write_qword(offs_t address, u64 data, u64 mask) override { write<3, true>(address, data, mask); }
	void write_qword_unaligned(offs_t address, u64 data) override { write<3, false>(address, data, ~u64(0)); }
	void write_qword_unaligned(offs_t address, u64 data, u64 mask) override { write<3, false>(address, data, mask); }

	static u8 read_byte_static(address_space &space, offs_t address) { return self(space).template read<0, true>(address, 0xff); }
	static u16 read_word_static(address_space &space, offs_t address) { return self(space).template read<1, true>(address, 0xffff); }
	static u16 read_word_masked_static(address_space &space, offs_t address, u16 mask) { return self(space).template read<1, true>(address, mask); }
	static u32 read_dword_static(address_space &space, offs_t address) { return self(space).template read<2, true>(address, 0xffffffff); }
	static u32 read_dword_masked_static(address_space &space, offs_t address, u32 mask) { return self(space).template read<2, true>(address, mask); }
	static u64 read_qword_static(address_space &space, offs_t address) { return self(space).template read<3, true>(address, ~u64(0)); }
	static u64 read_qword_masked_static(address_space &space, offs_t address, u64 mask) { return self(space).template read<3, true>(address, mask); }
	static void write_byte_static(address_space &space, offs_t address, u8 data) { self(space).template write<0, true>(address, data, 0xff); }
	static void write_word_static(address_space &space, offs_t address, u16 data) { self(space).template write<1, true>(address, data, 0xffff); }
	static void write_word_masked_static(address_space &space, offs_t address, u16 data, u16 mask) { self(space).template write<1, true>(address, data, mask); }
	static void write_dword_static(address_space &space, offs_t address, u32 data) { self(space).template write<2, true>(address, data, 0xffffffff); }
	static void write_dword_masked_static(address_space &space, offs_t address, u32 data, u32 mask) { self(space).template write<2, true>(address, data, mask); }
	static void write_qword_static(address_space &space, offs_t address, u64 data) { self(space).template write<3, false>(address, data, ~u64(0)); }
	static void write_qword_masked_static(address_space &space, offs_t address, u64 data, u64 mask) { self(space).template write<3, false>(address, data, mask); }

	// installers of the default handlers, memory, banks and ports
	void unmap_generic(offs_t addrstart, offs_t addrend, offs_t addrmirror, read_or_write readorwrite, bool quiet) override
	{
		offs_t nstart, nend, nmask, nmirror;
		check_optimize_mirror("unmap_generic", addrstart, addrend, addrmirror, nstart, nend, nmask, nmirror);
		if (has_direction(readorwrite, read_or_write::READ))
		{
			read_root *const handler = quiet ? get_nop_r<Width, AddrShift, Endian>() : get_unmap_r<Width, AddrShift, Endian>();
			handler->ref();
			m_root_read->populate(nstart, nend, nmirror, handler);
		}
		if (has_direction(readorwrite, read_or_write::WRITE))
		{
			write_root *const handler = quiet ? get_nop_w<Width, AddrShift, Endian>() : get_unmap_w<Width, AddrShift, Endian>();
			handler->ref();
			m_root_write->populate(nstart, nend, nmirror, handler);
		}
		invalidate_caches(readorwrite);
	}

	void install_ram_generic(offs_t addrstart, offs_t addrend, offs_t addrmirror, read_or_write readorwrite, void *baseptr) override
	{
		offs_t nstart, nend, nmask, nmirror;
		check_optimize_mirror("install_ram_generic", addrstart, addrend, addrmirror, nstart, nend, nmask, nmirror);
		if (has_direction(readorwrite, read_or_write::READ))
		{
			memory_bank &bank = ram_bank(addrstart, addrend, addrmirror, read_or_write::READ, baseptr);
			auto *const handler = new handler_entry_read_memory<Width, AddrShift, Endian>(this);
			give_memory(bank, handler);
			handler->set_address_info(nstart & ~NATIVE_MASK, nmask);
			m_root_read->populate(nstart, nend, nmirror, handler);
		}
		if (has_direction(readorwrite, read_or_write::WRITE))
		{
			memory_bank &bank = ram_bank(addrstart, addrend, addrmirror, read_or_write::WRITE, baseptr);
			auto *const handler = new handler_entry_write_memory<Width, AddrShift, Endian>(this);
			give_memory(bank, handler);
			handler->set_address_info(nstart & ~NATIVE_MASK, nmask);
			m_root_write->populate(nstart, nend, nmirror, handler);
		}
		invalidate_caches(readorwrite);
	}

	void install_bank_generic(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string rtag, std::string wtag) override
	{
		offs_t nstart, nend, nmask, nmirror;
		check_optimize_mirror("install_bank_generic", addrstart, addrend, addrmirror, nstart, nend, nmask, nmirror);
		memory_bank *rbank = nullptr;
		memory_bank *wbank = nullptr;
		if (!rtag.empty())
			rbank = &bank_find_or_allocate(device().siblingtag(rtag).c_str(), addrstart, addrend, addrmirror, read_or_write::READ);
		if (!wtag.empty())
			wbank = &bank_find_or_allocate(device().siblingtag(wtag).c_str(), addrstart, addrend, addrmirror, read_or_write::WRITE);
		install_banks(nstart, nend, nmask, nmirror, rbank, wbank);
	}

	void install_bank_generic(offs_t addrstart, offs_t addrend, offs_t addrmirror, memory_bank *rbank, memory_bank *wbank) override
	{
		offs_t nstart, nend, nmask, nmirror;
		check_optimize_mirror("install_bank_generic", addrstart, addrend, addrmirror, nstart, nend, nmask, nmirror);
		install_banks(nstart, nend, nmask, nmirror, rbank, wbank);
	}

	void install_readwrite_port(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string rtag, std::string wtag) override
	{
		offs_t nstart, nend, nmask, nmirror;
		check_optimize_mirror("install_readwrite_port", addrstart, addrend, addrmirror, nstart, nend, nmask, nmirror);

		// both ports are found before either side changes
		ioport_port *const rport = rtag.empty() ? nullptr : find_port(rtag, "read");
		ioport_port *const wport = wtag.empty() ? nullptr : find_port(wtag, "write");
		if (rport)
			m_root_read->populate(nstart, nend, nmirror, new handler_entry_read_ioport<Width, AddrShift, Endian>(this, rport));
		if (wport)
			m_root_write->populate(nstart, nend, nmirror, new handler_entry_write_ioport<Width, AddrShift, Endian>(this, wport));
		invalidate_sides(rport != nullptr, wport != nullptr);
	}

	void install_device_delegate(offs_t addrstart, offs_t addrend, device_t &target, address_map_constructor &map, u64 unitmask, int cswidth) override
	{
		check_address("install_device_delegate", addrstart, addrend);
		address_map submap(*this, addrstart, addrend, unitmask, cswidth, device(), map);
		submap.import_submaps(machine(), target, data_width(), endianness(), addr_shift());
		populate_from_map(&submap);
	}

	// Taps: only the bus's own width is served here; the base refuses the others.
	memory_passthrough_handler *install_read_tap(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string name, memory_tap_function<u8> tap, memory_passthrough_handler *mph) override { return read_tap(addrstart, addrend, addrmirror, std::move(name), std::move(tap), mph); }
	memory_passthrough_handler *install_read_tap(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string name, memory_tap_function<u16> tap, memory_passthrough_handler *mph) override { return read_tap(addrstart, addrend, addrmirror, std::move(name), std::move(tap), mph); }
	memory_passthrough_handler *install_read_tap(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string name, memory_tap_function<u32> tap, memory_passthrough_handler *mph) override { return read_tap(addrstart, addrend, addrmirror, std::move(name), std::move(tap), mph); }
	memory_passthrough_handler *install_read_tap(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string name, memory_tap_function<u64> tap, memory_passthrough_handler *mph) override { return read_tap(addrstart, addrend, addrmirror, std::move(name), std::move(tap), mph); }
	memory_passthrough_handler *install_write_tap(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string name, memory_tap_function<u8> tap, memory_passthrough_handler *mph) override { return write_tap(addrstart, addrend, addrmirror, std::move(name), std::move(tap), mph); }
	memory_passthrough_handler *install_write_tap(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string name, memory_tap_function<u16> tap, memory_passthrough_handler *mph) override { return write_tap(addrstart, addrend, addrmirror, std::move(name), std::move(tap), mph); }
	memory_passthrough_handler *install_write_tap(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string name, memory_tap_function<u32> tap, memory_passthrough_handler *mph) override { return write_tap(addrstart, addrend, addrmirror, std::move(name), std::move(tap), mph); }
	memory_passthrough_handler *install_write_tap(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string name, memory_tap_function<u64> tap, memory_passthrough_handler *mph) override { return write_tap(addrstart, addrend, addrmirror, std::move(name), std::move(tap), mph); }
	memory_passthrough_handler *install_readwrite_tap(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string name, memory_tap_function<u8> tapr, memory_tap_function<u8> tapw, memory_passthrough_handler *mph) override { return readwrite_tap(addrstart, addrend, addrmirror, std::move(name), std::move(tapr), std::move(tapw), mph); }
	memory_passthrough_handler *install_readwrite_tap(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string name, memory_tap_function<u16> tapr, memory_tap_function<u16> tapw, memory_passthrough_handler *mph) override { return readwrite_tap(addrstart, addrend, addrmirror, std::move(name), std::move(tapr), std::move(tapw), mph); }
	memory_passthrough_handler *install_readwrite_tap(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string name, memory_tap_function<u32> tapr, memory_tap_function<u32> tapw, memory_passthrough_handler *mph) override { return readwrite_tap(addrstart, addrend, addrmirror, std::move(name), std::move(tapr), std::move(tapw), mph); }
	memory_passthrough_handler *install_readwrite_tap(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string name, memory_tap_function<u64> tapr, memory_tap_function<u64> tapw, memory_passthrough_handler *mph) override { return readwrite_tap(addrstart, addrend, addrmirror, std::move(name), std::move(tapr), std::move(tapw), mph); }

	// The delegate installers: each forwards its own copy of the delegate.
#define VEXO_HANDLER_INSTALLERS(Bits, Shape) \
	void install_read_handler(offs_t addrstart, offs_t addrend, offs_t addrmask, offs_t addrmirror, offs_t addrselect, \
			read##Bits##_##Shape##_delegate rhandler, u64 unitmask, int cswidth) override \
	{ \
		install_read(memory_install_range{ addrstart, addrend, addrmask, addrmirror, addrselect, unitmask, cswidth }, rhandler); \
	} \
	void install_write_handler(offs_t addrstart, offs_t addrend, offs_t addrmask, offs_t addrmirror, offs_t addrselect, \
			write##Bits##_##Shape##_delegate whandler, u64 unitmask, int cswidth) override \
	{ \
		install_write(memory_install_range{ addrstart, addrend, addrmask, addrmirror, addrselect, unitmask, cswidth }, whandler); \
	} \
	void install_readwrite_handler(offs_t addrstart, offs_t addrend, offs_t addrmask, offs_t addrmirror, offs_t addrselect, \
			read##Bits##_##Shape##_delegate rhandler, write##Bits##_##Shape##_delegate whandler, u64 unitmask, int cswidth) override \
	{ \
		install_readwrite(memory_install_range{ addrstart, addrend, addrmask, addrmirror, addrselect, unitmask, cswidth }, rhandler, whandler); \
	}
#define VEXO_HANDLER_INSTALLER_WIDTHS(Shape) \
	VEXO_HANDLER_INSTALLERS(8, Shape) \
	VEXO_HANDLER_INSTALLERS(16, Shape) \
	VEXO_HANDLER_INSTALLERS(32, Shape) \
	VEXO_HANDLER_INSTALLERS(64, Shape)
	VEXO_HANDLER_INSTALLER_WIDTHS(space_offset_mask)
	VEXO_HANDLER_INSTALLER_WIDTHS(space_offset)
	VEXO_HANDLER_INSTALLER_WIDTHS(offset_mask)
	VEXO_HANDLER_INSTALLER_WIDTHS(offset)
	VEXO_HANDLER_INSTALLER_WIDTHS(space)
	VEXO_HANDLER_INSTALLER_WIDTHS(plain)
#undef VEXO_HANDLER_INSTALLER_WIDTHS
#undef VEXO_HANDLER_INSTALLERS

	void *create_cache() override
	{
		return new memory_access_cache<Width, AddrShift, Endian>(*this, m_root_read, m_root_write);
	}

private:
	static this_type &self(address_space &space) { return static_cast<this_type &>(space); }

	// one access: fold the address, then one root call per native unit touched
	template <int TargetWidth, bool Aligned>
	emu::detail::handler_entry_size_t<TargetWidth> read(offs_t address, emu::detail::handler_entry_size_t<TargetWidth> mask)
	{
		read_root *const root = m_root_read;
		return memory_read_generic<Width, AddrShift, Endian, TargetWidth, Aligned>(
				[root] (offs_t offset, uX m) -> uX { return root->read(offset, m); }, address & addrmask(), mask);
	}

	template <int TargetWidth, bool Aligned>
	void write(offs_t address, emu::detail::handler_entry_size_t<TargetWidth> data, emu::detail::handler_entry_size_t<TargetWidth> mask)
	{
		write_root *const root = m_root_write;
		memory_write_generic<Width, AddrShift, Endian, TargetWidth, Aligned>(
				[root] (offs_t offset, uX d, uX m) { root->write(offset, d, m); }, address & addrmask(), data, mask);
	}

	// the roots decode max(address width, Width) bits
	template <int... I>
	void make_roots(int address_width, handler_entry::range r, std::integer_sequence<int, I...>)
	{
		(void)((address_width == I + 1 ? (make_roots_of<(I + 1 > Width) ? (I + 1) : Width>(r), true) : false) || ...);
	}

	template <int HighBits>
	void make_roots_of(handler_entry::range r)
	{
		m_root_read = new handler_entry_read_dispatch<HighBits, Width, AddrShift, Endian>(this, r, nullptr);
		m_root_write = new handler_entry_write_dispatch<HighBits, Width, AddrShift, Endian>(this, r, nullptr);
	}

	void invalidate_sides(bool read, bool write)
	{
		if (read && write)
			invalidate_caches(read_or_write::READWRITE);
		else if (read)
			invalidate_caches(read_or_write::READ);
		else if (write)
			invalidate_caches(read_or_write::WRITE);
	}

	// the bank of one side of a RAM range, with memory when it can have some
	memory_bank &ram_bank(offs_t addrstart, offs_t addrend, offs_t addrmirror, read_or_write side, void *baseptr)
	{
		memory_bank &bank = bank_find_or_allocate(nullptr, addrstart, addrend, addrmirror, side);
		if (baseptr)
			bank.set_base(baseptr);
		if (!bank.base())
		{
			if (void *const backing = find_backing_memory(addrstart, addrend))
				bank.set_base(backing);
		}
		if (!bank.base() && manager().initialized())
		{
			if (machine().phase() > machine_phase::INIT)
				fatalerror("Attempted to call install_ram_generic() after initialization time without a baseptr!\n");
			auto block = std::make_unique<memory_block>(*this, addrstart, addrend);
			bank.set_base(block->data());
			manager_blocks().push_back(std::move(block));
		}
		return bank;
	}

	// A memory leaf gets its bank's memory now, or waits for it holding one
	// more reference from the delayed-reference set.
	template <typename Handler>
	void give_memory(memory_bank &bank, Handler *handler)
	{
		if (bank.base())
		{
			handler->set_base(static_cast<uX *>(bank.base()));
			return;
		}
		handler->ref();
		m_delayed_unrefs.insert(handler);
		std::weak_ptr<int> const alive = m_alive;
		bank.add_notifier([this, handler, alive] (void *base)
		{
			// the space may be gone before its banks
			if (alive.expired())
				return;
			handler->set_base(static_cast<uX *>(base));
			m_delayed_unrefs.erase(handler);
			handler->unref();
		});
	}

	void install_banks(offs_t nstart, offs_t nend, offs_t nmask, offs_t nmirror, memory_bank *rbank, memory_bank *wbank)
	{
		if (rbank)
		{
			auto *const handler = new handler_entry_read_memory_bank<Width, AddrShift, Endian>(this, *rbank);
			handler->set_address_info(nstart & ~NATIVE_MASK, nmask);
			m_root_read->populate(nstart, nend, nmirror, handler);
		}
		if (wbank)
		{
			auto *const handler = new handler_entry_write_memory_bank<Width, AddrShift, Endian>(this, *wbank);
			handler->set_address_info(nstart & ~NATIVE_MASK, nmask);
			m_root_write->populate(nstart, nend, nmirror, handler);
		}
		invalidate_sides(rbank != nullptr, wbank != nullptr);
	}

	// a port of the owner of the space's device, or of the device when it has none
	ioport_port *find_port(const std::string &tag, const char *direction) const
	{
		device_t &base = device().owner() ? *device().owner() : device();
		ioport_port *const port = base.ioport(tag);
		if (!port)
		{
			throw emu_fatalerror("Attempted to map non-existent port '%s' for %s in space %s of device '%s'\n",
					tag, direction, name(), device().tag());
		}
		return port;
	}

	// taps
	void tap_range(const char *function, offs_t addrstart, offs_t addrend, offs_t addrmirror, offs_t &start, offs_t &end, offs_t &mirror, memory_passthrough_handler *&mph)
	{
		offs_t nstart, nend, nmask;
		check_optimize_mirror(function, addrstart, addrend, addrmirror, nstart, nend, nmask, mirror);
		start = nstart & ~NATIVE_MASK;
		end = nend | NATIVE_MASK;
		if (!mph)
			mph = new_passthrough();
	}

	void populate_read_tap(offs_t start, offs_t end, offs_t mirror, memory_passthrough_handler &mph, const std::string &name, memory_tap_function<uX> tap)
	{
		auto *const handler = new handler_entry_read_tap<Width, AddrShift, Endian>(this, mph, name, std::move(tap));
		std::vector<typename read_root::mapping> mappings;
		if (mirror)
			m_root_read->populate_passthrough_mirror(start, end, start, end, mirror, handler, mappings);
		else
			m_root_read->populate_passthrough_nomirror(start, end, start, end, handler, mappings);
		handler->unref();
	}

	void populate_write_tap(offs_t start, offs_t end, offs_t mirror, memory_passthrough_handler &mph, const std::string &name, memory_tap_function<uX> tap)
	{
		auto *const handler = new handler_entry_write_tap<Width, AddrShift, Endian>(this, mph, name, std::move(tap));
		std::vector<typename write_root::mapping> mappings;
		if (mirror)
			m_root_write->populate_passthrough_mirror(start, end, start, end, mirror, handler, mappings);
		else
			m_root_write->populate_passthrough_nomirror(start, end, start, end, handler, mappings);
		handler->unref();
	}

	template <typename T>
	memory_passthrough_handler *read_tap(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string name, memory_tap_function<T> tap, memory_passthrough_handler *mph)
	{
		if constexpr (!std::is_same_v<T, uX>)
		{
			return address_space::install_read_tap(addrstart, addrend, addrmirror, std::move(name), std::move(tap), mph);
		}
		else
		{
			offs_t start, end, mirror;
			tap_range("install_read_tap", addrstart, addrend, addrmirror, start, end, mirror, mph);
			populate_read_tap(start, end, mirror, *mph, name, std::move(tap));
			invalidate_caches(read_or_write::READ);
			return mph;
		}
	}

	template <typename T>
	memory_passthrough_handler *write_tap(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string name, memory_tap_function<T> tap, memory_passthrough_handler *mph)
	{
		if constexpr (!std::is_same_v<T, uX>)
		{
			return address_space::install_write_tap(addrstart, addrend, addrmirror, std::move(name), std::move(tap), mph);
		}
		else
		{
			offs_t start, end, mirror;
			tap_range("install_write_tap", addrstart, addrend, addrmirror, start, end, mirror, mph);
			populate_write_tap(start, end, mirror, *mph, name, std::move(tap));
			invalidate_caches(read_or_write::WRITE);
			return mph;
		}
	}

	template <typename T>
	memory_passthrough_handler *readwrite_tap(offs_t addrstart, offs_t addrend, offs_t addrmirror, std::string name, memory_tap_function<T> tapr, memory_tap_function<T> tapw, memory_passthrough_handler *mph)
	{
		if constexpr (!std::is_same_v<T, uX>)
		{
			return address_space::install_readwrite_tap(addrstart, addrend, addrmirror, std::move(name), std::move(tapr), std::move(tapw), mph);
		}
		else
		{
			offs_t start, end, mirror;
			tap_range("install_readwrite_tap", addrstart, addrend, addrmirror, start, end, mirror, mph);
			populate_read_tap(start, end, mirror, *mph, name, std::move(tapr));
			populate_write_tap(start, end, mirror, *mph, name, std::move(tapw));
			invalidate_caches(read_or_write::READWRITE);
			return mph;
		}
	}

	// delegate installation
	void refuse_null(const char *function, const memory_install_range &r, bool null) const
	{
		if (null)
		{
			fatalerror("%s: In range %x-%x mask %x mirror %x select %x, the handler is a null delegate.\n",
					function, r.addrstart, r.addrend, r.addrmask, r.addrmirror, r.addrselect);
		}
	}

	memory_install_normalised check_delegate_range(const char *function, int bits, const memory_install_range &r) const
	{
		memory_install_normalised n;
		check_optimize_all(function, bits, r.addrstart, r.addrend, r.addrmask, r.addrmirror, r.addrselect, r.unitmask, r.cswidth,
				n.start, n.end, n.mask, n.mirror, n.unitmask, n.cswidth);
		return n;
	}

	// A narrower handler serves 1, 2, 4 or 8 of its own lanes in a bus word;
	// any other count is refused before anything is made.
	template <int AccessWidth>
	void check_lanes(const char *function, const memory_install_range &r, const memory_install_normalised &n) const
	{
		int const lanes = memory_units_descriptor<Width, AddrShift, Endian>::active_lanes(uX(n.unitmask), u8(AccessWidth));
		if ((lanes != 1) && (lanes != 2) && (lanes != 4) && (lanes != 8))
		{
			fatalerror("%s: In range %x-%x mask %x mirror %x select %x, the unitmask of %s selects %d lanes of %d bits, a handler can serve 1, 2, 4 or 8.\n",
					function, r.addrstart, r.addrend, r.addrmask, r.addrmirror, r.addrselect,
					util::string_format("%016X", r.unitmask), lanes, 8 << AccessWidth);
		}
	}

	template <typename Leaf>
	void populate_read_same(const memory_install_normalised &n, Leaf *leaf)
	{
		leaf->set_address_info(n.start & ~NATIVE_MASK, n.mask);
		m_root_read->populate(n.start, n.end, n.mirror, leaf);
	}

	template <typename Leaf>
	void populate_write_same(const memory_install_normalised &n, Leaf *leaf)
	{
		leaf->set_address_info(n.start & ~NATIVE_MASK, n.mask);
		m_root_write->populate(n.start, n.end, n.mirror, leaf);
	}

	// sub-unit populations start on whole bus words with both word flags set
	void populate_read_units(const memory_install_normalised &n, const memory_units_descriptor<Width, AddrShift, Endian> &descriptor)
	{
		offs_t const start = n.start & ~NATIVE_MASK;
		offs_t const end = n.end | NATIVE_MASK;
		std::vector<typename read_root::mapping> mappings;
		if (n.mirror)
			m_root_read->populate_mismatched_mirror(start, end, start, end, n.mirror, descriptor, mappings);
		else
			m_root_read->populate_mismatched_nomirror(start, end, start, end, descriptor, 3, mappings);
	}

	void populate_write_units(const memory_install_normalised &n, const memory_units_descriptor<Width, AddrShift, Endian> &descriptor)
	{
		offs_t const start = n.start & ~NATIVE_MASK;
		offs_t const end = n.end | NATIVE_MASK;
		std::vector<typename write_root::mapping> mappings;
		if (n.mirror)
			m_root_write->populate_mismatched_mirror(start, end, start, end, n.mirror, descriptor, mappings);
		else
			m_root_write->populate_mismatched_nomirror(start, end, start, end, descriptor, 3, mappings);
	}

	template <int AccessWidth>
	memory_units_descriptor<Width, AddrShift, Endian> make_descriptor(const memory_install_normalised &n, handler_entry *leaf)
	{
		return memory_units_descriptor<Width, AddrShift, Endian>(u8(AccessWidth), u8(Endian), leaf, n.start, n.end, n.mask, uX(n.unitmask), n.cswidth);
	}

	// The leaf types of a handler AccessWidth wide: the bus's own for a
	// handler as wide as the bus, the handler's own for a narrower one.
	template <int AccessWidth>
	static constexpr int LEAF_SHIFT = (AccessWidth == Width) ? AddrShift : -AccessWidth;
	template <int AccessWidth>
	using read_leaf = handler_entry_read_address<AccessWidth, LEAF_SHIFT<AccessWidth>, Endian>;
	template <int AccessWidth>
	using write_leaf = handler_entry_write_address<AccessWidth, LEAF_SHIFT<AccessWidth>, Endian>;

	// The only code that knows a delegate's type makes its leaf; the rest
	// of an installation is shared by every delegate of the width.
	template <typename R, int AccessWidth = emu::detail::memory_log2_bytes(emu::detail::memory_delegate_bits<R>::value)>
	static read_leaf<AccessWidth> *make_read_leaf(this_type &space, void *handler)
	{
		return new handler_entry_read_delegate<AccessWidth, LEAF_SHIFT<AccessWidth>, Endian, R>(&space, *static_cast<R *>(handler));
	}

	template <typename W, int AccessWidth = emu::detail::memory_log2_bytes(emu::detail::memory_delegate_bits<W>::value)>
	static write_leaf<AccessWidth> *make_write_leaf(this_type &space, void *handler)
	{
		return new handler_entry_write_delegate<AccessWidth, LEAF_SHIFT<AccessWidth>, Endian, W>(&space, *static_cast<W *>(handler));
	}

	template <int AccessWidth>
	using read_leaf_maker = read_leaf<AccessWidth> *(*)(this_type &, void *);
	template <int AccessWidth>
	using write_leaf_maker = write_leaf<AccessWidth> *(*)(this_type &, void *);

	template <typename R>
	void install_read(const memory_install_range &r, R &rhandler)
	{
		constexpr int Bits = emu::detail::memory_delegate_bits<R>::value;
		constexpr int AccessWidth = emu::detail::memory_log2_bytes(Bits);

		emu::detail::memory_resolve_delegate(rhandler, "read", r);
		refuse_null("install_read_handler", r, rhandler.isnull());
		if constexpr (AccessWidth > Width)
			fatalerror("install_read_handler: cannot install a %d-wide handler in a %d-wide bus", Bits, NATIVE_BITS);
		else
			install_read_leaf<AccessWidth>(r, &make_read_leaf<R>, &rhandler);
	}

	template <typename W>
	void install_write(const memory_install_range &r, W &whandler)
	{
		constexpr int Bits = emu::detail::memory_delegate_bits<W>::value;
		constexpr int AccessWidth = emu::detail::memory_log2_bytes(Bits);

		emu::detail::memory_resolve_delegate(whandler, "write", r);
		refuse_null("install_write_handler", r, whandler.isnull());
		if constexpr (AccessWidth > Width)
			fatalerror("install_write_handler: cannot install a %d-wide handler in a %d-wide bus", Bits, NATIVE_BITS);
		else
			install_write_leaf<AccessWidth>(r, &make_write_leaf<W>, &whandler);
	}

	template <typename R, typename W>
	void install_readwrite(const memory_install_range &r, R &rhandler, W &whandler)
	{
		constexpr int Bits = emu::detail::memory_delegate_bits<R>::value;
		constexpr int AccessWidth = emu::detail::memory_log2_bytes(Bits);
		static_assert(Bits == emu::detail::memory_delegate_bits<W>::value, "a read/write pair has one width");

		emu::detail::memory_resolve_delegate(rhandler, "read", r);
		emu::detail::memory_resolve_delegate(whandler, "write", r);
		refuse_null("install_readwrite_handler", r, rhandler.isnull() || whandler.isnull());
		if constexpr (AccessWidth > Width)
			fatalerror("install_readwrite_handler: cannot install a %d-wide handler in a %d-wide bus", Bits, NATIVE_BITS);
		else
			install_readwrite_leaves<AccessWidth>(r, &make_read_leaf<R>, &rhandler, &make_write_leaf<W>, &whandler);
	}

	template <int AccessWidth>
	[[gnu::noinline]] void install_read_leaf(const memory_install_range &r, read_leaf_maker<AccessWidth> make, void *rhandler)
	{
		char const *const function = "install_read_handler";
		memory_install_normalised const n = check_delegate_range(function, 8 << AccessWidth, r);
		if constexpr (AccessWidth == Width)
		{
			populate_read_same(n, make(*this, rhandler));
		}
		else
		{
			check_lanes<AccessWidth>(function, r, n);
			auto *const leaf = make(*this, rhandler);
			auto const descriptor = make_descriptor<AccessWidth>(n, leaf);
			leaf->set_address_info(descriptor.get_handler_start(), descriptor.get_handler_mask());
			populate_read_units(n, descriptor);
			leaf->unref();
		}
		invalidate_caches(read_or_write::READ);
	}

	template <int AccessWidth>
	[[gnu::noinline]] void install_write_leaf(const memory_install_range &r, write_leaf_maker<AccessWidth> make, void *whandler)
	{
		char const *const function = "install_write_handler";
		memory_install_normalised const n = check_delegate_range(function, 8 << AccessWidth, r);
		if constexpr (AccessWidth == Width)
		{
			populate_write_same(n, make(*this, whandler));
		}
		else
		{
			check_lanes<AccessWidth>(function, r, n);
			auto *const leaf = make(*this, whandler);
			auto const descriptor = make_descriptor<AccessWidth>(n, leaf);
			leaf->set_address_info(descriptor.get_handler_start(), descriptor.get_handler_mask());
			populate_write_units(n, descriptor);
			leaf->unref();
		}
		invalidate_caches(read_or_write::WRITE);
	}

	template <int AccessWidth>
	[[gnu::noinline]] void install_readwrite_leaves(const memory_install_range &r, read_leaf_maker<AccessWidth> make_read, void *rhandler,
			write_leaf_maker<AccessWidth> make_write, void *whandler)
	{
		char const *const function = "install_readwrite_handler";
		memory_install_normalised const n = check_delegate_range(function, 8 << AccessWidth, r);
		if constexpr (AccessWidth == Width)
		{
			populate_read_same(n, make_read(*this, rhandler));
			populate_write_same(n, make_write(*this, whandler));
		}
		else
		{
			check_lanes<AccessWidth>(function, r, n);
			auto *const rleaf = make_read(*this, rhandler);
			auto descriptor = make_descriptor<AccessWidth>(n, rleaf);
			offs_t const base = descriptor.get_handler_start();
			offs_t const mask = descriptor.get_handler_mask();
			rleaf->set_address_info(base, mask);
			populate_read_units(n, descriptor);
			rleaf->unref();

			auto *const wleaf = make_write(*this, whandler);
			descriptor.set_subunit_handler(wleaf);
			wleaf->set_address_info(base, mask);
			populate_write_units(n, descriptor);
			wleaf->unref();
		}
		invalidate_caches(read_or_write::READWRITE);
	}

	read_root *m_root_read = nullptr;
	write_root *m_root_write = nullptr;
	// memory leaves waiting for their bank's memory, one reference each
	std::unordered_set<handler_entry *> m_delayed_unrefs;
	// lets bank notifiers outliving the space do nothing
	std::shared_ptr<int> m_alive;
};

} // anonymous namespace


template <int Width, int AddrShift, endianness_t Endian>
std::unique_ptr<address_space> emu::detail::make_address_space(memory_manager &manager, device_memory_interface &memory, int spacenum, int address_width)
{
	return std::make_unique<address_space_specific<Width, AddrShift, Endian> >(manager, memory, spacenum, address_width);
}

#define VEXO_INSTANTIATE_ADDRESS_SPACE(W, S, E) \
	template std::unique_ptr<address_space> emu::detail::make_address_space<W, S, E>(memory_manager &, device_memory_interface &, int, int);

#endif // VEXO_EMU_EMUMEM_ASPACE_IPP
