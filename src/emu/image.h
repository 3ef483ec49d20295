// The machine's media images, as far as the machine's start meets them.
#ifndef VEXO_EMU_IMAGE_H
#define VEXO_EMU_IMAGE_H

class running_machine;

class image_manager
{
public:
	explicit image_manager(running_machine &machine) : m_machine(machine) { }

	running_machine &machine() const { return m_machine; }

	// Finishes loading every mounted image once the devices have started.
	// No device mounts images yet, so there is nothing to finish.
	void postdevice_init() { }

private:
	running_machine &m_machine;
};

#endif // VEXO_EMU_IMAGE_H
