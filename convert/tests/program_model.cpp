// The programs' banners and their model outputs.
#include "convert/tests/program_model.h"

#include "convert/tests/reference.h"

namespace converttest {

std::string banner(const std::string& program) {
    return program + " (C) 2026 Kiros Authors.\n";
}

// Tests for three of the names; any other, even a misspelled one, falls through to the unfold_hz
// model, so a further program needs its own branch before the last return.
std::string converted(const std::string& program, const std::string& input) {
    if (program == "tradfold")
        return model_fold_program(model_fold_big5, input);
    if (program == "tradunfold")
        return model_unfold_program(model_unfold_big5, input);
    if (program == "simpfold")
        return model_fold_program(model_fold_gb, input);
    return model_unfold_program(model_unfold_hz, input);
}

} // namespace converttest
