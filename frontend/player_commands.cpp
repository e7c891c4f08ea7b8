// The player screen (the name, the rider on chooser 0's page, its ratings,
// the hidden name codes) and the save screen's four slots.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "engine/game_settings.h"
#include "engine/renderer.h"
#include "engine/scene/scene.h"
#include "engine/services/net_game.h"
#include "engine/text_database.h"
#include "frontend/championship.h"
#include "frontend/commands_internal.h"
#include "frontend/game_controller.h"
#include "frontend/players_list.h"
#include "frontend/race_series.h"
#include "frontend/ui_scene.h"

// The name last read from the player screen's name field. EnterPlayerName compares it with the
// typed text and may replace it with the real name.
char g_ShownPlayerName[256] = {};
// While this is set, ChooseRider does nothing and ConfirmPlayer restores the name field instead of
// confirming.
std::uint8_t g_HiddenNameEntered = 0;
// Set by ShowRiderChoice in a network game when another present player has chosen the rider on
// chooser 0's page.
std::uint8_t g_RiderTaken = 0;
// The selected slot button, 2..5, or 0 for none. Subtracting kFirstSlotButton gives the index
// passed to ReadSaveGameName.
std::uint8_t g_SelectedSaveSlot = 0;

namespace {

// The save screen's slot buttons 2..5 are the slots 1..4.
constexpr std::int32_t kFirstSlotButton = 2;
constexpr std::int32_t kLastSlotButton = 5;
// Text database id for the label of an empty save slot.
constexpr std::uint32_t kEmptySlotText = 216;

// Case-insensitive, so the hidden codes and shown names match in any case.
bool Same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// A missing scene or chooser reads as page 0.
std::uint16_t ChooserPage(UiScene* scene) {
  return scene && scene->choosers.count > 0 ? static_cast<std::uint16_t>(scene->choosers[0].currentPage) : 0;
}

// Loaded riders sit after the player slots. c is taken modulo PLAYER_SLOTS, so with 20 slots, page
// 23 reads entry 20 + 3.
const PlayerEntry& Loaded(std::uint32_t c) { return g_PlayersList.entries[PLAYER_SLOTS + (c % PLAYER_SLOTS)]; }

// In a network game, the name of the player whose slot below `limit` holds
// the rider of loaded entry 20 + c, when the player named it (a player text
// that is neither empty, nor the rider's own name, nor the placeholder of a
// player who has not named himself); null when there is none.
const char* PlayerOnRider(std::uint32_t c, std::uint32_t limit) {
  const char* file = Loaded(c).riderFile;
  // Slots are tried in index order, and the first qualifying one wins.
  for (std::uint32_t i = 0; i < limit && i < PLAYER_SLOTS; ++i) {
    if (!g_PlayersList.IsPresent(i) || std::strcmp(g_PlayersList.entries[i].riderFile, file) != 0) continue;
    const char* text = g_NetGame->GetPlayerText(static_cast<std::uint8_t>(i));
    if (text[0] != '\0' && std::strcmp(text, Loaded(i).name) != 0 && std::strcmp(text, "##NEWPLAYER##") != 0) {
      return text;
    }
  }
  return nullptr;
}

// Whether a player who has chosen a rider calls himself `name`.
bool PlayerCalled(const char* name) {
  // Only slots below g_RiderCount are checked, and a slot counts only when its chosenRider is not
  // -1.
  for (std::uint32_t i = 0; i < g_RiderCount && i < PLAYER_SLOTS; ++i) {
    if (g_PlayersList.IsPresent(i) && g_PlayersList.entries[i].chosenRider != -1 &&
        std::strcmp(g_NetGame->GetPlayerText(static_cast<std::uint8_t>(i)), name) == 0) {
      return true;
    }
  }
  return false;
}

void NameField(UiScene* scene, char* out) {
  // A missing scene or name field yields an empty name.
  out[0] = '\0';
  if (scene && scene->editTexts.count > 0) scene->editTexts[0].TextWithoutCaret(out);
}

void SetNameField(UiScene* scene, const char* text) {
  if (scene && scene->editTexts.count > 0) scene->editTexts[0].SetText(text);
}

void SetPlayerName(std::int32_t a1, std::int32_t, const char* text) {
  // Out-of-range slots are ignored; for slot 0, PlayersList::SetName also updates playerName.
  if (a1 < 0 || a1 >= PLAYER_SLOTS) return;
  g_PlayersList.SetName(static_cast<std::uint32_t>(a1), text);
}

void SetRiderFile(std::int32_t a1, std::int32_t, const char* text) {
  if (a1 < 0 || a1 >= PLAYER_SLOTS) return;
  CopyName(g_PlayersList.entries[a1].riderFile, PLAYER_NAME_SIZE, text);
}

void ChooseRider(std::int32_t, std::int32_t, const char*) {
  // Right after a hidden code, no rider is selected.
  if (g_HiddenNameEntered) return;
  g_PlayersList.Select(0, static_cast<std::uint8_t>(ChooserPage(CurrentUiScene())));
}

// Two codes act only outside network games, while the third toggles frame stats in any mode. Any
// other text returns with the flag cleared.
void EnterPlayerName(std::int32_t, std::int32_t a2, const char*) {
  UiScene* scene = CurrentUiScene();
  char name[256] = "";
  if (scene && a2 >= 0 && a2 < scene->editTexts.count) scene->editTexts[static_cast<std::uint16_t>(a2)].TextWithoutCaret(name);
  g_HiddenNameEntered = 0;
  if (g_GameMode != GAME_MODE_MULTIPLAYER) {
    if (Same(name, "MAVO")) {
      g_RandomRoundOrder = 1;
      g_MissileMode = 1;
      g_HiddenNameEntered = 1;
    } else if (Same(name, "SPINDRAKER")) {
      g_MissileMode = 1;
      g_HiddenNameEntered = 1;
    }
  }
  if (Same(name, "TOLLWICK")) {
    g_HiddenNameEntered = 1;
    g_ShowFrameStats = g_ShowFrameStats ? 0 : 1;
  } else if (!g_HiddenNameEntered) {
    return;
  }
  // After a code, g_ShownPlayerName is replaced only when the typed text still equals the shown
  // name.
  if (!Same(name, g_ShownPlayerName)) return;
  const std::uint16_t c = ChooserPage(scene);
  const char* real = Loaded(c).name;
  // The replacement depends on the mode. The default is the page's loaded name. Outside a network
  // game, slot 0's name is used when it differs from loaded entry 0. In a network game with the
  // rider taken, the player on that rider is used.
  if (g_GameMode != GAME_MODE_MULTIPLAYER) {
    if (!Same(g_PlayersList.entries[0].name, Loaded(0).name)) real = g_PlayersList.entries[0].name;
  } else if (g_RiderTaken) {
    if (const char* player = PlayerOnRider(c, g_RiderCount)) real = player;
  }
  CopyName(g_ShownPlayerName, sizeof g_ShownPlayerName, real);
}

void InitPlayerScreen(std::int32_t, std::int32_t, const char*) {
  // Every slot gets its original name back, and then slot 0 takes the stored player name.
  g_PlayersList.RestoreNames();
  CopyName(g_PlayersList.entries[0].name, PLAYER_NAME_SIZE, g_PlayersList.playerName);
  g_RiderTaken = 0;
  UiScene* scene = CurrentUiScene();
  if (!scene) return;
  // Skills 0..2 show text id 108 + skill at the top; higher skills leave that text alone.
  if (scene->staticTexts.count > 0 && g_GameSkill <= 2) {
    scene->staticTexts[0].SetPosition(360.0f, 114.0f, 0.0f);
    scene->staticTexts[0].SetText(g_TextDatabase.Text(108u + g_GameSkill));
  }
  const std::uint16_t r = g_PlayersList.entries[0].riderNumber;
  if (scene->choosers.count > 0) scene->choosers[0].GoToPage(r);
  scene->nameEdited = 0;
  SetNameField(scene, g_PlayersList.entries[0].name);
  if (g_GameMode != GAME_MODE_MULTIPLAYER) {
    g_PlayersList.Select(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(r));
    // nameEdited is set when slot 0's name differs from its rider's loaded name.
    scene->nameEdited = std::strcmp(g_PlayersList.entries[0].name, Loaded(r).name) != 0 ? 1 : 0;
  } else {
    // Both nested commands run while nameEdited is still 0. RefreshPlayerName therefore rewrites
    // the field from the page, and g_RiderTaken is known before nameEdited is set below.
    Nested(CMD_SHOW_RIDER_CHOICE);
    Nested(CMD_REFRESH_PLAYER_NAME);
    scene->nameEdited = std::strcmp(g_PlayersList.entries[0].name, Loaded(r).name) != 0 && !g_RiderTaken ? 1 : 0;
  }
  Nested(CMD_SHOW_RIDER_RATINGS);
  scene->exitSceneSet = 1;
  // Leaving returns to scene 15 in a network game, otherwise to scene 0.
  scene->exitScene = g_GameMode == GAME_MODE_MULTIPLAYER ? 15 : 0;
  // The shown name is captured last, after every refresh above.
  NameField(scene, g_ShownPlayerName);
}

void TurnChooser(std::int32_t a1, bool next) {
  UiScene* scene = CurrentUiScene();
  // Out-of-range choosers and those still turning are ignored.
  if (!scene || a1 < 0 || a1 >= scene->choosers.count) return;
  Chooser& chooser = scene->choosers[static_cast<std::uint16_t>(a1)];
  if (!chooser.IsIdle()) return;
  if (g_SceneNumber == 1) {
    char field[256];
    NameField(scene, field);
    const std::uint16_t r = g_PlayersList.entries[0].riderNumber;
    // Before turning, scene 1 recomputes nameEdited. The field counts as unedited only when slot 0
    // keeps its rider's loaded name and the field shows the page's loaded name or, in a network
    // game, a player who has chosen a rider.
    const bool shownName = std::strcmp(Loaded(ChooserPage(scene)).name, field) == 0 ||
                           (g_GameMode == GAME_MODE_MULTIPLAYER && PlayerCalled(field));
    const bool ownName = std::strcmp(g_PlayersList.entries[0].name, Loaded(r).name) == 0 && shownName;
    scene->nameEdited = ownName ? 0 : 1;
  }
  const bool started = next ? chooser.NextPage() : chooser.PreviousPage();
  // On scenes 4 and 21, a page turn that starts also steps the event and redraws the track info.
  if (started && (g_SceneNumber == 4 || g_SceneNumber == 21)) {
    Nested(next ? CMD_NEXT_EVENT : CMD_PREVIOUS_EVENT);
    Nested(CMD_SHOW_TRACK_INFO);
  }
}

void ChooserPrevious(std::int32_t a1, std::int32_t, const char*) { TurnChooser(a1, false); }
void ChooserNext(std::int32_t a1, std::int32_t, const char*) { TurnChooser(a1, true); }

void ShowSaveNames(std::int32_t a1, std::int32_t, const char*) {
  UiScene* scene = CurrentUiScene();
  for (std::uint32_t i = 0; i < 4 && scene; ++i) {
    char name[256];
    // A slot without a readable name keeps its previous text. Labels go to edit texts when a1 is
    // non-zero and to static texts when a1 is zero.
    if (!ReadSaveGameName(i, name, sizeof name)) continue;
    const std::uint16_t t = static_cast<std::uint16_t>(i);
    if (a1 != 0 && t < scene->editTexts.count) scene->editTexts[t].SetText(name);
    if (a1 == 0 && t < scene->staticTexts.count) scene->staticTexts[t].SetText(name);
  }
  g_SelectedSaveSlot = 0;
  // With a1 = 1, leaving goes to scene 18 without budget, otherwise to scene 3.
  if (scene && a1 == 1) scene->exitScene = g_NoBudget ? 18 : 3;
}

// The slot's edit text shows what its file holds: its label, or the empty
// slot's text when there is no file.
void ShowSlotLabel(UiScene* scene, std::uint16_t slot) {
  if (slot >= scene->editTexts.count) return;
  char name[256];
  const bool saved = ReadSaveGameName(slot, name, sizeof name);
  scene->editTexts[slot].SetText(saved ? name : g_TextDatabase.Text(kEmptySlotText));
}

void SelectSaveSlot(std::int32_t a1, std::int32_t a2, const char*) {
  UiScene* scene = CurrentUiScene();
  if (!scene || a1 < kFirstSlotButton || a1 > kLastSlotButton) return;
  auto toggle = [scene](std::int32_t b, bool on) {
    if (b < scene->buttons.count) scene->buttons[static_cast<std::uint16_t>(b)].SetToggle(on);
  };
  // While another slot is selected, a click with non-zero a2 is refused and the buttons are reset
  // to the current selection. With a2 = 0 the selection can move directly.
  if (g_SelectedSaveSlot != 0 && a1 != g_SelectedSaveSlot && a2 != 0) {
    for (std::int32_t b = kFirstSlotButton; b <= kLastSlotButton; ++b) toggle(b, b == g_SelectedSaveSlot);
    return;
  }
  // Clicking the selected button again clears the selection.
  const bool wasSelected = g_SelectedSaveSlot == a1;
  for (std::int32_t b = kFirstSlotButton; b <= kLastSlotButton; ++b) {
    if (b != a1) toggle(b, false);
  }
  toggle(a1, !wasSelected);
  g_SelectedSaveSlot = wasSelected ? 0 : static_cast<std::uint8_t>(a1);
  // Only a2 = 1 moves focus. A new selection focuses its edit text and clears the empty-slot label
  // so a name can be typed.
  if (a2 != 1) return;
  if (g_SelectedSaveSlot != 0) {
    const std::uint16_t edit = static_cast<std::uint16_t>(g_SelectedSaveSlot - kFirstSlotButton);
    scene->SetFocusHighlight(false);
    scene->AppendFocusEntry({WIDGET_EDIT_TEXT, edit});
    if (edit < scene->editTexts.count) {
      char shown[256];
      scene->editTexts[edit].TextWithoutCaret(shown);
      if (Same(shown, g_TextDatabase.Text(kEmptySlotText))) scene->editTexts[edit].SetText("");
    }
    scene->SetFocusHighlight(true);
  } else {
    // Clearing the selection puts every slot's label back and drops the appended focus entry.
    for (std::uint16_t i = 0; i < 4; ++i) ShowSlotLabel(scene, i);
    scene->RemoveAppendedFocusEntry();
  }
}

// Without budget the championship menu is scene 18, otherwise scene 3.
void GoToChampionshipMenu() { GoToScene(g_NoBudget ? 18 : 3); }

void LoadGame(std::int32_t, std::int32_t, const char*) {
  if (g_SelectedSaveSlot < kFirstSlotButton) return;
  char name[256];
  // ReadSaveGameName gets the 0-based slot, while LoadSaveGame and Save get the button number
  // 2..5.
  if (!ReadSaveGameName(g_SelectedSaveSlot - kFirstSlotButton, name, sizeof name)) return;
  if (g_Championship.LoadSaveGame(g_SelectedSaveSlot)) {
    // The controller's money is taken from slot 0 after loading.
    g_GameController.money = g_PlayersList.entries[0].money;
    g_GameMode = GAME_MODE_CHAMPIONSHIP;
    GoToChampionshipMenu();
  } else {
    OpenDialog(0);
  }
}

void SaveGame(std::int32_t, std::int32_t, const char*) {
  UiScene* scene = CurrentUiScene();
  if (!scene || g_SelectedSaveSlot < kFirstSlotButton) return;
  const std::uint16_t slot = static_cast<std::uint16_t>(g_SelectedSaveSlot - kFirstSlotButton);
  char existing[256];
  const Dialog* overwrite = SceneDialog(0);
  // An occupied slot opens dialog 0 first, and saving goes on only once that dialog's mode is 2.
  // An empty slot is saved at once.
  if (ReadSaveGameName(slot, existing, sizeof existing) && (!overwrite || overwrite->mode != 2)) {
    OpenDialog(0);
    return;
  }
  char label[256] = "";
  if (slot < scene->editTexts.count) scene->editTexts[slot].TextWithoutCaret(label);
  // An empty label is saved as SAVED_GAME.
  if (label[0] == '\0') std::strcpy(label, "SAVED_GAME");
  if (g_Championship.Save(g_SelectedSaveSlot, label)) {
    GoToChampionshipMenu();
  } else {
    // The old save is still there: the slot must not show the new label.
    ShowSlotLabel(scene, slot);
    OpenDialog(1);
  }
}

void ConfirmPlayer(std::int32_t, std::int32_t, const char*) {
  UiScene* scene = CurrentUiScene();
  // Runs only when chooser 0 is idle.
  if (!scene || scene->choosers.count == 0 || !scene->choosers[0].IsIdle()) return;
  const std::uint16_t c = ChooserPage(scene);
  // The field is checked for hidden codes first; a code restores the field and confirms nothing.
  Nested(CMD_ENTER_PLAYER_NAME, 0, 0);
  if (g_HiddenNameEntered) {
    if (g_GameMode == GAME_MODE_MULTIPLAYER || scene->nameEdited) {
      SetNameField(scene, g_ShownPlayerName);
    } else {
      // Outside a network game with the name unedited, the field gets entry c's name, c taken
      // modulo the slot count.
      SetNameField(scene, g_PlayersList.entries[c % PLAYER_SLOTS].name);
    }
    return;
  }
  char field[256];
  NameField(scene, field);
  if (g_GameMode == GAME_MODE_MULTIPLAYER) {
    // A rider another player has chosen keeps the player on the screen.
    const char* wanted = g_PlayersList.entries[PLAYER_SLOTS + c % PLAYER_SLOTS].riderFile;
    // Slot 0 is not checked, and the first match returns with nothing selected or sent.
    for (std::uint32_t i = 1; i < g_RiderCount && i < PLAYER_SLOTS; ++i) {
      const PlayerEntry& e = g_PlayersList.entries[i];
      if (g_PlayersList.IsPresent(i) && e.chosenRider != -1 && std::strcmp(e.riderFile, wanted) == 0) return;
    }
    g_PlayersList.Select(0, static_cast<std::uint8_t>(c));
    g_PlayersList.SetName(0, field);
    g_NetGame->SetLocalPlayerName(field);
    g_NetGame->SendPlayerInfo(field, c);
    // A network championship goes to scene 24 without budget or 23 with it; other network games go
    // to scene 21.
    GoToScene(g_NetChampionship ? (g_NoBudget ? 24 : 23) : 21);
    return;
  }
  g_PlayersList.Select(0, static_cast<std::uint8_t>(c));
  g_PlayersList.Select(static_cast<std::uint8_t>(c), 0);
  g_PlayersList.SetName(0, field);
  // Single races go to scene 4, quick races to scene 21, and every other mode to the championship
  // menu.
  switch (g_GameMode) {
    case GAME_MODE_SINGLE_RACE: GoToScene(4); break;
    case GAME_MODE_QUICK_RACE: GoToScene(21); break;
    default: GoToChampionshipMenu(); break;
  }
}

void RefreshPlayerName(std::int32_t, std::int32_t, const char*) {
  UiScene* scene = CurrentUiScene();
  if (g_SceneNumber != 1 || !scene) return;
  const FocusEntry* e = scene->FocusedEntry();
  // Nothing is rewritten while an edit text has focus, so typing is not overwritten.
  if (e && e->kind == WIDGET_EDIT_TEXT) return;
  if (!scene->nameEdited) {
    const std::uint16_t c = ChooserPage(scene);
    const char* player = g_GameMode == GAME_MODE_MULTIPLAYER ? PlayerOnRider(c, PLAYER_SLOTS) : nullptr;
    // An unedited field shows the network player on this rider, if any, otherwise the rider's
    // loaded name. g_ShownPlayerName is re-read from the field either way.
    SetNameField(scene, player ? player : Loaded(c).name);
  }
  NameField(scene, g_ShownPlayerName);
}

void ShowRiderRatings(std::int32_t, std::int32_t, const char*) {
  UiScene* scene = CurrentUiScene();
  if (!scene) return;
  const std::uint16_t c = ChooserPage(scene);
  // Up to six bars take slot c's ratings, with c modulo the slot count, each redrawn after its
  // value changes.
  for (std::uint16_t i = 0; i < 6 && i < scene->progressBars.count; ++i) {
    scene->progressBars[i].value = g_PlayersList.entries[c % PLAYER_SLOTS].ratings[i];
    scene->progressBars[i].UpdateVertices();
  }
}

void ShowRiderChoice(std::int32_t, std::int32_t, const char*) {
  UiScene* scene = CurrentUiScene();
  if (g_SceneNumber != 1 || !scene) return;
  const std::uint16_t c = ChooserPage(scene);
  // Chooser 1 follows chooser 0's page.
  if (scene->choosers.count > 1) scene->choosers[1].GoToPage(c);
  if (g_GameMode != GAME_MODE_MULTIPLAYER) return;
  g_RiderTaken = 0;
  // Any present slot from 1 up with a chosen rider whose file matches the page's loaded rider
  // marks it taken. Chooser 0's three items are then dimmed to 0.2 or shown at full brightness.
  for (std::uint32_t i = 1; i < PLAYER_SLOTS; ++i) {
    const PlayerEntry& e = g_PlayersList.entries[i];
    if (g_PlayersList.IsPresent(i) && e.chosenRider != -1 && std::strcmp(e.riderFile, Loaded(c).riderFile) == 0) {
      g_RiderTaken = 1;
      break;
    }
  }
  const float shade = g_RiderTaken ? 0.2f : 1.0f;
  if (scene->choosers.count > 0) {
    for (std::uint16_t item = 0; item < 3; ++item) scene->choosers[0].SetItemColour(item, shade, shade, shade);
  }
}

void ConfirmRider(std::int32_t, std::int32_t, const char*) {
  UiScene* scene = CurrentUiScene();
  if (!scene || scene->choosers.count == 0 || !scene->choosers[0].IsIdle()) return;
  // The host's event, weather and confirmation go out first (nothing is sent
  // outside a network game).
  Nested(CMD_NET_SEND_CHOICE, 1);
  // Quick races shuffle the grid and go straight to the current entry's scene, or 0 with no entry;
  // other modes go to scene 5.
  if (g_GameMode == GAME_MODE_QUICK_RACE) {
    Nested(CMD_SHUFFLE_GRID);
    const RaceEntry* e = g_SingleRace.Current();
    GoToScene(e ? e->sceneNumber : 0);
  } else {
    GoToScene(5);
  }
}

}  // namespace

