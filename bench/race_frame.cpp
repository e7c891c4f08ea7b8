// A whole race frame at 640x480 through the Glide layer (offscreen OpenGL):
// twenty computer-driven riders on the synthetic course with its sky and
// backdrop, every draw pass of the race scene's frame (the HUD too),
// presented; against the same frame drawn by a plain OpenGL program in the
// same window in the same run. The race is held at one moment (paused after
// it rode a second from the grid on a clock of its own), so that every
// frame of every repetition draws the same picture; that frame's draw
// stream, captured with every state change (textures, blending, depth,
// culling, alpha test, fog), is what the plain program replays. Frames
// alternate between the two sides, each finished with grFinish (glFinish);
// the counters give each side's median frames per second, their ratio
// (plain time over race time), each side's CPU time per frame (all threads)
// and the triangles per frame, and the repetitions their spread. Goals: a ratio of at least 0.8 and 60 frames a
// second for the race frame with two llvmpipe threads:
//
//   SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 build/bench/bench_race_frame
//
// Held, the frame runs no simulation: the riders' physics and the race
// manager are measured by bench_race_manager. The "allocs_per_frame"
// counter is the allocations of one race frame after the load (goal 0),
// counted over the timed frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/interleaved.h"
#include "engine/archive.h"
#include "engine/camera.h"
#include "engine/display.h"
#include "engine/program_objects.h"
#include "engine/renderer.h"
#include "engine/system.h"
#include "platform/glide/glide.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/timer.h"
#include "platform/win32/window.h"
#include "race/scene/race_scene.h"
#include "riders/ai_rider.h"
#include "riders/rider_hud.h"
#include "tests/world/allocation_counter.h"
#include "tools/bbf.h"
#include "ui/font.h"
#include "tools/effect_files.h"
#include "tools/rider_files.h"
#include "tools/track_course.h"
#include "tools/ui_files.h"

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
constexpr int RIDERS = 20;

// The frames the race runs from the grid before it is held.
constexpr int RUN_FRAMES = 60;
constexpr DWORD FRAME_MS = 16;

// The share of pixels within 8 of each other in every channel.
double Alike(const platform::Picture& a, const platform::Picture& b) {
  if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) return 0.0;
  std::size_t same = 0;
  for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
    bool near = true;
    for (int c = 0; c < 3; ++c) near = near && std::abs(a.rgb[i + c] - b.rgb[i + c]) <= 8;
    same += near ? 1 : 0;
  }
  return static_cast<double>(same) / static_cast<double>(a.rgb.size() / 3);
}

class BenchScene : public RaceScene {
 public:
  void StartRacing() {
    state_ = RACE_STATE_RACING;
    previousTimeMs = timeGetTime();
  }
  // Paused: the clock and the simulation stand still; every pass draws.
  void Hold() {
    stateBeforePause = state_;
    state_ = RACE_STATE_PAUSED;
  }
  void Resume() { state_ = stateBeforePause; }
};

struct Race {
  bool ready = false;
  const char* failure = "no OpenGL window (set SDL_VIDEODRIVER=offscreen without a display)";
  std::filesystem::path root;
  std::filesystem::path previousCwd;
  Font fonts[4];
  std::unique_ptr<BenchScene> scene;
  platform::PlainReplayFigures figures;
  double pictureMatch = 0.0;  // share of the pixels the two sides draw alike
  std::uint32_t heldTriangles = 0;  // as the renderer counts them
  std::string why;

