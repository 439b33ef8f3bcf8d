// The viewer's save of the scene as a 3D-viewer file, and the listing of the moments.
#include "tools/ks_studio/viewer_file.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include "library/foundation/string_util.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tools/ks_studio/studio_scene.h"

namespace lkrn_viewer_file {

namespace ss = lkrn_studio_scene;
namespace rt = lkrn_runtime;
namespace cs = lkrn_crystallographic_symmetry;
using ss::Colour;
using ss::Studio;
using ss::Vec3;

namespace {

constexpr std::string_view Shown = "          ";
constexpr std::string_view Hidden = " NODISPLAY";

std::string_view hidden_text(bool nodisplay) {
    return nodisplay ? Hidden : Shown;
}

bool same_file(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty())
        return false;
    std::error_code ec1, ec2;
    const auto pa = std::filesystem::weakly_canonical(std::string(lkrn_text::trim(a)), ec1);
    const auto pb = std::filesystem::weakly_canonical(std::string(lkrn_text::trim(b)), ec2);
    return !ec1 && !ec2 && pa == pb;
}

void save_failed(std::string message) {
    Studio.Save_Error = true;
    Studio.Save_Message = message.substr(0, std::min<std::size_t>(message.size(), 80));
}

void write_cell(int unit) {
    if (!Studio.Scene_Cell)
        return;
    const ss::Scene_Cell_Type &c = *Studio.Scene_Cell;
    rt::write_unit(unit, "(a,6f10.4,a,4f7.3,a,a)",
                   {"CELL ", c.cell[0], c.cell[1], c.cell[2], c.angles[0], c.angles[1], c.angles[2],
                    " COLOR", c.colour[0], c.colour[1], c.colour[2], c.colour[3],
                    c.multiple ? " MULTIPLE" : "         ", hidden_text(c.nodisplay)});
}

void write_background(int unit) {
    const Colour &bkg = Studio.Background_Colour;
    rt::write_unit(unit, "(a,4f7.3)", {"BKG", bkg[0], bkg[1], bkg[2], bkg[3]});
}

void write_view(int unit, const std::array<float, 4> &view) {
    float angle = 0;
    Vec3 axis{};
    ss::Quaternion_To_Axis_Angle(view, angle, axis);
    rt::write_unit(unit, "(a,f9.3,3f9.5)", {"ROTAX ", angle, axis[0], axis[1], axis[2]});
}

void write_box(int unit) {
    if (!Studio.Scene_Box)
        return;
    const ss::Scene_Box_Type &b = *Studio.Scene_Box;
    rt::write_unit(unit, "(a,6f8.3)", {"BOX", b.xmin, b.xmax, b.ymin, b.ymax, b.zmin, b.zmax});
}

// The reader finds its keywords anywhere in a line, so a label or text of the atoms, bonds,
// magnetic block or polyhedra can hold one: such a line would set the group, cell or box
// again, or a GENR in it would take the place of the group's own generators (and the line
// be lost as an atom).
struct Body_Keywords {
    bool genr_first = false; // the first line: it would continue a run of GENR lines
    bool genr = false, group = false, cell = false, box = false;
    bool view = false, background = false;
};

// The records of a text unit's text.
std::vector<std::string> records(std::string_view text) {
    std::vector<std::string> out;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        out.emplace_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return out;
}

Body_Keywords body_keywords(const std::vector<std::string> &body) {
    Body_Keywords k;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const std::string key = lkrn_string_utilities::u_case(body[i]);
        const auto has = [&](std::string_view kw) { return key.find(kw) != std::string::npos; };
        k.genr_first = k.genr_first || (i == 0 && has("GENR"));
        k.genr = k.genr || has("GENR");
        k.group = k.group || has("SPACEG") || has("SPGR");
        k.cell = k.cell || has("CELL");
        k.box = k.box || has("BOX");
        k.view = k.view || has("VIEW") || has("ROTXYZ") || has("ROTAX") || has("SPHER");
        k.background = k.background || has("BKG");
    }
    return k;
}

