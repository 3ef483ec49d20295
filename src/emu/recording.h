// Movie recording: one MNG or AVI file written frame by frame in emulated time.
#ifndef VEXO_EMU_RECORDING_H
#define VEXO_EMU_RECORDING_H

class movie_recording
{
public:
	enum class format
	{
		MNG = 0,
		AVI = 1
	};
};

#endif // VEXO_EMU_RECORDING_H
