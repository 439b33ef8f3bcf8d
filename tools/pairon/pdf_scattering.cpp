// Pair types of every pattern and phase: labels, amplitudes and their normalised products.
#include "tools/pairon/pdf.h"

#include "library/runtime/fixed_text.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "library/scattering_tables/scattering_tables.h"
#include "tools/pairon/pdf_detail.h"

namespace lkrn_pdf {

namespace rt = lkrn_runtime;
namespace st = lkrn_scattering_tables;
using lkrn_text::trim;

namespace {

// Numbers the unordered site pairs of each pattern and phase and stores their labels, amplitudes
// and normalised products. Set_Pair_Scattering needs the phases already read, since it takes
// N_Pair_Types and Scatt_Avg from them. An amplitude is the atomic number for radiation 0 and the
// Fermi length for 1; another value stops the program after waiting for a key. U_Sum is only sized
// and zeroed here, for Set_Pair_Displacement_Tensors to fill through Type_Of.
float site_amplitude(const Atom_Type &a, int radiation) {
    std::string element;
    int z = 0;
    st::Get_Chem_Symbol(a.Chem_Symbol, element, &z);
    if (radiation == 0)
        return static_cast<float>(z);
    if (radiation == 1)
        return st::Get_Fermi_Length(element);
    detail::console("Don't understand the radiation type");
    detail::console(" => Press <enter> to finish ");
    std::string answer;
    rt::read_record(5, answer);
    throw rt::Program_Stop("Don't understand the radiation type");
}

} // namespace

void Set_Pair_Scattering() {
    Pair_Types = Dense_Matrix<Pair_Type_Set>(static_cast<std::size_t>(N_Patterns),
                                             static_cast<std::size_t>(N_Phases));
    for (int i = 1; i <= N_Patterns; ++i) {
        const int radiation = Patterns[static_cast<std::size_t>(i - 1)].Radiation;
        for (int j = 1; j <= N_Phases; ++j) {
            const PDF_Phase &F = Phases[static_cast<std::size_t>(j - 1)];
            const Atom_List_Type &sites = Sites[static_cast<std::size_t>(j - 1)];
            Pair_Type_Set &T =
                Pair_Types(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(j - 1));
            const std::size_t nt = static_cast<std::size_t>(std::max(F.N_Pair_Types, 0));
            const std::size_t ns = static_cast<std::size_t>(std::max(sites.Natoms, 0));
            T.B.assign(nt, {0.0f, 0.0f});
            T.U_Sum.assign(nt, {});
            T.Amp.assign(nt, 0.0f);
            T.Label.assign(nt, std::string());
            T.Type_Of = Dense_Matrix<int>(ns, ns, 0);
            std::size_t q = 0;
            for (std::size_t a = 0; a < ns; ++a) {
                const float sa = site_amplitude(sites.Atom[a], radiation);
                for (std::size_t b = 0; b < ns; ++b) {
                    // Skips a pair already numbered from its other side, and never goes past the
                    // arrays of nt types. Three sites are numbered 1-1, 1-2, 1-3, 2-2, 2-3, 3-3 as
                    // types 1 to 6.
                    if (T.Type_Of(a, b) >= 1 || q >= nt)
                        continue;
                    ++q;
                    // Both orders get the number, so lookups need not sort the two sites.
                    T.Type_Of(a, b) = static_cast<int>(q);
                    T.Type_Of(b, a) = static_cast<int>(q);
                    const float sb = site_amplitude(sites.Atom[b], radiation);
                    const std::string label = std::string(trim(sites.Atom[a].Label)) + "-" +
                                              std::string(trim(sites.Atom[b].Label));
                    T.Label[q - 1] = label.substr(0, std::min<std::size_t>(label.size(), 20));
                    // B keeps the plain amplitudes; only Amp is normalised below.
                    T.B[q - 1] = {sa, sb};
                    T.Amp[q - 1] = sa * sb;
                }
            }
            const float avg =
                F.Scatt_Avg.empty() ? 0.0f : F.Scatt_Avg[static_cast<std::size_t>(i - 1)];
            // Dividing twice is dividing by the squared mean: Fe-O in Fe2O3 with X-rays gives 26 x
            // 8 / 15.2 / 15.2, about 0.90.
            for (float &amp : T.Amp)
                amp = amp / avg / avg;
        }
    }
}

} // namespace lkrn_pdf
