// Device delegates: finding the target device by tag.
#include "devdelegate.h"

#include "device.h"
#include "emucore.h"
#include "mconfig.h"

namespace emu::detail {

void device_delegate_helper::set_tag(char const *tag)
{
	// Outside configuration there is no current device; the tag then stays
	// relative to the base the delegate already has.
	device_t *const current = m_base.get().mconfig().current_device();
	if (current)
		m_base = *current;
	assign_tag(tag);
}

void device_delegate_helper::set_tag(device_t &base, char const *tag)
{
	m_base = base;
	assign_tag(tag);
}

void device_delegate_helper::set_tag(device_t &object)
{
	m_base = object;
	assign_tag(DEVICE_SELF);
}

void device_delegate_helper::assign_tag(char const *tag)
{
	m_has_tag = tag != nullptr;
	// most handlers of a map name their base itself, by an empty tag
	if (!tag || !*tag)
		m_tag.clear();
	else
		m_tag.assign(tag);
}

device_t &device_delegate_helper::bound_object() const
{
	device_t &base = m_base.get();
	if (m_tag.empty())
		return base;
	device_t *const result = base.subdevice(m_tag.c_str());
	if (!result)
		throw emu_fatalerror("Unable to locate device '%s' relative to '%s'\n", m_tag, base.tag());
	return *result;
}

delegate_late_bind &device_delegate_helper::bound_late_bind_object() const
{
	return bound_object();
}

} // namespace emu::detail
