// Renderer of kelvarro_glide: every operation of Renderer over Glide 3.
#include "engine/render_glide/glide_renderer.h"

#include <cstdint>
#include <new>

#include "engine/display.h"
#include "engine/geometry_pipeline.h"
#include "engine/scene/scene.h"
#include "engine/system.h"
#include "engine/texture_manager.h"

namespace {

void Report(const char* text) { ShowMessageBox(text, MESSAGE_BOX_CAPTION, MESSAGE_BOX_ERROR); }

constexpr float GAMMA = 1.2f;
// Texture memory that the budget leaves for the board's own use.
constexpr long long TEXTURE_BUDGET_RESERVE = 134218;
// The halving rotation covers the groups below the user-interface ones.
constexpr int LAST_REDUCIBLE_SIZE_CLASS = 33;

struct Resolution {
  int width;
  int height;
  GrScreenResolution_t constant;
};
constexpr Resolution RESOLUTIONS[GlideRenderer::RESOLUTION_COUNT] = {
    {512, 384, GR_RESOLUTION_512x384},   {640, 480, GR_RESOLUTION_640x480},
    {800, 600, GR_RESOLUTION_800x600},   {1024, 768, GR_RESOLUTION_1024x768},
    {1280, 1024, GR_RESOLUTION_1280x1024},
};

FxU32 MainWindowHandle() { return static_cast<FxU32>(reinterpret_cast<std::uintptr_t>(g_MainWindow)); }

GrContext_t OpenWindow(int index) {
  return grSstWinOpen(MainWindowHandle(), RESOLUTIONS[index].constant, GR_REFRESH_60Hz, GR_COLORFORMAT_RGBA,
                      GR_ORIGIN_UPPER_LEFT, 2, 1);
}

// 0..1 to 0..255 by truncation.
FxU32 Channel(float value) {
  if (!(value > 0.0f)) return 0;
  if (value >= 1.0f) return 255;
  return static_cast<FxU32>(value * 255.0f);
}

// R, G, B in the top three bytes of an RGBA word, alpha 0.
GrColor_t Rgba(float red, float green, float blue) {
  return (Channel(red) << 24) | (Channel(green) << 16) | (Channel(blue) << 8);
}

void ForEachUnit(const Renderer& r, void (*fn)(GrChipID_t)) {
  fn(GR_TMU0);
  if (r.textureUnits > 1) fn(GR_TMU1);
}

void SetFilter(const Renderer& r, GrTextureFilterMode_t mode) {
  grTexFilterMode(GR_TMU0, mode, mode);
  if (r.textureUnits > 1) grTexFilterMode(GR_TMU1, mode, mode);
}

bool SizeClassCounted(int entry, int groups, std::uint32_t riders) {
  if (entry >= SIZE_CLASS_FIRST_LAND && entry <= SIZE_CLASS_FIRST_LAND + 7 && entry > groups) return false;
  if (riders < 20 && entry >= SIZE_CLASS_FIRST_RIDER && entry <= SIZE_CLASS_LAST_RIDER - static_cast<int>(riders))
    return false;
  return true;
}

long long SizeClassCost(std::uint8_t entry) { return static_cast<long long>(entry) * entry * 2048; }

}  // namespace

void (*GlideRenderer::presentObserver)() = nullptr;

// ---- Resolutions and the device open -----------------------------------------

int GlideRenderer::ResolutionWidth(int index) { return RESOLUTIONS[index].width; }
int GlideRenderer::ResolutionHeight(int index) { return RESOLUTIONS[index].height; }
GrScreenResolution_t GlideRenderer::ResolutionConstant(int index) { return RESOLUTIONS[index].constant; }

