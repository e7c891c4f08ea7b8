/*
 * Gives the engine's tests a renderer, texture manager and cursor that draw nothing but append a
 * line to one shared log for each call that matters, and that fail or succeed as the shared
 * DeviceScript says. ResetDevices must run before a test reads the log. It replaces the script
 * with a default one, empties the log and switches the CD and mixer layers to their test modes,
 * with observers that write MCI commands and mixer changes into the same list. Tests then read the
 * order of device calls back through DeviceLog or LogEntries.
 */
#include "tests/engine/recording_devices.h"

#include "engine/cursor.h"
#include "engine/maths.h"
#include "engine/display.h"
#include "engine/texture_manager.h"
#include "platform/mci/mci.h"
#include "platform/mixer/mixer.h"

namespace kelvtest {

// A function-local static, so the script is built on first use and every caller shares it; tests
// set its fields to choose which device calls fail.
DeviceScript& Devices() {
  static DeviceScript script;
  return script;
}

// Every Log call appends here in call order, and only ResetDevices empties it.
std::vector<std::string>& DeviceLog() {
  static std::vector<std::string> log;
  return log;
}

namespace {

// Gives the log a short word for each of the six MCI commands it names; any other command logs as
// "?".
const char* MciName(UINT command) {
  switch (command) {
    case MCI_OPEN:
      return "open";
    case MCI_CLOSE:
      return "close";
    case MCI_PLAY:
      return "play";
    case MCI_STOP:
      return "stop";
    case MCI_SET:
      return "set";
    case MCI_STATUS:
      return "status";
    default:
      return "?";
  }
}

// Maps a mixer component type to its place in kTypes, so the wave-out line logs as 4; a type not
// in the table gives -1.
int LineKind(DWORD componentType) {
  static const DWORD kTypes[] = {MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC,
                                 MIXERLINE_COMPONENTTYPE_SRC_DIGITAL, MIXERLINE_COMPONENTTYPE_SRC_AUXILIARY,
                                 MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER};
  // The bound 6 must match the number of entries in kTypes.
  for (int i = 0; i < 6; ++i)
    if (kTypes[i] == componentType) return i;
  return -1;
}

void LogMci(const platform::MciCall& call) {
  // Any nonzero result appends " error", so a failed MCI_PLAY logs as "mci play error".
  Log(std::string("mci ") + MciName(call.command) + (call.result != 0 ? " error" : ""));
}

// Opening, closing and every change of a line; the queries would only
// repeat what the engine's own tests check.
void LogMixer(const platform::MixerCall& call) {
  // A failing call still logs, with " error" appended, so tests see attempts as well as successes.
  const std::string error = call.result != MMSYSERR_NOERROR ? " error" : "";
  if (call.op == "mixerOpen" || call.op == "mixerClose") {
    Log(call.op + error);
  } else if (call.op == "mixerSetControlDetails") {
    // Any control type other than mute is logged as volume, and only values[0] is written.
    const char* what = call.control == MIXERCONTROL_CONTROLTYPE_MUTE ? "mute" : "volume";
    Log(std::string("mixer ") + what + " " + std::to_string(LineKind(call.line)) + " " +
        std::to_string(call.values[0]) + error);
  }
}

}  // namespace

// A default-constructed DeviceScript replaces whatever the previous test set. The mixer starts
// absent, so a test that needs one must make it present after this call.
void ResetDevices() {
  Devices() = DeviceScript();
  DeviceLog().clear();
  platform::UseTestCd(true);
  platform::SetMciCallObserver(LogMci);
  platform::UseTestMixer(true);
  platform::SetTestMixerPresent(false);
  platform::SetMixerCallObserver(LogMixer);
}

// Puts a three-track disc in the test CD drive; the pairs are passed on as given.
void InsertGameCd() { platform::InsertTestDisc({{false, 300}, {true, 150}, {true, 75}}); }

void Log(const std::string& entry) { DeviceLog().push_back(entry); }

// Keeps the entries that start with prefix, in log order, and an empty prefix returns the whole
// log. An entry shorter than prefix compares as its whole self and differs, so it is skipped.
std::vector<std::string> LogEntries(const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& e : DeviceLog()) {
    if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
  }
  return out;
}

}  // namespace kelvtest

