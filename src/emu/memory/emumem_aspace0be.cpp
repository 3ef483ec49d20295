// The address spaces of the 8-bit data buses, big-endian.
#include "emumem_aspace.ipp"

VEXO_INSTANTIATE_ADDRESS_SPACE(0, 0, ENDIANNESS_BIG)
VEXO_INSTANTIATE_ADDRESS_SPACE(0, 1, ENDIANNESS_BIG)
