// The UI scene's frame: its states, the scene timer, the fades that raise
// the pending scene change, the CD track, the timed scenes (attract,
// countdown, credits), the mouse focus, the reactions to confirmed dialogs
// and the drawing order with its render states.
#include <cstdio>
#include <cstring>

#include "engine/camera.h"
#include "engine/cd_audio.h"
#include "engine/cursor.h"
#include "engine/geometry_pipeline.h"
#include "engine/mixer.h"
#include "engine/renderer.h"
#include "engine/services/net_game.h"
#include "engine/system.h"
#include "engine/text_database.h"
#include "frontend/championship.h"
#include "frontend/command_script.h"
#include "frontend/commands_internal.h"
#include "frontend/game_controller.h"
#include "frontend/race_series.h"
#include "frontend/ui_scene.h"
#include "platform/win32/timer.h"

namespace {

// Frames longer than this (a task switch, a load) count as a short one.
constexpr std::uint32_t kLongFrameMs = 500;
// A frame longer than kLongFrameMs is counted as only 10 ms, so a 2000 ms stall moves
// g_UiSceneTimer on by 10 and no timed scene jumps ahead.
constexpr std::uint32_t kLongFrameCountsAs = 10;
// How long the scene stays in UI_SCENE_STARTING before RenderScene makes it UI_SCENE_RUNNING;
// StartScene zeroes the timer first, so this counts from the scene's start.
constexpr std::int32_t kStartingMs = 100;
// On scene 32, once RUNNING has lasted this long, RenderScene issues the commands that lead to
// scene 33.
constexpr std::int32_t kAttractMs = 4000;
// Used for both the fade-in that StartScene starts and the fade-out that closes the scene.
constexpr float kFadeSeconds = 0.25f;
// Scroll speed of scene 28, multiplied by g_FrameTime each frame: a 0.02 s frame moves every panel
// and text up by 0.6.
constexpr float kCreditsSpeed = 30.0f;

// Callback for the fade-out; once the flag is set, every later RenderScene call sets
// pendingSceneChange.
void SceneChangeReady() { g_UiSceneChangeReady = 1; }

// A mixer with no line of this kind counts as volume 0.
int Volume(MixerLineKind kind) {
  MixerLine* line = g_Mixer.Line(kind);
  return line ? line->GetVolume() : 0;
}

bool AnyMusicVolume() { return Volume(MIXER_LINE_CD) > 0 || Volume(MIXER_LINE_DIGITAL) > 0 || Volume(MIXER_LINE_AUX) > 0; }

// Scene 28 wants track 3 and every other scene track 2; a different track that is playing is
// stopped before the number changes. Scenes 27 and 29 to 32 stop play and never start it.
// Elsewhere play starts only if some music line has volume and nothing plays, opening the device
// first when it is closed or absent; Play is skipped if Open left it already playing.
void ChooseCdTrack(std::int32_t scene) {
  const std::uint8_t wanted = scene == 28 ? 3 : 2;
  if (g_CdAudio.state == CDAUDIO_PLAYING && g_CdAudio.track != wanted) g_CdAudio.Stop();
  g_CdAudio.track = wanted;
  if (scene == 27 || (scene >= 29 && scene <= 32)) {
    if (g_CdAudio.state == CDAUDIO_PLAYING) g_CdAudio.Stop();
    return;
  }
  if (AnyMusicVolume() && g_CdAudio.state != CDAUDIO_PLAYING) {
    if (g_CdAudio.state == CDAUDIO_CLOSED || g_CdAudio.state == CDAUDIO_NO_DEVICE) g_CdAudio.Open();
    if (g_CdAudio.state != CDAUDIO_PLAYING) g_CdAudio.Play();
  }
}

// True only for a multiplayer game whose network championship flag is set.
bool NetChampionship() { return g_GameMode == GAME_MODE_MULTIPLAYER && g_NetChampionship; }

// The series of the event that a leave-the-event reaction ends.
void ResetEvent() {
  if (g_GameMode == GAME_MODE_CHAMPIONSHIP || NetChampionship()) {
    g_Championship.Reset();
  } else {
    g_SingleRace.Reset();
  }
}

// In multiplayer the session is left and the lobby scene 15 follows; every other mode returns to
// scene 0.
void LeaveEvent() {
  ResetEvent();
  if (g_GameMode == GAME_MODE_MULTIPLAYER) g_NetGame->LeaveSession();
  GoToScene(g_GameMode == GAME_MODE_MULTIPLAYER ? 15 : 0);
}

// Unlike LeaveEvent, this leaves the session and goes to scene 15 whatever the game mode.
void SessionLost() {
  ResetEvent();
  g_NetGame->LeaveSession();
  GoToScene(15);
}

// The host notice only ends the event over a modem link, which this build
// does not have.
void HostNotice() {}

// With alwaysLobby true the session is left and scene 15 follows even outside multiplayer; with
// false, only a multiplayer game does so and others return to scene 0.
void EndChampionship(bool alwaysLobby) {
  g_Championship.Reset();
  if (alwaysLobby || g_GameMode == GAME_MODE_MULTIPLAYER) g_NetGame->LeaveSession();
  GoToScene(alwaysLobby || g_GameMode == GAME_MODE_MULTIPLAYER ? 15 : 0);
}

}  // namespace

