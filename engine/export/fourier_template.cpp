/*
 * Writes a command file for the Fourier program from phase 1, whichever pattern is asked for. The
 * pattern number selects the Fou value and the file names; the sign of Fou helps to choose the
 * synthesis and its size the column format. Occupancies are rescaled by relative_occupancies
 * before the atom records go out. The file is opened through the run files, so that step has to
 * succeed before the first record.
 */
#include "engine/export/fourier_template.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/export/export_support.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/first_site.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_fourier_template {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace rg = lkrn_run_globals;
namespace cs = lkrn_crystallographic_symmetry;
namespace ed = lkrn_export_support::detail;
using ed::ix;
using lkrn_model_slots::Atom_Slot;
using std::string;

// Has to match the unit that option 17 of Open_Run_Files connects.
constexpr int Unit = 21;

void with_blank(const string &record) {
    rt::write_record(Unit, record);
    rt::write_record(Unit, "");
}

// Occupancies relative to the first site, all the atoms on it together.
std::vector<float> relative_occupancies(int nat) {
    const auto &g = t::Phase_Symmetry[0].Space_Group;
    const float M = static_cast<float>(g.Multiplicity);
    auto &at = t::Atom_Param_Table;
    std::vector<float> q(static_cast<std::size_t>(std::max(nat, 0)));
    for (int i = 1; i <= nat; ++i) {
        const lkrn_vec3::Vec3 x{at.value(i, Atom_Slot::X), at.value(i, Atom_Slot::Y),
                                at.value(i, Atom_Slot::Z)};
        const float m = static_cast<float>(cs::get_multip_pos(x, g));
        // Dividing by m / M takes out the site's share of the general multiplicity: with m = 4 and
        // M = 8, an Occ of 0.5 becomes 1.0. The multiplicity is worked out from the present
        // coordinates.
        q[ix(i)] = at.value(i, Atom_Slot::Occ) / (m / M);
    }
    if (nat <= 0)
        return q;
    // Every atom at the position of atom 1 goes into the divisor, which must be complete before
    // any value is scaled. Two atoms sharing the site with 0.6 and 0.2 give 0.8, and come out as
    // 0.75 and 0.25, so that the first site is full in total.
    float norm = q[0];
    for (int i = 2; i <= nat; ++i)
        if (lkrn_first_site::Same_Site(1, i))
            norm += q[ix(i)];
    for (float &v : q)
        v /= norm;
    return q;
}

} // namespace

string Fourier_Reflection_File(int n) {
    string name(lkrn_text::trim_right(rg::Run_File_Names[0]));
    // In a run with a single pattern n leaves no trace in the name: code abc gives abc.fou, but
    // with several patterns number 2 gives abc_2.fou.
    if (lkrn_run_dimensions::Run_Dimensions.NPATT > 1)
        name += "_" + rt::int_text(n);
    return name + ".fou";
}

void Write_Fourier_Template(int n) {
    // The flag is shared by the whole run, so a value left by an earlier opening has to go before
    // this one is judged.
    rg::Open_Error_Flag = false;
    rg::Open_Error_Message.clear();
    lkrn_front_end::Open_Run_Files(17, n, 1);
    if (rg::Open_Error_Flag)
        lkrn_front_end::Stop_Warning(rg::Open_Error_Message, 1);
    const auto &h = t::Phase_Header[0];
    const auto &c = t::Phase_Cell_Type[0];
    const int nat = std::max(h.Nat, 0);
    // Kept with its sign, as a negative value asks for a difference map below, while the format
    // record looks at the size only.
    const int fou = t::Fou[ix(n)];
    rt::write_record(Unit, "  ! Template file to be used with the program FOURIER");
    rt::write_record(Unit, "  ! Title of the job");
    with_blank("Titl  " + ed::job_title());
    rt::write_record(Unit, "  ! Cell parameters");
    with_blank(rt::write_fmt(
        "(a,6f10.4)", {"Cell  ", c.cell[0], c.cell[1], c.cell[2], c.ang[0], c.ang[1], c.ang[2]}));
    if (nat > 0) {
        rt::write_record(Unit, "  ! Atoms in the asymmetric unit ");
        const std::vector<float> q = relative_occupancies(nat);
        auto &at = t::Atom_Param_Table;
        for (int i = 1; i <= nat; ++i)
            rt::write_unit(Unit, "(a,a,4f10.5)",
                           {"Atom  ", lkrn_text::fit(t::Atom[ix(i)], 6), at.value(i, Atom_Slot::X),
                            at.value(i, Atom_Slot::Y), at.value(i, Atom_Slot::Z), q[ix(i)]});
    }
    rt::write_record(Unit, "");
    rt::write_record(Unit, "  ! Space group symbol");
    with_blank("Spgr " + lkrn_text::fit(t::Phase_Symmetry[0].Spg_Symbol, 20));
    rt::write_record(Unit, "  ! Type of Fourier synthesis ");
    const int jbt = std::abs(h.Jbt);
    // Jbt 2 or 3 is tested first and gives a Patterson map whatever the sign of Fou.
    if (jbt == 2 || jbt == 3)
        with_blank("Fourier Patt FOSQ");
    else if (fou < 0)
        with_blank("Fourier Diff ");
    else
        with_blank("Fourier Fobs ");
    rt::write_record(Unit, "  ! Name of the Fourier-reflection file");
    // fourier reads one word there: a code with blanks goes in quotes.
    with_blank("File  fou " + lkrn_string_utilities::name_word(Fourier_Reflection_File(n)));
    rt::write_record(Unit, "  ! Format of the Fourier-reflection file");
    // The columns named here must agree with those of the reflection file. Sizes other than 3 and
    // 4 add no Form record after the heading.
    if (std::abs(fou) == 3)
        with_blank("Form    h k l   A  B  fo ");
    else if (std::abs(fou) == 4)
        with_blank("Form    h k l fo fc phase");
    rt::write_record(Unit, "  ! List distances");
    with_blank("List   dist  0.6  2.6");
    rt::write_record(Unit, "  ! Standard output binary file");
    with_blank("File   bin");
    rt::write_record(Unit, "  ! Peak search ");
    // The count follows the number of atoms but never falls below 5: 2 atoms give 5, 12 atoms give
    // 12.
    with_blank(rt::write_fmt("(a,i3)", {"Scan ", std::max(nat, 5)}));
    rt::write_record(Unit, "  ! End of file");
    rt::write_record(Unit, "End ");
    rt::close_unit(Unit);
}

} // namespace lkrn_fourier_template
