// INT 21h find first / find next on mounted drives (dos/find.h, dos/host_drive.h): enumeration,
// the record, names, attributes, errors and the boundary of the mounted folder.
#include "dos/dos_services.h"
#include "dos/drives.h"
#include "dos/errors.h"
#include "dos/far_heap.h"
#include "dos/find.h"
#include "dos/find_record.h"
#include "dos/host_drive.h"
#include "dos/interrupts.h"
#include "dos/memory.h"

#include "tests/support/run_program.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fr = dos::find_record;
using dos::FarPtr;
using dos::Regs;
using testsupport::write_file;
using Names = std::vector<std::string>;

// A fresh machine with a temporary folder mounted as D:, the current drive.
struct FindTest : ::testing::Test {
    // Declared before the machine, so it is destroyed after it: the folder still exists while the
    // machine and its drives are taken down.
    testsupport::TempDir tmp;
    dos::Machine m;
    // The initializer allocates from m, so this member has to stay below it.
    FarPtr dta = dos::far_alloc(m, 128);

    // The transfer address is set directly in the machine. Tests assign m.dta again to choose
    // which search record the next call works on.
    FindTest() {
        dos::install_dos(m);
        dos::mount_host_folder(m, 'D', tmp.path());
        dos::set_current_drive(m, 'D');
        m.dta = dta;
    }

    // Missing parent folders are created too, so one call can make "Program Files/Sub Dir".
    void make_dir(const std::string& name) { std::filesystem::create_directories(tmp.file(name)); }
    void make_file(const std::string& name, size_t bytes = 0) {
        write_file(tmp.file(name), std::string(bytes, 'x'));
    }

    // Results come back in two places: carry and AX in the returned registers, the entry found in
    // the record at m.dta. The path is handed over only here; find_next passes none.
    Regs find_first(const std::string& path, uint16_t attr) {
        const dos::FarBlock name(m, path);
        Regs r;
        r.ax = 0x4E00;
        r.cx = attr;
        r.ds = name.ptr().seg;
        r.dx = name.ptr().off;
        dos::interrupt(m, 0x21, r);
        return r;
    }
    // Only the function number is set. Which search goes on is decided by the record m.dta points
    // at, so a test that switches between searches must set m.dta first.
    Regs find_next() {
        Regs r;
        r.ax = 0x4F00;
        dos::interrupt(m, 0x21, r);
        return r;
    }
    // The limit of 13 is 8 + 1 + 3 characters and the terminating zero. A name without that zero
    // would leave nothing to dereference, so call this only after a successful search.
    std::string found_name() { return *dos::read_string(m, dos::far_add(m.dta, fr::name), 13); }
    uint32_t found_size() { return dos::read32(m, dos::far_add(m.dta, fr::size)); }
    uint8_t found_attr() { return dos::read8(m, dos::far_add(m.dta, fr::attr)); }
    // Deletes through INT 21h 41h: 0, or the DOS error.
    uint16_t del(const std::string& path) {
        const dos::FarBlock name(m, path);
        Regs r;
        r.ax = 0x4100;
        r.ds = name.ptr().seg;
        r.dx = name.ptr().off;
        dos::interrupt(m, 0x21, r);
        return r.carry() ? r.ax : 0;
    }

    // Every name a search finds, in order; "error N" when find first fails.
    Names all(const std::string& path, uint16_t attr) {
        Regs r = find_first(path, attr);
        if (r.carry()) {
            return {"error " + std::to_string(r.ax)};
        }
        Names names;
        while (!r.carry()) {
            names.push_back(found_name());
            r = find_next();
        }
        // The loop stops at any error, so this check makes sure the search ran to its end and was
        // not cut short by a different failure.
        EXPECT_EQ(r.ax, dos::error_no_more_files);
        return names;
    }
};

TEST_F(FindTest, WildcardEnumeratesEveryMatchToItsEnd) {
    for (const char* name : {"b.dic", "a.dic", "c.txt", "d.dic"}) {
        make_file(name, 3);
    }
    EXPECT_EQ(all("*.DIC", 0), (Names{"A.DIC", "B.DIC", "D.DIC"}));
    EXPECT_EQ(all("d:\\*.*", 0), (Names{"A.DIC", "B.DIC", "C.TXT", "D.DIC"}));
    EXPECT_EQ(all("?.t*", 0), (Names{"C.TXT"}));
    EXPECT_TRUE(find_next().carry()); // and stays at its end
    EXPECT_EQ(find_next().ax, dos::error_no_more_files);
}

// The host's time zone, set for one test and put back after it.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* tz) : tz_(std::in_place, "TZ", tz) { ::tzset(); }
    ~ScopedTimeZone() {
        tz_.reset();
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    std::optional<testsupport::ScopedEnv> tz_;
};

bool set_mtime(const std::string& path, std::time_t when) {
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    struct stat st {};
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 && ::stat(path.c_str(), &st) == 0 &&
           st.st_mtime == when;
}

