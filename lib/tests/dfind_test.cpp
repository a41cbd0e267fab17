// The library's dfind, dnext (lib/dosrt.h) and filesize (lib/dosfn.h) against a DOS whose find
// functions are scripted by the test.
#include "lib/dosfn.h"
#include "lib/dosrt.h"

#include "dos/dos_services.h"
#include "dos/errors.h"
#include "dos/far_heap.h"
#include "dos/memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dos::FarPtr;

// What the scripted find functions saw, and the sizes they hand out in turn.
struct Script {
    std::vector<uint32_t> sizes;
    // Index of the size to hand out next; zero also means that the current search has found
    // nothing yet.
    uint32_t next = 0;
    std::vector<std::string> names_asked;
    std::vector<FarPtr> dta_at_find;
};
// The scripted handlers are plain functions without access to the fixture, so they reach the
// running test's Script through this pointer, which is null between tests.
Script* script = nullptr;

// Serves find-next directly and find-first through scripted_find_first. Once the sizes run out,
// the error depends on next: an empty script fails with file not found, while {100, 200} fails on
// the third call with no more files.
void hand_out(dos::Machine& m, dos::Regs& r) {
    script->dta_at_find.push_back(m.dta);
    if (script->next >= script->sizes.size()) {
        dos::dos_fail(r, script->next == 0 ? dos::error_file_not_found : dos::error_no_more_files);
        return;
    }
    // Offsets 26 and 30 are where DOS puts the size and the name of a found file in the DTA.
    dos::write32(m, dos::far_add(m.dta, 26), script->sizes[script->next++]);
    dos::write_string(m, dos::far_add(m.dta, 30), "X.DIC");
    dos::dos_ok(r);
}

void scripted_find_first(dos::Machine& m, dos::Regs& r) {
    script->names_asked.push_back(*dos::read_string(m, FarPtr{r.ds, r.dx}, 128));
    // Each search starts again at the first size, whatever the one before used up.
    script->next = 0;
    hand_out(m, r);
}

struct DfindScripted : ::testing::Test {
    dos::Machine m;
    Script s;
    FarPtr own_dta = dos::far_alloc(m, 128);
    FarPtr info = dos::far_alloc(m, sizeof(FILEINFO));
    DfindScripted() {
        script = &s;
        dos::install_dos(m);
        // These replace functions 4Eh and 4Fh, so they are set after install_dos has put the DOS
        // services in place.
        dos::set_dos_function(m, 0x4E, scripted_find_first);
        dos::set_dos_function(m, 0x4F, hand_out);
        // Gives the tests a known DTA, so they can tell whether a library call put it back.
        chgdta(m, own_dta);
    }
    ~DfindScripted() override { script = nullptr; }
};

TEST_F(DfindScripted, FindsIntoTheRecordAndPutsTheCallersDtaBack) {
    s.sizes = {100, 200};
    const dos::FarBlock name(m, "OUT\\*.DIC");
    ASSERT_EQ(dfind(m, info, name.ptr(), 0), 0);
    EXPECT_EQ(read_fileinfo(m, info).size, 100);
    EXPECT_EQ(m.dta, own_dta);
    ASSERT_EQ(dnext(m, info), 0);
    EXPECT_EQ(read_fileinfo(m, info).size, 200);
    EXPECT_EQ(dnext(m, info), -1);
    EXPECT_EQ(m.rtl_error, dos::error_no_more_files);
    EXPECT_EQ(m.dta, own_dta);
    // One entry per find call, the failing one included: the DTA pointed at the record each time,
    // although own_dta was back in place after every call.
    EXPECT_EQ(s.dta_at_find, (std::vector<FarPtr>{info, info, info}));
    EXPECT_EQ(s.names_asked, std::vector<std::string>{"OUT\\*.DIC"});
    EXPECT_EQ(dos::read32(m, own_dta), 0u); // the caller's DTA was not written
}

TEST_F(DfindScripted, FailureGivesMinusOneAndRecordsTheError) {
    // s.sizes is empty here, so the very first find fails.
    const dos::FarBlock name(m, "NONE.TXT");
    EXPECT_EQ(dfind(m, info, name.ptr(), 0x16), -1);
    EXPECT_EQ(m.rtl_error, dos::error_file_not_found);
    EXPECT_EQ(m.dta, own_dta);
}

TEST_F(DfindScripted, FilesizeIsTheFirstMatchOrZero) {
    const auto size_of = [&](const char* path) {
        // The block lives only inside the lambda, so the path is gone again before far_blocks is
        // counted.
        const dos::FarBlock name(m, path);
        return filesize(m, name.ptr());
    };
    s.sizes = {123456, 7};
    EXPECT_EQ(size_of("out/wubi86.dic"), 123456);
    EXPECT_EQ(s.names_asked, std::vector<std::string>{"out/wubi86.dic"});
    s.sizes = {};
    EXPECT_EQ(size_of("missing.dic"), 0);
    EXPECT_EQ(m.dta, own_dta);
    // The two blocks that remain are the fixture's own_dta and info.
    EXPECT_TRUE(m.far_blocks.size() == 2); // filesize gave its own blocks back
}

} // namespace
