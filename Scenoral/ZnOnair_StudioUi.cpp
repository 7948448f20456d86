/*
 * Builds the main window's widget tree and keeps a pointer to each part that other code needs to
 * reach. setupUi() creates one vertical layout and calls the setup methods in screen order, so
 * each method appends its band below the previous one: title bar, toolbar, work row, storyboard.
 * Menus come last because they attach to buttons that the earlier steps create. The helpers above
 * the class methods give widgets their object names and picture styles, and the style sheets
 * select by those names. Qt parents own the widgets, the class merely points at them, and no
 * signals are connected here.
 */
#include "ZnOnair_StudioUi.h"

#include "ZnOnair_Studio.h"
#include "canvas/ZnCG_Canvas.h"
#include "library/ZnCGThumbnailListWidget.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Must keep its trailing slash, because resource() joins the two parts without adding a separator.
const char* const kResources = ":/ZnOnair_Studio/Resources/";

// Turns a path relative to the resource root into a full one: "common/Min_1.png" becomes
// ":/ZnOnair_Studio/Resources/common/Min_1.png".
QString resource(const QString& relative) {
  return QLatin1String(kResources) + relative;
}

// The window's own look, used when "default.qss" cannot be read.
const char* const kWindowStyle =
    "QDialog#ZnOnair_StudioClass{background-color:rgb(83,83,83);color:rgb(210,210,210);"
    "font:12pt \"宋体\";border:1px outset black;}"
    "QScrollBar:vertical{width:10px;background:#4b4b4b;}"
    "QScrollBar:horizontal{height:10px;background:#4b4b4b;}"
    "QScrollBar::handle{background:#6f6f6f;border-radius:4px;}"
    "QScrollBar::add-line,QScrollBar::sub-line{width:0;height:0;}"
    "QPushButton,QLabel{font-size:12px;font-family:\"宋体\";}"
    "QMenu{font-size:12px;font-family:\"宋体\";background-color:#E7E7E7;"
    "border:1px solid #CCCCCC;}"
    "QMenu::item{height:28px;color:black;padding-left:16px;padding-right:30px;}"
    "QMenu#IconMenu::item{padding-left:23px;}"
    "QMenu::item:selected{color:white;background-color:#cc4400;}"
    "QMenu::item:disabled{color:#a0a0a4;}";

// A push button with a menu normally draws a small arrow. The menu-indicator rule removes it and
// the width it takes, so the button looks like plain text until the mouse is over it.
const char* const kTextMenuButton =
    "QPushButton{color:rgb(210,210,210);border:none;}"
    "QPushButton:hover{background-color:rgb(99,99,99);border:1px solid rgb(55,55,55);"
    "border-radius:2px;}"
    "QPushButton::menu-indicator{image:none;width:0;}";

// Builds a style sheet with one picture per button state. A pressed button is usually hovered too,
// and between rules of equal weight the later one wins, so the pressed rule has to stay after the
// hover rule. A border-image is stretched to the button's size, which the callers fix.
QString pictureStyle(const QString& folder, const QString& normal, const QString& hover,
                     const QString& pressed) {
  // The three-argument form of arg() fills all places in one pass, so a "%" followed by a digit
  // inside a path would not be taken for a placeholder.
  return QStringLiteral(
             "QPushButton{border:none;border-image:url(%1);}"
             "QPushButton:hover{border-image:url(%2);}"
             "QPushButton:pressed{border-image:url(%3);}")
      .arg(resource(folder + normal), resource(folder + hover), resource(folder + pressed));
}

// Three pictures named stem + "_1.png" to "_3.png".
QString numberedStyle(const QString& folder, const QString& stem) {
  // With folder "common/" and stem "Min" this gives Min_1.png for the normal state, Min_2.png for
  // hover and Min_3.png for pressed.
  return pictureStyle(folder, stem + QStringLiteral("_1.png"), stem + QStringLiteral("_2.png"),
                      stem + QStringLiteral("_3.png"));
}

// The object name is what "#name" selectors and findChild() match, so changing it can silently
// drop a style. The parent owns the button and deletes it.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text = QString()) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

// The width is a minimum, so a longer caption can widen the button, while the height is held at 21
// by equal minimum and maximum.
QPushButton* makeTextMenuButton(QWidget* parent, const char* name, const QString& text, int width) {
  QPushButton* button = makeButton(parent, name, text);
  button->setMinimumSize(width, 21);
  button->setMaximumHeight(21);
  button->setStyleSheet(QString::fromLatin1(kTextMenuButton));
  return button;
}

// An empty style leaves the button without a sheet of its own, so its look then comes from the
// sheets of its ancestors or of the application.
QPushButton* makeToolButton(QWidget* parent, const char* name, const QString& style) {
  QPushButton* button = makeButton(parent, name);
  button->setFixedSize(62, 62);
  button->setStyleSheet(style);
  return button;
}

// The colour is pasted into a style sheet, so it must be in a form that style sheets accept, such
// as "rgb(255, 200, 160)".
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text,
                  const char* colour = "rgb(210, 210, 210)") {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
  label->setTextFormat(Qt::PlainText);  // the project's file name among them
  return label;
}

