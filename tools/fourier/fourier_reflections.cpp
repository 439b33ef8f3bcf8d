#include "tools/fourier/fourier.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "library/foundation/math_gen.h"
#include "library/foundation/messages.h"
#include "library/foundation/string_util.h"
#include "library/runtime/finite_check.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/number_fields.h"
#include "library/runtime/units.h"
#include "library/scattering_tables/scattering_tables.h"
#include "tools/fourier/fourier_detail.h"

namespace lkrn_fourier {

namespace rt = lkrn_runtime;
namespace su = lkrn_string_utilities;
namespace cs = lkrn_crystallographic_symmetry;
namespace ru = lkrn_reflections_utilities;
using detail::fail;

namespace {

struct Numbers {
    std::array<float, 15> v{};
    std::array<int, 15> i{};
    int n = 0;
};

Numbers numbers_of(std::string_view text) {
    Numbers r;
    su::getnum(text, r.v, r.i, r.n);
    return r;
}

// The k-th (1-based) blank-separated word of a line.
std::string_view word_of(std::string_view line, int k) {
    std::size_t at = 0;
    for (int w = 1;; ++w) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string_view::npos)
            return {};
        const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
        if (w == k)
            return line.substr(at, end - at);
        at = end;
    }
}

bool finite(const Numbers &n) {
    for (int k = 0; k < n.n; ++k)
        if (!std::isfinite(n.v[static_cast<std::size_t>(k)]))
            return false;
    return true;
}

bool read_atom_file(Fourier_Settings &F) {
    F.Atoms.Atom.clear();
    F.Atoms.Natoms = 0;
    F.Reading_File = F.Atom_File;
    F.Reading_Line = 0;
    std::string rec;
    for (;;) {
        const int ios = rt::read_record(Unit_Atoms, rec);
        if (ios == rt::IOSTAT_END)
            break;
        ++F.Reading_Line;
        if (ios != 0) {
            fail(F, "Reading the Atom File...");
            return false;
        }
        const std::string line(lkrn_text::trim(rec));
        const std::size_t b = line.find(' ');
        const std::string label = line.substr(0, std::min<std::size_t>(b, 10));
        const Numbers lab = numbers_of(label);
        if (!label.empty() && lab.n == 1 && !su::ERR_String) {
            fail(F, "Name of the atom not found");
            return false;
        }
        const Numbers n = numbers_of(b == std::string::npos ? "" : line.substr(b));
        if (n.n < 3 || !finite(n) || !rt::non_finite_item(line).empty()) {
            fail(F, "In coordinates of the atom");
            return false;
        }
        if (F.Atoms.Natoms >= Max_Atoms) {
            lkrn_console_messages::Info_Message("You have exceeded the maximum number of atoms",
                                                Unit_Listing);
            continue;
        }
        lkrn_atoms::Atom_Type a;
        a.Label = label;
        lkrn_scattering_tables::Get_Chem_Symbol(label, a.Chem_Symbol);
        a.X = {n.v[0], n.v[1], n.v[2]};
        a.Active = true;
        a.Occ = n.n >= 4 ? n.v[3] : 0.0f;
        F.Atoms.Atom.push_back(a);
        F.Atoms.Natoms = static_cast<int>(F.Atoms.Atom.size());
    }
    rt::close_unit(Unit_Atoms);
    F.Flags[Flag_Atom] = 1;
    F.Reading_File = F.Input_File;
    F.Reading_Line = 0;
    return true;
}

