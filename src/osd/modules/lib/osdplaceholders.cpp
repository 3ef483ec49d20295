// The "none" placeholders, the console output and the stubs of other host
// platforms.
#include "osdplaceholders.h"

#include "osdmodkinds.h"

#include "osdcore.h"
#include "osdfont.h"

#include <memory>

// Gives each host a creator for every module named here, so that a kind it lacks can still be
// called through the usual interface. Two sorts of class stand behind most creators: placeholders
// that do next to nothing, and one stub template that holds only a kind string and a name string.
// The classes are local to this file, so other code reaches them only through the creators at the
// end, which the header declares. The debugger flag is plain shared storage, zero until something
// sets it.
int sdl_entered_debugger = 0;

namespace {

// These are named arrays because they serve as template arguments below: a const char * parameter
// accepts the address of an object with static storage, but not a string literal. A stub and a
// placeholder of the same kind share one array, so their kind strings cannot differ.
constexpr char KIND_FONT[] = "uifontprovider";
constexpr char KIND_SOUND[] = "sound";
constexpr char KIND_MONITOR[] = "monitorprovider";
constexpr char KIND_NETDEV[] = "netdevprovider";
constexpr char KIND_MIDI[] = "midiprovider";
constexpr char KIND_KEYBOARD[] = "keyboardprovider";
constexpr char KIND_MOUSE[] = "mouseprovider";
constexpr char KIND_LIGHTGUN[] = "lightgunprovider";
constexpr char KIND_JOYSTICK[] = "joystickprovider";
constexpr char KIND_OUTPUT[] = "output";

// One name may serve several kinds: NAME_DINPUT is used by the keyboard, mouse and joystick stubs,
// since only kind and name together make the class.
constexpr char NAME_NONE[] = "none";
constexpr char NAME_OSX[] = "osx";
constexpr char NAME_WINDOWS[] = "windows";
constexpr char NAME_WIN[] = "win";
constexpr char NAME_DWRITE[] = "dwrite";
constexpr char NAME_DSOUND[] = "dsound";
constexpr char NAME_XAUDIO2[] = "xaudio2";
constexpr char NAME_COREAUDIO[] = "coreaudio";
constexpr char NAME_JS[] = "js";
constexpr char NAME_WIN32[] = "win32";
constexpr char NAME_DXGI[] = "dxgi";
constexpr char NAME_MAC[] = "mac";
constexpr char NAME_PCAP[] = "pcap";
constexpr char NAME_RAWINPUT[] = "rawinput";
constexpr char NAME_DINPUT[] = "dinput";
constexpr char NAME_UWP[] = "uwp";
constexpr char NAME_WINHYBRID[] = "winhybrid";
constexpr char NAME_XINPUT[] = "xinput";

// Each pair of arguments makes a class of its own, so module_creator gets a distinct type per
// entry. The arguments are compared by address and not by text: two arrays with equal text would
// still make two classes.
template <const char *Type, const char *Name>
class foreign_stub : public osd_foreign_module
{
public:
	foreign_stub() : osd_foreign_module(Type, Name) { }
};

// opens no font, so the UI keeps to its BDF and built-in fonts
class font_none : public osd_module, public font_module
{
public:
	font_none() : osd_module(KIND_FONT, NAME_NONE) { }
	int init(const osd_options &) override { return 0; }
	// Gives a real object and not null, so a caller can go on to call open and learn from its
	// false result that there is no font. none_font may be declared further down because member
	// bodies are compiled with the whole class known.
	std::unique_ptr<osd_font> font_alloc() override { return std::make_unique<none_font>(); }
	bool get_font_families(const std::string &, std::vector<std::pair<std::string, std::string> > &result) override
	{
		// The caller's list may hold earlier entries; emptying it keeps them from passing for
		// families found here.
		result.clear();
		return false;
	}

private:
	class none_font : public osd_font
	{
	public:
		bool open(const std::string &, const std::string &, int &) override { return false; }
		void close() override { }
		// The bitmap and the three numbers stay as they were, so they carry no result after the
		// false.
		bool get_bitmap(char32_t, bitmap_argb32 &, s32 &, s32 &, s32 &) override { return false; }
	};
};

// Drops the samples and the volume it is given. The buffer is never read, so its length does not
// matter here.
class sound_none : public osd_module, public sound_module
{
public:
	sound_none() : osd_module(KIND_SOUND, NAME_NONE) { }
	int init(const osd_options &) override { return 0; }
	void update_audio_stream(bool, const std::int16_t *, int) override { }
	void set_mastervolume(int) override { }
};

class netdev_none : public osd_module, public netdev_module
{
public:
	netdev_none() : osd_module(KIND_NETDEV, NAME_NONE) { }
	int init(const osd_options &) override { return 0; }
};

// Both opens fail, poll reports nothing waiting and read stores nothing and returns 0, so a loop
// that reads while poll is true ends at once. Written bytes are lost without an error.
class osd_midi_device_none : public osd_midi_device
{
public:
	bool open_input(const char *) override { return false; }
	bool open_output(const char *) override { return false; }
	void close() override { }
	bool poll() override { return false; }
	int read(std::uint8_t *) override { return 0; }
	void write(std::uint8_t) override { }
};

// Each device it hands out is a new object owned by the caller, so the module keeps no state.
// Listing prints a warning in place of a list.
class none_module : public osd_module, public midi_module
{
public:
	none_module() : osd_module(KIND_MIDI, NAME_NONE) { }
	int init(const osd_options &) override { return 0; }
	std::unique_ptr<osd_midi_device> create_midi_device() override { return std::make_unique<osd_midi_device_none>(); }
	void list_midi_devices() override { osd_printf_warning("\nMIDI is not supported in this build\n"); }
};

// One template covers keyboard, mouse, lightgun and joystick, which differ only in the kind
// string. It derives from input_module alone, which takes kind and name itself, where the other
// placeholders join osd_module with an interface.
template <const char *Type>
class input_none : public input_module
{
public:
	input_none() : input_module(Type, NAME_NONE) { }
	int init(const osd_options &) override { return 0; }
	void input_init(running_machine &) override { }
};

class output_none : public osd_module, public output_module
{
public:
	output_none() : osd_module(KIND_OUTPUT, NAME_NONE) { }
	int init(const osd_options &) override { return 0; }
	void notify(const char *, std::int32_t) override { }
};

class output_console : public osd_module, public output_module
{
public:
	output_console() : osd_module(KIND_OUTPUT, "console") { }
	int init(const osd_options &) override { return 0; }
	void notify(const char *outname, std::int32_t value) override
	{
		// A null name is replaced because %s must not be given a null pointer: a null name with
		// value 1 prints "none = 1".
		osd_printf_info("%s = %d\n", outname ? outname : "none", value);
	}
};

} // anonymous namespace