// Maps a requested screen size to an index into RESOLUTIONS and lowers it when m, the board's
// frame-buffer memory times its buffer count, is below a threshold. It never picks a larger mode.
// For example, 1024x768 with m = 4 fails m >= 5 and passes m >= 3, so it returns 2 (800x600).
// Sizes not in the table return -1.
int GlideRenderer::ChooseResolution(std::uint32_t width, std::uint32_t height, unsigned long long m) {
  if (width == 1280 && height == 1024) return m >= 8 ? 4 : m >= 5 ? 3 : m >= 3 ? 2 : 1;
  if (width == 1024 && height == 768) return m >= 5 ? 3 : m >= 3 ? 2 : 1;
  if (width == 800 && height == 600) return m >= 3 ? 2 : 1;
  if (width == 640 && height == 480) return 1;
  if (width == 512 && height == 384) return 0;
  return -1;
}

// Every failure path calls grGlideShutdown before returning false. deviceOpen is set only at the
// end, so Close does nothing after a failed open.
bool GlideRenderer::OpenDevice(Renderer& r) {
  grGlideInit();
  if (!grGetString(GR_HARDWARE)) {
    Report("Error: No 3DFX hardware found.");
    grGlideShutdown();
    return false;
  }
  FxI32 fbMemory = 0;
  FxI32 fbCount = 0;
  // grGet returns the number of bytes written, so 0 means the query failed.
  if (!grGet(GR_MEMORY_FB, sizeof fbMemory, &fbMemory) || !grGet(GR_NUM_FB, sizeof fbCount, &fbCount)) {
    grGlideShutdown();
    return false;
  }
  // The thresholds compare with the product exactly as the board reports it.
  unsigned long long m =
      static_cast<unsigned long long>(static_cast<FxU32>(fbMemory)) * static_cast<FxU32>(fbCount);
  FxI32 units = 1;
  grGet(GR_NUM_TMU, sizeof units, &units);
  // Any unit count other than 2 is treated as one unit. ForEachUnit, SetFilter and the ST1 layout
  // rely on this value.
  r.textureUnits = units == 2 ? 2 : 1;
  // A board that reports no frame-buffer memory falls back to its unified memory size for the
  // resolution thresholds.
  if (m == 0) {
    FxI32 uma = 0;
    grGet(GR_MEMORY_UMA, sizeof uma, &uma);
    m = static_cast<FxU32>(uma);
  }
  grSstSelect(0);

  // The screen globals are replaced with the chosen mode. They are written again below, because
  // the open loop may step down further.
  int index = ChooseResolution(g_ScreenWidth, g_ScreenHeight, m);
  if (index < 0) {
    Report("Error: Resolution not supported, please restart setup program.");
    grGlideShutdown();
    return false;
  }
  g_ScreenWidth = static_cast<std::uint32_t>(RESOLUTIONS[index].width);
  g_ScreenHeight = static_cast<std::uint32_t>(RESOLUTIONS[index].height);

  GrContext_t context = 0;
  // Tries the chosen mode, then each smaller entry of the ascending table. The index is left at
  // the mode that opened, or at -1 if none did.
  for (; index >= 0; --index) {
    context = OpenWindow(index);
    if (context) break;
  }
  if (!context) {
    Report("3DFX initialization error.");
    grGlideShutdown();
    return false;
  }
  r.context = context;
  r.resolution = index;
  // The context is kept in r.context before selection. It is cleared on failure so that later code
  // sees no open window.
  if (!grSelectContext(context)) {
    Report("3DFX context selection error.");
    grGlideShutdown();
    r.context = 0;
    return false;
  }
  g_ScreenWidth = static_cast<std::uint32_t>(RESOLUTIONS[index].width);
  g_ScreenHeight = static_cast<std::uint32_t>(RESOLUTIONS[index].height);

  // The fixed state that all drawing code assumes.
  guGammaCorrectionRGB(GAMMA, GAMMA, GAMMA);
  // Captureless lambdas convert to the plain function pointer that ForEachUnit takes.
  ForEachUnit(r, [](GrChipID_t tmu) { grTexMipMapMode(tmu, GR_MIPMAP_DISABLE, FXFALSE); });
  // Output alpha is the constant alpha scaled by the texture's alpha.
  grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL, GR_COMBINE_LOCAL_CONSTANT,
                 GR_COMBINE_OTHER_TEXTURE, FXFALSE);
  // Each unit passes its own texel through unchanged and wraps coordinates on both axes.
  ForEachUnit(r, [](GrChipID_t tmu) {
    grTexCombine(tmu, GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_FUNCTION_LOCAL,
                 GR_COMBINE_FACTOR_ZERO, FXFALSE, FXFALSE);
    grTexClampMode(tmu, GR_TEXTURECLAMP_WRAP, GR_TEXTURECLAMP_WRAP);
  });
  // Clearing, swapping and clearing again blanks both colour buffers before the first frame.
  grBufferClear(0, 0, 0);
  grBufferSwap(1);
  grBufferClear(0, 0, 0);

  grCoordinateSpace(GR_WINDOW_COORDS);
  grVertexLayout(GR_PARAM_XY, offsetof(ScreenVertex, x), GR_PARAM_ENABLE);
  grVertexLayout(GR_PARAM_PARGB, offsetof(ScreenVertex, colour), GR_PARAM_ENABLE);
  grVertexLayout(GR_PARAM_Z, offsetof(ScreenVertex, z), GR_PARAM_ENABLE);
  grVertexLayout(GR_PARAM_Q, offsetof(ScreenVertex, q), GR_PARAM_ENABLE);
  grVertexLayout(GR_PARAM_ST0, offsetof(ScreenVertex, s), GR_PARAM_ENABLE);
  // The second unit reads the same s,t offset as unit 0, so both units sample with one set of
  // coordinates.
  if (r.textureUnits > 1) grVertexLayout(GR_PARAM_ST1, offsetof(ScreenVertex, s), GR_PARAM_ENABLE);

  // Fog rises linearly over the table; the race puts in its own range.
  FxI32 entries = 0;
  grGet(GR_FOG_TABLE_ENTRIES, sizeof entries, &entries);
  if (entries > 1 && entries <= 256) {
    GrFog_t table[256];
    // For example, with 64 entries, entry 32 gets 32*255/63 = 129 after integer truncation, and
    // entry 63 gets 255.
    for (int i = 0; i < entries; ++i) table[i] = static_cast<GrFog_t>(i * 255 / (entries - 1));
    table[entries - 1] = 255;
    grFogTable(table);
  }

  r.deviceOpen = 1;
  FxI32 stateSize = 0;
  grGet(GR_GLIDE_STATE_SIZE, sizeof stateSize, &stateSize);
  delete[] r.savedState;
  // The old buffer is freed first so a repeated open does not keep two. The nothrow allocation
  // leaves savedState null on failure, and the save and restore calls are then skipped everywhere.
  r.savedState = stateSize > 0 ? new (std::nothrow) std::uint8_t[stateSize] : nullptr;
  // Captures the state built above so ResumeExclusiveWindow can restore it after the window has
  // been closed.
  if (r.savedState) grGlideGetState(r.savedState);
  return true;
}

