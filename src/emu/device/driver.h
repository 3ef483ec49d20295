// The class of a system's root device: it turns the system's record into
// device behaviour and gives the system classes their start and reset hooks.
#ifndef VEXO_EMU_DRIVER_H
#define VEXO_EMU_DRIVER_H

#include "device.h"

#include "delegate.h"

#include <string>
#include <vector>

struct game_driver;

class driver_device : public device_t
{
public:
	using driver_callback_delegate = delegate<void ()>;

	// a bound callback takes the place of the hook of the same name
	enum callback_type
	{
		MACHINE_START_CALLBACK = 0,
		MACHINE_RESET_CALLBACK,
		VIDEO_START_CALLBACK,
		VIDEO_RESET_CALLBACK,
		CALLBACK_COUNT
	};

	driver_device(const machine_config &mconfig, device_type type, const char *tag);
	~driver_device() override;

	const game_driver &system() const noexcept { return m_system; }

	// the system's name, then its parent's, grandparent's and so on
	std::vector<std::string> searchpath() const override;

	static void static_set_callback(device_t &device, callback_type type, driver_callback_delegate callback);

	// the initialiser of systems that have nothing to initialise
	void empty_init();

	// interrupt generators: the target device needs an execute interface
	void nmi_line_pulse(device_t &device);
	void nmi_line_assert(device_t &device);
	void irq0_line_hold(device_t &device);
	void irq0_line_assert(device_t &device);
	void irq1_line_hold(device_t &device);
	void irq1_line_assert(device_t &device);
	void irq2_line_hold(device_t &device);
	void irq2_line_assert(device_t &device);
	void irq3_line_hold(device_t &device);
	void irq3_line_assert(device_t &device);
	void irq4_line_hold(device_t &device);
	void irq4_line_assert(device_t &device);
	void irq5_line_hold(device_t &device);
	void irq5_line_assert(device_t &device);
	void irq6_line_hold(device_t &device);
	void irq6_line_assert(device_t &device);
	void irq7_line_hold(device_t &device);
	void irq7_line_assert(device_t &device);

	// Screen flipping: a flag is 0 or 0xff, and every change goes to all
	// tile layers. Turning off a flip that is already off does nothing.
	void flip_screen_set(u32 on);
	void flip_screen_x_set(u32 on);
	void flip_screen_y_set(u32 on);
	u32 flip_screen() const noexcept { return m_flip_screen_x; }
	u32 flip_screen_x() const noexcept { return m_flip_screen_x; }
	u32 flip_screen_y() const noexcept { return m_flip_screen_y; }
	void updateflip();

protected:
	const tiny_rom_entry *device_rom_region() const override;
	void device_add_mconfig(machine_config &config) override;
	ioport_constructor device_input_ports() const override;
	void device_start() override;
	void device_reset_after_children() override;

	// the places of a system class in the start and reset
	virtual void driver_init();
	virtual void driver_start();
	virtual void machine_start();
	virtual void sound_start();
	virtual void video_start();
	virtual void driver_reset();
	virtual void machine_reset();
	virtual void sound_reset();
	virtual void video_reset();

private:
	void set_flip_flags(u32 on, u8 flip_x, u8 flip_y);
	void run_hook(callback_type type, void (driver_device::*hook)());

	const game_driver &m_system;
	std::vector<std::string> m_searchpath;
	driver_callback_delegate m_callbacks[CALLBACK_COUNT];
	u8 m_flip_screen_x;
	u8 m_flip_screen_y;
};

#endif // VEXO_EMU_DRIVER_H
