/*
 * Writes the final reflection listing of one phase of an integrated-intensity pattern, together
 * with the optional profile, Fourier, flipping-ratio and large-residual files. Constructing a
 * Final_Listing opens the files and writes the headings whose columns the later records must
 * match. The caller then feeds reflections group by group: member() for those that share an
 * observation, then observation() for the one that carries it, which closes the group. Profile
 * rows are held in memory meanwhile, and finish() sorts and writes them, closes units and runs the
 * merging of equivalents.
 */
#include "engine/structure_factors/integrated_listings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/data_files/merge_equivalents.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/integrated_intensity_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/structure_factors/phase_r_factors.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_integrated_listings {

namespace {
namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace rt = lkrn_runtime;
namespace rg = lkrn_run_globals;
namespace fou = lkrn_integrated_fourier;
using lkrn_vec3::Vec3;

constexpr int Listing = 7;

void stop_on_open_error() {
    if (rg::Open_Error_Flag)
        lkrn_front_end::Stop_Warning(rg::Open_Error_Message, 1);
}

// Open_Run_Files reports failure through the run globals, so flag and message are reset first;
// otherwise an earlier failure would stop the run here.
void open_run_file(int nopf, int pattern, int phase) {
    rg::Open_Error_Flag = false;
    rg::Open_Error_Message.clear();
    lkrn_front_end::Open_Run_Files(nopf, pattern, phase);
    stop_on_open_error();
}

// The column pieces are joined without a separator, so each must carry its own leading blanks to
// stay above its numbers.
void heading(int unit, std::string_view title, std::initializer_list<std::string_view> columns) {
    rt::write_record(unit, title);
    std::string line;
    for (std::string_view c : columns)
        line += c;
    rt::write_record(unit, line);
}

// The labels stand 12 characters apart to match the 6F12.5 groups of the records; changing one
// spacing requires changing the other.
constexpr std::string_view Mhv_Columns =
    "    RMsFx       IMsFx       RMsFy       IMsFy       RMsFz       IMsFz";
constexpr std::string_view MiV_Columns =
    "         RMiVx       IMiVx       RMiVy       IMiVy       RMiVz       IMiVz";
constexpr std::string_view Flip_Columns_2 =
    "      Mag(A)      Mag(B)   Extinction(y)     Sinthet/lamb    q2=sin^2(alpha)";

// A per-reflection value that a data class may not have allocated.
float value_of(const lkrn_work_arrays::Work_Array<float> &a, std::size_t ri, std::size_t ps) {
    // The indices are zero-based. The extents are read only once the array is known to be
    // allocated, and an absent value prints as 0 so that the record keeps its columns.
    return a.allocated() && ri < a.extent(0) && ps < a.extent(1) ? a(ri, ps) : 0.0f;
}

// The last MaxREFLX rows of BK hold one magnetic value per reflection, and r counts from 1. With
// MaxPOINT 1000 and MaxREFLX 200, reflection 1 is at zero-based row 800 and reflection 200 at row
// 999.
float bk_store(int ipat, int r) {
    const auto &d = lkrn_run_dimensions::Run_Dimensions;
    return wa::Point_Arrays.BK(static_cast<std::size_t>(d.MaxPOINT - d.MaxREFLX + r - 1),
                               static_cast<std::size_t>(ipat - 1));
}

// The twelve magnetic parts of a line: Mhv, then the interaction vector.
void add_magnetic(rt::OutList &items, int ipat, int iph, const Listed_Reflection &x) {
    // Mhv is indexed component first and reflection second, the reverse of the other reflection
    // arrays used here.
    const auto &mhv = wa::Reflection_Arrays.Mhv;
    const auto ri = static_cast<std::size_t>(x.r - 1);
    for (std::size_t i = 0; i < 3; ++i) {
        // Zeros stand in for a missing vector, so twelve numbers are added in every case and the
        // text that follows in the record keeps its place.
        const std::complex<float> m =
            mhv.allocated() && ri < mhv.extent(1) ? mhv(i, ri) : std::complex<float>{};
        items.add(m.real()).add(m.imag());
    }
    const auto v = Mag_Interaction_Vector(ipat, iph, x.r, x.q);
    for (const auto &c : v)
        items.add(c.real()).add(c.imag());
}

} // namespace

