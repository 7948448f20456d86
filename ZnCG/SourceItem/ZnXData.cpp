/*
 * Shows data-source rows through an HTML format, and stores the layer as JSON. Content arrives
 * through SetContent and SetImages; GetXData derives the working rows from it, and slotStartTimer
 * hands those rows, the pictures and the text to the generator. The generator's signal sets
 * started_, after which RefreshTextureByLock redraws at the set speed through one of three display
 * styles. Stopping puts the format back. mutex_ guards the shared fields and is locked again by
 * nested calls, so it has to be recursive; where the page's post lock is also needed, it is taken
 * second.
 */
#include "ZnXData.h"

#include "PaomaPainter.h"
#include "ScreenStagePainter.h"
#include "ZnCGImageGenerator.h"
#include "ZnCGLayerFactory.h"
#include "ZnWebEngineView.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutexLocker>
#include <QPointer>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>

namespace {

// The initialiser runs during static initialisation, which is how the factory learns about this
// layer without any caller naming the class.
const bool registered = ZnCGLayerFactory::Register(
    ZnCG_NS::CSoureType_XData,
    [](ZnRender::RenderDevice* device, ZnCG_NS::CSoureType, QObject* parent) -> ZnCGSubItem* {
      return new ZnXData(device, parent);
    });

const QString kNoTable = QStringLiteral("请选择数据源");
// A prompt rather than a title: SetColumnData ignores it when a selection box passes it on.
const QString kNoColumn = QStringLiteral("请选择数据列");
// Shown for an empty format, so the layer never renders as nothing.
const QString kEmptyFormat = QStringLiteral("##数据源##");
const QString kMarker = QStringLiteral("##");
// Alpha 0 over white, so a layer image filled with it is fully transparent.
constexpr QRgb kBlank = 0x00ffffffu;

// Whether a format shows nothing: a new layer's holds only the style its
// text will have.
bool showsNothing(const QString& html) {
  static const QRegularExpression kTag(QStringLiteral("<[^>]*>"));
  // Checked before the tags are stripped, since a format holding only a picture would otherwise
  // lose its tag and count as empty.
  if (html.contains(QLatin1String("<img"), Qt::CaseInsensitive))
    return false;
  QString text = html;
  // A format of only tags and spaces counts as empty: "<p>&nbsp;</p>" becomes " " and trims to
  // nothing.
  text.remove(kTag).replace(QLatin1String("&nbsp;"), QLatin1String(" "));
  return text.trimmed().isEmpty();
}

// What a format renders as: the placeholder when it shows nothing, inside
// its first element, so in the style it carries.
QString shownFormat(const QString& html) {
  if (!showsNothing(html))
    return html;
  // The first closing tag ends the innermost first element: "<p><span></span></p>" becomes
  // "<p><span>##数据源##</span></p>". Without a closing tag, as with an empty string, the placeholder
  // stands alone.
  const int close = html.indexOf(QLatin1String("</"));
  return close < 0 ? kEmptyFormat : html.left(close) + kEmptyFormat + html.mid(close);
}

QStringList stringList(const QJsonValue& value) {
  QStringList out;
  // A value that is not a string becomes an empty one instead of being dropped, so later rows keep
  // their positions.
  for (const QJsonValue& v : value.toArray())
    out << v.toString();
  return out;
}

QJsonArray jsonArray(const QStringList& list) {
  return QJsonArray::fromStringList(list);
}

// Cell pictures travel to the page as Base64 of a small PNG.
QString base64Png(const QImage& image) {
  if (image.isNull())
    return QString();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // PNG is lossless, so the quality of 20 changes the size and the encoding time but not the
  // pixels.
  image.save(&buffer, "PNG", 20);
  return QString::fromLatin1(png.toBase64());
}

}  // namespace

ZnXData::ZnXData(ZnRender::RenderDevice* device, QObject* parent)
    : ZnCGWord(device, ZnCG_NS::CSoureType_XData, parent),
      tableName_(kNoTable),
      screenStage_(std::make_unique<ScreenStagePainter>()),
      marquee_(std::make_unique<PaomaPainter>()),
      generator_(std::make_unique<ZnCGImageGenerator>(&ZnCGWord::webEngine)) {
  setTextOnly(QString());
  // A direct connection runs the slot on the thread that emits, without waiting for this object's
  // event loop. The slot only sets an atomic, so it needs no lock.
  connect(generator_.get(), &ZnCGImageGenerator::SignalStartPreview, this,
          &ZnXData::SlotStartPreview, Qt::DirectConnection);
}