// Only mode 1 counts as shown; a confirmed dialog (mode 2, see ReactToDialogs) does not block the
// command script or widget updates.
bool UiScene::AnyDialogShown() const {
  for (std::uint16_t i = 0; i < g_DialogCount; ++i) {
    if (g_Dialogs[i].mode == 1) return true;
  }
  return false;
}

bool UiScene::AnySliderDragging() const {
  for (std::uint16_t i = 0; i < sliders.count; ++i) {
    if (sliders.items[i].dragging) return true;
  }
  return false;
}

// Runs on the first RenderScene call of a new scene. It zeroes the scene timer, sets the countdown
// to 30000 ms and reads the clock afresh, so the next frame's elapsed time is measured from here
// rather than from the previous scene.
void UiScene::StartScene() {
  g_UiSceneTimer = 0;
  g_UiCountdownMs = 30000;
  previousTime = timeGetTime();
  sceneNumber = static_cast<std::int32_t>(g_SceneNumber);

  // Camera distance by scene: -39.5 by default, -30.5 for scenes 3, 18, 23 and 24 (which also look
  // at x = 2 instead of the origin), -28.5 for scenes 4, 19, 21 and 22.
  float z = -39.5f;
  if (sceneNumber == 3 || sceneNumber == 18 || sceneNumber == 23 || sceneNumber == 24) {
    z = -30.5f;
  } else if (sceneNumber == 4 || sceneNumber == 19 || sceneNumber == 21 || sceneNumber == 22) {
    z = -28.5f;
  }
  g_Camera.position = Vector3(0.0f, 0.0f, z);
  g_Camera.SetFov(0.41887903f);
  const bool aside = sceneNumber == 3 || sceneNumber == 18 || sceneNumber == 23 || sceneNumber == 24;
  g_Camera.LookAt(aside ? Vector3(2.0f, 0.0f, 0.0f) : Vector3(0.0f, 0.0f, 0.0f));

  // The cursor is acquired on every scene except 28.
  g_Cursor.SetAcquired(sceneNumber != 28);
  // A client arriving on the event screen shows the event the host has
  // chosen so far, not the chooser's first page.
  if ((sceneNumber == 4 || sceneNumber == 21) && g_GameMode == GAME_MODE_MULTIPLAYER && !g_NetGame->isHost &&
      choosers.count > 0 && g_SingleRace.current >= 0) {
    // The cast keeps its value because the condition above has already checked that current is not
    // negative.
    choosers[0].GoToPage(static_cast<std::uint16_t>(g_SingleRace.current));
  }
  ChooseCdTrack(sceneNumber);

  // Every highlight and edit focus is cleared, then only the first focus entry is marked; the
  // index checks skip an entry naming a widget beyond its list.
  for (std::uint16_t i = 0; i < buttons.count; ++i) buttons[i].SetHighlight(0, 0);
  for (std::uint16_t i = 0; i < sliders.count; ++i) sliders[i].track.SetHighlight(0, 0);
  for (std::uint16_t i = 0; i < editTexts.count; ++i) editTexts[i].SetFocus(0);
  focusIndex = 0;
  if (const FocusEntry* e = FocusedEntry()) {
    if (e->kind == WIDGET_BUTTON && e->index < buttons.count) buttons[e->index].SetHighlight(1, 1);
    if (e->kind == WIDGET_SLIDER && e->index < sliders.count) sliders[e->index].track.SetHighlight(1, 1);
    if (e->kind == WIDGET_EDIT_TEXT && e->index < editTexts.count) editTexts[e->index].SetFocus(1);
  }

  // A start action may replace the list it runs from (a command that
  // loads another scene file does not exist, but commands do rebuild
  // widget lists): run from a copy.
  const std::vector<ButtonAction> actions = startActions;
  for (const ButtonAction& a : actions) g_GameController.Command(a.id, a.a1, a.a2, a.text);

  // RenderScene moves from here to RUNNING, with fade state 2, once kStartingMs has passed.
  state_ = UI_SCENE_STARTING;
  g_UiFadeState = 1;
  g_Renderer.StartFade(kFadeSeconds, FADE_IN, nullptr);
}

