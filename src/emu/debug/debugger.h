// The debugger manager: the root of the debugger, made only while the
// debugger is enabled; it owns the global state, the console and the
// command set.
#ifndef VEXO_EMU_DEBUG_DEBUGGER_H
#define VEXO_EMU_DEBUG_DEBUGGER_H

#include <memory>

class running_machine;
class debugger_commands;
class debugger_console;
class debugger_cpu;

class debugger_manager
{
public:
	explicit debugger_manager(running_machine &machine);
	~debugger_manager();
	debugger_manager(const debugger_manager &) = delete;
	debugger_manager &operator=(const debugger_manager &) = delete;

	running_machine &machine() const { return m_machine; }
	debugger_commands &commands() const { return *m_commands; }
	debugger_cpu &cpu() const { return *m_cpu; }
	debugger_console &console() const { return *m_console; }

	void debug_break();
	bool within_instruction_hook() const;
	void refresh_display();

private:
	running_machine &m_machine;
	std::unique_ptr<debugger_commands> m_commands;
	std::unique_ptr<debugger_cpu> m_cpu;
	std::unique_ptr<debugger_console> m_console;
};

// flushes the traces of the machine whose debugger exists; for the exit handlers
void debugger_flush_all_traces_on_abnormal_exit();

#endif // VEXO_EMU_DEBUG_DEBUGGER_H
