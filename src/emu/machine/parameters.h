// Parameters: texts a system stores by full tag for its devices to read.
#ifndef VEXO_EMU_PARAMETERS_H
#define VEXO_EMU_PARAMETERS_H

#include <map>
#include <string>

class running_machine;

class parameters_manager
{
public:
	explicit parameters_manager(running_machine &machine) : m_machine(machine) { }

	running_machine &machine() const { return m_machine; }

	// the text stored for a full tag, or an empty string
	std::string lookup(std::string tag) const;
	void add(std::string tag, std::string value);

private:
	running_machine &m_machine;
	std::map<std::string, std::string> m_parameters;
};

#endif // VEXO_EMU_PARAMETERS_H