// Fixed instants and the DOS words for them, worked out by hand: hours << 11 | minutes << 5 |
// seconds / 2, and (year - 1980) << 9 | month << 5 | day, in the host's local time; before
// 1980 the first moment of 1980, after 2107 its last even second.
struct Instant {
    const char* tz;
    std::time_t when;
    uint16_t time;
    uint16_t date;
    const char* what;
};
const Instant instants[] = {
    {"UTC0", 315532800, 0x0000, 0x0021, "1980-01-01 00:00:00, the first DOS moment"},
    {"UTC0", 315532801, 0x0000, 0x0021, "1980-01-01 00:00:01, seconds halved"},
    {"UTC0", 315532799, 0x0000, 0x0021, "1979-12-31 23:59:59, before DOS"},
    {"UTC0", 0, 0x0000, 0x0021, "1970-01-01 00:00:00"},
    {"UTC0", -86400, 0x0000, 0x0021, "1969-12-31"},
    {"UTC0", 946684798, 0xBF7D, 0x279F, "1999-12-31 23:59:58"},
    {"UTC0", 951825600, 0x6000, 0x285D, "2000-02-29 12:00:00, a leap day"},
    {"UTC0", 1700000000, 0xB1AA, 0x576E, "2023-11-14 22:13:20"},
    {"UTC0", 1700000039, 0xB1BD, 0x576E, "2023-11-14 22:13:59"},
    {"UTC0", 2147483648, 0x19C4, 0x7433, "2038-01-19 03:14:08, past 32-bit time"},
    {"UTC0", 4354819198, 0xBF7D, 0xFF9F, "2107-12-31 23:59:58, the last DOS moment"},
    {"UTC0", 4354819199, 0xBF7D, 0xFF9F, "2107-12-31 23:59:59"},
    {"UTC0", 4354819200, 0xBF7D, 0xFF9F, "2108-01-01 00:00:00, after DOS"},
    {"JST-9", 1700000000, 0x39AA, 0x576F, "2023-11-15 07:13:20 in Tokyo"},
    {"JST-9", 315532800, 0x4800, 0x0021, "1980-01-01 09:00:00 in Tokyo"},
    {"JST-9", 315500400, 0x0000, 0x0021, "1980-01-01 00:00:00 in Tokyo"},
    {"JST-9", 315500399, 0x0000, 0x0021, "1979-12-31 23:59:59 in Tokyo"},
    {"JST-9", 4354786798, 0xBF7D, 0xFF9F, "2107-12-31 23:59:58 in Tokyo"},
    {"JST-9", 4354819198, 0xBF7D, 0xFF9F, "2108-01-01 08:59:58 in Tokyo"},
    {"EST5", 315532800, 0x0000, 0x0021, "1979-12-31 19:00:00 in New York"},
    {"EST5", 315550800, 0x0000, 0x0021, "1980-01-01 00:00:00 in New York"},
    {"EST5", 315550802, 0x0001, 0x0021, "1980-01-01 00:00:02 in New York"},
};

TEST(dos_time_date, FixedInstantsInLocalTime) {
    for (const Instant& i : instants) {
        const ScopedTimeZone zone(i.tz);
        uint16_t time = 0xEEEE;
        uint16_t date = 0xEEEE;
        dos::dos_time_date(i.when, time, date);
        EXPECT_EQ(time, i.time) << i.what;
        EXPECT_EQ(date, i.date) << i.what;
    }
}

// The same instants as a file's modification time, through find first's record.
TEST_F(FindTest, RecordHoldsTheFilesTimeAsDosWords) {
    make_file("when.txt");
    for (const Instant& i : instants) {
        const ScopedTimeZone zone(i.tz);
        ASSERT_TRUE(set_mtime(tmp.file("when.txt"), i.when)) << i.what;
        ASSERT_FALSE(find_first("WHEN.TXT", 0).carry()) << i.what;
        EXPECT_EQ(dos::read16(m, dos::far_add(m.dta, fr::time)), i.time) << i.what;
        EXPECT_EQ(dos::read16(m, dos::far_add(m.dta, fr::date)), i.date) << i.what;
    }
}

TEST_F(FindTest, RecordHoldsAttributeTimeSizeAndName) {
    make_file("data.bin", 70000);
    ::chmod(tmp.file("data.bin").c_str(), 0444);
    const ScopedTimeZone zone("UTC0");
    ASSERT_TRUE(set_mtime(tmp.file("data.bin"), 1700000000)); // 2023-11-14 22:13:20

    dos::fill_bytes(m, m.dta, fr::size_bytes + 1, 0xEE);
    ASSERT_FALSE(find_first("DATA.BIN", 0).carry());
    EXPECT_EQ(found_attr(), dos::attr_archive | dos::attr_read_only);
    EXPECT_EQ(found_size(), 70000u);
    EXPECT_EQ(dos::read16(m, dos::far_add(m.dta, fr::time)), 0xB1AA);
    EXPECT_EQ(dos::read16(m, dos::far_add(m.dta, fr::date)), 0x576E);
    EXPECT_EQ(found_name(), "DATA.BIN");
    EXPECT_EQ(dos::read8(m, dos::far_add(m.dta, fr::name + 12)), 0);     // zero-filled
    EXPECT_EQ(dos::read8(m, dos::far_add(m.dta, fr::size_bytes)), 0xEE); // nothing past 43
}

TEST_F(FindTest, CopyOfTheRecordContinuesTheSameSearch) {
    for (const char* name : {"1.x", "2.x", "3.x", "4.x"}) {
        make_file(name);
    }
    ASSERT_FALSE(find_first("*.X", 0).carry());
    ASSERT_FALSE(find_next().carry());
    const FarPtr copy = dos::far_alloc(m, 128);
    uint8_t record[fr::size_bytes];
    dos::read_bytes(m, dta, record);
    dos::write_bytes(m, copy, record);

    // The other search gets a record of its own; run on the first one, it would overwrite the
    // state that is to be continued.
    m.dta = dos::far_alloc(m, 128);
    EXPECT_EQ(all("*.*", 0).size(), 4u); // another search in between
    m.dta = dta;
    ASSERT_FALSE(find_next().carry());
    EXPECT_EQ(found_name(), "3.X");
    m.dta = copy;
    ASSERT_FALSE(find_next().carry());
    EXPECT_EQ(found_name(), "3.X");
    ASSERT_FALSE(find_next().carry());
    EXPECT_EQ(found_name(), "4.X");
    EXPECT_TRUE(find_next().carry());
}

