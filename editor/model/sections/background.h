// The background kind of a pattern as its dialog edits it (Nba with the sign the file gives
// it, the origin of the polynomial, the Fourier-filtering window), read from the model and
// stored back with no window.
#pragma once

#include <optional>

namespace lkrn_vosil {

// The signed background kind of pattern p (the model keeps magnitude and sign apart).
int Signed_Nba(int p);
void Store_Signed_Nba(int p, int nba);

// An empty value is a field that did not read as a number: the stored one is kept.
struct Background_Kind {
    int nba = 0;
    std::optional<float> origin, window;
};

Background_Kind Load_Background(int p);
// The window is stored for Fourier filtering (Nba -2) only.
void Store_Background(int p, const Background_Kind &kind);

} // namespace lkrn_vosil
