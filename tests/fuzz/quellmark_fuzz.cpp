// Quellmark's input: the structure file x.lkf with its cost-function, refinement-code and
// annealing lines, and the observations (first byte: 0 single-crystal list, 1 powder
// integrated intensities, 2 with the profile file x.spr) given after a line "@@ obs.hkl" or
// "@@ obs.int" and "@@ x.spr". The annealing itself is left out: its time is what the file
// asks for.
#include <string>

#include "library/refcodes/refcodes.h"
#include "library/simulated_annealing/simulated_annealing.h"
#include "library/structure_files/structure_files.h"
#include "tests/fuzz/tool_fuzz_support.h"
#include "tools/quellmark/quellmark.h"

namespace {

namespace qm = lkrn_quellmark;

// The first observation file the input gave, blank for none.
std::string observation_file() {
    for (const char *f : {"obs.hkl", "obs.int"})
        if (lkrn_runtime::file_exists(f))
            return f;
    return {};
}

void read_input(int kind) {
    auto &R = qm::Run_Data;
    lkrn_structure_files::init_err_form();
    lkrn_structure_files::Read_Structure_File("x.lkf", R.Opt_Cell, R.Opt_SpG, R.Opt_Atoms, "LKF",
                                              std::nullopt, nullptr, &R.Input_Lines);
    if (lkrn_structure_files::ERR_Form)
        return;
    namespace rc = lkrn_refcodes;
    rc::Allocate_Refinable_Vector(11 * R.Opt_Atoms.Natoms);
    qm::Readn_Set_CostFunctPars(R.Input_Lines);
    rc::Init_Refinement_Codes(&R.Opt_Atoms);
    rc::Reset_Codes_Error();
    rc::Read_Refinement_Codes(R.Input_Lines, 1, R.Input_Lines.nlines, R.Opt_Atoms, R.Opt_SpG);
    lkrn_simulated_annealing::ERR_SimAnn = false;
    lkrn_simulated_annealing::Read_SimAnn_Conditions(R.Input_Lines, R.SA_Conditions);
    const std::string obs = observation_file();
    if (obs.empty())
        return;
    auto &O = qm::Optimiser_Observations;
    if (kind == 0) {
        qm::Read_SX_Observations(obs, R.Opt_Cell, R.Opt_SpG, true, O.Opt_Reflections);
        return;
    }
    qm::Read_Powder_Observations(obs, R.Opt_Cell, R.Opt_SpG, true, O.Powder_Observations,
                                 O.Opt_Reflections);
    if (kind == 2 && !O.Err_Obs) {
        O.Profile_Max_Ref = O.Opt_Reflections.NRef;
        qm::Read_Profile_Intensities("x.spr");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1)
        return 0;
    return lkrn_fuzz::fuzz_tool(data + 1, size - 1, 32768, "x.lkf", [&] {
        qm::Run_Data = qm::Optimiser_Run{};
        qm::Cost_Function_Settings = qm::Cost_Function_Settings_Type{};
        qm::Optimiser_Observations = qm::Optimiser_Observations_Type{};
        read_input(data[0] % 3);
        const auto &O = qm::Optimiser_Observations;
        lkrn_fuzz::check(O.Profile_Max_Ref <= O.Opt_Reflections.NRef,
                         "the profile names no reflection beyond those held");
    });
}