// Engine factors with no case here, such as an unlisted enum value, yield the caller's fallback.
// SendBlend passes ONE for source and ZERO for destination, which together mean no blending.
GrAlphaBlendFnc_t GlideRenderer::BlendFactorConstant(std::int32_t factor, GrAlphaBlendFnc_t fallback) {
  switch (factor) {
    case BLEND_ZERO: return GR_BLEND_ZERO;
    case BLEND_ONE: return GR_BLEND_ONE;
    case BLEND_SRC_COLOUR: return GR_BLEND_SRC_COLOR;
    case BLEND_ONE_MINUS_SRC_COLOUR: return GR_BLEND_ONE_MINUS_SRC_COLOR;
    case BLEND_SRC_ALPHA: return GR_BLEND_SRC_ALPHA;
    case BLEND_ONE_MINUS_SRC_ALPHA: return GR_BLEND_ONE_MINUS_SRC_ALPHA;
    case BLEND_ONE_MINUS_DEST_COLOUR: return GR_BLEND_ONE_MINUS_DST_COLOR;
    default: return fallback;
  }
}

void GlideRenderer::SendBlend(const Renderer& r) {
  // Only an exact cached value of 1 enables blending. The alpha channel is always written
  // unblended (ONE, ZERO).
  if (r.cache.alphaBlendEnable == 1) {
    grAlphaBlendFunction(BlendFactorConstant(r.cache.srcBlend, GR_BLEND_ONE),
                         BlendFactorConstant(r.cache.destBlend, GR_BLEND_ZERO), GR_BLEND_ONE, GR_BLEND_ZERO);
  } else {
    grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ONE, GR_BLEND_ZERO);
  }
}

