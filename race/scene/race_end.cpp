/*
 * Ends a race and goes to the next front-end scene. EndRace first stores the camera type and any
 * new lap record. Outside multiplayer it acts on whichever of dialogs 1 to 3 was chosen: classify
 * with the player marked out, save a resumable state for the garage, or restore machine condition
 * and restart. If none ended the race, it classifies normally. In multiplayer it either leaves the
 * session or awards points, lets the host roll the next round's weather and sends results. Every
 * g_FrontEnd call is skipped when it is null.
 */
#include <cstring>

#include "engine/display.h"
#include "engine/game_settings.h"
#include "engine/renderer.h"
#include "engine/services/front_end.h"
#include "engine/services/net_game.h"
#include "engine/system.h"
#include "race/scene/race_scene.h"
#include "riders/rider.h"
#include "riders/rider_physics.h"
#include "ui/dialog.h"

namespace {

constexpr std::uint8_t RACE_TYPE_PRACTICE = 1;
constexpr std::uint8_t RACE_TYPE_QUALIFYING = 2;
constexpr std::uint8_t RACE_TYPE_MOTO_2 = 4;
constexpr std::uint8_t RACE_TYPE_RESTART = 5;
constexpr std::uint8_t RACE_TYPE_RESUME = 6;
// The front end's scenes after a race.
constexpr std::uint32_t SCENE_GARAGE = 5;
constexpr std::uint32_t SCENE_AFTER_MOTO = 11;
constexpr std::uint32_t SCENE_AFTER_PRACTICE = 12;
constexpr std::uint32_t SCENE_AFTER_QUALIFYING = 13;
constexpr std::uint32_t SCENE_NETWORK = 15;
// The championship's last round rolls no weather for a next one.
constexpr std::int32_t LAST_ROUND = 9;

bool Session() { return g_RaceType == RACE_TYPE_PRACTICE || g_RaceType == RACE_TYPE_QUALIFYING; }

std::uint32_t SceneAfterRace() {
  if (g_RaceType == RACE_TYPE_PRACTICE) return SCENE_AFTER_PRACTICE;
  if (g_RaceType == RACE_TYPE_QUALIFYING) return SCENE_AFTER_QUALIFYING;
  return SCENE_AFTER_MOTO;
}

// A dialog counts as chosen when its mode is 2; with no dialog table, or an index past
// g_DialogCount, it reads as not chosen.
bool Chosen(std::uint16_t i) { return g_Dialogs && i < g_DialogCount && g_Dialogs[i].mode == 2; }

bool NetChampionship() {
  return (g_FrontEnd && g_FrontEnd->GetFlag(FrontEndServices::FLAG_NET_CHAMPIONSHIP) != 0) || g_NetGame->isChampionship;
}

// The event whose series the race belongs to is a championship round.
bool ChampionshipEvent() {
  return g_GameMode == GAME_MODE_CHAMPIONSHIP || (g_GameMode == GAME_MODE_MULTIPLAYER && NetChampionship());
}

void SetFlag(FrontEndServices::SessionFlag f, std::uint8_t v) {
  if (g_FrontEnd) g_FrontEnd->SetFlag(f, v);
}

void GoToScene(std::uint32_t scene) {
  FrontEndCommand(CMD_GO_TO_SCENE, scene, 0, "NULL");
  if (g_FrontEnd) g_FrontEnd->RaiseSceneChange();
}

float* ConditionArray(int i) {
  // Engine, wheels, suspension, clutch, gearbox: the clutch is the array the
  // riders name after the brakes.
  float* arrays[5] = {g_ConditionEngine, g_ConditionWheels, g_ConditionSuspension, g_ConditionBrakes,
                      g_ConditionGearbox};
  return arrays[i];
}

}  // namespace

