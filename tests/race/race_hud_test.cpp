// The race's HUD: the files it loads, the intro sequence, the session table,
// the race messages and the flags, on the recording board; then its
// pictures on the OpenGL one, and a frame of it without an allocation.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/archive.h"
#include "engine/game_settings.h"
#include "engine/renderer.h"
#include "engine/services/front_end.h"
#include "engine/text_database.h"
#include "platform/win32/msgbox.h"
#include "race/scene/race_scene.h"
#include "race/race_manager.h"
#include "riders/player_rider.h"
#include "engine/display.h"
#include "engine/geometry_pipeline.h"
#include "tests/support/null_front_end.h"
#include "tests/race/race_doubles.h"
#include "tests/render_glide/picture_fixture.h"
#include "tests/support/picture.h"
#include "tests/world/allocation_counter.h"
#include "tools/ui_files.h"
#include "tools/ui_samples.h"
#include "tests/riders/physics_fixture.h"
#include "tests/world/track_fixture.h"
#include "tools/bbf.h"
#include "tools/dataset.h"
#include "tools/hud_files.h"
#include "tools/tdb.h"
#include "ui/font.h"
#include "ui/widget_io.h"

namespace {

using kelvtest::PhysicsRider;

// The two values the fixtures' Run passes to UpdateMessages as its state: the intro sequence and
// the race itself.
constexpr int INTRO = 1;
constexpr int RACING = 2;

// Race numbers and names of the players list: slot 0 rides number 7, slot 1
// number 10, the others their slot's number with those two swapped.
class NumbersFrontEnd : public kelvtest::NullFrontEnd {
 public:
  // The mapping is its own inverse: 0 and 7 swap, 1 and 10 swap, and every other slot keeps its
  // number. So no two of the 256 slots share a race number.
  std::uint16_t RiderNumber(std::uint8_t slot) override {
    switch (slot) {
      case 0: return 7;
      case 1: return 10;
      case 7: return 0;
      case 10: return 1;
      default: return slot;
    }
  }
  // Names repeat every four slots, so slot 4 gets slot 0's name; the tests only read slot 0's.
  const char* RiderName(std::uint8_t slot) override { return names[slot % 4]; }
  const char* names[4] = {"ODA MERRIN", "TAVISH ROOKE", "LENA KORVITZ", "INGA FARROW"};
};

// The program-wide state a HUD test changes: saved at set-up, put back (with
// the services and fonts uninstalled) at tear-down.
class HudGlobals {
 public:
  // Must run before a test writes any of these seven globals, so that Restore gives back the
  // values from before the test.
  void Save() {
    riders_ = g_RiderCount;
    type_ = g_RaceType;
    mode_ = g_GameMode;
    mph_ = g_OptionMPH;
    minutes_ = g_RaceLengthMinutes;
    pit_ = g_PitTimerMs;
    alone_ = g_NetOpponentsGone;
  }
  // Fonts are not among the saved values: Restore always leaves no fonts installed and the count
  // at zero. The services are uninstalled first, before the saved globals go back.
  void Restore() {
    InstallFrontEndServices(nullptr);
    InstallEventServices(nullptr);
    g_Fonts = nullptr;
    g_FontCount = 0;
    g_RiderCount = riders_;
    g_RaceType = type_;
    g_GameMode = mode_;
    g_OptionMPH = mph_;
    g_RaceLengthMinutes = minutes_;
    g_PitTimerMs = pit_;
    g_NetOpponentsGone = alone_;
    // Clears whatever the physics rider doubles left in the shared physics state.
    kelvtest::ResetPhysicsGlobals();
  }

 private:
  std::uint32_t riders_ = 0;
  std::uint8_t type_ = 0, mode_ = 0, mph_ = 0;
  std::uint16_t minutes_ = 0;
  std::uint32_t pit_ = 0;
  std::uint8_t alone_ = 0;
};

class RaceHudTest : public kelvtest::TrackTest {
 protected:
  // Order matters here. The physics globals are reset and the old values saved before this fixture
  // overwrites them with its own race defaults.
  void SetUp() override {
    TrackTest::SetUp();
    // The 640 x 480 screen is what the session table's row sizes are worked out from in the
    // session test.
    ASSERT_TRUE(OpenAt(640, 480));
    kelvtest::ResetPhysicsGlobals();
    saved_.Save();
    g_RiderCount = 5;
    // Race type 3 is the one whose intro shows the starting grid; type 1 shows the session table
    // instead.
    g_RaceType = 3;
    g_GameMode = GAME_MODE_SINGLE_RACE;
    g_RaceLengthMinutes = 5;
    g_OptionMPH = 0;
    g_PitTimerMs = 0;
    g_NetOpponentsGone = 0;
    // Fonts without glyphs: the layout runs, nothing has a width.
    g_Fonts = fonts_;
    g_FontCount = 4;
    InstallEventServices(&event_);
    InstallFrontEndServices(&frontEnd_);
    // Message boxes are recorded rather than shown, so Boxes() can read the text a failed load
    // reports.
    platform::UseTestMessageBoxes(true);
    platform::ClearRecordedMessageBoxes();
    // The member lists are kept as vectors, so a test can drop or cut a member before OpenArchives
    // builds the archives from them.
    ui_ = kelvdata::HudUiMembers();
    ui_.push_back({"TEXTS.TDB", kelvdata::BuildTdb(kelvdata::DataSetTexts(0))});
    track_ = kelvdata::HudTrackMembers();
  }
  // The UI archive is closed before the globals and services are restored, and the base fixture is
  // torn down last.
  void TearDown() override {
    g_UiArchive.Close();
    saved_.Restore();
    TrackTest::TearDown();
  }

