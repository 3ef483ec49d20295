// Device callbacks: what every width shares, out of line.
#include "devcb.h"

#include "emucore.h"
#include "machine/machine.h"
#include "mconfig.h"

#include "osdcore.h"

// Does the part of a callback's work that does not depend on its value type: the header's
// templates record targets, and the functions here check them or find them by tag. The validation
// functions print an error and return, so one pass can report several bad bindings, while the
// lookups used during resolving throw for a missing target, except that outputs are created on
// demand. The default space starts as a null pointer, so resolve_space has to run before any call
// that relies on it.
devcb_base::devcb_base(device_t &owner)
	: m_owner(owner)
	, m_space_device(owner, finder_base::DUMMY_TAG)
{
	owner.register_callback(*this);
}

devcb_base::~devcb_base() = default;

device_t &devcb_base::base_device() const
{
	device_t *const current = m_owner.mconfig().current_device();
	return current ? *current : m_owner;
}

// Only records the tag and number; the space itself is looked up later by resolve_space, so
// calling this after resolving leaves m_space as it was.
void devcb_base::set_space(const char *tag, int spacenum)
{
	m_space_device.set_tag(tag);
	m_space_num = spacenum;
}

void devcb_base::set_space(const finder_base &finder, int spacenum)
{
	m_space_device.set_tag(finder);
	m_space_num = spacenum;
}

// A space that is missing or misnumbered was reported at validation; here it
// quietly becomes the machine's placeholder space.
void devcb_base::resolve_space()
{
	device_memory_interface *const memory = m_space_device.target();
	// Both tests come before space() is called; failing either still leaves m_space pointing at a
	// real object for default_space() to dereference.
	if (memory && memory->has_space(m_space_num))
		m_space = &memory->space(m_space_num);
	else
		m_space = &m_owner.machine().dummy_space();
}

void devcb_base::validity_check(validity_checker &) const
{
	device_memory_interface *const memory = m_space_device.target();
	if (memory)
	{
		// The device exists here, so only its space number can be wrong.
		if (!memory->space_config(m_space_num))
			osd_printf_error("Callback references non-existent memory space %d of device %s (%s)\n", m_space_num, memory->device().tag(), memory->device().name());
	}
	else if (!m_space_device.has_dummy_tag())
	{
		osd_printf_error("Callback references non-existent memory space device tag %s\n", m_space_device.finder_tag());
	}
}

void devcb_base::validate_delegate_tag(bool write, const std::pair<device_t &, const char *> &target, const char *name)
{
	auto const &[base, tag] = target;
	// devcb_make_bound_delegate sets a null tag because its object is already known, so there is
	// nothing to look up.
	if (!tag || !*tag || base.subdevice(tag))
		return;
	if (write)
		osd_printf_error("Write callback bound to non-existent object tag %s (%s)\n", base.subtag(tag), name);
	else
		osd_printf_error("Read callback bound to non-existent object tag %s (%s)\n", base.subtag(tag), name);
}

// Returns a reference because the builders keep the port's address in their read and write
// functions, which do no null check.
ioport_port &devcb_base::find_ioport(bool write, device_t &base, const std::string &tag)
{
	ioport_port *const port = base.ioport(tag);
	if (port)
		return *port;
	if (write)
		throw emu_fatalerror("Write callback bound to non-existent I/O port %s of device %s (%s)\n", tag, base.tag(), base.name());
	throw emu_fatalerror("Read callback bound to non-existent I/O port %s of device %s (%s)\n", tag, base.tag(), base.name());
}

memory_bank &devcb_base::find_membank(device_t &base, const std::string &tag)
{
	// The message can say "Write" outright, since only write callbacks offer a bank binding.
	memory_bank *const bank = base.membank(tag);
	if (!bank)
		throw emu_fatalerror("Write callback bound to non-existent memory bank %s of device %s (%s)\n", tag, base.tag(), base.name());
	return *bank;
}

output_manager::output_item &devcb_base::find_output(device_t &device, const std::string &name)
{
	return device.machine().output().find_or_create_item(name, 0);
}

namespace {

// the device the tag names (the base itself when empty), or null
device_t *inputline_device(device_t &base, const std::string &tag)
{
	return tag.empty() ? &base : base.subdevice(tag.c_str());
}

bool valid_inputline(int linenum)
{
	// INPUT_LINE_COUNT itself is already out of range; the last valid line is one below it.
	return (linenum >= 0) && (linenum < INPUT_LINE_COUNT);
}

} // anonymous namespace

void devcb_base::validate_inputline(device_t &base, const std::string &tag, int linenum)
{
	// Each test needs the one before it to have passed, so at most one error is printed per
	// binding.
	device_t *const device = inputline_device(base, tag);
	if (!device)
	{
		osd_printf_error("Write callback bound to non-existent object tag %s\n", tag);
		return;
	}
	if (!dynamic_cast<device_execute_interface *>(device))
	{
		osd_printf_error("Write callback bound to device %s (%s) that does not implement device_execute_interface\n", device->tag(), device->name());
		return;
	}
	if (!valid_inputline(linenum))
		osd_printf_error("Write callback bound to non-existent input line %d of device %s (%s)\n", linenum, device->tag(), device->name());
}

device_execute_interface &devcb_base::find_inputline(device_t &base, const std::string &tag)
{
	device_t *const device = inputline_device(base, tag);
	if (!device)
		throw emu_fatalerror("Write callback bound to non-existent object tag %s\n", tag);
	device_execute_interface *const exec = dynamic_cast<device_execute_interface *>(device);
	if (!exec)
		throw emu_fatalerror("Write callback bound to device %s (%s) that does not implement device_execute_interface\n", device->tag(), device->name());
	return *exec;
}

// Kept apart from find_inputline because a binding made with an interface skips the lookup but
// still needs its line number checked.
void devcb_base::check_inputline(device_execute_interface &exec, int linenum)
{
	if (!valid_inputline(linenum))
		throw emu_fatalerror("Write callback bound to non-existent input line %d of device %s (%s)\n", linenum, exec.device().tag(), exec.device().name());
}

void devcb_base::log_line(device_t &device, const std::string &message)
{
	// The order matters: machine() is asked only once a running machine is known to exist.
	if (!device.has_running_machine() || !device.machine().allow_logging())
		return;
	device.logerror("%s: %s\n", device.machine().describe_context(), message);
}
