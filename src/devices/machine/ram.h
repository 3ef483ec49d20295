// A configurable block of RAM: a byte array whose size comes from a default
// size text and an optional list of extra sizes ("4M", "8M,16M").
#ifndef VEXO_DEVICES_MACHINE_RAM_H
#define VEXO_DEVICES_MACHINE_RAM_H

#include "device/device.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

DECLARE_DEVICE_TYPE(RAM, ram_device)

class ram_device : public device_t
{
public:
	using extra_option = std::pair<std::string, u32>;
	using extra_option_vector = std::vector<extra_option>;

	ram_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
	~ram_device() override;

	// configuration; the texts must outlive the device
	ram_device &set_default_size(const char *default_size) { m_default_size_text = default_size; return *this; }
	ram_device &set_default_value(u8 value) { m_fill_value = value; return *this; }
	ram_device &set_extra_options(const char *extra_options) { m_extra_options_text = extra_options; m_parsed_extra_options.clear(); return *this; }

	// valid once the device has started
	u32 size() const { return m_size; }
	u8 *pointer() const { return m_pointer.get(); }

	u32 default_size() const;
	const char *default_size_text() const { return m_default_size_text; }
	const char *extra_options_text() const { return m_extra_options_text; }
	const extra_option_vector &extra_options() const;
	bool is_valid_size(u32 size) const;

	// A size text in bytes: a decimal number and an optional k/kb/kib or
	// m/mb/mib suffix in any case. 0 is invalid, and so is a size past 32 bits.
	static u32 parse_string(const char *s);

protected:
	void device_validity_check(validity_checker &valid) const override;
	void device_start() override;
	void device_post_load() override;

private:
	// Parses the comma-separated options in order, stopping at the first bad
	// one, whose text goes to bad_option when given.
	static extra_option_vector calculate_extra_options(const char *extra_options_string, std::optional<std::string> *bad_option);

	u32 m_size;
	// the array's own size: a loaded "m_size" may not overrule it
	u32 m_allocated_size;
	std::unique_ptr<u8[]> m_pointer;
	const char *m_default_size_text;
	u8 m_fill_value;
	mutable extra_option_vector m_parsed_extra_options;
	const char *m_extra_options_text;
};

#endif // VEXO_DEVICES_MACHINE_RAM_H