void GlideRenderer::SendColourCombine(const Renderer& r) {
  // Flat shading takes the constant colour as the local input, and Gouraud takes the iterated
  // vertex colour.
  const GrCombineLocal_t local = r.cache.shadeMode == SHADE_FLAT ? GR_COMBINE_LOCAL_CONSTANT : GR_COMBINE_LOCAL_ITERATED;
  // Any other blend leaves the combine unchanged. SetTextureBlend refuses all blends but these two
  // before they reach the cache.
  if (r.cache.textureBlend == TEXBLEND_MODULATE) {
    grColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL, local, GR_COMBINE_OTHER_TEXTURE, FXFALSE);
  } else if (r.cache.textureBlend == TEXBLEND_COLOUR) {
    grColorCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_NONE, local, GR_COMBINE_OTHER_NONE, FXFALSE);
  }
}

// ---- Renderer ------------------------------------------------------------------

Renderer::Renderer() {}

// Resets the fade to fully dark, fading in over one unit of time, with no callback. Only then does
// it open the device, so a failed open still leaves these fields defined.
bool Renderer::Open() {
  ForgetStates();
  fadeElapsed = 0.0f;
  fadeDarkness = 1.0f;
  fadeDuration = 1.0f;
  fadeDirection = FADE_IN;
  fadeCallback = nullptr;
  depthBias = 0;
  resolution = GlideRenderer::RESOLUTION_NONE;
  if (!GlideRenderer::OpenDevice(*this)) return false;

  // Glide clip bounds here are the last pixel, so 640x480 clips to 0..639 and 0..479. The view
  // globals use the same inclusive maxima.
  grClipWindow(0, 0, g_ScreenWidth - 1, g_ScreenHeight - 1);
  g_ViewWidth = static_cast<float>(g_ScreenWidth) - 1.0f;
  g_ViewHeight = static_cast<float>(g_ScreenHeight) - 1.0f;
  g_ViewRect = {0.0f, static_cast<float>(g_ScreenWidth) - 1.0f, 0.0f, static_cast<float>(g_ScreenHeight) - 1.0f};
  BuildFadeQuad(static_cast<float>(g_ScreenWidth), static_cast<float>(g_ScreenHeight));
  return true;
}

void Renderer::Close() {
  // A second call, or a call after a failed open, returns here because deviceOpen is 0.
  if (!deviceOpen) return;
  if (context) grSstWinClose(context);
  context = 0;
  grGlideShutdown();
  deviceOpen = 0;
  delete[] savedState;
  savedState = nullptr;
}

bool Renderer::ClearRect(int x0, int y0, int x1, int y1, bool) {
  // The trailing flag is ignored. The clip window limits the clear to the rectangle, then
  // full-screen clipping is restored so later draws are not cut.
  grClipWindow(static_cast<FxU32>(x0), static_cast<FxU32>(y0), static_cast<FxU32>(x1), static_cast<FxU32>(y1));
  // The colour comes from the renderer's clear colour with alpha 0. Depth and alpha buffers are
  // cleared to 0.
  grBufferClear(Rgba(clearRed, clearGreen, clearBlue), 0, 0);
  grClipWindow(0, 0, g_ScreenWidth - 1, g_ScreenHeight - 1);
  return true;
}

bool Renderer::RestoreSurfaces() {
  // Clears with a clip one pixel wider and taller than the usual full-screen bounds, then puts the
  // usual bounds back.
  grClipWindow(0, 0, g_ScreenWidth, g_ScreenHeight);
  grBufferClear(0, 0, 0);
  grClipWindow(0, 0, g_ScreenWidth - 1, g_ScreenHeight - 1);
  return true;
}

