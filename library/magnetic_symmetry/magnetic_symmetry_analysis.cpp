// Canonical form of a magnetic space group given by its full operator list, the builder's
// argument checks and its completion stage, and the orbit of a point.
#include "library/magnetic_symmetry/magnetic_symmetry.h"

#include <cmath>

#include "library/foundation/math_gen.h"
#include "library/magnetic_symmetry/magnetic_symmetry_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_magnetic_symmetry {

namespace {

namespace cs = lkrn_crystallographic_symmetry;
using lkrn_math_general::modulo_lat;

bool integer_vector(const Vec3f &v) {
    return lkrn_math_general::zbelongv(std::span<const float>(v.e));
}

const Rot3 Identity{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};

} // namespace

// Compares modulo integer vectors: V = (1.5, 0.5, 1) matches (0.5, 0.5, 0), as they differ by (1,
// 0, 1). An integer V returns true with Index still 0, so the returned value and not Index tells
// whether V is a translation.
bool Is_Listed_Translation(const Vec3f &V, std::span<const Vec3f> List, int N, int &Index) {
    Index = 0;
    if (integer_vector(V))
        return true;
    for (int i = 1; i <= N && i <= static_cast<int>(List.size()); ++i)
        if (integer_vector(V - List[static_cast<std::size_t>(i - 1)])) {
            Index = i;
            return true;
        }
    return false;
}

