// Creators of the modules every host has: the "none" placeholder of each
// kind, the console output, and the stubs of other host platforms.
#ifndef VEXO_OSD_MODULES_LIB_OSDPLACEHOLDERS_H
#define VEXO_OSD_MODULES_LIB_OSDPLACEHOLDERS_H

#include "osdmodule.h"
#include "debugmodules.h"

extern const osd_module_creator FONT_OSX, FONT_WINDOWS, FONT_DWRITE, FONT_NONE;
extern const osd_module_creator SOUND_DSOUND, SOUND_XAUDIO2, SOUND_COREAUDIO, SOUND_JS, SOUND_NONE;
extern const osd_module_creator MONITOR_WIN32, MONITOR_DXGI, MONITOR_MAC;
extern const osd_module_creator NETDEV_PCAP, NETDEV_NONE;
extern const osd_module_creator MIDI_NONE;
extern const osd_module_creator KEYBOARDINPUT_RAWINPUT, KEYBOARDINPUT_DINPUT, KEYBOARDINPUT_WIN32, KEYBOARDINPUT_UWP, KEYBOARD_NONE;
extern const osd_module_creator MOUSEINPUT_RAWINPUT, MOUSEINPUT_DINPUT, MOUSEINPUT_WIN32, MOUSE_NONE;
extern const osd_module_creator LIGHTGUNINPUT_RAWINPUT, LIGHTGUNINPUT_WIN32, LIGHTGUN_NONE;
extern const osd_module_creator JOYSTICKINPUT_WINHYBRID, JOYSTICKINPUT_DINPUT, JOYSTICKINPUT_XINPUT, JOYSTICKINPUT_UWP, JOYSTICK_NONE;
extern const osd_module_creator OUTPUT_NONE, OUTPUT_CONSOLE, OUTPUT_WIN32;

// set by a debugger module whenever it waits for the user
extern int sdl_entered_debugger;

#endif // VEXO_OSD_MODULES_LIB_OSDPLACEHOLDERS_H
