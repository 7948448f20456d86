/*
 * Builds the widget tree of the effect editor in code: a title bar above three columns, with fixed
 * widths at the sides and a stretching middle. Small helpers create, name, style and place one
 * widget each, and the setup methods call them from the top of a column to its bottom, storing the
 * results in the form's members. setupUi fixes the order: the root layout comes first because the
 * title bar is added to it, and retranslateUi comes last because it writes to controls from all
 * the columns. The three keyframe sections below position share setupTrackSection, which picks its
 * controls by comparing member pointers. Some layouts are left empty on purpose and kept as
 * members so that the editor can insert its own widgets.
 */
#include "ZnCGEffectCreaterForm.h"

#include "EasingNameMap.h"
#include "ZnTitle.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Prefix for the picture paths, filled in as %1: with common/add.png it gives
// :/ZnOnair_Studio/Resources/common/add.png. The combo box and radio button styles spell the
// prefix out, so a move of the resources must change those too.
const char kRes[] = ":/ZnOnair_Studio/Resources/";

// The disabled rule gives a read-only look to fields such as Radiilabel3, which
// setupPositionSection switches off.
const QString kLineEditStyle = QStringLiteral(
    "QLineEdit{background:#303030;border:1px solid #555555;color:rgb(183,183,183);"
    "padding-left:10px;}QLineEdit:disabled{background:#494949;color:#7f7f7f;}");
const QString kComboStyle = QStringLiteral(
    "QComboBox{color:rgb(183,183,183);background:#303030;border:1px solid #555555;"
    "padding-left:10px;}QComboBox QAbstractItemView{background:rgb(58,58,58);outline:0px;}"
    "QComboBox QAbstractItemView::item{height:30px;}"
    "QComboBox QAbstractItemView::item:hover,QComboBox QAbstractItemView::item:selected"
    "{color:white;background:#ff5500;}QComboBox::drop-down{border:none;}"
    "QComboBox::down-arrow{image:url(:/ZnOnair_Studio/Resources/cartoon/hide.png);}");
const QString kRadioStyle = QStringLiteral(
    "QRadioButton::indicator:unchecked{image:url(:/ZnOnair_Studio/Resources/common/"
    "radio_unchecked.png);}QRadioButton::indicator:checked{image:url(:/ZnOnair_Studio/"
    "Resources/common/radio_checked.png);}");
// The first arg call fills %1 with the border width and the second fills %2 with the text colour,
// so the calls must keep this order. With 2 and white, the result contains border:2px and
// color:white.
QString buttonStyle(int border, const char* textColour) {
  return QStringLiteral(
             "QPushButton{background:#707070;border:%1px outset #424242;font:14px \"宋体\";"
             "padding:5px;color:%2;}QPushButton:hover{background:rgb(78,78,78);}"
             "QPushButton:pressed{background:rgb(55,55,55);border-style:inset;}")
      .arg(border)
      .arg(QLatin1String(textColour));
}

// Grows sideways and takes up the free width of a row. One on each side centres what lies between
// them; a single one at the start pushes the rest to the right. The layout that receives it owns
// it.
QSpacerItem* hSpacer() {
  return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// addLayout makes the new row a child of the given layout, so callers can drop the pointer once
// the row is filled. Rows appear in the order in which they are created, even if they are filled
// later.
QHBoxLayout* row(QBoxLayout* into, int spacing = 6) {
  auto* r = new QHBoxLayout();
  r->setSpacing(spacing);
  into->addLayout(r);
  return r;
}

// Like the helpers below, it gives the widget an explicit parent, so the widget is owned before it
// enters the layout. The object name matches the member name, which lets style sheets and
// findChild address it.
QLabel* makeLabel(QWidget* parent, const char* name, QHBoxLayout* into) {
  auto* l = new QLabel(parent);
  l->setObjectName(QLatin1String(name));
  into->addWidget(l);
  return l;
}

QLineEdit* makeLineEdit(QWidget* parent, const char* name, QHBoxLayout* into) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  e->setFixedHeight(30);
  e->setFrame(false);
  e->setStyleSheet(kLineEditStyle);
  into->addWidget(e);
  return e;
}