// Sorts the operators into centre, centring translations, anti-translations and a reduced set,
// then rebuilds the list from these parts in canonical order and renews the symbols. The first
// operator must be the identity: the searches for centre and translations start at the second, and
// the first stays in the reduced set.
void Analyse_Magnetic_Group(Magnetic_Space_Group_Type &MSpG) {
    const int multip = std::min(
        {MSpG.Multip, static_cast<int>(MSpG.SymOp.size()), static_cast<int>(MSpG.MSymOp.size())});
    const std::size_t m = static_cast<std::size_t>(std::max(multip, 0));
    auto R = [&](std::size_t l) -> const Rot3 & { return MSpG.SymOp[l].Rot; };
    auto t = [&](std::size_t l) -> const Vec3f & { return MSpG.SymOp[l].Tr; };
    auto sign = [&](std::size_t l) { return detail::time_reversal(MSpG.MSymOp[l]); };
    std::vector<bool> done(m, false);
    MSpG.MagType = 1;

    // The inversion at the origin, without time reversal.
    bool centre = false;
    Vec3f c{};
    for (std::size_t l = 1; l < m; ++l)
        if (detail::is_minus(R(l), Identity) && sign(l) == 1 &&
            std::fabs(t(l)[0]) + std::fabs(t(l)[1]) + std::fabs(t(l)[2]) < 1.0e-4f) {
            done[l] = true;
            centre = true;
            c = t(l);
            break;
        }

    // Centring translations and anti-translations; mCIF lists of several hundred operators
    // can hold more than 192 of them, so the lists grow with the input.
    std::vector<Vec3f> lat, alat;
    for (std::size_t l = 1; l < m; ++l) {
        if (done[l])
            continue;
        // The type only rises: 1 at the start, 3 once an operator with time reversal turns up, and
        // 4 afterwards if anti-translations were found.
        if (sign(l) < 0)
            MSpG.MagType = 3;
        if (R(l) == Identity) {
            done[l] = true;
            (sign(l) > 0 ? lat : alat).push_back(t(l));
        }
    }
    // The null translation leads the list, so a cell centred by (1/2, 1/2, 0) gets Num_Lat 2.
    // aLatt_trans has no such entry, and Num_aLat is its plain length.
    MSpG.Latt_trans.assign(1, Vec3f{});
    MSpG.Latt_trans.insert(MSpG.Latt_trans.end(), lat.begin(), lat.end());
    MSpG.Num_Lat = static_cast<int>(MSpG.Latt_trans.size());
    if (!alat.empty()) {
        MSpG.MagType = 4;
        MSpG.aLatt_trans = alat;
        MSpG.Num_aLat = static_cast<int>(alat.size());
    }

    // Duplicates modulo the lattice. The search starts with the identity so that an
    // inversion combined with time reversal or with an anti-translation is recognised as
    // the centre's copy.
    const int nl = static_cast<int>(lat.size()), na = static_cast<int>(alat.size());
    auto listed = [&](const Vec3f &v) {
        int index = 0;
        return Is_Listed_Translation(v, lat, nl, index) ||
               Is_Listed_Translation(v, alat, na, index);
    };
    // Written as l + 1 < m because m - 1 would wrap round for an empty list.
    for (std::size_t l = 0; l + 1 < m; ++l) {
        if (done[l])
            continue;
        for (std::size_t u = l + 1; u < m; ++u) {
            if (done[u])
                continue;
            // The centre turns {R|t} into {-R|c - t}, so u copies l when c - t(u) - t(l) is a
            // listed translation. With c = 0 and both translations (0, 0, 1/2) the result is (0,
            // 0, -1), an integer vector, and u is dropped.
            if (R(u) == R(l) && listed(t(u) - t(l)))
                done[u] = true;
            else if (centre && detail::is_minus(R(u), R(l)) && listed(c - t(u) - t(l)))
                done[u] = true;
        }
    }

    // Reduced set first, then the rebuild in the canonical order.
    std::vector<Symmetry_Operator_Type> ops;
    std::vector<Magnetic_Rotation_Type> mops;
    for (std::size_t l = 0; l < m; ++l)
        if (!done[l]) {
            ops.push_back(MSpG.SymOp[l]);
            mops.push_back(MSpG.MSymOp[l]);
        }
    MSpG.NumOps = static_cast<int>(ops.size());
    const std::size_t nops = ops.size();
    // r and mr may refer to elements of ops and mops. The new operator is built in full before ops
    // can reallocate, and push_back accepts an element of its own vector.
    auto add = [&](const Rot3 &r, const Vec3f &tr, const Magnetic_Rotation_Type &mr) {
        ops.push_back(Symmetry_Operator_Type{r, modulo_lat(tr)});
        mops.push_back(mr);
    };
    if (centre) {
        MSpG.Centred = 2;
        MSpG.Centre = "Centric (-1 at origin)";
        // The magnetic matrix is passed on unchanged, since a magnetic moment is an axial vector
        // and inversion leaves it as it is.
        for (std::size_t i = 0; i < nops; ++i)
            add(-ops[i].Rot, c - ops[i].Tr, mops[i]);
    } else {
        MSpG.Centred = 1;
        MSpG.Centre = "Acentric";
    }
    // Includes the inverted half, so translations act on both halves: 4 reduced operators, a
    // centre and one centring translation give 4 x 2 x 2 = 16.
    const std::size_t base = ops.size();
    for (const Vec3f &L : lat)
        for (std::size_t i = 0; i < base; ++i)
            add(ops[i].Rot, ops[i].Tr + L, mops[i]);
    // An anti-translation carries time reversal, so both the matrix and the phase change sign.
    for (const Vec3f &A : alat)
        for (std::size_t i = 0; i < base; ++i)
            add(ops[i].Rot, ops[i].Tr + A, Magnetic_Rotation_Type{-mops[i].Rot, -mops[i].Phase});
    const int ng = static_cast<int>(ops.size());
    for (std::size_t i = 0; i < m && i < ops.size(); ++i) {
        MSpG.SymOp[i] = ops[i];
        MSpG.MSymOp[i] = mops[i];
    }
    // A list that is not closed gives another count: the identity, the centre and (1/2, 1/2, 0)
    // without their product are 3 operators but rebuild to 4. The first 3 are stored and the
    // mismatch is only printed, without setting the error pair.
    if (ng != MSpG.Multip)
        lkrn_runtime::write_record(
            6, " " +
                   std::string("  Problem! the multiplicity has not been recovered, value of ng=") +
                   lkrn_runtime::list_directed(ng));

    MSpG.SymopSymb.resize(m);
    MSpG.MSymopSymb.resize(m);
    for (std::size_t l = 0; l < m; ++l) {
        const std::string text = cs::get_shubnikov_operator_symbol(
            MSpG.SymOp[l].Rot, MSpG.MSymOp[l].Rot, MSpG.SymOp[l].Tr, true);
        const std::size_t b1 = text.find(' ');
        MSpG.SymopSymb[l] = text.substr(0, b1);
        if (b1 == std::string::npos) {
            MSpG.MSymopSymb[l].clear();
        } else {
            const std::size_t b2 = text.find(' ', b1 + 1);
            MSpG.MSymopSymb[l] = text.substr(b1 + 1, b2 == std::string::npos ? b2 : b2 - b1 - 1);
        }
    }
}

