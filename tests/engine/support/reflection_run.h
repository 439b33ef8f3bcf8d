// A small run for the reflection and agreement tests: capturing roles, small
// dimensions, the work arrays allocated and cleared, the listing, summary and
// parameter-summary units open on texts.
#pragma once

#include <string>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/engine/support/capture_roles.h"

namespace lkrn_test {

inline void clear_all_arrays() {
    auto &r = lkrn_work_arrays::Reflection_Arrays;
    for (auto *a : {&r.IREFS, &r.MLT, &r.ICOD, &r.IHKL})
        a->fill(0);
    for (auto *a : {&r.FF, &r.PHASEN, &r.HALFL, &r.HALFG, &r.GAM, &r.GGI, &r.CCI, &r.ALFI, &r.BETI,
                    &r.SL_I, &r.DL_I, &r.ASFA, &r.BSFA, &r.FOBS, &r.SIGM, &r.CORR, &r.REFS})
        a->fill(0.0f);
    r.SPEC_REF.fill(0);
    auto &p = lkrn_work_arrays::Point_Arrays;
    for (auto *a : {&p.TXV, &p.Y, &p.VAR, &p.YC, &p.BK})
        a->fill(0.0f);
    p.KR.fill(0);
    p.IWW.fill(0);
}

// Opens units 7, 8 and 2 on empty texts.
inline void open_run_units() {
    for (int u : {7, 8, 2})
        lkrn_runtime::open_text_unit(u);
}
inline std::string unit_contents(int u) {
    return lkrn_runtime::unit_text(u).value_or("");
}

inline void start_small_run(int max_reflx = 400, int max_point = 200, int npatt = 1) {
    install_capture_roles();
    lkrn_work_arrays::Deallocate_Work_Arrays();
    lkrn_work_arrays::Allocated_Bytes = lkrn_work_arrays::Static_Table_Bytes;
    auto &d = lkrn_run_dimensions::Run_Dimensions;
    d = {};
    d.MaxREFLX = max_reflx;
    d.MaxPOINT = max_point;
    d.MaxPARAM = 20;
    d.MaxOVERL = 10;
    d.NPATT = npatt;
    lkrn_work_arrays::Allocate_Work_Arrays();
    clear_all_arrays();
    namespace t = lkrn_engine_tables;
    t::Nph = 1;
    // A phase kind or propagation vector an earlier test set changes the listings.
    t::Phase_Header = {};
    lkrn_reflection_tables::Phase_Symmetry = {};
    lkrn_reflection_tables::Phase_Pattern = {};
    lkrn_reflection_tables::Pattern_Working = {};
    open_run_units();
}

inline void end_small_run() {
    for (int u : {7, 8, 2})
        lkrn_runtime::close_unit(u);
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

} // namespace lkrn_test