QComboBox* makeComboBox(QWidget* parent, const char* name, QHBoxLayout* into) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QLatin1String(name));
  c->setFixedHeight(30);
  c->setFrame(false);
  c->setStyleSheet(kComboStyle);
  into->addWidget(c);
  return c;
}

QPushButton* makeButton(QWidget* parent, const char* name, QHBoxLayout* into) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QLatin1String(name));
  into->addWidget(b);
  return b;
}

// The look set here is a default: a later setStyleSheet call on the same button replaces it as a
// whole, as happens for EffectSaveUpdate.
QPushButton* textButton(QWidget* parent, const char* name, QHBoxLayout* into, int border) {
  QPushButton* b = makeButton(parent, name, into);
  b->setFixedSize(80, 30);
  b->setStyleSheet(buttonStyle(border, "white"));
  return b;
}

// Returns the panel and hands its new row layout back through the reference, overwriting whatever
// the caller's pointer held. The panel is not yet in any layout; the caller has to add it to its
// section.
QWidget* body(QWidget* parent, const char* name, QVBoxLayout*& layout) {
  auto* w = new QWidget(parent);
  w->setObjectName(QLatin1String(name));
  // The #name selector keeps the background on the panel itself. A plain QWidget rule would also
  // match the child widgets.
  w->setStyleSheet(QStringLiteral("QWidget#%1{background:#3F3F3F;}").arg(QLatin1String(name)));
  w->setAttribute(Qt::WA_StyledBackground);
  layout = new QVBoxLayout(w);
  layout->setSpacing(6);
  return w;
}

ZnTitle* sectionTitle(QWidget* parent, const char* name, QVBoxLayout* section) {
  auto* t = new ZnTitle(parent);
  t->setObjectName(QLatin1String(name));
  t->setFixedHeight(30);
  section->addWidget(t);
  return t;
}

// The caller adds the result to a layout. The look holds bare declarations without a selector or
// braces, because both are added here.
QWidget* styled(QWidget* parent, const char* name, const QString& look) {
  auto* w = new QWidget(parent);
  w->setObjectName(QLatin1String(name));
  w->setAttribute(Qt::WA_StyledBackground);
  // Both placeholders are filled by one arg call, so a percent sign inside the look is not
  // mistaken for a placeholder.
  w->setStyleSheet(QStringLiteral("QWidget#%1{%2}").arg(QLatin1String(name), look));
  return w;
}

}  // namespace

// Meant for a dialog that has no layout yet, since the root layout is installed on it here. At the
// initial width of 1464, the side margins take 2 and the outer columns 200 and 300, which leaves
// 962 for the middle.
void ZnCGEffectCreaterForm::setupUi(QDialog* dialog) {
  // A name the caller has already chosen is kept, so style rules addressed to it go on matching.
  if (dialog->objectName().isEmpty())
    dialog->setObjectName(QStringLiteral("ZnCGEffectCreater"));
  dialog->resize(1464, 763);
  rootLayout = new QVBoxLayout(dialog);
  rootLayout->setSpacing(0);
  rootLayout->setContentsMargins(1, 0, 1, 0);
  setupTitleBar(dialog);
  auto* columns = new QHBoxLayout();
  columns->setSpacing(0);
  rootLayout->addLayout(columns);
  setupLeftColumn(dialog, columns);
  setupMiddleColumn(dialog, columns);
  setupRightColumn(dialog, columns);
  retranslateUi(dialog);
}

