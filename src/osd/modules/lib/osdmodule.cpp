/*
 * Keeps the modules in a fixed array filled from the front, so a search can stop at the first null
 * entry. Registration creates a module, probes it and stores it only if the probe succeeds, which
 * makes registration order the order in which an empty name is resolved. Selection appends a
 * registered module to a second array that owns nothing. init walks that selection forwards and
 * exit walks it backwards, while the destructor only deletes, so exit has to run before
 * destruction for the modules to be shut down.
 */
#include "osdmodule.h"

#include "emucore.h"
#include "osdcore.h"

#include <cstring>
#include <memory>


namespace {

bool module_matches(const osd_module &module, const char *type, const char *name)
{
	if (std::strcmp(module.type(), type) != 0)
		return false;
	return !*name || !std::strcmp(module.name(), name);
}

} // anonymous namespace


osd_module_manager::osd_module_manager() noexcept
{
	m_modules.fill(nullptr);
	m_selected.fill(nullptr);
}

osd_module_manager::~osd_module_manager()
{
	for (osd_module *&module : m_modules)
	{
		delete module;
		module = nullptr;
	}
}

void osd_module_manager::register_module(osd_module_creator creator)
{
	int slot = 0;
	while (slot < MAX_MODULES && m_modules[slot])
		++slot;
	if (slot == MAX_MODULES)
		throw emu_fatalerror("osd_module_manager::register_module: Module registration beyond MAX_MODULES!");

	// The unique_ptr owns the module until release below, so a failed probe or an exception
	// deletes it.
	std::unique_ptr<osd_module> module(creator ? creator() : nullptr);
	if (!module)
		return;

	if (!module->probe())
	{
		osd_printf_verbose("===> not supported %s %s\n", module->name(), module->type());
		return;
	}
	osd_printf_verbose("===> registered module %s %s\n", module->name(), module->type());
	m_modules[slot] = module.release();
}

bool osd_module_manager::type_has_name(const char *type, const char *name) const
{
	return get_module_index(type, name) >= 0;
}

osd_module *osd_module_manager::get_module_generic(const char *type, const char *name)
{
	const int index = get_module_index(type, name);
	return (index >= 0) ? m_modules[index] : nullptr;
}

int osd_module_manager::get_module_index(const char *type, const char *name) const
{
	for (int index = 0; index < MAX_MODULES && m_modules[index]; ++index)
	{
		if (module_matches(*m_modules[index], type, name))
			return index;
	}
	return -1;
}

void osd_module_manager::get_module_names(const char *type, int max, int *num, const char **names) const
{
	int count = 0;
	// Stops after max names, so num receives the number written and not a larger total.
	for (int index = 0; index < MAX_MODULES && m_modules[index] && count < max; ++index)
	{
		if (!std::strcmp(m_modules[index]->type(), type))
			names[count++] = m_modules[index]->name();
	}
	*num = count;
}

osd_module *osd_module_manager::select_module(const char *type, const char *name)
{
	osd_module *const module = get_module_generic(type, name);
	if (!module)
		return nullptr;

	int slot = 0;
	while (slot < MAX_MODULES && m_selected[slot])
		++slot;
	if (slot == MAX_MODULES)
		throw emu_fatalerror("osd_module_manager::select_module: Module selection beyond MAX_MODULES!");
	m_selected[slot] = module;
	return module;
}

void osd_module_manager::init(const osd_options &options)
{
	for (int index = 0; index < MAX_MODULES && m_selected[index]; ++index)
		m_selected[index]->init(options);
}

void osd_module_manager::exit()
{
	int count = 0;
	while (count < MAX_MODULES && m_selected[count])
		++count;
	// Last started, first stopped. Clearing each slot makes a repeated exit do nothing.
	while (count > 0)
	{
		--count;
		m_selected[count]->exit();
		m_selected[count] = nullptr;
	}
}
