// Tapes as RIFF/WAVE files of PCM samples: 8-bit unsigned and 16- and 32-bit
// signed samples are read, 16-bit samples are written.
#ifndef VEXO_LIB_FORMATS_WAVFILE_H
#define VEXO_LIB_FORMATS_WAVFILE_H

#include "cassimg.h"

extern const CassetteFormat wavfile_format;

#endif // VEXO_LIB_FORMATS_WAVFILE_H