// Reads the reflection file into the table; false after a failure (the table keeps what
// was read).
bool read_reflection_file(Fourier_Settings &F) {
    const auto &col = F.Columns;
    auto at = [&](const Numbers &n, int c) {
        const int p = col[static_cast<std::size_t>(c)];
        return p >= 1 && p <= n.n ? n.v[static_cast<std::size_t>(p - 1)] : 0.0f;
    };
    auto iat = [&](const Numbers &n, int c) {
        const int p = col[static_cast<std::size_t>(c)];
        return p >= 1 && p <= n.n ? n.i[static_cast<std::size_t>(p - 1)] : 0;
    };
    int counted = 0, short_lines = 0;
    long first_short = 0;
    std::string rec;
    bool ok = true, keep_open = false;
    F.Reading_File = F.Reflection_File;
    F.Reading_Line = 0;
    for (;;) {
        const int ios = rt::read_record(Unit_Reflections, rec);
        if (ios == rt::IOSTAT_END)
            break;
        ++F.Reading_Line;
        if (ios != 0) {
            fail(F, "In the Reflections File");
            ok = false;
            break;
        }
        if (!rec.empty() && (rec[0] == '!' || rec[0] == '#'))
            continue;
        ++counted;
        if (counted >= 6 && rec.find("Phase") != std::string::npos) {
            keep_open = true;
            break;
        }
        const Numbers n = numbers_of(rec);
        // A NaN or an infinity reads as no number: the line is no short one to pass over.
        if (!rt::non_finite_item(rec).empty()) {
            fail(F, "In the Reflections File");
            ok = false;
            break;
        }
        // getnum takes "e5" and "." for 0 and "1.2.3" for 1.23: a line of such is no line
        // of numbers.
        if (const std::string bad = rt::first_non_number(rec, n.n); !bad.empty()) {
            fail(F, "In the Reflections File: \"" + bad + "\" is not a number");
            ok = false;
            break;
        }
        if (n.n < 5) {
            if (short_lines++ == 0)
                first_short = F.Reading_Line;
            if (short_lines >= 4) {
                fail(F, "In the Reflections File...");
                ok = false;
                break;
            }
            continue;
        }
        // getnum's integer of an index written with an exponent is its mantissa's (1E1 as 1,
        // 0.5E1 as 0, which would end the reflections): another index than the one written.
        std::string unheld;
        for (int c : {Col_H, Col_K, Col_L}) {
            const int p = col[static_cast<std::size_t>(c)];
            if (unheld.empty() && p >= 1 && p <= n.n) {
                const std::string_view w = word_of(rec, p);
                const std::array<int, 1> iv{n.i[static_cast<std::size_t>(p - 1)]};
                unheld = su::first_unheld_integer(w, iv, 1);
            }
        }
        if (!unheld.empty()) {
            fail(F, "In the Reflections File: \"" + unheld + "\" is not an index in digits");
            ok = false;
            break;
        }
        const lkrn_vec3::Vec3i h{iat(n, Col_H), iat(n, Col_K), iat(n, Col_L)};
        if (h[0] == 0 && h[1] == 0 && h[2] == 0)
            break;
        // An index of a real beyond the range of an integer, or an infinite value, would
        // make a map of no meaning; a real index such as 1.5 is read as the integer as ever.
        bool usable = finite(n);
        for (int c : {Col_H, Col_K, Col_L}) {
            const float v = at(n, c);
            usable = usable && std::fabs(v) <= static_cast<float>(Max_Index);
        }
        if (!usable) {
            fail(F, "In the Reflections File");
            ok = false;
            break;
        }
        float fo = at(n, Col_Fo), fc = at(n, Col_Fc), phase = at(n, Col_Phase);
        const float sfo = at(n, Col_Sigma), a = at(n, Col_A), b = at(n, Col_B);
        if (col[Col_Fc] == 0)
            fc = a != 0.0f || b != 0.0f ? std::sqrt(a * a + b * b) : 0.0f;
        if (col[Col_Phase] == 0)
            phase = std::fabs(a) > 0.0f ? lkrn_math_general::atan2d_sp(b, a) : 0.0f;
        if (F.Msf) {
            phase = fo < 0.0f ? 180.0f : 0.0f;
            fo = std::fabs(fo);
            fc = fo;
        }
        if (F.NRef >= Max_Reflections) {
            lkrn_console_messages::Info_Message("You have more than " +
                                                    rt::int_text(Max_Reflections) + " reflections",
                                                Unit_Listing);
            break;
        }
        // No diffraction experiment reaches d = 0.1 A: an index beyond it in this cell is a
        // damaged line, and would size the map's grid from nothing.
        const float s = ru::hs_i(h, F.Cell);
        if (!(s <= Max_Sin_Theta_Over_Lambda)) {
            fail(F, "Reflection beyond sin(theta)/lambda = 5 (d < 0.1 A) in the Reflections File");
            ok = false;
            break;
        }
        Reflection_Type r;
        r.H = h;
        r.Mult = ru::hkl_multi(h, F.SpG, false);
        r.Fo = fo;
        r.Fc = fc;
        r.SFo = sfo;
        r.S = s;
        r.Spare1 = 1.0f;
        r.Phase = std::fmod(phase + 3600.0f, 360.0f);
        r.F_Real = a;
        r.F_Imag = b;
        F.Reflections.push_back(r);
        F.NRef = static_cast<int>(F.Reflections.size());
    }
    if (!keep_open)
        rt::close_unit(Unit_Reflections);
    // The lines passed over are said: a map from fewer reflections than the file holds.
    if (ok && short_lines > 0) {
        const std::string said = rt::int_text(short_lines) +
                                 " line(s) of the Reflections File with fewer than 5 numbers "
                                 "passed over, the first on line " +
                                 rt::int_text(first_short);
        lkrn_console_messages::Info_Message(said, Unit_Listing);
        lkrn_console_messages::Info_Message(said, Console);
    }
    if (ok) {
        F.Reading_File = F.Input_File;
        F.Reading_Line = 0;
    }
    return ok;
}

int power_of_two_at_least(int n) {
    for (int m = 3; m <= 20; ++m)
        if ((1 << m) >= n)
            return 1 << m;
    return n;
}

// Counts past the largest grid of any machine stay at that bound, so that the memory
// check refuses them instead of an integer overflowing.
constexpr int Grid_Bound = 1 << 30;

int default_points(float length, int H) {
    const float points = length / 0.25f + 0.5f;
    const int c = points < static_cast<float>(Grid_Bound) ? static_cast<int>(points) : Grid_Bound;
    return power_of_two_at_least(c > 2 * H ? c : std::min(2 * H + 1, Grid_Bound));
}

