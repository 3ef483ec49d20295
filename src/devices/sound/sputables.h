// The SPU's envelope rate tables: level units per output frame of a full
// sweep from 0.0 to 1.0, from the measured sweep times in milliseconds.
#ifndef VEXO_DEVICES_SOUND_SPUTABLES_H
#define VEXO_DEVICES_SOUND_SPUTABLES_H

#include "coretypes.h"

namespace spu_tables {

constexpr int LINEAR_RATES = 108;
constexpr int POS_EXP_RATES = 100;
constexpr int NEG_EXP_RATES = 108;
constexpr int DECAY_RATES = 16;
constexpr int RELEASE_RATES = 27;

extern const float linear_rate[LINEAR_RATES];
extern const float pos_exp_rate[POS_EXP_RATES];
extern const float neg_exp_rate[NEG_EXP_RATES];
extern const float decay_rate[DECAY_RATES];
extern const float linear_release_rate[RELEASE_RATES];
extern const float exp_release_rate[RELEASE_RATES];

} // namespace spu_tables

#endif // VEXO_DEVICES_SOUND_SPUTABLES_H
