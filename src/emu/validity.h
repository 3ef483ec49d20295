// The validity checker, as the device model meets it: an output handler that
// counts the errors and warnings of a validation run, and the lengths of the
// ROM regions the system declares.
#ifndef VEXO_EMU_VALIDITY_H
#define VEXO_EMU_VALIDITY_H

#include "osdcore.h"

#include "coretypes.h"

#include <map>
#include <string>

class device_t;
class emu_options;
struct game_driver;

class validity_checker : public osd_output
{
public:
	validity_checker();
	~validity_checker() override;

	// A run: the checker is the top output handler from begin to end.
	void begin_run();
	void end_run();

	// every device's own checks and its finders' validation, in tree order;
	// what a device's checks print is kept behind a prefix naming the device
	void validate_devices(device_t &root);

	// Every system whose name matches the pattern, all for null, each over a
	// configuration of its own; false when any had errors. Throws
	// emu_fatalerror 5 when nothing matches.
	bool check_all_matching(emu_options &options, const char *pattern);
	// the systems of the driver's source file
	void check_shared_source(emu_options &options, const game_driver &driver);

	int errors() const { return m_errors; }
	int warnings() const { return m_warnings; }
	const std::string &report() const { return m_report; }
	void set_verbose(bool verbose) { m_print_verbose = verbose; }

	// reports a tag that breaks the tag rules
	void validate_tag(const char *tag);

	// The size of a share by its full tag: the first entry naming it in a pass
	// decides; returns that size.
	u64 share_bytes(const std::string &tag, u64 bytes) { return m_share_map.try_emplace(tag, bytes).first->second; }

	// a region's length in bytes by its full tag, 0 when there is no such region
	void add_region_length(std::string tag, u32 length) { m_region_map[std::move(tag)] = length; }
	u32 region_length(const std::string &tag) const;

	void output_callback(osd_output_channel channel, const util::detail::format_argument_pack<std::ostream> &args) override;

private:
	std::string output_prefix() const;
	void check_system(emu_options &options, const game_driver &driver);

	int m_errors = 0;
	int m_warnings = 0;
	bool m_print_verbose = false;
	bool m_pushed = false;
	std::string m_report;
	const device_t *m_current_device = nullptr;
	std::map<std::string, u32> m_region_map;
	std::map<std::string, u64> m_share_map;
};

#endif // VEXO_EMU_VALIDITY_H
