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
    t::Background_Sign(p) = nba < 0 ? -1 : 1;
}

Background_Kind Load_Background(int p) {
    return {Signed_Nba(p), t::Bkpos(p), t::Fourier_Window(p)};
}

void Store_Background(int p, const Background_Kind &kind) {
    if (kind.origin)
        t::Bkpos(p) = *kind.origin;
    Store_Signed_Nba(p, kind.nba);
    if (kind.nba == -2 && kind.window)
        t::Fourier_Window(p) = *kind.window;
}

} // namespace lkrn_vosil
