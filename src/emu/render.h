// The render manager: the render targets and containers of a machine. For
// now only one container per screen, made before the devices start.
#ifndef VEXO_EMU_RENDER_H
#define VEXO_EMU_RENDER_H

#include <memory>
#include <vector>

class running_machine;
class screen_device;

// what is drawn over one screen
class render_container
{
public:
	explicit render_container(screen_device *screen) : m_screen(screen) { }
	render_container(const render_container &) = delete;
	render_container &operator=(const render_container &) = delete;

	screen_device *screen() const { return m_screen; }

private:
	screen_device *m_screen;
};

class render_manager
{
public:
	explicit render_manager(running_machine &machine);
	render_manager(const render_manager &) = delete;
	render_manager &operator=(const render_manager &) = delete;
	~render_manager();

	running_machine &machine() const { return m_machine; }

	// null for a device that is not one of the machine's screens
	render_container *screen_container(const screen_device &screen) const;

	// once every device has started
	void resolve_tags();

private:
	running_machine &m_machine;
	std::vector<std::unique_ptr<render_container> > m_screen_containers;
};

#endif // VEXO_EMU_RENDER_H
