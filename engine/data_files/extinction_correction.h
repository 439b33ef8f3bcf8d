// The correction of an integrated intensity: the multiplicity factor of
// satellites, the time-of-flight factor and the extinction factor y of the
// phase's model, with the derivatives of y with respect to the refined
// extinction parameters. Called for every reflection of every cycle right
// after its structure factor; it never allocates.
#pragma once

#include <array>

namespace lkrn_extinction {

// Names of the phase's extinction models 0..4, as the reports print them.
inline constexpr std::array<const char *, 5> Extinction_Model_Names{
    "No correction", "Shelx-like Isotropic", "Becker-Coppens Gaussian", "Becker-Coppens Lorentzian",
    "Shelx-like Anisotropic"};

// Sets CORR(n, p) and, for models 1 to 4, the DERIV entries of the refined
// extinction parameters of phase f. hkl includes the propagation vector of a
// satellite; s2 = (sin(theta)/lambda)^2; lambda of the reflection (REFS(n,5,p)).
// A non-physical geometry leaves CORR at the multiplicity factor and the
// warning of run_globals (Extinction_Warning_*) set.
void Extinction_Correction(int p, int n, int f, const std::array<float, 3> &hkl, float s2,
                           float lambda);

// The Becker-Coppens terms (REFS slots 0..2) of the lambda/2 companion j of reflection r of
// phase f: 2h diffracts lambda/2 at the angle of h, so it keeps r's angular coefficients and
// its path factor falls with the wavelength as the reader's does (lambda^3, or lambda^4 for
// time of flight). A peak cluster's whole correction, j times its Lorentz and absorption
// factor, is r's: the double has the multiplicity of h and its angle. Other models read no
// such terms: nothing is written.
void Companion_Extinction_Terms(int p, int r, int j, int f);

// The wavelength of reflection n: REFS(n,5,p) for time-of-flight data (the
// reader stores each reflection's wavelength there), else the header
// wavelength of the phase's integrated-intensity file.
float Reflection_Wavelength(int p, int n, int f);

// The first reflection of a cycle whose extinction factor is no finite number (the root of
// a negative 1 + Q o, a Becker-Coppens b of 0): the cycles name it instead of the singular
// scale it leads to. Cleared by the cycles before their passes; pattern 0 when none.
struct Extinction_Fault {
    int pattern = 0, phase = 0, model = 0;
    std::array<float, 3> hkl{};
};
inline Extinction_Fault First_Extinction_Fault;

// Records the fault of reflection hkl when it is the cycle's first.
void Note_Extinction_Fault(int p, int f, int model, const std::array<float, 3> &hkl);

// Sets the derivative of each refined number among `numbers` (0: not refined) to the sum of
// the terms `d` of every component that carries it: components that share a codeword (a
// cubic tensor with one value) act as one parameter.
void Set_Shared_Derivatives(const std::array<int, 6> &numbers, const std::array<float, 6> &d);

} // namespace lkrn_extinction
