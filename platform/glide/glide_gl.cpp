// The OpenGL back end of the virtual board: an OpenGL 3.3 core context on the
// window's SDL window (EGL under SDL's offscreen driver), the frame in two
// colour textures and one depth buffer at the opened resolution, one shader
// program per combination of combine, test and fog modes in use, and the
// presentation of the front buffer scaled into the window with gamma.
//
// The frame is stored with Glide's y as OpenGL's row index, so clip windows,
// linear-frame-buffer writes and read-back need no flipping; only the
// presentation turns it upright.
#include <SDL.h>

#include <GL/glcorearb.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/gl/gl_functions.h"
#include "platform/glide/glide.h"
#include "platform/glide/glide_internal.h"
#include "platform/win32/timer.h"

namespace {

using namespace kgl;
using namespace glide_internal;

// Vertex attribute slots.
enum Attribute : GLuint { kXY, kColor, kAlpha, kZ, kQ, kST0, kST1, kQ0, kQ1, kAttributeCount };

// Texture units: 0 and 1 for the board's units, 6 and 7 for presentation
// and uploads (so that they never disturb the bindings of the draws).
constexpr GLenum kPresentFrameUnit = GL_TEXTURE6;
// Besides uploads, this unit is where the presentation programs sample the gamma table (uGamma is
// set to 7 in Open), so PresentFrame binds the gamma texture here again before each presentation.
constexpr GLenum kWorkUnit = GL_TEXTURE7;

// Everything that picks a program, as plain numbers: cheap to build and to
// compare at every draw.
using ProgramKey = std::array<FxI32, 32>;

// One linked draw program, with its uniform locations and the values last sent to it. Uniforms
// belong to the program object, so each Program keeps its own copy and SendUniforms sends only
// what differs from it.
struct Program {
  GLuint id = 0;
  // A location stays -1 when the linked program has no such uniform; OpenGL ignores glUniform
  // calls made with location -1.
  GLint uScreen = -1, uConst = -1, uAlphaRef = -1, uChroma = -1, uFogColor = -1, uFog = -1;
  GLint uScale0 = -1, uScale1 = -1;
  // Uniform values last sent.
  GrColor_t constant = 0, chroma = 0, fogColor = 0;
  // Starts at -1 and the others at impossible values, but only the sent flag forces the first
  // send.
  int alphaRef = -1;
  float scale[2][2] = {{-1, -1}, {-1, -1}};
  // A byte copy of the fog table last sent, compared with memcmp against the state's table.
  GrFog_t fog[kFogEntries] = {};
  // False until SendUniforms has run once for this program; while false, every uniform is sent
  // whatever the cached values say.
  bool sent = false;
};

// One uploaded texture. It is found by tmu, start address, large LOD, aspect and format, and
// [begin, end) is the byte range it was read from in that unit's texture memory, which
// InvalidateTextures tests for overlap.
struct CachedTexture {
  int tmu;
  // Half-open range: end = begin + width * height * bytes per texel, as TextureFor computes it.
  FxU32 begin, end;
  GrLOD_t lod;
  GrAspectRatio_t aspect;
  GrTextureFormat_t format;
  GLuint id;
};

// What the fixed-function part of OpenGL was last given.
struct Applied {
  // False means the OpenGL state is unknown: the next ApplyFixed redoes the one-time setup and
  // resets every field below to its sentinel, so each later comparison sends its state again.
  bool valid = false;
  GLuint fbo = 0;
  GLuint program = 0;
  // -1 sentinels differ from any real mode, so the first ApplyDrawState after a reset sends every
  // setting.
  GrAlphaBlendFnc_t rgbSrc = -1, rgbDst = -1, alphaSrc = -1, alphaDst = -1;
  GrDepthBufferMode_t depthMode = -1;
  GrCmpFnc_t depthFunction = -1;
  FxBool depthMask = -1;
  GrCullMode_t cullMode = -1;
  // ~0u per edge differs from any real clip window, so the first ApplyFixed after a reset calls
  // glScissor.
  FxU32 clip[4] = {~0u, ~0u, ~0u, ~0u};
  // ~0u differs from 0, which TextureFor returns when it has no texture, so even a zero is bound
  // at least once.
  GLuint texture[2] = {~0u, ~0u};
  GLuint sampler[2] = {~0u, ~0u};
  // Vertex layout of the attribute pointers.
  FxI32 offsets[kAttributeCount] = {};
  FxU32 stride = 0;
  // Cleared by a reset of Applied, so ApplyLayout sets every pointer again after anything else has
  // used the vertex array.
  bool layoutValid = false;
};

// Defined with the replay code further down; Backend only holds a pointer to it.
struct PlainReplay;

// The whole back end for the one open window, reached through g_backend. Open builds it, Close
// destroys it, and every entry point returns early while it is absent.
struct Backend {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  int width = 0, height = 0;
  // Two RGBA8 textures at the opened resolution, each the colour attachment of the framebuffer
  // with the same index.
  GLuint color[2] = {0, 0};
  GLuint fbo[2] = {0, 0};
  // One 16-bit depth renderbuffer attached to both framebuffers, so depth is not exchanged when
  // front and back change places.
  GLuint depth = 0;
  // Swap flips it before presenting, so the buffer just drawn becomes the one shown and the old
  // front is drawn into next.
  int front = 0;  // index of the front buffer; the other is drawn into
  GLuint vao = 0, vbo = 0;
  // vboSize is the size of the vbo's current storage and vboOffset where the next small array may
  // start. Both are set to 0 after a large upload, which makes the next small one allocate a new
  // ring.
  GLsizeiptr vboSize = 0, vboOffset = 0;
  // An entry whose id is 0 records a program that failed to compile or link, so GetProgram returns
  // null at once instead of building it again at every draw.
  std::map<ProgramKey, Program> programs;
  GLuint presentProgram[2] = {0, 0};  // scaled, exact
  GLuint presentVao = 0, gammaTexture = 0;
  // Location of uOrigin in the exact presentation program, the only one that has it.
  GLint presentOrigin = -1;
  GammaTable gamma{};
  // False until the gamma table has been uploaded once; after that, PresentFrame uploads only when
  // the table differs from gamma.
  bool gammaSent = false;
  // Searched linearly by TextureFor; entries leave only through InvalidateTextures or Close.
  std::vector<CachedTexture> textures;
  // Indexed [min filter bilinear][mag filter bilinear][s clamp 0..2][t clamp 0..2]. Each sampler
  // is created on first use and shared by both units and by the replay.
  GLuint samplers[2][2][3][3] = {};
  Applied applied;
  // The state of the last draw, while OpenGL still holds it.
  platform::GlideState drawn{};
  // The stride the batch was gathered with; FlushBatch uploads the batch with it.
  FxU32 drawnStride = 0;
  // Cleared by Clear, InvalidateTextures and at the start of a changed Draw, so that the next Draw
  // sends its state again instead of trusting the memcmp against drawn.
  bool drawnValid = false;
  // Consecutive draws of one kind of list (triangles, lines, points) in the
  // state of the last draw, gathered for one upload and one draw call: the
  // 2D widgets come two triangles at a time, and a call costs far more than
  // its vertices. Drawn before anything else reaches OpenGL.
  std::vector<FxU8> batch;
  // The OpenGL mode of the gathered vertices. A draw of another mode flushes the batch first,
  // because one call can draw only one mode.
  GLenum batchMode = GL_TRIANGLES;
  // The number of gathered vertices; 0 means the batch is empty and FlushBatch does nothing.
  FxU32 batchVertices = 0;
  // -1 is no valid interval, so the first Swap always calls SDL_GL_SetSwapInterval.
  int swapInterval = -1;
  // A swap that asks for the display's rate holds the game to about 60 Hz
  // even where the swap does not wait (no vsync, headless).
  platform::FramePacer pacer{1000.0 / 60.0};
  // Pixel statistics: occlusion queries, counted once asked for.
  bool countPixels = false;
  // The name of the running GL_SAMPLES_PASSED query, 0 when none is running.
  GLuint activeQuery = 0;
  // endedQueries hold results not yet read by PixelsOut; freeQueries are names read or discarded,
  // ready for BeginQuery to reuse.
  std::vector<GLuint> endedQueries, freeQueries;
  // The sum of the results read so far; ResetPixels sets it back to 0.
  std::uint64_t pixels = 0;
  // The plain-OpenGL benchmark's own objects.
  GLuint benchProgram = 0, benchTexture = 0, benchVao = 0, benchVbo = 0;
  GLint benchScreen = -1, benchScale = -1;
  PlainReplay* replay = nullptr;  // the plain program's prepared frame
  // Compared by address alone, so the benchmark uploads its texture again only when the pointer or
  // the size changes.
  const FxU16* benchTexels = nullptr;
  int benchTexWidth = 0, benchTexHeight = 0;
};

// Only one back end exists at a time: Open refuses while this is set, and Close clears it.
Backend* g_backend = nullptr;
// When false, Swap skips the pacer's wait even if a synchronised swap was asked for.
bool g_framePacing = true;

// Declared here so that Close can free the replay, whose type is defined later in the file.
void DeletePlainReplay(Backend& b);

// Glide's compare codes 0 to 7 map in order onto OpenGL's; for example, 3 gives GL_LEQUAL. Any
// code outside that range gives GL_ALWAYS.
GLenum CompareFunction(GrCmpFnc_t f) {
  static constexpr GLenum kMap[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                    GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return f >= 0 && f <= 7 ? kMap[f] : GL_ALWAYS;
}

// Glide's colour factors mean the other side's colour as source factors.
GLenum BlendFactor(GrAlphaBlendFnc_t f, bool source) {
  switch (f) {
    case GR_BLEND_ZERO: return GL_ZERO;
    case GR_BLEND_SRC_ALPHA: return GL_SRC_ALPHA;
    case GR_BLEND_SRC_COLOR: return source ? GL_DST_COLOR : GL_SRC_COLOR;
    case GR_BLEND_DST_ALPHA: return GL_DST_ALPHA;
    case GR_BLEND_ONE: return GL_ONE;
    case GR_BLEND_ONE_MINUS_SRC_ALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case GR_BLEND_ONE_MINUS_SRC_COLOR: return source ? GL_ONE_MINUS_DST_COLOR : GL_ONE_MINUS_SRC_COLOR;
    case GR_BLEND_ONE_MINUS_DST_ALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case GR_BLEND_ALPHA_SATURATE: return source ? GL_SRC_ALPHA_SATURATE : GL_SRC_COLOR;
    // An unknown factor becomes ONE as a source and ZERO as a destination, so a pair of unknown
    // factors leaves the fragment unblended.
    default: return source ? GL_ONE : GL_ZERO;
  }
}

// Returns the shader name, or 0 after printing up to 2048 bytes of the compiler log and deleting
// the shader; callers take 0 as failure.
GLuint Compile(GLenum kind, const std::string& source) {
  GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "Kelvarro: shader compilation failed:\n%s\n", log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Compiles both stages even when the first fails, links only if both compiled, and returns 0 on
// any failure. The shaders are deleted afterwards in every case, since a linked program keeps what
// it needs.
GLuint Link(const std::string& vertex, const std::string& fragment) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment);
  GLuint program = 0;
  if (vs != 0 && fs != 0) {
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[2048];
      glGetProgramInfoLog(program, sizeof log, nullptr, log);
      std::fprintf(stderr, "Kelvarro: shader link failed:\n%s\n", log);
      glDeleteProgram(program);
      program = 0;
    }
  }
  // Deleting an attached shader only marks it for deletion; OpenGL frees it together with the
  // program.
  if (vs != 0) glDeleteShader(vs);
  if (fs != 0) glDeleteShader(fs);
  return program;
}