void ZnCGEffectCreaterForm::setupTitleBar(QDialog* dialog) {
  // The name passed to styled is also the selector of the rule, so renaming it needs no second
  // change.
  m_pTitleBar =
      styled(dialog, "m_pTitleBar",
             QStringLiteral("background:#535353;color:rgb(210,210,210);border-top:1px "
                            "solid rgb(20,20,20);border-bottom:1px solid rgb(20,20,20);"));
  m_pTitleBar->setFixedHeight(38);
  auto* bar = new QHBoxLayout(m_pTitleBar);
  bar->setSpacing(6);
  bar->setContentsMargins(5, 0, 5, 0);
  m_bTitle = makeButton(m_pTitleBar, "m_bTitle", bar);
  // One logo, centred: a background picture would repeat across the button.
  m_bTitle->setFixedSize(30, 30);
  m_bTitle->setStyleSheet(QStringLiteral("border:none;image:url(%1common/titleBarIcon.png);")
                              .arg(QLatin1String(kRes)));
  label_3 = makeLabel(m_pTitleBar, "label_3", bar);
  label_3->setFixedHeight(30);
  label_3->setStyleSheet(QStringLiteral("color:rgb(210,210,210);"));
  // Takes the free width, which keeps the logo and title on the left and the close button on the
  // right.
  bar->addItem(hSpacer());
  m_pClose = makeButton(m_pTitleBar, "m_pClose", bar);
  m_pClose->setMinimumSize(26, 26);
  // A single arg call replaces all three occurrences of %1, one for each button state.
  m_pClose->setStyleSheet(
      QStringLiteral("QPushButton{border-image:url(%1common/Close_1.png);}"
                     "QPushButton:hover{border-image:url(%1common/Close_2.png);}"
                     "QPushButton:pressed{border-image:url(%1common/Close_3.png);}")
          .arg(QLatin1String(kRes)));
  // Hides the dialog instead of closing it, so this button does not lead to closeEvent, and the
  // widgets keep their contents for the next show.
  QObject::connect(m_pClose, &QPushButton::clicked, dialog, &QWidget::hide);
  rootLayout->addWidget(m_pTitleBar);
}

void ZnCGEffectCreaterForm::setupLeftColumn(QDialog* dialog, QHBoxLayout* columns) {
  widget_8 = styled(dialog, "widget_8", QStringLiteral("background:#636363;"));
  widget_8->setFixedWidth(200);
  // Kept as a member because the library tree goes in here later. Both button strips are added
  // first, so a widget appended afterwards lands below them.
  verticalLayout_3 = new QVBoxLayout(widget_8);
  verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
  verticalLayout_3->setSpacing(0);
  verticalLayout_3->setContentsMargins(0, 0, 0, 0);

  widget_3 = styled(widget_8, "widget_3", QString());
  auto* io = new QHBoxLayout(widget_3);
  io->setSpacing(0);
  io->setContentsMargins(0, 0, 0, 0);
  ImportEffectDB = makeButton(widget_3, "ImportEffectDB", io);
  ExportEffectData = makeButton(widget_3, "ExportEffectData", io);
  ImportEffectDB->setIcon(QIcon(QStringLiteral("%1common/loadin.png").arg(QLatin1String(kRes))));
  ExportEffectData->setIcon(QIcon(QStringLiteral("%1common/loadout.png").arg(QLatin1String(kRes))));
  // Both buttons must exist before this loop, as the list copies their pointers. They get an icon
  // but no text, here or in retranslateUi.
  for (QPushButton* b : {ImportEffectDB, ExportEffectData}) {
    b->setFixedHeight(30);
    b->setIconSize(QSize(60, 30));
  }
  ImportEffectDB->setStyleSheet(buttonStyle(1, "white"));
  ExportEffectData->setStyleSheet(buttonStyle(1, "rgb(183,183,183)"));
  verticalLayout_3->addWidget(widget_3);

  widget_4 = styled(widget_8, "widget_4",
                    QStringLiteral("background:#636363;border-bottom:1px solid rgb(20,20,20);"));
  widget_4->setFixedHeight(50);
  auto* buttons = new QHBoxLayout(widget_4);
  buttons->setSpacing(20);
  buttons->setContentsMargins(0, 0, 0, 0);
  // This spacer and the one after MoveEffect share the free width equally, which centres the two
  // buttons.
  buttons->addItem(hSpacer());
  m_uiAddEffect = textButton(widget_4, "m_uiAddEffect", buttons, 2);
  m_uiAddEffect->setIcon(QIcon(QStringLiteral("%1common/add.png").arg(QLatin1String(kRes))));
  MoveEffect = textButton(widget_4, "MoveEffect", buttons, 2);
  buttons->addItem(hSpacer());
  verticalLayout_3->addWidget(widget_4);
  columns->addWidget(widget_8);
}

