// The compiler's stages as values: each answer is the stage's own routine run on the values
// given.
#include "dict/stages.h"

#include "dict/layouts/writer.h"
#include "dict/layouts/wubi.h"
#include "dict/store/order.h"
#include "dict/store/store.h"
#include "dict/values/encode.h"

namespace lex {

// `encode_rval` writes straight into `e.bytes`, and its fault is then translated into the public
// one.
EncodedValue encode_value(std::string_view field, bool list, std::uint16_t format) {
    EncodedValue e;
    const Rval r =
        encode_rval(std::span(reinterpret_cast<const std::uint8_t*>(field.data()), field.size()),
                    list, format, e.bytes);
    e.high = r.rh;
    e.low = r.rl;
    switch (r.fault) {
    case RvalFault::none:
        // An encoding of length 0 without a fault also counts as empty, matching the check
        // `add_entry_ns` makes before storing.
        e.fault = r.wlen == 0 ? ValueFault::empty : ValueFault::none;
        break;
    case RvalFault::empty_list:
        e.fault = ValueFault::empty;
        break;
    case RvalFault::too_long:
        e.fault = ValueFault::too_long;
        break;
    case RvalFault::byte_80:
        e.fault = ValueFault::byte_80;
        break;
    }
    // On a fault the size is 0, so `stored()` gives an empty span and never exposes bytes left by
    // a refused encoding.
    e.size = e.fault == ValueFault::none ? r.wlen : 0;
    return e;
}

// The stream size does not depend on `format`; only the record size does.
EntrySize entry_size(std::size_t key_len, std::size_t value_size, std::uint16_t format,
                     bool last_choice) {
    return {record_size(key_len, value_size, format, last_choice),
            wubi_entry_size(key_len, value_size, last_choice)};
}

std::vector<std::uint16_t> entry_order(std::span<const std::uint16_t> index,
                                       std::span<const std::uint8_t> data, std::uint16_t format) {
    // Sorting happens in a copy, so the caller's index keeps its order.
    std::vector<std::uint16_t> order(index.begin(), index.end());
    sort_slots(order, data, format);
    return order;
}

} // namespace lex
