// Atom lines of the rigid-body phases. The label says what an atom may be: no
// digit 1-9, an ordinary atom; number 1 after its letters, the head of a group
// (orientation, origin, angle unit DEG and coordinate kind KIND); any other
// number, a member placed by internal coordinates in its head's kind. Free atoms
// with the usual labels of a structure (Li1, Fe1, O1, O2 ...) share the phase
// with a group, so the lines decide: a number-1 atom is a head only when a group
// line (eight values, DEG and KIND) follows its codeword line, and a numbered
// atom is a member only of an open group whose head has its letters. What was
// found is kept per atom (Rigid_Role) for the writer and the set-up. A
// negative KIND asks for a conversion at reading, a negative DEG for radians
// read and degrees kept. During the run the angles are radians (the set-up
// turns them and says so), so the writer turns them back into degrees.
#include <array>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "engine/control_file/pcr_atom_kinds.h"
#include "engine/control_file/pcr_atom_lines.h"
#include "engine/control_file/pcr_atoms.h"
#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/pcr_records.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/pcr_labels.h"
#include "engine/model/phase_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/work_arrays.h"
#include "library/foundation/math_3D.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_pcr_atoms {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace m3 = lkrn_math_3d;
using lkrn_model_slots::Atom_Slot;
using lkrn_pcr_lines::Read_Data_Line;

constexpr float To_Degrees = 57.29577951308232f;

using Rigid_Kind = lkrn_pcr_labels::Rigid_Atom_Kind;
namespace labels = lkrn_pcr_labels;

// The next count data lines (comment and blank lines skipped) without taking them: the unit
// steps back over every record read; the line counter and the listing do not move.
std::vector<std::string> peek_data_lines(int count) {
    std::vector<std::string> found;
    std::string line;
    int taken = 0;
    bool ended = false;
    while (static_cast<int>(found.size()) < count) {
        if (rt::read_record(lkrn_pcr_lines::Pcr_Unit, line) != 0) {
            ended = true;
            break;
        }
        ++taken;
        if ((!line.empty() && (line[0] == '!' || line[0] == '#')) || lkrn_text::trim(line).empty())
            continue;
        found.push_back(line);
    }
    if (ended)
        rt::backspace_unit(lkrn_pcr_lines::Pcr_Unit);
    for (int k = 0; k < taken; ++k)
        rt::backspace_unit(lkrn_pcr_lines::Pcr_Unit);
    return found;
}

// How many numbers a line starts with (blanks and commas separate them).
int leading_numbers(std::string_view line) {
    int n = 0;
    std::size_t p = 0;
    for (;;) {
        p = line.find_first_not_of(" ,\t", p);
        if (p == std::string_view::npos)
            return n;
        const std::size_t e = std::min(line.find_first_of(" ,\t", p), line.size());
        float v = 0.0f;
        if (rt::read_list(line.substr(p, e - p), {v}) != 0)
            return n;
        ++n;
        p = e;
    }
}

// The letters of a label before its number, as the set-up groups them (two at most).
std::string group_letters(std::string_view label) {
    const std::string_view l = lkrn_text::trim(label);
    const std::size_t d = std::min(l.find_first_of("0123456789"), l.size());
    return std::string(l.substr(0, std::min<std::size_t>(d, 2)));
}

// The kind that a conversion code leaves; other codes stay as read.
int final_kind(int kind) {
    switch (kind) {
    case -21:
    case -1:
        return 1;
    case -20:
    case -10:
        return 0;
    case -12:
    case -2:
        return 2;
    default:
        return kind;
    }
}

bool read_codes(int a, std::string_view templ, int from, int n) {
    std::array<float, 8> c{};
    std::string line;
    if (!Read_Data_Line(line, templ, {std::span<float>(c.data(), templ.size())}))
        return false;
    for (int k = 0; k < n; ++k)
        t::Atom_Param_Table.code(a, from + k) = c[static_cast<std::size_t>(k)];
    return true;
}

