// Pseudo-random deviates of the common continuous and discrete distributions,
// all drawn from one seeded uniform source.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "library/runtime/random_source.h"

namespace lkrn_random_deviates {

inline bool ERR_Random = false;
inline std::string ERR_Random_Mess;

void init_err_random();

// The uniform source is the platform's (library/runtime/random_source.h).
using lkrn_runtime::Random_Default_Seed;
using lkrn_runtime::random_number;
using lkrn_runtime::random_seed;
using lkrn_runtime::Random_Seed_Size;

// Continuous distributions (random_deviates.cpp). A refused call sets ERR_Random and returns 0.
float Random_Normal();
float Random_Normal_By_Method(int method); // 2 Box-Muller, 3 Kinderman-Monahan
float Random_Exponential();
float Random_Gamma(float s, bool first);
float Random_Gamma_Large(float s, bool first);
float Random_Gamma_Small(float s, bool first);
float Random_Chi_Square(int ndf, bool first);
float Random_Beta(float aa, float bb, bool first);
float Random_Student_T(int m);
float Random_Cauchy();
float Random_Weibull(float a);
float Random_Inverse_Gaussian(float h, float b, bool first);
// Covariance d packed by rows of its lower triangle, (i, j <= i) at i(i-1)/2 + j;
// the factor f packed by columns, (j >= i, i) at (i-1)(2n-i)/2 + j (1-based
// positions). ier = 1 (x zeroed) when the covariance is not positive definite.
void Random_Multinormal(int n, std::span<const float> h, std::span<const float> d,
                        std::span<float> f, bool first, std::span<float> x, int &ier);
float random_von_Mises(float k, bool first);
float Von_Mises_Integral(float a, float b, double k);
// ln |Gamma(x)|; +Inf at 0 and the negative integers.
double Log_Gamma(double x);

// Seeds (random_seeds.cpp): asks for the seeds on unit 6, reads them list-directed from lun_in,
// echoes them on lun_out and restarts the source with them.
void Set_Random_Seeds(int lun_in = 5, int lun_out = 6);

// Discrete distributions: random_discrete.cpp.
int Random_Poisson(float mean);
int Random_Poisson_Product(float mean);
int Random_Poisson_Normal(float mean, int method, int variant);
int Random_Binomial(int n, float p, bool first);
int Random_Binomial_Mode(int n, float p, bool first);
float Binomial_Probability(int n, float p, int r);
int Random_Negative_Binomial(float sk, float p);
// order becomes a random permutation of 1..n.
void Random_Order(std::vector<int> &order, int n);

} // namespace lkrn_random_deviates
