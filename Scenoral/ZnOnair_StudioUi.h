#pragma once

#include <QString>

class QAction;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;
class QWidget;
class ZnCG_Canvas;
class ZnCGThumbnailListWidget;

// The widgets of the main window, by the names the style sheet and the
// panels of the other parts of the editor address them with.
class ZnOnair_StudioUi {
 public:
  // Builds the widgets; the window's style sheet is the caller's to set.
  void setupUi(QWidget* window);
  // The window's own look, for when "default.qss" cannot be read.
  static QString fallbackStyleSheet();

  QVBoxLayout* verticalLayout_15 = nullptr;

  // Title bar with the text menus.
  QWidget* m_pTitleBar = nullptr;
  QPushButton* m_bTitle = nullptr;
  QPushButton* m_bFile = nullptr;
  QPushButton* m_pEasyCGButton = nullptr;
  QPushButton* m_uiTemplet = nullptr;
  QPushButton* m_uiSetXData = nullptr;
  QPushButton* m_uiCartoonManger = nullptr;
  QPushButton* m_bSet = nullptr;
  QPushButton* m_bHelp = nullptr;
  QLabel* label_2 = nullptr;
  QLabel* m_stLabelCGFile = nullptr;
  QLabel* label_8 = nullptr;
  QPushButton* m_uiUserName = nullptr;
  QPushButton* m_bMin = nullptr;
  QPushButton* m_bMax = nullptr;
  QPushButton* m_bClose = nullptr;

  // Toolbar; the text style, alignment, undo and zoom bars go to positions
  // 6 to 9 of its layout.
  QWidget* m_pToolbar = nullptr;
  QHBoxLayout* m_pToolbarLayout = nullptr;
  QPushButton* m_pNewCG = nullptr;
  QPushButton* m_TextButton = nullptr;
  QPushButton* m_PicButton = nullptr;
  QPushButton* m_ClockButton = nullptr;
  QPushButton* m_ChannelButton = nullptr;
  QPushButton* m_uiXData = nullptr;
  QPushButton* m_sendButton = nullptr;
  QPushButton* disconnect_button_ = nullptr;
  QPushButton* m_connectButton = nullptr;

  // Page column.
  QWidget* m_pZnExhibitionWidget = nullptr;
  ZnCGThumbnailListWidget* ThumbnailListWidget = nullptr;
  QLabel* m_pCurrentPageNum = nullptr;
  QLabel* m_pTotalPageNum = nullptr;

  // Canvas area: corner button, ruler strips (they receive the rulers) and
  // the canvas scroll area holding the canvas container.
  QGridLayout* mainGridLayout = nullptr;
  QPushButton* m_pScaleCorner = nullptr;
  QScrollArea* m_pHScaleArea = nullptr;
  QScrollArea* m_pVScaleArea = nullptr;
  QScrollArea* scrollArea_2 = nullptr;
  QWidget* scrollAreaWidgetContents = nullptr;
  ZnCG_Canvas* m_showwidget = nullptr;
  QGridLayout* backgroundLayout = nullptr;

  // Property and animation tabs.
  QTabWidget* m_uiTabWidget = nullptr;
  QWidget* m_uiProperty = nullptr;
  QScrollArea* scrollArea = nullptr;
  QStackedWidget* m_pPositionStackedWidget = nullptr;
  QStackedWidget* m_pUtilityStackedWidget = nullptr;
  QWidget* m_uiAnimateTab = nullptr;
  QWidget* m_uiCartoonTreeArea = nullptr;
  QVBoxLayout* m_uiCartoonWidgetlayout = nullptr;
  QPushButton* m_uiAddCartoon = nullptr;
  QPushButton* m_uiDelCartoon = nullptr;

  // Storyboard of the current page.
  QWidget* widget_5 = nullptr;
  QStackedWidget* m_uiCGInfoStackedWidget = nullptr;

  // Menus and their entries.
  QMenu* fileMenu = nullptr;
  QAction* actNew = nullptr;
  QAction* actOpen = nullptr;
  QAction* actSave = nullptr;
  QAction* actSaveAs = nullptr;
  QAction* actQuit = nullptr;
  QMenu* helpMenu = nullptr;
  QAction* actHelp = nullptr;
  QAction* actAbout = nullptr;
  QMenu* picMenu = nullptr;
  QAction* actAddPic = nullptr;
  QAction* actAddPicSerise = nullptr;
  QAction* actAddGif = nullptr;
  QMenu* psdMenu = nullptr;
  QAction* actPsdComposite = nullptr;
  QAction* actPsdLayersAsPictures = nullptr;
  QAction* actPsdLayersWithText = nullptr;
  QMenu* clockMenu = nullptr;
  QAction* actAddClock = nullptr;
  QAction* actAddCountDown = nullptr;
  QMenu* channelMenu = nullptr;
  QAction* actAddChannel = nullptr;
  QAction* actAddMovie = nullptr;
  QMenu* xdataMenu = nullptr;
  QAction* actAddXData = nullptr;
  QMenu* commentMenu = nullptr;
  QAction* actCommentHorizontal = nullptr;
  QAction* actCommentVertical = nullptr;
  QAction* actCommentChanging = nullptr;
  QMenu* connectMenu = nullptr;
  QAction* actIpConnect = nullptr;
  QAction* actSdiConnect = nullptr;

 private:
  void setupTitleBar(QWidget* window);
  void setupToolbar(QWidget* window);
  void setupWorkRow(QWidget* window);
  void setupPageColumn(QWidget* window, QHBoxLayout* row);
  void setupCanvasArea(QWidget* window, QHBoxLayout* row);
  void setupTabs(QWidget* window, QHBoxLayout* row);
  void setupStoryboard(QWidget* window);
  void setupMenus(QWidget* window);
};