ZnXData::~ZnXData() {
  // The generator's thread and its answers end before the fields they reach.
  generator_.reset();
  marquee_.reset();
  screenStage_.reset();
}

// ---- getters ----

int ZnXData::GetType() {
  QMutexLocker lock(&mutex_);
  return displayType_;
}

int ZnXData::GetSpeed() {
  QMutexLocker lock(&mutex_);
  return speedMs_;
}

QString ZnXData::GetTable() {
  QMutexLocker lock(&mutex_);
  return tableName_;
}

QStringList ZnXData::GetHeaders() {
  QMutexLocker lock(&mutex_);
  return usedColumns_;
}

QString ZnXData::GetData() {
  // Returns the text held by the base class, which can differ from format_ after SetFormat_Only.
  return GetWord();
}

bool ZnXData::GetCheckLoop() {
  QMutexLocker lock(&mutex_);
  return loop_;
}

int ZnXData::getLoopDirection() {
  QMutexLocker lock(&mutex_);
  return loopDirection_;
}

int ZnXData::GetBeginLoopPos() {
  QMutexLocker lock(&mutex_);
  return rangeFirst_;
}

int ZnXData::GetEndLoopPos() {
  QMutexLocker lock(&mutex_);
  return rangeLast_;
}

int ZnXData::getImageWidth(const QString& column) {
  QMutexLocker lock(&mutex_);
  return pictureWidths_.value(column, kDefaultPictureSide);
}

int ZnXData::getImageHeight(const QString& column) {
  QMutexLocker lock(&mutex_);
  return pictureHeights_.value(column, kDefaultPictureSide);
}

ZnCG_NS::PictureAlignType ZnXData::getPictureAlignType(const QString& column) {
  QMutexLocker lock(&mutex_);
  return pictureAlignments_.value(column, ZnCG_NS::PictureAlignBottom);
}

ZnCG_NS::ImageInfo ZnXData::getPixmap(const QString& key) {
  QMutexLocker lock(&mutex_);
  // Looked up with find because operator[] would add an empty record for an unknown key, and that
  // record would then be saved with the layer.
  const auto found = pictures_.find(key);
  return found != pictures_.end() ? found->second : ZnCG_NS::ImageInfo();
}

// ---- settings ----

template <typename T>
void ZnXData::setSetting(T& field, const T& value) {
  {
    // The inner scope releases the lock before the change is reported, so this method does not
    // hold mutex_ while listeners run.
    QMutexLocker lock(&mutex_);
    // Setting the same value again reports nothing, which spares a redraw and ends a round trip in
    // which a listener writes the value back.
    if (field == value)
      return;
    field = value;
  }
  emitDataChanged(ZnCG_NS::CG_Update_Content);
}

void ZnXData::SetType(int type) {
  setSetting(displayType_, type);
}

void ZnXData::SetSpeed(int ms) {
  setSetting(speedMs_, ms);
}

void ZnXData::SetTable(QString name) {
  setSetting(tableName_, name);
}

void ZnXData::SetCheckLoop(bool loop) {
  setSetting(loop_, loop);
}

void ZnXData::setloopDirection(int direction) {
  setSetting(loopDirection_, direction);
}

void ZnXData::SetBeginLoopPos(int row) {
  setSetting(rangeFirst_, row);
}

void ZnXData::SetEndLoopPos(int row) {
  setSetting(rangeLast_, row);
}

void ZnXData::setPictureAlignType(const QString& column, ZnCG_NS::PictureAlignType alignment) {
  {
    QMutexLocker lock(&mutex_);
    // Compares with the stored entry, not with the getter's default, so a first explicit choice of
    // bottom is still stored and reported. The picture records are left as they are; SetImages
    // copies the alignment into them.
    const auto found = pictureAlignments_.constFind(column);
    if (found != pictureAlignments_.constEnd() && found.value() == alignment)
      return;
    pictureAlignments_.insert(column, alignment);
  }
  emitDataChanged(ZnCG_NS::CG_Update_Content);
}

void ZnXData::SetImagePath(QString path) {
  QMutexLocker lock(&mutex_);
  imagePath_ = path;
}

void ZnXData::SetLoadImage(bool load) {
  QMutexLocker lock(&mutex_);
  loadImage_ = load;
}