TEST_F(FindTest, DamagedOrStaleRecordEndsTheSearch) {
    make_file("a.x");
    make_file("b.x");
    ASSERT_FALSE(find_first("*.X", 0).carry());
    uint8_t record[fr::size_bytes];
    dos::read_bytes(m, dta, record);

    // Each try starts again from the saved record with one byte replaced, so neither an earlier
    // change nor the progress of a successful call carries over to the next try.
    const auto next_from = [&](uint32_t at, uint8_t value) {
        uint8_t changed[fr::size_bytes];
        std::copy(std::begin(record), std::end(record), changed);
        changed[at] = value;
        dos::write_bytes(m, dta, changed);
        return find_next();
    };
    EXPECT_FALSE(next_from(fr::state_attr, record[fr::state_attr]).carry()); // untouched: fine
    // Any byte of the search state changed: the search is over, whatever the byte held.
    for (uint32_t at = 0; at < fr::state_bytes; ++at) {
        // XOR with a nonzero value changes the byte whatever it held: 01h flips the lowest bit,
        // 80h the highest and FFh all eight.
        for (const uint8_t flip : {0x01, 0x80, 0xFF}) {
            const Regs r = next_from(at, static_cast<uint8_t>(record[at] ^ flip));
            EXPECT_TRUE(r.carry()) << at << " " << int{flip};
            EXPECT_EQ(r.ax, dos::error_no_more_files) << at << " " << int{flip};
        }
    }
    // A record of the drive before it was mounted again names no list of the new mount.
    dos::mount_host_folder(m, 'D', tmp.path());
    EXPECT_EQ(next_from(fr::state_attr, record[fr::state_attr]).ax, dos::error_no_more_files);
    // The same intact record is tried once more with no drive behind it, and the search must end
    // with the same error as after the new mount.
    dos::unmount(m, 'D');
    EXPECT_EQ(next_from(fr::state_attr, record[fr::state_attr]).ax, dos::error_no_more_files);
}

// Each of the 100 outer matches runs three complete inner searches, 300 in all. Had the drives
// only a limited number of places for open searches, the outer one would lose its own long before
// the end.
TEST_F(FindTest, ASearchOutlivesAnyNumberOfSearchesInBetween) {
    for (int i = 0; i < 100; ++i) {
        make_file("file" + std::to_string(i) + ".txt", static_cast<size_t>(i));
    }
    const FarPtr inner = dos::far_alloc(m, 128);
    Names outer;
    for (Regs r = find_first("*.TXT", 0); !r.carry(); r = find_next()) {
        outer.push_back(found_name());
        // What a size lookup of every match does between two find-next calls.
        m.dta = inner;
        for (int k = 0; k < 3; ++k) {
            EXPECT_FALSE(find_first(outer.back(), 0).carry());
            // The name has no wildcards, so its one match must also be its last.
            EXPECT_TRUE(find_next().carry());
        }
        // Must come before the loop's find_next, which would otherwise go on with the finished
        // inner search and end the loop after one file.
        m.dta = dta;
    }
    EXPECT_EQ(outer.size(), 100u);
    // 100 results with 100 different names mean that nothing came twice and, with 100 files in the
    // folder, that nothing was left out.
    EXPECT_EQ(std::set<std::string>(outer.begin(), outer.end()).size(), 100u);
}

// Deleting what a search found, a file it has not reached yet and adding one, while it runs.
TEST_F(FindTest, ChangesDuringASearchNeitherRepeatNorSkip) {
    std::set<std::string> expected;
    for (int i = 0; i < 20; ++i) {
        const std::string n = std::to_string(i);
        make_file("f" + n + ".txt");
        // f9.txt is deleted on the host before the search gets to it, so it must not be reported.
        if (i != 9) {
            expected.insert("F" + n + ".TXT");
        }
    }
    Names found;
    for (Regs r = find_first("*.TXT", 0); !r.carry(); r = find_next()) {
        found.push_back(found_name());
        // The entry is deleted before the next call, so each step has to continue from a file that
        // no longer exists.
        EXPECT_EQ(del(found.back()), 0) << found.back();
        // In name order the files run f0, f1, f10, f11, f12, … f9, so the fifth match is F12.TXT
        // and f9.txt is still the last one ahead.
        if (found.size() == 5) {
            std::filesystem::remove(tmp.file("f9.txt")); // behind the machine's back
            make_file("new.txt");
        }
    }
    std::set<std::string> once(found.begin(), found.end());
    EXPECT_EQ(once.size(), found.size()) << "an entry came twice";
    once.erase("NEW.TXT"); // may or may not be reached: it was not there at find first
    EXPECT_EQ(once, expected);
    // A new search sees the folder as it is now: every original file was deleted, either here or
    // on the host, and only the added one is left.
    EXPECT_EQ(all("*.TXT", 0), Names{"NEW.TXT"});
}

// Within a drive's life an alias names one host file until that file goes, whatever comes and
// goes beside it; a new mount names the folder from its content alone.
TEST_F(FindTest, AliasesHoldStillWhileSiblingsComeAndGo) {
    const auto host = [](int i) {
        return std::string("LongFile") + (i < 10 ? "0" : "") + std::to_string(i) + ".txt";
    };
    // Each file's size tells which host file an alias leads to: LongFile07.txt has 7 bytes, so
    // LONGFI~7.TXT must show 7. No match gives -1, which no size can equal.
    const auto size_of = [&](const std::string& name) -> int64_t {
        return find_first(name, 0).carry() ? -1 : int64_t{found_size()};
    };
    for (int i = 1; i <= 12; ++i) {
        make_file(host(i), static_cast<size_t>(i));
    }
    // The pattern wants "1" as the eighth character. A two-digit number takes one more letter from
    // the stem, so ~1 follows LONGFI and ~11 follows LONGF, and both names are 8 characters long.
    EXPECT_EQ(all("???????1.TXT", 0), (Names{"LONGFI~1.TXT", "LONGF~11.TXT"}));
    EXPECT_EQ(del("LONGFI~1.TXT"), 0);
    EXPECT_FALSE(std::filesystem::exists(tmp.file(host(1))));
    make_file("LongFile00.txt", 100);
    ASSERT_FALSE(find_first("LongFile00.txt", 0).carry());
    EXPECT_EQ(found_name(), "LONGF~13.TXT"); // a name of its own, not the deleted file's
    EXPECT_EQ(size_of("LONGFI~1.TXT"), -1);
    for (int i = 2; i <= 12; ++i) {
        const std::string alias =
            i < 10 ? "LONGFI~" + std::to_string(i) + ".TXT" : "LONGF~" + std::to_string(i) + ".TXT";
        EXPECT_EQ(size_of(alias), i) << alias;
    }
    // ~1 was deleted and the new file's ~13 ends in 3, so of the two names matched earlier only
    // ~11 is left.
    EXPECT_EQ(all("???????1.TXT", 0), Names{"LONGF~11.TXT"});
    make_file(host(1), 101); // the host name comes back, to its old place and name
    EXPECT_EQ(size_of("LONGFI~1.TXT"), 101);
    // LongFile00.txt sorts before LongFile01.txt on the host, yet the returned file is listed
    // first: it has its old position again, and the newcomer stands behind the entries that were
    // there before it.
    EXPECT_EQ(all("LONGF*.TXT", 0).front(), "LONGFI~1.TXT");

    dos::mount_host_folder(m, 'D', tmp.path());
    // The 13 files are now numbered afresh in host order: 00 gets ~1 with its 100 bytes, 01 gets
    // ~2, and 12 gets ~13 with its 12 bytes.
    EXPECT_EQ(size_of("LONGFI~1.TXT"), 100); // LongFile00.txt now comes first
    EXPECT_EQ(size_of("LONGF~13.TXT"), 12);
}