void PlayersList::SetName(std::uint32_t a, const char* text) {
  if (a >= PLAYER_SLOTS) return;
  CopyName(entries[a].name, PLAYER_NAME_SIZE, text);
  // Slot 0's name is also kept in playerName, which InitPlayerScreen copies back after
  // RestoreNames.
  if (a == 0) CopyName(playerName, sizeof playerName, text);
}

void PlayersList::RestoreNames() {
  // Slot 0's edited name survives this only through playerName.
  for (int i = 0; i < PLAYER_SLOTS; ++i) CopyName(entries[i].name, PLAYER_NAME_SIZE, originalNames[i]);
}

// Binds each player-screen and save-screen command id to its handler.
void RegisterPlayerCommands(CommandTable* table) {
  table->handlers[CMD_SET_PLAYER_NAME] = SetPlayerName;
  table->handlers[CMD_SET_RIDER_FILE] = SetRiderFile;
  table->handlers[CMD_CHOOSE_RIDER] = ChooseRider;
  table->handlers[CMD_ENTER_PLAYER_NAME] = EnterPlayerName;
  table->handlers[CMD_INIT_PLAYER_SCREEN] = InitPlayerScreen;
  table->handlers[CMD_SELECT_SAVE_SLOT] = SelectSaveSlot;
  table->handlers[CMD_LOAD_GAME] = LoadGame;
  table->handlers[CMD_SAVE_GAME] = SaveGame;
  table->handlers[CMD_CHOOSER_PREVIOUS] = ChooserPrevious;
  table->handlers[CMD_CHOOSER_NEXT] = ChooserNext;
  table->handlers[CMD_SHOW_SAVE_NAMES] = ShowSaveNames;
  table->handlers[CMD_CONFIRM_PLAYER] = ConfirmPlayer;
  table->handlers[CMD_REFRESH_PLAYER_NAME] = RefreshPlayerName;
  table->handlers[CMD_SHOW_RIDER_RATINGS] = ShowRiderRatings;
  table->handlers[CMD_SHOW_RIDER_CHOICE] = ShowRiderChoice;
  table->handlers[CMD_CONFIRM_RIDER] = ConfirmRider;
}
