/*
 * Handles the race scene's keyboard and mouse input and the state it drives: pause and resume with
 * their dialogs, the followed rider, the camera mode, the size of the centred view, and going to
 * and coming back from the pits. OnKey offers each key to active dialogs first, then acts on key
 * releases (F1 pits, Escape pause, look and chase releases) and key presses (view size, look-back,
 * chase camera, help toggles, F5/F6 follow, F7/F8 camera). Pause stores the running state that
 * Resume puts back, and Resume acts only while dialog 0, or dialog 4 in playback, is active.
 * UpdatePitTimer counts the pit stop down each frame and calls Rejoin when it runs out.
 */
#include <cmath>

#include "engine/cd_audio.h"
#include "engine/cursor.h"
#include "engine/display.h"
#include "engine/game_settings.h"
#include "engine/mixer.h"
#include "engine/services/net_game.h"
#include "platform/win32/window.h"
#include "race/scene/race_scene.h"
#include "riders/player_rider.h"
#include "ui/dialog.h"

// Cleared each time a camera change restarts the camera panel.
bool g_CameraPanelHideRequest = false;
// Cleared each time an F2 to F4 toggle restarts the help panel.
bool g_HelpPanelHideRequest = false;

namespace {

// Race types 1 and 2 make a session (see Session); only in a session can F1 send the player to the
// pits.
constexpr std::uint8_t RACE_TYPE_PRACTICE = 1;
constexpr std::uint8_t RACE_TYPE_QUALIFYING = 2;
// The pit timer must fall more than this far below the race-length figure before UpdatePitTimer
// withdraws a started player.
constexpr std::uint32_t PIT_WITHDRAW_AFTER_MS = 5000;
// PageUp and PageDown move g_ViewWidth by VIEW_STEP, kept between this and one less than the
// screen width.
constexpr float MIN_VIEW_WIDTH = 160.0f;
constexpr float VIEW_STEP = 10.0f;

// The help panel's icons: the u range per toggle, the v range on and off.
constexpr float HELP_ICON_U[3][2] = {{0.0f, 0.15625f}, {0.15625f, 0.3125f}, {0.3125f, 0.46875f}};
constexpr float HELP_ICON_V_ON[2] = {0.75390601f, 0.87109303f};
constexpr float HELP_ICON_V_OFF[2] = {0.87890601f, 0.99609303f};

bool Session() { return g_RaceType == RACE_TYPE_PRACTICE || g_RaceType == RACE_TYPE_QUALIFYING; }
bool Network() { return g_GameMode == GAME_MODE_MULTIPLAYER; }
// Out means sitting in the pits; such a rider can still rejoin with F1 unless IsDone.
bool IsOut(const Rider* r) { return r->state == RIDER_OUT; }
// Retired or given up: the race is over for the rider.
bool IsDone(const Rider* r) { return r->out != 0; }

// Null when no dialogs are loaded or the index is past g_DialogCount, so callers must check.
Dialog* RaceDialog(std::uint16_t i) { return g_Dialogs && i < g_DialogCount ? &g_Dialogs[i] : nullptr; }

// A line the mixer lacks counts as volume 0.
int LineVolume(MixerLineKind kind) {
  MixerLine* line = g_Mixer.Line(kind);
  return line ? line->GetVolume() : 0;
}

// The music volume the options show: the CD line's, or the digital line's
// when larger, or else the auxiliary line's when larger than the CD line's.
int MusicVolume() {
  // Example: CD 30, digital 20, aux 50 gives 50; CD 30, digital 40, aux 90 gives 40, as aux is not
  // looked at once digital wins.
  int music = LineVolume(MIXER_LINE_CD);
  if (LineVolume(MIXER_LINE_DIGITAL) > music) {
    music = LineVolume(MIXER_LINE_DIGITAL);
  } else if (LineVolume(MIXER_LINE_AUX) > music) {
    music = LineVolume(MIXER_LINE_AUX);
  }
  return music;
}

// Mode 1 is what OnMouse looks for, so a dialog shown here receives mouse messages; null is
// ignored.
void ShowDialog(Dialog* d) {
  if (!d) return;
  d->mode = 1;
  d->SetFocusHighlight(1);
  d->active = 1;
}

}  // namespace

