#include "engine/setup/model_texts.h"

namespace lkrn_run_setup {

void Write_Size_Model_Text(int /*size_model*/) {}
void Write_Strain_Model_Text(int /*strain_model*/) {}

} // namespace lkrn_run_setup
