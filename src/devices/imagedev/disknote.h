// What a state records of the disk an image device holds: its image's SHA-1
// when the header records one, and its file, or none. A load over another
// disk, over none or with a disk where the state had none says so, naming
// both; the load goes on.
#ifndef VEXO_DEVICES_IMAGEDEV_DISKNOTE_H
#define VEXO_DEVICES_IMAGEDEV_DISKNOTE_H

#include "device/diimage.h"

#include "chd.h"

#include <functional>

// held: whether the device has a disk; chd: the container under it, null for other images
void register_disk_note(device_image_interface &image, std::function<bool ()> held, std::function<chd_file *()> chd);

#endif // VEXO_DEVICES_IMAGEDEV_DISKNOTE_H