  Race() {
    platform::UseTestMessageBoxes(true);
    // The race's own clock, moved on only by the frames run from the grid.
    platform::UseTestTime(1000);
    std::random_device rd;
    root = std::filesystem::temp_directory_path() / ("kelv-bench-race-frame-" + std::to_string(rd()));
    std::filesystem::create_directories(root / "DATA");
    previousCwd = std::filesystem::current_path();
    std::filesystem::current_path(root);

    std::vector<kelvdata::BbfMember> members = kelvdata::CourseMembers();
    for (kelvdata::BbfMember& m : kelvdata::RiderDataSetMembers()) members.push_back(std::move(m));
    members.push_back({"COURSE.SKY", kelvdata::BuildSkyFile({kelvdata::COURSE_CLOUDS, kelvdata::COURSE_SKY_RADIUS,
                                                             std::nullopt})});
    members.push_back({"CLOUDS.TEX", kelvdata::CloudTex()});
    members.push_back({"EFFECTS.TEX", kelvdata::EffectsTex()});
    kelvdata::BackdropFile backdrop;
    backdrop.texture = "DATA\\TRACK\\GRASS.TEX";
    backdrop.colour[0] = 0.6f;
    backdrop.colour[1] = 0.7f;
    backdrop.colour[2] = 0.9f;
    members.push_back({"BACK.BDP", kelvdata::BuildBackdrop(backdrop)});
    if (!kelvdata::WriteHostFile((root / "DATA" / "TRACK.BBF").string(), kelvdata::BuildBbf(members))) {
      failure = "cannot write the track archive";
      return;
    }
    for (const auto& [name, bytes] : kelvdata::RiderDataSetSounds()) {
      kelvdata::WriteHostFile((root / "SOUNDS" / name).string(), bytes);
    }

    GetProgramObject(PROGRAM_OBJECT_RENDERER).construct();
    GetProgramObject(PROGRAM_OBJECT_TEXTURE_MANAGER).construct();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "BENCHRACEFRAME";
    RegisterClassA(&wc);
    g_MainWindow = CreateWindowExA(0, "BENCHRACEFRAME", "Kelvarro", WS_POPUP | WS_VISIBLE, 0, 0, WIDTH, HEIGHT,
                                   nullptr, nullptr, nullptr, nullptr);
    g_ScreenWidth = WIDTH;
    g_ScreenHeight = HEIGHT;
    if (!g_MainWindow || !g_Renderer.Open()) return;
    // The race frame's own rate, not the display's.
    platform::UseGlideFramePacing(false);
    g_Renderer.SetDefaultStates();
    g_Renderer.AssignTextureSizeClasses(2);
    failure = "the track archive does not open";
    if (!g_TrackArchive.Open("DATA\\TRACK.BBF", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ)) return;
    g_GameMode = GAME_MODE_SINGLE_RACE;
    g_RaceType = 3;
    g_RiderCount = RIDERS;
    g_OptionShadows = 3;
    g_OptionParticle = 1;
    g_OptionReplay = 0;

    scene = std::make_unique<BenchScene>();
    // The race's fonts, which the riders' HUD texts need (the race frees
    // its own; these are the benchmark's).
    g_Fonts = fonts;
    g_FontCount = 4;
    RaceScene& s = *scene;
    failure = "the course does not load";
    if (!s.track.Load(kelvdata::COURSE_TRACK)) return;
    s.raceManager.SetTrack(&s.track);
    s.raceManager.SetNodeCount(s.track.sectionCount);
    if (!s.raceManager.AllocateLapTimes()) return;
    failure = "the sky or the backdrop does not load";
    if (!s.sky.Load(kelvdata::COURSE_SKY) || !s.backdrop.Load("DATA\\TRACK\\BACK.BDP")) return;
    for (int i = 0; i < RIDERS; ++i) {
      auto* r = new AiRider();
      s.riders[i] = r;
      r->effectsTexture = kelvdata::COURSE_EFFECTS;
      r->SetIndex(static_cast<std::uint8_t>(i));
      failure = "a rider does not load";
      if (!r->Load("DATA\\TRACK\\RIDER.RDR")) return;
      r->effectsTexture = nullptr;
      r->SetTrack(&s.track);
      r->SetupAi();
      r->Reset();
      if (!s.raceManager.RegisterRider(r, i == 0 ? 1 : 2)) return;
      // Two by two up the course from its start, across its width.
      const float at = 3.0f + static_cast<float>(i / 2) * 0.8f;
      float x = 0.0f, z = 0.0f, ax = 0.0f, az = 0.0f;
      kelvdata::CoursePoint(at, &x, &z);
      kelvdata::CoursePoint(at + 0.1f, &ax, &az);
      const float heading = std::atan2(ax - x, az - z);
      const float side = i % 2 == 0 ? -1.5f : 1.5f;
      r->Place(x + side * std::cos(heading), kelvdata::CourseHeight(at) + 0.5f, z - side * std::sin(heading),
               heading);
      r->state = RIDER_RACING;
      r->started = 1;
    }
    s.riders[0]->SetFollowed();
    s.followedRider = 0;
    s.cameraMode = CAMERA_NEAR;
    // Behind and above the field, looking up the course.
    float x = 0.0f, z = 0.0f, ax = 0.0f, az = 0.0f;
    kelvdata::CoursePoint(1.0f, &x, &z);
    kelvdata::CoursePoint(8.0f, &ax, &az);
    g_Camera.track = &s.track;
    g_Camera.position = Vector3(x, kelvdata::CourseHeight(1.0f) + 3.0f, z);
    g_Camera.sectionHint = 1;
    g_Camera.LookAt(Vector3(ax, kelvdata::CourseHeight(8.0f) + 1.0f, az));
    // A moto records its replay as it runs.
    if (s.replay.Create()) s.replay.Start();
    scene->StartRacing();

    // The first frame restores the surfaces; the next ones ride a
    // second from the grid, then the race stands still.
    s.RunFrame();
    for (int i = 0; i < RUN_FRAMES; ++i) {
      platform::AdvanceTime(FRAME_MS);
      s.RunFrame();
    }
    scene->Hold();
    // The fade-in of the start, which would go on darkening the held
    // frames, is over, as it is a moment later in the race.
    g_Renderer.fadeElapsed = g_Renderer.fadeDuration;
    s.RunFrame();
    platform::CaptureGlideFrame(true);
    s.RunFrame();
    platform::CaptureGlideFrame(false);
    const platform::GlideStream first = platform::CapturedGlideFrame();
    platform::CaptureGlideFrame(true);
    s.RunFrame();
    platform::CaptureGlideFrame(false);
    const platform::GlideStream& second = platform::CapturedGlideFrame();
    failure = "the held race does not draw the same frame twice";
    if (first.bytes != second.bytes || first.items.size() != second.items.size()) return;
    if (!platform::PreparePlainGLReplay(first, &figures, &why)) {
      why = "the plain program cannot draw the frame: " + why;
      failure = why.c_str();
      return;
    }
    failure = "the frame drew no triangles";
    if (figures.triangles == 0) return;
    // The two sides' pictures: the plain program draws the frame, not
    // something cheaper.
    platform::Picture racePicture, plainPicture;
    s.RunFrame();
    heldTriangles = g_Renderer.statistics.trianglesDrawn;
    platform::GlideReadFrame(GR_BUFFER_FRONTBUFFER, false, &racePicture);
    platform::BenchmarkPlainGLReplay();
    platform::GlideReadFrame(GR_BUFFER_FRONTBUFFER, false, &plainPicture);
    pictureMatch = Alike(racePicture, plainPicture);
    ready = true;
  }
  ~Race() {
    g_Fonts = nullptr;
    g_FontCount = 0;
    scene.reset();
    ReleaseHudWidgets();
    g_Renderer.Close();
    g_TrackArchive.Close();
    std::error_code ec;
    std::filesystem::current_path(previousCwd, ec);
    std::filesystem::remove_all(root, ec);
    platform::UseRealTime();
  }

