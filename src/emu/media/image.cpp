// The machine's media images.
#include "image.h"

#include "device/diimage.h"
#include "device/gamedrv.h"
#include "emucore.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/replacefile.h"
#include "softlist_dev.h"

#include "strformat.h"
#include "xmlfile.h"

#include <string>

namespace {

// Carries media names from the options to the image devices and back. The constructor loads what
// the options name, postdevice_init finishes those loads and then hooks unload_all to the
// machine's exit, and unload_all copies the mounted names into the options before it empties the
// devices. Working folders take a separate path, through the two configuration callbacks and the
// node named here.
constexpr const char *IMAGE_DIRECTORIES_NODE = "image_directories";

// the frontend's exit code of a device that failed
constexpr int EXIT_CODE_DEVICE = 4;

// the options' value for a mounted software part, a mounted file or nothing
std::string image_option_value(const device_image_interface &image)
{
	// A part "flop1" of item "game" in list "disks" gives "disks:game:flop1"; a part without a
	// name gives "disks:game".
	if (const software_part *const part = image.software_part_ptr())
	{
		if (!part->name().empty())
			return util::string_format("%s:%s:%s", image.software_list_name(), image.full_software_name(), part->name());
		return util::string_format("%s:%s", image.software_list_name(), image.full_software_name());
	}
	return image.image_name();
}

// the INI lands in a folder of the path that exists
constexpr u32 INI_OPEN_FLAGS = OPEN_FLAG_WRITE | OPEN_FLAG_CREATE;

// "writeconfig" rewrites the system's INI file while the run goes on: a
// failure is said, and ends nothing
void write_system_ini(emu_options &options, const game_driver &system)
{
	std::string error;
	if (!replacing_file::write_text(options.value(OPTION_INIPATH), INI_OPEN_FLAGS, util::string_format("%s.ini", system.name), options.output_ini(), error, true))
		osd_printf_error("Could not write INI file %s.ini\n%s\n", system.name, error);
}

} // anonymous namespace

// Tries each value as a software item, then as a file, then as an image to create, and stops at
// the first that passes. Devices without an option, or with an empty one, are left unmounted.
image_manager::image_manager(running_machine &machine)
	: m_machine(machine)
{
	emu_options &options = machine.options();
	for (device_image_interface &image : device_interface_iterator<device_image_interface>(machine.root_device()))
	{
		if (!image.user_loadable())
			continue;
		const ::image_option *const option = options.find_image_option(image.instance_name());
		if (!option || option->value().empty())
			continue;
		// A copy, because the option is emptied below before the error message quotes the value.
		std::string const value = option->value();

		// an identifier naming no item is still tried as a file
		if (software_name_parse(value) && (image.load_software(value) == image_init_result::PASS))
			continue;
		if (image.load(value) == image_init_result::PASS)
			continue;
		// Creation comes last, so that a file that loads is never replaced by a new image.
		if (image.support_command_line_image_creation() && (image.create(value) == image_init_result::PASS))
			continue;

		// Copied before the unload, so the message does not depend on what the device keeps
		// afterwards.
		std::string const error = image.error();
		image.unload();
		// Emptied before the INI file is written, or the next start would read the failing name
		// back and stop again.
		options.image_option(image.instance_name()).specify(std::string(), true);
		if ((options.int_value(OPTION_WRITECONFIG) != 0))
			write_system_ini(options, machine.system());
		throw emu_fatalerror(EXIT_CODE_DEVICE, util::make_format_argument_pack("Device %s load (-%s %s) failed: %s",
				image.device().name(), image.instance_name(), value, error));
	}

	machine.configuration().config_register(IMAGE_DIRECTORIES_NODE,
			configuration_manager::load_delegate(&image_manager::config_load, "image_manager::config_load", this),
			configuration_manager::save_delegate(&image_manager::config_save, "image_manager::config_save", this));
}