std::vector<std::string> sorted_operators(const cs::Space_Group_Type &g) {
    std::vector<std::string> ops = g.SymopSymb;
    std::sort(ops.begin(), ops.end());
    return ops;
}

// Whether the texts, read as the reader reads a SPACEG line or a run of GENR lines, build the
// scene's operators again. The symmetry module's error state is the caller's and stays.
bool builds_scene_group(const std::vector<std::string> &texts, bool generators) {
    if (texts.empty())
        return false;
    const bool err = cs::ERR_Symm;
    const std::string mess = cs::ERR_Symm_Mess;
    cs::Space_Group_Type g;
    cs::init_err_symm();
    if (generators)
        cs::Set_SpaceGroup(" ", g, &texts, static_cast<int>(texts.size()), "GEN");
    else
        cs::Set_SpaceGroup(texts.front(), g);
    const bool same =
        !cs::ERR_Symm && sorted_operators(g) == sorted_operators(*Studio.Scene_Space_Group);
    cs::ERR_Symm = err;
    cs::ERR_Symm_Mess = mess;
    return same;
}

// The texts that give the group back: its symbol, or, for a group built from generators, those
// (whatever symbol the library found for them: the symbol could name another setting). When
// they build other operators (a symbol the library read from a text it does not name, a long
// generator cut to its field), all the operators go back as generators. Empty when nothing
// builds the group again.
struct Group_Texts {
    std::vector<std::string> texts;
    bool generators = false;
};

Group_Texts group_texts() {
    const cs::Space_Group_Type &g = *Studio.Scene_Space_Group;
    const auto generator_texts = [](const std::vector<std::string> &from) {
        std::vector<std::string> t;
        for (const std::string &gen : from)
            t.emplace_back(lkrn_text::trim(ss::Fit_Text(gen, 50)));
        return t;
    };
    const std::string_view symbol = lkrn_text::trim(g.HM_Symbol);
    Group_Texts out;
    if (symbol == "unknown" || !Studio.Scene_Generators.empty())
        out = {generator_texts(Studio.Scene_Generators), true};
    else
        out = {{std::string(lkrn_text::trim(ss::Fit_Text(symbol, 20)))}, false};
    if (!builds_scene_group(out.texts, out.generators)) {
        out = {generator_texts(g.SymopSymb), true};
        if (!builds_scene_group(out.texts, true))
            out.texts.clear();
    }
    return out;
}

// The group where the file puts it. Only the first run of GENR lines of a file builds a
// group: a body line holding GENR finds its run used, and a comment ends the run before it.
// A group set again by a body line is set once more at the end, which generators can be only
// when their run there is the file's first. False when no place holds the group.
bool write_space_group(int unit, const Group_Texts &g, const Body_Keywords &k, bool at_end) {
    if (!Studio.Scene_Space_Group)
        return true;
    if (g.texts.empty())
        return false;
    if (g.generators) {
        if (k.group && k.genr)
            return false;
        if (k.group == at_end) {
            for (const std::string &gen : g.texts)
                rt::write_record(unit, "GENR " + gen);
            if (k.genr_first)
                rt::write_record(unit, "!");
        }
        return true;
    }
    if (!at_end && k.genr)
        rt::write_record(unit, "GENR x,y,z");
    if (!at_end || k.group)
        rt::write_record(unit, "SPACEG " + ss::Fit_Text(g.texts.front(), 20));
    return true;
}

// A name of an atom, bond set, magnetic atom or polyhedron holding a keyword acts on its line
// as read back: it reads the keyword's numbers from the name on (the first place of the keyword
// in the line), sets a flag of the line or the file, or makes one more object.
enum class Named_Kind { Atom, Bond, Magnetic_Atom, Polyhedron };

