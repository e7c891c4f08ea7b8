// The test backend: virtual devices whose state the test sets.
#include "platform/dinput/backend.h"

#include <algorithm>
#include <array>
#include <map>

namespace dinput {
namespace {

// One virtual input device of any kind; only the fields for its kind are read. Device handles and
// test ids both come from its position in TestState::devices.
struct TestDevice {
  DeviceKind kind;
  std::string name;
  std::vector<BYTE> keys;
  platform::TestJoystickSpec joystick;
  // Unplugged devices stay in the list so their ids and handles remain valid. They are only hidden
  // from Devices() and refused by the effect calls.
  bool plugged = true;
  // Indexed by DIK code, so any BYTE key is in range; 1 means down.
  std::array<BYTE, 256> keyState{};
  JoystickRaw joystickState;
  MouseRaw mouseState;
  // Button presses set by SetTestButton go through this latch, and ReadJoystick reports each
  // button through it.
  PressLatch<MAX_BUTTONS> joystickPresses;
  PressLatch<MOUSE_BUTTONS> mousePresses;
  // Effect ids are per device, start at 0 and are never reused, even after DestroyEffect.
  int nextEffect = 0;
};

// All test input state in one place, so UseTestInput can reset everything with a single
// assignment.
struct TestState {
  bool active = false;
  std::vector<TestDevice> devices;  // index = TestInputDevice
  // One flag per TestInputFailure value, set by FailTestInput and read by Backend::Fails.
  std::array<bool, static_cast<int>(platform::TestInputFailure::COUNT)> failures{};
  std::vector<platform::TestEffectCreation> creations;
  std::vector<platform::HapticCall> hapticCalls;
  bool mouseCaptured = false;
};

// A function-local static, so the state exists before first use from either namespace.
TestState& T() {
  static TestState s;
  return s;
}

// Handles are the device index plus one, so handle 0 never names a device: id 0 becomes handle 1.
Handle HandleOf(platform::TestInputDevice id) { return static_cast<Handle>(id) + 1; }

TestDevice* Find(Handle handle) {
  // Handle 0 and handles past the end give nullptr. Every caller checks for that instead of
  // failing.
  if (handle == 0 || handle > T().devices.size()) return nullptr;
  return &T().devices[handle - 1];
}

TestDevice* FindId(platform::TestInputDevice id) {
  if (id < 0 || static_cast<std::size_t>(id) >= T().devices.size()) return nullptr;
  return &T().devices[id];
}

// Inverse of HandleOf: handle 1 becomes id 0.
platform::TestInputDevice IdOf(Handle handle) { return static_cast<platform::TestInputDevice>(handle) - 1; }

class TestBackend final : public Backend {
 public:
  // Lists plugged devices grouped by kind: keyboards, then joysticks, then mice, each in the order
  // they were added.
  std::vector<DeviceDesc> Devices() override {
    std::vector<DeviceDesc> out;
    for (DeviceKind kind : {DeviceKind::KEYBOARD, DeviceKind::JOYSTICK, DeviceKind::MOUSE}) {
      bool firstOfKind = true;
      std::map<std::string, int> seen;
      for (std::size_t i = 0; i < T().devices.size(); ++i) {
        const TestDevice& t = T().devices[i];
        if (t.kind != kind) continue;
        // The first keyboard and the first mouse added take the system GUIDs; joysticks never do.
        // This is decided before the plugged check, so unplugging the first keyboard does not hand
        // the system GUID to the second.
        const bool system = firstOfKind && kind != DeviceKind::JOYSTICK;
        firstOfKind = false;
        // Counted before the plugged check as well, so two devices with the same name keep
        // distinct and stable instance GUIDs (occurrence 0 and 1) across unplug and replug.
        const int occurrence = seen[t.name]++;
        if (!t.plugged) continue;
        DeviceDesc d;
        d.kind = kind;
        d.handle = HandleOf(static_cast<int>(i));
        d.name = t.name;
        switch (kind) {
          case DeviceKind::KEYBOARD:
            d.instance = system ? GUID_SysKeyboard : StableGuid("keyboard:" + t.name, occurrence);
            d.product = GUID_SysKeyboard;
            d.devType = DIDEVTYPE_KEYBOARD | (DIDEVTYPEKEYBOARD_PCENH << 8);
            d.keys = t.keys;
            break;
          case DeviceKind::MOUSE:
            d.instance = system ? GUID_SysMouse : StableGuid("mouse:" + t.name, occurrence);
            d.product = GUID_SysMouse;
            d.devType = DIDEVTYPE_MOUSE | (DIDEVTYPEMOUSE_TRADITIONAL << 8);
            break;
          case DeviceKind::JOYSTICK:
            d.instance = StableGuid("joystick:" + t.name, occurrence);
            // The product GUID depends only on the name, so same-named joysticks share a product
            // but not an instance.
            d.product = StableGuid("joystick product:" + t.name, 0);
            d.devType = DIDEVTYPE_JOYSTICK | (t.joystick.subtype << 8) | DIDEVTYPE_HID;
            // Spec counts are clamped to what JoystickRaw can hold; a spec asking for 40 buttons
            // is reported as MAX_BUTTONS.
            d.axes = std::clamp(t.joystick.axes, 0, MAX_AXES);
            d.buttons = std::clamp(t.joystick.buttons, 0, MAX_BUTTONS);
            d.hats = std::clamp(t.joystick.hats, 0, MAX_HATS);
            d.effects = t.joystick.effects;
            break;
        }
        out.push_back(std::move(d));
      }
    }
    return out;
  }

