/*
 * Runs the game's Win32 main window. App sets up the window and the devices, WinMain pumps
 * messages and runs one scene frame or one scene change on each idle pass, and WindowProc turns
 * activation, movie, CD and close messages into pauses and resumptions. Three flags hold the
 * shared state: g_AppReady lets frames run once the devices are up, g_AppPaused stops them while
 * the game is in the background, and g_AppClosing stops them once a close has begun. The game's
 * own close requests go through MSG_CLOSE_REQUEST, then WM_CLOSE (Shutdown), then WM_DESTROY, then
 * the WM_QUIT that ends WinMain.
 */
#include "engine/app.h"

#include <cstdio>

#include "engine/app_internal.h"
#include "engine/archive.h"
#include "engine/cd_audio.h"
#include "engine/cursor.h"
#include "engine/display.h"
#include "engine/input_devices.h"
#include "engine/mixer.h"
#include "engine/renderer.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_table.h"
#include "engine/services/front_end.h"
#include "engine/sound_device.h"
#include "engine/system.h"
#include "platform/dshow/dshow.h"
#include "platform/win32/crt.h"
#include "platform/win32/timer.h"

std::uint8_t g_AppReady = 0;
std::uint8_t g_AppPaused = 0;
std::uint8_t g_AppClosing = 0;
std::uint8_t g_TrackArchiveOnDisc = 0;
std::uint32_t g_Language = 0;
// Every message that WindowProc does not fully handle ends here, so replacing this changes the
// fallback for all of them.
WNDPROC g_DefaultWindowProc = DefWindowProcA;

namespace {

// DisableAutoRunForGame sets this and RestoreAutoRunOnce clears it, so the policy goes back at
// most once, however many exit paths (Shutdown, ~App, a failed start) call the restore.
bool autoRunDisabled = false;

// The resource number of the program's icon.
constexpr WORD ICON_RESOURCE = 101;

// How often the keyboard focus is asked for after a movie before giving up.
constexpr int FOCUS_ATTEMPTS = 40;
// Forty tries 250 ms apart means MovieReopen waits at most about 10 seconds for focus.
constexpr DWORD FOCUS_RETRY_MS = 250;

// Activation of the main window (active and not minimised). False when the
// exclusive window could not be reopened: the program stays paused.
bool Activate(HWND hwnd) {
  const bool startup = IsStartupScene(g_SceneNumber);
  if (g_Renderer.HoldsExclusiveWindow() && hwnd == g_App.hwnd && !g_AppClosing && !startup) {
    ShowWindow(g_App.hwnd, SW_SHOWNORMAL);
    // A failed resume returns before g_AppPaused is cleared, so frames stay stopped and WindowProc
    // skips the default handling.
    if (!g_Renderer.ResumeExclusiveWindow(false)) return false;
  }
  if (g_CurrentScene) {
    g_CurrentScene->reactivated = 1;
    g_CurrentScene->RequestRestore();
    const std::uint32_t state = g_CurrentScene->GetState();
    // Music and the cursor come back only for these combinations of scene number and state; any
    // other scene only gets the restore request.
    if ((g_SceneNumber > LAST_STARTUP_SCENE && state == 5) || (g_SceneNumber < FIRST_SCENE && state != 5)) {
      bool musicOn = false;
      // Music counts as on when any of the CD, digital or aux lines has a volume above 0; a line
      // the mixer lacks counts as silent.
      for (MixerLineKind kind : {MIXER_LINE_CD, MIXER_LINE_DIGITAL, MIXER_LINE_AUX}) {
        MixerLine* line = g_Mixer.Line(kind);
        if (line && line->GetVolume() > 0) musicOn = true;
      }
      if (musicOn && g_CdAudio.state != CDAUDIO_PLAYING) {
        g_CdAudio.Open();
        g_CdAudio.Play();
      }
      g_Cursor.SetAcquired(true);
    }
  }
  g_AppPaused = 0;
  return true;
}

void Deactivate() {
  if (g_CurrentScene) g_CurrentScene->deactivated = 1;
  if (g_CdAudio.state == CDAUDIO_PLAYING) g_CdAudio.Stop();
  // Close runs even when nothing was playing, so the CD device is released whatever its state;
  // Activate opens it again.
  g_CdAudio.Close();
  g_AppPaused = 1;
  g_Cursor.SetAcquired(false);
}

// WM_CLOSE: everything the scene loaded, the music, the archives, the AutoRun
// policy and the graphics device go before the window.
void Shutdown() {
  DeleteCurrentScene();
  g_Cursor.SetAcquired(false);
  if (g_CdAudio.state == CDAUDIO_PLAYING) g_CdAudio.Stop();
  g_CdAudio.Close();
  g_UiArchive.Close();
  g_MiscArchive.Close();
  g_TrackArchive.Close();
  RestoreAutoRunOnce();
  g_Renderer.Close();
  // The window goes last, because its WM_DESTROY posts the WM_QUIT that ends WinMain's loop.
  DestroyWindow(g_App.hwnd);
}

bool MovieReopen() {
  if (!g_Renderer.ResumeExclusiveWindow(true)) return false;
  // Focus may be refused for a while after the movie; the result is still true when every try
  // fails, because the display itself did come back.
  for (int i = 0; i < FOCUS_ATTEMPTS && !SetFocus(g_App.hwnd); ++i) Sleep(FOCUS_RETRY_MS);
  return true;
}

}  // namespace

