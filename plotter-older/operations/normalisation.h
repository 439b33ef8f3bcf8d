// Every pattern on screen rescaled so that its largest intensity equals the rate asked
// (normalisation.cpp); dialog_ok 1 after a rescaling.
#pragma once

namespace curvista_operations {

void data_normalization();

} // namespace curvista_operations