// ---------------------------------------------------------------------------
// The draw program.

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aXY;
layout(location = 1) in vec4 aColor;
layout(location = 2) in float aAlpha;
layout(location = 3) in float aZ;
layout(location = 4) in float aQ;
layout(location = 5) in vec2 aST0;
layout(location = 6) in vec2 aST1;
layout(location = 7) in float aQ0;
layout(location = 8) in float aQ1;
uniform vec2 uScreen;
noperspective out vec4 vColor;
noperspective out vec3 vTex0;
noperspective out vec3 vTex1;
noperspective out float vQ;
void main() {
  gl_Position = vec4(aXY * (2.0 / uScreen) - 1.0, aZ * (2.0 / 65535.0) - 1.0, 1.0);
#if COLOR_SOURCE == 0
  vColor = aColor;
#elif COLOR_SOURCE == 1
  vColor = vec4(aColor.rgb * (1.0 / 255.0), 1.0);
#else
  vColor = vec4(1.0);
#endif
#if ALPHA_SOURCE == 1
  vColor.a = aAlpha * (1.0 / 255.0);
#elif ALPHA_SOURCE == 2
  vColor.a = 1.0;
#endif
  vColor = clamp(vColor, 0.0, 1.0);
#if HAS_Q0
  vTex0 = vec3(aST0, aQ0);
#else
  vTex0 = vec3(aST0, aQ);
#endif
#if HAS_ST1
  vec2 st1 = aST1;
#else
  vec2 st1 = aST0;  // unit 1 gets unit 0's coordinates
#endif
#if HAS_Q1
  vTex1 = vec3(st1, aQ1);
#elif HAS_Q0
  vTex1 = vec3(st1, aQ0);
#else
  vTex1 = vec3(st1, aQ);
#endif
  vQ = aQ;
}
)";

// The board's fog table: uFog's 64 entries on w = 1 / q, between entries
// linearly. Appended to a shader that declares uFog and FogAt.
const char* const kFogTable = R"(
float FogAt(float q) {
  if (q <= 0.0) return uFog[63];
  float w = 1.0 / q;
  if (w <= 1.0) return uFog[0];
  // Four entries per doubling of w: entry 4e + m lies at 2^(3 + e) / (8 - m).
  float e = floor(log2(w));
  float m = min(floor(8.0 * (1.0 - exp2(e) / w)), 3.0);
  int i = int(e) * 4 + int(m);
  if (i >= 63) return uFog[63];
  float w0 = exp2(e + 3.0) / (8.0 - m);
  float w1 = exp2(e + 3.0) / (7.0 - m);
  return mix(uFog[i], uFog[i + 1], clamp((w - w0) / (w1 - w0), 0.0, 1.0));
}
)";

// Has no #version line: GetProgram puts the version and the defines in front of it, and kFogTable
// after it, which is why FogAt is only declared here. Unit 1's combine output becomes unit 0's
// other input, and unit 0's output is the texel of the colour and alpha combine. The alpha test
// compares alpha rounded to 0..255 with uAlphaRef, the chroma key compares the other colour
// rounded to bytes with uChroma, and fog mixes last. The defines hold the raw Glide values, which
// Factor and Combine test by number.
const char* const kFragmentShader = R"(
noperspective in vec4 vColor;
noperspective in vec3 vTex0;
noperspective in vec3 vTex1;
noperspective in float vQ;
uniform sampler2D uTex0;
uniform sampler2D uTex1;
uniform vec2 uScale0;
uniform vec2 uScale1;
uniform vec4 uConst;
uniform float uAlphaRef;
uniform vec3 uChroma;
uniform vec3 uFogColor;
uniform float uFog[64];
layout(location = 0) out vec4 oColor;

// A combine factor. tex: the texture unit's factors (detail and level-of-
// detail fraction are 0 here), else the colour and alpha units'.
vec3 Factor(int f, vec3 local, float localA, float otherA, vec4 texel, bool tex) {
  if (f == 0) return vec3(0.0);
  if (f == 1) return local;
  if (f == 2) return vec3(otherA);
  if (f == 3) return vec3(localA);
  if (f == 4) return tex ? vec3(0.0) : vec3(texel.a);
  if (f == 5) return tex ? vec3(0.0) : texel.rgb;
  if (f == 8) return vec3(1.0);
  if (f == 9) return 1.0 - local;
  if (f == 10) return vec3(1.0 - otherA);
  if (f == 11) return vec3(1.0 - localA);
  if (f == 12) return tex ? vec3(1.0) : vec3(1.0 - texel.a);
  if (f == 13) return vec3(1.0);
  return vec3(0.0);
}

vec3 Combine(int fn, vec3 f, vec3 local, float localA, vec3 other, bool invert) {
  vec3 r = vec3(0.0);
  if (fn == 1) r = local;
  else if (fn == 2) r = vec3(localA);
  else if (fn == 3) r = f * other;
  else if (fn == 4) r = f * other + local;
  else if (fn == 5) r = f * other + localA;
  else if (fn == 6) r = f * (other - local);
  else if (fn == 7) r = f * (other - local) + local;
  else if (fn == 8) r = f * (other - local) + localA;
  else if (fn == 9) r = local - f * local;
  else if (fn == 16) r = localA - f * local;
  r = clamp(r, 0.0, 1.0);
  return invert ? 1.0 - r : r;
}

vec4 TexUnit(int rgbFn, int rgbF, int aFn, int aF, bool rgbInv, bool aInv, vec4 local, vec4 other) {
  vec3 rgb = Combine(rgbFn, Factor(rgbF, local.rgb, local.a, other.a, local, true), local.rgb, local.a,
                     other.rgb, rgbInv);
  float a = Combine(aFn, Factor(aF, vec3(local.a), local.a, other.a, local, true), vec3(local.a), local.a,
                    vec3(other.a), aInv).x;
  return vec4(rgb, a);
}

float FogAt(float q);  // the board's fog table, kFogTable

void main() {
  vec4 upstream = vec4(0.0);
#if USE_T1
  vec4 s1 = texture(uTex1, vTex1.xy / (vTex1.z * uScale1));
  upstream = TexUnit(T1_RGB_FN, T1_RGB_F, T1_A_FN, T1_A_F, T1_RGB_INV != 0, T1_A_INV != 0, s1, vec4(0.0));
#endif
  vec4 texel = upstream;
#if USE_T0
  vec4 s0 = texture(uTex0, vTex0.xy / (vTex0.z * uScale0));
  texel = TexUnit(T0_RGB_FN, T0_RGB_F, T0_A_FN, T0_A_F, T0_RGB_INV != 0, T0_A_INV != 0, s0, upstream);
#endif
  vec4 iter = vColor;
  vec3 cLocal = CC_LOCAL == 1 ? uConst.rgb : iter.rgb;
  vec3 cOther = CC_OTHER == 0 ? iter.rgb : (CC_OTHER == 1 ? texel.rgb : uConst.rgb);
  float aLocal = AC_LOCAL == 1 ? uConst.a : (AC_LOCAL == 2 ? gl_FragCoord.z : iter.a);
  float aOther = AC_OTHER == 0 ? iter.a : (AC_OTHER == 1 ? texel.a : uConst.a);
  vec3 rgb = Combine(CC_FN, Factor(CC_F, cLocal, aLocal, aOther, texel, false), cLocal, aLocal, cOther,
                     CC_INV != 0);
  float a = Combine(AC_FN, Factor(AC_F, vec3(aLocal), aLocal, aOther, texel, false), vec3(aLocal), aLocal,
                    vec3(aOther), AC_INV != 0).x;
#if ALPHA_TEST != 7
  float a8 = floor(a * 255.0 + 0.5);
#if ALPHA_TEST == 0
  discard;
#elif ALPHA_TEST == 1
  if (!(a8 < uAlphaRef)) discard;
#elif ALPHA_TEST == 2
  if (!(a8 == uAlphaRef)) discard;
#elif ALPHA_TEST == 3
  if (!(a8 <= uAlphaRef)) discard;
#elif ALPHA_TEST == 4
  if (!(a8 > uAlphaRef)) discard;
#elif ALPHA_TEST == 5
  if (!(a8 != uAlphaRef)) discard;
#elif ALPHA_TEST == 6
  if (!(a8 >= uAlphaRef)) discard;
#endif
#endif
#if CHROMA
  if (all(equal(floor(cOther * 255.0 + 0.5), uChroma))) discard;
#endif
#if FOG
  rgb = mix(rgb, uFogColor, FogAt(vQ));
#endif
  oColor = vec4(rgb, a);
}
)";

// The functions up to 0x8 are Combine's forms that read other; the two beyond it (9 and 16 in the
// shader) scale local only, but still use the factor.
bool UsesOther(GrCombineFunction_t fn) { return fn >= GR_COMBINE_FUNCTION_SCALE_OTHER && fn <= 0x8; }
bool UsesFactor(GrCombineFunction_t fn) { return fn >= GR_COMBINE_FUNCTION_SCALE_OTHER; }
// The factors that the colour and alpha units take from the texel.
bool TextureFactor(GrCombineFactor_t f) {
  return f == GR_COMBINE_FACTOR_TEXTURE_ALPHA || f == GR_COMBINE_FACTOR_TEXTURE_RGB ||
         f == GR_COMBINE_FACTOR_ONE_MINUS_TEXTURE_ALPHA;
}
// True when the combine needs the texel: the function reads other and other is the texture, or the
// factor is a texture factor, or the factor is other's alpha while other is the texture.
bool CombineReadsTexture(const platform::GlideCombine& c) {
  return (UsesOther(c.function) && c.other == GR_COMBINE_OTHER_TEXTURE) ||
         (UsesFactor(c.function) && (TextureFactor(c.factor) ||
                                     ((c.factor == GR_COMBINE_FACTOR_OTHER_ALPHA ||
                                       c.factor == GR_COMBINE_FACTOR_ONE_MINUS_OTHER_ALPHA) &&
                                      c.other == GR_COMBINE_OTHER_TEXTURE)));
}
// True when unit 0's colour or alpha combine reads its upstream input, which is unit 1's output;
// ChooseProgram samples unit 1 only then, unless unit 0 is unused.
bool TexCombineReadsOther(const platform::GlideTexCombine& c) {
  auto other = [](GrCombineFunction_t fn, GrCombineFactor_t f) {
    return UsesOther(fn) || (UsesFactor(fn) && (f == GR_COMBINE_FACTOR_OTHER_ALPHA ||
                                                f == GR_COMBINE_FACTOR_ONE_MINUS_OTHER_ALPHA));
  };
  return other(c.rgbFunction, c.rgbFactor) || other(c.alphaFunction, c.alphaFactor);
}

// The textures a draw samples, and the key of the program that draws it.
struct ProgramChoice {
  bool useT0 = false, useT1 = false;
  ProgramKey key{};
};

// Builds the key in a fixed order: 5 numbers for each of the colour and alpha combines, 5 for each
// texture unit, then 8 for the test, key, fog and vertex-source choices. That makes 28 numbers,
// and the last 4 of the 32 stay 0. An unused unit contributes -1s, so states that differ only in
// an unused unit's combine share a program.
ProgramChoice ChooseProgram(const platform::GlideState& s) {
  ProgramChoice c;
  // A chroma key compares the other colour, so it needs the texture whenever other is the texture,
  // even if the combine itself does not read it.
  bool texture = CombineReadsTexture(s.colorCombine) || CombineReadsTexture(s.alphaCombine) ||
                 (s.chromakeyMode != GR_CHROMAKEY_DISABLE && s.colorCombine.other == GR_COMBINE_OTHER_TEXTURE);
  c.useT0 = texture && s.tmu[0].sourceSet;
  // Unit 1 is sampled only with two TMUs and its source set, and only if unit 0 is unused (then
  // unit 1's output alone is the texel) or unit 0's combine reads its upstream. For example, a
  // unit 0 that uses only its own texel leaves unit 1 unsampled.
  c.useT1 = texture && TmuCount() == 2 && s.tmu[1].sourceSet && (!c.useT0 || TexCombineReadsOther(s.tmu[0].combine));
  std::size_t i = 0;
  auto put = [&](FxI32 v) { c.key[i++] = v; };
  for (const platform::GlideCombine* k : {&s.colorCombine, &s.alphaCombine}) {
    put(k->function), put(k->factor), put(k->local), put(k->other), put(k->invert ? 1 : 0);
  }
  for (int t = 0; t < 2; ++t) {
    const platform::GlideTexCombine& k = s.tmu[t].combine;
    bool used = t == 0 ? c.useT0 : c.useT1;
    put(used ? k.rgbFunction : -1), put(used ? k.rgbFactor : -1), put(used ? k.alphaFunction : -1);
    put(used ? k.alphaFactor : -1), put(used ? (k.rgbInvert ? 1 : 0) + (k.alphaInvert ? 2 : 0) : -1);
  }
  // Clamped so that any reference function maps into the shader's cases: a negative one becomes 0,
  // which discards every fragment, and one above 7 becomes 7, which disables the test.
  put(std::clamp(s.alphaTestFunction, 0, 7));
  put(s.chromakeyMode != GR_CHROMAKEY_DISABLE ? 1 : 0);
  put(s.fogMode == GR_FOG_WITH_TABLE_ON_Q ? 1 : 0);
  // 0 means the packed ARGB colour, 1 means float RGB from 0 to 255, and 2 means no vertex colour
  // (white). The next line makes the same choice for alpha.
  put(s.offsetPARGB >= 0 ? 0 : (s.offsetRGB >= 0 ? 1 : 2));
  put(s.offsetPARGB >= 0 ? 0 : (s.offsetA >= 0 ? 1 : 2));
  put(s.offsetQ0 >= 0 ? 1 : 0);
  put(s.offsetQ1 >= 0 ? 1 : 0);
  put(s.offsetST1 >= 0 ? 1 : 0);
  return c;
}

