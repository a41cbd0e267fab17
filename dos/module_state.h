// A module's own state for each machine. Code above the machine that keeps state across calls
// (the utility library's handlers, the break hook) keeps it here rather than in globals, so that
// two machines in one process share nothing and a test's fresh machine starts fresh.
#pragma once

#include "dos/machine.h"

#include <memory>
#include <typeindex>

namespace dos {

// The record of type T that m keeps, value-initialised on first use and alive as long as m.
template <typename T> T& module_state(Machine& m) {
    std::shared_ptr<void>& slot = m.module_states[std::type_index(typeid(T))];
    if (!slot) {
        slot = std::make_shared<T>();
    }
    return *static_cast<T*>(slot.get());
}

} // namespace dos