void ZnCGEffectCreaterForm::setupMiddleColumn(QDialog* dialog, QHBoxLayout* columns) {
  auto* middle = new QVBoxLayout();
  middle->setSpacing(0);
  widget = styled(dialog, "widget",
                  QStringLiteral("background:#535353;border-right:1px solid rgb(20,20,20);"
                                 "border-bottom:1px solid rgb(20,20,20);"));
  widget->setMinimumHeight(30);
  widget->setMaximumHeight(40);
  auto* nameRow = new QHBoxLayout(widget);
  nameRow->setContentsMargins(10, 0, 0, 0);
  m_uiEffectName = makeLineEdit(widget, "m_uiEffectName", nameRow);
  // The limit holds for text set by code as well as for typing: anything beyond 20 characters is
  // cut off.
  m_uiEffectName->setMaxLength(20);
  nameRow->addItem(hSpacer());
  middle->addWidget(widget);

  m_pPreviewDlg = styled(dialog, "m_pPreviewDlg",
                         QStringLiteral("background:#000000;border-left:1px solid rgb(20,20,20);"
                                        "border-right:1px solid rgb(20,20,20);border-bottom:1px "
                                        "solid rgb(20,20,20);"));
  // Left empty for the preview widget. With margins and spacing at 0, that widget can fill the
  // whole black pane.
  m_uiPreviewLayout = new QVBoxLayout(m_pPreviewDlg);
  m_uiPreviewLayout->setObjectName(QStringLiteral("m_uiPreviewLayout"));
  m_uiPreviewLayout->setSpacing(0);
  m_uiPreviewLayout->setContentsMargins(0, 0, 0, 0);
  // The stretch of 1 gives spare height to the preview pane, while the name bar stays within 40
  // pixels and the play bar at 50.
  middle->addWidget(m_pPreviewDlg, 1);

  widget_2 = styled(dialog, "widget_2",
                    QStringLiteral("background:#636363;border-bottom:1px solid rgb(20,20,20);"
                                   "border-left:1px solid rgb(20,20,20);border-right:1px solid "
                                   "rgb(20,20,20);"));
  widget_2->setFixedHeight(50);
  auto* play = new QHBoxLayout(widget_2);
  play->addItem(hSpacer());
  previewButton = textButton(widget_2, "previewButton", play, 1);
  previewButton->setIcon(QIcon(QStringLiteral("%1common/play.png").arg(QLatin1String(kRes))));
  play->addItem(hSpacer());
  middle->addWidget(widget_2);
  // The middle is the one column with a stretch factor, so widening the window enlarges the
  // preview and leaves the side columns alone.
  columns->addLayout(middle, 1);
}

