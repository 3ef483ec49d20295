// A host clock that stands still until the test moves it, in place of the
// OS clock for as long as it lives.
#ifndef VEXO_TESTS_SUPPORT_TEST_CLOCK_H
#define VEXO_TESTS_SUPPORT_TEST_CLOCK_H

#include "osdclock.h"

namespace vexo_test {

class manual_clock : public osd_clock_override
{
public:
	explicit manual_clock(osd_ticks_t start = 5'000'000'000) : now(start) { osd_set_clock_override(this); }
	~manual_clock() override { osd_set_clock_override(nullptr); }
	manual_clock(const manual_clock &) = delete;
	manual_clock &operator=(const manual_clock &) = delete;

	osd_ticks_t ticks() override { return now; }
	void sleep(osd_ticks_t duration) override { now += duration; }

	osd_ticks_t now;
};

} // namespace vexo_test

#endif // VEXO_TESTS_SUPPORT_TEST_CLOCK_H
