// The machine's description for programs outside the emulator: its short
// name and the tag of every device, as one compact JSON object.
#ifndef VEXO_EMU_MACHDESC_H
#define VEXO_EMU_MACHDESC_H

#include <string>

class device_t;

// devices in depth-first pre-order from the root
std::string machine_description_json(const std::string &name, device_t &root);

#endif // VEXO_EMU_MACHDESC_H
