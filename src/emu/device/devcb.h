// Device callbacks: the member objects through which a device reads its input
// lines and ports and drives its outputs. The machine configuration binds each
// one to targets (a member function of a device, an I/O port, a memory bank, a
// named output, another device's input line, a constant, a log line or
// nothing); the owner resolves it once when it starts, and from then on a read
// ORs what its targets answer and a write reaches every target in binding
// order.
//
// A binding is made in one configuring statement:
//     m_irq.bind().set_inputline(":maincpu", 3).invert();
// The binder hands back a builder; the statement may adjust its transform, and
// the builder registers itself with the callback when the statement ends.
#ifndef VEXO_EMU_DEVCB_H
#define VEXO_EMU_DEVCB_H

#include "devdelegate.h"
#include "devfind.h"
#include "device.h"
#include "diexec.h"
#include "dimemory.h"
#include "input/ioport.h"
#include "machine/output.h"
#include "memory/emumem.h"

#include "osdcore.h"

#include "coretypes.h"

#include <concepts>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

class validity_checker;

// A member function and its name, for every operation that takes one:
// m_irq.bind().set(FUNC(psxirq_device::intin3)).
#ifndef FUNC
#define FUNC(x) &x, #x
#endif


namespace emu::detail {

template <typename T> concept devcb_unsigned =
		std::same_as<T, u8> || std::same_as<T, u16> || std::same_as<T, u32> || std::same_as<T, u64>;
template <typename T> concept devcb_value = devcb_unsigned<T> || std::same_as<T, int>;

// the wider of two value types, taken unsigned
template <typename A, typename B>
using devcb_wider_t = std::conditional_t<(sizeof(A) >= sizeof(B)), std::make_unsigned_t<A>, std::make_unsigned_t<B> >;

// The member-function shapes a callback can call: what the member takes of
// the callback's (space, offset, data, mem_mask).
template <typename Signature>
struct devcb_shape
{
	static constexpr bool is_read = false;
	static constexpr bool is_write = false;
};

template <bool Read, bool Space, bool Offset, bool Mask, typename Value>
struct devcb_shape_of
{
	using value_type = Value;
	static constexpr bool is_read = Read;
	static constexpr bool is_write = !Read;
	static constexpr bool takes_space = Space;
	static constexpr bool takes_offset = Offset;
	static constexpr bool takes_mask = Mask;
};

template <devcb_unsigned V> struct devcb_shape<V (address_space &, offs_t, V)> : devcb_shape_of<true, true, true, true, V> { };
template <devcb_unsigned V> struct devcb_shape<V (offs_t, V)> : devcb_shape_of<true, false, true, true, V> { };
template <devcb_unsigned V> struct devcb_shape<V (offs_t)> : devcb_shape_of<true, false, true, false, V> { };
template <devcb_value V> struct devcb_shape<V ()> : devcb_shape_of<true, false, false, false, V> { };
template <devcb_unsigned V> struct devcb_shape<void (address_space &, offs_t, V, V)> : devcb_shape_of<false, true, true, true, V> { };
template <devcb_unsigned V> struct devcb_shape<void (offs_t, V, V)> : devcb_shape_of<false, false, true, true, V> { };
template <devcb_unsigned V> struct devcb_shape<void (offs_t, V)> : devcb_shape_of<false, false, true, false, V> { };
template <devcb_value V> struct devcb_shape<void (V)> : devcb_shape_of<false, false, false, false, V> { };

template <typename Delegate> struct devcb_delegate_shape;
template <typename R, typename... A>
struct devcb_delegate_shape<emu::device_delegate<R (A...)> > : devcb_shape<R (A...)> { };

// a member-function pointer: its class and the delegate that calls it
template <typename F> struct devcb_member;
template <typename R, class C, typename... A>
struct devcb_member<R (C::*)(A...)>
{
	using object_type = C;
	using signature = R (A...);
	using delegate_type = emu::device_delegate<signature>;
};
template <typename R, class C, typename... A>
struct devcb_member<R (C::*)(A...) const> : devcb_member<R (C::*)(A...)> { };

template <typename F> concept devcb_member_function = std::is_member_function_pointer_v<F>;

// the member function of a device found by tag when the callback resolves
template <typename F>
typename devcb_member<F>::delegate_type devcb_make_delegate(device_t &base, const char *tag, F function, const char *name)
{
	typename devcb_member<F>::delegate_type result(base);
	result.set_tag(base, tag);
	result.set(function, name);
	return result;
}

// the member function of a device given now: bound at once, nothing to look up
template <class DeviceClass, typename F>
typename devcb_member<F>::delegate_type devcb_make_bound_delegate(DeviceClass &device, F function, const char *name)
{
	using object_type = typename devcb_member<F>::object_type;
	using named_type = emu::named_delegate<typename devcb_member<F>::signature>;
	object_type *object;
	if constexpr (std::is_base_of_v<object_type, DeviceClass>)
		object = &device;
	else
		object = dynamic_cast<object_type *>(&device);
	if (!object)
		throw binding_type_exception(typeid(object_type), typeid(device));
	typename devcb_member<F>::delegate_type result(device);
	static_cast<named_type &>(result) = named_type(function, name, object);
	result.set_tag(device, nullptr);
	return result;
}

// The XOR value and mask a builder carries into its target, in the
// builder's transform width; exor accumulates, mask replaces.
template <class Impl, typename T>
class devcb_transform
{
public:
	using transform_type = T;

