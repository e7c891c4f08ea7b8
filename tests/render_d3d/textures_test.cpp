// The texture storage of the Direct3D renderer: format choice, conversion,
// keys, reduction, slots, reload and the texture budget.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/archive.h"
#include "render_d3d/direct3d_textures.h"
#include "tests/render_d3d/direct3d_fixture.h"
#include "tools/bbf.h"
#include "tools/tex.h"

namespace {

using kelvdata::BuildTex;
using kelvdata::Rgb;

// Adds helpers that put a UI archive in place, load through the texture manager and read back a
// slot's 16-bit texels.
class TexturesTest : public kelvtest::Direct3DTest {
 protected:
  void OpenUiArchive(const std::vector<kelvdata::BbfMember>& members) {
    Put("DATA/UI.BBF", kelvdata::BuildBbf(members));
    // A failed ASSERT here ends only this helper, not the calling test.
    ASSERT_TRUE(g_UiArchive.Open("DATA\\UI.BBF", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ));
  }

  static bool Load(const std::string& name, TextureSlot* slot, std::uint8_t limit = 8) {
    // Load takes a non-const char*, so the name is copied into a writable, null-terminated buffer.
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    return g_TextureManager.Load(buffer.data(), slot, limit);
  }

  // The slot's texels as the texture surface holds them.
  static std::vector<std::uint16_t> Texels(TextureSlot slot) {
    IDirectDrawSurface4* s = g_TextureSurfaces[slot];
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    EXPECT_EQ(DD_OK, s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr));
    // Rows can be padded past width x 2 bytes, so each row of dwWidth 16-bit texels is copied from
    // its own lPitch offset.
    std::vector<std::uint16_t> out(d.dwWidth * d.dwHeight);
    for (DWORD y = 0; y < d.dwHeight; ++y)
      std::memcpy(&out[y * d.dwWidth], static_cast<std::uint8_t*>(d.lpSurface) + y * d.lPitch, d.dwWidth * 2);
    s->Unlock(nullptr);
    return out;
  }
};

// Each case installs a machine that reports only the listed texture formats. Opening succeeds only
// when one of them is chosen, and g_ChosenTextureFormat is its index in the list. In the first
// case the 1-5-5-5 format at index 1 wins over the 5-6-5 format reported first.
TEST_F(TexturesTest, FormatChoicePrefersOneFiveFiveFiveThenFiveSixFive) {
  struct Case {
    const char* name;
    std::vector<DDPIXELFORMAT> formats;
    int chosen;  // -1: no format
  } cases[] = {
      {"both, 5-6-5 reported first",
       {platform::RgbPixelFormat(16, 0xF800, 0x07E0, 0x001F, 0), platform::RgbPixelFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000)},
       1},
      {"only 5-6-5", {platform::RgbPixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0), platform::RgbPixelFormat(16, 0xF800, 0x07E0, 0x001F, 0)}, 1},
      {"only 32 bits", {platform::RgbPixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0)}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::DirectDrawMachine m = platform::DefaultDirectDrawMachine();
    m.textureFormats = c.formats;
    platform::SetDirectDrawMachine(m);
    EXPECT_EQ(c.chosen >= 0, OpenAt(640, 480));
    if (c.chosen >= 0) EXPECT_EQ(c.chosen, g_ChosenTextureFormat);
    g_Renderer.Close();
  }
}

