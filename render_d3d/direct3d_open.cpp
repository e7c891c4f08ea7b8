// Renderer of kelvarro_dx: choosing the hardware, Open and Close.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/camera.h"
#include "engine/display.h"
#include "engine/system.h"
#include "render_d3d/direct3d_renderer.h"

// Tables filled by EnumerateDisplayHardware, plus the indices of the chosen driver, mode and 3D
// device. The indices are range-checked only where they are read, in ChooseFromRegistry,
// FillDriverDialog and Open.
DisplayDriverInfo g_DisplayDrivers[MAX_DISPLAY_DRIVERS];
std::uint32_t g_DisplayDriverCount = 0;
std::uint32_t g_ChosenDriver = 0;
std::uint32_t g_ChosenMode = 0;
std::uint32_t g_ChosenDevice = 0;

// DirectDraw and Direct3D objects held while the renderer is open; Close releases each one and
// nulls it.
IDirectDraw4* Direct3DRenderer::directDraw = nullptr;
IDirectDrawSurface4* Direct3DRenderer::primary = nullptr;
IDirectDrawSurface4* Direct3DRenderer::backBuffer = nullptr;
IDirectDrawSurface4* Direct3DRenderer::zBuffer = nullptr;
IDirect3D3* Direct3DRenderer::direct3D = nullptr;
IDirect3DDevice3* Direct3DRenderer::device = nullptr;
IDirect3DViewport3* Direct3DRenderer::viewport = nullptr;
std::uint8_t Direct3DRenderer::backBufferInVideoMemory = 0;
std::uint8_t Direct3DRenderer::zBufferInVideoMemory = 0;
// Set in Open from the device's alpha compare caps and read by AlphaTestReplacesColourKey.
std::uint8_t Direct3DRenderer::alphaTestUsable = 0;
void (*Direct3DRenderer::presentObserver)() = nullptr;
// Optional callback run at the end of a successful Open.
void (*Direct3DRenderer::openObserver)() = nullptr;