	Impl &invert() { m_xor ^= T(~T(0)); return static_cast<Impl &>(*this); }
	Impl &exor(T value) { m_xor ^= value; return static_cast<Impl &>(*this); }
	Impl &mask(T value) { m_mask = value; return static_cast<Impl &>(*this); }

	T xor_value() const { return m_xor; }
	T mask_value() const { return m_mask; }
	bool inherited_mask() const { return m_inherited_mask; }

protected:
	explicit devcb_transform(T mask) : m_mask(mask) { }
	devcb_transform(const devcb_transform &) = default;

	// what a target keeps: (v ^ X) & M is (v ^ (X & M)) & M
	T target_xor() const { return m_xor & m_mask; }

	T m_xor = 0;
	T m_mask;
	bool m_inherited_mask = true;
};

// the width the port, bank, output and input-line targets compute in
template <typename Mask>
using devcb_port_width_t = std::conditional_t<(sizeof(Mask) > 4), u64, u32>;

// What every builder of a callback has, read or write: its target and whether
// it adds to what is bound there.
template <class Callback>
class devcb_builder_base
{
protected:
	devcb_builder_base(Callback &target, bool append) : m_target(target), m_append(append) { }
	devcb_builder_base(devcb_builder_base &&that) noexcept
		: m_target(that.m_target)
		, m_append(that.m_append)
		, m_consumed(that.m_consumed)
		, m_built(that.m_built)
	{
		that.m_consumed = true;
		that.m_built = true;
	}
	devcb_builder_base(const devcb_builder_base &) = delete;
	devcb_builder_base &operator=(const devcb_builder_base &) = delete;
	devcb_builder_base &operator=(devcb_builder_base &&) = delete;
	~devcb_builder_base() = default;

	void consume() { m_consumed = true; }
	void built() { m_built = true; }

	// Run by the concrete builder's destructor: a builder not moved from
	// becomes the callback's next creator, or its only one in replace mode.
	template <class Builder>
	void register_creator()
	{
		if (m_consumed)
			return;
		if (!m_append)
			m_target.reset();
		consume();
		m_target.m_creators.emplace_back(std::make_unique<typename Callback::template creator_impl<Builder> >(std::move(static_cast<Builder &>(*this))));
	}

	Callback &m_target;
	bool m_append;
	bool m_consumed = false;
	bool m_built = false;
};

// What a builder adds to that: the transform, in the builder's width T.
template <class Callback, class Impl, typename T>
class devcb_builder : public devcb_builder_base<Callback>, public devcb_transform<Impl, T>
{
public:
	void validity_check(validity_checker &) const { }

protected:
	devcb_builder(Callback &target, bool append, T mask) : devcb_builder_base<Callback>(target, append), devcb_transform<Impl, T>(mask) { }
	devcb_builder(devcb_builder &&that) noexcept : devcb_builder_base<Callback>(std::move(that)), devcb_transform<Impl, T>(that) { }
};

// A target given by a device and a name: an I/O port or a bank by tag
// relative to the device, an output of the machine, or a message to log.
template <class Callback, class Impl, typename T>
class devcb_named_builder : public devcb_builder<Callback, Impl, T>
{
public:
	devcb_named_builder(Callback &target, bool append, device_t &device, std::string &&name)
		: devcb_builder<Callback, Impl, T>(target, append, T(Callback::DEFAULT_MASK))
		, m_device(device)
		, m_name(std::move(name))
	{
	}
	devcb_named_builder(devcb_named_builder &&that) noexcept
		: devcb_builder<Callback, Impl, T>(std::move(that))
		, m_device(that.m_device)
		, m_name(std::move(that.m_name))
	{
	}

protected:
	device_t &m_device;
	std::string m_name;
};

// A member function of a device, called through Delegate; the transform works
// in the wider of the callback's and the member's types.
template <class Callback, class Impl, typename Delegate>
class devcb_delegate_builder
	: public devcb_builder<Callback, Impl, devcb_wider_t<typename Callback::mask_t, typename devcb_delegate_shape<Delegate>::value_type> >
{
public:
	using shape = devcb_delegate_shape<Delegate>;
	using T = devcb_wider_t<typename Callback::mask_t, typename shape::value_type>;

	devcb_delegate_builder(Callback &target, bool append, Delegate &&delegate)
		: devcb_builder<Callback, Impl, T>(target, append, T(Callback::DEFAULT_MASK))
		, m_delegate(std::move(delegate))
	{
	}
	devcb_delegate_builder(devcb_delegate_builder &&that) noexcept
		: devcb_builder<Callback, Impl, T>(std::move(that))
		, m_delegate(std::move(that.m_delegate))
	{
	}

	void validity_check(validity_checker &) const { Callback::validate_delegate_tag(shape::is_write, m_delegate.finder_target(), m_delegate.name()); }

protected:
	Delegate m_delegate;
};

// The bindings every callback offers, read or write: member functions of
// devices, an I/O port and the default space. Binder is the callback's own.
template <class Callback, class Binder>
class devcb_binder_base
{
public:
	explicit devcb_binder_base(Callback &target) : m_target(target) { }
	devcb_binder_base(devcb_binder_base &&that) noexcept : m_target(that.m_target), m_append(that.m_append), m_used(that.m_used) { that.m_used = true; }
	devcb_binder_base(const devcb_binder_base &) = delete;
	devcb_binder_base &operator=(const devcb_binder_base &) = delete;
	devcb_binder_base &operator=(devcb_binder_base &&) = delete;

