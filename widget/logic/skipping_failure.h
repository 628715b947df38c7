// Runs one step whose failure must go no further than the step: the knock's sound request
// or one text. Whatever it throws ends here.
#pragma once

namespace merit {

// True when the step ran to its end.
template <class Step>
bool skippingFailure(Step step) {
  try {
    step();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace merit
