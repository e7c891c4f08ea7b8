// The race load's refusals: the loading picture and the race description,
// each with its own box, behind the loading screen on the recording board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/archive.h"
#include "engine/game_settings.h"
#include "engine/renderer.h"
#include "engine/services/front_end.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/crt.h"
#include "race/scene/race_scene.h"
#include "riders/ai_rider.h"
#include "tests/support/null_front_end.h"
#include "tests/world/track_fixture.h"
#include "tools/bbf.h"
#include "tools/race_files.h"
#include "tools/track_course.h"
#include "ui/font.h"

namespace {

constexpr const char* kLoadError = "Error loading object.\nPlease reinstall Kelvarro.";

// The fixture opens a 640×480 display and saves the race type and game mode. It starts each test
// as practice (type 0) of a single race and has message boxes recorded rather than shown. TearDown
// closes the misc archive and puts the saved globals back before the base teardown runs.
class RaceLoadTest : public kelvtest::TrackTest {
 protected:
  void SetUp() override {
    TrackTest::SetUp();
    ASSERT_TRUE(OpenAt(640, 480));
    saved_ = {g_RaceType, g_GameMode};
    g_GameMode = GAME_MODE_SINGLE_RACE;
    g_RaceType = 0;
    // Recorded boxes pile up over the whole test, so each check compares against a count taken
    // just before the load it is checking.
    platform::UseTestMessageBoxes(true);
  }
  void TearDown() override {
    g_MiscArchive.Close();
    g_RaceType = saved_.type;
    g_GameMode = saved_.mode;
    TrackTest::TearDown();
  }
  // The archive is closed first so that the next Open reads the freshly written file, whose only
  // member is LOAD640.TEX holding the given bytes.
  void OpenMisc(const kelvdata::Bytes& picture) {
    g_MiscArchive.Close();
    Put("DATA/MISC.BBF", kelvdata::BuildBbf({{"LOAD640.TEX", picture}}));
    ASSERT_TRUE(g_MiscArchive.Open("DATA\\MISC.BBF", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ));
  }
  // Returns the text of every box recorded so far, oldest first; tests read back() for the newest
  // one.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const platform::MessageBoxCall& c : platform::RecordedMessageBoxes()) out.push_back(c.text);
    return out;
  }
  struct {
    std::uint8_t type, mode;
  } saved_{};
};

// Fills every pixel with the same mid grey, whatever its coordinates.
kelvdata::RgbPixel Grey(int, int) { return {128, 128, 128}; }

TEST_F(RaceLoadTest, RefusesAMissingOrBrokenLoadingPicture) {
  struct Case {
    const char* name;
    kelvdata::Bytes picture;
    bool archive;
    const char* box;
  };
  // The cut copy is one byte shorter than what the builder wrote, so a read that trusts the built
  // sizes runs out of bytes.
  kelvdata::Bytes cut = kelvdata::BuildLoadingPicture(4, 4, Grey);
  cut.resize(cut.size() - 1);
  // With no archive open, the expected box differs from the one for a picture that is present but
  // unusable (zero width or cut short); those two share kLoadError.
  const Case cases[] = {
      {"no picture", {}, false, "File error opening ui back data.\nPlease reinstall Kelvarro."},
      {"width 0", kelvdata::BuildLoadingPicture(0, 4, Grey), true, kLoadError},
      {"short file", cut, true, kLoadError},
  };
  for (const Case& c : cases) {
    const std::size_t before = platform::RecordedMessageBoxes().size();
    if (c.archive) {
      OpenMisc(c.picture);
    } else {
      g_MiscArchive.Close();
    }
    RaceScene scene;
    EXPECT_FALSE(scene.Load("DATA\\RACE.RAC")) << c.name;
    // Exactly one new box per refused load: not zero, and not a second box stacked on the first.
    ASSERT_EQ(Boxes().size(), before + 1) << c.name;
    EXPECT_EQ(Boxes().back(), c.box) << c.name;
  }
}