struct Named_Line {
    Named_Kind kind = Named_Kind::Atom;
    std::size_t names_end = 0; // the line's columns up to the end of its names
    std::string names;         // upper case, with the column after them
    std::string words;         // the names as written, one blank between them
    bool hidden = false;
    bool colour_written = true; // the line gives the keyword COLOR its numbers
    bool conn = false;          // a CONN line among the bond sets
    bool group = false, envelope = false, edge = false; // of a magnetic atom
    std::optional<Colour> table_colour;                 // an atom's colour from the element table
};

// How such a line reads back as written.
enum class Name_Fix { Keep, Values_First, None };

Name_Fix name_fix(const Named_Line &n) {
    const auto has = [&](std::string_view kw) { return n.names.find(kw) != std::string::npos; };
    using K = Named_Kind;
    const bool block = !Studio.Magnetic_Atoms.empty() || Studio.Magnetic.Magnetic_Lattice ||
                       Studio.Magnetic.Magnetic_KVectors || Studio.Magnetic.Magnetic_Symm_Texts;
    // A magnetic atom's hidden flag, colour and radius reach only the atom it makes in a scene
    // without atoms.
    const bool atom_of_its_own = n.kind == K::Magnetic_Atom && Studio.Atoms.empty();
    bool none = (has("MOLECULE") && !Studio.Molecule_Mode) ||
                (has("ARROW_DISP") && Studio.Arrow_Offset != 0) ||
                (has("NODISPLAY") && !n.hidden && (n.kind != K::Magnetic_Atom || atom_of_its_own));
    // Objects of other lines.
    none = none || (has("ATOM") && n.kind != K::Atom && n.kind != K::Magnetic_Atom) ||
           (has("BOND") && !(n.kind == K::Bond && !n.conn)) ||
           (has("CONN") && !(n.kind == K::Bond && n.conn)) ||
           (has("POLY") && n.kind != K::Polyhedron) || has("MAG_STRUCTURE");
    // Flags that the magnetic block after the line takes up.
    if (n.kind != K::Polyhedron) {
        const bool first_group =
            !Studio.Magnetic_Atoms.empty() && Studio.Magnetic_Atoms.front().sum_components;
        none = none || (has("SPHERICAL") && !Studio.Magnetic_Atoms.empty()) ||
               (has("GROUP") &&
                (n.kind == K::Magnetic_Atom ? !n.group
                                            : !Studio.Magnetic_Atoms.empty() && !first_group)) ||
               ((has("U,V,W") || has("MX,MY,MZ") || has("SHUB")) &&
                (n.kind == K::Magnetic_Atom || block));
    }
    bool values = false;
    // A keyword whose numbers the line writes after the names: written before them instead.
    const auto value = [&](std::string_view kw, bool written, bool harmless) {
        if (!has(kw))
            return;
        if (written)
            values = true;
        else if (!harmless)
            none = true;
    };
    switch (n.kind) {
    case K::Atom:
        value("COLOR", true, false);
        value("RADIUS", true, false);
        break;
    case K::Bond:
        // Without a colour of its own a set takes its colours from its atoms.
        value("COLOR", n.colour_written, false);
        value("RADIUS", true, false);
        break;
    case K::Magnetic_Atom: {
        value("COLOR", false, !atom_of_its_own);
        value("RADIUS", n.edge, !atom_of_its_own);
        value("SCALE", true, false);
        none = none || (has("ENVELOP") && !n.envelope) || (has("EDGE") && !n.edge);
        value("ENVELOPCOL", n.envelope, false);
        value("EDGECOL", n.edge, false);
        none = none || has("LATTICE") || has("MAGCENT") || has("K ") || has("KVECT") ||
               has("SYMM") || has("MSYM") || has("SKP");
        break;
    }
    case K::Polyhedron:
        // The edge is not saved; its width comes from the last RADIUS either way.
        value("COLOR", true, false);
        none = none || has("EDGE");
        break;
    }
    return none ? Name_Fix::None : values ? Name_Fix::Values_First : Name_Fix::Keep;
}

