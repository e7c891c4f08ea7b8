// Between the sessions of an event: the results table of the last session,
// the championship standings, the starting-grid screen on which the riders
// pick their places in the order of their qualifying times, the session
// choice and the random grid.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/app.h"
#include "engine/geometry_pipeline.h"
#include "engine/object3d.h"
#include "engine/renderer.h"
#include "engine/scene/scene.h"
#include "engine/services/net_game.h"
#include "engine/system.h"
#include "engine/text_database.h"
#include "frontend/championship.h"
#include "frontend/commands_internal.h"
#include "frontend/game_controller.h"
#include "frontend/players_list.h"
#include "frontend/race_series.h"
#include "frontend/series_internal.h"
#include "frontend/ui_scene.h"
#include "platform/win32/crt.h"
#include "riders/rider_physics.h"

// Grid position to rider slot. StartRace fills it from the marks on the grid screen; ShuffleGrid
// and SetupQualifying fill it at random, and SetupQualifying uses riders + 1 for an empty
// position.
std::uint8_t g_GridOrder[20] = {};
// Pick turn to rider slot. BuildBikeObjects first sets every entry to riders + 1 to mark a free
// pick; the player is rider 0.
std::uint8_t g_GatePickOrder[20] = {};

namespace {

// Turns a crt::rand() result into a fraction for the random draws below.
constexpr float kRandScale = 3.0518509e-05f;
// Rows r, r + 20 and r + 40 hold a row's name, value and place; texts 60 to 63 hold the title and
// the three column headings.
constexpr std::int32_t kResultsTexts = 64;
// 20 names, 12 rounds × 2 motos × 20 riders = 480 point cells, 20 totals, and the heading at 520.
constexpr std::int32_t kStandingsTexts = 521;
// Points by finishing row: the first row gets 20, the fifteenth 1, and later rows 0.
constexpr std::uint8_t kRowPoints[15] = {20, 17, 15, 13, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};

std::uint32_t RiderCount() { return g_RiderCount < PLAYER_SLOTS ? g_RiderCount : PLAYER_SLOTS; }

// On an allocation failure it shows the message, asks the app to close and leaves the list empty;
// the count is set only when the array exists.
bool NewTexts(WidgetList<StaticText>* list, std::int32_t count) {
  list->items.reset(new (std::nothrow) StaticText[static_cast<std::size_t>(count)]);
  if (!list->items) {
    ShowMessageBox("Error: not enough memory.\nAborting program execution.", MESSAGE_BOX_CAPTION, MESSAGE_BOX_ERROR);
    g_App.RequestClose();
    return false;
  }
  list->count = static_cast<std::uint16_t>(count);
  return true;
}

// Font, anchors (y flag first), position, scale and colour; then the text.
void Place(StaticText* t, std::uint16_t font, std::uint8_t fromTop, std::uint8_t fromLeft, float x, float y, float sz,
           const float* colour, const char* text) {
  t->SetFont(font);
  t->SetAnchors(fromTop, fromLeft);
  t->SetPosition(x, y, 0.0f);
  t->SetScale(1.0f, 1.0f, sz);
  t->SetText(text);
  t->SetColour(colour[0], colour[1], colour[2], 0, 0);
}

const float kWhite[3] = {1.0f, 1.0f, 1.0f};

// Each part is taken mod 100 to keep two digits: 1 min 5 s 7 hundredths gives 01'05"07.
void FormatTime(const RaceTime& t, char* out, std::size_t size) {
  std::snprintf(out, size, "%02d'%02d\"%02d", t.minutes % 100, t.seconds % 100, t.hundredths % 100);
}

std::uint8_t MotoPosition(std::uint32_t s) {
  return IsChampionshipSeries() ? g_Championship.GetMotoPosition(s) : g_SingleRace.GetMotoPosition(s);
}

// With a1 == 1 the value column shows times or DNF; otherwise it shows row points. With a2 != 0
// riders are ranked by championship points and the value is their total.
void ShowRiderList(std::int32_t a1, std::int32_t a2, const char*) {
  UiScene* scene = CurrentUiScene();
  if (!scene) return;
  // On scene 12 the session is reset to practice and the no-fee qualifying flag is cleared before
  // the table is built.
  if (g_SceneNumber == 12) {
    g_RaceType = RACE_TYPE_PRACTICE;
    g_PreviousRaceType = RACE_TYPE_PRACTICE;
    g_QualifyingSkippedNoFee = 0;
  }
  WidgetList<StaticText> texts;
  if (!NewTexts(&texts, kResultsTexts)) return;
  RaceSeries& series = CurrentSeries();
  const std::uint32_t riders = RiderCount();
  // Multiplayer always shows 7 rows; rows at or past the rider count get no place number.
  const std::uint32_t n = g_GameMode == GAME_MODE_MULTIPLAYER ? 7 : riders;
  // The rows share 295 px from y = 115: with 10 riders each row is 29.5 px tall.
  const float h = n > 0 ? 295.0f / static_cast<float>(n) : 0.0f;
  for (std::uint32_t r = 0; r < n; ++r) {
    const float y = 115.0f + static_cast<float>(r) * h;
    char place[8] = "";
    // Places below 10 get a leading zero: row 0 shows "01".
    if (r < riders) std::snprintf(place, sizeof place, r + 1 < 10 ? "0%u" : "%u", r + 1);
    Place(&texts[static_cast<std::uint16_t>(r + 40)], 0, 1, 1, 85.0f, y, 1.0f, kWhite, place);
    Place(&texts[static_cast<std::uint16_t>(r)], 0, 1, 1, 225.0f, y, 0.0f, kWhite, "");
    Place(&texts[static_cast<std::uint16_t>(r + 20)], 0, 1, 1, 485.0f, y, 0.0f, kWhite, "");
  }
  char title[600] = "";
  if (a2 != 0) {
    std::snprintf(title, sizeof title, "%s", g_TextDatabase.Text(167));
  } else if (g_RaceType == RACE_TYPE_PRACTICE) {
    std::snprintf(title, sizeof title, "%s", g_TextDatabase.Text(156));
  } else if (g_RaceType == RACE_TYPE_QUALIFYING) {
    std::snprintf(title, sizeof title, "%s", g_TextDatabase.Text(157));
  } else if (g_RaceType == RACE_TYPE_MOTO_1 || g_RaceType == RACE_TYPE_MOTO_2) {
    std::snprintf(title, sizeof title, "%s %s", g_TextDatabase.Text(164),
                  g_TextDatabase.Text(g_RaceType == RACE_TYPE_MOTO_1 ? 67 : 68));
  }
  Place(&texts[60], 2, 1, 1, 320.0f, 77.0f, 1.0f, kOrange, title);
  texts[60].SetCentring(1, 0);
  texts[60].SetText(title);
  Place(&texts[61], 2, 0, 1, 85.0f, 362.0f, 1.0f, kOrange, g_TextDatabase.Text(159));
  Place(&texts[62], 2, 0, 1, 225.0f, 362.0f, 1.0f, kOrange, g_TextDatabase.Text(160));
  Place(&texts[63], 2, 0, 1, 485.0f, 362.0f, 1.0f, kOrange, g_TextDatabase.Text(a1 == 1 ? 161 : 158));

  // Which rows hold a rider: tracked apart from the texts, so that no name
  // can pass for a free row.
  bool taken[PLAYER_SLOTS] = {};
  const std::uint8_t moto = g_RaceType == RACE_TYPE_MOTO_1 || g_RaceType == RACE_TYPE_MOTO_2;
  for (std::uint32_t s = 0; s < n && s < PLAYER_SLOTS; ++s) {
    if (!g_PlayersList.IsPresent(s)) continue;
    const bool out = series.outOfRace[s] != 0;
    std::uint32_t q = 1;
    // The rank is 1 plus the number of present riders with more points. Tied riders share a rank,
    // and the free-row search below separates them: points 30, 30, 20 give ranks 1, 1, 3, and the
    // second 30 moves to row 1.
    if (a2 != 0) {
      for (std::uint32_t t = 0; t < n && t < PLAYER_SLOTS; ++t) {
        if (t != s && g_PlayersList.IsPresent(t) && g_PlayersList.entries[t].points > g_PlayersList.entries[s].points) ++q;
      }
    } else if (moto) {
      // In a moto the rider's recorded finishing position is used as the rank.
      q = MotoPosition(s);
    } else {
      // In practice and qualifying the rank counts the riders with a faster best lap; riders with
      // no lap time (0) never count as faster.
      const std::uint32_t mine = series.bestLaps[s].totalMs;
      for (std::uint32_t t = 0; t < n && t < PLAYER_SLOTS; ++t) {
        const std::uint32_t theirs = series.bestLaps[t].totalMs;
        if (t != s && theirs != 0 && theirs < mine) ++q;
      }
      // In a championship with a budget, the player (slot 0) earns 1000 money for topping the
      // table with a recorded lap.
      if (g_GameMode == GAME_MODE_CHAMPIONSHIP && !g_NoBudget && s == 0 && mine != 0 && q == 1) {
        AddMoney(&g_PlayersList.entries[0].money, 1000);
      }
    }
    // A rider out of the race is placed from the last row, and the search below then moves up
    // (step -1) until it reaches a free row.
    if (a2 == 0 && out) q = n;
    // The search stays inside the table; a rider without a free row is
    // left out rather than written past it.
    std::int32_t row = q >= 1 ? static_cast<std::int32_t>(q) - 1 : 0;
    if (row >= static_cast<std::int32_t>(n)) row = static_cast<std::int32_t>(n) - 1;
    const std::int32_t step = (a2 != 0 || !out) ? 1 : -1;
    while (row >= 0 && row < static_cast<std::int32_t>(n) && taken[row]) row += step;
    if (row < 0 || row >= static_cast<std::int32_t>(n)) continue;
    taken[row] = true;
    texts[static_cast<std::uint16_t>(row)].SetText(g_PlayersList.entries[s].name);

    char value[300] = "";
    // Times mode: DNF for riders out of the race, laps behind in a moto when the rider is at least
    // a lap down, otherwise the best lap in practice and qualifying or the race time in a moto.
    if (a1 == 1) {
      const std::uint32_t behind = series.GetLapsBehind(s);
      if (out) {
        std::snprintf(value, sizeof value, "DNF");
      } else if (moto && behind > 0) {
        // The count is followed by one text for a single lap and another for more than one.
        std::snprintf(value, sizeof value, "%02u %s", behind % 100, g_TextDatabase.Text(behind == 1 ? 53 : 54));
      } else {
        const bool lap = g_RaceType == RACE_TYPE_PRACTICE || g_RaceType == RACE_TYPE_QUALIFYING;
        FormatTime(lap ? series.bestLaps[s] : series.raceTimes[s], value, sizeof value);
      }
    } else if (a2 == 0) {
      if (out) {
        std::snprintf(value, sizeof value, "DNF");
      } else {
        // Points are taken from the row the rider ended in, not from the computed rank: row 2
        // shows 15.
        std::snprintf(value, sizeof value, "%02d", row < 15 ? kRowPoints[row] : 0);
      }
    }
    if (a2 == 1) {
      const int points = g_PlayersList.entries[s].points;
      // Totals are padded to three characters: 7 gives "  7" and 42 gives " 42".
      std::snprintf(value, sizeof value, points >= 100 ? "%d" : points >= 10 ? " %d" : "  %d", points);
    }
    texts[static_cast<std::uint16_t>(row + 20)].SetText(value);
  }
  // Every row that holds no rider, or lies past n or past the rider count, has all three of its
  // texts cleared.
  for (std::uint32_t row = 0; row < PLAYER_SLOTS; ++row) {
    if (row < n && taken[row] && row < riders) continue;
    for (std::uint32_t k : {row, row + 20, row + 40}) texts[static_cast<std::uint16_t>(k)].SetText("");
  }
  // The scene takes over the texts and replaces the ones it had before.
  scene->staticTexts = std::move(texts);
}

// A rider's mark on the grid screen: the first character of its extra text.
char Mark(std::uint32_t slot) { return slot < PLAYER_SLOTS ? g_PlayersList.entries[slot].extraText[0] : '\0'; }

// Shows the slot's mark as a one-character text; the grid code finds riders again by comparing
// these texts.
void SetMark(StaticText* t, std::uint32_t slot) {
  const char text[2] = {Mark(slot), '\0'};
  t->SetText(text);
}

// False when the series has no current entry.
bool PlayerAtBack() {
  const RaceEntry* e = CurrentSeries().Current();
  return e && e->playerAtBack;
}

// The first free pick at or after p; past the last rider the first free one.
std::uint32_t FreePickUp(std::uint32_t p, std::uint32_t riders) {
  while (p < riders && g_GatePickOrder[p] != riders + 1) ++p;
  // If no pick is free anywhere, the second loop also runs to the end and riders is returned,
  // which callers treat as no pick.
  if (p < riders) return p;
  for (p = 0; p < riders && g_GatePickOrder[p] != riders + 1; ++p) {
  }
  return p;
}

// Searches down from p; if nothing is free at or below p, it falls back to the first free pick
// from 0, or riders when none is free.
std::uint32_t FreePickDown(std::int32_t p, std::uint32_t riders) {
  while (p >= 0 && g_GatePickOrder[p] != riders + 1) --p;
  if (p >= 0) return static_cast<std::uint32_t>(p);
  return FreePickUp(0, riders);
}

// The computer riders 1 to riders - 1 take random grid places and pick turns; the player is always
// given the last pick.
void ShuffleGrid(std::int32_t, std::int32_t, const char*) {
  const std::uint32_t riders = RiderCount();
  if (riders == 0) return;
  bool taken[PLAYER_SLOTS + 1] = {};
  const bool back = PlayerAtBack();
  // The player takes grid place 0 when the entry puts the player at the back, and otherwise the
  // last place.
  const std::uint32_t player = back ? 0 : riders - 1;
  for (std::uint32_t k = 0; k + 1 < riders; ++k) {
    std::uint32_t r = 0;
    do {
      // Draws are retried until they give a rider from 1 to riders - 1 that is not yet taken; with
      // a single rider the loop does not run.
      r = GameController::ValueToStep20(static_cast<float>(crt::rand()) * kRandScale);
    } while (r == 0 || r >= riders || taken[r]);
    taken[r] = true;
    // With 4 riders and no back start, places 0 to 2 get a random order of riders 1 to 3 and place
    // 3 gets the player; with a back start the places are filled from the end instead.
    g_GridOrder[back ? riders - 1 - k : k] = static_cast<std::uint8_t>(r);
    g_GatePickOrder[k] = static_cast<std::uint8_t>(r);
  }
  g_GatePickOrder[riders - 1] = 0;
  g_GridOrder[player] = 0;
}

void BuildBikeObjects(std::int32_t, std::int32_t, const char*) {
  UiScene* scene = CurrentUiScene();
  if (!scene) return;
  g_LightDirection = -Vector3(0.0f, 0.0f, -1.0f);
  const std::int32_t e = CurrentSeries().current;
  std::vector<std::unique_ptr<SceneObject>> objects;
  for (int i = 0; i < 2; ++i) {
    std::unique_ptr<Object3D> o(new (std::nothrow) Object3D());
    // An allocation failure returns before the scene's objects or texts are replaced.
    if (!o) return;
    o->alternateSelection = 1;
    char name[40];
    // Two objects per event, numbered e + 1 and e + 13: event 0 loads 03C01O01.ACT and
    // 03C01O13.ACT.
    const int number = i == 0 ? e + 1 : e + 13;
    std::snprintf(name, sizeof name, number < 10 ? "DATA\\UI\\03C01O0%d.ACT" : "DATA\\UI\\03C01O%d.ACT", number);
    o->LoadObject(name, true);
    objects.push_back(std::move(o));
  }
  scene->SetObjects(std::move(objects));

  WidgetList<StaticText> texts;
  if (!NewTexts(&texts, 21)) return;
  const std::uint32_t riders = RiderCount();
  // Each rider gets 540 / riders px of the 540 px strip, and the mark's size is capped at 40: 20
  // riders give 27 px, 10 riders give 54 px with size 40.
  const float w = riders > 0 ? 540.0f / static_cast<float>(riders) : 540.0f;
  const float size = w < 40.0f ? w : 40.0f;
  for (std::uint32_t i = 0; i < PLAYER_SLOTS; ++i) {
    // Every pick starts free (riders + 1) before qualifying times or the shuffle assign them.
    g_GatePickOrder[i] = static_cast<std::uint8_t>(riders + 1);
    StaticText& t = texts[static_cast<std::uint16_t>(i)];
    const bool used = i < riders;
    t.SetFont(used ? 1 : 0);
    t.SetAnchors(1, 1);
    t.SetCentring(0, 0);
    // Each mark sits a quarter of a slot into its slot, centred vertically on y = 391; scale size
    // × 0.02 gives 0.8 at size 40.
    t.SetPosition(50.0f + w * static_cast<float>(i) + w * 0.25f, 391.0f - size * 0.5f, 0.0f);
    if (used) {
      t.SetScale(size * 0.02f, size * 0.02f, 1.0f);
    } else {
      t.SetScale(1.0f, 1.0f, 1.0f);
    }
    t.SetText("");
    t.SetColour(1.0f, 1.0f, 1.0f, 0, 0);
  }
  texts[20].SetFont(0);
  texts[20].SetAnchors(0, 1);
  texts[20].SetCentring(1, 0);
  texts[20].SetPosition(320.0f, 32.0f, 0.0f);
  texts[20].SetText("");

  RaceSeries& series = CurrentSeries();
  std::uint32_t playerPick = riders > 0 ? riders - 1 : 0;
  // After qualifying, each present rider's pick is the number of present riders with a faster
  // nonzero lap, moved on to the next free pick; riders without a lap take free picks from the
  // back. With laps 62 s, 60 s, none and 61 s for riders 0 to 3, the picks come out as 1, 3, 0, 2.
  if (!g_QualifyingSkipped && !g_QualifyingSkippedNoFee) {
    for (std::uint32_t s = 0; s < riders; ++s) {
      if (!g_PlayersList.IsPresent(s)) continue;
      const std::uint32_t mine = series.bestLaps[s].totalMs;
      std::uint32_t p = 0;
      if (mine != 0) {
        for (std::uint32_t t = 0; t < riders; ++t) {
          const std::uint32_t theirs = series.bestLaps[t].totalMs;
          if (t != s && g_PlayersList.IsPresent(t) && theirs != 0 && theirs < mine) ++p;
        }
        p = FreePickUp(p, riders);
      } else {
        p = FreePickDown(static_cast<std::int32_t>(riders) - 1, riders);
      }
      if (p >= riders) continue;
      g_GatePickOrder[p] = static_cast<std::uint8_t>(s);
      if (s == 0) playerPick = p;
    }
  } else {
    // Without qualifying the order is random, and the player picks last.
    ShuffleGrid(0, 0, nullptr);
    playerPick = riders - 1;
  }
  // Riders who pick before the player, and the player, are shown on the grid at once; StartRace
  // places the rest. With a back start the texts are filled from the other end.
  const bool back = PlayerAtBack();
  for (std::uint32_t i = 0; i < riders; ++i) {
    const std::uint32_t t = back ? riders - 1 - i : i;
    if (i <= playerPick && g_GatePickOrder[i] < riders) {
      SetMark(&texts[static_cast<std::uint16_t>(t)], g_GatePickOrder[i]);
    }
  }
  scene->staticTexts = std::move(texts);
}

bool TextIs(UiScene* scene, std::uint32_t i, const char* s) {
  return i < scene->staticTexts.count && std::strcmp(scene->staticTexts[static_cast<std::uint16_t>(i)].String(), s) == 0;
}

// Moves the player's mark to the next empty grid text, to the right when a1 != 0 and to the left
// otherwise, wrapping round at the ends. The mark is found by its character, so the first text
// that matches is taken.
void MovePlayerLine(std::int32_t a1, std::int32_t, const char*) {
  UiScene* scene = CurrentUiScene();
  if (!scene) return;
  const std::uint32_t riders = RiderCount();
  const char mark[2] = {Mark(0), '\0'};
  std::int32_t t = -1;
  for (std::uint32_t i = 0; i < riders; ++i) {
    if (TextIs(scene, i, mark)) {
      t = static_cast<std::int32_t>(i);
      break;
    }
  }
  // Nothing moves if the mark is not on the grid.
  if (t < 0) return;
  std::int32_t found = -1;
  if (a1 != 0) {
    for (std::int32_t i = t + 1; i < static_cast<std::int32_t>(riders) && found < 0; ++i) {
      if (TextIs(scene, static_cast<std::uint32_t>(i), "")) found = i;
    }
    for (std::int32_t i = 0; i < t && found < 0; ++i) {
      if (TextIs(scene, static_cast<std::uint32_t>(i), "")) found = i;
    }
  } else {
    for (std::int32_t i = t - 1; i >= 0 && found < 0; --i) {
      if (TextIs(scene, static_cast<std::uint32_t>(i), "")) found = i;
    }
    for (std::int32_t i = static_cast<std::int32_t>(riders) - 1; i > t && found < 0; --i) {
      if (TextIs(scene, static_cast<std::uint32_t>(i), "")) found = i;
    }
  }
  // With no empty text the mark stays where it is.
  if (found < 0) return;
  scene->staticTexts[static_cast<std::uint16_t>(t)].SetText("");
  scene->staticTexts[static_cast<std::uint16_t>(found)].SetText(mark);
}

// The riders who pick after the player take the first empty texts in pick order, from the far end
// on a back start; the grid is then read back into g_GridOrder by matching each text's character
// to a rider's mark.
void StartRace(std::int32_t, std::int32_t, const char*) {
  UiScene* scene = CurrentUiScene();
  if (!scene) return;
  const std::uint32_t riders = RiderCount();
  const bool back = PlayerAtBack();
  std::uint32_t q = 0;
  while (q < riders && g_GatePickOrder[q] != 0) ++q;
  // If the player has no pick, q equals riders and no one else is placed.
  for (std::uint32_t i = q + 1; i < riders; ++i) {
    const std::uint32_t rider = g_GatePickOrder[i];
    if (rider >= riders) continue;
    for (std::uint32_t k = 0; k < riders; ++k) {
      const std::uint32_t t = back ? riders - 1 - k : k;
      if (TextIs(scene, t, "")) {
        SetMark(&scene->staticTexts[static_cast<std::uint16_t>(t)], rider);
        break;
      }
    }
  }
  for (std::uint32_t m = 0; m < riders && m < scene->staticTexts.count; ++m) {
    const char c = scene->staticTexts[static_cast<std::uint16_t>(m)].String()[0];
    for (std::uint32_t k = 0; k < riders; ++k) {
      // An empty text leaves that grid position as it was; when marks repeat, the lowest slot
      // wins.
      if (c != '\0' && Mark(k) == c) {
        g_GridOrder[m] = static_cast<std::uint8_t>(k);
        break;
      }
    }
  }
  // A championship commits the garage and goes to the scene that MarkRoundDone returns; a single
  // race goes to its entry's scene, or 0 with no entry.
  if (IsChampionshipSeries()) {
    CommitGarage();
    GoToScene(g_Championship.MarkRoundDone());
  } else {
    const RaceEntry* e = g_SingleRace.Current();
    GoToScene(e ? e->sceneNumber : 0);
  }
}

void SetupQualifying(std::int32_t a1, std::int32_t a2, const char*) {
  if (a1 == 0) {
    g_RaceType = RACE_TYPE_PRACTICE;
    g_PracticeSkipped = 1;
    g_QualifyingSkipped = 0;
    g_QualifyingSkippedNoFee = 0;
  } else {
    g_RaceType = RACE_TYPE_QUALIFYING;
    g_PracticeSkipped = 0;
    // a2 == 1 sets the skipped flag, and any other a2 sets the no-fee flag instead.
    g_QualifyingSkipped = a2 == 1 ? 1 : 0;
    g_QualifyingSkippedNoFee = a2 == 1 ? 0 : 1;
    const std::uint32_t riders = RiderCount();
    // Every grid position is emptied and the player is fixed at place 0 on a back start, else at
    // the last place; riders 1 upward then take random free places.
    for (std::uint32_t i = 0; i < riders; ++i) g_GridOrder[i] = static_cast<std::uint8_t>(riders + 1);
    if (riders > 0) g_GridOrder[PlayerAtBack() ? 0 : riders - 1] = 0;
    for (std::uint32_t rider = 1; rider < riders; ++rider) {
      std::uint32_t p = 0;
      do {
        float f = static_cast<float>(crt::rand()) * kRandScale * static_cast<float>(riders) - 0.001f;
        if (f < 0.0f) f = 0.0f;
        // The draw is clamped at 0 and retried until it names a free place below riders.
        p = static_cast<std::uint32_t>(f);
      } while (p >= riders || g_GridOrder[p] != riders + 1);
      g_GridOrder[p] = static_cast<std::uint8_t>(rider);
    }
  }
  // The bike counts as worn when any of the five parts is below full condition.
  const bool worn = g_ConditionEngine[0] < 1.0f || g_ConditionWheels[0] < 1.0f || g_ConditionSuspension[0] < 1.0f ||
                    g_ConditionBrakes[0] < 1.0f || g_ConditionGearbox[0] < 1.0f;
  // Scene 2 is chosen only for a championship with a budget, with qualifying skipped without the
  // fee, and with a worn bike; every other case goes to 5.
  GoToScene(IsChampionshipSeries() && !g_NoBudget && g_QualifyingSkippedNoFee && worn ? 2 : 5);
}

void ShowStandings(std::int32_t, std::int32_t, const char*) {
  UiScene* scene = CurrentUiScene();
  if (!scene) return;
  const std::uint32_t riders = RiderCount();
  std::uint32_t order[PLAYER_SLOTS];
  std::uint32_t placed = 0;
  // Insertion sort by points, highest first; the strict comparison keeps tied riders in slot
  // order: points 10, 30, 30 give the order 1, 2, 0.
  for (std::uint32_t s = 0; s < riders; ++s) {
    if (!g_PlayersList.IsPresent(s)) continue;
    std::uint32_t at = placed;
    while (at > 0 && g_PlayersList.entries[order[at - 1]].points < g_PlayersList.entries[s].points) {
      order[at] = order[at - 1];
      --at;
    }
    order[at] = s;
    ++placed;
  }

  WidgetList<Panel> panels;
  // Twelve flags, FLAG00 to FLAG11; any that fails to load sends the quit command and leaves the
  // scene without new panels or texts.
  panels.items.reset(new (std::nothrow) Panel[12]);
  WidgetList<StaticText> texts;
  if (!panels.items || !NewTexts(&texts, kStandingsTexts)) return;
  panels.count = 12;
  for (std::uint16_t i = 0; i < 12; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, i < 10 ? "DATA\\UI\\FLAG0%d.OSP" : "DATA\\UI\\FLAG%d.OSP", i);
    if (!panels[i].Load(name)) {
      g_GameController.Command(CMD_QUIT, 0, 0, "NULL");
      return;
    }
    // Flags start 1 px right of the round columns below (x = 150 + 37c), one per column.
    panels[i].SetPosition(151.0f + 37.0f * i, 80.0f, 0.0f);
    panels[i].SetScale(35.0f, 26.0f, 0.0f);
  }
  scene->panels = std::move(panels);

