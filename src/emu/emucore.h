// The emulator core's exceptions: fatal errors, missing start dependencies and
// bad device casts.
#ifndef VEXO_EMU_EMUCORE_H
#define VEXO_EMU_EMUCORE_H

#include "coretypes.h"
#include "strformat.h"

#include <exception>
#include <ostream>
#include <string>
#include <typeinfo>
#include <utility>

class device_t;


// base of every exception type of the emulator core
class emu_exception : public std::exception
{
public:
	virtual ~emu_exception() noexcept override = default;
};


// an unrecoverable error: a formatted message and the exit code it asks for
class emu_fatalerror : public emu_exception
{
public:
	using format_argument_pack = util::detail::format_argument_pack<std::ostream>;

	// exit code 0; announces itself to an attached host debugger
	explicit emu_fatalerror(const format_argument_pack &args);
	// the given exit code; no debugger break
	emu_fatalerror(int exit_code, const format_argument_pack &args);

	template <typename Format, typename... Params>
		requires util::detail::is_format_v<Format>
	explicit emu_fatalerror(Format &&format, Params &&...args)
		: emu_fatalerror(static_cast<const format_argument_pack &>(
				util::make_format_argument_pack(std::forward<Format>(format), std::forward<Params>(args)...)))
	{
	}

	virtual ~emu_fatalerror() noexcept override = default;

	virtual const char *what() const noexcept override { return m_message.c_str(); }
	int exit_code() const noexcept { return m_exit_code; }

private:
	std::string m_message;
	int m_exit_code;
};


// thrown by a device's start routine when a device it needs has not started yet
class device_missing_dependencies : public emu_exception
{
};


template <typename Format, typename... Params>
	requires util::detail::is_format_v<Format>
[[noreturn]] inline void fatalerror(Format &&format, Params &&...args)
{
	throw emu_fatalerror(std::forward<Format>(format), std::forward<Params>(args)...);
}

[[noreturn]] void report_bad_cast(const std::type_info &from, const std::type_info &to);
[[noreturn]] void report_bad_device_cast(const device_t *device, const std::type_info &from, const std::type_info &to);

#endif // VEXO_EMU_EMUCORE_H
