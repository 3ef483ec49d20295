/*
 * Builds the fatal errors and turns a failed cast into one whose message names both types and,
 * when a device is known, its tag and full type name.
 */
#include "emucore.h"

#include "device/device.h"



emu_fatalerror::emu_fatalerror(const format_argument_pack &args)
	: m_message(util::string_format(args))
	, m_exit_code(0)
{
}

emu_fatalerror::emu_fatalerror(int exit_code, const format_argument_pack &args)
	: m_message(util::string_format(args))
	, m_exit_code(exit_code)
{
}


namespace {

// some ABIs mark local type names with a leading '*'
const char *type_name(const std::type_info &type) noexcept
{
	const char *const name = type.name();
	return (*name == '*') ? name + 1 : name;
}

} // anonymous namespace


void report_bad_cast(const std::type_info &from, const std::type_info &to)
{
	throw emu_fatalerror("Error: bad downcast<> or device<>.  Tried to convert a %s to a %s, which are incompatible.\n",
			type_name(from), type_name(to));
}

void report_bad_device_cast(const device_t *device, const std::type_info &from, const std::type_info &to)
{
	// A null device has no tag or type to print. The call throws and never returns, so the code
	// below has a real device.
	if (!device)
		report_bad_cast(from, to);
	throw emu_fatalerror("Error: bad downcast<> or device<>.  Tried to convert the device %s (%s) of type %s to a %s, which are incompatible.\n",
			device->tag(), device->type().fullname(), type_name(from), type_name(to));
}
