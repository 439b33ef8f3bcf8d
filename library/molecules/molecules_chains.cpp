// Conversions between kinds without a direct route: two steps through Cartesian
// coordinates on a working copy, and the dispatcher over all conversions.
#include <string>
#include <string_view>

#include "library/molecules/molecules.h"
#include "library/molecules/molecules_detail.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_molecules {

using lkrn_crystal_metrics::Cell_Type;

namespace {

// Runs first and second on a working copy, failing with the routine's (I) or (II)
// message when a step reports; the result is delivered only when both succeed.
template <typename First, typename Second>
void two_steps(std::string_view routine, Molecule_Type &molecule, Molecule_Type *output,
               First first, Second second) {
    // The caller's name goes into the head, so a failing first step reads, for example, "Error in
    // Zmatrix_to_Fractional: Intermediate procedure fail (I)!".
    const std::string head = "Error in " + std::string(routine) + ": Intermediate procedure fail ";
    Molecule_Type work = detail::working_copy(molecule);
    // The step converts the copy in place and reports only through ERR_Molec, so the flag has to
    // be tested before the second step reads the coordinates.
    first(work);
    if (ERR_Molec) {
        // This takes the place of the step's own message, so the reader learns which half of the
        // route failed, not which atom or check.
        detail::set_error(head + "(I)!");
        return;
    }
    second(work);
    if (ERR_Molec) {
        detail::set_error(head + "(II)!");
        return;
    }
    // Reached only with the flag down; until here neither the input nor the output has received
    // any converted data.
    detail::deliver(work, molecule, output);
}

} // namespace

// The second step refuses a record whose In_Crystal is false, because it needs the centre and
// orientation. A Z-matrix without crystal data therefore passes the entry check here and ends with
// the (II) message.
void Zmatrix_to_Fractional(Molecule_Type &molecule, const Cell_Type &cell, Molecule_Type *output) {
    if (!detail::start_conversion("Zmatrix_to_Fractional", molecule, output, 'Z',
                                  "the input molecule is not in Zmatrix coordinates",
                                  "No atoms found"))
        return;
    // Each step changes the kind letter of the copy, Z to C and then C to F, and the entry check
    // of the next step relies on it. Swapping the steps would make the first one fail on the
    // letter.
    two_steps(
        "Zmatrix_to_Fractional", molecule, output,
        [](Molecule_Type &w) { Zmatrix_to_Cartesian(w); },
        [&cell](Molecule_Type &w) { Cartesian_to_Fractional(w, cell); });
}

// As in the Z-matrix case, the copy must carry In_Crystal, since the centre and orientation used
// by the second step come from the record and not from the cell.
void Spherical_to_Fractional(Molecule_Type &molecule, const Cell_Type &cell,
                             Molecule_Type *output) {
    if (!detail::start_conversion("Spherical_to_Fractional", molecule, output, 'S',
                                  "the input molecule is not in Spherical coordinates",
                                  "No atoms are defined"))
        return;
    two_steps(
        "Spherical_to_Fractional", molecule, output,
        [](Molecule_Type &w) { Spherical_to_Cartesian(w); },
        [&cell](Molecule_Type &w) { Cartesian_to_Fractional(w, cell); });
}

// No cell is needed, since neither step leaves the molecule's own Cartesian frame. That frame puts
// the first atom at the origin, so the distances delivered are measured from atom 1.
void Zmatrix_to_Spherical(Molecule_Type &molecule, Molecule_Type *output) {
    if (!detail::start_conversion("Zmatrix_to_Spherical", molecule, output, 'Z',
                                  "the input molecule is not in Zmatrix coordinates",
                                  "No atoms are defined"))
        return;
    two_steps(
        "Zmatrix_to_Spherical", molecule, output, [](Molecule_Type &w) { Zmatrix_to_Cartesian(w); },
        [](Molecule_Type &w) { Cartesian_to_Spherical(w); });
}

// The origin of the spherical coordinates depends on In_Crystal: with it the first step measures
// from the molecule's centre, without it from the frame that Fix_Orient_Cartesian sets up.
void Fractional_to_Spherical(Molecule_Type &molecule, const Cell_Type &cell,
                             Molecule_Type *output) {
    if (!detail::start_conversion("Fractional_to_Spherical", molecule, output, 'F',
                                  "the input molecule is not in Fractional coordinates",
                                  "No atoms are defined"))
        return;
    two_steps(
        "Fractional_to_Spherical", molecule, output,
        [&cell](Molecule_Type &w) { Fractional_to_Cartesian(w, cell); },
        [](Molecule_Type &w) { Cartesian_to_Spherical(w); });
}

