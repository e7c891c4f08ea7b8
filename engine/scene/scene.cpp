/*
 * Runs one scene's frame cycle and owns the globals around it: the current scene, its number, the
 * frame time and the dialog list that the destructor frees through g_FreeDialogs. RunFrame
 * restores lost surfaces when restore_ is set, clears the screen around the 3D view, calls the
 * scene's RenderScene, draws the statistics overlay and presents. A lost surface at present sets
 * restore_, so the next frame restores before it draws anything. CollectStats gathers renderer
 * counters each frame and averages them over a window, and DrawStats turns them into two text
 * lines before it draws the fade.
 */
#include "engine/scene/scene.h"

#include <cstdio>
#include <cstring>

#include "engine/app.h"
#include "engine/display.h"
#include "engine/renderer.h"
#include "engine/services/front_end.h"
#include "engine/sound_sample.h"
#include "engine/system.h"
#include "engine/texture_manager.h"
#include "platform/win32/timer.h"

Scene* g_CurrentScene = nullptr;
std::uint32_t g_SceneNumber = 0;
float g_FrameTime = 0.0f;
std::uint8_t g_ShowFrameStats = 0;
std::uint32_t g_RestoreFailureCount = 0;
Dialog* g_Dialogs = nullptr;
std::uint16_t g_DialogCount = 0;
void (*g_FreeDialogs)(Dialog* dialogs) = nullptr;

namespace {

// Frames per averaging window. Frame rate and overdraw are recomputed once per window.
constexpr std::uint32_t STATS_WINDOW_FRAMES = 30;

}  // namespace

Scene::Scene() {
  g_SoundMuffled = 0;
  statsStart_ = timeGetTime();
}

// Dialogs are freed only when both the list and its freeing function are set. The globals are
// cleared in either case, so the next scene never sees this scene's list.
Scene::~Scene() {
  owned_.clear();
  if (g_Dialogs && g_FreeDialogs) g_FreeDialogs(g_Dialogs);
  g_Dialogs = nullptr;
  g_DialogCount = 0;
}

bool Scene::ResetRenderStates() { return g_Renderer.SetDefaultStates(); }

bool Scene::ResetClearColour() {
  g_Renderer.clearRed = 0.0f;
  g_Renderer.clearGreen = 0.0f;
  g_Renderer.clearBlue = 0.0f;
  return true;
}

bool Scene::Start(const char* sceneFile) {
  if (!Load(sceneFile)) return false;
  CreateStatsTexts();
  return true;
}

void Scene::RequestRestore() { restore_ = 1; }

// restore_ stays set unless both the device and every texture come back, so a partial failure is
// retried on the next frame.
bool Scene::RestoreSurfaces() {
  if (!g_Renderer.RestoreSurfaces()) return false;
  if (!g_TextureManager.ReloadAll()) return false;
  restore_ = 0;
  return true;
}

