// The OS layer's option set.
#ifndef VEXO_OSD_OSDOPTIONS_H
#define VEXO_OSD_OSDOPTIONS_H

#include "options.h"

// Holds no options of its own yet: the module manager only passes it through
// to each selected module's init.
class osd_options : public core_options
{
public:
	osd_options();
};

#endif // VEXO_OSD_OSDOPTIONS_H
