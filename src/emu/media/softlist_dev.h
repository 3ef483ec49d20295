// Software list devices: a machine adds one for every list its media devices
// can use. The device reads the list file from the hash path on first use,
// keeps its records until released, and answers lookups by name, close
// matches, compatibility and which media device can take a part.
#ifndef VEXO_EMU_SOFTLIST_DEV_H
#define VEXO_EMU_SOFTLIST_DEV_H

#include "device/device.h"
#include "machine/fileio.h"
#include "softlist.h"

#include <functional>
#include <list>
#include <string>

class device_image_interface;
class software_list_device;

// whether a list is the machine's own or one whose software it can also use
enum softlist_type : u32
{
	LIST_ORIGINAL = 0,
	LIST_COMPATIBLE
};

// How an image device brings a software part into the machine. The
// instances are static and never deleted.
class software_list_loader
{
public:
	virtual bool load_software(device_image_interface &image, software_list_device &swlist, const char *swname, const rom_entry *start_entry) const = 0;
};

class false_software_list_loader : public software_list_loader
{
public:
	bool load_software(device_image_interface &image, software_list_device &swlist, const char *swname, const rom_entry *start_entry) const override;
	static const software_list_loader &instance() { return s_instance; }

private:
	static const false_software_list_loader s_instance;
};

// loads the part's regions through the machine's ROM loader
class rom_software_list_loader : public software_list_loader
{
public:
	bool load_software(device_image_interface &image, software_list_device &swlist, const char *swname, const rom_entry *start_entry) const override;
	static const software_list_loader &instance() { return s_instance; }

private:
	static const rom_software_list_loader s_instance;
};

// mounts the part's file through the image interface
class image_software_list_loader : public software_list_loader
{
public:
	bool load_software(device_image_interface &image, software_list_device &swlist, const char *swname, const rom_entry *start_entry) const override;
	static const software_list_loader &instance() { return s_instance; }

private:
	static const image_software_list_loader s_instance;
};

DECLARE_DEVICE_TYPE(SOFTWARE_LIST, software_list_device)

class software_list_device : public device_t
{
public:
	enum part_compatibility
	{
		PART_COMPATIBLE = 0,
		PART_INCOMPATIBLE,
		PART_NOT_LISTED
	};

	using image_predicate = std::function<bool (const device_image_interface &)>;

	software_list_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);

	// the list file is <list name>.xml along the "hashpath" option
	software_list_device &set_list_name(const std::string &list_name) { m_list_name = list_name; return *this; }
	software_list_device &set_list_type(softlist_type type) { m_list_type = type; return *this; }
	// comma-separated compatibility values of this machine; not owned
	software_list_device &set_filter(const char *filter) { m_filter = filter; return *this; }

	const std::string &list_name() const { return m_list_name; }
	softlist_type list_type() const { return m_list_type; }
	const char *filter() const { return m_filter; }
	const std::string &description() { if (!m_parsed) parse(); return m_description; }
	const std::string &error_text() { if (!m_parsed) parse(); return m_errors; }
	const std::list<software_info> &items() { if (!m_parsed) parse(); return m_items; }

	// reads the list file once; a missing file leaves the list empty
	void parse();
	// forgets the records, so that the next use reads the file again
	void release();
	bool parsed() const { return m_parsed; }

	// Case-insensitive; "*" and "?" make the name a wildcard matching the
	// first item it fits. Null for the empty name.
	const software_info *find(const std::string &look_for);
	// the count closest items, best first, of the parts fitting the interface list
	void find_approx_matches(const std::string &name, int matches, const software_info **list, const char *interface);
	part_compatibility is_compatible(const software_part &part) const;

	static software_list_device *find_by_name(const machine_config &mconfig, const std::string &name);
	// prints the closest items of every list of the configuration
	static void display_matches(const machine_config &config, const char *interface, const std::string &name);
	// the first image device, depth first, whose interface takes the part and
	// that the predicate accepts; by default one with nothing mounted
	static device_image_interface *find_mountable_image(const machine_config &mconfig, const software_part &part, const image_predicate &valid);
	static device_image_interface *find_mountable_image(const machine_config &mconfig, const software_part &part);

	// checks the whole list, once per validation and only when validating all
	void internal_validity_check(validity_checker &valid);

protected:
	void device_start() override { }
	void device_validity_check(validity_checker &valid) const override;

private:
	std::string m_list_name;
	softlist_type m_list_type;
	const char *m_filter;
	bool m_parsed;
	emu_file m_file;
	std::string m_description;
	std::string m_errors;
	std::list<software_info> m_items;
};

#endif // VEXO_EMU_SOFTLIST_DEV_H