// Height is three quarters of the width, capped at the screen height less one, and the rectangle
// is centred. Example: 640x480 screen, width 320: height 240, left ceil(159.5)=160, right 480, top
// ceil(119.5)=120, bottom 360.
void RaceScene::UpdateViewRect() {
  const float W = static_cast<float>(g_ScreenWidth);
  const float H = static_cast<float>(g_ScreenHeight);
  g_ViewHeight = std::floor(g_ViewWidth * 3.0f / 4.0f);
  if (g_ViewHeight > H - 1.0f) g_ViewHeight = H - 1.0f;
  g_ViewRect.left = std::ceil((W - g_ViewWidth - 1.0f) / 2.0f);
  g_ViewRect.right = std::floor(g_ViewRect.left + g_ViewWidth);
  g_ViewRect.top = std::ceil((H - g_ViewHeight - 1.0f) / 2.0f);
  g_ViewRect.bottom = std::floor(g_ViewRect.top + g_ViewHeight);
}

// Clearing active is what makes Resume return early if called again.
void RaceScene::HideDialog(Dialog* dialog) {
  if (!dialog) return;
  dialog->ResetFocus(0);
  dialog->active = 0;
}

void RaceScene::Pause() {
  // Resume restores this value.
  stateBeforePause = state_;
  state_ = RACE_STATE_PAUSED;
  // Sounds are stopped only outside a network game: the track's, the rain's when weather is 1, and
  // those of riders present, loaded and not in the pits.
  if (!Network()) {
    track.StopSounds();
    if (weather == 1) rain.StopSounds();
    for (std::uint32_t i = 0; i < 20; ++i) {
      if (raceManager.Present(i) && riders[i] && !IsOut(riders[i])) riders[i]->StopSounds();
    }
  }
  // Playback shows dialog 4 with no widgets set; a race shows dialog 0 filled from the current
  // settings.
  if (playback) {
    ShowDialog(RaceDialog(4));
  } else if (Dialog* d = RaceDialog(0)) {
    ShowDialog(d);
    // In a session the replay toggle is button 3, otherwise 2; force feedback is always the button
    // after it.
    const std::uint16_t replayButton = Session() ? 3 : 2;
    d->SetButtonState(WIDGET_BUTTON, replayButton, g_OptionReplay);
    d->SetButtonState(WIDGET_BUTTON, static_cast<std::uint16_t>(replayButton + 1), g_OptionFFEnable);
    // Mixer volumes are divided by 10 for the sliders, so a volume of 75 shows as 7.
    d->SetWidgetValue(WIDGET_SLIDER, 0, MusicVolume() / 10);
    d->SetWidgetValue(WIDGET_SLIDER, 1, LineVolume(MIXER_LINE_WAVE) / 10);
  }
  // Mouse input and the acquired cursor serve the dialog; Resume undoes both.
  acceptsMouse_ = 1;
  g_Cursor.SetAcquired(true);
}

void RaceScene::Resume() {
  // An inactive dialog means the scene is not paused, as when Escape comes during the end fade, so
  // nothing changes and stateBeforePause is not reapplied.
  Dialog* d = RaceDialog(playback ? 4 : 0);
  if (!d || !d->active) return;
  state_ = stateBeforePause;
  HideDialog(d);
  // CD audio is stopped on leaving a race pause but keeps playing in playback, where
  // StartActionReplay starts it.
  if (!playback && g_CdAudio.state == CDAUDIO_PLAYING) g_CdAudio.Stop();
  acceptsMouse_ = 0;
  g_Cursor.SetAcquired(false);
}

