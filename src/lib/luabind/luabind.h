// C++ types, functions and members bound into a Lua 5.3 state over the C
// API. A bound type keeps one metatable in the registry; its objects are
// userdata that refer to a C++ object (or own a copy of one), and member
// look-ups are raw table reads keyed by the interned Lua string, so a
// look-up neither allocates nor builds a C++ string.
//
// Lua raises errors with longjmp: every frame that can reach lua_error
// holds no C++ object with a destructor. A bound call converts its
// arguments, calls and pushes its results inside a guard that turns any
// exception into the text of a Lua error, and raises that error only after
// the guard (and every temporary) is gone.
#ifndef VEXO_LIB_LUABIND_LUABIND_H
#define VEXO_LIB_LUABIND_LUABIND_H

#include <lua.hpp>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace luabind {

extern const char READONLY_PROPERTY[];
extern const char READONLY_VARIABLE[];
extern const char NO_MATCHING_CALL[];
extern const char SELF_IS_NIL[];
extern const char SELF_IS_WRONG[];
extern const char UNKNOWN_EXCEPTION[];
extern const char NOT_CONSTRUCTIBLE[];

// An error a binding raises on purpose; its text becomes the Lua error.
class error : public std::exception
{
public:
	explicit error(std::string text) : m_text(std::move(text)) { }
	const char *what() const noexcept override { return m_text.c_str(); }

private:
	std::string m_text;
};

// The binding layer's view of one state: references to the registry and
// the global table, released with it.
class state_view
{
public:
	explicit state_view(lua_State *L);
	~state_view();
	state_view(const state_view &) = delete;
	state_view &operator=(const state_view &) = delete;

	lua_State *state() const { return m_lua; }
	void push_registry() const { lua_rawgeti(m_lua, LUA_REGISTRYINDEX, m_registry); }
	void push_globals() const { lua_rawgeti(m_lua, LUA_REGISTRYINDEX, m_globals); }

private:
	lua_State *m_lua;
	int m_registry;
	int m_globals;
};

// The userdata of a bound object. `destroy` is null for an object that
// only refers to its C++ object.
struct object
{
	void *pointer;
	void (*destroy)(void *);
	// the registry key of the object's type
	const void *type;
	// the generation it was pushed in
	std::uint32_t generation;
};

// The registry key of a type's metatable: a tag per type, which says
// whether its objects live only as long as one generation (one running
// machine, say).
struct type_tag { bool transient = false; };
template <typename T> struct type_key { static inline type_tag key; };
template <typename T> const void *key_of() { return &type_key<std::remove_cv_t<std::remove_reference_t<T> > >::key; }

// Objects are pushed in the current generation; ending it makes every
// object of a transient type that was pushed before refuse to be used.
extern const char OBJECT_ENDED[];
inline std::uint32_t current_generation = 0;
inline void end_generation() { ++current_generation; }
inline void mark_transient(const void *key) { static_cast<type_tag *>(const_cast<void *>(key))->transient = true; }
inline bool is_stale(const object &box)
{
	return (box.generation != current_generation) && static_cast<const type_tag *>(box.type)->transient;
}

// The C++ object at idx when it is an object of the type of key, else null.
void *test_object(lua_State *L, int idx, const void *key);
template <typename T> T *to_object(lua_State *L, int idx) { return static_cast<T *>(test_object(L, idx, key_of<T>())); }

// Pushes an object that refers to *p (nil for a null pointer).
void push_reference(lua_State *L, const void *p, const void *key);
template <typename T> void push_reference(lua_State *L, T *p) { push_reference(L, static_cast<const void *>(p), key_of<T>()); }

// Pushes an object that owns a T made from the arguments, destroyed with it.
template <typename T, typename... A> T &push_new(lua_State *L, A &&... args)
{
	struct boxed { object head; alignas(T) unsigned char storage[sizeof(T)]; };
	boxed *const box = static_cast<boxed *>(lua_newuserdata(L, sizeof(boxed)));
	box->head.pointer = nullptr;
	box->head.destroy = nullptr;
	box->head.type = key_of<T>();
	box->head.generation = current_generation;
	T *const made = new (box->storage) T(std::forward<A>(args)...);
	box->head.pointer = made;
	box->head.destroy = [] (void *p) { static_cast<T *>(p)->~T(); };
	lua_rawgetp(L, LUA_REGISTRYINDEX, key_of<T>());
	lua_setmetatable(L, -2);
	return *made;
}

