// The validity checker's runs, its capture of what the checks print, and
// the blocks it prints for each system with findings.
#include "validity.h"

#include "device.h"
#include "emucore.h"
#include "gamedrv.h"
#include "ioport_field.h"
#include "mconfig.h"

#include "corefile.h"
#include "corestr.h"
#include "strformat.h"

#include "intmath.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string_view>

namespace {

// Runs the checks on the core and on each chosen system while the checker itself sits on the
// output handler stack, so an error or warning that a check prints is counted and kept as text. A
// run goes from validate_begin through validate_one for each system to validate_end. validate_one
// builds a configuration, checks it and has output_block send the captured text to the handler
// below. The current device and port are shared state: the checks' progress sets them, and
// output_callback reads them to prefix each message.
constexpr int DEFAULT_STRING_TOKEN_END = 120;
// the frontend's exit code for a pattern that names no system
constexpr int NO_SUCH_SYSTEM_EXIT_CODE = 5;

std::string source_file_name(const game_driver &driver)
{
	return core_filename_extract_base(driver.type.source());
}

} // anonymous namespace


validity_checker::validity_checker(emu_options &options)
	: m_drivlist(options)
	, m_print_verbose(options.int_value(OPTION_VERBOSE) != 0)
	, m_count_leading_zeros(&count_leading_zeros)
{
	// for equal texts the lowest token wins
	for (int token = 1; token < DEFAULT_STRING_TOKEN_END; ++token)
	{
		const char *const text = ioport_configurer::string_from_token(reinterpret_cast<const char *>(std::uintptr_t(token)));
		// A result below the end of the token range is a small number held in a pointer, not text,
		// and making a map key from it would read that address.
		if (text && (reinterpret_cast<std::uintptr_t>(text) >= std::uintptr_t(DEFAULT_STRING_TOKEN_END)))
			m_defstr_map.try_emplace(text, token);
	}
}

// An exception that leaves a run early skips that run's own validate_end; the pop here keeps the
// handler stack from pointing at a destroyed checker.
validity_checker::~validity_checker()
{
	validate_end();
}

void validity_checker::validate_begin()
{
	// a second begin must not leave the checker on the stack twice
	osd_output::pop(this);
	osd_output::push(this);
	m_names_map.clear();
	m_descriptions_map.clear();
	m_region_map.clear();
	m_names_seen.clear();
	m_errors = 0;
	m_warnings = 0;
}

void validity_checker::validate_end()
{
	osd_output::pop(this);
}

bool validity_checker::check_all_matching(const char *pattern)
{
	validate_begin();

	// validate_begin resets the counts but not the captured texts, so text from an earlier run
	// would otherwise show up in the core block.
	m_error_text.clear();
	m_warning_text.clear();
	m_verbose_text.clear();
	validate_core();
	validate_inlines();
	validate_rgb();
	if ((m_errors > 0) || (m_warnings > 0) || !m_verbose_text.empty())
		output_block("Core: ", m_errors, m_warnings);

	bool matched = false;
	m_drivlist.reset();
	while (m_drivlist.next())
	{
		const game_driver &driver = m_drivlist.driver();
		if (!driver_list::matches(pattern, driver.name))
			continue;
		matched = true;
		validate_one(driver);
	}

	if (!pattern)
		validate_device_types();

	// The checker leaves the handler stack before the throw below, which would skip anything
	// placed after it.
	validate_end();
	if (pattern && !matched)
		throw emu_fatalerror(NO_SUCH_SYSTEM_EXIT_CODE, util::make_format_argument_pack("No matching systems found for '%s'", pattern));
	return (m_errors <= 0) && (m_warnings <= 0);
}

void validity_checker::check_shared_source(const game_driver &driver)
{
	validate_begin();
	m_drivlist.reset();
	while (m_drivlist.next())
	{
		const game_driver &other = m_drivlist.driver();
		if (std::strcmp(other.type.source(), driver.type.source()) == 0)
			validate_one(other);
	}
	validate_end();
}