// ---- pictures ----

// Caller holds the mutex.
int ZnXData::contentColumn(const QString& column) const {
  // Titles and content can differ in number, because SlotXdataHeaders replaces the titles before
  // new content arrives. With three titles and two content columns, the third title gives -1. A
  // repeated title resolves to its first position.
  const int i = usedColumns_.indexOf(column);
  return i >= 0 && size_t(i) < workingColumns_.size() ? i : -1;
}

// Caller holds the mutex.
void ZnXData::forEachCellPicture(int column, bool createMissing,
                                 const std::function<void(ZnCG_NS::ImageInfo&)>& change) {
  // The caller must pass a valid position, as from contentColumn. Records are keyed by cell text,
  // so equal cells in different rows or columns share one record and the last change to it holds.
  for (const QString& cell : qAsConst(workingColumns_[size_t(column)])) {
    auto record = pictures_.find(cell);
    if (record == pictures_.end()) {
      if (!createMissing)
        continue;
      record = pictures_.emplace(cell, ZnCG_NS::ImageInfo()).first;
    }
    change(record->second);
  }
}

void ZnXData::setPictureSide(QMap<QString, int>& sides, const QString& column, int value,
                             int ZnCG_NS::ImageInfo::*side) {
  {
    QMutexLocker lock(&mutex_);
    // Kept even when the column has no content yet: SetImages applies it once pictures arrive.
    // Until then there is nothing to resize, so the early return below reports no change.
    sides.insert(column, value);
    const int i = contentColumn(column);
    if (i < 0)
      return;
    forEachCellPicture(i, true, [side, value](ZnCG_NS::ImageInfo& r) { r.*side = value; });
  }
  emitDataChanged(ZnCG_NS::CG_Update_Size);
}

void ZnXData::setImageWidth(const QString& column, int width) {
  setPictureSide(pictureWidths_, column, width, &ZnCG_NS::ImageInfo::width);
}

void ZnXData::setImageHeight(const QString& column, int height) {
  setPictureSide(pictureHeights_, column, height, &ZnCG_NS::ImageInfo::height);
}

void ZnXData::SetImages(const std::map<QString, ZnCG_NS::ImageInfo>& images) {
  QMutexLocker lock(&mutex_);
  // The incoming map replaces the whole set, including sizes given to cells earlier, so the column
  // settings are laid over the new records below.
  pictures_ = images;
  // Stops at the shorter of titles and content, for the same reason as contentColumn.
  const int count = qMin(usedColumns_.size(), int(workingColumns_.size()));
  for (int i = 0; i < count; ++i) {
    const QString& column = usedColumns_.at(i);
    const auto width = pictureWidths_.constFind(column);
    const auto height = pictureHeights_.constFind(column);
    const auto alignment = pictureAlignments_.constFind(column);
    const bool hasWidth = width != pictureWidths_.constEnd();
    const bool hasHeight = height != pictureHeights_.constEnd();
    const bool hasAlignment = alignment != pictureAlignments_.constEnd();
    // A column without settings leaves the sizes and alignment that came with its pictures.
    if (!hasWidth && !hasHeight && !hasAlignment)
      continue;
    // No records are created here, so cells that are plain text stay out of the map. Only sides
    // that were set are overwritten: with a width of 50 and no height, the picture keeps its own
    // height.
    forEachCellPicture(i, false, [&](ZnCG_NS::ImageInfo& r) {
      if (hasHeight)
        r.height = height.value();
      if (hasWidth)
        r.width = width.value();
      if (hasAlignment)
        r.alignment = int(alignment.value());
    });
  }
}

// ---- content and format ----

void ZnXData::SetContent(const QStringList& tableColumns, const QStringList& usedColumns,
                         const std::vector<QStringList>& columns) {
  // One lock covers the titles and both copies of the rows, so a frame cannot pair new titles with
  // old content.
  QMutexLocker lock(&mutex_);
  // Kept in source order as the basis for GetXData; only the working copy is reversed or cut to a
  // range.
  allColumns_ = columns;
  workingColumns_ = columns;
  usedColumns_ = usedColumns;
  tableColumns_ = tableColumns;
}

// Changes the stored format alone: neither the page nor the layer's text follows until a later
// call passes it on.
void ZnXData::SetFormat_Only(QString html) {
  QMutexLocker lock(&mutex_);
  format_ = html;
}