	// a member function of the device being configured
	template <devcb_member_function F>
	auto set(F function, const char *name) { return make_delegate(DEVICE_SELF, function, name); }
	template <devcb_member_function F>
	auto append(F function, const char *name) { m_append = true; return set(function, name); }

	// a member function of a device named relative to the device being configured
	template <devcb_member_function F>
	auto set(const char *tag, F function, const char *name) { return make_delegate(tag, function, name); }
	template <devcb_member_function F>
	auto append(const char *tag, F function, const char *name) { m_append = true; return set(tag, function, name); }

	// a member function of the device a finder names
	template <class DeviceClass, bool Required, devcb_member_function F>
	auto set(const device_finder<DeviceClass, Required> &finder, F function, const char *name)
	{
		auto const [base, tag] = finder.finder_target();
		return make_builder(devcb_make_delegate(base, tag, function, name));
	}
	template <class DeviceClass, bool Required, devcb_member_function F>
	auto append(const device_finder<DeviceClass, Required> &finder, F function, const char *name) { m_append = true; return set(finder, function, name); }

	// a member function of this device object, bound now
	template <class DeviceClass, devcb_member_function F>
		requires std::is_base_of_v<device_t, DeviceClass>
	auto set(DeviceClass &device, F function, const char *name) { return make_builder(devcb_make_bound_delegate(device, function, name)); }
	template <class DeviceClass, devcb_member_function F>
		requires std::is_base_of_v<device_t, DeviceClass>
	auto append(DeviceClass &device, F function, const char *name) { m_append = true; return set(device, function, name); }

	auto set_ioport(std::string tag) { m_used = true; return typename Callback::ioport_builder(m_target, m_append, m_target.base_device(), std::move(tag)); }
	auto append_ioport(std::string tag) { m_append = true; return set_ioport(std::move(tag)); }

	// the space that calls without one pass: space spacenum of the device named
	Binder &set_space(const char *tag, int spacenum) { m_target.set_space(tag, spacenum); return static_cast<Binder &>(*this); }
	Binder &set_space(const finder_base &finder, int spacenum) { m_target.set_space(finder, spacenum); return static_cast<Binder &>(*this); }

	void set_used() { m_used = true; }

protected:
	Callback &m_target;
	bool m_append = false;
	bool m_used = false;

private:
	template <typename F>
	auto make_delegate(const char *tag, F function, const char *name)
	{
		return make_builder(devcb_make_delegate(m_target.base_device(), tag, function, name));
	}

	template <typename Delegate>
	auto make_builder(Delegate &&delegate)
	{
		m_used = true;
		return typename Callback::template delegate_builder<Delegate>(m_target, m_append, std::move(delegate));
	}
};

} // namespace emu::detail


class devcb_base
{
public:
	devcb_base(const devcb_base &) = delete;
	devcb_base &operator=(const devcb_base &) = delete;

	device_t &owner() const { return m_owner; }

	// the callback's own configuration check
	virtual void validity_check(validity_checker &valid) const;

protected:
	// registers with the owner, which checks its callbacks in this order
	explicit devcb_base(device_t &owner);
	~devcb_base();

	// what binding tags are relative to: the device being configured, or the
	// owner outside configuration
	device_t &base_device() const;

	void set_space(const char *tag, int spacenum);
	void set_space(const finder_base &finder, int spacenum);
	void resolve_space();
	address_space &default_space() const { return *m_space; }