  // Builds both archives from the current member lists. The UI archive is closed first, so calling
  // this again in a loop replaces it with one built from the edited list.
  void OpenArchives() {
    OpenTrackArchive(track_);
    g_UiArchive.Close();
    Put("DATA/UI.BBF", kelvdata::BuildBbf(ui_));
    ASSERT_TRUE(g_UiArchive.Open("DATA\\UI.BBF", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ));
    ASSERT_TRUE(g_TextDatabase.Load("DATA\\UI\\TEXTS.TDB"));
  }

  // The manager with `count` racing riders and its HUD loaded.
  void Make(std::uint32_t count) {
    // The count is set before the archives open and the HUD loads; the failed-load test relies on
    // it being 20 so every rider's helmet and number file is needed.
    g_RiderCount = count;
    OpenArchives();
    m_ = std::make_unique<RaceManager>();
    // With 100 nodes per lap, progress 248 is node 48: two nodes behind node 50 on the track, but
    // a lap ahead of progress 150.
    m_->SetNodeCount(100);
    riders_.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
      auto r = std::make_unique<PhysicsRider>();
      r->SetIndex(static_cast<std::uint8_t>(i));
      r->Reset();
      // Riders stand 2 m apart along x and start in race positions 1 to count, in slot order.
      r->Place(2.0f * static_cast<float>(i), 0.6f, 0.0f, 0.0f);
      r->state = RIDER_RACING;
      r->racePosition = static_cast<std::uint8_t>(i + 1);
      ASSERT_TRUE(m_->RegisterRider(r.get(), i == 0 ? 1 : 2));
      riders_.push_back(std::move(r));
    }
    // The HUD is loaded only after every rider is registered, since it loads files per rider by
    // race number.
    ASSERT_TRUE(m_->LoadHud());
  }

  // Runs the HUD for `seconds` in frames of 100 ms.
  void Run(int state, float seconds) {
    // Each 100 ms frame is one UpdateMessages call. The +0.5 rounds the frame count, so 0.3 s
    // gives 3 frames and not 2 from 2.9999.
    for (int i = 0; i < static_cast<int>(seconds * 10.0f + 0.5f); ++i) m_->UpdateMessages(state, 100.0f);
  }

  // Returns the recorded boxes' texts in the order they were raised.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const platform::MessageBoxCall& c : platform::RecordedMessageBoxes()) out.push_back(c.text);
    return out;
  }

  HudGlobals saved_;
  // Four glyph-less fonts, matching the count of 4 that SetUp installs.
  Font fonts_[4];
  kelvtest::RecordingEvent event_;
  NumbersFrontEnd frontEnd_;
  std::vector<kelvdata::BbfMember> ui_;
  std::vector<kelvdata::BbfMember> track_;
  std::unique_ptr<RaceManager> m_;
  // The riders are owned here; the manager gets raw pointers to them through RegisterRider.
  std::vector<std::unique_ptr<PhysicsRider>> riders_;
};

// The texture coordinates of race number n's cell, as the tool lays them
// out: four cells of 64 x 51 texels across.
float CellU(int n) { return static_cast<float>((n % 4) * 64) / 256.0f; }
// For number 7: u = (7 % 4) x 64 / 256 = 0.75 and v = (7 / 4) x 51 / 256 ≈ 0.199. For number 10: u
// = 0.5 and v = 102 / 256 ≈ 0.398.
float CellV(int n) { return static_cast<float>((n / 4) * 51) / 256.0f; }

