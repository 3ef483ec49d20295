// The machine configuration: the device tree of one system as its
// configuration functions build it.
#ifndef VEXO_EMU_MCONFIG_H
#define VEXO_EMU_MCONFIG_H

#include "device.h"

#include <memory>

struct game_driver;
class device_slot_interface;
class emu_options;

class machine_config
{
	friend class device_t;

public:
	// adds the system's root device, runs its configuration, then completes
	// every device's configuration in tree order
	machine_config(const game_driver &gamedrv, emu_options &options);
	machine_config(const machine_config &) = delete;
	machine_config &operator=(const machine_config &) = delete;
	~machine_config();

	const game_driver &gamedrv() const { return m_gamedrv; }
	emu_options &options() const { return m_options; }
	device_t &root_device() const { return *m_root_device; }
	// the device whose configuration is being added, else null
	device_t *current_device() const { return m_current_device; }

	// Adds a device under the tag, relative to the current device (or the
	// root), and runs its configuration.
	device_t &device_add(const char *tag, device_type type, u32 clock);

	// Removes a device and its subtree; the lookups its owners cached go too.
	// False when there is no such device or it is the root.
	bool device_remove(const char *tag);

private:
	// plugs the chosen card into every slot, in tree order
	void add_slot_cards();
	void add_slot_card(device_slot_interface &slot);

	const game_driver &m_gamedrv;
	emu_options &m_options;
	std::unique_ptr<device_t> m_root_device;
	device_t *m_current_device = nullptr;
};

#endif // VEXO_EMU_MCONFIG_H
