// The codes of a value, read out of each form.
#include "dict/dump/value_codes.h"

#include "dict/file_layout.h"

#include <algorithm>

namespace lexdump {

namespace {

std::string body_bytes(const Dictionary& d, std::size_t at, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(d.body.data()) + at, n);
}

std::string decompressed(const Dictionary& d, const Entry& e, std::size_t limit) {
    std::string codes;
    std::size_t p = e.value_at + 1;
    while (d.body[p] != lex::kFormCompressedEnd && codes.size() <= limit) {
        const std::uint8_t group = d.body[p++];
        if (group & 0x80) {
            // A run: the second byte counts up by one per code.
            for (int i = 0; i < (group & 0x7F); i++) {
                codes += static_cast<char>(d.body[p]);
                codes += static_cast<char>(static_cast<std::uint8_t>(d.body[p + 1] + i));
            }
            p += 2;
        } else {
            codes += body_bytes(d, p, 2 * std::size_t{group});
            p += 2 * std::size_t{group};
        }
    }
    return codes;
}

// The entry whose value begins at body offset `at`: the entries lie in body order.
const Entry* value_at(const Dictionary& d, std::uint16_t at) {
    auto it = std::ranges::lower_bound(d.entries, at, {}, &Entry::value_at);
    return it != d.entries.end() && it->value_at == at ? &*it : nullptr;
}

} // namespace

std::string value_codes(const Dictionary& d, const Entry& e, std::size_t limit) {
    switch (e.form) {
    case Form::plain:
        return body_bytes(d, e.value_at + 1u, e.value_len - 1u);
    case Form::list:
        return body_bytes(d, e.value_at + 2u, e.value_len - 2u);
    case Form::compressed:
        return decompressed(d, e, limit);
    case Form::seven_bit: {
        std::string codes;
        for (std::size_t i = 0; i < e.value_len; i++)
            codes += static_cast<char>(d.body[e.value_at + i] | 0x80);
        return codes;
    }
    case Form::reference: {
        // The reader made sure a reference points at a value that is no reference.
        const Entry* target = value_at(d, e.target);
        return target != nullptr && target->form != Form::reference ? value_codes(d, *target, limit)
                                                                    : std::string();
    }
    case Form::text:
        return body_bytes(d, e.value_at, e.value_len);
    }
    return {};
}

} // namespace lexdump