// Callers pass an index below focusCount; the old entry is unhighlighted first, and the new one
// stays unlit when its toggle hides the highlight.
void UiScene::HighlightEntry(std::int16_t index) {
  SetFocusHighlight(false);
  focusIndex = index;
  if (!ToggleHidesHighlight(focusList[static_cast<std::size_t>(index)])) SetFocusHighlight(true);
}

// Mouse focus is only tracked when the scene has focus entries, input is ready and a mouse exists.
// While an edit text holds the focus or a slider is being dragged, the pointer cannot move the
// focus and the focus stays visible.
void UiScene::UpdateWidgets(unsigned elapsed) {
  if (focusCount > 0 && inputReady && g_Cursor.IsMousePresent()) {
    Vector3 p;
    g_Cursor.GetPosition(&p);
    const FocusEntry* focused = FocusedEntry();
    if ((focused && focused->kind == WIDGET_EDIT_TEXT) || AnySliderDragging()) {
      focusHidden = 0;
    } else {
      bool hit = false;
      // Sliders are hit-tested first and buttons only when no slider was hit. A hit widget's focus
      // entry is highlighted unless it is already the visible focus, so hovering the same widget
      // does no work each frame.
      for (std::uint16_t s = 0; s < sliders.count; ++s) {
        if (!sliders[s].track.HitTest(p.x, p.y)) continue;
        hit = true;
        for (std::uint16_t e = 0; e < focusCount; ++e) {
          if (focusList[e].kind != WIDGET_SLIDER || focusList[e].index != s) continue;
          if (e != focusIndex || focusHidden) HighlightEntry(static_cast<std::int16_t>(e));
        }
      }
      if (!hit) {
        for (std::uint16_t b = 0; b < buttons.count; ++b) {
          if (!buttons[b].HitTest(p.x, p.y)) continue;
          hit = true;
          for (std::uint16_t e = 0; e < focusCount; ++e) {
            if (focusList[e].kind != WIDGET_BUTTON || focusList[e].index != b) continue;
            if (e != focusIndex || focusHidden) HighlightEntry(static_cast<std::int16_t>(e));
          }
        }
      }
      if (hit) {
        focusHidden = 0;
      } else {
        const FocusEntry* f = FocusedEntry();
        if (f && f->kind == WIDGET_BUTTON && f->index < buttons.count) buttons[f->index].SetHighlight(0, 0);
        if (f && f->kind == WIDGET_SLIDER && f->index < sliders.count) sliders[f->index].track.SetHighlight(0, 0);
        focusHidden = 1;
      }
    }
  }
  // Every widget list is updated each call, with or without mouse handling above.
  for (std::uint16_t i = 0; i < buttons.count; ++i) buttons[i].Update(elapsed, 2);
  for (std::uint16_t i = 0; i < editTexts.count; ++i) editTexts[i].Update(elapsed, 2);
  for (std::uint16_t i = 0; i < uiTexts.count; ++i) uiTexts[i].Update(elapsed, 2);
  for (std::uint16_t i = 0; i < staticTexts.count; ++i) staticTexts[i].Update(elapsed, 2);
  for (std::uint16_t i = 0; i < choosers.count; ++i) choosers[i].Update(elapsed, 2);
  for (std::uint16_t i = 0; i < progressBars.count; ++i) progressBars[i].Update(elapsed, 2);
  for (std::uint16_t i = 0; i < sliders.count; ++i) sliders[i].Update(elapsed, 2);
  for (std::uint16_t i = 0; i < panels.count; ++i) panels[i].Update(elapsed, 2);
  for (const auto& o : objects) {
    if (o) o->Update(elapsed, 2);
  }
  // infoText exists only for scene 0, matching its drawing in DrawScene.
  if (sceneNumber == 0) infoText.Update(elapsed, 2);
  ShowNetworkNotices();
}

