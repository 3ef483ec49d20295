// Counting a file's problems so that only the first few are said.
#ifndef VEXO_LIB_UTIL_PROBLEMTALLY_H
#define VEXO_LIB_UTIL_PROBLEMTALLY_H

namespace util {

// A damaged file cannot flood the terminal: the first few problems are said
// and the rest only counted, the count said at the end.
class problem_tally
{
public:
	static constexpr unsigned SHOWN = 5;

	// true while the problem just counted is one to say
	bool count() noexcept { return ++m_total <= SHOWN; }
	unsigned unsaid() const noexcept { return (m_total > SHOWN) ? (m_total - SHOWN) : 0; }

private:
	unsigned m_total = 0;
};

} // namespace util

#endif // VEXO_LIB_UTIL_PROBLEMTALLY_H