  // The rows share 305 px from y = 105.
  const float h = riders > 0 ? 305.0f / static_cast<float>(riders) : 0.0f;
  for (std::uint32_t r = 0; r < riders; ++r) {
    const float y = 105.0f + static_cast<float>(r) * h;
    const char* name = "";
    if (r < placed) {
      // The players as they call themselves, not the riders they took.
      name = g_GameMode == GAME_MODE_MULTIPLAYER ? g_NetGame->GetPlayerText(static_cast<std::uint8_t>(order[r]))
                                                 : g_PlayersList.entries[order[r]].name;
    }
    Place(&texts[static_cast<std::uint16_t>(r)], 0, 1, 1, 10.0f, y, 1.0f, kWhite, name);
  }
  Place(&texts[520], 0, 1, 0, 15.0f, 94.0f, 1.0f, kOrange, g_TextDatabase.Text(35));
  std::uint32_t k = 20;
  // Columns 0 to 11 are the rounds and column 12 holds the totals; k counts up through the point
  // cells from text 20 and stops at 520, the heading's text.
  for (std::uint32_t c = 0; c <= 12; ++c) {
    const float x = 150.0f + 37.0f * static_cast<float>(c);
    for (std::uint32_t r = 0; r < riders; ++r) {
      const float y = 105.0f + static_cast<float>(r) * h;
      const bool named = r < placed;
      if (c < 12) {
        // Rounds past the championship's end count as not played.
        const bool played = named && c < g_Championship.roundPlayed.size() && g_Championship.roundPlayed[c];
        // Two cells per round: the first moto's points, then the second moto's 15 px to the right.
        for (int m = 0; m < 2 && k < 520; ++m, ++k) {
          char text[8] = "";
          if (played) {
            const std::uint8_t points = g_Championship.GetMotoPoints(order[r], c, m == 0);
            // A played round with 0 points shows "--"; an unplayed round stays blank.
            if (points == 0) {
              std::snprintf(text, sizeof text, "--");
            } else {
              std::snprintf(text, sizeof text, "%02d", points);
            }
          }
          Place(&texts[static_cast<std::uint16_t>(k)], 0, 1, 1, x + 15.0f * static_cast<float>(m), y, 1.0f, kOrange,
                text);
        }
      } else if (k < 520) {
        char text[8] = "";
        if (named) {
          const int points = g_PlayersList.entries[order[r]].points;
          // Totals keep at least two digits: 7 gives "07" and 125 gives "125".
          std::snprintf(text, sizeof text, points >= 100 ? "%03d" : "%02d", points);
        }
        Place(&texts[static_cast<std::uint16_t>(k)], 0, 1, 0, 15.0f, y, 1.0f, kWhite, text);
        ++k;
      }
    }
  }
  scene->staticTexts = std::move(texts);
}

}  // namespace