TEST_F(RaceHudTest, LoadsEachRidersHelmetAndNumberByItsRaceNumber) {
  // The event entry picks which flag cell and which event name the HUD loads.
  event_.entry = 3;
  Make(20);
  const HudRiderWidgets* r = m_->hud.riders;
  // Slot 0 rides number 7 ("HELMET07.OSP"), slot 1 number 10.
  EXPECT_FLOAT_EQ(r[0].helmet.u[0], CellU(7));
  EXPECT_FLOAT_EQ(r[0].helmet.v[0], CellV(7));
  EXPECT_FLOAT_EQ(r[1].number.u[0], CellU(10));
  EXPECT_FLOAT_EQ(r[1].number.v[0], CellV(10));
  // Slot 7 rides number 0, so its helmet sits in the top row of cells, where v is 0.
  EXPECT_FLOAT_EQ(r[7].helmet.v[0], CellV(0));
  // The extra entry holds the player's again.
  EXPECT_FLOAT_EQ(r[RaceHud::PLAYER_EXTRA].helmet.u[0], CellU(7));
  EXPECT_FLOAT_EQ(r[RaceHud::PLAYER_EXTRA].number.v[0], CellV(7));
  EXPECT_STREQ(r[0].rows[1].String(), "ODA MERRIN");
  // The event's flag and name: entry 3.
  EXPECT_FLOAT_EQ(m_->hud.eventFlag.u[0], 192.0f / 256.0f);
  EXPECT_STREQ(m_->hud.eventName.String(), "DUNMORE OPEN");
  EXPECT_NE(m_->lapTimes, nullptr);
  // A successful load raises no message box.
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(RaceHudTest, AMissingOrDamagedFileFailsTheLoadWithItsText) {
  // Each case removes one member, or cuts one to half its size. It expects the load to fail with
  // exactly one box carrying either the panel or the static-text error.
  const std::string panel = ui_internal::PANEL_ERROR;
  const std::string text = ui_internal::STATIC_TEXT_ERROR;
  struct Case {
    const char* member;
    bool ui;
    bool damaged;
    std::string box;
  } cases[] = {{"YFLAG.OSP", false, false, panel},   {"NAME.STX", false, false, text},
               {"HELP9.STX", false, true, text},     {"BPANEL.OSP", false, true, panel},
               {"HELMET07.OSP", false, false, panel}, {"NUMBER10.OSP", false, false, panel},
               {"FLAG03.OSP", true, false, panel}};
  event_.entry = 3;
  // Unedited copies, so each case starts again from the full lists and only one member is ever
  // missing.
  const std::vector<kelvdata::BbfMember> ui = ui_;
  const std::vector<kelvdata::BbfMember> track = track_;
  for (const Case& c : cases) {
    ui_ = ui;
    track_ = track;
    std::vector<kelvdata::BbfMember>& members = c.ui ? ui_ : track_;
    for (auto it = members.begin(); it != members.end(); ++it) {
      if (it->name != c.member) continue;
      if (c.damaged) {
        // Halving the bytes leaves a file that is present but damaged.
        it->data.resize(it->data.size() / 2);
      } else {
        // The loop breaks straight after the erase, so the invalidated iterator is never used
        // again.
        members.erase(it);
      }
      break;
    }
    platform::ClearRecordedMessageBoxes();
    g_RiderCount = 20;
    OpenArchives();
    // A fresh manager with no riders registered; the load fails before anything would use them.
    RaceManager m;
    EXPECT_FALSE(m.LoadHud()) << c.member;
    // Exactly one box, not one per missing file or a follow-up box.
    EXPECT_EQ(Boxes(), std::vector<std::string>{c.box}) << c.member;
  }
}

TEST_F(RaceHudTest, TheIntroShowsBannerThenGridOrSessionThenHelp) {
  struct Case {
    std::uint8_t raceType;
    HudMessage middle;
  } cases[] = {{3, HUD_STARTING_GRID}, {1, HUD_SESSION_INFO}};
  // The same timeline is checked for both race types: banner until about 5 s, then grid or session
  // table, then help from about 11 s.
  for (const Case& c : cases) {
    g_RaceType = c.raceType;
    // A new manager per case, so the intro clock starts again from zero.
    Make(3);
    // The comments after each Run give the time since the intro began, summed over the runs.
    Run(INTRO, 0.1f);
    EXPECT_EQ(m_->hud.slot1, HUD_BANNER);
    Run(INTRO, 4.8f);  // 4.9 s
    EXPECT_EQ(m_->hud.slot1, HUD_BANNER);
    Run(INTRO, 0.3f);  // 5.2 s
    EXPECT_EQ(m_->hud.slot1, c.middle);
    // Only the middle message (grid or session table) covers the screen as a full list; the help
    // does not.
    EXPECT_TRUE(m_->ShowsFullScreenList());
    Run(INTRO, 4.7f);  // 9.9 s
    EXPECT_EQ(m_->hud.slot1, c.middle);
    Run(INTRO, 1.2f);  // 11.1 s
    EXPECT_EQ(m_->hud.slot1, HUD_HELP);
    EXPECT_FALSE(m_->ShowsFullScreenList());
    // The help texts take turns: the first before 2.5 s, the second after.
    EXPECT_GT(m_->hud.helpTexts[0].alpha, 0.0f);
    // By now it is 14.1 s, 3.1 s into the help, past the 2.5 s switch.
    Run(INTRO, 3.0f);
    EXPECT_LT(m_->hud.helpTexts[0].alpha, 0.2f);
    EXPECT_GT(m_->hud.helpTexts[1].alpha, 0.7f);
    // The race empties the slot of the intro's messages.
    Run(RACING, 0.1f);
    EXPECT_EQ(m_->hud.slot1, HUD_NONE);
  }
}

TEST_F(RaceHudTest, SkippingTheIntroShowsNothingUntilElevenSeconds) {
  for (bool network : {false, true}) {
    g_GameMode = network ? GAME_MODE_MULTIPLAYER : GAME_MODE_SINGLE_RACE;
    // Each mode gets a new manager, so the second pass does not start already past the intro.
    Make(3);
    Run(INTRO, 2.0f);
    // Skipping at 2 s clears slot 1 at once, but does not bring the help forward.
    m_->SkipIntro();
    EXPECT_EQ(m_->hud.slot1, HUD_NONE);
    Run(INTRO, 0.8f);  // 10.9 s
    EXPECT_EQ(m_->hud.slot1, HUD_NONE);
    Run(INTRO, 0.3f);  // 11.2 s
    // A network race waits for every player's intro.
    EXPECT_EQ(m_->hud.slot1, network ? HUD_NONE : HUD_HELP) << network;
    if (network) {
      // In a network race the help appears only after this call, one frame later.
      m_->EnableIntroHelp();
      Run(INTRO, 0.1f);
      EXPECT_EQ(m_->hud.slot1, HUD_HELP);
    }
  }
}

TEST_F(RaceHudTest, SessionRowsRankBestLapsAndPlaceRidersWithoutOneLast) {
  g_RaceType = 1;
  Make(5);
  // Sets a rider's lap count and best lap. A best lap of 0 ms reads as no time in the table.
  auto best = [](PhysicsRider& r, std::uint32_t lap, std::uint32_t ms) {
    r.lap = lap;
    r.bestLap = RaceTimeFromMs(ms);
  };
  best(*riders_[0], 3, 62000);
  best(*riders_[1], 2, 61000);
  best(*riders_[2], 4, 62000);  // a tie with rider 0: the next free row
  best(*riders_[3], 1, 0);      // no lap yet
  best(*riders_[4], 3, 0);      // laps but no time
  riders_[4]->state = RIDER_OUT;
  m_->ShowSessionInfo(false);
  EXPECT_EQ(m_->hud.slot1, HUD_SESSION_INFO);
  // Expected order: rider 1 (61 s) first; then riders 0 and 2, tied at 62 s, in slot order; then
  // rider 4, who has laps but no time; and rider 3, with no lap, last.
  struct Row {
    std::uint32_t slot;
    std::uint32_t row;
    const char* time;
  } rows[] = {{1, 0, "01'01\"00"}, {0, 1, "01'02\"00"}, {2, 2, "01'02\"00"}, {4, 3, "--'--\"--"},
              {3, 4, "--'--\"--"}};
  // Rows of (480 - 140) / 5 = 68 pixels from y 80; the texts 15 above a
  // row's bottom.
  for (const Row& r : rows) {
    const HudRiderWidgets& w = m_->hud.riders[r.slot];
    // The place is written as two digits, so row 0 expects "01" and row 4 expects "05".
    char place[3] = {static_cast<char>('0' + (r.row + 1) / 10), static_cast<char>('0' + (r.row + 1) % 10), 0};
    EXPECT_STREQ(w.rows[0].String(), place) << r.slot;
    // For row 2 this is 80 + 136 + 68 - 15 = 269.
    EXPECT_FLOAT_EQ(w.rows[0].originY, 80.0f + 68.0f * static_cast<float>(r.row) + 68.0f - 15.0f) << r.slot;
    EXPECT_STREQ(w.rows[2].String(), r.time) << r.slot;
    // Number and helmet squares of 52 - 2 at x 185, in the row's bottom.
    EXPECT_FLOAT_EQ(w.number.y, 80.0f + 68.0f * static_cast<float>(r.row) + 16.0f) << r.slot;
    EXPECT_FLOAT_EQ(w.number.w, 50.0f) << r.slot;
  }
  // A rider out of the session is written in the highlight colour.
  EXPECT_FLOAT_EQ(m_->hud.riders[4].rows[2].colourG, HUD_HIGHLIGHT[1]);
  EXPECT_FLOAT_EQ(m_->hud.riders[0].rows[2].colourG, 1.0f);
  // Five riders with one out gives 4 on track.
  EXPECT_STREQ(m_->hud.counters[0].String(), "RIDERS ON TRACK 4");
}

TEST_F(RaceHudTest, TheFinalLapWaitsForABusySlotAndTheLastLapShowsOnceWhenThePlayerIsFollowed) {
  Make(3);
  // The player's rider is the one the camera follows, which the final-lap message needs.
  riders_[0]->followed = 1;
  m_->ShowRiderInfo();
  Run(RACING, 0.1f);
  EXPECT_EQ(m_->hud.slot1, HUD_RIDER_INFO);
  m_->finalLapStarted = 1;
  // At 3.1 s the rider info is still fading, so the final-lap message waits and its flag stays
  // set.
  Run(RACING, 3.0f);
  EXPECT_EQ(m_->hud.slot1, HUD_RIDER_INFO) << "held 3 s, then 0.5 s of fading";
  EXPECT_EQ(m_->finalLapStarted, 1);
  Run(RACING, 1.0f);
  // At 4.1 s the slot is free and the final-lap message has replaced the rider info.
  EXPECT_EQ(m_->hud.slot1, HUD_FINAL_LAP);
  EXPECT_EQ(m_->finalLapStarted, 1);
  Run(RACING, 3.0f);
  // The flag clears once the final-lap message has run its course. The next second empties the
  // slot.
  EXPECT_EQ(m_->finalLapStarted, 0);
  Run(RACING, 1.0f);
  EXPECT_EQ(m_->hud.slot1, HUD_NONE);

  // Rider 0 past its final lap: shown only while the camera is on it.
  PhysicsRider& p = *riders_[0];
  // 301 s is past the 5-minute race length SetUp sets (300000 ms).
  p.raceTime = RaceTimeFromMs(301000);
  p.finalLap = 2;
  p.lap = 4;
  p.followed = 0;
  riders_[1]->followed = 1;
  Run(RACING, 1.0f);
  // Rider 1 is followed instead, so rider 0's last lap is not shown.
  EXPECT_EQ(m_->hud.slot1, HUD_NONE);
  riders_[1]->followed = 0;
  p.followed = 1;
  Run(RACING, 0.1f);
  EXPECT_EQ(m_->hud.slot1, HUD_LAST_LAP);
  // After 4.1 s the last-lap message is gone, and the two seconds after show that it does not come
  // back.
  Run(RACING, 4.0f);
  EXPECT_EQ(m_->hud.slot1, HUD_NONE);
  Run(RACING, 2.0f);
  EXPECT_EQ(m_->hud.slot1, HUD_NONE) << "once per race";
}

TEST_F(RaceHudTest, TwoFinishersInOneFrameShowTheLeaderFirstAndSpeedsRoundUpInMph) {
  struct Case {
    bool mph;
    const char* speed;
  } cases[] = {{false, "AVERAGE SPEED  90 KMH"}, {true, "AVERAGE SPEED  56 MPH"}};
  for (const Case& c : cases) {
    g_OptionMPH = c.mph ? 1 : 0;
    Make(2);
    m_->hud.lastLapDue = 0;
    riders_[0]->followed = 1;
    for (std::uint32_t i = 0; i < 2; ++i) {
      PhysicsRider& r = *riders_[i];
      // Both riders are past the 5-minute length and finish in the same frame.
      r.raceTime = RaceTimeFromMs(400000);
      r.finalLap = 2;
      r.lap = 5;
      r.racePosition = static_cast<std::uint8_t>(2 - i);  // rider 1 leads
      // 2500 m over 100 whole seconds (the hundredths do not count):
      // 90 km/h, 55.89 mph shown as 56.
      r.raceDistance = 2500.0f;
      // Rider 0 crosses at 101990 ms and rider 1 at 100990 ms. The finisher line shows rider 1's
      // 100.99 s as "01'40\"99".
      m_->lapTimes->rows[3].crossing[i] = RaceTimeFromMs(100990 + 1000 * (1 - i));
    }
    // The second finisher: 101 s for 2525 m, the same speed.
    riders_[0]->raceDistance = 2525.0f;
    Run(RACING, 0.1f);
    ASSERT_EQ(m_->hud.slot1, HUD_FINISH);
    // The leader, rider 1, is shown first, with the finisher title.
    EXPECT_EQ(m_->hud.shownRiders[0], 1);
    EXPECT_EQ(m_->hud.finisherTitle, 1);
    EXPECT_STREQ(m_->hud.speedLine.String(), c.speed);
    EXPECT_STREQ(m_->hud.finisherLine.String(), "RACE 01'40\"99");
    // At 5.9 s the second finisher, rider 0, has replaced the leader, without the title.
    Run(RACING, 5.8f);
    ASSERT_EQ(m_->hud.slot1, HUD_FINISH);
    EXPECT_EQ(m_->hud.shownRiders[0], 0);
    EXPECT_EQ(m_->hud.finisherTitle, 0);
    EXPECT_STREQ(m_->hud.speedLine.String(), c.speed);
    // At 11.7 s both finishers have been shown and the slot is empty.
    Run(RACING, 5.8f);
    EXPECT_EQ(m_->hud.slot1, HUD_NONE);
  }
}

// Rider 1 about to lap rider 0 (followed): 98 nodes ahead, two behind it on
// the track.
class FlagTest : public RaceHudTest {
 protected:
  // Rider 0 at progress 150 (node 50) and rider 1 at 248 (node 48), 2 m behind it on z. Both face
  // +z once Place sets their forward axis.
  void SetUpFlags() {
    Make(2);
    riders_[0]->followed = 1;
    Place(0, 150, 50, 0.0f);
    Place(1, 248, 48, -2.0f);
    m_->EnableFlagOverlay(true);
  }
  // Sets progress, node hint, position and forward axis, the inputs the flag and blocking checks
  // read.
  void Place(std::uint32_t i, std::int32_t progress, std::uint16_t node, float z) {
    PhysicsRider& r = *riders_[i];
    r.progress = progress;
    r.physics.sectionHint = node;
    r.physics.position = Vector3(0.0f, 0.6f, z);
    r.physics.axes[2][0] = 0.0f;
    r.physics.axes[2][1] = 0.0f;
    r.physics.axes[2][2] = 1.0f;
  }
  // Only rider 0's wheels change: 0.5 above the ground counts as in the air in these tests, 0.1 as
  // on it.
  void Airborne(bool up) {
    for (WheelContact* w : {&riders_[0]->physics.frontWheel, &riders_[0]->physics.rearWheel}) {
      w->groundHeight = 0.0f;
      w->world.y = up ? 0.5f : 0.1f;
    }
  }
};

TEST_F(FlagTest, TheBlueFlagKeepsItsStateWhileTheFollowedRiderIsInTheAir) {
  SetUpFlags();
  Airborne(true);
  Run(RACING, 0.1f);
  EXPECT_EQ(m_->hud.blueShown, 0) << "not raised in the air";
  Airborne(false);
  Run(RACING, 0.1f);
  EXPECT_EQ(m_->hud.blueShown, 1);
  EXPECT_EQ(m_->hud.slot2, HUD_BLUE_FLAG);
  // Progress 262 at node 62, 20 m ahead: rider 1 is no longer behind rider 0, so the blue flag is
  // due to drop.
  Place(1, 262, 62, 20.0f);  // gone ahead
  Airborne(true);
  Run(RACING, 1.0f);
  EXPECT_EQ(m_->hud.blueShown, 1) << "not lowered in the air";
  EXPECT_EQ(m_->hud.slot2, HUD_BLUE_FLAG);
  Airborne(false);
  // One second on the ground both lowers the flag and lets its fade-out end.
  Run(RACING, 1.0f);
  EXPECT_EQ(m_->hud.blueShown, 0);
  EXPECT_EQ(m_->hud.slot2, HUD_NONE) << "the fade-out's end empties slot 2";
}

TEST_F(FlagTest, BlockingTheLappingRiderCountsUpToThreeSeconds) {
  struct Case {
    const char* name;
    Vector3 player;  // rider 0's place; the lapping rider at the origin facing +z
    bool counts;
  } cases[] = {{"just ahead", Vector3(0.0f, 0.6f, 2.0f), true},
               {"ahead and a little aside", Vector3(1.0f, 0.6f, 3.0f), true},
               {"beside it", Vector3(2.0f, 0.6f, 0.5f), false},
               {"too far ahead", Vector3(0.0f, 0.6f, 4.5f), false}};
  for (const Case& c : cases) {
    SetUpFlags();
    Airborne(false);
    // The lapping rider is moved to the origin, facing +z from SetUpFlags, so each case places
    // rider 0 relative to it.
    riders_[1]->physics.position = Vector3(0.0f, 0.6f, 0.0f);
    riders_[0]->physics.position = c.player;
    // 30 frames of 100 ms. A counting case ends near 3 s, within one frame's slack.
    Run(RACING, 3.0f);
    const float t = riders_[0]->blockingTime;
    if (c.counts) {
      EXPECT_NEAR(t, 3.0f, 0.11f) << c.name;
    } else {
      EXPECT_EQ(t, 0.0f) << c.name;
    }
  }
}

TEST(HudFormatTest, LapTimesSpeedsAndTwoDigitNumbers) {
  // Nine bytes hold the eight characters of "01'02\"03" and the terminator.
  char t[9];
  FormatLapTime(1, 2, 3, t);
  EXPECT_STREQ(t, "01'02\"03");
  FormatShortTime(59, 99, t);
  EXPECT_STREQ(t, "59\"99");
  EXPECT_FLOAT_EQ(HudSpeed(100.0f, false), 100.0f);
  // 100 km/h is about 62.1 mph, and the HUD rounds up to the next whole number.
  EXPECT_FLOAT_EQ(HudSpeed(100.0f, true), 63.0f);  // 62.1 rounded up
  EXPECT_FLOAT_EQ(HudSpeed(0.0f, true), 0.0f);
}

// The HUD on the OpenGL board: each message over a white or black screen
// at both sizes, against its reference and one pixel worked out by hand.
class HudPictureTest : public kelvtest::PictureTest {
 protected:
  // The same globals are saved as in RaceHudTest, but this board runs the Glide render build with
  // real fonts loaded later.
  void SetUp() override {
    PictureTest::SetUp();
    kelvtest::ResetPhysicsGlobals();
    saved_.Save();
    g_RenderBuild = RENDER_BUILD_GLIDE;
    g_GameMode = GAME_MODE_SINGLE_RACE;
    g_RaceLengthMinutes = 5;
    g_OptionMPH = 0;
    g_Fonts = fonts_;
    g_FontCount = 4;
    InstallEventServices(&event_);
    InstallFrontEndServices(&frontEnd_);
  }
  // The manager and riders go first, then the font textures, while the renderer still exists; the
  // globals are restored last.
  void TearDown() override {
    m_.reset();
    riders_.clear();
    for (Font& f : fonts_) f.FreeTexture();
    g_TrackArchive.Close();
    saved_.Restore();
    PictureTest::TearDown();
  }

  // The screen, the archives with the data set's HUD files, fonts and texts.
  bool OpenHud() {
    if (!OpenScreen()) return false;
    g_Renderer.AssignTextureSizeClasses(2);
    kelvdata::RasterFont sans;
    std::string error;
    if (!kelvdata::RasteriseFont("DejaVuSans", 12, &sans, &error)) {
      ADD_FAILURE() << error;
      return false;
    }
    std::vector<kelvdata::BbfMember> ui = kelvdata::HudUiMembers();
    ui.push_back({"FONT.FNT", kelvdata::FontFileFor(sans, "DATA\\UI\\_FONT.TEX")});
    ui.push_back({"_FONT.TEX", sans.tex});
    ui.push_back({"TEXTS.TDB", kelvdata::BuildTdb(kelvdata::DataSetTexts(0))});
    OpenUiArchive(ui);
    Put("DATA/TRACK.BBF", kelvdata::BuildBbf(kelvdata::HudTrackMembers()));
    if (!g_TrackArchive.Open("DATA\\TRACK.BBF", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ)) return false;
    // Black is set as the colour key before any HUD texture loads.
    g_ColourKey = {0, 0, 0};
    return g_TextDatabase.Load("DATA\\UI\\TEXTS.TDB");
  }

  // The screen at a size with the fonts loaded on it, and a new manager
  // with `count` riders and its HUD.
  void Begin(std::uint32_t width, std::uint32_t height, std::uint8_t raceType, std::uint32_t count) {
    // Each size reopens the renderer, so the fonts' old textures are freed and the fonts loaded
    // again on the new one.
    m_.reset();
    riders_.clear();
    g_Renderer.Close();
    g_ScreenWidth = width;
    g_ScreenHeight = height;
    ASSERT_TRUE(g_Renderer.Open());
    g_Renderer.SetDefaultStates();
    g_Renderer.RestoreSurfaces();
    for (Font& f : fonts_) {
      f.FreeTexture();
      ASSERT_TRUE(f.Load("DATA\\UI\\FONT.FNT"));
    }
    g_RaceType = raceType;
    g_RiderCount = count;
    m_ = std::make_unique<RaceManager>();
    m_->SetNodeCount(100);
    for (std::uint32_t i = 0; i < count; ++i) {
      auto r = std::make_unique<PhysicsRider>();
      r->SetIndex(static_cast<std::uint8_t>(i));
      r->Reset();
      r->state = RIDER_RACING;
      r->racePosition = static_cast<std::uint8_t>(i + 1);
      // Both wheels sit on the ground, so no rider counts as in the air and the flags are not held
      // back.
      for (WheelContact* w : {&r->physics.frontWheel, &r->physics.rearWheel}) w->world.y = w->groundHeight = 0.0f;
      ASSERT_TRUE(m_->RegisterRider(r.get(), i == 0 ? 1 : 2));
      // Grid slots follow the slot order, which the grid picture depends on.
      m_->SetGridSlot(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i));
      riders_.push_back(std::move(r));
    }
    // The HUD loads last, after the renderer, fonts and riders are all in place.
    ASSERT_TRUE(m_->LoadHud());
  }

  // The HUD for `seconds` in frames of 20 ms.
  void Run(int state, float seconds) {
    // 50 frames per second: 0.6 s is 30 calls of 20 ms.
    for (int i = 0; i < static_cast<int>(seconds * 50.0f + 0.5f); ++i) m_->UpdateMessages(state, 20.0f);
  }

  platform::Picture Draw(bool white) {
    const float c = white ? 1.0f : 0.0f;
    g_Renderer.clearRed = g_Renderer.clearGreen = g_Renderer.clearBlue = c;
    // The rectangle's corners are inclusive, so width - 1 and height - 1 cover the whole screen.
    g_Renderer.ClearRect(0, 0, g_ScreenWidth - 1, g_ScreenHeight - 1, true);
    m_->DrawHud();
    return Presented();
  }

  // Over white, the backdrop (white, ZERO x source + (1 - source) x screen)
  // leaves 1 - its alpha of the screen.
  static unsigned UnderBackdrop(float alpha) {
    // Alpha 0.5 gives (0.5 x 255) + 0.5 = 128, that is 0x808080, the value the grid check expects.
    const unsigned v = static_cast<unsigned>((1.0f - alpha) * 255.0f + 0.5f);
    return v << 16 | v << 8 | v;
  }

  HudGlobals saved_;
  Font fonts_[4];
  kelvtest::RecordingEvent event_;
  NumbersFrontEnd frontEnd_;
  std::unique_ptr<RaceManager> m_;
  std::vector<std::unique_ptr<PhysicsRider>> riders_;
};