void DisableAutoRunForGame() {
  DisableAutoRun();
  autoRunDisabled = true;
}

void RestoreAutoRunOnce() {
  if (!autoRunDisabled) return;
  autoRunDisabled = false;
  RestoreAutoRun();
}

App::App() {
  // Seeds the CRT random generator from the millisecond timer so that each run differs.
  crt::srand(timeGetTime());
  // For the movie player's filter graphs.
  CoInitialize(nullptr);
}

App::~App() {
  FreeSceneTable();
  sceneCount = 0;
  DeleteCurrentScene();
  // Options are saved for slots 0, 1 and 2, matching the three loads made at start-up.
  for (std::uint32_t a1 = 0; a1 < 3; ++a1) FrontEndCommand(CMD_SAVE_OPTIONS, a1, 0, "");
  g_CdAudio.Close();
  if (g_Mixer.IsOpen()) {
    static constexpr struct {
      MixerLineKind line;
      SavedMixerLine saved;
    } order[] = {{MIXER_LINE_SYNTH, SAVED_MIXER_SYNTH}, {MIXER_LINE_MASTER, SAVED_MIXER_MASTER},
                 {MIXER_LINE_CD, SAVED_MIXER_CD},       {MIXER_LINE_DIGITAL, SAVED_MIXER_DIGITAL},
                 {MIXER_LINE_AUX, SAVED_MIXER_AUX},     {MIXER_LINE_WAVE, SAVED_MIXER_WAVE}};
    // Every volume is set before any line is enabled or disabled; lines the mixer lacks are
    // skipped.
    for (const auto& o : order) {
      if (MixerLine* line = g_Mixer.Line(o.line)) line->SetVolume(static_cast<int>(savedMixerVolumes[o.saved]));
    }
    for (const auto& o : order) {
      if (MixerLine* line = g_Mixer.Line(o.line)) line->SetEnabled(savedMixerEnabled[o.saved] != 0);
    }
    g_Mixer.Close();
  }
  ReleaseInputDevices();
  ReleaseSoundDevice();
  ReleaseForceEffects();
  // Whatever way the program ended, the AutoRun policy goes back.
  RestoreAutoRunOnce();
}