TEST_F(FindTest, FilesOf2GiBAndMoreShowTheLargestSize) {
    struct Case {
        const char* name;
        uint64_t bytes;
        uint32_t shown;
    };
    // 7FFFFFFFh is the largest signed 32-bit value, and bigger files show it too. 3 GiB would fit
    // 32 unsigned bits and is capped all the same; 5 GiB cut to its low 32 bits would appear as
    // 40000000h, a believable 1 GiB.
    for (const Case c :
         {Case{"under.bin", 0x7FFFFFFF, 0x7FFFFFFF}, Case{"at.bin", 0x80000000, 0x7FFFFFFF},
          Case{"three.bin", uint64_t{3} << 30, 0x7FFFFFFF},
          Case{"huge.bin", uint64_t{5} << 30, 0x7FFFFFFF}}) {
        make_file(c.name);
        std::filesystem::resize_file(tmp.file(c.name), c.bytes); // sparse
        ASSERT_FALSE(find_first(c.name, 0).carry()) << c.name;
        EXPECT_EQ(found_size(), c.shown) << c.name;
    }
}

TEST_F(FindTest, DotNamesAreOrdinaryAndDirectoriesNeedTheirBit) {
    make_file("plain.txt");
    make_file("ro.txt");
    ::chmod(tmp.file("ro.txt").c_str(), 0444);
    make_file(".profile");
    make_dir("sub");
    make_dir("sub/inner");
    make_file("sub/f.txt");
    struct Case {
        uint16_t attr;
        Names names;
    };
    // .profile comes first because a dot sorts before letters, and it is listed even without the
    // hidden bit (02h). The read-only file is found with attribute 00h as well; only the directory
    // depends on its bit, 10h. The root lists no "." or "..", unlike SUB below.
    for (const Case& c : {Case{0x00, {"PROFIL~1", "PLAIN.TXT", "RO.TXT"}},
                          Case{0x01, {"PROFIL~1", "PLAIN.TXT", "RO.TXT"}},
                          Case{0x02, {"PROFIL~1", "PLAIN.TXT", "RO.TXT"}},
                          Case{0x10, {"PROFIL~1", "PLAIN.TXT", "RO.TXT", "SUB"}},
                          Case{0x16, {"PROFIL~1", "PLAIN.TXT", "RO.TXT", "SUB"}}}) {
        EXPECT_EQ(all("*.*", c.attr), c.names) << c.attr;
    }
    EXPECT_EQ(all(".profile", 0), Names{"PROFIL~1"});
    // This reads the record after the search has ended, so it relies on a failing find_next
    // leaving the last entry in place.
    EXPECT_EQ(found_attr(), dos::attr_archive);
    EXPECT_EQ(all("SUB\\*.*", 0x10), (Names{".", "..", "F.TXT", "INNER"}));
    EXPECT_EQ(all("SUB", 0), Names{"error 18"}); // a directory is no file
    EXPECT_EQ(all("SUB", 0x10), Names{"SUB"});
}

// A drive kept in memory, to show system files, the volume label and the interface on their
// own: one root directory, list 0.
struct ListDrive final : dos::Drive {
    // A deleted entry keeps its slot and is only marked, so the positions of the others do not
    // move.
    std::vector<dos::DirSlot> slots;
    uint16_t list_dir(dos::PathParts dir, uint32_t& number) override {
        number = 0;
        return dir.empty() ? 0 : dos::error_path_not_found;
    }
    uint16_t locate(dos::PathParts dir, std::string_view name, uint32_t& number,
                    uint32_t& position) override {
        if (!dir.empty()) {
            return dos::error_path_not_found;
        }
        // The output parameter is also the loop counter, so at a match it already holds the
        // position to return. The comparison is exact: names must be given in upper case, as they
        // are stored.
        for (position = 0; position < slots.size(); ++position) {
            if (slots[position].entry.name == name && !slots[position].deleted) {
                number = 0;
                return 0;
            }
        }
        return dos::error_file_not_found;
    }
    // Any other list number yields an empty list, not an error.
    std::span<const dos::DirSlot> entries(uint32_t number) override {
        return number == 0 ? std::span<const dos::DirSlot>(slots) : std::span<const dos::DirSlot>{};
    }
    uint16_t refresh_entry(uint32_t, uint32_t position) override {
        return slots[position].deleted ? dos::error_file_not_found : 0;
    }
    uint16_t remove_file(dos::PathParts) override { return dos::error_access_denied; }
    uint16_t disk_space(dos::DiskSpace&) override { return 0; }
};