// Writes the same choices as ChooseProgram's key, one #define each. It writes both units' combine
// values even when a unit is unused, which does no harm because USE_T0 or USE_T1 set to 0 removes
// that code in the preprocessor.
std::string Defines(const platform::GlideState& s, const ProgramChoice& c) {
  std::string d;
  auto def = [&](const char* name, int value) {
    d += "#define " + std::string(name) + " " + std::to_string(value) + "\n";
  };
  def("CC_FN", s.colorCombine.function);
  def("CC_F", s.colorCombine.factor);
  def("CC_LOCAL", s.colorCombine.local);
  def("CC_OTHER", s.colorCombine.other);
  def("CC_INV", s.colorCombine.invert ? 1 : 0);
  def("AC_FN", s.alphaCombine.function);
  def("AC_F", s.alphaCombine.factor);
  def("AC_LOCAL", s.alphaCombine.local);
  def("AC_OTHER", s.alphaCombine.other);
  def("AC_INV", s.alphaCombine.invert ? 1 : 0);
  for (int t = 0; t < 2; ++t) {
    const platform::GlideTexCombine& k = s.tmu[t].combine;
    std::string p = "T" + std::to_string(t) + "_";
    def((p + "RGB_FN").c_str(), k.rgbFunction);
    def((p + "RGB_F").c_str(), k.rgbFactor);
    def((p + "A_FN").c_str(), k.alphaFunction);
    def((p + "A_F").c_str(), k.alphaFactor);
    def((p + "RGB_INV").c_str(), k.rgbInvert ? 1 : 0);
    def((p + "A_INV").c_str(), k.alphaInvert ? 1 : 0);
  }
  def("USE_T0", c.useT0 ? 1 : 0);
  def("USE_T1", c.useT1 ? 1 : 0);
  def("ALPHA_TEST", std::clamp(s.alphaTestFunction, 0, 7));
  def("CHROMA", s.chromakeyMode != GR_CHROMAKEY_DISABLE ? 1 : 0);
  def("FOG", s.fogMode == GR_FOG_WITH_TABLE_ON_Q ? 1 : 0);
  def("COLOR_SOURCE", s.offsetPARGB >= 0 ? 0 : (s.offsetRGB >= 0 ? 1 : 2));
  def("ALPHA_SOURCE", s.offsetPARGB >= 0 ? 0 : (s.offsetA >= 0 ? 1 : 2));
  def("HAS_Q0", s.offsetQ0 >= 0 ? 1 : 0);
  def("HAS_Q1", s.offsetQ1 >= 0 ? 1 : 0);
  def("HAS_ST1", s.offsetST1 >= 0 ? 1 : 0);
  return d;
}

// Returns the cached program for the state's key, or null for a key whose build failed earlier. A
// new key is compiled once and stored whether or not linking succeeded. A newly linked program is
// left current and recorded in applied.program, so Draw does not bind it again.
Program* GetProgram(Backend& b, const platform::GlideState& s, ProgramChoice* choice) {
  *choice = ChooseProgram(s);
  auto it = b.programs.find(choice->key);
  if (it != b.programs.end()) return it->second.id != 0 ? &it->second : nullptr;
  std::string defines = Defines(s, *choice);
  std::string vs = kVertexShader;
  // #version has to come first in a shader, so the defines go right after the vertex shader's
  // first line.
  vs.insert(vs.find('\n') + 1, defines);
  std::string fs = "#version 330 core\n" + defines + kFragmentShader + kFogTable;
  Program p;
  p.id = Link(vs, fs);
  if (p.id != 0) {
    // glUniform calls act on the current program, so the new program is bound before its sampler
    // units and screen size are set.
    glUseProgram(p.id);
    b.applied.program = p.id;
    p.uScreen = glGetUniformLocation(p.id, "uScreen");
    p.uConst = glGetUniformLocation(p.id, "uConst");
    p.uAlphaRef = glGetUniformLocation(p.id, "uAlphaRef");
    p.uChroma = glGetUniformLocation(p.id, "uChroma");
    p.uFogColor = glGetUniformLocation(p.id, "uFogColor");
    p.uFog = glGetUniformLocation(p.id, "uFog");
    p.uScale0 = glGetUniformLocation(p.id, "uScale0");
    p.uScale1 = glGetUniformLocation(p.id, "uScale1");
    glUniform1i(glGetUniformLocation(p.id, "uTex0"), 0);
    glUniform1i(glGetUniformLocation(p.id, "uTex1"), 1);
    // Set only here, because the frame size stays fixed from Open to Close.
    glUniform2f(p.uScreen, static_cast<float>(b.width), static_cast<float>(b.height));
  }
  Program& stored = b.programs[choice->key] = p;
  return stored.id != 0 ? &stored : nullptr;
}

// Sends only the values that changed since this program's last send. The alpha reference goes as a
// float byte value, compared in the shader with alpha rounded to 0..255 (for example, 128 gives
// 128.0). The chroma key goes as raw bytes 0 to 255 for the same reason, while the constant and
// fog colours are scaled to 0..1.
void SendUniforms(Program& p, const platform::GlideState& s) {
  FxU8 c[4];
  if (!p.sent || p.constant != s.constantColor) {
    p.constant = s.constantColor;
    ColorBytes(s.constantColor, c);
    glUniform4f(p.uConst, c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f);
  }
  if (!p.sent || p.alphaRef != s.alphaTestReference) {
    p.alphaRef = s.alphaTestReference;
    glUniform1f(p.uAlphaRef, static_cast<float>(s.alphaTestReference));
  }
  if (!p.sent || p.chroma != s.chromakeyValue) {
    p.chroma = s.chromakeyValue;
    ColorBytes(s.chromakeyValue, c);
    glUniform3f(p.uChroma, c[0], c[1], c[2]);
  }
  if (!p.sent || p.fogColor != s.fogColor) {
    p.fogColor = s.fogColor;
    ColorBytes(s.fogColor, c);
    glUniform3f(p.uFogColor, c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f);
  }
  // Skipped when the program has no uFog location, which also saves the memcmp of the table.
  if (p.uFog >= 0 && (!p.sent || std::memcmp(p.fog, s.fogTable, sizeof p.fog) != 0)) {
    std::memcpy(p.fog, s.fogTable, sizeof p.fog);
    float table[kFogEntries];
    for (int i = 0; i < kFogEntries; ++i) table[i] = s.fogTable[i] / 255.0f;
    glUniform1fv(p.uFog, kFogEntries, table);
  }
  for (int t = 0; t < 2; ++t) {
    float ss, ts;
    // Each unit's scale depends only on its aspect. The shader divides s and t by q times this
    // scale to get coordinates from 0 to 1.
    TextureScale(s.tmu[t].aspect, &ss, &ts);
    if (!p.sent || p.scale[t][0] != ss || p.scale[t][1] != ts) {
      p.scale[t][0] = ss;
      p.scale[t][1] = ts;
      glUniform2f(t == 0 ? p.uScale0 : p.uScale1, ss, ts);
    }
  }
  p.sent = true;
}

// ---------------------------------------------------------------------------
// Textures.

GLuint TextureFor(Backend& b, int tmu, const platform::GlideTmuState& t) {
  // Returns 0 when the unit has no source, the format has no texel size, the level size is
  // invalid, or the level reaches past the unit's memory. Otherwise it returns a cached texture or
  // uploads the large LOD alone, without mipmaps. For example, a 256 x 256 level of 2-byte texels
  // at start address 65536 ends at 65536 + 131072 = 196608.
  int w = 0, h = 0;
  int bytes = TexelBytes(t.format);
  if (!t.sourceSet || bytes == 0 || !LevelSize(t.largeLod, t.aspect, &w, &h)) return 0;
  const std::vector<FxU8>& memory = TextureMemory(tmu);
  // Computed in 64 bits, so that a start address near the top of FxU32 cannot wrap around and pass
  // the bound check.
  std::uint64_t end = std::uint64_t{t.startAddress} + static_cast<std::uint64_t>(w) * h * bytes;
  if (end > memory.size()) return 0;
  // end is left out of the match, because it follows from lod, aspect and format.
  for (const CachedTexture& c : b.textures) {
    if (c.tmu == tmu && c.begin == t.startAddress && c.lod == t.largeLod && c.aspect == t.aspect &&
        c.format == t.format) {
      return c.id;
    }
  }
  GLuint id = 0;
  glGenTextures(1, &id);
  // The upload goes through the work unit so that units 0 and 1 keep the draw's bindings; the
  // binding is cleared afterwards.
  glActiveTexture(kWorkUnit);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // The rows hold 16-bit texels, so they are aligned only to 2 bytes. With the default 4, a row of
  // odd width, such as 1 texel of 2 bytes, would be read with padding that is not there.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
  // ARGB 1555 is the default. Only 565 and 4444 are read differently, and every other format with
  // a texel size is uploaded as 1555.
  GLenum format = GL_BGRA, type = GL_UNSIGNED_SHORT_1_5_5_5_REV;
  if (t.format == GR_TEXFMT_RGB_565) format = GL_RGB, type = GL_UNSIGNED_SHORT_5_6_5;
  if (t.format == GR_TEXFMT_ARGB_4444) type = GL_UNSIGNED_SHORT_4_4_4_4_REV;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, format, type, memory.data() + t.startAddress);
  glBindTexture(GL_TEXTURE_2D, 0);
  b.textures.push_back({tmu, t.startAddress, static_cast<FxU32>(end), t.largeLod, t.aspect, t.format, id});
  return id;
}

// Clamp modes outside 0..2 are clamped into it, and they index kWrap as 0 repeat, 1 clamp to edge,
// 2 mirrored repeat. The minification filter never uses mipmaps, which matches textures uploaded
// with MAX_LEVEL 0.
GLuint SamplerFor(Backend& b, const platform::GlideTmuState& t) {
  int minF = t.minFilter == GR_TEXTUREFILTER_BILINEAR ? 1 : 0;
  int magF = t.magFilter == GR_TEXTUREFILTER_BILINEAR ? 1 : 0;
  int sc = std::clamp(t.sClamp, 0, 2), tc = std::clamp(t.tClamp, 0, 2);
  GLuint& s = b.samplers[minF][magF][sc][tc];
  if (s == 0) {
    static constexpr GLenum kWrap[] = {GL_REPEAT, GL_CLAMP_TO_EDGE, GL_MIRRORED_REPEAT};
    glGenSamplers(1, &s);
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, minF ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, magF ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, kWrap[sc]);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, kWrap[tc]);
  }
  return s;
}

// ---------------------------------------------------------------------------
// Fixed-function state.

void BindFrame(Backend& b, GLuint fbo) {
  // Binds the framebuffer only when it differs from the one recorded, or when the recorded state
  // is invalid.
  if (!b.applied.valid || b.applied.fbo != fbo) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    b.applied.fbo = fbo;
  }
}

// Sends the state that draws and clears share. On invalid state it redoes the setup: the viewport,
// scissor test on, depth clamp so that z outside 0..65535 is clamped instead of clipped, the VAO
// and ring buffer, and a reset of every cached field. The depth mask is set here rather than in
// ApplyDrawState because glClear honours it too.
void ApplyFixed(Backend& b, const platform::GlideState& s) {
  Applied& a = b.applied;
  if (!a.valid) {
    glViewport(0, 0, b.width, b.height);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_CLAMP);
    glFrontFace(GL_CCW);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    // Resetting the struct clears valid and layoutValid as well, hence the next line; fbo is then
    // set to ~0u so that BindFrame binds the back buffer.
    a = Applied{};
    a.valid = true;
    a.fbo = ~0u;
  }
  // Draws and clears always go to the back buffer, the one that is not front.
  BindFrame(b, b.fbo[1 - b.front]);
  if (a.clip[0] != s.clipMinX || a.clip[1] != s.clipMinY || a.clip[2] != s.clipMaxX || a.clip[3] != s.clipMaxY) {
    // The clip maximum is exclusive, so the width is max - min: clipMinX 10 and clipMaxX 650 give
    // a width of 640.
    glScissor(static_cast<GLint>(s.clipMinX), static_cast<GLint>(s.clipMinY),
              static_cast<GLsizei>(s.clipMaxX - s.clipMinX), static_cast<GLsizei>(s.clipMaxY - s.clipMinY));
    a.clip[0] = s.clipMinX, a.clip[1] = s.clipMinY, a.clip[2] = s.clipMaxX, a.clip[3] = s.clipMaxY;
  }
  if (a.depthMask != s.depthMask) {
    glDepthMask(s.depthMask ? GL_TRUE : GL_FALSE);
    a.depthMask = s.depthMask;
  }
}