// F5 (better) moves to the next better-placed rider, F6 to the next worse, wrapping at the ends.
// Example: riders 1st to 5th, following 3rd: F5 picks 2nd, F6 picks 4th; following 1st, F5 wraps
// to 5th.
void RaceScene::FollowNext(bool better) {
  Rider* player = riders[0];
  // In a session the search starts from the player's place while the player has not retired or
  // given up, whichever rider the camera is on; otherwise from the followed rider.
  const std::uint32_t from = Session() && player && !IsDone(player) ? 0 : followedRider;
  if (from >= 20 || !riders[from]) return;
  const std::uint8_t position = riders[from]->racePosition;
  std::int32_t next = -1;   // one place better (F5) or worse (F6)
  std::int32_t wrap = -1;   // the worst (F5) or the best (F6)
  for (std::uint32_t i = 0; i < 20; ++i) {
    // Absent, missing and pitted riders are skipped, so none of them can be chosen.
    if (!raceManager.Present(i) || !riders[i] || IsOut(riders[i])) continue;
    const std::uint8_t p = riders[i]->racePosition;
    if (better) {
      if (p < position && (next < 0 || p > riders[next]->racePosition)) next = static_cast<std::int32_t>(i);
      if (wrap < 0 || p > riders[wrap]->racePosition) wrap = static_cast<std::int32_t>(i);
    } else {
      if (p > position && (next < 0 || p < riders[next]->racePosition)) next = static_cast<std::int32_t>(i);
      if (wrap < 0 || p < riders[wrap]->racePosition) wrap = static_cast<std::int32_t>(i);
    }
  }
  if (next < 0) next = wrap;
  // Nothing changes when no rider qualifies or the choice is already followed.
  if (next < 0 || static_cast<std::uint32_t>(next) == followedRider) return;
  const std::uint32_t chosen = static_cast<std::uint32_t>(next);
  // When the camera leaves a player sitting in the pits, session info and flags come on and the
  // camera goes behind the new rider in the player's stored mode.
  if (Session() && player && IsOut(player)) {
    if (followedRider == 0) {
      raceManager.ShowSessionInfo(true);
      raceManager.EnableFlagOverlay(true);
      PutCameraBehind(riders[chosen]);
      cameraMode = g_CameraType;
      ApplyCameraMode();
    } else if (chosen == 0) {
      raceManager.ShowSessionInfo(false);
      raceManager.EnableFlagOverlay(false);
    }
  }
  // The old rider's mark is cleared first so only one rider is marked followed.
  if (followedRider < 20 && riders[followedRider]) riders[followedRider]->ClearFollowed();
  followedRider = chosen;
  riders[chosen]->SetFollowed();
  if (!IsOut(riders[chosen])) raceManager.ShowRiderInfo();
}

