// dict/port/: lexport, dictionaries to and from the tables of today's input methods.
// The three readers, each a small machine over the lines of its kind of table.
#pragma once

#include "dict/port/table_lines.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace lexport {

// Rime's *.dict.yaml: a YAML header up to the line "...", which may give the columns' order
// (`columns:`) and the candidates' order (`sort:`), then lines of tab-separated columns
// (text, code, weight by default) and "#" comments.
class RimeReader : public TableReader {
  public:
    void line(std::string_view line, std::uint32_t number, Table& t) override;
    void end(std::uint32_t last, Table& t) override;

  private:
    static constexpr std::size_t kNoColumn = SIZE_MAX;
    void header_line(std::string_view line, Table& t);
    void column(std::string_view name); // the next column that `columns:` names
    void entry_line(std::string_view line, std::uint32_t number, Table& t);

    bool in_header_ = true;
    bool in_columns_ = false; // reading the block list under `columns:`
    bool sort_original_ = false;
    // How many columns `columns:` names, and where the three read stand among them.
    std::size_t columns_ = 0;
    std::size_t text_at_ = kNoColumn;
    std::size_t code_at_ = kNoColumn;
    std::size_t weight_at_ = kNoColumn;
};

// The text form of an fcitx5 table: settings (`KeyCode=`, `Length=`, `Pinyin=` ...), an
// optional `[Rule]` section, then `[Data]` and lines of code and text.
class FcitxReader : public TableReader {
  public:
    void line(std::string_view line, std::uint32_t number, Table& t) override;
    void end(std::uint32_t last, Table& t) override;

  private:
    enum class Section : std::uint8_t { settings, rules, data };
    Section section_ = Section::settings;
    // The characters that mark pinyin, key-prompt and phrase-building lines, where set (a
    // setting given twice keeps its last).
    std::string markers_[3];
};

// A .cin table: `%keyword` lines (`%ename`, `%keyname begin` ... `%keyname end`,
// `%chardef begin` ... `%chardef end`), "#" comments, and in the chardef block lines of
// key and text.
class CinReader : public TableReader {
  public:
    void line(std::string_view line, std::uint32_t number, Table& t) override;
    void end(std::uint32_t last, Table& t) override;

  private:
    enum class Block : std::uint8_t { none, keyname, chardef };
    void keyword_line(std::string_view line, std::uint32_t number, Table& t);
    Block block_ = Block::none;
};

} // namespace lexport
