// Magnetic symmetry of the scene, magnetic atoms with the Fourier components of their
// moments at every site, and the moment at a site and lattice translation.
#include "tools/ks_studio/studio_scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_studio_scene {

using lkrn_studio_draw::Draw;
namespace cs = lkrn_crystallographic_symmetry;

namespace {

constexpr float Two_Pi = 2.0f * std::numbers::pi_v<float>;

// Counted anew on each use, because vectors can be added or deleted after atoms have stored their
// numbers.
int nk_now() {
    return Studio.Magnetic.Magnetic_KVectors
               ? static_cast<int>(Studio.Magnetic.Magnetic_KVectors->size())
               : 0;
}

float dot(const Vec3 &a, const Vec3 &b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// exp(-2 pi i x)
std::complex<float> phase_factor(float x) {
    // x is in whole turns, not radians: x = 0.25 gives -i and x = 0.5 gives -1.
    return {std::cos(Two_Pi * x), -std::sin(Two_Pi * x)};
}

// The centring translations of the magnetic lattice; a letter the library does not know
// counts as a primitive lattice.
std::vector<Vec3> centring_translations() {
    // The zero translation is there from the start, so there is at least one entry even without a
    // lattice letter.
    std::vector<Vec3> out{Vec3{0, 0, 0}};
    if (!Studio.Magnetic.Magnetic_Lattice)
        return out;
    Space_Group_Type g;
    cs::Set_SpaceGroup(std::string(1, *Studio.Magnetic.Magnetic_Lattice), g);
    if (cs::ERR_Symm || g.Latt_trans.empty()) {
        // The fallback to a primitive lattice is not an error for the caller, so the library's
        // flag is cleared again.
        cs::init_err_symm();
        return out;
    }
    // Keeps the range within Latt_trans and takes at least its first entry, whatever count the
    // library reports.
    const int n = std::clamp(g.Num_Centring, 1, static_cast<int>(g.Latt_trans.size()));
    return {g.Latt_trans.begin(), g.Latt_trans.begin() + n};
}

} // namespace

// Splits a magnetic part such as "mx,-my,mz,1/4" into rotation and phase: the names become
// "u,-v,w", and the fourth field gives phase = 0.25, in turns. Without a fourth field the phase is
// 0.
void Read_Magnetic_Part(std::string_view text, cs::Rot3 &rot, float &phase) {
    std::string s = lkrn_string_utilities::l_case(lkrn_text::trim(text));
    for (const auto &[from, to] :
         {std::pair{"mx", "u"}, std::pair{"my", "v"}, std::pair{"mz", "w"}})
        for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from))
            s.replace(at, 2, to);
    // One empty field to begin with, so that back() is valid for the first character and an empty
    // text still gives a field.
    std::vector<std::string> fields{""};
    for (char c : s) {
        if (c == ',')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    phase = 0;
    if (fields.size() >= 4) {
        const std::string_view p = lkrn_text::trim(fields[3]);
        if (!p.empty())
            lkrn_string_utilities::read_fract(p, phase);
    }
    // Drops the phase field and fills missing components with empty texts, so the three indexes
    // below exist.
    fields.resize(3);
    int time_rev = 0;
    cs::read_msymm(fields[0] + "," + fields[1] + "," + fields[2] + ",1", rot, time_rev);
}

