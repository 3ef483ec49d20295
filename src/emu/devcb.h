// Device callbacks: the base every callback object of a device shares. Only
// what the device model calls is here so far.
#ifndef VEXO_EMU_DEVCB_H
#define VEXO_EMU_DEVCB_H

class device_t;
class validity_checker;

class devcb_base
{
public:
	devcb_base(const devcb_base &) = delete;
	devcb_base &operator=(const devcb_base &) = delete;
	virtual ~devcb_base();

	device_t &owner() const { return m_owner; }

	// the callback's own configuration check
	virtual void validity_check(validity_checker &valid) const;

protected:
	// registers with the owner, which checks its callbacks in this order
	explicit devcb_base(device_t &owner);

private:
	device_t &m_owner;
};

#endif // VEXO_EMU_DEVCB_H
