// Delegates: a bound callable of one call signature (a member function with
// its object, a static function taking the object first, or a function
// object), callable through one indirect call, and bindable late to an object
// found at run time.
//
// Two forms of member-function binding exist. The default reads the Itanium
// C++ ABI's member-pointer layout and resolves virtual dispatch and the this
// adjustment once, at binding time, so a call is a single indirect call with
// the object as first argument. That relies on the ABI, not on the language.
// Defining VEXO_DELEGATE_PORTABLE keeps the member pointer itself in the
// delegate and calls it through a per-class template invoker instead: two
// calls per invocation, but only defined behaviour. Hosts whose ABI lays out
// member pointers differently always get the portable form.
#ifndef VEXO_LIB_UTIL_DELEGATE_H
#define VEXO_LIB_UTIL_DELEGATE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <utility>

#if !defined(VEXO_DELEGATE_PORTABLE) && !(defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)))
#define VEXO_DELEGATE_PORTABLE
#endif

// The two forms differ in layout; each lives in an inline namespace of its
// own, so code built with different forms cannot be linked into one
// definition by accident.
#if !defined(VEXO_DELEGATE_PORTABLE)
#define VEXO_DELEGATE_FORM_BEGIN inline namespace delegate_abi {
#else
#define VEXO_DELEGATE_FORM_BEGIN inline namespace delegate_portable {
#endif
#define VEXO_DELEGATE_FORM_END }

#if defined(__GNUC__) && !defined(__clang__)
#define VEXO_DELEGATE_NO_VPTR_CHECK __attribute__((no_sanitize("vptr")))
#else
#define VEXO_DELEGATE_NO_VPTR_CHECK
#endif

// The ABI-based form calls every target through the generic function type on
// purpose; Clang's function-type check would reject that.
#if defined(__clang__) && !defined(VEXO_DELEGATE_PORTABLE)
#define VEXO_DELEGATE_NO_FUNCTION_CHECK __attribute__((no_sanitize("function")))
#else
#define VEXO_DELEGATE_NO_FUNCTION_CHECK
#endif

// Every bound object is held as a pointer to this never-defined class.
class delegate_generic_class;

// Function pointers are stored as this type and cast back to their own type
// before use; the language guarantees such a round trip.
using delegate_generic_function = void (*)();

// Raised when a delegate is bound late to an object that is not of the class
// its target belongs to.
class binding_type_exception : public std::exception
{
public:
	binding_type_exception(std::type_info const &target_type, std::type_info const &actual_type) noexcept;

	std::type_info const &target_type() const noexcept { return *m_target_type; }
	std::type_info const &actual_type() const noexcept { return *m_actual_type; }

private:
	std::type_info const *m_target_type;
	std::type_info const *m_actual_type;
};

// Base of every class to which a delegate can be bound late.
class delegate_late_bind
{
public:
	virtual ~delegate_late_bind();
};

using delegate_late_bind_func = delegate_generic_class *(*)(delegate_late_bind &object);

// Late binder for targets of class T: the offered object must be a T.
template <class T>
delegate_generic_class *delegate_late_bind_helper(delegate_late_bind &object)
{
	T *const result = dynamic_cast<T *>(&object);
	if (!result)
		throw binding_type_exception(typeid(T), typeid(object));
	return reinterpret_cast<delegate_generic_class *>(result);
}

VEXO_DELEGATE_FORM_BEGIN

#if !defined(VEXO_DELEGATE_PORTABLE)

// A member-function pointer as the Itanium ABI lays it out: the function's
// address, or 1 plus its vtable slot offset for a virtual function, and the
// adjustment to apply to the object pointer.
class delegate_mfp
{
public:
	delegate_mfp() noexcept = default;