// Replaces the whole magnetic symmetry but leaves atoms already in the scene alone: their sites
// and coefficients keep the symmetry they were added under. Set the symmetry before adding atoms.
// Counts larger than the lists are cut down to them.
void Set_Magnetic_Symmetry(std::string_view lattice, const std::vector<Vec3> &kvectors,
                           const std::vector<std::string> &symm_texts,
                           const std::vector<std::vector<std::string>> &msym_texts, int nk,
                           int nsym, int nmsym) {
    nk = std::clamp(nk, 0, static_cast<int>(kvectors.size()));
    nsym = std::clamp(nsym, 0, static_cast<int>(symm_texts.size()));
    nmsym = std::max(nmsym, 0);
    Magnetic_Symmetry_Type &m = Studio.Magnetic;
    m.Magnetic_Lattice = lattice.empty() ? ' ' : lattice[0];
    m.Magnetic_KVectors = std::vector<Vec3>(kvectors.begin(), kvectors.begin() + nk);
    m.Magnetic_Symm_Texts = std::vector<std::string>(symm_texts.begin(), symm_texts.begin() + nsym);
    // Makes a full table of nsym rows by nmsym columns, with empty texts where none was given.
    // Add_Magnetic_Atom takes the column count from the first row and indexes every row with it,
    // so the rows must be equally long.
    std::vector<std::vector<std::string>> parts(static_cast<std::size_t>(nsym));
    for (int s = 0; s < nsym; ++s) {
        parts[static_cast<std::size_t>(s)].resize(static_cast<std::size_t>(nmsym));
        if (static_cast<std::size_t>(s) < msym_texts.size())
            for (int j = 0; j < nmsym && static_cast<std::size_t>(j) < msym_texts[s].size(); ++j)
                parts[static_cast<std::size_t>(s)][static_cast<std::size_t>(j)] = msym_texts[s][j];
    }
    m.Magnetic_Msym_Texts = std::move(parts);
}

// With the vectors gone, atoms still in the scene yield zero moments until vectors are set again.
void Clear_Magnetic_Symmetry() {
    Studio.Magnetic = Magnetic_Symmetry_Type{};
}

void Add_Kvector(const Vec3 &k) {
    if (!Studio.Magnetic.Magnetic_KVectors)
        Studio.Magnetic.Magnetic_KVectors.emplace();
    Studio.Magnetic.Magnetic_KVectors->push_back(k);
}

// n counts from 1, and a number outside the list is ignored. Vectors after n move down one place.
void Delete_Kvector(int n) {
    if (n < 1 || n > nk_now())
        return;
    auto &k = *Studio.Magnetic.Magnetic_KVectors;
    k.erase(k.begin() + (n - 1));
}

void Replace_Kvector(int n, const Vec3 &k) {
    if (n < 1 || n > nk_now())
        return;
    (*Studio.Magnetic.Magnetic_KVectors)[static_cast<std::size_t>(n - 1)] = k;
}

