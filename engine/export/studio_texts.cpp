// The texts and records that the viewer-file writers share.
#include "engine/export/studio_detail.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>

#include "engine/export/studio_file.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/output/moment_helpers.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/scattering_tables/scattering_tables.h"

namespace lkrn_studio_file::detail {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace mg = lkrn_math_general;
using lkrn_model_slots::Atom_Slot;
using lkrn_vec3::Vec3;
using std::size_t;
using std::string;
using std::string_view;

namespace {
// Turns the 1-based numbers of phases, atoms and components into C++ indices. The argument must be
// at least 1, since 0 would wrap round to the largest size_t.
size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}
} // namespace

// Looks for a colour name in text that is already upper case and gives its row, with pos at the
// name's first letter. Without a match it returns -1 and sets pos to npos, so callers must test
// the row before they use pos.
int find_colour(string_view upper, size_t &pos) {
    const string padded = lkrn_text::fit(upper, std::max<size_t>(132, upper.size()));
    for (int k = static_cast<int>(Viewer_Colour_Table.size()) - 1; k >= 0; --k) {
        // The name is blank-filled to nine characters and the blanks belong to the match: RED is
        // found only when six blanks follow it. The padding of the text to 132 lets a name at its
        // very end match too.
        const string key = lkrn_text::fit(Viewer_Colour_Table[static_cast<size_t>(k)].name, 9);
        pos = padded.find(key);
        if (pos != string::npos)
            return k;
    }
    pos = string::npos;
    return -1;
}

// Gives four fields of five columns, so RED becomes " 1.00 0.00 0.00 1.00". The row must be a
// valid one; the -1 of find_colour has to be sorted out first, as display_text does.
string colour_values(int k) {
    const auto &c = Viewer_Colour_Table[static_cast<size_t>(k)];
    return rt::write_fmt("(4f5.2)", {c.r, c.g, c.b, 1.0f});
}

// Cuts the display instruction out of an atom note: it starts after '#', or at the first column
// without one, and stops before the drawing keyword. Positions found in the upper-case copy are
// used on the original, so the text keeps its own case.
string display_text(string_view note, bool with_poly) {
    const string n = lkrn_text::fit(note, 80);
    const string up = lkrn_text::upper(n);
    const size_t hash = up.find('#');
    const size_t start = hash == string::npos ? 0 : hash + 1;
    // The keywords are tried in this order, and a later one counts only if the earlier ones are
    // absent. POLY ends the text only if the caller asks for it; with no keyword the text runs to
    // column 80.
    size_t end = up.find("BOND");
    if (end == string::npos)
        end = up.find("CONN");
    if (end == string::npos && with_poly)
        end = up.find("POLY");
    if (end == string::npos)
        end = n.size();
    // A keyword that stands before the '#' leaves nothing to display. Without this test the
    // unsigned difference end - start would wrap and take the rest of the note.
    string disp = end > start ? n.substr(start, end - start) : string();
    const string up_disp = lkrn_text::upper(disp);
    if (up_disp.find("COLOR") != string::npos) {
        size_t pos = 0;
        const int k = find_colour(up_disp, pos);
        // The name and all that follows it give way to the numbers: "#COLOR RED BOND" is cut to
        // "COLOR RED ", the name is found at 6, and the result is "COLOR  1.00 0.00 0.00 1.00". An
        // unknown colour leaves the text as it was.
        if (k >= 0)
            disp = lkrn_text::fit(disp, pos) + colour_values(k);
    }
    return disp;
}

// A note yields either an envelope or a display text. With ENVELOP the envelope takes everything
// from that keyword on and display is emptied; otherwise only display is set and envelope keeps
// what the caller had in it.
void magnetic_texts(string_view note, string &envelope, string &display, bool with_poly) {
    const string n = lkrn_text::fit(note, 80);
    const size_t k = lkrn_text::upper(n).find("ENVELOP");
    if (k != string::npos) {
        envelope = n.substr(k);
        display.clear();
        return;
    }
    display = display_text(n, with_poly);
}

// Writes up to three records, in the order BOND, CONN, POLY whatever their order in the note. Each
// starts at the first occurrence of its keyword and runs to the end of the 80-column note.
void write_drawing_records(int unit, string_view note) {
    const string n = lkrn_text::fit(note, 80);
    const string up = lkrn_text::upper(n);
    for (string_view key : {"BOND", "CONN", "POLY"}) {
        const size_t k = up.find(key);
        if (k != string::npos)
            rt::write_record(unit, string_view(n).substr(k));
    }
}