using kelvtest::Devices;
using kelvtest::Log;

namespace {

std::string Flag(bool on) { return on ? "1" : "0"; }

}  // namespace

// ---- Renderer ---------------------------------------------------------------

Renderer::Renderer() {}

bool Renderer::Open() {
  // Logs the size before the failure check, so a failed open still shows in the log.
  Log("Renderer::Open " + std::to_string(g_ScreenWidth) + "x" + std::to_string(g_ScreenHeight));
  if (Devices().openFails) return false;
  // View sizes are the last pixel index: 640x480 gives 639 by 479 and a view rect from 0 to 639
  // and 0 to 479.
  g_ViewWidth = static_cast<float>(g_ScreenWidth) - 1.0f;
  g_ViewHeight = static_cast<float>(g_ScreenHeight) - 1.0f;
  g_ViewRect = {0.0f, static_cast<float>(g_ScreenWidth) - 1.0f, 0.0f, static_cast<float>(g_ScreenHeight) - 1.0f};
  return true;
}

void Renderer::Close() { Log("Renderer::Close"); }

bool Renderer::ClearRect(int x0, int y0, int x1, int y1, bool clearDepth) {
  // The clear colour is logged with the rectangle, so tests can check which colour was in use at
  // each clear.
  Log("Renderer::ClearRect " + std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(x1) + " " +
      std::to_string(y1) + " " + Flag(clearDepth) + " colour " + std::to_string(clearRed) + "," +
      std::to_string(clearGreen) + "," + std::to_string(clearBlue));
  return true;
}

bool Renderer::RestoreSurfaces() {
  Log("Renderer::RestoreSurfaces");
  // Each call fails while restoreFailures is above zero and uses one up: 2 makes the first two
  // calls fail and the third succeed.
  if (Devices().restoreFailures > 0) {
    --Devices().restoreFailures;
    return false;
  }
  return true;
}

PresentResult Renderer::Present() {
  Log("Renderer::Present");
  // Every call returns the same result until a test changes the script.
  return Devices().present;
}

bool Renderer::DrawFade() {
  Log("Renderer::DrawFade");
  return true;
}

bool Renderer::SetZEnable(bool on) {
  Log("Renderer::SetZEnable " + Flag(on));
  return true;
}

bool Renderer::SetZWriteEnable(bool on) {
  Log("Renderer::SetZWriteEnable " + Flag(on));
  return true;
}

bool Renderer::SetFogColour(float red, float green, float blue) {
  Log("Renderer::SetFogColour " + std::to_string(red) + "," + std::to_string(green) + "," + std::to_string(blue));
  return true;
}

bool Renderer::SetFogRange(float nearDistance, float farDistance) {
  Log("Renderer::SetFogRange " + std::to_string(nearDistance) + "," + std::to_string(farDistance));
  return true;
}

bool Renderer::SetDefaultStates() {
  Log("Renderer::SetDefaultStates");
  return true;
}

// Copies the script's statistics; out must not be null.
void Renderer::GetStatistics(RendererStatistics* out) { *out = Devices().statistics; }

void Renderer::ResetStatistics() { Log("Renderer::ResetStatistics"); }

// Fixed answers whatever the script says: 16-bit colour on a colour device.
std::uint32_t Renderer::ColourDepth() { return 16; }

bool Renderer::MonochromeDevice() { return false; }

void Renderer::ShowOutOfMemoryBox() { Log("Renderer::ShowOutOfMemoryBox"); }

void Renderer::AssignTextureSizeClasses(std::uint16_t groupsInUse) {
  Log("Renderer::AssignTextureSizeClasses " + std::to_string(groupsInUse));
}

// Reads the same flag as ClosesWindowForMovies, so the two answers always agree.
bool Renderer::HoldsExclusiveWindow() { return Devices().exclusiveWindow; }