TEST_F(TexturesTest, KeyedTexelsLoseTheAlphaBitAndTheSurfaceCarriesTheKey) {
  ASSERT_TRUE(OpenAt(640, 480));
  const Rgb texels[4] = {{250, 0, 200}, {251, 0, 200}, {0, 0, 0}, {255, 255, 255}};
  // A two-by-two tiling: row 0 alternates the key and its near twin, and row 1 black and white. So
  // texels 0 and 1 are (250,0,200) and (251,0,200), and texels 32 and 33 are black and white.
  auto quad = [&](int x, int y) { return texels[(y % 2) * 2 + (x % 2)]; };
  OpenUiArchive({{"_KEYED.TEX", BuildTex(32, 32, quad)}, {"PLAIN.TEX", BuildTex(32, 32, quad)}});
  g_ColourKey = {250, 0, 200};
  TextureSlot keyed = 0, plain = 0;
  ASSERT_TRUE(Load("data\\ui\\_keyed.tex", &keyed));
  // Both files hold the same texels. Only the underscore-prefixed one gets a colour key below, and
  // it was loaded by a lower-case name but is stored upper case.
  ASSERT_TRUE(Load("DATA\\UI\\PLAIN.TEX", &plain));
  EXPECT_STREQ("DATA\\UI\\_KEYED.TEX", g_TextureManager.name[keyed]);
  // 250, 0, 200 -> 31, 0, 25; 251 converts to the same value and is keyed too.
  const std::uint16_t key = (31 << 10) | 25;
  const std::vector<std::uint16_t> k = Texels(keyed);
  EXPECT_EQ(key, k[0]);
  EXPECT_EQ(key, k[1]);
  // Black keeps the 0x8000 alpha bit and white fills all 16 bits. In the keyed texture, only
  // texels that convert to the key lose that bit.
  EXPECT_EQ(0x8000, k[32]);
  EXPECT_EQ(0xFFFF, k[33]);
  // The unkeyed texture keeps the alpha bit even on the key colour.
  EXPECT_EQ(key | 0x8000, Texels(plain)[0]);
  DDCOLORKEY colourKey{};
  ASSERT_EQ(DD_OK, g_TextureSurfaces[keyed]->GetColorKey(DDCKEY_SRCBLT, &colourKey));
  EXPECT_EQ(key, colourKey.dwColorSpaceLowValue);
  EXPECT_EQ(DDERR_NOCOLORKEY, g_TextureSurfaces[plain]->GetColorKey(DDCKEY_SRCBLT, &colourKey));
  // A later key does not change loaded slots.
  g_ColourKey = {0, 0, 0};
  TextureSlot again = 0;
  // A name already loaded returns its existing slot, which keeps the key recorded at its first
  // load.
  ASSERT_TRUE(Load("DATA\\UI\\_KEYED.TEX", &again));
  EXPECT_EQ(keyed, again);
  EXPECT_EQ(250, g_TextureManager.keyColour[keyed].red);
}

// With only 5-6-5 on offer there is no alpha bit. Black stays 0, and (255,128,8) packs as
// 255>>3=31, 128>>2=32 and 8>>3=1. The key lives only on the surface, and the renderer reports
// that alpha testing does not replace it.
TEST_F(TexturesTest, FiveSixFiveTexturesHaveNoAlphaBitAndRelyOnTheColourKey) {
  platform::DirectDrawMachine m = platform::DefaultDirectDrawMachine();
  m.textureFormats = {platform::RgbPixelFormat(16, 0xF800, 0x07E0, 0x001F, 0)};
  platform::SetDirectDrawMachine(m);
  ASSERT_TRUE(OpenAt(640, 480));
  OpenUiArchive({{"_K.TEX", BuildTex(32, 32, [](int x, int) { return x == 0 ? Rgb{0, 0, 0} : Rgb{255, 128, 8}; })}});
  g_ColourKey = {0, 0, 0};
  TextureSlot slot = 0;
  ASSERT_TRUE(Load("DATA\\UI\\_K.TEX", &slot));
  const std::vector<std::uint16_t> t = Texels(slot);
  EXPECT_EQ(0, t[0]);
  EXPECT_EQ((31 << 11) | (32 << 5) | 1, t[1]);
  DDCOLORKEY colourKey{};
  ASSERT_EQ(DD_OK, g_TextureSurfaces[slot]->GetColorKey(DDCKEY_SRCBLT, &colourKey));
  EXPECT_EQ(0u, colourKey.dwColorSpaceLowValue);
  EXPECT_FALSE(Direct3DRenderer::AlphaTestReplacesColourKey());
}

TEST_F(TexturesTest, LargeTexturesKeepEveryStepthTexel) {
  ASSERT_TRUE(OpenAt(640, 480));
  OpenUiArchive({{"BIG.TEX", BuildTex(512, 512, [](int x, int y) {
                    return Rgb{static_cast<std::uint8_t>(x & 0xF8), static_cast<std::uint8_t>(y & 0xF8), 0};
                  })},
                 {"ODD.TEX", BuildTex(100, 40, [](int x, int) { return Rgb{static_cast<std::uint8_t>(x * 2), 0, 0}; })}});
  TextureSlot big = 0, odd = 0;
  // A limit of 8 allows 8 x 32 = 256 texels a side, so this 512 x 512 file is halved. Its colours
  // are multiples of 8, so the 5-bit channels are exact.
  ASSERT_TRUE(Load("DATA\\UI\\BIG.TEX", &big, 8));
  EXPECT_EQ(256, g_TextureManager.width[big]);
  EXPECT_EQ(256, g_TextureManager.height[big]);
  const std::vector<std::uint16_t> t = Texels(big);
  // Texel (i, j) is file texel (2i, 2j).
  for (int j : {0, 5, 255}) {
    for (int i : {0, 7, 255}) {
      const int r = (2 * i) & 0xF8, g = (2 * j) & 0xF8;
      // Red sits in bits 10-14 and green in bits 5-9, with the alpha bit set. For example, i=7 and
      // j=5 give r = 14 & 0xF8 = 8 and g = 10 & 0xF8 = 8, so the texel is 0x8000 | 1<<10 | 1<<5.
      EXPECT_EQ(0x8000 | ((r >> 3) << 10) | ((g >> 3) << 5), t[j * 256 + i]) << i << "," << j;
    }
  }
  // A limit of 0 counts as 1 (32 texels); 100 / 32 = 3 is the step.
  ASSERT_TRUE(Load("DATA\\UI\\ODD.TEX", &odd, 0));
  EXPECT_EQ(32, g_TextureManager.width[odd]);
  EXPECT_EQ(32, g_TextureManager.height[odd]);
  // Texel 31 of row 0 is file texel 93, whose red is 31 x 3 x 2 = 186, and 186 >> 3 = 23.
  EXPECT_EQ(0x8000 | ((((31 * 3 * 2) & 0xFF) >> 3) << 10), Texels(odd)[31]);
}

