// Device callbacks.
#include "devcb.h"

#include "device.h"

// Construction registers the callback with its owner, and the base validity check reports nothing.
devcb_base::devcb_base(device_t &owner) : m_owner(owner)
{
	owner.register_callback(*this);
}

devcb_base::~devcb_base() = default;

void devcb_base::validity_check(validity_checker &) const
{
}
