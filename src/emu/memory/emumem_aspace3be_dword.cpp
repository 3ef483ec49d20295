// The address spaces of the 64-bit data buses addressed in dwords and
// qwords, big-endian.
#include "emumem_aspace.ipp"

VEXO_INSTANTIATE_ADDRESS_SPACE(3, -1, ENDIANNESS_BIG)
VEXO_INSTANTIATE_ADDRESS_SPACE(3, 0, ENDIANNESS_BIG)
