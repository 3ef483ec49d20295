// Software list devices, as far as the options meet them: a device names one
// list of the system, reads the list file from the hash path on first use and
// answers which items it has and which media device can take a part.
#ifndef VEXO_EMU_SOFTLIST_DEV_H
#define VEXO_EMU_SOFTLIST_DEV_H

#include "device.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class device_image_interface;

using software_feature = std::pair<std::string, std::string>;

class software_part
{
public:
	software_part(std::string name, std::string interface) : m_name(std::move(name)), m_interface(std::move(interface)) { }

	const std::string &name() const { return m_name; }
	const std::string &interface() const { return m_interface; }
	const std::vector<software_feature> &features() const { return m_features; }
	// the value of the feature of that name; none when the part has none
	std::optional<std::string_view> feature(std::string_view name) const;

	void add_feature(std::string name, std::string value) { m_features.emplace_back(std::move(name), std::move(value)); }

private:
	std::string m_name;
	std::string m_interface;
	std::vector<software_feature> m_features;
};

class software_info
{
public:
	explicit software_info(std::string name) : m_name(std::move(name)) { }

	const std::string &name() const { return m_name; }
	const std::vector<software_part> &parts() const { return m_parts; }
	const std::vector<software_feature> &shared_features() const { return m_shared_features; }

	std::vector<software_part> &parts() { return m_parts; }
	void add_shared_feature(std::string name, std::string value) { m_shared_features.emplace_back(std::move(name), std::move(value)); }

private:
	std::string m_name;
	std::vector<software_part> m_parts;
	std::vector<software_feature> m_shared_features;
};

DECLARE_DEVICE_TYPE(SOFTWARE_LIST, software_list_device)

class software_list_device : public device_t
{
public:
	software_list_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);

	// the list file is <list name>.xml along the "hashpath" option
	software_list_device &set_list_name(std::string name) { m_list_name = std::move(name); return *this; }
	// parts whose "compatibility" feature does not name the filter are incompatible
	software_list_device &set_filter(const char *filter) { m_filter = filter ? filter : ""; return *this; }

	const std::string &list_name() const { return m_list_name; }
	const std::vector<software_info> &get_info();

	// Case-insensitive; "*" and "?" make the name a wildcard matching the
	// first item it fits. None for the empty name.
	const software_info *find(std::string_view name);
	// 0 when the part suits the system
	int is_compatible(const software_part &part) const;
	// frees the parsed list, to be read again on next use
	void release();

	using image_predicate = std::function<bool (const device_image_interface &)>;
	// the first media device, depth first, taking the part's interface
	static device_image_interface *find_mountable_image(const machine_config &config, const software_part &part, const image_predicate &valid);
	// prints the items of every list closest to name, optionally only those of one interface
	static void display_matches(const machine_config &config, const char *interface, std::string_view name);

protected:
	void device_start() override { }

private:
	void parse();

	std::string m_list_name;
	std::string m_filter;
	bool m_parsed = false;
	std::vector<software_info> m_infolist;
};

#endif // VEXO_EMU_SOFTLIST_DEV_H