void Fractional_to_Zmatrix(Molecule_Type &molecule, const Cell_Type &cell, Molecule_Type *output) {
    if (!detail::start_conversion("Fractional_to_Zmatrix", molecule, output, 'F',
                                  "the input molecule is not in Fractional coordinates",
                                  "No atoms are defined"))
        return;
    // The first step takes the cell by reference and the second by pointer; the lambdas capture
    // the reference, so the cell must outlive only this call.
    two_steps(
        "Fractional_to_Zmatrix", molecule, output,
        [&cell](Molecule_Type &w) { Fractional_to_Cartesian(w, cell); },
        [&cell](Molecule_Type &w) { Cartesian_to_Zmatrix(w, nullptr, &cell); });
}

namespace detail {

// The order of the checks matters: letters first, then equal kinds, then the cell. The result does
// not tell success from failure of a conversion, so callers test ERR_Molec after Converted.
Dispatch_Result convert_in_place(Molecule_Type &m, char target, const Cell_Type *cell) {
    const char source = m.Coordinates_Type;
    // Only capitals are known. The target comes folded from target_letter, but the source is taken
    // as the record stores it, so a stored 'c' gives Unknown_Kind.
    auto known = [](char c) { return c == 'C' || c == 'F' || c == 'S' || c == 'Z'; };
    if (!known(target) || !known(source))
        return Dispatch_Result::Unknown_Kind;
    // Tested before the cell, so a request from F to F with a null cell is no error.
    if (target == source)
        return Dispatch_Result::Nothing_Done;
    // Past this check a conversion with F on either side has a cell, which is what allows *cell to
    // be dereferenced in the switch below.
    if ((target == 'F' || source == 'F') && !cell) {
        set_error("You need the Cell_Type on this routine");
        return Dispatch_Result::Converted;
    }
    // Source and target differ and both are known, so the last else of each case stands for
    // exactly one letter: under target 'C', after F and S are ruled out, it is Z.
    switch (target) {
    case 'C':
        if (source == 'F')
            Fractional_to_Cartesian(m, *cell);
        else if (source == 'S')
            Spherical_to_Cartesian(m);
        else
            Zmatrix_to_Cartesian(m);
        break;
    case 'F':
        if (source == 'C')
            Cartesian_to_Fractional(m, *cell);
        else if (source == 'S')
            Spherical_to_Fractional(m, *cell);
        else
            Zmatrix_to_Fractional(m, *cell);
        break;
    case 'S':
        if (source == 'C')
            Cartesian_to_Spherical(m);
        else if (source == 'F')
            Fractional_to_Spherical(m, *cell);
        else
            Zmatrix_to_Spherical(m);
        break;
    // Only 'Z' is left here. From C or S the cell may still be null, so it is handed on as a
    // pointer and not dereferenced.
    default:
        if (source == 'C')
            Cartesian_to_Zmatrix(m, nullptr, cell);
        else if (source == 'F')
            Fractional_to_Zmatrix(m, *cell);
        else
            Spherical_to_ZMatrix(m, nullptr, cell);
        break;
    }
    return Dispatch_Result::Converted;
}

// Only the first non-blank character decides: "  frac" gives 'F', and so does any other word
// beginning with f. Blank text gives ' ', which convert_in_place answers with Unknown_Kind.
char target_letter(std::string_view coor_type) {
    const std::string_view t = lkrn_text::trim_left(coor_type);
    if (t.empty())
        return ' ';
    const char c = t.front();
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace detail

// The conversion runs on a copy, so the caller's molecule keeps its old coordinates and kind
// letter whenever an error is reported.
void Convert_Molecule(Molecule_Type &molecule, std::string_view coor_type, const Cell_Type *cell) {
    Molecule_Type work = molecule;
    const detail::Dispatch_Result r =
        detail::convert_in_place(work, detail::target_letter(coor_type), cell);
    if (r == detail::Dispatch_Result::Unknown_Kind) {
        detail::set_error("Error in Convert_Molecule: unknown coordinates type");
        return;
    }
    // Both tests are needed, because Converted is also returned for a missing cell or a failed
    // step. After Nothing_Done the copy holds nothing new and is dropped.
    if (r == detail::Dispatch_Result::Converted && !ERR_Molec)
        molecule = std::move(work);
}

} // namespace lkrn_molecules
