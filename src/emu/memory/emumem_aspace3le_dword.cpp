// The address spaces of the 64-bit data buses addressed in dwords and
// qwords, little-endian.
#include "emumem_aspace.ipp"

VEXO_INSTANTIATE_ADDRESS_SPACE(3, -1, ENDIANNESS_LITTLE)
VEXO_INSTANTIATE_ADDRESS_SPACE(3, 0, ENDIANNESS_LITTLE)