void ZnXData::SetFormat_S(QString html) {
  QString format;
  {
    QMutexLocker lock(&mutex_);
    format_ = html;
    format = format_;
  }
  SetWord(format, true);
}

bool ZnXData::SetWord(const QString& html, bool notify) {
  {
    QMutexLocker lock(&mutex_);
    format_ = html;
    // Without an engine the format and the base text are still updated; only the titles are not
    // read back.
    if (ZnWebEngineView* engine = webEngine()) {
      const QString cgId = CgId();
      // The answer comes through a callback that may outlive the layer, so it holds a guarded
      // pointer, which turns null when the layer is destroyed.
      QPointer<ZnXData> self(this);
      // Held over both calls so that the titles are read from the content just set, not from what
      // another holder of this lock put there. Keep the order, mutex_ first and then this lock;
      // taking them the other way round could deadlock.
      QMutexLocker post(&enginePostLock());
      engine->setContent(html);
      engine->getHeaders(
          [self](const QStringList& headers) {
            if (self)
              self->SlotXdataHeaders(headers);
          },
          cgId);
    }
  }
  // Called with both locks released, since it may notify.
  return ZnCGWord::SetWord(html, notify);
}

void ZnXData::SetColumnData(const QString& column) {
  if (column.isEmpty() || column == kNoColumn)
    return;
  QString format;
  {
    QMutexLocker lock(&mutex_);
    // For a column named Price this gives "##Price## "; the trailing space separates it from the
    // next placeholder.
    const QString placeholder = QStringLiteral("##%1## ").arg(column);
    // The placeholder goes after the current text, HTML included, so it lands behind the last
    // closing tag.
    const QString text = GetWord();
    format_ = text.isEmpty() ? placeholder : text + placeholder;
    format = format_;
  }
  SetWord(format, true);
}

void ZnXData::SlotXdataHeaders(const QStringList& headers) {
  {
    QMutexLocker lock(&mutex_);
    // From here the used columns are the titles found in the format. The content still belongs to
    // the former titles until a listener of the signal answers with SetContent.
    usedColumns_ = headers;
  }
  emit signalUpdateContent();
}

// ---- format rendering ----

QSize ZnXData::wholeSize() {
  // Rounds to whole pixels, 100.6 by 40.2 giving 101 by 40. Images, textures and generator jobs
  // take their size from here so that they agree.
  return GetNormalSize().toSize();
}

bool ZnXData::CreateShowImage(bool notify, const TextBoxFit& fit) {
  QMutexLocker lock(&mutex_);
  const QSize size = wholeSize();
  layerImage_ = QImage(size, QImage::Format_ARGB32);
  layerImage_.fill(kBlank);
  ResetTexture(size, false);
  QString text = GetWord();
  text.remove(QStringLiteral("<br>"));
  // The text without its line breaks becomes the layer's text, not just the rendered copy.
  setTextOnly(text);
  ZnWebEngineView* engine = webEngine();
  // The blank image and the resized texture are already in place, so without an engine the layer
  // is simply empty.
  if (!engine)
    return true;
  const QString cgId = CgId();
  QMutexLocker post(&enginePostLock());
  engine->setAlignment(GetAlignment());
  engine->setTextDirection(int(GetTextDirection()));
  if (size.width() == 0)
    return true;
  // The earlier text is measured as it was shown: without line breaks
  // and without letter spacing.
  TextBoxFit shown = fit;
  if (fit.grow) {
    shown.html = shownFormat(QString(fit.html).remove(QStringLiteral("<br>")));
    shown.letterSpacing = 0.0;
    shown.reach = reachOnPage();
  }
  // The page gets the adjusted copy for measuring, while the answer handler gets the caller's
  // original fit.
  engine->getPixmapBySize(shownFormat(text), size, pixmapAnswer(notify, fit), cgId, shown);
  return true;
}

