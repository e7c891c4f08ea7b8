// The end of a race fades its sounds with the picture: a full field of 20
// riders in the rain on the synthetic data set, its engines, the track's
// sounds and the rain falling 1500 hundredths of a decibel a second from the
// frame that starts the closing fade.
#include <gtest/gtest.h>

#include "engine/game_settings.h"
#include "engine/renderer.h"
#include "engine/sound_device.h"
#include "engine/sound_sample.h"
#include "platform/dsound/dsound.h"
#include "platform/win32/crt.h"
#include "platform/win32/timer.h"
#include "race/scene/race_scene.h"
#include "riders/rider.h"
#include "tests/race/data_set_fixture.h"
#include "tools/race_samples.h"

namespace {

constexpr std::uint32_t kStart = 100000;
constexpr std::uint32_t kFrameMs = 50;
// 50 ms of a fade of 1500 a second.
constexpr std::int32_t kFadePerFrame = -75;

class FadeScene : public RaceScene {
 public:
  std::uint32_t State() const { return state_; }
};

class RaceSoundFadeTest : public kelvtest::DataSetRaceTest {
 protected:
  void SetUp() override {
    DataSetRaceTest::SetUp();
    frontEnd_.weather = 1;
    g_RiderCount = 20;
    g_OptionReplay = 0;
    g_RaceLengthMinutes = 2;
    platform::UseTestSound(true);
    InitSoundDevice(reinterpret_cast<HWND>(static_cast<std::intptr_t>(0x5150)));
    ASSERT_NE(g_DirectSound, nullptr);
    ASSERT_TRUE(OpenAt(640, 480));
  }
  void TearDown() override {
    ReleaseSoundDevice();
    platform::UseTestSound(false);
    g_SoundFadeOut = 0;
    g_RiderSoundFade = 0;
    g_RaceOver = 0;
    DataSetRaceTest::TearDown();
  }
  bool Frame(FadeScene& scene) {
    platform::AdvanceTime(kFrameMs);
    return scene.RunFrame();
  }
};

TEST_F(RaceSoundFadeTest, EnginesTrackAndRainFadeFifteenHundredASecondWithTheClosingFade) {
  platform::UseTestTime(kStart);
  // The scene runs the first moto, without the action replay (which fades
  // on its own) and without a session's full-screen list (which muffles).
  g_RaceType = 2;
  crt::srand(3);
  FadeScene scene;
  ASSERT_TRUE(scene.Load(kelvdata::COURSE_RACE)) << (Boxes().empty() ? "" : Boxes().back());
  ASSERT_EQ(g_RiderCount, 20u);
  ASSERT_TRUE(Frame(scene));
  EXPECT_EQ(g_SoundFadeOut, 0) << "a race starts without the fade";

  // To the end of the intro (its first frame starts the clock from 0), then
  // a second of racing.
  ASSERT_TRUE(Frame(scene));
  g_RaceClock = 15.45f;
  for (int f = 0; f < 25 && scene.State() != RACE_STATE_RACING; ++f) ASSERT_TRUE(Frame(scene));
  ASSERT_EQ(scene.State(), RACE_STATE_RACING);
  for (int f = 0; f < 20; ++f) ASSERT_TRUE(Frame(scene));
  EXPECT_EQ(g_SoundFadeOut, 0);
  EXPECT_EQ(g_RiderSoundFade, 0);
  EXPECT_EQ(g_TrackSoundFade, 0);
  EXPECT_EQ(g_RainAttenuation, 0);

  // The player is out: the race is over, and the frame after the clock
  // moved starts the closing fade.
  scene.riders[0]->out = 1;
  int frames = 0;
  while (!g_EndFadeStarted && frames < 5) {
    ASSERT_TRUE(Frame(scene));
    ++frames;
  }
  ASSERT_EQ(g_EndFadeStarted, 1);
  EXPECT_EQ(g_SoundFadeOut, 1);

  for (int k = 1; k <= 20; ++k) {
    ASSERT_TRUE(Frame(scene));
    const std::int32_t fade = kFadePerFrame * k;
    ASSERT_EQ(g_RiderSoundFade, fade) << "frame " << k;
    ASSERT_EQ(g_TrackSoundFade, fade) << "frame " << k;
    ASSERT_EQ(g_RainAttenuation, fade) << "frame " << k;
  }
  // A second into the fade every sound is 1500 quieter than it would be:
  // the rain exactly, the riders' engines by their distance on top.
  EXPECT_EQ(scene.rain.rain.volume, -1500);
  int engines = 0;
  for (std::uint32_t i = 1; i < 20; ++i) {
    const Rider* r = scene.riders[i];
    ASSERT_NE(r, nullptr);
    if (r->followed || r->state != RIDER_RACING || r->physics.crashed) continue;
    SoundSample& engine = g_RiderSounds[9 + i];
    if (!engine.playing) continue;
    ++engines;
    if (engine.buffer3D) {
      EXPECT_EQ(engine.volume, -1500) << "rider " << i;
    } else {
      EXPECT_LE(engine.volume, -1500) << "rider " << i;
      EXPECT_GE(engine.volume, -3500) << "rider " << i;
    }
  }
  EXPECT_GT(engines, 0) << "no engine heard: the test shows nothing";
  // The track's looped and random emitters play at the fade itself.
  int trackSounds = 0;
  for (std::size_t i = 0; i < scene.track.emitterCodes.size() && i < scene.track.sounds.size(); ++i) {
    for (std::uint16_t code : scene.track.emitterCodes[i]) {
      if (code != TRACK_SOUND_LOOP && code != TRACK_SOUND_RANDOM) continue;
      ++trackSounds;
      EXPECT_EQ(scene.track.sounds[i]->volume, -1500) << "emitter " << i;
      break;
    }
  }
  EXPECT_GT(trackSounds, 0) << "no track sound heard: the test shows nothing";
}

}  // namespace
