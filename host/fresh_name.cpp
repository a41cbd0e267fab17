// Random tails for names made exclusively.
#include "host/fresh_name.h"

#include <random>

namespace host {

std::string fresh_tail() {
    static thread_local std::mt19937_64 pick{std::random_device{}()};
    constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string tail;
    for (int i = 0; i < 6; ++i)
        tail += letters[pick() % (sizeof letters - 1)];
    return tail;
}

} // namespace host
