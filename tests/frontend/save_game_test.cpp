// Save games: a round trip, the exact bytes, and damaged saves that must
// change nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/game_settings.h"
#include "engine/renderer.h"
#include "frontend/championship.h"
#include "frontend/game_controller.h"
#include "frontend/options.h"
#include "frontend/players_list.h"
#include "platform/win32/files.h"
#include "riders/rider_physics.h"
#include "tests/frontend/front_end_fixture.h"
#include "tools/frontend_files.h"

namespace {

using kelvdata::Bytes;

// Fixture over the front end's files; Read returns a file under the test's host folder as raw
// bytes for exact comparison.
class SaveGameTest : public kelvtest::FrontEndTest {
 protected:
  Bytes Read(const std::string& relative) const {
    std::ifstream in(Host(relative), std::ios::binary);
    // The iterator pair reads to the end of the file, so a missing file gives empty Bytes.
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // A championship of skill 0 in its third round, two rounds played.
  static void PlayTwoRounds() {
    g_GameSkill = 0;
    g_RiderCount = 8;
    g_OptionDamages = 1;
    g_OptionWeather = 1;
    SetRaceLengthMinutes(6);
    // On failure ASSERT_TRUE returns from this helper only, and the calling test goes on.
    ASSERT_TRUE(g_Championship.Load("DATA\\UI\\CMP2.RLT"));
    ASSERT_TRUE(g_PlayersList.Load("DATA\\UI\\LIST1.PLT"));
    g_Championship.Reset();
    // Slot 0 takes rider 3, which the round trip later checks as chosenRider 3.
    g_PlayersList.Select(0, 3);
    g_PlayersList.Select(3, 0);
    for (int round = 0; round < 2; ++round) {
      g_Championship.MarkRoundDone();
      for (std::uint32_t i = 0; i < 8; ++i) {
        // Two columns per round: slot i finishes moto one in place i+1 and moto two in place 8-i,
        // so slot 0 is first and then eighth.
        g_Championship.positions[i][2 * round] = static_cast<std::uint8_t>(i + 1);
        g_Championship.positions[i][2 * round + 1] = static_cast<std::uint8_t>(8 - i);
      }
      // Slot 5's first moto in each round does not score.
      g_Championship.noScore[5][2 * round] = 1;
      g_Championship.NextRound();
    }
    g_Championship.entries[2].weather = 1;
    std::strcpy(g_PlayersList.entries[0].name, "SEED PLAYER");
    g_GameController.money = 2500;
    g_GameController.conditions[1] = 0.7f;
    // Sets all 29 fields of the first rider setup.
    for (int f = 0; f < 29; ++f) g_RiderSetups[0].field[f] = 0.25f;
  }
};

TEST_F(SaveGameTest, ASavedChampionshipComesBackWhole) {
  PlayTwoRounds();
  // Save slot 2 writes DATA/SAVE/01.SVD, as the read below and ReadSaveGameName(0) show: the file
  // number is one less than the slot.
  ASSERT_TRUE(g_Championship.Save(2, "ROUND THREE"));
  const auto positions = g_Championship.positions[4];
  // Changes the live state so the load has to restore each of these fields.
  g_Championship.Reset();
  g_RiderCount = 12;
  g_GameSkill = 2;
  g_Championship.current = 0;
  ASSERT_TRUE(g_Championship.LoadSaveGame(2));
  EXPECT_EQ(g_GameSkill, 0);
  EXPECT_EQ(g_RiderCount, 8u);
  EXPECT_EQ(g_RaceLengthMinutes, 6);
  EXPECT_EQ(g_Championship.current, 2);
  EXPECT_EQ(g_Championship.previousRound, 1);
  EXPECT_EQ(g_Championship.entries[2].weather, 1);
  EXPECT_EQ(g_Championship.positions[4], positions);
  EXPECT_EQ(g_Championship.noScore[5][0], 1);
  EXPECT_EQ(g_Championship.roundsStarted, 2);
  EXPECT_EQ(g_PlayersList.entries[0].chosenRider, 3);
  EXPECT_STREQ(g_PlayersList.entries[0].name, "SEED PLAYER");
  EXPECT_STREQ(g_PlayersList.playerName, "SEED PLAYER");
  EXPECT_EQ(g_PlayersList.entries[0].money, 2500);
  // The saved conditions[1] comes back both in the controller and in g_ConditionWheels[0].
  EXPECT_FLOAT_EQ(g_ConditionWheels[0], 0.7f);
  EXPECT_FLOAT_EQ(g_GameController.conditions[1], 0.7f);
  // Slot 0 was first and eighth in both rounds.
  EXPECT_EQ(g_PlayersList.entries[0].points, 2 * (20 + 8));
  // Slot 5 places sixth then third in each round; with moto one not scored, only third place's 15
  // counts, twice.
  EXPECT_EQ(g_PlayersList.entries[5].points, 2 * 15) << "moto 1 did not score";
  EXPECT_EQ(g_RaceType, 0);
  char label[256];
  ASSERT_TRUE(ReadSaveGameName(0, label, sizeof label));
  EXPECT_STREQ(label, "ROUND THREE");
  // Index 1 is file 02.SVD, which this test never writes, so no label is read.
  EXPECT_FALSE(ReadSaveGameName(1, label, sizeof label));
}

TEST_F(SaveGameTest, TheFileHoldsExactlyTheListedFields) {
  PlayTwoRounds();
  ASSERT_TRUE(g_Championship.Save(2, "ROUND THREE"));
  // The expected bytes come from the synthetic spec plus this test's changes, so every field not
  // set here must already match what PlayTwoRounds saved.
  kelvdata::SvdSpec spec = kelvdata::SyntheticSvd();
  spec.minutes = 6;
  spec.conditions[1] = 0.7f;
  for (std::uint32_t i = 0; i < 8; ++i) {
    // Twenty places per rider, two per round; only the first two rounds are filled.
    std::vector<std::uint8_t> positions(20, 0), noScore(20, 0);
    for (int round = 0; round < 2; ++round) {
      positions[2 * round] = static_cast<std::uint8_t>(i + 1);
      positions[2 * round + 1] = static_cast<std::uint8_t>(8 - i);
      if (i == 5) noScore[2 * round] = 1;
    }
    spec.positions[i] = positions;
    spec.noScore[i] = noScore;
  }
  EXPECT_EQ(Read("DATA/SAVE/01.SVD"), kelvdata::BuildSvd(spec));
}

TEST_F(SaveGameTest, AFailedSaveKeepsTheOldOne) {
  PlayTwoRounds();
  ASSERT_TRUE(g_Championship.Save(3, "OLD"));
  const Bytes old = Read("DATA/SAVE/02.SVD");
  // Only 10 bytes may be written, so the save runs out of space part way through.
  platform::InjectWriteLimit(10);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(g_Championship.Save(3, "NEW"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Kelvarro: the game could not be saved to DATA\\SAVE\\02.SVD: the disk is full\n");
  // -1 lifts the limit before the reads below.
  platform::InjectWriteLimit(-1);
  EXPECT_EQ(Read("DATA/SAVE/02.SVD"), old);
  // The failed save's temporary file must be gone as well.
  EXPECT_FALSE(std::filesystem::exists(Host("DATA/SAVE/02.TMP")));
  // Save refuses slot numbers 6 and 1 outright.
  EXPECT_FALSE(g_Championship.Save(6, "NONE"));
  EXPECT_FALSE(g_Championship.Save(1, "NONE"));
}

// A power loss at any moment leaves the old save or the new one: the new one
// reaches the disk before it takes the save's name, and the name before the
// save reports success.
TEST_F(SaveGameTest, ASaveIsOnTheDiskBeforeItIsRenamedAndItsNameAfter) {
  PlayTwoRounds();
  ASSERT_TRUE(g_Championship.Save(3, "FIRST"));
  // Drops the flushes recorded by the first save, so only the second one's are checked.
  platform::ClearRecordedDiskFlushes();
  ASSERT_TRUE(g_Championship.Save(3, "SECOND"));
  const std::string folder = std::filesystem::path(Host("DATA/SAVE/02.SVD")).parent_path().string();
  // Exactly two flushes, in order: the temporary file's data first, then its folder once the file
  // has its name.
  EXPECT_EQ(platform::RecordedDiskFlushes(),
            (std::vector<std::string>{"file " + folder + "/02.TMP", "folder " + folder}));
  char label[256] = "";
  ASSERT_TRUE(ReadSaveGameName(1, label, sizeof label));
  EXPECT_STREQ(label, "SECOND");
}

// A save killed half way leaves its temporary file behind; the next save,
// into any slot, takes it away.
TEST_F(SaveGameTest, TheNextSaveRemovesTheTemporaryFileOfAKilledSave) {
  PlayTwoRounds();
  // Leftover temporary files of slots other than the one being saved.
  Put("DATA/SAVE/01.TMP", {4, 0, 0, 0, 'H', 'A', 'L'});
  Put("DATA/SAVE/03.TMP", {1});
  ASSERT_TRUE(g_Championship.Save(3, "NEXT"));
  for (const char* leftover : {"DATA/SAVE/01.TMP", "DATA/SAVE/02.TMP", "DATA/SAVE/03.TMP"}) {
    EXPECT_FALSE(std::filesystem::exists(Host(leftover))) << leftover;
  }
  EXPECT_TRUE(g_Championship.LoadSaveGame(3));
}

TEST_F(SaveGameTest, ADamagedSaveIsRefusedAndChangesNothing) {
  PlayTwoRounds();
  const kelvdata::SvdSpec good = kelvdata::SyntheticSvd();
  kelvdata::SvdSpec riders = good;
  // Each damaged save differs from good in one field or in its length; the label case writes 0
  // into the file's first 32-bit field.
  riders.riderCount = 99;
  kelvdata::SvdSpec skill = good;
  skill.skill = 7;
  kelvdata::SvdSpec rider = good;
  rider.chosenRider = 0xFFF0;
  kelvdata::SvdSpec round = good;
  round.current = 10;
  kelvdata::SvdSpec previous = good;
  previous.previous = 10;
  Bytes truncated = kelvdata::BuildSvd(good);
  truncated.pop_back();
  Bytes longer = kelvdata::BuildSvd(good);
  longer.push_back(0);
  Bytes label = kelvdata::BuildSvd(good);
  kelvdata::PatchU32(&label, 0, 0);
  const Bytes bad[] = {kelvdata::BuildSvd(riders), kelvdata::BuildSvd(skill), kelvdata::BuildSvd(rider),
                       kelvdata::BuildSvd(round),  kelvdata::BuildSvd(previous), truncated, longer, label};
  // Live values that differ from the synthetic save, so any partial load would show in the checks
  // below.
  g_GameSkill = 1;
  g_RiderCount = 12;
  g_Championship.current = 2;
  const std::int16_t money = g_PlayersList.entries[0].money;
  for (const Bytes& b : bad) {
    Put("DATA/SAVE/04.SVD", b);
    testing::internal::CaptureStderr();
    // Slot 5 reads 04.SVD.
    EXPECT_FALSE(g_Championship.LoadSaveGame(5));
    // rfind with start 0 returns 0 only when the message begins with the prefix; the reason in
    // brackets differs with each kind of damage.
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind(
                  "Kelvarro: the game could not be loaded from DATA\\SAVE\\04.SVD: the file is damaged (", 0),
              0u);
    EXPECT_EQ(g_GameSkill, 1);
    EXPECT_EQ(g_RiderCount, 12u);
    EXPECT_EQ(g_Championship.current, 2);
    EXPECT_EQ(g_Championship.roundsStarted, 2);
    EXPECT_EQ(g_PlayersList.entries[0].money, money);
    EXPECT_STREQ(g_PlayersList.entries[0].name, "SEED PLAYER");
  }
  // Slot 4 is 03.SVD, which this test never writes.
  EXPECT_FALSE(g_Championship.LoadSaveGame(4)) << "a missing file";
}

TEST_F(SaveGameTest, ASaveWithoutAChosenRiderKeepsTheFirstRider) {
  kelvdata::SvdSpec spec = kelvdata::SyntheticSvd();
  // 0xFFFF marks a save without a chosen rider; the load leaves rider number 0.
  spec.chosenRider = 0xFFFF;
  Put("DATA/SAVE/01.SVD", kelvdata::BuildSvd(spec));
  ASSERT_TRUE(g_Championship.LoadSaveGame(2));
  EXPECT_EQ(g_PlayersList.entries[0].riderNumber, 0);
  EXPECT_STREQ(g_PlayersList.entries[0].name, "SEED PLAYER");
}

}  // namespace