void ZnCGEffectCreaterForm::setupRightColumn(QDialog* dialog, QHBoxLayout* columns) {
  widget_15 = styled(dialog, "widget_15", QStringLiteral("background:rgb(68,68,68);border:none;"));
  widget_15->setFixedWidth(300);
  auto* right = new QVBoxLayout(widget_15);
  right->setSpacing(0);
  right->setContentsMargins(0, 0, 0, 0);

  scrollArea = new QScrollArea(widget_15);
  scrollArea->setObjectName(QStringLiteral("scrollArea"));
  scrollArea->setFixedWidth(300);
  scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Lets the scroll area fit the contents to its own width, within the 250 to 300 limits set
  // below. The horizontal bar is off, so wider contents would be cut off without a way to reach
  // them.
  scrollArea->setWidgetResizable(true);
  scrollArea->setStyleSheet(QStringLiteral(
      "QScrollBar:vertical{width:10px;background:#4b4b4b;}QScrollBar::handle:vertical{"
      "background:#6f6f6f;border-radius:4px;min-height:10px;}QScrollBar::add-line:vertical,"
      "QScrollBar::sub-line:vertical{height:0px;}QScrollBar::add-page:vertical,"
      "QScrollBar::sub-page:vertical{background:none;}"));
  // Created without a parent because setWidget below hands it to the scroll area, which then owns
  // it.
  scrollAreaWidgetContents =
      styled(nullptr, "scrollAreaWidgetContents", QStringLiteral("background:#444444;"));
  scrollAreaWidgetContents->setMinimumWidth(250);
  scrollAreaWidgetContents->setMaximumWidth(300);
  auto* sections = new QVBoxLayout(scrollAreaWidgetContents);
  sections->setSpacing(0);
  // The section methods use scrollAreaWidgetContents as parent, so they can run only after it has
  // been created. Their order here is the order on screen.
  setupPositionSection(sections);
  setupTrackSection(sections, m_uitTansparentTitle, "m_uitTansparentTitle", m_uiTransWidget,
                    "m_uiTransWidget", m_uiTranslate, "m_uiTranslate", m_uiTranlateLayout,
                    "m_uiTranlateLayout");
  setupTrackSection(sections, m_uiAngletitle, "m_uiAngletitle", m_uiAngleWidget, "m_uiAngleWidget",
                    m_uiAngle, "m_uiAngle", m_uiAngleLayout, "m_uiAngleLayout");
  setupTrackSection(sections, m_uiShapeTitle, "m_uiShapeTitle", m_uiShapeWidget, "m_uiShapeWidget",
                    m_uiShape, "m_uiShape", m_uiShapeLayout, "m_uiShapeLayout");
  setupEffectSection(sections);
  // Absorbs spare height at the bottom, so that collapsed or short sections stay together at the
  // top.
  sections->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  // Called once the contents have their layout and sections; from here on the scroll area manages
  // their size.
  scrollArea->setWidget(scrollAreaWidgetContents);
  right->addWidget(scrollArea);

  // Sits outside the scroll area, so saving and resetting stay in view however far the sections
  // are scrolled.
  widget_5 = styled(widget_15, "widget_5",
                    QStringLiteral("background:#636363;border-bottom:1px solid rgb(20,20,20);"));
  widget_5->setFixedHeight(50);
  auto* saveRow = new QHBoxLayout(widget_5);
  saveRow->addItem(hSpacer());
  EffectSaveUpdate = textButton(widget_5, "EffectSaveUpdate", saveRow, 1);
  // Replaces the style that textButton has just set and adds a grey state for when saving is
  // disabled.
  EffectSaveUpdate->setStyleSheet(
      QStringLiteral("QPushButton{background:#cc4400;color:white;border:none;font:14px \"宋体\";}"
                     "QPushButton:hover{background:#b33c00;}QPushButton:pressed{background:"
                     "rgb(255,116,35);}"
                     "QPushButton:disabled{background:#7A7A7A;}"));
  Reset = textButton(widget_5, "Reset", saveRow, 1);
  right->addWidget(widget_5);
  columns->addWidget(widget_15);
}

