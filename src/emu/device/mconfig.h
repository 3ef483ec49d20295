// The machine configuration: the device tree of one system as its
// configuration functions build it, with the scheduling bounds and layouts
// its devices ask for.
#ifndef VEXO_EMU_MCONFIG_H
#define VEXO_EMU_MCONFIG_H

#include "attotime.h"
#include "device.h"
#include "xtal.h"

#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

struct game_driver;
class device_execute_interface;
class device_slot_interface;
class emu_options;

// A built-in artwork layout.
struct internal_layout
{
	enum class compression : int
	{
		NONE = 0,
		ZLIB = 1
	};

	std::size_t decompressed_size;
	std::size_t compressed_size;
	compression compression_type;
	const u8 *data;
};

class machine_config
{
	friend class device_t;

	struct tag_less
	{
		bool operator()(const char *a, const char *b) const noexcept { return std::strcmp(a, b) < 0; }
	};

public:
	// While a token lives, its device is the one being configured.
	class token
	{
	public:
		token(machine_config &host, device_t &device) noexcept;
		token(token &&that) noexcept;
		token(const token &) = delete;
		token &operator=(const token &) = delete;
		token &operator=(token &&) = delete;
		~token();

	private:
		machine_config *m_host;
		device_t *m_device;
	};

	// What configuration functions add through replace() takes the place of
	// the device of the same tag.
	class replace_helper
	{
	public:
		explicit replace_helper(machine_config &host) noexcept : m_host(host) { }
		device_t &device_add(const char *tag, device_type type, u32 clock) const { return m_host.device_replace(tag, type, clock); }
		device_t &device_add(const char *tag, device_type type, const XTAL &clock) const { return m_host.device_replace(tag, type, clock); }

	private:
		machine_config &m_host;
	};

	using layout_map = std::map<const char *, const internal_layout *, tag_less>;
	using quantum_map = std::map<const char *, attotime, tag_less>;

	// adds the system's root device, which runs the system's configuration,
	// plugs a card into every slot, then completes every device's
	// configuration in tree order
	machine_config(const game_driver &gamedrv, emu_options &options);
	machine_config(const machine_config &) = delete;
	machine_config &operator=(const machine_config &) = delete;
	~machine_config();

	const game_driver &gamedrv() const { return m_gamedrv; }
	emu_options &options() const { return m_options; }
	device_t &root_device() const { return *m_root_device; }
	// the device whose configuration is being added, else null
	device_t *current_device() const { return m_current_device; }
	device_t *device(const char *tag) const { return m_root_device->subdevice(tag); }
	template <class DeviceClass> DeviceClass *device(const char *tag) const { return m_root_device->subdevice<DeviceClass>(tag); }

	// scheduling: the smallest bound any device set, at most the default
	attotime maximum_quantum(const attotime &default_quantum) const;
	void set_maximum_quantum(const attotime &quantum);
	void set_perfect_quantum(device_t &device, std::string tag);
	device_execute_interface *perfect_quantum_device() const;

	// built-in layouts by the tag of the device that set them
	void set_default_layout(const internal_layout &layout);
	const layout_map &default_layouts() const { return m_default_layouts; }

	token begin_configuration(device_t &device) { return token(*this, device); }

	// Tags are relative to the current device, or to the root when they
	// begin with ':'; every component but the last must name a device. A
	// crystal clock is checked against the known crystals first.
	device_t &device_add(const char *tag, device_type type, u32 clock);
	device_t &device_add(const char *tag, device_type type, const XTAL &clock);
	template <class DeviceClass> DeviceClass &device_add(const char *tag, device_type type, u32 clock) { return typed<DeviceClass>(device_add(tag, type, clock)); }
	template <class DeviceClass> DeviceClass &device_add(const char *tag, device_type type, const XTAL &clock) { return typed<DeviceClass>(device_add(tag, type, clock)); }

	// A device whose class takes further constructor arguments after the
	// clock (the class's constructor names its type); its storage is
	// cleared first, as the type's creator does.
	template <class DeviceClass, typename Arg, typename... Args>
	DeviceClass &device_add(const char *tag, device_type type, u32 clock, Arg &&arg, Args &&...args)
	{
		(void)type;
		auto const [basetag, owner] = resolve_owner(tag);
		if (owner && owner->subdevices().find(basetag))
			throw emu_fatalerror("Can't add device '%s': the tag is already in use\n", owner->subtag(basetag));
		void *const storage = ::operator new(sizeof(DeviceClass));
		std::memset(storage, 0, sizeof(DeviceClass));
		std::unique_ptr<device_t> device;
		try
		{
			device.reset(new (storage) DeviceClass(*this, basetag, owner, clock, std::forward<Arg>(arg), std::forward<Args>(args)...));
		}
		catch (...)
		{
			::operator delete(storage);
			throw;
		}
		return typed<DeviceClass>(add_device(std::move(device), owner));
	}

	// A replaced device's place in its owner's list goes to the new one; a
	// tag naming no device only warns, and the new device is appended.
	device_t &device_replace(const char *tag, device_type type, u32 clock);
	device_t &device_replace(const char *tag, device_type type, const XTAL &clock);
	replace_helper replace() { return replace_helper(*this); }

	// Removes a device and its subtree; false, with a warning, when there is
	// no such device. The root and a device being configured cannot go.
	bool device_remove(const char *tag);

	// Completes the configuration of a device added after construction and
	// of every device below it that is not configured yet.
	void complete_subtree(device_t &device);

private:
	template <class DeviceClass>
	static DeviceClass &typed(device_t &device)
	{
		DeviceClass *const result = dynamic_cast<DeviceClass *>(&device);
		if (!result)
			throw std::logic_error(std::string("machine_config: device '") + device.tag() + "' is not of the class asked for");
		return *result;
	}

	static u32 checked_clock(const char *tag, const XTAL &clock);

	std::pair<const char *, device_t *> resolve_owner(const char *tag) const;
	std::tuple<const char *, device_t *, device_t *> prepare_replace(const char *tag);
	device_t &add_device(std::unique_ptr<device_t> &&device, device_t *owner);
	device_t &replace_device(std::unique_ptr<device_t> &&device, device_t &owner, device_t *existing);
	void remove_references(device_t &device);

	// plugs the chosen card into every slot, in tree order
	void add_slot_cards();
	void add_slot_card(device_slot_interface &slot);

	const game_driver &m_gamedrv;
	emu_options &m_options;
	std::unique_ptr<device_t> m_root_device;
	layout_map m_default_layouts;
	device_t *m_current_device = nullptr;
	quantum_map m_maximum_quantums;
	std::pair<device_t *, std::string> m_perfect_quantum_device;
};

#endif // VEXO_EMU_MCONFIG_H