namespace {

// The dialog's own selection, taken from the chosen indices the first time
// its procedure runs.
bool g_dialogIndicesTaken = false;
std::uint32_t g_dialogDriver = 0;
std::uint32_t g_dialogDevice = 0;
std::uint32_t g_dialogMode = 0;

// The render bit depth flag of a display depth; 0 for depths without a test.
DWORD RenderDepthFlag(std::uint32_t bits) {
  switch (bits) {
    case 16: return DDBD_16;
    case 24: return DDBD_24;
    case 32: return DDBD_32;
    default: return 0;
  }
}

bool DeviceRendersAt(const Direct3DDeviceInfo& d, std::uint32_t bits) {
  const DWORD flag = RenderDepthFlag(bits);
  // A depth with no flag of its own, such as 15 bits, is never ruled out.
  return flag == 0 || (d.desc.dwDeviceRenderBitDepth & flag) != 0;
}

void Report(const std::string& text) { ShowMessageBox(text.c_str(), MESSAGE_BOX_CAPTION, MESSAGE_BOX_ERROR); }

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Output longer than 511 characters is cut off; vsnprintf always terminates the buffer.
std::string Format(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// Why the registry's display choice cannot be used, step by step as
// ChooseFromRegistry tests it.
std::string RegistryChoiceFailure() {
  DWORD driverIndex = 0, deviceIndex = 0, bits = 0;
  if (!ReadRegistryDword("DDDriver", &driverIndex)) return "no DirectDraw driver is chosen";
  if (driverIndex >= g_DisplayDriverCount) {
    return Format("there is no DirectDraw driver %lu (%lu found)", static_cast<unsigned long>(driverIndex),
                  static_cast<unsigned long>(g_DisplayDriverCount));
  }
  const DisplayDriverInfo& driver = g_DisplayDrivers[driverIndex];
  if (!ReadRegistryDword("3DDevice", &deviceIndex))
    return Format("no Direct3D device is chosen for the DirectDraw driver \"%s\"", driver.description);
  if (deviceIndex >= driver.deviceCount) {
    return Format("the DirectDraw driver \"%s\" has no Direct3D device %lu", driver.description,
                  static_cast<unsigned long>(deviceIndex));
  }
  const Direct3DDeviceInfo& device = driver.devices[deviceIndex];
  if (!device.usable)
    return Format("the Direct3D device \"%s\" has no perspective-correct texturing", device.description);
  const unsigned long width = g_ScreenWidth, height = g_ScreenHeight;
  if (!ReadRegistryDword("GameBPP", &bits) || bits == 8)
    return Format("the colour depth chosen for the display mode %lu x %lu is missing or 8 bits", width, height);
  // If the mode exists with the right size and depth, ChooseFromRegistry can only have failed on
  // the device's render depth; otherwise the mode itself is missing. A driver with no modes also
  // ends on the last message.
  for (std::uint32_t i = 0; i < driver.modeCount && i < MAX_DISPLAY_MODES; ++i) {
    const DisplayModeInfo& m = driver.modes[i];
    if (m.width == g_ScreenWidth && m.height == g_ScreenHeight && m.bitsPerPixel == bits) {
      return Format("the Direct3D device \"%s\" cannot draw in the display mode %lu x %lu x %lu", device.description,
                    width, height, static_cast<unsigned long>(bits));
    }
  }
  return Format("the DirectDraw driver \"%s\" has no display mode %lu x %lu x %lu", driver.description, width,
                height, static_cast<unsigned long>(bits));
}

// Releases the reference if one is held and nulls the pointer, so a second call does nothing.
template <typename T>
void ReleaseAndClear(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

}  // namespace

// Makes the next run of the dialog procedure take its starting selection from the chosen indices
// again.
void Direct3DRenderer::ForgetDialogSelection() {
  g_dialogIndicesTaken = false;
  g_dialogDriver = g_dialogDevice = g_dialogMode = 0;
}

// Each chosen index is written as soon as its registry value is read, before its range check, so a
// failed choice still leaves the dialog's starting selection.
bool Direct3DRenderer::ChooseFromRegistry() {
  DWORD value = 0;
  if (!ReadRegistryDword("DDDriver", &value)) return false;
  g_ChosenDriver = value;
  if (g_ChosenDriver >= g_DisplayDriverCount) return false;
  const DisplayDriverInfo& driver = g_DisplayDrivers[g_ChosenDriver];
  if (!ReadRegistryDword("3DDevice", &value)) return false;
  g_ChosenDevice = value;
  if (g_ChosenDevice >= driver.deviceCount || !driver.devices[g_ChosenDevice].usable) return false;
  g_ChosenMode = 0;
  DWORD bits = 0;
  if (!ReadRegistryDword("GameBPP", &bits) || bits == 8) return false;
  if (driver.modeCount == 0) return false;
  // The first mode with the screen's width, height and the registry depth decides. If the device
  // cannot render at that depth, the whole choice fails without looking further.
  for (std::uint32_t i = 0; i < driver.modeCount && i < MAX_DISPLAY_MODES; ++i) {
    const DisplayModeInfo& m = driver.modes[i];
    if (m.width != g_ScreenWidth || m.height != g_ScreenHeight || m.bitsPerPixel != bits) continue;
    if (!DeviceRendersAt(driver.devices[g_ChosenDevice], bits)) return false;
    g_ChosenMode = i;
    return true;
  }
  return false;
}

void Direct3DRenderer::FillDriverDialog(HWND dialog, std::uint32_t driver, std::uint32_t device, std::uint32_t mode) {
  // All three lists are rebuilt from scratch on every call: the drivers, then the chosen driver's
  // devices, then the modes that both driver and device allow.
  for (int id : {IDC_DRIVER_LIST, IDC_DEVICE_LIST, IDC_MODE_LIST}) SendDlgItemMessageA(dialog, id, CB_RESETCONTENT, 0, 0);
  for (std::uint32_t i = 0; i < g_DisplayDriverCount; ++i) {
    SendDlgItemMessageA(dialog, IDC_DRIVER_LIST, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(g_DisplayDrivers[i].description));
  }
  // Indices that name no recorded driver or device select nothing, and the
  // lists below them stay empty.
  if (driver >= g_DisplayDriverCount) return;
  const DisplayDriverInfo& d = g_DisplayDrivers[driver];
  SendDlgItemMessageA(dialog, IDC_DRIVER_LIST, CB_SETCURSEL, driver, 0);
  SetDlgItemTextA(dialog, IDC_DRIVER_TYPE,
                  (d.hardwareCaps.dwCaps & DDCAPS_3D) ? "Driver supports HARDWARE 3D" : "Driver supports SOFTWARE 3D");
  const bool hardware = device < d.deviceCount && d.devices[device].kind == D3D_DEVICE_HARDWARE;
  SetDlgItemTextA(dialog, IDC_DEVICE_TYPE, hardware ? "3D Device is HARDWARE" : "3D Device is SOFTWARE");
  for (std::uint32_t i = 0; i < d.deviceCount; ++i) {
    SendDlgItemMessageA(dialog, IDC_DEVICE_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d.devices[i].description));
  }
  if (device >= d.deviceCount) return;
  SendDlgItemMessageA(dialog, IDC_DEVICE_LIST, CB_SETCURSEL, device, 0);
  for (std::uint32_t i = 0; i < d.modeCount; ++i) {
    const DisplayModeInfo& m = d.modes[i];
    // A mode is offered when it is not 8 bits, the device renders at its depth, it is 4:3 and it
    // is 640 x 480, 800 x 600 or 1024 x 768. For example, 1280 x 1024 fails the 4:3 test and 1152
    // x 864 fails the size list.
    const bool offered = m.bitsPerPixel != 8 && DeviceRendersAt(d.devices[device], m.bitsPerPixel) &&
                         m.width * 3 == m.height * 4 &&
                         ((m.width == 640 && m.height == 480) || (m.width == 800 && m.height == 600) ||
                          (m.width == 1024 && m.height == 768));
    // With mode 2 not offered and mode 3 offered, a selection of 2 moves to 3 and mode 3 is
    // selected.
    if (!offered) {
      // The selection falls on the next offered mode after one that cannot be offered.
      if (i == mode) ++mode;
      continue;
    }
    const LRESULT item = SendDlgItemMessageA(dialog, IDC_MODE_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m.label));
    // The item data holds the mode's table index, because skipped modes make list positions differ
    // from table indices.
    SendDlgItemMessageA(dialog, IDC_MODE_LIST, CB_SETITEMDATA, static_cast<WPARAM>(item), static_cast<LPARAM>(i));
    if (i == mode) SendDlgItemMessageA(dialog, IDC_MODE_LIST, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  }
}

BOOL Direct3DRenderer::SelectDriverDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  // The selection lives in this file's globals rather than in the dialog, so it lasts between runs
  // until ForgetDialogSelection.
  if (!g_dialogIndicesTaken) {
    g_dialogIndicesTaken = true;
    g_dialogDriver = g_ChosenDriver;
    g_dialogDevice = g_ChosenDevice;
    g_dialogMode = g_ChosenMode;
  }
  if (message == WM_INITDIALOG) {
    FillDriverDialog(dialog, g_dialogDriver, g_dialogDevice, g_dialogMode);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  // The low word is the control id and the high word the notification code.
  const int control = static_cast<int>(wParam & 0xFFFF);
  const int notification = static_cast<int>((wParam >> 16) & 0xFFFF);
  if (control == IDOK) {
    // Driver and device are copied before the mode check, so they change even when OK is refused
    // for lack of a mode.
    g_ChosenDriver = g_dialogDriver;
    g_ChosenDevice = g_dialogDevice;
    const LRESULT selected = SendDlgItemMessageA(dialog, IDC_MODE_LIST, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR) return TRUE;  // OK without a mode keeps the dialog open
    g_ChosenMode = static_cast<std::uint32_t>(SendDlgItemMessageA(dialog, IDC_MODE_LIST, CB_GETITEMDATA,
                                                                   static_cast<WPARAM>(selected), 0));
    // Open treats result 1 as a choice; 2 means cancel.
    EndDialog(dialog, 1);
    return TRUE;
  }
  if (control == IDCANCEL) {
    EndDialog(dialog, 2);
    return TRUE;
  }
  // Other control messages are handled only when a combo box selection ends with a pick.
  if (notification != CBN_SELENDOK) return FALSE;
  const LRESULT selected = SendDlgItemMessageA(dialog, control, CB_GETCURSEL, 0, 0);
  if (selected == CB_ERR) return TRUE;
  const auto index = static_cast<std::uint32_t>(selected);
  if (control == IDC_DRIVER_LIST) {
    // A different driver resets the device and mode to 0; a different device resets only the mode.
    if (index != g_dialogDriver) {
      g_dialogDriver = index;
      g_dialogDevice = 0;
      g_dialogMode = 0;
    }
  } else if (control == IDC_DEVICE_LIST) {
    if (index != g_dialogDevice) {
      g_dialogDevice = index;
      g_dialogMode = 0;
    }
  } else if (control == IDC_MODE_LIST) {
    // The list position maps back through its item data to the driver's mode table index.
    g_dialogMode = static_cast<std::uint32_t>(SendDlgItemMessageA(dialog, IDC_MODE_LIST, CB_GETITEMDATA, index, 0));
  }
  FillDriverDialog(dialog, g_dialogDriver, g_dialogDevice, g_dialogMode);
  return TRUE;
}

bool Direct3DRenderer::AlphaTestReplacesColourKey() {
  // True only when the alpha test is usable and the chosen texture format has fewer than 16 colour
  // bits: 5-5-5 gives 15 and qualifies, while 5-6-5 gives 16 and does not.
  if (!alphaTestUsable || g_TextureFormatCount == 0) return false;
  const TextureFormatInfo& f = g_TextureFormats[g_ChosenTextureFormat];
  return f.redBits + f.greenBits + f.blueBits < 16;
}

namespace {

void ShowDesktopSurface() {
  if (Direct3DRenderer::directDraw) Direct3DRenderer::directDraw->FlipToGDISurface();
}

}  // namespace

bool Renderer::Open() {
  // Set so that, while DirectDraw is open, the desktop surface is flipped to the front before a
  // message box shows.
  g_BeforeMessageBox = ShowDesktopSurface;
  // Whatever a failed Open left goes first.
  Close();
  ForgetStates();
  BuildFadeQuad(static_cast<float>(g_ScreenWidth), static_cast<float>(g_ScreenHeight));
  // Starts fully dark, fading in over one second with no callback.
  fadeDirection = FADE_IN;
  fadeDarkness = 1.0f;
  fadeDuration = 1.0f;
  fadeElapsed = 0.0f;
  fadeCallback = nullptr;
  depthBias = 0;
  Direct3DRenderer::alphaTestUsable = 0;

  // Enumeration fills the tables and is handed the chosen driver and device indices; the mode
  // index starts at 0.
  DisplayEnumerationTarget target{g_DisplayDrivers, &g_DisplayDriverCount, &g_ChosenDriver, &g_ChosenDevice};
  g_ChosenMode = 0;
  if (!EnumerateDisplayHardware(target)) return false;

  // The driver dialog runs only when the registry's choice cannot be used.
  if (!Direct3DRenderer::ChooseFromRegistry()) {
    const std::intptr_t answer = DialogBoxParamA(nullptr, DRIVER_DIALOG_RESOURCE, g_MainWindow,
                                                 Direct3DRenderer::SelectDriverDialogProc, 0);
    // Without a display nobody can choose: say what the registry's choice
    // lacks. Cancel was the player's own answer and needs no box.
    if (answer == -1) {
      Report("Error: " + RegistryChoiceFailure() +
             ", and the \"Select display driver\" dialog cannot be shown without a display.\n"
             "Please use setup program to select the display driver, 3D device and resolution.");
    }
    // Cancel (2) and a dialog that could not be shown (-1) both end Open.
    if (answer != 1) return false;
  }
  // Indices from the dialog or the registry are checked before any table read.
  if (g_ChosenDriver >= g_DisplayDriverCount) return false;
  const DisplayDriverInfo& driver = g_DisplayDrivers[g_ChosenDriver];
  if (g_ChosenMode >= driver.modeCount || g_ChosenDevice >= driver.deviceCount) return false;
  const DisplayModeInfo& mode = driver.modes[g_ChosenMode];
  g_ScreenWidth = mode.width;
  g_ScreenHeight = mode.height;

  IDirectDraw* first = nullptr;
  // The first interface only serves to query IDirectDraw4 and is released at once; dd keeps its
  // own reference.
  if (DirectDrawCreate(driver.guidPointer, &first, nullptr) != DD_OK) return false;
  IDirectDraw4*& dd = Direct3DRenderer::directDraw;
  const HRESULT queried = first->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd));
  first->Release();
  if (queried != DD_OK ||
      dd->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&Direct3DRenderer::direct3D)) != DD_OK)
    return false;
  // Exclusive mode already set by an earlier open is accepted.
  const HRESULT level = dd->SetCooperativeLevel(g_MainWindow, DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE |
                                                                  DDSCL_FPUSETUP);
  if ((level != DD_OK && level != DDERR_EXCLUSIVEMODEALREADYSET) ||
      dd->SetDisplayMode(mode.width, mode.height, mode.bitsPerPixel, 0, 0) != DD_OK) {
    Report(Format("Error: unable to set the full screen display mode %s on the DirectDraw driver \"%s\".\n"
                  "Please check you have the latest version of your display driver.",
                  mode.label, driver.description));
    return false;
  }
  // Created in this order. A failure leaves whatever was made for the next Close, which Open
  // itself calls first.
  if (!Direct3DRenderer::CreateSurfaces() || !Direct3DRenderer::CreateZBuffer() ||
      !Direct3DRenderer::CreateDevice() || !Direct3DRenderer::CreateViewport())
    return false;

  // The view covers the whole new screen, 0..width-1 by 0..height-1.
  g_ViewWidth = static_cast<float>(g_ScreenWidth) - 1.0f;
  g_ViewHeight = static_cast<float>(g_ScreenHeight) - 1.0f;
  g_ViewRect = {0.0f, static_cast<float>(g_ScreenWidth) - 1.0f, 0.0f, static_cast<float>(g_ScreenHeight) - 1.0f};
  SetZEnable(true);
  SetZWriteEnable(true);

  // Drivers whose name contains the checked substring keep alphaTestUsable at 0. For others, the
  // hardware's alpha compare caps must be non-zero and not just the single NEVER or LESSEQUAL
  // function.
  if (!std::strstr(driver.name, "mm3dfx")) {
    D3DDEVICEDESC hardware{}, emulation{};
    hardware.dwSize = emulation.dwSize = sizeof(D3DDEVICEDESC);
    if (Direct3DRenderer::device->GetCaps(&hardware, &emulation) == D3D_OK) {
      const DWORD caps = hardware.dpcTriCaps.dwAlphaCmpCaps;
      Direct3DRenderer::alphaTestUsable = caps != 0 && caps != D3DPCMPCAPS_NEVER && caps != D3DPCMPCAPS_LESSEQUAL;
    }
  }
  // Built again because the screen size now comes from the chosen mode, then given a depth of 0
  // with rhw 1 / nearPlane.
  BuildFadeQuad(static_cast<float>(g_ScreenWidth), static_cast<float>(g_ScreenHeight));
  const float rhw = 1.0f / g_Camera.nearPlane;
  for (ScreenVertex& v : fadeQuad) SetDirect3DDepth(&v, 0.0f, rhw);
  if (Direct3DRenderer::openObserver) Direct3DRenderer::openObserver();
  return true;
}

void Renderer::Close() {
  // Releases from the viewport down to DirectDraw, nulling each pointer, so Close on a renderer
  // that is partly open or already closed only skips the empty ones.
  ReleaseAndClear(Direct3DRenderer::viewport);
  ReleaseAndClear(Direct3DRenderer::device);
  ReleaseAndClear(Direct3DRenderer::direct3D);
  ReleaseAndClear(Direct3DRenderer::zBuffer);
  ReleaseAndClear(Direct3DRenderer::backBuffer);
  ReleaseAndClear(Direct3DRenderer::primary);
  if (Direct3DRenderer::directDraw) {
    // Leaves exclusive full-screen mode before the DirectDraw object is released.
    Direct3DRenderer::directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL | DDSCL_ALLOWREBOOT | DDSCL_FPUSETUP);
    ReleaseAndClear(Direct3DRenderer::directDraw);
  }
}
