// The sheet model drawn with Qt Widgets: a tab bar, the current page with its
// controls at their pixel rectangles over the stretched background picture,
// and OK, Cancel and Apply. Only the user's own signals (activated, clicked)
// reach the model; the view is rebuilt from the model after each of them.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <cstdlib>
#include <cstring>

#include "platform/glide/glide.h"  // Picture, WritePng
#include "platform/mfc/mfc.h"
#include "platform/win32/qt_windows.h"

namespace platform::mfc {

namespace {

constexpr int kTabHeight = 24;
constexpr int kButtonRow = 36;

// Windows-1251 (Cyrillic) or Windows-1252 bytes by the font's character set.
QString Decode(const std::string& text, BYTE charset) {
  // Each byte becomes exactly one UTF-16 unit. Under RUSSIAN_CHARSET, bytes 0xC0 to 0xFF map onto
  // the contiguous range U+0410 to U+044F, so 0xC1 becomes 0x0411. Every other byte keeps its own
  // value as the code point.
  QString out;
  for (unsigned char c : text) {
    char16_t u = c;
    if (charset == RUSSIAN_CHARSET) {
      if (c >= 0xC0) u = static_cast<char16_t>(0x0410 + (c - 0xC0));
      else if (c == 0xA8) u = 0x0401;
      else if (c == 0xB8) u = 0x0451;
    }
    out.append(QChar(u));
  }
  return out;
}

// Only the face name and point size carry over; all other LOGFONTA fields are dropped.
QFont FontOf(const LOGFONTA& f) {
  QFont font(QString::fromLatin1(f.lfFaceName.c_str()));
  font.setPointSize(f.pointSize);
  return font;
}

// Reuses any existing application, so the offscreen request only counts when no application exists
// yet, and it never overrides a QT_QPA_PLATFORM the user already set. argc and argv are static
// because QApplication keeps references to them for its whole lifetime, which here lasts the rest
// of the process.
bool EnsureApplication(bool offscreen) {
  if (QApplication::instance() != nullptr) return true;
  if (offscreen && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "kelvsetup";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  return QApplication::instance() != nullptr;
}

// Keeps only a pointer to the bitmap, so the Bitmap must outlive the widget. A null pointer draws
// nothing.
class PictureLabel : public QWidget {
 public:
  PictureLabel(const Bitmap* bitmap, QWidget* parent) : QWidget(parent), bitmap_(bitmap) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    if (bitmap_ == nullptr) return;
    // Wraps the rgb buffer without copying it. The stride of width*3 assumes tightly packed RGB
    // rows with no padding.
    QImage image(bitmap_->rgb.data(), bitmap_->width, bitmap_->height, bitmap_->width * 3, QImage::Format_RGB888);
    QPainter painter(this);
    painter.drawImage(rect(), image);  // stretched over the whole control
  }

 private:
  const Bitmap* bitmap_;
};

class SheetView : public QDialog {
 public:
  // The whole dialog is sized from page 0's client rect. The tab bar sits above the page and the
  // button row below it, so a page of 400x300 gives a 400x360 dialog.
  explicit SheetView(CPropertySheet* sheet) : sheet_(sheet) {
    setWindowTitle(QString::fromLatin1(sheet->Title().c_str()));
    const RECT client = sheet->GetPage(0)->GetClientRect();
    setFixedSize(client.right, kTabHeight + client.bottom + kButtonRow);
    tabs_ = new QTabBar(this);
    tabs_->setGeometry(0, 0, client.right, kTabHeight);
    for (int i = 0; i < sheet->GetPageCount(); ++i)
      tabs_->addTab(Decode(sheet->GetPage(i)->Title(), sheet->Font().lfCharSet));
    // tabBarClicked fires before the bar changes its own index. The model chooses the page, and
    // Rebuild then sets the shown tab.
    connect(tabs_, &QTabBar::tabBarClicked, this, [this](int i) { Act({SheetAction::OPEN_TAB, 0, i}); });
    page_ = new QWidget(this);
    page_->setGeometry(0, kTabHeight, client.right, client.bottom);
    const char* names[3] = {"ok", "cancel", "apply"};
    CButton* models[3] = {&sheet->OkButton(), &sheet->CancelButton(), &sheet->ApplyButton()};
    const SheetAction actions[3] = {SheetAction::OK, SheetAction::CANCEL, SheetAction::APPLY};
    for (int i = 0; i < 3; ++i) {
      buttons_[i] = new QPushButton(this);
      buttons_[i]->setObjectName(names[i]);
      // Buttons are 78 wide on an 84-pixel pitch, aligned to the right edge. With
      // client.right=400, OK lands at x=148, Cancel at 232 and Apply at 316, each 6 pixels below
      // the page.
      buttons_[i]->setGeometry(client.right - (3 - i) * 84, kTabHeight + client.bottom + 6, 78, 24);
      models_[i] = models[i];
      const SheetAction action = actions[i];
      connect(buttons_[i], &QPushButton::clicked, this, [this, action] { Act({action}); });
    }
    Rebuild();
  }

