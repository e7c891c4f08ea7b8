// The race's keys, pause dialog, pit stop and end, on a race scene whose
// riders are placed by hand (no race file loaded).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "engine/camera.h"
#include "engine/display.h"
#include "engine/game_settings.h"
#include "engine/mixer.h"
#include "engine/program_objects.h"
#include "engine/services/front_end.h"
#include "platform/mixer/mixer.h"
#include "platform/win32/window.h"
#include "race/scene/race_scene.h"
#include "riders/rider.h"
#include "riders/rider_physics.h"
#include "tests/race/race_doubles.h"
#include "tests/race/racing_field.h"
#include "tests/render_glide/glide_fixture.h"
#include "tests/support/null_front_end.h"
#include "ui/dialog.h"

namespace {

// Empty controls and AI, so the riders keep whatever state the tests give them.
class StubRider : public Rider {
 public:
  void ComputeControls() override {}
  void SetupAi() override {}
};

// Gives the tests direct access to the scene's state and to whether it takes the mouse.
class TestScene : public RaceScene {
 public:
  void SetState(std::uint32_t s) { state_ = s; }
  bool TakesMouse() { return AcceptsMouse(); }
};

class EndFrontEnd : public kelvtest::NullFrontEnd {
 public:
  // Only the command id and its first argument are recorded, as pairs the tests compare with Go
  // values.
  void Command(std::uint32_t id, std::uint32_t a1, std::uint32_t, const char*) override {
    commands.push_back({id, a1});
  }
  std::uint8_t GetFlag(SessionFlag f) override { return flags[f]; }
  void SetFlag(SessionFlag f, std::uint8_t v) override { flags[f] = v; }
  void AwardMotoPoints(bool championship) override { awards.push_back(championship); }
  void ResetSeries(bool championship) override { resets.push_back(championship); }
  std::int32_t CurrentRound() override { return round; }
  // Counts rolls and always writes weather 1; rollChanges decides whether the roll reports a
  // change.
  bool RollRoundWeather(std::uint16_t* weather) override {
    ++rolls;
    *weather = 1;
    return rollChanges;
  }
  // The lap record is passed as 16 raw bytes copied from and into a RaceTime. Saves are recorded
  // by their total milliseconds.
  void GetLapRecord(bool, std::uint8_t out[16]) override { std::memcpy(out, &record, 16); }
  void SaveLapRecord(bool, const std::uint8_t in[16]) override {
    RaceTime r;
    std::memcpy(&r, in, 16);
    saved.push_back(r.totalMs);
  }
  // Scene 42 is what a restart goes back to in the restart test.
  std::uint16_t CurrentSceneNumber(bool) override { return 42; }
  void RaiseSceneChange() override { ++sceneChanges; }

  std::vector<std::pair<std::uint32_t, std::uint32_t>> commands;
  std::uint8_t flags[8] = {};
  std::vector<bool> awards;
  std::vector<bool> resets;
  std::int32_t round = 0;
  bool rollChanges = true;
  int rolls = 0;
  RaceTime record;
  std::vector<std::uint32_t> saved;
  int sceneChanges = 0;
};

class EndNetGame : public kelvtest::RecordingNetGame {
 public:
  void SendResults() override { ++results; }
  void EnableJoining() override { ++joining; }
  void LeaveSession() override { ++left; }
  int results = 0;
  int joining = 0;
  int left = 0;
};

using Go = std::pair<std::uint32_t, std::uint32_t>;

class RaceInputTest : public kelvtest::GlideTest {
 protected:
  static constexpr int kRiders = 4;

