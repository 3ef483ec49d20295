// The conversion runs on the host's x87 extended type, which holds exactly
// this format: its store to double rounds by the control word's mode, which
// is set to nearest for the one store and put back after.
#include "extfloat80.h"

#include <cfloat>
#include <cstring>

static_assert(LDBL_MANT_DIG == 64, "the host's long double must be the x87 extended type");

double extF80M_to_f64(const extFloat80M *a)
{
	unsigned char bytes[sizeof(long double)] = { };
	std::memcpy(bytes, &a->signif, 8);
	std::memcpy(bytes + 8, &a->signExp, 2);
	long double value;
	std::memcpy(&value, bytes, sizeof(value));

	u16 saved;
	asm volatile("fnstcw %0" : "=m"(saved));
	u16 const nearest = u16(saved & ~0x0c00);
	double result;
	asm volatile("fldcw %2\n\tfstpl %0\n\tfldcw %3" : "=m"(result) : "t"(value), "m"(nearest), "m"(saved) : "st");
	return result;
}