void ZnCGEffectCreaterForm::setupPositionSection(QVBoxLayout* sections) {
  auto* section = new QVBoxLayout();
  sections->addLayout(section);
  QWidget* parent = scrollAreaWidgetContents;
  m_uiPosTitle = sectionTitle(parent, "m_uiPosTitle", section);
  QVBoxLayout* rows = nullptr;
  // body fills in rows, so the pointer must not be used before this call.
  m_uiPosWidget = body(parent, "m_uiPosWidget", rows);
  m_uiPosWidget->setMaximumHeight(360);
  section->addWidget(m_uiPosWidget);
  QWidget* b = m_uiPosWidget;

  m_uiRunRoute = new QWidget(b);
  m_uiRunRoute->setObjectName(QStringLiteral("m_uiRunRoute"));
  m_uiRunRoute->setMinimumHeight(35);
  // Empty apart from its margins: the position track's progress bar is inserted here by the
  // editor.
  m_uiRouteLayout = new QHBoxLayout(m_uiRunRoute);
  m_uiRouteLayout->setObjectName(QStringLiteral("m_uiRouteLayout"));
  m_uiRouteLayout->setContentsMargins(0, 0, 0, 0);
  rows->addWidget(m_uiRunRoute);

  // One variable serves for each row in turn. It has to be assigned a new row before the next
  // controls are made, or they end up on the previous line.
  QHBoxLayout* r = row(rows);
  label_9 = makeLabel(b, "label_9", r);
  ZeroPos = makeComboBox(b, "ZeroPos", r);
  // Undoes the setFrame(false) of makeComboBox for this box alone. Its entries are not filled by
  // retranslateUi either.
  ZeroPos->setFrame(true);
  r = row(rows);
  label = makeLabel(b, "label", r);
  m_uiX = makeLineEdit(b, "m_uiX", r);
  r = row(rows);
  label_2 = makeLabel(b, "label_2", r);
  m_uiY = makeLineEdit(b, "m_uiY", r);
  r = row(rows);
  label_5 = makeLabel(b, "label_5", r);
  m_RunWay = makeComboBox(b, "m_RunWay", r);
  r = row(rows, 0);
  // The four radio buttons share one parent widget, which makes them exclusive in Qt: checking one
  // unchecks the others. Another radio button with the same parent would join this group.
  m_uiRadiusType0 = new QRadioButton(b);
  m_uiRadiusType1 = new QRadioButton(b);
  m_uiRadiusType2 = new QRadioButton(b);
  m_uiRadiusType3 = new QRadioButton(b);
  const char* radioNames[] = {"m_uiRadiusType0", "m_uiRadiusType1", "m_uiRadiusType2",
                              "m_uiRadiusType3"};
  int i = 0;
  // Must list the buttons in the order of radioNames, because i steps through the names alongside
  // the loop.
  for (QRadioButton* radio : {m_uiRadiusType0, m_uiRadiusType1, m_uiRadiusType2, m_uiRadiusType3}) {
    radio->setObjectName(QLatin1String(radioNames[i++]));
    radio->setFixedHeight(30);
    radio->setStyleSheet(kRadioStyle);
    r->addWidget(radio);
  }
  r = row(rows);
  Radiilabel = makeLabel(b, "Radiilabel", r);
  m_uiRadii = makeLineEdit(b, "m_uiRadii", r);
  Radiilabel2 = makeLabel(b, "Radiilabel2", r);
  // A line edit in spite of its name. It sits beside the minimum value caption and is disabled, so
  // code can set its text but the user cannot type in it.
  Radiilabel3 = makeLineEdit(b, "Radiilabel3", r);
  Radiilabel3->setEnabled(false);
  r = row(rows);
  SpeedXlabel = makeLabel(b, "SpeedXlabel", r);
  m_uiSpeedX = makeComboBox(b, "m_uiSpeedX", r);
  r = row(rows);
  SpeedYlabel = makeLabel(b, "SpeedYlabel", r);
  m_uiSpeedY = makeComboBox(b, "m_uiSpeedY", r);
  // One width for the leading labels lines up the controls to their right. Radiilabel2 is left out
  // because it stands in the middle of its row.
  for (QLabel* l : {label_9, label, label_2, label_5, Radiilabel, SpeedXlabel, SpeedYlabel})
    l->setFixedWidth(80);
}