void Add_Magnetic_Atom(const std::string &label, const std::string &symbol,
                       const Vec3 &given_position, const std::vector<int> &ik,
                       const std::vector<int> &nsk, const std::vector<Complex3> &coefficients,
                       const std::vector<float> &phases, const std::vector<Colour> &colours,
                       float scale, bool nodisplay, bool sum_components, int nc,
                       const Magnetic_Envelope &env) {
    const Magnetic_Symmetry_Type &sym = Studio.Magnetic;
    // The arrow list is made once, for the first atom, and reused even after the atoms have been
    // cleared. Its name is stored before the hook fills it.
    if (Studio.Magnetic_Atoms.empty() && !Studio.Arrow_List) {
        Studio.Arrow_List = Draw().gen_lists(1);
        if (Studio.Hooks.build_arrow_list)
            Studio.Hooks.build_arrow_list();
    }
    Scene_Magnetic_Atom m;
    m.label = Fit_Text(label, 10);
    m.symbol = Fit_Text(symbol, 2);
    m.position = lkrn_math_general::modulo_lat(given_position);
    // Shift caused by bringing the position into the cell; it enters the phase below so that the
    // moment stays with the position that was given.
    const Vec3 d0{m.position[0] - given_position[0], m.position[1] - given_position[1],
                  m.position[2] - given_position[2]};
    m.scale = scale;
    m.nodisplay = nodisplay;
    m.sum_components = sum_components;

    const std::vector<Vec3> lattice = centring_translations();
    const std::vector<std::string> no_texts;
    const std::vector<std::string> &ops =
        sym.Magnetic_Symm_Texts ? *sym.Magnetic_Symm_Texts : no_texts;
    const std::size_t nsym = ops.size();
    const std::size_t nsite = lattice.size() * nsym;
    const int nk = nk_now();
    const int nmsym = sym.Magnetic_Msym_Texts && !sym.Magnetic_Msym_Texts->empty()
                          ? static_cast<int>(sym.Magnetic_Msym_Texts->front().size())
                          : 0;

    // A component that names no propagation vector or no magnetic-part set is dropped; the
    // atom keeps the others.
    nc = std::clamp(nc, 0,
                    static_cast<int>(std::min({ik.size(), nsk.size(), coefficients.size(),
                                               phases.size(), colours.size()})));
    for (int c = 0; c < nc; ++c) {
        if (ik[c] < 1 || ik[c] > nk || nsk[c] < 1 || nsk[c] > nmsym)
            continue;
        Skp_Entry e;
        e.ik = ik[c];
        e.nsk = nsk[c];
        e.coefficient = coefficients[c];
        const Vec3 &k = (*sym.Magnetic_KVectors)[static_cast<std::size_t>(e.ik - 1)];
        // Example: x = 1.25 is moved to 0.25, so d0 is -1 along x and k = (0.5, 0, 0) adds -0.5.
        // One cell further, at t = (1, 0, 0), k.t = 0.5 cancels it and the given moment appears at
        // the given place.
        e.phase = phases[c] + dot(k, d0);
        e.colour = colours[c];
        e.site_coefficients.resize(nsite);
        m.components.push_back(std::move(e));
    }

    // Without symmetry texts there are no sites, and Site_Moment then gives zero.
    m.sites.resize(nsite);
    for (std::size_t l = 0; l < lattice.size(); ++l)
        for (std::size_t s = 0; s < nsym; ++s) {
            // All operations for one centring translation come together: with 4 operations,
            // operation index 2 under translation index 1 is entry 6, which Site_Moment addresses
            // as site 7.
            const std::size_t j = l * nsym + s;
            cs::Rot3 R{};
            Vec3 tau{};
            cs::read_xsym(ops[s], 1, R, &tau);
            Vec3 p{};
            for (int r = 0; r < 3; ++r)
                p[r] = R(r, 0) * m.position[0] + R(r, 1) * m.position[1] + R(r, 2) * m.position[2] +
                       tau[r];
            const Vec3 q = lkrn_math_general::modulo_lat(
                Vec3{p[0] + lattice[l][0], p[1] + lattice[l][1], p[2] + lattice[l][2]});
            m.sites[j] = q;
            // Measured from the image before centring, so d holds the centring translation as well
            // as the shift back into the cell. With p = 0.75 and a centring of 0.5, q is 0.25 and
            // d is -0.5.
            const Vec3 d{q[0] - p[0], q[1] - p[1], q[2] - p[2]};
            for (Skp_Entry &e : m.components) {
                // These lookups rely on the filter above, which kept only components with valid ik
                // and nsk.
                const Vec3 &k = (*sym.Magnetic_KVectors)[static_cast<std::size_t>(e.ik - 1)];
                cs::Rot3 Rm{};
                float pm = 0;
                Read_Magnetic_Part(
                    (*sym.Magnetic_Msym_Texts)[s][static_cast<std::size_t>(e.nsk - 1)], Rm, pm);
                // Joins the phase of the shift with that of the magnetic part. The component's own
                // phase is left out here, since component_term applies it; adding it here too
                // would count it twice.
                const std::complex<float> f = phase_factor(dot(k, d) + pm);
                for (int r = 0; r < 3; ++r) {
                    std::complex<float> v = 0;
                    for (int c = 0; c < 3; ++c)
                        v += static_cast<float>(Rm(r, c)) * e.coefficient[c];
                    e.site_coefficients[j][r] = v * f;
                }
            }
        }

    if (env.envelope) {
        m.envelope = true;
        // A missing envelope colour is taken from the first component at half opacity, or from
        // black when all components were dropped.
        const Colour first = m.components.empty() ? Colour{0, 0, 0, 1} : m.components[0].colour;
        m.envelope_colour =
            env.envelope_colour.value_or(Colour{first[0], first[1], first[2], 0.5f});
        m.edge = env.edge.value_or(false);
        m.edge_colour = env.edge_colour.value_or(Colour{0, 0, 0, 1});
        m.edge_width = env.edge_width.value_or(2.0f);
    } else {
        m.envelope_colour = {0.4f, 0.4f, 0.0f, 0.5f};
        m.edge_colour = {0.0f, 0.4f, 0.0f, 1.0f};
        m.edge_width = 1.0f;
    }
    const int n_site = static_cast<int>(nsite);
    // One list without an envelope, otherwise one more than the sites, or than twice the sites
    // with edges: 8 sites give 1, 9 or 17. The hooks and Clear_Magnetic_Atoms depend on this block
    // size.
    m.list_count = !m.envelope ? 1 : m.edge ? 2 * n_site + 1 : n_site + 1;
    m.display_list = Draw().gen_lists(m.list_count);
    Studio.Magnetic_Atoms.push_back(std::move(m));
    // m has been moved from, so the hook gets the stored atom. The master list is compiled after
    // the atom's own lists.
    if (Studio.Hooks.compile_magnetic_atom)
        Studio.Hooks.compile_magnetic_atom(Studio.Magnetic_Atoms.back());
    if (Studio.Hooks.compile_moment_master_list)
        Studio.Hooks.compile_moment_master_list();
}

