// Parameters by full tag.
#include "parameters.h"

std::string parameters_manager::lookup(std::string tag) const
{
	auto const found = m_parameters.find(tag);
	return (found != m_parameters.end()) ? found->second : std::string();
}

void parameters_manager::add(std::string tag, std::string value)
{
	// emplace leaves an entry already there untouched, so the first text added for a tag stays.
	m_parameters.emplace(std::move(tag), std::move(value));
}