PresentResult Renderer::Present() {
  grBufferSwap(1);
  // The observer, if one is installed, runs after every swap. It is null until someone sets it.
  if (GlideRenderer::presentObserver) GlideRenderer::presentObserver();
  return PresentResult::SHOWN;
}

bool Renderer::DrawFade() {
  // When StepFade reports no fade is active, nothing is drawn and the frame is left as it is.
  if (!StepFade(g_FrameTime)) return true;
  const FxU32 dark = Channel(fadeDarkness);
  // For example, darkness 0.5 gives channel 127 and colour 0xFF7F7F7F. With the blend below, each
  // frame pixel is scaled by about 128/255, roughly half.
  const std::uint32_t colour = 0xFF000000u | (dark << 16) | (dark << 8) | dark;
  for (ScreenVertex& v : fadeQuad) v.colour = colour;
  // The frame is multiplied by 1 - darkness.
  SetSrcBlend(BLEND_ZERO);
  SetDestBlend(BLEND_ONE_MINUS_SRC_COLOUR);
  SetAlphaBlendEnable(true);
  SetZEnable(false);
  // Untextured, no alpha test; the texture manager forgets its selection so
  // that the next Select of any texture turns texturing back on.
  g_TextureManager.Select(0);
  // fadeQuad holds six vertices, two triangles covering the screen as built by BuildFadeQuad in
  // Open.
  grDrawVertexArrayContiguous(GR_TRIANGLES, 6, fadeQuad, sizeof(ScreenVertex));
  statistics.trianglesDrawn += 2;
  // Depth testing stays off and the zero/one-minus-source factors stay cached; the next drawing
  // code must set its own.
  SetAlphaBlendEnable(false);
  return true;
}

// ---- Cached states ---------------------------------------------------------------

bool Renderer::SetAlphaBlendEnable(bool on) {
  // Each cached setter sends to the board only when RenderStateChanged reports a change, so
  // repeating the same value makes no Glide call.
  if (RenderStateChanged(cache.alphaBlendEnable, on)) GlideRenderer::SendBlend(*this);
  return true;
}

bool Renderer::SetSrcBlend(BlendFactor factor) {
  if (RenderStateChanged(cache.srcBlend, factor)) GlideRenderer::SendBlend(*this);
  return true;
}

bool Renderer::SetDestBlend(BlendFactor factor) {
  if (RenderStateChanged(cache.destBlend, factor)) GlideRenderer::SendBlend(*this);
  return true;
}

bool Renderer::SetZEnable(bool on) {
  if (RenderStateChanged(cache.zEnable, on)) grDepthBufferMode(on ? GR_DEPTHBUFFER_ZBUFFER : GR_DEPTHBUFFER_DISABLE);
  return true;
}

bool Renderer::SetZWriteEnable(bool on) {
  if (RenderStateChanged(cache.zWriteEnable, on)) grDepthMask(on ? FXTRUE : FXFALSE);
  return true;
}

bool Renderer::SetZFunc(DepthCompare compare) {
  // Larger depth is nearer.
  if (RenderStateChanged(cache.zFunc, compare)) grDepthBufferFunction(compare == DEPTH_NEARER ? GR_CMP_GREATER : GR_CMP_GEQUAL);
  return true;
}

bool Renderer::SetZVisibleEnable(bool on) {
  // This and the other setters that only call RenderStateChanged keep the value in the cache and
  // send nothing to Glide.
  RenderStateChanged(cache.zVisible, on);
  return true;
}

bool Renderer::SetFogEnable(bool on) {
  // Fog is looked up in the fog table by each vertex's q.
  if (RenderStateChanged(cache.fogEnable, on)) grFogMode(on ? GR_FOG_WITH_TABLE_ON_Q : GR_FOG_DISABLE);
  return true;
}

bool Renderer::SetFogRange(float nearDistance, float farDistance) {
  FxI32 entries = 0;
  grGet(GR_FOG_TABLE_ENTRIES, sizeof entries, &entries);
  // A board that reports no usable table size keeps its table.
  if (entries <= 0 || entries > 256) return true;
  GrFog_t table[256];
  // The linear table from the given distances replaces the ramp that OpenDevice loaded.
  guFogGenerateLinear(table, nearDistance, farDistance);
  grFogTable(table);
  return true;
}