// Returns the part of the magnetic vector perpendicular to q, M - (M.u)u, in the same axis
// components as Mhv. Cubic cell a = 4, q = (0,0,1), M = (1,0,2): u = (0,0,4), e = (0,0,0.25), ms =
// (0.25,0,0.5) and tsum = 2, so the z part cancels and (1,0,0) is returned.
std::array<std::complex<float>, 3> Mag_Interaction_Vector(int ipat, int iph, int r, const Vec3 &q) {
    (void)ipat;
    std::array<std::complex<float>, 3> out{};
    const auto &mhv = wa::Reflection_Arrays.Mhv;
    const auto ri = static_cast<std::size_t>(r - 1);
    // Without a stored vector the result is zero. An r of 0 also ends here, since r - 1 wraps to a
    // huge unsigned index.
    if (!mhv.allocated() || ri >= mhv.extent(1))
        return out;
    const auto &cell = t::Phase_Cell_Type(iph);
    // u: q scaled to unit length in the reciprocal metric (|q*| = 2 sin(theta)/lambda).
    double q2 = 0;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            q2 += static_cast<double>(q[i]) * cell.GR(i, j) * q[j];
    // A null q has no direction to project on. Written as a negation, the test also catches a NaN,
    // which would pass q2 <= 0.
    if (!(q2 > 0.0))
        return out;
    const float f = static_cast<float>(1.0 / std::sqrt(q2));
    const Vec3 u{f * q[0], f * q[1], f * q[2]};
    std::array<float, 3> e{}, a{cell.cell[0], cell.cell[1], cell.cell[2]};
    // The reciprocal metric turns u into components along the direct cell axes, the basis of ms,
    // so that the two can be subtracted below.
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            e[i] += cell.GR(i, j) * u[j];
    std::array<std::complex<float>, 3> ms{};
    std::complex<float> tsum{};
    for (std::size_t i = 0; i < 3; ++i) {
        // Division by the cell edge changes components along unit axis vectors into fractions of
        // the cell axes. The product with the reciprocal components u is then a plain sum, valid
        // for oblique cells too.
        ms[i] = mhv(i, ri) / a[i];
        tsum += u[i] * ms[i];
    }
    for (std::size_t i = 0; i < 3; ++i)
        out[i] = (ms[i] - e[i] * tsum) * a[i];
    return out;
}

// ipat and iph count from 1, while ps_ and ph_ are their zero-based array indices.
Final_Listing::Final_Listing(int ipat, int iph)
    : ipat_(ipat), iph_(iph), ps_(ipat - 1), ph_(iph - 1) {
    const auto ps = static_cast<std::size_t>(ps_);
    // ityp_ and ipow_ choose the record layout here and again in member() and observation(), so a
    // new case must be added in all three.
    ityp_ = t::Itypdata[ps][static_cast<std::size_t>(ph_)];
    ipow_ = lkrn_integrated_tables::int_file(ipat, iph).iPow;
    prf_ = t::Prf[ps];
    hkl_ = t::Hkl[ps];
    fou_ = t::Fou[ps];
    bad_list_ = t::Cry != 4;
    // Max_Dif_Sigma is read once, here, so it must be final before construction. A largest value
    // of 10 gives a threshold of about 6: a residual of -7.2 is listed, one of 5 is not.
    threshold_ = 0.60f * lkrn_phase_r_factors::Max_Dif_Sigma;
    // The profile file.
    if (prf_ != 0) {
        open_run_file(11, ipat, -iph);
        std::string_view title = lkrn_text::trim_right(t::Title);
        // A title line may still carry its COMM keyword, which is dropped: "COMM Sample" becomes "
        // Sample". Titles shorter than four characters pass unchanged.
        if (title.substr(0, 4) == "COMM")
            title.remove_prefix(4);
        rt::write_record(Profile_Unit, title);
        rt::write_record(Profile_Unit,
                         " Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l "
                         "  iv        Additional information            ");
        // A negative count would turn into an enormous unsigned size, hence the floor at 0.
        rows_.reserve(
            static_cast<std::size_t>(std::max(t::Nref_Int[ps][static_cast<std::size_t>(ph_)], 0)));
    }
    // The Fourier file's phase line.
    if (fou_ != 0)
        fou::Fourier_Phase_Line(ipat, iph);
    // The listing heading.
    if (ipow_ == 2 || ipow_ == -2) {
        heading(Listing,
                ipow_ == 2 ? " => Ical= scale*j*LP*Corr*F2  (C.W.)" : " => Ical=  j*F2  (T.O.F.)",
                {"   h   k   l ivk   Mult       Iobs         Ical       Ical(mag)",
                 ipow_ == 2 ? "      Dif/sig        F2cal(Nuc+Mag)        jLP     Sinthet/lamb"
                            : "      Dif/sig        F2cal(Nuc+Mag)        j      Sinthet/lamb",
                 Mhv_Columns, MiV_Columns});
    } else if (ityp_ == 2) {
        heading(Listing, " => Flipping Ratios (I+/I-):",
                {"   h   k   l ivk   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     "
                 "Nucl(B)",
                 Flip_Columns_2});
        if (hkl_ == 2) {
            open_run_file(8, ipat, 1);
            heading(Flipping_Unit, " => Flipping Ratios (I+/I-):",
                    {"   h   k   l   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     "
                     "Nucl(B)",
                     Flip_Columns_2});
        }
    } else {
        // These headings also serve iPow 1, where the observed value stands on a second record
        // below the reflection's own line.
        heading(Listing, " => F2cal= scale*Corr*F2",
                {"   h   k   l ivk   cod      F2obs         F2cal      F2cal(mag)",
                 "     Dif/sig   Extinction(y)      Sinthet/lamb  Lambda/2-Contr", Mhv_Columns,
                 MiV_Columns});
    }
    // The list of large residuals.
    if (bad_list_) {
        const std::string code(lkrn_text::trim(rg::Run_File_Names[0]));
        const std::string file = code + "_bad_refl.hkl";
        rt::Open_Options o;
        o.status = rt::Status::Unknown;
        o.action = rt::Action::Write;
        if (rt::open_unit(Bad_Reflections_Unit, file, o) != 0)
            lkrn_front_end::Stop_Warning(" => Error opening the file: " + file, 1);
        const int u = Bad_Reflections_Unit;
        rt::write_record(u, "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)");
        rt::write_record(u, "  ------------------------------------------------------------");
        rt::write_record(u, "  => PCR-file:" + code + ".pcr");
        rt::write_record(u, "  => F2cal= scale*Corr*F2");
        rt::write_record(u, "   h   k   l ivk   cod      F2obs         F2cal       Dif/sig   ");
    }
}