// A format saved before the rich text editor is plain text with "##title##"
// placeholders: the page rebuilds it piece by piece, styles it, and its HTML
// becomes the layer's text.
void ZnXData::adaptOldText() {
  ZnWebEngineView* engine = webEngine();
  if (!engine)
    return;
  QMutexLocker lock(&mutex_);
  const QString cgId = CgId();
  QMutexLocker post(&enginePostLock());
  engine->setContent(QString());
  QString rest = format_;
  int column = 0;
  // Each pass removes at least one marker, so the loop ends. "Name: ##A##!" adds the text "Name:
  // ", then the placeholder A, and leaves "!" for the call after the loop. In "####A##" the first
  // pass finds an empty title and drops one marker; the second pass finds A.
  for (int open = rest.indexOf(kMarker); open >= 0; open = rest.indexOf(kMarker)) {
    engine->addText(rest.left(open));
    rest = rest.mid(open + kMarker.size());
    const int close = rest.indexOf(kMarker);
    const QString title = close < 0 ? rest : rest.left(close);
    // Not a placeholder: its text and the next marker go to the next pass.
    if (close < 0 || title.trimmed().isEmpty())
      continue;
    // A fresh id for each placeholder, because the same title may occur more than once.
    const QString id = QUuid::createUuid().toString();
    ZnCG_NS::ImageInfo picture;
    // Columns are matched by the placeholder's position, not by its title, and the first row's
    // cell stands for the whole column. If that cell has a picture, the placeholder takes its size
    // and alignment.
    if (size_t(column) < workingColumns_.size() && !workingColumns_[size_t(column)].isEmpty())
      picture = getPixmap(workingColumns_[size_t(column)].first());
    if (!picture.pixmap.isNull()) {
      engine->addPixmap(title, true, picture.alignment, id, picture.width, picture.height);
    } else {
      engine->addPixmap(title, false, ZnCG_NS::PictureAlignBottom, id, -1, -1);
    }
    ++column;
    rest = rest.mid(close + kMarker.size());
  }
  engine->addText(rest);

  // Styling comes after the last piece has been added, and bold, italic and underline are only
  // switched on, as the page started empty.
  const QFont font = GetFont();
  engine->setColor(GetColor());
  engine->setFontName(font.family());
  if (font.bold())
    engine->setBold(true);
  if (font.italic())
    engine->setItalic(true);
  if (font.underline())
    engine->setUnderLine(true);
  engine->setBondSize(double(font.pointSize()));
  engine->setAlignment(GetAlignment());
  if (getShadowEnable())
    engine->setTextShadow(getShadowX(), getShadowY(), getShadowColor().name(), true);
  if (getOutLinedEnable())
    engine->setTextStroke(getOutLineBord(), getOutLineColor().name(), true, getOutLineType());
  // Requested last under the same post lock, so the returned HTML follows the pieces and styles
  // posted above.
  engine->getContent(contentAnswer(true), cgId);
}

// ---- stored form ----

QJsonObject ZnXData::ObjectToJsonImpl() {
  // Emitted before the lock is taken, so that a listener's SetContent and SetImages are in place
  // before the fields are written out.
  emit signalUpdateContent();
  QMutexLocker lock(&mutex_);
  // Has a side effect on what is saved: outside range mode it sets the first row back to 1.
  GetXData();
  QJsonObject o = ZnCGWord::ObjectToJsonImpl();
  o.insert(QStringLiteral("xdataVersion"), storedVersion_);
  QJsonArray content;
  // The rows are stored in source order, uncut. Reversal and range are stored as settings and
  // applied again by GetXData after loading.
  for (const QStringList& column : allColumns_)
    content.append(jsonArray(column));
  o.insert(QStringLiteral("XDataContent"), content);
  o.insert(QStringLiteral("XDataType"), displayType_);
  o.insert(QStringLiteral("XDataSpeed"), speedMs_);
  o.insert(QStringLiteral("XDataTableName"), tableName_);
  // The joined form cannot tell a comma in a title from a separator, so loading prefers the array
  // stored below.
  o.insert(QStringLiteral("XDataClounName"), usedColumns_.join(QLatin1Char(',')));
  const QSizeF size = GetNormalSize();
  o.insert(QStringLiteral("xdata_view_width"), size.width());
  o.insert(QStringLiteral("xdata_view_height"), size.height());
  o.insert(QStringLiteral("XDataHeaders"), jsonArray(tableColumns_));
  o.insert(QStringLiteral("XDataClounNames"), jsonArray(usedColumns_));
  // Direction 0 stores true and 1 stores false. Direction 2 leaves the key out, which reads back
  // as false, and the range key then tells 2 from 1.
  if (loopDirection_ == 0 || loopDirection_ == 1)
    o.insert(QStringLiteral("XDataLoopSequence"), loopDirection_ == 0);
  o.insert(QStringLiteral("XDataCheckLoop"), loop_);
  o.insert(QStringLiteral("XDataCheckLoopRange"), loopDirection_ == 2);
  o.insert(QStringLiteral("XDataBeginPos"), rangeFirst_);
  o.insert(QStringLiteral("XDataEndPos"), rangeLast_);
  o.insert(QStringLiteral("XDataFormat"), format_);

  QJsonArray pictures;
  for (const auto& entry : pictures_) {
    const ZnCG_NS::ImageInfo& r = entry.second;
    QJsonObject record;
    record.insert(QStringLiteral("imageId"), entry.first);
    record.insert(QStringLiteral("imageWidth"), r.width);
    record.insert(QStringLiteral("imageHeight"), r.height);
    record.insert(QStringLiteral("pictureAlignType"), r.alignment);
    record.insert(QStringLiteral("imagedata"),
                  r.pixmap.isNull() ? QString() : ImageToLatin1(r.pixmap.toImage()));
    pictures.append(record);
  }
  o.insert(QStringLiteral("ImageArray"), pictures);
  QJsonArray widths;
  for (auto it = pictureWidths_.constBegin(); it != pictureWidths_.constEnd(); ++it)
    widths.append(QJsonObject{{QStringLiteral("field"), it.key()},
                              {QStringLiteral("imageWidth"), it.value()}});
  o.insert(QStringLiteral("ImageWidths"), widths);
  QJsonArray heights;
  for (auto it = pictureHeights_.constBegin(); it != pictureHeights_.constEnd(); ++it)
    heights.append(QJsonObject{{QStringLiteral("field"), it.key()},
                               {QStringLiteral("imageHeight"), it.value()}});
  o.insert(QStringLiteral("ImageHeights"), heights);
  return o;
}