// The largest |index| on each axis among the indices the synthesis places: the table's and
// their images by the group. A cubic or hexagonal table holds one index of each set, whose
// images reach further along an axis (8 0 0 of 0 8 0, 8 -4 0 of 4 4 0); a grid of 2 H or
// fewer points would put two of them on one point and lose one.
std::array<int, 3> placed_index_ranges(const Fourier_Settings &F) {
    std::array<int, 3> H{};
    const auto &ops = F.SpG.SymOp;
    const std::size_t nops =
        std::min(ops.size(), static_cast<std::size_t>(std::max(F.SpG.Multiplicity, 1)));
    for (const Reflection_Type &r : F.Reflections)
        for (std::size_t s = 0; s < nops; ++s)
            for (std::size_t j = 0; j < 3; ++j) {
                const int m = r.H[0] * ops[s].Rot(0, j) + r.H[1] * ops[s].Rot(1, j) +
                              r.H[2] * ops[s].Rot(2, j);
                H[j] = std::max(H[j], std::abs(m));
            }
    for (std::size_t j = 0; j < 3; ++j)
        H[j] = std::max(H[j], j == 0   ? std::max(-F.hmin, F.hmax)
                              : j == 1 ? std::max(-F.kmin, F.kmax)
                                       : std::max(-F.lmin, F.lmax));
    return H;
}

void choose_grid(Fourier_Settings &F) {
    const std::array<int, 3> H = placed_index_ranges(F);
    std::array<int *, 3> n = {&F.nx, &F.ny, &F.nz};
    bool by_rule = F.Flags[Flag_Grid] == 0;
    if (!by_rule)
        for (std::size_t a = 0; a < 3 && !by_rule; ++a)
            if (*n[a] <= 2 * H[a]) {
                lkrn_console_messages::Info_Message(
                    "Modifying your Grid dimensions: Grid > 2 H max", Unit_Listing);
                by_rule = true;
            }
    if (by_rule)
        F.Grid_Line = F.Cell_Line;
    for (std::size_t a = 0; a < 3; ++a)
        *n[a] = by_rule ? default_points(F.Cell.cell[a], H[a]) : power_of_two_at_least(*n[a]);
}

} // namespace

int Read_Fourier_Reflections(Fourier_Settings &F) {
    F.Reflections.clear();
    F.NRef = 0;
    F.Reading_File = F.Input_File;
    F.Reading_Line = 0;
    if (F.Flags[Flag_Cell] == 0) {
        fail(F, "You must provide cell parameters");
        return F.Error;
    }
    if (F.Flags[Flag_Spgr] == 0) {
        fail(F, "You must provide the symbol of the Space Group");
        return F.Error;
    }
    const int state = F.Flags[Flag_File_State];
    if ((state == 2 || state == 3) && !read_atom_file(F))
        return F.Error;
    for (auto &a : F.Atoms.Atom)
        a.Occ = cs::get_occ_site(a.X, F.SpG);
    if (F.Flags[Flag_Four] == 0) {
        fail(F, "You need give the type of Fourier synthesis");
        return F.Error;
    }
    if (F.Mem)
        return F.Error;
    if (state == 0 || state == 2) {
        fail(F, "You must provide a Reflections File");
        return F.Error;
    }
    if (F.Flags[Flag_Form] == 0)
        F.Columns = {1, 2, 3, 4, 5, 0, 6, 0, 0};
    if (F.Columns[Col_H] == 0 || F.Columns[Col_K] == 0 || F.Columns[Col_L] == 0) {
        rt::close_unit(Unit_Reflections);
        fail(F, "No defined HKL-index");
        return F.Error;
    }
    read_reflection_file(F);
    if (F.NRef == 0) {
        // No ranges and no grid from nothing.
        if (F.Error == 0)
            fail(F, "No reflections read in the Reflections File");
        return F.Error;
    }
    const auto &R = F.Reflections;
    F.hmin = F.hmax = R[0].H[0];
    F.kmin = F.kmax = R[0].H[1];
    F.lmin = F.lmax = R[0].H[2];
    float s1 = R[0].S, s2 = R[0].S;
    for (const Reflection_Type &r : R) {
        F.hmin = std::min(F.hmin, r.H[0]);
        F.hmax = std::max(F.hmax, r.H[0]);
        F.kmin = std::min(F.kmin, r.H[1]);
        F.kmax = std::max(F.kmax, r.H[1]);
        F.lmin = std::min(F.lmin, r.H[2]);
        F.lmax = std::max(F.lmax, r.H[2]);
        s1 = std::min(s1, r.S);
        s2 = std::max(s2, r.S);
    }
    if (F.Flags[Flag_Refl] == 0) {
        F.smin = s1;
        F.smax = s2;
    } else {
        // A limit that no command set is the data's own.
        F.smin = F.Smin_Given ? std::max(F.smin, s1) : s1;
        F.smax = F.Smax_Given ? std::min(F.smax, s2) : s2;
    }
    choose_grid(F);
    return F.Error;
}

} // namespace lkrn_fourier
