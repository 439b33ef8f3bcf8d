/*
 * Reads and writes the geometry settings of a pattern and, on request, has its resolution file
 * read into the model at once. Which corrections are stored depends on Uni and Cry as the model
 * holds them at the call. Res and the file name are written before the reader runs, because it is
 * given only the pattern number.
 */
#include "editor/model/sections/geometry.h"

#include "engine/control_file/resolution_file.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_globals.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_vosil {

namespace {

namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;

// A file the reader cannot take is reported, never ends the editor.
void take_resolution_file(int p, std::vector<std::string> &messages) {
    // The flag is shared by the whole program, so it is cleared first; an earlier failure would
    // otherwise be reported for this file.
    g::Open_Error_Flag = false;
    try {
        lkrn_resolution::Read_Resolution_File(p);
    } catch (const rt::Program_Stop &stop) {
        rt::close_unit(13);
        messages.emplace_back(stop.what());
    }
    if (g::Open_Error_Flag)
        messages.push_back(g::Open_Error_Message);
    // Runs after a refused file as well. The five runs make 22 slots in each phase, for this
    // pattern only.
    for (int ph = 1; ph <= t::Max_Phases; ++ph)
        for (const auto &[first, last] : Instrumental_Profile_Slots)
            for (int s = first; s <= last; ++s)
                t::Phase_Param_Table.value(ph, s, p) = 0.0f;
}

} // namespace

Pattern_Geometry Load_Geometry(int p) {
    Pattern_Geometry r;
    r.ilo = t::Ilo(p);
    r.res = t::Res(p);
    r.cor = t::Cor(p);
    r.nor = t::Nor(p);
    r.iabscor = t::Iabscor(p);
    r.irf_name = std::string(lkrn_text::trim(g::Irf_File_Name(p)));
    r.sent0 = t::Sent0(p);
    r.rpolarz = t::Rpolarz(p);
    r.cthm = t::Cthm(p);
    r.mur = t::MuR(p)[0];
    r.asylim = t::AsyLim(p);
    return r;
}

bool Store_Geometry(int p, const Pattern_Geometry &typed, bool read_file,
                    std::vector<std::string> &messages) {
    // Must stay ahead of the first write, so that a refusal changes nothing. With Res 0 the name
    // held in the model is kept.
    if (typed.res != 0 && typed.irf_name.empty())
        return false;
    t::Ilo(p) = typed.ilo;
    t::Res(p) = typed.res;
    if (typed.res != 0) {
        g::Irf_File_Name(p) = typed.irf_name;
        if (read_file)
            take_resolution_file(p, messages);
    }
    t::Cor(p) = typed.cor;
    t::Nor(p) = typed.nor;
    if (t::Uni(p) == 0)
        t::Sent0(p) = typed.sent0;
    if (t::Cry == 0) {
        t::Rpolarz(p) = typed.rpolarz;
        t::Cthm(p) = typed.cthm;
        t::MuR(p)[0] = typed.mur;
        t::AsyLim(p) = typed.asylim;
    }
    if (t::Uni(p) != 0)
        t::Iabscor(p) = typed.iabscor;
    return true;
}

} // namespace lkrn_vosil
