// The riders' engines, skids, wheel spin, impacts and start sound, all from
// the shared bank.
#include <cmath>
#include <cstdlib>

#include "engine/camera.h"
#include "engine/scene/scene.h"
#include "engine/sound_sample.h"
#include "platform/win32/crt.h"
#include "riders/rider.h"
#include "world/track.h"

std::int32_t g_RiderSoundFade = 0;

namespace {

constexpr int SLOT_SKID = 6;
constexpr int SLOT_SPIN = 7;
constexpr int SLOT_IMPACT = 8;
constexpr int SLOT_OTHER_ENGINE = 9;
constexpr int SLOT_START = 29;
constexpr int SLOT_COASTING = 30;

// A slot past a short bank has no sample: the rider stays silent there.
SoundSample* Slot(int slot) {
  // A missing bank or a slot past the bank's end gives null, and every helper below does nothing
  // with null, so a short bank leaves those sounds silent.
  if (!g_RiderSounds || slot < 0 || slot >= g_RiderSoundCount) return nullptr;
  return &g_RiderSounds[slot];
}

bool Playing(SoundSample* s) {
  if (!s) return false;
  DWORD status = 0;
  s->GetStatus(&status);
  return (status & DSBSTATUS_PLAYING) != 0;
}

void Stop(SoundSample* s) {
  if (s) s->Stop();
}

void StopIfPlaying(SoundSample* s) {
  if (Playing(s)) s->Stop();
}

void PlayLoopedUnlessPlaying(SoundSample* s) {
  if (s && !Playing(s)) s->Play(true);
}

void Volume(SoundSample* s, std::int32_t v) {
  if (s) s->SetVolume(v);
}

void Frequency(SoundSample* s, std::int32_t hz) {
  if (s) s->SetFrequency(static_cast<DWORD>(hz));
}

std::int32_t Trunc(float f) { return static_cast<std::int32_t>(f); }

}  // namespace

void EngineLayerGains(float q, std::int32_t* low, std::int32_t* high) {
  // Below q = 0.5 the two layers cross-fade linearly, and from 0.5 up the low layer sits at its
  // floor while the high layer is at full. For example, q = 0 gives low 0 and high about -8000; q
  // = 0.25 gives m = n = 0.50005, so both are about -602.
  float m = 0.0001f;
  float n = 1.0f;
  if (q < 0.5f) {
    m = 1.0f - 1.9998f * q;
    n = 1.9998f * q + 0.0001f;
  }
  // A ratio past 1 would take a logarithm of a negative number.
  m = m > 0.0001f ? m : 0.0001f;
  n = n > 0.0001f ? n : 0.0001f;
  auto gain = [](float x) {
    const std::int32_t g = Trunc(2000.0f * std::log10(x));
    return g < -10000 ? -10000 : (g > 0 ? 0 : g);
  };
  *low = gain(m);
  *high = gain(n);
}

std::int32_t ImpactVolume(float a, float b) {
  // The front impulse is checked first, and the rear one only when the front is 200 or less. For
  // example, a = 450 gives -250 * 2000 / 500 = -1000, and any value of 700 or more is capped at 0.
  // Returning -2000 means no impact.
  std::int32_t e = -2000;
  if (a > 200.0f) {
    e = Trunc(a - 700.0f) * 2000 / 500;
  } else if (b > 200.0f) {
    e = Trunc(b - 700.0f) * 2000 / 500;
  }
  return e < 0 ? e : 0;
}

void Rider::StopSounds() {
  if (!g_RiderSounds) return;
  Stop(Slot(SLOT_START));
  if (followed) {
    // A followed rider owns the two engine layers of its skill, the coasting layer, the impact,
    // the skid and the spin. Any other rider owns only its engine slot, SLOT_OTHER_ENGINE + index,
    // which is 9..28 for the 20 slots.
    for (int slot : {2 * skill, 2 * skill + 1, SLOT_COASTING + skill, SLOT_IMPACT, SLOT_SKID, SLOT_SPIN}) {
      Stop(Slot(slot));
    }
  } else {
    Stop(Slot(SLOT_OTHER_ENGINE + index));
  }
}