// What each search attribute finds: exactly 08h the label alone; any other the entries its
// other bits admit, and the label first when 08h is among them.
TEST_F(FindTest, AttributeTable) {
    auto drive = std::make_unique<ListDrive>();
    // 27h combines archive, system, hidden and read-only. The last entry is marked deleted, so it
    // must appear in no row of the table, although its attribute alone would admit it.
    drive->slots = {{{"IO.SYS", 0x27, 1, 0, 0}},     {{"CONFIG.SYS", 0x20, 2, 0, 0}},
                    {{"DOS", 0x10, 0, 0, 0}},        {{"HIDDEN.TXT", 0x22, 3, 0, 0}},
                    {{"README.TXT", 0x21, 4, 0, 0}}, {{"GONE.TXT", 0x20, 5, 0, 0}, true}};
    drive->volume_label = "KIROSDISK01";
    dos::mount(m, 'E', std::move(drive));
    // The 11 label characters are shown like a file name: the first 8, a dot, then the last 3.
    const std::string label = "KIROSDIS.K01";
    struct Case {
        uint16_t attr;
        Names names;
    };
    // An entry is found when its hidden (02h), system (04h) and directory (10h) bits are all in
    // the search attribute; read-only and archive bits hold nothing back. README.TXT with 21h is
    // therefore in every row but the one for the label alone.
    for (const Case& c : {
             Case{0x00, {"CONFIG.SYS", "README.TXT"}},
             Case{0x01, {"CONFIG.SYS", "README.TXT"}},
             Case{0x02, {"CONFIG.SYS", "HIDDEN.TXT", "README.TXT"}},
             Case{0x04, {"CONFIG.SYS", "README.TXT"}}, // IO.SYS is also hidden
             Case{0x06, {"IO.SYS", "CONFIG.SYS", "HIDDEN.TXT", "README.TXT"}},
             Case{0x08, {label}},
             Case{0x0A, {label, "CONFIG.SYS", "HIDDEN.TXT", "README.TXT"}},
             Case{0x10, {"CONFIG.SYS", "DOS", "README.TXT"}},
             Case{0x18, {label, "CONFIG.SYS", "DOS", "README.TXT"}},
             Case{0x20, {"CONFIG.SYS", "README.TXT"}},
             Case{0x28, {label, "CONFIG.SYS", "README.TXT"}},
             Case{0x3F, {label, "IO.SYS", "CONFIG.SYS", "DOS", "HIDDEN.TXT", "README.TXT"}},
             Case{0xFF, {label, "IO.SYS", "CONFIG.SYS", "DOS", "HIDDEN.TXT", "README.TXT"}},
         }) {
        EXPECT_EQ(all("E:*.*", c.attr), c.names) << c.attr;
    }
    EXPECT_EQ(all("E:*.SYS", 0x08), Names{"error 18"}); // the label's name does not match
    EXPECT_EQ(all("E:K*.*", 0x08), Names{label});
    EXPECT_EQ(found_attr(), dos::attr_volume);
    EXPECT_EQ(all("E:K*.*", 0x28), Names{label});
    EXPECT_EQ(all("E:README.TXT", 0x3F), Names{"README.TXT"});
    EXPECT_EQ(all("E:\\X\\*.*", 0), Names{"error 3"});
    // A search for the label alone still checks the directory first, so a bad path gives error 3
    // and not 18.
    EXPECT_EQ(all("E:\\X\\*.*", 0x08), Names{"error 3"});

    // On a host folder: the label only in its root; a missing directory is still error 3.
    make_dir("sub");
    make_file("sub/f.txt");
    make_file("top.txt");
    EXPECT_EQ(all("D:*.*", 0x08), Names{"error 18"}); // a host folder has no label
    // Drives are numbered from 0 = A:, so 3 is D:. The label has 8 characters and appears without
    // a dot.
    dos::drive_at(m, 3)->volume_label = "HOSTDISK";
    EXPECT_EQ(all("D:*.*", 0x18), (Names{"HOSTDISK", "SUB", "TOP.TXT"}));
    EXPECT_EQ(all("D:SUB\\*.*", 0x18), (Names{".", "..", "F.TXT"}));
    EXPECT_EQ(all("D:SUB\\*.*", 0x08), Names{"error 18"});
    EXPECT_EQ(all("D:NODIR\\*.*", 0x08), Names{"error 3"});
}

TEST_F(FindTest, LongAndCollidingHostNamesAppearUnderAliasesThatLeadBack) {
    make_file("LongFileName.html", 11);
    make_file("README.TXT", 22);
    make_file("readme.txt", 33);
    make_file("Mixed.Case", 44);
    // Upper-case letters sort before lower-case ones, so README.TXT comes before readme.txt and
    // keeps the plain name. Mixed.Case needs an alias only because its extension has four letters.
    EXPECT_EQ(all("*.*", 0), (Names{"LONGFI~1.HTM", "MIXED~1.CAS", "README.TXT", "README~1.TXT"}));
    struct Case {
        const char* typed;
        const char* dos;
        uint32_t size;
    };
    // An exact host name wins over a DOS name: "readme.txt" leads to the 33-byte file whose alias
    // is README~1.TXT. "Readme.Txt" is no host name here, so it is upper-cased and finds
    // README.TXT with 22 bytes.
    for (const Case c :
         {Case{"LONGFI~1.HTM", "LONGFI~1.HTM", 11}, Case{"longfi~1.htm", "LONGFI~1.HTM", 11},
          Case{"LongFileName.html", "LONGFI~1.HTM", 11}, // exact host name
          Case{"README.TXT", "README.TXT", 22}, Case{"readme.txt", "README~1.TXT", 33},
          Case{"Readme.Txt", "README.TXT", 22}, Case{"README~1.TXT", "README~1.TXT", 33},
          Case{"mixed~1.cas", "MIXED~1.CAS", 44}, Case{"Mixed.Case", "MIXED~1.CAS", 44},
          Case{"LONGFI*.*", "LONGFI~1.HTM", 11}}) {
        ASSERT_FALSE(find_first(c.typed, 0).carry()) << c.typed;
        EXPECT_EQ(found_name(), c.dos) << c.typed;
        EXPECT_EQ(found_size(), c.size) << c.typed;
    }
    // A long name must match the host's spelling exactly. In lower case it is neither that name
    // nor the alias, so nothing is found.
    EXPECT_EQ(find_first("longfilename.html", 0).ax, dos::error_no_more_files);
}