  void SetUp() override {
    GlideTest::SetUp();
    ASSERT_TRUE(OpenAt(640, 480));
    // The brace order must match the fields of saved_ below.
    saved_ = {g_RaceType, g_GameMode, g_RiderCount, g_RaceLengthMinutes, g_FrameTime, g_CameraType, g_OptionWeather};
    InstallFrontEndServices(&frontEnd_);
    InstallNetGame(&net_);
    InstallEventServices(&event_);
    g_GameMode = GAME_MODE_SINGLE_RACE;
    g_RiderCount = kRiders;
    g_RaceType = 0;
    g_RaceLengthMinutes = 2;
    g_CameraType = CAMERA_HELMET;
    g_PitTimerMs = 0;
    g_EndFadeStarted = 0;
    g_NetOpponentsGone = 0;
    // The scene is built with race type 0; the tests then start from race type 1.
    MakeScene();
    g_RaceType = 1;
  }
  void TearDown() override {
    scene_.reset();
    InstallFrontEndServices(nullptr);
    InstallNetGame(nullptr);
    InstallEventServices(nullptr);
    g_RaceType = saved_.raceType;
    g_GameMode = saved_.gameMode;
    g_RiderCount = saved_.riders;
    g_RaceLengthMinutes = saved_.minutes;
    g_FrameTime = saved_.frameTime;
    g_CameraType = saved_.cameraType;
    g_OptionWeather = saved_.weather;
    // The pit timer, end fade and opponents-gone flag are zeroed rather than restored.
    g_PitTimerMs = 0;
    g_EndFadeStarted = 0;
    g_NetOpponentsGone = 0;
    GlideTest::TearDown();
  }

  // Four riders placed 1st to 4th in slot order, racing, the player's rider
  // followed; the race running.
  void MakeScene() {
    // Each call builds a new scene, so a case in a loop starts from the placings and states
    // described above.
    scene_.reset();
    scene_ = std::make_unique<TestScene>();
    kelvtest::FillRacingField<StubRider>(scene_.get(), kRiders);
    scene_->SetState(RACE_STATE_RACING);
  }
  Rider* Player() { return scene_->riders[0]; }
  // Key messages go straight to the scene with an lParam of 0.
  void Down(UINT key) { scene_->OnKey(WM_KEYDOWN, key, 0); }
  void Up(UINT key) { scene_->OnKey(WM_KEYUP, key, 0); }
  void Follow(std::uint32_t i) {
    // The old rider's mark is cleared before the new one is set, so only one rider is marked
    // followed.
    scene_->riders[scene_->followedRider]->ClearFollowed();
    scene_->followedRider = i;
    scene_->riders[i]->SetFollowed();
  }