// Each raised flag is cleared whether or not the scene had the dialog, so a notice never waits for
// a later scene.
void UiScene::ShowNetworkNotices() {
  // This machine became the host (DIALOG06), the session was lost
  // (DIALOG04). A scene without the notice's dialog lets the notice go.
  const struct {
    std::uint8_t* flag;
    std::uint8_t file;
  } notices[] = {{&g_NetBecameHost, 6}, {&g_NetSessionLost, 4}};
  for (const auto& n : notices) {
    if (!*n.flag) continue;
    // A negative result means the scene has no dialog from that file.
    const int i = SceneDialogOf(sceneNumber, n.file);
    if (i >= 0) OpenDialog(static_cast<std::uint16_t>(i));
    *n.flag = 0;
  }
}

// Mode 2 marks a confirmed dialog and an index past g_DialogCount is never confirmed. This runs
// every frame; within one case the checks run in the order written, so several reactions could
// follow in one frame.
void UiScene::ReactToDialogs() {
  auto confirmed = [](std::uint16_t i) { return i < g_DialogCount && g_Dialogs[i].mode == 2; };
  const std::int32_t s = sceneNumber;
  switch (s) {
    case 0:
      if (confirmed(0)) GoToScene(28);
      break;
    case 1:
    case 16:
      if (confirmed(1)) HostNotice();
      if (confirmed(0) || confirmed(2)) SessionLost();
      break;
    case 2:
      // Scene 2's dialog 0 resets a championship and returns to scene 0 without touching the
      // session; in multiplayer it ends the championship via the lobby; in other modes it does
      // nothing.
      if (confirmed(0)) {
        if (g_GameMode == GAME_MODE_CHAMPIONSHIP) {
          g_Championship.Reset();
          GoToScene(0);
        } else if (g_GameMode == GAME_MODE_MULTIPLAYER) {
          EndChampionship(true);
        }
      }
      if (confirmed(1)) HostNotice();
      if (confirmed(2)) SessionLost();
      if (confirmed(3) || confirmed(4)) LeaveEvent();
      break;
    case 3:
    case 18:
    case 23:
    case 24:
      if (confirmed(0)) EndChampionship(false);
      if (confirmed(1)) HostNotice();
      if (confirmed(2)) EndChampionship(true);
      break;
    case 4:
    case 21:
    case 5:
      if (confirmed(0)) HostNotice();
      if (confirmed(1)) SessionLost();
      // Dialogs 6 and 7 only react on scene 5, though the three scenes share the other checks.
      if (s == 5 && (confirmed(6) || confirmed(7))) LeaveEvent();
      break;
    case 8:
      if (confirmed(0)) {
        g_GameController.Command(CMD_SAVE_GAME, 0, 0, "NULL");
        // The save may have replaced the scene's dialogs' owner; look again.
        if (Dialog* d = SceneDialog(0)) d->ResetFocus(0);
      }
      break;
    case 9:
    case 11:
    case 12:
    case 13:
    case 26:
      if (confirmed(0) || confirmed(1)) LeaveEvent();
      if (confirmed(2)) HostNotice();
      if (confirmed(3)) SessionLost();
      break;
    case 10:
      if (confirmed(0) || confirmed(1)) LeaveEvent();
      if (confirmed(2)) EndChampionship(false);
      if (confirmed(3)) HostNotice();
      if (confirmed(4)) EndChampionship(true);
      break;
    case 15:
      // Scene 15 reacts only to dialog 2, moving to scene 14.
      if (confirmed(2)) GoToScene(14);
      break;
    case 19:
    case 22:
      if (confirmed(0) || confirmed(1)) LeaveEvent();
      break;
    default: break;
  }
}