	template <typename MemberFunction>
	explicit delegate_mfp(MemberFunction mfp) noexcept
	{
		static_assert(std::is_member_function_pointer_v<MemberFunction>);
		struct
		{
			std::uintptr_t function;
			std::ptrdiff_t this_delta;
		} raw;
		static_assert(sizeof(MemberFunction) == sizeof(raw), "unexpected member-function pointer layout");
		std::memcpy(&raw, &mfp, sizeof(raw));
		m_function = raw.function;
		m_this_delta = static_cast<std::int32_t>(raw.this_delta);
	}

	bool isnull() const noexcept { return !m_function && !m_this_delta; }

	// Adjusts the object pointer in place and returns the function to call
	// with it as first argument, resolving a virtual function against the
	// object's dynamic type.
	delegate_generic_function convert_to_generic(delegate_generic_class *&object) const noexcept
	{
		unsigned char *const adjusted = reinterpret_cast<unsigned char *>(object) + m_this_delta;
		object = reinterpret_cast<delegate_generic_class *>(adjusted);
		if (!(m_function & 1))
			return reinterpret_cast<delegate_generic_function>(m_function);
		unsigned char const *vtable;
		std::memcpy(&vtable, adjusted, sizeof(vtable));
		return *reinterpret_cast<delegate_generic_function const *>(vtable + m_function - 1);
	}

	bool operator==(delegate_mfp const &rhs) const noexcept
	{
		return m_function == rhs.m_function && m_this_delta == rhs.m_this_delta;
	}

private:
	std::uintptr_t m_function = 0;
	std::int32_t m_this_delta = 0;
};

#else

// A member-function pointer kept as itself, in storage large enough for any
// pointer to member function; the delegate's invoker for the member's class
// copies it back out.
class delegate_mfp
{
public:
	delegate_mfp() noexcept = default;

	template <typename MemberFunction>
	explicit delegate_mfp(MemberFunction mfp) noexcept
	{
		static_assert(std::is_member_function_pointer_v<MemberFunction>);
		static_assert(sizeof(MemberFunction) <= sizeof(m_storage), "member-function pointer too large");
		if (mfp == nullptr)
			return;
		std::memcpy(m_storage, &mfp, sizeof(mfp));
		m_set = true;
	}

	bool isnull() const noexcept { return !m_set; }

	template <typename MemberFunction>
	MemberFunction get() const noexcept
	{
		MemberFunction result;
		std::memcpy(&result, m_storage, sizeof(result));
		return result;
	}

	bool operator==(delegate_mfp const &rhs) const noexcept
	{
		return m_set == rhs.m_set && !std::memcmp(m_storage, rhs.m_storage, sizeof(m_storage));
	}

private:
	alignas(std::max_align_t) unsigned char m_storage[4 * sizeof(void *)] = { };
	bool m_set = false;
};

#endif

// The part of a delegate common to every signature with this result and
// these parameters.
template <typename ReturnType, typename... Params>
class delegate_base
{
public:
	using functor_type = std::function<ReturnType (Params...)>;
#if !defined(VEXO_DELEGATE_PORTABLE)
	using generic_function = ReturnType (*)(delegate_generic_class *, Params...);
#else
	using generic_function = ReturnType (*)(delegate_base const &, Params...);
#endif

	delegate_base() noexcept = default;

	// A member function, with its object or with null to bind it later.
	template <class C>
	delegate_base(ReturnType (C::*mfp)(Params...), std::type_identity_t<C> *object)
	{
		bind_member<C>(mfp, object);
	}

	template <class C>
	delegate_base(ReturnType (C::*mfp)(Params...) const, std::type_identity_t<C> *object)
	{
		bind_member<C>(mfp, object);
	}

	// A static function taking the object first, with its object or null.
	template <class C>
	delegate_base(ReturnType (*sfp)(C *, Params...), std::type_identity_t<C> *object)
	{
		bind_static<C, false>(reinterpret_cast<delegate_generic_function>(sfp), object);
	}

