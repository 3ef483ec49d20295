// The render manager's containers.
#include "render.h"

#include "machine.h"
#include "screen.h"
#include "standin.h"

render_manager::render_manager(running_machine &machine)
	: m_machine(machine)
{
	emu::standin::note("render_manager");
	for (screen_device &screen : device_type_iterator<screen_device>(machine.root_device()))
		m_screen_containers.push_back(std::make_unique<render_container>(&screen));
}

render_manager::~render_manager() = default;

render_container *render_manager::screen_container(const screen_device &screen) const
{
	for (const std::unique_ptr<render_container> &container : m_screen_containers)
	{
		if (container->screen() == &screen)
			return container.get();
	}
	return nullptr;
}

void render_manager::resolve_tags()
{
	emu::standin::note("render_manager::resolve_tags");
}
