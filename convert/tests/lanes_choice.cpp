// Runs the routine tests on the way KIROS_TEST_LANES names (plain, sse2 or avx2) instead of the
// fastest: the test suite is registered once for each way. On a processor that lacks the way
// named, every test is skipped.
#include "convert/routines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace {

class lanes_choice : public ::testing::Environment {
  public:
    void SetUp() override {
        const char* name = std::getenv("KIROS_TEST_LANES");
        if (name == nullptr)
            return;
        const std::string_view way = name;
        const convert::lanes_path path = way == "plain"  ? convert::lanes_path::plain
                                         : way == "sse2" ? convert::lanes_path::sse2
                                                         : convert::lanes_path::avx2;
        if (!convert::select_lanes_path(path))
            GTEST_SKIP() << "this processor or build has no " << way << " way";
    }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new lanes_choice);

} // namespace