TEST_F(TexturesTest, LandPieceGroupIsTheNumberAfterTheFirstLndPlusOne) {
  ASSERT_TRUE(OpenAt(640, 480));
  const char* names[] = {"LND.TEX", "LND12.TEX", "XLNDX_LND3.TEX", "LND3.TEX", "LND46.TEX", "OTHER.TEX"};
  std::vector<kelvdata::BbfMember> members;
  for (const char* n : names) members.push_back({n, BuildTex(256, 256, [](int, int) { return Rgb{1, 2, 3}; })});
  OpenUiArchive(members);
  // Every size class is set to 8, then entries 1, 13 and 4 are lowered to 1, 2 and 4. Each case's
  // width, 32 x the limit, then shows which entry its name picked.
  for (std::uint8_t& c : g_TextureSizeClasses) c = 8;
  g_TextureSizeClasses[1] = 1;
  g_TextureSizeClasses[13] = 2;
  g_TextureSizeClasses[4] = 4;
  const struct {
    const char* name;
    int width;  // 32 x the limit used
  } cases[] = {
      {"LND.TEX", 32},         // no digit: piece 0, entry 1
      {"LND12.TEX", 64},       // entry 13, past the eight pieces of a track
      {"XLNDX_LND3.TEX", 32},  // the first "LND" counts, and no digit follows it
      {"LND3.TEX", 128},       // entry 4
      {"LND46.TEX", 256},      // entry 47 is past the table: the caller's 8
      {"OTHER.TEX", 256},
  };
  for (const auto& c : cases) {
    TextureSlot slot = 0;
    ASSERT_TRUE(Load(std::string("DATA\\UI\\") + c.name, &slot, 8)) << c.name;
    EXPECT_EQ(c.width, g_TextureManager.width[slot]) << c.name;
  }
}

// SHORT claims 60000 x 60000 with only 30 bytes of texels, and ZERO has a zero width. Both are
// refused with the generic box, and a missing member gets the file-error box.
TEST_F(TexturesTest, DamagedFilesAreRefusedBeforeAnyAllocation) {
  ASSERT_TRUE(OpenAt(640, 480));
  OpenUiArchive({{"SHORT.TEX", kelvdata::BuildTexRaw(60000, 60000, kelvdata::Bytes(30, 1))},
                 {"ZERO.TEX", kelvdata::BuildTexRaw(0, 4, kelvdata::Bytes(12, 1))}});
  TextureSlot slot = 0;
  EXPECT_FALSE(Load("DATA\\UI\\SHORT.TEX", &slot));
  EXPECT_FALSE(Load("DATA\\UI\\ZERO.TEX", &slot));
  EXPECT_FALSE(Load("DATA\\UI\\MISSING.TEX", &slot));
  const std::vector<std::string> expected = {"Error loading texture.\nPlease reinstall Kelvarro.",
                                             "Error loading texture.\nPlease reinstall Kelvarro.",
                                             "File error opening texture data.\nPlease reinstall Kelvarro."};
  EXPECT_EQ(expected, Boxes());
  // No slot from 1 up holds a surface after the three refusals.
  for (int i = 1; i < TEXTURE_SLOT_COUNT; ++i) EXPECT_EQ(nullptr, g_TextureSurfaces[i]);
}