// The pointer parameters are references to the form's own members, so assigning them here sets
// those members. Pass the members themselves, not local copies: the branches below compare
// bodyWidget with them to tell the tracks apart.
void ZnCGEffectCreaterForm::setupTrackSection(QVBoxLayout* sections, ZnTitle*& title,
                                              const char* titleName, QWidget*& bodyWidget,
                                              const char* bodyName, QWidget*& track,
                                              const char* trackName, QHBoxLayout*& trackLayout,
                                              const char* trackLayoutName) {
  auto* section = new QVBoxLayout();
  sections->addLayout(section);
  QWidget* parent = scrollAreaWidgetContents;
  title = sectionTitle(parent, titleName, section);
  QVBoxLayout* rows = nullptr;
  bodyWidget = body(parent, bodyName, rows);
  bodyWidget->setFixedHeight(140);
  section->addWidget(bodyWidget);
  track = new QWidget(bodyWidget);
  track->setObjectName(QLatin1String(trackName));
  track->setMinimumHeight(35);
  trackLayout = new QHBoxLayout(track);
  trackLayout->setObjectName(QLatin1String(trackLayoutName));
  trackLayout->setContentsMargins(0, 0, 0, 0);
  rows->addWidget(track);

  QWidget* b = bodyWidget;
  // Both rows are created before the branches, so the easing row stays below the values in every
  // track, whichever controls are added first.
  QHBoxLayout* values = row(rows);
  QHBoxLayout* easing = row(rows);
  // Works because bodyWidget refers to the member just assigned. In the rotation call, for
  // example, it equals m_uiAngleWidget, while m_uiTransWidget still points to the earlier panel,
  // so the second branch is taken.
  if (bodyWidget == m_uiTransWidget) {
    // Fixes the height at 40 for this track, overriding the minimum of 35 that the other two keep.
    track->setFixedHeight(40);
    label_11 = makeLabel(b, "label_11", values);
    label_11->setMaximumWidth(80);
    m_uiChangeTranslateDgree = makeLineEdit(b, "m_uiChangeTranslateDgree", values);
    m_uiChangeTranslateDgree->setMinimumWidth(85);
    label_4 = makeLabel(b, "label_4", values);
    AlphaBegin = makeLineEdit(b, "AlphaBegin", values);
    label_12 = makeLabel(b, "label_12", easing);
    label_12->setFixedWidth(80);
    m_uiSpeedTranslate = makeComboBox(b, "m_uiSpeedTranslate", easing);
  } else if (bodyWidget == m_uiAngleWidget) {
    label_14 = makeLabel(b, "label_14", values);
    m_uiChangeAngleDgree = makeLineEdit(b, "m_uiChangeAngleDgree", values);
    label_6 = makeLabel(b, "label_6", values);
    AngleBegin = makeLineEdit(b, "AngleBegin", values);
    label_15 = makeLabel(b, "label_15", easing);
    m_uiSpeedAngle = makeComboBox(b, "m_uiSpeedAngle", easing);
  } else {
    label_17 = makeLabel(b, "label_17", values);
    m_uiChangeSize = makeLineEdit(b, "m_uiChangeSize", values);
    label_8 = makeLabel(b, "label_8", values);
    SizeBegin = makeLineEdit(b, "SizeBegin", values);
    label_18 = makeLabel(b, "label_18", easing);
    m_uiSpeedSize = makeComboBox(b, "m_uiSpeedSize", easing);
  }
}

void ZnCGEffectCreaterForm::setupEffectSection(QVBoxLayout* sections) {
  auto* section = new QVBoxLayout();
  sections->addLayout(section);
  QWidget* parent = scrollAreaWidgetContents;
  m_uiEffectTitle = sectionTitle(parent, "m_uiEffectTitle", section);
  QVBoxLayout* rows = nullptr;
  m_uiEffectWidget = body(parent, "m_uiEffectWidget", rows);
  // A minimum rather than the fixed height of the keyframe sections, so the panel can grow with
  // what is put into it.
  m_uiEffectWidget->setMinimumHeight(184);
  m_uiEffectWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  section->addWidget(m_uiEffectWidget);
  QHBoxLayout* r = row(rows);
  label_20 = makeLabel(m_uiEffectWidget, "label_20", r);
  label_20->setMaximumHeight(30);
  m_uiEffectType = makeComboBox(m_uiEffectWidget, "m_uiEffectType", r);
  // Empty container below the combo box, kept as a member so that a shader panel can be placed in
  // it.
  verticalLayout_15 = new QVBoxLayout();
  verticalLayout_15->setObjectName(QStringLiteral("verticalLayout_15"));
  rows->addLayout(verticalLayout_15);
}

