/*
 * Translates between the signed number Nba, which encodes the kind of background and for points
 * and splines also their count, and the kinds and coefficient slots the dialog works with. The
 * model holds magnitude and sign separately, so the load and store functions go through Signed_Nba
 * and Store_Signed_Nba.
 */
#include "editor/model/sections/background.h"

#include <cstdlib>

#include "engine/model/engine_tables.h"

namespace lkrn_vosil {

namespace t = lkrn_engine_tables;

int Signed_Nba(int p) {
    return t::Background_Sign(p) < 0 ? -std::abs(t::Nba(p)) : std::abs(t::Nba(p));
}

void Store_Signed_Nba(int p, int nba) {
    t::Nba(p) = std::abs(nba);
    // Zero is stored with a positive sign.
    t::Background_Sign(p) = nba < 0 ? -1 : 1;
}

Background_Mode Background_Mode_For(int nba) {
    using enum Background_Mode;
    // The two open ranges are taken first; only -5 to 1 reach the switch, where 0 falls to the
    // default.
    if (nba >= 2)
        return Linear;
    if (nba <= -Min_Spline_Points)
        return Splines;
    switch (nba) {
    case -5:
        return Chebyshev;
    case -3:
        return Polynomial_12;
    case -1:
        return Debye;
    case -4:
        return Fourier_Cosine;
    case -2:
        return Fourier_Filter;
    case 1:
        return File;
    default:
        return Polynomial_6;
    }
}

int Background_Nba_For(Background_Mode mode, int held) {
    using enum Background_Mode;
    switch (mode) {
    case Polynomial_12:
        return -3;
    case Debye:
        return -1;
    case Fourier_Cosine:
        return -4;
    case Fourier_Filter:
        return -2;
    case File:
        return 1;
    case Linear:
        // A held 15 stays 15, but a held -8 is a spline count, so Linear starts at 10.
        return held >= 2 ? held : 10;
    case Splines:
        return held <= -Min_Spline_Points ? held : -10;
    case Chebyshev:
        return -5;
    default:
        return 0;
    }
}

Background_Coefficient_Slots Background_Coefficients_For(int nba) {
    switch (nba) {
    case 0:
        return {{14, 6}, {}, {}, {}};
    case 1:
        return {{14, 4}, {}, {}, {}};
    case -3:
    case -4:
        return {{}, {14, 6}, {20, 6}, {}};
    case -1:
        return {{14, 6}, {26, 6}, {32, 6}, {}};
    case -5:
        return {{14, 6}, {20, 6}, {26, 6}, {32, 6}};
    default:
        return {};
    }
}

Background_Kind Load_Background(int p) {
    return {Signed_Nba(p), t::Bkpos(p), t::Fourier_Window(p)};
}

// An absent origin leaves the stored one alone.
void Store_Background(int p, const Background_Kind &kind) {
    if (kind.origin)
        t::Bkpos(p) = *kind.origin;
    Store_Signed_Nba(p, kind.nba);
    if (kind.nba == -2 && kind.window)
        t::Fourier_Window(p) = *kind.window;
}

} // namespace lkrn_vosil
