// How a phase contributes to a pattern as its dialog edits it (the kind of data, the peak
// shape, the reflection list and the special controls of peak overlap), read from the model
// and stored back with no window.
#pragma once

namespace lkrn_vosil {

struct Phase_Contribution {
    bool contributes = false, special = false; // special: the phase's More
    int jtyp = 0, npr = 0, irf = 0;
    float brind = 0.0f, rmua = 0.0f, rmub = 0.0f, rmuc = 0.0f;
};

Phase_Contribution Load_Contribution(int ph, int p);
// A phase that does not contribute keeps the rest as held; the special controls are stored
// with More only, Rmua for integrated intensities (Irf 4) only.
void Store_Contribution(int ph, int p, const Phase_Contribution &typed);

} // namespace lkrn_vosil