// Needs every control to exist, hence its place at the end of setupUi. Refilling a combo box moves
// its current index and emits change signals, so a later call with handlers connected would
// trigger them and lose the user's choices.
void ZnCGEffectCreaterForm::retranslateUi(QDialog* dialog) {
  dialog->setWindowTitle(QStringLiteral("动画管理器"));
  label_3->setText(QStringLiteral("动画管理器"));
  m_uiAddEffect->setText(QStringLiteral("新建"));
  MoveEffect->setText(QStringLiteral("移动到"));
  m_uiEffectName->setPlaceholderText(QStringLiteral("请输入动画名"));
  previewButton->setText(QStringLiteral("预览"));
  EffectSaveUpdate->setText(QStringLiteral("保存"));
  Reset->setText(QStringLiteral("重置"));
  label_9->setText(QStringLiteral("组件位置："));
  label->setText(QStringLiteral("水平位移"));
  m_uiX->setPlaceholderText(QStringLiteral("位置"));
  label_2->setText(QStringLiteral("垂直位移"));
  label_5->setText(QStringLiteral("轨迹形态："));
  m_uiRadiusType0->setText(QStringLiteral("优弧-正"));
  m_uiRadiusType1->setText(QStringLiteral("优弧-反"));
  m_uiRadiusType2->setText(QStringLiteral("劣弧-正"));
  m_uiRadiusType3->setText(QStringLiteral("劣弧-反"));
  Radiilabel->setText(QStringLiteral("半径："));
  m_uiRadii->setPlaceholderText(QStringLiteral("半径"));
  Radiilabel2->setText(QStringLiteral("最小值 :"));
  SpeedXlabel->setText(QStringLiteral("X轴变化："));
  SpeedYlabel->setText(QStringLiteral("Y轴变化："));
  label_11->setText(QStringLiteral("透明度："));
  m_uiChangeTranslateDgree->setPlaceholderText(QStringLiteral("透明度变化"));
  label_4->setText(QStringLiteral("%  初始值"));
  label_12->setText(QStringLiteral("变化方式："));
  label_14->setText(QStringLiteral("旋转角度："));
  m_uiChangeAngleDgree->setPlaceholderText(QStringLiteral("旋转角度变化"));
  label_6->setText(QStringLiteral("初始值"));
  label_15->setText(QStringLiteral("变化方式："));
  label_17->setText(QStringLiteral("大小："));
  m_uiChangeSize->setPlaceholderText(QStringLiteral("变化百分比"));
  label_8->setText(QStringLiteral("%  初始值"));
  label_18->setText(QStringLiteral("变化方式："));
  label_20->setText(QStringLiteral("特效："));

  m_RunWay->clear();
  // Index 0 is the straight line and index 1 the arc. The editor's slot for this box takes the
  // text, so the wording matters as well as the order.
  m_RunWay->insertItems(0, {QStringLiteral("直线"), QStringLiteral("弧线")});
  QStringList easings;
  // Takes the second part of each entry, in the order of the table. All five easing boxes receive
  // the same list, so a given row means the same easing in each of them.
  for (const auto& entry : EasingNameMap::entries())
    easings << entry.second;
  for (QComboBox* c : {m_uiSpeedX, m_uiSpeedY, m_uiSpeedTranslate, m_uiSpeedAngle, m_uiSpeedSize}) {
    c->clear();
    c->insertItems(0, easings);
  }
  m_uiEffectType->clear();
  // The index equals the number at the start of each entry, with 0 for no effect: 06百叶窗 is at
  // index 6 and the last entry at 18. Inserting or reordering entries would break this match for
  // code that works by index.
  m_uiEffectType->insertItems(
      0, {QStringLiteral("无"), QStringLiteral("01渐入"), QStringLiteral("02拉入"),
          QStringLiteral("03拉幕"), QStringLiteral("04扫光"), QStringLiteral("05边缘扫光"),
          QStringLiteral("06百叶窗"), QStringLiteral("07对接"), QStringLiteral("08交叉竖条"),
          QStringLiteral("09对切"), QStringLiteral("10多径扫描"), QStringLiteral("11交替分块"),
          QStringLiteral("12卷轴"), QStringLiteral("13随机落幕"), QStringLiteral("14随机拉丝"),
          QStringLiteral("15随机分块"), QStringLiteral("16旋转扫描"), QStringLiteral("17三维旋转"),
          QStringLiteral("18逐行分块")});
}
