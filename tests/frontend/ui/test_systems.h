// The driver of a system of the UI tests' list, by its short name.
#ifndef VEXO_TESTS_FRONTEND_UI_TEST_SYSTEMS_H
#define VEXO_TESTS_FRONTEND_UI_TEST_SYSTEMS_H

#include "device/gamedrv.h"
#include "machine/drivenum.h"

#include <stdexcept>
#include <string>

namespace ui_test {

inline const game_driver &system_named(const char *name)
{
	int const index = driver_list::find(name);
	if (index < 0)
		throw std::runtime_error(std::string("no system ") + name);
	return driver_list::driver(index);
}

} // namespace ui_test

#endif // VEXO_TESTS_FRONTEND_UI_TEST_SYSTEMS_H
