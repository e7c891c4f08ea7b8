// Event selection and the flow between the sessions of an event: the game
// mode, the current event, the event data, the weather and its
// announcement, the entry fee, and the way on from the results screens.
#include <cstdio>
#include <new>

#include "engine/app.h"
#include "engine/game_settings.h"
#include "engine/services/net_game.h"
#include "engine/system.h"
#include "engine/text_database.h"
#include "frontend/championship.h"
#include "frontend/commands_internal.h"
#include "frontend/game_controller.h"
#include "frontend/players_list.h"
#include "frontend/race_series.h"
#include "frontend/ui_scene.h"
#include "riders/rider_physics.h"

namespace {

// Round index 9 of the single races is always clear.
constexpr std::int16_t kClearEntry = 9;

// Indices past the scene's static text count are ignored, so a screen that lacks a given text
// still works.
void SetStaticText(UiScene* scene, std::uint16_t i, const char* text) {
  if (i < scene->staticTexts.count) scene->staticTexts[i].SetText(text);
}

// Stores a1 cut to 8 bits, with no range check.
void SetGameMode(std::int32_t a1, std::int32_t, const char*) { g_GameMode = static_cast<std::uint8_t>(a1); }

// Moves the current single race by one and wraps around. With 5 entries, -1 from 0 gives 4 and +1
// from 4 gives 0; with no entries, the current race is left untouched.
void StepSingleRace(int step) {
  if (g_SingleRace.entryCount == 0) return;
  std::int32_t c = g_SingleRace.current + step;
  if (c < 0) c = g_SingleRace.entryCount - 1;
  if (c >= g_SingleRace.entryCount) c = 0;
  g_SingleRace.current = static_cast<std::int16_t>(c);
}

// The host's browsing of the single races, so that the other machines'
// event screens follow it.
void SendSelection() {
  // Nothing is sent outside a network game. A negative current race is sent as 0, and the page is
  // sent as 0 when the scene has no chooser.
  if (g_GameMode != GAME_MODE_MULTIPLAYER) return;
  UiScene* scene = CurrentUiScene();
  if (!scene) return;
  const std::int32_t page = scene->choosers.count > 0 ? scene->choosers[0].currentPage : 0;
  const std::int32_t current = g_SingleRace.current < 0 ? 0 : g_SingleRace.current;
  g_NetGame->SendSelection(static_cast<std::uint16_t>(current), static_cast<std::uint16_t>(page));
}

// A championship steps through its rounds without sending anything; single races wrap and tell the
// other machines.
void PreviousEvent(std::int32_t, std::int32_t, const char*) {
  if (IsChampionshipSeries()) {
    g_Championship.RestorePreviousRound();
  } else {
    StepSingleRace(-1);
    SendSelection();
  }
}

void NextEvent(std::int32_t, std::int32_t, const char*) {
  if (IsChampionshipSeries()) {
    g_Championship.NextRound();
  } else {
    StepSingleRace(1);
    SendSelection();
  }
}

// Scene 0 when the series has no current entry.
std::uint16_t CurrentEntryScene(RaceSeries& series) {
  const RaceEntry* e = series.Current();
  return e ? e->sceneNumber : 0;
}

// After qualifying, moto 2 or a restart: the countdown screen (19) when the
// player's best lap beat someone's, else the last-chance screen (22).
std::int32_t SceneByRank(RaceSeries& series) {
  // Skipped qualifying, with or without the fee, or no recorded lap, goes straight to scene 22.
  if (g_QualifyingSkipped || g_QualifyingSkippedNoFee) return 22;
  const std::uint32_t mine = series.bestLaps[0].totalMs;
  if (mine == 0) return 22;
  // The rank is 1 plus each present rider, in slots 1 up to the rider count, whose best lap total
  // is below the player's. With 4 riders and 2 faster, rank 3 is below 4 and gives 19; rank 4
  // gives 22.
  std::uint32_t rank = 1;
  for (std::uint32_t i = 1; i < g_RiderCount && i < PLAYER_SLOTS; ++i) {
    if (!g_PlayersList.IsPresent(i)) continue;
    if (series.bestLaps[i].totalMs < mine) ++rank;
  }
  return rank < g_RiderCount ? 19 : 22;
}

// A current round outside the played table, including a negative one, is ignored.
void MarkRoundPlayed() {
  if (g_Championship.current >= 0 && static_cast<std::size_t>(g_Championship.current) < g_Championship.roundPlayed.size()) {
    g_Championship.roundPlayed[static_cast<std::size_t>(g_Championship.current)] = 1;
  }
}

void ContinueEvent(std::int32_t, std::int32_t, const char*) {
  const std::uint8_t type = g_RaceType;
  // In a network game, every type but resume returns to players screen 16. Resume goes to the
  // current entry's scene, and in a network championship it also marks the round played.
  if (g_GameMode == GAME_MODE_MULTIPLAYER) {
    if (type != RACE_TYPE_RESUME) {
      GoToScene(16);
    } else if (g_NetChampionship) {
      MarkRoundPlayed();
      GoToScene(CurrentEntryScene(g_Championship));
    } else {
      GoToScene(CurrentEntryScene(g_SingleRace));
    }
    return;
  }
  if (g_GameMode == GAME_MODE_CHAMPIONSHIP) {
    // The round counts as played whatever the race type.
    MarkRoundPlayed();
    // After no race, practice or moto 1, the garage is committed before the entry's scene. Resume
    // skips the commit, and qualifying or moto 2 is routed by rank.
    if (type == RACE_TYPE_NONE || type == RACE_TYPE_PRACTICE || type == RACE_TYPE_MOTO_1) {
      CommitGarage();
      GoToScene(CurrentEntryScene(g_Championship));
    } else if (type == RACE_TYPE_RESUME) {
      GoToScene(CurrentEntryScene(g_Championship));
    } else {
      GoToScene(SceneByRank(g_Championship));
    }
    return;
  }
  // Single races go to the entry's scene for the same types plus resume, and by rank otherwise.
  if (type == RACE_TYPE_NONE || type == RACE_TYPE_PRACTICE || type == RACE_TYPE_MOTO_1 || type == RACE_TYPE_RESUME) {
    GoToScene(CurrentEntryScene(g_SingleRace));
  } else {
    GoToScene(SceneByRank(g_SingleRace));
  }
}

// Rolls the round's weather once after each race and announces a change
// (scene 20, which leaves to g_SceneAfterWeather); otherwise the garage.
void WeatherStep(std::int32_t after) {
  // The weather is rolled only while g_WeatherRolled is 0, which the roll then sets, and never on
  // round 9 or with weather off. Comparing the weather before and after the roll decides whether
  // scene 20 announces a change.
  if (!g_WeatherRolled && g_Championship.current != kClearEntry && g_OptionWeather) {
    RaceEntry* e = g_Championship.Current();
    const std::uint16_t before = e ? e->weather : 0;
    g_Championship.RollWeather(static_cast<std::uint16_t>(g_Championship.current));
    g_WeatherRolled = 1;
    e = g_Championship.Current();
    if (e && e->weather != before) {
      g_WeatherChanged = 1;
      g_SceneAfterWeather = after;
      GoToScene(20);
      return;
    }
  }
  // g_WeatherChanged is not cleared here, so a change flagged earlier still leads to scene 20.
  if (g_WeatherChanged) {
    g_SceneAfterWeather = after;
    GoToScene(20);
  } else {
    GoToScene(5);
  }
}

// GetNextRoundFee gives 0 when no round remains, so any money of 0 or more passes the check.
void AfterRace(std::int32_t, std::int32_t, const char*) {
  if (!IsChampionshipSeries()) return;
  const int fee = g_Championship.GetNextRoundFee();
  const int money = g_GameController.money;
  if (money < fee) {
    // Short of money, moto 2 ends in dialog 0, while earlier sessions go on through the weather
    // step back to scene 2.
    if (g_RaceType == RACE_TYPE_MOTO_2) {
      OpenDialog(0);
    } else {
      WeatherStep(2);
    }
    return;
  }
  // An affordable moto 2 moves to the next round. Without a budget it then goes to scene 24 in a
  // network game or 18 otherwise; with a budget, to 23 or 3.
  if (g_RaceType == RACE_TYPE_MOTO_2) {
    const bool net = g_GameMode == GAME_MODE_MULTIPLAYER;
    // Players may join between the rounds.
    if (net && g_NetGame->isHost) g_NetGame->EnableJoining();
    g_Championship.NextRound();
    GoToScene(g_NoBudget ? (net ? 24 : 18) : (net ? 23 : 3));
    return;
  }
  WeatherStep(2);
}

void AwardMotoPoints(std::int32_t, std::int32_t, const char*) { g_Championship.AwardMotoPoints(); }

void PayEntryFee(std::int32_t, std::int32_t, const char*) {
  // Without a budget, no fee is taken and the conditions are not reset. After paying, the reset
  // runs as a nested command with argument 1.
  if (g_NoBudget) return;
  g_Championship.PayEntryFee();
  Nested(CMD_RESET_CONDITIONS, 1);
}

void SetRaceType(std::int32_t a1, std::int32_t, const char*) { g_RaceType = static_cast<std::uint8_t>(a1); }

void LoadEventData(std::int32_t, std::int32_t, const char*) {
  // Skill levels above 2 load nothing.
  if (g_GameSkill > 2) return;
  char list[32];
  char table[32];
  // Skill 0 reads LIST1.PLT and CMP2.RLT, and skill 2 reads LIST3.PLT and CMP4.RLT. The players
  // list is loaded before the series table.
  std::snprintf(list, sizeof list, "DATA\\UI\\LIST%d.PLT", g_GameSkill + 1);
  std::snprintf(table, sizeof table, "DATA\\UI\\CMP%d.RLT", g_GameSkill + 2);
  g_PlayersList.Load(list);
  if (IsChampionshipSeries()) {
    g_Championship.Load(table);
  } else {
    g_SingleRace.Load(table);
  }
  UiScene* scene = CurrentUiScene();
  // On scene 1 with a nonzero scene state, the rider choice and player name are shown again from
  // the new data.
  if (g_SceneNumber == 1 && scene && scene->GetState() != 0) {
    Nested(CMD_SHOW_RIDER_CHOICE);
    Nested(CMD_REFRESH_PLAYER_NAME);
  }
}

// Lights one of three weather toggles, starting at button 6 on scene 4 and at button 4 elsewhere,
// and writes weather text 32, 33 or 34 into static text 9.
void ShowWeatherButtons(UiScene* scene, std::int32_t shown) {
  const std::uint16_t first = g_SceneNumber == 4 ? 6 : 4;
  int on = -1;
  std::uint32_t text = 0;
  // Weather off counts as clear, and weathers 2 and 3 share the third button. Any other value
  // changes nothing.
  if (!g_OptionWeather || shown == 0) {
    on = 0, text = 32;
  } else if (shown == 1) {
    on = 1, text = 33;
  } else if (shown == 2 || shown == 3) {
    on = 2, text = 34;
  } else {
    return;
  }
  for (int b = 0; b < 3; ++b) {
    const std::uint16_t i = static_cast<std::uint16_t>(first + b);
    if (i < scene->buttons.count) scene->buttons[i].SetToggle(b == on);
  }
  SetStaticText(scene, 9, g_TextDatabase.Text(text));
}

void SetWeather(std::int32_t a1, std::int32_t, const char*) {
  // Weather 2 becomes 3 when the fog distance option is off. With weather off, or on round 9, the
  // race is clear and a1 becomes 0, so the host sends 0 and the buttons show 0.
  if (g_OptionWeather && g_SingleRace.current != kClearEntry) {
    g_SingleRace.SetWeather(a1 == 2 && !g_OptionFogDistance ? 3 : static_cast<std::uint8_t>(a1));
  } else {
    g_SingleRace.SetWeather(0);
    a1 = 0;
  }
  // Sent as given: each machine makes fog far fog by its own option.
  if (g_GameMode == GAME_MODE_MULTIPLAYER && g_NetGame->isHost) {
    g_NetGame->SendValue(NET_MSG_EVENT_OPTION, static_cast<std::uint32_t>(a1));
  }
  UiScene* scene = CurrentUiScene();
  // The buttons are updated only on scenes 4 and 21.
  if (scene && (g_SceneNumber == 4 || g_SceneNumber == 21)) ShowWeatherButtons(scene, a1);
}

void ShowEvent(std::int32_t, std::int32_t, const char*) {
  UiScene* scene = CurrentUiScene();
  if (!scene) return;
  // The chooser moves to the current race unless that race is 0. The weather then goes through the
  // weather command, clear on round 9 or with weather off.
  if (g_SingleRace.current != 0 && scene->choosers.count > 0) {
    scene->choosers[0].GoToPage(static_cast<std::uint16_t>(g_SingleRace.current));
  }
  const RaceEntry* e = g_SingleRace.Current();
  if (g_OptionWeather && g_SingleRace.current != kClearEntry && e) {
    Nested(CMD_SET_WEATHER, e->weather);
  } else {
    Nested(CMD_SET_WEATHER, 0);
  }
}

void FormatLapRecord(const RaceTime& t, char* out, std::size_t size) {
  // A total of 0 means no record. Otherwise each field is kept to two digits, so 1 minute 23.45
  // seconds gives 01'23"45.
  if (t.totalMs == 0) {
    std::snprintf(out, size, "--'--\"--");
  } else {
    std::snprintf(out, size, "%02d'%02d\"%02d", t.minutes % 100, t.seconds % 100, t.hundredths % 100);
  }
}

// Fills text 3 with the lap record, text 1 with the length, and texts 5 and 7 with database
// entries picked by trackInfo[0] and trackInfo[2]. trackInfo[1] counts metres and becomes miles
// when MPH is on: 1500 gives "0.93 MI", or otherwise "1500 M".
void ShowEntryFacts(UiScene* scene, const RaceEntry& e) {
  char text[64];
  FormatLapRecord(e.lapRecord, text, sizeof text);
  SetStaticText(scene, 3, text);
  if (g_OptionMPH) {
    std::snprintf(text, sizeof text, "%.2f MI", static_cast<double>(static_cast<float>(e.trackInfo[1]) * 0.001f * 0.621f));
  } else {
    std::snprintf(text, sizeof text, "%d M", e.trackInfo[1]);
  }
  SetStaticText(scene, 1, text);
  static const std::uint32_t kFirst[3] = {27, 28, 26};
  static const std::uint32_t kSecond[3] = {29, 30, 31};
  // Values of 3 and up leave texts 5 and 7 as they were.
  if (e.trackInfo[0] < 3) SetStaticText(scene, 5, g_TextDatabase.Text(kFirst[e.trackInfo[0]]));
  if (e.trackInfo[2] < 3) SetStaticText(scene, 7, g_TextDatabase.Text(kSecond[e.trackInfo[2]]));
}

void ShowTrackInfo(std::int32_t, std::int32_t, const char*) {
  // Clears the race type, the previous type and the practice and qualifying skip flags before the
  // current entry is shown.
  g_RaceType = RACE_TYPE_NONE;
  g_PreviousRaceType = 0;
  g_PracticeSkipped = 0;
  g_QualifyingSkipped = 0;
  UiScene* scene = CurrentUiScene();
  if (!scene) return;
  if (!IsChampionshipSeries()) {
    if (const RaceEntry* e = g_SingleRace.Current()) ShowEntryFacts(scene, *e);
    // On round 9, the weather is forced clear when button 6 exists and is off.
    const bool clearOff = scene->buttons.count > 6 && !scene->buttons[6].toggleState;
    if (g_SingleRace.current == kClearEntry && clearOff) Nested(CMD_SET_WEATHER, 0);
    return;
  }
  // A championship moves the chooser to the current round, then writes the weather text for
  // weathers 0 to 3; any other value leaves text 9 as it was.
  if (scene->choosers.count > 0 && g_Championship.current >= 0) {
    scene->choosers[0].GoToPage(static_cast<std::uint16_t>(g_Championship.current));
  }
  const RaceEntry* e = g_Championship.Current();
  if (!e) return;
  ShowEntryFacts(scene, *e);
  if (e->weather == 0) SetStaticText(scene, 9, g_TextDatabase.Text(32));
  if (e->weather == 1) SetStaticText(scene, 9, g_TextDatabase.Text(33));
  if (e->weather == 2 || e->weather == 3) SetStaticText(scene, 9, g_TextDatabase.Text(34));
}

void StartEvent(std::int32_t a1, std::int32_t, const char*) {
  const std::uint8_t type = g_RaceType;
  // With a1 of 0, moto 1 goes to scene 2, or through the weather step back to 26 without a budget;
  // every other type goes to scene 10.
  if (a1 == 0) {
    if (type != RACE_TYPE_MOTO_1) {
      GoToScene(10);
    } else if (g_NoBudget) {
      WeatherStep(26);
    } else {
      GoToScene(2);
    }
    return;
  }
  // In a championship, moto 1 leads to 26 and moto 2 to 9. Other types go to scene 2, or without a
  // budget through the weather step back to 12 after practice and to 13 otherwise.
  if (IsChampionshipSeries()) {
    if (type == RACE_TYPE_MOTO_1) {
      GoToScene(26);
    } else if (type == RACE_TYPE_MOTO_2) {
      GoToScene(9);
    } else if (g_NoBudget) {
      WeatherStep(type == RACE_TYPE_PRACTICE ? 12 : 13);
    } else {
      GoToScene(2);
    }
    return;
  }
  // Single races go to 4 after moto 2 and to 5 otherwise. A quick race resets the single races and
  // returns to scene 0. Any other mode treats moto 2 as the end of an event.
  switch (g_GameMode) {
    case GAME_MODE_SINGLE_RACE: GoToScene(type == RACE_TYPE_MOTO_2 ? 4 : 5); break;
    case GAME_MODE_QUICK_RACE:
      g_SingleRace.Reset();
      GoToScene(0);
      break;
    default:
      if (type != RACE_TYPE_MOTO_2) {
        GoToScene(5);
        break;
      }
      // A new event: its choice has to be confirmed again, and players may
      // join between events.
      g_NetConfirmed = 0;
      if (g_NetGame->isHost) g_NetGame->EnableJoining();
      GoToScene(21);
      break;
  }
}

void EndEvent(std::int32_t, std::int32_t, const char*) {
  UiScene* scene = CurrentUiScene();
  // Ignored while the scene is closing. A finished championship, including one with no rounds, is
  // reset, leaves any network session and returns to scene 0.
  if (!scene || scene->IsClosing()) return;
  if (g_Championship.AllRoundsDone()) {
    g_Championship.Reset();
    if (g_GameMode == GAME_MODE_MULTIPLAYER) g_NetGame->LeaveSession();
    GoToScene(0);
    return;
  }
  // Money below the next fee opens dialog 2 instead of moving on.
  if (g_GameController.money < static_cast<int>(g_Championship.GetNextRoundFee())) {
    OpenDialog(2);
    return;
  }
  // Without a budget, slot 0's five condition values go back to 1 and the round advances here,
  // before scene 24 or 18. With a budget, scene 2 follows and the round is not advanced here.
  if (g_NoBudget) {
    g_ConditionEngine[0] = g_ConditionWheels[0] = g_ConditionSuspension[0] = g_ConditionBrakes[0] =
        g_ConditionGearbox[0] = 1.0f;
    g_Championship.NextRound();
    GoToScene(g_GameMode == GAME_MODE_MULTIPLAYER ? 24 : 18);
  } else {
    GoToScene(2);
  }
}

void ShowRoundWeather(std::int32_t, std::int32_t, const char*) {
  UiScene* scene = CurrentUiScene();
  if (!scene) return;
  // Leaving scene 20 returns to g_SceneAfterWeather. One panel shows the picture for weather 0,
  // weather 1, or weathers 2 and 3, and text 1009 is centred at 320, 150 in the heading colour.
  scene->exitSceneSet = 1;
  scene->exitScene = g_SceneAfterWeather;
  WidgetList<Panel> panels;
  panels.items.reset(new (std::nothrow) Panel[1]);
  WidgetList<StaticText> texts;
  texts.items.reset(new (std::nothrow) StaticText[1]);
  if (!panels.items || !texts.items) {
    ShowMessageBox("Error: not enough memory.\nAborting program execution.", MESSAGE_BOX_CAPTION, MESSAGE_BOX_ERROR);
    g_App.RequestClose();
    return;
  }
  panels.count = 1;
  texts.count = 1;
  const RaceEntry* e = g_Championship.Current();
  const int weather = e ? e->weather : -1;
  // With no entry, or any other weather value, the panel stays unloaded but is still put in the
  // scene.
  const char* picture = nullptr;
  if (weather == 0) picture = "DATA\\UI\\30C00O01.OSP";
  if (weather == 1) picture = "DATA\\UI\\30C00O02.OSP";
  if (weather == 2 || weather == 3) picture = "DATA\\UI\\30C00O03.OSP";
  if (picture) panels[0].Load(picture);
  scene->panels = std::move(panels);
  StaticText& t = texts[0];
  t.SetFont(0);
  t.SetAnchors(1, 1);
  t.SetCentring(1, 0);
  t.SetPosition(320.0f, 150.0f, 0.0f);
  t.SetScale(1.0f, 1.0f, 1.0f);
  t.SetText(g_TextDatabase.Text(1009));
  t.SetColour(kOrange[0], kOrange[1], kOrange[2], 0, 0);
  scene->staticTexts = std::move(texts);
}

void StartDirectRace(std::int32_t, std::int32_t, const char*) {
  UiScene* scene = CurrentUiScene();
  // Runs only while the first chooser is idle. Its page is read before the nested commands set the
  // mode, the race type and the event data.
  if (!scene || scene->choosers.count == 0 || !scene->choosers[0].IsIdle()) return;
  const std::int16_t shown = scene->choosers[0].currentPage;
  Nested(CMD_SET_GAME_MODE, GAME_MODE_SINGLE_RACE);
  Nested(CMD_SET_RACE_TYPE, RACE_TYPE_QUALIFYING);
  Nested(CMD_LOAD_EVENT_DATA);
  // Both selections come after LoadEventData, which reloads the players list for skills 0 to 2.
  g_PlayersList.Select(0, 8);
  g_PlayersList.Select(8, 0);
  // Page 0 goes to scene 33, and any other page to 43.
  GoToScene(shown == 0 ? 33 : 43);
}

}  // namespace