  void Rebuild() {
    // Every page widget is destroyed and recreated from the model, so no widget state survives
    // from one step to the next.
    for (QObject* child : page_->children()) delete child;
    {
      // Blocks the bar's signals so this programmatic index change is never mistaken for a user
      // action.
      const QSignalBlocker block(tabs_);
      tabs_->setCurrentIndex(sheet_->GetActiveIndex());
    }
    for (int i = 0; i < 3; ++i) {
      buttons_[i]->setText(Decode(models_[i]->GetWindowText(), sheet_->Font().lfCharSet));
      buttons_[i]->setFont(FontOf(models_[i]->GetFont()));
      buttons_[i]->setEnabled(models_[i]->IsWindowEnabled());
    }
    // A negative active index still refreshes the three buttons but leaves the page empty.
    if (sheet_->GetActiveIndex() < 0) return;
    CPropertyPage* page = sheet_->GetPage(sheet_->GetActiveIndex());
    for (const auto& control : page->Controls()) {
      // Hidden controls get no widget at all, rather than a hidden one.
      if (!control->IsVisible()) continue;
      const RECT r = control->GetWindowRect();
      const QRect rect(r.left, r.top, r.right - r.left, r.bottom - r.top);
      const QString text = Decode(control->GetWindowText(), control->GetFont().lfCharSet);
      const int id = control->GetDlgCtrlID();
      QWidget* widget = nullptr;
      switch (control->Kind()) {
        case ControlKind::PICTURE:
          widget = new PictureLabel(FindBitmap(static_cast<CStatic&>(*control).bitmap), page_);
          break;
        case ControlKind::STATIC: {
          auto* label = new QLabel(text, page_);
          label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
          widget = label;
          break;
        }
        case ControlKind::BUTTON: {
          auto* button = new QPushButton(text, page_);
          connect(button, &QPushButton::clicked, this, [this, id] { Act({SheetAction::CLICK, id}); });
          widget = button;
          break;
        }
        case ControlKind::CHECKBOX: {
          auto* box = new QCheckBox(page_);
          box->setChecked(static_cast<CButton&>(*control).GetCheck() == BST_CHECKED);
          // clicked fires only for user clicks. The box's own toggle is replaced on the next
          // Rebuild by the model's GetCheck state.
          connect(box, &QCheckBox::clicked, this, [this, id] { Act({SheetAction::CLICK, id}); });
          widget = box;
          break;
        }
        case ControlKind::COMBOBOX: {
          auto& model = static_cast<CComboBox&>(*control);
          auto* combo = new QComboBox(page_);
          for (int i = 0; i < model.GetCount(); ++i)
            combo->addItem(Decode(model.GetLBText(i), control->GetFont().lfCharSet));
          // A GetCurSel of -1 leaves the combo with no current item.
          combo->setCurrentIndex(model.GetCurSel());
          // activated fires only on a user choice, never because of the setCurrentIndex call
          // above.
          connect(combo, &QComboBox::activated, this, [this, id](int i) { Act({SheetAction::SELECT, id, i}); });
          widget = combo;
          break;
        }
      }
      widget->setFont(FontOf(control->GetFont()));
      widget->setEnabled(control->IsWindowEnabled());
      QRect placed = rect;
      // The template gives a list its dropped height; closed it is one line.
      if (control->Kind() == ControlKind::COMBOBOX) placed.setHeight(widget->sizeHint().height());
      widget->setGeometry(placed);
      widget->show();
    }
  }

  // As the Cancel button.
  void Cancel() { Act({SheetAction::CANCEL}); }

 private:
  // Every user action goes through here. Once the model reports Ended, done(0) leaves exec without
  // rebuilding, since the model, not the dialog result, holds the outcome.
  void Act(const SheetStep& step) {
    sheet_->Perform(step);
    if (sheet_->Ended()) {
      done(0);
      return;
    }
    Rebuild();
  }

  CPropertySheet* sheet_;
  QTabBar* tabs_;
  QWidget* page_;
  QPushButton* buttons_[3];
  CButton* models_[3];
};

}  // namespace

// Returns false without showing anything when no display is available or the sheet has no pages.
// Otherwise it runs the modal loop and returns true.
bool RunSheetWithQt(CPropertySheet* sheet) {
  if (!platform::QtCanShowWindows()) return false;
  if (!EnsureApplication(false) || sheet->GetPageCount() == 0) return false;
  SheetView view(sheet);
  // An interrupt is turned into the model's Cancel, just as if the Cancel button had been pressed.
  platform::CancelOnInterrupt(&view, [&view] { view.Cancel(); });
  view.exec();
  sheet->End(IDCANCEL);  // closing the window is Cancel
  return true;
}

bool RenderSheetToPng(CPropertySheet* sheet, const std::string& path) {
  // The view is never shown. grab renders it offscreen at the same fixed size the dialog would
  // have.
  if (sheet->GetPageCount() == 0 || !EnsureApplication(true)) return false;
  SheetView view(sheet);
  const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB888);
  if (image.isNull()) return false;
  // Written by our own PNG writer, which the picture tests read back.
  Picture picture;
  picture.width = image.width();
  picture.height = image.height();
  picture.rgb.resize(static_cast<std::size_t>(picture.width * picture.height * 3));
  // Copies one row at a time because QImage scanlines may be padded to four bytes. For example, a
  // width of 3 has 9 bytes of pixels in a 12-byte scanline.
  for (int y = 0; y < picture.height; ++y)
    std::memcpy(&picture.rgb[static_cast<std::size_t>(y * picture.width * 3)], image.constScanLine(y),
                static_cast<std::size_t>(picture.width * 3));
  return WritePng(path, picture);
}

}  // namespace platform::mfc
