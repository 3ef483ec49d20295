// Save-state registration.
#include "save.h"

#include "emucore.h"
#include "gamedrv.h"
#include "machine.h"
#include "rewind.h"

#include "osdcore.h"
#include "strformat.h"

#include <algorithm>
#include <utility>

// Collects named blocks of memory and the callbacks run around a save or load, then closes the
// collection into a fixed order. save_memory() stores pointers, not data, so a registered block
// must stay where it is while its entry is used. allow_registration(false) sorts the entries by
// name and rejects duplicates; an index passed to indexed_item() is settled only after that. Once
// closed, the manager accepts no further entry or callback.
save_manager::state_entry::state_entry(void *data, std::string &&name, device_t *device, const char *module, const char *tag, int index,
		u8 typesize, u32 typecount, u32 blockcount, u32 stride)
	: m_data(data)
	, m_name(std::move(name))
	, m_device(device)
	, m_module(module)
	, m_tag(tag ? tag : "")
	, m_index(index)
	, m_typesize(typesize)
	, m_typecount(typecount)
	, m_blockcount(blockcount)
	, m_stride(stride)
{
}

// Reverses the bytes of each element in place and leaves the gaps between blocks alone. With
// 4-byte elements, 3 per block, 2 blocks and a stride of 8, it changes bytes 0-11 and 32-43.
void save_manager::state_entry::flip_data()
{
	if ((m_typesize != 2) && (m_typesize != 4) && (m_typesize != 8))
		return;
	u8 *block = static_cast<u8 *>(m_data);
	for (u32 b = 0; b < m_blockcount; ++b, block += std::size_t(m_typesize) * m_stride)
	{
		u8 *value = block;
		for (u32 v = 0; v < m_typecount; ++v, value += m_typesize)
			std::reverse(value, value + m_typesize);
	}
}


save_manager::save_manager(running_machine &machine)
	: m_machine(machine)
	, m_rewind(std::make_unique<rewinder>(*this))
{
}

// Defined here, where rewinder is a complete type, as its unique_ptr needs for deletion.
save_manager::~save_manager() = default;

void save_manager::save_memory(device_t *device, const char *module, const char *tag, u32 index, const char *name,
		void *val, u32 valsize, u32 valcount, u32 blockcount, u32 stride)
{
	VEXO_ASSERT(module && name, "a save state entry has a module and a name");
	if (!m_reg_allowed)
	{
		char const *const format = "Attempt to register save state entry after state registration is closed!\nModule %s tag %s name %s\n";
		if (m_machine.allow_logging())
			m_machine.strlog(util::string_format(format, module, tag ? tag : "", name).c_str());
		if (m_machine.system().flags & machine_flags::SUPPORTS_SAVE)
			throw emu_fatalerror(format, module, tag ? tag : "", name);
		// For a system without the SUPPORTS_SAVE flag a late entry is only counted and dropped.
		++m_illegal_regs;
		return;
	}

	// The index is in upper-case hexadecimal: module "timer", tag "main", index 26 and name "x"
	// give "timer/main/1A/x", and a null tag gives "timer/1A/x".
	std::string fullname = tag
			? util::string_format("%s/%s/%X/%s", module, tag, index, name)
			: util::string_format("%s/%X/%s", module, index, name);
	m_entry_list.push_back(std::make_unique<state_entry>(val, std::move(fullname), device, module, tag, int(index),
			u8(valsize), valcount, blockcount, stride));
}

void save_manager::register_presave(save_prepost_delegate func)
{
	register_callback(m_presave_list, std::move(func));
}

void save_manager::register_postload(save_prepost_delegate func)
{
	register_callback(m_postload_list, std::move(func));
}

// Each list is checked on its own, so one function may be both a presave and a postload callback.
void save_manager::register_callback(std::vector<std::unique_ptr<state_callback> > &list, save_prepost_delegate &&func)
{
	if (!m_reg_allowed)
		throw emu_fatalerror("Attempt to register callback function after state registration is closed!\n");

	// the names only label messages: the same target under another name is the same hook
	for (const std::unique_ptr<state_callback> &callback : list)
	{
		if (callback->m_func == func)
			throw emu_fatalerror("Duplicate save state function (%s/%s)\n", callback->m_func.name(), func.name());
	}
	list.push_back(std::make_unique<state_callback>(std::move(func)));
}

void save_manager::allow_registration(bool allowed)
{
	// Set before the checks, so registration stays closed even when duplicates make this throw.
	m_reg_allowed = allowed;
	if (allowed)
		return;

	// byte-wise, so that the layout does not depend on the host's collation
	std::sort(m_entry_list.begin(), m_entry_list.end(),
			[] (const std::unique_ptr<state_entry> &a, const std::unique_ptr<state_entry> &b) { return a->m_name < b->m_name; });

	int dupes = 0;
	// Sorting has put equal names side by side. Three entries of one name count as two duplicates,
	// and each is printed before the error is thrown.
	for (std::size_t i = 1; i < m_entry_list.size(); ++i)
	{
		if (m_entry_list[i - 1]->m_name == m_entry_list[i]->m_name)
		{
			osd_printf_error("Duplicate save state registration entry (%s)\n", m_entry_list[i]->m_name);
			++dupes;
		}
	}
	if (dupes)
		throw emu_fatalerror("%d duplicate save state entries found.\n", dupes);

	if (m_rewind->enabled())
		m_rewind->clamp_capacity();
}

const char *save_manager::indexed_item(int item, void *&base, u32 &valsize, u32 &valcount, u32 &blockcount, u32 &stride) const
{
	// Past the end the result is null and the output arguments keep their values, so a caller can
	// count up from 0 until it gets null.
	if ((item < 0) || (std::size_t(item) >= m_entry_list.size()))
		return nullptr;
	const state_entry &entry = *m_entry_list[std::size_t(item)];
	base = entry.m_data;
	valsize = entry.m_typesize;
	valcount = entry.m_typecount;
	blockcount = entry.m_blockcount;
	stride = entry.m_stride;
	return entry.m_name.c_str();
}

void save_manager::dispatch_presave()
{
	for (const std::unique_ptr<state_callback> &callback : m_presave_list)
		callback->m_func();
}

void save_manager::dispatch_postload()
{
	for (const std::unique_ptr<state_callback> &callback : m_postload_list)
		callback->m_func();
}