constexpr struct {
  std::uint32_t width, height;
  const char* suffix;
} kSizes[] = {{640, 480, "640"}, {800, 600, "800"}};

TEST_F(HudPictureTest, SessionTableAndStartingGrid) {
  KELV_OPEN_PICTURE(OpenHud());
  for (const auto& size : kSizes) {
    Begin(size.width, size.height, 1, 5);
    for (std::uint32_t i = 0; i < 5; ++i) {
      riders_[i]->lap = 3;
      // The best laps are 60000, 64110, 61370, (rider 3's, cleared below) and 62740 ms for riders
      // 0 to 4, so the table order differs from slot order.
      riders_[i]->bestLap = RaceTimeFromMs(60000 + 1370 * ((i * 3) % 5));
    }
    // A default RaceTime leaves rider 3 with no time.
    riders_[3]->bestLap = RaceTime();
    m_->ShowSessionInfo(false);
    Run(RACING, 0.6f);
    platform::Picture p = Draw(true);
    // The right edge of the table is bare backdrop.
    EXPECT_TRUE(kelvtest::PixelNear(p, static_cast<int>(size.width) - 3, static_cast<int>(size.height) / 2,
                                    UnderBackdrop(m_->hud.messageBackdrop.alpha), 5));
    EXPECT_TRUE(kelvtest::MatchesReference(p, Reference(std::string("hud_session_") + size.suffix + ".png")));

    Begin(size.width, size.height, 3, 5);
    // Six seconds into the intro is past the 5 s switch from the banner to the grid.
    Run(INTRO, 6.0f);
    ASSERT_EQ(m_->hud.slot1, HUD_STARTING_GRID);
    p = Draw(true);
    // The grid's backdrop is at half at once: half the white screen.
    EXPECT_FLOAT_EQ(m_->hud.messageBackdrop.alpha, 0.5f);
    EXPECT_TRUE(kelvtest::PixelNear(p, 3, static_cast<int>(size.height) / 2, 0x808080, 5));
    EXPECT_TRUE(kelvtest::MatchesReference(p, Reference(std::string("hud_grid_") + size.suffix + ".png")));
  }
}

