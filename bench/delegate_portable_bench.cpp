// The same measurements with the portable delegate form, when the build has
// not already selected it for delegate_bench.cpp.
#if !defined(VEXO_DELEGATE_PORTABLE)
#define VEXO_DELEGATE_PORTABLE
#include "delegate.h"

#include "delegate_bench_body.h"
#endif
