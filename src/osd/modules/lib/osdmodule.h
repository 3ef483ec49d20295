// OS modules and the registry they are registered, selected and started in.
#ifndef VEXO_OSD_MODULES_LIB_OSDMODULE_H
#define VEXO_OSD_MODULES_LIB_OSDMODULE_H

#include "osdoptions.h"

#include <array>
#include <string>


// base of every OS module (sound, input, fonts, debuggers, renderers ...)
class osd_module
{
public:
	virtual ~osd_module() = default;

	const char *name() const noexcept { return m_name.c_str(); }
	const char *type() const noexcept { return m_type.c_str(); }

	// whether the module can run on this host
	virtual bool probe() { return true; }
	virtual int init(const osd_options &options) = 0;
	virtual void exit() { }

protected:
	osd_module(const char *type, const char *name) : m_name(name), m_type(type) { }

private:
	std::string m_name;
	std::string m_type;
};

// makes a new module, which the caller then owns
using osd_module_creator = osd_module *(*)();

template <class ModuleClass>
osd_module *module_creator()
{
	return new ModuleClass;
}


class osd_module_manager
{
public:
	static constexpr int MAX_MODULES = 64;

	osd_module_manager() noexcept;
	osd_module_manager(const osd_module_manager &) = delete;
	osd_module_manager &operator=(const osd_module_manager &) = delete;
	~osd_module_manager();

	void register_module(osd_module_creator creator);

	// an empty name matches any module of the type
	bool type_has_name(const char *type, const char *name) const;
	osd_module *get_module_generic(const char *type, const char *name);
	int get_module_index(const char *type, const char *name) const;
	void get_module_names(const char *type, int max, int *num, const char **names) const;

	osd_module *select_module(const char *type, const char *name = "");

	void init(const osd_options &options);
	void exit();

private:
	// both end at the first null entry; the selection points into the registered modules
	std::array<osd_module *, MAX_MODULES> m_modules;
	std::array<osd_module *, MAX_MODULES> m_selected;
};

#endif // VEXO_OSD_MODULES_LIB_OSDMODULE_H
