// The one place of the program that registers its device types, in the
// order of the central list.
#include "device/devtypes.ipp"