  void RaceFrame() {
    scene->RunFrame();
    grFinish();
  }
  void PlainFrame() {
    platform::BenchmarkPlainGLReplay();
    grFinish();
  }
};

Race& TheRace() {
  static Race race;
  return race;
}

void BM_RaceFrameVsPlainGL(benchmark::State& state) {
  Race& race = TheRace();
  if (!race.ready) {
    state.SkipWithError(race.failure);
    return;
  }
  std::vector<double> frame, plain;
  frame.reserve(100000);
  plain.reserve(100000);
  long allocations = 0;
  // CPU time of the whole process (the benchmark's thread and llvmpipe's)
  // per side: the work of a frame, which load does not stretch.
  double raceCpu = 0.0;
  double plainCpu = 0.0;
  kelvbench::Interleave(
      state,
      [&] {
        const double c0 = kelvbench::CpuSeconds();
        kelvtest::StartCountingAllocations();
        race.RaceFrame();
        allocations += kelvtest::StopCountingAllocations();
        raceCpu += kelvbench::CpuSeconds() - c0;
      },
      [&] {
        const double c0 = kelvbench::CpuSeconds();
        race.PlainFrame();
        plainCpu += kelvbench::CpuSeconds() - c0;
      },
      &frame, &plain);
  const double raceTime = kelvbench::Median(frame);
  const double plainTime = kelvbench::Median(plain);
  state.counters["race_fps"] = 1.0 / raceTime;
  state.counters["plain_fps"] = 1.0 / plainTime;
  state.counters["ratio"] = plainTime / raceTime;
  const double frames = static_cast<double>(frame.size());
  state.counters["race_cpu_ms"] = raceCpu / frames * 1e3;
  state.counters["plain_cpu_ms"] = plainCpu / frames * 1e3;
  state.counters["ratio_cpu"] = raceCpu > 0.0 ? plainCpu / raceCpu : 0.0;
  // The frame's work: the same on both sides.
  state.counters["triangles"] = race.figures.triangles;
  state.counters["draws"] = race.figures.draws;
  state.counters["plain_calls"] = race.figures.calls;
  state.counters["textures"] = race.figures.textures;
  state.counters["picture_match"] = race.pictureMatch;
  state.counters["renderer_triangles"] = race.heldTriangles;
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frame.size());
}
BENCHMARK(BM_RaceFrameVsPlainGL)->Apply([](auto* b) { kelvbench::WithSpread(b); });

// The same race let go after the held frames: 16 ms of its clock per frame,
// with the simulation (riders, race manager, camera, effects) in each. No
// plain side: every frame differs, and the field spreads out as it rides,
// so the triangles per frame fall from one repetition to the next.
void BM_RaceFrameRunning(benchmark::State& state) {
  Race& race = TheRace();
  if (!race.ready) {
    state.SkipWithError(race.failure);
    return;
  }
  race.scene->Resume();
  std::vector<double> frame;
  frame.reserve(static_cast<std::size_t>(state.max_iterations));
  double triangles = 0.0;
  for (auto _ : state) {
    platform::AdvanceTime(FRAME_MS);
    frame.push_back(kelvbench::Seconds([&] { race.RaceFrame(); }));
    triangles += g_Renderer.statistics.trianglesDrawn;
  }
  race.scene->Hold();
  state.counters["race_fps"] = 1.0 / kelvbench::Median(frame);
  state.counters["triangles"] = triangles / static_cast<double>(frame.size());
}
BENCHMARK(BM_RaceFrameRunning)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(180)
    ->Repetitions(3);

}  // namespace