	// Checks and lookups of the targets; the finds raise emu_fatalerror when
	// the object is missing.
	static void validate_delegate_tag(bool write, const std::pair<device_t &, const char *> &target, const char *name);
	static ioport_port &find_ioport(bool write, device_t &base, const std::string &tag);
	static memory_bank &find_membank(device_t &base, const std::string &tag);
	static output_manager::output_item &find_output(device_t &device, const std::string &name);
	static void validate_inputline(device_t &base, const std::string &tag, int linenum);
	static device_execute_interface &find_inputline(device_t &base, const std::string &tag);
	static void check_inputline(device_execute_interface &exec, int linenum);

	// "[tag] context: message" to the machine's log, formed only when
	// something listens
	static void log_line(device_t &device, const std::string &message);

private:
	device_t &m_owner;
	device_finder<device_memory_interface, false> m_space_device;
	int m_space_num = -1;
	address_space *m_space = nullptr;
};


class devcb_read_base : public devcb_base
{
protected:
	using devcb_base::devcb_base;
};

class devcb_write_base : public devcb_base
{
protected:
	using devcb_base::devcb_base;
};


//**************************************************************************
//  READ CALLBACKS
//**************************************************************************

template <typename Result, std::make_unsigned_t<Result> DefaultMask = std::numeric_limits<std::make_unsigned_t<Result> >::max()>
class devcb_read : public devcb_read_base
{
public:
	using value_type = Result;
	using mask_t = std::make_unsigned_t<Result>;
	using func_t = std::function<Result (address_space &, offs_t, mask_t)>;
	static constexpr mask_t DEFAULT_MASK = DefaultMask;

	class binder;

	// The source of one target, made at configuration; its mask is what the
	// target may contribute, for the overlap check.
	class creator
	{
	public:
		virtual ~creator() = default;
		virtual void validity_check(validity_checker &valid) const = 0;
		virtual func_t create() = 0;
		mask_t mask() const { return m_mask; }

	protected:
		explicit creator(mask_t mask) : m_mask(mask) { }

	private:
		mask_t m_mask;
	};

	template <class Builder>
	class creator_impl : public creator
	{
	public:
		explicit creator_impl(Builder &&builder) : creator(mask_t(builder.mask_value())), m_builder(std::move(builder)) { }

		void validity_check(validity_checker &valid) const override { m_builder.validity_check(valid); }
		func_t create() override { return m_builder.build(); }

	private:
		Builder m_builder;
	};

	// logs every read and answers 0; it never overlaps another target
	class log_creator : public creator
	{
	public:
		log_creator(device_t &device, std::string &&message) : creator(0), m_device(device), m_message(std::move(message)) { }

		void validity_check(validity_checker &) const override { }

		func_t create() override
		{
			return [device = &m_device, message = std::move(m_message)] (address_space &, offs_t, mask_t) -> Result
			{
				log_line(*device, message);
				return Result(0);
			};
		}

	private:
		device_t &m_device;
		std::string m_message;
	};

	template <class> friend class emu::detail::devcb_builder_base;
	template <class, class> friend class emu::detail::devcb_binder_base;
	template <class, class, typename> friend class emu::detail::devcb_delegate_builder;

	// a member function of a device
	template <typename Delegate>
	class delegate_builder : public emu::detail::devcb_delegate_builder<devcb_read, delegate_builder<Delegate>, Delegate>
	{
		using base = emu::detail::devcb_delegate_builder<devcb_read, delegate_builder<Delegate>, Delegate>;
		using shape = typename base::shape;
		using source_type = typename shape::value_type;
		using T = typename base::T;
		using base::m_delegate;

		static_assert(shape::is_read, "a read callback calls a member function that returns a value");

	public:
		using base::base;
		delegate_builder(delegate_builder &&) noexcept = default;
		~delegate_builder() { this->template register_creator<delegate_builder>(); }

		func_t build()
		{
			this->built();
			m_delegate.resolve();
			return [function = m_delegate, x = this->target_xor(), m = this->m_mask] (address_space &space, offs_t offset, mask_t mem_mask) -> Result
			{
				source_type value;
				if constexpr (shape::takes_space)
					value = function(space, offset, source_type(mask_t(T(mem_mask) & m)));
				else if constexpr (shape::takes_mask)
					value = function(offset, source_type(mask_t(T(mem_mask) & m)));
				else if constexpr (shape::takes_offset)
					value = function(offset);
				else
					value = function();
				return Result((T(std::make_unsigned_t<source_type>(value)) ^ x) & m);
			};
		}
	};

	// an I/O port named by tag
	class ioport_builder : public emu::detail::devcb_named_builder<devcb_read, ioport_builder, emu::detail::devcb_port_width_t<mask_t> >
	{
		using T = emu::detail::devcb_port_width_t<mask_t>;
		using base = emu::detail::devcb_named_builder<devcb_read, ioport_builder, T>;
		using base::m_device;
		using base::m_name;

	public:
		using base::base;
		ioport_builder(ioport_builder &&) noexcept = default;
		~ioport_builder() { this->template register_creator<ioport_builder>(); }

