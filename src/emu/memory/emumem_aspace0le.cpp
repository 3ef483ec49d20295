// The address spaces of the 8-bit data buses, little-endian.
#include "emumem_aspace.ipp"

VEXO_INSTANTIATE_ADDRESS_SPACE(0, 0, ENDIANNESS_LITTLE)
VEXO_INSTANTIATE_ADDRESS_SPACE(0, 1, ENDIANNESS_LITTLE)
