// Brent's root finder of a real function on a bracket, as both pattern plotters' peak fits
// split a pseudo-Voigt width into its Gaussian and Lorentzian parts.
#pragma once

#include <functional>

namespace lkrn_root_brent {

// The threshold below which a function value is a root, and the relative part of the
// convergence tolerance.
inline constexpr float Root_Brent_Eps = 3.0e-8f;

// The root of f in [a, b] to within tol: at most 100 steps of inverse quadratic (or secant)
// interpolation, each falling back to bisection when it would leave the bracket or converge
// too slowly. bracketed is false when f(a) and f(b) have the same sign and neither is a root
// (|f| < Root_Brent_Eps); the search still runs and its last estimate is returned, which is
// then no root.
float Find_Root_Brent(const std::function<float(float)> &f, float a, float b, float tol,
                      bool &bracketed);

} // namespace lkrn_root_brent