// Gives a four-column element symbol with the second letter in lower case. For a magnetic type the
// first character is dropped and the isotope lookup is not used: "MFE3" becomes "FE" and then
// "Fe".
string element_symbol(string_view type, bool magnetic) {
    // An isotope ("7Li", "62Ni") is drawn as its element, not as an unknown "7l".
    int mass_number = 0;
    if (string e = lkrn_scattering_tables::Isotope_Element(type, mass_number);
        !magnetic && !e.empty()) {
        e[1] = lkrn_text::lower(e[1]);
        return lkrn_text::fit(e, 4);
    }
    // The min keeps substr in range for an empty type, and the fit to two columns guarantees that
    // s[0] and s[1] exist. A digit in second place is a charge or number, not a letter, so "O2"
    // becomes "O".
    string s = lkrn_text::fit(type.substr(std::min<size_t>(magnetic ? 1 : 0, type.size())), 2);
    if (std::isdigit(static_cast<unsigned char>(s[1])))
        s[1] = ' ';
    s[0] = lkrn_text::upper(s[0]);
    s[1] = lkrn_text::lower(s[1]);
    return lkrn_text::fit(s, 4);
}

// Splits the cell note of the phase in two: the text between '#' and BOX ends the CELL record, and
// the text from BOX on becomes the next record. Without BOX the default box is written, and a
// blank note also gives the default display text.
void write_cell_and_box(int unit, int ph) {
    const string note = lkrn_text::fit(t::Cell_Info[ix(ph)], 80);
    const auto &cell = t::Phase_Cell_Type[ix(ph)];
    string tail, box(Default_Box);
    if (lkrn_text::trim(note).empty()) {
        tail = " DISPLAY MULTIPLE";
    } else {
        const size_t hash = note.find('#');
        const size_t start = hash == string::npos ? 0 : hash + 1;
        const size_t k = lkrn_text::upper(note).find("BOX");
        if (k != string::npos) {
            // BOX ahead of the '#' leaves no text between them, so the tail is empty; the test
            // also keeps k - start from wrapping.
            tail = k > start ? lkrn_text::trim_right(note.substr(start, k - start)) : "";
            box = note.substr(k);
        } else {
            tail = lkrn_text::trim_right(note.substr(start));
        }
    }
    rt::write_unit(unit, "(a,3f12.6,3f9.4,2x,a)",
                   {"CELL ", cell.cell[0], cell.cell[1], cell.cell[2], cell.ang[0], cell.ang[1],
                    cell.ang[2], tail});
    rt::write_record(unit, box);
}

string full_title(int ph) {
    return lkrn_text::fit(t::Phase_Header[ix(ph)].Name, 164);
}

// Multiplies row i of Orth_Cr_cel by cell length i, so that a Cartesian moment comes out as
// components along unit vectors of the cell axes, in the moment's own units and not as fractions
// of the axis lengths.
lkrn_vec3::Mat3 cryst_matrix(int ph) {
    const auto &cell = t::Phase_Cell_Type[ix(ph)];
    lkrn_vec3::Mat3 S;
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j) {
            // The single-precision cosine of a right angle leaves elements of
            // order 1e-8 that would print a moment along an axis as -0.00000.
            const float e = cell.cell[i] * cell.Orth_Cr_cel(i, j);
            S(i, j) = std::fabs(e) < 1.0E-6f ? 0.0f : e;
        }
    return S;
}

Vec3 cryst_components(int ph, const Vec3 &v) {
    const lkrn_vec3::Mat3 S = cryst_matrix(ph);
    Vec3 c;
    // Adding 0.0f turns a negative zero into a positive one, which would otherwise print as
    // -0.00000.
    for (size_t i = 0; i < 3; ++i)
        c[i] = (S(i, 0) * v[0] + S(i, 1) * v[1] + S(i, 2) * v[2]) + 0.0f;
    return c;
}

// Fills the real and imaginary moment vectors of atom a from one of three parameter sets. Hel
// equal to 2 is tested first and overrides spherical; without either, the stored components are
// passed on unchanged.
void atom_moment(int ph, int a, bool spherical, Vec3 &re, Vec3 &im) {
    if (t::Phase_Header[ix(ph)].Hel == 2) {
        const float mr = t::Atom_Param_Table.value(a, Atom_Slot::Mr),
                    mi = t::Atom_Param_Table.value(a, Atom_Slot::Mi);
        const float chi = t::Atom_Param_Table.value(a, Atom_Slot::HChi),
                    phi = t::Atom_Param_Table.value(a, Atom_Slot::HPhi),
                    theta = t::Atom_Param_Table.value(a, Atom_Slot::HThet);
        const float cc = mg::cosd_sp(chi), sc = mg::sind_sp(chi);
        const float cp = mg::cosd_sp(phi), sp = mg::sind_sp(phi);
        const float ct = mg::cosd_sp(theta), st = mg::sind_sp(theta);
        // e1 and e2 are perpendicular, with lengths |mr| and |mi|. Theta and phi are the polar
        // angle and azimuth of the normal to their plane, and chi turns the pair within it. With
        // all angles 0, e1 = (mr, 0, 0) and e2 = (0, mi, 0).
        const Vec3 e1{mr * (cp * ct * cc - sp * sc), mr * (sp * ct * cc + cp * sc),
                      mr * (-st * cc)};
        const Vec3 e2{mi * (-cp * ct * sc - sp * cc), mi * (cp * cc - sp * ct * sc),
                      mi * (st * sc)};
        re = cryst_components(ph, e1);
        im = cryst_components(ph, e2);
        return;
    }
    if (spherical) {
        // The cell lengths are folded into the matrix (see cryst_matrix).
        const lkrn_vec3::Mat3 S = cryst_matrix(ph);
        const Vec3 ones{1.0f, 1.0f, 1.0f};
        lkrn_moment_helpers::Spherical_Moment_To_Cryst(
            t::Atom_Param_Table.value(a, Atom_Slot::Rmom),
            t::Atom_Param_Table.value(a, Atom_Slot::RPhi),
            t::Atom_Param_Table.value(a, Atom_Slot::RThet), S, ones, re);
        lkrn_moment_helpers::Spherical_Moment_To_Cryst(
            t::Atom_Param_Table.value(a, Atom_Slot::Imom),
            t::Atom_Param_Table.value(a, Atom_Slot::IPhi),
            t::Atom_Param_Table.value(a, Atom_Slot::IThet), S, ones, im);
        for (size_t i = 0; i < 3; ++i) {
            re[i] += 0.0f;
            im[i] += 0.0f;
        }
        return;
    }
    re = {t::Atom_Param_Table.value(a, Atom_Slot::Rx), t::Atom_Param_Table.value(a, Atom_Slot::Ry),
          t::Atom_Param_Table.value(a, Atom_Slot::Rz)};
    im = {t::Atom_Param_Table.value(a, Atom_Slot::Ix), t::Atom_Param_Table.value(a, Atom_Slot::Iy),
          t::Atom_Param_Table.value(a, Atom_Slot::Iz)};
}

