// A conversion as a step of glibc's iconv (gconv_step.h).
#include "iconv/gconv_step.h"

#include "iconv/next_step.h"
#include "iconv/transliterate.h"

#include <optional>
#include <strings.h>

namespace iconvmod {

namespace {

// The step's own part of the state word: a byte held over from the last call, when glibc asked
// for incomplete input to be taken into the state (the mbrtowc family does).
constexpr state_word held_flag = state_word{1} << 16;

state_word load_state(const __gconv_step_data* data) {
    return static_cast<state_word>(data->__statep->__count);
}
void store_state(__gconv_step_data* data, state_word state) {
    data->__statep->__count = static_cast<int>(state);
}

// Converts from `state`, beginning with the byte held in it, if any.
progress convert_from(const conversion& conv, state_word& state, std::span<const std::uint8_t> in,
                      std::span<std::uint8_t> out, const options& how) {
    if ((state & held_flag) == 0)
        return conv.convert(state, in, out, how);
    if (in.empty())
        return {0, 0, 0, 0, stop::incomplete};
    const std::uint8_t unit[2] = {static_cast<std::uint8_t>(state >> 24), in[0]};
    state_word without = state & 0xFFFF;
    progress first = conv.convert(without, std::span<const std::uint8_t>(unit), out, how);
    if (first.read == 0)
        return {0, 0, 0, 0, first.why};
    state = without;
    std::size_t used = first.read - 1; // of `in`: the held byte was not in it
    progress rest = conv.convert(state, in.subspan(used), out.subspan(first.written), how);
    return {used + rest.read, first.written + rest.written, first.skipped + rest.skipped,
            first.substituted + rest.substituted, rest.why};
}

constexpr std::size_t slice_bytes = 4096;

// What a conversion counts as irreversible: the invalid units it skipped and the characters it
// replaced.
std::size_t irreversible_of(const progress& p) {
    return p.skipped + p.substituted;
}

int status_of(stop why) {
    switch (why) {
    case stop::input_used:
        return __GCONV_EMPTY_INPUT;
    case stop::output_full:
        return __GCONV_FULL_OUTPUT;
    case stop::invalid:
        return __GCONV_ILLEGAL_INPUT;
    case stop::incomplete:
        return __GCONV_INCOMPLETE_INPUT;
    }
    return __GCONV_INTERNAL_ERROR;
}

int flush(const conversion& conv, __gconv_step* step, __gconv_step_data* data,
          unsigned char** outbufstart, std::size_t* irreversible, int do_flush,
          int consume_incomplete, __gconv_fct next, state_word& state) {
    const bool last = (data->__flags & __GCONV_IS_LAST) != 0 || outbufstart != nullptr;
    if (do_flush != 1) {
        // Back to the initial state without writing anything (iconv with no output either).
        state = 0;
        return last ? __GCONV_OK
                    : next(step + 1, data + 1, nullptr, nullptr, nullptr, irreversible, do_flush,
                           consume_incomplete);
    }
    unsigned char* out = outbufstart != nullptr ? *outbufstart : data->__outbuf;
    const state_word before = state;
    state_word ended = state & 0xFFFF; // a held byte was a unit the text ended inside
    std::size_t written = 0;
    if (!conv.reset(ended, {out, data->__outbufend}, written))
        return __GCONV_FULL_OUTPUT;
    state = ended;
    if (outbufstart != nullptr) {
        *outbufstart = out + written;
        return __GCONV_OK;
    }
    if (last) {
        data->__outbuf = out + written;
        return __GCONV_OK;
    }
    if (written != 0) {
        const unsigned char* taken = out;
        int status = next(step + 1, data + 1, &taken, out + written, nullptr, irreversible, 0,
                          consume_incomplete);
        if (taken != out + written) {
            state = before;
            return status;
        }
    }
    return next(step + 1, data + 1, nullptr, nullptr, nullptr, irreversible, do_flush,
                consume_incomplete);
}

int convert(const conversion& conv, __gconv_step* step, __gconv_step_data* data,
            const unsigned char** inbuf, const unsigned char* inbufend, unsigned char** outbufstart,
            std::size_t* irreversible, int consume_incomplete, __gconv_fct next,
            state_word& state) {
    const bool last = (data->__flags & __GCONV_IS_LAST) != 0;
    options how;
    how.skip_invalid = (data->__flags & __GCONV_IGNORE_ERRORS) != 0;
    // The system's transliteration, for this call only (transliterate.h); opened when a
    // character first needs it.
    std::optional<system_transliteration> system;
    transliteration translit;
    if ((data->__flags & __GCONV_TRANSLIT) != 0 && conv.transliterated_by != nullptr) {
        system.emplace(conv.transliterated_by);
        translit = system->hook();
        how.translit = &translit;
    }
    unsigned char* const out = outbufstart != nullptr ? *outbufstart : data->__outbuf;
    // A step that hands its output on does so a slice at a time, so that where the next step
    // takes only part of a slice (its own output is full), converting again up to there costs
    // a slice at most, not glibc's whole buffer.
    unsigned char* const out_end =
        !last && outbufstart == nullptr &&
                data->__outbufend - out > static_cast<std::ptrdiff_t>(slice_bytes)
            ? out + slice_bytes
            : data->__outbufend;
    const unsigned char* in = *inbuf;
    bool skipped = false;
    int status;
    for (;;) {
        const state_word before = state;
        const unsigned char* const from = in;
        progress p = convert_from(conv, state, {in, inbufend}, {out, out_end}, how);
        // Only a unit of two bytes is held over: the units of the internal form come whole.
        if (p.why == stop::incomplete && consume_incomplete != 0 && conv.min_from == 1 &&
            p.read + 1 == static_cast<std::size_t>(inbufend - in)) {
            state = (state & 0xFFFF) | held_flag | state_word{in[p.read]} << 24;
            ++p.read;
        }
        in += p.read;
        *irreversible += irreversible_of(p);
        skipped = skipped || p.skipped != 0;
        status = status_of(p.why);
        unsigned char* const end = out + p.written;
        if (outbufstart != nullptr) {
            *outbufstart = end;
            break;
        }
        if (last) {
            data->__outbuf = end;
            break;
        }
        if (end != out) {
            const unsigned char* taken = out;
            int next_status =
                next(step + 1, data + 1, &taken, end, nullptr, irreversible, 0, consume_incomplete);
            if (taken != end) {
                // The next step stopped inside what this one wrote: convert again up to there.
                state = before;
                progress again = convert_from(conv, state, {from, inbufend},
                                              {out, const_cast<unsigned char*>(taken)}, how);
                *irreversible -= irreversible_of(p);
                *irreversible += irreversible_of(again);
                in = from + again.read;
                // Some steps take no character of two bytes at the very end of their input
                // (glibc's EUC-CN to GBK calls it incomplete): what it left goes first in the
                // next round, with more after it, while this step has more input.
                if (next_status == __GCONV_INCOMPLETE_INPUT && p.why == stop::output_full &&
                    taken != out)
                    continue;
                status = next_status;
                break;
            }
            if (next_status == __GCONV_ILLEGAL_INPUT)
                skipped = true; // it skipped what it could not convert, and took the rest
            else if (next_status != __GCONV_EMPTY_INPUT) {
                status = next_status;
                break;
            }
        }
        if (p.why != stop::output_full || p.written == 0)
            break;
    }
    if (status == __GCONV_EMPTY_INPUT && skipped)
        status = __GCONV_ILLEGAL_INPUT;
    *inbuf = in;
    return status;
}

} // namespace

int init_step(__gconv_step* step, std::span<const conversion* const> offered) {
    for (const conversion* conv : offered) {
        if (strcasecmp(step->__from_name, conv->from) != 0 ||
            strcasecmp(step->__to_name, conv->to) != 0)
            continue;
        step->__data = const_cast<conversion*>(conv);
        step->__min_needed_from = conv->min_from;
        step->__max_needed_from = conv->max_from;
        step->__min_needed_to = conv->min_to;
        step->__max_needed_to = conv->max_to;
        // Both directions keep a state: the run, and for the encoders the place in the chunk.
        step->__stateful = 1;
        return __GCONV_OK;
    }
    return __GCONV_NOCONV;
}

int run_step(__gconv_step* step, __gconv_step_data* data, const unsigned char** inbuf,
             const unsigned char* inbufend, unsigned char** outbufstart, std::size_t* irreversible,
             int do_flush, int consume_incomplete) {
    const auto& conv = *static_cast<const conversion*>(step->__data);
    __gconv_fct next = nullptr;
    if ((data->__flags & __GCONV_IS_LAST) == 0 && outbufstart == nullptr) {
        next = next_function(step[1]);
        if (next == nullptr)
            return __GCONV_INTERNAL_ERROR;
    }
    std::size_t uncounted = 0; // glibc's transliteration calls steps without a counter
    if (irreversible == nullptr)
        irreversible = &uncounted;
    state_word state = load_state(data);
    int status = do_flush != 0 ? flush(conv, step, data, outbufstart, irreversible, do_flush,
                                       consume_incomplete, next, state)
                               : convert(conv, step, data, inbuf, inbufend, outbufstart,
                                         irreversible, consume_incomplete, next, state);
    store_state(data, state);
    ++data->__invocation_counter;
    return status;
}

} // namespace iconvmod
