// Checks of the program's own invariants. A failure is a bug in the program,
// never bad input: it is reported with where it happened and the process stops
// before the broken state can spread.
//
// VEXO_ASSERT(cond, message)      checked in every build; for cold paths.
// VEXO_HOT_ASSERT(cond, message)  checked where NDEBUG is not defined (the test
//                                 build); in Release the condition is only
//                                 type-checked, never evaluated. For hot paths,
//                                 and where Release goes on along a safe path.
// VEXO_UNREACHABLE(message)       marks a path no valid state takes.
#ifndef VEXO_LIB_UTIL_INVARIANT_H
#define VEXO_LIB_UTIL_INVARIANT_H

namespace util::detail {

// Prints "<file>:<line>: invariant failed: <condition>: <message>" (or, with no
// condition, "<file>:<line>: unreachable: <message>") on stderr and aborts.
[[noreturn]] void invariant_failed(const char *file, int line, const char *condition, const char *message) noexcept;

} // namespace util::detail

#define VEXO_ASSERT(cond, message) \
	(__builtin_expect(static_cast<bool>(cond), 1) ? void(0) : ::util::detail::invariant_failed(__FILE__, __LINE__, #cond, message))

#ifdef NDEBUG
#define VEXO_HOT_ASSERT(cond, message) ((void)sizeof(static_cast<bool>(cond)), (void)sizeof(message))
#else
#define VEXO_HOT_ASSERT(cond, message) VEXO_ASSERT(cond, message)
#endif

#define VEXO_UNREACHABLE(message) ::util::detail::invariant_failed(__FILE__, __LINE__, nullptr, message)

#endif // VEXO_LIB_UTIL_INVARIANT_H