void validity_checker::check_driver(const game_driver &driver)
{
	validate_begin();
	validate_one(driver);
	validate_end();
}

void validity_checker::validate_one(const game_driver &driver)
{
	if (m_print_verbose)
		output_below(util::string_format("Validating driver %s (%s)...\n", driver.name, source_file_name(driver)));

	m_current_driver = &driver;
	m_current_config = nullptr;
	m_current_device = nullptr;
	m_current_ioport = nullptr;
	m_region_map.clear();

	// The counters span the whole run, so the block reports differences: with 3 errors on entry
	// and 5 at the end, it says 2. The texts are cleared to match and hold this system's messages
	// alone.
	int const errors = m_errors;
	int const warnings = m_warnings;
	m_error_text.clear();
	m_warning_text.clear();
	m_verbose_text.clear();

	// outside the guard, so that its devices still name themselves in the message
	std::unique_ptr<machine_config> config;
	try
	{
		config = std::make_unique<machine_config>(driver, m_blank_options);
		m_current_config = config.get();
		validate_driver();
		validate_roms(config->root_device());
		validate_inputs();
		validate_devices(config->root_device());
		m_current_config = nullptr;
	}
	catch (const emu_fatalerror &error)
	{
		// Unwinding has already nulled m_current_device, so the saved pointer lets the prefix name
		// the device whose check threw. It is null when building the configuration threw, and then
		// no device is named. The message counts as an error of this system, and the run goes on.
		m_current_device = m_thrown_device;
		osd_printf_error("Fatal error %s", error.what());
	}
	m_current_config = nullptr;
	m_current_device = nullptr;
	m_thrown_device = nullptr;
	m_current_ioport = nullptr;

	if ((m_errors > errors) || (m_warnings > warnings) || !m_verbose_text.empty())
	{
		std::string heading;
		// In verbose mode the system was already named before its checks, so the heading stays
		// empty.
		if (!m_print_verbose)
			heading = util::string_format("Driver %s (file %s): ", driver.name, source_file_name(driver));
		output_block(heading, m_errors - errors, m_warnings - warnings);
	}

	config.reset();
	m_current_driver = nullptr;
}

// the counts, then each channel's captured text under its header
void validity_checker::output_block(const std::string &heading, int errors, int warnings)
{
	output_below(util::string_format("%s%d errors, %d warnings\n", heading, errors, warnings));
	if (errors > 0)
		output_indented_errors(m_error_text, "Errors");
	if (warnings > 0)
		output_indented_errors(m_warning_text, "Warnings");
	if (!m_verbose_text.empty())
		output_indented_errors(m_verbose_text, "Messages");
	output_below("\n");
}

void validity_checker::output_indented_errors(std::string &text, const char *header)
{
	// Without this, the replacement would leave an indented blank line at the end. Two lines a and
	// b come out as a, a newline, three spaces and b.
	if (!text.empty() && (text.back() == '\n'))
		text.pop_back();
	strreplace(text, "\n", "\n   ");
	output_below(util::string_format("%s:\n   %s\n", header, text));
}

void validity_checker::output_below(const std::string &text)
{
	// Passing straight to the next handler bypasses output_callback, which would count the report
	// as a new error. The text is an argument, not the format, so percent signs in it print as
	// they are.
	pass_down(OSD_OUTPUT_CHANNEL_ERROR, util::make_format_argument_pack("%s", text));
}

void validity_checker::validate_devices(device_t &root)
{
	// cleared on the way out, a throwing check included: the devices may not
	// outlive the pass; the one that threw is kept for the message about it
	struct current_device_reset
	{
		const device_t *&current;
		const device_t *&thrown;
		int const exceptions = std::uncaught_exceptions();
		~current_device_reset()
		{
			// Comparing with the count at construction, not with zero, tells an exception leaving
			// this scope from one already in flight when the pass began.
			if (std::uncaught_exceptions() > exceptions)
				thrown = current;
			current = nullptr;
		}
	} const reset{ m_current_device, m_thrown_device };

	m_share_map.clear();
	for (device_t &device : device_iterator(root))
	{
		m_current_device = &device;
		device.findit(true);
		device.validity_check(*this);
	}
}