void Set_Moments_Nodisplay(bool flag) {
    if (Studio.Magnetic_Atoms.empty())
        return;
    for (Scene_Magnetic_Atom &m : Studio.Magnetic_Atoms)
        m.nodisplay = flag;
    // The flags take effect through the master list, which is why it is compiled again here.
    if (Studio.Hooks.compile_moment_master_list)
        Studio.Hooks.compile_moment_master_list();
}

void Clear_Magnetic_Atoms() {
    // Lists must be released before the clear, since the atoms hold their names and counts.
    for (const Scene_Magnetic_Atom &m : Studio.Magnetic_Atoms)
        Draw().delete_lists(m.display_list, m.list_count);
    Studio.Magnetic_Atoms.clear();
}

namespace {

// The real part of the component's coefficient at site i times exp(-2 pi i (k.t + phase)).
// After its vector is deleted a component contributes nothing.
Vec3 component_term(const Skp_Entry &e, int i, const std::array<int, 3> &t, int nk) {
    Vec3 term{0, 0, 0};
    // Sites count from 1. The vector number is checked against the present list, as it was valid
    // only when the atom was added.
    if (e.ik < 1 || e.ik > nk || i < 1 || i > static_cast<int>(e.site_coefficients.size()))
        return term;
    const Vec3 &k = (*Studio.Magnetic.Magnetic_KVectors)[static_cast<std::size_t>(e.ik - 1)];
    // t counts whole cells. With k = (0.5, 0, 0), no phase and a coefficient of (0, 0, 2), the
    // moment is (0, 0, 2) at t = 0 and (0, 0, -2) at t = (1, 0, 0).
    const float kt = k[0] * t[0] + k[1] * t[1] + k[2] * t[2];
    const std::complex<float> f = phase_factor(kt + e.phase);
    const Complex3 &C = e.site_coefficients[static_cast<std::size_t>(i - 1)];
    for (int r = 0; r < 3; ++r)
        term[r] = (C[r] * f).real();
    return term;
}

} // namespace

std::vector<Vec3> Site_Moment_Terms(const Scene_Magnetic_Atom &m, int i,
                                    const std::array<int, 3> &t) {
    std::vector<Vec3> terms;
    terms.reserve(m.components.size());
    const int nk = nk_now();
    // Components that contribute nothing still add a zero vector, so terms[n] matches
    // m.components[n] and its colour.
    for (const Skp_Entry &e : m.components)
        terms.push_back(component_term(e, i, t, nk));
    return terms;
}

// Sum of the vectors that Site_Moment_Terms lists one by one; zero for a site number out of range.
Vec3 Site_Moment(const Scene_Magnetic_Atom &m, int i, const std::array<int, 3> &t) {
    Vec3 sum{0, 0, 0};
    const int nk = nk_now();
    for (const Skp_Entry &e : m.components)
        sum += component_term(e, i, t, nk);
    return sum;
}

} // namespace lkrn_studio_scene