// A const at namespace scope is local to its file by default. The extern declarations in the
// included header give these external linkage, so that include must stay.
const osd_module_creator FONT_OSX = &module_creator<foreign_stub<KIND_FONT, NAME_OSX> >;
const osd_module_creator FONT_WINDOWS = &module_creator<foreign_stub<KIND_FONT, NAME_WIN> >;
const osd_module_creator FONT_DWRITE = &module_creator<foreign_stub<KIND_FONT, NAME_DWRITE> >;
const osd_module_creator FONT_NONE = &module_creator<font_none>;
const osd_module_creator SOUND_DSOUND = &module_creator<foreign_stub<KIND_SOUND, NAME_DSOUND> >;
const osd_module_creator SOUND_XAUDIO2 = &module_creator<foreign_stub<KIND_SOUND, NAME_XAUDIO2> >;
const osd_module_creator SOUND_COREAUDIO = &module_creator<foreign_stub<KIND_SOUND, NAME_COREAUDIO> >;
const osd_module_creator SOUND_JS = &module_creator<foreign_stub<KIND_SOUND, NAME_JS> >;
const osd_module_creator SOUND_NONE = &module_creator<sound_none>;
const osd_module_creator MONITOR_WIN32 = &module_creator<foreign_stub<KIND_MONITOR, NAME_WIN32> >;
const osd_module_creator MONITOR_DXGI = &module_creator<foreign_stub<KIND_MONITOR, NAME_DXGI> >;
const osd_module_creator MONITOR_MAC = &module_creator<foreign_stub<KIND_MONITOR, NAME_MAC> >;
const osd_module_creator NETDEV_PCAP = &module_creator<foreign_stub<KIND_NETDEV, NAME_PCAP> >;
const osd_module_creator NETDEV_NONE = &module_creator<netdev_none>;
const osd_module_creator MIDI_NONE = &module_creator<none_module>;
const osd_module_creator KEYBOARDINPUT_RAWINPUT = &module_creator<foreign_stub<KIND_KEYBOARD, NAME_RAWINPUT> >;
const osd_module_creator KEYBOARDINPUT_DINPUT = &module_creator<foreign_stub<KIND_KEYBOARD, NAME_DINPUT> >;
const osd_module_creator KEYBOARDINPUT_WIN32 = &module_creator<foreign_stub<KIND_KEYBOARD, NAME_WIN32> >;
const osd_module_creator KEYBOARDINPUT_UWP = &module_creator<foreign_stub<KIND_KEYBOARD, NAME_UWP> >;
const osd_module_creator KEYBOARD_NONE = &module_creator<input_none<KIND_KEYBOARD> >;
const osd_module_creator MOUSEINPUT_RAWINPUT = &module_creator<foreign_stub<KIND_MOUSE, NAME_RAWINPUT> >;
const osd_module_creator MOUSEINPUT_DINPUT = &module_creator<foreign_stub<KIND_MOUSE, NAME_DINPUT> >;
const osd_module_creator MOUSEINPUT_WIN32 = &module_creator<foreign_stub<KIND_MOUSE, NAME_WIN32> >;
const osd_module_creator MOUSE_NONE = &module_creator<input_none<KIND_MOUSE> >;
const osd_module_creator LIGHTGUNINPUT_RAWINPUT = &module_creator<foreign_stub<KIND_LIGHTGUN, NAME_RAWINPUT> >;
const osd_module_creator LIGHTGUNINPUT_WIN32 = &module_creator<foreign_stub<KIND_LIGHTGUN, NAME_WIN32> >;
const osd_module_creator LIGHTGUN_NONE = &module_creator<input_none<KIND_LIGHTGUN> >;
const osd_module_creator JOYSTICKINPUT_WINHYBRID = &module_creator<foreign_stub<KIND_JOYSTICK, NAME_WINHYBRID> >;
const osd_module_creator JOYSTICKINPUT_DINPUT = &module_creator<foreign_stub<KIND_JOYSTICK, NAME_DINPUT> >;
const osd_module_creator JOYSTICKINPUT_XINPUT = &module_creator<foreign_stub<KIND_JOYSTICK, NAME_XINPUT> >;
const osd_module_creator JOYSTICKINPUT_UWP = &module_creator<foreign_stub<KIND_JOYSTICK, NAME_UWP> >;
const osd_module_creator JOYSTICK_NONE = &module_creator<input_none<KIND_JOYSTICK> >;
const osd_module_creator OUTPUT_NONE = &module_creator<output_none>;
const osd_module_creator OUTPUT_CONSOLE = &module_creator<output_console>;
// The variable says WIN32 but the module's name is "windows", unlike the other WIN32 stubs, which
// use "win32".
const osd_module_creator OUTPUT_WIN32 = &module_creator<foreign_stub<KIND_OUTPUT, NAME_WINDOWS> >;
