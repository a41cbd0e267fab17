// The screen screendemo leaves, as `kiros` writes it off a terminal: shared by the tests that
// run the demo as a whole program.
#pragma once

#include <string>

namespace demo_test {

inline std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// The 25 rows, from the text of the box's top edge, its framed line, its bottom edge and the
// mixed line, in whatever character set they are given.
inline std::string demo_rows(const std::string& top, const std::string& middle,
                             const std::string& bottom, const std::string& mixed) {
    std::string rows[25];
    rows[4] = std::string(31, ' ') + top;
    rows[5] = std::string(31, ' ') + middle;
    rows[6] = std::string(31, ' ') + bottom;
    rows[9] = std::string(21, ' ') + mixed;
    std::string out;
    for (const std::string& row : rows)
        out += row + "\n";
    return out;
}

// The screen in UTF-8.
inline std::string demo_screen() {
    return demo_rows("╔" + repeat("═", 18) + "╗", "║好好学习，天天向上║",
                     "╚" + repeat("═", 18) + "╝", "hello测试用how are you");
}

} // namespace demo_test
