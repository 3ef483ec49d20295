// The fixtures' device types, the only ones this program lists.
#define VEXO_DEVICE_TYPE_LIST "audit_devtypes.lst"
#include "device/devtypes.ipp"
