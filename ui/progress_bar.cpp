/*
 * Loads a textured fill bar from a data file and keeps its geometry in step with its fill value,
 * from 0 to 100. A screen bar becomes six screen vertices scaled from a 640x480 layout; any other
 * bar becomes a four-corner quad with six indexed attributes for the geometry pipeline. Load sets
 * the flags before calling SetPosition and SetScale, because both read screenBar, and then builds
 * the vertices. Draw selects the texture and submits whichever vertex set exists. An animated 3D
 * bar takes its matrix from its keyframe player each frame and combines it into one matrix shared
 * by the whole file.
 */
#include "ui/progress_bar.h"

#include <cstring>
#include <new>

#include "engine/app.h"
#include "engine/archive.h"
#include "engine/data_reader.h"
#include "engine/display.h"
#include "engine/game_settings.h"
#include "engine/system.h"
#include "engine/texture_manager.h"
#include "ui/widget_io.h"

using ui_internal::ReportError;
using ui_internal::SetFlatDepth;
using ui_internal::SnapForBuild;

namespace {

// The 3D bar's matrix when animated, shared by all bars: one is drawn at a time.
Matrix4 g_BarMatrix;

// A bar's buffers cannot be had: the build's out-of-memory box, then the
// program closes.
void ReportOutOfMemory() {
  g_Renderer.ShowOutOfMemoryBox();
  g_App.RequestClose();
}

}  // namespace

ProgressBar::ProgressBar() = default;

ProgressBar::~ProgressBar() = default;

void ProgressBar::SetPosition(float px, float py, float pz) {
  if (screenBar) {
    // Screen bars are laid out for 640x480 and stretched to the display, so px 320 on a 1280-wide
    // screen gives x 640.
    x = px * static_cast<float>(g_ScreenWidth) / 640.0f;
    y = py * static_cast<float>(g_ScreenHeight) / 480.0f;
  } else {
    x = px;
    y = py;
  }
  z = pz;
  // The vertices hold absolute corners, so any move must rebuild them.
  UpdateVertices();
}

// The third scale is ignored because the bar is flat.
void ProgressBar::SetScale(float pw, float ph, float) {
  if (screenBar) {
    w = pw * static_cast<float>(g_ScreenWidth) / 640.0f;
    h = ph * static_cast<float>(g_ScreenHeight) / 480.0f;
  } else {
    w = pw;
    h = ph;
  }
  UpdateVertices();
}

bool ProgressBar::Load(const char* path) {
  ArchiveFile file;
  if (!OpenDataFile(path, &file)) {
    ReportError(ui_internal::PROGRESS_BAR_ERROR);
    return false;
  }
  DataReader r(&file);
  // Texture and animation failures pass false, so this report is skipped for them; every path
  // through fail closes the file.
  auto fail = [&file](bool report) {
    if (report) ReportError(ui_internal::PROGRESS_BAR_ERROR);
    file.Close();
    return false;
  };
  std::uint8_t flags[3];
  char name[ui_internal::PATH_SIZE];
  // Record order: three flag bytes, a texture path, nine floats, a 16-bit fill value, then, for
  // animated 3D bars only, one unused byte and an animation path.
  if (!r.Bytes(flags, 3) || !r.String(name, ui_internal::PATH_SIZE)) return fail(true);
  horizontal = flags[0];
  screenBar = flags[1];
  animated = flags[2];
  // Practice and qualifying show the other variant of the race plate.
  if ((g_RaceType == 1 || g_RaceType == 2) && ui_internal::SameTextIgnoringCase(name, "DATA\\TRACK\\_OSTXT4.TEX"))
    ui_internal::CopyTruncated(name, sizeof name, "DATA\\TRACK\\_OSTXT41.TEX");
  if (!g_TextureManager.Load(name, &texture, 8)) return fail(false);
  float values[9];
  bool ok = true;
  // Because of the short-circuit, no further floats are read after the first failed read.
  for (float& v : values) ok = ok && r.F32(&v);
  std::uint16_t v = 0;
  if (!ok || !r.U16(&v)) return fail(true);
  // The nine floats are the position (x, y, z), the size (w, h), the u left/right bounds and the v
  // top/bottom bounds.
  SetPosition(values[0], values[1], values[2]);
  SetScale(values[3], values[4], 1.0f);
  uLeft = values[5];
  uRight = values[6];
  vTop = values[7];
  vBottom = values[8];
  // Beyond 100 the bar would leave its frame.
  value = v > 100 ? 100 : v;
  if (!screenBar && animated) {
    std::uint8_t spare = 0;
    char animationPath[ui_internal::PATH_SIZE];
    if (!r.U8(&spare) || !r.String(animationPath, ui_internal::PATH_SIZE)) return fail(true);
    if (!animation.Load(animationPath)) return fail(false);
    // The player points at this bar's own animation member.
    player.animation = &animation;
  }
  UpdateVertices();
  file.Close();
  return true;
}