  EndFrontEnd frontEnd_;
  EndNetGame net_;
  kelvtest::RecordingEvent event_;
  std::unique_ptr<TestScene> scene_;
  struct {
    std::uint8_t raceType, gameMode;
    std::uint32_t riders;
    std::uint16_t minutes;
    float frameTime;
    std::uint32_t cameraType;
    std::uint8_t weather;
  } saved_{};
};

TEST_F(RaceInputTest, ViewSizeKeysStopAtTheirLimitsInEveryState) {
  struct Case {
    std::uint32_t state;
    float start;
    UINT key;
    int presses;
    float want;
  };
  // Steps of 10: 180 falls to 160 and stops; 600 rises to 639 and stops. Starting and intro states
  // react as racing does.
  const Case cases[] = {
      {RACE_STATE_RACING, 180.0f, VK_NEXT, 3, 160.0f},
      {RACE_STATE_PAUSED, 600.0f, VK_PRIOR, 5, 639.0f},
      {RACE_STATE_STARTING, 400.0f, VK_PRIOR, 1, 410.0f},
      {RACE_STATE_INTRO, 400.0f, VK_NEXT, 1, 390.0f},
  };
  for (const Case& c : cases) {
    scene_->SetState(c.state);
    g_ViewWidth = c.start;
    for (int i = 0; i < c.presses; ++i) Down(c.key);
    EXPECT_EQ(g_ViewWidth, c.want) << c.start;
  }
  // The smallest view, 160 x 120, centred as the frame centres it.
  g_ViewWidth = 170.0f;
  Down(VK_NEXT);
  Down(VK_NEXT);
  EXPECT_EQ(g_ViewHeight, 120.0f);
  EXPECT_EQ(g_ViewRect.left, 240.0f);
  EXPECT_EQ(g_ViewRect.right, 400.0f);
  EXPECT_EQ(g_ViewRect.top, 180.0f);
  EXPECT_EQ(g_ViewRect.bottom, 300.0f);
  // The widest: the height stops at the screen's.
  Down(VK_PRIOR);
  g_ViewWidth = 639.0f;
  Down(VK_PRIOR);
  // 639 x 3/4 is 479.25, so the height stops at 479.
  EXPECT_EQ(g_ViewHeight, 479.0f);
  EXPECT_EQ(g_ViewRect.left, 0.0f);
  EXPECT_EQ(g_ViewRect.right, 639.0f);
  EXPECT_EQ(g_ViewRect.bottom, 479.0f);
}

TEST_F(RaceInputTest, PitStopKeyWorksOnlyForTheFollowedPlayerRacingInASession) {
  struct Case {
    const char* name;
    void (*set)(TestScene*);
  };
  const Case ignored[] = {
      {"pit timer running", [](TestScene*) { g_PitTimerMs = 5000; }},
      {"moto", [](TestScene*) { g_RaceType = 3; }},
      {"intro", [](TestScene* s) { s->SetState(RACE_STATE_INTRO); }},
      {"another rider followed", [](TestScene* s) { s->followedRider = 2; }},
  };
  for (const Case& c : ignored) {
    // Every ignored case starts from a fresh scene in race type 1 with no pit timer, then changes
    // just one condition.
    MakeScene();
    g_RaceType = 1;
    g_PitTimerMs = 0;
    c.set(scene_.get());
    Up(VK_F1);
    // The key acts on release, and when ignored it leaves the rider still started.
    EXPECT_EQ(Player()->started, 1) << c.name;
  }
  MakeScene();
  g_RaceType = 2;
  g_PitTimerMs = 0;
  // F1 stops the rider and turns its 30000 ms race time into a track time of 30 s.
  Player()->raceTime.totalMs = 30000;
  Up(VK_F1);
  EXPECT_EQ(Player()->started, 0);
  EXPECT_FLOAT_EQ(Player()->trackTime, 30.0f);
  // In the pits (the pit-stop step took it off): F1 brings it back.
  Player()->state = RIDER_OUT;
  Up(VK_F1);
  EXPECT_EQ(Player()->state, RIDER_RACING);
  EXPECT_EQ(Player()->started, 1);
  // A retired rider stays out.
  Player()->state = RIDER_OUT;
  Player()->out = 1;
  Up(VK_F1);
  EXPECT_EQ(Player()->state, RIDER_OUT);
}

// F6 moves to the next place and F5 to the one before, both wrapping round. Rider 1 is out and is
// passed over both ways.
TEST_F(RaceInputTest, FollowKeysStepThroughThePlacesAndWrap) {
  g_RaceType = 3;
  scene_->riders[1]->state = RIDER_OUT;  // not a choice
  struct Step {
    UINT key;
    std::uint32_t want;
  };
  const Step steps[] = {
      {VK_F6, 2}, {VK_F6, 3}, {VK_F6, 0},  // past the last: the leader
      {VK_F5, 3},                          // before the first: the last
      {VK_F5, 2}, {VK_F5, 0},              // the rider out is passed over
  };
  for (const Step& s : steps) {
    const std::uint32_t before = scene_->followedRider;
    Down(s.key);
    EXPECT_EQ(scene_->followedRider, s.want) << before;
    EXPECT_EQ(scene_->riders[s.want]->followed, 1) << before;
    EXPECT_EQ(scene_->riders[before]->followed, 0) << before;
  }
  // Not in the intro.
  scene_->SetState(RACE_STATE_INTRO);
  Down(VK_F6);
  EXPECT_EQ(scene_->followedRider, 0u);
}

TEST_F(RaceInputTest, FollowKeysInASessionCountFromThePlayerInThePits) {
  g_RaceType = 1;
  g_CameraType = CAMERA_FAR;
  Player()->state = RIDER_OUT;
  // With the player out in a session, the step counts from the player's place: from first place,
  // F6 moves to slot 1, in second place. The far camera is kept.
  Down(VK_F6);
  EXPECT_EQ(scene_->followedRider, 1u);
  EXPECT_EQ(scene_->cameraMode, CAMERA_FAR);
  // From the player's first place there is no better one: the last.
  Down(VK_F5);
  EXPECT_EQ(scene_->followedRider, 3u);
}

TEST_F(RaceInputTest, LookBackStaysAsItWasForThePlayerInThePits) {
  // Shift holds look back only while pressed.
  Down(VK_SHIFT);
  EXPECT_TRUE(scene_->lookBack);
  Up(VK_SHIFT);
  EXPECT_FALSE(scene_->lookBack);
  // In the pits and watched: neither pressing nor releasing changes it.
  Player()->state = RIDER_OUT;
  Down(VK_SHIFT);
  EXPECT_FALSE(scene_->lookBack);
  scene_->lookBack = true;
  Up(VK_SHIFT);
  EXPECT_TRUE(scene_->lookBack);
}

TEST_F(RaceInputTest, CameraKeysCycleThePlayersModesAndSnap) {
  // F7 and F8 step through the player's modes. A change sets snap, so the camera moves at once,
  // and shows the camera panel with its time at zero.
  g_Camera.snap = 0;
  Down(VK_F7);
  EXPECT_EQ(scene_->cameraMode, CAMERA_TV);
  EXPECT_EQ(g_CameraType, CAMERA_TV);
  EXPECT_EQ(g_Camera.snap, 1);
  EXPECT_TRUE(scene_->cameraPanelShown);
  EXPECT_FALSE(scene_->cameraPanelVisible);
  EXPECT_EQ(scene_->cameraPanelTime, 0.0f);
  Down(VK_F8);
  EXPECT_EQ(scene_->cameraMode, CAMERA_HELMET);
  // Mixed presses never leave the player's modes, which end at the TV camera.
  for (int i = 0; i < 12; ++i) {
    Down(i % 3 ? VK_F8 : VK_F7);
    EXPECT_LE(scene_->cameraMode, CAMERA_TV);
  }
  struct Case {
    const char* name;
    std::uint32_t mode;
    bool playback;
  };
  const Case unchanged[] = {
      {"scripted", CAMERA_SCRIPTED, false},
      {"intro camera", CAMERA_FIXED, false},
      {"playback", CAMERA_NEAR, true},
  };
  for (const Case& c : unchanged) {
    // Scripted and fixed-intro cameras, and any camera in playback, ignore the keys.
    scene_->cameraMode = c.mode;
    scene_->playback = c.playback;
    Down(VK_F8);
    EXPECT_EQ(scene_->cameraMode, c.mode) << c.name;
  }
}

TEST_F(RaceInputTest, EscapePausesAndResumesButNotDuringTheFinalFade) {
  Dialog& pause = g_Dialogs[0];
  // Escape pauses on release: dialog 0 opens in mode 1 and the scene takes the mouse until it
  // resumes.
  Up(VK_ESCAPE);
  EXPECT_EQ(scene_->GetState(), RACE_STATE_PAUSED);
  EXPECT_EQ(scene_->stateBeforePause, RACE_STATE_RACING);
  EXPECT_EQ(pause.mode, 1);
  EXPECT_EQ(pause.active, 1);
  EXPECT_TRUE(scene_->TakesMouse());
  Up(VK_ESCAPE);
  EXPECT_EQ(scene_->GetState(), RACE_STATE_RACING);
  EXPECT_EQ(pause.mode, 0);
  EXPECT_EQ(pause.active, 0);
  EXPECT_FALSE(scene_->TakesMouse());

  // While the end fade runs, escape does not pause.
  g_EndFadeStarted = 1;
  Up(VK_ESCAPE);
  EXPECT_EQ(scene_->GetState(), RACE_STATE_RACING);
  EXPECT_EQ(pause.active, 0);
  g_EndFadeStarted = 0;

  // In the intro escape asks for a skip; in a finished race it does nothing.
  scene_->SetState(RACE_STATE_INTRO);
  Up(VK_ESCAPE);
  EXPECT_TRUE(scene_->introSkipRequested);
  scene_->SetState(RACE_STATE_FINISHED);
  Up(VK_ESCAPE);
  EXPECT_EQ(scene_->GetState(), RACE_STATE_FINISHED);

  // The action replay pauses with dialog 4, and a fade resumes only it.
  Dialog& replay = g_Dialogs[4];
  scene_->playback = true;
  scene_->SetState(RACE_STATE_RACING);
  Up(VK_ESCAPE);
  EXPECT_EQ(scene_->GetState(), RACE_STATE_PAUSED);
  EXPECT_EQ(replay.active, 1);
  EXPECT_EQ(pause.active, 0);
  // With the fade started and the replay dialog inactive, escape leaves the race paused.
  replay.active = 0;
  g_EndFadeStarted = 1;
  Up(VK_ESCAPE);
  EXPECT_EQ(scene_->GetState(), RACE_STATE_PAUSED);
  replay.active = 1;
  Up(VK_ESCAPE);
  EXPECT_EQ(scene_->GetState(), RACE_STATE_RACING);
  EXPECT_EQ(replay.mode, 0);
}

TEST_F(RaceInputTest, PauseDialogShowsTheOptionsAndTheMixerVolumes) {
  platform::UseTestMixer(true);
  platform::SetTestMixerPresent(true);
  GetProgramObject(PROGRAM_OBJECT_MIXER).construct();
  ASSERT_TRUE(g_Mixer.Open());
  Dialog& d = g_Dialogs[0];
  // The dialog's sliders and buttons are built here, since no dialog file is loaded. Eleven slider
  // items give values 0 to 10.
  d.sliders.items = std::make_unique<Slider[]>(2);
  d.sliders.count = 2;
  for (std::uint16_t i = 0; i < 2; ++i) {
    d.sliders[i].itemCount = 11;
    d.sliders[i].items = std::make_unique<char[]>(SLIDER_ITEM_SIZE * 11);
  }
  d.buttons.items = std::make_unique<Button[]>(5);
  d.buttons.count = 5;
  for (std::uint16_t i = 0; i < 5; ++i) d.buttons[i].toggle = 1;

  struct Case {
    int cd, digital, aux, wave;
    int music, effects;
  };
  // Music is the CD volume / 10 unless the digital line is larger, in which case the digital line
  // is used. When the digital line is not larger, the aux line is used if it is. Effects is wave /
  // 10. For example, in the second case: 80 > 50, so 8.
  const Case cases[] = {
      {50, 30, 20, 40, 5, 4},
      {50, 80, 90, 100, 8, 10},  // the digital line wins; the aux line is not looked at
      {50, 30, 70, 0, 7, 0},     // the aux line only when the digital one is not larger
      {0, 0, 0, 60, 0, 6},
  };
  for (const Case& c : cases) {
    g_Mixer.Line(MIXER_LINE_CD)->SetVolume(c.cd);
    g_Mixer.Line(MIXER_LINE_DIGITAL)->SetVolume(c.digital);
    g_Mixer.Line(MIXER_LINE_AUX)->SetVolume(c.aux);
    g_Mixer.Line(MIXER_LINE_WAVE)->SetVolume(c.wave);
    // Each pause reads the volumes again; the second escape resumes so the next case pauses anew.
    Up(VK_ESCAPE);
    EXPECT_EQ(d.sliders[0].value, c.music) << c.cd << " " << c.digital << " " << c.aux;
    EXPECT_EQ(d.sliders[1].value, c.effects) << c.wave;
    Up(VK_ESCAPE);
  }

  const std::uint8_t replayOption = g_OptionReplay;
  const std::uint8_t ffOption = g_OptionFFEnable;
  g_OptionReplay = 1;
  g_OptionFFEnable = 0;
  Up(VK_ESCAPE);
  // In race type 1 the replay option sets button 3 and force feedback sets button 4.
  EXPECT_EQ(d.buttons[3].toggleState, 1);
  EXPECT_EQ(d.buttons[4].toggleState, 0);
  Up(VK_ESCAPE);
  g_RaceType = 3;
  // Cleared first, so the 1 read back on button 3 comes from this pause. In race type 3 the two
  // options sit one button lower, on 2 and 3.
  d.buttons[3].toggleState = 0;
  g_OptionReplay = 0;
  g_OptionFFEnable = 1;
  Up(VK_ESCAPE);
  EXPECT_EQ(d.buttons[2].toggleState, 0);
  EXPECT_EQ(d.buttons[3].toggleState, 1);
  g_OptionReplay = replayOption;
  g_OptionFFEnable = ffOption;

  g_Mixer.Close();
  GetProgramObject(PROGRAM_OBJECT_MIXER).exitHandler();
  platform::UseTestMixer(false);
}

TEST_F(RaceInputTest, PitTimerWithdrawsAfterFiveSecondsAndRejoinsUnderOneSecondLeft) {
  for (std::uint8_t mode : {GAME_MODE_SINGLE_RACE, GAME_MODE_MULTIPLAYER}) {
    MakeScene();
    g_GameMode = mode;
    g_RaceType = 1;
    net_.signals.clear();
    g_CameraType = CAMERA_MEDIUM;
    // Each UpdatePitTimer takes off one 0.5 s frame, that is 500 ms.
    g_FrameTime = 0.5f;
    g_PitTimerMs = 24000;  // two minutes' session
    while (g_PitTimerMs > 19000) scene_->UpdatePitTimer();
    // At 19000 ms, 5 s after the start, the rider is still in.
    EXPECT_EQ(Player()->started, 1);
    scene_->UpdatePitTimer();
    EXPECT_EQ(Player()->started, 0);
    // The next step, to 18500 ms, withdraws the rider; the digits show 18 s and 50 hundredths.
    EXPECT_EQ(g_PitTimerMs, 18500u);
    const std::uint16_t digits[5] = {0, 50, 18, 0, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(g_PitTimerDigits[i], digits[i]) << i;
    // The pit-stop step takes the rider off; the camera goes elsewhere.
    Player()->state = RIDER_OUT;
    Follow(2);
    while (g_PitTimerMs > 1000) scene_->UpdatePitTimer();
    EXPECT_EQ(Player()->state, RIDER_OUT);
    // The step from 1000 ms to zero brings the rider back. The camera returns to it and keeps the
    // medium mode.
    scene_->UpdatePitTimer();
    EXPECT_EQ(g_PitTimerMs, 0u);
    EXPECT_EQ(Player()->state, RIDER_RACING);
    EXPECT_EQ(scene_->followedRider, 0u);
    EXPECT_EQ(scene_->riders[2]->followed, 0);
    EXPECT_EQ(scene_->cameraMode, CAMERA_MEDIUM);
    const std::vector<std::uint32_t> signals =
        mode == GAME_MODE_MULTIPLAYER ? std::vector<std::uint32_t>{NET_MSG_RIDER_OUT, NET_MSG_RIDER_BACK}
                                      : std::vector<std::uint32_t>{};
    // Only a multiplayer race sends the out and back messages.
    EXPECT_EQ(net_.signals, signals);
  }
}

TEST_F(RaceInputTest, GarageLeavesARunningSessionButNotOneWhoseTimeIsUp) {
  g_RaceType = 1;
  // 120000 ms is the full two-minute session, so the time is up.
  scene_->raceManager.clock.totalMs = 120000;
  g_Dialogs[2].mode = 2;
  scene_->EndRace();
  // With the time up, the garage choice goes to scene 12 and keeps race type 1. A player with no
  // lap is classified as done.
  EXPECT_EQ(frontEnd_.commands, (std::vector<Go>{{CMD_GO_TO_SCENE, 12}}));
  EXPECT_EQ(frontEnd_.sceneChanges, 1);
  EXPECT_EQ(g_RaceType, 1);
  EXPECT_EQ(g_Dialogs[2].mode, 0);
  EXPECT_EQ(Player()->out, 1);  // no lap: classified as done

  MakeScene();
  frontEnd_.commands.clear();
  g_RaceType = 2;
  // One minute in, the session is still running: race type 6, scene 5, with the old type, the
  // clock and each rider's position saved for the return.
  scene_->raceManager.clock.totalMs = 60000;
  scene_->riders[3]->racePosition = 7;
  g_Dialogs[2].mode = 2;
  scene_->EndRace();
  EXPECT_EQ(frontEnd_.commands, (std::vector<Go>{{CMD_GO_TO_SCENE, 5}}));
  EXPECT_EQ(g_RaceType, 6);
  EXPECT_EQ(frontEnd_.flags[FrontEndServices::FLAG_PREVIOUS_RACE_TYPE], 2);
  EXPECT_EQ(g_SavedRaceClock.totalMs, 60000u);
  EXPECT_EQ(g_RiderSnapshots[3].racePosition, 7);
  EXPECT_EQ(Player()->out, 0);
}

TEST_F(RaceInputTest, RestartRestoresTheBikeAndTheNextRaceChargesNoFee) {
  g_GameMode = GAME_MODE_CHAMPIONSHIP;
  g_RaceType = 3;
  float* conditions[5] = {g_ConditionEngine, g_ConditionWheels, g_ConditionSuspension, g_ConditionBrakes,
                          g_ConditionGearbox};
  for (int i = 0; i < 5; ++i) {
    // The starting conditions are 0.9, 0.8, 0.7, 0.6 and 0.5; the current ones are worn to 0.2.
    scene_->conditionAtStart[i] = 0.9f - 0.1f * static_cast<float>(i);
    conditions[i][0] = 0.2f;
  }
  g_Dialogs[3].mode = 2;
  scene_->EndRace();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(conditions[i][0], scene_->conditionAtStart[i]) << i;
  EXPECT_EQ(g_RaceType, 5);
  EXPECT_EQ(frontEnd_.flags[FrontEndServices::FLAG_PREVIOUS_RACE_TYPE], 3);
  // The restart goes back to the front end's current scene (42) as race type 5 and awards no
  // points.
  EXPECT_EQ(frontEnd_.commands, (std::vector<Go>{{CMD_GO_TO_SCENE, 42}}));
  EXPECT_TRUE(frontEnd_.awards.empty());

  scene_.reset();
  frontEnd_.commands.clear();
  // Building the next scene puts race type 3 back and keeps the restored engine condition, without
  // issuing any command.
  RaceScene next;
  EXPECT_EQ(g_RaceType, 3);
  EXPECT_TRUE(frontEnd_.commands.empty());
  EXPECT_FLOAT_EQ(g_ConditionEngine[0], 0.9f);
}

TEST_F(RaceInputTest, AcceptingTheResultMarksAPlayerWithoutALapDone) {
  struct Case {
    std::uint8_t mode, type;
    std::uint32_t bestLap;
    std::uint8_t out;
    std::uint32_t scene;
    std::vector<bool> awards;
  };
  // A session with no lap marks the player done (scene 12). Race type 2 with a lap does not (scene
  // 13). Race types 3 and 4 mark it either way and award points; only the championship's award is
  // flagged true.
  const Case cases[] = {
      {GAME_MODE_SINGLE_RACE, 1, 0, 1, 12, {}},
      {GAME_MODE_SINGLE_RACE, 2, 65000, 0, 13, {}},
      {GAME_MODE_SINGLE_RACE, 3, 65000, 1, 11, {false}},
      {GAME_MODE_CHAMPIONSHIP, 4, 0, 1, 11, {true}},
  };
  for (const Case& c : cases) {
    MakeScene();
    frontEnd_.commands.clear();
    frontEnd_.awards.clear();
    g_GameMode = c.mode;
    g_RaceType = c.type;
    Player()->bestLap.totalMs = c.bestLap;
    g_Dialogs[1].mode = 2;
    scene_->EndRace();
    EXPECT_EQ(Player()->out, c.out) << int(c.type);
    EXPECT_EQ(frontEnd_.commands, (std::vector<Go>{{CMD_GO_TO_SCENE, c.scene}})) << int(c.type);
    EXPECT_EQ(frontEnd_.awards, c.awards) << int(c.type);
  }
}

TEST_F(RaceInputTest, NetworkRaceWithEveryOpponentGoneLeavesWithoutPoints) {
  g_GameMode = GAME_MODE_MULTIPLAYER;
  g_RaceType = 3;
  net_.isHost = 1;
  // With every opponent gone the host resets the series, reopens joining and leaves without
  // sending results or rolling weather.
  g_NetOpponentsGone = 1;
  scene_->EndRace();
  EXPECT_TRUE(frontEnd_.awards.empty());
  EXPECT_EQ(frontEnd_.resets.size(), 1u);
  EXPECT_EQ(net_.joining, 1);
  EXPECT_EQ(net_.left, 1);
  EXPECT_EQ(net_.results, 0);
  EXPECT_EQ(frontEnd_.flags[FrontEndServices::FLAG_WEATHER_ROLLED], 0);
  EXPECT_EQ(frontEnd_.commands, (std::vector<Go>{{CMD_GO_TO_SCENE, 15}}));
  EXPECT_EQ(frontEnd_.sceneChanges, 1);
}

TEST_F(RaceInputTest, NetworkChampionshipHostRollsTheNextWeather) {
  struct Case {
    const char* name;
    std::int32_t round;
    std::uint8_t weatherOption;
    bool changes;
    std::uint8_t type;
    bool sent;
  };
  // Only the first case sends the weather. An unchanged roll, round 9, the option off or race type
  // 4 each stops the message.
  const Case cases[] = {
      {"changed", 3, 1, true, 3, true},   {"same weather", 3, 1, false, 3, false},
      {"last round", 9, 1, true, 3, false}, {"option off", 3, 0, true, 3, false},
      {"second moto", 3, 1, true, 4, false},
  };
  for (const Case& c : cases) {
    MakeScene();
    net_.values.clear();
    net_.results = 0;
    frontEnd_.commands.clear();
    frontEnd_.flags[FrontEndServices::FLAG_WEATHER_CHANGED] = 1;
    frontEnd_.flags[FrontEndServices::FLAG_WEATHER_ROLLED] = 0;
    frontEnd_.flags[FrontEndServices::FLAG_NET_CHAMPIONSHIP] = 1;
    frontEnd_.round = c.round;
    frontEnd_.rollChanges = c.changes;
    g_OptionWeather = c.weatherOption;
    g_GameMode = GAME_MODE_MULTIPLAYER;
    g_RaceType = c.type;
    net_.isHost = 1;
    scene_->EndRace();
    // Every case marks the weather as rolled, even when nothing is sent.
    EXPECT_EQ(frontEnd_.flags[FrontEndServices::FLAG_WEATHER_ROLLED], 1) << c.name;
    // A second moto keeps the flag as it was; otherwise it tells.
    const std::uint8_t changed = c.type == 4 ? 1 : c.sent ? 1 : 0;
    EXPECT_EQ(frontEnd_.flags[FrontEndServices::FLAG_WEATHER_CHANGED], changed) << c.name;
    ASSERT_EQ(net_.values.size(), c.sent ? 1u : 0u) << c.name;
    if (c.sent) {
      EXPECT_EQ(net_.values[0].type, NET_MSG_EVENT_OPTION);
      EXPECT_EQ(net_.values[0].value, 1u);
    }
    EXPECT_EQ(net_.results, 1) << c.name;
    EXPECT_EQ(frontEnd_.commands, (std::vector<Go>{{CMD_GO_TO_SCENE, 11}})) << c.name;
  }
  // Awards are never cleared in the loop, so the five cases leave five championship awards.
  EXPECT_EQ(frontEnd_.awards, std::vector<bool>(5, true));
}

TEST_F(RaceInputTest, LapRecordSkipsRetiredRidersAndFollowsTheRecordSoFar) {
  struct Case {
    std::uint32_t record;
    std::uint32_t best[kRiders];
    std::uint8_t out[kRiders];
    std::vector<std::uint32_t> saved;
  };
  // Case 1: rider 1 is retired and rider 0 has no time; 62000 beats 70000, and 63000 does not beat
  // 62000. Case 2: a record of 0 is beaten by 62000, then 60000 beats that. Case 3: nothing beats
  // 50000.
  const Case cases[] = {
      {70000, {0, 61000, 62000, 63000}, {0, 1, 0, 0}, {62000}},
      {0, {0, 61000, 62000, 60000}, {0, 1, 0, 0}, {62000, 60000}},
      {50000, {55000, 0, 62000, 60000}, {0, 0, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    frontEnd_.saved.clear();
    frontEnd_.record.totalMs = c.record;
    for (int i = 0; i < kRiders; ++i) {
      scene_->riders[i]->bestLap.totalMs = c.best[i];
      scene_->riders[i]->out = c.out[i];
    }
    // The riders' best laps and out flags are rewritten each case, and only the saves are cleared.
    scene_->SaveBestLap();
    EXPECT_EQ(frontEnd_.saved, c.saved) << c.record;
  }
}

}  // namespace
