// Feeding text to a conversion as programs feed iconv(3) (feed.h).
#include "iconv/tests/feed.h"

#include "iconv/gconv_step.h"

#include <cerrno>
#include <cstdio>
#include <functional>
#include <iconv.h>
#include <stdexcept>
#include <vector>

namespace iconvtest {

namespace {

// One call as iconv(3) makes it: null input flushes; the result is 0 or -1 with errno set.
using call = std::function<int(const char** in, std::size_t* left, char** out, std::size_t* room)>;

// Works in two phases: the outer loop gives the text piece by piece, then the last loop flushes.
// An error that stops the first phase returns at once, so no flush follows it and `out` holds what
// was written up to then.
converted feed(const call& convert, std::string_view text, feeding how) {
    converted result;
    std::vector<char> buffer(how.room);
    std::string pending;   // what the pieces so far left unconverted
    // The sum of this and the offset in `pending` is a position in the whole text, which is how
    // `at` stays right whatever the piece size.
    std::size_t taken = 0; // input bytes before `pending`
    std::size_t given = 0;
    auto drain = [&](char* end) { result.out.append(buffer.data(), end); };
    for (;;) {
        std::size_t piece = how.piece == 0 ? text.size() - given : how.piece;
        // The last piece is cut to what is left: 10 bytes in pieces of 7 go as 7 and 3. An empty
        // text still makes one call, with no input.
        if (piece > text.size() - given)
            piece = text.size() - given;
        pending.append(text.substr(given, piece));
        given += piece;
        const bool last = given == text.size();
        const char* in = pending.data();
        std::size_t left = pending.size();
        for (;;) {
            char* out = buffer.data();
            std::size_t room = buffer.size();
            const char* const in_before = in;
            int r = convert(&in, &left, &out, &room);
            // errno is read before drain, whose append may allocate and change it.
            int error = r < 0 ? errno : 0;
            drain(out);
            // Output full with nothing taken and nothing written: the buffer is too small
            // for the next unit, and trying again would go on forever.
            if (error == E2BIG && (in != in_before || out != buffer.data()))
                continue;
            // Only an EILSEQ that left no input is passed over. One that stopped in the middle of
            // the piece ends the feed even with go_on.
            if (error == EILSEQ && how.go_on && left == 0) {
                ++result.eilseq_seen;
                break;
            }
            // EINVAL before the last piece only means that a character was cut, so its bytes wait
            // in `pending` for the next piece. On the last piece nothing can complete it, and it
            // is an error.
            if (error == EILSEQ || (error == EINVAL && last) || (error != 0 && error != EINVAL)) {
                result.error = error;
                result.at = taken + static_cast<std::size_t>(in - pending.data());
                return result;
            }
            break;
        }
        // `in` points into `pending`, so the offset must be taken before the erase. If 3 of 5
        // bytes were used, `taken` grows by 3 and 2 bytes stay in front of the next piece.
        std::size_t used = static_cast<std::size_t>(in - pending.data());
        taken += used;
        pending.erase(0, used);
        if (last)
            break;
    }
    for (;;) {
        char* out = buffer.data();
        std::size_t room = buffer.size();
        int r = convert(nullptr, nullptr, &out, &room);
        int error = r < 0 ? errno : 0;
        drain(out);
        // Flushing again helps only if this call wrote something. With an empty buffer E2BIG is
        // final and is reported at the end of the input taken.
        if (error == E2BIG && out != buffer.data())
            continue;
        if (error != 0) {
            result.error = error;
            result.at = taken;
        }
        return result;
    }
}

} // namespace

converted through_iconv(const std::string& to, const std::string& from, std::string_view in,
                        feeding how) {
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv_open(" + to + ", " + from + ") failed");
    std::size_t irreversible = 0;
    converted result = feed(
        [&](const char** text, std::size_t* left, char** out, std::size_t* room) {
            std::size_t r = iconv(cd, const_cast<char**>(text), left, out, room);
            if (r == static_cast<std::size_t>(-1))
                return -1;
            // iconv gives its count only when it succeeds, so calls that return -1 add nothing to
            // the total.
            irreversible += r;
            return 0;
        },
        in, how);
    iconv_close(cd);
    result.irreversible = irreversible;
    return result;
}

int init_step_of(__gconv_step& step, const iconvmod::conversion& conv) {
    step.__from_name = const_cast<char*>(conv.from);
    step.__to_name = const_cast<char*>(conv.to);
    const iconvmod::conversion* offered[] = {&conv};
    return iconvmod::init_step(&step, offered);
}

converted through_step(const iconvmod::conversion& conv, std::string_view in, feeding how,
                       bool ignore, bool translit) {
    __gconv_step step{};
    if (init_step_of(step, conv) != __GCONV_OK)
        throw std::runtime_error("init_step refused its own names");
    __gconv_step_data data{};
    // As the last step it writes to the buffer in `data` and calls no further step.
    data.__flags =
        __GCONV_IS_LAST | (ignore ? __GCONV_IGNORE_ERRORS : 0) | (translit ? __GCONV_TRANSLIT : 0);
    // `step` and `data` live outside the lambda, so an open run carries over from one call to the
    // next and to the flush.
    data.__statep = &data.__state;
    std::size_t irreversible = 0;
    converted result = feed(
        [&](const char** text, std::size_t* left, char** out, std::size_t* room) {
            // The step moves __outbuf past what it writes. Setting it anew for each call lets the
            // difference from *out give the bytes written.
            data.__outbuf = reinterpret_cast<unsigned char*>(*out);
            data.__outbufend = data.__outbuf + *room;
            int status;
            if (text == nullptr) {
                // A do_flush of 1 asks for the bytes that end an open run, as iconv does for a
                // null input with an output buffer.
                status = iconvmod::run_step(&step, &data, nullptr, nullptr, nullptr, &irreversible,
                                            1, 0);
            } else {
                // The input in a buffer of its own, exactly as long: a read past its end is
                // one past an allocation, which the sanitizers see.
                std::vector<unsigned char> exact(*text, *text + *left);
                // The step moves `from` within the copy, so the caller's pointer and count are
                // moved by the same distance afterwards.
                const unsigned char* from = exact.data();
                status = iconvmod::run_step(&step, &data, &from, from + exact.size(), nullptr,
                                            &irreversible, 0, 0);
                std::size_t used = static_cast<std::size_t>(from - exact.data());
                *left -= used;
                *text += used;
            }
            *room -= static_cast<std::size_t>(reinterpret_cast<char*>(data.__outbuf) - *out);
            *out = reinterpret_cast<char*>(data.__outbuf);
            // The statuses become the errno values iconv(3) gives, so feed treats both ways alike.
            // Having used up the input is success.
            switch (status) {
            case __GCONV_OK:
            case __GCONV_EMPTY_INPUT:
                return 0;
            case __GCONV_FULL_OUTPUT:
                errno = E2BIG;
                return -1;
            case __GCONV_ILLEGAL_INPUT:
                errno = EILSEQ;
                return -1;
            case __GCONV_INCOMPLETE_INPUT:
                errno = EINVAL;
                return -1;
            default:
                // A value feed has no special case for, so any other status stops it.
                errno = EBADF;
                return -1;
            }
        },
        in, how);
    result.irreversible = irreversible;
    return result;
}

std::string shown(std::string_view bytes) {
    std::string s;
    // Unsigned, since a negative char would be widened with its sign and 0x80 would print as
    // FFFFFF80.
    for (unsigned char c : bytes) {
        // The backslash is escaped too, so that a literal one can't be mistaken for the start of
        // an escape. A tilde and a line feed come out as ~\x0A.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            s += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            s += hex;
        }
    }
    return s;
}

} // namespace iconvtest
