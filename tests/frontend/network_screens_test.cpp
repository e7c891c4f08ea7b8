// The multiplayer screens as each machine shows them: what the host and a
// client may press on the event and players screens, what the host's
// browsing sends to the others, where a client's event screen opens, the
// session reopened between championship rounds, and the players' own names
// on the player and standings screens.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/game_settings.h"
#include "engine/renderer.h"
#include "engine/services/net_game.h"
#include "frontend/championship.h"
#include "frontend/game_controller.h"
#include "frontend/players_list.h"
#include "frontend/race_series.h"
#include "frontend/ui_scene.h"
#include "tests/frontend/data_set_screens.h"
#include "tests/frontend/scene_fixture.h"

namespace {

// Records what the screens ask of the network session; slot i's player
// calls himself texts[i].
class ScreensNetGame : public NetGame {
 public:
  void SendSelection(std::uint16_t eventIndex, std::uint16_t pageValue) override {
    selections.emplace_back(eventIndex, pageValue);
  }
  void SendValue(std::uint32_t type, std::uint32_t value) override { values.emplace_back(type, value); }
  void EnableJoining() override { ++joining; }
  const char* GetPlayerText(std::uint8_t slot) override { return slot < texts.size() ? texts[slot].c_str() : ""; }

  std::vector<std::pair<std::uint16_t, std::uint16_t>> selections;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> values;
  int joining = 0;
  std::vector<std::string> texts;
};

void Command(std::int32_t id, std::int32_t a1 = 0, std::int32_t a2 = 0) { g_GameController.Command(id, a1, a2, "NULL"); }

// A network game of two players: this machine in slot 0 (the host when
// `host`), the other player in slot 1 on the rider of page 1.
void TwoPlayers(ScreensNetGame* net, bool host) {
  net->isHost = host ? 1 : 0;
  InstallNetGame(net);
  g_GameMode = GAME_MODE_MULTIPLAYER;
  g_RiderCount = 2;
  g_PlayersList.entries[0].netPlayerId = 100;
  g_PlayersList.entries[1].netPlayerId = 200;
  g_PlayersList.Select(1, 1);
}

class NetworkScreensTest : public kelvtest::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    g_GameSkill = 0;
    g_NoBudget = 0;
    g_NetChampionship = 0;
    g_RiderTaken = 0;
  }
  void TearDown() override {
    InstallNetGame(nullptr);
    for (PlayerEntry& e : g_PlayersList.entries) e.netPlayerId = 0;
    g_ShowFrameStats = g_HiddenNameEntered = g_RiderTaken = 0;
    g_NetChampionship = 0;
    g_GameMode = GAME_MODE_SINGLE_RACE;
    SceneTest::TearDown();
  }
  // A screen with a chooser of three pages, the name field and buttons,
  // without start actions.
  UiScene* Screen(int number) {
    kelvdata::SceneFile f = KeyedScene();
    f.actions.clear();
    return Running(number, f);
  }
  static std::string NameField(UiScene* s) {
    char out[256];
    s->editTexts[0].TextWithoutCaret(out);
    return out;
  }
};

// The host's turns of the course chooser and its weather reach the other
// machines as it browses; the weather goes as chosen, fog as fog even where
// this machine's option makes it far fog. Nothing goes outside a network
// game, and a client, which only follows, sends no weather back.
TEST_F(NetworkScreensTest, TheHostsBrowsingReachesTheOtherMachines) {
  using Sent = std::vector<std::pair<std::uint16_t, std::uint16_t>>;
  using Values = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  const struct {
    const char* what;
    std::uint8_t mode;
    bool host;
    Sent selections;
    Values values;
  } cases[] = {
      {"quick race", GAME_MODE_QUICK_RACE, false, {}, {}},
      {"network host", GAME_MODE_MULTIPLAYER, true, {{1, 1}, {0, 0}}, {{NET_MSG_EVENT_OPTION, 2}}},
      {"network client", GAME_MODE_MULTIPLAYER, false, {{1, 1}, {0, 0}}, {}},
  };
  g_OptionWeather = 1;
  g_OptionFogDistance = 0;
  for (const auto& c : cases) {
    UiScene* s = Screen(21);
    ASSERT_NE(s, nullptr) << c.what;
    g_GameMode = c.mode;
    Command(CMD_LOAD_EVENT_DATA);
    g_SingleRace.current = 0;
    ScreensNetGame net;
    net.isHost = c.host ? 1 : 0;
    InstallNetGame(&net);
    Command(CMD_CHOOSER_NEXT, 0);
    for (int i = 0; i < 60 && !s->choosers[0].IsIdle(); ++i) Frame(s, 50);
    ASSERT_TRUE(s->choosers[0].IsIdle()) << c.what << " state " << s->GetState() << " dialog " << g_Dialogs[0].mode << g_Dialogs[1].mode << " n " << g_DialogCount << " timer " << g_UiSceneTimer;
    Command(CMD_CHOOSER_PREVIOUS, 0);
    net.values.clear();  // the track info shows the entry's own weather
    Command(CMD_SET_WEATHER, 2);
    InstallNetGame(nullptr);
    EXPECT_EQ(g_SingleRace.current, 0) << c.what;
    EXPECT_EQ(net.selections, c.selections) << c.what;
    EXPECT_EQ(net.values, c.values) << c.what;
  }
}

