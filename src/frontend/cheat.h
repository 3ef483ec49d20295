// The cheat engine's manager for one machine; it finds no cheat files yet.
#ifndef VEXO_FRONTEND_CHEAT_H
#define VEXO_FRONTEND_CHEAT_H

class running_machine;

class cheat_manager
{
public:
	explicit cheat_manager(running_machine &machine) : m_machine(machine) { }
	running_machine &machine() const { return m_machine; }

private:
	running_machine &m_machine;
};

#endif // VEXO_FRONTEND_CHEAT_H
