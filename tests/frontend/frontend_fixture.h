// Systems of the frontend tests' own driver list: a family of three
// generations, the types and screens the INI chain tells apart, and a
// system whose configuration throws a chosen exit code.
#ifndef VEXO_TESTS_FRONTEND_FRONTEND_FIXTURE_H
#define VEXO_TESTS_FRONTEND_FRONTEND_FIXTURE_H

#include "machine/emuopts.h"
#include "osdepend.h"

#include <functional>
#include <string>
#include <vector>

class running_machine;
struct lua_State;

namespace frontend_test {

// the exit code fxfatal's configuration throws with
extern int fatal_code;

// An OS layer that hands each frame of a machine to the test's script.
class scripted_osd : public osd_interface
{
public:
	// called on a running machine's frames with the frame number, 0 first
	using step = std::function<void (running_machine &machine, int frame)>;

	// a machine built after a hard reset may reuse its predecessor's address;
	// a keyboard with one key answers the start-up boxes
	void init(running_machine &machine) override;
	void update(bool skip_redraw) override;
	void input_update() override { }

	void add_step(step s) { m_steps.push_back(std::move(s)); }
	// the systems the frames came from, one entry per machine
	const std::vector<std::string> &machines() const { return m_machines; }

private:
	std::vector<step> m_steps;
	std::vector<std::string> m_machines;
	running_machine *m_current = nullptr;
	int m_frame = 0;
	s32 m_answer_key = 0;
};

// Options for runs in a folder of the test's own: every file goes there,
// as defaults that INI files may still change.
void point_options_at(emu_options &options, const std::string &folder);

// A global of the state as text (its tostring), "(nil)" when it is nil.
std::string script_global(lua_State *L, const char *name);

} // namespace frontend_test

#endif // VEXO_TESTS_FRONTEND_FRONTEND_FIXTURE_H