// Slots 9-11 given in another kind, replaced by the kind the code names.
void convert_internal(int a, int kind, int deg) {
    auto &at = t::Atom_Param_Table;
    float &p = at.value(a, Atom_Slot::Dm_In);
    float &q = at.value(a, Atom_Slot::TheIn);
    float &r = at.value(a, Atom_Slot::PhiIn);
    const std::string_view mode = deg >= 1 ? "D" : "";
    lkrn_vec3::Vec3 x{};
    switch (kind) {
    case -21:
        x = m3::get_cart_from_cylin_sp(p, q, r, mode);
        p = x[0];
        q = x[1];
        r = x[2];
        break;
    case -20:
        x = m3::get_cart_from_cylin_sp(p, q, r, mode);
        m3::get_spheric_coord_sp(x, p, q, r, mode);
        break;
    case -12:
        x = {p, q, r};
        m3::get_cylindr_coord_sp(x, p, q, r, mode);
        break;
    case -10:
        x = {p, q, r};
        m3::get_spheric_coord_sp(x, p, q, r, mode);
        break;
    case -2:
        x = m3::get_cart_from_spher_sp(p, q, r, mode);
        m3::get_cylindr_coord_sp(x, p, q, r, mode);
        break;
    case -1:
        x = m3::get_cart_from_spher_sp(p, q, r, mode);
        p = x[0];
        q = x[1];
        r = x[2];
        break;
    default:
        break;
    }
}

// Radians read, degrees kept: the angles of the orientation (head) and of
// the internal coordinates of the kind read.
void angles_to_degrees(int a, bool head, int kind) {
    auto &at = t::Atom_Param_Table;
    if (head)
        for (int s : {Atom_Slot::ThRGB, Atom_Slot::PhRGB, Atom_Slot::ChRGB})
            at.value(a, s) *= To_Degrees;
    if (labels::Frame_Point_Head(a))
        return;
    if (kind == -20 || kind == -10 || kind == 0 || kind == 3) {
        at.value(a, Atom_Slot::TheIn) *= To_Degrees;
        at.value(a, Atom_Slot::PhiIn) *= To_Degrees;
    } else if (kind == -12 || kind == -2 || kind == 2) {
        at.value(a, Atom_Slot::TheIn) *= To_Degrees;
    }
}

// A blank comment ends the atom's first record after its last number.
std::string comment_format(const char *fmt, const std::string &comment) {
    std::string f(fmt);
    if (comment.empty())
        if (const auto k = f.find(",2x,a"); k != std::string::npos)
            f.erase(k, 5);
    return f;
}

void add_comment(rt::OutList &o, const std::string &comment) {
    if (!comment.empty())
        o.add(comment);
}

struct Group {
    bool seen = false;
    int deg = 0, kind = 0;
    std::string letters, head;
};

// What the atom just read is, from its label, the group open in the phase and the two data
// lines after its atom line (its codeword line and the line after it).
Rigid_Kind classify(const std::string &label, const Group &group) {
    const Rigid_Kind by_label = labels::Rigid_Kind_Of_Label(label);
    if (by_label == Rigid_Kind::Ordinary)
        return by_label;
    const std::vector<std::string> next = peek_data_lines(2);
    const int numbers = next.size() == 2 ? leading_numbers(next[1]) : 0;
    if (by_label == Rigid_Kind::Head)
        return numbers >= 10 ? Rigid_Kind::Head : Rigid_Kind::Ordinary;
    if (group.seen)
        return group.letters == group_letters(label) ? Rigid_Kind::Member : Rigid_Kind::Ordinary;
    // Numbers after the codeword line: a member's lines with no group to belong to.
    return numbers > 0 ? Rigid_Kind::Member : Rigid_Kind::Ordinary;
}

