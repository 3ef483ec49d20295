// The slot interface: a device into which a card device plugs. The slot lists
// its options (named card types with settings for the card), names a default
// and may be fixed; the machine configuration plugs the chosen card in.
#ifndef VEXO_EMU_DISLOT_H
#define VEXO_EMU_DISLOT_H

#include "device.h"

#include "corefile.h"
#include "osdcore.h"

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>

// What a slot may go by when it chooses a default card for a software image.
class get_default_card_software_hook
{
public:
	using get_hashfile_extrainfo_func = std::function<bool (util::core_file &, std::string &)>;

	// An empty path, or one that does not open, gives no image; that is not
	// an error. The path may run into an archive.
	get_default_card_software_hook(const std::string &path, get_hashfile_extrainfo_func &&get_hashfile_extrainfo);

	const util::core_file::ptr &image_file() const { return m_image_file; }
	// the extension without its period; empty without an image
	const std::string &file_type() const { return m_file_type; }

	// The extra information the hash files give for the image: the callable
	// is consulted on the first call only.
	bool hashfile_extrainfo(std::string &extrainfo);

private:
	util::core_file::ptr m_image_file;
	std::string m_file_type;
	get_hashfile_extrainfo_func m_get_hashfile_extrainfo;
	bool m_called_get_hashfile_extrainfo = false;
	bool m_has_hash_extrainfo = false;
	std::string m_hash_extrainfo;
};


class device_slot_interface : public device_interface
{
	friend class machine_config;

public:
	// One card type the slot takes, with the settings the card gets.
	class slot_option
	{
	public:
		using machine_config_func = std::function<void (device_t *)>;

		slot_option(const char *name, device_type devtype, bool selectable);

		const char *name() const { return m_name; }
		device_type devtype() const { return m_devtype; }
		bool selectable() const { return m_selectable; }
		const char *default_bios() const { return m_default_bios; }
		const machine_config_func &machine_config() const { return m_machine_config; }
		const input_device_default *input_device_defaults() const { return m_input_device_defaults; }
		u32 clock() const { return m_clock; }

		slot_option &clock(u32 clock) { m_clock = clock; return *this; }
		slot_option &default_bios(const char *bios) { m_default_bios = bios; return *this; }
		slot_option &machine_config(machine_config_func config) { m_machine_config = std::move(config); return *this; }
		slot_option &input_device_defaults(const input_device_default *defaults) { m_input_device_defaults = defaults; return *this; }

	private:
		const char *m_name;
		device_type m_devtype;
		bool m_selectable;
		const char *m_default_bios = nullptr;
		machine_config_func m_machine_config;
		const input_device_default *m_input_device_defaults = nullptr;
		u32 m_clock = 0;
	};

	using option_map = std::unordered_map<std::string, std::unique_ptr<slot_option> >;

	device_slot_interface(const machine_config &mconfig, device_t &device);
	~device_slot_interface() override;

	// Options are fatal errors without a name or when the name is taken.
	slot_option &option_add(const char *name, device_type devtype);
	slot_option &option_add_internal(const char *name, device_type devtype);
	// an existing option, for further settings; fatal when there is none
	slot_option &config_option(const char *name);
	// clears the options, to fill them again from another list
	void option_reset() { m_options.clear(); }

	void set_default_clock(u32 clock) { m_default_clock = clock; }
	void set_default_option(const char *option) { m_default_option = option; }
	void set_fixed(bool fixed) { m_fixed = fixed; }

	const option_map &option_list() const { return m_options; }
	// null for a null or unknown name
	const slot_option *option(const char *name) const;
	const char *default_option() const { return m_default_option; }
	bool fixed() const { return m_fixed; }
	bool has_selectable_options() const;
	device_t *get_card_device() const { return m_card_device; }

	// the option for the image in the hook, or an empty string for none
	virtual std::string get_default_card_software(get_default_card_software_hook &hook) const;

protected:
	void interface_validity_check(validity_checker &valid) const override;

private:
	slot_option &add_option(const char *name, device_type devtype, bool selectable);

	option_map m_options;
	u32 m_default_clock;
	const char *m_default_option = nullptr;
	bool m_fixed = false;
	device_t *m_card_device = nullptr;
};


// A slot that takes one kind of card: a configured card without the card
// interface is a validity error and stops the machine at start.
template <class Card>
class device_single_card_slot_interface : public device_slot_interface
{
protected:
	using device_slot_interface::device_slot_interface;

	void interface_validity_check(validity_checker &valid) const override
	{
		device_slot_interface::interface_validity_check(valid);
		device_t *const card = get_card_device();
		if (card && !dynamic_cast<Card *>(card))
			osd_printf_error("Card device %s (%s) does not implement %s\n", card->tag(), card->name(), typeid(Card).name());
	}

	void interface_pre_start() override
	{
		device_slot_interface::interface_pre_start();
		device_t *const card = get_card_device();
		if (card && !dynamic_cast<Card *>(card))
			throw emu_fatalerror("slot '%s' card device %s (%s) does not implement %s\n", device().tag(), card->tag(), card->name(), typeid(Card).name());
	}
};

#endif // VEXO_EMU_DISLOT_H