// Sends blending, depth test, depth function and culling, each only when it differs from what was
// applied. ONE, ZERO for both colour and alpha turns blending off instead of blending with factors
// that change nothing.
void ApplyDrawState(Backend& b, const platform::GlideState& s) {
  Applied& a = b.applied;
  if (a.rgbSrc != s.rgbSrc || a.rgbDst != s.rgbDst || a.alphaSrc != s.alphaSrc || a.alphaDst != s.alphaDst) {
    bool off = s.rgbSrc == GR_BLEND_ONE && s.rgbDst == GR_BLEND_ZERO && s.alphaSrc == GR_BLEND_ONE &&
               s.alphaDst == GR_BLEND_ZERO;
    if (off) {
      glDisable(GL_BLEND);
    } else {
      glEnable(GL_BLEND);
      glBlendFuncSeparate(BlendFactor(s.rgbSrc, true), BlendFactor(s.rgbDst, false), BlendFactor(s.alphaSrc, true),
                          BlendFactor(s.alphaDst, false));
    }
    a.rgbSrc = s.rgbSrc, a.rgbDst = s.rgbDst, a.alphaSrc = s.alphaSrc, a.alphaDst = s.alphaDst;
  }
  if (a.depthMode != s.depthMode) {
    if (s.depthMode == GR_DEPTHBUFFER_DISABLE) glDisable(GL_DEPTH_TEST);
    else glEnable(GL_DEPTH_TEST);
    a.depthMode = s.depthMode;
  }
  if (a.depthFunction != s.depthFunction) {
    glDepthFunc(CompareFunction(s.depthFunction));
    a.depthFunction = s.depthFunction;
  }
  if (a.cullMode != s.cullMode) {
    // With counter-clockwise front faces set in ApplyFixed, GR_CULL_NEGATIVE culls GL_BACK and
    // GR_CULL_POSITIVE culls GL_FRONT.
    if (s.cullMode == GR_CULL_NEGATIVE || s.cullMode == GR_CULL_POSITIVE) {
      glEnable(GL_CULL_FACE);
      glCullFace(s.cullMode == GR_CULL_NEGATIVE ? GL_BACK : GL_FRONT);
    } else {
      glDisable(GL_CULL_FACE);
    }
    a.cullMode = s.cullMode;
  }
}

// Points each present attribute at its byte offset in the bound buffer and disables the absent
// ones. It returns early when the offsets and stride match the last layout. The colour slot takes
// the packed ARGB offset if there is one, else float RGB.
void ApplyLayout(Backend& b, const platform::GlideState& s, FxU32 stride) {
  Applied& a = b.applied;
  FxI32 offsets[kAttributeCount] = {s.offsetXY, s.offsetPARGB >= 0 ? s.offsetPARGB : s.offsetRGB, s.offsetA,
                                    s.offsetZ,  s.offsetQ,   s.offsetST0, s.offsetST1, s.offsetQ0, s.offsetQ1};
  if (a.layoutValid && a.stride == stride && std::memcmp(a.offsets, offsets, sizeof offsets) == 0) return;
  for (GLuint i = 0; i < kAttributeCount; ++i) {
    if (offsets[i] < 0) {
      glDisableVertexAttribArray(i);
      continue;
    }
    // An offset into the bound vertex buffer, not a pointer; Upload's returned first vertex
    // selects where in the buffer the draw starts.
    const void* at = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offsets[i]));
    glEnableVertexAttribArray(i);
    if (i == kColor && s.offsetPARGB >= 0) {
      // GL_BGRA as the size reads the bytes B, G, R, A in memory order as a normalised rgba
      // vector, which the vertex shader uses as is when COLOR_SOURCE is 0.
      glVertexAttribPointer(i, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, static_cast<GLsizei>(stride), at);
    } else {
      // Float RGB is 3 floats from 0 to 255 (the shader divides by 255); XY and the ST pairs are 2
      // floats, and the rest are 1 float.
      GLint size = i == kXY || i == kST0 || i == kST1 ? 2 : (i == kColor ? 3 : 1);
      glVertexAttribPointer(i, size, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride), at);
    }
  }
  // Values of absent parameters.
  glVertexAttrib4f(kZ, 0.0f, 0.0f, 0.0f, 1.0f);
  // A missing q reads as 1, so that dividing s and t by q leaves them unchanged; a missing z reads
  // as 0 and missing s and t read as 0.
  glVertexAttrib4f(kQ, 1.0f, 0.0f, 0.0f, 1.0f);
  glVertexAttrib4f(kST0, 0.0f, 0.0f, 0.0f, 1.0f);
  glVertexAttrib4f(kST1, 0.0f, 0.0f, 0.0f, 1.0f);
  std::memcpy(a.offsets, offsets, sizeof offsets);
  a.stride = stride;
  a.layoutValid = true;
}

// Bytes of one vertex that the layout reads.
FxU32 VertexBytes(const platform::GlideState& s) {
  FxI32 end = 0;
  auto param = [&](FxI32 offset, FxI32 size) {
    if (offset >= 0) end = std::max(end, offset + size);
  };
  param(s.offsetXY, 8);
  param(s.offsetPARGB, 4);
  param(s.offsetRGB, 12);
  param(s.offsetA, 4);
  param(s.offsetZ, 4);
  param(s.offsetQ, 4);
  param(s.offsetST0, 8);
  param(s.offsetST1, 8);
  param(s.offsetQ0, 4);
  param(s.offsetQ1, 4);
  return static_cast<FxU32>(end);
}

// Copies vertices into the stream buffer; returns the index of the first.
// Small arrays go one after the other into a ring written without waiting
// for the draws before; a large one gets fresh storage of its own, which
// llvmpipe takes faster than a mapping of that size.
constexpr GLsizeiptr kRingBytes = 4 << 20;
// Arrays above 64 KiB get their own storage; the same size also caps a gathered batch in Draw.
constexpr GLsizeiptr kOwnStorageBytes = 64 << 10;