// Raises the binding layer's own text as it stands, without a position.
inline int raise(lua_State *L, const char *text)
{
	lua_pushstring(L, text);
	return lua_error(L);
}

// The Lua type name of the value at idx, for error texts.
const char *type_name_at(lua_State *L, int idx);
[[noreturn]] void argument_error(lua_State *L, int idx, const char *expected);

// A value a number parameter cannot take; a property's setter names the
// property in its place.
class value_error : public error
{
public:
	value_error(int idx, std::string expected, std::string given);
	const std::string &expected() const { return m_expected; }
	const std::string &given() const { return m_given; }

private:
	std::string m_expected;
	std::string m_given;
};

// The value at idx as a script wrote it: a number in Lua's own form, a
// string quoted, anything else by its type.
std::string shown_value(lua_State *L, int idx);

// An integer that T holds: a fraction, NaN, infinity or a number beyond T
// would otherwise be cut, wrap or reach an undefined conversion. Text is read
// as every other reader of a user's numbers reads it, whole and in decimal
// ("7" is 7, "0x10" and "5x" are no number), where Lua would read "0x10" as
// 16. An unsigned T also takes the negative spelling of its upper half (-1
// for all ones), as Lua has no unsigned integers.
[[noreturn]] void integer_error(lua_State *L, int idx, long long minimum, unsigned long long maximum);
bool text_integer(lua_State *L, int idx, lua_Integer &value);
bool text_number(lua_State *L, int idx, lua_Number &value);
template <typename T> T integer_at(lua_State *L, int idx)
{
	int is_number = 0;
	lua_Integer value = 0;
	if (lua_type(L, idx) == LUA_TNUMBER)
		value = lua_tointegerx(L, idx, &is_number);
	else if (lua_type(L, idx) == LUA_TSTRING)
		is_number = text_integer(L, idx, value);
	using limits = std::numeric_limits<T>;
	if constexpr (std::is_signed_v<T>)
	{
		if (is_number && (value >= lua_Integer(limits::min())) && (value <= lua_Integer(limits::max())))
			return T(value);
		integer_error(L, idx, limits::min(), limits::max());
	}
	else if constexpr (sizeof(T) >= sizeof(lua_Integer))
	{
		if (is_number)
			return T(value);
		integer_error(L, idx, std::numeric_limits<lua_Integer>::min(), limits::max());
	}
	else
	{
		using signed_t = std::make_signed_t<T>;
		if (is_number && (value >= lua_Integer(std::numeric_limits<signed_t>::min())) && (value <= lua_Integer(limits::max())))
			return T(value);
		integer_error(L, idx, std::numeric_limits<signed_t>::min(), limits::max());
	}
}

// A number, or text read as above; a float takes none beyond its range,
// which has no conversion.
[[noreturn]] void number_error(lua_State *L, int idx);
[[noreturn]] void float_range_error(lua_State *L, int idx);
template <typename T> T number_at(lua_State *L, int idx)
{
	lua_Number value = 0;
	if (lua_type(L, idx) == LUA_TNUMBER)
		value = lua_tonumber(L, idx);
	else if ((lua_type(L, idx) != LUA_TSTRING) || !text_number(L, idx, value))
		number_error(L, idx);
	if constexpr (sizeof(T) < sizeof(lua_Number))
	{
		const lua_Number largest = lua_Number(std::numeric_limits<T>::max());
		if (std::isfinite(value) && ((value > largest) || (value < -largest)))
			float_range_error(L, idx);
	}
	return T(value);
}

// Conversions between the stack and C++ values. `get` takes the value
// without a type check wherever Lua has a conversion; `matches` is the strict
// test that picks an overload.
template <typename T, typename = void> struct stack;

template <typename T> struct stack<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> > >
{
	static T get(lua_State *L, int idx) { return integer_at<T>(L, idx); }
	static bool matches(lua_State *L, int idx) { return lua_isinteger(L, idx); }
	static void push(lua_State *L, T value) { lua_pushinteger(L, lua_Integer(value)); }
};

template <typename T> struct stack<T, std::enable_if_t<std::is_floating_point_v<T> > >
{
	static T get(lua_State *L, int idx) { return number_at<T>(L, idx); }
	static bool matches(lua_State *L, int idx) { return lua_type(L, idx) == LUA_TNUMBER; }
	static void push(lua_State *L, T value) { lua_pushnumber(L, lua_Number(value)); }
};

