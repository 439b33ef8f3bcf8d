// The background kind of a pattern as its dialog edits it (Nba with the sign the file gives
// it, the origin of the polynomial, the Fourier-filtering window), read from the model and
// stored back with no window.
#pragma once

#include <optional>

namespace lkrn_vosil {

// The signed background kind of pattern p (the model keeps magnitude and sign apart).
int Signed_Nba(int p);
void Store_Signed_Nba(int p, int nba);

// The kinds offered, each standing for one Nba or, for points and splines, a run of them.
// Nba -5 is the Chebyshev series, as the refinement reads it; splines start at six points.
enum class Background_Mode {
    Polynomial_6,
    Polynomial_12,
    Debye,
    Fourier_Cosine,
    Fourier_Filter,
    File,
    Linear,
    Splines,
    Chebyshev
};
inline constexpr int Min_Spline_Points = 6;
Background_Mode Background_Mode_For(int nba);
// The Nba a kind stores given the one held: points and splines keep their count, 10 when new.
int Background_Nba_For(Background_Mode mode, int held);

// Where a kind's coefficients lie among the pattern slots (count 0: none): the polynomial's
// (4 of them for a file's expression), and twelve more in two runs of six for the
// 12-coefficient polynomial, the Fourier-cosine series and the Debye-like function; the
// Chebyshev series fills all four runs, its 24 coefficients in slots 14 to 37.
struct Slot_Run {
    int first = 0, count = 0;
};
struct Background_Coefficient_Slots {
    Slot_Run polynomial, twelve_low, twelve_high, last_six;
};
Background_Coefficient_Slots Background_Coefficients_For(int nba);

// An empty value is a field that did not read as a number: the stored one is kept.
struct Background_Kind {
    int nba = 0;
    std::optional<float> origin, window;
};

Background_Kind Load_Background(int p);
// The window is stored for Fourier filtering (Nba -2) only.
void Store_Background(int p, const Background_Kind &kind);

} // namespace lkrn_vosil