// Here the picture is valid, so the loading screen is drawn before the description is read. The
// description fails only because its ground type is 3.
TEST_F(RaceLoadTest, RefusesADescriptionOfTheWrongTypeAfterShowingTheLoadingScreen) {
  OpenMisc(kelvdata::BuildLoadingPicture(4, 4, Grey));
  kelvdata::RaceDescriptionSpec spec = kelvdata::SyntheticRaceDescription("DATA\\TRACK\\COURSE.TRK");
  spec.groundType = 3;
  Put("DATA/RACE.RAC", kelvdata::BuildRaceDescription(spec));
  const std::size_t before = platform::RecordedMessageBoxes().size();
  RaceScene scene;
  EXPECT_FALSE(scene.Load("DATA\\RACE.RAC"));
  ASSERT_EQ(Boxes().size(), before + 1);
  EXPECT_EQ(Boxes().back(), kLoadError);
  // Progress 0 on both buffers: the picture written twice.
  EXPECT_EQ(Calls("grLfbWriteRegion").size(), 2u);
  // The scene is refused before any font is loaded.
  EXPECT_EQ(g_FontCount, 0);
}

// Only the first five of the 20 entries are set, as 4, 3, 2, 1, 0; the rest stay 0.
class GridFrontEnd : public kelvtest::NullFrontEnd {
 public:
  const std::uint8_t* GridOrder() override { return order; }
  std::uint8_t order[20] = {4, 3, 2, 1, 0};
};

// The grid on the synthetic course: points spread 20 units across the first
// node, drawn at random in practice, taken from the front end's order in a
// moto.
TEST_F(RaceLoadTest, TheStartingGridSpreadsTheRidersAcrossTheFirstNode) {
  const std::uint32_t savedRiders = g_RiderCount;
  g_RiderCount = 5;
  OpenTrackArchive(kelvdata::CourseMembers());
  GridFrontEnd frontEnd;
  InstallFrontEndServices(&frontEnd);
  for (std::uint8_t type : {std::uint8_t{0}, std::uint8_t{2}}) {
    g_RaceType = type;  // advanced to practice, then to the first moto
    RaceScene scene;
    ASSERT_TRUE(scene.track.Load(kelvdata::COURSE_TRACK));
    for (int i = 0; i < 5; ++i) scene.riders[i] = new AiRider();
    // A fixed seed makes the random draw of grid spots the same on every run.
    crt::srand(3);
    scene.BuildStartingGrid();
    const TrackNode& node = scene.track.nodes[0];
    ASSERT_EQ(scene.raceManager.respawnCount, 5u);
    for (std::uint32_t k = 0; k < 5; ++k) {
      // For k = 0..4, t is -10, -5, 0, 5, 10, giving five points 5 units apart that span 20 units
      // centred on the node's centre.
      const float t = static_cast<float>(k) * 5.0f - 10.0f;
      EXPECT_NEAR(scene.raceManager.respawnPoints[k].x, node.centre.x + node.across.x * t, 1e-4f) << k;
      EXPECT_NEAR(scene.raceManager.respawnPoints[k].z, node.centre.z + node.across.z * t, 1e-4f) << k;
    }
    bool used[5] = {};
    for (int i = 0; i < 5; ++i) {
      int k = 0;
      while (k < 5 && scene.raceManager.respawnPoints[k].x != scene.riders[i]->gridSpot[0]) ++k;
      ASSERT_LT(k, 5) << "rider " << i;
      // used catches two riders placed on the same point.
      EXPECT_FALSE(used[k]) << "rider " << i;
      used[k] = true;
      // Only when construction has moved the race type to 3 is the front end's order checked.
      // There, rider i must stand on point 4 - i; the other pass checks only that the spots are
      // distinct.
      if (g_RaceType == 3) {
        EXPECT_EQ(k, 4 - i) << "the front end's order";
      }
    }
  }
  // The front end is removed before the test ends, so no later test calls into this local object
  // once it goes out of scope.
  InstallFrontEndServices(nullptr);
  g_RiderCount = savedRiders;
}

}  // namespace
