// The validity checker: an output handler that, while it is on top of the
// output stack, captures what every check prints about the systems and
// device types of the build, counts errors and warnings, and prints one
// block per system that had findings to the handler below it.
#ifndef VEXO_EMU_VALIDITY_H
#define VEXO_EMU_VALIDITY_H

#include "drivenum.h"
#include "emuopts.h"

#include "osdcore.h"

#include "coretypes.h"

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class device_slot_interface;
class device_t;
class ioport_condition;
class ioport_field;
class machine_config;
struct game_driver;
struct tiny_rom_entry;

class validity_checker : public osd_output
{
public:
	explicit validity_checker(emu_options &options);
	~validity_checker() override;

	// The "validate" run: the core self-tests, every matching system and,
	// without a pattern, every device type. True when nothing at all was
	// found; throws emu_fatalerror 5 when a pattern matches no system.
	bool check_all_matching(const char *pattern = nullptr);
	// every system defined in the same source file as the driver
	void check_shared_source(const game_driver &driver);
	void check_driver(const game_driver &driver);

	int error_count() const { return m_errors; }
	int warning_count() const { return m_warnings; }
	void set_verbose(bool verbose) { m_print_verbose = verbose; }
	void set_validate_all(bool all) { m_validate_all = all; }
	bool validate_all() const { return m_validate_all; }

	// true when the key was registered before in this run
	bool seen_before(const char *key) { return !m_names_seen.emplace(key).second; }

	// The checker on top of the output stack, with the run's tables and
	// counts emptied; validate_end takes it off again.
	void validate_begin();
	void validate_end();

	// every device's own checks and its finders' validation, in tree order;
	// what a device's checks print carries a prefix naming the device
	void validate_devices(device_t &root);

	// reports a tag that breaks the tag rules
	void validate_tag(const char *tag);

	// The size of a share by its full tag: the first entry naming it in a pass
	// decides; returns that size.
	u64 share_bytes(const std::string &tag, u64 bytes) { return m_share_map.try_emplace(tag, bytes).first->second; }

	// a ROM region of the current system by its full tag; 0 when it declared none
	void add_region_length(std::string tag, u32 length) { m_region_map[std::move(tag)] = length; }
	u32 recorded_region_length(const char *fulltag) const;

	// A named ROM region of a configuration under its full tag.
	struct rom_region_record
	{
		std::string fulltag;
		const device_t *device;
		const tiny_rom_entry *entry;
	};

	// The named ROM regions of the configuration whose devices validate_devices
	// is checking on this thread, in device order, so that the finders' and
	// the address maps' checks need not walk every device's ROM definitions
	// for each region they look up; null outside such a pass, for any other
	// configuration, and while slot cards are plugged in.
	static const std::vector<rom_region_record> *checked_rom_regions(const machine_config &config);

	// what the current system (or the self-tests) left on each channel
	const std::string &error_text() const { return m_error_text; }
	const std::string &warning_text() const { return m_warning_text; }
	const std::string &verbose_text() const { return m_verbose_text; }

	// Test seam: the self-tests check this routine in place of the library's.
	void set_count_leading_zeros(u8 (*routine)(u32)) { m_count_leading_zeros = routine; }

	// what stands before a message about the device (none for the root) and the input port
	static std::string build_output_prefix(const device_t *device, const char *ioport);

	void output_callback(osd_output_channel channel, const util::detail::format_argument_pack<std::ostream> &args) override;

private:
	void validate_one(const game_driver &driver);
	void output_block(const std::string &heading, int errors, int warnings);
	void output_indented_errors(std::string &text, const char *header);
	void output_below(const std::string &text);

	// the core self-tests
	void validate_core();
	void validate_inlines();
	void validate_rgb();

	// the checks filled in by the driver, ROM, input and device-type passes
	void validate_driver();
	void check_feature_sets(const char *what, u32 unemulated, u32 imperfect);
	void validate_roms(device_t &root);
	void validate_device_roms(device_t &device);
	void validate_inputs();
	// the port tags are sorted by length, then text
	void validate_input_field(device_t &device, const ioport_field &field, const std::vector<std::string_view> &port_tags);
	void validate_condition(const ioport_condition &condition, device_t &device, const std::vector<std::string_view> &port_tags);
	void validate_analog_input_field(const ioport_field &field);
	void validate_dip_settings(const ioport_field &field);
	int default_string_index(const char *text) const;
	void validate_slot_cards(device_slot_interface &slot);
	void validate_device_types();

	driver_enumerator m_drivlist;
	emu_options &m_blank_options;
	int m_errors = 0;
	int m_warnings = 0;
	bool m_print_verbose;
	std::string m_error_text;
	std::string m_warning_text;
	std::string m_verbose_text;
	// the texts are the systems' own static ones
	std::unordered_map<std::string_view, const game_driver *> m_names_map;
	std::unordered_map<std::string_view, const game_driver *> m_descriptions_map;
	const game_driver *m_current_driver = nullptr;
	machine_config *m_current_config = nullptr;
	const device_t *m_current_device = nullptr;
	const device_t *m_thrown_device = nullptr;
	const char *m_current_ioport = nullptr;
	std::unordered_map<std::string, u32> m_region_map;
	std::unordered_set<std::string> m_names_seen;
	bool m_validate_all = false;
	std::map<std::string, u64> m_share_map;
	// the configuration whose regions are being looked up, and the one whose
	// regions the list holds (left by its ROM checks, else made at the first look-up)
	const machine_config *m_regions_config = nullptr;
	const machine_config *m_rom_regions_of = nullptr;
	std::vector<rom_region_record> m_rom_regions;
	bool m_collect_rom_regions = false;
	u8 (*m_count_leading_zeros)(u32);
};

#endif // VEXO_EMU_VALIDITY_H
