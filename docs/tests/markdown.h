// What the documentation's tests read of a Markdown file: the links and pictures of its text,
// the anchors its headings give, and the code blocks that a marker line points out.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace docs {

struct Link {
    int line = 0;       // 1-based line of the link
    std::string target; // as written: "docs/design.md#conventions", "https://...", "#installing"
};

// Every `[text](target)` and `![alt](target)` of the text, in order; none of those inside a
// fenced code block or a `code span`, which show such text rather than link.
std::vector<Link> links(std::string_view markdown);

// The anchor a heading's text gets, as GitHub makes it: lower case, every character that is
// no letter, digit, blank, hyphen or underscore dropped (bytes of 80h and above are kept, as
// the letters of other scripts are), each blank a hyphen ("The iconv modules (`iconv/`)" is
// "the-iconv-modules-iconv").
std::string anchor(std::string_view heading);

// The anchors of every heading outside code blocks; a repeated one gets "-1", "-2" ...
std::set<std::string> anchors(std::string_view markdown);

struct Block {
    int line = 0;                   // 1-based line of its opening fence
    std::vector<std::string> lines; // its lines, the fences left out
};

// Every fenced code block whose opening fence follows a line that is `marker` itself, with
// nothing between the two but other comment lines (`<!-- ... -->`).
std::vector<Block> marked_blocks(std::string_view markdown, std::string_view marker);

// The commands of a block as a shell reads them line by line: blank lines and `#` comments
// left out, a line ending in a backslash joined with the next.
std::vector<std::string> commands(const Block& block);

} // namespace docs
