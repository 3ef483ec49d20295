// The image interface.
#include "diimage.h"

#include "mconfig.h"

#include <cstring>
#include <vector>

device_image_interface::device_image_interface(const machine_config &mconfig, device_t &device)
	: device_interface(device, "image")
{
	(void)mconfig;
}

device_image_interface::~device_image_interface() = default;

// Every device of the tree is configured by now, so the count of devices of
// the same kind is final.
void device_image_interface::interface_config_complete()
{
	// The index counts from one, so a zero would mean this image was not met in the walk.
	int count = 0;
	int index = 0;
	for (device_image_interface &image : device_interface_iterator<device_image_interface>(device().mconfig().root_device()))
	{
		// The names are C strings, so their text is compared, not their addresses.
		if (std::strcmp(image.image_type_name(), image_type_name()) != 0)
			continue;
		++count;
		if (&image == this)
			index = count;
	}
	// With two images of type "cartridge", the second gets "cartridge2" for both long names; a
	// lone one gets canonical "cartridge1" but instance name "cartridge".
	std::string const suffix = std::to_string(index);
	m_canonical_instance_name = image_type_name() + suffix;
	m_instance_name = image_type_name();
	m_brief_instance_name = image_brief_type_name();
	if (count > 1)
	{
		m_instance_name += suffix;
		m_brief_instance_name += suffix;
	}
}

std::string device_image_interface::basename() const
{
	return core_filename_extract_base(m_filename, false);
}

std::string device_image_interface::basename_noext() const
{
	return core_filename_extract_base(m_filename, true);
}

osd_file::error device_image_interface::load(std::string_view path)
{
	unload();
	std::string name(path);
	util::core_file::ptr file;
	// Opening goes into a local pointer, so the file and its name are set together and only after
	// success.
	osd_file::error const err = util::core_file::open(name, OPEN_FLAG_READ, file);
	if (err != osd_file::error::NONE)
		return err;
	m_file = std::move(file);
	m_filename = std::move(name);
	return osd_file::error::NONE;
}

void device_image_interface::unload()
{
	m_file.reset();
	m_filename.clear();
}

util::hash_collection device_image_interface::calculate_hash_on_file(util::core_file &file) const
{
	util::hash_collection hashes;
	// A failed seek returns the collection before hashing has begun.
	if (file.seek(unhashed_header_length(), 0) != 0)
		return hashes;
	std::vector<u8> chunk(64 * 1024);
	hashes.begin();
	// A read of zero bytes ends the loop; only the bytes got are hashed, as the last chunk may be
	// short.
	for (u32 got; (got = file.read(chunk.data(), u32(chunk.size()))) != 0; )
		hashes.buffer(chunk.data(), got);
	hashes.end();
	// Leaves the file at its start, whatever position the caller had.
	file.seek(0, 0);
	return hashes;
}
