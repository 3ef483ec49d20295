// Host displays and the part of monitor discovery every host shares.
#ifndef VEXO_OSD_MODULES_LIB_MONITOR_COMMON_H
#define VEXO_OSD_MODULES_LIB_MONITOR_COMMON_H

#include "osdmodkinds.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Position and size, not two corners: the right edge is left + width.
struct osd_rect
{
	int left = 0;
	int top = 0;
	int width = 0;
	int height = 0;
};

// A host display as windows see it. Host classes supply refresh(), which the constructor does not
// call, so both rectangles are zero until the derived class fills them.
class osd_monitor_info
{
public:
	// The name is copied into a string, so it must not be null and need not outlive the call.
	osd_monitor_info(monitor_module &module, std::uint64_t handle, const char *name, float aspect)
		: m_name(name), m_module(&module), m_handle(handle), m_aspect(aspect)
	{
	}
	virtual ~osd_monitor_info() = default;

	// re-reads the geometry from the host
	virtual void refresh() = 0;

	const char *devicename() const;

	const osd_rect &position_size() const noexcept { return m_pos_size; }
	const osd_rect &usuable_position_size() const noexcept { return m_usuable_pos_size; }
	bool is_primary() const noexcept { return m_is_primary; }
	monitor_module &module() const noexcept { return *m_module; }
	std::uint64_t oshandle() const noexcept { return m_handle; }
	float aspect() const noexcept { return m_aspect; }
	void set_aspect(float aspect) noexcept { m_aspect = aspect; }

protected:
	osd_rect m_pos_size;
	osd_rect m_usuable_pos_size;
	bool m_is_primary = false;
	std::string m_name;

private:
	// Not owned: the module has to outlive every use of module(), even though shared pointers may
	// keep the monitor longer.
	monitor_module *m_module;
	std::uint64_t m_handle;
	float m_aspect;
};

// Holds the monitor list and the choice among its entries. A host class supplies init_internal,
// which can fill the list through add_monitor, and the lookups by rectangle and by window.
class monitor_module_base : public monitor_module
{
public:
	int init(const osd_options &options) override;
	void exit() override;

	std::shared_ptr<osd_monitor_info> monitor_from_handle(std::uint64_t handle) override;
	std::shared_ptr<osd_monitor_info> pick_monitor(osd_options &options, int index) override;

	// 0 means no override; report asks for the error on a malformed value
	static float get_aspect(const char *defdata, const char *data, int report);

	const std::vector<std::shared_ptr<osd_monitor_info> > &list() const noexcept { return m_monitors; }

protected:
	using monitor_module::monitor_module;

	virtual int init_internal(const osd_options &options) = 0;

	std::shared_ptr<osd_monitor_info> pick_monitor_internal(osd_options &options, int index);
	void add_monitor(std::shared_ptr<osd_monitor_info> monitor);
	bool initialized() const noexcept { return m_initialized; }

	// The order here is the order in which window indexes pick monitors. It is kept in step with
	// the map below by changing both together, as add_monitor and exit do.
	std::vector<std::shared_ptr<osd_monitor_info> > m_monitors;
	std::map<std::uint64_t, std::shared_ptr<osd_monitor_info> > m_monitor_index;

private:
	// Set only after init_internal returns 0; until then monitor_from_handle finds nothing.
	bool m_initialized = false;
};

#endif // VEXO_OSD_MODULES_LIB_MONITOR_COMMON_H