void RaceScene::OnKey(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!inputEnabled) return;
  // Active dialogs get the key in index order until one takes it; the scene still handles the key
  // afterwards.
  for (std::uint16_t i = 0; i < g_DialogCount && g_Dialogs; ++i) {
    if (g_Dialogs[i].active && g_Dialogs[i].OnKey(msg, wParam, lParam)) break;
  }
  Rider* player = riders[0];
  // The player's rider sits in the pits and the camera is on it.
  const bool playerInPits = Session() && player && IsOut(player) && followedRider == 0;
  // Rider and camera keys count only outside the starting and paused states and when the camera is
  // not fixed.
  const bool riding = state_ != RACE_STATE_STARTING && state_ != RACE_STATE_PAUSED && cameraMode != CAMERA_FIXED;

  if (msg == WM_KEYUP) {
    switch (wParam) {
      case VK_F1:
        // F1 works only in a racing session with no pit countdown, the camera on the player and
        // the player present.
        if (!Session() || state_ != RACE_STATE_RACING || g_PitTimerMs != 0 || followedRider != 0 || !player) break;
        // A rider on track withdraws to the pits, told to the network, with flags hidden; one in
        // the pits rejoins unless retired or given up.
        if (!IsOut(player)) {
          player->Withdraw(false);
          if (Network()) g_NetGame->SendSignal(NET_MSG_RIDER_OUT);
          raceManager.EnableFlagOverlay(false);
        } else if (!IsDone(player)) {
          Rejoin();
          raceManager.EnableFlagOverlay(true);
        }
        break;
      case VK_ESCAPE:
        if (state_ == RACE_STATE_INTRO) {
          introSkipRequested = true;
        } else if (state_ == RACE_STATE_FINISHED || state_ == 4) {
        } else if (state_ == RACE_STATE_PAUSED || g_EndFadeStarted) {
          Resume();
        } else {
          Pause();
        }
        break;
      case VK_SHIFT:
        if (riding && !playback && !playerInPits) lookBack = false;
        break;
      case 'Y':
      case 'N':
        // Releasing either key of a pair zeroes the axis, even while the other is held.
        if (riding) chasePitchInput = 0.0f;
        break;
      case 'G':
      case 'J':
        if (riding) chaseYawInput = 0.0f;
        break;
      default:
        break;
    }
    return;
  }
  if (msg != WM_KEYDOWN) return;

  // Handled before the riding check, so the view can be resized while paused or starting. Example:
  // on a 640-wide screen the width stops at 639, and PageDown at 160 leaves it at 160.
  if (wParam == VK_PRIOR || wParam == VK_NEXT) {
    const float widest = static_cast<float>(g_ScreenWidth) - 1.0f;
    g_ViewWidth += wParam == VK_PRIOR ? VIEW_STEP : -VIEW_STEP;
    if (g_ViewWidth > widest) g_ViewWidth = widest;
    if (g_ViewWidth < MIN_VIEW_WIDTH) g_ViewWidth = MIN_VIEW_WIDTH;
    UpdateViewRect();
    return;
  }
  if (!riding) return;

  bool cameraChanged = false;
  int helpToggle = -1;
  switch (wParam) {
    case VK_SHIFT:
      // No look-back in playback, with the scripted camera or while sitting in the pits.
      if (!playback && cameraMode != CAMERA_SCRIPTED && !playerInPits) lookBack = true;
      break;
    case VK_SPACE:
      if (state_ != RACE_STATE_INTRO && g_MissileMode) {
        // Only a PlayerRider fires; any other rider type does nothing.
        if (auto* p = dynamic_cast<PlayerRider*>(player)) p->FireMissile();
      }
      break;
    case 'Y':
      chasePitchInput = 1.0f;
      break;
    case 'N':
      chasePitchInput = -1.0f;
      break;
    case 'J':
      chaseYawInput = 1.0f;
      break;
    case 'G':
      chaseYawInput = -1.0f;
      break;
    case VK_F2:
      // F2 to F4 flip a help flag and note which icon, 0 to 2, to redraw below.
      g_HelpToggleF2 = !g_HelpToggleF2;
      helpToggle = 0;
      break;
    case VK_F3:
      g_HelpToggleF3 = !g_HelpToggleF3;
      helpToggle = 1;
      break;
    case VK_F4:
      g_HelpToggleF4 = !g_HelpToggleF4;
      helpToggle = 2;
      break;
    case VK_F5:
    case VK_F6:
      if (state_ != RACE_STATE_INTRO) FollowNext(wParam == VK_F5);
      break;
    case VK_F7:
    case VK_F8:
      if (playback || raceManager.ShowsFullScreenList() || cameraMode == CAMERA_SCRIPTED) break;
      // The player's modes run from the chase camera to the TV camera and
      // wrap round.
      if (wParam == VK_F7) {
        // F7 steps back and wraps from helmet to TV; F8 steps forward and wraps from TV to helmet;
        // a mode beyond TV goes to TV with F7 and helmet with F8.
        cameraMode = cameraMode == CAMERA_HELMET || cameraMode > CAMERA_TV ? CAMERA_TV : cameraMode - 1;
      } else {
        cameraMode = cameraMode >= CAMERA_TV ? CAMERA_HELMET : cameraMode + 1;
      }
      cameraChanged = true;
      break;
    default:
      break;
  }
  if (helpToggle >= 0) {
    const bool on = helpToggle == 0 ? g_HelpToggleF2 : helpToggle == 1 ? g_HelpToggleF3 : g_HelpToggleF4;
    const float* u = HELP_ICON_U[helpToggle];
    const float* v = on ? HELP_ICON_V_ON : HELP_ICON_V_OFF;
    // The four corners take (u0,v0), (u1,v0), (u1,v1), (u0,v1), mapping the icon's whole cell
    // once.
    helpPanel.SetUvs(u[0], v[0], u[1], v[0], u[1], v[1], u[0], v[1]);
    // Resetting the timer and visibility restarts the panel's showing from the start.
    helpPanelTime = 0.0f;
    helpPanelShown = true;
    helpPanelVisible = false;
    g_HelpPanelHideRequest = false;
  }
  if (cameraChanged) {
    // Stored globally so Rejoin and FollowNext bring this mode back later.
    g_CameraType = cameraMode;
    // A new mode starts at its own place rather than springing from the old.
    g_Camera.snap = 1;
    cameraPanelTime = 0.0f;
    cameraPanelShown = true;
    cameraPanelVisible = false;
    g_CameraPanelHideRequest = false;
    ApplyCameraMode();
  }
}

