// A small Laue pattern for the tests of the Laue module: one pattern (Uni 10)
// and up to two phases, arrays of a few dozen rows, the capturing front end and
// the run listing in the scratch directory.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../support/capture_roles.h"
#include "../support/scratch_dir.h"
#include "engine/model/engine_tables.h"
#include "engine/model/integrated_intensity_tables.h"
#include "engine/model/laue_tables.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_test {

namespace laue_t = lkrn_engine_tables;

// Puts the engine's global tables and work arrays into a known state of one pattern and up to two
// phases before a test, and frees the arrays after it. Because that state is global, a derived
// fixture calls this SetUp first and then overrides what it needs, and undoes its own changes
// before calling this TearDown. Tests fill the reflection rows, run an engine step and check the
// arrays, the captured messages or the written files. The helpers at the end read those messages
// and files back.
class Laue_Fixture : public ::testing::Test {
protected:
    // Capacity for both reflections and points. Derived fixtures fill the rows from the top down:
    // the first observation goes to row 64 (index 63), the second to row 63.
    static constexpr int MaxR = 64;
    // Sizes DERIV, VX and both sides of RJAC, so a test can number its parameters from 1 to 8;
    // parameter 1 is element 0.
    static constexpr int NPar = 8;
    // As a member it is built before SetUp and destroyed after TearDown, so it outlives the open
    // listing unit.
    Scratch_Dir dir_;