		func_t build()
		{
			this->built();
			ioport_port &port = find_ioport(false, m_device, m_name);
			return [port = &port, x = this->target_xor(), m = this->m_mask] (address_space &, offs_t, mask_t) -> Result
			{
				return Result((T(port->read()) ^ x) & m);
			};
		}
	};

	// a fixed value
	class constant_builder : public emu::detail::devcb_builder<devcb_read, constant_builder, mask_t>
	{
		using base = emu::detail::devcb_builder<devcb_read, constant_builder, mask_t>;

	public:
		constant_builder(devcb_read &target, bool append, Result value) : base(target, append, DefaultMask), m_value(value) { }
		constant_builder(constant_builder &&that) noexcept : base(std::move(that)), m_value(that.m_value) { }
		~constant_builder() { this->template register_creator<constant_builder>(); }

		func_t build()
		{
			this->built();
			Result const value = Result((mask_t(m_value) ^ this->target_xor()) & this->m_mask);
			return [value] (address_space &, offs_t, mask_t) -> Result { return value; };
		}

	private:
		Result m_value;
	};

	class binder : public emu::detail::devcb_binder_base<devcb_read, binder>
	{
		using binder_base = emu::detail::devcb_binder_base<devcb_read, binder>;
		using binder_base::m_target;
		using binder_base::m_append;
		using binder_base::m_used;

	public:
		using binder_base::binder_base;

		// no builder: the log binding registers at once and takes no transform
		void set_log(std::string message)
		{
			m_used = true;
			if (!m_append)
				m_target.reset();
			m_target.m_creators.emplace_back(std::make_unique<log_creator>(m_target.base_device(), std::move(message)));
		}
		void append_log(std::string message) { m_append = true; set_log(std::move(message)); }

		constant_builder set_constant(Result value) { m_used = true; return constant_builder(m_target, m_append, value); }
		constant_builder append_constant(Result value) { m_append = true; return set_constant(value); }
	};

	explicit devcb_read(device_t &owner) : devcb_read_base(owner) { }

	binder bind() { return binder(*this); }
	void reset() { m_creators.clear(); }

	void validity_check(validity_checker &valid) const override
	{
		devcb_read_base::validity_check(valid);
		for (std::size_t i = 0; i < m_creators.size(); ++i)
		{
			m_creators[i]->validity_check(valid);
			mask_t const mask = m_creators[i]->mask();
			for (std::size_t j = i + 1; j < m_creators.size(); ++j)
			{
				mask_t const other = m_creators[j]->mask();
				if (mask & other)
					osd_printf_error("Read callback masks %lX and %lX overlap\n", u64(mask), u64(other));
			}
		}
	}

	void resolve()
	{
		resolve_space();
		m_functions.reserve(m_functions.size() + m_creators.size());
		for (std::unique_ptr<creator> &c : m_creators)
			m_functions.emplace_back(c->create());
		reset();
	}

	void resolve_safe(Result dflt)
	{
		resolve();
		if (m_functions.empty())
			m_functions.emplace_back([dflt] (address_space &, offs_t, mask_t) { return dflt; });
	}

	// With no target a read answers 0.
	Result operator()(address_space &space, offs_t offset, mask_t mem_mask = DefaultMask) const
	{
		Result result = 0;
		for (func_t const &function : m_functions)
			result |= function(space, offset, mem_mask);
		return result;
	}
	Result operator()(offs_t offset, mask_t mem_mask = DefaultMask) const { return (*this)(default_space(), offset, mem_mask); }
	Result operator()() const { return (*this)(default_space(), 0, DefaultMask); }

	bool isnull() const { return m_functions.empty() && m_creators.empty(); }
	explicit operator bool() const { return !m_functions.empty(); }

private:
	std::vector<func_t> m_functions;
	std::vector<std::unique_ptr<creator> > m_creators;
};


//**************************************************************************
//  WRITE CALLBACKS
//**************************************************************************

template <typename Input, std::make_unsigned_t<Input> DefaultMask = std::numeric_limits<std::make_unsigned_t<Input> >::max()>
class devcb_write : public devcb_write_base
{
public:
	using value_type = Input;
	using mask_t = std::make_unsigned_t<Input>;
	using func_t = std::function<void (address_space &, offs_t, Input, mask_t)>;
	static constexpr mask_t DEFAULT_MASK = DefaultMask;

	class binder;

	class creator
	{
	public:
		virtual ~creator() = default;
		virtual void validity_check(validity_checker &valid) const = 0;
		virtual func_t create() = 0;
	};

	template <class Builder>
	class creator_impl : public creator
	{
	public:
		explicit creator_impl(Builder &&builder) : m_builder(std::move(builder)) { }

		void validity_check(validity_checker &valid) const override { m_builder.validity_check(valid); }
		func_t create() override { return m_builder.build(); }

	private:
		Builder m_builder;
	};