bool Scene::RunFrame() {
  // The movie scenes of the start-up sequence only run their own step: no
  // restore, no clear, no present, no statistics.
  const bool ownStepOnly = g_SceneNumber == 27 || g_SceneNumber == 29;

  if (!ownStepOnly) {
    if (restore_) {
      // A frame that restores draws and presents nothing, and a success clears the run of counted
      // failures.
      if (RestoreSurfaces()) {
        g_RestoreFailureCount = 0;
        return true;
      }
      ++g_RestoreFailureCount;
      if (g_RestoreFailureCount > MAX_RESTORE_FAILURES) {
        ShowMessageBox(
            "Error: Unable to restore rendering surfaces. Aborting program execution.\n"
            "Please check you have the latest version of your display driver.",
            MESSAGE_BOX_CAPTION, MESSAGE_BOX_ERROR);
        // The program cannot draw any more: end it now rather than on a
        // later counted failure.
        g_App.RequestClose();
        return false;
      }
      // A failure within the limit keeps the program running, so the next frame tries the restore
      // again.
      return true;
    }

    // The clear colour goes back to black every frame, overriding any colour a scene stored.
    g_Renderer.clearRed = 0.0f;
    g_Renderer.clearGreen = 0.0f;
    g_Renderer.clearBlue = 0.0f;

    // Clear only what lies outside the 3D view; the scene draws the view.
    const int w = static_cast<int>(g_ScreenWidth);
    const int h = static_cast<int>(g_ScreenHeight);
    const int left = static_cast<int>(g_ViewRect.left);
    const int right = static_cast<int>(g_ViewRect.right);
    const int top = static_cast<int>(g_ViewRect.top);
    const int bottom = static_cast<int>(g_ViewRect.bottom);
    // For a view narrower than the screen, four bands are cleared (above, left, right, below) and
    // depth is left alone. Example: 640x480 with a view of left 40, right 600, top 30, bottom 450
    // clears (0,0,640,30), (0,30,40,450), (600,30,640,450) and (0,450,640,480).
    if (g_ViewWidth < static_cast<float>(w - 1)) {
      g_Renderer.ClearRect(0, 0, w, top, false);
      g_Renderer.ClearRect(0, top, left, bottom, false);
      g_Renderer.ClearRect(right, top, w, bottom, false);
      g_Renderer.ClearRect(0, bottom, w, h, false);
    } else {
      // For a full-width view, the whole screen and its depth are cleared as one large rectangle
      // plus strips along the right and bottom edges.
      g_Renderer.ClearRect(0, 0, w - 1, h - 1, true);
      g_Renderer.ClearRect(w - 2, 0, w, h, true);
      g_Renderer.ClearRect(0, h - 2, w, h, true);
    }
  }

  // A failure in scene 27 is ignored. In scene 29 it falls through to the return below. Any other
  // scene reports it and ends the frame with false.
  if (!RenderScene()) {
    if (g_SceneNumber == 27) return true;
    if (g_SceneNumber != 29) {
      ShowMessageBox("Error: RenderScene failed.", MESSAGE_BOX_CAPTION, MESSAGE_BOX_ERROR);
      return false;
    }
  }
  if (ownStepOnly) return true;

  if (g_SceneNumber != 28 && g_ShowFrameStats) {
    CollectStats();
    DrawStats();
  }

  // FAILED, and any value outside the three cases, reach the final return false.
  switch (g_Renderer.Present()) {
    case PresentResult::SHOWN:
      return true;
    case PresentResult::SURFACE_LOST:
      restore_ = 1;
      return true;
    case PresentResult::FAILED:
      break;
  }
  return false;
}

bool Scene::RenderScene() { return true; }

void Scene::OnKey(UINT, WPARAM, LPARAM) {}

void Scene::OnMouse(UINT, WPARAM, LPARAM) {}

bool Scene::AcceptsKeys() { return acceptsKeys_ != 0; }

bool Scene::AcceptsMouse() { return acceptsMouse_ != 0; }

std::uint32_t Scene::GetState() { return state_; }

// The first three arguments are ignored. Only the last three reach the renderer.
bool Scene::SetFogColour(float, float, float red, float green, float blue) {
  g_Renderer.SetFogColour(red, green, blue);
  return true;
}

// Line 1 anchored top left, line 2 bottom left. Without the UI toolkit the
// lines are only built.
bool Scene::CreateStatsTexts() {
  for (int i = 0; i < 2; ++i) {
    // Without g_Ui a line stays null, and DrawStats skips it.
    statsTexts_[i].reset(g_Ui ? g_Ui->NewOverlayText() : nullptr);
    if (!statsTexts_[i]) continue;
    statsTexts_[i]->SetAnchors(i == 0 ? 1 : 0, 1);
    statsTexts_[i]->SetScale(1.0f, 1.0f, 0.0f);
    statsTexts_[i]->SetColour(0.0f, 1.0f, 0.5f);
  }
  return true;
}

bool Scene::ResetStats() {
  statsStart_ = timeGetTime();
  statsFrames_ = 0;
  statsPixelSum_ = 0;
  statsFps_ = 0.0f;
  statsTrianglesOut_ = 0;
  statsOverdraw_ = 0;
  statsTrianglesIn_ = 0;
  statsVerticesIn_ = 0;
  return true;
}

bool Scene::CollectStats() {
  RendererStatistics stats = {};
  g_Renderer.GetStatistics(&stats);
  statsTrianglesOut_ = stats.trianglesDrawn;
  statsTrianglesIn_ = stats.trianglesIn;
  statsVerticesIn_ = stats.verticesIn;
  statsPixelSum_ += stats.pixelsWritten;

  // Example: 30 frames in 500 ms give 30 / 0.5 = 60 FPS. Overdraw is the average pixels written
  // per frame as a percentage of the screen, kept in hundredths: 614400 per frame on 640x480 gives
  // 200, which DrawStats shows as 0002.00 OD.
  if (++statsFrames_ >= STATS_WINDOW_FRAMES) {
    const std::uint32_t now = timeGetTime();
    // A window shorter than the clock's resolution counts as 1 ms.
    std::uint32_t elapsedMs = now - statsStart_;
    if (elapsedMs == 0) elapsedMs = 1;
    statsFps_ = static_cast<float>(STATS_WINDOW_FRAMES) / (static_cast<float>(elapsedMs) * 0.001f);
    const std::uint64_t screenPixels = static_cast<std::uint64_t>(g_ScreenWidth) * g_ScreenHeight;
    statsOverdraw_ = screenPixels == 0
                         ? 0
                         : static_cast<std::uint32_t>(static_cast<std::uint64_t>(statsPixelSum_ / STATS_WINDOW_FRAMES) *
                                                      100 / screenPixels);
    statsPixelSum_ = 0;
    statsFrames_ = 0;
    statsStart_ = now;
  }
  return true;
}