TEST_F(FindTest, DirectoriesByAliasAndExactHostName) {
    make_dir("Program Files/Sub Dir");
    make_file("Program Files/Sub Dir/x.txt", 5);
    // Blanks are dropped before the stem is cut to six characters: "Program Files" gives PROGRA~1
    // and "Sub Dir" gives SUBDIR~1. The lines below mix aliases, host names, both separators and a
    // ".." inside one path.
    EXPECT_EQ(all("PROGRA~1\\SUBDIR~1\\*.*", 0), Names{"X.TXT"});
    EXPECT_EQ(all("Program Files/Sub Dir/x.txt", 0), Names{"X.TXT"});
    EXPECT_EQ(all("progra~1/Sub Dir/../Sub Dir/X.TXT", 0), Names{"X.TXT"});
}

TEST_F(FindTest, ErrorsAreDosErrors) {
    make_file("a.txt");
    struct Case {
        const char* path;
        uint16_t error;
    };
    // Error 3 means that the way to the file is wrong: a missing directory, a file used as one, an
    // unknown drive, or text that names no file. Error 18 means that the directory was searched
    // and nothing matched, which includes "a.b.*", since no DOS name has two dots.
    for (const Case c : {Case{"NONE.TXT", 18}, Case{"*.ZZZ", 18}, Case{"NODIR\\*.*", 3},
                         Case{"NODIR\\X", 3}, Case{"A.TXT\\*.*", 3}, Case{"Q:\\*.*", 3},
                         Case{"D:\\", 3}, Case{"", 3}, Case{"A:B:C", 3}, Case{"a.b.*", 18}}) {
        const Regs r = find_first(c.path, 0);
        EXPECT_TRUE(r.carry()) << c.path;
        EXPECT_EQ(r.ax, c.error) << c.path;
    }
}

TEST_F(FindTest, PathsNeverLeaveTheMountedFolder) {
    testsupport::TempDir outside;
    write_file(outside.file("secret.txt"), "s");
    make_dir("inner");
    make_file("top.txt", 1);
    ::symlink(outside.path().c_str(), tmp.file("out_link").c_str());
    ::symlink(outside.file("secret.txt").c_str(), tmp.file("inner/s_link.txt").c_str());
    ::symlink(tmp.file("top.txt").c_str(), tmp.file("inner/top_link.txt").c_str());

    dos::set_current_dir(m, 'D', {"inner"});
    EXPECT_EQ(all("..\\TOP.TXT", 0), Names{"TOP.TXT"});
    EXPECT_EQ(all("..\\..\\..\\TOP.TXT", 0), Names{"error 3"}); // ".." above the root
    EXPECT_EQ(all("*.*", 0), Names{"TOP_LINK.TXT"});            // the link inside the root
    const std::string escape = "../../" + std::filesystem::path(outside.path()).filename().string();
    EXPECT_EQ(all(escape + "/secret.txt", 0), Names{"error 3"});
    EXPECT_EQ(all("\\OUT_LINK\\*.*", 0), Names{"error 3"});
    EXPECT_EQ(all("s_link.txt", 0), Names{"error 18"});
    EXPECT_EQ(all(outside.file("secret.txt"), 0), Names{"error 3"}); // a host path on D:
    EXPECT_EQ(all("C:" + outside.file("secret.txt"), 0), Names{"SECRET.TXT"});
}

// "." parts go before the last part is matched: "SUB\\." is a search for SUB in the root.
TEST_F(FindTest, DotPartsNameTheDirectoryInItsParent) {
    make_dir("sub/inner");
    make_file("sub/f.txt", 3);
    make_file("top.txt", 4);
    struct Case {
        Names current;
        const char* path;
        uint16_t attr;
        Names found;
    };
    for (const Case& c : std::vector<Case>{
             {{}, "SUB\\.", 0x10, {"SUB"}},
             {{}, "SUB\\.", 0x00, {"error 18"}}, // a directory, and the search wants files
             {{}, "SUB\\.\\.", 0x10, {"SUB"}},
             {{}, "SUB\\INNER\\.", 0x10, {"INNER"}},
             {{}, ".\\SUB\\.\\F.TXT", 0x00, {"F.TXT"}},
             {{"sub"}, ".", 0x10, {"SUB"}},
             {{"sub", "inner"}, "..\\.", 0x10, {"SUB"}},
             {{}, ".", 0x10, {"error 3"}}, // the root has no entry of its own
             {{}, "\\.\\", 0x10, {"error 3"}},
             {{}, "SUB\\..", 0x10, {".."}}, // the directory's ".." entry, as DOS lists it
             {{"sub"}, "..", 0x10, {".."}},
             {{"sub"}, "..\\TOP.TXT", 0x00, {"TOP.TXT"}},
             {{}, "SUB\\.\\*.*", 0x10, {".", "..", "F.TXT", "INNER"}},
         }) {
        dos::set_current_dir(m, 'D', c.current);
        EXPECT_EQ(all(c.path, c.attr), c.found) << c.path;
        if (c.found.size() == 1 && c.found[0] == "SUB") {
            EXPECT_EQ(found_attr(), dos::attr_directory) << c.path;
        }
    }
}

// Every service that takes a path refuses ".." above the root with 3, as DOS does; none of
// them stops at the root and goes on there.
TEST_F(FindTest, DotDotAboveTheRootIsPathNotFound) {
    make_dir("sub");
    make_file("top.txt", 4);
    make_file("sub/x.txt", 1);
    for (const char* path : {"..", "..\\*.*", "..\\TOP.TXT", "\\..\\TOP.TXT", "SUB\\..\\..",
                             "SUB\\..\\..\\TOP.TXT", "D:..\\SUB\\X.TXT", "\\..", "..\\."}) {
        for (const uint16_t attr : {0x00, 0x10, 0x16}) {
            EXPECT_EQ(all(path, attr), Names{"error 3"}) << path << " " << attr;
        }
        EXPECT_EQ(del(path), dos::error_path_not_found) << path;
    }
    EXPECT_TRUE(std::filesystem::exists(tmp.file("top.txt")));
    dos::set_current_dir(m, 'D', {"sub"});
    EXPECT_EQ(all("..\\..\\*.*", 0), Names{"error 3"});
    EXPECT_EQ(all("..\\..\\SUB\\X.TXT", 0), Names{"error 3"});
    EXPECT_EQ(del("..\\..\\TOP.TXT"), dos::error_path_not_found);
    EXPECT_EQ(all("..\\*.*", 0), Names{"TOP.TXT"});
    EXPECT_TRUE(std::filesystem::exists(tmp.file("top.txt")));
}

