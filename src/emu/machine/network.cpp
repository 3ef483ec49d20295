/*
 * Carries each network device's host interface number and MAC address between the device tree and
 * the configuration. The constructor registers a load and a save callback, which act on the
 * system's own settings alone and pair entries with devices by tag. Saving writes the address in
 * the same text form that loading parses.
 */
#include "network.h"

#include "device/dinetwork.h"
#include "machine.h"

#include "strformat.h"
#include "xmlfile.h"

#include <cctype>
#include <cstring>

namespace {

constexpr std::size_t MAC_TEXT_LENGTH = 17;

// Six colon-separated pairs of hexadecimal digits; anything else leaves the
// address as it was.
bool parse_mac(const char *text, char (&mac)[6])
{
	// Six pairs and five colons make 17. With the length settled first, every index below, up to
	// text[16], stays inside the string.
	if (std::strlen(text) != MAC_TEXT_LENGTH)
		return false;
	// Expects a hexadecimal digit, which the first loop has established: 'B' is lowered to 'b' and
	// gives 1 + 10 = 11.
	auto const digit = [] (char c) -> int
	{
		return std::isdigit(u8(c)) ? c - '0' : std::tolower(u8(c)) - 'a' + 10;
	};
	for (int i = 0; i < 6; ++i)
	{
		const char *const pair = text + 3 * i;
		if (!std::isxdigit(u8(pair[0])) || !std::isxdigit(u8(pair[1])) || (i < 5 && pair[2] != ':'))
			return false;
	}
	// Writing starts once all six pairs have passed, so a bad last pair can't leave half an
	// address behind.
	for (int i = 0; i < 6; ++i)
		mac[i] = char((digit(text[3 * i]) << 4) | digit(text[3 * i + 1]));
	return true;
}

} // anonymous namespace

network_manager::network_manager(running_machine &machine)
	: m_machine(machine)
{
	machine.configuration().config_register("network",
			configuration_manager::load_delegate(&network_manager::config_load, "network_manager::config_load", this),
			configuration_manager::save_delegate(&network_manager::config_save, "network_manager::config_save", this));
}

void network_manager::config_load(config_type cfg_type, const util::xml::data_node *parentnode)
{
	if (cfg_type != config_type::SYSTEM || !parentnode)
		return;

	for (const util::xml::data_node *node = parentnode->get_child("device"); node; node = node->get_next_sibling("device"))
	{
		const char *const tag = node->get_attribute_string("tag", nullptr);
		if (!tag || !*tag)
			continue;
		for (device_network_interface &network : device_interface_iterator<device_network_interface>(m_machine.root_device()))
		{
			if (std::strcmp(tag, network.device().tag()) != 0)
				continue;
			// An entry without an "interface" attribute selects 0, while a missing or malformed
			// "mac" leaves the device's address alone.
			network.set_interface(node->get_attribute_int("interface", 0));
			const char *const mac_text = node->get_attribute_string("mac", nullptr);
			char mac[6];
			if (mac_text && parse_mac(mac_text, mac))
				network.set_mac(mac);
		}
	}
}

void network_manager::config_save(config_type cfg_type, util::xml::data_node *parentnode) const
{
	if (cfg_type != config_type::SYSTEM || !parentnode)
		return;

	for (device_network_interface &network : device_interface_iterator<device_network_interface>(m_machine.root_device()))
	{
		util::xml::data_node *const node = parentnode->add_child("device", nullptr);
		if (!node)
			continue;
		node->set_attribute("tag", network.device().tag());
		node->set_attribute_int("interface", network.get_interface());
		const char *const mac = network.get_mac();
		// The u8 casts keep bytes from 0x80 up from turning negative where char is signed.
		node->set_attribute("mac", util::string_format("%02x:%02x:%02x:%02x:%02x:%02x",
				u8(mac[0]), u8(mac[1]), u8(mac[2]), u8(mac[3]), u8(mac[4]), u8(mac[5])).c_str());
	}
}