	template <class C>
	delegate_base(ReturnType (*sfp)(C &, Params...), std::type_identity_t<C> *object)
	{
		bind_static<C, true>(reinterpret_cast<delegate_generic_function>(sfp), object);
	}

	// Any other callable: a copy is kept in the delegate, which is bound to it.
	template <typename Functor>
		requires (!std::is_base_of_v<delegate_base, std::remove_cvref_t<Functor>>)
			&& std::is_invocable_r_v<ReturnType, std::remove_cvref_t<Functor> const &, Params...>
	delegate_base(Functor &&functor) : m_functor(std::forward<Functor>(functor))
	{
		if (m_functor)
			bind_functor();
	}

	delegate_base(delegate_base const &src) { copy_from(src); }
	delegate_base(delegate_base &&src) { copy_from(src); }

	delegate_base &operator=(delegate_base const &src)
	{
		if (this != &src)
			copy_from(src);
		return *this;
	}

	delegate_base &operator=(delegate_base &&src)
	{
		if (this != &src)
			copy_from(src);
		return *this;
	}

	// Same object, same static function and same member function.
	bool operator==(delegate_base const &rhs) const noexcept
	{
		return m_object == rhs.m_object && m_raw_function == rhs.m_raw_function && m_raw_mfp == rhs.m_raw_mfp
#if defined(VEXO_DELEGATE_PORTABLE)
				&& m_function == rhs.m_function
#endif
				;
	}

	bool isnull() const noexcept { return !m_raw_function && m_raw_mfp.isnull(); }
	bool has_object() const noexcept { return m_object != nullptr; }
	bool is_mfp() const noexcept { return !m_raw_mfp.isnull(); }
	delegate_generic_class *object() const noexcept { return m_object; }

	// Binds a delegate that has a target to an object found at run time;
	// throws binding_type_exception when the object is not of the target's class.
	void late_bind(delegate_late_bind &object)
	{
		if (m_latebinder)
			bind(m_latebinder(object));
	}

	VEXO_DELEGATE_NO_FUNCTION_CHECK ReturnType operator()(Params... args) const
	{
#if !defined(VEXO_DELEGATE_PORTABLE)
		return m_function(m_object, std::forward<Params>(args)...);
#else
		return m_function(*this, std::forward<Params>(args)...);
#endif
	}

private:
	template <class C, typename MemberFunction>
	void bind_member(MemberFunction mfp, C *object)
	{
		m_raw_mfp = delegate_mfp(mfp);
		if (m_raw_mfp.isnull())
			return;
		m_latebinder = &delegate_late_bind_helper<C>;
#if defined(VEXO_DELEGATE_PORTABLE)
		m_function = &member_invoker<C, MemberFunction>;
#endif
		if (object)
			bind(reinterpret_cast<delegate_generic_class *>(object));
	}

	template <class C, bool ByReference>
	void bind_static(delegate_generic_function sfp, C *object)
	{
		if (!sfp)
			return;
		m_latebinder = &delegate_late_bind_helper<C>;
		m_raw_function = sfp;
#if !defined(VEXO_DELEGATE_PORTABLE)
		m_function = reinterpret_cast<generic_function>(sfp);
#else
		m_function = &static_invoker<C, ByReference>;
#endif
		m_object = reinterpret_cast<delegate_generic_class *>(object);
	}

	void bind_functor()
	{
		bind_member<functor_type>(&functor_type::operator(), &m_functor);
	}

	void bind(delegate_generic_class *object)
	{
		m_object = object;
#if !defined(VEXO_DELEGATE_PORTABLE)
		if (is_mfp())
			m_function = reinterpret_cast<generic_function>(m_raw_mfp.convert_to_generic(m_object));
#endif
	}