// A client arriving on an event screen shows the event the host has chosen
// so far; the host's own screen opens where its start actions put it.
TEST_F(NetworkScreensTest, AClientsEventScreenOpensOnTheHostsEvent) {
  for (int scene : {4, 21}) {
    for (bool host : {false, true}) {
      ScreensNetGame net;
      net.isHost = host ? 1 : 0;
      InstallNetGame(&net);
      g_GameMode = GAME_MODE_MULTIPLAYER;
      g_SingleRace.current = 2;
      UiScene* s = Screen(scene);
      InstallNetGame(nullptr);
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->choosers[0].currentPage, host ? 0 : 2) << scene << (host ? " host" : " client");
    }
  }
}

// After the second moto of a network championship round that the money
// pays for, the host opens the session to new players again.
TEST_F(NetworkScreensTest, TheHostReopensTheSessionBetweenChampionshipRounds) {
  const struct {
    const char* what;
    std::uint8_t mode;
    bool host;
    int joining;
    std::int32_t scene;
  } cases[] = {
      {"championship", GAME_MODE_CHAMPIONSHIP, false, 0, 3},
      {"network host", GAME_MODE_MULTIPLAYER, true, 1, 23},
      {"network client", GAME_MODE_MULTIPLAYER, false, 0, 23},
  };
  for (const auto& c : cases) {
    ASSERT_NE(Screen(11), nullptr);
    g_GameMode = c.mode;
    g_NetChampionship = c.mode == GAME_MODE_MULTIPLAYER ? 1 : 0;
    Command(CMD_LOAD_EVENT_DATA);
    ASSERT_GT(g_Championship.entryCount, 1);
    ScreensNetGame net;
    net.isHost = c.host ? 1 : 0;
    InstallNetGame(&net);
    g_RaceType = RACE_TYPE_MOTO_2;
    g_GameController.money = 30000;
    g_GameController.nextScene = -1;
    Command(CMD_AFTER_RACE);
    InstallNetGame(nullptr);
    EXPECT_EQ(net.joining, c.joining) << c.what;
    EXPECT_EQ(g_GameController.nextScene, c.scene) << c.what;
  }
}