// bytes is count whole strides, while copyBytes may stop at the last vertex's data. The start is
// rounded up to a whole stride so that it is a vertex index: offset 100 with stride 28 becomes
// 112, which is index 4. Returns -1 when the mapping fails, and callers then skip the draw.
GLint Upload(Backend& b, const void* data, GLsizeiptr bytes, GLsizeiptr copyBytes, FxU32 stride) {
  if (bytes > kOwnStorageBytes) {
    glBufferData(GL_ARRAY_BUFFER, copyBytes, data, GL_STREAM_DRAW);
    // vboSize 0 makes the next small array fail the room check and allocate a fresh ring, since
    // this call replaced the storage.
    b.vboSize = b.vboOffset = 0;  // the next small array starts a new ring
    return 0;
  }
  GLsizeiptr offset = (b.vboOffset + stride - 1) / stride * stride;
  // When the ring is full, new storage is allocated and the array starts at 0; the old storage's
  // pending draws keep their data.
  if (offset + bytes > b.vboSize) {
    b.vboSize = kRingBytes;
    glBufferData(GL_ARRAY_BUFFER, b.vboSize, nullptr, GL_STREAM_DRAW);
    offset = 0;
  }
  // Written without waiting, because the range from vboOffset on has not been given to any draw
  // since this storage was allocated.
  void* target = glMapBufferRange(GL_ARRAY_BUFFER, offset, bytes,
                                  GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
  if (target == nullptr) return -1;
  std::memcpy(target, data, static_cast<std::size_t>(copyBytes));
  glUnmapBuffer(GL_ARRAY_BUFFER);
  // Advances by whole strides rather than by the copied bytes, so the next array's rounding starts
  // past this one's last full vertex.
  b.vboOffset = offset + bytes;
  return static_cast<GLint>(offset / stride);
}

// ---------------------------------------------------------------------------
// Pixel statistics.

void EndQuery(Backend& b) {
  // Ends the running samples query and keeps it in endedQueries for PixelsOut; does nothing when
  // none is running.
  if (b.activeQuery == 0) return;
  glEndQuery(GL_SAMPLES_PASSED);
  b.endedQueries.push_back(b.activeQuery);
  b.activeQuery = 0;
}

// Starts a query only once counting was asked for (PixelsOut or ResetPixels) and none is running.
// The query then stays open across draws until EndQuery, and names are reused from freeQueries
// before new ones are generated.
void BeginQuery(Backend& b) {
  if (!b.countPixels || b.activeQuery != 0) return;
  GLuint q = 0;
  if (!b.freeQueries.empty()) {
    q = b.freeQueries.back();
    b.freeQueries.pop_back();
  } else {
    glGenQueries(1, &q);
  }
  glBeginQuery(GL_SAMPLES_PASSED, q);
  b.activeQuery = q;
}

// Draws the gathered vertices in the state OpenGL holds for them.
void FlushBatch(Backend& b) {
  // Uploads the batch with the stride it was gathered under and draws it in one call. The batch is
  // emptied even when the upload fails, so failed vertices are dropped, not drawn later in another
  // state.
  if (b.batchVertices == 0) return;
  GLsizeiptr bytes = static_cast<GLsizeiptr>(b.batch.size());
  GLint first = Upload(b, b.batch.data(), bytes, bytes, b.drawnStride);
  if (first >= 0) {
    // The query is started before the draw, so that its samples are counted.
    BeginQuery(b);
    glDrawArrays(b.batchMode, first, static_cast<GLsizei>(b.batchVertices));
  }
  b.batch.clear();
  b.batchVertices = 0;
}

// ---------------------------------------------------------------------------
// Presentation.

const char* const kPresentVertex = R"(#version 330 core
out vec2 vUV;
void main() {
  vec2 p = vec2((gl_VertexID & 1) != 0 ? 1.0 : 0.0, (gl_VertexID & 2) != 0 ? 1.0 : 0.0);
  vUV = vec2(p.x, 1.0 - p.y);
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Two variants: EXACT for a window that shows the frame pixel for pixel,
// else scaled with bilinear filtering.
const char* const kPresentFragment = R"(
in vec2 vUV;
uniform sampler2D uFrame;
uniform sampler2D uGamma;
uniform ivec3 uOrigin;  // x, y of the frame in the window, last row
layout(location = 0) out vec4 oColor;
void main() {
#if EXACT
  ivec2 p = ivec2(gl_FragCoord.xy) - uOrigin.xy;
  ivec3 c = ivec3(texelFetch(uFrame, ivec2(p.x, uOrigin.z - p.y), 0).rgb * 255.0 + 0.5);
#else
  ivec3 c = ivec3(texture(uFrame, vUV).rgb * 255.0 + 0.5);
#endif
  oColor = vec4(texelFetch(uGamma, ivec2(c.r, 0), 0).r, texelFetch(uGamma, ivec2(c.g, 0), 0).g,
                texelFetch(uGamma, ivec2(c.b, 0), 0).b, 1.0);
}
)";

// Draws the front buffer into the window (not yet swapped). The caller
// invalidates the cached state afterwards.
void PresentFrame(Backend& b, const GammaTable& gamma) {
  // Gathered vertices are drawn and the query is ended first, so that they reach the frame and the
  // presentation's own pixels are not counted. The gamma table goes up as a 256 x 1 RGBA texture
  // with each channel's curve in its own component, and only when it changed.
  FlushBatch(b);
  EndQuery(b);
  glActiveTexture(kWorkUnit);
  glBindTexture(GL_TEXTURE_2D, b.gammaTexture);
  if (!b.gammaSent || b.gamma != gamma) {
    std::vector<FxU8> lut(256 * 4);
    for (int i = 0; i < 256; ++i) {
      lut[i * 4 + 0] = gamma[0][i];
      lut[i * 4 + 1] = gamma[1][i];
      lut[i * 4 + 2] = gamma[2][i];
      lut[i * 4 + 3] = 255;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE, lut.data());
    b.gamma = gamma;
    b.gammaSent = true;
  }
  // Unbinds any sampler object from units 7 and 6, so the texture's own parameters apply there.
  glBindSampler(7, 0);
  glActiveTexture(kPresentFrameUnit);
  glBindTexture(GL_TEXTURE_2D, b.color[b.front]);
  glBindSampler(6, 0);
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(b.window, &dw, &dh);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // Scaled with its aspect kept, centred, black bars around it.
  double scale = std::min(static_cast<double>(dw) / b.width, static_cast<double>(dh) / b.height);
  int vw = static_cast<int>(b.width * scale + 0.5), vh = static_cast<int>(b.height * scale + 0.5);
  int vx = (dw - vw) / 2, vy = (dh - vh) / 2;
  // The window is cleared only when bars show, since otherwise the quad covers every pixel.
  if (vw != dw || vh != dh) {
    glViewport(0, 0, dw, dh);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glViewport(vx, vy, vw, vh);
  // When the scaled size equals the frame size, the exact program reads one texel per pixel with
  // texelFetch, avoiding any filtering. uOrigin gives the frame's position and its last row, so
  // that the shader flips rows and Glide's row 0 shows at the top.
  bool exact = vw == b.width && vh == b.height;
  glUseProgram(b.presentProgram[exact ? 1 : 0]);
  if (exact) glUniform3i(b.presentOrigin, vx, vy, b.height - 1);
  glBindVertexArray(b.presentVao);
  // Four vertices made from gl_VertexID form the full-viewport quad; presentVao has no attributes,
  // since a core context needs some vertex array bound to draw.
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  // The presentation changed the framebuffer, viewport, scissor, blending, depth, culling, program
  // and vertex array, so everything cached is marked stale.
  b.applied.valid = false;
}

}  // namespace

// ---------------------------------------------------------------------------
// The interface to the front end.

namespace glide_internal::gl {

bool IsOpen() { return g_backend != nullptr; }

// Fails if a back end is already open or no 3.3 core context can be made current with its
// functions loaded. It then builds both frame buffers, cleared, the gamma texture, both
// presentation programs, and the draw vertex array with its ring buffer.
bool Open(void* sdlWindow, int width, int height) {
  if (g_backend != nullptr) return false;
  SDL_Window* window = static_cast<SDL_Window*>(sdlWindow);
  // The GL driver stays loaded for the rest of the run: SDL would unload it
  // with the last GL window, and a driver loaded anew for every window costs
  // time and leaves what it leaks at exit without a name for the leak
  // checker's suppressions.
  static bool driverPinned = false;
  // If loading fails, the flag stays false and the next Open tries again.
  if (!driverPinned) driverPinned = SDL_GL_LoadLibrary(nullptr) == 0;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    std::fprintf(stderr, "Kelvarro: no OpenGL 3.3 context: %s\n", SDL_GetError());
    return false;
  }
  // Functions are loaded only after the context is current, since that is where OpenGL function
  // pointers come from.
  if (SDL_GL_MakeCurrent(window, context) != 0 || !LoadFunctions()) {
    SDL_GL_DeleteContext(context);
    return false;
  }
  auto* b = new Backend;
  b->window = window;
  b->context = context;
  b->width = width;
  b->height = height;
  glGenTextures(2, b->color);
  glGenFramebuffers(2, b->fbo);
  glGenRenderbuffers(1, &b->depth);
  glBindRenderbuffer(GL_RENDERBUFFER, b->depth);
  // 16 bits holds the board's depth range 0 to 65535, which the vertex shader maps linearly onto
  // OpenGL's depth.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
  bool complete = true;
  for (int i = 0; i < 2; ++i) {
    glBindTexture(GL_TEXTURE_2D, b->color[i]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, b->fbo[i]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, b->color[i], 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, b->depth);
    // Completeness is only gathered here; it is acted on after g_backend is set, so that Close can
    // free everything made so far.
    complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The board's memory starts black, depth at the far end.
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(0.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  glGenTextures(1, &b->gammaTexture);
  glBindTexture(GL_TEXTURE_2D, b->gammaTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  for (int exact = 0; exact < 2; ++exact) {
    GLuint& p = b->presentProgram[exact];
    // Each variant is the version line, EXACT as 0 or 1, then the shared body.
    p = Link(kPresentVertex, std::string("#version 330 core\n#define EXACT ") + (exact ? "1" : "0") + kPresentFragment);
    if (p == 0) continue;
    glUseProgram(p);
    // The presentation samples the frame on unit 6 and the gamma table on unit 7. These are set
    // once because these programs do nothing else.
    glUniform1i(glGetUniformLocation(p, "uFrame"), 6);
    glUniform1i(glGetUniformLocation(p, "uGamma"), 7);
    if (exact) b->presentOrigin = glGetUniformLocation(p, "uOrigin");
  }
  glGenVertexArrays(1, &b->presentVao);
  glGenVertexArrays(1, &b->vao);
  glGenBuffers(1, &b->vbo);
  glBindVertexArray(b->vao);
  glBindBuffer(GL_ARRAY_BUFFER, b->vbo);
  // The initial ring is allocated here so that vboSize matches the real storage before the first
  // Upload.
  b->vboSize = kRingBytes;
  glBufferData(GL_ARRAY_BUFFER, b->vboSize, nullptr, GL_STREAM_DRAW);
  // Set before the failure check, because Close works on g_backend and frees whatever was created.
  g_backend = b;
  if (!complete || b->presentProgram[0] == 0 || b->presentProgram[1] == 0) {
    std::fprintf(stderr, "Kelvarro: the OpenGL frame could not be set up\n");
    Close();
    return false;
  }
  return true;
}

// Makes the context current, draws any gathered vertices, then deletes every OpenGL object the
// back end and its replay own before deleting the context and the back end.
void Close() {
  Backend* b = g_backend;
  if (b == nullptr) return;
  SDL_GL_MakeCurrent(b->window, b->context);
  FlushBatch(*b);
  EndQuery(*b);
  for (GLuint q : b->endedQueries) glDeleteQueries(1, &q);
  for (GLuint q : b->freeQueries) glDeleteQueries(1, &q);
  for (const CachedTexture& t : b->textures) glDeleteTextures(1, &t.id);
  for (auto& [key, p] : b->programs) {
    if (p.id != 0) glDeleteProgram(p.id);
  }
  for (auto& a : b->samplers)
    for (auto& c : a)
      for (auto& d : c)
        for (GLuint s : d) {
          if (s != 0) glDeleteSamplers(1, &s);
        }
  DeletePlainReplay(*b);
  if (b->benchProgram != 0) glDeleteProgram(b->benchProgram);
  if (b->benchTexture != 0) glDeleteTextures(1, &b->benchTexture);
  if (b->benchVao != 0) glDeleteVertexArrays(1, &b->benchVao);
  if (b->benchVbo != 0) glDeleteBuffers(1, &b->benchVbo);
  for (GLuint p : b->presentProgram) {
    if (p != 0) glDeleteProgram(p);
  }
  glDeleteVertexArrays(1, &b->presentVao);
  glDeleteVertexArrays(1, &b->vao);
  glDeleteBuffers(1, &b->vbo);
  glDeleteTextures(1, &b->gammaTexture);
  glDeleteFramebuffers(2, b->fbo);
  glDeleteTextures(2, b->color);
  glDeleteRenderbuffers(1, &b->depth);
  SDL_GL_MakeCurrent(b->window, nullptr);
  SDL_GL_DeleteContext(b->context);
  delete b;
  g_backend = nullptr;
}

// For code that changed OpenGL state behind the back end's cache: the next ApplyFixed redoes the
// setup, and Draw cannot take its unchanged-state shortcut while applied is invalid.
void InvalidateState() {
  if (g_backend != nullptr) g_backend->applied.valid = false;
}

// Deletes every cached texture of unit tmu whose byte range overlaps [begin, end). For example, a
// texture covering [0, 131072) overlaps an invalidated [131070, 131074). An empty or reversed
// range does nothing.
void InvalidateTextures(int tmu, FxU32 begin, FxU32 end) {
  Backend* b = g_backend;
  if (b == nullptr || begin >= end) return;
  FlushBatch(*b);  // drawn from what the memory held before
  auto overlaps = [&](const CachedTexture& t) { return t.tmu == tmu && t.begin < end && begin < t.end; };
  for (const CachedTexture& t : b->textures) {
    if (overlaps(t)) glDeleteTextures(1, &t.id);
  }
  b->textures.erase(std::remove_if(b->textures.begin(), b->textures.end(), overlaps), b->textures.end());
  // Deleted names may be handed out again by glGenTextures, so the recorded bindings are reset to
  // force rebinding.
  b->applied.texture[0] = b->applied.texture[1] = ~0u;
  // The next Draw then fetches its textures again instead of trusting the last draw's bindings.
  b->drawnValid = false;
}

// Clears colour and depth of the back buffer inside the state's clip window, with the state's
// depth mask, which glClear honours. Depth is clamped to 65535 and scaled to 0..1, so 65535 clears
// to 1.0.
void Clear(const platform::GlideState& state, GrColor_t color, GrAlpha_t alpha, FxU32 depth) {
  Backend* b = g_backend;
  if (b == nullptr) return;
  FlushBatch(*b);
  ApplyFixed(*b, state);
  // The clear's clip window stays in OpenGL: the next draw must set its own.
  b->drawnValid = false;
  FxU8 c[4];
  ColorBytes(color, c);
  glClearColor(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, alpha / 255.0f);
  glClearDepth(std::min(depth, 65535u) / 65535.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Draws count vertices of Glide mode with the given stride. Unknown modes and strides too small
// for the layout are ignored, and polygons are drawn as fans. When the state differs from the last
// draw, everything is applied again; then small whole lists join the batch, and anything else is
// uploaded and drawn at once.
void Draw(const platform::GlideState& s, FxU32 mode, FxU32 count, const void* vertices, FxU32 stride) {
  Backend* b = g_backend;
  if (b == nullptr) return;
  GLenum glMode;
  switch (mode) {
    case GR_POINTS: glMode = GL_POINTS; break;
    case GR_LINE_STRIP: glMode = GL_LINE_STRIP; break;
    case GR_LINES: glMode = GL_LINES; break;
    case GR_POLYGON:
    case GR_TRIANGLE_FAN: glMode = GL_TRIANGLE_FAN; break;
    case GR_TRIANGLE_STRIP: glMode = GL_TRIANGLE_STRIP; break;
    case GR_TRIANGLES: glMode = GL_TRIANGLES; break;
    default: return;
  }
  FxU32 vertexBytes = VertexBytes(s);
  // A zero stride is rejected as well, since Upload divides by the stride.
  if (stride < vertexBytes || stride == 0) return;
  // The game sets its states before every draw, mostly to what they were:
  // when nothing changed since the last draw, OpenGL has it all already.
  bool same = b->drawnValid && b->applied.valid && b->drawnStride == stride &&
              std::memcmp(&b->drawn, &s, sizeof s) == 0;
  if (!same) {
    // The batch was gathered in the old state, so it has to be drawn before any of the new state
    // reaches OpenGL.
    FlushBatch(*b);
    b->drawnValid = false;
    ApplyFixed(*b, s);
    ProgramChoice choice;
    Program* p = GetProgram(*b, s, &choice);
    // Nothing is drawn when the program cannot be built; drawnValid stays false, so the next draw
    // tries its state again.
    if (p == nullptr) return;
    if (b->applied.program != p->id) {
      glUseProgram(p->id);
      b->applied.program = p->id;
    }
    SendUniforms(*p, s);
    bool use[2] = {choice.useT0, choice.useT1};
    for (int t = 0; t < 2; ++t) {
      if (!use[t]) continue;
      // When TextureFor gives 0, unit t is bound to texture 0 and samples no texture data.
      GLuint id = TextureFor(*b, t, s.tmu[t]);
      GLuint sampler = SamplerFor(*b, s.tmu[t]);
      if (b->applied.texture[t] != id) {
        glActiveTexture(GL_TEXTURE0 + t);
        glBindTexture(GL_TEXTURE_2D, id);
        b->applied.texture[t] = id;
      }
      if (b->applied.sampler[t] != sampler) {
        glBindSampler(t, sampler);
        b->applied.sampler[t] = sampler;
      }
    }
    ApplyDrawState(*b, s);
    ApplyLayout(*b, s, stride);
    // Recorded only after everything has been applied, so a failed draw above never leaves a state
    // marked as sent.
    std::memcpy(&b->drawn, &s, sizeof s);
    b->drawnStride = stride;
    b->drawnValid = true;
  }
  GLsizeiptr bytes = static_cast<GLsizeiptr>(count) * stride;
  // Only the last vertex's used bytes are read, since the caller's array may end there. For
  // example, count 3, stride 32 and vertex bytes 28 give bytes = 96 and copy = 92.
  GLsizeiptr copy = static_cast<GLsizeiptr>(count - 1) * stride + vertexBytes;
  // Whole lists only: a partial triangle or line would pair with the next
  // draw's vertices.
  bool list = (mode == GR_TRIANGLES && count % 3 == 0) || (mode == GR_LINES && count % 2 == 0) ||
              mode == GR_POINTS;
  // With a stride of 32, a pair of triangles is 192 bytes, so about 341 such draws fit in one 64
  // KiB batch.
  if (list && bytes <= kOwnStorageBytes) {
    // A batch holds one mode and at most 64 KiB, so it is drawn first when this list would break
    // either rule.
    if (b->batchVertices > 0 &&
        (b->batchMode != glMode || static_cast<GLsizeiptr>(b->batch.size()) + bytes > kOwnStorageBytes)) {
      FlushBatch(*b);
    }
    // Room for a whole batch at once, so that frames after the first
    // allocate nothing however their draws vary.
    if (b->batch.capacity() < static_cast<std::size_t>(kOwnStorageBytes)) {
      b->batch.reserve(static_cast<std::size_t>(kOwnStorageBytes));
    }
    std::size_t at = b->batch.size();
    b->batch.resize(at + static_cast<std::size_t>(bytes));
    // Only copy bytes come from the caller; the rest of the last stride keeps the zeros that
    // resize wrote.
    std::memcpy(b->batch.data() + at, vertices, static_cast<std::size_t>(copy));
    b->batchMode = glMode;
    b->batchVertices += count;
    return;
  }
  // Strips, fans, partial lists and large lists are drawn directly, after the batch, so drawing
  // order is kept.
  FlushBatch(*b);
  GLint first = Upload(*b, vertices, bytes, copy, stride);
  if (first < 0) return;
  BeginQuery(*b);
  glDrawArrays(glMode, first, static_cast<GLsizei>(count));
}

// Flips front and back, so the frame just drawn is presented, then swaps. Any nonzero interval
// becomes a swap interval of 1, and the interval is set only when it changes. The pacer waits only
// when a synchronised swap was asked for and pacing is on.
void Swap(FxU32 interval, const GammaTable& gamma) {
  Backend* b = g_backend;
  if (b == nullptr) return;
  FlushBatch(*b);
  b->front = 1 - b->front;
  PresentFrame(*b, gamma);
  int wanted = interval > 0 ? 1 : 0;
  if (b->swapInterval != wanted) {
    SDL_GL_SetSwapInterval(wanted);
    b->swapInterval = wanted;
  }
  SDL_GL_SwapWindow(b->window);
  if (wanted && g_framePacing) b->pacer.Wait();
}

void SetFramePacing(bool on) { g_framePacing = on; }

// glFinish waits until OpenGL has finished all work; glFlush only submits it.
void Flush(bool wait) {
  if (g_backend == nullptr) return;
  FlushBatch(*g_backend);
  if (wait) glFinish();
  else glFlush();
}

// Writes width x height RGBA bytes into the front buffer (0) or the back buffer (any other value)
// at x, y in Glide rows. It goes through the work unit and unbinds afterwards, so the cached draw
// bindings stay true.
void WritePixels(int buffer, int x, int y, int width, int height, const std::vector<FxU8>& rgba) {
  Backend* b = g_backend;
  if (b == nullptr) return;
  FlushBatch(*b);
  glActiveTexture(kWorkUnit);
  // Buffer 0 is the front buffer; any other value selects the back buffer.
  glBindTexture(GL_TEXTURE_2D, b->color[buffer == 0 ? b->front : 1 - b->front]);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindTexture(GL_TEXTURE_2D, 0);
}

// Reads the whole front (0) or back buffer into RGB, dropping alpha, with rows in Glide's y order.
// It binds the framebuffer directly, so the cached state is marked stale.
bool ReadPixels(int buffer, platform::Picture* out) {
  Backend* b = g_backend;
  if (b == nullptr) return false;
  FlushBatch(*b);
  std::vector<FxU8> rgba(static_cast<std::size_t>(b->width) * b->height * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, b->fbo[buffer == 0 ? b->front : 1 - b->front]);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, b->width, b->height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  b->applied.valid = false;
  out->width = b->width;
  out->height = b->height;
  out->rgb.resize(static_cast<std::size_t>(b->width) * b->height * 3);
  for (std::size_t i = 0, n = static_cast<std::size_t>(b->width) * b->height; i < n; ++i) {
    std::memcpy(&out->rgb[i * 3], &rgba[i * 4], 3);
  }
  return true;
}

// Presents into the window without swapping and reads the drawable back. The rows are reversed
// because the window's framebuffer starts at the bottom, so row 0 of the picture is the window's
// top.
bool ReadWindow(const GammaTable& gamma, platform::Picture* out) {
  Backend* b = g_backend;
  if (b == nullptr) return false;
  PresentFrame(*b, gamma);
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(b->window, &dw, &dh);
  std::vector<FxU8> rgba(static_cast<std::size_t>(dw) * dh * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, dw, dh, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  out->width = dw;
  out->height = dh;
  out->rgb.resize(static_cast<std::size_t>(dw) * dh * 3);
  for (int y = 0; y < dh; ++y) {
    for (int x = 0; x < dw; ++x) {
      std::memcpy(&out->rgb[(static_cast<std::size_t>(y) * dw + x) * 3],
                  &rgba[(static_cast<std::size_t>(dh - 1 - y) * dw + x) * 4], 3);
    }
  }
  return true;
}

// Turns counting on (it starts with the next draw), ends the running query, and blocks on each
// ended query's result before adding it. The 64-bit sum is returned truncated to 32 bits, and the
// read queries are kept for reuse.
FxU32 PixelsOut() {
  Backend* b = g_backend;
  if (b == nullptr) return 0;
  b->countPixels = true;
  FlushBatch(*b);
  EndQuery(*b);
  for (GLuint q : b->endedQueries) {
    GLuint n = 0;
    glGetQueryObjectuiv(q, GL_QUERY_RESULT, &n);
    b->pixels += n;
    b->freeQueries.push_back(q);
  }
  b->endedQueries.clear();
  return static_cast<FxU32>(b->pixels);
}

// Turns counting on and discards every pending result unread, so the count restarts from 0 with
// the next draw.
void ResetPixels() {
  Backend* b = g_backend;
  if (b == nullptr) return;
  b->countPixels = true;
  FlushBatch(*b);
  EndQuery(*b);
  for (GLuint q : b->endedQueries) b->freeQueries.push_back(q);
  b->endedQueries.clear();
  b->pixels = 0;
}

}  // namespace glide_internal::gl

// ---------------------------------------------------------------------------
// Benchmark reference: the same triangles through a plain OpenGL program.

namespace {

// Uses the board's attribute slots 0, 1, 3, 4 and 5, so the same vertex bytes and offsets feed it.
const char* const kBenchVertex = R"(#version 330 core
layout(location = 0) in vec2 aXY;
layout(location = 1) in vec4 aColor;
layout(location = 3) in float aZ;
layout(location = 4) in float aQ;
layout(location = 5) in vec2 aST;
uniform vec2 uScreen;
noperspective out vec4 vColor;
noperspective out vec3 vTex;
void main() {
  gl_Position = vec4(aXY * (2.0 / uScreen) - 1.0, aZ * (2.0 / 65535.0) - 1.0, 1.0);
  vColor = aColor;
  vTex = vec3(aST, aQ);
}
)";

// Only the texel times the vertex colour: no combine, tests, chroma key or fog.
const char* const kBenchFragment = R"(#version 330 core
noperspective in vec4 vColor;
noperspective in vec3 vTex;
uniform sampler2D uTex;
uniform vec2 uScale;
layout(location = 0) out vec4 oColor;
void main() {
  oColor = texture(uTex, vTex.xy / (vTex.z * uScale)) * vColor;
}
)";

}  // namespace

namespace platform {

// Draws count vertices as one triangle list with one 1555 texture and the given colour blend,
// clears and presents the frame, and swaps without pacing. It needs packed colour, z, q and st0 in
// the current layout. Returns false when any input or the layout is missing.
bool BenchmarkPlainGLFrame(const void* vertices, FxU32 count, FxU32 stride, const FxU16* texels, int texWidth,
                           int texHeight, GrAlphaBlendFnc_t rgbSrc, GrAlphaBlendFnc_t rgbDst) {
  Backend* b = g_backend;
  const GlideState& s = CurrentGlideState();
  if (b == nullptr || vertices == nullptr || count == 0 || texels == nullptr || s.offsetXY < 0 ||
      s.offsetPARGB < 0 || s.offsetZ < 0 || s.offsetQ < 0 || s.offsetST0 < 0 || stride < VertexBytes(s) ||
      texWidth <= 0 || texHeight <= 0) {
    return false;
  }
  // Gathered board vertices are drawn first, since this takes over the framebuffer and state.
  FlushBatch(*b);
  if (b->benchProgram == 0) {
    b->benchProgram = Link(kBenchVertex, kBenchFragment);
    if (b->benchProgram == 0) return false;
    b->benchScreen = glGetUniformLocation(b->benchProgram, "uScreen");
    b->benchScale = glGetUniformLocation(b->benchProgram, "uScale");
    glGenVertexArrays(1, &b->benchVao);
    glGenBuffers(1, &b->benchVbo);
    glGenTextures(1, &b->benchTexture);
  }
  glActiveTexture(GL_TEXTURE0);
  // Unbinds any sampler object the board left on unit 0, so the texture's own linear filtering
  // applies.
  glBindSampler(0, 0);
  glBindTexture(GL_TEXTURE_2D, b->benchTexture);
  // The texture goes up once, as a program's textures do.
  if (b->benchTexels != texels || b->benchTexWidth != texWidth || b->benchTexHeight != texHeight) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texWidth, texHeight, 0, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV,
                 texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    b->benchTexels = texels;
    b->benchTexWidth = texWidth;
    b->benchTexHeight = texHeight;
  }
  glUseProgram(b->benchProgram);
  glUniform1i(glGetUniformLocation(b->benchProgram, "uTex"), 0);
  glUniform2f(b->benchScreen, static_cast<float>(b->width), static_cast<float>(b->height));
  float longSide = static_cast<float>(std::max(texWidth, texHeight));
  // The long side maps to 256: a 256 x 128 texture gives a scale of (256, 128), so its coordinates
  // become 0..1 on each axis.
  glUniform2f(b->benchScale, 256.0f * texWidth / longSide, 256.0f * texHeight / longSide);
  glBindVertexArray(b->benchVao);
  glBindBuffer(GL_ARRAY_BUFFER, b->benchVbo);
  // As in Draw, only the last vertex's used bytes are copied.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count - 1) * stride + VertexBytes(s), vertices,
               GL_STREAM_DRAW);
  auto attribute = [&](GLuint index, GLint size, GLenum type, GLboolean norm, FxI32 offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, type, norm, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset)));
  };
  attribute(0, 2, GL_FLOAT, GL_FALSE, s.offsetXY);
  attribute(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, s.offsetPARGB);
  attribute(3, 1, GL_FLOAT, GL_FALSE, s.offsetZ);
  attribute(4, 1, GL_FLOAT, GL_FALSE, s.offsetQ);
  attribute(5, 2, GL_FLOAT, GL_FALSE, s.offsetST0);
  // The same frame as the board's: drawn into its back buffer, then shown
  // through the same presentation (the picture scaled into the window with
  // the board's gamma), so that only the drawing differs.
  glBindFramebuffer(GL_FRAMEBUFFER, b->fbo[1 - b->front]);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_CLAMP);
  glViewport(0, 0, b->width, b->height);
  glDepthMask(GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClearDepth(0.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  // Depth was cleared to 0, so GEQUAL lets the larger z win.
  glDepthFunc(GL_GEQUAL);
  glEnable(GL_BLEND);
  // The alpha channel is written unblended.
  glBlendFuncSeparate(BlendFactor(rgbSrc, true), BlendFactor(rgbDst, false), GL_ONE, GL_ZERO);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
  b->front = 1 - b->front;
  PresentFrame(*b, CurrentGammaTable());
  SDL_GL_SwapWindow(b->window);
  // The vertex array, program, framebuffer and fixed state all changed, so the board's cache is
  // marked stale.
  b->applied.valid = false;
  return true;
}

}  // namespace platform

