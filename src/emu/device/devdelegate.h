// Device delegates: named callbacks that configuration code attaches to a
// device by tag and that find their target device only when the machine
// starts.
#ifndef VEXO_EMU_DEVDELEGATE_H
#define VEXO_EMU_DEVDELEGATE_H

#include "delegate.h"

#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

class device_t;

namespace emu {

namespace detail {

// The target device of a device delegate: a tag relative to a base device.
class device_delegate_helper
{
public:
	// For configuration code: the tag is taken relative to the device whose
	// configuration is being added. The delegate keeps its own copy of the
	// text, since a configuration may build the tag at run time.
	void set_tag(char const *tag);
	void set_tag(device_t &base, char const *tag);
	void set_tag(device_t &object);

	char const *finder_tag() const noexcept { return m_has_tag ? m_tag.c_str() : nullptr; }
	std::pair<device_t &, char const *> finder_target() const noexcept { return { m_base.get(), finder_tag() }; }

	// The device the delegate is to call; a fatal error when the tag names none.
	device_t &bound_object() const;

protected:
	explicit device_delegate_helper(device_t &owner) noexcept : m_base(owner) { }

	// bound_object() as what late binding takes, without needing device_t here
	delegate_late_bind &bound_late_bind_object() const;

private:
	void assign_tag(char const *tag);

	std::reference_wrapper<device_t> m_base;
	std::string m_tag;
	bool m_has_tag = false;  // a null tag and an empty one both mean the base
};

} // namespace detail

template <typename Signature> class device_delegate;

template <typename ReturnType, typename... Params>
class device_delegate<ReturnType (Params...)>
	: public named_delegate<ReturnType (Params...)>
	, public detail::device_delegate_helper
{
	using named_base = named_delegate<ReturnType (Params...)>;

public:
	explicit device_delegate(device_t &owner) noexcept : device_delegate_helper(owner) { }

	// A member function of the target device's class, bound when resolved.
	template <class C>
	void set(ReturnType (C::*mfp)(Params...), char const *name)
	{
		named_base::operator=(named_base(mfp, name, static_cast<C *>(nullptr)));
	}

	template <class C>
	void set(ReturnType (C::*mfp)(Params...) const, char const *name)
	{
		named_base::operator=(named_base(mfp, name, static_cast<C *>(nullptr)));
	}

	// A static function that takes the target device first.
	template <class C>
	void set(ReturnType (*sfp)(C *, Params...), char const *name)
	{
		named_base::operator=(named_base(sfp, name, static_cast<C *>(nullptr)));
	}

	template <class C>
	void set(ReturnType (*sfp)(C &, Params...), char const *name)
	{
		named_base::operator=(named_base(sfp, name, static_cast<C *>(nullptr)));
	}

	// A function object; it needs no target device.
	template <typename Functor>
		requires (!std::is_base_of_v<delegate_base<ReturnType, Params...>, std::remove_cvref_t<Functor>>)
			&& std::is_invocable_r_v<ReturnType, std::remove_cvref_t<Functor> const &, Params...>
	void set(Functor &&functor, char const *name)
	{
		named_base::operator=(named_base(std::forward<Functor>(functor), name));
	}

	// The target device's tag together with the function.
	template <typename Function>
	void set(char const *tag, Function &&function, char const *name)
	{
		set_tag(tag);
		set(std::forward<Function>(function), name);
	}

	void set(std::nullptr_t) { named_base::operator=(named_base()); }

	// Binds a function not yet bound to the device the tag names.
	void resolve()
	{
		if (!this->isnull() && !this->has_object())
			this->late_bind(bound_late_bind_object());
	}
};

} // namespace emu

#endif // VEXO_EMU_DEVDELEGATE_H