void RaceScene::EndRace() {
  WriteRegistryDword("CameraType", g_CameraType);
  // This runs before any branch below sets player->out, and SaveBestLap skips riders that are out,
  // so a quitting player's lap can still set the record.
  SaveBestLap();
  Rider* player = riders[0];
  const bool championship = ChampionshipEvent();

  if (g_GameMode != GAME_MODE_MULTIPLAYER) {
    bool ended = false;
    if (Chosen(1)) {
      // Leaving a moto, or a session without a timed lap, marks the player out before the
      // classification.
      if (player && (!Session() || player->bestLap.totalMs == 0)) player->out = 1;
      if (Session()) {
        raceManager.ClassifySession();
      } else {
        raceManager.ClassifyMoto();
        if (g_FrontEnd) g_FrontEnd->AwardMotoPoints(championship);
      }
      GoToScene(SceneAfterRace());
      ended = true;
    } else if (Chosen(2)) {
      // Example: a 5-minute race gives 300000 ms, and the garage is offered only while the race
      // clock is below that.
      const std::uint32_t lengthMs = std::uint32_t{g_RaceLengthMinutes} * 60000u;
      if (raceManager.GetClock().totalMs < lengthMs) {
        // The old race type is kept in the front-end flag before g_RaceType becomes the resume
        // type; the clock and each present rider's snapshot are saved with it.
        SetFlag(FrontEndServices::FLAG_PREVIOUS_RACE_TYPE, g_RaceType);
        g_RaceType = RACE_TYPE_RESUME;
        raceManager.SaveClock();
        for (std::uint32_t i = 0; i < 20; ++i) {
          if (raceManager.Present(i) && riders[i]) riders[i]->StoreSnapshot();
        }
        GoToScene(SCENE_GARAGE);
        ended = true;
      } else {
        // The session is over already: the garage waits until after it.
        HideDialog(&g_Dialogs[2]);
      }
    } else if (Chosen(3)) {
      for (int i = 0; i < 5; ++i) ConditionArray(i)[0] = conditionAtStart[i];
      SetFlag(FrontEndServices::FLAG_PREVIOUS_RACE_TYPE, g_RaceType);
      g_RaceType = RACE_TYPE_RESTART;
      GoToScene(g_FrontEnd ? g_FrontEnd->CurrentSceneNumber(championship) : 0);
      ended = true;
    }
    // This also covers the garage being refused because the time ran out.
    if (!ended) {
      if (Session()) {
        if (player && player->bestLap.totalMs == 0) player->out = 1;
        raceManager.ClassifySession();
      } else {
        raceManager.ClassifyMoto();
        if (g_FrontEnd) g_FrontEnd->AwardMotoPoints(championship);
      }
      GoToScene(SceneAfterRace());
    }
  } else {
    std::uint32_t scene = SceneAfterRace();
    // Opponents leaving wins over any dialog choice: the series is reset, joining is reopened and
    // the session is left.
    if (g_NetOpponentsGone) {
      if (g_FrontEnd) g_FrontEnd->ResetSeries(championship);
      g_NetGame->EnableJoining();
      g_NetGame->LeaveSession();
      scene = SCENE_NETWORK;
    } else if (Chosen(1)) {
      if (g_FrontEnd) g_FrontEnd->ResetSeries(championship);
      g_NetGame->LeaveSession();
      scene = SCENE_NETWORK;
    } else {
      if (g_FrontEnd) g_FrontEnd->AwardMotoPoints(championship);
      SetFlag(FrontEndServices::FLAG_WEATHER_ROLLED, 1);
      if (g_NetGame->isHost) {
        // Only the host rolls weather, only in a championship outside the second moto, not after
        // round LAST_ROUND, and only with the weather option on. The changed flag is cleared
        // first, so a roll that is skipped or fails leaves it 0.
        if (championship && g_RaceType != RACE_TYPE_MOTO_2) {
          SetFlag(FrontEndServices::FLAG_WEATHER_CHANGED, 0);
          std::uint16_t rolled = 0;
          if (g_FrontEnd && g_FrontEnd->CurrentRound() != LAST_ROUND && g_OptionWeather &&
              g_FrontEnd->RollRoundWeather(&rolled)) {
            SetFlag(FrontEndServices::FLAG_WEATHER_CHANGED, 1);
            g_NetGame->SendValue(NET_MSG_EVENT_OPTION, rolled);
          }
        }
        g_NetGame->SendResults();
      }
    }
    GoToScene(scene);
  }

  g_Renderer.ResetStatistics();
  if (g_ScreenWidth > 0 && g_ScreenHeight > 0) {
    g_Renderer.clearRed = g_Renderer.clearGreen = g_Renderer.clearBlue = 0.0f;
    g_Renderer.ClearRect(0, 0, static_cast<int>(g_ScreenWidth) - 1, static_cast<int>(g_ScreenHeight) - 1, true);
  }
}

// Starts from the stored record and lowers it rider by rider. A record of 0 means none yet.
// Example: record 65000 ms, riders at 64000 and 63000 ms: both are saved in turn, and 63000 ms
// remains. Riders that are out or have no timed lap are skipped.
void RaceScene::SaveBestLap() {
  if (!g_FrontEnd) return;
  const bool championship = ChampionshipEvent();
  RaceTime record;
  std::uint8_t bytes[sizeof(RaceTime)];
  g_FrontEnd->GetLapRecord(championship, bytes);
  std::memcpy(&record, bytes, sizeof record);
  for (std::uint32_t i = 0; i < 20; ++i) {
    if (!raceManager.Present(i) || !riders[i]) continue;
    const Rider& r = *riders[i];
    if (r.out != 0 || r.bestLap.totalMs == 0) continue;
    if (record.totalMs != 0 && r.bestLap.totalMs >= record.totalMs) continue;
    record = r.bestLap;
    std::memcpy(bytes, &record, sizeof record);
    g_FrontEnd->SaveLapRecord(championship, bytes);
  }
}