// ---------------------------------------------------------------------------
// Benchmark reference: a captured frame through a plain OpenGL program.

namespace {

// Has no #version line, since PreparePlainGLReplay puts the version and the defines in front of
// it. Fog is computed once per vertex here and interpolated, not per fragment as in the board's
// program. kFogTable is appended only to the fog variants.
const char* const kReplayVertex = R"(
layout(location = 0) in vec2 aXY;
layout(location = 1) in vec4 aColor;
layout(location = 3) in float aZ;
layout(location = 4) in float aQ;
layout(location = 5) in vec2 aST;
uniform vec2 uScreen;
noperspective out vec4 vColor;
noperspective out vec3 vTex;
#if FOG
uniform float uFog[64];
noperspective out float vFog;
// The board's fog table on q (kFogTable), looked up per vertex.
float FogAt(float q);
#endif
void main() {
  gl_Position = vec4(aXY * (2.0 / uScreen) - 1.0, aZ * (2.0 / 65535.0) - 1.0, 1.0);
  vColor = aColor;
  vTex = vec3(aST, aQ);
#if FOG
  vFog = FogAt(aQ);
#endif
}
)";

// The constant colour replaces the vertex colour through mix with a weight of 0 or 1. Only a
// greater-than alpha test exists, and only a texture times the colour stands in for the combine.
const char* const kReplayFragment = R"(
noperspective in vec4 vColor;
noperspective in vec3 vTex;
#if FOG
noperspective in float vFog;
uniform vec3 uFogColor;
#endif
uniform sampler2D uTex;
uniform vec2 uScale;
uniform vec4 uConst;
uniform vec2 uUseConst;  // the constant colour instead of the vertex's: rgb, alpha
uniform float uAlphaRef;
layout(location = 0) out vec4 oColor;
void main() {
  vec4 c = vec4(mix(vColor.rgb, uConst.rgb, uUseConst.x), mix(vColor.a, uConst.a, uUseConst.y));
#if TEXTURED
  c *= texture(uTex, vTex.xy / (vTex.z * uScale));
#endif
#if ALPHA_TEST
  if (!(floor(c.a * 255.0 + 0.5) > uAlphaRef)) discard;
#endif
#if FOG
  c.rgb = mix(c.rgb, uFogColor, vFog);
#endif
  oColor = c;
}
)";