// Unsigned subtraction keeps elapsed right across a clock wrap: previousTime 0xFFFFFFF0 and now
// 0x10 give 32 ms.
bool UiScene::RenderScene() {
  const std::uint32_t now = timeGetTime();
  std::uint32_t elapsed = now - previousTime;
  if (elapsed > kLongFrameMs) elapsed = kLongFrameCountsAs;
  previousTime = now;
  g_UiSceneTimer += static_cast<std::int32_t>(elapsed);

  // A new scene's first frame only starts it; nothing is drawn until the next call.
  if (state_ == UI_SCENE_NEW) {
    StartScene();
    return true;
  }
  SetFrameTime(elapsed);

  // Leaving STARTING zeroes the timer again, so the attract delay and the 2000 ms network waits
  // count from RUNNING; a movie that fails to play ends the frame with false.
  if (state_ == UI_SCENE_STARTING && g_UiSceneTimer > kStartingMs) {
    g_UiSceneTimer = 0;
    inputReady = 1;
    state_ = UI_SCENE_RUNNING;
    g_UiFadeState = 2;
    if (hasMovie && !movie.Play(focusCount != 0 ? 1 : 0)) return false;
  }

  // Scenes 27 and 29 to 31 stop here: no commands, widgets, dialog reactions or drawing.
  if (sceneNumber == 27 || (sceneNumber >= 29 && sceneNumber <= 31)) return true;

  // The commands are issued on each frame this holds until the scene changes.
  if (sceneNumber == 32 && state_ == UI_SCENE_RUNNING && g_UiSceneTimer >= kAttractMs) {
    g_GameController.Command(CMD_SET_GAME_MODE, GAME_MODE_CHAMPIONSHIP, 0, nullptr);
    g_GameController.Command(CMD_SET_RACE_TYPE, RACE_TYPE_MOTO_1, 0, nullptr);
    g_GameController.Command(CMD_LOAD_EVENT_DATA, 0, 0, nullptr);
    g_GameController.Command(CMD_GO_TO_SCENE, 33, 0, nullptr);
  }

  // The countdown runs only while dialogs 0 and 1 are absent or closed (mode 0). Seconds come from
  // ms / 1000 % 60: 29999 ms shows "29", and any value below 1000 gives 0, which issues the race
  // start on every such frame.
  if ((sceneNumber == 19 || sceneNumber == 22) && state_ == UI_SCENE_RUNNING) {
    const Dialog* d0 = SceneDialog(0);
    const Dialog* d1 = SceneDialog(1);
    if ((!d0 || d0->mode == 0) && (!d1 || d1->mode == 0)) {
      g_UiCountdownMs -= static_cast<std::int32_t>(g_FrameTime * 1000.0f);
      if (g_UiCountdownMs < 0) g_UiCountdownMs = 0;
      const int seconds = g_UiCountdownMs / 1000 % 60;
      // The label is only written on a scene with more than 20 static texts, into the one at index
      // 20.
      if (staticTexts.count > 20) {
        const char* label = g_TextDatabase.Text(48);
        char text[300];
        std::snprintf(text, sizeof text, "%s: %d%d", label, seconds / 10, seconds % 10);
        StaticText& t = staticTexts[20];
        t.SetText(text);
        // The whole text is set white, then recoloured from position strlen(label) + 1 onward,
        // right after the label and its colon.
        t.SetColour(1.0f, 1.0f, 1.0f, 0, 0);
        t.SetColour(1.0f, 0.7764706f, 0.0980392f, 0, static_cast<unsigned>(std::strlen(label) + 1));
      }
      if (seconds == 0) g_GameController.Command(CMD_START_RACE, 0, 0, "NULL");
    }
  }

  if (sceneNumber == 28 && state_ == UI_SCENE_RUNNING) {
    // Panels move from their current y, texts from their origin; each text is re-set from a copy
    // of its own string, limited to 255 characters.
    const float dy = kCreditsSpeed * g_FrameTime;
    for (std::uint16_t i = 0; i < panels.count; ++i) panels[i].SetPosition(panels[i].x, panels[i].y - dy, 0.0f);
    for (std::uint16_t i = 0; i < staticTexts.count; ++i) {
      StaticText& t = staticTexts[i];
      t.SetPosition(t.originX, t.originY - dy, 0.0f);
      char copy[256];
      std::strncpy(copy, t.String(), sizeof copy - 1);
      copy[sizeof copy - 1] = '\0';
      t.SetText(copy);
    }
    // The game quits once the last static text's bottom edge reaches y = -20.
    if (staticTexts.count > 0) {
      const StaticText& last = staticTexts[static_cast<std::uint16_t>(staticTexts.count - 1)];
      if (last.originY + last.textHeight <= -20.0f) g_GameController.Command(CMD_QUIT, 0, 0, "NULL");
    }
  }

  // The command script only advances while RUNNING with no dialog shown.
  if (state_ == UI_SCENE_RUNNING && !AnyDialogShown()) RunCommandScriptFrame(this, sceneNumber);
  if (g_GameMode == GAME_MODE_MULTIPLAYER) UpdateNetwork(elapsed);

  // After StartScene zeroes the timer, any frame that adds time makes it positive, so widgets also
  // update while STARTING or CLOSING, but never while a dialog is shown.
  if ((state_ == UI_SCENE_RUNNING || g_UiSceneTimer > 0) && !AnyDialogShown()) UpdateWidgets(elapsed);

  // Dialog reactions run every frame in every state, even while dialogs are shown.
  ReactToDialogs();

  // Fade state 3 keeps the fade-out from starting twice; when it ends the callback sets the ready
  // flag.
  if (state_ == UI_SCENE_CLOSING && g_UiFadeState == 2) {
    g_UiSceneTimer = 0;
    g_UiFadeState = 3;
    g_Renderer.StartFade(kFadeSeconds, FADE_OUT, SceneChangeReady);
  }
  if (g_UiSceneChangeReady) g_GameController.pendingSceneChange = 1;

  return DrawScene();
}