// Each menu made here shares the object name "IconMenu", which the rule "QMenu#IconMenu::item" in
// the fallback style relies on for its wider left padding. The name therefore cannot tell the
// menus apart; use the member pointers for that.
QMenu* makeMenu(QWidget* parent, const QString& title = QString()) {
  auto* menu = new QMenu(title, parent);
  menu->setObjectName(QStringLiteral("IconMenu"));
  return menu;
}

// Both paths are relative and get the resource prefix here, so callers must not add it themselves.
// The menu owns the action it returns.
QAction* addIconAction(QMenu* menu, const QString& text, const QString& normal,
                       const QString& hover) {
  return menu->addAction(ZnOnair_Studio::MakeHoverIcon(resource(normal), resource(hover)), text);
}

// Creates the strip without a parent; it gets one when its layout joins the window's layout. Both
// scroll bars are hidden by policy but still exist and still move the contents, which is what
// setupCanvasArea() needs in order to share them.
QScrollArea* makeRulerStrip(const char* name) {
  auto* strip = new QScrollArea();
  strip->setObjectName(QString::fromLatin1(name));
  strip->setFrameShape(QFrame::NoFrame);
  strip->setLineWidth(0);
  strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return strip;
}

}  // namespace

// The style text contains a Chinese font name, so it has to be decoded as UTF-8; Latin-1, which
// the name helpers use, would garble it.
QString ZnOnair_StudioUi::fallbackStyleSheet() {
  return QString::fromUtf8(kWindowStyle);
}

// Call it once, on a window that has no layout yet: Qt refuses a second layout on the same widget,
// and a second run would overwrite every pointer. The members are null before this call and stay
// valid no longer than the window's children do.
void ZnOnair_StudioUi::setupUi(QWidget* window) {
  // A name that the caller has already set is kept. The fallback sheet's window rule matches
  // "ZnOnair_StudioClass", so under another name the background, text colour and border in that
  // rule do not apply.
  if (window->objectName().isEmpty())
    window->setObjectName(QStringLiteral("ZnOnair_StudioClass"));
  window->resize(1223, 810);
  QFont font(QStringLiteral("宋体"), 12);
  font.setWeight(QFont::Normal);
  window->setFont(font);
  window->setWindowTitle(QStringLiteral("Scenoral"));

  // Spacing and margins are zero so that the bands touch each other and the window's edges; the
  // dividing lines between them are borders drawn by the bands' own style sheets.
  verticalLayout_15 = new QVBoxLayout(window);
  verticalLayout_15->setObjectName(QStringLiteral("verticalLayout_15"));
  verticalLayout_15->setSpacing(0);
  verticalLayout_15->setContentsMargins(0, 0, 0, 0);

  // The order of these calls is the order from top to bottom, as each of the first four appends
  // one item to verticalLayout_15. setupMenus() must follow the title bar and the toolbar, since
  // it dereferences their buttons.
  setupTitleBar(window);
  setupToolbar(window);
  setupWorkRow(window);
  setupStoryboard(window);
  setupMenus(window);

  // Each call puts its second widget right after its first, so the pairs form a chain in which one
  // call's second widget is the next call's first. When inserting a button, change both
  // neighbouring pairs. The widgets must already exist in the same window, hence the place at the
  // end. Some buttons, such as m_uiSetXData, m_uiXData and disconnect_button_, are not placed by
  // this chain.
  QWidget::setTabOrder(m_bTitle, m_bFile);
  QWidget::setTabOrder(m_bFile, m_pEasyCGButton);
  QWidget::setTabOrder(m_pEasyCGButton, m_uiTemplet);
  QWidget::setTabOrder(m_uiTemplet, m_bHelp);
  QWidget::setTabOrder(m_bHelp, m_bMin);
  QWidget::setTabOrder(m_bMin, m_bMax);
  QWidget::setTabOrder(m_bMax, m_bClose);
  QWidget::setTabOrder(m_bClose, m_pNewCG);
  QWidget::setTabOrder(m_pNewCG, m_TextButton);
  QWidget::setTabOrder(m_TextButton, m_PicButton);
  QWidget::setTabOrder(m_PicButton, m_ClockButton);
  QWidget::setTabOrder(m_ClockButton, m_ChannelButton);
  QWidget::setTabOrder(m_ChannelButton, m_sendButton);
  QWidget::setTabOrder(m_sendButton, m_connectButton);
  QWidget::setTabOrder(m_connectButton, ThumbnailListWidget);
}

