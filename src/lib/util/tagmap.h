// What a tagged map throws when a tag is added to it twice.
#ifndef VEXO_LIB_UTIL_TAGMAP_H
#define VEXO_LIB_UTIL_TAGMAP_H

#include <string>

class tag_add_exception
{
public:
	explicit tag_add_exception(const char *tag) : m_tag(tag ? tag : "") { }

	const char *tag() const noexcept { return m_tag.c_str(); }

private:
	std::string m_tag;
};

#endif // VEXO_LIB_UTIL_TAGMAP_H