TEST_F(HudPictureTest, StandingsPageAndFinish) {
  KELV_OPEN_PICTURE(OpenHud());
  for (const auto& size : kSizes) {
    Begin(size.width, size.height, 3, 5);
    for (std::uint32_t i = 0; i < 5; ++i) {
      PhysicsRider& r = *riders_[i];
      r.lap = 2;
      // Progress falls by 17 per slot (160, 143, 126, 109, 92), so the standings match slot order.
      r.progress = 160 - static_cast<std::int32_t>(i) * 17;
      m_->lapTimes->rows[0].crossing[i] = RaceTimeFromMs(61230 + 1500 * i);
    }
    m_->clock = RaceTimeFromMs(120000);
    // Eight seconds of racing with the clock at 2 minutes brings up the standings pages.
    Run(RACING, 8.0f);
    ASSERT_EQ(m_->hud.slot1, HUD_STANDINGS_PAGES);
    platform::Picture p = Draw(true);
    EXPECT_TRUE(kelvtest::PixelNear(p, static_cast<int>(size.width) - 3, static_cast<int>(size.height) - 50,
                                    UnderBackdrop(m_->hud.messageBackdrop.alpha), 5));
    EXPECT_TRUE(kelvtest::MatchesReference(p, Reference(std::string("hud_standings_") + size.suffix + ".png")));

    Begin(size.width, size.height, 3, 2);
    m_->hud.lastLapDue = 0;
    for (std::uint32_t i = 0; i < 2; ++i) {
      PhysicsRider& r = *riders_[i];
      r.raceTime = RaceTimeFromMs(400000);
      r.finalLap = 2;
      r.lap = 5;
      r.raceDistance = 2500.0f;
      // Rider 0 crosses at 100.99 s and rider 1 at 101.99 s. With positions in slot order, rider 0
      // finishes first.
      m_->lapTimes->rows[3].crossing[i] = RaceTimeFromMs(100990 + 1000 * i);
    }
    Run(RACING, 1.0f);
    ASSERT_EQ(m_->hud.slot1, HUD_FINISH);
    p = Draw(true);
    EXPECT_TRUE(kelvtest::PixelNear(p, static_cast<int>(size.width) - 3, static_cast<int>(size.height) - 50,
                                    UnderBackdrop(m_->hud.messageBackdrop.alpha), 5));
    EXPECT_TRUE(kelvtest::MatchesReference(p, Reference(std::string("hud_finish_") + size.suffix + ".png")));
  }
}