    void SetUp() override {
        lkrn_front_end::install_roles(capture_roles());
        Captured_Messages.clear();
        namespace t = lkrn_engine_tables;
        namespace wa = lkrn_work_arrays;
        auto &d = lkrn_run_dimensions::Run_Dimensions;
        d.MaxREFLX = MaxR;
        d.MaxPOINT = MaxR;
        d.NPATT = 1;
        auto &ra = wa::Reflection_Arrays;
        // The arrays outlive a single fixture, so whatever shape an earlier test left is dropped
        // before the new one is set.
        for (auto *a : {&ra.IREFS, &ra.IHKL, &ra.ICOD, &ra.MLT})
            a->release(), a->allocate({MaxR, 1, 1});
        ra.Code_ph.release();
        ra.Code_ph.allocate({MaxR, 1, 1});
        for (auto *a : {&ra.FOBS, &ra.SIGM, &ra.FF, &ra.CORR, &ra.HALFG, &ra.HALFL, &ra.ALFI,
                        &ra.BETI, &ra.SL_I, &ra.DL_I, &ra.ASFA, &ra.BSFA, &ra.PHASEN})
            a->release(), a->allocate({MaxR, 1, 1});
        ra.REFS.release();
        // Six columns per row; the tests write sin(theta)/lambda to column 3 and 1 to column 4.
        ra.REFS.allocate({MaxR, 6, 1});
        ra.WGHT.release();
        ra.WGHT.allocate({1, 1, 1});
        ra.WGHT(0) = {};
        ra.extraSXinfo.release();
        ra.extraSXinfo.allocate(MaxR, 1);
        ra.extraSXinfo.blank(); // as the run reset leaves it
        auto &pa = wa::Point_Arrays;
        pa.IWW.release();
        pa.IWW.allocate({MaxR + 1, 1, 1});
        pa.KR.release();
        // KR holds the 1-based number of the unique reflection of each row; 0 marks a row without
        // one.
        pa.KR.allocate({MaxR + 1, 1, 1});
        pa.BK.release();
        pa.BK.allocate({MaxR + 1, 1, 1});
        auto &w = wa::Work_Arrays;
        w.DERIV.release();
        w.DERIV.allocate({NPar, 1, 1});
        w.VX.release();
        w.VX.allocate({NPar, 1, 1});
        w.RJAC.assign(NPar, NPar, 0.0f);
        lkrn_laue_tables::Reset_Laue_Tables();
        lkrn_integrated_tables::Reset_Integrated_Tables();
        t::Nref_Int = {};
        t::Itypdata = {}; // a reader test may leave a flipping-ratio type behind
        t::Mean_Variance = {};
        t::Chi2_Intens = {};
        // Only phase 1 is active by default. The loop below prepares phase 2 as well, so a test
        // can raise Nph to 2.
        t::Nph = 1;
        t::Cry = 0;
        t::Uni[0] = 10;
        t::Iwg[0] = 0;
        t::W_PAT[0] = 1.0f;
        t::Pattern_Flag[0] = 1;
        t::Prf[0] = 0;
        t::Fou[0] = 0;
        t::Laue_Sets[0] = 0;
        t::Intensity_File_Names[0].clear();
        t::Multiphase_Flag[0] = false;
        t::Lambda_min[0] = 0.8f;
        t::Lambda_max[0] = 3.2f;
        t::Lambda_norm[0] = 2.0f;
        t::Thmin[0] = 0.05f;
        t::Thmax[0] = 0.5f;
        t::SinTL_Step[0] = 0.001f;
        lkrn_results_state::Inc_Spect[0] = 0;
        lkrn_results_state::Abs_Model[0] = 0;
        lkrn_results_state::Det_Eff[0] = 0;
        // Clears the block of the first pattern only, which lies at the start of the table.
        std::fill(t::Phase_Param_Table.values.begin(),
                  t::Phase_Param_Table.values.begin() +
                      static_cast<std::ptrdiff_t>(t::Phase_Param_Table_Type::Entries_Per_Pattern),
                  0.0f);
        // The parameter numbers are cleared with the values: one left over from an earlier test
        // would tie a value to a row of the normal equations.
        std::fill(t::Phase_Param_Numbers.begin(),
                  t::Phase_Param_Numbers.begin() +
                      static_cast<std::ptrdiff_t>(t::Phase_Param_Table_Type::Entries_Per_Pattern),
                  0);
        std::fill(t::Pattern_Globals.values.begin(),
                  t::Pattern_Globals.values.begin() + t::Pattern_Slots, 0.0f);
        std::fill(t::Pattern_Param_Numbers.begin(),
                  t::Pattern_Param_Numbers.begin() + t::Pattern_Slots, 0);
        for (int ph = 0; ph < 2; ++ph) {
            t::Phase_Header[ph] = {};
            t::Phase_Pattern[ph][0] = {};
            t::Phase_Pattern[ph][0].Contr = 1;
            t::Phase_Pattern[ph][0].Irf = 4;
            t::Phase_Pattern[ph][0].Rmua = 1.0f;
            t::Phase_Symmetry[ph].MagMat = 0;
            lkrn_reflection_tables::Phase_Pattern[ph][0] = {};
            t::Phase_Commands[ph] = {};
            t::Propagation_Vectors[ph] = {};
            // The loop counts from 0 but rt_phase takes a 1-based phase. Both phases get the same
            // cubic cell; a test that needs another one changes it after SetUp.
            rt_phase(ph + 1, "F m -3 m", 5.64f);
            lkrn_phase_setup_tables::Npar_Phase[ph] = 0;
        }
        lkrn_run_globals::Extinction_Warning_Flag = false;
        // Replace empties the file, so listing() returns only what the current test wrote.
        lkrn_runtime::open_unit(7, "listing.out",
                                {lkrn_runtime::Status::Replace, lkrn_runtime::Action::Write});
    }
    // Releases the arrays SetUp allocated; a test that allocates further ones, such as Y, YC and
    // TXV, releases them itself. Nph and Uni go back to 0 so that no active Laue pattern stays in
    // the global tables.
    void TearDown() override {
        lkrn_runtime::close_unit(7);
        namespace wa = lkrn_work_arrays;
        auto &ra = wa::Reflection_Arrays;
        for (auto *a : {&ra.IREFS, &ra.IHKL, &ra.ICOD, &ra.MLT})
            a->release();
        ra.Code_ph.release();
        // REFS can join this list because release needs no shape, while SetUp has to give it its
        // six columns.
        for (auto *a : {&ra.FOBS, &ra.SIGM, &ra.FF, &ra.CORR, &ra.HALFG, &ra.HALFL, &ra.ALFI,
                        &ra.BETI, &ra.SL_I, &ra.DL_I, &ra.ASFA, &ra.BSFA, &ra.PHASEN, &ra.REFS})
            a->release();
        ra.WGHT.release();
        ra.extraSXinfo.release();
        for (auto *a : {&wa::Point_Arrays.IWW, &wa::Point_Arrays.KR})
            a->release();
        wa::Point_Arrays.BK.release();
        wa::Work_Arrays.DERIV.release();
        wa::Work_Arrays.VX.release();
        lkrn_laue_tables::Reset_Laue_Tables();
        laue_t::Nph = 0;
        laue_t::Uni[0] = 0;
    }
    // Rebuilds the symmetry entry of a 1-based phase from nothing, with all angles 90. Without c
    // the cell is cubic: a = 5.64 and c = 0 give 5.64, 5.64, 5.64. A positive c gives a, a, c.
    static void rt_phase(int ph, const char *group, float a, float c = 0.0f) {
        auto &s = lkrn_reflection_tables::phase_symmetry(ph);
        s = {};
        lkrn_crystallographic_symmetry::Set_SpaceGroup(group, s.SpG);
        const float cc = c > 0.0f ? c : a;
        lkrn_crystal_metrics::set_crystal_cell({a, a, cc}, {90, 90, 90}, s.Cell);
    }
    // Replaces only the cell and keeps the space group, so it must come after rt_phase, which
    // clears the whole entry.
    static void cell(int ph, float a, float b, float c) {
        auto &s = lkrn_reflection_tables::phase_symmetry(ph);
        lkrn_crystal_metrics::set_crystal_cell({a, b, c}, {90, 90, 90}, s.Cell);
    }
    static std::vector<std::string> listing() {
        // Unit 7 is still open for writing; without the flush, buffered lines could be missing
        // from what is read here.
        lkrn_runtime::flush_unit(7);
        std::ifstream in("listing.out");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }
    // Compares whole lines, so leading and trailing blanks count. The file is read again on every
    // call, which lets a test check between two engine calls.
    static bool listed(const std::string &line) {
        for (const auto &l : listing())
            if (l == line)
                return true;
        return false;
    }
    // Looks in the messages captured by the front end, not in the listing, and needs the exact
    // text.
    static bool said(const std::string &m) {
        for (const auto &c : Captured_Messages)
            if (c == m)
                return true;
        return false;
    }
    // A file that is missing gives an empty vector, as an empty one does, and tests use this to
    // check that nothing was written. It does not flush: the caller flushes or closes the unit
    // first.
    static std::vector<std::string> file_lines(const std::string &name) {
        std::ifstream in(name);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }
    // Row e (1-based) of the reflection arrays.
    static std::size_t row(int e) { return static_cast<std::size_t>(e - 1); }
};

} // namespace lkrn_test