// The keyword the line's own numbers start with, after the names.
std::size_t values_at(const std::string &line, const Named_Line &n) {
    const auto at = [&](std::string_view kw) { return line.find(kw, n.names_end); };
    switch (n.kind) {
    case Named_Kind::Atom:
        return std::min(at(" COLOR"), at(" RADIUS"));
    case Named_Kind::Bond:
        return at(" RADIUS");
    case Named_Kind::Magnetic_Atom:
        return at(" SCALE");
    case Named_Kind::Polyhedron:
        return at(" COLOR");
    }
    return std::string::npos;
}

// The names of the line from column `from`, when the line holds them there.
std::optional<Named_Line> named(const std::string &line, Named_Kind kind, std::size_t from,
                                const std::string &names) {
    if (line.compare(from, names.size(), names) != 0)
        return std::nullopt;
    Named_Line n;
    n.kind = kind;
    n.names_end = from + names.size();
    n.names = lkrn_string_utilities::u_case(line.substr(from, names.size() + 1));
    std::array<std::string, 10> words;
    int count = 0;
    lkrn_string_utilities::getword(names, words, count);
    lkrn_string_utilities::init_err_string();
    for (int w = 0; w < count; ++w)
        n.words += (w ? " " : "") + words[static_cast<std::size_t>(w)];
    return n;
}

// The body's lines that hold names, in the order the body is written: atoms, bond sets, the
// magnetic block's atoms, then the polyhedra after it.
std::vector<std::pair<std::size_t, Named_Line>> named_lines(const std::vector<std::string> &body) {
    std::vector<std::pair<std::size_t, Named_Line>> out;
    std::size_t i = 0;
    for (const ss::Scene_Atom &a : Studio.Atoms) {
        if (i < body.size())
            if (auto n = named(body[i], Named_Kind::Atom, 5, ss::Saved_Word(a.label) + a.symbol)) {
                n->hidden = a.nodisplay;
                if (a.colour_from_table)
                    n->table_colour = a.colour;
                out.emplace_back(i, *n);
            }
        ++i;
    }
    for (const ss::Scene_Bond_Set &b : Studio.Bond_Sets) {
        if (i < body.size())
            if (auto n = named(body[i], Named_Kind::Bond, 5,
                               ss::Saved_Word(b.name1) + ss::Saved_Word(b.name2))) {
                n->hidden = b.nodisplay;
                n->colour_written = b.own_colour;
                n->conn = b.is_conn;
                out.emplace_back(i, *n);
            }
        ++i;
    }
    std::size_t m = 0;
    for (; i < body.size() && body[i] != "}"; ++i)
        if (body[i].rfind("MATOM ", 0) == 0 && m < Studio.Magnetic_Atoms.size()) {
            const ss::Scene_Magnetic_Atom &a = Studio.Magnetic_Atoms[m++];
            if (auto n = named(body[i], Named_Kind::Magnetic_Atom, 6,
                               ss::Saved_Word(a.label) + a.symbol)) {
                n->hidden = a.nodisplay;
                n->group = a.sum_components;
                n->envelope = a.envelope;
                n->edge = a.envelope && a.edge;
                out.emplace_back(i, *n);
            }
        }
    for (; i < body.size(); ++i)
        if (body[i].rfind("POLY ", 0) == 0)
            if (auto n = named(body[i], Named_Kind::Polyhedron, 5, body[i].substr(5, 10))) {
                n->hidden = body[i].find(" NODISPLAY", n->names_end) != std::string::npos;
                out.emplace_back(i, *n);
            }
    return out;
}

// Lines whose names hold keywords rewritten so that they read back: the line's own numbers
// (and their keywords) first, where the reader finds them before the names. The names of a line
// that no layout holds, if any.
std::optional<std::string> hold_names(std::vector<std::string> &body) {
    for (const auto &[i, n] : named_lines(body)) {
        std::string &line = body[i];
        const Name_Fix fix = name_fix(n);
        if (fix == Name_Fix::None)
            return n.words;
        if (fix == Name_Fix::Keep)
            continue;
        const std::size_t at = values_at(line, n);
        if (at == std::string::npos)
            return n.words;
        std::string values = line.substr(at + 1);
        // A line holding COLOR gives the atom a colour of its own: the table's.
        if (n.table_colour && n.names.find("COLOR") != std::string::npos) {
            const Colour &c = *n.table_colour;
            values = rt::write_fmt("(a,4f6.3)", {"COLOR", c[0], c[1], c[2], c[3]}) + " " + values;
        }
        line = values + " " + line.substr(0, at);
    }
    return std::nullopt;
}

} // namespace

