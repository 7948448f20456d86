#pragma once

#include "ZnCGWord.h"

#include <QMap>
#include <QStringList>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

class PaomaPainter;
class ScreenStagePainter;
class ZnCGImageGenerator;

// Layer of type 8: the rows of a data-source table shown through a format,
// rich HTML whose "##title##" placeholders stand for a row's cells. While the
// page is edited the layer shows its format; while it previews, the rows, as
// table pages, a marquee or a screen stage. The editor pushes the content
// column by column; the layer never holds a data source itself.
class ZNCG_EXPORT ZnXData : public ZnCGWord {
  Q_OBJECT

 public:
  using Columns = std::vector<QStringList>;
  using Pictures = std::map<QString, ZnCG_NS::ImageInfo>;

  static constexpr int kDefaultSpeedMs = 1000;
  // Size a picture of a column without a setting is shown at.
  static constexpr int kDefaultPictureSide = 30;

  ZnXData(ZnRender::RenderDevice* device, QObject* parent);
  ~ZnXData() override;

  int GetType();
  int GetSpeed();
  QString GetTable();
  QStringList GetHeaders();
  QString GetData();
  bool GetCheckLoop();
  int getLoopDirection();
  int GetBeginLoopPos();
  int GetEndLoopPos();
  int getImageWidth(const QString& column);
  int getImageHeight(const QString& column);
  ZnCG_NS::PictureAlignType getPictureAlignType(const QString& column);

  void SetType(int type);
  void SetSpeed(int ms);
  void SetTable(QString name);
  void SetCheckLoop(bool loop);
  void setloopDirection(int direction);
  void SetBeginLoopPos(int row);
  void SetEndLoopPos(int row);
  void setPictureAlignType(const QString& column, ZnCG_NS::PictureAlignType alignment);
  void setImageWidth(const QString& column, int width);
  void setImageHeight(const QString& column, int height);

  void SetContent(const QStringList& tableColumns, const QStringList& usedColumns,
                  const std::vector<QStringList>& columns);
  void SetImages(const std::map<QString, ZnCG_NS::ImageInfo>& images);

  void SetFormat_Only(QString html);
  void SetFormat_S(QString html);
  bool SetWord(const QString& html, bool notify);
  void SetColumnData(const QString& column);
  void SetImagePath(QString path);
  void SetLoadImage(bool load);

  QJsonObject ObjectToJsonImpl() override;
  void JsonToObjectImpl(const QJsonObject& advancedSet) override;
  void ResetStatusImpl(bool previewing) override;
  void adaptOldText() override;

 signals:
  // The layer wants its content refreshed; a listener answers at once with
  // SetContent and SetImages.
  void signalUpdateContent();

 public slots:
  void slotStartTimer(bool bStart, int msc);
  void SlotXdataHeaders(const QStringList& headers);
  void SlotStartPreview();

 protected:
  bool RefreshTextureByLock(qint64 layerMs) override;
  bool CreateShowImage(bool notify, const TextBoxFit& fit) override;

 private:
  ZnCG_NS::ImageInfo getPixmap(const QString& key);

  // Callers hold the mutex.
  void GetXData();
  Columns midContent(int first, int last) const;
  int maxRow() const;
  void ShowTxt();
  void createTableImage();
  void createPaomaImage();
  void createScreenStageImage();
  void SetEmptyImage();
  QSize wholeSize();
  // Gives the layer image a blank page of the layer's size.
  void clearLayerImage();
  void writeLayerImage();
  // Stores a changed value and reports it.
  template <typename T>
  void setSetting(T& field, const T& value);
  // Changes the picture record of every cell of a used column (by its
  // position); cells without a record get a default one when asked to.
  void forEachCellPicture(int column, bool createMissing,
                          const std::function<void(ZnCG_NS::ImageInfo&)>& change);
  // Stores a column's picture width or height and gives it to the pictures
  // of the column's cells.
  void setPictureSide(QMap<QString, int>& sides, const QString& column, int value,
                      int ZnCG_NS::ImageInfo::*side);
  // The column's position among the used columns when it has content.
  int contentColumn(const QString& column) const;

  int displayType_ = 0;
  int speedMs_ = kDefaultSpeedMs;
  bool loadImage_ = false;
  QString imagePath_;
  QString tableName_;
  QStringList usedColumns_;
  int loopDirection_ = 0;
  QString format_;
  Columns workingColumns_;
  Columns allColumns_;
  int rowCount_ = 0;
  bool loop_ = false;
  int rangeFirst_ = 1;
  int rangeLast_ = 0;
  Pictures pictures_;
  QStringList tableColumns_;
  std::unique_ptr<ScreenStagePainter> screenStage_;
  std::unique_ptr<PaomaPainter> marquee_;
  QMap<QString, int> pictureWidths_;
  QMap<QString, int> pictureHeights_;
  QMap<QString, ZnCG_NS::PictureAlignType> pictureAlignments_;
  std::unique_ptr<ZnCGImageGenerator> generator_;
  int storedVersion_ = 1;
  // Read by the frame, written by starts, stops and the generator's signal.
  std::atomic<qint64> lastRedrawMs_{0};
  std::atomic<bool> started_{false};
};
