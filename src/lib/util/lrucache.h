// A map of bounded size that forgets its least recently used entries.
#ifndef VEXO_LIB_UTIL_LRUCACHE_H
#define VEXO_LIB_UTIL_LRUCACHE_H

#include <cstddef>
#include <iterator>
#include <list>
#include <map>
#include <utility>

namespace util {

template <typename Key, typename Value, typename Compare = std::less<Key> >
class lru_cache_map
{
	using entry_list = std::list<std::pair<Key, Value> >;

public:
	explicit lru_cache_map(std::size_t capacity) : m_capacity(capacity) { }

	std::size_t capacity() const noexcept { return m_capacity; }
	std::size_t size() const noexcept { return m_entries.size(); }
	bool empty() const noexcept { return m_entries.empty(); }

	// The entry of the key, made the most recently used; a new key first
	// evicts from the least recently used end until there is room.
	Value &operator[](const Key &key)
	{
		Value *const found = find(key);
		if (found)
			return *found;
		while (!m_entries.empty() && (m_entries.size() >= m_capacity))
		{
			m_index.erase(m_entries.front().first);
			m_entries.pop_front();
		}
		m_entries.emplace_back(key, Value());
		m_index.emplace(key, std::prev(m_entries.end()));
		return m_entries.back().second;
	}

	// A lookup is a use: the entry found moves to the most recently used end.
	Value *find(const Key &key)
	{
		auto const found = m_index.find(key);
		if (found == m_index.end())
			return nullptr;
		m_entries.splice(m_entries.end(), m_entries, found->second);
		return &found->second->second;
	}

private:
	std::size_t m_capacity;
	entry_list m_entries;
	std::map<Key, typename entry_list::iterator, Compare> m_index;
};

} // namespace util

#endif // VEXO_LIB_UTIL_LRUCACHE_H