void Write_Scene_Atoms(int unit) {
    // A molecule's positions are not reduced into the cell: at 100, or -10, and beyond, F9.5
    // runs them into one another and the line reads back as no atom.
    const bool wide = Studio.Molecule_Mode;
    for (const ss::Scene_Atom &a : Studio.Atoms) {
        const Vec3 &x = a.position;
        if (a.colour_from_table) {
            rt::write_unit(unit, wide ? "(a,a,a,3f14.5,a,f6.3,a)" : "(a,a,a,3f9.5,a,f6.3,a)",
                           {"ATOM ", ss::Saved_Word(a.label), a.symbol, x[0], x[1], x[2], " RADIUS",
                            a.radius, hidden_text(a.nodisplay)});
        } else {
            const Colour &c = a.colour;
            rt::write_unit(
                unit, wide ? "(a,a,a,3f14.5,a,4f6.3,a,f6.3,a)" : "(a,a,a,3f9.5,a,4f6.3,a,f6.3,a)",
                {"ATOM ", ss::Saved_Word(a.label), a.symbol, x[0], x[1], x[2], " COLOR", c[0], c[1],
                 c[2], c[3], " RADIUS", a.radius, hidden_text(a.nodisplay)});
        }
    }
}

void Write_Studio_Magnetic(int unit) {
    const ss::Magnetic_Symmetry_Type &m = Studio.Magnetic;
    rt::write_record(unit, "{");
    if (m.Magnetic_Lattice)
        rt::write_record(unit, "LATTICE " + std::string(1, *m.Magnetic_Lattice));
    if (m.Magnetic_KVectors)
        for (const Vec3 &k : *m.Magnetic_KVectors)
            rt::write_unit(unit, "(a,3f8.4)", {"K ", k[0], k[1], k[2]});
    if (m.Magnetic_Symm_Texts && m.Magnetic_Msym_Texts)
        for (std::size_t s = 0; s < m.Magnetic_Symm_Texts->size(); ++s) {
            rt::write_record(unit, "SYMM " + ss::Fit_Text((*m.Magnetic_Symm_Texts)[s], 80));
            if (s < m.Magnetic_Msym_Texts->size())
                for (const std::string &part : (*m.Magnetic_Msym_Texts)[s])
                    rt::write_record(unit, "MSYM " + ss::Fit_Text(part, 80));
        }
    for (const ss::Scene_Magnetic_Atom &a : Studio.Magnetic_Atoms) {
        const Vec3 &x = a.position;
        const std::string_view group = a.sum_components ? " GROUP" : "      ";
        const Colour &e = a.envelope_colour;
        const Colour &g = a.edge_colour;
        if (!a.envelope)
            rt::write_unit(unit, "(a,a,a,3f9.5,a,f5.2,a,a)",
                           {"MATOM ", ss::Saved_Word(a.label), a.symbol, x[0], x[1], x[2],
                            " SCALE ", a.scale, group, hidden_text(a.nodisplay)});
        else if (!a.edge)
            rt::write_unit(unit, "(a,a,a,3f9.5,a,f5.2,a,a,4f5.2,a)",
                           {"MATOM ", ss::Saved_Word(a.label), a.symbol, x[0], x[1], x[2],
                            " SCALE ", a.scale, group, " ENVELOP ENVELOPCOL ", e[0], e[1], e[2],
                            e[3], hidden_text(a.nodisplay)});
        else
            rt::write_unit(unit, "(a,a,a,3f9.5,a,f5.2,a,a,4f5.2,a,4f5.2,a,f5.2,a)",
                           {"MATOM ",
                            ss::Saved_Word(a.label),
                            a.symbol,
                            x[0],
                            x[1],
                            x[2],
                            " SCALE ",
                            a.scale,
                            group,
                            " ENVELOP ENVELOPCOL ",
                            e[0],
                            e[1],
                            e[2],
                            e[3],
                            " EDGE EDGECOL ",
                            g[0],
                            g[1],
                            g[2],
                            g[3],
                            " RADIUS ",
                            a.edge_width,
                            hidden_text(a.nodisplay)});
        for (const ss::Skp_Entry &c : a.components) {
            const auto &k = c.coefficient;
            rt::write_unit(unit, "(a,2i3,7f9.3,a,4f6.3)",
                           {"SKP ", c.ik, c.nsk, k[0].real(), k[1].real(), k[2].real(), k[0].imag(),
                            k[1].imag(), k[2].imag(), c.phase, " COLOR ", c.colour[0], c.colour[1],
                            c.colour[2], c.colour[3]});
        }
    }
    rt::write_record(unit, "}");
}

