// What the sliders call back through when one is read or changed.
#ifndef VEXO_EMU_UI_SLIDERCHANGEDNOTIFIER_H
#define VEXO_EMU_UI_SLIDERCHANGEDNOTIFIER_H

#include <string>

class running_machine;

class slider_changed_notifier
{
public:
	virtual ~slider_changed_notifier() = default;
	virtual int slider_changed(running_machine &machine, void *arg, int id, std::string *str, int newval) = 0;
};

#endif // VEXO_EMU_UI_SLIDERCHANGEDNOTIFIER_H