  bool Attached(Handle device) override {
    TestDevice* t = Find(device);
    return t != nullptr && t->plugged;
  }

  void ReadKeyboard(Handle device, BYTE out[256]) override {
    // An unknown handle leaves `out` untouched.
    if (TestDevice* t = Find(device)) std::copy(t->keyState.begin(), t->keyState.end(), out);
  }

  void ReadJoystick(Handle device, JoystickRaw* out) override {
    TestDevice* t = Find(device);
    if (t == nullptr) return;
    *out = t->joystickState;
    // Each button's reported value comes from PressLatch::Read, given the button's current level
    // from the copied state.
    for (int i = 0; i < MAX_BUTTONS; ++i) out->buttons[i] = t->joystickPresses.Read(i, out->buttons[i] != 0);
  }

  void ReadMouse(Handle device, MouseRaw* out) override {
    TestDevice* t = Find(device);
    if (t == nullptr) return;
    *out = t->mouseState;
    for (int i = 0; i < MOUSE_BUTTONS; ++i) out->buttons[i] = t->mousePresses.Read(i, out->buttons[i] != 0);
    // Motion is relative: deltas added by MoveTestMouse accumulate until this read returns them,
    // then restart from zero. Buttons are not reset.
    t->mouseState.dx = t->mouseState.dy = t->mouseState.dz = 0;
  }

  void CaptureMouse(bool on) override { T().mouseCaptured = on; }

  int UploadEffect(Handle device, const platform::HapticEffect& effect) override {
    TestDevice* t = Find(device);
    // -1 is the failure id for an unknown or unplugged device; no call is recorded then.
    if (t == nullptr || !t->plugged) return -1;
    const int id = t->nextEffect++;
    Record(device, platform::HapticCallKind::UPLOAD, id, effect, 0);
    return id;
  }
  bool UpdateEffect(Handle device, int id, const platform::HapticEffect& effect) override {
    // Update, run, stop and destroy do not check that `id` was ever uploaded. They only need a
    // plugged device, and they record the id as given.
    return Record(device, platform::HapticCallKind::UPDATE, id, effect, 0);
  }
  bool RunEffect(Handle device, int id, std::uint32_t iterations) override {
    return Record(device, platform::HapticCallKind::RUN, id, {}, iterations);
  }
  bool StopEffect(Handle device, int id) override { return Record(device, platform::HapticCallKind::STOP, id, {}, 0); }
  void DestroyEffect(Handle device, int id) override { Record(device, platform::HapticCallKind::DESTROY, id, {}, 0); }

  bool Fails(platform::TestInputFailure operation) override {
    const auto i = static_cast<std::size_t>(operation);
    // Out-of-range operations never fail.
    return i < T().failures.size() && T().failures[i];
  }

  void NoteEffectCreation(Handle device, const GUID& effect, const DIEFFECT* params, HRESULT result) override {
    platform::TestEffectCreation c{};
    // An invalid handle still produces a record, with id -1 (handle 0 minus one).
    c.device = IdOf(device);
    c.effect = effect;
    c.result = result;
    if (params != nullptr) {
      platform::EffectParams& p = c.params;
      p.flags = params->dwFlags;
      p.duration = params->dwDuration;
      p.samplePeriod = params->dwSamplePeriod;
      p.gain = params->dwGain;
      p.triggerButton = params->dwTriggerButton;
      p.triggerRepeatInterval = params->dwTriggerRepeatInterval;
      // Arrays as far as they can be read: the caller's counts are not trusted.
      const DWORD axes = std::min<DWORD>(params->cAxes, 8);
      if (params->rgdwAxes != nullptr) p.axes.assign(params->rgdwAxes, params->rgdwAxes + axes);
      if (params->rglDirection != nullptr) p.directions.assign(params->rglDirection, params->rglDirection + axes);
      if (params->lpEnvelope != nullptr) p.envelope = *params->lpEnvelope;
      // The size is recorded even when the parameters are not periodic. They are copied only when
      // the size is exactly that of DIPERIODIC.
      p.typeSpecificSize = params->cbTypeSpecificParams;
      if (params->cbTypeSpecificParams == sizeof(DIPERIODIC) && params->lpvTypeSpecificParams != nullptr) {
        p.periodic = *static_cast<const DIPERIODIC*>(params->lpvTypeSpecificParams);
      }
    }
    T().creations.push_back(std::move(c));
  }