void ZnOnair_StudioUi::setupTitleBar(QWidget* window) {
  m_pTitleBar = new QWidget(window);
  m_pTitleBar->setObjectName(QStringLiteral("m_pTitleBar"));
  // Asks Qt to paint the style sheet's background for this bare container widget. The sheet below
  // selects by object name so that the bottom border is not repeated on the child widgets.
  m_pTitleBar->setAttribute(Qt::WA_StyledBackground);
  m_pTitleBar->setFixedHeight(38);
  m_pTitleBar->setStyleSheet(
      QStringLiteral("QWidget#m_pTitleBar{background-color:rgb(83,83,83);color:rgb(210,210,210);"
                     "border-bottom:1px solid #3F3F3F;}"));
  auto* row = new QHBoxLayout(m_pTitleBar);
  row->setObjectName(QStringLiteral("horizontalLayout_2"));
  row->setSpacing(6);
  row->setContentsMargins(5, 0, 5, 0);

  m_bTitle = makeButton(m_pTitleBar, "m_bTitle");
  m_bTitle->setFixedSize(30, 30);
  m_bTitle->setFlat(true);
  m_bTitle->setStyleSheet(QStringLiteral("QPushButton{border:none;}"));
  m_bTitle->setIcon(QIcon(resource(QStringLiteral("small_ico.png"))));
  m_bTitle->setIconSize(QSize(22, 22));
  row->addWidget(m_bTitle);
  row->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));

  m_bFile = makeTextMenuButton(m_pTitleBar, "m_bFile", QStringLiteral("文件"), 45);
  // setStyleSheet() replaces the whole sheet, so the padding is appended to the current text to
  // keep the hover and menu-indicator rules.
  m_bFile->setStyleSheet(m_bFile->styleSheet() + QStringLiteral("QPushButton{padding-left:5px;}"));
  m_pEasyCGButton =
      makeTextMenuButton(m_pTitleBar, "m_pEasyCGButton", QStringLiteral("简单字幕"), 60);
  m_uiTemplet = makeTextMenuButton(m_pTitleBar, "m_uiTemplet", QStringLiteral("模板"), 45);
  m_uiSetXData = makeTextMenuButton(m_pTitleBar, "m_uiSetXData", QStringLiteral("数据源"), 45);
  m_uiCartoonManger =
      makeTextMenuButton(m_pTitleBar, "m_uiCartoonManger", QStringLiteral("动画管理器"), 65);
  // Fixes the width as well, unlike the other text buttons, so a longer caption would be cut off
  // instead of widening the button.
  m_uiCartoonManger->setFixedSize(65, 21);
  m_bSet = makeTextMenuButton(m_pTitleBar, "m_bSet", QStringLiteral("设置"), 45);
  m_bHelp = makeTextMenuButton(m_pTitleBar, "m_bHelp", QStringLiteral("帮助"), 45);
  for (QPushButton* b :
       {m_bFile, m_pEasyCGButton, m_uiTemplet, m_uiSetXData, m_uiCartoonManger, m_bSet, m_bHelp})
    row->addWidget(b);
  // This spacer and its twin after the labels have the same size hint and policy. They share the
  // free width equally, which centres the file name between the menu buttons and the login button.
  row->addItem(new QSpacerItem(541, 17, QSizePolicy::Expanding, QSizePolicy::Minimum));

  // The brackets are labels of their own, so the text of m_stLabelCGFile can be replaced without
  // rebuilding them. "未命名*" is the text shown until that happens.
  label_2 = makeLabel(m_pTitleBar, "label_2", QStringLiteral("【"));
  m_stLabelCGFile = makeLabel(m_pTitleBar, "m_stLabelCGFile", QStringLiteral("未命名*"));
  label_8 = makeLabel(m_pTitleBar, "label_8", QStringLiteral("】"));
  row->addWidget(label_2);
  row->addWidget(m_stLabelCGFile);
  row->addWidget(label_8);
  row->addItem(new QSpacerItem(541, 17, QSizePolicy::Expanding, QSizePolicy::Minimum));

  m_uiUserName = makeButton(m_pTitleBar, "m_uiUserName", QStringLiteral("登录"));
  m_uiUserName->setFixedSize(90, 26);
  // Style sheets pass down to child widgets, so the QMenu rules here apply to a menu that has this
  // button as its parent. setupMenus() does not attach one.
  m_uiUserName->setStyleSheet(
      QStringLiteral("QPushButton{color:rgb(210,210,210);border:1px solid rgb(86,86,86);}"
                     "QPushButton:hover{background-color:rgb(78,78,78);}"
                     "QPushButton:pressed{background-color:rgb(55,55,55);}"
                     "QPushButton::menu-indicator{image:none;width:0;}"
                     "QMenu{background-color:rgb(83,83,83);color:rgb(210,210,210);}"
                     "QMenu::item:selected{background-color:#cc4400;color:white;}"));
  row->addWidget(m_uiUserName);

  auto* line = new QFrame(m_pTitleBar);
  line->setObjectName(QStringLiteral("line"));
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  row->addWidget(line);

  const QString common = QStringLiteral("common/");
  m_bMin = makeButton(m_pTitleBar, "m_bMin");
  m_bMin->setStyleSheet(numberedStyle(common, QStringLiteral("Min")));
  m_bMax = makeButton(m_pTitleBar, "m_bMax");
  // A click flips the checked state by itself, and with it the picture set: Max_1 to Max_3 when
  // unchecked, Max_4 to Max_6 when checked. Code that changes the window's state by another route
  // has to call setChecked() to keep the picture in step.
  m_bMax->setCheckable(true);
  m_bMax->setStyleSheet(numberedStyle(common, QStringLiteral("Max")) +
                        QStringLiteral("QPushButton:checked{border-image:url(%1);}"
                                       "QPushButton:checked:hover{border-image:url(%2);}"
                                       "QPushButton:checked:pressed{border-image:url(%3);}")
                            .arg(resource(common + QStringLiteral("Max_4.png")),
                                 resource(common + QStringLiteral("Max_5.png")),
                                 resource(common + QStringLiteral("Max_6.png"))));
  m_bClose = makeButton(m_pTitleBar, "m_bClose");
  m_bClose->setStyleSheet(numberedStyle(common, QStringLiteral("Close")));
  for (QPushButton* b : {m_bMin, m_bMax, m_bClose}) {
    b->setFixedSize(26, 26);
    row->addWidget(b);
  }
  verticalLayout_15->addWidget(m_pTitleBar);
}