bool App::CreateMainWindow() {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.style = 0;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = hInstance;
  wc.hIcon = LoadIconA(hInstance, MAKEINTRESOURCEA(ICON_RESOURCE));
  wc.hIconSm = wc.hIcon;
  wc.hCursor = nullptr;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = "QDVCLASS";
  if (!RegisterClassExA(&wc)) return false;

  // GameHeight is read only when GameWidth was found, and the screen size is fixed at 640 x 480
  // whatever the registry holds.
  if (ReadRegistryDword("GameWidth", &g_GameWidth)) ReadRegistryDword("GameHeight", &g_GameHeight);
  g_ScreenWidth = 640;
  g_ScreenHeight = 480;

  HWND window = CreateWindowExA(0, "QDVCLASS", "Kelvarro", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                hInstance, nullptr);
  if (!window) {
    // The box counts as this step's own report, so StartupStepFailed prints no second line.
    ShowMessageBox("Error: Unable to create main window.", MESSAGE_BOX_CAPTION, MESSAGE_BOX_ERROR);
    return false;
  }
  hwnd = window;
  g_MainWindow = window;
  SetFocus(hwnd);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);
  return true;
}

bool App::InitDevices() {
  BeginStartupStep();
  if (!g_Renderer.Open()) {
    return StartupStepFailed(g_RenderBuild == RENDER_BUILD_DIRECT3D ? "the display cannot be opened through DirectDraw"
                                                                    : "the 3D board cannot be opened");
  }
  BeginStartupStep();
  if (!InitInputDevices()) return StartupStepFailed("the input devices failed: no keyboard or joystick could be opened");
  // The cursor is a convenience: without it the game goes on.
  g_Cursor.SetDirectInput(g_DirectInput);
  if (g_Cursor.Create(hwnd)) g_Cursor.SetAcquired(true);
  InitSoundDevice(hwnd);
  // The network objects start here as their module arrives.
  g_Renderer.AssignTextureSizeClasses(1);
  // Only from here on does WinMain run frames; until then it only waits for messages.
  g_AppReady = 1;
  return true;
}

// SendMessage runs WindowProc before it returns, so g_AppClosing is already set when this call
// ends.
void App::RequestClose() { SendMessageA(hwnd, MSG_CLOSE_REQUEST, 0, 0); }

int WinMain(HINSTANCE instance, HINSTANCE, char* commandLine, int) {
  if (!g_App.Init(instance, commandLine)) {
    RestoreAutoRunOnce();
    // A start that failed is no success, whether a box said why or a line did.
    return EXIT_STARTUP_FAILED;
  }

  // Failures over the whole run; never reset.
  int failures = 0;
  MSG msg;
  for (;;) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // Example: three failed frames in a row, then RequestClose, WM_CLOSE, WM_DESTROY and
        // WM_QUIT, which arrives here with failures at 3 and ends with EXIT_RUN_FAILED.
        if (failures < 3) return static_cast<int>(msg.wParam);
        std::fputs("Kelvarro: stopped after three failures (see the messages above)\n", stderr);
        return EXIT_RUN_FAILED;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (!g_AppReady || g_AppPaused || g_AppClosing) {
      // Blocks until a message arrives rather than spinning while no frame may run.
      WaitMessage();
      continue;
    }
    bool failed;
    if (g_FrontEnd && g_FrontEnd->IsSceneChangePending()) {
      const std::uint32_t next = g_FrontEnd->NextSceneNumber();
      failed = !CreateScene(static_cast<int>(next));
      // A scene that could not be made leaves no scene behind, so later passes count failures
      // until a new change is pending.
      if (failed) DeleteCurrentScene();
      // Cleared even after a failure, so the same scene is not retried on every pass.
      g_FrontEnd->ClearSceneChange();
    } else if (g_CurrentScene) {
      failed = !g_CurrentScene->RunFrame();
    } else {
      // With no scene and no pending change every pass fails, so three passes lead to a close.
      failed = true;
    }
    if (failed && ++failures >= 3) g_App.RequestClose();
  }
}

LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const bool startup = IsStartupScene(g_SceneNumber);
  switch (msg) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;

    case WM_CLOSE:
      Shutdown();
      return 0;

    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        // Only the main window gives up the exclusive display and minimises, and only outside the
        // start-up scenes and while no close is under way.
        if (hwnd == g_App.hwnd && !g_AppClosing && !startup && g_Renderer.HoldsExclusiveWindow()) {
          g_Renderer.SuspendExclusiveWindow();
          ShowWindow(g_App.hwnd, SW_MINIMIZE);
        }
      } else if (HIWORD(wParam) == 0) {
        // Returning 0 skips the default activation handling while the display could not be
        // reopened.
        if (!Activate(hwnd)) return 0;
      }
      break;

    case WM_ACTIVATEAPP:
      if (wParam == 0) Deactivate();
      break;

    case WM_SETCURSOR:
      // Hides the system cursor whenever it is over the window.
      SetCursor(nullptr);
      return TRUE;

    case WM_MOUSEACTIVATE:
      if (g_CurrentScene && g_FrontEnd && g_FrontEnd->IsMovieScene(g_CurrentScene) &&
          reinterpret_cast<HWND>(wParam) == g_MovieWindow) {
        // A click on the movie window during a movie scene brings the main window forward and
        // sends CMD_PLAY_MOVIE with 1; the click itself is eaten.
        SetForegroundWindow(g_App.hwnd);
        FrontEndCommand(CMD_PLAY_MOVIE, 1, 0, "NULL");
        return MA_NOACTIVATEANDEAT;
      }
      break;

    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case MSG_MOVIE_EVENT:
      if (g_CurrentScene && g_CurrentScene->AcceptsKeys()) g_CurrentScene->OnKey(msg, wParam, lParam);
      // Nothing typed during the start-up sequence reaches the system.
      if (startup) return 0;
      break;

    case WM_SYSCOMMAND:
      // Display power-off and the screen saver are refused while the game runs.
      if (wParam == SC_MONITORPOWER || wParam == SC_SCREENSAVE) return 0;
      if (wParam == SC_CLOSE) {
        // The system close goes through RequestClose, so g_AppClosing is set before WM_CLOSE
        // arrives.
        g_App.RequestClose();
        return 0;
      }
      break;

    case MM_MCINOTIFY: {
      const int r = g_CdAudio.OnNotify(wParam, lParam);
      // A nonzero result from the CD player is returned as it is; only 0 goes on to the replay
      // check.
      if (r != 0) return r;
      // The track has ended: play it again while a scene runs.
      if (g_CurrentScene && g_CurrentScene->GetState() == 2 && !g_AppPaused && wParam == MCI_NOTIFY_SUCCESSFUL &&
          g_CdAudio.state != CDAUDIO_NO_DEVICE && g_CdAudio.state != CDAUDIO_CLOSED) {
        g_CdAudio.Play();
      }
      return 0;
    }

    case MSG_MOVIE_STARTING:
      if (g_Renderer.HoldsExclusiveWindow() && !g_AppClosing) g_Renderer.SuspendExclusiveWindow();
      break;

    case MSG_MOVIE_CLOSED:
      if (g_Renderer.HoldsExclusiveWindow() && !g_AppClosing) {
        // When the display cannot be retaken, the message ends here without default handling.
        if (!MovieReopen()) return 0;
      }
      break;

    case MSG_CLOSE_REQUEST:
      if (!g_AppClosing) {
        // The flag makes repeated requests post only one WM_CLOSE.
        g_AppClosing = 1;
        PostMessageA(g_App.hwnd, WM_CLOSE, 0, 0);
      }
      break;

    default:
      if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) {
        if (g_CurrentScene && g_CurrentScene->AcceptsMouse()) g_CurrentScene->OnMouse(msg, wParam, lParam);
        // Mouse messages never reach the default procedure, whether or not a scene takes them.
        return 0;
      }
      break;
  }
  return g_DefaultWindowProc(hwnd, msg, wParam, lParam);
}