void UiScene::UpdateNetwork(unsigned elapsed) {
  // Received first, so the flags tested below include this frame's messages.
  g_NetGame->Receive();
  const bool running = state_ == UI_SCENE_RUNNING;
  // The host confirms its event only while it is in the lobby; the race
  // start settles the event as well, and is all that a client gets that
  // comes to this screen after the host went racing.
  const bool settled = g_NetConfirmed || g_NetRaceStartReceived;
  // A client on scene 4 or 21 moves to scene 5 only after 2000 ms of RUNNING and once the event is
  // settled.
  if ((sceneNumber == 4 || sceneNumber == 21) && !g_NetGame->isHost && settled && running && g_UiSceneTimer > 2000) {
    g_GameController.Command(CMD_GO_TO_SCENE, 5, 0, "NULL");
  }
  if (sceneNumber == 15) {
    // The poll timer keeps growing while not RUNNING, but the lobby command waits for RUNNING;
    // StartScene does not reset this timer.
    g_UiNetPollTimer += elapsed;
    if (g_UiNetPollTimer >= 10000 && running) {
      g_GameController.Command(CMD_NET_LOBBY, 11, 0, "NULL");
      g_UiNetPollTimer = 0;
    }
  }
  if (sceneNumber == 16) {
    if (g_NetRaceStartReceived && running && g_UiSceneTimer > 2000)
      g_GameController.Command(CMD_NET_START_RACE, 0, 0, "NULL");
    g_UiNetPollTimer += elapsed;
    if (g_UiNetPollTimer >= 10000) {
      g_GameController.Command(CMD_NET_SHOW_PLAYERS, 1, 0, "NULL");
      g_UiNetPollTimer = 0;
      // A host left as the only player sets both race types back to 0 and reopens the session to
      // joiners.
      if (g_NetPlayerCount == 1 && g_RaceType != 0 && g_NetGame->isHost) {
        g_RaceType = 0;
        g_PreviousRaceType = 0;
        g_NetGame->EnableJoining();
      }
    }
  }
}