// An empty played table counts as done.
bool Championship::AllRoundsDone() const {
  for (std::uint8_t played : roundPlayed) {
    if (!played) return false;
  }
  return true;
}

void RaceSeries::GetLapRecord(RaceTime* out) {
  // out stays unchanged when the series has no current entry.
  if (RaceEntry* e = Current()) *out = e->lapRecord;
}

// Binds each event command number to its handler.
void RegisterEventCommands(CommandTable* table) {
  table->handlers[CMD_SET_GAME_MODE] = SetGameMode;
  table->handlers[CMD_PREVIOUS_EVENT] = PreviousEvent;
  table->handlers[CMD_NEXT_EVENT] = NextEvent;
  table->handlers[CMD_CONTINUE_EVENT] = ContinueEvent;
  table->handlers[CMD_AFTER_RACE] = AfterRace;
  table->handlers[CMD_AWARD_MOTO_POINTS] = AwardMotoPoints;
  table->handlers[CMD_PAY_ENTRY_FEE] = PayEntryFee;
  table->handlers[CMD_SET_RACE_TYPE] = SetRaceType;
  table->handlers[CMD_LOAD_EVENT_DATA] = LoadEventData;
  table->handlers[CMD_SET_WEATHER] = SetWeather;
  table->handlers[CMD_SHOW_EVENT] = ShowEvent;
  table->handlers[CMD_SHOW_TRACK_INFO] = ShowTrackInfo;
  table->handlers[CMD_START_EVENT] = StartEvent;
  table->handlers[CMD_END_EVENT] = EndEvent;
  table->handlers[CMD_SHOW_ROUND_WEATHER] = ShowRoundWeather;
  table->handlers[CMD_START_DIRECT_RACE] = StartDirectRace;
}