	class nop_creator : public creator
	{
	public:
		void validity_check(validity_checker &) const override { }
		func_t create() override { return [] (address_space &, offs_t, Input, mask_t) { }; }
	};

	template <class> friend class emu::detail::devcb_builder_base;
	template <class, class> friend class emu::detail::devcb_binder_base;
	template <class, class, typename> friend class emu::detail::devcb_delegate_builder;

	// a member function of a device
	template <typename Delegate>
	class delegate_builder : public emu::detail::devcb_delegate_builder<devcb_write, delegate_builder<Delegate>, Delegate>
	{
		using base = emu::detail::devcb_delegate_builder<devcb_write, delegate_builder<Delegate>, Delegate>;
		using shape = typename base::shape;
		using target_type = typename shape::value_type;
		using T = typename base::T;
		using base::m_delegate;

		static_assert(shape::is_write, "a write callback calls a member function that takes a value and returns nothing");

	public:
		using base::base;
		delegate_builder(delegate_builder &&) noexcept = default;
		~delegate_builder() { this->template register_creator<delegate_builder>(); }

		// The value passes through the callback's own type on its way to the
		// member's, so a wider member never sees bits beyond the callback.
		func_t build()
		{
			this->built();
			m_delegate.resolve();
			return [function = m_delegate, x = this->target_xor(), m = this->m_mask] (address_space &space, offs_t offset, Input data, mask_t mem_mask)
			{
				target_type const value = target_type(Input((T(data) ^ x) & m));
				if constexpr (shape::takes_space)
					function(space, offset, value, target_type(mask_t(T(mem_mask) & m)));
				else if constexpr (shape::takes_mask)
					function(offset, value, target_type(mask_t(T(mem_mask) & m)));
				else if constexpr (shape::takes_offset)
					function(offset, value);
				else
					function(value);
			};
		}
	};

	// an I/O port named by tag; every write replaces its whole output value
	class ioport_builder : public emu::detail::devcb_named_builder<devcb_write, ioport_builder, emu::detail::devcb_port_width_t<mask_t> >
	{
		using T = emu::detail::devcb_port_width_t<mask_t>;
		using base = emu::detail::devcb_named_builder<devcb_write, ioport_builder, T>;
		using base::m_device;
		using base::m_name;

	public:
		using base::base;
		ioport_builder(ioport_builder &&) noexcept = default;
		~ioport_builder() { this->template register_creator<ioport_builder>(); }

		func_t build()
		{
			this->built();
			ioport_port &port = find_ioport(true, m_device, m_name);
			return [port = &port, x = this->target_xor(), m = this->m_mask] (address_space &, offs_t, Input data, mask_t)
			{
				port->write(ioport_value((T(data) ^ x) & m), ~ioport_value(0));
			};
		}
	};

	// a memory bank named by tag: the value selects the entry
	class membank_builder : public emu::detail::devcb_named_builder<devcb_write, membank_builder, emu::detail::devcb_port_width_t<mask_t> >
	{
		using T = emu::detail::devcb_port_width_t<mask_t>;
		using base = emu::detail::devcb_named_builder<devcb_write, membank_builder, T>;
		using base::m_device;
		using base::m_name;

	public:
		using base::base;
		membank_builder(membank_builder &&) noexcept = default;
		~membank_builder() { this->template register_creator<membank_builder>(); }

		// the bank checks the entry number itself
		func_t build()
		{
			this->built();
			memory_bank &bank = find_membank(m_device, m_name);
			return [bank = &bank, x = this->target_xor(), m = this->m_mask] (address_space &, offs_t, Input data, mask_t)
			{
				bank->set_entry(int(u32((T(data) ^ x) & m)));
			};
		}
	};

	// a named output of the machine; its watchers hear only of changes
	class output_builder : public emu::detail::devcb_named_builder<devcb_write, output_builder, emu::detail::devcb_port_width_t<mask_t> >
	{
		using T = emu::detail::devcb_port_width_t<mask_t>;
		using base = emu::detail::devcb_named_builder<devcb_write, output_builder, T>;
		using base::m_device;
		using base::m_name;

	public:
		using base::base;
		output_builder(output_builder &&) noexcept = default;
		~output_builder() { this->template register_creator<output_builder>(); }

		func_t build()
		{
			this->built();
			output_manager::output_item &item = find_output(m_device, m_name);
			return [item = &item, x = this->target_xor(), m = this->m_mask] (address_space &, offs_t, Input data, mask_t)
			{
				s32 const value = s32(u32((T(data) ^ x) & m));
				if (value != item->get())
					item->notify(value);
			};
		}
	};

	// An input line of an executing device, by tag (an empty one names the
	// base device itself) or by its interface.
	template <class Impl, typename T>
	class inputline_target : public emu::detail::devcb_builder<devcb_write, Impl, T>
	{
		using base = emu::detail::devcb_builder<devcb_write, Impl, T>;