// A character device's name without wildcards, with any extension, in any existing directory:
// one match, the device's name, attribute 40h, size 0, whatever the directory holds.
TEST_F(FindTest, DeviceNamesAreFoundInEveryDirectory) {
    make_dir("sub");
    make_file("nul.txt", 5); // a host file of a device's name is hidden by the device
    make_file("sub/con", 6);
    m.fixed_clock = dos::LocalClock{2024, 2, 29, 4, 13, 45, 31, 0};
    struct Case {
        const char* path;
        uint16_t attr;
        const char* device;
    };
    for (const Case c :
         {Case{"NUL", 0x00, "NUL"}, Case{"nul.txt", 0x00, "NUL"}, Case{"NUL.DIC", 0x16, "NUL"},
          Case{"D:\\SUB\\CON", 0x00, "CON"}, Case{"sub\\con.x", 0x00, "CON"},
          Case{"PRN", 0x00, "PRN"}, Case{"AUX.TXT", 0x10, "AUX"}, Case{"CLOCK$", 0x00, "CLOCK$"},
          Case{"COM1", 0x00, "COM1"}, Case{"com4.log", 0x00, "COM4"}, Case{"LPT1", 0x02, "LPT1"},
          Case{"LPT3.PRN", 0x00, "LPT3"}, Case{"SUB\\.\\LPT2", 0x00, "LPT2"}}) {
        const Regs r = find_first(c.path, c.attr);
        ASSERT_FALSE(r.carry()) << c.path;
        EXPECT_EQ(found_name(), c.device) << c.path;
        EXPECT_EQ(found_attr(), 0x40) << c.path;
        EXPECT_EQ(found_size(), 0u) << c.path;
        EXPECT_EQ(dos::read16(m, dos::far_add(m.dta, fr::time)), (13 << 11) | (45 << 5) | 15)
            << c.path;
        EXPECT_EQ(dos::read16(m, dos::far_add(m.dta, fr::date)), (44 << 9) | (2 << 5) | 29)
            << c.path;
        const Regs next = find_next();
        EXPECT_TRUE(next.carry()) << c.path; // one match
        EXPECT_EQ(next.ax, dos::error_no_more_files) << c.path;
    }
    // Not a device: wildcards, other names, a missing directory, the label search.
    EXPECT_EQ(all("NUL.*", 0), Names{"NUL.TXT"});
    EXPECT_EQ(all("N?L.TXT", 0), Names{"NUL.TXT"});
    EXPECT_EQ(all("COM5", 0), Names{"error 18"});
    EXPECT_EQ(all("NULL", 0), Names{"error 18"});
    EXPECT_EQ(all("NODIR\\NUL", 0), Names{"error 3"});
    EXPECT_EQ(all("NUL", 0x08), Names{"error 18"});
    // Deleting a device's name deletes no file.
    EXPECT_EQ(del("NUL.TXT"), dos::error_access_denied);
    EXPECT_EQ(del("SUB\\CON"), dos::error_access_denied);
    EXPECT_TRUE(std::filesystem::exists(tmp.file("nul.txt")));
    EXPECT_TRUE(std::filesystem::exists(tmp.file("sub/con")));
}

// At most 40 links are followed in one DOS path, counted over all its parts, as the host
// counts them; past that the path is error 3 (the host's ELOOP).
TEST_F(FindTest, AtMostFortyLinksInOnePath) {
    make_dir("sub");
    make_file("f.txt", 7);
    make_file("sub/g.txt", 8);
    ::symlink(".", tmp.file("l").c_str());
    ::symlink("f.txt", tmp.file("f.lnk").c_str());
    ::symlink("..", tmp.file("sub/up").c_str());
    ::symlink(tmp.file("sub").c_str(), tmp.file("abs").c_str()); // its whole host path
    // A chain of links to links, c41 -> c40 -> … -> c1 -> f.txt.
    ::symlink("f.txt", tmp.file("c1").c_str());
    std::string before = "c1";
    for (int i = 2; i <= 41; ++i) {
        std::string name = "c";
        name += std::to_string(i);
        ::symlink(before.c_str(), tmp.file(name).c_str());
        before = name;
    }
    const auto repeated = [](const std::string& part, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) {
            text += part;
        }
        return text;
    };
    struct Case {
        std::string path;
        Names found;
    };
    for (const Case& c : std::vector<Case>{
             {"L\\F.TXT", {"F.TXT"}},
             {repeated("L\\", 40) + "F.TXT", {"F.TXT"}},
             {repeated("L\\", 41) + "F.TXT", {"error 3"}},
             {repeated("L\\", 1000) + "F.TXT", {"error 3"}},
             {repeated("L\\", 39) + "F.LNK", {"F.LNK"}},
             {repeated("L\\", 40) + "F.LNK", {"error 3"}},
             {repeated("L\\", 40) + "*.TXT", {"F.TXT"}},
             {repeated("L\\", 41) + "*.TXT", {"error 3"}},
             {repeated("SUB\\UP\\", 40) + "F.TXT", {"F.TXT"}},
             {repeated("SUB\\UP\\", 41) + "F.TXT", {"error 3"}},
             {repeated("ABS\\UP\\", 20) + "SUB\\G.TXT", {"G.TXT"}},
             {"C40", {"C40"}},      // 40 links
             {"c41", {"error 3"}},  // its host name: 41 links
             {"C41", {"error 18"}}, // it never shows, so no DOS name leads to it
             {"L\\C40", {"error 3"}},
         }) {
        EXPECT_EQ(all(c.path, 0), c.found) << c.path.size() << " bytes: " << c.path.substr(0, 40);
    }
    // A listing shows a chain past the limit as nothing at all.
    const Names listed = all("C*", 0);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "C41"), 0);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "C40"), 1);
}