// Returns the reflection's additional text behind two blanks, or an empty string when there is
// none.
std::string Final_Listing::extra(int r) const {
    const auto &x = wa::Reflection_Arrays.extraSXinfo;
    std::string text = "  ";
    const auto ri = static_cast<std::size_t>(r - 1);
    if (x.allocated() && ri < x.extent(0) && static_cast<std::size_t>(ps_) < x.extent(1))
        text += x(ri, static_cast<std::size_t>(ps_));
    // trim_right comes after this step because null characters at the end would otherwise keep the
    // blanks before them from being trimmed.
    std::replace(text.begin(), text.end(), '\0', ' '); // a text never set
    return std::string(lkrn_text::trim_right(text));
}

// Lists a reflection that contributes to a group without carrying its observation, and remembers
// it with its scale for the Fourier entries. Must precede the observation() call that closes the
// group. The 13X in the formats leaves the observed column blank.
void Final_Listing::member(const Listed_Reflection &m) {
    group_.push_back({m.r, m.s});
    const auto ps = static_cast<std::size_t>(ps_);
    const auto ri = static_cast<std::size_t>(m.r - 1);
    const auto &ra = wa::Reflection_Arrays;
    // The magnetic part gets the same scale and correction as the line's calculated intensity, so
    // the two columns can be compared.
    const float mag = m.s * ra.CORR(ri, ps) * bk_store(ipat_, m.r);
    const std::string text = extra(m.r);
    rt::OutList items{m.hkl[0], m.hkl[1], m.hkl[2], m.ivk};
    if (std::abs(ipow_) == 2) {
        items.add(ra.MLT.allocated() ? ra.MLT(ri, ps) : 0)
            .add(m.F2cal)
            .add(mag)
            .add(ra.FF(ri, ps))
            .add(ra.CORR(ri, ps))
            .add(ra.REFS(ri, 3, ps));
        add_magnetic(items, ipat_, iph_, m);
        items.add(text);
        rt::write_unit(Listing,
                       "(4I4,I6,13X,F13.4,F14.4,20X,2F14.4,F14.5,2X,6F12.5,2X,6F12.5,2X,A)", items);
    } else {
        items.add(m.icod)
            .add(m.F2cal)
            .add(mag)
            .add(ra.CORR(ri, ps))
            .add(m.excluded ? " Excl" : "     ")
            .add(ra.REFS(ri, 3, ps))
            .add(m.L2);
        add_magnetic(items, ipat_, iph_, m);
        items.add(text);
        rt::write_unit(
            Listing, "(4I4,I6,13X,F13.4,F14.4,14X,F12.5,A,2F14.5,2X,6F12.5,2X,6F12.5,2X,A)", items);
    }
}

