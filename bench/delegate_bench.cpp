// Cost of a delegate call against a direct and a virtual call, in the form
// the build selects.
#include "delegate.h"

#include "delegate_bench_body.h"
