// dict/port/tests/: the tests of lexport's modules.
// A dictionary as a table: every key alternative with its value, an LB_List entry one
// candidate per code, in entry order, with each kind's header; and keys or values no line of
// a table carries, counted and left out.
#include "dict/port/export.h"

#include "dict/compile.h"
#include "dict/dump/read_image.h"

#include <gtest/gtest.h>

namespace lexport {
namespace {

lexdump::Dictionary dictionary(const std::string& source) {
    const lex::Compiled c = lex::compile_source(source);
    EXPECT_TRUE(c.written) << c.err;
    lexdump::ReadResult r = lexdump::read_dictionary(c.bytes);
    EXPECT_TRUE(r.ok) << r.error;
    return r.dict;
}

// zhong, guo, wen, bei, jing in GB2312 and in UTF-8.
const std::string kZhongGuo = "\xD6\xD0\xB9\xFA";
const std::string kWen = "\xCE\xC4";
const std::string kZhongGuo8 = "\xE4\xB8\xAD\xE5\x9B\xBD";
const std::string kWen8 = "\xE6\x96\x87";

TEST(Export, EveryKindWithItsHeader) {
    const lexdump::Dictionary d =
        dictionary("dictionary_name = T1\nformat_options = 4\nENTRY_BEGIN:\nzg|zhg = " + kZhongGuo +
                   "\nw * " + kWen + kZhongGuo + "\nc\\|d = " + kWen + "\n");
    const std::string lines[] = {"c|d", kWen8,          "w",  kWen8,      "w",   "\xE4\xB8\xAD",
                                 "w",   "\xE5\x9B\xBD", "zg", kZhongGuo8, "zhg", kZhongGuo8};
    std::string rime = "# Rime dictionary, written by lexport from a KIROS dictionary.\n---\n"
                       "name: \"T1\"\nversion: \"1.0\"\nsort: original\n...\n\n";
    std::string fcitx = "KeyCode=cdghwz|\nLength=3\n[Data]\n";
    std::string cin = "%gen_inp\n%ename T1\n%cname T1\n%encoding UTF-8\n%keyname begin\n";
    for (char k : std::string("cdghwz|"))
        cin += std::string(1, k) + " " + std::string(1, k) + "\n";
    cin += "%keyname end\n%chardef begin\n";
    std::string data;
    for (std::size_t i = 0; i < std::size(lines); i += 2) {
        rime += lines[i + 1] + "\t" + lines[i] + "\n";
        data += lines[i] + " " + lines[i + 1] + "\n";
    }
    const Exported r = export_table(d, TableKind::rime, Charset::gb2312, "x");
    EXPECT_EQ(r.text, rime);
    EXPECT_EQ(r.entries, 4u);
    EXPECT_EQ(r.candidates, 6u);
    EXPECT_EQ(export_table(d, TableKind::fcitx, Charset::gb2312, "x").text, fcitx + data);
    EXPECT_EQ(export_table(d, TableKind::cin, Charset::gb2312, "x").text,
              cin + data + "%chardef end\n");
}

TEST(Export, TheTwoLetterLayoutAndItsName) {
    const lexdump::Dictionary d = dictionary(
        "format_options = 1\nENTRY_BEGIN:\nk|kh = " + kZhongGuo + "\na = " + kWen + "\n");
    const Exported r = export_table(d, TableKind::rime, Charset::gb2312, "wubi");
    EXPECT_NE(r.text.find("name: \"wubi\"\n"), std::string::npos) << r.text;
    EXPECT_NE(
        r.text.find("...\n\n" + kWen8 + "\ta\n" + kZhongGuo8 + "\tk\n" + kZhongGuo8 + "\tkh\n"),
        std::string::npos)
        << r.text;
}

TEST(Export, WhatNoLineCarriesIsLeftOut) {
    // A key that a cin line would read as a comment, a code that converts to control
    // characters, a code not in the charset.
    const lexdump::Dictionary d = dictionary("ENTRY_BEGIN:\n\\#a = " + kWen +
                                             "\nb = \x01\x02\nc = \xFF\xFE\nd = " + kWen + "\n");
    const Exported cin_table = export_table(d, TableKind::cin, Charset::gb2312, "x");
    EXPECT_EQ(cin_table.entries, 4u);
    EXPECT_EQ(cin_table.left_key, 1u);
    EXPECT_EQ(cin_table.left_charset, 2u);
    EXPECT_EQ(cin_table.candidates, 1u);
    const Exported rime = export_table(d, TableKind::rime, Charset::gb2312, "x");
    EXPECT_EQ(rime.left_key, 0u);
    EXPECT_EQ(rime.candidates, 2u);
    EXPECT_NE(rime.text.find(kWen8 + "\t#a\n"), std::string::npos);

    // A Rime line whose text began with "#" would be a comment; a cin key name line that
    // began with "#" or "%" a comment or a keyword line.
    const lexdump::Dictionary odd = dictionary("ENTRY_BEGIN:\na = #b\na%# = " + kWen + "\n");
    const Exported r = export_table(odd, TableKind::rime, Charset::gb2312, "x");
    EXPECT_EQ(r.left_charset, 1u);
    EXPECT_EQ(r.candidates, 1u);
    const std::string cin = export_table(odd, TableKind::cin, Charset::gb2312, "x").text;
    EXPECT_NE(cin.find("%keyname begin\na a\n%keyname end\n"), std::string::npos) << cin;
    EXPECT_NE(cin.find("\na%# " + kWen8 + "\n"), std::string::npos) << cin;
}

} // namespace
} // namespace lexport