void StepRiderSoundFade(float dt) {
  if (g_SoundFadeOut) {
    // At a 0.016 s frame this is -24 a frame. The truncation drops any step smaller than 1/1500 s
    // to nothing.
    g_RiderSoundFade += Trunc(dt * -1500.0f);
  } else {
    g_RiderSoundFade = 0;
  }
}

void Rider::UpdateSound() {
  if (!g_RiderSounds) return;
  const float dt = g_FrameTime;
  const RiderPhysics& p = physics;
  std::int32_t v = g_RiderSoundFade;

  SoundSample* low = Slot(2 * skill);
  SoundSample* high = Slot(2 * skill + 1);
  SoundSample* coasting = Slot(SLOT_COASTING + skill);
  SoundSample* const mine[] = {low, high, coasting, Slot(SLOT_IMPACT), Slot(SLOT_SKID), Slot(SLOT_SPIN)};
  SoundSample* other = Slot(SLOT_OTHER_ENGINE + index);

  // When the low layer has a 3D buffer, position and velocity go to the buffers. Otherwise
  // distance and pan are worked out here against the camera.
  if (low && low->buffer3D) {
    if (followed) {
      for (SoundSample* s : mine) {
        if (!s) continue;
        s->SetPosition(p.position.x, p.position.y, p.position.z);
        s->SetVelocity(p.velocity.x, p.velocity.y, p.velocity.z);
      }
    } else if (other) {
      other->SetPosition(p.position.x, p.position.y, p.position.z);
      other->SetVelocity(p.velocity.x, p.velocity.y, p.velocity.z);
    }
  } else {
    const float dx = p.position.x - g_Camera.position.x;
    const float dy = p.position.y - g_Camera.position.y;
    const float dz = p.position.z - g_Camera.position.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The offset's component along the view's first axis (elements 0, 4 and 8), used as the pan.
    const float side = dx * g_Camera.view.m[0] + dy * g_Camera.view.m[4] + dz * g_Camera.view.m[8];
    // Past the cut-off the sounds stop and the function returns before soundPhase advances.
    if (d > 70.0f && followed) {
      for (SoundSample* s : mine) Stop(s);
      return;
    }
    if (!followed && d > 50.0f) {
      StopIfPlaying(other);
      return;
    }
    // For example, d = 40 gives -1200, and from about 66.7 m on the value is held at -2000. A side
    // of 10 gives a pan of 2000.
    const std::int32_t far = Trunc(d * -30.0f);
    v = (far > -2000 ? far : -2000) + g_RiderSoundFade;
    std::int32_t pan = Trunc(side * 200.0f);
    pan = pan < -3000 ? -3000 : (pan > 3000 ? 3000 : pan);
    if (followed) {
      for (SoundSample* s : mine) {
        if (s) s->SetPan(pan);
      }
    } else if (other) {
      other->SetPan(pan);
    }
  }

  // About 10π radians a second, so the ±100 Hz wobble w runs at 5 cycles a second.
  soundPhase += dt * 31.415924f;
  const std::int32_t w = Trunc(std::sin(soundPhase) * 100.0f);
  const float r = p.maxRevs != 0.0f ? p.revs / p.maxRevs : 0.0f;

  if (!followed) {
    if (state == RIDER_WAITING) {
      Volume(other, v - 1000);
      // The sample's own flag, which only Play and Stop change: a looped
      // sample plays until stopped, and asking the buffer would tie the
      // random pitch, and the draws after it, to the audio thread.
      if (other && !other->playing) {
        // The pitch is drawn once per start, in 20000..25000, and kept while the sample loops.
        Frequency(other, 20000 + crt::rand() * 5000 / 32767);
        other->Play(true);
      }
    } else if (state == RIDER_RACING && !p.crashed) {
      // For example, r = 0.6 gives 19000 Hz plus the wobble.
      Frequency(other, Trunc(r * 15000.0f + 10000.0f) + w);
      Volume(other, v);
      PlayLoopedUnlessPlaying(other);
    } else if (p.crashed) {
      StopIfPlaying(other);
    }
    return;
  }

  SoundSample* start = Slot(SLOT_START);
  if (state == RIDER_RACING) {
    Stop(start);
  } else if (state == RIDER_WAITING) {
    Volume(start, v);
    if (start) start->Play(true);
  }
  // Silences this slot's other-rider engine, which is heard only while a rider is not followed.
  StopIfPlaying(other);

  const bool onGround = p.rearWheel.world.y - p.rearWheel.groundHeight < 0.1f;
  SoundSample* skid = Slot(SLOT_SKID);
  Volume(skid, v);
  if (p.brake > 0.0f && p.forwardSpeed > 8.0f && onGround) {
    if (skid && !Playing(skid)) skid->Play(false);
  } else {
    Stop(skid);
  }

  SoundSample* spin = Slot(SLOT_SPIN);
  // The slip between the tyre's surface speed and the forward speed. For example, 0.3 * 100 - 29
  // gives 1 * 0.36 = 0.36, which plays. The volume drops by up to 600 at low revs.
  const float excess = std::fabs(p.wheelRadius * p.rearWheel.spinRate - std::fabs(p.forwardSpeed)) * 0.36f;
  if (excess > 0.1f && !p.crashed && onGround) {
    Frequency(spin, 22050 + Trunc(r * 10000.0f));
    Volume(spin, v - Trunc((1.0f - r) * 600.0f));
    PlayLoopedUnlessPlaying(spin);
  } else {
    Stop(spin);
  }

  SoundSample* impact = Slot(SLOT_IMPACT);
  const std::int32_t e = ImpactVolume(dt * p.frontLoad, dt * p.rearLoad);
  if (e > -2000) {
    if (impact) {
      impact->SetVolume(e + v);
      // Rewinding restarts the hit on each frame that passes the threshold.
      impact->Rewind();
      impact->Play(false);
    }
  } else if (impact && !Playing(impact)) {
    impact->Stop();
  }

  if (p.crashed) {
    // A crash stops the engine layers only when contactCount is 3. With any other count the layers
    // keep whatever they were doing.
    if (p.contactCount == 3) {
      Stop(low);
      Stop(high);
      Stop(coasting);
      smoothedRevs = 0.0f;
    }
  } else if (p.throttle > 0.1f || r < 0.2f) {
    PlayLoopedUnlessPlaying(low);
    PlayLoopedUnlessPlaying(high);
    StopIfPlaying(coasting);
  } else {
    StopIfPlaying(low);
    StopIfPlaying(high);
    PlayLoopedUnlessPlaying(coasting);
  }

  // Rises at once and falls gradually. For example, smoothed 0.8, r = 0.4 and dt = 0.02 give 0.8 -
  // 0.4 * 0.03 = 0.788.
  if (r > smoothedRevs) {
    smoothedRevs = r;
  } else {
    smoothedRevs += (r - smoothedRevs) * dt * 1.5f;
  }
  const float q = smoothedRevs;
  std::int32_t gLow = 0, gHigh = 0;
  EngineLayerGains(q, &gLow, &gHigh);
  Volume(low, v + gLow);
  Volume(high, v + gHigh);
  // The coasting layer takes the high layer's gain and pitch, so the switch between them keeps the
  // level.
  Volume(coasting, v + gHigh);
  // At q = 1 the high layer reaches 30000 Hz at skill 0 and 35000 Hz otherwise, and the low layer
  // reaches 42050 Hz.
  const float highRange = skill == 0 ? 20000.0f : 25000.0f;
  Frequency(low, w + Trunc(q * 20000.0f + 22050.0f));
  Frequency(high, w + Trunc(q * highRange + 10000.0f));
  Frequency(coasting, w + Trunc(q * highRange + 10000.0f));

  // Only a followed rider reaches this point, because others return earlier, so the track's
  // listener fields come from it. The level is the front wheel's spin over 150, capped at 1.
  if (track) {
    const float level = p.frontWheel.spinRate / 150.0f;
    track->listenerSpeedLevel = level < 1.0f ? level : 1.0f;
    track->listenerSection = p.frontWheel.sectionHint;
    track->listenerPosition = p.position;
  }
}