// On the player screen of a network game a rider another player has taken
// shows that player's name, in the name field, behind a name code and when
// the chooser turns on from it; a player who has not named himself yet (or
// whose name has not arrived) leaves the rider's own name.
TEST_F(NetworkScreensTest, ARiderAnotherPlayerTookShowsThatPlayersName) {
  UiScene* s = Screen(1);
  ASSERT_NE(s, nullptr);
  g_GameMode = GAME_MODE_MULTIPLAYER;
  Command(CMD_LOAD_EVENT_DATA);
  ScreensNetGame net;
  TwoPlayers(&net, false);
  const std::string riderName = g_PlayersList.entries[PLAYER_SLOTS + 1].name;
  s->choosers[0].GoToPage(1);

  // The name field of the rider's page.
  for (const char* text : {"ZED", "##NEWPLAYER##", ""}) {
    net.texts = {"ME", text};
    s->nameEdited = 0;
    Command(CMD_REFRESH_PLAYER_NAME);
    EXPECT_EQ(NameField(s), text[0] == 'Z' ? std::string(text) : riderName) << text;
  }

  // A name code entered while the rider shows as taken gives back the
  // player's name rather than the rider's.
  net.texts = {"ME", "ZED"};
  g_RiderTaken = 1;
  s->editTexts[0].SetText("TOLLWICK");
  std::snprintf(g_ShownPlayerName, sizeof g_ShownPlayerName, "TOLLWICK");
  Command(CMD_ENTER_PLAYER_NAME, 0, 0);
  EXPECT_STREQ(g_ShownPlayerName, "ZED");

  // Turning on from the page that shows the other player's name: the field
  // holds no name of this player's own.
  g_PlayersList.Select(0, 0);
  s->editTexts[0].SetText("ZED");
  Command(CMD_CHOOSER_NEXT, 0);
  EXPECT_EQ(s->nameEdited, 0);
  for (int i = 0; i < 60 && !s->choosers[0].IsIdle(); ++i) Frame(s, 50);
  s->editTexts[0].SetText("SOMEONE");
  Command(CMD_CHOOSER_NEXT, 0);
  EXPECT_EQ(s->nameEdited, 1);
}

class NetworkDataSetScreensTest : public kelvtest::DataSetScreensTest {
 protected:
  void TearDown() override {
    InstallNetGame(nullptr);
    for (PlayerEntry& e : g_PlayersList.entries) e.netPlayerId = 0;
    g_NetChampionship = 0;
    g_GameMode = GAME_MODE_SINGLE_RACE;
    DataSetScreensTest::TearDown();
  }
};

// The data set's event screen (21) and players screen (16): the host may
// press what a quick race's player may (the course, the weather, the race)
// and start the race; a client, which follows the host, only leaves. A
// button without a focus entry takes no click.
TEST_F(NetworkDataSetScreensTest, OnlyTheHostChoosesTheEventAndStartsTheRace) {
  using Buttons = std::vector<std::uint16_t>;
  const struct {
    const char* what;
    std::uint8_t mode;
    bool host;
    int scene;
    Buttons buttons;  // in focus order
  } cases[] = {
      {"quick race's event", GAME_MODE_QUICK_RACE, false, 21, {3, 1, 2, 4, 5, 6, 0}},
      {"host's event", GAME_MODE_MULTIPLAYER, true, 21, {3, 1, 2, 4, 5, 6, 0}},
      {"client's event", GAME_MODE_MULTIPLAYER, false, 21, {0}},
      {"host's players", GAME_MODE_MULTIPLAYER, true, 16, {1, 2, 0}},
      {"client's players", GAME_MODE_MULTIPLAYER, false, 16, {1, 0}},
  };
  for (const auto& c : cases) {
    g_GameMode = c.mode;
    Command(CMD_LOAD_EVENT_DATA);
    ScreensNetGame net;
    net.isHost = c.host ? 1 : 0;
    InstallNetGame(&net);
    UiScene* s = Show(c.scene);
    ASSERT_NE(s, nullptr) << c.what;
    Buttons buttons;
    for (const FocusEntry& e : s->focusList) {
      if (e.kind == WIDGET_BUTTON) buttons.push_back(e.index);
    }
    InstallNetGame(nullptr);
    EXPECT_EQ(buttons, c.buttons) << c.what;
  }
}

// The standings of a network championship name the players as they call
// themselves, not the riders they ride.
TEST_F(NetworkDataSetScreensTest, NetworkStandingsNameThePlayers) {
  g_GameMode = GAME_MODE_MULTIPLAYER;
  g_NetChampionship = 1;
  Command(CMD_LOAD_EVENT_DATA);
  ScreensNetGame net;
  TwoPlayers(&net, true);
  net.texts = {"ME", "ZED"};
  g_PlayersList.entries[0].points = 3;
  g_PlayersList.entries[1].points = 5;
  UiScene* s = Show(9);
  ASSERT_NE(s, nullptr);
  ASSERT_GE(s->staticTexts.count, 2);
  EXPECT_STREQ(s->staticTexts[0].String(), "ZED");
  EXPECT_STREQ(s->staticTexts[1].String(), "ME");
}

}  // namespace
