// What kelvarro_dx says of itself: the statistics line's display format and
// the progress bar's out-of-memory box, in the Direct3D build's own forms.
#include <gtest/gtest.h>

#include "engine/scene/scene.h"
#include "platform/win32/msgbox.h"
#include "tests/render_d3d/direct3d_fixture.h"
#include "tests/render_d3d/failing_allocation.h"
#include "ui/progress_bar.h"

namespace {

// A Scene whose Load succeeds without reading anything, which is enough to call DrawStats and
// StatsLine.
class StatsScene : public Scene {
 public:
  bool Load(const char*) override { return true; }
};

class StatisticsTest : public kelvtest::Direct3DTest {
 protected:
  void TearDown() override {
    // Disarms any failure a test armed but never hit, so it cannot strike a later allocation of
    // the same size on this thread.
    kelvtest::FailNextAllocationOf(0);
    Direct3DTest::TearDown();
  }
};

TEST_F(StatisticsTest, SecondLineShowsTheChosenModesDepthAndAMonochromeDevice) {
  platform::DirectDrawMachine m = platform::DefaultDirectDrawMachine();
  // A third device, in software, whose colour model is monochrome.
  platform::Direct3DDeviceSpec mono = m.drivers[0].devices[0];
  mono.name = mono.description = "Ramp Emulation";
  mono.guid = platform::DirectDrawTestGuid(7);
  mono.colourModel = D3DCOLOR_MONO;
  // The copy becomes device 2 of driver 0, which is the device the third case chooses.
  m.drivers[0].devices.push_back(mono);
  platform::SetDirectDrawMachine(m);
  const struct {
    long device, bpp;
    std::uint32_t width, height;
    const char* line;
  } cases[] = {
      {1, 16, 640, 480, "640X480X16  RGB"},
      {1, 32, 800, 600, "800X600X32  RGB"},
      {2, 32, 1024, 768, "1024X768X32  MONO"},
  };
  for (const auto& c : cases) {
    // Selects driver 0 with the case's device and depth, then opens at the case's size. Each pass
    // closes the renderer at its end so the next pass can reopen it.
    Choose(0, c.device, c.bpp);
    ASSERT_TRUE(OpenAt(c.width, c.height)) << c.line;
    StatsScene scene;
    scene.DrawStats();
    EXPECT_STREQ(c.line, scene.StatsLine(1));
    g_Renderer.Close();
  }
}

TEST_F(StatisticsTest, ProgressBarOutOfMemoryIsNamedInTheDirectDrawErrorBox) {
  ASSERT_TRUE(OpenAt(640, 480));
  platform::ClearRecordedMessageBoxes();
  ProgressBar bar;
  bar.screenBar = 1;
  // Arms a failure for the bar's six-vertex buffer. UpdateVertices is then expected to leave
  // screenVertices null and record exactly one message box, rather than let the exception end the
  // test.
  kelvtest::FailNextAllocationOf(6 * sizeof(ScreenVertex));
  bar.UpdateVertices();
  EXPECT_EQ(nullptr, bar.screenVertices.get());
  const auto& boxes = platform::RecordedMessageBoxes();
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("DirectDraw Error DDERR_OUTOFMEMORY\n", boxes[0].text);
  EXPECT_EQ("Kelvarro", boxes[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_TOPMOST | MB_ICONHAND), boxes[0].type);
  // The next rebuild has the memory.
  bar.UpdateVertices();
  EXPECT_NE(nullptr, bar.screenVertices.get());
}

}  // namespace