// Lists the reflection that carries the group's observed value and closes the group. fc_group is
// the calculated value of the group, while o.F2cal belongs to this reflection alone. With counted
// false the line is marked Excl and gets no profile row.
void Final_Listing::observation(const Listed_Reflection &o, float fc_group, float dsig,
                                bool counted) {
    const auto ps = static_cast<std::size_t>(ps_);
    const auto ri = static_cast<std::size_t>(o.r - 1);
    const auto &ra = wa::Reflection_Arrays;
    const float fobs = ra.FOBS(ri, ps), sigm = ra.SIGM(ri, ps), st = ra.REFS(ri, 3, ps);
    // Both marks are five characters wide, so the columns after them do not shift.
    const std::string_view mark = counted ? "     " : " Excl";
    // The profile row.
    if (prf_ != 0 && counted) {
        // For flipping ratios the calculated value is the ratio in FF, not the group's intensity.
        // The row waits in rows_ because the file is written in sorted order.
        Row row{st,
                fobs,
                ityp_ == 2 ? ra.FF(ri, ps) : fc_group,
                sigm,
                dsig,
                {o.hkl[0], o.hkl[1], o.hkl[2], o.ivk},
                extra(o.r).substr(0, 60)};
        rows_.push_back(std::move(row));
    }
    // The listing.
    const float mag = o.s * ra.CORR(ri, ps) * bk_store(ipat_, o.r);
    // Stays false for iPow 1 and +-2, so residuals of those classes never reach the large-residual
    // file.
    bool bad_class = false;
    float d = dsig;
    if (ipow_ == 1) {
        rt::OutList items{o.hkl[0], o.hkl[1],        o.hkl[2], o.ivk, o.icod, o.F2cal,
                          mag,      ra.CORR(ri, ps), mark,     st,    o.L2};
        add_magnetic(items, ipat_, iph_, o);
        rt::write_unit(Listing, "(4I4,I6,13X,F13.4,F14.4,14X,F12.5,A,2F14.5,2X,6F12.5,2X,6F12.5)",
                       items);
        // 22X skips the four I4 and the I6 of the record above, which puts fobs in the column left
        // blank there and fc_group under the reflection's own calculated value.
        rt::write_unit(Listing, "(22X,2F13.4,14X,F14.4)", {fobs, fc_group, dsig});
    } else if (std::abs(ipow_) == 2) {
        rt::OutList items{o.hkl[0],
                          o.hkl[1],
                          o.hkl[2],
                          o.ivk,
                          ra.MLT.allocated() ? ra.MLT(ri, ps) : 0,
                          o.F2cal,
                          mag,
                          ra.FF(ri, ps),
                          ra.CORR(ri, ps),
                          st};
        add_magnetic(items, ipat_, iph_, o);
        rt::write_unit(Listing, "(4I4,I6,13X,F13.4,F14.4,20X,2F14.4,F14.5,2X,6F12.5,2X,6F12.5)",
                       items);
        rt::write_unit(Listing, "(22X,2F13.4,14X,F14.4,A)", {fobs, fc_group, dsig, mark});
    } else if (ityp_ == 2) {
        bad_class = true;
        // The residual is formed from the ratio itself, not from dsig: 1.25 observed, 1.05
        // calculated and sigma 0.1 give 2. A zero sigma gives 0, which keeps the division finite
        // and the reflection off the list.
        d = sigm != 0.0f ? (fobs - ra.FF(ri, ps)) / sigm : 0.0f;
        // Both files print these values; only the leading indices differ, since the flipping-ratio
        // file leaves out ivk.
        const rt::OutList tail{fobs,
                               ra.FF(ri, ps),
                               d,
                               value_of(ra.GGI, ri, ps),
                               value_of(ra.CCI, ri, ps),
                               value_of(ra.ASFA, ri, ps),
                               value_of(ra.BSFA, ri, ps),
                               ra.CORR(ri, ps),
                               mark,
                               st,
                               value_of(ra.GAM, ri, ps)};
        rt::OutList items{o.hkl[0], o.hkl[1], o.hkl[2], o.ivk, o.icod};
        for (const auto &x : tail.items())
            items.add(x);
        rt::write_unit(Listing, "(4I4,I6,8F12.4,A,2F14.5)", items);
        if (hkl_ == 2) {
            rt::OutList f{o.hkl[0], o.hkl[1], o.hkl[2], o.icod};
            for (const auto &x : tail.items())
                f.add(x);
            rt::write_unit(Flipping_Unit, "(3I4,I6,8F12.4,A,2F14.5)", f);
        }
    } else {
        bad_class = true;
        rt::OutList items{o.hkl[0], o.hkl[1], o.hkl[2],        o.ivk, o.icod, fobs, o.F2cal,
                          mag,      dsig,     ra.CORR(ri, ps), mark,  st,     o.L2};
        add_magnetic(items, ipat_, iph_, o);
        rt::write_unit(Listing, "(4I4,I6,2F13.4,2F14.4,F12.5,A,2F14.5,2X,6F12.5,2X,6F12.5)", items);
    }
    // Large residuals.
    if (bad_class && bad_list_ && std::fabs(d) > threshold_)
        rt::write_unit(Bad_Reflections_Unit, "(4I4,I6,2F13.4,F14.4)",
                       {o.hkl[0], o.hkl[1], o.hkl[2], o.ivk, o.icod, fobs, o.F2cal, d});
    // The Fourier entries of the group.
    group_.push_back({o.r, o.s});
    if (fou_ != 0) {
        // The observation has just been added as the last entry, so group_ now holds the whole
        // group when fc_group is turned into Fourier entries.
        fou::Fourier_Group_Entries(ipat_, iph_, group_, fc_group, entries_);
        fou::Write_Fourier_Entries(fou_, entries_, mark);
    }
    // Cleared even without a Fourier file, because member() fills the group regardless and its
    // reflections would otherwise run into the next one.
    group_.clear();
}