void ZnOnair_StudioUi::setupToolbar(QWidget* window) {
  m_pToolbar = new QWidget(window);
  m_pToolbar->setObjectName(QStringLiteral("m_pToolbar"));
  m_pToolbar->setAttribute(Qt::WA_StyledBackground);
  m_pToolbar->setFixedHeight(70);
  m_pToolbar->setStyleSheet(
      QStringLiteral("QWidget#m_pToolbar{background-color:rgb(83,83,83);"
                     "border-bottom:1px solid rgb(20,20,20);}"));
  // The position of the items in this layout matters beyond this method, because further bars are
  // inserted into it by index.
  m_pToolbarLayout = new QHBoxLayout(m_pToolbar);
  m_pToolbarLayout->setObjectName(QStringLiteral("m_pToolbarLayout"));
  m_pToolbarLayout->setSpacing(0);
  m_pToolbarLayout->setContentsMargins(0, 0, 0, 0);

  const QString nav = QStringLiteral("daohang/");
  m_pNewCG =
      makeToolButton(m_pToolbar, "m_pNewCG",
                     pictureStyle(nav, QStringLiteral("newcg.png"), QStringLiteral("newcg_2.png"),
                                  QStringLiteral("newcg_3.png")));
  m_TextButton =
      makeToolButton(m_pToolbar, "m_TextButton", numberedStyle(nav, QStringLiteral("subtitle")));
  m_PicButton =
      makeToolButton(m_pToolbar, "m_PicButton", numberedStyle(nav, QStringLiteral("image")));
  m_ClockButton =
      makeToolButton(m_pToolbar, "m_ClockButton", numberedStyle(nav, QStringLiteral("shizhong")));
  m_ChannelButton =
      makeToolButton(m_pToolbar, "m_ChannelButton", numberedStyle(nav, QStringLiteral("channel")));
  // Spelled out because the hover picture is "Xdata_2.png" with a small "d". Resource paths are
  // case-sensitive, and numberedStyle() would ask for "XData_2.png".
  m_uiXData =
      makeToolButton(m_pToolbar, "m_uiXData",
                     pictureStyle(nav, QStringLiteral("XData_1.png"), QStringLiteral("Xdata_2.png"),
                                  QStringLiteral("XData_3.png")));
  // These six buttons take positions 0 to 5 and the spacer after them takes 6. Bars inserted at 6
  // to 9 therefore land right after m_uiXData and push the spacer to 10, which keeps the send and
  // connect buttons at the right edge. Adding or removing a button here shifts those positions.
  for (QPushButton* b :
       {m_pNewCG, m_TextButton, m_PicButton, m_ClockButton, m_ChannelButton, m_uiXData})
    m_pToolbarLayout->addWidget(b);
  m_pToolbarLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

  // One button with two looks: the "fabu" pictures while unchecked and the "cancel" pictures while
  // checked. The checked rules depend on setCheckable() below; without it the button would stay in
  // its first look.
  m_sendButton =
      makeToolButton(m_pToolbar, "m_sendButton",
                     numberedStyle(nav, QStringLiteral("fabu")) +
                         QStringLiteral("QPushButton:checked{border-image:url(%1);}"
                                        "QPushButton:checked:hover{border-image:url(%2);}"
                                        "QPushButton:checked:pressed{border-image:url(%3);}")
                             .arg(resource(nav + QStringLiteral("cancel_1.png")),
                                  resource(nav + QStringLiteral("cancel_2.png")),
                                  resource(nav + QStringLiteral("cancel_3.png"))));
  m_sendButton->setCheckable(true);
  // Their look comes from "default.qss" only.
  disconnect_button_ = makeToolButton(m_pToolbar, "DisConnectButton", QString());
  // The object name differs from the member name, and a style sheet has to use the object name
  // "ConnectButton". Both this button and disconnect_button_ go into the layout, and nothing here
  // hides either of them.
  m_connectButton = makeToolButton(m_pToolbar, "ConnectButton", QString());
  m_pToolbarLayout->addWidget(m_sendButton);
  m_pToolbarLayout->addWidget(disconnect_button_);
  m_pToolbarLayout->addWidget(m_connectButton);
  verticalLayout_15->addWidget(m_pToolbar);
}

// Puts the page column, the canvas area and the tabs side by side. The outer two have fixed widths
// of 200 and 230, and the canvas area has the stretch, so at the opening width of 1223 it gets
// 1223 - 200 - 230 = 793.
void ZnOnair_StudioUi::setupWorkRow(QWidget* window) {
  auto* row = new QHBoxLayout();
  row->setObjectName(QStringLiteral("horizontalLayout_16"));
  row->setSpacing(0);
  setupPageColumn(window, row);
  setupCanvasArea(window, row);
  setupTabs(window, row);
  // The stretch of 1 gives this row the height that the fixed bands leave: 810 - 38 - 70 - 200 =
  // 502 at the opening size. Joining the window's layout here also gives the window as parent to
  // the widgets that were created without one, such as the ruler strips.
  verticalLayout_15->addLayout(row, 1);
}