TEST_F(TexturesTest, SlotsFillFromOneFreeingReleasesAndFullTableFailsQuietly) {
  ASSERT_TRUE(OpenAt(640, 480));
  std::vector<kelvdata::BbfMember> members;
  // Sixty-four members, one more than the slots from 1 up can hold.
  for (int i = 0; i < 64; ++i) members.push_back({"T" + std::to_string(i) + ".TEX", BuildTex(32, 32, [](int, int) { return Rgb{1, 2, 3}; })});
  OpenUiArchive(members);
  TextureSlot slot = 0;
  // The name NULL loads with no archive member behind it and takes slot 0.
  ASSERT_TRUE(Load("NULL", &slot));
  EXPECT_EQ(0, slot);
  for (int i = 0; i < 63; ++i) {
    ASSERT_TRUE(Load("DATA\\UI\\T" + std::to_string(i) + ".TEX", &slot));
    EXPECT_EQ(i + 1, slot);
  }
  // Slots 1 to 63 are all taken, so this load fails. Unlike the damaged files, it shows no box.
  EXPECT_FALSE(Load("DATA\\UI\\T63.TEX", &slot));
  EXPECT_TRUE(Boxes().empty());
  g_TextureManager.Select(5);
  g_TextureManager.Free(5);
  // Freeing the selected slot also resets the selection to 0.
  EXPECT_EQ(0, g_TextureManager.selected);
  EXPECT_STREQ("UNUSED TEXTURE", g_TextureManager.name[5]);
  EXPECT_EQ(nullptr, g_TextureSurfaces[5]);
  ASSERT_TRUE(Load("DATA\\UI\\T63.TEX", &slot));
  EXPECT_EQ(5, slot);
}

TEST_F(TexturesTest, HardwareTexturesNeedVideoMemory) {
  platform::DirectDrawMachine m = platform::DefaultDirectDrawMachine();
  // A needs 32 x 32 x 2 = 2048 bytes, and B needs 64 x 64 x 2 = 8192, which is more than the 4096
  // in total.
  m.textureMemory = 4096;
  platform::SetDirectDrawMachine(m);
  ASSERT_TRUE(OpenAt(640, 480));
  OpenUiArchive({{"A.TEX", BuildTex(32, 32, [](int, int) { return Rgb{1, 2, 3}; })},
                 {"B.TEX", BuildTex(64, 64, [](int, int) { return Rgb{1, 2, 3}; })}});
  TextureSlot slot = 0;
  ASSERT_TRUE(Load("DATA\\UI\\A.TEX", &slot));
  EXPECT_FALSE(Load("DATA\\UI\\B.TEX", &slot));
  EXPECT_EQ((std::vector<std::string>{
                "Error: Not enough video memory to load textures.\nPlease use setup program to select a lower resolution."}),
            Boxes());
}

TEST_F(TexturesTest, SelectMovesOnlyWhenTheDeviceTookTheTexture) {
  ASSERT_TRUE(OpenAt(640, 480));
  OpenUiArchive({{"A.TEX", BuildTex(32, 32, [](int, int) { return Rgb{1, 2, 3}; })}});
  TextureSlot slot = 0;
  ASSERT_TRUE(Load("DATA\\UI\\A.TEX", &slot));
  // Records are cleared after loading, so only Select's own calls are counted.
  platform::ClearDirectDrawRecords();
  g_TextureManager.Select(slot);
  g_TextureManager.Select(slot);
  g_TextureManager.Select(0);
  const auto calls = Calls("IDirect3DDevice3::SetTexture");
  // The first Select and Select(0) each record a call, while selecting the same slot again adds
  // none.
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ(1.0, calls[0].args[1]);
  EXPECT_EQ(0.0, calls[1].args[1]);
}

TEST_F(TexturesTest, LostTexturesAreRestoredAndReadAgain) {
  ASSERT_TRUE(OpenAt(640, 480));
  OpenUiArchive({{"A.TEX", BuildTex(64, 32, [](int, int) { return Rgb{255, 0, 0}; })}});
  TextureSlot slot = 0;
  ASSERT_TRUE(Load("DATA\\UI\\A.TEX", &slot));
  platform::SetDirectDrawSurfacesLost(true);
  platform::ClearDirectDrawRecords();
  ASSERT_TRUE(g_TextureManager.ReloadAll());
  // With every surface marked lost, ReloadAll restores the one loaded surface and loads its
  // texture again.
  EXPECT_EQ(1u, Calls("IDirectDrawSurface4::Restore").size());
  EXPECT_EQ(1u, Calls("IDirect3DTexture2::Load").size());
  // Red 255 with the alpha bit set is 0x8000 | 31 << 10 = 0xFC00.
  EXPECT_EQ(0xFC00, Texels(slot)[0]);
  // Nothing lost: nothing read.
  platform::ClearDirectDrawRecords();
  ASSERT_TRUE(g_TextureManager.ReloadAll());
  EXPECT_TRUE(Calls("IDirect3DTexture2::Load").empty());
}