void validity_checker::validate_driver()
{
}

void validity_checker::validate_roms(device_t &)
{
}

void validity_checker::validate_inputs()
{
}

void validity_checker::validate_device_types()
{
}

void validity_checker::validate_tag(const char *tag)
{
	static const char *const s_reserved[] = { "main", "audio", "sound", "left", "right" };
	static const char s_valid_chars[] = "abcdefghijklmnopqrstuvwxyz0123456789_.:^$";

	std::string_view const text(tag);
	for (const char *reserved : s_reserved)
	{
		// The whole tag is compared, so "main" is reported but "maincpu" is not.
		if (text == reserved)
			osd_printf_error("Invalid generic tag '%s' used\n", tag);
	}

	for (char const ch : text)
	{
		// std::tolower is undefined for negative values other than EOF, which a plain char can
		// hold.
		unsigned char const byte = static_cast<unsigned char>(ch);
		if (std::tolower(byte) != byte)
		{
			osd_printf_error("Tag '%s' contains upper-case characters\n", tag);
			// Each failed test leaves the loop, so the first bad character decides and the loop
			// reports at most one error per tag.
			break;
		}
		if (ch == ' ')
		{
			osd_printf_error("Tag '%s' contains spaces\n", tag);
			break;
		}
		if (!std::strchr(s_valid_chars, ch))
		{
			osd_printf_error("Tag '%s' contains invalid character '%c'\n", tag, ch);
			break;
		}
	}

	std::string_view::size_type const colon = text.rfind(':');
	std::string_view const last = (colon == std::string_view::npos) ? text : text.substr(colon + 1);
	// Both an empty tag and one ending in a colon get here: for "cpu:" the part after the colon is
	// empty. Either adds two errors to the count.
	if (last.empty())
	{
		osd_printf_error("Found 0-length tag\n");
		osd_printf_error("Tag '%s' is too short (must be at least %d characters)\n", tag, 1);
	}
}

u32 validity_checker::recorded_region_length(const char *fulltag) const
{
	auto const found = m_region_map.find(fulltag);
	// A result of 0 can mean an unknown tag; the lookup adds no entry for it.
	return (found != m_region_map.end()) ? found->second : 0;
}

// The root device is the system itself and needs no name of its own.
std::string validity_checker::build_output_prefix(const device_t *device, const char *ioport)
{
	std::string prefix;
	if (device && device->owner())
	{
		const char *tag = device->tag();
		if (*tag == ':')
			++tag;
		prefix = util::string_format("%s device '%s': ", device->name(), tag);
	}
	if (ioport)
		prefix += util::string_format("ioport '%s': ", ioport);
	return prefix;
}

void validity_checker::output_callback(osd_output_channel channel, const util::detail::format_argument_pack<std::ostream> &args)
{
	switch (channel)
	{
	case OSD_OUTPUT_CHANNEL_ERROR:
		// One call counts as one error however many lines it prints. The arguments are formatted
		// at once, with the prefix of the device and port current at this moment.
		++m_errors;
		m_error_text += build_output_prefix(m_current_device, m_current_ioport);
		m_error_text += util::string_format(args);
		break;
	case OSD_OUTPUT_CHANNEL_WARNING:
		++m_warnings;
		m_warning_text += build_output_prefix(m_current_device, m_current_ioport);
		m_warning_text += util::string_format(args);
		break;
	case OSD_OUTPUT_CHANNEL_VERBOSE:
		if (m_print_verbose)
		{
			m_verbose_text += build_output_prefix(m_current_device, m_current_ioport);
			m_verbose_text += util::string_format(args);
		}
		break;
	default:
		pass_down(channel, args);
		break;
	}
}
