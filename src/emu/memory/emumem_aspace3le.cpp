// The address spaces of the 64-bit data buses addressed in bytes and words,
// little-endian; the other two are in emumem_aspace3le_dword.cpp.
#include "emumem_aspace.ipp"

VEXO_INSTANTIATE_ADDRESS_SPACE(3, -3, ENDIANNESS_LITTLE)
VEXO_INSTANTIATE_ADDRESS_SPACE(3, -2, ENDIANNESS_LITTLE)
