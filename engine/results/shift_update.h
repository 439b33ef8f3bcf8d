// The one update step of every refinable value after a cycle: its standard
// deviation and shift from the inverted normal matrix and the damped shift
// vector, the optional box limits, and the record of value, standard
// deviation and shift of each parameter (VALX, SVALX, DVX) met first with a
// positive multiplier; then the report of the parameters fixed at a limit.
#pragma once

#include <string_view>

namespace lkrn_shift_update {

// Standard deviation and shift of one value; limited when the box-limit
// machinery handled it (the in-loop guards of the profile slots skip those).
struct Value_Update {
    float sigma = 0.0f;
    float shift = 0.0f;
    bool limited = false;
};

// Value v with parameter number n (0: fixed, left alone) and multiplier m in
// a family of relaxation factor R: sigma = |m sqrt|RJAC(n,n)||, d = R m VX(n);
// moves v by d, through Apply_Shift_Limited when Nre is non-zero and n does
// not exceed the number of refined parameters. Does not record.
Value_Update Shift_Value(float &v, int n, float m, float R, int &count);
// VALX(n), SVALX(n), DVX(n) = v, sigma, shift when the mark of n is clear and
// m > 0; sets the mark.
void Record_Value(int n, float m, float v, float sigma, float shift);
// Shift_Value then Record_Value: the step of a value that has no guard.
Value_Update Update_Value(float &v, int n, float m, float R, int &count);

// Box limits of parameter n for value v, proposed shift d, multiplier m. The
// first value of n met in the call decides the clamp; later values move by
// their own R m times the parameter's change (relax = R of the value).
void Apply_Shift_Limited(float &value, float shift, float multiplier, int n, int &count,
                         float relax = 1.0f);
// The multiplier a guard halves. It never falls below the smallest that a code written
// with two decimals keeps: a code whose multiplier reads back as 0 would leave its
// parameter in the next run's matrix with no derivative.
inline constexpr float Smallest_Written_Multiplier = 0.01f;
float Halved_Multiplier(float m);
// Records that a guard has just set value (a phase slot or a pattern global) in place of the
// fit's, with the guard's listing line; vanishing when the value takes the contribution away;
// toward the side of the guard's limit that the fit went past (-1 below, +1 above, 0 for a
// value put back where it was), limit the value the guard tests against.
void Note_Guard(const float &value, std::string_view text, bool vanishing = false, int toward = 0,
                float limit = 0.0f);

// Lists the count entries of JPOUT on the listing and, with full, the summary.
void Report_Fixed_At_Limits(bool full, int count, int npar);

// Keeps the count entries of JPOUT, the parameters a call that applied shifts held at their
// limits; the convergence call, which applies none, gives them back into JPOUT (their count),
// so that the final listing and summary tell what stays at its limit.
void Keep_Fixed_At_Limits(int count);
int Recall_Fixed_At_Limits();

// The same entries through the message role, each with the parameter's name: a series
// deletes every run's listing and summary, and its log is what the user keeps.
void Tell_Fixed_At_Limits(int count);

// Clears the marks (sized for the run's parameters), the list count and,
// when Nre is non-zero, IANA of the refined parameters.
void Start_Cycle_Call();

} // namespace lkrn_shift_update