// The thumbnail list takes the column's free height by its stretch, and the page counter stays 38
// high below it.
void ZnOnair_StudioUi::setupPageColumn(QWidget* window, QHBoxLayout* row) {
  m_pZnExhibitionWidget = new QWidget(window);
  m_pZnExhibitionWidget->setObjectName(QStringLiteral("m_pZnExhibitionWidget"));
  m_pZnExhibitionWidget->setAttribute(Qt::WA_StyledBackground);
  m_pZnExhibitionWidget->setFixedWidth(200);
  m_pZnExhibitionWidget->setMinimumHeight(300);
  m_pZnExhibitionWidget->setStyleSheet(
      QStringLiteral("QWidget#m_pZnExhibitionWidget{background-color:rgb(83,83,83);}"));
  auto* column = new QVBoxLayout(m_pZnExhibitionWidget);
  column->setObjectName(QStringLiteral("verticalLayout_2"));
  column->setSpacing(0);
  column->setContentsMargins(0, 0, 0, 0);
  ThumbnailListWidget = new ZnCGThumbnailListWidget(m_pZnExhibitionWidget);
  ThumbnailListWidget->setFixedWidth(200);
  // With this policy a right click emits customContextMenuRequested() and opens nothing by itself,
  // so a menu appears only if a slot connected to that signal shows one. The canvas is set up in
  // the same way.
  ThumbnailListWidget->setContextMenuPolicy(Qt::CustomContextMenu);
  ThumbnailListWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  column->addWidget(ThumbnailListWidget, 1);

  auto* counter = new QWidget(m_pZnExhibitionWidget);
  counter->setObjectName(QStringLiteral("widget_4"));
  counter->setAttribute(Qt::WA_StyledBackground);
  counter->setFixedHeight(38);
  counter->setStyleSheet(QStringLiteral("QWidget#widget_4{border-right:1px solid rgb(20,20,20);}"));
  auto* counterRow = new QHBoxLayout(counter);
  counterRow->setObjectName(QStringLiteral("horizontalLayout_10"));
  counterRow->setSpacing(6);
  // The margins leave the labels 38 - 11 - 11 = 16 pixels of height, so a larger font here needs a
  // taller counter or smaller margins.
  counterRow->setContentsMargins(11, 11, 11, 11);
  counterRow->addItem(new QSpacerItem(107, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  counterRow->addWidget(makeLabel(counter, "label_6", QStringLiteral("页面")));
  // The "1" here and the "12" below are starting texts, not values read from the thumbnail list;
  // whoever changes the pages has to update both labels.
  m_pCurrentPageNum =
      makeLabel(counter, "m_pCurrentPageNum", QStringLiteral("1"), "rgb(255, 200, 160)");
  counterRow->addWidget(m_pCurrentPageNum);
  counterRow->addWidget(makeLabel(counter, "label_12", QStringLiteral("/")));
  m_pTotalPageNum = makeLabel(counter, "m_pTotalPageNum", QStringLiteral("12"));
  counterRow->addWidget(m_pTotalPageNum);
  column->addWidget(counter);
  row->addWidget(m_pZnExhibitionWidget);
}

// Lays out a two by two grid: the corner button and the horizontal ruler strip on top, the
// vertical strip and the scrolled canvas below. The canvas sits inside spacers inside
// scrollAreaWidgetContents, which scrollArea_2 scrolls.
void ZnOnair_StudioUi::setupCanvasArea(QWidget* window, QHBoxLayout* row) {
  mainGridLayout = new QGridLayout();
  mainGridLayout->setObjectName(QStringLiteral("mainGridLayout"));
  mainGridLayout->setContentsMargins(0, 0, 0, 0);
  mainGridLayout->setSpacing(0);

  scrollArea_2 = new QScrollArea(window);
  scrollArea_2->setObjectName(QStringLiteral("scrollArea_2"));
  scrollArea_2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  scrollArea_2->setFrameShape(QFrame::NoFrame);
  scrollArea_2->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scrollArea_2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scrollArea_2->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  // Lets the contents widget grow with the viewport, which gives the spacers around the canvas
  // room to centre it. With a viewport 700 wide and a canvas 500 wide, about 100 is left on each
  // side. The spacers can shrink to nothing, so a viewport smaller than the canvas scrolls
  // instead.
  scrollArea_2->setWidgetResizable(true);
  scrollArea_2->setAlignment(Qt::AlignCenter);
  // The canvas below is drawn by OpenGL; its ancestors stay alien widgets.
  scrollArea_2->setAttribute(Qt::WA_DontCreateNativeAncestors);

  scrollAreaWidgetContents = new QWidget();
  scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
  scrollAreaWidgetContents->setAttribute(Qt::WA_StyledBackground);
  scrollAreaWidgetContents->setStyleSheet(
      QStringLiteral("QWidget#scrollAreaWidgetContents{background-color:rgb(83,83,83);"
                     "border:1px solid #141414;}"));
  auto* contents = new QVBoxLayout(scrollAreaWidgetContents);
  contents->setObjectName(QStringLiteral("verticalLayout_6"));
  contents->setSpacing(0);
  contents->setContentsMargins(0, 0, 0, 0);
  contents->addItem(new QSpacerItem(20, 163, QSizePolicy::Minimum, QSizePolicy::Expanding));
  auto* centre = new QHBoxLayout();
  centre->setObjectName(QStringLiteral("horizontalLayout_11"));
  centre->setSpacing(0);
  centre->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  m_showwidget = new ZnCG_Canvas(scrollAreaWidgetContents);
  m_showwidget->setObjectName(QStringLiteral("m_showwidget"));
  // The fixed policy stops the layout from stretching the canvas; spare room goes to the spacers.
  // The minimum below keeps it at 500 by 400 or larger.
  m_showwidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  m_showwidget->setMinimumSize(500, 400);
  m_showwidget->setContextMenuPolicy(Qt::CustomContextMenu);
  // Installed on the canvas itself and left empty here. With zero margins and spacing, a widget
  // added to it can cover the canvas from edge to edge.
  backgroundLayout = new QGridLayout(m_showwidget);
  backgroundLayout->setObjectName(QStringLiteral("backgroundLayout"));
  backgroundLayout->setContentsMargins(0, 0, 0, 0);
  backgroundLayout->setSpacing(0);
  centre->addWidget(m_showwidget);
  centre->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  contents->addLayout(centre);
  contents->addItem(new QSpacerItem(20, 163, QSizePolicy::Minimum, QSizePolicy::Expanding));
  // Set after the contents have their layout, as QScrollArea requires for them to show up
  // properly. The scroll area takes ownership of the widget.
  scrollArea_2->setWidget(scrollAreaWidgetContents);

  m_pScaleCorner = makeButton(window, "scaleWidget_pushButton");
  m_pScaleCorner->setFlat(true);
  m_pScaleCorner->setFixedSize(14, 14);
  m_pHScaleArea = makeRulerStrip("m_pHScaleArea");
  m_pHScaleArea->setMaximumHeight(15);
  m_pVScaleArea = makeRulerStrip("m_pVScaleArea");
  m_pVScaleArea->setMaximumWidth(15);
  // Scrolling the canvas scrolls the rulers: they share the scroll bars.
  scrollArea_2->setHorizontalScrollBar(m_pHScaleArea->horizontalScrollBar());
  // Replacing a scroll bar makes Qt delete the one the area had before, so do not keep a pointer
  // to scrollArea_2's bars from before these two calls. The bars are now displayed by
  // scrollArea_2, under its policies, although the strips created them.
  scrollArea_2->setVerticalScrollBar(m_pVScaleArea->verticalScrollBar());
  scrollArea_2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  // The corner is 14 by 14 and the strips are at most 15 thick, so the first row and column stay
  // narrow and the canvas cell gets the rest.
  mainGridLayout->addWidget(m_pScaleCorner, 0, 0, Qt::AlignLeft | Qt::AlignTop);
  mainGridLayout->addWidget(m_pHScaleArea, 0, 1);
  mainGridLayout->addWidget(m_pVScaleArea, 1, 0);
  mainGridLayout->addWidget(scrollArea_2, 1, 1);
  row->addLayout(mainGridLayout, 1);
}

// Builds two pages, each made to be filled later: the property page holds two empty stacks, and
// the animation page holds an empty layout above its two buttons.
void ZnOnair_StudioUi::setupTabs(QWidget* window, QHBoxLayout* row) {
  m_uiTabWidget = new QTabWidget(window);
  m_uiTabWidget->setObjectName(QStringLiteral("m_uiTabWidget"));
  m_uiTabWidget->setFixedWidth(230);
  m_uiTabWidget->setTabPosition(QTabWidget::North);
  // Without scroll buttons the tab bar has no arrows for reaching tabs that do not fit, so the
  // captions have to fit into the fixed width of 230.
  m_uiTabWidget->setUsesScrollButtons(false);
  m_uiTabWidget->setStyleSheet(QStringLiteral(
      "QTabWidget{font-size:12px;font-family:\"宋体\";background-color:rgb(83,83,83);}"));

  m_uiProperty = new QWidget();
  m_uiProperty->setObjectName(QStringLiteral("m_uiProperty"));
  auto* propertyColumn = new QVBoxLayout(m_uiProperty);
  propertyColumn->setObjectName(QStringLiteral("verticalLayout_9"));
  propertyColumn->setSpacing(0);
  propertyColumn->setContentsMargins(0, 0, 0, 0);
  scrollArea = new QScrollArea(m_uiProperty);
  scrollArea->setObjectName(QStringLiteral("scrollArea"));
  scrollArea->setStyleSheet(QStringLiteral("QScrollArea#scrollArea{background-color:#3F3F3F;}"));
  scrollArea->setWidgetResizable(true);
  auto* propertyContents = new QWidget();
  propertyContents->setObjectName(QStringLiteral("scrollAreaWidgetContents_2"));
  auto* panels = new QVBoxLayout(propertyContents);
  panels->setObjectName(QStringLiteral("verticalLayout_7"));
  panels->setSpacing(6);
  panels->setContentsMargins(0, 0, 0, 6);
  // No pages are added to either stack here. This one has a fixed height of 360 and the next one
  // at least 40, so the two need 400 and the 6 pixels of spacing between them; in a lower tab the
  // surrounding scroll area scrolls.
  m_pPositionStackedWidget = new QStackedWidget(propertyContents);
  m_pPositionStackedWidget->setObjectName(QStringLiteral("m_pPositionStackedWidget"));
  m_pPositionStackedWidget->setFixedHeight(360);
  m_pUtilityStackedWidget = new QStackedWidget(propertyContents);
  m_pUtilityStackedWidget->setObjectName(QStringLiteral("m_pUtilityStackedWidget"));
  m_pUtilityStackedWidget->setMinimumHeight(40);
  panels->addWidget(m_pPositionStackedWidget);
  panels->addWidget(m_pUtilityStackedWidget);
  panels->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  scrollArea->setWidget(propertyContents);
  propertyColumn->addWidget(scrollArea);
  m_uiTabWidget->addTab(m_uiProperty, QStringLiteral("组件属性"));

  m_uiAnimateTab = new QWidget();
  m_uiAnimateTab->setObjectName(QStringLiteral("m_uiAnimateTab"));
  auto* animateColumn = new QVBoxLayout(m_uiAnimateTab);
  animateColumn->setObjectName(QStringLiteral("verticalLayout_4"));
  animateColumn->setSpacing(0);
  animateColumn->setContentsMargins(0, 0, 0, 0);
  m_uiCartoonTreeArea = new QWidget(m_uiAnimateTab);
  m_uiCartoonTreeArea->setObjectName(QStringLiteral("m_uiCartoonTreeArea"));
  // Stays empty here and is kept as a member so that a widget can be added later. Its area has the
  // stretch, so it fills the height above the 38-pixel button row.
  m_uiCartoonWidgetlayout = new QVBoxLayout(m_uiCartoonTreeArea);
  m_uiCartoonWidgetlayout->setObjectName(QStringLiteral("m_uiCartoonWidgetlayout"));
  m_uiCartoonWidgetlayout->setSpacing(0);
  m_uiCartoonWidgetlayout->setContentsMargins(0, 0, 0, 0);
  animateColumn->addWidget(m_uiCartoonTreeArea, 1);
  auto* buttonRow = new QWidget(m_uiAnimateTab);
  buttonRow->setObjectName(QStringLiteral("widget"));
  buttonRow->setFixedHeight(38);
  auto* buttons = new QHBoxLayout(buttonRow);
  buttons->setObjectName(QStringLiteral("horizontalLayout_8"));
  buttons->setSpacing(0);
  buttons->setContentsMargins(0, 0, 0, 0);
  const QString common = QStringLiteral("common/");
  m_uiAddCartoon = makeButton(buttonRow, "m_uiAddCartoon");
  m_uiAddCartoon->setStyleSheet(numberedStyle(common, QStringLiteral("addCartoon")));
  m_uiDelCartoon = makeButton(buttonRow, "m_uiDelCartoon");
  m_uiDelCartoon->setStyleSheet(numberedStyle(common, QStringLiteral("delCartoon")));
  for (QPushButton* b : {m_uiAddCartoon, m_uiDelCartoon}) {
    b->setFixedSize(80, 31);
    buttons->addWidget(b);
  }
  animateColumn->addWidget(buttonRow);
  m_uiTabWidget->addTab(m_uiAnimateTab, QStringLiteral("动画设置"));
  // Index 0 is the property page, because it was added first; the animation page is index 1.
  // Reordering the addTab() calls changes both numbers.
  m_uiTabWidget->setCurrentIndex(0);
  row->addWidget(m_uiTabWidget);
}

// Adds the lowest band, fixed at 200 high. The stack may be 198 to 200 high, which leaves room for
// the one-pixel line at the top, and it has no pages yet.
void ZnOnair_StudioUi::setupStoryboard(QWidget* window) {
  widget_5 = new QWidget(window);
  widget_5->setObjectName(QStringLiteral("widget_5"));
  widget_5->setAttribute(Qt::WA_StyledBackground);
  widget_5->setFixedHeight(200);
  widget_5->setStyleSheet(QStringLiteral("QWidget#widget_5{border-top:1px solid rgb(20,20,20);}"));
  auto* row = new QHBoxLayout(widget_5);
  row->setObjectName(QStringLiteral("horizontalLayout_12"));
  row->setSpacing(0);
  row->setContentsMargins(0, 0, 0, 0);
  m_uiCGInfoStackedWidget = new QStackedWidget(widget_5);
  m_uiCGInfoStackedWidget->setObjectName(QStringLiteral("m_uiCGInfoStackedWidget"));
  m_uiCGInfoStackedWidget->setMinimumHeight(198);
  m_uiCGInfoStackedWidget->setMaximumHeight(200);
  row->addWidget(m_uiCGInfoStackedWidget);
  verticalLayout_15->addWidget(widget_5);
}

// Each menu is filled and then attached to its button, which opens it on a click. setMenu() does
// not take ownership, so the button is also passed as the menu's parent to have it deleted in
// time; the window itself is not needed. The actions are stored in members so that other code can
// connect to them.
void ZnOnair_StudioUi::setupMenus(QWidget* window) {
  Q_UNUSED(window);
  const QString bar = QStringLiteral("toolbar/");
  fileMenu = makeMenu(m_bFile);
  // Joining a QString with a plain literal uses Qt's implicit conversion, so this method does not
  // compile with QT_NO_CAST_FROM_ASCII defined.
  actNew = addIconAction(fileMenu, QStringLiteral("新建"), bar + "new.png", bar + "new_hover.png");
  actOpen =
      addIconAction(fileMenu, QStringLiteral("打开"), bar + "open.png", bar + "open_hover.png");
  actSave =
      addIconAction(fileMenu, QStringLiteral("保存"), bar + "save.png", bar + "save_hover.png");
  actSaveAs = addIconAction(fileMenu, QStringLiteral("另存为"), bar + "saveAs.png",
                            bar + "saveAs_hover.png");
  fileMenu->addSeparator();
  actQuit =
      addIconAction(fileMenu, QStringLiteral("退出"), bar + "exist.png", bar + "exist_hover.png");
  m_bFile->setMenu(fileMenu);

  helpMenu = makeMenu(m_bHelp);
  // These two entries carry no icons, so they are added directly instead of through
  // addIconAction().
  actHelp = helpMenu->addAction(QStringLiteral("帮助文档"));
  actAbout = helpMenu->addAction(QStringLiteral("关于"));
  m_bHelp->setMenu(helpMenu);

  picMenu = makeMenu(m_PicButton);
  actAddPic = addIconAction(picMenu, QStringLiteral("图片"), bar + "add_pic.png",
                            bar + "add_pic_hover.png");
  picMenu->addSeparator();
  actAddPicSerise = addIconAction(picMenu, QStringLiteral("图片序列"), bar + "add_pics.png",
                                  bar + "add_pics_hover.png");
  picMenu->addSeparator();
  actAddGif = addIconAction(picMenu, QStringLiteral("动态图片"), bar + "add_gif.png",
                            bar + "gif_hover.png");
  picMenu->addSeparator();
  // A submenu: its title and icon become the entry that addMenu() places in picMenu below. It is
  // parented to picMenu, and so is deleted along with it.
  psdMenu = makeMenu(picMenu, QStringLiteral("PSD文件"));
  psdMenu->setIcon(ZnOnair_Studio::MakeHoverIcon(resource(bar + "add_psd.png"),
                                                 resource(bar + "psd_hover.png")));
  actPsdComposite = psdMenu->addAction(QStringLiteral("合成图片导入"));
  actPsdLayersAsPictures = psdMenu->addAction(QStringLiteral("分图层导入(文本转为图片)"));
  actPsdLayersWithText = psdMenu->addAction(QStringLiteral("分图层导入(保留文字)"));
  picMenu->addMenu(psdMenu);
  m_PicButton->setMenu(picMenu);

  clockMenu = makeMenu(m_ClockButton);
  actAddClock =
      addIconAction(clockMenu, QStringLiteral("时钟"), bar + "clock.png", bar + "clock_hover.png");
  actAddCountDown = addIconAction(clockMenu, QStringLiteral("计时器"), bar + "timer.png",
                                  bar + "timer_hover.png");
  m_ClockButton->setMenu(clockMenu);

  channelMenu = makeMenu(m_ChannelButton);
  actAddChannel = addIconAction(channelMenu, QStringLiteral("通道"), bar + "movie.png",
                                bar + "movie _hover.png");
  actAddMovie = addIconAction(channelMenu, QStringLiteral("本地视频"), bar + "channel.png",
                              bar + "channel_hover.png");
  m_ChannelButton->setMenu(channelMenu);

  xdataMenu = makeMenu(m_uiXData);
  actAddXData = addIconAction(xdataMenu, QStringLiteral("自定义"), bar + "customComment.png",
                              bar + "customComment_hover.png");
  // Built like psdMenu: the submenu gets its icon and entries first and is then added to
  // xdataMenu, where it comes after the custom entry.
  commentMenu = makeMenu(xdataMenu, QStringLiteral("互动评论模板"));
  commentMenu->setIcon(ZnOnair_Studio::MakeHoverIcon(
      resource(bar + "interactionComment.png"), resource(bar + "interactionComment_hover.png")));
  actCommentHorizontal = commentMenu->addAction(QStringLiteral("横屏滚动评论模板"));
  actCommentVertical = commentMenu->addAction(QStringLiteral("竖屏滚动评论模板"));
  actCommentChanging = commentMenu->addAction(QStringLiteral("切换变化评论模板"));
  xdataMenu->addMenu(commentMenu);
  m_uiXData->setMenu(xdataMenu);

  const QString nav = QStringLiteral("daohang/");
  // These icons come from the toolbar's picture folder, not from the one the other menus use.
  // disconnect_button_ gets no menu, so a click on it goes straight to its clicked() signal.
  connectMenu = makeMenu(m_connectButton);
  actIpConnect = addIconAction(connectMenu, QStringLiteral(" IP连接"), nav + "ip_connect.png",
                               nav + "ip_connect_hover.png");
  actSdiConnect = addIconAction(connectMenu, QStringLiteral(" SDI/HDMI输出"),
                                nav + "sdi_connect.png", nav + "sdi_connect_hover.png");
  m_connectButton->setMenu(connectMenu);
}
