// Reading the Markdown of the README and docs/ as far as their tests need it.
#include "docs/tests/markdown.h"

#include "tests/support/text_lines.h"

#include <cctype>
#include <map>

namespace docs {

namespace {

// Opening and closing fences are not told apart: any indent of blanks and anything after the three
// ticks, as in "```sh", will do. Callers flip `in_code` at each fence, so one left open hides the
// rest of the text.
bool is_fence(const std::string& line) {
    std::size_t start = line.find_first_not_of(' ');
    return start != std::string::npos && line.compare(start, 3, "```") == 0;
}

// The line with its code spans blanked out, so that the links they show are not taken.
std::string without_code_spans(const std::string& line) {
    std::string text = line;
    std::size_t open = 0;
    while ((open = text.find('`', open)) != std::string::npos) {
        std::size_t ticks = text.find_first_not_of('`', open) - open;
        // A span closes at a run of ticks as long as its opening one: in ``a`b`` the opening run
        // is 2 long, so the single tick at 3 is passed over and the close is found at 5.
        std::size_t close = text.find(std::string(ticks, '`'), open + ticks);
        if (close == std::string::npos)
            break;
        // Only the span itself is blanked, so the brackets around it stay and [`x`](y.md) still
        // counts as a link.
        for (std::size_t i = open; i < close + ticks; ++i)
            text[i] = ' ';
        open = close + ticks;
    }
    return text;
}

} // namespace

std::vector<Link> links(std::string_view markdown) {
    std::vector<Link> found;
    std::vector<std::string> lines = testsupport::lines_of(std::string(markdown));
    bool in_code = false;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (is_fence(lines[n])) {
            in_code = !in_code;
            continue;
        }
        if (in_code)
            continue;
        const std::string text = without_code_spans(lines[n]);
        // "](" ends a link's text; its target runs to the ")" (a title after a blank is left out).
        for (std::size_t at = text.find("]("); at != std::string::npos;
             at = text.find("](", at + 2)) {
            std::size_t end = text.find(')', at + 2);
            // With no ")" after this "](", a later one on the line cannot have any either.
            if (end == std::string::npos)
                break;
            std::string target = text.substr(at + 2, end - at - 2);
            // A target written as b.md "title" is cut to b.md; without a blank, find gives npos
            // and the whole target stays.
            target = target.substr(0, target.find(' '));
            found.push_back({static_cast<int>(n + 1), target});
        }
    }
    return found;
}

std::string anchor(std::string_view heading) {
    std::string slug;
    for (char c : heading) {
        // isalnum is undefined for negative values other than EOF, which a plain char of 80h and
        // above may have.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || std::isalnum(byte) || c == '-' || c == '_')
            slug += static_cast<char>(std::tolower(byte));
        else if (c == ' ')
            slug += '-';
    }
    return slug;
}

std::set<std::string> anchors(std::string_view markdown) {
    std::set<std::string> found;
    std::map<std::string, int> seen;
    bool in_code = false;
    for (const std::string& line : testsupport::lines_of(std::string(markdown))) {
        if (is_fence(line)) {
            in_code = !in_code;
            continue;
        }
        std::size_t hashes = line.find_first_not_of('#');
        // An empty line, or one of hashes only, gives npos, which has to be ruled out before
        // line[hashes] is read. One to six hashes and then a blank make a heading.
        if (in_code || hashes == 0 || hashes > 6 || hashes == std::string::npos ||
            line[hashes] != ' ')
            continue;
        std::string text = line.substr(hashes + 1);
        // Blanks left at the end would become hyphens in the anchor.
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        std::string slug = anchor(text);
        // The count before the increment is used: 0 leaves the first slug bare, and 1 gives the
        // second its "-1".
        int times = seen[slug]++;
        found.insert(times == 0 ? slug : slug + "-" + std::to_string(times));
    }
    return found;
}

std::vector<Block> marked_blocks(std::string_view markdown, std::string_view marker) {
    std::vector<Block> blocks;
    std::vector<std::string> lines = testsupport::lines_of(std::string(markdown));
    bool in_code = false;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (is_fence(lines[n]))
            in_code = !in_code;
        if (in_code || lines[n] != marker)
            continue;
        std::size_t fence = n + 1;
        while (fence < lines.size() && lines[fence].rfind("<!--", 0) == 0)
            ++fence;
        if (fence == lines.size() || !is_fence(lines[fence]))
            continue;
        Block block;
        block.line = static_cast<int>(fence + 1);
        // The block runs to the next fence or the end of the text. `n` does not move along, so the
        // outer loop meets these fences itself and keeps `in_code` right.
        for (std::size_t i = fence + 1; i < lines.size() && !is_fence(lines[i]); ++i)
            block.lines.push_back(lines[i]);
        blocks.push_back(block);
    }
    return blocks;
}

std::vector<std::string> commands(const Block& block) {
    std::vector<std::string> found;
    std::string pending;
    for (const std::string& line : block.lines) {
        // Skipped only between commands: after a line that ended in a backslash, a blank or `#`
        // line is joined to the command.
        if (pending.empty() && (line.find_first_not_of(' ') == std::string::npos ||
                                line[line.find_first_not_of(' ')] == '#'))
            continue;
        if (!line.empty() && line.back() == '\\') {
            pending += line.substr(0, line.size() - 1);
            continue;
        }
        found.push_back(pending + line);
        pending.clear();
    }
    // A backslash on the block's last line leaves a command still pending; it is given as far as
    // it goes.
    if (!pending.empty())
        found.push_back(pending);
    return found;
}

} // namespace docs