// Collects the positions that differ modulo the lattice. Only SymOp is applied, so time reversal
// plays no part. Orb[0] is X as given, while later entries are reduced into the cell. Ptr holds
// the 1-based number of the operator that first produced each position, and entries past Mult
// carry no result.
void Magnetic_Group_Orbit(const Vec3f &X, const Magnetic_Space_Group_Type &MSpG, int &Mult,
                          std::vector<Vec3f> &Orb, std::vector<int> *Ptr) {
    const std::size_t m = static_cast<std::size_t>(
        std::max(1, std::min(MSpG.Multip, static_cast<int>(MSpG.SymOp.size()))));
    if (Orb.size() < m)
        Orb.resize(m);
    if (Ptr && Ptr->size() < m)
        Ptr->resize(m);
    Orb[0] = X;
    Mult = 1;
    if (Ptr)
        (*Ptr)[0] = 1;
    for (std::size_t l = 1; l < m; ++l) {
        const Vec3f Y = modulo_lat(cs::applyso(MSpG.SymOp[l], X));
        bool seen = false;
        for (int i = 0; i < Mult && !seen; ++i)
            seen = cs::lattice_trans(Orb[static_cast<std::size_t>(i)] - Y, "P");
        if (seen)
            continue;
        Orb[static_cast<std::size_t>(Mult)] = Y;
        if (Ptr)
            (*Ptr)[static_cast<std::size_t>(Mult)] = static_cast<int>(l) + 1;
        ++Mult;
    }
}

void Set_Magnetic_Space_Group(std::string_view Symbol, std::string_view Mode,
                              Magnetic_Space_Group_Type &MSpG, const std::vector<std::string> *Gen,
                              std::optional<int> NGen) {
    // The reset comes before the checks, so a rejected call leaves a default group and not the
    // former one.
    detail::clear_magnetic_space_group(MSpG);
    Init_Err_MagSym();
    (void)Symbol; // no table of magnetic groups to look it up in
    const std::string mode(lkrn_text::trim_right(lkrn_text::upper(Mode.substr(0, 8))));
    if (mode == "GEN" && !(Gen && NGen)) {
        detail::set_error(" Generators should be provided in GEN calling Set_SpaceGroup");
        return;
    }
    if (mode == "FIX" && !(Gen && NGen)) {
        detail::set_error(" Generators should be provided if FIX option is Used");
        return;
    }
    if (mode != "NUMBER" && mode != "BNSS" && mode != "BNSN" && mode != "OGS" && mode != "OGN" &&
        mode != "GEN" && mode != "FIX") {
        detail::set_error(" Problems in MSpG");
        return;
    }
    MSpG.SymOp.assign(static_cast<std::size_t>(MSpG.Multip), Symmetry_Operator_Type{});
    MSpG.SymopSymb.assign(static_cast<std::size_t>(MSpG.Multip), std::string());
}

namespace detail {

// The result holds the reduced operators as given, then their inverted copies, then this block
// repeated for each centring translation. Only SymOp and its symbols are filled; MSymOp stays as
// it was.
void complete_reduced_set(Magnetic_Space_Group_Type &MSpG, std::span<const Rot3> Rotations,
                          std::span<const Vec3f> Translations) {
    std::vector<Symmetry_Operator_Type> ops;
    const std::size_t n = std::min(Rotations.size(), Translations.size());
    for (std::size_t i = 0; i < n; ++i)
        ops.push_back(Symmetry_Operator_Type{Rotations[i], Translations[i]});
    if (MSpG.Centred == 0 || MSpG.Centred == 2) {
        // Centred 0 marks a centre away from the origin, whose inversion is {-1|2c}: with the
        // centre at (1/4, 1/4, 1/4) the translation (1/2, 0, 0) becomes (0, 1/2, 1/2).
        const Vec3f c2 = MSpG.Centred == 0 ? MSpG.Centre_coord * 2.0f : Vec3f{};
        for (std::size_t i = 0; i < n; ++i)
            ops.push_back(Symmetry_Operator_Type{-ops[i].Rot, modulo_lat(c2 - ops[i].Tr)});
    }
    const std::size_t base = ops.size();
    // Starts at 1 because entry 0 is the null translation, already covered by the block itself.
    for (std::size_t L = 1;
         L < MSpG.Latt_trans.size() && L < static_cast<std::size_t>(std::max(MSpG.Num_Lat, 0)); ++L)
        for (std::size_t i = 0; i < base; ++i)
            ops.push_back(
                Symmetry_Operator_Type{ops[i].Rot, modulo_lat(ops[i].Tr + MSpG.Latt_trans[L])});
    MSpG.NumOps = static_cast<int>(n);
    MSpG.Multip = static_cast<int>(ops.size());
    MSpG.SymOp = ops;
    MSpG.SymopSymb.clear();
    for (const Symmetry_Operator_Type &op : ops)
        MSpG.SymopSymb.push_back(cs::get_symsymbi(op.Rot, op.Tr));
}

} // namespace detail

} // namespace lkrn_magnetic_symmetry