bool Renderer::ClosesWindowForMovies() { return Devices().exclusiveWindow; }

void Renderer::SuspendExclusiveWindow() { Log("Renderer::SuspendExclusiveWindow"); }

bool Renderer::ResumeExclusiveWindow(bool selectContext) {
  Log("Renderer::ResumeExclusiveWindow " + Flag(selectContext));
  // Logs the attempt first and fails only when the script sets resumeFails.
  return !Devices().resumeFails;
}

// The drawing states and calls that the front end's widgets and the riders
// reach; the engine's tests draw nothing, so they only succeed.
bool Renderer::SetAlphaBlendEnable(bool) { return true; }
bool Renderer::SetSrcBlend(BlendFactor) { return true; }
bool Renderer::SetDestBlend(BlendFactor) { return true; }
bool Renderer::SetFogEnable(bool) { return true; }
bool Renderer::SetZFunc(DepthCompare) { return true; }
bool Renderer::SetTextureFilter(bool) { return true; }
bool Renderer::SetTextureBlend(TextureBlend) { return true; }
bool Renderer::SetAlphaTest(bool) { return true; }
bool Renderer::DrawTriangles(std::uint16_t, const ScreenVertex*) { return true; }
bool Renderer::DrawPoints(std::uint16_t, const ScreenVertex*) { return true; }
bool Renderer::DrawFullScreenImage(const std::uint16_t*, int) { return true; }

// ---- Texture manager --------------------------------------------------------

TextureManager::TextureManager() { g_ColourKey = {0, 0, 0}; }

bool TextureManager::ReloadAll() {
  Log("TextureManager::ReloadAll");
  // Logs first, so a failed reload still shows in the log.
  return !Devices().reloadFails;
}

void TextureManager::ClearNames() { Log("TextureManager::ClearNames"); }

// No texture loads in the engine's tests.
bool TextureManager::Load(char*, TextureSlot*, std::uint8_t) { return false; }
// Selecting any slot fails, since nothing is ever loaded.
bool TextureManager::Select(TextureSlot) { return false; }
void TextureManager::Free(TextureSlot) {}
void TextureManager::Repack() {}
// Every texel samples as black.
void TextureManager::SampleTexel(TextureSlot, float, float, float* red, float* green, float* blue) {
  *red = *green = *blue = 0.0f;
}

// ---- Cursor -----------------------------------------------------------------

Cursor::Cursor() {}

bool Cursor::SetDirectInput(IDirectInputA* directInput) {
  // Only reports whether an interface was passed; the pointer is not kept.
  Log(std::string("Cursor::SetDirectInput ") + (directInput != nullptr ? "DirectInput" : "null"));
  return directInput != nullptr;
}

bool Cursor::Create(HWND) {
  Log("Cursor::Create");
  // Fails only when the script sets cursorCreateFails.
  return !Devices().cursorCreateFails;
}

void Cursor::SetAcquired(bool on) { Log("Cursor::SetAcquired " + Flag(on)); }

void Cursor::FreeTextures() { Log("Cursor::FreeTextures"); }

bool Cursor::ReloadTextures() {
  Log("Cursor::ReloadTextures");
  // Logs first and fails only when the script sets cursorReloadFails.
  return !Devices().cursorReloadFails;
}

void Cursor::SetClipRect(int left, int top, int right, int bottom, bool keepInside) {
  Log("Cursor::SetClipRect " + std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(right) + " " +
      std::to_string(bottom) + " " + Flag(keepInside));
}

void Cursor::Release() { Log("Cursor::Release"); }

// What the front end's widgets ask of the pointer: it stays where it is.
bool Cursor::Update() { return true; }
// The pointer always reports the origin.
void Cursor::GetPosition(Vector3* out) { *out = Vector3(0.0f, 0.0f, 0.0f); }
void Cursor::SetPosition(int, int) {}
// No mouse is ever reported, whatever the script says.
bool Cursor::IsMousePresent() { return false; }
