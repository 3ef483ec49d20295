// How the chain manager tells its renderer that the sliders changed.
#ifndef VEXO_OSD_MODULES_RENDER_BGFX_SLIDERDIRTYNOTIFIER_H
#define VEXO_OSD_MODULES_RENDER_BGFX_SLIDERDIRTYNOTIFIER_H

class slider_dirty_notifier
{
public:
	virtual ~slider_dirty_notifier() = default;
	virtual void set_sliders_dirty() = 0;
};

#endif // VEXO_OSD_MODULES_RENDER_BGFX_SLIDERDIRTYNOTIFIER_H
