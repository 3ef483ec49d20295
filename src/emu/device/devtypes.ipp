// Registers the program's device types from one central list. Include it
// from exactly one source file of the final program: its static initialiser
// registers every listed type in list order, whatever order the other files
// initialise in, and its references keep the linker from dropping a device's
// object file out of a static library.
//
// VEXO_DEVICE_TYPE_LIST names another list file; the default is devtypes.lst.
#include "device.h"

#ifndef VEXO_DEVICE_TYPE_LIST
#define VEXO_DEVICE_TYPE_LIST "devtypes.lst"
#endif

#define VEXO_DEVICE_TYPE(Type) extern emu::detail::device_type_impl_base Type##_device_type_record;
#include VEXO_DEVICE_TYPE_LIST
#undef VEXO_DEVICE_TYPE

namespace {

struct central_device_type_list
{
	central_device_type_list()
	{
#define VEXO_DEVICE_TYPE(Type) emu::detail::device_registrar::register_device(Type##_device_type_record);
#include VEXO_DEVICE_TYPE_LIST
#undef VEXO_DEVICE_TYPE
	}
};

const central_device_type_list s_central_device_type_list;

} // anonymous namespace
