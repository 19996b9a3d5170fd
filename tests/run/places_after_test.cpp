// Where a run's rows are once it is done: the one answer the record's replays, the lookups and
// every front end use.
#include "run/places_after.h"

#include <gtest/gtest.h>

namespace netdisk {
namespace {

struct PlacesCase {
  const char* what;
  Operation operation;
  std::vector<RowMove> rows;
  std::vector<const char*> expected;  // nullptr: gone, or not known
};

class PlacesAfter : public ::testing::TestWithParam<PlacesCase> {};

TEST_P(PlacesAfter, GivesEachRowsPlace) {
  const PlacesCase& c = GetParam();
  const std::vector<std::optional<Text>> places = placesAfter(c.operation, c.rows);
  ASSERT_EQ(places.size(), c.expected.size());
  for (std::size_t i = 0; i < places.size(); ++i) {
    SCOPED_TRACE(i);
    if (c.expected[i] == nullptr) {
      EXPECT_FALSE(places[i]) << *places[i];
    } else {
      EXPECT_EQ(places[i].value_or("(none)"), c.expected[i]);
    }
  }
}

constexpr Fate kDone = Fate::Done;
constexpr Fate kStayed = Fate::Stayed;
constexpr Fate kUnsettled = Fate::Unsettled;

INSTANTIATE_TEST_SUITE_P(
    Table, PlacesAfter,
    ::testing::Values(
        // Names shifted up: each row is followed by itself, never by a path another row held.
        PlacesCase{"shift",
                   Operation::Rename,
                   {{"/u/KW 1.txt", "KW 2.txt", false, kDone, {}},
                    {"/u/KW 2.txt", "KW 3.txt", false, kDone, {}},
                    {"/u/KW 3.txt", "KW 4.txt", false, kDone, {}}},
                   {"/u/KW 2.txt", "/u/KW 3.txt", "/u/KW 4.txt"}},
        // Folders renamed at two levels move what they hold; a name that only begins alike
        // does not move.
        PlacesCase{"nested folders",
                   Operation::Rename,
                   {{"/a/KW/KW x.txt", "X x.txt", false, kDone, {}},
                    {"/a/KW/KW in", "X in", true, kDone, {}},
                    {"/a/KW/KW in/deep.txt", "deep.txt", false, kStayed, {}},
                    {"/a/KW", "长的名字", true, kDone, {}},
                    {"/a/KW2/y.txt", "y2.txt", false, kStayed, {}}},
                   {"/a/长的名字/X x.txt", "/a/长的名字/X in", "/a/长的名字/X in/deep.txt",
                    "/a/长的名字", "/a/KW2/y.txt"}},
        // A folder that failed keeps what it holds where it was; one whose outcome is not
        // known leaves what it holds without a place.
        PlacesCase{"folders not done",
                   Operation::Rename,
                   {{"/f/A", "B", true, kStayed, {}},
                    {"/f/A/x.txt", "y.txt", false, kDone, {}},
                    {"/g/A", "B", true, kUnsettled, {}},
                    {"/g/A/x.txt", "y.txt", false, kDone, {}},
                    {"/g/A/z.txt", "z.txt", false, kUnsettled, {}}},
                   {"/f/A", "/f/A/y.txt", nullptr, nullptr, nullptr}},
        PlacesCase{"delete",
                   Operation::Delete,
                   {{"/d/F", "F", true, kDone, {}},
                    {"/d/F/in.txt", "in.txt", false, kStayed, {}},
                    {"/d/kept.txt", "kept.txt", false, kStayed, {}},
                    {"/d/gone.txt", "gone.txt", false, kDone, {}},
                    {"/d/U", "U", true, kUnsettled, {}},
                    {"/d/U/x", "x", false, kStayed, {}}},
                   {nullptr, nullptr, "/d/kept.txt", nullptr, nullptr, nullptr}},
        PlacesCase{"restore",
                   Operation::Restore,
                   {{"/r/a", "a", false, kDone, {}}, {"/r/b", "b", false, kStayed, {}}},
                   {"/r/a", nullptr}},
        // A move puts the row at its destination, and what a moved folder holds with it; a
        // row inside a folder that stayed is where it was.
        PlacesCase{"move",
                   Operation::Move,
                   {{"/m/A", "B", true, kDone, "/to"},
                    {"/m/A/x.txt", "x.txt", false, kStayed, "/else"},
                    {"/m/A/y.txt", "y2.txt", false, kDone, "/"},
                    {"/m/C", "C", true, kStayed, "/to"},
                    {"/m/C/z.txt", "z.txt", false, kStayed, "/to"},
                    {"/m/D", "D", true, kUnsettled, "/to"},
                    {"/m/D/w.txt", "w.txt", false, kStayed, "/to"}},
                   {"/to/B", "/to/B/x.txt", "/y2.txt", "/m/C", "/m/C/z.txt", nullptr, nullptr}},
        // A copy leaves every row where it was.
        PlacesCase{
            "copy",
            Operation::Copy,
            {{"/c/A", "A", true, kDone, "/to"}, {"/c/A/x.txt", "x.txt", false, kDone, "/to"}},
            {"/c/A", "/c/A/x.txt"}}),
    [](const ::testing::TestParamInfo<PlacesCase>& info) {
      std::string name = info.param.what;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

TEST(RunPlaces, AFolderThatWaitsToBeLookedUpHoldsBackWhatItHolds) {
  const std::vector<RowMove> rows = {{"/a/F", "G", true, kUnsettled, {}},
                                     {"/a/F/x", "y", false, kUnsettled, {}}};
  const RunPlaces places(Operation::Rename, rows);
  EXPECT_EQ(places.withinFolders(0).value_or("(none)"), "/a/F");  // looked up where it is
  EXPECT_FALSE(places.withinFolders(1));
  EXPECT_TRUE(places.foldersSettled(0));
  EXPECT_FALSE(places.foldersSettled(1));
}

}  // namespace
}  // namespace netdisk