template <> struct stack<bool>
{
	static bool get(lua_State *L, int idx) { return lua_toboolean(L, idx); }
	static bool matches(lua_State *L, int idx) { return lua_isboolean(L, idx); }
	static void push(lua_State *L, bool value) { lua_pushboolean(L, value); }
};

// Text: a string, or a number in its Lua text form; anything else is refused.
std::string_view text_at(lua_State *L, int idx);

template <> struct stack<std::string_view>
{
	static std::string_view get(lua_State *L, int idx) { return text_at(L, idx); }
	static bool matches(lua_State *L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
	static void push(lua_State *L, std::string_view value) { lua_pushlstring(L, value.data(), value.size()); }
};

template <> struct stack<std::string>
{
	static std::string get(lua_State *L, int idx) { return std::string(text_at(L, idx)); }
	static bool matches(lua_State *L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
	static void push(lua_State *L, const std::string &value) { lua_pushlstring(L, value.data(), value.size()); }
};

template <> struct stack<const char *>
{
	static const char *get(lua_State *L, int idx) { return text_at(L, idx).data(); }
	static bool matches(lua_State *L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
	static void push(lua_State *L, const char *value)
	{
		if (value)
			lua_pushstring(L, value);
		else
			lua_pushnil(L);
	}
};

template <> struct stack<char *> : stack<const char *> { };

// any value, by its stack slot
struct stack_index { int index; };
template <> struct stack<stack_index>
{
	static stack_index get(lua_State *, int idx) { return stack_index{ idx }; }
	static bool matches(lua_State *L, int idx) { return !lua_isnone(L, idx); }
};

// a result the function pushed itself: the number of values
struct pushed { int count; };

// bound objects: by reference, by pointer (nil for null) and by value (a copy)
template <typename T> struct stack<T &, std::enable_if_t<std::is_class_v<T> > >
{
	static T &get(lua_State *L, int idx)
	{
		T *const p = to_object<T>(L, idx);
		if (!p)
			argument_error(L, idx, "bound object");
		return *p;
	}
	static bool matches(lua_State *L, int idx) { return to_object<T>(L, idx) != nullptr; }
	static void push(lua_State *L, T &value) { push_reference(L, &value); }
};

template <typename T> struct stack<T *, std::enable_if_t<std::is_class_v<T> > >
{
	static T *get(lua_State *L, int idx) { return to_object<T>(L, idx); }
	static bool matches(lua_State *L, int idx) { return lua_isnil(L, idx) || to_object<T>(L, idx); }
	static void push(lua_State *L, T *value) { push_reference(L, value); }
};

// Call signatures of member pointers, function pointers and function objects,
// the object first for members.
template <typename M> struct call_operator;
template <typename R, typename C, typename... A> struct call_operator<R (C::*)(A...)> { using result = R; using args = std::tuple<A...>; };
template <typename R, typename C, typename... A> struct call_operator<R (C::*)(A...) const> : call_operator<R (C::*)(A...)> { };
template <typename R, typename C, typename... A> struct call_operator<R (C::*)(A...) noexcept> : call_operator<R (C::*)(A...)> { };
template <typename R, typename C, typename... A> struct call_operator<R (C::*)(A...) const noexcept> : call_operator<R (C::*)(A...)> { };
template <typename F> struct signature : call_operator<decltype(&F::operator())> { };
template <typename R, typename... A> struct signature<R (*)(A...)> { using result = R; using args = std::tuple<A...>; };
template <typename R, typename... A> struct signature<R (*)(A...) noexcept> : signature<R (*)(A...)> { };
template <typename R, typename C, typename... A> struct signature<R (C::*)(A...)> { using result = R; using args = std::tuple<C &, A...>; };
template <typename R, typename C, typename... A> struct signature<R (C::*)(A...) const> { using result = R; using args = std::tuple<const C &, A...>; };
template <typename R, typename C, typename... A> struct signature<R (C::*)(A...) noexcept> : signature<R (C::*)(A...)> { };
template <typename R, typename C, typename... A> struct signature<R (C::*)(A...) const noexcept> : signature<R (C::*)(A...) const> { };

namespace detail {

template <typename T> using bare = std::remove_cv_t<std::remove_reference_t<T> >;

// a parameter the call hands the state itself; it takes no stack slot
template <typename T> constexpr bool is_state = std::is_same_v<bare<T>, lua_State *>;

// how a parameter of type A is taken from the stack
template <typename A> struct param
{
	using value = std::conditional_t<std::is_lvalue_reference_v<A> && std::is_class_v<bare<A> >
		&& !std::is_same_v<bare<A>, std::string>, bare<A> &, bare<A> >;
	static decltype(auto) get(lua_State *L, int idx)
	{
		if constexpr (is_state<A>)
			return L;
		else
			return stack<value>::get(L, idx);
	}
	static bool matches(lua_State *L, int idx)
	{
		if constexpr (is_state<A>)
			return true;
		else
			return stack<value>::matches(L, idx);
	}
};

template <typename Args> struct slots;
template <typename... A> struct slots<std::tuple<A...> >
{
	static constexpr int count = (0 + ... + (is_state<A> ? 0 : 1));
	// the stack offset of each parameter from the first argument
	static constexpr std::array<int, sizeof...(A) + 1> offsets()
	{
		std::array<int, sizeof...(A) + 1> result{};
		constexpr bool state[] = { is_state<A>..., false };
		int next = 0;
		for (std::size_t i = 0; i < sizeof...(A); ++i)
		{
			result[i] = next;
			next += state[i] ? 0 : 1;
		}
		return result;
	}
};

template <typename T> struct is_tuple : std::false_type { };
template <typename... T> struct is_tuple<std::tuple<T...> > : std::true_type { };

template <typename R> int push_result(lua_State *L, R &&value)
{
	using T = bare<R>;
	if constexpr (std::is_same_v<T, pushed>)
		return value.count;
	else if constexpr (is_tuple<T>::value)
	{
		std::apply([L] (auto &&... v) { (push_result<decltype(v)>(L, std::forward<decltype(v)>(v)), ...); }, std::forward<R>(value));
		return int(std::tuple_size_v<T>);
	}
	else if constexpr (std::is_lvalue_reference_v<R> && std::is_class_v<T> && !std::is_same_v<T, std::string>)
		stack<T &>::push(L, const_cast<T &>(value));
	else if constexpr (std::is_class_v<T> && !std::is_same_v<T, std::string> && !std::is_same_v<T, std::string_view>)
		push_new<T>(L, std::forward<R>(value));
	else
		stack<T>::push(L, value);
	return 1;
}

template <typename F, typename... A, std::size_t... I>
int invoke(lua_State *L, int first, F &f, std::tuple<A...> *, std::index_sequence<I...>)
{
	constexpr auto offsets = slots<std::tuple<A...> >::offsets();
	using R = typename signature<F>::result;
	if constexpr (std::is_void_v<R>)
	{
		std::invoke(f, param<A>::get(L, first + offsets[I])...);
		return 0;
	}
	else
	{
		return push_result<R>(L, std::invoke(f, param<A>::get(L, first + offsets[I])...));
	}
}

template <typename F> int call(lua_State *L, int first, F &f)
{
	using args = typename signature<F>::args;
	return invoke(L, first, f, static_cast<args *>(nullptr), std::make_index_sequence<std::tuple_size_v<args> >());
}

// the same with the object given, for the accessors the index metamethods run
template <typename Tuple> struct tail;
template <typename H, typename... T> struct tail<std::tuple<H, T...> > { using type = std::tuple<T...>; };

template <typename F, typename C, typename... A, std::size_t... I>
int invoke_on(lua_State *L, int first, F &f, C &self, std::tuple<A...> *, std::index_sequence<I...>)
{
	constexpr auto offsets = slots<std::tuple<A...> >::offsets();
	using R = typename signature<F>::result;
	if constexpr (std::is_void_v<R>)
	{
		std::invoke(f, self, param<A>::get(L, first + offsets[I])...);
		return 0;
	}
	else
	{
		return push_result<R>(L, std::invoke(f, self, param<A>::get(L, first + offsets[I])...));
	}
}

template <typename F> int call_on(lua_State *L, int first, F &f, void *self)
{
	using args = typename signature<F>::args;
	using C = std::remove_reference_t<std::tuple_element_t<0, args> >;
	using rest = typename tail<args>::type;
	return invoke_on(L, first, f, *static_cast<C *>(self), static_cast<rest *>(nullptr), std::make_index_sequence<std::tuple_size_v<rest> >());
}

template <typename F, typename... A, std::size_t... I>
bool matches(lua_State *L, int first, int count, std::tuple<A...> *, std::index_sequence<I...>)
{
	constexpr auto offsets = slots<std::tuple<A...> >::offsets();
	return count == slots<std::tuple<A...> >::count && (true && ... && param<A>::matches(L, first + offsets[I]));
}

template <typename F> bool matches(lua_State *L, int first, int count)
{
	using args = typename signature<F>::args;
	return matches<F>(L, first, count, static_cast<args *>(nullptr), std::make_index_sequence<std::tuple_size_v<args> >());
}

// Runs fn; an exception leaves its text on the stack and gives -1.
template <typename Fn> int guarded(lua_State *L, Fn &&fn) noexcept
{
	try
	{
		return fn();
	}
	catch (const std::exception &e)
	{
		lua_pushstring(L, e.what());
	}
	catch (const char *text)
	{
		lua_pushstring(L, text);
	}
	catch (const std::string &text)
	{
		lua_pushlstring(L, text.data(), text.size());
	}
	catch (...)
	{
		lua_pushstring(L, UNKNOWN_EXCEPTION);
	}
	return -1;
}

} // namespace detail

// A set of functions of one name, chosen by the number and Lua types of
// the arguments; the first that matches runs.
template <typename... F> struct overloaded
{
	std::tuple<F...> functions;
};
template <typename... F> overloaded<F...> overload(F... functions) { return overloaded<F...>{ std::tuple<F...>(functions...) }; }

namespace detail {

template <typename F> struct dispatch
{
	static int call(lua_State *L, int first, F &f) { return detail::call(L, first, f); }
};

template <typename... F> struct dispatch<overloaded<F...> >
{
	static int call(lua_State *L, int first, overloaded<F...> &set)
	{
		const int count = lua_gettop(L) - first + 1;
		int result = -2;
		std::apply([&] (auto &... f) {
			(void)((detail::matches<bare<decltype(f)> >(L, first, count) ? (result = detail::call(L, first, f), true) : false) || ...);
		}, set.functions);
		if (result == -2)
			throw error(NO_MATCHING_CALL);
		return result;
	}
};

template <typename F> F &boxed_upvalue(lua_State *L)
{
	return *static_cast<F *>(lua_touserdata(L, lua_upvalueindex(1)));
}

template <typename F> void push_box(lua_State *L, F &&f)
{
	static_assert(std::is_trivially_destructible_v<bare<F> >, "bound callables are kept in untyped Lua memory");
	new (lua_newuserdata(L, sizeof(bare<F>))) bare<F>(std::forward<F>(f));
}

// a free function: arguments from 1
template <typename F> int function_thunk(lua_State *L)
{
	const int results = guarded(L, [L] { return dispatch<F>::call(L, 1, boxed_upvalue<F>(L)); });
	if (results < 0)
		return lua_error(L);
	return results;
}

// null when argument 1 is an object of the type whose key is upvalue 2; the
// text of the fault otherwise
const char *self_fault(lua_State *L);

// a member: the object first, checked
template <typename F> int method_thunk(lua_State *L)
{
	if (const char *const fault = self_fault(L))
		return raise(L, fault);
	const int results = guarded(L, [L] { return dispatch<F>::call(L, 1, boxed_upvalue<F>(L)); });
	if (results < 0)
		return lua_error(L);
	return results;
}

// A property's getter or setter, kept as userdata in the type's member
// tables; the index metamethods call it without a Lua call of its own.
struct accessor
{
	int (*run)(lua_State *L, accessor &self, void *object);
	// the registry key of the type whose objects it reads or writes
	const void *type;
	// the property's name, for the errors of its value
	const char *name;
};

template <typename F> struct accessor_of : accessor
{
	F function;
};

// a getter takes no argument and a setter the value at 3, after the object
// and the key, so one call serves both
template <typename F> int run_accessor(lua_State *L, accessor &self, void *object)
{
	F &f = static_cast<accessor_of<F> &>(self).function;
	return guarded(L, [L, &f, object, &self] {
		try
		{
			return detail::call_on(L, 3, f, object);
		}
		catch (const value_error &e)
		{
			throw error(std::string("bad value for property ") + self.name + " (" + e.expected() + " expected, got " + e.given() + ")");
		}
	});
}

template <typename F> void push_accessor(lua_State *L, F f, const char *name)
{
	static_assert(std::is_trivially_destructible_v<F>, "bound callables are kept in untyped Lua memory");
	using object_type = std::remove_reference_t<std::tuple_element_t<0, typename signature<F>::args> >;
	auto *const made = static_cast<accessor_of<F> *>(lua_newuserdata(L, sizeof(accessor_of<F>)));
	new (made) accessor_of<F>{ { &run_accessor<F>, key_of<object_type>(), name }, f };
}

template <typename C, typename M> struct data_reader
{
	M C::*member;
	const M &operator()(const C &object) const { return object.*member; }
};

template <typename Sig> struct constructor;
template <typename T, typename... A> struct constructor<T(A...)>
{
	void operator()(lua_State *L, A... args) const { push_new<T>(L, args...); }
};

} // namespace detail

// A marker for a type's call constructors: one signature T(A...) per form.
template <typename... Sig> struct constructors { };

// Registers a type: a metatable of its own and a table of the type (under
// `name` in the registry, or in the table at `owner` when it is given), with
// a "new" that refuses until constructors are added. The builder keeps its
// tables on the stack until it goes.
class usertype_base
{
public:
	usertype_base(lua_State *L, const void *key, const char *name, int owner = 0);
	~usertype_base();
	usertype_base(const usertype_base &) = delete;
	usertype_base &operator=(const usertype_base &) = delete;

	lua_State *state() const { return m_lua; }

protected:
	// the closure on the stack becomes the member name
	void add_member_function(const char *name);
	// the accessor on the stack is the getter of name
	void add_getter(const char *name);
	// the accessor on the stack is the setter of name
	void add_setter(const char *name);
	// writes to name are refused with text
	void refuse_writes(const char *name, const char *text);
	// the two closures on the stack make objects: the type table's __call
	// (below) and "new" (on top)
	void set_constructor();

	lua_State *m_lua;
	int m_metatable;
	int m_getters;
	int m_setters;
	int m_type;

private:
	int m_top;
};

template <typename T> class usertype : public usertype_base
{
public:
	usertype(lua_State *L, const char *name, int owner = 0) : usertype_base(L, key_of<T>(), name, owner) { }

	// a member function, or a function object taking the object first
	template <typename F> usertype &method(const char *name, F f)
	{
		detail::push_box(m_lua, f);
		lua_pushlightuserdata(m_lua, const_cast<void *>(key_of<T>()));
		lua_pushcclosure(m_lua, &detail::method_thunk<F>, 2);
		add_member_function(name);
		return *this;
	}

	// a value read through getter(object); writes are refused
	template <typename G> usertype &property(const char *name, G getter)
	{
		detail::push_accessor(m_lua, getter, name);
		add_getter(name);
		refuse_writes(name, READONLY_PROPERTY);
		return *this;
	}

	// a value read through getter(object) and written through setter(object, value)
	template <typename G, typename S> usertype &property(const char *name, G getter, S setter)
	{
		detail::push_accessor(m_lua, getter, name);
		add_getter(name);
		detail::push_accessor(m_lua, setter, name);
		add_setter(name);
		return *this;
	}

	// a value read through getter(object) that scripts see as a constant member
	template <typename G> usertype &readonly_value(const char *name, G getter)
	{
		detail::push_accessor(m_lua, getter, name);
		add_getter(name);
		refuse_writes(name, READONLY_VARIABLE);
		return *this;
	}

	// objects of the type go with the generation they were pushed in
	usertype &transient()
	{
		mark_transient(key_of<T>());
		return *this;
	}

	// a data member scripts read and never write
	template <typename C, typename M> usertype &readonly(const char *name, M C::*member)
	{
		detail::push_accessor(m_lua, detail::data_reader<C, M>{ member }, name);
		add_getter(name);
		refuse_writes(name, READONLY_VARIABLE);
		return *this;
	}

	// calling the type's table (or its "new") makes an owned object
	template <typename... Sig> usertype &construct(constructors<Sig...>)
	{
		detail::push_box(m_lua, overload(detail::constructor<Sig>{}...));
		lua_pushvalue(m_lua, -1);
		lua_pushcclosure(m_lua, &construct_thunk<true, Sig...>, 1);
		lua_insert(m_lua, -2);
		lua_pushcclosure(m_lua, &construct_thunk<false, Sig...>, 1);
		set_constructor();
		return *this;
	}

private:
	// through the type table's __call the table comes first
	template <bool Called, typename... Sig> static int construct_thunk(lua_State *L)
	{
		if (Called)
			lua_remove(L, 1);
		using set = overloaded<detail::constructor<Sig>...>;
		const int results = detail::guarded(L, [L] { detail::dispatch<set>::call(L, 1, detail::boxed_upvalue<set>(L)); return 1; });
		if (results < 0)
			return lua_error(L);
		return 1;
	}
};

// Pushes a free function (no object) as a Lua function.
template <typename F> void push_function(lua_State *L, F f)
{
	detail::push_box(L, f);
	lua_pushcclosure(L, &detail::function_thunk<F>, 1);
}

} // namespace luabind

#endif // VEXO_LIB_LUABIND_LUABIND_H
