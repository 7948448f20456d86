/*
 * Drives the crop dialog through its widgets and compares what it shows and what it hands to a
 * channel layer. Before each test, init builds a fresh page with one selected 1920x1080 channel
 * layer cropped to 100,50,800,600 and loads a dialog from it. The tests type into named line edits
 * or send mouse events to the dialog's surface, then read back the fields, the selection, the
 * layer and the page's undo stack. The last two open a second dialog through the channel panel's
 * button, where a script queued beforehand does the acting.
 */
#include "core/ZnCGManager.h"
#include "canvas/ZnPaintWidget.h"
#include "canvas/ZnScreenClipingDlg.h"
#include "canvas/testsupport/CanvasFixture.h"
#include "panels/propertyChannelWidget.h"
#include "panels/testsupport/PanelTyping.h"
#include "testsupport/ModalScript.h"

#include <ZnCG/SourceItem/ZnCGChannel.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnUIUtility/ZnGrayButton.h>
#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QUndoStack>
#include <QtTest>

using namespace CanvasFixture;
using ZnTest::TypeInto;

namespace {

// Joins the fields in the order x, y, width, height, the same form rectText gives, so one string
// compare covers all four. The lookup goes by object name, so renaming a field in the dialog
// breaks these tests.
QString cropFields(ZnScreenClipingDlg& dialog) {
  QStringList texts;
  for (const char* name : {"m_uiX", "m_uiY", "m_uiWidth", "m_uiHeight"})
    texts << dialog.findChild<QLineEdit*>(QString::fromLatin1(name))->text();
  return texts.join(',');
}

QString rectText(const QRect& r) {
  return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

template <typename W>
W* child(ZnScreenClipingDlg& dialog, const char* name) {
  return dialog.findChild<W*>(QString::fromLatin1(name));
}

// Sends the event synchronously, so its effect can be read as soon as this returns. As in Qt's own
// events, a move names no causing button but carries the held one, and a release names its button
// while none is held any more.
void mouse(QWidget* surface, QEvent::Type type, const QPoint& pos, Qt::MouseButton button) {
  const Qt::MouseButtons held =
      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, pos, surface->mapToGlobal(pos),
                    type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
  QApplication::sendEvent(surface, &event);
}

// Positions are in the surface's own coordinates. The move to the halfway point makes the surface
// handle a drag in steps: (1000, 700) to (1100, 800) passes through (1050, 750).
void drag(QWidget* surface, const QPoint& from, const QPoint& to, Qt::MouseButton button) {
  mouse(surface, QEvent::MouseButtonPress, from, button);
  mouse(surface, QEvent::MouseMove, (from + to) / 2, button);
  mouse(surface, QEvent::MouseMove, to, button);
  mouse(surface, QEvent::MouseButtonRelease, to, button);
}

}  // namespace

class tst_ZnScreenClipingDlg : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    ZnTest::PrepareAppDir();
    ZnCGGlobalSetting::instance().setCGFileSize(QSize(1280, 720));
  }
  void init() {
    page_ = AddPage(QStringLiteral("p"));
    // The 320x180 rectangle is the layer's place on the page; the crop set below with SetTarget is
    // in pixels of the 1920x1080 source, so the two are not comparable.
    layer_ = qobject_cast<ZnCGChannel*>(
        AddLayer(page_, ZnCG_NS::CSoureType_Channel, QRectF(0, 0, 320, 180)));
    layer_->SetChannelIndex(3);
    layer_->SetChannelResolution(QSize(1920, 1080));
    layer_->setCliping(true);
    layer_->SetTarget(QRect(100, 50, 800, 600));
    Select(page_, {layer_});
    dialog_.reset(new ZnScreenClipingDlg(page_));
    dialog_->setChannelLayer(layer_);
    // Comes last because it fills the fields from the layer as it stands now; a later change to
    // the layer needs another call before the dialog shows it.
    dialog_->loadFromLayer();
  }
  void cleanup() {
    // The dialog was given the page and the layer, so it goes before the manager removes them.
    dialog_.reset();
    ZnCGManager::instance()->removeAll();
  }

  void showsTheLayer() {
    // The dialog is not on screen here and its surface has the full source size, so a surface
    // position equals a source pixel. The drawing test counts on that.
    QCOMPARE(dialog_->surface()->size(), QSize(1920, 1080));
    QVERIFY(child<QGroupBox>(*dialog_, "m_uiClipingGroup")->isChecked());
    QCOMPARE(cropFields(*dialog_), QStringLiteral("100,50,800,600"));
    QCOMPARE(rectText(dialog_->surface()->selectionRect()), QStringLiteral("100,50,800,600"));
    QCOMPARE(child<QComboBox>(*dialog_, "m_uiChannelcomboBox")->currentText(), QStringLiteral("3"));
    QCOMPARE(child<QLineEdit>(*dialog_, "m_uiResolutionW")->text(), QStringLiteral("1920"));
  }

  // What apply hands the layer, as one undo step.
  void apply_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("crop");
    QTest::addColumn<int>("pickedItem");  // -1: channel not touched
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("channelAfter");
    // From x 1800 only 120 of the 1920 columns are left, and from y 1000 only 80 of the 1080 rows,
    // so 400x400 becomes 120x80.
    QTest::newRow("crop cut to the frame")
        << 3 << "1800,1000,400,400" << -1 << "1800,1000,120,80" << 3;
    // An empty crop means nothing is typed, so the target stays the one init set.
    QTest::newRow("picture in picture keeps its index") << 0 << "" << -1 << "100,50,800,600" << 0;
    QTest::newRow("unknown index is kept") << 15 << "" << -1 << "100,50,800,600" << 15;
    // Item 4 stands for channel index 5: the position in the combo box is not the index itself.
    QTest::newRow("picked channel") << 0 << "" << 4 << "100,50,800,600" << 5;
  }
  void apply() {
    QFETCH(int, channel);
    QFETCH(QString, crop);
    QFETCH(int, pickedItem);
    QFETCH(QString, target);
    QFETCH(int, channelAfter);
    layer_->SetChannelIndex(channel);
    dialog_->loadFromLayer();
    // Taken after the index was set directly on the layer, so the undo at the end is compared with
    // the state just before apply, not with the one init left.
    const QString before = Describe(page_);
    if (!crop.isEmpty()) {
      const QStringList parts = crop.split(',');
      const char* names[] = {"m_uiX", "m_uiY", "m_uiWidth", "m_uiHeight"};
      for (int i = 0; i < 4; ++i)
        TypeInto(child<QLineEdit>(*dialog_, names[i]), parts[i]);
    }
    if (pickedItem >= 0) {
      auto* box = child<QComboBox>(*dialog_, "m_uiChannelcomboBox");
      box->setCurrentIndex(pickedItem);
      // Qt emits activated for a user's choice and not for setCurrentIndex, so the test emits it
      // to stand for the pick.
      emit box->activated(pickedItem);
    }
    QTest::mouseClick(child<QPushButton>(*dialog_, "m_pApply"), Qt::LeftButton);
    QCOMPARE(StackOf(page_)->count(), 1);
    QCOMPARE(rectText(layer_->GetTarget()), target);
    QCOMPARE(layer_->GetChannelIndex(), channelAfter);
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
    // A single undo has to bring back the crop and the channel together.
    StackOf(page_)->undo();
    QCOMPARE(Describe(page_), before);
  }

  void applyRefusesWhatCannotBeShown_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::newRow("no width") << "m_uiResolutionW"
                              << "0";
    // 5000 is past all 1920 columns, so cutting the crop to the frame would leave nothing. A crop
    // that is partly inside is cut and accepted instead, as the apply rows show.
    QTest::newRow("crop outside the source") << "m_uiX"
                                             << "5000";
  }
  void applyRefusesWhatCannotBeShown() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    TypeInto(dialog_->findChild<QLineEdit*>(field), typed);
    auto* apply = child<QPushButton>(*dialog_, "m_pApply");
    QVERIFY(!apply->isEnabled());
    QVERIFY(!apply->toolTip().isEmpty());
    // A disabled button passes on no click, so the slot is called directly to see that it refuses
    // by itself as well.
    dialog_->slotApply();
    QCOMPARE(StackOf(page_)->count(), 0);
  }

  // With cropping off, the crop fields follow the typed resolution as a full frame. Switching
  // cropping on then starts from that frame, 0,0,1280,720, and not from the 100,50,800,600 still
  // held by the layer.
  void croppingAndResolution() {
    layer_->setCliping(false);
    dialog_->loadFromLayer();
    TypeInto(child<QLineEdit>(*dialog_, "m_uiResolutionW"), QStringLiteral("1280"));
    TypeInto(child<QLineEdit>(*dialog_, "m_uiResolutionH"), QStringLiteral("720"));
    QCOMPARE(dialog_->surface()->size(), QSize(1280, 720));
    QCOMPARE(cropFields(*dialog_), QStringLiteral("0,0,1280,720"));
    child<QGroupBox>(*dialog_, "m_uiClipingGroup")->setChecked(true);
    QVERIFY(child<QLineEdit>(*dialog_, "m_uiX")->isEnabled());
    QCOMPARE(rectText(dialog_->surface()->selectionRect()), QStringLiteral("0,0,1280,720"));
  }

  void drawingAndMovingTheSelection() {
    ZnPaintWidget* surface = dialog_->surface();
    // The loaded selection ends before x 900 and y 650, so this press misses it.
    drag(surface, QPoint(1000, 700), QPoint(1100, 800), Qt::LeftButton);  // outside: a new one
    QCOMPARE(cropFields(*dialog_), QStringLiteral("1000,700,100,100"));
    // The press falls inside the 100x100 selection at (1000, 700). The drag covers (10, 20), which
    // shifts the corner to (1010, 720) and keeps the size.
    drag(surface, QPoint(1050, 750), QPoint(1060, 770), Qt::LeftButton);  // inside: moves
    QCOMPARE(cropFields(*dialog_), QStringLiteral("1010,720,100,100"));
    // This press is also inside the selection, where the left button would move it, so the result
    // shows that the button decides.
    drag(surface, QPoint(1050, 750), QPoint(1350, 1050), Qt::RightButton);  // right button draws
    QCOMPARE(cropFields(*dialog_), QStringLiteral("1050,750,300,300"));
  }

  void cancelChangesNothing() {
    TypeInto(child<QLineEdit>(*dialog_, "m_uiX"), QStringLiteral("7"));
    QTest::mouseClick(child<QPushButton>(*dialog_, "m_pCancel"), Qt::LeftButton);
    QCOMPARE(StackOf(page_)->count(), 0);
    // Reads the layer again: the typed 7 is gone because it never left the dialog.
    dialog_->loadFromLayer();
    QCOMPARE(cropFields(*dialog_), QStringLiteral("100,50,800,600"));
  }

  // Opened on screen, the whole source is in sight at its own shape, and
  // the mouse crops in source pixels.
  void placeholderFitsItsView() {
    propertyChannelWidget panel;
    panel.setCG(page_);
    panel.attachModel(layer_);
    ModalScript script;
    // Queued before the click on the settings button, because finished() is checked as soon as
    // that click returns.
    script.then<ZnScreenClipingDlg>([](ZnScreenClipingDlg* d) {
      // A failed check below still closes the dialog.
      bool applied = false;
      // A failing QVERIFY returns from the lambda, so the closing click has to sit in a scope
      // guard.
      auto closing = qScopeGuard([&] {
        if (!applied)
          clickLater(d->findChild<QPushButton*>(QStringLiteral("m_pCancel")));
      });
      ZnPaintWidget* surface = d->surface();
      auto* view = d->findChild<QScrollArea*>(QStringLiteral("scrollArea"));
      QWidget* port = view->viewport();
      const QRect onPort(surface->mapTo(port, QPoint(0, 0)), surface->size());
      QVERIFY2(port->rect().contains(onPort), qPrintable(rectText(onPort)));
      // Filling the viewport in one direction, while staying inside it, means the surface is as
      // large as it can be.
      QVERIFY(surface->width() == port->width() || surface->height() == port->height());
      // Compares the shapes without dividing: 800x450 gives 864000 on both sides. One pixel of
      // rounding in the height changes the second product by 1920, hence the tolerance.
      QVERIFY(qAbs(surface->width() * 1080 - surface->height() * 1920) <= 1920);
      QVERIFY(!view->horizontalScrollBar()->isVisible());
      QVERIFY(!view->verticalScrollBar()->isVisible());
      // Grabs the viewport and not the surface, so a corner cut off or covered by the view would
      // show.
      const QImage shown = port->grab().toImage();
      for (const QPoint& corner :
           {onPort.topLeft(), onPort.topRight(), onPort.bottomLeft(), onPort.bottomRight()})
        QCOMPARE(QColor(shown.pixel(corner)), QColor(71, 184, 31));
      // The existing selection stands where its source pixels are.
      const double s = double(surface->width()) / 1920;
      const QRect selection = surface->findChild<QDialog*>()->geometry();
      QVERIFY(qAbs(selection.x() - 100 * s) <= 1 && qAbs(selection.width() - 800 * s) <= 1);
      // A new one drawn from (1000, 700) to (1400, 1000) of the source.
      drag(surface, QPoint(qRound(1000 * s), qRound(700 * s)),
           QPoint(qRound(1400 * s), qRound(1000 * s)), Qt::LeftButton);
      const QStringList fields = cropFields(*d).split(',');
      // Mouse positions are whole view pixels, and at a scale of 0.5 one of them spans two source
      // pixels, hence the slack of 2.
      const int wanted[] = {1000, 700, 400, 300};
      for (int i = 0; i < 4; ++i)
        QVERIFY2(qAbs(fields[i].toInt() - wanted[i]) <= 2, qPrintable(cropFields(*d)));
      // Set before the apply click is arranged, so the guard does not press cancel as well.
      applied = true;
      clickLater(d->findChild<QPushButton*>(QStringLiteral("m_pApply")));
    });
    QTest::mouseClick(panel.settingsButton(), Qt::LeftButton);
    QVERIFY(script.finished());
    QCOMPARE(StackOf(page_)->count(), 1);
    // The crop must reach the layer in source pixels, whatever scale the dialog was shown at.
    const QRect target = layer_->GetTarget();
    QVERIFY2(qAbs(target.x() - 1000) <= 2 && qAbs(target.width() - 400) <= 2,
             qPrintable(rectText(target)));
  }

  void channelPanelOpensTheDialog() {
    propertyChannelWidget panel;
    panel.setCG(page_);
    panel.attachModel(layer_);
    ModalScript script;
    script.then<ZnScreenClipingDlg>([](ZnScreenClipingDlg* d) {
      QCOMPARE(cropFields(*d), QStringLiteral("100,50,800,600"));
      clickLater(d->findChild<QPushButton*>(QStringLiteral("m_pCancel")));
    });
    QTest::mouseClick(panel.settingsButton(), Qt::LeftButton);
    QVERIFY(script.finished());
    QCOMPARE(StackOf(page_)->count(), 0);
  }

 private:
  // Neither the page nor the layer is owned here; both pointers are good only between init and
  // cleanup.
  ZnCG* page_ = nullptr;
  ZnCGChannel* layer_ = nullptr;
  std::unique_ptr<ZnScreenClipingDlg> dialog_;
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tst_ZnScreenClipingDlg test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_ZnScreenClipingDlg.moc"
