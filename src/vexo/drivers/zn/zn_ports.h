// The ZN boards' input ports: the base definition and the per-game variants
// a system's record names.
#ifndef VEXO_VEXO_DRIVERS_ZN_ZN_PORTS_H
#define VEXO_VEXO_DRIVERS_ZN_ZN_PORTS_H

#include "input/ioport.h"

#include <string>

void construct_ioport_zn(device_t &owner, ioport_list &portlist, std::string &errorbuf);
void construct_ioport_zn6b(device_t &owner, ioport_list &portlist, std::string &errorbuf);
void construct_ioport_znt(device_t &owner, ioport_list &portlist, std::string &errorbuf);
void construct_ioport_bldyror2(device_t &owner, ioport_list &portlist, std::string &errorbuf);
void construct_ioport_aerofgts(device_t &owner, ioport_list &portlist, std::string &errorbuf);
void construct_ioport_nbajamex(device_t &owner, ioport_list &portlist, std::string &errorbuf);
void construct_ioport_zn4w(device_t &owner, ioport_list &portlist, std::string &errorbuf);
void construct_ioport_primrag2(device_t &owner, ioport_list &portlist, std::string &errorbuf);

#endif // VEXO_VEXO_DRIVERS_ZN_ZN_PORTS_H
