// The dialog model drawn with Qt Widgets: the lists and lines follow the
// model after every action that the procedure handled.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>


#include "platform/ddraw/driver_dialog.h"
#include "platform/win32/qt_windows.h"

namespace platform {

namespace {

// The blocker keeps clear, addItem and setCurrentIndex from emitting signals while the lists are
// rebuilt; a model selection of -1 leaves no item current.
void Refresh(const DialogModel& model, QComboBox* const lists[3], QLabel* const lines[2]) {
  for (int i = 0; i < 3; ++i) {
    const QSignalBlocker block(lists[i]);
    lists[i]->clear();
    for (const std::string& item : model.combos[i].items) lists[i]->addItem(QString::fromLocal8Bit(item.c_str()));
    lists[i]->setCurrentIndex(model.combos[i].selection);
  }
  for (int i = 0; i < 2; ++i) lines[i]->setText(QString::fromLocal8Bit(model.typeLines[i].c_str()));
}

}  // namespace

bool RunDialogWithQt(DialogModel* model, bool (*step)(const DialogStep&)) {
  // Without a display the answer is false and DialogBoxParamA returns -1.
  if (!QtCanShowWindows()) return false;
  // Kept static because QApplication holds on to argc and argv; the application is made once and
  // reused by later dialogs.
  static int argc = 1;
  static char name[] = "kelvarro";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance() == nullptr) new QApplication(argc, argv);

  QDialog dialog;
  dialog.setWindowTitle(QString::fromLocal8Bit(model->caption.c_str()));
  dialog.setModal(true);
  auto* grid = new QGridLayout(&dialog);
  const char* labels[3] = {"DirectDraw Driver", "Direct3D Device", "Display Mode"};
  QComboBox* lists[3];
  for (int i = 0; i < 3; ++i) {
    grid->addWidget(new QLabel(labels[i]), i, 0);
    lists[i] = new QComboBox;
    grid->addWidget(lists[i], i, 1);
  }
  QLabel* lines[2] = {new QLabel, new QLabel};
  for (int i = 0; i < 2; ++i) {
    lines[i]->setAlignment(Qt::AlignCenter);
    grid->addWidget(lines[i], 3 + i, 0, 1, 2);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  grid->addWidget(buttons, 5, 0, 1, 2);
  Refresh(*model, lists, lines);

  // Once the procedure has called EndDialog the Qt dialog closes; otherwise the lists are redrawn,
  // as the procedure may have refilled them.
  auto after = [&] {
    if (model->ended) {
      dialog.done(0);
      return;
    }
    Refresh(*model, lists, lines);
  };
  for (int i = 0; i < 3; ++i) {
    const int control = model->combos[i].id;
    // Qt's index equals the model's index because Refresh adds the items in model order.
    QObject::connect(lists[i], QOverload<int>::of(&QComboBox::activated), &dialog, [&, control](int index) {
      step({DialogAction::SELECT, control, index});
      after();
    });
  }
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    step({DialogAction::OK});
    after();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, [&] {
    step({DialogAction::CANCEL});
    after();
  });
  // The window's close box is Cancel.
  QObject::connect(&dialog, &QDialog::rejected, &dialog, [&] {
    // done(0) from after() also emits rejected; the check keeps that close from sending the
    // procedure a second Cancel.
    if (!model->ended) step({DialogAction::CANCEL});
  });
  CancelOnInterrupt(&dialog, [&] {
    step({DialogAction::CANCEL});
    after();
  });
  // Returns true even when the close box ended it without EndDialog; DialogBoxParamA then answers
  // -1 because ended is still false.
  dialog.exec();
  return true;
}

}  // namespace platform