// Sums the basis functions of one operator, weighted with the atom's coefficients. Both vectors
// are cleared first, so an empty table or a number out of range gives a zero moment and no read
// outside the table.
void basis_moment(int ph, int a, int op, Vec3 &re, Vec3 &im) {
    re = {};
    im = {};
    const auto &s = t::Phase_Symmetry[ix(ph)];
    const auto &b = t::Basis_Functions;
    const int rep = s.Basis_Place + t::Mag[ix(a)];
    if (b.re.empty() || rep < 1 || rep > 9 || op < 1 || op > t::Max_Operators)
        return;
    const int nbas = std::clamp(s.N_Bas, 0, 9);
    for (int k = 1; k <= nbas; ++k) {
        // The coefficients lie in two separate runs of slots: k = 6 reads five places after C1, k
        // = 7 reads C7 itself.
        const float c = k <= 6 ? t::Atom_Param_Table.value(a, Atom_Slot::C1 - 1 + k)
                               : t::Atom_Param_Table.value(a, Atom_Slot::C7 - 7 + k);
        // With indicator 1 the coefficient is imaginary: c * i * (br + i bi) adds -c * bi to the
        // real part and c * br to the imaginary part. For c = 2 and a basis value of 1 that is 0
        // and 2; otherwise it is 2 and 0.
        const float f = s.Basis_Indicator[ix(k)] == 1 ? 1.0f : 0.0f;
        for (int comp = 1; comp <= 3; ++comp) {
            const size_t e = b.index(comp, k, rep, op);
            const float br = b.re[e], bi = b.im[e];
            re[ix(comp)] += c * ((1.0f - f) * br - f * bi);
            im[ix(comp)] += c * (f * br + (1.0f - f) * bi);
        }
    }
}

// A phase without propagation vectors still gets one record, the zero vector. With the mark 'Y'
// just the first half of the list is written, so Nvk = 4 gives two records.
void write_k_records(int unit, int ph) {
    const auto &h = t::Phase_Header[ix(ph)];
    int n = std::clamp(h.Nvk, 0, t::Max_Kvectors);
    if (n == 0) {
        rt::write_record(unit, Zero_K);
        return;
    }
    if (h.Nvk_Mark == 'Y')
        n /= 2;
    auto &kv = t::Kvec_Param_Table;
    for (int v = 1; v <= n; ++v)
        rt::write_unit(unit, "(a,3f10.5)",
                       {"K  ", kv.value(ph, v, 1), kv.value(ph, v, 2), kv.value(ph, v, 3)});
}

// The caller chooses the label width, while the symbol takes four columns as element_symbol
// returns it. The envelope text ends the record after GROUP and may be empty.
void write_matom(int unit, string_view label, size_t label_width, string_view symbol, const Vec3 &r,
                 string_view envelope) {
    rt::write_unit(unit, "(a,a,2x,a,2x,3f9.5,a,a)",
                   {"MATOM ", lkrn_text::fit(label, label_width), lkrn_text::fit(symbol, 4), r[0],
                    r[1], r[2], "  SCALE 1.0 GROUP ", lkrn_text::trim_right(envelope)});
}

// Takes the vectors in the form that atom_moment and basis_moment leave them: three real
// components, three imaginary ones, then the phase and the display text.
void write_skp(int unit, int k, int set, const Vec3 &re, const Vec3 &im, float phase,
               string_view display) {
    rt::write_unit(unit, "(a,2i3,3f9.5,2x,3f9.5,2x,f9.5,a,a)",
                   {"SKP         ", k, set, re[0], re[1], re[2], im[0], im[1], im[2], phase, "  ",
                    lkrn_text::trim_right(display)});
}

} // namespace lkrn_studio_file::detail
