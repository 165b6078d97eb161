// The S command: rows 1 to 24 of the screen copied into a text file named on the command line,
// and what the user sees when nothing is named, the file cannot be opened or a write fails.
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "headless.h"
#include "platform/console.h"
#include "platform/keys.h"

namespace veldran::headless {
namespace {

using platform::kNormal;

constexpr std::string_view kSavePrompt = "SAVE TO <DR:FILENAME.EXT>: ";
constexpr std::string_view kTitleRow =
    "VELDRAN.C01       +++ AUDIO FREQUENCY PADS & ATTENUATORS +++        VELDRAN TEAM";

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The demonstration screen as the copy must hold it: 24 lines of 80 characters, each ending in
// the bytes 13, 13, 10.
std::string golden() {
  return read_file(std::string(VELDRAN_TEST_DATA) + "/demo_screen.txt");
}

// Each test works in a fresh short-named directory, so that whole paths fit the 24-column name.
class ScreenCopyTest : public Headless {
 protected:
  ScreenCopyTest() {
    char templ[] = "/tmp/vcXXXXXX";
    const char* made = mkdtemp(templ);
    if (made != nullptr) dir_ = made;
  }
  ~ScreenCopyTest() override {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  void SetUp() override { ASSERT_FALSE(dir_.empty()) << "no temporary directory"; }

  std::string path(std::string_view name) const { return dir_ + "/" + std::string(name); }

  // The S command with the name typed and Enter.
  void save_as(const std::string& name) { enter('S', name.c_str()); }

  std::string dir_;
};

TEST_F(ScreenCopyTest, DemoScreenGoesToTheFileAsGolden) {
  const std::string file = path("demo.txt");
  enter_all(kDemoEntries);
  save_as(file);
  ASSERT_FALSE(run());
  const std::string want = golden();
  ASSERT_EQ(want.size(), 1992u);
  EXPECT_EQ(read_file(file), want);
  // The name is asked for on the command line, in normal video, from column 28.
  const auto& shown = backend().shown();
  ASSERT_GE(shown.size(), 3u);
  const auto& asking = shown[shown.size() - 3];
  EXPECT_TRUE(row_is(asking.screen, 25, kSavePrompt));
  EXPECT_TRUE(attr_run(asking.screen, 25, 1, 80, kNormal));
  EXPECT_EQ(asking.cursor_col, 28);
  // A complete copy: no pause, no bell, and the next prompt follows at once.
  EXPECT_TRUE(pauses().empty());
  EXPECT_EQ(bells(), 1);
  EXPECT_TRUE(command_line_is(screen(), kCommandPrompt));
}

TEST_F(ScreenCopyTest, ReplacesAnExistingFile) {
  const std::string file = path("old.txt");
  write_file(file, std::string(5000, 'x'));
  enter_all(kDemoEntries);
  save_as(file);
  ASSERT_FALSE(run());
  EXPECT_EQ(read_file(file), golden());
}

// A name of 24 characters fills the field; a 25th key only rings.
TEST_F(ScreenCopyTest, NameOfTwentyFourCharactersIsTaken) {
  std::string name = path("");
  name.resize(24, 'n');
  ASSERT_EQ(name.size(), 24u);
  enter_all(kDemoEntries);
  save_as(name + "X");
  ASSERT_FALSE(run());
  EXPECT_EQ(read_file(name), golden());
  EXPECT_FALSE(std::filesystem::exists(name + "X"));
  EXPECT_EQ(bells(), 2);
  EXPECT_TRUE(pauses().empty());
}

// Esc, a leading blank or an empty name end the command: the file is not even opened.
struct NoName {
  const char* name;
  const char* prefix;  // typed before the file's name; nullptr types no name at all
  int end_key;
};
const NoName kNoNames[] = {
    {"Esc", "", keys::kEsc},
    {"LeadingBlank", " ", keys::kEnter},
    {"EnterAlone", nullptr, keys::kEnter},
};

void PrintTo(const NoName& c, std::ostream* os) {
  *os << c.name;
}

class ScreenCopyNoNameTest : public ScreenCopyTest, public ::testing::WithParamInterface<NoName> {};

TEST_P(ScreenCopyNoNameTest, WritesNothing) {
  const std::string file = path("keep.txt");
  write_file(file, "keep");
  keys({'S'});
  if (GetParam().prefix != nullptr) keys((GetParam().prefix + file).c_str());
  keys({GetParam().end_key});
  ASSERT_FALSE(run());
  EXPECT_EQ(read_file(file), "keep");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_EQ(bells(), 1);
  EXPECT_TRUE(pauses().empty());
  EXPECT_TRUE(command_line_is(screen(), kCommandPrompt));
}

INSTANTIATE_TEST_SUITE_P(Names, ScreenCopyNoNameTest, ::testing::ValuesIn(kNoNames), CaseName{});

// A name that cannot be opened for writing (a missing folder, a folder, a FIFO without a
// reader) is shown padded to 24 columns between the "!!".
TEST_F(ScreenCopyTest, CannotOpenShowsTheName) {
  const std::string fifo = path("ff");  // a FIFO that nobody reads: opening it must not wait
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& name : {path("none/x.txt"), dir_, fifo}) {
    SCOPED_TRACE(name);
    restart();
    save_as(name);
    ASSERT_FALSE(run());
    ASSERT_EQ(pauses().size(), 1u);
    EXPECT_EQ(pauses()[0].ms, 3000);
    std::string field = name;
    field.resize(24, ' ');
    const Screen& s = pauses()[0].screen;
    EXPECT_TRUE(row_is(s, 25, "!! CANNOT SAVE TO: " + field + " !!"));
    EXPECT_TRUE(attr_run(s, 25, 1, 80, kNormal));
    EXPECT_EQ(bells(), 2);
    EXPECT_TRUE(command_line_is(screen(), kCommandPrompt));
  }
  EXPECT_FALSE(std::filesystem::exists(path("none")));
}

// A write that fails is reported on the cell being copied, the first one for a full device,
// and the report stays there after the pause.
TEST_F(ScreenCopyTest, FailedWriteIsReportedAtTheCell) {
  save_as("/dev/full");
  ASSERT_FALSE(run());
  ASSERT_EQ(pauses().size(), 1u);
  EXPECT_EQ(pauses()[0].ms, 3000);
  EXPECT_EQ(bells(), 2);
  const std::string row1 = "!! FILE/DEVICE ERROR !! " + std::string(kTitleRow.substr(24));
  for (const Screen* s : {&pauses()[0].screen, &screen()}) {
    EXPECT_TRUE(row_is(*s, 1, row1));
    EXPECT_TRUE(attr_run(*s, 1, 1, 80, kNormal));
    EXPECT_TRUE(row_is(*s, 2, ""));
  }
  EXPECT_TRUE(row_is(pauses()[0].screen, 25, ""));
  EXPECT_TRUE(command_line_is(screen(), kCommandPrompt));
}

}  // namespace
}  // namespace veldran::headless
