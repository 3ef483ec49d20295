// The OS layer's option set.
#include "osdoptions.h"

osd_options::osd_options() = default;
