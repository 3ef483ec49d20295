// The network manager: which host interface and MAC address each emulated
// network device uses, kept in the system's configuration file.
#ifndef VEXO_EMU_NETWORK_H
#define VEXO_EMU_NETWORK_H

#include "config.h"

class running_machine;

namespace util::xml { class data_node; }

class network_manager
{
public:
	explicit network_manager(running_machine &machine);
	network_manager(const network_manager &) = delete;
	network_manager &operator=(const network_manager &) = delete;

	running_machine &machine() const { return m_machine; }

	// the "network" section of the configuration
	void config_load(config_type cfg_type, const util::xml::data_node *parentnode);
	void config_save(config_type cfg_type, util::xml::data_node *parentnode) const;

private:
	running_machine &m_machine;
};

#endif // VEXO_EMU_NETWORK_H