void ZnXData::JsonToObjectImpl(const QJsonObject& o) {
  ZnCG_NS::MediaFault fault;  // the first cell picture refused or damaged
  {
    QMutexLocker lock(&mutex_);
    storedVersion_ = o.value(QStringLiteral("xdataVersion")).toInt();
    workingColumns_.clear();
    for (const QJsonValue& column : o.value(QStringLiteral("XDataContent")).toArray())
      workingColumns_.push_back(stringList(column));
    // Both copies start equal; the stored direction takes effect the next time GetXData runs.
    allColumns_ = workingColumns_;
    displayType_ = o.value(QStringLiteral("XDataType")).toInt();
    speedMs_ = o.value(QStringLiteral("XDataSpeed")).toInt();
    tableName_ = o.value(QStringLiteral("XDataTableName")).toString();
    if (o.contains(QStringLiteral("XDataClounNames"))) {
      usedColumns_ = stringList(o.value(QStringLiteral("XDataClounNames")));
    } else {
      // Older files name one column; a comma in it is part of the title.
      const QString one = o.value(QStringLiteral("XDataClounName")).toString();
      usedColumns_ = one.isEmpty() ? QStringList() : QStringList{one};
    }
    tableColumns_ = stringList(o.value(QStringLiteral("XDataHeaders")));
    if (o.value(QStringLiteral("XDataLoopSequence")).toBool())
      loopDirection_ = 0;
    else
      loopDirection_ = o.value(QStringLiteral("XDataCheckLoopRange")).toBool() ? 2 : 1;
    loop_ = o.value(QStringLiteral("XDataCheckLoop")).toBool();
    rangeFirst_ = o.value(QStringLiteral("XDataBeginPos")).toInt();
    rangeLast_ = o.value(QStringLiteral("XDataEndPos")).toInt();
    format_ = o.value(QStringLiteral("XDataFormat")).toString();

    pictures_.clear();
    const PictureLimit limit = PictureLimit::Of(D3dExDevice());
    for (const QJsonValue& value : o.value(QStringLiteral("ImageArray")).toArray()) {
      const QJsonObject record = value.toObject();
      const QString data = record.value(QStringLiteral("imagedata")).toString();
      QImage image;
      // A record without picture data is valid: it keeps its sizes and alignment with a null
      // picture and raises no fault.
      if (!data.isEmpty()) {
        ZnCG_NS::MediaStatus status = ZnCG_NS::MediaOk;
        image = ImageFromLatin1(data, limit, &status);
        // Only the first failure is kept, named by its cell text; loading goes on with the
        // remaining pictures.
        if (status != ZnCG_NS::MediaOk && fault.status == ZnCG_NS::MediaOk) {
          fault.status = status;
          fault.source = record.value(QStringLiteral("imageId")).toString();
        }
      }
      ZnCG_NS::ImageInfo info;
      info.pixmap = QPixmap::fromImage(image);
      // The Base64 form is not stored, so it is rebuilt here from the decoded image.
      info.data = base64Png(image);
      info.alignment = record.value(QStringLiteral("pictureAlignType")).toInt();
      info.width = record.value(QStringLiteral("imageWidth")).toInt();
      info.height = record.value(QStringLiteral("imageHeight")).toInt();
      pictures_[record.value(QStringLiteral("imageId")).toString()] = info;
    }
    pictureWidths_.clear();
    for (const QJsonValue& value : o.value(QStringLiteral("ImageWidths")).toArray()) {
      const QJsonObject entry = value.toObject();
      pictureWidths_.insert(entry.value(QStringLiteral("field")).toString(),
                            entry.value(QStringLiteral("imageWidth")).toInt());
    }
    pictureHeights_.clear();
    for (const QJsonValue& value : o.value(QStringLiteral("ImageHeights")).toArray()) {
      const QJsonObject entry = value.toObject();
      pictureHeights_.insert(entry.value(QStringLiteral("field")).toString(),
                             entry.value(QStringLiteral("imageHeight")).toInt());
    }
    // Alignments per column are not stored; each picture keeps its own.
    pictureAlignments_.clear();
  }
  SetMediaFault(fault);
  ZnCGWord::JsonToObjectImpl(o);
  // Follows the base class's loading, so the size stored under this layer's own keys is the one
  // that holds.
  SetNormalSize(QSizeF(o.value(QStringLiteral("xdata_view_width")).toDouble(),
                       o.value(QStringLiteral("xdata_view_height")).toDouble()),
                false);
  // Sends the text restored by the base class to the page and reads the titles back. It also makes
  // format_ equal to that text.
  SetWord(GetWord(), true);
}

