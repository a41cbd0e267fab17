// The system's own transliteration for the conversions from the internal form
// (transliterate.h).
#include "iconv/transliterate.h"

#include <cerrno>

namespace iconvmod {

namespace {

const iconv_t no_cd = reinterpret_cast<iconv_t>(-1);

struct attempt {
    std::size_t read = 0, written = 0;
    int error = 0;         // errno of a call that failed, 0 for one that converted everything
    std::size_t count = 0; // what a call that converted everything gave back
};

// The system's conversion from its initial state, of `rest` into `room` bytes of `text`.
attempt convert(system_transliteration& system, std::span<const std::uint8_t> rest,
                std::size_t room) {
    iconv(system.cd, nullptr, nullptr, nullptr, nullptr);
    auto in = reinterpret_cast<char*>(const_cast<std::uint8_t*>(rest.data()));
    std::size_t in_left = rest.size();
    auto out = reinterpret_cast<char*>(system.text);
    std::size_t out_left = room;
    std::size_t r = iconv(system.cd, &in, &in_left, &out, &out_left);
    bool failed = r == static_cast<std::size_t>(-1);
    return {rest.size() - in_left, room - out_left, failed ? errno : 0, failed ? 0 : r};
}

substitution found(const system_transliteration& system, const attempt& a, std::size_t count) {
    return {a.read, std::span<const std::uint8_t>(system.text, a.written), count, stop::input_used};
}

substitution substitute_hook(void* context, std::span<const std::uint8_t> rest) {
    return substitute(*static_cast<system_transliteration*>(context), rest);
}

} // namespace

system_transliteration::~system_transliteration() {
    if (cd != no_cd)
        iconv_close(cd);
}

transliteration system_transliteration::hook() {
    return {this, substitute_hook};
}

substitution substitute(system_transliteration& system, std::span<const std::uint8_t> rest) {
    if (system.cd == no_cd) {
        system.cd = iconv_open(system.charset, "WCHAR_T");
        if (system.cd == no_cd)
            return {};
    }
    rest = rest.first(rest.size() / 4 * 4);
    // The smallest room in which it takes something: doubled until it does, then halved.
    std::size_t without = 0, with = 1;
    attempt a;
    for (;;) {
        a = convert(system, rest, with);
        if (a.read != 0)
            break;
        if (a.error == EINVAL)
            return {0, {}, 0, stop::incomplete};
        if (a.error != E2BIG || with == system_transliteration::most_bytes)
            return {};
        without = with;
        with *= 2;
    }
    std::size_t last = with; // the room of the search's last call, whose text the buffer holds
    while (with - without > 1) {
        std::size_t middle = without + (with - without) / 2;
        attempt b = convert(system, rest, middle);
        last = middle;
        if (b.read != 0) {
            with = middle;
            a = b;
        } else {
            without = middle;
        }
    }
    // The unit alone, once more: the text in the buffer is then the unit's, and what the call
    // gives back is glibc's count of the characters it replaced (a substitute can be empty, and
    // the unit then holds the characters after it too).
    attempt unit = convert(system, rest.first(a.read), with);
    if (unit.error == 0 && unit.read == a.read && unit.written == a.written)
        return found(system, unit, unit.count);
    if (last != with)
        a = convert(system, rest, with);
    return found(system, a, 1);
}

} // namespace iconvmod