	public:
		inputline_target(devcb_write &target, bool append, T mask, device_t &device, std::string &&tag, int linenum)
			: base(target, append, mask)
			, m_base(device)
			, m_tag(std::move(tag))
			, m_linenum(linenum)
		{
		}
		inputline_target(devcb_write &target, bool append, T mask, device_execute_interface &exec, int linenum)
			: base(target, append, mask)
			, m_base(exec.device())
			, m_tag(exec.device().tag())
			, m_exec(&exec)
			, m_linenum(linenum)
		{
		}
		inputline_target(inputline_target &&that) noexcept
			: base(std::move(that))
			, m_base(that.m_base)
			, m_tag(std::move(that.m_tag))
			, m_exec(that.m_exec)
			, m_linenum(that.m_linenum)
		{
		}

		// a target given by its interface needs no check
		void validity_check(validity_checker &) const
		{
			if (!m_exec)
				validate_inputline(m_base, m_tag, m_linenum);
		}

	protected:
		// the device of the line, found on first need, and the line checked
		device_execute_interface &line_device()
		{
			if (!m_exec)
				m_exec = &find_inputline(m_base, m_tag);
			check_inputline(*m_exec, m_linenum);
			return *m_exec;
		}

		device_t &m_base;
		std::string m_tag;
		device_execute_interface *m_exec = nullptr;
		int m_linenum;
	};

	// An input line following the written value; the mask starts at 1, so by
	// default the line follows bit 0.
	class inputline_builder : public inputline_target<inputline_builder, emu::detail::devcb_port_width_t<mask_t> >
	{
		using T = emu::detail::devcb_port_width_t<mask_t>;
		using base = inputline_target<inputline_builder, T>;

	public:
		inputline_builder(devcb_write &target, bool append, device_t &device, std::string &&tag, int linenum) : base(target, append, T(1), device, std::move(tag), linenum) { }
		inputline_builder(devcb_write &target, bool append, device_execute_interface &exec, int linenum) : base(target, append, T(1), exec, linenum) { }
		inputline_builder(inputline_builder &&) noexcept = default;
		~inputline_builder() { this->template register_creator<inputline_builder>(); }

		func_t build()
		{
			this->built();
			device_execute_interface *const exec = &this->line_device();
			return [exec, linenum = this->m_linenum, x = this->target_xor(), m = this->m_mask] (address_space &, offs_t, Input data, mask_t)
			{
				exec->set_line_state_and_vector(linenum, int(u32((T(data) ^ x) & m)), VECTOR_STORED);
			};
		}
	};

	// An input line set to a fixed state whenever a value other than zero is
	// written; zero leaves the line alone.
	class latched_inputline_builder : public inputline_target<latched_inputline_builder, mask_t>
	{
		using base = inputline_target<latched_inputline_builder, mask_t>;

	public:
		latched_inputline_builder(devcb_write &target, bool append, device_t &device, std::string &&tag, int linenum, int state)
			: base(target, append, DefaultMask, device, std::move(tag), linenum)
			, m_state(state)
		{
		}
		latched_inputline_builder(devcb_write &target, bool append, device_execute_interface &exec, int linenum, int state)
			: base(target, append, DefaultMask, exec, linenum)
			, m_state(state)
		{
		}
		latched_inputline_builder(latched_inputline_builder &&that) noexcept : base(std::move(that)), m_state(that.m_state) { }
		~latched_inputline_builder() { this->template register_creator<latched_inputline_builder>(); }

		func_t build()
		{
			this->built();
			device_execute_interface *const exec = &this->line_device();
			return [exec, linenum = this->m_linenum, state = m_state, x = this->target_xor(), m = this->m_mask] (address_space &, offs_t, Input data, mask_t)
			{
				if ((mask_t(data) ^ x) & m)
					exec->set_line_state_and_vector(linenum, state, VECTOR_STORED);
			};
		}

	private:
		int m_state;
	};

	// logs every write whose value survives the transform; zero stays silent
	class log_builder : public emu::detail::devcb_named_builder<devcb_write, log_builder, mask_t>
	{
		using T = mask_t;
		using base = emu::detail::devcb_named_builder<devcb_write, log_builder, T>;
		using base::m_device;
		using base::m_name;

	public:
		using base::base;
		log_builder(log_builder &&) noexcept = default;
		~log_builder() { this->template register_creator<log_builder>(); }

		func_t build()
		{
			this->built();
			return [device = &m_device, message = std::move(m_name), x = this->target_xor(), m = this->m_mask] (address_space &, offs_t, Input data, mask_t)
			{
				if ((mask_t(data) ^ x) & m)
					log_line(*device, message);
			};
		}
	};

	class binder : public emu::detail::devcb_binder_base<devcb_write, binder>
	{
		using binder_base = emu::detail::devcb_binder_base<devcb_write, binder>;
		using binder_base::m_target;
		using binder_base::m_append;
		using binder_base::m_used;