bool Scene::DrawStats() {
  std::snprintf(statsLine2_, sizeof statsLine2_, "%dX%dX%d  %s", static_cast<int>(g_ScreenWidth),
                static_cast<int>(g_ScreenHeight), static_cast<int>(g_Renderer.ColourDepth()),
                g_Renderer.MonochromeDevice() ? "MONO" : "RGB");

  char fps[32] = "";
  char trianglesOut[32] = "";
  char overdraw[32] = "";
  char trianglesIn[32] = "";
  char verticesIn[32] = "";
  // Far beyond any real rate; keeps the conversion to an integer defined.
  const float fpsShown = statsFps_ < 1.0e7f ? statsFps_ : 1.0e7f;
  const long fpsHundredths = static_cast<long>(fpsShown * 100.0f);
  // A zero field is left as an empty string and drops out of the line.
  if (fpsHundredths > 0) {
    std::snprintf(fps, sizeof fps, "%02ld.%02ld FPS ", fpsHundredths / 100, fpsHundredths % 100);
  }
  if (statsTrianglesOut_ > 0) std::snprintf(trianglesOut, sizeof trianglesOut, "%06ld TOUT ", static_cast<long>(statsTrianglesOut_));
  if (statsOverdraw_ > 0) {
    std::snprintf(overdraw, sizeof overdraw, "%04ld.%02ld OD ", static_cast<long>(statsOverdraw_ / 100),
                  static_cast<long>(statsOverdraw_ % 100));
  }
  if (statsTrianglesIn_ > 0) std::snprintf(trianglesIn, sizeof trianglesIn, "%06ld TIN ", static_cast<long>(statsTrianglesIn_));
  if (statsVerticesIn_ > 0) std::snprintf(verticesIn, sizeof verticesIn, "%06ld VIN ", static_cast<long>(statsVerticesIn_));
  std::snprintf(statsLine1_, sizeof statsLine1_, "%s%s%s%s%s", fps, trianglesOut, overdraw, trianglesIn, verticesIn);

  // Centred on the 640-unit layout, 1 unit from the anchored edge.
  statsLine1X_ = 320.0f - 5.0f * static_cast<float>(std::strlen(statsLine1_));
  statsLine2X_ = 320.0f - 5.0f * static_cast<float>(std::strlen(statsLine2_));

  // The renderer's counters are reset after each reading, so trianglesDrawn, trianglesIn and
  // verticesIn cover a single frame while pixelsWritten is summed across the window.
  g_Renderer.ResetStatistics();
  // With depth off, the text draws over the scene. Depth is switched back on before the fade.
  g_Renderer.SetZEnable(false);
  g_Renderer.SetZWriteEnable(false);
  const char* lines[2] = {statsLine1_, statsLine2_};
  const float xs[2] = {statsLine1X_, statsLine2X_};
  for (int i = 0; i < 2; ++i) {
    if (!statsTexts_[i] || lines[i][0] == '\0') continue;
    statsTexts_[i]->SetPosition(xs[i], 1.0f, 0.0f);
    statsTexts_[i]->SetText(lines[i]);
    statsTexts_[i]->Draw();
  }
  g_Renderer.SetZEnable(true);
  g_Renderer.SetZWriteEnable(true);
  // The fade is drawn after the text, so it darkens the overlay too.
  g_Renderer.DrawFade();
  return true;
}

// The frame time is capped at 50 ms, and a zero reading counts as 1 ms. Example: 120 ms gives
// 0.05, and 0 ms gives 0.001.
void Scene::SetFrameTime(unsigned elapsedMs) {
  float t = static_cast<float>(elapsedMs) * 0.001f;
  if (t > 0.05f) t = 0.05f;
  if (elapsedMs == 0) t = 0.001f;
  g_FrameTime = t;
}

void DeleteCurrentScene() {
  if (!g_CurrentScene) return;
  delete g_CurrentScene;
  g_CurrentScene = nullptr;
  // The game controller must not keep a pointer to the deleted scene.
  if (g_FrontEnd) {
    g_FrontEnd->ClearUiScene();
    g_FrontEnd->ClearRaceScene();
  }
}