TEST_F(FindTest, HostPathsWorkUnchangedOnC) {
    make_dir("out");
    make_file("out/wubi86.dic", 1234);
    ASSERT_TRUE(dos::set_current_drive(m, 'C'));
    EXPECT_EQ(all(tmp.file("out/wubi86.dic"), 0), Names{"WUBI86.DIC"});
    EXPECT_EQ(found_size(), 1234u);
    // The relative path starts from the test process's working directory, so the spelling a user
    // would type on the host is covered as well as the absolute one.
    const std::string relative =
        std::filesystem::relative(tmp.file("out/wubi86.dic")).generic_string();
    EXPECT_EQ(all(relative, 0), Names{"WUBI86.DIC"}) << relative;
}

TEST_F(FindTest, ArmedFaultFailsLikeADisk) {
    make_file("a.txt");
    // One fault is armed for the first search. The second, with nothing armed again, succeeds, so
    // a fault is used up by the access it fails.
    dos::drive_at(m, 3)->faults_armed = 1;
    const Regs r = find_first("*.*", 0);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, dos::error_fail_on_int24); // the machine's INT 24h handler answered fail
    EXPECT_EQ(all("*.*", 0), Names{"A.TXT"});
}

// A part holding a NUL names no host file; cut at the NUL it would have been "..".
TEST(host_drive, PartWithNulNeverLeavesTheRoot) {
    testsupport::TempDir tmp;
    std::filesystem::create_directory(tmp.file("dir"));
    dos::HostDrive drive(tmp.path());
    std::string host;
    // The lengths are given because a string built from the literal alone would end at the first
    // NUL, and the test would then pass plain ".." or "dir".
    for (const std::string& part : {std::string("..\0\x14", 4), std::string("..\0", 3),
                                    std::string("dir\0", 4), std::string(".\0x", 3)}) {
        EXPECT_EQ(drive.host_dir(Names{part}, host), dos::error_path_not_found);
        EXPECT_EQ(drive.host_dir(Names{"dir", part}, host), dos::error_path_not_found);
    }
    // The control case: the plain name resolves, so the failures above come from the NUL and not
    // from the folder.
    EXPECT_EQ(drive.host_dir(Names{"dir"}, host), 0);
}

// "..." is no name for "..": taken as one with its trailing dot dropped, "sub\...\..." led from
// the root's "sub" back up to the root and then above it.
TEST(host_drive, DotsAreNamedOnlyAsThemselves) {
    testsupport::TempDir tmp;
    std::filesystem::create_directories(tmp.file("sub/inner"));
    dos::HostDrive drive(tmp.path());
    std::string host;
    // The lists include one and two "..." below sub, and two below sub\inner, so both a climb to
    // the root and one beyond it would show. ". ." checks that a blank between the dots does not
    // make it a parent either.
    for (const Names& dir : {Names{"sub", "..."}, Names{"sub", "...", "..."}, Names{"sub", ". ."},
                             Names{"sub", "inner", "...", "..."}}) {
        EXPECT_EQ(drive.host_dir(dir, host), dos::error_path_not_found) << dir.back();
    }
    dos::DirEntry entry;
    EXPECT_EQ(drive.find_entry(Names{"sub"}, "...", entry), dos::error_file_not_found);
    EXPECT_EQ(drive.find_entry(Names{"sub"}, "..", entry), 0); // the entry itself, as DOS lists it
    // Removal must refuse the name too, and reports it as a missing file because the directory sub
    // itself exists.
    EXPECT_EQ(drive.remove_file(Names{"sub", "..."}), dos::error_file_not_found);
    EXPECT_EQ(drive.host_dir(Names{"sub", "inner"}, host), 0);
}

TEST(host_drive, RemovesFilesAndReportsSpace) {
    testsupport::TempDir tmp;
    write_file(tmp.file("Gone Soon.txt"), "x");
    write_file(tmp.file("keep.txt"), "x");
    ::chmod(tmp.file("keep.txt").c_str(), 0444);
    std::filesystem::create_directory(tmp.file("dir"));
    dos::HostDrive drive(tmp.path());
    const Names none;
    EXPECT_EQ(drive.remove_file(Names{"GONESO~1.TXT"}), 0);
    EXPECT_FALSE(std::filesystem::exists(tmp.file("Gone Soon.txt")));
    EXPECT_EQ(drive.remove_file(Names{"GONESO~1.TXT"}), dos::error_file_not_found);
    // On a POSIX host the right to delete comes from the folder, not from the file's mode, so the
    // drive itself has to refuse a read-only file.
    EXPECT_EQ(drive.remove_file(Names{"KEEP.TXT"}), dos::error_access_denied);
    EXPECT_EQ(drive.remove_file(Names{"DIR"}), dos::error_access_denied);
    EXPECT_EQ(drive.remove_file(Names{"NODIR", "X"}), dos::error_path_not_found);
    // Unlike typed paths, where ".." stops at the root, parts handed straight to the drive may not
    // contain a step above it.
    EXPECT_EQ(drive.remove_file(Names{"..", "x"}), dos::error_path_not_found);
    dos::DiskSpace space;
    EXPECT_EQ(drive.disk_space(space), 0);
    EXPECT_EQ(space.bytes_per_sector, 512);
    EXPECT_GT(space.total_clusters, 0);
    EXPECT_LE(space.free_clusters, space.total_clusters);
    // A drive needs a folder as its root; given a file, the constructor throws instead of making a
    // drive on which every call fails.
    EXPECT_THROW(dos::HostDrive(tmp.file("keep.txt")), std::invalid_argument);
}

} // namespace
