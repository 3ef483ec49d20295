/*
 * Gives the device type its one definition; the header only declares it.
 */
#include "zn_line_sink.h"

DEFINE_DEVICE_TYPE(ZN_TEST_LINE_SINK, zn_line_sink_device, "zn_test_line_sink", "ZN Test Line Sink")