	// The object of a bound member function is kept already adjusted, and
	// its function already resolved, so a copy takes both as they are; only
	// a functor target is bound again, to the destination's own copy.
	void copy_from(delegate_base const &src)
	{
		m_functor = src.m_functor;
		if (m_functor)
		{
			m_object = nullptr;
			m_raw_function = nullptr;
			bind_functor();
			return;
		}
		m_function = src.m_function;
		m_object = src.m_object;
		m_latebinder = src.m_latebinder;
		m_raw_function = src.m_raw_function;
		m_raw_mfp = src.m_raw_mfp;
	}

#if defined(VEXO_DELEGATE_PORTABLE)
	// GCC's vptr check rejects a call through a member pointer converted
	// from a base class's member, which the language allows.
	template <class C, typename MemberFunction>
	VEXO_DELEGATE_NO_VPTR_CHECK static ReturnType member_invoker(delegate_base const &self, Params... args)
	{
		C *const object = reinterpret_cast<C *>(self.m_object);
		MemberFunction const mfp = self.m_raw_mfp.template get<MemberFunction>();
		return (object->*mfp)(std::forward<Params>(args)...);
	}

	template <class C, bool ByReference>
	static ReturnType static_invoker(delegate_base const &self, Params... args)
	{
		C *const object = reinterpret_cast<C *>(self.m_object);
		if constexpr (ByReference)
			return reinterpret_cast<ReturnType (*)(C &, Params...)>(self.m_raw_function)(*object, std::forward<Params>(args)...);
		else
			return reinterpret_cast<ReturnType (*)(C *, Params...)>(self.m_raw_function)(object, std::forward<Params>(args)...);
	}
#endif

	generic_function m_function = nullptr;
	delegate_generic_class *m_object = nullptr;
	delegate_late_bind_func m_latebinder = nullptr;
	delegate_generic_function m_raw_function = nullptr;
	delegate_mfp m_raw_mfp;
	functor_type m_functor;
};

template <typename Signature> class delegate;

template <typename ReturnType, typename... Params>
class delegate<ReturnType (Params...)> : public delegate_base<ReturnType, Params...>
{
public:
	using delegate_base<ReturnType, Params...>::delegate_base;
	delegate() noexcept = default;
};

VEXO_DELEGATE_FORM_END

namespace emu {

VEXO_DELEGATE_FORM_BEGIN

// A delegate with the qualified name of its target ("class::function"), for
// diagnostics; the name is kept by pointer.
template <typename Signature> class named_delegate;

template <typename ReturnType, typename... Params>
class named_delegate<ReturnType (Params...)> : public delegate<ReturnType (Params...)>
{
	using base = delegate<ReturnType (Params...)>;

public:
	named_delegate() noexcept = default;

	template <class C>
	named_delegate(ReturnType (C::*mfp)(Params...), char const *name, std::type_identity_t<C> *object)
		: base(mfp, object), m_name(name)
	{
	}

	template <class C>
	named_delegate(ReturnType (C::*mfp)(Params...) const, char const *name, std::type_identity_t<C> *object)
		: base(mfp, object), m_name(name)
	{
	}

	template <class C>
	named_delegate(ReturnType (*sfp)(C *, Params...), char const *name, std::type_identity_t<C> *object)
		: base(sfp, object), m_name(name)
	{
	}

	template <class C>
	named_delegate(ReturnType (*sfp)(C &, Params...), char const *name, std::type_identity_t<C> *object)
		: base(sfp, object), m_name(name)
	{
	}

	template <typename Functor>
		requires (!std::is_base_of_v<delegate_base<ReturnType, Params...>, std::remove_cvref_t<Functor>>)
			&& std::is_invocable_r_v<ReturnType, std::remove_cvref_t<Functor> const &, Params...>
	named_delegate(Functor &&functor, char const *name) : base(std::forward<Functor>(functor)), m_name(name)
	{
	}

	named_delegate(base const &src, char const *name) : base(src), m_name(name) { }

	char const *name() const noexcept { return m_name; }

private:
	char const *m_name = nullptr;
};

VEXO_DELEGATE_FORM_END

} // namespace emu

#endif // VEXO_LIB_UTIL_DELEGATE_H