// ---- display ----

void ZnXData::ResetStatusImpl(bool previewing) {
  // Asks for fresh rows first, because a start takes the rows as they are at that moment.
  emit signalUpdateContent();
  slotStartTimer(previewing, GetSpeed());
  if (!previewing) {
    lastRedrawMs_ = 0;
    started_ = false;
  }
}

void ZnXData::slotStartTimer(bool bStart, int msc) {
  Q_UNUSED(msc);  // the frame reads the speed itself
  QMutexLocker lock(&mutex_);
  const QRect area = getNormalRect().toRect();
  const QFont font = GetFont();
  marquee_->prepare(area, font, loop_, generator_.get());
  screenStage_->prepare(area, font, loop_, generator_.get());
  if (!bStart) {
    // Cleared before the rows go: a frame in between would otherwise scroll
    // a strip that no longer exists.
    started_ = false;
    lastRedrawMs_ = 0;
    generator_->stopJob();
    const QString format = format_;
    // Released before the base class notifies; the format was copied above for this reason.
    lock.unlock();
    // Goes to the base class directly: the format is unchanged, so the page need not be filled and
    // its titles need not be read again.
    ZnCGWord::SetWord(format, true);
    return;
  }
  // Must come before maxRow, which counts the working rows that this call derives.
  GetXData();
  rowCount_ = maxRow();
  const QString text = GetWord();
  if (rowCount_ > 0) {
    // The pictures are handed over before the job starts, so they are there when it renders the
    // first rows.
    generator_->setImages(pictures_);
    if (ZnWebEngineView* engine = webEngine()) {
      QMutexLocker post(&enginePostLock());
      engine->setAlignment(GetAlignment());
      engine->setTextDirection(int(GetTextDirection()));
    }
    generator_->startJob(text, workingColumns_, usedColumns_, displayType_, wholeSize(), rowCount_,
                         int(GetAlignment()), CgId());
  }
  // Remembers the text as it was at the start; the stop branch restores the layer from it.
  format_ = text;
  // Clears the format from view, so its placeholders do not show while the first rows are being
  // prepared.
  SetEmptyImage();
}

void ZnXData::SlotStartPreview() {
  started_ = true;
}

// Caller holds the mutex.
void ZnXData::GetXData() {
  if (loopDirection_ == 2) {
    // The ends may be given in either order: 5 and 2 select rows 2 to 5. Range mode keeps the
    // source order.
    workingColumns_ = midContent(qMin(rangeFirst_, rangeLast_), qMax(rangeFirst_, rangeLast_));
    return;
  }
  // Starts from the untouched rows each time, so calling this twice does not reverse them back.
  workingColumns_ = allColumns_;
  if (loopDirection_ == 1) {
    for (QStringList& column : workingColumns_)
      std::reverse(column.begin(), column.end());
  }
  rangeFirst_ = 1;
}

