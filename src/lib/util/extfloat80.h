// The 80-bit extended floating-point format: its two fields, and the
// conversion to double that shows such values.
#ifndef VEXO_LIB_UTIL_EXTFLOAT80_H
#define VEXO_LIB_UTIL_EXTFLOAT80_H

#include "coretypes.h"

// the significand with its explicit integer bit, then the sign and the
// 15-bit biased exponent
struct extFloat80M
{
	u64 signif;
	u16 signExp;
};

// rounded to nearest, ties to even; zeros, subnormals, infinities and NaNs
// convert as their kind (a NaN stays a NaN, quiet, with its sign)
double extF80M_to_f64(const extFloat80M *a);

#endif // VEXO_LIB_UTIL_EXTFLOAT80_H
