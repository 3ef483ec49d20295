// The GL shader tool.
#include "gl_shader_tool.h"

int gl_round_to_pow2(int v)
{
	if ((v & (v - 1)) == 0)
		return v;
	v |= v >> 1;
	v |= v >> 2;
	v |= v >> 4;
	v |= v >> 8;
	return v + 1;
}