void Save_Viewer_Scene(std::string_view file_name, const std::array<float, 4> &view) {
    if (same_file(file_name, Studio.Edited_File)) {
        save_failed(" The file is being edited! Please close the file before saving!");
        return;
    }
    const std::string error = " Error opening the file " + std::string(lkrn_text::trim(file_name));
    const int unit = rt::free_unit();
    // Written beside the file and put in its place at the close: a failed save keeps the
    // old file.
    if (unit < 0 || rt::open_unit_replacing(unit, file_name) != 0) {
        save_failed(error);
        return;
    }
    write_background(unit);
    // Settings the reader takes from a line of their own, before the atoms they change: a
    // molecule saved without its keyword read back as a crystal, its atoms moved into the cell.
    // Its box is fitted to the atoms at each read and is not written.
    if (Studio.Molecule_Mode)
        rt::write_record(unit, "MOLECULE");
    if (Studio.Arrow_Offset == 0)
        rt::write_record(unit, "ARROW_DISP");
    write_cell(unit);
    if (!Studio.Molecule_Mode)
        write_box(unit);
    write_view(unit, view);
    // The atoms, bonds, magnetic block and polyhedra are built before the group: what they
    // hold decides how the group, the cell and the box are written around them.
    const int b = rt::free_unit();
    if (b < 0 || rt::open_text_unit(b) != 0) {
        rt::close_unit(unit, false);
        save_failed(error);
        return;
    }
    Write_Scene_Atoms(b);
    ss::Write_Bond_Sets(b);
    Write_Studio_Magnetic(b);
    if (Studio.Hooks.write_scene_polyhedra)
        Studio.Hooks.write_scene_polyhedra(b);
    const std::string text = rt::unit_text(b).value_or("");
    rt::close_unit(b);
    std::vector<std::string> body = records(text);
    if (const std::optional<std::string> names = hold_names(body)) {
        rt::close_unit(unit, false);
        save_failed(" A name cannot be saved so that the scene reads back: " + *names);
        return;
    }
    const Body_Keywords keys = body_keywords(body);
    const Group_Texts group = Studio.Scene_Space_Group ? group_texts() : Group_Texts{};
    if (!write_space_group(unit, group, keys, false)) {
        rt::close_unit(unit, false);
        save_failed(" The space group of the scene cannot be saved so that it reads back");
        return;
    }
    for (const std::string &record : body)
        rt::write_record(unit, record);
    if (keys.background)
        write_background(unit);
    if (keys.cell)
        write_cell(unit);
    if (keys.box && !Studio.Molecule_Mode)
        write_box(unit);
    if (keys.view)
        write_view(unit, view);
    write_space_group(unit, group, keys, true);
    if (rt::close_unit(unit) != 0)
        save_failed(error);
}