// Rows first to last, counted from 1, of every column; one list per column
// even when nothing of it is in range.
ZnXData::Columns ZnXData::midContent(int first, int last) const {
  Columns out;
  out.reserve(allColumns_.size());
  for (const QStringList& column : allColumns_) {
    // Computed in 64 bits so that subtracting one cannot overflow at the lowest int. For rows 2 to
    // 4 of a three-row column, from is 1 and to is 2, giving rows 2 and 3; for rows 5 to 9, to
    // falls below from and the list is empty.
    const qint64 from = qMax<qint64>(first, 1) - 1;
    const qint64 to = qMin<qint64>(last, column.size()) - 1;
    out.push_back(to >= from ? column.mid(int(from), int(to - from + 1)) : QStringList());
  }
  return out;
}

int ZnXData::maxRow() const {
  // A format without any columns counts as one row, so fixed text is still shown in preview.
  if (workingColumns_.empty())
    return format_.isEmpty() ? 0 : 1;
  int rows = 0;
  // The longest column decides: columns of 3 and 5 cells give 5 rows.
  for (const QStringList& column : workingColumns_)
    rows = qMax(rows, column.size());
  return rows;
}

void ZnXData::SetEmptyImage() {
  QImage blank(wholeSize(), QImage::Format_ARGB32);
  blank.fill(kBlank);
  SetPixmap(blank, false);
}

// Called on the frame's thread with the mutex held.
bool ZnXData::RefreshTextureByLock(qint64 layerMs) {
  if (!started_)
    return true;
  if (workingColumns_.empty() && format_.isEmpty())
    return false;
  const qint64 last = lastRedrawMs_;
  // At a speed of 1000 and a last redraw at 5000, the frame at 6000 waits and the one at 6001
  // draws. Zero means nothing has been drawn since the stop, so the first frame does not wait. The
  // speed is read here, so a change applies without a restart.
  if (layerMs - last > speedMs_ || last == 0) {
    ShowTxt();
    lastRedrawMs_ = layerMs;
  }
  return true;
}

void ZnXData::ShowTxt() {
  QMutexLocker lock(&mutex_);
  switch (displayType_) {
    case 0:
      createTableImage();
      break;
    case 1:
      createPaomaImage();
      break;
    // Any value other than 0 and 1, including an unknown one from a stored layer, is shown as a
    // screen stage.
    default:
      createScreenStageImage();
      break;
  }
}

// The step's image is reused from frame to frame while the size holds.
void ZnXData::clearLayerImage() {
  const QSize size = wholeSize();
  if (layerImage_.size() != size || layerImage_.format() != QImage::Format_ARGB32)
    layerImage_ = QImage(size, QImage::Format_ARGB32);
  // Needed even when the image is reused, as it still holds the previous step.
  layerImage_.fill(kBlank);
}

void ZnXData::writeLayerImage() {
  const QSize size = layerImage_.size();
  // The texture has to match the image before it is written, and the size may have changed since
  // the last step.
  if (size != getTextureSize() && !GetNormalSize().isNull())
    ResetTexture(size, false);
  // A layer of zero size has a null image, and there is nothing to write.
  if (!layerImage_.isNull())
    WriteTexture(layerImage_);
}

void ZnXData::createTableImage() {
  clearLayerImage();
  const QRect page(QPoint(0, 0), layerImage_.size());
  const QImage image = generator_->nextPageImage(page, loop_);
  // Copied onto the blank layer image instead of replacing it, so the layer image keeps its size
  // and format whatever the generator returns.
  ZnCGImageGenerator::copyPixels(layerImage_, QPoint(0, 0), image, page);
  writeLayerImage();
}

void ZnXData::createPaomaImage() {
  clearLayerImage();
  // Outside preview nothing is painted, and the blank image written below clears the last strip.
  if (getPreviewStatus() != ZnCG_NS::PreviewOff && !layerImage_.isNull())
    marquee_->paint(layerImage_);
  writeLayerImage();
}

void ZnXData::createScreenStageImage() {
  clearLayerImage();
  if (!layerImage_.isNull())
    screenStage_->paint(layerImage_);
  writeLayerImage();
}
