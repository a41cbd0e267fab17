// What lexport's whole-program tests share: a scratch folder to run the programs in, and
// lexport, lexforge and lexdump run there as a user runs them.
#pragma once

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace porttest {

class PortRun : public ::testing::Test {
  protected:
    testsupport::RunOptions here() const { return testsupport::in_folder(dir.path()); }
    testsupport::RunResult run(const std::string& program, const std::vector<std::string>& args) {
        return testsupport::run_program(program, args, here());
    }
    testsupport::RunResult lexport(const std::vector<std::string>& args) {
        return run("lexport", args);
    }
    // Compiles `source` into NAME.dic with lexforge, which must report no ERROR line nor
    // call the file unusable; its report.
    std::string compile(const std::string& source, const std::string& name) {
        testsupport::write_file(dir.file(name + ".src"), source);
        auto r = run("lexforge", {name + ".src", name + ".dic"});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("Warning"), std::string::npos) << r.out;
        return r.out;
    }
    std::string listing(const std::string& dic) {
        auto r = run("lexdump", {dic});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }
    testsupport::TempDir dir;
};

} // namespace porttest