bool Renderer::SetFogColour(float red, float green, float blue) {
  // The fog colour word carries alpha 0, as Rgba builds it.
  grFogColorValue(Rgba(red, green, blue));
  return true;
}

bool Renderer::SetTextureFilter(bool bilinear) {
  if (RenderStateChanged(cache.textureFilter, bilinear))
    SetFilter(*this, bilinear ? GR_TEXTUREFILTER_BILINEAR : GR_TEXTUREFILTER_POINT_SAMPLED);
  return true;
}

bool Renderer::SetTextureBlend(TextureBlend blend) {
  // Unsupported blends fail before the cache is touched, so the cache holds only these two values.
  if (blend != TEXBLEND_MODULATE && blend != TEXBLEND_COLOUR) return false;
  if (RenderStateChanged(cache.textureBlend, blend)) GlideRenderer::SendColourCombine(*this);
  return true;
}

bool Renderer::SetShadeMode(ShadeMode mode) {
  if (RenderStateChanged(cache.shadeMode, mode)) GlideRenderer::SendColourCombine(*this);
  return true;
}

bool Renderer::SetStippledAlpha(bool on) {
  RenderStateChanged(cache.stippledAlpha, on);
  return true;
}

bool Renderer::SetSpecularEnable(bool on) {
  RenderStateChanged(cache.specular, on);
  return true;
}

bool Renderer::SetAntiAliasEnable(bool on) {
  RenderStateChanged(cache.antiAlias, on);
  return true;
}

bool Renderer::SetEdgeAntiAliasEnable(bool on) {
  RenderStateChanged(cache.edgeAntiAlias, on);
  return true;
}

bool Renderer::SetPerspectiveCorrection(bool on) {
  // Glide always interpolates texture coordinates by q.
  RenderStateChanged(cache.perspectiveCorrection, on);
  return true;
}

bool Renderer::SetColourKeyEnable(bool on) {
  if (RenderStateChanged(cache.colourKey, on)) grChromakeyMode(on ? GR_CHROMAKEY_ENABLE : GR_CHROMAKEY_DISABLE);
  return true;
}

bool Renderer::SetDitherEnable(bool on) {
  if (RenderStateChanged(cache.dither, on)) grDitherMode(on ? GR_DITHER_2x2 : GR_DITHER_DISABLE);
  return true;
}

bool Renderer::SetFillMode(FillMode mode) {
  RenderStateChanged(cache.fillMode, mode);
  return true;
}

bool Renderer::SetCullMode(CullMode mode) {
  // Every cull mode turns culling off on the board; only the cached value differs.
  if (RenderStateChanged(cache.cullMode, mode)) grCullMode(GR_CULL_DISABLE);
  return true;
}

// Not cached, so Glide is called on every use. When keyed, a pixel passes only if its alpha is
// greater than the texture manager's reference. Otherwise every pixel passes.
bool Renderer::SetAlphaTest(bool keyed) {
  if (keyed) {
    grAlphaTestFunction(GR_CMP_GREATER);
    grAlphaTestReferenceValue(g_TextureManager.alphaReference);
  } else {
    grAlphaTestFunction(GR_CMP_ALWAYS);
  }
  return true;
}

// Source ONE and destination ONE are cached while blending is off, and SendBlend sends ONE/ZERO
// then. A later SetAlphaBlendEnable(true) is what sends additive blending.
bool Renderer::SetDefaultStates() {
  SetAntiAliasEnable(false);
  SetEdgeAntiAliasEnable(false);
  SetShadeMode(SHADE_GOURAUD);
  SetPerspectiveCorrection(true);
  SetTextureFilter(true);
  SetTextureBlend(TEXBLEND_MODULATE);
  SetZEnable(true);
  SetZWriteEnable(true);
  SetZFunc(DEPTH_NEARER_OR_EQUAL);
  SetZVisibleEnable(false);
  SetAlphaBlendEnable(false);
  SetStippledAlpha(false);
  SetSrcBlend(BLEND_ONE);
  SetDestBlend(BLEND_ONE);
  SetColourKeyEnable(false);
  SetFillMode(FILL_SOLID);
  SetDitherEnable(true);
  SetSpecularEnable(false);
  SetCullMode(CULL_NONE);
  SetFogEnable(false);
  return true;
}