 private:
  bool Record(Handle device, platform::HapticCallKind kind, int id, const platform::HapticEffect& effect,
              std::uint32_t iterations) {
    TestDevice* t = Find(device);
    if (t == nullptr || !t->plugged) return false;
    T().hapticCalls.push_back({IdOf(device), kind, id, effect, iterations});
    return true;
  }
};

TestBackend& TheTestBackend() {
  static TestBackend backend;
  return backend;
}

// Returns the new device's index, which is its test id; ids are never reused until UseTestInput
// clears the list.
platform::TestInputDevice Add(TestDevice device) {
  T().devices.push_back(std::move(device));
  return static_cast<platform::TestInputDevice>(T().devices.size() - 1);
}

}  // namespace

Backend* MakeTestBackend() { return &TheTestBackend(); }

bool TestBackendActive() { return T().active; }

}  // namespace dinput

namespace platform {

using dinput::T;

void UseTestInput(bool on) {
  // Resets everything, devices, failures and records included, whether turning test input on or
  // off.
  T() = dinput::TestState{};
  T().active = on;
}

TestInputDevice AddTestKeyboard(const TestKeyboardSpec& spec) {
  dinput::TestDevice d{};
  d.kind = dinput::DeviceKind::KEYBOARD;
  d.name = spec.name;
  if (spec.keys.empty()) {
    // An empty spec means the standard key set.
    for (const auto& k : dinput::StandardKeys()) d.keys.push_back(k.dik);
  } else {
    d.keys = spec.keys;
    // Sorted, deduplicated and with 0 removed: {30, 0, 30, 2} becomes {2, 30}.
    std::sort(d.keys.begin(), d.keys.end());
    d.keys.erase(std::unique(d.keys.begin(), d.keys.end()), d.keys.end());
    d.keys.erase(std::remove(d.keys.begin(), d.keys.end(), BYTE{0}), d.keys.end());
  }
  return dinput::Add(std::move(d));
}

TestInputDevice AddTestJoystick(const TestJoystickSpec& spec) {
  dinput::TestDevice d{};
  d.kind = dinput::DeviceKind::JOYSTICK;
  d.name = spec.name;
  d.joystick = spec;
  return dinput::Add(std::move(d));
}

TestInputDevice AddTestMouse(const std::string& name) {
  dinput::TestDevice d{};
  d.kind = dinput::DeviceKind::MOUSE;
  d.name = name;
  return dinput::Add(std::move(d));
}

void SetTestKey(TestInputDevice device, BYTE dik, bool down) {
  if (auto* t = dinput::FindId(device)) t->keyState[dik] = down ? 1 : 0;
}

void SetTestAxis(TestInputDevice device, int axis, int value) {
  auto* t = dinput::FindId(device);
  if (t == nullptr || axis < 0 || axis >= dinput::MAX_AXES) return;
  // Out-of-range values saturate: 40000 is stored as 32767 and -40000 as -32768.
  t->joystickState.axes[axis] = static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
}

void SetTestButton(TestInputDevice device, int button, bool down) {
  auto* t = dinput::FindId(device);
  if (t == nullptr || button < 0 || button >= dinput::MAX_BUTTONS) return;
  t->joystickState.buttons[button] = down ? 1 : 0;
  if (down) {
    // Each press and release also goes to the latch, not just to the level in joystickState.
    t->joystickPresses.Pressed(button);
  } else {
    t->joystickPresses.Released(button);
  }
}

void SetTestHat(TestInputDevice device, int hat, BYTE position) {
  auto* t = dinput::FindId(device);
  if (t == nullptr || hat < 0 || hat >= dinput::MAX_HATS) return;
  t->joystickState.hats[hat] = position;
}

void MoveTestMouse(TestInputDevice device, int dx, int dy, int wheel) {
  auto* t = dinput::FindId(device);
  // Mouse motion is accepted for any device kind; only ReadMouse on that device consumes it.
  if (t == nullptr) return;
  t->mouseState.dx += dx;
  t->mouseState.dy += dy;
  t->mouseState.dz += wheel;
}

void SetTestMouseButton(TestInputDevice device, int button, bool down) {
  auto* t = dinput::FindId(device);
  if (t == nullptr || button < 0 || button >= dinput::MOUSE_BUTTONS) return;
  t->mouseState.buttons[button] = down ? 1 : 0;
  if (down) {
    t->mousePresses.Pressed(button);
  } else {
    t->mousePresses.Released(button);
  }
}

void UnplugTestDevice(TestInputDevice device) {
  if (auto* t = dinput::FindId(device)) t->plugged = false;
}

void PlugTestDevice(TestInputDevice device) {
  if (auto* t = dinput::FindId(device)) t->plugged = true;
}

void FailTestInput(TestInputFailure operation, bool fail) {
  const auto i = static_cast<std::size_t>(operation);
  // Operations outside the flag array are ignored.
  if (i < T().failures.size()) T().failures[i] = fail;
}

bool TestMouseCaptured() { return T().mouseCaptured; }

const std::vector<TestEffectCreation>& RecordedEffectCreations() { return T().creations; }
const std::vector<HapticCall>& RecordedHapticCalls() { return T().hapticCalls; }

void ClearInputRecords() {
  // Devices and failure flags stay; only the two logs are emptied.
  T().creations.clear();
  T().hapticCalls.clear();
}

}  // namespace platform