TEST_F(HudPictureTest, YellowAndBlueFlags) {
  KELV_OPEN_PICTURE(OpenHud());
  for (const auto& size : kSizes) {
    for (bool blue : {false, true}) {
      Begin(size.width, size.height, 3, 2);
      riders_[0]->followed = 1;
      riders_[0]->progress = 150;
      riders_[0]->physics.sectionHint = 50;
      // Yellow case: rider 1 has crashed 5 nodes ahead on the same lap. Blue case: rider 1 is a
      // lap ahead and two nodes behind, as in FlagTest.
      riders_[1]->progress = blue ? 248 : 155;
      riders_[1]->physics.sectionHint = blue ? 48 : 55;
      riders_[1]->physics.crashed = blue ? 0 : 1;
      m_->EnableFlagOverlay(true);
      Run(RACING, 1.0f);
      ASSERT_EQ(m_->hud.slot2, blue ? HUD_BLUE_FLAG : HUD_YELLOW_FLAG);
      const Panel& flag = blue ? m_->hud.blueFlag : m_->hud.yellowFlag;
      const platform::Picture p = Draw(false);
      // 4 pixels into the flag's top-left corner (64 x 48 at 10 from the top
      // right) lies texel (68, 1) of a light band: the texel scaled by the
      // flag's alpha over black.
      const float a = flag.alpha;
      const unsigned texel = blue ? 0x1E50E6 : 0xFADC14;
      unsigned expected = 0;
      for (int shift : {16, 8, 0}) {
        // Each channel is scaled on its own and rounded. For example, 0x1E = 30 at alpha 0.5 gives
        // 15.
        expected |= static_cast<unsigned>(static_cast<float>((texel >> shift) & 0xFF) * a + 0.5f) << shift;
      }
      // The flag's left edge is at width - 74 (64 wide, 10 from the right), so this pixel is 4
      // into it and one row below its top.
      EXPECT_TRUE(kelvtest::PixelNear(p, static_cast<int>(size.width) - 74 + 4, 11, expected, 8)) << blue;
      const std::string name = std::string(blue ? "hud_blue_flag_" : "hud_yellow_flag_") + size.suffix + ".png";
      EXPECT_TRUE(kelvtest::MatchesReference(p, Reference(name)));
    }
  }
}