void RaceScene::OnMouse(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Only the first active dialog in mode 1 gets the message; the scene handles no mouse input
  // itself.
  for (std::uint16_t i = 0; i < g_DialogCount && g_Dialogs; ++i) {
    if (g_Dialogs[i].active && g_Dialogs[i].mode == 1) {
      g_Dialogs[i].OnMouse(msg, wParam, lParam);
      return;
    }
  }
}

void RaceScene::Rejoin() {
  // The network signal goes out before the player check.
  if (Network()) g_NetGame->SendSignal(NET_MSG_RIDER_BACK);
  Rider* player = riders[0];
  if (!player) return;
  // Withdraw(true) brings the rider back, as Withdraw(false) sent it to the pits.
  player->Withdraw(true);
  Vector3 position(0.0f, 0.0f, 0.0f);
  float heading = 0.0f;
  // With no respawn point for the lap the rider is not moved.
  if (raceManager.FindRespawnPoint(player->GetLap(), 0, &position, &heading)) {
    player->Place(position.x, position.y, position.z, heading);
  }
  raceManager.ShowSessionInfo(true);
  if (followedRider < 20 && riders[followedRider]) riders[followedRider]->ClearFollowed();
  followedRider = 0;
  player->SetFollowed();
  PutCameraBehind(player);
  cameraMode = g_CameraType;
  ApplyCameraMode();
}

void RaceScene::UpdatePitTimer() {
  // A zero timer means no pit stop is running.
  if (g_PitTimerMs == 0) return;
  const auto frameMs = static_cast<std::uint32_t>(g_FrameTime * 1000.0f);
  // The frame is truncated to whole milliseconds and the subtraction stops at 0 rather than
  // wrapping.
  g_PitTimerMs = g_PitTimerMs > frameMs ? g_PitTimerMs - frameMs : 0;
  const std::uint32_t ms = g_PitTimerMs % 1000;
  const std::uint32_t seconds = g_PitTimerMs / 1000;
  // Example: 83456 ms gives ms 456 and seconds 83, so digits 6, 45, 23, 1, 0.
  g_PitTimerDigits[0] = static_cast<std::uint16_t>(ms % 10);
  g_PitTimerDigits[1] = static_cast<std::uint16_t>(ms / 10);
  g_PitTimerDigits[2] = static_cast<std::uint16_t>(seconds % 60);
  g_PitTimerDigits[3] = static_cast<std::uint16_t>(seconds % 3600 / 60);
  g_PitTimerDigits[4] = static_cast<std::uint16_t>(seconds / 3600);

  Rider* player = riders[0];
  // Example: 10 minutes gives 120000; with the timer at 114000 the gap is 6000, over
  // PIT_WITHDRAW_AFTER_MS, so a started player on track is withdrawn.
  const std::uint32_t full = std::uint32_t{g_RaceLengthMinutes} * 12000u;
  // Withdrawn once: until the pit-stop step takes it out, the rider is no
  // longer started.
  if (player && !IsOut(player) && player->started && full > g_PitTimerMs &&
      full - g_PitTimerMs > PIT_WITHDRAW_AFTER_MS) {
    player->Withdraw(false);
    if (Network()) g_NetGame->SendSignal(NET_MSG_RIDER_OUT);
    raceManager.EnableFlagOverlay(false);
  }
  // Minutes and seconds both zero, as with 999 ms left; zeroing the timer makes the next call
  // return early, so Rejoin runs once.
  if (g_PitTimerDigits[3] == 0 && g_PitTimerDigits[2] == 0) {
    g_PitTimerMs = 0;
    Rejoin();
    raceManager.EnableFlagOverlay(false);
  }
}