// Textured, alpha-tested, fogged: one program for each combination.
constexpr int kReplayPrograms = 8;

// fogTable is the index in PlainReplay::fogTables of the table last sent; -1 means none, so the
// first fog run always uploads one.
struct ReplayProgram {
  GLuint id = 0;
  GLint uScale = -1, uConst = -1, uUseConst = -1, uAlphaRef = -1, uFogColor = -1, uFog = -1;
  // Uniform values last sent (they stay in the program between frames).
  bool sent = false;
  float scale[2] = {}, constant[4] = {}, useConst[2] = {}, alphaRef = 0.0f, fogColor[3] = {};
  int fogTable = -1;
};

// One clear, or one draw call in one state.
struct ReplayRun {
  // SameState is false whenever either run is a clear, so clears never merge with anything.
  bool clear = false;
  // Already in glScissor's form: x, y, width, height.
  GLint clip[4] = {};
  // A clear.
  float clearColor[4] = {};
  double clearDepth = 0.0;
  // A draw.
  GLenum mode = GL_TRIANGLES;
  GLint first = 0;
  GLsizei count = 0;
  // Index into PlainReplay::programs: bit 1 textured, bit 2 alpha test, bit 4 fog.
  int program = 0;
  // texture 0 means an untextured run, and the replay then keeps whatever binding it had.
  GLuint texture = 0, sampler = 0;
  float scale[2] = {1.0f, 1.0f};
  bool blend = false;
  GLenum blendFactors[4] = {};
  bool depthTest = false;
  GLenum depthFunction = GL_ALWAYS;
  bool depthMask = false;
  GLenum cull = 0;  // 0: none
  float constant[4] = {}, useConst[2] = {}, alphaRef = 0.0f, fogColor[3] = {};
  // Index into PlainReplay::fogTables, or -1 for a run without fog.
  int fogTable = -1;

  // Everything but where the vertices lie.
  bool SameState(const ReplayRun& o) const {
    // Floats are compared by their bytes, so runs merge only when every value is bit for bit
    // equal.
    return !clear && !o.clear && mode == o.mode && program == o.program && texture == o.texture &&
           sampler == o.sampler && std::memcmp(clip, o.clip, sizeof clip) == 0 &&
           std::memcmp(scale, o.scale, sizeof scale) == 0 && blend == o.blend &&
           std::memcmp(blendFactors, o.blendFactors, sizeof blendFactors) == 0 && depthTest == o.depthTest &&
           depthFunction == o.depthFunction && depthMask == o.depthMask && cull == o.cull &&
           std::memcmp(constant, o.constant, sizeof constant) == 0 &&
           std::memcmp(useConst, o.useConst, sizeof useConst) == 0 && alphaRef == o.alphaRef &&
           std::memcmp(fogColor, o.fogColor, sizeof fogColor) == 0 && fogTable == o.fogTable;
  }
};

// The prepared frame, owned through Backend::replay. Its textures are its own, apart from the
// board's cache, and its samplers are borrowed from Backend::samplers.
struct PlainReplay {
  ReplayProgram programs[kReplayPrograms];
  GLuint vao = 0, vbo = 0;
  std::vector<GLuint> textures;
  // Every draw's vertices, one after another; a run's first is a vertex index into them.
  std::vector<FxU8> bytes;
  std::vector<ReplayRun> runs;
  std::vector<std::array<float, kFogEntries>> fogTables;
};

// Samplers are not deleted here: they belong to Backend::samplers and Close frees them.
void DeletePlainReplay(Backend& b) {
  PlainReplay* r = b.replay;
  if (r == nullptr) return;
  for (ReplayProgram& p : r->programs) {
    if (p.id != 0) glDeleteProgram(p.id);
  }
  for (GLuint t : r->textures) glDeleteTextures(1, &t);
  if (r->vao != 0) glDeleteVertexArrays(1, &r->vao);
  if (r->vbo != 0) glDeleteBuffers(1, &r->vbo);
  delete r;
  b.replay = nullptr;
}

// The unit whose texels reach the colour, -1 for none: unit 0 unless it
// only passes on unit 1's.
int ReplayTextureUnit(const platform::GlideState& s) {
  // Uses the board's own choice of units: unit 0 when it is sampled and its colour function is
  // LOCAL, else unit 1 when sampled, else unit 0 when sampled, else -1. For example, with both
  // units sampled and unit 0 modulating, unit 1 is the one used.
  ProgramChoice choice = ChooseProgram(s);
  if (choice.useT0 && s.tmu[0].combine.rgbFunction == GR_COMBINE_FUNCTION_LOCAL) return 0;
  if (choice.useT1) return 1;
  return choice.useT0 ? 0 : -1;
}

// Unlike Draw, an unknown mode is drawn as triangles instead of being dropped.
GLenum ReplayMode(FxU32 mode) {
  switch (mode) {
    case GR_POINTS: return GL_POINTS;
    case GR_LINE_STRIP: return GL_LINE_STRIP;
    case GR_LINES: return GL_LINES;
    case GR_POLYGON:
    case GR_TRIANGLE_FAN: return GL_TRIANGLE_FAN;
    case GR_TRIANGLE_STRIP: return GL_TRIANGLE_STRIP;
    default: return GL_TRIANGLES;
  }
}

}  // namespace