	public:
		using binder_base::binder_base;

		membank_builder set_membank(std::string tag) { m_used = true; return membank_builder(m_target, m_append, m_target.base_device(), std::move(tag)); }
		membank_builder append_membank(std::string tag) { m_append = true; return set_membank(std::move(tag)); }

		output_builder set_output(std::string name) { m_used = true; return output_builder(m_target, m_append, m_target.base_device(), std::move(name)); }
		output_builder append_output(std::string name) { m_append = true; return set_output(std::move(name)); }

		// An input line of an executing device: following the value, or, with
		// a state, latched to that state by any value other than zero.
		inputline_builder set_inputline(std::string tag, int linenum)
		{
			m_used = true;
			return inputline_builder(m_target, m_append, m_target.base_device(), std::move(tag), linenum);
		}
		latched_inputline_builder set_inputline(std::string tag, int linenum, int state)
		{
			m_used = true;
			return latched_inputline_builder(m_target, m_append, m_target.base_device(), std::move(tag), linenum, state);
		}
		inputline_builder set_inputline(device_execute_interface &exec, int linenum)
		{
			m_used = true;
			return inputline_builder(m_target, m_append, exec, linenum);
		}
		latched_inputline_builder set_inputline(device_execute_interface &exec, int linenum, int state)
		{
			m_used = true;
			return latched_inputline_builder(m_target, m_append, exec, linenum, state);
		}
		template <class DeviceClass, bool Required>
		inputline_builder set_inputline(const device_finder<DeviceClass, Required> &finder, int linenum)
		{
			m_used = true;
			auto const [base, tag] = finder.finder_target();
			return inputline_builder(m_target, m_append, base, std::string(tag ? tag : ""), linenum);
		}
		template <class DeviceClass, bool Required>
		latched_inputline_builder set_inputline(const device_finder<DeviceClass, Required> &finder, int linenum, int state)
		{
			m_used = true;
			auto const [base, tag] = finder.finder_target();
			return latched_inputline_builder(m_target, m_append, base, std::string(tag ? tag : ""), linenum, state);
		}
		template <typename Target, typename... Params>
		auto append_inputline(Target &&target, Params... params)
		{
			m_append = true;
			return set_inputline(std::forward<Target>(target), params...);
		}

		log_builder set_log(std::string message) { m_used = true; return log_builder(m_target, m_append, m_target.base_device(), std::move(message)); }
		log_builder append_log(std::string message) { m_append = true; return set_log(std::move(message)); }

		// swallows every write; it replaces whatever was bound, append or not
		void set_nop()
		{
			m_used = true;
			m_target.reset();
			m_target.m_creators.emplace_back(std::make_unique<nop_creator>());
		}
	};

	explicit devcb_write(device_t &owner) : devcb_write_base(owner) { }

	binder bind() { return binder(*this); }
	void reset() { m_creators.clear(); }

	// write targets may overlap freely
	void validity_check(validity_checker &valid) const override
	{
		devcb_write_base::validity_check(valid);
		for (std::unique_ptr<creator> const &c : m_creators)
			c->validity_check(valid);
	}

	void resolve()
	{
		resolve_space();
		m_functions.reserve(m_functions.size() + m_creators.size());
		for (std::unique_ptr<creator> &c : m_creators)
			m_functions.emplace_back(c->create());
		reset();
	}

	void resolve_safe()
	{
		resolve();
		if (m_functions.empty())
			m_functions.emplace_back([] (address_space &, offs_t, Input, mask_t) { });
	}

	// With no target a write does nothing.
	void operator()(address_space &space, offs_t offset, Input data, mask_t mem_mask = DefaultMask) const
	{
		for (func_t const &function : m_functions)
			function(space, offset, data, mem_mask);
	}
	void operator()(offs_t offset, Input data, mask_t mem_mask = DefaultMask) const { (*this)(default_space(), offset, data, mem_mask); }
	void operator()(address_space &space, Input data) const { (*this)(space, 0, data, DefaultMask); }
	void operator()(Input data) const { (*this)(default_space(), 0, data, DefaultMask); }

	bool isnull() const { return m_functions.empty() && m_creators.empty(); }
	explicit operator bool() const { return !m_functions.empty(); }

private:
	std::vector<func_t> m_functions;
	std::vector<std::unique_ptr<creator> > m_creators;
};


using devcb_read8 = devcb_read<u8>;
using devcb_read16 = devcb_read<u16>;
using devcb_read32 = devcb_read<u32>;
using devcb_read64 = devcb_read<u64>;
using devcb_read_line = devcb_read<int, 1U>;

using devcb_write8 = devcb_write<u8>;
using devcb_write16 = devcb_write<u16>;
using devcb_write32 = devcb_write<u32>;
using devcb_write64 = devcb_write<u64>;
using devcb_write_line = devcb_write<int, 1U>;

#endif // VEXO_EMU_DEVCB_H
