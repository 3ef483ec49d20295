// Managers whose subsystems have not landed yet are stand-ins that only note
// what the machine asked of them; the start-up tests read the notes to check
// the order in which a machine is brought up.
#ifndef VEXO_EMU_STANDIN_H
#define VEXO_EMU_STANDIN_H

namespace emu::standin {

using note_function = void (*)(const char *what);

// null unless a test listens
inline note_function g_listener = nullptr;

inline void note(const char *what)
{
	if (g_listener)
		g_listener(what);
}

} // namespace emu::standin

#endif // VEXO_EMU_STANDIN_H