// With ample memory, entries 1 to 31 start at the largest texture size over 32: 256 -> 8 and 64 ->
// 2. A size of 2048 or an unreported size gives 32. Entries 0 to 44 hold the smaller of that and
// the caller's 8, and entries 45 and 46 stay at 1.
TEST_F(TexturesTest, SizeClassesStartFromTheLargestTextureAndHalveToTheBudget) {
  struct Case {
    const char* name;
    DWORD maxTexture;
    DWORD memory;
    const char* driverName;
    std::uint8_t first;   // entry 1
    std::uint8_t small;   // entry 0
  } cases[] = {
      {"2048 with room", 2048, 64u << 20, "display", 32, 8},
      {"256", 256, 64u << 20, "display", 8, 8},
      {"no size reported", 0, 64u << 20, "display", 32, 8},
      {"64", 64, 64u << 20, "display", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::DirectDrawMachine m = platform::DefaultDirectDrawMachine();
    m.drivers[0].devices[1].maxTextureSize = c.maxTexture;
    m.drivers[0].name = c.driverName;
    m.textureMemory = c.memory;
    platform::SetDirectDrawMachine(m);
    ASSERT_TRUE(OpenAt(640, 480));
    g_Renderer.AssignTextureSizeClasses(8);
    EXPECT_EQ(c.first, g_TextureSizeClasses[1]);
    EXPECT_EQ(c.first, g_TextureSizeClasses[31]);
    EXPECT_EQ(c.small, g_TextureSizeClasses[0]);
    EXPECT_EQ(c.small, g_TextureSizeClasses[44]);
    EXPECT_EQ(1, g_TextureSizeClasses[45]);
    EXPECT_EQ(1, g_TextureSizeClasses[46]);
    g_Renderer.Close();
  }
}

TEST_F(TexturesTest, HalvingWalksFromEntryZeroAndTheThreeDfxBudgetIsHalf) {
  // Everything in use at 8: 47 entries less 45, 46 at 1 -> 45 x 64 x 2048 + 2 x 2048.
  const long long full = 45ll * 64 * 2048 + 2 * 2048;
  struct Case {
    const char* name;
    const char* driverName;
    long long memory;
    int halved;  // entries 0..halved-1 end at 4, the rest stay at 8
  } cases[] = {
      {"fits", "display", full, 0},
      {"three short", "display", full - 3 * 48 * 2048 + 1, 3},
      {"3dfxV2 halves the budget", "mm3dfxV2", 2 * (full - 2 * 48 * 2048), 2},
  };
  // Entries halve from 0 upward, each halving saving 48 x 2048 bytes, until the total fits. With
  // full - 3 x 48 x 2048 + 1 the total is still one byte over after two halvings, so three entries
  // halve. For mm3dfxV2 the budget is half the memory, exactly full - 2 x 48 x 2048, so two
  // entries halve.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::DirectDrawMachine m = platform::DefaultDirectDrawMachine();
    m.drivers[0].devices[1].maxTextureSize = 256;
    m.drivers[0].name = c.driverName;
    m.textureMemory = static_cast<DWORD>(c.memory);
    platform::SetDirectDrawMachine(m);
    ASSERT_TRUE(OpenAt(640, 480));
    g_Renderer.AssignTextureSizeClasses(8);
    for (int i = 0; i < 45; ++i) EXPECT_EQ(i < c.halved ? 4 : 8, g_TextureSizeClasses[i]) << i;
    g_Renderer.Close();
  }
  // No memory at all: the loop ends with every halvable entry in use at 0.
  platform::DirectDrawMachine m = platform::DefaultDirectDrawMachine();
  m.textureMemory = 0;
  platform::SetDirectDrawMachine(m);
  ASSERT_TRUE(OpenAt(640, 480));
  g_RiderCount = 8;
  // Zero memory never fits, so halving takes each in-use halvable entry down to 0 at the caller's
  // limit of 1. Entries not in use keep 32, and entry 42 keeps 8.
  g_Renderer.AssignTextureSizeClasses(1);
  EXPECT_EQ(0, g_TextureSizeClasses[0]);
  EXPECT_EQ(32, g_TextureSizeClasses[2]);   // a land group not in use
  EXPECT_EQ(32, g_TextureSizeClasses[9]);   // a rider group not in use
  EXPECT_EQ(32, g_TextureSizeClasses[20]);  // the last rider group not in use
  EXPECT_EQ(0, g_TextureSizeClasses[21]);   // a rider group in use
  EXPECT_EQ(8, g_TextureSizeClasses[42]);   // never halved
}

}  // namespace