// ---- Drawing -------------------------------------------------------------------------

bool Renderer::DrawTriangles(std::uint16_t count, const ScreenVertex* vertices) {
  // Counts that are not whole triangles are refused without drawing. Zero succeeds without a Glide
  // call. A 16-bit count caps one call at 21845 triangles.
  if (count % 3 != 0) return false;
  if (count == 0) return true;
  grDrawVertexArrayContiguous(GR_TRIANGLES, count, const_cast<ScreenVertex*>(vertices), sizeof(ScreenVertex));
  statistics.trianglesDrawn += count / 3u;
  return true;
}

bool Renderer::DrawPoints(std::uint16_t count, const ScreenVertex* vertices) {
  if (count == 0) return true;
  // Points are not added to the triangle statistics.
  grDrawVertexArrayContiguous(GR_POINTS, count, const_cast<ScreenVertex*>(vertices), sizeof(ScreenVertex));
  return true;
}

bool Renderer::DrawFullScreenImage(const std::uint16_t* pixels, int strideBytes) {
  // Writes 16-bit 565 pixels straight into the back buffer with no pixel pipeline. The result is
  // true when Glide reports that the write succeeded.
  return grLfbWriteRegion(GR_BUFFER_BACKBUFFER, 0, 0, GR_LFB_SRC_FMT_565, g_ScreenWidth - 1, g_ScreenHeight - 1,
                          FXFALSE, strideBytes, const_cast<std::uint16_t*>(pixels)) != FXFALSE;
}

// ---- Texture budget ------------------------------------------------------------------

void Renderer::AssignTextureSizeClasses(std::uint16_t groupsInUse) {
  // Every entry starts at 8. Entries 45 and 46 are fixed at 1 and lie beyond the halving range, so
  // they keep that value.
  for (int i = 0; i < TEXTURE_SIZE_CLASS_COUNT; ++i) g_TextureSizeClasses[i] = 8;
  g_TextureSizeClasses[45] = 1;
  g_TextureSizeClasses[46] = 1;

  FxI32 perUnit = 0;
  grGet(GR_MEMORY_TMU, sizeof perUnit, &perUnit);
  // The budget is the texture memory of all units minus the reserve. It can be negative, and then
  // the loop below halves every counted entry down to 1 and stops.
  const long long budget =
      static_cast<long long>(textureUnits) * static_cast<FxU32>(perUnit) - TEXTURE_BUDGET_RESERVE;

  // Groups are capped at 8 and riders at 20. With 20 riders, no rider entries are left out of the
  // count.
  const int groups = groupsInUse > 8 ? 8 : groupsInUse;
  const std::uint32_t riders = g_RiderCount > 20 ? 20 : g_RiderCount;
  long long total = 0;
  for (int i = 0; i < TEXTURE_SIZE_CLASS_COUNT; ++i) {
    // For example, an entry at 8 costs 8*8*2048 = 131072; after one halving to 4 it costs 32768.
    if (SizeClassCounted(i, groups, riders)) total += SizeClassCost(g_TextureSizeClasses[i]);
  }

  // Halve the counted groups in turn, entry 0 first. An entry stops at 1
  // (32 pixels): when every one has, the budget cannot be met and the
  // table stays as it is.
  int next = 0;
  while (total > budget) {
    bool reducible = false;
    for (int tries = 0; tries <= LAST_REDUCIBLE_SIZE_CLASS && !reducible; ++tries) {
      const int i = next;
      // next survives across passes of the outer loop, so successive halvings go round the entries
      // rather than hitting entry 0 again.
      next = next == LAST_REDUCIBLE_SIZE_CLASS ? 0 : next + 1;
      // Entries left out of the count, or already at 1, are passed over. tries <= 33 covers all 34
      // entries once, so a pass that finds none stops the loop.
      if (!SizeClassCounted(i, groups, riders) || g_TextureSizeClasses[i] <= 1) continue;
      total -= SizeClassCost(g_TextureSizeClasses[i]);
      g_TextureSizeClasses[i] = static_cast<std::uint8_t>(g_TextureSizeClasses[i] >> 1);
      total += SizeClassCost(g_TextureSizeClasses[i]);
      reducible = true;
    }
    if (!reducible) break;
  }
}

