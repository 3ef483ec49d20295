// The image interface: a media device into which the user mounts a file or
// a software item. Each device has three names: the instance name shown to
// the user ("cartridge", or "cartridge2" when several exist), its brief form
// ("cart", "cart2") and a canonical name that always carries the index, so
// that a setting keyed by it survives the arrival of a second such device.
#ifndef VEXO_EMU_DIIMAGE_H
#define VEXO_EMU_DIIMAGE_H

#include "device.h"

#include "corefile.h"
#include "hash.h"

#include <string>
#include <string_view>

class device_image_interface : public device_interface
{
public:
	device_image_interface(const machine_config &mconfig, device_t &device);
	~device_image_interface() override;

	// the kind of media, long and short: "cartridge" and "cart"
	virtual const char *image_type_name() const noexcept = 0;
	virtual const char *image_brief_type_name() const noexcept = 0;
	// false for media only the system itself mounts
	virtual bool user_loadable() const noexcept { return true; }
	// the software-list interface the device accepts; null for none
	virtual const char *image_interface() const noexcept { return nullptr; }
	// bytes at the start of a file that its hash leaves out
	virtual u32 unhashed_header_length() const noexcept { return 0; }

	const std::string &instance_name() const noexcept { return m_instance_name; }
	const std::string &brief_instance_name() const noexcept { return m_brief_instance_name; }
	const std::string &canonical_instance_name() const noexcept { return m_canonical_instance_name; }

	bool is_loaded() const noexcept { return bool(m_file); }
	// the path as mounted; empty when nothing is
	const std::string &filename() const noexcept { return m_filename; }
	// the file's name without its directory, and without its extension too
	std::string basename() const;
	std::string basename_noext() const;

	// Mounts the file at path, replacing what was mounted; on failure the
	// device is left empty.
	osd_file::error load(std::string_view path);
	void unload();

	util::hash_collection calculate_hash_on_file(util::core_file &file) const;

protected:
	void interface_config_complete() override;

private:
	std::string m_instance_name;
	std::string m_brief_instance_name;
	std::string m_canonical_instance_name;
	std::string m_filename;
	util::core_file::ptr m_file;
};

#endif // VEXO_EMU_DIIMAGE_H