namespace platform {

// Builds the replay of a captured frame: the frame's first draw sets the one vertex layout, all 8
// programs are compiled, and each clear and draw becomes a run. Consecutive triangle lists in one
// state merge into one run, and the vertex array is set up once. On failure it returns false with
// a reason; the partly built replay stays in b->replay until the next call or Close.
bool PreparePlainGLReplay(const GlideStream& frame, PlainReplayFigures* figures, std::string* why) {
  Backend* b = g_backend;
  *figures = {};
  if (b == nullptr) {
    *why = "no OpenGL window";
    return false;
  }
  FlushBatch(*b);
  DeletePlainReplay(*b);
  auto* r = new PlainReplay;
  b->replay = r;
  // One vertex layout and stride for the whole frame, as the renderer sends.
  const GlideStreamItem* firstDraw = nullptr;
  for (const GlideStreamItem& item : frame.items) {
    if (!item.clear) {
      firstDraw = &item;
      break;
    }
  }
  if (firstDraw == nullptr) {
    *why = "the frame drew nothing";
    return false;
  }
  const GlideState& layout = firstDraw->state;
  const FxU32 stride = firstDraw->stride;
  if (layout.offsetXY < 0 || layout.offsetPARGB < 0 || layout.offsetZ < 0 || layout.offsetQ < 0 ||
      layout.offsetST0 < 0 || stride < VertexBytes(layout)) {
    *why = "the frame's vertices lack a position, packed colour, depth, q or texture coordinates";
    return false;
  }
  // Bit 1 of i selects TEXTURED, bit 2 ALPHA_TEST and bit 4 FOG, the same bits as
  // ReplayRun::program.
  for (int i = 0; i < kReplayPrograms; ++i) {
    std::string defines = std::string("#version 330 core\n#define TEXTURED ") + ((i & 1) ? "1" : "0") +
                          "\n#define ALPHA_TEST " + ((i & 2) ? "1" : "0") + "\n#define FOG " + ((i & 4) ? "1" : "0") +
                          "\n";
    ReplayProgram& p = r->programs[i];
    p.id = Link(defines + kReplayVertex + ((i & 4) ? kFogTable : ""), defines + kReplayFragment);
    if (p.id == 0) {
      *why = "the plain program does not compile";
      return false;
    }
    glUseProgram(p.id);
    glUniform1i(glGetUniformLocation(p.id, "uTex"), 0);
    // The frame size is fixed for the back end, so the screen size is set once per program.
    glUniform2f(glGetUniformLocation(p.id, "uScreen"), static_cast<float>(b->width), static_cast<float>(b->height));
    p.uScale = glGetUniformLocation(p.id, "uScale");
    p.uConst = glGetUniformLocation(p.id, "uConst");
    p.uUseConst = glGetUniformLocation(p.id, "uUseConst");
    p.uAlphaRef = glGetUniformLocation(p.id, "uAlphaRef");
    p.uFogColor = glGetUniformLocation(p.id, "uFogColor");
    p.uFog = glGetUniformLocation(p.id, "uFog");
  }
  // A cache for this replay alone, keyed like CachedTexture, so the board's textures are neither
  // shared nor invalidated.
  struct TextureKey {
    int tmu;
    FxU32 start;
    GrLOD_t lod;
    GrAspectRatio_t aspect;
    GrTextureFormat_t format;
    GLuint id;
  };
  std::vector<TextureKey> keys;
  // Makes the same checks and upload as TextureFor but binds through unit 0, since the replay owns
  // that unit while it runs.
  auto textureOf = [&](int tmu, const GlideTmuState& t) -> GLuint {
    for (const TextureKey& k : keys) {
      if (k.tmu == tmu && k.start == t.startAddress && k.lod == t.largeLod && k.aspect == t.aspect &&
          k.format == t.format) {
        return k.id;
      }
    }
    int w = 0, h = 0;
    const std::vector<FxU8>& memory = TextureMemory(tmu);
    const int bytes = TexelBytes(t.format);
    if (!t.sourceSet || bytes == 0 || !LevelSize(t.largeLod, t.aspect, &w, &h) ||
        std::uint64_t{t.startAddress} + static_cast<std::uint64_t>(w) * h * bytes > memory.size()) {
      return 0;
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    GLenum format = GL_BGRA, type = GL_UNSIGNED_SHORT_1_5_5_5_REV;
    if (t.format == GR_TEXFMT_RGB_565) format = GL_RGB, type = GL_UNSIGNED_SHORT_5_6_5;
    if (t.format == GR_TEXFMT_ARGB_4444) type = GL_UNSIGNED_SHORT_4_4_4_4_REV;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, format, type, memory.data() + t.startAddress);
    r->textures.push_back(id);
    keys.push_back({tmu, t.startAddress, t.largeLod, t.aspect, t.format, id});
    return id;
  };
  // Tables are kept once each by value, scaled to 0..1; two draws with the same table get the same
  // index, so the uniform is sent again only when the table really changes.
  auto fogTableOf = [&](const GrFog_t* table) -> int {
    std::array<float, kFogEntries> f{};
    for (int i = 0; i < kFogEntries; ++i) f[i] = table[i] / 255.0f;
    for (std::size_t i = 0; i < r->fogTables.size(); ++i) {
      if (r->fogTables[i] == f) return static_cast<int>(i);
    }
    r->fogTables.push_back(f);
    return static_cast<int>(r->fogTables.size() - 1);
  };

  for (const GlideStreamItem& item : frame.items) {
    const GlideState& s = item.state;
    ReplayRun run;
    run.clip[0] = static_cast<GLint>(s.clipMinX);
    run.clip[1] = static_cast<GLint>(s.clipMinY);
    run.clip[2] = static_cast<GLint>(s.clipMaxX - s.clipMinX);
    run.clip[3] = static_cast<GLint>(s.clipMaxY - s.clipMinY);
    if (item.clear) {
      FxU8 c[4];
      ColorBytes(item.color, c);
      run.clear = true;
      run.clearColor[0] = c[0] / 255.0f;
      run.clearColor[1] = c[1] / 255.0f;
      run.clearColor[2] = c[2] / 255.0f;
      run.clearColor[3] = item.alpha / 255.0f;
      run.clearDepth = std::min(item.depth, 65535u) / 65535.0;
      r->runs.push_back(run);
      continue;
    }
    // Only stride and the five offsets the plain program reads have to match; other parameters in
    // the vertices are ignored.
    if (item.stride != stride || s.offsetXY != layout.offsetXY || s.offsetPARGB != layout.offsetPARGB ||
        s.offsetZ != layout.offsetZ || s.offsetQ != layout.offsetQ || s.offsetST0 != layout.offsetST0) {
      *why = "the frame's draws do not share one vertex layout";
      return false;
    }
    ++figures->draws;
    switch (item.mode) {
      case GR_TRIANGLES: figures->triangles += item.count / 3; break;
      case GR_TRIANGLE_STRIP:
      case GR_TRIANGLE_FAN:
      // A strip, fan or polygon of n vertices makes n - 2 triangles: 5 vertices make 3.
      case GR_POLYGON: figures->triangles += item.count >= 3 ? item.count - 2 : 0; break;
      default: break;
    }
    const FxU32 at = static_cast<FxU32>(r->bytes.size());
    r->bytes.insert(r->bytes.end(), frame.bytes.begin() + static_cast<std::ptrdiff_t>(item.offset),
                    frame.bytes.begin() + static_cast<std::ptrdiff_t>(item.offset + std::size_t{item.count} * stride));
    run.mode = ReplayMode(item.mode);
    // Exact, since every draw has this stride and bytes only ever grows by whole strides.
    run.first = static_cast<GLint>(at / stride);
    run.count = static_cast<GLsizei>(item.count);
    const int unit = ReplayTextureUnit(s);
    if (unit >= 0) {
      run.texture = textureOf(unit, s.tmu[unit]);
      run.sampler = SamplerFor(*b, s.tmu[unit]);
      TextureScale(s.tmu[unit].aspect, &run.scale[0], &run.scale[1]);
    }
    // Only a greater-than test is replayed; any other test function is drawn as if there were no
    // test.
    const bool alphaTest = s.alphaTestFunction == GR_CMP_GREATER;
    const bool fog = s.fogMode == GR_FOG_WITH_TABLE_ON_Q;
    // For example, a textured, fogged run without the test uses program 1 | 4 = 5. A texture that
    // could not be uploaded leaves the run untextured.
    run.program = (run.texture != 0 ? 1 : 0) | (alphaTest ? 2 : 0) | (fog ? 4 : 0);
    run.blend = !(s.rgbSrc == GR_BLEND_ONE && s.rgbDst == GR_BLEND_ZERO && s.alphaSrc == GR_BLEND_ONE &&
                  s.alphaDst == GR_BLEND_ZERO);
    if (run.blend) {
      run.blendFactors[0] = BlendFactor(s.rgbSrc, true);
      run.blendFactors[1] = BlendFactor(s.rgbDst, false);
      run.blendFactors[2] = BlendFactor(s.alphaSrc, true);
      run.blendFactors[3] = BlendFactor(s.alphaDst, false);
    }
    run.depthTest = s.depthMode != GR_DEPTHBUFFER_DISABLE;
    run.depthFunction = CompareFunction(s.depthFunction);
    run.depthMask = s.depthMask != 0;
    run.cull = s.cullMode == GR_CULL_NEGATIVE ? GL_BACK : (s.cullMode == GR_CULL_POSITIVE ? GL_FRONT : 0);
    FxU8 c[4];
    ColorBytes(s.constantColor, c);
    for (int i = 0; i < 4; ++i) run.constant[i] = c[i] / 255.0f;
    run.useConst[0] = s.colorCombine.local == GR_COMBINE_LOCAL_CONSTANT ? 1.0f : 0.0f;
    run.useConst[1] = s.alphaCombine.local == GR_COMBINE_LOCAL_CONSTANT ? 1.0f : 0.0f;
    run.alphaRef = alphaTest ? static_cast<float>(s.alphaTestReference) : 0.0f;
    if (fog) {
      ColorBytes(s.fogColor, c);
      for (int i = 0; i < 3; ++i) run.fogColor[i] = c[i] / 255.0f;
      run.fogTable = fogTableOf(s.fogTable);
    }
    // Lists drawn one after the other in one state are one call.
    ReplayRun* last = r->runs.empty() ? nullptr : &r->runs.back();
    // Only plain triangle lists merge, since strips or fans joined together would link their
    // vertices. Two draws appended back to back always meet the first + count test.
    if (last != nullptr && run.mode == GL_TRIANGLES && last->SameState(run) && last->first + last->count == run.first) {
      last->count += run.count;
      continue;
    }
    r->runs.push_back(run);
  }
  for (const ReplayRun& run : r->runs) figures->calls += run.clear ? 0 : 1;
  figures->textures = static_cast<FxU32>(r->textures.size());

  // The vertex array records the layout once; BenchmarkPlainGLReplay uploads the vertex data again
  // on every run.
  glGenVertexArrays(1, &r->vao);
  glGenBuffers(1, &r->vbo);
  glBindVertexArray(r->vao);
  glBindBuffer(GL_ARRAY_BUFFER, r->vbo);
  auto attribute = [&](GLuint index, GLint size, GLenum type, GLboolean norm, FxI32 offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, type, norm, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset)));
  };
  attribute(0, 2, GL_FLOAT, GL_FALSE, layout.offsetXY);
  attribute(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, layout.offsetPARGB);
  attribute(3, 1, GL_FLOAT, GL_FALSE, layout.offsetZ);
  attribute(4, 1, GL_FLOAT, GL_FALSE, layout.offsetQ);
  attribute(5, 2, GL_FLOAT, GL_FALSE, layout.offsetST0);
  // The vertex array and the programs' current binding changed, so the board's cache is marked
  // stale.
  b->applied.valid = false;
  return true;
}

// Uploads the frame's vertices in one call, replays every run into the back buffer sending only
// state that changed, then presents and swaps without pacing. Returns false when no replay was
// prepared.
bool BenchmarkPlainGLReplay() {
  Backend* b = g_backend;
  if (b == nullptr || b->replay == nullptr) return false;
  PlainReplay& r = *b->replay;
  FlushBatch(*b);
  // The frame's vertices in one upload, as a program sends what it built.
  glBindVertexArray(r.vao);
  glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(r.bytes.size()), r.bytes.data(), GL_STREAM_DRAW);
  glBindFramebuffer(GL_FRAMEBUFFER, b->fbo[1 - b->front]);
  glViewport(0, 0, b->width, b->height);
  glEnable(GL_SCISSOR_TEST);
  glEnable(GL_DEPTH_CLAMP);
  glFrontFace(GL_CCW);
  glActiveTexture(GL_TEXTURE0);
  // What OpenGL holds, so that only changes are sent.
  struct Held {
    GLint clip[4] = {-1, -1, -1, -1};
    int program = -1;
    GLuint texture = ~0u, sampler = ~0u;
    int blend = -1;
    GLenum blendFactors[4] = {};
    int depthTest = -1;
    GLenum depthFunction = 0;
    int depthMask = -1;
    GLenum cull = ~0u;
  } held;
  auto clip = [&](const GLint* c) {
    if (std::memcmp(held.clip, c, sizeof held.clip) == 0) return;
    glScissor(c[0], c[1], c[2], c[3]);
    std::memcpy(held.clip, c, sizeof held.clip);
  };
  auto depthMask = [&](bool on) {
    if (held.depthMask == (on ? 1 : 0)) return;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
    held.depthMask = on ? 1 : 0;
  };
  for (const ReplayRun& run : r.runs) {
    clip(run.clip);
    if (run.clear) {
      // glClear honours the depth mask, so a clear turns it on before clearing depth.
      depthMask(true);
      glClearColor(run.clearColor[0], run.clearColor[1], run.clearColor[2], run.clearColor[3]);
      glClearDepth(run.clearDepth);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      continue;
    }
    ReplayProgram& p = r.programs[run.program];
    if (held.program != run.program) {
      glUseProgram(p.id);
      held.program = run.program;
    }
    // An untextured run uses a program that samples nothing, so its binding and scale are left as
    // they are.
    if (run.texture != 0) {
      if (held.texture != run.texture) {
        glBindTexture(GL_TEXTURE_2D, run.texture);
        held.texture = run.texture;
      }
      if (held.sampler != run.sampler) {
        glBindSampler(0, run.sampler);
        held.sampler = run.sampler;
      }
      if (!p.sent || std::memcmp(p.scale, run.scale, sizeof p.scale) != 0) {
        glUniform2f(p.uScale, run.scale[0], run.scale[1]);
        std::memcpy(p.scale, run.scale, sizeof p.scale);
      }
    }
    if (!p.sent || std::memcmp(p.constant, run.constant, sizeof p.constant) != 0 ||
        std::memcmp(p.useConst, run.useConst, sizeof p.useConst) != 0) {
      glUniform4f(p.uConst, run.constant[0], run.constant[1], run.constant[2], run.constant[3]);
      glUniform2f(p.uUseConst, run.useConst[0], run.useConst[1]);
      std::memcpy(p.constant, run.constant, sizeof p.constant);
      std::memcpy(p.useConst, run.useConst, sizeof p.useConst);
    }
    if (p.uAlphaRef >= 0 && (!p.sent || p.alphaRef != run.alphaRef)) {
      glUniform1f(p.uAlphaRef, run.alphaRef);
      p.alphaRef = run.alphaRef;
    }
    if (run.fogTable >= 0) {
      if (!p.sent || std::memcmp(p.fogColor, run.fogColor, sizeof p.fogColor) != 0) {
        glUniform3f(p.uFogColor, run.fogColor[0], run.fogColor[1], run.fogColor[2]);
        std::memcpy(p.fogColor, run.fogColor, sizeof p.fogColor);
      }
      // Compared by index, not by content; fogTableOf already made equal tables share one index.
      if (p.fogTable != run.fogTable) {
        glUniform1fv(p.uFog, kFogEntries, r.fogTables[static_cast<std::size_t>(run.fogTable)].data());
        p.fogTable = run.fogTable;
      }
    }
    p.sent = true;
    if (held.blend != (run.blend ? 1 : 0)) {
      if (run.blend) glEnable(GL_BLEND);
      else glDisable(GL_BLEND);
      held.blend = run.blend ? 1 : 0;
    }
    if (run.blend && std::memcmp(held.blendFactors, run.blendFactors, sizeof held.blendFactors) != 0) {
      glBlendFuncSeparate(run.blendFactors[0], run.blendFactors[1], run.blendFactors[2], run.blendFactors[3]);
      std::memcpy(held.blendFactors, run.blendFactors, sizeof held.blendFactors);
    }
    if (held.depthTest != (run.depthTest ? 1 : 0)) {
      if (run.depthTest) glEnable(GL_DEPTH_TEST);
      else glDisable(GL_DEPTH_TEST);
      held.depthTest = run.depthTest ? 1 : 0;
    }
    if (held.depthFunction != run.depthFunction) {
      glDepthFunc(run.depthFunction);
      held.depthFunction = run.depthFunction;
    }
    depthMask(run.depthMask);
    if (held.cull != run.cull) {
      if (run.cull != 0) {
        glEnable(GL_CULL_FACE);
        glCullFace(run.cull);
      } else {
        glDisable(GL_CULL_FACE);
      }
      held.cull = run.cull;
    }
    glDrawArrays(run.mode, run.first, run.count);
  }
  // Leaves unit 0 without a sampler object; the board's Draw binds its own again, since its cache
  // is marked stale below.
  glBindSampler(0, 0);
  b->front = 1 - b->front;
  PresentFrame(*b, CurrentGammaTable());
  SDL_GL_SwapWindow(b->window);
  b->applied.valid = false;
  return true;
}

}  // namespace platform
