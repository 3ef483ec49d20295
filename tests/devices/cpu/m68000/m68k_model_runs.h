// A model's cases through the core: each case run on a quiet recording rig
// of each model named, at most 20 failures reported a model.
#ifndef VEXO_TESTS_DEVICES_CPU_M68000_M68K_MODEL_RUNS_H
#define VEXO_TESTS_DEVICES_CPU_M68000_M68K_MODEL_RUNS_H

#include "m68k_rig.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace m68k_test {

// check(rig, case, failure) runs one case and returns whether it passed,
// having written what went wrong to failure when it did not
template <class Case, class Check>
void run_model_cases(const std::vector<const std::remove_reference_t<device_type> *> &types, const std::vector<Case> &cases, Check check)
{
	for (const auto *type : types)
	{
		m68k_rig rig(*type);
		rig.logging = false;
		int failures = 0;
		std::ostringstream failure;
		for (const Case &c : cases)
		{
			if (check(rig, c, failure))
				continue;
			ADD_FAILURE() << rig.cpu().shortname() << ' ' << failure.str();
			failure.str("");
			if (++failures > 20)
				break;
		}
	}
}

} // namespace m68k_test

#endif // VEXO_TESTS_DEVICES_CPU_M68000_M68K_MODEL_RUNS_H