// To be called once after the last observation: the profile rows are not written before this
// point, and the units are closed here.
void Final_Listing::finish() {
    // The profile rows in ascending sin(theta)/lambda.
    if (prf_ != 0 && !rows_.empty()) {
        std::vector<float> key(rows_.size());
        for (std::size_t i = 0; i < rows_.size(); ++i)
            key[i] = rows_[i].st;
        std::vector<int> idx(rows_.size());
        // Only the indices are sorted; they count from 1, hence the i - 1 when a row is fetched.
        lkrn_math_general::sort_r(key, static_cast<int>(rows_.size()), idx);
        // Ratios need the six decimals: 1.0532 would print as 1.05 in the two-decimal layout used
        // for intensities.
        const char *fmt = ityp_ == 2 ? "(F12.5,4F12.6,3I4,I5,A)" : "(F12.5,4F12.2,3I4,I5,A)";
        for (int i : idx) {
            const Row &w = rows_[static_cast<std::size_t>(i - 1)];
            rt::write_unit(Profile_Unit, fmt,
                           {w.st, w.gobs, w.gcal, w.sig, w.dsig, w.hkl[0], w.hkl[1], w.hkl[2],
                            w.hkl[3], w.text});
        }
    }
    // Closing and merging.
    if (fou_ == 5 && iph_ == t::Nph) {
        // The Fourier unit stays open across phases and is merged after the last one. Flushing
        // first puts buffered records into the file before Merge_Equivalents works on that unit.
        rt::flush_unit(fou::Fourier_Unit);
        lkrn_merge_equivalents::Merge_Equivalents(fou::Fourier_Unit, 1);
        rt::close_unit(fou::Fourier_Unit);
    }
    if (bad_list_)
        rt::close_unit(Bad_Reflections_Unit);
    if (prf_ != 0)
        rt::close_unit(Profile_Unit);
    // The sign of Jbt does not matter here: phases of type 1 or 5, either sign, are merged when
    // their Mag_Merge command is set.
    const int jbt = std::abs(t::Phase_Header[static_cast<std::size_t>(ph_)].Jbt);
    if ((jbt == 1 || jbt == 5) && t::Phase_Commands[static_cast<std::size_t>(ph_)].Mag_Merge) {
        // The call needs a place for this result, which is not used afterwards.
        float rf = 0;
        lkrn_merge_equivalents::Merge_Equivalents_Int(ipat_, iph_, rf);
    }
    rows_.clear();
}

} // namespace lkrn_integrated_listings