void Show_Magnetic_Structure(int unit) {
    if (Studio.Magnetic_Atoms.empty()) {
        rt::write_record(unit, "No moments found");
        return;
    }
    const ss::Magnetic_Symmetry_Type &m = Studio.Magnetic;
    if (m.Magnetic_Lattice)
        rt::write_record(unit, " Magnetic lattice type : " + std::string(1, *m.Magnetic_Lattice));
    rt::write_record(unit, " ");
    if (m.Magnetic_KVectors) {
        rt::write_record(unit, " Magnetic k-vectors :");
        for (const Vec3 &k : *m.Magnetic_KVectors)
            rt::write_unit(unit, "(3f8.3)", {k[0], k[1], k[2]});
    }
    rt::write_record(unit, " ");
    if (m.Magnetic_Symm_Texts && m.Magnetic_Msym_Texts) {
        rt::write_record(unit, " Symmetry operations :");
        for (std::size_t s = 0; s < m.Magnetic_Symm_Texts->size(); ++s) {
            rt::write_record(unit, "SYMM " + ss::Fit_Text((*m.Magnetic_Symm_Texts)[s], 80));
            if (s < m.Magnetic_Msym_Texts->size())
                for (const std::string &part : (*m.Magnetic_Msym_Texts)[s])
                    rt::write_record(unit, ss::Fit_Text(part, 80));
        }
    }
    rt::write_record(unit, " ");
    if (!Studio.Scene_Box)
        ss::Reset_Scene_Box();
    const ss::Scene_Box_Type &b = *Studio.Scene_Box;
    auto lo = [](float v) { return static_cast<int>(v) - 1; };
    auto hi = [](float v) { return static_cast<int>(v) + 1; };
    const std::string blanks30(30, ' '), blanks46(46, ' '), blanks56(56, ' ');
    for (const ss::Scene_Magnetic_Atom &a : Studio.Magnetic_Atoms) {
        rt::write_record(unit, "Atom : " + a.label + a.symbol);
        rt::write_record(unit, std::string(84, '-'));
        rt::write_record(unit, "        x        y        z        Translation    k MSYM     "
                               "m(a)     m(b)     m(c)     Mtot");
        for (std::size_t i = 0; i < a.sites.size(); ++i) {
            const Vec3 &site = a.sites[i];
            rt::write_unit(unit, "(3f9.3)", {site[0], site[1], site[2]});
            for (int tx = lo(b.xmin); tx <= hi(b.xmax); ++tx)
                for (int ty = lo(b.ymin); ty <= hi(b.ymax); ++ty)
                    for (int tz = lo(b.zmin); tz <= hi(b.zmax); ++tz) {
                        if (!ss::Inside_Box({site[0] + tx, site[1] + ty, site[2] + tz}))
                            continue;
                        const std::string t =
                            rt::write_fmt("(a,i4,a,i4,a,i4,a)", {"(", tx, ",", ty, ",", tz, ")"});
                        rt::write_record(unit, blanks30 + ss::Fit_Text(t, 80));
                        const std::vector<Vec3> terms =
                            ss::Site_Moment_Terms(a, static_cast<int>(i) + 1, {tx, ty, tz});
                        Vec3 total{0, 0, 0};
                        for (std::size_t c = 0; c < terms.size(); ++c) {
                            const Vec3 &v = terms[c];
                            total += v;
                            rt::write_unit(unit, "(a,2i5,3f9.3)",
                                           {blanks46, a.components[c].ik, a.components[c].nsk, v[0],
                                            v[1], v[2]});
                        }
                        rt::write_record(unit, blanks56 + std::string(36, '-'));
                        Vec3 cart = total;
                        if (Studio.Scene_Cell) {
                            const auto &N = Studio.Scene_Cell->N;
                            for (int r = 0; r < 3; ++r)
                                cart[r] =
                                    N(r, 0) * total[0] + N(r, 1) * total[1] + N(r, 2) * total[2];
                        }
                        rt::write_unit(
                            unit, "(a,4f9.3)",
                            {blanks56, total[0], total[1], total[2], ss::Vector_Length(cart)});
                    }
        }
    }
}

} // namespace lkrn_viewer_file
