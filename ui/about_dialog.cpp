// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/about_dialog.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "model/panel.h"
#include "rfreg/version.h"

namespace rfreg::ui {

namespace {
constexpr char kKitName[] = "Korvath";
}

// The window hints keep just a title and a close button, with no minimise or maximise. On Windows
// the fixed-size hint also drops the resize border.
AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName("Form2");
  setWindowTitle("About");

  // The title shows the kit name constant, in bold blue Arial.
  auto* title = new QLabel(kKitName, this);
  title->setObjectName("lblTitle");
  QFont titleFont("Arial");
  titleFont.setPointSizeF(11.25);
  titleFont.setBold(true);
  title->setFont(titleFont);
  title->setStyleSheet("color: blue;");

  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::Box);
  frame->setFrameShadow(QFrame::Sunken);
  auto* image = new QLabel(frame);
  // The picture is the style's standard computer icon at 48 by 48 pixels, so it needs no image
  // resource.
  image->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
  // The version text is on two lines: the caption, then kLabelVersion beneath it.
  auto* version = new QLabel(QString("Release Version :\n") + kLabelVersion, frame);
  version->setObjectName("lblversion");
  QFont versionFont = version->font();
  versionFont.setBold(true);
  versionFont.setItalic(true);
  version->setFont(versionFont);
  auto* inFrame = new QHBoxLayout(frame);
  inFrame->addWidget(image);
  inFrame->addSpacing(12);
  // A stretch factor of 1 gives any extra width to the version text, not to the image.
  inFrame->addWidget(version, 1);

  // The program's own licence, beside the kit's texts, which stay as they are.
  auto* licence = new QLabel(QString("Licence: ") + kLicence, this);
  licence->setObjectName("lblLicence");
  // The label shows the short licence name, and the tooltip carries kLicenceLine.
  licence->setToolTip(kLicenceLine);

  auto* ok = new QPushButton("Ok", this);
  ok->setObjectName("ok_cmd");
  QFont okFont("Arial");
  okFont.setPointSizeF(9);
  okFont.setBold(true);
  ok->setFont(okFont);
  // As the default button, Ok is pressed by Enter, which accepts the dialog.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addWidget(frame);
  layout->addWidget(licence);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  // SetFixedSize pins the dialog to its layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // adjustSize must come first so that rect() already has the final size before the dialog is
  // centred. With no primary screen, the dialog is left where Qt places it.
  if (const QScreen* screen = QApplication::primaryScreen()) {
    adjustSize();
    move(screen->availableGeometry().center() - rect().center());
  }
}

}  // namespace rfreg::ui