// The leader's laps are the most ridden by any present rider still in the race. A rider's gap is
// floored, so a leader on 12.4 laps and a rider on 10.9 give 1; gaps under one lap and riders out
// of the race give 0.
std::uint32_t RaceSeries::GetLapsBehind(std::uint32_t r) const {
  if (r >= PLAYER_SLOTS) return 0;
  float most = 0.0f;
  for (std::uint32_t i = 0; i < g_RiderCount && i < PLAYER_SLOTS; ++i) {
    if (g_PlayersList.IsPresent(i) && !outOfRace[i] && lapsRidden[i] > most) most = lapsRidden[i];
  }
  const float behind = most - lapsRidden[r];
  return behind >= 1.0f && !outOfRace[r] ? static_cast<std::uint32_t>(std::floor(behind)) : 0;
}

std::uint8_t SingleRace::GetMotoPosition(std::uint32_t r) const {
  if (r >= PLAYER_SLOTS) return 0;
  // Column 0 holds the first moto and column 1 the second.
  return motoPositions[r][g_RaceType == RACE_TYPE_MOTO_1 ? 0 : 1];
}

std::uint8_t Championship::GetMotoPosition(std::uint32_t r) const {
  if (r >= PLAYER_SLOTS || current < 0) return 0;
  // The column is current × 2 plus 1 for the second moto: round 3's second moto is column 7. A
  // column past the rider's row, or no current round, gives 0.
  const std::size_t column = static_cast<std::size_t>(current) * 2 + (g_RaceType == RACE_TYPE_MOTO_1 ? 0 : 1);
  return column < positions[r].size() ? positions[r][column] : 0;
}

// Binds each grid, results and standings command id to its handler in the table.
void RegisterSessionCommands(CommandTable* table) {
  table->handlers[CMD_SHOW_RIDER_LIST] = ShowRiderList;
  table->handlers[CMD_BUILD_BIKE_OBJECTS] = BuildBikeObjects;
  table->handlers[CMD_MOVE_PLAYER_LINE] = MovePlayerLine;
  table->handlers[CMD_START_RACE] = StartRace;
  table->handlers[CMD_SETUP_QUALIFYING] = SetupQualifying;
  table->handlers[CMD_SHOW_STANDINGS] = ShowStandings;
  table->handlers[CMD_SHUFFLE_GRID] = ShuffleGrid;
}