// ---- Statistics ------------------------------------------------------------------------

void Renderer::GetStatistics(RendererStatistics* out) {
  // What was sent into the pipeline is counted there.
  statistics.trianglesIn = g_GeometryPipeline.trianglesReceived;
  statistics.verticesIn = g_GeometryPipeline.positionsTransformed;
  FxI32 pixels = 0;
  // Pixel output is queried only with the device open and a successful grGet. Otherwise the last
  // stored count is reported.
  if (deviceOpen && grGet(GR_STATS_PIXELS_OUT, sizeof pixels, &pixels)) statistics.pixelsWritten = static_cast<FxU32>(pixels);
  *out = statistics;
}

// The board draws in 16-bit colour.
std::uint32_t Renderer::ColourDepth() { return 16; }
bool Renderer::MonochromeDevice() { return false; }

void Renderer::ShowOutOfMemoryBox() {
  ShowMessageBox("Error: not enough memory.\nAborting program execution.", MESSAGE_BOX_CAPTION,
                 MESSAGE_BOX_OUT_OF_MEMORY);
}

void Renderer::ResetStatistics() {
  // Zeroes the pipeline counters too, so the next GetStatistics reports both halves from the same
  // starting point.
  statistics = {};
  g_GeometryPipeline.positionsTransformed = 0;
  g_GeometryPipeline.trianglesReceived = 0;
  g_GeometryPipeline.verticesEmitted = 0;
  g_GeometryPipeline.trianglesEmitted = 0;
  // The board's pixel counters are reset only while Glide is running.
  if (deviceOpen) grReset(GR_STATS_PIXELS);
}

// ---- The Glide window around deactivation and movies ----------------------------------------

bool Renderer::HoldsExclusiveWindow() { return deviceOpen != 0; }

bool Renderer::ClosesWindowForMovies() { return true; }

void Renderer::SuspendExclusiveWindow() {
  // Already closed (a deactivation after a failed reopen): nothing to save.
  if (context == 0) return;
  // Saves the current Glide state, including changes made since OpenDevice, so the reopened window
  // gets it back.
  if (savedState) grGlideGetState(savedState);
  if (!grSstWinClose(context)) Report("Error: Failed closing 3DFX device.");
  // The context is cleared even when the close fails, so the next resume tries a fresh open.
  context = 0;
}

bool Renderer::ResumeExclusiveWindow(bool selectContext) {
  // An activation that no deactivation preceded finds the window open.
  if (context != 0) return true;
  // A stored index outside the table falls back to 1 (640x480). Only this one mode is tried, with
  // no step-down loop as in OpenDevice.
  const int index = resolution >= 0 && resolution < GlideRenderer::RESOLUTION_COUNT ? resolution : 1;
  const GrContext_t reopened = OpenWindow(index);
  if (!reopened) {
    Report("Error: 3DFX re-initialization failed.");
    return false;
  }
  context = reopened;
  // A false flag skips context selection, and the reopened context is used as returned.
  if (selectContext && !grSelectContext(context)) {
    Report("Error: 3DFX context selection failed.");
    return false;
  }
  if (savedState) grGlideSetState(savedState);
  guGammaCorrectionRGB(GAMMA, GAMMA, GAMMA);
  // The full-size rectangle gives the clip a maximum of the screen width and height, one more than
  // the usual bounds, as in RestoreSurfaces.
  ClearRect(0, 0, static_cast<int>(g_ScreenWidth), static_cast<int>(g_ScreenHeight), true);
  return true;
}
