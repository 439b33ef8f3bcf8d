// The engine's parameter tables that the control file fills: the three slot
// tables (per pattern, per phase and pattern, per atom), each slot a value and
// a refinement codeword, the per-atom arrays beside the atom table, and the
// run-level items the driver reads. Numbers users see (pattern, phase, atom,
// slot) are 1-based; the index helpers convert them in one place.
// Written by control_file/ (read), codes/ and setup/ (set-up), results/ (cycle:
// the shifts).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/model/numbered.h"
#include "library/foundation/vec3.h"

namespace lkrn_engine_tables {

using lkrn_numbered::Numbered;

namespace detail {
// Zero-filled storage of a table. Not constexpr on purpose: a constant size would
// make the compiler try to build the whole table at compile time in every unit that
// includes the header, seconds a unit, before giving up.
template <class T> std::vector<T> zeroed(std::size_t n) {
    return std::vector<T>(n);
}
} // namespace detail

inline constexpr int Max_Patterns = 80;
inline constexpr int Max_Phases = 16;
inline constexpr int Max_Atoms = 830;
inline constexpr int Pattern_Slots = 300;
inline constexpr int Phase_Slots = 1800;
inline constexpr int Atom_Slots = 64;
// Slots of the fixed phase parameters; the further ones start behind them.
inline constexpr int Fixed_Phase_Slots = 97;
// The patterns a control file may hold in this program: Max_Patterns for the
// refinement; the editor sets its own, smaller limit at its start.
inline int Pattern_Limit = Max_Patterns;

// Per pattern p (1..80) and slot s (1..300).
struct Pattern_Globals_Type {
    std::vector<float> values = detail::zeroed<float>(Pattern_Slots * Max_Patterns);
    std::vector<float> codes = detail::zeroed<float>(Pattern_Slots * Max_Patterns);
    // The first entry of pattern p's slots.
    static std::size_t block(int p) { return Pattern_Slots * static_cast<std::size_t>(p - 1); }
    static std::size_t index(int p, int s) { return static_cast<std::size_t>(s - 1) + block(p); }
    float &value(int p, int s) { return values[index(p, s)]; }
    float &code(int p, int s) { return codes[index(p, s)]; }
    float value(int p, int s) const { return values[index(p, s)]; }
    // After the codewords are decoded the codes hold the multipliers.
    float multiplier(int p, int s) const { return codes[index(p, s)]; }
    int number(int p, int s) const; // Pattern_Param_Numbers
};

// Per phase ph (1..16), slot s (1..1800) and pattern p (1..80); the third table
// has the same shape. The slots of one (phase, pattern) are one contiguous run,
// so that the profile and structure-factor loops walk them in order; the
// pattern is the slowest index, so one pattern's entries are one block. Entries
// of patterns above a run's NPATT are never written: the reset holds and clears
// the blocks of the run's patterns only.
// The tables hold the patterns of the run (Hold_Phase_Patterns, grown by an edit
// that adds a pattern), not the declared capacity of Entries: a process that
// reads one pattern holds one block.
struct Phase_Param_Table_Type {
    static constexpr std::size_t Entries =
        static_cast<std::size_t>(Max_Phases) * Phase_Slots * Max_Patterns;
    static constexpr std::size_t Entries_Per_Pattern =
        static_cast<std::size_t>(Max_Phases) * Phase_Slots;
    std::vector<float> values = detail::zeroed<float>(Entries_Per_Pattern);
    std::vector<float> codes = detail::zeroed<float>(Entries_Per_Pattern);
    std::vector<float> third = detail::zeroed<float>(Entries_Per_Pattern);
    // The first entry of the slots of phase ph in pattern p.
    static std::size_t block(int ph, int p) {
        return Phase_Slots *
               (static_cast<std::size_t>(ph - 1) + Max_Phases * static_cast<std::size_t>(p - 1));
    }
    static std::size_t index(int ph, int s, int p) {
        return static_cast<std::size_t>(s - 1) + block(ph, p);
    }
    // A write to a pattern beyond those held grows the tables first.
    float &value(int ph, int s, int p) {
        hold(p);
        return values[index(ph, s, p)];
    }
    float &code(int ph, int s, int p) {
        hold(p);
        return codes[index(ph, s, p)];
    }
    void hold(int p); // Hold_Phase_Patterns(p) when p is beyond those held
    float value(int ph, int s, int p) const { return values[index(ph, s, p)]; }
    float multiplier(int ph, int s, int p) const { return codes[index(ph, s, p)]; }
    int number(int ph, int s, int p) const; // Phase_Param_Numbers
    int patterns_used = 0;                  // the patterns of the run, as the reset holds them
    int patterns_held() const { return static_cast<int>(values.size() / Entries_Per_Pattern); }
};

// Per atom a (1..830, all phases in one sequence) and slot s (1..64).
struct Atom_Param_Table_Type {
    std::vector<float> values = detail::zeroed<float>(Max_Atoms * Atom_Slots);
    std::vector<float> codes = detail::zeroed<float>(Max_Atoms * Atom_Slots);
    std::vector<int> param_numbers = detail::zeroed<int>(Max_Atoms * Atom_Slots);
    static std::size_t index(int a, int s) {
        return static_cast<std::size_t>(a - 1) + Max_Atoms * static_cast<std::size_t>(s - 1);
    }
    float &value(int a, int s) { return values[index(a, s)]; }
    float &code(int a, int s) { return codes[index(a, s)]; }
    int &param_number(int a, int s) { return param_numbers[index(a, s)]; }
    float value(int a, int s) const { return values[index(a, s)]; }
    float multiplier(int a, int s) const { return codes[index(a, s)]; }
    int number(int a, int s) const { return param_numbers[index(a, s)]; }
    // The structure factors' copy of the multipliers (Atom_Param_Multipliers),
    // which the symmetry modes change for the slots they drive.
    float &sf_multiplier(int a, int s);
    float sf_multiplier(int a, int s) const;
};

inline Pattern_Globals_Type Pattern_Globals;
inline Phase_Param_Table_Type Phase_Param_Table;
inline Atom_Param_Table_Type Atom_Param_Table;

// Per-atom arrays beside the atom table, index a - 1.
inline Numbered<std::string, Max_Atoms> Atom{};         // label, 6 characters
inline Numbered<std::string, Max_Atoms> Typ{};          // scattering symbol, 4
inline Numbered<std::string, Max_Atoms> Atom_Comment{}; // from its "#", 80
inline Numbered<int, Max_Atoms> N_t{}, Spc{}, In{}, Fin{}, DEG{}, KIND{};
// What the control-file reader found an atom of a rigid-body phase to be, from its label and
// its lines (lkrn_pcr_labels::Rigid_Role_*); 0 where no reader decided.
inline Numbered<int, Max_Atoms> Rigid_Role{};

// Per phase, index ph - 1: slots in use before the special reflections.
inline Numbered<int, Max_Phases> Phase_Slot_Count{};

// ---- Phases, atoms and species as the structure factors read them ----------
// Filled by the phase reader and the run set-up; the structure-factor routines
// read them (and write back only where their description says so). Phase,
// pattern, species and atom numbers are 1-based; arrays are indexed number - 1.

inline constexpr int Max_Species = 16;
inline constexpr int Max_Form_Points = 60;
inline constexpr int Max_Magnetic_Sets = 8;
inline constexpr int Max_Phase_Operators = 384;
inline constexpr int Max_Domains = 24;

using Phase_Ints = Numbered<int, Max_Phases>;
using Phase_Flags = Numbered<bool, Max_Phases>;
// Per phase (the counts, type and symmetry are Phase_Header and Phase_Symmetry
// of phase_tables.h): the intensity and amplitude factors of the centring and
// the inversion partners.
inline Phase_Ints Nfact{};
inline Numbered<float, Max_Phases> Afact{};
// The phase has no refined atom parameter: its derivatives are skipped. Set
// by the codes' Mark_Phases_Without_Codes, cleared with the run's model.
inline Phase_Flags No_Refined_Atom_Params{};

// Propagation vectors of a phase: Nvk counts both halves when the list was
// given negative (Mark 'Y'); Integral marks the vectors named by magnetic atoms.
struct Propagation_Vectors_Type {
    int Nvk = 0;
    char Mark = 'N';
    std::vector<lkrn_vec3::Vec3> k;
    std::vector<int> Integral;
};
inline Numbered<Propagation_Vectors_Type, Max_Phases> Propagation_Vectors{};
// Per phase and vector v (index v - 1): 1 when -k_v is equivalent to k_v.
inline Numbered<std::vector<int>, Max_Phases> Minus_K_Equivalent{};

// Magnetic matrices per phase, set s (1..8) and operator o (1..384): a signed
// code into Rot_Table and a phase in cycles; time reversal per operator.
struct Magnetic_Matrices_Type {
    std::array<std::array<int, Max_Phase_Operators>, Max_Magnetic_Sets> code{};
    std::array<std::array<float, Max_Phase_Operators>, Max_Magnetic_Sets> phase{};
};
inline Numbered<Magnetic_Matrices_Type, Max_Phases> Magnetic_Matrices{};
inline Numbered<std::array<int, Max_Phase_Operators>, Max_Phases> Time_Reversal_Symbols{};

// Prepared-data marks per phase, one row per store: 0 stale, 1 current. The
// cycle loop and the annealing cost function clear every row.
inline constexpr int Mark_Mode_Caches = 0;           // symmetry modes, annealing tables
inline constexpr int Mark_Magnetic_Moments = 1;      // moment components, full form
inline constexpr int Mark_Magnetic_Moments_Fast = 2; // moment components, fast form
inline constexpr int Mark_Modulated = 3;             // modulated and conical phases
inline std::array<Phase_Ints, 4> Phase_Preparation_Marks{};

// Per phase and pattern, [p - 1][ph - 1] (Irf and Jtyp are in Phase_Pattern,
// the cell of each pattern in Phase_Cell of phase_tables.h).
template <class T> using Phase_Pattern_Values = Numbered<Numbered<T, Max_Phases>, Max_Patterns>;
inline Phase_Pattern_Values<int> Int_Data_Type{};

// Per atom (index a - 1): magnetic-matrix set or representation, propagation-
// vector selector; per pattern and atom the chemical and magnetic species.
inline Numbered<int, Max_Atoms> Mag{}, Vek{};
inline Numbered<Numbered<std::array<int, 2>, Max_Atoms>, Max_Patterns> Species_Index{};
// Multipliers of the atom slots, same shape and index as Atom_Param_Table.
inline std::vector<float> Atom_Param_Multipliers = detail::zeroed<float>(Max_Atoms * Atom_Slots);
inline float &Atom_Param_Table_Type::sf_multiplier(int a, int s) {
    return Atom_Param_Multipliers[index(a, s)];
}
inline float Atom_Param_Table_Type::sf_multiplier(int a, int s) const {
    return Atom_Param_Multipliers[index(a, s)];
}
// f' (or the neutron scattering length) and f'' per pattern and species,
// [p - 1][s - 1], beside the species records of Form_Factor_Tables.
inline Numbered<Numbered<float, Max_Species>, Max_Patterns> Dfp{}, Dfpp{};

// Per phase: the chiral-fraction switch, the time-reversal description, and
// per propagation-vector index (0 the average structure) the structural and
// magnetic modulation-wave flags. Per domain set (Magnetic_Domain_Set of
// phase_tables.h) and domain: the refined-parameter numbers of the two
// populations, held as reals.
inline Phase_Flags Chiral_Fraction_Switch{}, Time_Reversal_Flag{};
inline Numbered<std::vector<int>, Max_Phases> Structural_Wave_Flag{}, Magnetic_Wave_Flag{};
inline std::array<std::array<std::array<float, 2>, Max_Domains>, 3> Magnetic_Domain_Par{};

// Integrated-intensity data per phase and pattern, [p - 1][ph - 1].
inline Phase_Pattern_Values<int> Nref_Int{}, Itypdata{};
inline Phase_Pattern_Values<float> Lambda_Int{}, N_Sigma{}, Sigma_Scaling{}, Weight_Factor{},
    Mean_Variance{}, Chi2_Intens{};

// Run-level items of the control file that the driver reads.
inline int Cry = 0; // |Cry|: 3 annealing, 2 Monte Carlo, else least squares
inline int Nre = 0; // handed to the annealing run

// The other run-level fields of the job lines; the pattern count is
// lkrn_run_dimensions::Run_Dimensions.NPATT.
inline int Nph = 0, Dum = 0, Ias = 0;
inline bool Opt = false, Aut = false;

// Per-pattern fields of the job lines, index p - 1. The integrated-intensity
// flag of a pattern is lkrn_run_globals::Integrated_Intensity_Pattern.
using Pattern_Ints = Numbered<int, Max_Patterns>;
inline Pattern_Ints Job{}, Npr{}, Nba{}, Nex{}, Nsc{}, Nor{}, Iwg{}, Ilo{}, Res{}, Ste{}, Uni{},
    Cor{}, Anm{};
inline Numbered<bool, Max_Patterns> Job_Ilo_Flag{};
// 1: the pattern is refined, 0: excluded; weights normalised on reading.
inline Pattern_Ints Pattern_Flag{};
inline Numbered<float, Max_Patterns> W_PAT{};
// Per-pattern arrays of the annealing and run set-up, cleared by the reader.
inline Numbered<float, Max_Patterns> Anneal_Pattern_Factor{};
inline Pattern_Ints Setup_Pattern_Marker{};
// The cycle loop's run flag.
inline int Cycle_Run_Flag = 0;

// Output flags of the file-name section: per pattern (index p - 1) and per run.
inline Pattern_Ints Ipr{}, Ppl{}, Ioc{}, Ls1{}, Ls2{}, Ls3{}, Prf{}, Ins{}, Hkl{}, Fou{}, Ana{};
// Ls2 as the file gave it and as the reader left it (a 0 of the plotted pattern becomes 4):
// the writer gives the file its own value back while the run's value is the one read.
inline Pattern_Ints Ls2_As_Read{}, Ls2_After_Read{};
inline int Mat = 0, Pcr = 0, NLI = 0, Rpa = 0, Sym = 0, Sho = 0;
// The profile-point (.spr) file of a pattern with Ipr -2 or -1, index p - 1.
inline Numbered<std::string, Max_Patterns> Spr_File_Name{};

// Wavelength-line fields per pattern, index p - 1. Pairs: Lambda1 and Lambda2;
// the weights of Lambda1 (1.0) and Lambda2 (Ratio); muR and 2nd-muR.
using Pattern_Reals = Numbered<float, Max_Patterns>;
using Pattern_Pairs = Numbered<std::array<float, 2>, Max_Patterns>;
inline Pattern_Pairs Lambda{}, Lambda_Weight{}, MuR{};
inline Pattern_Reals Bkpos{}, Wdt{}, Cthm{}, AsyLim{}, Rpolarz{};
inline Pattern_Ints Iabscor{}, Second_Wavelength_Flag{};
// Lambda2 over Lambda1 as read for a pattern with two wavelengths (1 for one), set up
// with the pattern: a refined wavelength moves both lines by it.
inline Pattern_Reals Lambda_Doublet_Ratio{};

// Cycle line (run level) and data range per pattern (index p - 1); for time of
// flight and energy-dispersive data the range fields hold TOF or energy.
inline int NCY = 0;
inline float Eps = 0, R_at = 0, R_an = 0, R_pr = 0, R_gl = 0;
inline Pattern_Reals Thmin{}, Step{}, Thmax{}, PSD{}, Sent0{};

// Background points: the sign Nba was given with (Nba holds its absolute value),
// the positions; intensities and codewords are Pattern_Globals slots 13 + j.
inline constexpr int Max_Background_Points = 277;
inline constexpr int Max_Excluded_Regions = 30;
inline Pattern_Ints Background_Sign{};
inline Numbered<std::array<float, Max_Background_Points + 1>, Max_Patterns> Background_Position{};
inline Numbered<bool, Max_Patterns> Background_Refined{};
inline Numbered<std::array<float, Max_Excluded_Regions>, Max_Patterns> Excluded_Low{},
    Excluded_High{};

// Background switch of a pattern, index p - 1, that the profile routines read:
// with Nba 1 the value 1 selects the transformed tabulated background, -1 the
// Debye-like terms.
inline Pattern_Ints BKG_MODE{};
// ---- Constant-wavelength profiles ----
// Per pattern, index p - 1: the displacement term uses cos 2theta; component 2
// takes the Lambda2 widths (slots 43 to 45); background points are refined by
// interpolation; the tabulated background is transformed.
inline Numbered<bool, Max_Patterns> COS2T_SHIFT{}, Lambda2_Widths{}, BKG_POINTS{},
    BKG_FILE_TRANSFORM{};
inline Pattern_Reals VAR_FACTOR{};
// Per phase, index ph - 1: layer axis (1 a, 2 b, 3 c, 0 none) and the reciprocal
// cell lengths a*, b*, c* that weigh the layer broadening.
inline Numbered<int, Max_Phases> Layer_Axis{};
inline Numbered<std::array<float, 3>, Max_Phases> Layer_Reciprocal{};
// Per phase and pattern, [ph - 1][p - 1]: the phase has its own zero and
// displacement parameters (slots 95 to 97).
inline Numbered<Numbered<bool, Max_Patterns>, Max_Phases> Phase_Own_Zero{};
// The strain and size models, their axes, the Laue class and the cell are the
// phase reader's (phase_tables.h). Size conditions per phase, index ph - 1: up
// to nine (sign pattern, then n1..n5 of n1 H + n2 K + n3 L = n4 n + n5) and how
// many have n1 = n2 = n3 = 0.
struct Size_Condition_Type {
    std::array<int, 3> signs{};
    std::array<float, 5> n{};
};
inline Numbered<int, Max_Phases> Size_Null_Conditions{};
inline Numbered<std::array<Size_Condition_Type, 9>, Max_Phases> Size_Conditions{};
// hkl-dependent shifts per phase, index ph - 1: the model Ishif, the uniaxial
// axis with its squared norm, up to ten conditions n1 H + n2 K + n3 L = n4 n + n5
// and how many of them have n1 = n2 = n3 = 0.
inline Numbered<int, Max_Phases> Ishif{}, Shift_Null_Conditions{};
inline Numbered<std::array<std::array<int, 5>, 10>, Max_Phases> Shift_Conditions{};

// Pattern global parameters, index p - 1: MORE (1 microabsorption, 2 extra
// background profiles, 3 both) and the values derived for TOF and energy data.
inline Pattern_Ints MORE{};
inline Pattern_Reals Bank_Two_Theta{}, Dtt1_Effective{}, Dtt2_Effective{}, Dtt1t_Effective{},
    Dtt2t_Effective{};
// The resolution file's values are the resolution record (resolution_tables.h).

// Background lines per pattern, index p - 1: the Fourier-filtering window and
// the additional background profiles (count 0-10, file codes of 9 characters).
inline Pattern_Reals Fourier_Window{};
inline Pattern_Ints Background_Profile_Count{};
inline Numbered<std::array<std::string, 10>, Max_Patterns> Background_Profile_Codes;

// Reflections of the annealing run's profile-point file (its conditions line).
inline int Num_Ref = 0;

// The profile points of the annealing run, from the profile-intensity file.
struct Profile_Point_Type {
    float yobs = 0, ycal = 0, backg = 0, sigma2 = 0, X = 0;
    int N_Contrib = 0, Last_Ref_Index = 0, First_Ref_Index = 0;
    std::vector<float> Contrib;
};
struct Profile_Point_Data_Type {
    int Point_Count = 0, Num_Ref_From_File = 0;
    std::string X_Unit; // 6 characters
    float Sum_Yobs = 0, Mean_Sigma2 = 0;
    std::vector<Profile_Point_Type> points;
};
inline Profile_Point_Data_Type Profile_Point_Data;

// The VARY and FIX lines of each pattern, index p - 1, kept as read.
struct Vary_Fix_Line_Type {
    std::string vary_line, fix_line; // 512 characters at most
    bool vary = false, fix = false;
};
inline Numbered<Vary_Fix_Line_Type, Max_Patterns> Vary_Fix_Lines{};

// The file's title and layout, kept for the writer.
inline std::string Title; // 150 characters at most
inline bool Single_Pattern_Layout = true;
// The set-up has turned the rigid-body angles of the atoms with a positive DEG (and their
// annealing limits) into radians, so the writer turns them back; the reset clears it.
inline bool Rigid_Angles_In_Radians = false;
inline float Initial_Chi2 = 1.0E8f; // from the header comment, else 1.0E8
// Per-phase flags of the cell constraints, cleared before a file is read.
inline Numbered<bool, Max_Phases> Cell_Constraint_Flag{};

// ---- Refinement codes and observed patterns ----
// Parameter numbers beside the codewords of the pattern and phase tables (the
// atom table holds its own), written by the codeword decoding; same indexing
// as Pattern_Globals and Phase_Param_Table.
inline std::vector<int> Pattern_Param_Numbers =
    detail::zeroed<int>(static_cast<std::size_t>(Pattern_Slots) * Max_Patterns);
inline std::vector<int> Phase_Param_Numbers =
    detail::zeroed<int>(Phase_Param_Table_Type::Entries_Per_Pattern);
inline int Pattern_Globals_Type::number(int p, int s) const {
    return Pattern_Param_Numbers[index(p, s)];
}
inline int Phase_Param_Table_Type::number(int ph, int s, int p) const {
    return Phase_Param_Numbers[index(ph, s, p)];
}

// Grows the phase table and its parameter numbers to hold patterns 1..n (at
// most Max_Patterns); the blocks added are zero, the others keep their values.
inline void Hold_Phase_Patterns(int n) {
    if (n > Max_Patterns)
        n = Max_Patterns;
    if (n <= Phase_Param_Table.patterns_held())
        return;
    const std::size_t size =
        Phase_Param_Table_Type::Entries_Per_Pattern * static_cast<std::size_t>(n);
    for (auto *table :
         {&Phase_Param_Table.values, &Phase_Param_Table.codes, &Phase_Param_Table.third})
        table->resize(size, 0.0f);
    Phase_Param_Numbers.resize(size, 0);
}
inline void Phase_Param_Table_Type::hold(int p) {
    if (p > patterns_held())
        Hold_Phase_Patterns(p);
}

// Propagation vectors per phase ph (1..16), vector j (1..384), component c (1..3).
inline constexpr int Max_Kvectors = 384;
struct Kvec_Param_Table_Type {
    static constexpr std::size_t Entries = static_cast<std::size_t>(Max_Phases) * Max_Kvectors * 3;
    std::vector<float> values = detail::zeroed<float>(Entries);
    std::vector<float> codes = detail::zeroed<float>(Entries);
    std::vector<int> param_numbers = detail::zeroed<int>(Entries);
    static std::size_t index(int ph, int j, int c) {
        return static_cast<std::size_t>(c - 1) +
               3 * (static_cast<std::size_t>(j - 1) +
                    Max_Kvectors * static_cast<std::size_t>(ph - 1));
    }
    float &value(int ph, int j, int c) { return values[index(ph, j, c)]; }
    float &code(int ph, int j, int c) { return codes[index(ph, j, c)]; }
    int &param_number(int ph, int j, int c) { return param_numbers[index(ph, j, c)]; }
};
inline Kvec_Param_Table_Type Kvec_Param_Table;

// Parameter numbers of the magnetic-domain populations, beside their
// codewords in Magnetic_Domain_Set (phase_tables.h): set s (1..3), domain d
// (1..24), kind k (1 population, 2 chirality population) at [s-1][d-1][k-1];
// kept as reals, as the set stores them.
inline std::array<std::array<std::array<float, 2>, 24>, 3> Domain_Population_Numbers{};

// What the pattern readers set per pattern (index p - 1) and the cycles read.
inline Pattern_Ints Constant_Step{}, Numor{};
inline Pattern_Reals Variance_Ratio{}, Sample_Temperature{}, Ymax_Observed{};

// Additional scattering factors per pattern (index p - 1) and entry (1..16):
// name, the two constants and the kind; a tabulated entry's pairs (count, x,
// f), or a coefficient entry's nine coefficients in f(1..9); the value pairs
// of a coefficient entry are kept with the entry so that they are written back.
inline constexpr int Max_Scattering_Entries = 16;
inline constexpr int Max_Form_Factor_Pairs = 60;
struct Scattering_Entry_Type {
    std::string Sf_Name; // 4 characters
    float Sf_A = 0.0f, Sf_B = 0.0f;
    int Sf_Kind = 0;
    int count = 0; // tabulated pairs
    std::array<float, Max_Form_Factor_Pairs> x{}, f{};
    int value_pairs = 0; // coefficient entry: pairs before its coefficients
    std::array<std::array<float, 2>, Max_Form_Factor_Pairs> pairs{};
};
inline Numbered<Numbered<Scattering_Entry_Type, Max_Scattering_Entries>, Max_Patterns>
    Form_Factor_Tables;

// The plot range of the closing line: pattern to plot, x-min and x-max per pattern.
inline int Plot_Pattern = 1;
inline Numbered<std::array<float, 2>, Max_Patterns> Plot_Range;

} // namespace lkrn_engine_tables
