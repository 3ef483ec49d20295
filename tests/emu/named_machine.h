// A machine of the test system under a name and parent of the test's
// choosing, over a manager whose UI keeps the popups it is asked to show.
#ifndef VEXO_TESTS_EMU_NAMED_MACHINE_H
#define VEXO_TESTS_EMU_NAMED_MACHINE_H

#include "emu_test_support.h"

#include "ui/uimain.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace emu_test {

class popup_ui : public ui_manager
{
public:
	using ui_manager::ui_manager;

	void popup_time_string(int seconds, std::string message) override { (void)seconds; popups.push_back(std::move(message)); }

	std::vector<std::string> popups;
};

class popup_manager : public machine_manager
{
public:
	using machine_manager::machine_manager;

	ui_manager *create_ui(running_machine &machine) override
	{
		ui = std::make_unique<popup_ui>(machine);
		return ui.get();
	}

	std::unique_ptr<popup_ui> ui;
};

class named_machine
{
public:
	explicit named_machine(const char *name, const char *parent = "0", machine_flags::type flags = machine_flags::SUPPORTS_SAVE)
		: m_driver(driver_testsys)
		, m_manager(m_options, m_osd)
	{
		std::memset(m_driver.name, 0, sizeof(m_driver.name));
		std::strncpy(m_driver.name, name, sizeof(m_driver.name) - 1);
		m_driver.parent = parent;
		m_driver.flags = flags;
		m_config = std::make_unique<machine_config>(m_driver, m_options);
	}

	~named_machine()
	{
		if (m_started)
			machine_access::stop(*m_machine);
	}

	emu_options &options() { return m_options; }
	const game_driver &driver() const { return m_driver; }
	// made on first use, after the test has set its options
	running_machine &machine()
	{
		if (!m_machine)
			m_machine = std::make_unique<running_machine>(*m_config, m_manager);
		return *m_machine;
	}
	void start()
	{
		machine_access::start(machine());
		m_started = true;
	}
	std::vector<std::string> &popups() { return m_manager.ui->popups; }

private:
	game_driver m_driver;
	emu_options m_options;
	null_osd m_osd;
	popup_manager m_manager;
	std::unique_ptr<machine_config> m_config;
	std::unique_ptr<running_machine> m_machine;
	bool m_started = false;
};

} // namespace emu_test

#endif // VEXO_TESTS_EMU_NAMED_MACHINE_H
