// The network game on the layer's virtual network: hosting with a peer that
// joins, announces itself, clashes over a rider, talks and leaves; what each
// game message does to the slots, the conditions and the commands; leaving;
// the messages the pump must drop; and the lobby's modem text and list.
#include "network/net_game.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/archive.h"
#include "engine/game_settings.h"
#include "engine/program_objects.h"
#include "engine/scene/scene.h"
#include "engine/services/front_end.h"
#include "engine/text_database.h"
#include "frontend/front_end_install.h"
#include "frontend/game_controller.h"
#include "frontend/players_list.h"
#include "frontend/race_series.h"
#include "platform/dplay/dplay_test.h"
#include "riders/rider_physics.h"
#include "tests/network/net_game_fixture.h"
#include "tests/support/game_root.h"
#include "tools/bbf.h"
#include "tools/dataset.h"
#include "tools/tdb.h"

namespace {

using kelvtest::Bytes;
using kelvtest::NetGameTest;
using kelvtest::Peer;
using kelvtest::Recorded;
using kelvtest::TypeOf;

// The host's view of a whole visit by one peer: the join seats it in slot 1, the host greets it,
// settles a clash over rider 3, shows its text, then clears slot 1 when the peer leaves.
TEST_F(NetGameTest, APeerJoinsClashesOverARiderTalksAndLeaves) {
  Host();
  EXPECT_TRUE(game_->isHost);
  EXPECT_NE(g_NetServerPlayerId, 0u);
  EXPECT_NE(DirectPlayNetGame::SlotId(0), 0u);
  // The host rides rider 3.
  g_PlayersList.entries[0].chosenRider = 3;

  // Join passes Frame as its between-step, so the hosting game pumps its layer and can answer the
  // peer's listing and join while the peer keeps retrying.
  Peer peer;
  ASSERT_TRUE(peer.Join([this] { Frame(); }));
  ASSERT_TRUE(Until([] { return g_NetPlayerCount == 2; }));
  EXPECT_EQ(g_PlayersList.entries[1].netPlayerId, peer.id);
  EXPECT_STREQ(game_->GetPlayerText(1), "PEER");
  EXPECT_EQ(game_->snapshot.playerIds[1], peer.id);
  EXPECT_EQ(game_->snapshot.states[1].orientation[0], 127) << "a unit rotation, never all zero";
  EXPECT_EQ(game_->allFactors.values[1][0], 1.0f);

  // Messages are gathered across frames until three have arrived, because they can reach the
  // peer's queue over several frames; their order is checked below.
  std::vector<std::uint32_t> greeted;
  ASSERT_TRUE(Until([&] {
    for (const auto& m : peer.Drain()) greeted.push_back(TypeOf(m));
    return greeted.size() >= 3;
  }));
  // The host's hello, the event, and the host's own rider choice.
  EXPECT_EQ(greeted, (std::vector<std::uint32_t>{NET_MSG_HELLO, NET_MSG_RACE_SETUP, NET_MSG_PLAYER_INFO}));

  // The peer wants the host's rider: it is given the first slot's number
  // without a chosen rider, and everybody is told.
  NetPlayerInfo info;
  // Slot 0 already holds rider 3, so the peer's request for it is a clash the host must settle
  // instead of granting.
  info.playerId = peer.id;
  std::strcpy(info.name, "Peer");
  info.riderNumber = 3;
  peer.Send(g_NetServerPlayerId, Bytes(EncodeNetPlayerInfo(info)));
  // The first message the peer receives after this request must be the host's answer, decoded
  // below as player info about the peer itself.
  std::vector<std::vector<std::uint8_t>> answers;
  ASSERT_TRUE(Until([&] {
    for (auto& m : peer.Drain()) answers.push_back(m);
    return !answers.empty();
  }));
  const auto told = DecodeNetPlayerInfo(answers[0]);
  ASSERT_TRUE(told);
  EXPECT_EQ(told->playerId, peer.id);
  EXPECT_EQ(told->riderNumber, 1) << "slot 1 is the first without a chosen rider";
  EXPECT_EQ(g_PlayersList.entries[1].chosenRider, 1);
  // Settling the clash also drives the front end: it shows the rider choice and refreshes the
  // player's name.
  EXPECT_TRUE(controller_.Saw(CMD_SHOW_RIDER_CHOICE));
  EXPECT_TRUE(controller_.Saw(CMD_REFRESH_PLAYER_NAME));

  g_SceneNumber = 16;
  NetPlayerText text;
  std::strcpy(text.text, "ready when you are");
  // The text goes to the host's own slot player rather than the server player, and it lands in
  // slot 1 because slot 1 holds the sender.
  peer.Send(DirectPlayNetGame::SlotId(0), Bytes(EncodeNetPlayerText(text)));
  ASSERT_TRUE(Until([&] { return game_->slotTexts[1][0] != '\0'; }));
  EXPECT_STREQ(game_->slotTexts[1], "ready when you are");
  EXPECT_TRUE(controller_.Saw(CMD_NET_SHOW_PLAYERS));

  // Clearing the record first means the count below covers only the commands caused by the peer
  // leaving.
  controller_.commands.clear();
  // The peer drops its player and closes, so the host's layer sends news of the departure; the
  // loop waits for the count to fall back to 1.
  peer.dp->DestroyPlayer(peer.id);
  peer.dp->Close();
  ASSERT_TRUE(Until([] { return g_NetPlayerCount == 1; }));
  // Fifty more frames give any later copy of the departure notice time to arrive, so the checks
  // below prove it was ignored.
  for (int i = 0; i < 50; ++i) Frame();
  EXPECT_EQ(g_NetPlayerCount, 1) << "the host's second copy of the message changes nothing";
  EXPECT_EQ(controller_.Count(CMD_NET_PLAYER_COUNT), 1);
  // Leaving resets every piece of per-slot state kept for the player: its id, its chosen rider
  // (-1), its text and its snapshot id.
  EXPECT_EQ(g_PlayersList.entries[1].netPlayerId, 0u);
  EXPECT_EQ(g_PlayersList.entries[1].chosenRider, -1);
  EXPECT_STREQ(game_->slotTexts[1], "");
  EXPECT_EQ(game_->snapshot.playerIds[1], 0u);
}

// Three messages the pump must read and discard: a text sent from the local player to itself, and
// a text and a READY sent from the local player to its own server player.
TEST_F(NetGameTest, SelfSentMessagesAndTheHostsOwnToItsServerAreDropped) {
  Host();
  g_SceneNumber = 16;
  const DPID local = DirectPlayNetGame::SlotId(0);
  NetPlayerText text;
  std::strcpy(text.text, "echo");
  auto bytes = Bytes(EncodeNetPlayerText(text));
  g_DirectPlay->Send(local, local, DPSEND_GUARANTEED, bytes.data(), static_cast<DWORD>(bytes.size()));
  g_DirectPlay->Send(local, g_NetServerPlayerId, DPSEND_GUARANTEED, bytes.data(), static_cast<DWORD>(bytes.size()));
  auto ready = Bytes(EncodeNetSignal(NET_MSG_READY));
  g_DirectPlay->Send(local, g_NetServerPlayerId, DPSEND_GUARANTEED, ready.data(), static_cast<DWORD>(ready.size()));
  // Twenty frames are plenty for delivery; none of the three may set a text, count a ready or show
  // the players.
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_STREQ(game_->slotTexts[0], "");
  EXPECT_EQ(game_->readyCount, 0);
  EXPECT_FALSE(controller_.Saw(CMD_NET_SHOW_PLAYERS));
  DWORD left = 1;
  g_DirectPlay->GetMessageCount(g_NetServerPlayerId, &left);
  EXPECT_EQ(left, 0u) << "read and dropped, not left waiting";
}

// 300 HELLOs are queued for the server player before the game pumps; one Receive leaves 45 waiting
// (300 - 255), and a second Receive empties the queue.
TEST_F(NetGameTest, APumpHandlesAtMost255MessagesAFrame) {
  Host();
  Peer peer;
  ASSERT_TRUE(peer.Join([this] { Frame(); }));
  ASSERT_TRUE(Until([] { return g_NetPlayerCount == 2; }));
  for (int i = 0; i < 300; ++i) peer.Send(g_NetServerPlayerId, Bytes(EncodeNetSignal(NET_MSG_HELLO)));
  DWORD queued = 0;
  // Only the network is advanced here, never the game, so the whole flood is queued before the
  // first Receive.
  for (int i = 0; i < 2000 && queued < 300; ++i) {
    g_DirectPlay->GetMessageCount(g_NetServerPlayerId, &queued);
    platform::AdvanceTestNetwork(5);
  }
  ASSERT_EQ(queued, 300u);
  game_->Receive();
  g_DirectPlay->GetMessageCount(g_NetServerPlayerId, &queued);
  EXPECT_EQ(queued, 45u);
  game_->Receive();
  g_DirectPlay->GetMessageCount(g_NetServerPlayerId, &queued);
  EXPECT_EQ(queued, 0u);
}

// Leave reports success and resets the session flags, the host role, both player ids, slot 0's
// rider and text, and the player count; a second Leave still succeeds and keeps the count at 1.
TEST_F(NetGameTest, LeavingForgetsTheSessionAndLeavingTwiceIsHarmless) {
  Host();
  g_PlayersList.entries[0].chosenRider = 4;
  std::strcpy(game_->slotTexts[0], "bye");
  g_NetConfirmed = g_NetRaceStartReceived = 1;
  EXPECT_TRUE(game_->Leave());
  EXPECT_EQ(g_NetConfirmed, 0);
  EXPECT_EQ(g_NetRaceStartReceived, 0);
  EXPECT_FALSE(game_->inSession);
  EXPECT_FALSE(game_->isHost);
  EXPECT_EQ(g_NetServerPlayerId, 0u);
  EXPECT_EQ(DirectPlayNetGame::SlotId(0), 0u);
  EXPECT_EQ(g_PlayersList.entries[0].chosenRider, -1);
  EXPECT_STREQ(game_->slotTexts[0], "");
  EXPECT_EQ(g_NetPlayerCount, 1);
  EXPECT_TRUE(game_->Leave());
  EXPECT_EQ(g_NetPlayerCount, 1);
}

// A stale count of 4 and a stale id in slot 2 are wiped when hosting begins, so the host starts
// with only its own player.
TEST_F(NetGameTest, HostingStartsAloneAfterAListing) {
  g_NetPlayerCount = 4;
  g_PlayersList.entries[2].netPlayerId = 77;
  Host();
  EXPECT_EQ(g_NetPlayerCount, 1);
  EXPECT_EQ(g_PlayersList.entries[2].netPlayerId, 0u);
}

// Listing players with no session listed still clears what the earlier listing left: slot 5's id
// and its name text.
TEST_F(NetGameTest, AListingReplacesThePlayersOfTheSessionListedBefore) {
  g_PlayersList.entries[5].netPlayerId = 55;
  std::strcpy(g_NetPlayerNames[5].shortName, "GONE");
  g_NetSessionCount = 0;
  game_->EnumPlayers(0, false);
  EXPECT_EQ(g_PlayersList.entries[5].netPlayerId, 0u);
  EXPECT_STREQ(game_->GetPlayerText(5), "");
}

// With a connection ready, an empty session name alone makes HostSession fail, and the game stays
// out of any session.
TEST_F(NetGameTest, HostingWithoutANameFails) {
  game_->SelectConnectionKind(NET_KIND_TCPIP);
  ASSERT_TRUE(game_->BuildAddress());
  ASSERT_TRUE(game_->InitializeConnection());
  game_->sessionName[0] = '\0';
  EXPECT_FALSE(game_->HostSession());
  EXPECT_FALSE(game_->inSession);
}

// A listed entry that has been default-constructed has no name; joining it fails before any local
// player id is assigned.
TEST_F(NetGameTest, JoiningANamelessListedSessionIsRefused) {
  g_NetSessionCount = 1;
  g_NetSessions[0] = NetSessionEntry{};
  game_->sessionIndex = 0;
  EXPECT_FALSE(game_->JoinSession());
  EXPECT_EQ(DirectPlayNetGame::SlotId(0), 0u);
  g_NetSessionCount = 0;
}

// From the host (200), every selection moves the chooser to page 5 and shows the event, but it
// changes the current event only for an index the game accepts.
TEST_F(NetGameTest, SelectionMovesTheEventOnlyWhenItExistsButAlwaysTheChooser) {
  g_SceneNumber = 4;
  game_->hostPlayerId = 200;
  struct Case {
    std::uint16_t index;
    std::int16_t current;
  };
  // The cases run in order and share g_SingleRace.current: index 7 is past the three entries, so
  // it keeps the 1 set by the case before it.
  for (const Case c : {Case{2, 2}, Case{0x0101, 1}, Case{7, 1}}) {
    controller_.commands.clear();
    Handle(200, Bytes(EncodeNetSelection({c.index, 5})));
    EXPECT_EQ(g_SingleRace.current, c.current) << c.index;
    EXPECT_EQ(controller_.commands,
              (std::vector<Recorded>{{CMD_CHOOSER_GO_TO_PAGE, 0, 5}, {CMD_SHOW_EVENT, 0, 0}}));
  }
}

// Each malformed or out-of-range message from the host is dropped before it can issue any command.
TEST_F(NetGameTest, PeerValuesOutsideTheirRangesAreIgnored) {
  ThreePlayers();
  game_->hostPlayerId = 200;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  NetPlayerInfo info;
  info.playerId = 200;
  info.riderNumber = 20;
  NetRaceSetup setup;
  setup.skill = 3;
  // Braced initializers are evaluated in order, so "rider 20" is encoded before the lambda lowers
  // riderNumber to 2 for the truncated copy.
  const Case cases[] = {
      {"weather 4", Bytes(EncodeNetValue(NET_MSG_EVENT_OPTION, 4))},
      {"rider 20", Bytes(EncodeNetPlayerInfo(info))},
      {"short message", [&] {
         info.riderNumber = 2;
         auto b = Bytes(EncodeNetPlayerInfo(info));
         // Dropping the last byte makes a message that is otherwise valid one byte too short.
         b.pop_back();
         return b;
       }()},
      {"unknown type", Bytes(EncodeNetValue(0x100A, 1))},
  };
  for (const Case& c : cases) {
    controller_.commands.clear();
    Handle(200, c.bytes);
    EXPECT_TRUE(controller_.commands.empty()) << c.what;
  }
  // A setup with an out-of-range skill still loads the event data; only the skill command is left
  // out.
  Handle(200, Bytes(EncodeNetRaceSetup(setup)));
  EXPECT_FALSE(controller_.Saw(CMD_SET_SKILL)) << "skill 3";
  EXPECT_TRUE(controller_.Saw(CMD_LOAD_EVENT_DATA));
  controller_.commands.clear();
  setup.skill = 2;
  Handle(200, Bytes(EncodeNetRaceSetup(setup)));
  // A valid skill is the first thing a setup applies, ahead of the event data.
  EXPECT_EQ(controller_.commands.front(), (Recorded{CMD_SET_SKILL, 2, 0}));
}

// Messages from the host (200) set the client's confirmed, all-ready and weather state, and a race
// start places each slot on the grid.
TEST_F(NetGameTest, ClientHandlersSetTheirFlagsAndSlots) {
  ThreePlayers();
  game_->hostPlayerId = 200;
  Handle(200, Bytes(EncodeNetSignal(NET_MSG_CONFIRM)));
  EXPECT_EQ(g_NetConfirmed, 1);
  Handle(200, Bytes(EncodeNetSignal(NET_MSG_ALL_READY)));
  EXPECT_EQ(game_->allReady, 1);
  Handle(200, Bytes(EncodeNetValue(NET_MSG_EVENT_OPTION, 2)));
  EXPECT_EQ(controller_.commands.back(), (Recorded{CMD_SET_WEATHER, 2, 0}));

  std::strcpy(game_->slotTexts[2], "old line");
  NetRaceStart start;
  start.eventIndex = 2;
  start.weather = 1;
  // playerIds and gridPositions pair up by index: 300 starts at 0, 100 at 1 and 200 at 2. Slots
  // 0..2 hold 100, 200 and 300, so their grid positions are 1, 2 and 0.
  start.playerIds = {300, 100, 200, 0, 0, 0, 0};
  start.gridPositions = {0, 1, 2, 0, 0, 0, 0};
  Handle(200, Bytes(EncodeNetRaceStart(start)));
  EXPECT_EQ(g_NetRaceStartReceived, 1);
  EXPECT_EQ(g_SingleRace.current, 2);
  EXPECT_EQ(g_SingleRace.entries[0].weather, 1);
  EXPECT_EQ(g_PlayersList.entries[0].gridPosition, 1) << "slot 0 holds player 100";
  EXPECT_EQ(g_PlayersList.entries[1].gridPosition, 2);
  EXPECT_EQ(g_PlayersList.entries[2].gridPosition, 0);
  // The race start also clears the slot texts, here the line stored for slot 2.
  EXPECT_STREQ(game_->slotTexts[2], "");
}

// As host, the game finds each message's slot by sender through snapshot.playerIds; 300 maps to
// slot 2.
TEST_F(NetGameTest, HostCountsReportsAndNeverGoesBelowZero) {
  ThreePlayers();
  game_->isHost = 1;
  game_->snapshot.playerIds = {100, 200, 300, 0, 0, 0, 0};
  game_->allFactors.playerIds = game_->snapshot.playerIds;

  Handle(200, Bytes(EncodeNetSignal(NET_MSG_READY)));
  EXPECT_EQ(game_->readyCount, 1);
  // With nobody out, a RIDER_BACK leaves the count at 0 instead of making it negative.
  Handle(200, Bytes(EncodeNetSignal(NET_MSG_RIDER_BACK)));
  EXPECT_EQ(game_->outCount, 0);
  Handle(200, Bytes(EncodeNetSignal(NET_MSG_RIDER_OUT)));
  EXPECT_EQ(game_->outCount, 1);
  // Reported again, by a confused machine or a flood, it is still one rider:
  // counted twice it would end the race while another still rides.
  Handle(200, Bytes(EncodeNetSignal(NET_MSG_RIDER_OUT)));
  EXPECT_EQ(game_->outCount, 1);

  NetRiderStateMessage state;
  state.state.position = {10, 20, 30};
  // Both state message types update the same slot, and each one adds to updateCount, giving 2.
  Handle(300, Bytes(EncodeNetRiderState(state)));
  state.type = NET_MSG_RIDER_STATE_2;
  Handle(300, Bytes(EncodeNetRiderState(state)));
  EXPECT_EQ(game_->snapshot.states[2].position[1], 20);
  EXPECT_EQ(game_->snapshot.states[2].updateCount, 2);

  NetRiderFactors factors;
  factors.values = {0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
  // The five factors go to the condition arrays in a fixed order: the first to the engine, the
  // fourth to the brakes array; the whole set is kept in allFactors.
  Handle(300, Bytes(EncodeNetRiderFactors(factors)));
  EXPECT_EQ(g_ConditionEngine[2], 0.5f);
  EXPECT_EQ(g_ConditionBrakes[2], 0.8f) << "the clutch";
  EXPECT_EQ(game_->allFactors.values[2][4], 0.9f);
  factors.values[0] = 7.0f;
  Handle(300, Bytes(EncodeNetRiderFactors(factors)));
  EXPECT_EQ(g_ConditionEngine[2], 0.5f) << "a condition past 1.0 is ignored";

  controller_.commands.clear();
  // A finish from player 300 reports slot 2 with the given value, and that rider is counted out.
  Handle(300, Bytes(EncodeNetValue(NET_MSG_RIDER_FINISHED, 1)));
  EXPECT_EQ(controller_.commands, (std::vector<Recorded>{{CMD_NET_RIDER_OUT, 2, 1}}));
  EXPECT_EQ(game_->outCount, 2);
  // Out of the results is out for good: a late or stray RIDER_BACK from its
  // machine (another queue, or a confused peer) keeps it counted.
  Handle(300, Bytes(EncodeNetSignal(NET_MSG_RIDER_BACK)));
  EXPECT_EQ(game_->outCount, 2);

  // As a client: the host's conditions never touch this machine's own slot.
  game_->isHost = 0;
  game_->hostPlayerId = 200;
  NetAllFactors all;
  all.playerIds = {100, 200, 0, 0, 0, 0, 0};
  all.values[0] = {0.1f, 0.1f, 0.1f, 0.1f, 0.1f};
  all.values[1] = {0.2f, 0.2f, 0.2f, 0.2f, 0.2f};
  // All-factors entries are matched to slots by id; slot 0 is this machine's own and keeps 1.0
  // from setup, while slot 1 takes 0.2.
  Handle(200, Bytes(EncodeNetAllFactors(all)));
  EXPECT_EQ(g_ConditionEngine[0], 1.0f);
  EXPECT_EQ(g_ConditionEngine[1], 0.2f);
}

// This machine a client of `host`'s session, with `other` a second client.
class ClientAmongPeersTest : public NetGameTest {
 protected:
  // Order matters: a hosting peer must exist before this game can list and join it, and the second
  // client joins only after this game is seated, so the test waits for the game to count three
  // players.
  void SetUp() override {
    NetGameTest::SetUp();
    ASSERT_TRUE(host_.Host("Dirt Cup"));
    ASSERT_NO_FATAL_FAILURE(JoinAsClientOf(host_));
    ASSERT_TRUE(other_.Join([this] { Frame(); }));
    pumped_.push_back(&other_);
    ASSERT_TRUE(Until([] { return g_NetPlayerCount == 3; }));
  }
  // The game leaves the session while the peers still exist; the base TearDown then destroys
  // game_.
  void TearDown() override {
    game_->Leave();
    NetGameTest::TearDown();
  }
  // `from` sends `bytes` to this machine's player, and a few frames pass.
  void Deliver(Peer& from, const std::vector<std::uint8_t>& bytes) {
    // Twenty frames let the message arrive and pass through the game's own pump, unlike Handle,
    // which skips the layer.
    from.Send(DirectPlayNetGame::SlotId(0), bytes);
    for (int i = 0; i < 20; ++i) Frame();
  }

  Peer host_;
  Peer other_;
};

// The same five messages are ignored from the second client and taken from the host; every "taken"
// check reads state that stays set, so the host's copies must come second.
TEST_F(ClientAmongPeersTest, TheEventAndTheRaceStartAreTakenFromTheHostAlone) {
  g_SceneNumber = 21;
  NetRaceStart start;
  start.eventIndex = 1;
  NetRaceSetup setup;
  setup.championship = 1;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::function<bool()> taken;
  };
  const Case cases[] = {
      {"SELECTION", Bytes(EncodeNetSelection({2, 5})), [] { return g_SingleRace.current == 2; }},
      {"EVENT_OPTION", Bytes(EncodeNetValue(NET_MSG_EVENT_OPTION, 2)),
       [this] { return controller_.Saw(CMD_SET_WEATHER); }},
      {"CONFIRM", Bytes(EncodeNetSignal(NET_MSG_CONFIRM)), [] { return g_NetConfirmed != 0; }},
      {"RACE_START", Bytes(EncodeNetRaceStart(start)), [] { return g_NetRaceStartReceived != 0; }},
      {"RACE_SETUP", Bytes(EncodeNetRaceSetup(setup)), [this] { return game_->isChampionship != 0; }},
  };
  for (const Case& c : cases) {
    Deliver(other_, c.bytes);
    EXPECT_FALSE(c.taken()) << c.what << " from another client";
  }
  // Nothing the other client said made it the host: the host's own race
  // messages still count.
  for (NetMessageType type : {NET_MSG_ALL_READY, NET_MSG_START_RACE, NET_MSG_RESULTS_DONE})
    Deliver(host_, Bytes(EncodeNetSignal(type)));
  EXPECT_EQ(game_->allReady, 1);
  EXPECT_EQ(game_->startReceived, 1);
  EXPECT_EQ(game_->resultsDone, 1);
  for (const Case& c : cases) {
    Deliver(host_, c.bytes);
    EXPECT_TRUE(c.taken()) << c.what << " from the host";
  }
}

TEST_F(ClientAmongPeersTest, PlayerInfoIsTakenFromTheHostForPlayersOfTheSessionOnly) {
  NetPlayerInfo info;
  std::strcpy(info.name, "Ghost");
  info.riderNumber = 4;
  // Ids 0 and 0x7777 belong to no player of the session, so even the host's word about them seats
  // nobody.
  for (const DPID ghost : {0u, 0x7777u}) {
    info.playerId = ghost;
    Deliver(host_, Bytes(EncodeNetPlayerInfo(info)));
    EXPECT_EQ(g_NetPlayerCount, 3) << ghost;
  }
  // The other client's own announcement reaches this machine only through
  // the host.
  info.playerId = other_.id;
  Deliver(other_, Bytes(EncodeNetPlayerInfo(info)));
  // The other client already holds a slot from the join; its own message is ignored, and the same
  // message from the host takes effect.
  const int otherSlot = DirectPlayNetGame::SlotOf(other_.id);
  ASSERT_GE(otherSlot, 1);
  EXPECT_NE(g_PlayersList.entries[otherSlot].chosenRider, 4);
  Deliver(host_, Bytes(EncodeNetPlayerInfo(info)));
  EXPECT_EQ(g_PlayersList.entries[otherSlot].chosenRider, 4);

  // A player that the session holds but this machine has not seated yet:
  // the host's word seats and counts it, and the layer's own news of it
  // later changes nothing.
  const DPID late = host_.NewPlayer("Late");
  ASSERT_NE(late, 0u);
  const auto known = [&] {
    DWORD size = 0;
    return g_DirectPlay->GetPlayerName(late, nullptr, &size) == DPERR_BUFFERTOOSMALL;
  };
  DWORD queued = 0;
  for (int i = 0; i < 200 && !known(); ++i) {
    host_.Pump();
    g_DirectPlay->GetMessageCount(DirectPlayNetGame::SlotId(0), &queued);
    platform::AdvanceTestNetwork(5);
  }
  ASSERT_TRUE(known());
  info.playerId = late;
  // The host's info is handled directly, ahead of the layer's own create-player news, so it is the
  // host's word that seats the player: count 4.
  game_->HandleGameMessage(Bytes(EncodeNetPlayerInfo(info)), host_.id, DirectPlayNetGame::SlotId(0));
  const int lateSlot = DirectPlayNetGame::SlotOf(late, 1);
  ASSERT_GE(lateSlot, 1);
  EXPECT_EQ(g_PlayersList.entries[lateSlot].chosenRider, 4);
  EXPECT_STREQ(g_PlayersList.entries[lateSlot].name, "Ghost");
  EXPECT_EQ(g_NetPlayerCount, 4);
  std::vector<std::uint32_t> greeted;
  // Seating the late player makes this game send it a HELLO, and nothing else.
  ASSERT_TRUE(Until([&] {
    for (const auto& m : host_.Drain(late)) greeted.push_back(TypeOf(m));
    return !greeted.empty();
  }));
  EXPECT_EQ(greeted, (std::vector<std::uint32_t>{NET_MSG_HELLO}));
  // Once the layer's own news of the player has been pumped, the count must stay at 4 and not
  // count the player twice.
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(g_NetPlayerCount, 4);
}

// As host, the game takes and relays only an announcement whose id is its sender's; one naming
// nobody, an unknown player or the host's own slot does nothing and sends nothing.
TEST_F(NetGameTest, TheHostTakesAndRelaysAClientsAnnouncementOfItselfOnly) {
  Host();
  Peer peer;
  ASSERT_TRUE(peer.Join([this] { Frame(); }));
  ASSERT_TRUE(Until([] { return g_NetPlayerCount == 2; }));
  for (int i = 0; i < 20; ++i) Frame();
  // Draining first discards the greeting, so any later message the peer receives can only be a
  // relay.
  peer.Drain();
  NetPlayerInfo info;
  std::strcpy(info.name, "Ghost");
  info.riderNumber = 4;
  for (const DPID named : {0u, 0x7777u, DirectPlayNetGame::SlotId(0)}) {
    info.playerId = named;
    peer.Send(g_NetServerPlayerId, Bytes(EncodeNetPlayerInfo(info)));
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(g_NetPlayerCount, 2) << named;
    EXPECT_NE(g_PlayersList.entries[0].chosenRider, 4) << named;
    EXPECT_TRUE(peer.Drain().empty()) << named << ": relayed";
  }
  // The real announcement sets slot 1's rider and comes back to the peer as exactly one
  // PLAYER_INFO.
  info.playerId = peer.id;
  peer.Send(g_NetServerPlayerId, Bytes(EncodeNetPlayerInfo(info)));
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(g_PlayersList.entries[1].chosenRider, 4);
  const auto relayed = peer.Drain();
  ASSERT_EQ(relayed.size(), 1u);
  EXPECT_EQ(TypeOf(relayed[0]), NET_MSG_PLAYER_INFO);
}

TEST_F(NetGameTest, WithoutAModemTheModemTextIs995) {
  // A one-file UI archive holding text set 0 is built and opened, then the text database is loaded
  // from it, so GetSettingText can look up text 995.
  std::vector<kelvdata::BbfMember> ui = {{"GAMETXT0.TDB", kelvdata::BuildTdb(kelvdata::DataSetTexts(0))}};
  Put("DATA/UI.BBF", kelvdata::BuildBbf(ui));
  ASSERT_TRUE(g_UiArchive.Open("DATA\\UI.BBF", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ));
  ASSERT_TRUE(g_TextDatabase.Load(TextDatabaseFile(0)));
  game_->EnumModems();
  EXPECT_EQ(g_NetModemCount, 0);
  // With no modems enumerated, stepping the modem setting leaves its text as entry 995 of the
  // database.
  game_->StepSetting(NET_SETTING_MODEM, true);
  EXPECT_STREQ(game_->GetSettingText(NET_SETTING_MODEM), g_TextDatabase.Text(995));
  // The archive and database are globals, so the test releases them for the tests that follow.
  g_TextDatabase.Release();
  g_UiArchive.Close();
}

// The first shown session stops at 1 however far the list scrolls down, and at 0 when it scrolls
// back up; session texts are indexed from the first shown session and come back upper-cased.
TEST_F(NetGameTest, EightSessionsScrollOnlyToTheSecond) {
  g_NetSessionCount = 8;
  for (int i = 0; i < 8; ++i) {
    g_NetSessions[i] = NetSessionEntry{};
    std::snprintf(g_NetSessions[i].name, sizeof g_NetSessions[i].name, "race %d", i);
  }
  for (int i = 0; i < 5; ++i) game_->ScrollSessionList(true);
  EXPECT_EQ(game_->FirstShownSession(), 1);
  EXPECT_STREQ(game_->GetSessionText(0), "RACE 1");
  EXPECT_STREQ(game_->GetSessionText(6), "RACE 7");
  game_->ScrollSessionList(false);
  game_->ScrollSessionList(false);
  EXPECT_EQ(game_->FirstShownSession(), 0);
  // The session count is global, so it is reset for the tests that follow.
  g_NetSessionCount = 0;
}

}  // namespace
