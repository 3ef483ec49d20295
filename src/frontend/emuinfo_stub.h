// The core's frontend hooks for the programs that carry no frontend: the
// tests, the benchmarks and the fuzz targets. Nothing is drawn and no script
// runs; the requests for the system selection are kept for a test to see.
#ifndef VEXO_FRONTEND_EMUINFO_STUB_H
#define VEXO_FRONTEND_EMUINFO_STUB_H

#include <string>
#include <vector>

class running_machine;

namespace emuinfo_stub {

std::vector<running_machine *> &ui_chooser_requests();

// what reached the layout hook: how many documents, and the last one's
// script text (empty without one), kept as text only
struct layout_hook_record
{
	unsigned calls = 0;
	std::string last_script;
};
layout_hook_record &layout_hook();

} // namespace emuinfo_stub

#endif // VEXO_FRONTEND_EMUINFO_STUB_H