void ProgressBar::UpdateVertices() {
  // The fill is a percentage of both the width and the u span, so the texture is cropped rather
  // than squeezed. For example, value 40, w 200 and u from 0.2 to 0.7 give filled 80 and extent
  // 0.2.
  const float filled = static_cast<float>(value) * w * 0.01f;
  const float extent = static_cast<float>(value) * (uRight - uLeft) * 0.01f;
  const std::uint32_t colour = PackColour(1.0f, colourR, colourG, colourB);
  const float s = g_TextureManager.sScale[texture];
  const float t = g_TextureManager.tScale[texture];
  if (screenBar) {
    if (!screenVertices) {
      // The buffer is allocated once and reused on every later rebuild.
      screenVertices.reset(new (std::nothrow) ScreenVertex[6]);
      if (!screenVertices) {
        ReportOutOfMemory();
        return;
      }
    }
    float cx[6], cy[6];
    // Two triangles: top-left, top-right, bottom-right, then top-left, bottom-right, bottom-left.
    const float cu[6] = {uLeft, uLeft + extent, uLeft + extent, uLeft, uLeft + extent, uLeft};
    const float cv[6] = {vTop, vTop, vBottom, vTop, vBottom, vBottom};
    if (horizontal) {
      const float hx[6] = {x, x + filled, x + filled, x, x + filled, x};
      const float hy[6] = {y, y, y + h, y, y + h, y + h};
      std::memcpy(cx, hx, sizeof cx);
      std::memcpy(cy, hy, sizeof cy);
    } else {
      // Grows upwards from y; h is its width along x.
      const float vx[6] = {x, x, x + h, x, x + h, x + h};
      const float vy[6] = {y, y - filled, y - filled, y, y - filled, y};
      std::memcpy(cx, vx, sizeof cx);
      std::memcpy(cy, vy, sizeof cy);
    }
    for (int i = 0; i < 6; ++i) {
      ScreenVertex& vertex = screenVertices[i];
      // Zeroing clears every vertex field that is not set below.
      std::memset(&vertex, 0, sizeof vertex);
      vertex.x = SnapForBuild(cx[i]);
      vertex.y = SnapForBuild(cy[i]);
      vertex.colour = colour;
      SetFlatDepth(&vertex, z);
      vertex.s = cu[i] * s;
      vertex.t = cv[i] * t;
    }
    return;
  }
  if (!positions) {
    positions.reset(new (std::nothrow) Vector3[4]);
    attributes.reset(new (std::nothrow) VertexAttribute[6]);
    indices.reset(new (std::nothrow) std::uint16_t[6]);
    // All three buffers are released together, so a non-null positions means all three exist; Draw
    // checks only positions.
    if (!positions || !attributes || !indices) {
      positions.reset();
      attributes.reset();
      indices.reset();
      ReportOutOfMemory();
      return;
    }
  }
  positions[0] = Vector3(x, y, z);
  positions[1] = Vector3(x, y + h, z);
  positions[2] = Vector3(x + filled, y + h, z);
  positions[3] = Vector3(x + filled, y, z);
  const std::uint16_t order[6] = {0, 1, 2, 0, 2, 3};
  const float au[6] = {uLeft, uLeft, uLeft + extent, uLeft, uLeft + extent, uLeft + extent};
  const float av[6] = {vTop, vBottom, vBottom, vTop, vBottom, vTop};
  for (int i = 0; i < 6; ++i) {
    indices[i] = order[i];
    attributes[i] = {colour, au[i] * s, av[i] * t};
  }
  vertexCount = 4;
  indexCount = 6;
}

bool ProgressBar::Update(unsigned ms, int mode) {
  // Only animated 3D bars advance a player; the call succeeds either way.
  if (screenBar || !animated) return true;
  ui_internal::PlayModeSequence(&player, mode, ms);
  return true;
}

bool ProgressBar::Draw() {
  g_TextureManager.Select(texture);
  if (screenBar) {
    if (screenVertices && screenVertexCount % 3 == 0) g_Renderer.DrawTriangles(screenVertexCount, screenVertices.get());
    return true;
  }
  if (!positions) return true;
  if (animated) {
    Matrix4 key;
    player.GetKeyMatrix(&key, 0);
    // The key matrix is multiplied with the bar's matrix into the shared g_BarMatrix, which stays
    // valid while the pipeline holds its address.
    MultiplyMatrix(key, matrix, &g_BarMatrix);
    g_GeometryPipeline.objectMatrix = &g_BarMatrix;
  } else {
    g_GeometryPipeline.objectMatrix = &matrix;
  }
  // The mesh is submitted as one part holding all vertexCount positions.
  const std::uint16_t partSize = vertexCount;
  g_GeometryPipeline.TransformMesh(1, positions.get(), &partSize, attributes.get(), indices.get(), indexCount,
                                   &output, &outputCount, nullptr, Vector3(1.0f, 1.0f, 1.0f));
  // Nothing is drawn when the transform leaves no output vertices.
  if (outputCount != 0) g_Renderer.DrawTriangles(outputCount, output);
  return true;
}
