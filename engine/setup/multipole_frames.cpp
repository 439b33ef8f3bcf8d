/*
 * Goes through the atoms of one phase and handles those whose type has a local frame. Where the
 * atom's record gives its frame by atoms, the matrix is built from the atom positions and stored
 * in that record. The matrix is then fetched through the form-factor code and written to the
 * listing, so building must come before fetching.
 */
#include "engine/setup/multipole_frames.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/form_factors/form_factors_detail.h"
#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/setup/local_frame.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_multipole_frames {

namespace {

namespace t = lkrn_engine_tables;

constexpr int Listing = 7;
constexpr int Frame_Line_Length = 80;

bool framed(std::string_view typ) {
    for (std::string_view k : {"MULT", "DIPO", "QUAD", "HXAP", "DISP"})
        if (typ == k)
            return true;
    return false;
}

} // namespace

void Multipole_Frames(int iph) {
    // Atoms are numbered straight through the phases: if phase 1 has 10 atoms, the first atom of
    // phase 2 is 11.
    int offset = 0;
    for (int c = 1; c < iph; ++c)
        offset += t::Phase_Header(c).Nat;
    const int nat = t::Phase_Header(iph).Nat;
    auto &recs = t::Multipole_Atom_Table.records;
    for (int i = 1; i <= nat; ++i) {
        const int atom = offset + i;
        const std::string typ(lkrn_text::trim(t::Typ(atom)));
        if (!framed(typ))
            continue;
        const int rec = t::Spc(atom);
        // An atom without a valid record number builds nothing but is still listed below.
        if (rec >= 1 && static_cast<std::size_t>(rec) <= recs.size()) {
            auto &r = recs[static_cast<std::size_t>(rec - 1)];
            if (r.frame_flag == -1) {
                lkrn_vec3::Mat3 R{};
                lkrn_local_frame::Local_Frame_From_Atoms(offset, iph, r.frame_line, R,
                                                         Frame_Line_Length);
                // Stored transposed: column j of R fills elements 3j to 3j+2, so R(2,1) goes to
                // element 5.
                for (std::size_t j = 0; j < 3; ++j)
                    for (std::size_t k = 0; k < 3; ++k)
                        r.atoms_frame[3 * j + k] = R(k, j);
                r.atoms_frame_set = true;
            }
        }
        const lkrn_vec3::Mat3 L = lkrn_form_factors::detail::local_frame(atom);
        lkrn_runtime::write_record(Listing, "");
        lkrn_runtime::write_record(Listing,
                                   " => Rotation matrix to local cartesian axis for atom: " +
                                       std::string(lkrn_text::trim(t::Atom(atom))) + "  " + typ);
        for (std::size_t k = 0; k < 3; ++k)
            lkrn_runtime::write_unit(Listing, "(3f12.4)", {L(k, 0), L(k, 1), L(k, 2)});
    }
}

} // namespace lkrn_multipole_frames