bool read_atom(int j, int a, Group &group) {
    auto &at = t::Atom_Param_Table;
    t::N_t[ix(a)] = 0;
    std::string line;
    if (!Read_Data_Line(line, "64ffffffffi",
                        {t::Atom[ix(a)], t::Typ[ix(a)], at.value(a, Atom_Slot::X),
                         at.value(a, Atom_Slot::Y), at.value(a, Atom_Slot::Z),
                         at.value(a, Atom_Slot::Biso), at.value(a, Atom_Slot::Occ),
                         at.value(a, Atom_Slot::RGB_Option), at.value(a, Atom_Slot::ThRGB),
                         at.value(a, Atom_Slot::PhRGB), t::Spc[ix(a)]}))
        return false;
    t::Atom[ix(a)] = lkrn_text::trim(t::Atom[ix(a)]);
    t::Typ[ix(a)] = lkrn_text::trim(t::Typ[ix(a)]);
    Keep_Atom_Comment(a, line);
    const Rigid_Kind what = classify(t::Atom[ix(a)], group);
    t::Rigid_Role[ix(a)] = what == Rigid_Kind::Head     ? labels::Rigid_Role_Head
                           : what == Rigid_Kind::Member ? labels::Rigid_Role_Member
                                                        : labels::Rigid_Role_Ordinary;
    int &deg = t::DEG[ix(a)];
    int &kind = t::KIND[ix(a)];
    switch (what) {
    case Rigid_Kind::Ordinary:
        // An ordinary atom gives its thermal type in the P6 column.
        t::N_t[ix(a)] = static_cast<int>(std::lround(at.value(a, Atom_Slot::RGB_Option)));
        if (!read_codes(a, "ffffff", 1, 5) || !Read_Extra_Lines(a))
            return false;
        deg = kind = 0;
        break;
    case Rigid_Kind::Head: {
        if (!read_codes(a, "ffffffff", 1, 8))
            return false;
        std::array<float, 8> v{};
        deg = kind = 0;
        if (!Read_Data_Line(line, "ffffffffii", {std::span<float>(v), deg, kind}))
            return false;
        for (int k = 0; k < 8; ++k)
            at.value(a, Atom_Slot::Dm_In + k) = v[static_cast<std::size_t>(k)];
        if (!read_codes(a, "fffffff", 9, 7))
            return false;
        // The writer has no layout for another kind in degrees.
        const int fk = final_kind(kind);
        if (deg != 0 && (fk < 0 || fk > 3))
            return Atom_Failure(rt::write_fmt(
                "(a,a,a,i0,a,i0,a)",
                {" => Rigid-body group ", t::Atom[ix(a)], ": KIND = ", kind, " with DEG = ", deg,
                 " (allowed kinds 0 to 3, or -21, -20, -12, -10, -2, -1)"}));
        group = {true, deg, kind, group_letters(t::Atom[ix(a)]), t::Atom[ix(a)]};
        break;
    }
    case Rigid_Kind::Member: {
        if (!group.seen)
            return Atom_Failure(" => Rigid-body atom " + t::Atom[ix(a)] +
                                ": no group atom (label number 1) before it in the phase");
        deg = group.deg;
        kind = group.kind;
        if (!read_codes(a, "ffffffff", 1, 5))
            return false;
        std::array<float, 8> v{};
        if (!Read_Data_Line(line, "ffffffff", {std::span<float>(v)})) {
            // A free atom that carries the group's letters cannot be told from a member.
            auto &st = lkrn_string_utilities::FindFMT_State;
            lkrn_pcr_lines::Set_Pcr_Failure(" => Rigid-body atom " + t::Atom[ix(a)] +
                                                ": its label makes it a member of group " +
                                                group.head + ", but no internal coordinates follow",
                                            st.line_number);
            // The rule, between the message and the line pointer.
            auto &m = st.message_lines;
            m.lines[2] = m.lines[1];
            m.lines[1] = "    (a group's atoms carry its head's letters and a number other than 1;"
                         " a free atom needs other letters, or no number)";
            m.line_count = 3;
            return false;
        }
        // A line cut short would give the missing coordinates as zeros, and the body
        // another shape.
        if (const int found = leading_numbers(line); found < 3) {
            lkrn_pcr_lines::Set_Pcr_Failure(
                rt::write_fmt("(a,a,a,i0,a)",
                              {" => Rigid-body atom ", t::Atom[ix(a)],
                               ": its internal coordinates need three numbers, the line has ",
                               found, ""}),
                lkrn_string_utilities::FindFMT_State.line_number);
            return false;
        }
        for (int k = 0; k < 3; ++k)
            at.value(a, Atom_Slot::Dm_In + k) = v[static_cast<std::size_t>(k)];
        if (!read_codes(a, "fffffff", 9, 3))
            return false;
        break;
    }
    }
    Check_Atom_Line(a, t::Phase_Commands[ix(j)].Layer_Kind == 0, "coordidate");
    if (what == Rigid_Kind::Ordinary)
        return true;
    if (kind < 0 && !labels::Frame_Point_Head(a))
        convert_internal(a, kind, deg);
    if (deg < 0)
        angles_to_degrees(a, what == Rigid_Kind::Head, kind);
    return true;
}

} // namespace

