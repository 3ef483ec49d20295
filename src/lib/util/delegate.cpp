// Delegates: the out-of-line parts of the late-binding machinery.
#include "delegate.h"

binding_type_exception::binding_type_exception(std::type_info const &target_type, std::type_info const &actual_type) noexcept
	: m_target_type(&target_type)
	, m_actual_type(&actual_type)
{
}

delegate_late_bind::~delegate_late_bind() = default;