bool UiScene::DrawScene() {
  // The background is only drawn when there is no movie; a failed write shows an error box and
  // ends the frame with false.
  if (!hasMovie && !background.empty() && !g_Renderer.DrawFullScreenImage(background.data(), 2 * backgroundWidth)) {
    ShowMessageBox("Error: grLfbWriteRegion failed.", MESSAGE_BOX_CAPTION, MESSAGE_BOX_ERROR);
    return false;
  }
  // The scene's own camera: the previous scene (a race) left its projection
  // in the pipeline.
  g_GeometryPipeline.SetupProjection();
  // Scene objects draw with depth test and write on and multiplying blend factors.
  g_Renderer.ResetStatistics();
  g_Renderer.SetSrcBlend(BLEND_ZERO);
  g_Renderer.SetDestBlend(BLEND_SRC_COLOUR);
  g_Renderer.SetZEnable(true);
  g_Renderer.SetZWriteEnable(true);
  for (const auto& o : objects) {
    if (o) o->Draw();
  }

  g_Renderer.SetTextureFilter(false);
  if (sceneNumber == 4 || sceneNumber == 21) {
    // The weather's button draws last, on top of the other two.
    const std::uint16_t n = sceneNumber == 4 ? 6 : 4;
    for (std::uint16_t i = 0; i < n && i < buttons.count; ++i) buttons[i].Draw();
    const RaceEntry* e = g_SingleRace.Current();
    const int weather = e ? e->weather : -1;
    int order[3] = {-1, -1, -1};
    if (weather == 0) {
      order[0] = n + 2, order[1] = n + 1, order[2] = n;
    } else if (weather == 1) {
      order[0] = n, order[1] = n + 2, order[2] = n + 1;
    } else if (weather == 2 || weather == 3) {
      order[0] = n, order[1] = n + 1, order[2] = n + 2;
    }
    for (int b : order) {
      if (b >= 0 && b < buttons.count) buttons[static_cast<std::uint16_t>(b)].Draw();
    }
  } else {
    for (std::uint16_t i = 0; i < buttons.count; ++i) buttons[i].Draw();
  }

  for (std::uint16_t i = 0; i < sliders.count; ++i) sliders[i].Draw();
  g_Renderer.SetTextureFilter(false);
  g_Renderer.SetAlphaBlendEnable(false);
  for (std::uint16_t i = 0; i < choosers.count; ++i) choosers[i].Draw();
  g_Renderer.SetTextureFilter(false);
  g_Renderer.SetAlphaBlendEnable(false);
  for (std::uint16_t i = 0; i < progressBars.count; ++i) progressBars[i].Draw();
  g_Renderer.SetTextureFilter(false);
  g_Renderer.SetAlphaBlendEnable(false);

  // During the credits, panels and texts wholly outside 0 to 480 in y are skipped.
  const bool credits = sceneNumber == 28 && state_ == UI_SCENE_RUNNING;
  for (std::uint16_t i = 0; i < panels.count; ++i) {
    Panel& p = panels[i];
    if (credits) {
      if (p.y + p.h < 0.0f || p.y >= 480.0f) continue;
      // Even-numbered panels draw with alpha blending and multiplying factors, odd ones without
      // blending but with texture filtering.
      if (i % 2 == 0) {
        g_Renderer.SetAlphaBlendEnable(true);
        g_Renderer.SetTextureFilter(false);
        g_Renderer.SetSrcBlend(BLEND_ZERO);
        g_Renderer.SetDestBlend(BLEND_SRC_COLOUR);
      } else {
        g_Renderer.SetAlphaBlendEnable(false);
        g_Renderer.SetTextureFilter(true);
      }
    }
    p.Draw();
  }

  g_Renderer.SetAlphaBlendEnable(true);
  g_Renderer.SetTextureFilter(true);
  for (std::uint16_t i = 0; i < staticTexts.count; ++i) {
    StaticText& t = staticTexts[i];
    if (credits) {
      if (t.originY + t.textHeight < 0.0f || t.originY >= 480.0f) continue;
      // The first half of the texts draw as multiplied shadows at alpha 1, the second half with
      // ONE / ONE_MINUS_SRC_COLOUR at alpha 0.7, as every text does outside the credits.
      const bool shadow = i < staticTexts.count / 2;
      g_Renderer.SetSrcBlend(shadow ? BLEND_ZERO : BLEND_ONE);
      g_Renderer.SetDestBlend(shadow ? BLEND_SRC_COLOUR : BLEND_ONE_MINUS_SRC_COLOUR);
      t.SetAlpha(shadow ? 1.0f : 0.7f);
    } else {
      g_Renderer.SetSrcBlend(BLEND_ONE);
      g_Renderer.SetDestBlend(BLEND_ONE_MINUS_SRC_COLOUR);
      t.SetAlpha(0.7f);
    }
    t.Draw();
  }
  for (std::uint16_t i = 0; i < editTexts.count; ++i) {
    editTexts[i].SetAlpha(0.7f);
    editTexts[i].Draw();
  }
  for (std::uint16_t i = 0; i < uiTexts.count; ++i) uiTexts[i].Draw();
  // A failed info text draw ends the frame with false.
  if (sceneNumber == 0 && !infoText.Draw()) return false;

  // Dialogs update with blending and depth off, so they are not hidden by the scene's depth.
  g_Renderer.SetAlphaBlendEnable(false);
  g_Renderer.SetTextureFilter(false);
  g_Renderer.SetSrcBlend(BLEND_ZERO);
  g_Renderer.SetDestBlend(BLEND_SRC_COLOUR);
  g_Renderer.SetZEnable(false);
  g_Renderer.SetZWriteEnable(false);
  for (std::uint16_t i = 0; i < g_DialogCount; ++i) g_Dialogs[i].Update();

  g_Renderer.SetAlphaBlendEnable(false);
  g_Renderer.SetTextureFilter(true);
  g_Renderer.SetSrcBlend(BLEND_ZERO);
  g_Renderer.SetDestBlend(BLEND_SRC_COLOUR);
  // Depth is switched back on for the cursor, which is only updated while RUNNING.
  g_Renderer.SetZEnable(true);
  g_Renderer.SetZWriteEnable(true);
  if (state_ == UI_SCENE_RUNNING) g_Cursor.Update();

  g_Renderer.SetTextureFilter(false);
  const FocusEntry* f = FocusedEntry();
  // The tooltip belongs only to a focused button while the focus is visible; the fade is drawn
  // last and its result ends the frame.
  if (!focusHidden && f && f->kind == WIDGET_BUTTON && f->index < buttons.count) buttons[f->index].DrawTooltip();
  return g_Renderer.DrawFade();
}