bool Read_Rigid_Atoms(int j, int offset, int nat) {
    Group group;
    for (int i = 1; i <= nat; ++i)
        if (!read_atom(j, offset + i, group))
            return false;
    for (int i = 1; i <= nat; ++i) {
        const int a = offset + i;
        t::DEG[ix(a)] = std::abs(t::DEG[ix(a)]);
        t::KIND[ix(a)] = final_kind(t::KIND[ix(a)]);
        lkrn_results_state::Rigid_Angle_Flag[ix(a)] = t::DEG[ix(a)];
    }
    return true;
}

void Write_Rigid_Atoms(int unit, int j) {
    const auto &h = t::Phase_Header[ix(j)];
    const int offset = Atom_Offset(j);
    auto &at = t::Atom_Param_Table;
    lkrn_pcr_records::Write_Text(
        unit, "!Atom   Typ       x        y        z         B      Occ       P6     "
              "THETA     PHI  Spc");
    bool torsion = false;
    for (int i = 1; i <= h.Nat; ++i)
        torsion =
            torsion || std::lround(std::abs(at.value(offset + i, Atom_Slot::RGB_Option))) == 4;
    lkrn_pcr_records::Write_Text(
        unit, torsion ? "!     dist   Bond-ang  Torsion-ang  X0       Y0       Z0      "
                        "CHI    Connectiv DEG  KIND"
                      : "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      "
                        "CHI    P16:SAT   DEG  KIND");
    const auto f = Write_Factors(j);
    for (int i = 1; i <= h.Nat; ++i) {
        const int a = offset + i;
        const int deg = t::DEG[ix(a)];
        const int kind = t::KIND[ix(a)];
        const Rigid_Kind what = labels::Rigid_Kind_Of_Atom(a);
        std::array<float, 17> v{};
        for (int s = 1; s <= 16; ++s)
            v[static_cast<std::size_t>(s)] = at.value(a, s);
        for (int s = 1; s <= 5; ++s)
            v[static_cast<std::size_t>(s)] *= f[ix(s)];
        // A model the set-up never saw (the editor's) holds the angles as read.
        if (deg > 0 && t::Rigid_Angles_In_Radians) {
            if (what == Rigid_Kind::Head)
                for (int s : {Atom_Slot::ThRGB, Atom_Slot::PhRGB, Atom_Slot::ChRGB})
                    v[static_cast<std::size_t>(s)] *= To_Degrees;
            if (what != Rigid_Kind::Ordinary && !labels::Frame_Point_Head(a)) {
                if (kind == 0 || kind == 3) {
                    v[10] *= To_Degrees;
                    v[11] *= To_Degrees;
                } else if (kind == 2) {
                    v[10] *= To_Degrees;
                }
            }
        }
        const std::string comment(lkrn_text::trim(t::Atom_Comment[ix(a)]));
        const std::string label = lkrn_text::fit(t::Atom[ix(a)], 6);
        const std::string typ = lkrn_text::fit(t::Typ[ix(a)], 4);
        if (what == Rigid_Kind::Head) {
            const char *fmt = nullptr;
            if (deg <= 0)
                fmt = "(a,1x,a,2x,8f9.5,i3,2x,a/13x,8f9.2/4x,8f9.5,2i6/4x,7f9.2)";
            else if (kind == 1)
                fmt = "(a,1x,a,2x,6f9.5,2f9.3,i3,2x,a,/,13x,8f9.2,/,4x,6f9.5,2f9.3,2i6,/,4x,"
                      "7f9.2)";
            else if (kind == 2)
                fmt = "(a,1x,a,2x,6f9.5,2f9.3,i3,2x,a,/,13x,8f9.2,/,4x,f9.5,f9.3,4f9.5,2f9.3,"
                      "2i6,/,4x,7f9.2)";
            else if (kind == 0 || kind == 3)
                fmt = "(a,1x,a,2x,6f9.5,2f9.3,i3,2x,a,/,13x,8f9.2,/,4x,f9.5,2f9.3,3f9.5,2f9.3,"
                      "2i6,/,4x,7f9.2)";
            if (!fmt)
                continue;
            rt::OutList o{label, typ};
            for (int s = 1; s <= 8; ++s)
                o.add(v[static_cast<std::size_t>(s)]);
            o.add(t::Spc[ix(a)]);
            add_comment(o, comment);
            for (int s = 1; s <= 8; ++s)
                o.add(at.code(a, s));
            for (int s = 9; s <= 16; ++s)
                o.add(v[static_cast<std::size_t>(s)]);
            o.add(deg).add(kind);
            for (int s = 9; s <= 15; ++s)
                o.add(at.code(a, s));
            lkrn_pcr_records::Write_Record(unit, comment_format(fmt, comment), o);
        } else if (what == Rigid_Kind::Ordinary) {
            rt::OutList o{label, typ};
            for (int s = 1; s <= 5; ++s)
                o.add(v[static_cast<std::size_t>(s)]);
            o.add(t::N_t[ix(a)]).add(0).add(0).add(t::Spc[ix(a)]);
            add_comment(o, comment);
            for (int s = Atom_Slot::X; s <= Atom_Slot::Occ; ++s)
                o.add(at.code(a, s));
            lkrn_pcr_records::Write_Record(
                unit, comment_format("(a,1x,a,2x,5f9.5,20x,4i3,2x,a,/,13x,5f9.2)", comment), o);
            if (t::N_t[ix(a)] == 2) {
                rt::OutList b;
                for (int s = Atom_Slot::Beta11; s <= Atom_Slot::Beta23; ++s)
                    b.add(at.value(a, s));
                for (int s = Atom_Slot::Beta11; s <= Atom_Slot::Beta23; ++s)
                    b.add(at.code(a, s));
                lkrn_pcr_records::Write_Record(unit, "(4x,6f9.5,/,4x,6f9.2)", b);
            } else {
                Write_Form_Factor_Lines(unit, a);
            }
        } else {
            const char *fmt = nullptr;
            if (deg <= 0 || kind == 1)
                fmt = "(13x,5f9.2,/,4x,3f9.5,/,4x,3f9.2)";
            else if (kind == 2)
                fmt = "(13x,5f9.2,/,4x,f9.5,f9.3,f9.5,/,4x,3f9.2)";
            else if (kind == 0 || kind == 3)
                fmt = "(13x,5f9.2,/,4x,f9.5,2f9.3,/,4x,3f9.2)";
            if (!fmt)
                continue;
            rt::OutList o{label, typ};
            for (int s = 1; s <= 5; ++s)
                o.add(v[static_cast<std::size_t>(s)]);
            for (int s = 6; s <= 8; ++s)
                o.add(static_cast<int>(std::lround(v[static_cast<std::size_t>(s)])));
            o.add(t::Spc[ix(a)]);
            add_comment(o, comment);
            lkrn_pcr_records::Write_Record(unit, "(a,1x,a,2x,5f9.5,8x,3i4,7x,i3,2x,a)", o);
            rt::OutList c;
            for (int s = Atom_Slot::X; s <= Atom_Slot::Occ; ++s)
                c.add(at.code(a, s));
            for (int s = 9; s <= 11; ++s)
                c.add(v[static_cast<std::size_t>(s)]);
            for (int s = 9; s <= 11; ++s)
                c.add(at.code(a, s));
            lkrn_pcr_records::Write_Record(unit, fmt, c);
        }
    }
}

} // namespace lkrn_pcr_atoms
