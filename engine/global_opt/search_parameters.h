// The searched parameters of a phase: where each stands in the engine
// tables (atoms, phase slots, magnetic-domain populations), the passes that
// set them (first occurrence takes the value, later ones follow with their
// multipliers), the best-configuration store of each phase, and the moves of
// the annealing with their undo.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace lkrn_global_searches {

inline constexpr int Max_Solutions = 10;
inline constexpr float Empty_Cost_Monte_Carlo = 9.9999E24f;
inline constexpr float Empty_Cost_Annealing = 9.9999E34f;

// Scale-factor slot of the scale code |c| = 0..24.
inline constexpr std::array<int, 25> Scale_Slot{1,  1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                                26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};

// The best configurations of one phase: costs ascending, and the values of
// the searched parameters by parameter number (row p - 1 of column k - 1).
struct Phase_Solutions_Type {
    int count = 0; // Nsolu in use
    std::array<float, Max_Solutions> Best_RF2_List{};
    std::vector<float> values; // MaxPARAM x 10
    bool searched = false;
    float &value(int p, int k);
    float value(int p, int k) const;
};
// Per phase (index ph - 1); Work_Arrays.SOLUC mirrors the phase searched last.
Phase_Solutions_Type &Phase_Solutions(int iph);
void Reset_Phase_Solutions(int iph, int nsolu, float empty);
// The title the Monte Carlo insertions repeat every fourth time.
void Set_Insert_Title(const std::string &title);

// Places of one searched parameter in the phase.
enum class Place_Kind { None, Atom, Phase, Domain };
struct Place {
    int code = 0; // atom: 65 a + s; phase: slot; domain: d, or d + n_dom for kind 2
    float *value = nullptr;
    float mult = 0.0f;
};
struct Parameter_Places {
    Place_Kind kind = Place_Kind::None;
    std::vector<Place> places;
};
// Places of the n searched parameters ILI(1..n), in the order found; built
// once per phase (tables must not be resized afterwards).
void Locate_Search_Parameters(int ipat, int iph, int iat0, int nat, int n,
                              std::vector<Parameter_Places> &out);

// The common passes over the occurrences of the phase.
void Set_Search_Parameter(int ipat, int iph, int iat0, int nat, int p, float v);
void Record_Parameter_Values(int ipat, int iph, int iat0, int nat);
// One uniform draw per searched parameter in its limits, atoms and phase slots.
void Random_Configuration(int ipat, int iph, int iat0, int nat);
// Inserts the current configuration at position k (1-based) of the phase's
// list; with print, the parameter rows follow (after the configuration
// number when t != 1).
void Store_Best_Configuration(int ipat, int k, int t, int iph, int iat0, int nat, float rf2,
                              int print);
void Restore_Best_Configuration(int ipat, int iph, int iat0, int nat);
// The atoms of the rigid-body groups of a phase (none for another kind) placed
// by the group parameters the tables hold now.
void Place_Rigid_Groups(int iph, int iat0, int nat);
// Current value of parameter p at its first occurrence in the phase.
bool First_Value(int ipat, int iph, int iat0, int nat, int p, float &v);

// The moves of the annealing: adds d (times the multiplier) at every place
// of parameter i; a domain population halves d until the dependent one
// stays in [0, 1]; true when it did.
bool Apply_Annealing_Shift(int ipat, int iph, const Parameter_Places &where, bool marked, float &d);
// Random start of the annealing (marked parameters are domain populations).
void Random_Start(int ipat, int iph, int iat0, int nat, int n, std::vector<float> &x);
// Divides every population of the phase's domain set by their sum.
void Renormalise_Populations(int iph);
// Number of domains of the phase's set, 0 when it has none.
int Domain_Count(int iph);
// The populations of the phase lie in [0, 1].
bool Populations_In_Range(int iph);

// A trial value brought into the limits: clipped (jpout 0) or wrapped.
float Bound_Trial(float x, float L, float H, int jpout);
// The step after a temperature with acceptance ratio a (Corana, factor c),
// at most the range.
float Adapt_Step(float step, float a, float c, float range);

// Codewords of the atom multipliers for the phase-block files, and back.
float Encode_Codeword(int n, float m);
void Decode_Codeword(float c, int &n, float &m);

} // namespace lkrn_global_searches