TEST_F(HudPictureTest, DrawingTheHudAllocatesNothingPerFrame) {
  KELV_OPEN_PICTURE(OpenHud());
  struct Case {
    std::uint8_t raceType;
    int state;
    float lead;  // seconds run before counting
    HudMessage shown;
  } cases[] = {{1, RACING, 0.0f, HUD_SESSION_INFO}, {3, INTRO, 6.0f, HUD_STARTING_GRID}};
  for (const Case& c : cases) {
    Begin(640, 480, c.raceType, 5);
    for (std::uint32_t i = 0; i < 5; ++i) {
      riders_[i]->lap = 2;
      riders_[i]->bestLap = RaceTimeFromMs(60000 + 1000 * i);
    }
    if (c.shown == HUD_SESSION_INFO) m_->ShowSessionInfo(false);
    // Half a second more than the lead: 0.5 s for the session table, 6.5 s for the grid.
    Run(c.state, c.lead + 0.5f);
    ASSERT_EQ(m_->hud.slot1, c.shown);
    // The first frames choose the board's programs for the HUD's states.
    for (int frame = 0; frame < 5; ++frame) m_->DrawHud();
    // Only the 50 frames below are counted, each one an update and a draw.
    kelvtest::StartCountingAllocations();
    for (int frame = 0; frame < 50; ++frame) {
      m_->UpdateMessages(c.state, 20.0f);
      m_->DrawHud();
    }
    EXPECT_EQ(kelvtest::StopCountingAllocations(), 0) << c.raceType;
  }
}

}  // namespace