void image_manager::postdevice_init()
{
	for (device_image_interface &image : device_interface_iterator<device_image_interface>(m_machine.root_device()))
	{
		if (image.finish_load() == image_init_result::PASS)
			continue;
		std::string const error = image.error();
		// the file at fault, as a failed open names it
		std::string const file = image.filename() ? std::string(image.filename()) : std::string();
		// The exit notifier is added only after this loop, so the mounts are undone here; the
		// error and file name were copied above because this unloads the failed image too.
		unload_all();
		// File "a.img" with error "short read" gives "a.img: short read"; without a file name the
		// error stands alone.
		throw emu_fatalerror(EXIT_CODE_DEVICE, util::make_format_argument_pack("Device %s load failed: %s", image.device().name(),
				file.empty() ? error : file + ": " + error));
	}
	m_machine.add_notifier(MACHINE_NOTIFY_EXIT, machine_notify_delegate(&image_manager::unload_all, this));
}

void image_manager::unload_all()
{
	// Must run before the loop: the option values are taken from what is still mounted.
	options_extract();
	for (device_image_interface &image : device_interface_iterator<device_image_interface>(m_machine.root_device()))
		image.unload();
}

// A reset-on-load device that waits for its hard reset keeps the new value in
// its option; one that was emptied loses its stale value.
void image_manager::options_extract()
{
	emu_options &options = m_machine.options();
	for (device_image_interface &image : device_interface_iterator<device_image_interface>(m_machine.root_device()))
	{
		const std::string &name = image.instance_name();
		if (image.is_reset_on_load())
		{
			// With "a.img" in the option and a device that is empty and not waiting, no test here
			// holds, so the code below overwrites the stale name. A mounted or waiting device
			// keeps its option untouched.
			const ::image_option *const option = options.find_image_option(name);
			if (image.exists() || image.is_reset_and_loading() || !option || option->value().empty())
				continue;
		}
		if (options.get_entry(name) && options.find_image_option(name))
			options.image_option(name).specify(image_option_value(image), true);
	}
	// Written after the loop, so the file holds the values just extracted.
	if ((options.int_value(OPTION_WRITECONFIG) != 0))
		write_system_ini(options, m_machine.system());
}

int image_manager::write_config(emu_options &options, const char *filename, const game_driver *gamedrv)
{
	// The system's name wins over filename, which counts only when gamedrv is null.
	std::string const name = gamedrv ? util::string_format("%s.ini", gamedrv->name) : std::string(filename ? filename : "");
	std::string error;
	// The error text is not printed here; the caller learns of a failure from the 1 alone.
	return replacing_file::write_text(options.value(OPTION_INIPATH), INI_OPEN_FLAGS, name, options.output_ini(), error, true) ? 0 : 1;
}

void image_manager::config_load(config_type cfg_type, const util::xml::data_node *parentnode)
{
	if ((cfg_type != config_type::SYSTEM) || !parentnode)
		return;
	for (const util::xml::data_node *node = parentnode->get_child("device"); node; node = node->get_next_sibling("device"))
	{
		const char *const instance = node->get_attribute_string("instance", nullptr);
		if (!instance || !*instance)
			continue;
		const char *const directory = node->get_attribute_string("directory", nullptr);
		// A missing attribute skips the entry, while one that is present but empty is still passed
		// on as the folder.
		if (!directory)
			continue;
		for (device_image_interface &image : device_interface_iterator<device_image_interface>(m_machine.root_device()))
		{
			// The walk does not stop at a match, and an entry whose instance no device has changes
			// nothing.
			if (image.instance_name() == instance)
				image.set_working_directory(directory);
		}
	}
}

void image_manager::config_save(config_type cfg_type, util::xml::data_node *parentnode)
{
	if ((cfg_type != config_type::SYSTEM) || !parentnode)
		return;
	// Unlike the constructor, this takes in devices the user cannot load, mounted or not. The
	// attributes written are the ones config_load reads.
	for (device_image_interface &image : device_interface_iterator<device_image_interface>(m_machine.root_device()))
	{
		util::xml::data_node *const node = parentnode->add_child("device", nullptr);
		if (!node)
			continue;
		node->set_attribute("instance", image.instance_name().c_str());
		node->set_attribute("directory", image.working_directory().c_str());
	}
}
