// The program's own device types and the fixtures', in that order.
#define VEXO_DEVICE_TYPE_LIST "infoxml_devtypes.lst"
#include "device/devtypes.ipp"
